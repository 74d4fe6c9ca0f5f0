/*
 * Creates, removes, copies and changes attributes of whole directory trees through POSIX calls.
 * The public functions turn a caller's path into a native one and hand it to a worker in the
 * unnamed namespace. The remove, copy and attribute walks first take a directory's listing into a
 * vector and then act on it, so their own changes do not disturb a running readdir. They fold the
 * results of the entries into one flag, so a failure turns the result false while the remaining
 * siblings are still handled.
 */
#include "Core/AxlKernel/io/DirectoryTree.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/io/NativeFileOps.h"
#include "Core/AxlKernel/io/PathUtil.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace Zo::IO {

namespace {

using Mode = CaseInsensitivePath::Mode;

// Both flags come from the entry itself, not from a link's target: a link to a directory has
// isLink true and isDirectory false. A regular file has both false.
struct NativeEntry
{
    std::string name;
    bool isDirectory = false; // a real directory, not a link to one
    bool isLink = false;
};

// The entries of an open directory, without "." and "..".
bool ListAt(int dirFd, std::vector<NativeEntry>& entries)
{
    // closedir also closes the descriptor given to fdopendir, so a duplicate goes in and the
    // caller's dirFd stays open. The duplicate shares its read position with dirFd, hence the
    // rewind before reading.
    const int copy = ::dup(dirFd);
    if (copy < 0)
        return false;
    DIR* dir = ::fdopendir(copy);
    if (!dir)
    {
        ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // An entry that cannot be examined, such as one deleted since readdir returned it, is left
        // out without failing the listing.
        struct stat st;
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        entries.push_back({name, S_ISDIR(st.st_mode), S_ISLNK(st.st_mode)});
    }
    ::closedir(dir);
    return true;
}

// The entries of the directory at path (a link to a directory is followed).
bool ListDirectory(const std::string& path, std::vector<NativeEntry>& entries)
{
    const int dirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    const bool listed = ListAt(dirFd, entries);
    ::close(dirFd);
    return listed;
}

// Returns -1 when name is a link or not a directory. The lookup is relative to dirFd, so renaming
// a parent meanwhile cannot lead it elsewhere.
int OpenDirectoryAt(int dirFd, const char* name)
{
    return ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Removes everything inside the open directory; descends only into real directories,
// each opened without following links, so a swapped-in link is never entered.
bool RemoveContentsAt(int dirFd)
{
    std::vector<NativeEntry> entries;
    if (!ListAt(dirFd, entries))
        return false;
    bool ok = true;
    for (const NativeEntry& entry : entries)
    {
        // Whatever is not a real directory goes to plain unlinkat, which removes a link itself and
        // leaves its target alone.
        if (entry.isDirectory)
        {
            const int sub = OpenDirectoryAt(dirFd, entry.name.c_str());
            if (sub < 0)
            {
                ok = false;
                continue;
            }
            // The call stands to the left of && so that it runs even when ok is already false; the
            // other way round, one failure would keep later subdirectories from being emptied.
            ok = RemoveContentsAt(sub) && ok;
            ::close(sub);
            // Succeeds only on an empty directory, so anything left inside by the recursive call
            // makes this fail too.
            ok = ::unlinkat(dirFd, entry.name.c_str(), AT_REMOVEDIR) == 0 && ok;
        }
        else
            ok = ::unlinkat(dirFd, entry.name.c_str(), 0) == 0 && ok;
    }
    return ok;
}

// "a/b//" becomes "a/b", while "/" stays as it is. The slash matters for links: lstat on "link/"
// would examine the directory behind the link, and the refusal of links in RemoveTreeNative would
// not work.
std::string StripSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool RemoveTreeNative(const std::string& path)
{
    const std::string target = StripSeparators(path);
    if (target.empty())
        return false;
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false; // missing, a file, or a link: nothing to descend into
    // O_NOFOLLOW repeats the link test at the moment of opening, in case the path was replaced
    // after lstat.
    const int dirFd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    bool ok = RemoveContentsAt(dirFd);
    ::close(dirFd);
    ok = ::rmdir(target.c_str()) == 0 && ok;
    return ok;
}

// An empty directory yields the bare name, so a relative path stays relative instead of becoming
// "/name".
std::string Join(const std::string& directory, const std::string& name)
{
    if (directory.empty())
        return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool CreateTreeNative(const std::string& normalized)
{
    if (normalized.empty())
        return false;
    std::string existing;
    // A path that already resolves is settled by its type: a directory is success, anything else
    // is failure, and nothing is created.
    if (CaseInsensitivePath::Resolve(normalized, existing))
    {
        struct stat st;
        return ::stat(existing.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    // Grows by one component per round: for "/a/b" it is "/", then "/a", then "/a/b". A relative
    // path starts from the empty string.
    std::string built = normalized[0] == '/' ? "/" : "";
    std::string firstCreated;
    size_t i = 0;
    bool ok = true;
    while (i < normalized.size())
    {
        while (i < normalized.size() && normalized[i] == '/')
            ++i;
        const size_t start = i;
        while (i < normalized.size() && normalized[i] != '/')
            ++i;
        // No characters between here and the end means trailing slashes, so the walk is finished.
        if (i == start)
            break;
        std::string onDisk;
        // Resolving against the part built so far lets an existing parent be reused under the
        // spelling it has on disk.
        CaseInsensitivePath::Resolve(Join(built, normalized.substr(start, i - start)), onDisk, Mode::kCreate);
        struct stat st;
        if (::stat(onDisk.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        {
            built = onDisk;
            continue;
        }
        if (::mkdir(onDisk.c_str(), 0777) != 0)
        {
            ok = false;
            break;
        }
        // The topmost new directory is enough to remember, as later ones lie below it. If "/a"
        // exists, "b" is made and "c" fails, removing "/a/b" undoes the call.
        if (firstCreated.empty())
            firstCreated = onDisk;
        built = onDisk;
    }
    if (!ok && !firstCreated.empty())
        RemoveTreeNative(firstCreated); // leave no new directories behind
    return ok;
}

// Device and inode together identify a directory whatever path leads to it, which comparing path
// strings could not do.
struct FileId
{
    dev_t device = 0;
    ino_t inode = 0;
};

// skip: the destination's top directory, never copied into itself when it lies inside the
// source.
bool CopyTreeNative(const std::string& source, const std::string& destination, bool recursive, bool overwrite,
                    FileId* skip = nullptr)
{
    struct stat st;
    if (::stat(source.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // lstat, unlike the stat used on the source, sees a link as a link, so a destination that
    // links to a directory is refused.
    if (::lstat(destination.c_str(), &st) != 0)
    {
        if (!CreateTreeNative(destination))
            return false;
    }
    else if (!S_ISDIR(st.st_mode))
        return false; // a file or a link where the directory should be
    FileId top;
    // Only the outermost call arrives without skip. It takes the identity once the destination
    // exists, and the recursive calls share the pointer to this local.
    if (!skip)
    {
        if (::stat(destination.c_str(), &st) != 0)
            return false;
        top = {st.st_dev, st.st_ino};
        skip = &top;
    }
    std::vector<NativeEntry> entries;
    if (!ListDirectory(source, entries))
        return false;
    bool ok = true;
    for (const NativeEntry& entry : entries)
    {
        const std::string from = Join(source, entry.name);
        const std::string to = Join(destination, entry.name);
        if (entry.isDirectory)
        {
            if (!recursive)
                continue;
            // Copying "/a" to "/a/b" lists "b" as a source entry. Without this test the walk would
            // go on into "/a/b/b" and deeper.
            if (::lstat(from.c_str(), &st) == 0 && st.st_dev == skip->device && st.st_ino == skip->inode)
                continue;
            ok = CopyTreeNative(from, to, recursive, overwrite, skip) && ok;
        }
        else if (entry.isLink)
            ok = Native::CopyLink(from, to, overwrite) && ok;
        else
            ok = Native::CopyFile(from, to, overwrite) && ok;
    }
    return ok;
}

bool SetAttributesTreeNative(const std::string& path, int32_t attributes, bool enable, bool recursive,
                             bool includeSelf)
{
    // A failure on the directory itself ends the call before its contents are touched.
    if (includeSelf && !Native::SetAttributes(path, attributes, enable))
        return false;
    std::vector<NativeEntry> entries;
    if (!ListDirectory(path, entries))
        return false;
    bool ok = true;
    for (const NativeEntry& entry : entries)
    {
        if (entry.isLink)
            continue; // changing a link would change what it points at
        const std::string child = Join(path, entry.name);
        if (entry.isDirectory)
        {
            // Subdirectories get includeSelf set, so their own attributes change before their
            // contents. Without recursive they are left alone entirely.
            if (recursive)
                ok = SetAttributesTreeNative(child, attributes, enable, true, true) && ok;
        }
        else
            ok = Native::SetAttributes(child, attributes, enable) && ok;
    }
    return ok;
}

// The result of Resolve is not passed on; callers test the returned string for being empty. path
// must not be null.
std::string Canonical(const char16_t* path)
{
    std::u16string text = path;
    PathCanonicalize(text, true);
    std::string native;
    CaseInsensitivePath::Resolve(text.c_str(), native);
    return native;
}

} // namespace

bool CreateDirectoryTree(const char16_t* path)
{
    std::string native;
    if (!path || !PathToNative(path, native))
        return false;
    return CreateTreeNative(native);
}

bool CreateDirectoryTree(const char* path)
{
    return path && CreateTreeNative(CaseInsensitivePath::Normalize(path));
}

bool EnsureDirectoryExists(const char16_t* path)
{
    if (!path || path[0] == 0)
        return false;
    if (DirectoryExists(path))
        return true;
    return CreateDirectoryTree(path);
}

bool DirectoryRemove(const char16_t* path, bool recursive)
{
    std::string native;
    if (!path || path[0] == 0)
        return false;
    CaseInsensitivePath::Resolve(path, native);
    if (native.empty())
        return false;
    if (recursive)
        return RemoveTreeNative(native);
    // rmdir refuses a directory that still has entries, and also a link, since the trailing slash
    // is gone.
    return ::rmdir(StripSeparators(native).c_str()) == 0;
}

bool DirectoryRemove(const char* path, bool recursive)
{
    if (!path)
        return false;
    const std::u16string wide = ConvertToString16(path);
    return DirectoryRemove(wide.c_str(), recursive);
}

bool DirectoryCopy(const char16_t* source, const char16_t* destination, bool recursive, bool overwrite)
{
    if (!source || !destination || source[0] == 0 || destination[0] == 0)
        return false;
    const std::string from = Canonical(source);
    std::u16string to16 = destination;
    PathCanonicalize(to16, true);
    std::string to;
    // The destination may not exist yet, so it is resolved in the same mode that CreateTreeNative
    // uses for components it is about to make.
    CaseInsensitivePath::Resolve(to16.c_str(), to, Mode::kCreate);
    if (from.empty() || to.empty())
        return false;
    return CopyTreeNative(from, to, recursive, overwrite);
}

bool SetAttributesRecursive(const char16_t* path, int32_t attributes, bool enable, bool recursive, bool includeSelf)
{
    if (!path || path[0] == 0)
        return false;
    const std::string native = Canonical(path);
    return !native.empty() && SetAttributesTreeNative(native, attributes, enable, recursive, includeSelf);
}

} // namespace Zo::IO
