/*
 * Creates files and folders below one opened destination folder and can take them back. Each entry
 * name is split into checked parts, and OpenFolder then walks these one descriptor at a time.
 * Whatever is made on the way is noted in mFiles and mFolders, which Discard works through to undo
 * an unpacking that failed.
 */
#include "app/resources/patch/ArchiveDestination.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

ArchiveDestination::ArchiveDestination(const std::string& folder)
{
    mFolder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

ArchiveDestination::~ArchiveDestination()
{
    if (mFolder >= 0)
        ::close(mFolder);
}

// Parts are compared whole, so "a..b" is an ordinary name while "a/../b" is refused. "a\./b//c"
// gives a, b, c, and "./" is refused because nothing remains. After a refusal parts may hold
// leftovers.
bool ArchiveDestination::SplitEntryName(std::string_view name, std::vector<std::string>& parts)
{
    parts.clear();
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return false;
    if (name.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = end + 1;
    }
    return !parts.empty();
}

int ArchiveDestination::OpenFolder(const std::vector<std::string>& parts, size_t count, bool create)
{
    // The walk closes each folder it leaves, so it starts from a duplicate and mFolder stays open.
    // With a count of 0 the duplicate itself is the result.
    int folder = ::dup(mFolder);
    for (size_t i = 0; folder >= 0 && i < count; ++i) {
        const char* part = parts[i].c_str();
        if (create) {
            if (::mkdirat(folder, part, 0755) == 0) {
                // Only folders made here are noted; one that already existed gives EEXIST and is
                // left alone by Discard.
                mFolders.emplace_back(parts.begin(), parts.begin() + std::ptrdiff_t(i + 1));
            } else if (errno != EEXIST) {
                ::close(folder);
                return -1;
            }
        }
        // O_NOFOLLOW: a link in the folder's place is not entered.
        const int next = ::openat(folder, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    return folder;
}

bool ArchiveDestination::CreateFolder(std::string_view name)
{
    std::vector<std::string> parts;
    if (mFolder < 0 || !SplitEntryName(name, parts))
        return false;
    const int folder = OpenFolder(parts, parts.size());
    if (folder < 0)
        return false;
    ::close(folder);
    return true;
}

int ArchiveDestination::CreateFile(std::string_view name)
{
    std::vector<std::string> parts;
    if (mFolder < 0 || !SplitEntryName(name, parts))
        return -1;
    // A successful split yields at least one part, so the subtraction cannot wrap and back() is
    // valid.
    const int folder = OpenFolder(parts, parts.size() - 1);
    if (folder < 0)
        return -1;
    // O_NONBLOCK keeps the open from hanging on a fifo that has no reader.
    const int file = ::openat(folder, parts.back().c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    ::close(folder);
    if (file < 0)
        return -1;
    mFiles.push_back(parts);
    // Only a plain file is written (not a fifo or a device that was there before).
    struct stat info;
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file);
        return -1;
    }
    return file;
}

bool ArchiveDestination::WriteAll(int file, const void* data, size_t size)
{
    const auto* in = static_cast<const uint8_t*>(data);
    while (size != 0) {
        // A write may take fewer bytes than offered, so the loop goes on with the rest; an
        // interrupted call is repeated.
        const ssize_t written = ::write(file, in, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        in += written;
        size -= size_t(written);
    }
    return true;
}

bool ArchiveDestination::CloseFile(int file)
{
    return ::close(file) == 0;
}

uint64_t ArchiveDestination::FreeSpace() const
{
    struct statvfs info;
    if (mFolder < 0 || ::fstatvfs(mFolder, &info) != 0)
        return 0;
    return uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
}

// With a limit of 10 GB and 4 GB free the result is 4 GB; a free space of 0 leaves the limit as it
// is.
uint64_t ArchiveDestination::WriteBound(uint64_t limit) const
{
    if (const uint64_t free = FreeSpace(); free != 0 && free < limit)
        return free;
    return limit;
}

void ArchiveDestination::Discard()
{
    if (mFolder < 0)
        return;
    const auto remove = [this](const std::vector<std::string>& parts, int flags) {
        // Without create, the walk cannot bring back a folder that has just been removed.
        const int folder = OpenFolder(parts, parts.size() - 1, false);
        if (folder < 0)
            return;
        ::unlinkat(folder, parts.back().c_str(), flags);
        ::close(folder);
    };
    for (const auto& parts : mFiles)
        remove(parts, 0);
    // Parents are noted before their children, so going backwards removes "a/b" before "a". Files
    // went first, since a folder that still holds something is not removed.
    for (auto parts = mFolders.rbegin(); parts != mFolders.rend(); ++parts)
        remove(*parts, AT_REMOVEDIR);
    mFiles.clear();
    mFolders.clear();
}
