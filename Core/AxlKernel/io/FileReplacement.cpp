/*
 * Writes files by building a temporary sibling and renaming it into place. ReplaceFileContents
 * picks a name with ReplacementPath, writes and closes the file, then hands it to
 * CommitReplacement, which callers with their own writer can use directly. The name carries the
 * process number, from which IsStaleReplacementName tells whether the writer is gone.
 */
#include "Core/AxlKernel/io/FileReplacement.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zo::IO {

namespace {

constexpr std::string_view kPrefix = ".qmpart-";

std::atomic<uint32_t> gCount{0};

bool SyncPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    // EINVAL means the file cannot be synchronised at all, which is not counted as a failure.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

std::string ReplacementPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // For the third name made by process 812, "saves/a.dat" gives "saves/.qmpart-a.dat-812-3";
    // staying in the same folder lets the later rename replace the file in one step.
    return folder + ReplacementNamePrefix(name) + std::to_string(::getpid()) + "-" + std::to_string(++gCount);
}

std::string ReplacementNamePrefix(std::string_view fileName)
{
    std::string prefix(kPrefix);
    prefix.append(fileName);
    prefix += '-';
    return prefix;
}

bool IsReplacementName(std::string_view name)
{
    return name.substr(0, kPrefix.size()) == kPrefix;
}

bool IsReplacementName(std::u16string_view name)
{
    if (name.size() < kPrefix.size())
        return false;
    for (size_t i = 0; i < kPrefix.size(); ++i)
        if (name[i] != char16_t(kPrefix[i]))
            return false;
    return true;
}

bool IsStaleReplacementName(std::u16string_view name)
{
    if (!IsReplacementName(name))
        return false;
    // "...-<process>-<count>": the process is the second number from the end.
    const size_t last = name.rfind(u'-');
    if (last == std::u16string_view::npos || last == 0)
        return false;
    const size_t first = name.rfind(u'-', last - 1);
    // Searching from the end tolerates dashes in the file name. The process number must have one
    // to ten digits.
    if (first == std::u16string_view::npos || first + 1 >= last || last - first > 11)
        return false;
    long process = 0;
    for (size_t i = first + 1; i < last; ++i) {
        if (name[i] < u'0' || name[i] > u'9')
            return false;
        process = process * 10 + long(name[i] - u'0');
    }
    if (process <= 0 || process == long(::getpid()))
        return false;
    // Signal 0 delivers nothing and only tests the process. EPERM means it exists under another
    // user, so only ESRCH counts as ended.
    return ::kill(pid_t(process), 0) != 0 && errno == ESRCH;
}

bool CommitReplacement(const std::string& temporary, const std::string& path)
{
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete contents.
    if (!SyncPath(temporary, O_RDONLY) || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    // The rename is in place; a folder that cannot be flushed (some file systems) still has it.
    SyncPath(FolderOf(path), O_RDONLY | O_DIRECTORY);
    return true;
}

bool ReplaceFileContents(const std::string& path, const void* data, size_t size, uint32_t mode)
{
    const std::string temporary = ReplacementPath(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
    if (fd < 0)
        return false;
    const char* at = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (ok && left > 0) {
        const ssize_t written = ::write(fd, at, left);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        if (ok) {
            at += written;
            left -= size_t(written);
        }
    }
    // close() runs even after a failed write, and its own result counts because it can report a
    // delayed write error.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    return CommitReplacement(temporary, path);
}

} // namespace Zo::IO
