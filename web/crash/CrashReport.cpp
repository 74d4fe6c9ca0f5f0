/*
 * Supplies the building blocks of a crash report: it reads memory, names exceptions, formats
 * addresses, modules and times, and limits how many old files a folder keeps. Output text is put
 * together in cSafeText objects and goes line by line to a cReportWriter. ReadProcessBytes is the
 * base of the memory dumps, which WriteRegisterMemory repeats per register, and FormatCodeAddress
 * relies on FindSection to look into the module's file. The functions share no mutable state;
 * modules, times and register values come from the caller.
 */
#include "web/crash/CrashReport.h"

#include "web/crash/ReportWriter.h"
#include "web/crash/SafeText.h"

#include <csignal>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

constexpr uint64_t kPage = 4096;

const char* SignalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: return "signal";
    }
}

bool HasPrefixAndSuffix(const char* name, const char* prefix, const char* suffix)
{
    const size_t length = std::strlen(name), prefixLength = std::strlen(prefix), suffixLength = std::strlen(suffix);
    // The length test keeps prefix and suffix from sharing characters: with "web." and ".core" the
    // name "web.core" has 8 characters where 9 are needed, so it does not match.
    return length >= prefixLength + suffixLength && std::strncmp(name, prefix, prefixLength) == 0 &&
           std::strcmp(name + length - suffixLength, suffix) == 0;
}

// getdents64's record.
struct sDirectoryEntry
{
    uint64_t mInode;
    int64_t mOffset;
    // Distance in bytes to the next record; records vary in length, so the size of this struct
    // cannot be used for stepping.
    unsigned short mLength;
    unsigned char mType;
    // The name runs on past the struct up to its terminating zero.
    char mName[1];
};

// Returns a pointer into path, not a copy. "/usr/lib/libm.so" gives "libm.so"; a path without a
// slash is returned whole.
const char* FileNameOf(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/')
            name = p + 1;
    return name;
}

// The number (from 1) of the section of the module's file that holds the address, and the
// offset within it; false when the file or its section table cannot be read.
bool FindSection(const sCrashModule& module, uint64_t address, uint32_t& number, uint64_t& offset)
{
    int file = ::open(module.mPath, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    bool found = false;
    Elf64_Ehdr header;
    // The loop below steps through the table by the size of Elf64_Shdr, so a file whose entries
    // have another size, or that is not 64-bit ELF, is turned down here.
    if (::pread(file, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
        header.e_shentsize == sizeof(Elf64_Shdr)) {
        // Executables linked at a fixed address hold absolute addresses in their sections.
        uint64_t virtualAddress = header.e_type == ET_EXEC ? address : address - module.mBase;
        // Entry 0 of a section table is the reserved null section, so the search starts at 1.
        for (uint32_t i = 1; i < header.e_shnum && !found; ++i) {
            Elf64_Shdr section;
            if (::pread(file, &section, sizeof section,
                        static_cast<off_t>(header.e_shoff + uint64_t(i) * sizeof section)) !=
                static_cast<ssize_t>(sizeof section))
                break;
            // Sections that are not loaded, such as debug data, usually have address 0 and would
            // match low addresses by mistake. With a section at 0x1000 of size 0x500, address
            // 0x1234 gives offset 0x234.
            if ((section.sh_flags & SHF_ALLOC) && virtualAddress >= section.sh_addr &&
                virtualAddress - section.sh_addr < section.sh_size) {
                number = i;
                offset = virtualAddress - section.sh_addr;
                found = true;
            }
        }
    }
    ::close(file);
    return found;
}

} // namespace

size_t ReadProcessBytes(uint64_t address, uint8_t* buffer, bool* readable, size_t length)
{
    size_t total = 0;
    size_t done = 0;
    while (done < length) {
        uint64_t at = address + done;
        // No read crosses a page boundary, so one unmapped page does not spoil the bytes of its
        // neighbours. 32 bytes from 0x1ff0 are read as 16 up to 0x2000 and 16 after it.
        size_t chunk = static_cast<size_t>(kPage - (at % kPage));
        if (chunk > length - done)
            chunk = length - done;
        iovec local{buffer + done, chunk};
        iovec remote{reinterpret_cast<void*>(at), chunk};
        ssize_t got = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
        // A chunk counts as read only when all of it arrived. Otherwise its flags are false and
        // its buffer bytes mean nothing, so callers must check readable before using them.
        bool ok = got == static_cast<ssize_t>(chunk);
        for (size_t i = 0; i < chunk; ++i)
            readable[done + i] = ok;
        if (ok)
            total += chunk;
        done += chunk;
    }
    return total;
}

void WriteMemoryDump(cReportWriter& writer, uint64_t start, uint64_t length, uint64_t marked,
                     const char* label)
{
    uint64_t end = start + length;
    size_t labelLength = label ? std::strlen(label) : 0;
    // A range of 32 bytes from 0x1008 ends at 0x1028 and takes three rows: 0x1000, 0x1010 and
    // 0x1020. The first 8 positions and the last 8 stay blank.
    for (uint64_t row = start & ~uint64_t(15); row < end; row += 16) {
        uint8_t bytes[16];
        bool readable[16];
        ReadProcessBytes(row, bytes, readable, 16);
        cSafeText line;
        if (label) {
            // Only the first row shows the label; the others are padded to its width so that the
            // columns line up.
            if (row == (start & ~uint64_t(15)))
                line.Add(label);
            else
                line.PadTo(labelLength);
        }
        line.AddHex(row, 16).Add(" |");
        for (int i = 0; i < 16; ++i) {
            uint64_t at = row + static_cast<uint64_t>(i);
            if (at < start || at >= end) {
                line.Add("   ");
                continue;
            }
            // This character stands before its byte, so ">" is printed in front of the byte after
            // the marked one. If the marked byte ends a row, ">" opens the next.
            line.AddChar(at == marked ? '<' : (marked + 1 == at ? '>' : ' '));
            if (readable[i])
                line.AddHex(bytes[i], 2);
            else
                line.Add("??");
        }
        line.Add(" | ");
        for (int i = 0; i < 16; ++i) {
            uint64_t at = row + static_cast<uint64_t>(i);
            if (at < start || at >= end)
                line.AddChar(' ');
            else if (!readable[i])
                line.AddChar('?');
            else
                line.AddChar(bytes[i] >= 0x20 && bytes[i] < 0x7f ? static_cast<char>(bytes[i]) : '.');
        }
        line.Add(" |\r\n");
        writer.WriteRaw(line.Text(), line.Length());
    }
}

void ExceptionTypeText(cSafeText& out, int signalNumber, int code, uint64_t address, bool writing,
                       bool stackOverflow, int64_t senderPid, uint64_t senderUid, bool fromSelf)
{
    // abort() raises its signal from within the process and so arrives with a code of 0 or below
    // as well; without the exception it would be reported as a sent signal.
    if (code <= 0 && !(signalNumber == SIGABRT && fromSelf)) {
        out.Add(SignalName(signalNumber));
        if (fromSelf)
            out.Add(" sent by the process itself");
        else
            out.Add(" sent by process ").AddSigned(senderPid).Add(" (user ").AddUnsigned(senderUid).AddChar(')');
        return;
    }
    switch (signalNumber) {
    case SIGSEGV:
        if (stackOverflow) {
            out.Add("STACK_OVERFLOW");
            return;
        }
        out.Add("ACCESS_VIOLATION ").Add(writing ? "writing" : "reading").Add(" address 0x").AddHex(address, 16);
        return;
    case SIGFPE: {
        const char* text = nullptr;
        switch (code) {
        case FPE_INTDIV: text = "INT_DIVIDE_BY_ZERO"; break;
        case FPE_INTOVF: text = "INT_OVERFLOW"; break;
        case FPE_FLTDIV: text = "FLT_DIVIDE_BY_ZERO"; break;
        case FPE_FLTOVF: text = "FLT_OVERFLOW"; break;
        case FPE_FLTUND: text = "FLT_UNDERFLOW"; break;
        case FPE_FLTRES: text = "FLT_INEXACT_RESULT"; break;
        case FPE_FLTINV: text = "FLT_INVALID_OPERATION"; break;
        case FPE_FLTSUB: text = "ARRAY_BOUNDS_EXCEEDED"; break;
        // An unlisted code leaves text null and falls out of the outer switch to the generic line
        // at the end, which gives signal and code as numbers.
        default: break;
        }
        if (text) {
            out.Add(text);
            return;
        }
        break;
    }
    case SIGILL:
        out.Add(code == ILL_PRVOPC || code == ILL_PRVREG ? "PRIV_INSTRUCTION" : "ILLEGAL_INSTRUCTION");
        return;
    case SIGTRAP:
        out.Add(code == TRAP_TRACE ? "SINGLE_STEP" : "BREAKPOINT");
        return;
    case SIGBUS:
        out.Add(code == BUS_ADRALN ? "DATATYPE_MISALIGNMENT" : "IN_PAGE_ERROR");
        return;
    case SIGABRT:
        out.Add("ABORT");
        return;
    default:
        break;
    }
    out.Add("Unknown exception: signal ").AddSigned(signalNumber).Add(" code ").AddSigned(code);
}

// The folder is joined without a separator, so it has to end in one already, as
// NormaliseReportFolder arranges. 7 March 2024, 09:05:02 becomes "03-07-24 09.05.02". With the
// month first, names do not sort by age across years.
void MakeReportFileName(cSafeText& out, const char* folder, const char* reportName, const char* host,
                        const sCrashTime& time, const char* extension, const char* kind)
{
    out.Add(folder).Add(reportName).AddChar(' ').Add(host).AddChar(' ');
    out.AddUnsigned(static_cast<uint64_t>(time.mMonth), 2).AddChar('-');
    out.AddUnsigned(static_cast<uint64_t>(time.mDay), 2).AddChar('-');
    out.AddUnsigned(static_cast<uint64_t>(time.mYear % 100), 2).AddChar(' ');
    out.AddUnsigned(static_cast<uint64_t>(time.mHour), 2).AddChar('.');
    out.AddUnsigned(static_cast<uint64_t>(time.mMinute), 2).AddChar('.');
    out.AddUnsigned(static_cast<uint64_t>(time.mSecond), 2);
    out.AddChar(' ').Add(kind).Add(extension);
}

sCrashTime CrashTimeFromSeconds(int64_t seconds)
{
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 need a correction: -1 gives day 0 and rest
    // -1, which becomes day -1 and rest 86399, the last second of 1969.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from days since the epoch (proleptic Gregorian calendar).
    int64_t z = days + 719468;
    // Days are counted in 400-year eras of 146097 days, in years that begin on 1 March, which puts
    // the leap day at the very end of a year. The adjustment for negative z makes the division
    // round down.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t dayOfEra = z - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month counted from March as 0, using the 153 days that five months from March span. Day 59
    // after the epoch has dayOfYear 0 and mp 0, hence 1 March; day 0 has dayOfYear 306 and mp 10,
    // hence 1 January.
    int64_t mp = (5 * dayOfYear + 2) / 153;
    sCrashTime time;
    time.mDay = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    time.mMonth = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February still belong to the year that began the March before, so they need one
    // more.
    time.mYear = static_cast<int>(yearOfEra + era * 400 + (time.mMonth <= 2 ? 1 : 0));
    time.mHour = static_cast<int>(rest / 3600);
    time.mMinute = static_cast<int>(rest / 60 % 60);
    time.mSecond = static_cast<int>(rest % 60);
    return time;
}

void NormaliseReportFolder(const char* folder, char* out, size_t capacity)
{
    if (capacity == 0)
        return;
    size_t length = 0;
    // Two bytes stay free for the slash and the zero: a capacity of 10 takes at most 8 characters.
    // A null or empty folder gives an empty string without a slash, so file names built on it are
    // relative to the working directory.
    while (folder && folder[length] && length < 255 && length + 2 < capacity) {
        out[length] = folder[length];
        ++length;
    }
    if (length > 0 && out[length - 1] != '/' && out[length - 1] != '\\' && out[length - 1] != ':')
        out[length++] = '/';
    out[length] = 0;
}

void FormatCodeAddress(cSafeText& out, uint64_t address, const sCrashModule* modules, size_t count)
{
    out.Add("0x").AddHex(address, 16);
    for (size_t i = 0; i < count; ++i) {
        const sCrashModule& module = modules[i];
        // Comparing the distance from the base avoids the sum of base and size, which could
        // overflow. The first module that contains the address decides the result.
        if (address < module.mBase || address - module.mBase >= module.mSize)
            continue;
        uint32_t section = 0;
        uint64_t offset = 0;
        if (FindSection(module, address, section, offset)) {
            out.Add(" \"").Add(module.mPath).Add("\":0x").AddHex(section, 4).Add(":0x").AddHex(offset, 16);
            return;
        }
        // The module is known but its file gave no section, so the path is printed alone.
        out.Add(" \"").Add(module.mPath).Add("\"");
        return;
    }
    out.Add(" <unknown module>");
}

void WriteModules(cReportWriter& writer, const sCrashModule* modules, size_t count)
{
    if (count > kMaxReportedModules) {
        writer.WriteText("Module count exceeds our enumeration limit of 256. Only 256 will be displayed.", true);
        count = kMaxReportedModules;
    }
    for (size_t i = 0; i < count; ++i) {
        const sCrashModule& module = modules[i];
        cSafeText line;
        line.Add("base 0x").AddHex(module.mBase, 16).Add(" size 0x").AddHex(module.mSize, 16);
        line.Add(" entry 0x").AddHex(module.mEntry, 16).AddChar(' ');
        size_t nameStart = line.Length();
        const char* name = module.mPath[0] ? FileNameOf(module.mPath) : nullptr;
        // Pads the quoted name to a column of 48 characters so that the full paths line up.
        line.AddChar('"').Add(name ? name : "<unknown>").AddChar('"').PadTo(nameStart + 48);
        line.Add(" \"").Add(module.mPath[0] ? module.mPath : "<unknown>").AddChar('"');
        writer.WriteText(line.Text(), true);
    }
}

size_t PruneCrashFiles(const char* folder, const char* prefix, const char* suffix, size_t keep)
{
    const int directory = ::open(folder && folder[0] ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return 0;
    size_t removed = 0;
    // One pass finds the count and the oldest; each removal takes another pass (the folder holds
    // a handful of reports).
    for (;;) {
        size_t count = 0;
        char oldest[256] = {};
        timespec oldestTime = {};
        alignas(8) char buffer[8192];
        // Every pass reads the folder from the start again, because the previous one left the
        // directory position at the end.
        bool readAll = ::lseek(directory, 0, SEEK_SET) == 0;
        while (readAll) {
            const long got = ::syscall(SYS_getdents64, directory, buffer, sizeof buffer);
            if (got <= 0) {
                // Zero marks the end of the folder, a negative result an error. After an error
                // nothing is removed, since the oldest file of a partial listing may not be the
                // oldest of all.
                readAll = got == 0;
                break;
            }
            for (long at = 0; at < got;) {
                const sDirectoryEntry* entry = reinterpret_cast<const sDirectoryEntry*>(buffer + at);
                // Advances before the checks below, so that a skipped entry does not stop the
                // walk.
                at += entry->mLength;
                // A name too long for oldest is passed over; cut short, it could name a different
                // file when it is removed.
                if (!HasPrefixAndSuffix(entry->mName, prefix, suffix) || std::strlen(entry->mName) >= sizeof oldest)
                    continue;
                struct stat status;
                // Symbolic links are judged as links rather than by their target, so they are
                // neither counted nor removed.
                if (::fstatat(directory, entry->mName, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
                    continue;
                const timespec time = status.st_mtim;
                const bool older = count == 0 || time.tv_sec < oldestTime.tv_sec ||
                                   (time.tv_sec == oldestTime.tv_sec &&
                                    (time.tv_nsec < oldestTime.tv_nsec ||
                                     (time.tv_nsec == oldestTime.tv_nsec && std::strcmp(entry->mName, oldest) < 0)));
                if (older) {
                    oldestTime = time;
                    CopyText(oldest, sizeof oldest, entry->mName);
                }
                ++count;
            }
        }
        // With 5 matching files and keep 3, two passes remove one each and the third stops at 3,
        // so 2 is returned. A failed removal ends the loop as well, since the next pass would pick
        // the same file again.
        if (!readAll || count <= keep || ::unlinkat(directory, oldest, 0) != 0)
            break;
        ++removed;
    }
    ::close(directory);
    return removed;
}

void WriteRegisterMemory(cReportWriter& writer, const char* const* names, const uint64_t* values,
                         size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // Such small values are rarely pointers, so they get no dump. The others are dumped from
        // the address they hold, with that first byte marked; names and values are parallel arrays
        // of count entries.
        if (values[i] <= 15)
            continue;
        cSafeText label;
        label.Add(names[i]).AddChar(' ');
        WriteMemoryDump(writer, values[i], 32, values[i], label.Text());
    }
}
