/*
 * Wraps POSIX file calls and does the path arithmetic for the patch step. Writing goes through a
 * work file that is flushed and then renamed, so the target name holds either the old content or
 * the whole new one. Lexical brings a path to one normal form by text alone, and IsBelow compares
 * paths already in that form. The functions share no state and word no messages: a failure comes
 * back as a plain result, and the caller turns it into a reason.
 */
#include "app/shell/patch/PatchFiles.h"

#include "app/resources/patch/ArchiveDestination.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace PatchFiles {

namespace {

// Flushes a folder's entries (the rename just made) to the disk.
void SyncFolder(const std::string& path)
{
    std::string folder = FolderOf(path);
    // A name without '/' lies in the working folder, and open would fail on an empty path.
    if (folder.empty())
        folder = ".";
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the renamed file is already in place, so a folder that cannot be opened or
    // flushed does not fail the write.
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

Kind KindOf(const std::string& path)
{
    struct stat info;
    // ENOTDIR means that a parent is not a folder, so nothing can exist at the path. Other errors,
    // such as a refused permission, must not pass for absence.
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Kind::kMissing : Kind::kError;
    if (S_ISLNK(info.st_mode))
        return Kind::kLink;
    if (S_ISREG(info.st_mode))
        return Kind::kFile;
    if (S_ISDIR(info.st_mode))
        return Kind::kFolder;
    return Kind::kOther;
}

bool WriteFileReplacing(const std::string& path, const std::string& text)
{
    const std::string work = path + ".tmp";
    // O_TRUNC drops what an interrupted write left under the work name. The work file sits beside
    // its target because rename cannot cross file systems.
    const int file = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    bool good = ArchiveDestination::WriteAll(file, text.data(), text.size()) && ::fsync(file) == 0;
    // close stands first so that the descriptor is released after a failed write too, and its own
    // error still counts.
    good = ::close(file) == 0 && good;
    good = good && ::rename(work.c_str(), path.c_str()) == 0;
    if (!good) {
        ::unlink(work.c_str());
        return false;
    }
    SyncFolder(path);
    return true;
}

bool ReadSmallFile(const std::string& path, size_t limit, std::string& text)
{
    text.clear();
    const int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat info;
    // The checks run on the open descriptor, so the file examined is the file read.
    bool good = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) <= limit;
    std::vector<char> block(64 * 1024);
    while (good) {
        const ssize_t got = ::read(file, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            good = got == 0;
            break;
        }
        text.append(block.data(), size_t(got));
        // The limit is tested again because the file can grow after fstat.
        good = text.size() <= limit;
    }
    ::close(file);
    return good;
}

bool AppendAndSync(const std::string& path, const std::string& text)
{
    // Without O_CREAT a missing file is a failure, so an append never makes a new file holding
    // only its tail.
    const int file = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return false;
    bool good = ArchiveDestination::WriteAll(file, text.data(), text.size()) && ::fdatasync(file) == 0;
    return ::close(file) == 0 && good;
}

uint32_t ModeOf(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? uint32_t(info.st_mode & 07777) : 0;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Native(const std::u16string& path)
{
    std::string native;
    Zo::IO::PathToNative(path.c_str(), native);
    return native;
}

std::u16string Wide(const std::string& path)
{
    std::u16string wide;
    Zo::IO::PathFromNative(path, wide);
    return wide;
}

std::string Lexical(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Running up to start == size handles the last part; after a final '/' that part is empty and
    // dropped.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            // With nothing left to drop, ".." vanishes: "/../a" gives "/a" and "../a" gives "a".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    // Only a leading separator makes the result absolute: "/a/./b/../c/" gives "/a/c".
    std::string result = !path.empty() && (path[0] == '/' || path[0] == '\\') ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
        result += (i == 0 ? "" : "/") + parts[i];
    return result.empty() ? std::string(".") : result;
}

bool IsBelow(const std::string& path, const std::string& folder)
{
    // The root already ends in '/', so the general test below would look for a second one.
    if (folder == "/")
        return path.size() > 1 && path[0] == '/';
    // The '/' right after the folder matters: "/a/bcd" starts with "/a/b" but has 'c' at index 4,
    // so it is not below it.
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

} // namespace PatchFiles
