/*
 * Implements the file driver on POSIX calls, with paths first passed through SystemPath. Open
 * returns a small record holding the descriptor and a cached position, which Read and Write
 * advance and Seek uses to skip needless system calls. Close releases both. Searches use a
 * separate record: FindFirst opens the folder and returns the first match, FindNext continues from
 * there, and FindClose ends it. Failures are reported through return values alone.
 */
#include "platform/src/core/PosixFileDriver.h"

#include "platform/src/core/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tz::core {

namespace {

std::atomic<uint64_t> sSeekCalls{0};

struct DriverHandle
{
    int fd;
    uint32_t zero;
    uint64_t position; // all bits set after a failed seek
};

// readdir gives bare names, so the folder is kept to build the full path for stat.
struct FindHandle
{
    DIR* dir;
    std::string folder;
    std::string pattern;
};

// FreeRecord looks the allocator up again, so the one in force at Close must be the one that was
// in force at Open.
void* AllocRecord(size_t size)
{
    IAllocator* a = FileSystem::GetAllocator();
    return a ? a->AllocBlock(uint32_t(size), 8) : ::operator new(size, std::nothrow);
}
void FreeRecord(void* p)
{
    if (!p)
        return;
    if (IAllocator* a = FileSystem::GetAllocator())
        a->FreeBlock(p);
    else
        ::operator delete(p);
}

// The path as the driver opens it: without its device prefix, cut where the 16-bit
// conversion stops (an invalid sequence, or 255 units).
std::string SystemPath(const char* path)
{
    if (std::strncmp(path, "posix:", 6) == 0)
        path += 6;
    char16_t units[256];
    size_t consumed = 0;
    Utf8ToUtf16(path, std::strlen(path), units, 255, &consumed);
    return std::string(path, consumed);
}

// The Unix epoch itself becomes 116444736000000000, stored as the low word 0xD53E8000 and the high
// word 0x019DB1DE.
void SplitTime(int64_t seconds, int64_t nanoseconds, uint32_t (&out)[2])
{
    // 100 ns intervals since 1601-01-01.
    const uint64_t t = uint64_t(seconds + 11644473600LL) * 10000000ull + uint64_t(nanoseconds / 100);
    out[0] = uint32_t(t);
    out[1] = uint32_t(t >> 32);
}

// A null record is fine for a caller that only wants to know whether something matches.
bool Fill(const std::string& folder, const char* name, FileFindRecord* record)
{
    if (!record)
        return true;
    std::memset(record, 0, sizeof *record);
    struct stat st{};
    const std::string full = folder + "/" + name;
    // When stat fails, as for a link whose target is gone, the entry is still reported, with zero
    // size, times and attributes.
    if (stat(full.c_str(), &st) == 0) {
        record->attributes = ((st.st_mode & S_IWUSR) ? 0u : 1u) | (S_ISDIR(st.st_mode) ? 2u : 0u);
        SplitTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec, record->creationTime);
        SplitTime(st.st_atim.tv_sec, st.st_atim.tv_nsec, record->accessTime);
        SplitTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec, record->writeTime);
        record->size = uint64_t(st.st_size);
    }
    // A name that fills the whole field is stored without a terminator, so readers must stop at
    // the field's size.
    const size_t n = strnlen(name, sizeof record->name);
    std::memcpy(record->name, name, n);
    if (n < sizeof record->name)
        record->name[n] = 0;
    return true;
}

bool NextMatch(FindHandle* f, FileFindRecord* record)
{
    while (dirent* e = readdir(f->dir)) {
        // With no flags, "*" also matches names that start with a dot, including "." and "..".
        // Matches come in the folder's own order, unsorted.
        if (fnmatch(f->pattern.c_str(), e->d_name, 0) == 0)
            return Fill(f->folder, e->d_name, record);
    }
    return false;
}

} // namespace

// The output is not terminated. i moves only past complete sequences, so the consumed count always
// ends on a character boundary. The bytes E2 82 AC give 2, then 0x82, then 0x20AC.
size_t Utf8ToUtf16(const char* text, size_t length, char16_t* out, size_t capacity, size_t* consumed)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0, n = 0;
    while (i < length && n < capacity) {
        const unsigned char c = s[i];
        uint32_t code;
        size_t extra;
        if (c < 0x80) {
            code = c;
            extra = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            code = c & 0x1F;
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            code = c & 0x0F;
            extra = 2;
        } else if (c >= 0xF0 && c <= 0xF7) {
            code = c & 0x07;
            extra = 3;
        } else {
            break;
        }
        // The last byte needed is at i + extra, which must lie inside the input before the loop
        // below reads it.
        if (i + extra >= length)
            break; // cut off by the end of the input
        bool ok = true;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char t = s[i + k];
            if (t < 0x80 || t > 0xBF) {
                ok = false;
                break;
            }
            // After E0 or F0, a low second byte would encode a value that fits a shorter sequence;
            // such overlong forms are refused.
            if (k == 1 && c == 0xE0 && t < 0xA0)
                ok = false;
            if (k == 1 && c == 0xF0 && t < 0x90)
                ok = false;
            code = (code << 6) | (t & 0x3F);
        }
        if (!ok)
            break;
        out[n++] = char16_t(code & 0xFFFF);
        i += extra + 1;
    }
    if (consumed)
        *consumed = i;
    return n;
}

void* PosixFileDriver::Open(const char* path, uint32_t flags, FileHandle**)
{
    if (!path)
        return nullptr;
    const std::string p = SystemPath(path);
    // Truncating needs write access; otherwise bit 0 chooses it.
    const bool write = (flags & (kFileOpenReadWrite | kFileOpenTruncate)) != 0;
    // O_CLOEXEC keeps the descriptor from leaking into programs started by exec.
    const int access = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    int fd;
    if ((flags & kFileOpenCreate) && (flags & kFileOpenTruncate)) {
        fd = ::open(p.c_str(), access | O_CREAT | O_TRUNC, 0666); // create always
    } else if (flags & kFileOpenCreate) {
        fd = ::open(p.c_str(), access); // open existing, else create new
        // O_EXCL makes this call succeed only by creating the file, so an existing one that could
        // not be opened above still fails.
        if (fd < 0)
            fd = ::open(p.c_str(), access | O_CREAT | O_EXCL, 0666);
    } else if (flags & kFileOpenTruncate) {
        fd = ::open(p.c_str(), access | O_TRUNC); // truncate existing
    } else {
        fd = ::open(p.c_str(), access);
    }
    if (fd < 0)
        return nullptr;
    struct stat st{};
    // A read-only open of a folder succeeds on POSIX, so the type has to be checked afterwards.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd); // folders are not files
        return nullptr;
    }
    if (flags & kFileOpenSequential)
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // From here on the descriptor belongs to the record; if there is no record, it must be closed
    // at once.
    auto* h = static_cast<DriverHandle*>(AllocRecord(sizeof(DriverHandle)));
    if (!h) {
        ::close(fd);
        return nullptr;
    }
    *h = DriverHandle{fd, 0, 0};
    return h;
}

void PosixFileDriver::Close(void* handle)
{
    if (!handle)
        return;
    ::close(static_cast<DriverHandle*>(handle)->fd);
    FreeRecord(handle);
}

// Makes one successful read at most and may return fewer bytes than asked. End of file and errors
// both give 0, and the cached position then stays as it was.
uint32_t PosixFileDriver::Read(void* handle, void* buffer, uint32_t count)
{
    auto* h = static_cast<DriverHandle*>(handle);
    if (!h)
        return 0;
    ssize_t n;
    do
        n = ::read(h->fd, buffer, count);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return 0;
    h->position += uint64_t(n);
    return uint32_t(n);
}

uint32_t PosixFileDriver::Write(void* handle, const void* buffer, uint32_t count)
{
    auto* h = static_cast<DriverHandle*>(handle);
    if (!h)
        return 0;
    ssize_t n;
    // A signal may interrupt the call before any byte is written; only that case is retried. A
    // partial write is returned as it is, so the caller must compare the count.
    do
        n = ::write(h->fd, buffer, count);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return 0;
    h->position += uint64_t(n);
    return uint32_t(n);
}

// An absolute seek to the cached position returns without a system call; relative seeks always
// reach lseek. Any unknown origin counts as absolute.
uint64_t PosixFileDriver::Seek(void* handle, int64_t offset, int origin)
{
    auto* h = static_cast<DriverHandle*>(handle);
    if (!h)
        return UINT64_MAX;
    const int whence = origin == kSeekFromCurrent ? SEEK_CUR : origin == kSeekFromEnd ? SEEK_END : SEEK_SET;
    if (whence == SEEK_SET && uint64_t(offset) == h->position)
        return h->position;
    ++sSeekCalls;
    const off_t r = ::lseek(h->fd, off_t(offset), whence);
    h->position = r < 0 ? UINT64_MAX : uint64_t(r);
    return h->position;
}

// 0 stands for an empty file as well as for a null handle or a failed fstat.
uint64_t PosixFileDriver::GetSize(void* handle)
{
    auto* h = static_cast<DriverHandle*>(handle);
    struct stat st{};
    if (!h || fstat(h->fd, &st) != 0)
        return 0;
    return uint64_t(st.st_size);
}

// The file position is kept even when it lies beyond the new end. A file that grows is filled with
// zeros.
bool PosixFileDriver::SetSize(void* handle, uint64_t size)
{
    auto* h = static_cast<DriverHandle*>(handle);
    if (!h)
        return false;
    const uint64_t position = h->position;
    const bool ok = ::ftruncate(h->fd, off_t(size)) == 0;
    if (position != UINT64_MAX)
        ::lseek(h->fd, off_t(position), SEEK_SET);
    h->position = position;
    return ok;
}

bool PosixFileDriver::Delete(const char* path) { return path && ::unlink(SystemPath(path).c_str()) == 0; }

// On POSIX, an existing file at the target is replaced.
bool PosixFileDriver::Rename(const char* from, const char* to)
{
    return from && to && ::rename(SystemPath(from).c_str(), SystemPath(to).c_str()) == 0;
}

// Creates one level only: the parent must exist, and an existing folder counts as failure. The
// process umask reduces the mode.
bool PosixFileDriver::CreateDirectory(const char* path) { return path && ::mkdir(SystemPath(path).c_str(), 0777) == 0; }

bool PosixFileDriver::RemoveDirectory(const char* path) { return path && ::rmdir(SystemPath(path).c_str()) == 0; }

void* PosixFileDriver::FindFirst(const char* pattern, FileFindRecord* record)
{
    if (!pattern)
        return nullptr;
    const std::string p = SystemPath(pattern);
    const size_t slash = p.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : p.substr(0, slash);
    if (folder.empty())
        folder = "/";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return nullptr;
    auto* f = new (std::nothrow) FindHandle{dir, folder, slash == std::string::npos ? p : p.substr(slash + 1)};
    if (!f) {
        ::closedir(dir);
        return nullptr;
    }
    // With no match at all the search is closed here, so a null result leaves nothing to release.
    if (!NextMatch(f, record)) {
        FindClose(f);
        return nullptr;
    }
    return f;
}

// Returning false at the end does not close the search; the caller still owns the handle.
bool PosixFileDriver::FindNext(void* find, FileFindRecord* record)
{
    return find && NextMatch(static_cast<FindHandle*>(find), record);
}

// The record is freed even if closedir fails, so the handle must not be used again whatever is
// returned.
bool PosixFileDriver::FindClose(void* find)
{
    auto* f = static_cast<FindHandle*>(find);
    if (!f)
        return false;
    const bool ok = ::closedir(f->dir) == 0;
    delete f;
    return ok;
}

uint64_t PosixFileDriver::SeekCalls() { return sSeekCalls.load(); }

PosixFileDriver* GetPosixFileDriver()
{
    static PosixFileDriver sDriver;
    return &sDriver;
}

} // namespace tz::core
