/*
 * Builds an ELF core for the calling thread with direct system calls and static buffers.
 * WriteCoreFile gathers everything first: registers from the signal context, process details and
 * the auxiliary vector from /proc, and the mapped-file table that BuildFileNote packs into
 * gFileNote. From those sizes it fixes the offsets of the notes, stack and code, and only then
 * opens the output and writes the pieces in file order. The sizes worked out beforehand must match
 * what the writers emit byte for byte, since nothing seeks back to correct a header.
 */
#include "web/crash/CoreFile.h"

#include "web/crash/CrashReport.h"

#include <asm/prctl.h>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/procfs.h>
#include <sys/syscall.h>
#include <sys/ucontext.h>
#include <sys/user.h>
#include <unistd.h>

namespace {

constexpr uint64_t kPage = 4096;

// Filled inside the handler; static so that nothing is allocated there (only one crash is
// ever handled at a time).
char gMaps[256 * 1024];
uint8_t gFileNote[128 * 1024];
uint8_t gAuxv[4096];
uint8_t gChunk[16 * 1024];
// One flag per byte of gChunk, filled together with it by ReadProcessBytes.
bool gChunkReadable[sizeof gChunk];

// Rounds up to a multiple of to, which must not be zero; a value that is already a multiple stays.
// Align(5, 4) is 8 / 4 * 4 = 8, Align(8, 4) is 11 / 4 * 4 = 8.
uint64_t Align(uint64_t value, uint64_t to)
{
    return (value + to - 1) / to * to;
}

bool WriteAll(int file, const void* data, size_t length)
{
    const char* at = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t written = ::write(file, at, length);
        // write may take only part of the data, so the loop goes on from where it stopped. A
        // result of 0 counts as failure too, otherwise the loop could spin without progress.
        if (written <= 0)
            return false;
        at += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

bool WriteZeros(int file, uint64_t count)
{
    static const char kZeros[512] = {};
    while (count > 0) {
        size_t part = count < sizeof kZeros ? static_cast<size_t>(count) : sizeof kZeros;
        if (!WriteAll(file, kZeros, part))
            return false;
        count -= part;
    }
    return true;
}

// The whole of a /proc file into buffer (zero-terminated); its length.
size_t ReadProcFile(const char* path, char* buffer, size_t capacity)
{
    int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    size_t length = 0;
    // A /proc file may arrive in several pieces, so reading goes on until nothing more comes or
    // the buffer is full. One byte stays reserved for the terminating zero. When the open fails
    // the buffer is not touched, so callers must go by the returned length.
    while (length + 1 < capacity) {
        ssize_t got = ::read(file, buffer + length, capacity - 1 - length);
        if (got <= 0)
            break;
        length += static_cast<size_t>(got);
    }
    ::close(file);
    buffer[length] = 0;
    return length;
}

// Reads lowercase hex digits and leaves at on the first other character, so the caller can check
// the separator itself. "7f-" gives 0x7f with at on "-"; no digit at all gives false.
bool ParseHex(const char*& at, uint64_t& value)
{
    const char* start = at;
    value = 0;
    for (;; ++at) {
        char c = *at;
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            break;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    return at != start;
}

// NT_FILE: count, page size, (start, end, offset in pages) per mapped file, then the paths.
size_t BuildFileNote()
{
    size_t length = ReadProcFile("/proc/self/maps", gMaps, sizeof gMaps);
    // Two passes over the lines: the ranges first, then the names after them.
    uint64_t count = 0;
    size_t namesSize = 0;
    bool full = false;
    for (int pass = 0; pass < 2; ++pass) {
        uint64_t index = 0;
        // Names start right after the last range entry. In pass 0 count is still 0 and nameAt goes
        // unused; in pass 1 count is final. Two paths of 9 and 11 characters start at 16 + 48 = 64
        // and at 74, and the note ends at 86.
        size_t nameAt = 16 + static_cast<size_t>(count) * 24;
        for (const char* line = gMaps; line < gMaps + length && *line;) {
            const char* end = line;
            while (*end && *end != '\n')
                ++end;
            const char* at = line;
            uint64_t start = 0, stop = 0, offset = 0;
            bool ok = ParseHex(at, start) && *at++ == '-' && ParseHex(at, stop) && *at++ == ' ';
            if (ok) {
                while (at < end && *at != ' ')
                    ++at; // permissions
                ok = *at++ == ' ' && ParseHex(at, offset);
            }
            // The path is the first "/" after the offset, device and inode.
            const char* path = at;
            // Lines without a "/" after the offset, such as anonymous memory or [stack], reach the
            // end here and get no entry.
            while (ok && path < end && *path != '/')
                ++path;
            if (ok && path < end) {
                size_t pathLength = static_cast<size_t>(end - path);
                if (pass == 0) {
                    // The first files that fit; pass 1 writes the same ones.
                    if (!full && 16 + (count + 1) * 24 + namesSize + pathLength + 1 <= sizeof gFileNote) {
                        ++count;
                        namesSize += pathLength + 1;
                    } else {
                        // Stays set for the rest of the pass. If a shorter path further down were
                        // still counted, pass 1, which takes the first count files in order, would
                        // write a different set than the one measured.
                        full = true;
                    }
                } else if (index < count) {
                    // The note wants the file offset in pages: 0x2000 in the maps line becomes 2.
                    uint64_t entry[3] = {start, stop, offset / kPage};
                    std::memcpy(gFileNote + 16 + index * 24, entry, sizeof entry);
                    std::memcpy(gFileNote + nameAt, path, pathLength);
                    gFileNote[nameAt + pathLength] = 0;
                    nameAt += pathLength + 1;
                    ++index;
                }
            }
            line = *end ? end + 1 : end;
        }
    }
    uint64_t header[2] = {count, kPage};
    std::memcpy(gFileNote, header, sizeof header);
    return 16 + static_cast<size_t>(count) * 24 + namesSize;
}

// Must equal what WriteNote emits, because the data offset is computed from it: a 12-byte header,
// the name field of 8 and the padded description. A 5-byte description gives 12 + 8 + 8 = 28.
size_t NoteSize(size_t descriptionSize)
{
    return sizeof(Elf64_Nhdr) + 8 + Align(descriptionSize, 4);
}

bool WriteNote(int file, uint32_t type, const void* description, size_t size)
{
    Elf64_Nhdr header = {};
    // The name length counts "CORE" and its zero but not the padding; the 8-byte array below
    // supplies the three padding bytes. The description length is likewise stored unpadded.
    header.n_namesz = 5;
    header.n_descsz = static_cast<uint32_t>(size);
    header.n_type = type;
    const char name[8] = "CORE";
    return WriteAll(file, &header, sizeof header) && WriteAll(file, name, sizeof name) &&
           WriteAll(file, description, size) && WriteZeros(file, Align(size, 4) - size);
}

// Memory of this process into the file, unreadable bytes as zeros.
bool WriteMemory(int file, uint64_t address, uint64_t length)
{
    while (length > 0) {
        size_t part = length < sizeof gChunk ? static_cast<size_t>(length) : sizeof gChunk;
        // Reading through ReadProcessBytes keeps an unmapped address from faulting again. Failed
        // bytes still take up room in the file, so that its length agrees with the program
        // headers.
        ReadProcessBytes(address, gChunk, gChunkReadable, part);
        for (size_t i = 0; i < part; ++i)
            if (!gChunkReadable[i])
                gChunk[i] = 0;
        if (!WriteAll(file, gChunk, part))
            return false;
        address += part;
        length -= part;
    }
    return true;
}

} // namespace

bool WriteCoreFile(const char* path, const sCoreThread& thread)
{
    const ucontext_t* context = static_cast<const ucontext_t*>(thread.mContext);
    if (!path || !context)
        return false;
    const greg_t* g = context->uc_mcontext.gregs;

    elf_prstatus status;
    std::memset(&status, 0, sizeof status);
    status.pr_info.si_signo = thread.mSignal;
    status.pr_info.si_code = thread.mCode;
    status.pr_info.si_errno = thread.mErrno;
    status.pr_cursig = static_cast<short>(thread.mSignal);
    // The thread id, and the FS base further down, are those of the calling thread, while the
    // registers come from the context. They belong together only when this runs on the crashed
    // thread.
    status.pr_pid = static_cast<pid_t>(::syscall(SYS_gettid));
    status.pr_ppid = ::getppid();
    status.pr_pgrp = ::getpgrp();
    status.pr_sid = ::getsid(0);
    user_regs_struct regs;
    std::memset(&regs, 0, sizeof regs);
    regs.r15 = static_cast<uint64_t>(g[REG_R15]);
    regs.r14 = static_cast<uint64_t>(g[REG_R14]);
    regs.r13 = static_cast<uint64_t>(g[REG_R13]);
    regs.r12 = static_cast<uint64_t>(g[REG_R12]);
    regs.rbp = static_cast<uint64_t>(g[REG_RBP]);
    regs.rbx = static_cast<uint64_t>(g[REG_RBX]);
    regs.r11 = static_cast<uint64_t>(g[REG_R11]);
    regs.r10 = static_cast<uint64_t>(g[REG_R10]);
    regs.r9 = static_cast<uint64_t>(g[REG_R9]);
    regs.r8 = static_cast<uint64_t>(g[REG_R8]);
    regs.rax = static_cast<uint64_t>(g[REG_RAX]);
    regs.rcx = static_cast<uint64_t>(g[REG_RCX]);
    regs.rdx = static_cast<uint64_t>(g[REG_RDX]);
    regs.rsi = static_cast<uint64_t>(g[REG_RSI]);
    regs.rdi = static_cast<uint64_t>(g[REG_RDI]);
    // All ones means that the thread was not inside a system call, so a debugger does not try to
    // restart one.
    regs.orig_rax = ~0ull;
    regs.rip = static_cast<uint64_t>(g[REG_RIP]);
    regs.eflags = static_cast<uint64_t>(g[REG_EFL]);
    regs.rsp = static_cast<uint64_t>(g[REG_RSP]);
    // One context slot packs the selectors 16 bits apiece: cs lowest, then gs, then fs. A low half
    // of 0x00000033 gives cs 0x33 and gs 0.
    uint64_t segments = static_cast<uint64_t>(g[REG_CSGSFS]);
    regs.cs = segments & 0xffff;
    regs.gs = (segments >> 16) & 0xffff;
    regs.fs = (segments >> 32) & 0xffff;
    regs.ss = 0x2b;
    unsigned long base = 0;
    // The signal context has no FS base, so the kernel is asked. Thread-local storage is found
    // through it; it stays 0 if the call fails.
    if (::syscall(SYS_arch_prctl, ARCH_GET_FS, &base) == 0)
        regs.fs_base = base;
    static_assert(sizeof regs == sizeof status.pr_reg, "general registers as the kernel writes them");
    std::memcpy(&status.pr_reg, &regs, sizeof regs);

    elf_prpsinfo process;
    std::memset(&process, 0, sizeof process);
    process.pr_state = 'R';
    process.pr_sname = 'R';
    process.pr_pid = ::getpid();
    process.pr_ppid = ::getppid();
    process.pr_pgrp = ::getpgrp();
    process.pr_sid = ::getsid(0);
    process.pr_uid = ::getuid();
    process.pr_gid = ::getgid();
    // One byte larger than the field, since ReadProcFile spends the last one on its zero; the
    // field itself can thus be filled completely.
    char commandLine[sizeof process.pr_psargs + 1];
    size_t commandLength = ReadProcFile("/proc/self/cmdline", commandLine, sizeof commandLine);
    // Arguments are separated by zeros in /proc, which would end the text after the first one, so
    // they become spaces.
    for (size_t i = 0; i < commandLength; ++i)
        process.pr_psargs[i] = commandLine[i] ? commandLine[i] : ' ';
    // The last component of the first argument: "/usr/bin/web -v" gives "web". The scan ends at
    // the first zero, so slashes in later arguments do not count.
    const char* name = commandLine;
    for (size_t i = 0; i < commandLength && commandLine[i]; ++i)
        if (commandLine[i] == '/')
            name = commandLine + i + 1;
    for (size_t i = 0; i + 1 < sizeof process.pr_fname && name[i] && name < commandLine + commandLength; ++i)
        process.pr_fname[i] = name[i];

    // Entries are 16 bytes long, and the mask drops an incomplete one: a full buffer yields 4095
    // bytes, of which 4080 are kept.
    size_t auxvSize = ReadProcFile("/proc/self/auxv", reinterpret_cast<char*>(gAuxv), sizeof gAuxv) & ~size_t(15);
    size_t fileNoteSize = BuildFileNote();

    // The stack from just below the stack pointer (the red zone and more) upwards.
    uint64_t rsp = regs.rsp;
    // A stack pointer of 0x7ffc12345678 gives 0x7ffc12344000. Small values start at 0, so that the
    // subtraction cannot wrap around.
    uint64_t stackLow = (rsp > 2 * kPage ? rsp - kPage : 0) & ~(kPage - 1);
    uint64_t stackHigh = stackLow + kMaxCoreStackBytes;
    // The known bounds clip the window only if the stack pointer lies within them. With unknown
    // bounds or a stack pointer elsewhere, the unclipped window is kept.
    if (thread.mStackHigh > thread.mStackLow && rsp >= thread.mStackLow && rsp < thread.mStackHigh) {
        if (stackLow < thread.mStackLow)
            stackLow = thread.mStackLow & ~(kPage - 1);
        if (stackHigh > thread.mStackHigh)
            stackHigh = Align(thread.mStackHigh, kPage);
    }
    uint64_t codeLow = regs.rip & ~(kPage - 1);
    // Both ranges consist of whole pages, so the code page lies either outside the stack window or
    // entirely within it. In the latter case it is already in the file and gets no load of its
    // own.
    bool withCode = codeLow + kPage <= stackLow || codeLow >= stackHigh;

    const int loads = withCode ? 2 : 1;
    const uint64_t headersSize = sizeof(Elf64_Ehdr) + uint64_t(1 + loads) * sizeof(Elf64_Phdr);
    const uint64_t notesSize = NoteSize(sizeof status) + NoteSize(sizeof process) + NoteSize(auxvSize) +
                               NoteSize(fileNoteSize);
    // A load's file offset and address must agree modulo its alignment. Both loads start at
    // page-aligned addresses, so their data starts on a page boundary as well.
    const uint64_t dataStart = Align(headersSize + notesSize, kPage);

    Elf64_Ehdr header;
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_ident[EI_OSABI] = ELFOSABI_NONE;
    header.e_type = ET_CORE;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof header;
    header.e_ehsize = sizeof header;
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = static_cast<Elf64_Half>(1 + loads);

    Elf64_Phdr programHeaders[3];
    std::memset(programHeaders, 0, sizeof programHeaders);
    programHeaders[0].p_type = PT_NOTE;
    programHeaders[0].p_offset = headersSize;
    programHeaders[0].p_filesz = notesSize;
    programHeaders[0].p_align = 4;
    programHeaders[1].p_type = PT_LOAD;
    programHeaders[1].p_flags = PF_R | PF_W;
    programHeaders[1].p_offset = dataStart;
    programHeaders[1].p_vaddr = stackLow;
    programHeaders[1].p_filesz = programHeaders[1].p_memsz = stackHigh - stackLow;
    programHeaders[1].p_align = kPage;
    if (withCode) {
        programHeaders[2].p_type = PT_LOAD;
        programHeaders[2].p_flags = PF_R | PF_X;
        programHeaders[2].p_offset = dataStart + (stackHigh - stackLow);
        programHeaders[2].p_vaddr = codeLow;
        programHeaders[2].p_filesz = programHeaders[2].p_memsz = kPage;
        programHeaders[2].p_align = kPage;
    }

    int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    // The order of these writes is the file layout that the offsets above describe. The chain ends
    // at the first failure, which leaves a partial file behind and returns false.
    bool ok = WriteAll(file, &header, sizeof header) &&
              WriteAll(file, programHeaders, sizeof(Elf64_Phdr) * static_cast<size_t>(1 + loads)) &&
              WriteNote(file, NT_PRSTATUS, &status, sizeof status) &&
              WriteNote(file, NT_PRPSINFO, &process, sizeof process) && WriteNote(file, NT_AUXV, gAuxv, auxvSize) &&
              WriteNote(file, NT_FILE, gFileNote, fileNoteSize) &&
              WriteZeros(file, dataStart - headersSize - notesSize) && WriteMemory(file, stackLow, stackHigh - stackLow) &&
              (!withCode || WriteMemory(file, codeLow, kPage));
    ::close(file);
    return ok;
}
