/*
 * Wraps POSIX file calls behind path functions that take UTF-16 or UTF-8. A public function first
 * turns its text into a native path with Resolved, which gives an empty string on failure, and
 * then passes it to a helper that works on native strings. The Native functions do the heavier
 * work: moving falls back to copying when rename cannot cross file systems, and copying builds a
 * temporary entry that PlaceTemp renames into place. Several steps pass their reason for failing
 * through errno, so calls placed between a failure and its test must not disturb it.
 */
#include "Core/AxlKernel/io/FileUtil.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/io/DirectoryIterator.h"
#include "Core/AxlKernel/io/NativeFileOps.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <vector>

namespace Zo::IO {

namespace {

using Mode = CaseInsensitivePath::Mode;

// The resolved path; empty when the text is missing or does not convert.
std::string Resolved(const char16_t* path, Mode mode = Mode::kExisting)
{
    std::string out;
    if (!path || path[0] == 0)
        return out;
    CaseInsensitivePath::Resolve(path, out, mode);
    return out;
}

// Callers pass kCreate where the last name may not exist yet, as for new files, new directories
// and destinations, and leave the default for paths that should already be there.
std::string Resolved(const char* path, Mode mode = Mode::kExisting)
{
    std::string out;
    if (!path || path[0] == 0)
        return out;
    CaseInsensitivePath::Resolve(std::string_view(path), out, mode);
    return out;
}

bool StatPath(const std::string& path, struct stat& st)
{
    // Testing for the empty string here lets callers hand over the result of Resolved unchecked.
    // stat follows symbolic links, so a link is judged by its target and a dangling link counts as
    // missing.
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool FileExistsNative(const std::string& path)
{
    struct stat st;
    return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExistsNative(const std::string& path)
{
    struct stat st;
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool DirectoryCreateNative(std::string path)
{
    // Taken by value because it is trimmed here. The size test keeps "/" whole, while "a//"
    // becomes "a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty())
        return false;
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    // A name already taken still succeeds if it is a directory, which also covers another process
    // creating it first. A missing parent gives ENOENT and fails, since one level is made.
    return errno == EEXIST && DirectoryExistsNative(path);
}

int64_t FileTimeNative(const std::string& path, int32_t kind)
{
    if (path.empty())
        return 0;
    struct statx sx;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return 0;
    switch (kind)
    {
    case kFileTimeCreation:
        // A file system without birth times leaves the STATX_BTIME bit clear in the returned mask
        // although it was asked for, so the mask has to be tested before stx_btime is used.
        return (sx.stx_mask & STATX_BTIME) ? int64_t(sx.stx_btime.tv_sec) : int64_t(sx.stx_mtime.tv_sec);
    case kFileTimeModification: return int64_t(sx.stx_mtime.tv_sec);
    case kFileTimeAccess: return int64_t(sx.stx_atime.tv_sec);
    default: return 0;
    }
}

bool HasWildcard(const char16_t* text)
{
    // A '[' does not count as a wildcard here, so GetFileSize takes a name such as "a[1].txt"
    // literally.
    for (; *text != 0; ++text)
        if (*text == u'*' || *text == u'?')
            return true;
    return false;
}

template <typename Char>
Char* UnsignedToDecimalImpl(uint32_t value, Char* buffer)
{
    // Digits are written backwards from the terminator, lowest first. For 42 the terminator goes
    // to index 15, '2' to 14 and '4' to 13, and the result is buffer + 13. The largest 32-bit
    // value has 10 digits, so 16 units are enough.
    Char* p = buffer + kDecimalBufferSize - 1;
    *p = 0;
    while (value != 0)
    {
        *--p = Char('0' + value % 10);
        value /= 10;
    }
    return p;
}

std::string TempDirectoryNative()
{
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like an unset one, which also guarantees that back() below has a
    // character to look at.
    std::string out = (dir && dir[0] != 0) ? dir : "/tmp";
    if (out.back() != '/')
        out.push_back('/');
    return out;
}

} // namespace

// --- native operations -----------------------------------------------------------------

namespace Native {

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two errors are taken to mean that the flag is not supported. Others, such as EEXIST or
    // EXDEV, go back with errno untouched, because MoveFile reads it to decide whether to copy.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link is made only when the name is free.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

namespace {

// A new, exclusive temporary file beside path.
int CreateTempBeside(const std::string& path, std::string& tempPath)
{
    // The temporary file must be in the destination's directory, since rename works within one
    // file system. mkostemp replaces the six X characters in place, so tempPath holds the real
    // name afterwards.
    tempPath = path + ".tmpXXXXXX";
    return ::mkostemp(tempPath.data(), O_CLOEXEC);
}

bool CopyData(int in, int out)
{
    std::vector<char> buffer(1 << 16);
    for (;;)
    {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0)
        {
            // A signal may interrupt the call before any data is moved; that is no failure, so the
            // read is repeated.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        ssize_t done = 0;
        // write may accept less than it was given. If 65536 bytes were read and 4096 written, the
        // next round starts at offset 4096 with 61440 left.
        while (done < n)
        {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0)
            {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += w;
        }
    }
}

bool PlaceTemp(const std::string& tempPath, const std::string& destination, bool overwrite)
{
    const bool placed = overwrite ? ::rename(tempPath.c_str(), destination.c_str()) == 0
                                  : RenameNoReplace(tempPath, destination);
    if (!placed)
    {
        // unlink can change errno, so the reason for the failed rename is kept across the
        // clean-up.
        const int error = errno;
        ::unlink(tempPath.c_str());
        errno = error;
    }
    return placed;
}

} // namespace

bool CopyFile(const std::string& source, const std::string& destination, bool overwrite)
{
    if (source.empty() || destination.empty())
        return false;
    // O_NOFOLLOW makes the open fail when the last component is a symbolic link; MoveFile sends
    // links to CopyLink instead.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return false;
    struct stat st;
    // The check is made on the open descriptor, so it concerns the very file that will be read.
    // Directories and devices are refused, which is why a directory cannot be moved to another
    // file system.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(in);
        return false;
    }
    if (!overwrite)
    {
        struct stat existing;
        // An early refusal that saves copying the data. lstat also counts a dangling link as
        // existing. A name that appears during the copy is still caught by RenameNoReplace in
        // PlaceTemp.
        if (::lstat(destination.c_str(), &existing) == 0)
        {
            ::close(in);
            errno = EEXIST;
            return false;
        }
    }
    std::string tempPath;
    const int out = CreateTempBeside(destination, tempPath);
    if (out < 0)
    {
        ::close(in);
        return false;
    }
    bool ok = CopyData(in, out);
    // mkostemp creates the file with owner-only access, so the source's bits have to be applied.
    ok = ok && ::fchmod(out, st.st_mode & 07777) == 0;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // Times are set after the data, because writing would update the modification time again.
    ok = ok && ::futimens(out, times) == 0;
    // The data is flushed before the rename, so the final name does not point to contents that
    // have not reached the disk.
    ok = ok && ::fsync(out) == 0;
    // close stands first in the expression so that it runs even when an earlier step failed; its
    // own failure spoils the copy too.
    ok = (::close(out) == 0) && ok;
    ::close(in);
    if (!ok)
    {
        ::unlink(tempPath.c_str());
        return false;
    }
    return PlaceTemp(tempPath, destination, overwrite);
}

bool MoveFile(const std::string& source, const std::string& destination, bool overwrite)
{
    if (source.empty() || destination.empty())
        return false;
    const bool moved = overwrite ? ::rename(source.c_str(), destination.c_str()) == 0
                                 : RenameNoReplace(source, destination);
    if (moved)
        return true;
    // errno still comes from the rename or link above. EXDEV alone leads to copying; other errors
    // end the move.
    if (errno != EXDEV)
        return false;
    // Another file system: copy, then remove the source.
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0)
        return false;
    const bool copied = S_ISLNK(st.st_mode) ? CopyLink(source, destination, overwrite)
                                            : CopyFile(source, destination, overwrite);
    return copied && ::unlink(source.c_str()) == 0;
}

bool CopyLink(const std::string& source, const std::string& destination, bool overwrite)
{
    std::vector<char> target(4096);
    const ssize_t n = ::readlink(source.c_str(), target.data(), target.size() - 1);
    // readlink cuts a long target silently and adds no terminator. A result that fills all 4095
    // bytes may have been cut, so it is refused.
    if (n < 0 || size_t(n) >= target.size() - 1)
        return false;
    target[size_t(n)] = 0;
    // symlink never replaces an existing name, so it enforces the no-overwrite rule by itself.
    if (!overwrite)
        return ::symlink(target.data(), destination.c_str()) == 0;
    // Made beside the destination and renamed over it.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        char suffix[32];
        // The process id and attempt number form the name, for example "data.lnk1234.0"; a name
        // already taken moves on to the next of 16 attempts.
        std::snprintf(suffix, sizeof(suffix), ".lnk%d.%d", int(::getpid()), attempt);
        const std::string tempPath = destination + suffix;
        if (::symlink(target.data(), tempPath.c_str()) != 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        return PlaceTemp(tempPath, destination, true);
    }
    return false;
}

bool SetAttributes(const std::string& native, int32_t attributes, bool enable)
{
    struct stat st;
    if (!StatPath(native, st))
        return false;
    if (attributes & (kAttributeDirectory | kAttributeAlias))
        return false;
    if (attributes & kAttributeHidden)
    {
        // Final slashes are skipped to find the last name: in "/a/.cfg/" end becomes 7, the slash
        // before it is at 2, and the name starts at 3 with '.', so it is hidden. Asking for the
        // state it already has goes on to the other flags.
        size_t end = native.size();
        while (end > 1 && native[end - 1] == '/')
            --end;
        const size_t slash = native.find_last_of('/', end - 1);
        const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
        const bool hidden = nameStart < end && native[nameStart] == '.';
        if (hidden != enable)
            return false; // hiding is a matter of the name here
    }
    mode_t mode = st.st_mode & 07777;
    // Disabling turns 0666 into 0444, and enabling turns that into 0644, so the two are not exact
    // opposites.
    if (attributes & kAttributeWritable)
        mode = enable ? (mode | S_IWUSR) : (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH));
    // Unchanged bits succeed without chmod, which could fail for a caller who does not own the
    // file.
    if (mode == (st.st_mode & 07777))
        return true;
    return ::chmod(native.c_str(), mode) == 0;
}

} // namespace Native

// --- utilities ---------------------------------------------------------------------------

bool FileExists(const char16_t* path)
{
    return FileExistsNative(Resolved(path));
}

bool FileExists(const char* path)
{
    return FileExistsNative(Resolved(path));
}

bool FileCreate(const char16_t* path, bool truncate)
{
    const std::string native = Resolved(path, Mode::kCreate);
    if (native.empty())
        return false;
    // The 0666 is reduced by the process's umask. O_NOCTTY keeps a terminal device opened by this
    // path from becoming the controlling terminal.
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (truncate ? O_TRUNC : 0), 0666);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

bool FileRemove(const char16_t* path)
{
    const std::string native = Resolved(path);
    // The directory test follows links, so a symbolic link to a directory is refused as well.
    return !native.empty() && !DirectoryExistsNative(native) && ::unlink(native.c_str()) == 0;
}

bool FileRemove(const char* path)
{
    const std::string native = Resolved(path);
    return !native.empty() && !DirectoryExistsNative(native) && ::unlink(native.c_str()) == 0;
}

namespace {

bool FileMoveNative(const std::string& source, const std::string& destination, bool overwrite)
{
    if (source.empty() || destination.empty())
        return false;
    // Turns away an existing non-directory early; RenameNoReplace still has the last word on the
    // name.
    if (!overwrite && FileExistsNative(destination))
        return false;
    return Native::MoveFile(source, destination, overwrite);
}

} // namespace

bool FileMove(const char16_t* source, const char16_t* destination, bool overwrite)
{
    return FileMoveNative(Resolved(source), Resolved(destination, Mode::kCreate), overwrite);
}

bool FileMove(const char* source, const char* destination, bool overwrite)
{
    return FileMoveNative(Resolved(source), Resolved(destination, Mode::kCreate), overwrite);
}

bool FileCopy(const char16_t* source, const char16_t* destination, bool overwrite)
{
    return Native::CopyFile(Resolved(source), Resolved(destination, Mode::kCreate), overwrite);
}

bool FileCopy(const char* source, const char* destination, bool overwrite)
{
    return Native::CopyFile(Resolved(source), Resolved(destination, Mode::kCreate), overwrite);
}

uint32_t GetFileSize(const char16_t* path)
{
    if (!path || path[0] == 0)
        return 0xFFFFFFFFu;
    std::string native;
    const char16_t* name = path;
    // Finds the last component, the one place where wildcards are recognised. For "logs/a*.txt"
    // name is "a*.txt" and directory keeps its separator as "logs/", so the found name can simply
    // be appended.
    for (const char16_t* p = path; *p != 0; ++p)
        if (IsPathSeparator(*p))
            name = p + 1;
    if (HasWildcard(name))
    {
        // The first entry of the directory that matches.
        const std::u16string directory(path, size_t(name - path));
        EntryFindData* found = EntryFindFirst(directory.empty() ? u"." : directory.c_str(), name, nullptr);
        if (!found)
            return 0xFFFFFFFFu;
        // The full path is built before EntryFindFinish ends the search that found belongs to.
        std::u16string full = directory + found->mName;
        EntryFindFinish(found);
        native = Resolved(full.c_str());
    }
    else
        native = Resolved(path);
    struct stat st;
    // A size of exactly 0xFFFFFFFF is refused too, as it could not be told from the failure value.
    if (!StatPath(native, st) || st.st_size >= int64_t(0xFFFFFFFFu))
        return 0xFFFFFFFFu;
    return uint32_t(st.st_size);
}

uint32_t GetFileSize(const char* path)
{
    if (!path)
        return 0xFFFFFFFFu;
    const std::u16string wide = ConvertToString16(path);
    return GetFileSize(wide.c_str());
}

bool IsFileWritable(const char16_t* path)
{
    struct stat st;
    return StatPath(Resolved(path), st) && (st.st_mode & S_IWUSR) != 0;
}

bool SetAttributes(const char16_t* path, int32_t attributes, bool enable)
{
    return Native::SetAttributes(Resolved(path), attributes, enable);
}

int64_t GetFileTime(const char16_t* path, int32_t kind)
{
    return FileTimeNative(Resolved(path), kind);
}

int64_t GetFileTime(const char* path, int32_t kind)
{
    return FileTimeNative(Resolved(path), kind);
}

uint64_t GetDiskFreeSpace(const char16_t* path)
{
    std::string native = Resolved(path);
    if (native.empty())
        return ~uint64_t(0);
    // Each round asks about the path and, if it is missing, drops the last component:
    // "/data/new/x", then "/data/new", then "/data". The path gets shorter until it reaches "/" or
    // ".", where the last attempt is made, so the loop ends.
    for (;;)
    {
        struct statvfs vfs;
        if (::statvfs(native.c_str(), &vfs) == 0)
            return uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
        if (errno != ENOENT && errno != ENOTDIR)
            return ~uint64_t(0);
        // The nearest existing parent.
        while (native.size() > 1 && native.back() == '/')
            native.pop_back();
        const size_t slash = native.find_last_of('/');
        if (slash == std::string::npos)
            native = ".";
        else if (slash == 0)
            native = "/";
        else
            native.resize(slash);
        if (native == "." || native == "/")
        {
            if (::statvfs(native.c_str(), &vfs) == 0)
                return uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
            return ~uint64_t(0);
        }
    }
}

int32_t FormatVolumeSerial(uint32_t serial, char16_t* destination, size_t capacity)
{
    if (!destination || capacity < 10)
    {
        if (destination && capacity > 0)
            destination[0] = 0;
        return 0;
    }
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < 4; ++i)
    {
        // Both halves are filled in one pass, highest digit first. For 0x1234ABCD the first round
        // shifts by 28 and 12, giving '1' and 'A', and the result is "1234-ABCD".
        destination[i] = char16_t(kHex[(serial >> (28 - 4 * i)) & 0xF]);
        destination[5 + i] = char16_t(kHex[(serial >> (12 - 4 * i)) & 0xF]);
    }
    destination[4] = u'-';
    destination[9] = 0;
    return 10;
}

int32_t GetVolumeSerial(const char16_t* path, char16_t* destination, size_t capacity)
{
    const std::string native = Resolved(path);
    struct statvfs vfs;
    if (native.empty() || ::statvfs(native.c_str(), &vfs) != 0)
    {
        if (destination && capacity > 0)
            destination[0] = 0;
        return 0;
    }
    // Keeps the low 32 bits of the identifier. Where they are zero, the device number stands in.
    uint32_t serial = uint32_t(vfs.f_fsid);
    if (serial == 0)
    {
        struct stat st;
        if (::stat(native.c_str(), &st) == 0)
            serial = uint32_t(st.st_dev);
    }
    return FormatVolumeSerial(serial, destination, capacity);
}

bool DirectoryExists(const char16_t* path)
{
    return DirectoryExistsNative(Resolved(path));
}

bool DirectoryExists(const char* path)
{
    return DirectoryExistsNative(Resolved(path));
}

bool DirectoryCreate(const char16_t* path)
{
    return DirectoryCreateNative(Resolved(path, Mode::kCreate));
}

bool DirectoryCreate(const char* path)
{
    return DirectoryCreateNative(Resolved(path, Mode::kCreate));
}

int32_t GetCurrentDirectory(char16_t* destination, size_t capacity)
{
    if (!destination || capacity == 0)
        return 0;
    destination[0] = 0;
    // With a null buffer getcwd allocates one of the needed size, which must be released with free
    // once converted.
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return 0;
    std::u16string wide;
    const bool converted = PathFromNative(cwd, wide);
    std::free(cwd);
    if (!converted)
        return 0;
    if (wide.empty() || wide.back() != u'/')
        wide.push_back(u'/');
    // The capacity includes the terminator: "/home/" has length 6 and needs 7 units.
    if (wide.size() + 1 > capacity)
        return 0;
    std::memcpy(destination, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    return int32_t(wide.size());
}

bool SetCurrentDirectory(const char16_t* path)
{
    const std::string native = Resolved(path);
    return !native.empty() && ::chdir(native.c_str()) == 0;
}

int32_t GetTempDirectory(char16_t* destination, size_t capacity)
{
    std::u16string wide;
    // Failure is -1 here, unlike the 0 of GetCurrentDirectory. The text is emptied where there is
    // room for a terminator.
    if (!PathFromNative(TempDirectoryNative(), wide) || !destination || wide.size() + 1 > capacity)
    {
        if (destination && capacity > 0)
            destination[0] = 0;
        return -1;
    }
    std::memcpy(destination, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    return int32_t(wide.size());
}

int32_t GetTempDirectory(char* destination, size_t capacity)
{
    const std::string dir = TempDirectoryNative();
    if (!destination || dir.size() + 1 > capacity)
    {
        if (destination && capacity > 0)
            destination[0] = 0;
        return -1;
    }
    std::memcpy(destination, dir.c_str(), dir.size() + 1);
    return int32_t(dir.size());
}

char16_t* UnsignedToDecimal(uint32_t value, char16_t* buffer)
{
    return UnsignedToDecimalImpl(value, buffer);
}

char* UnsignedToDecimal(uint32_t value, char* buffer)
{
    return UnsignedToDecimalImpl(value, buffer);
}

} // namespace Zo::IO
