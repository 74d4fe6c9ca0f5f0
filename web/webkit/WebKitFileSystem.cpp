/*
 * Gives the web engine POSIX file access confined to a list of root folders. Operations that take
 * a path first pass it through IsInsideRoots, which resolves it and compares it with each root;
 * those that take a WebFile work on the descriptor opened earlier. SetRoots stores the roots in
 * resolved form, so both sides of the comparison are alike. With no roots, every path is refused.
 */
#include "web/webkit/WebKitFileSystem.h"

#include "app/kernel/AppDirectories.h"
#include "Core/AxlKernel/io/SpecialDirectory.h"
#include "Core/AxlKernel/io/TempFileName.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

using namespace ZoWebKit;
namespace fs = std::filesystem;

// The file system's own file object: a POSIX descriptor.
struct ZoWebKit::WebFile
{
    // -1 while nothing is open. CloseFile restores it, so closing twice does nothing and cannot
    // hit a descriptor number that has since been reused.
    int fd = -1;
};

namespace {

// Resolves links and ".." in the part of the path that exists and normalises the rest, so a file
// still to be created can be checked too. An error gives an empty path, which the callers reject.
fs::path Canonical(const char* path)
{
    std::error_code error;
    fs::path result = fs::weakly_canonical(fs::path(path), error);
    return error ? fs::path() : result;
}

// Compares whole path elements, not characters: "/data/app" contains "/data/app/x" but not
// "/data/app2/x". An empty root would contain everything, which is why SetRoots drops those.
bool Within(const fs::path& path, const fs::path& root)
{
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
    {
        if (r->empty() && std::next(r) == root.end())
            return true; // a root's final '/'
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

} // namespace

cWebKitFileSystem::cWebKitFileSystem()
{
    SetRootsFromAppFolders();
}

void cWebKitFileSystem::SetRoots(std::vector<std::string> roots)
{
    mRoots.clear();
    for (const std::string& root : roots)
        if (fs::path canonical = Canonical(root.c_str()); !canonical.empty() && canonical.is_absolute())
            mRoots.push_back(canonical.string());
}

void cWebKitFileSystem::SetRootsFromAppFolders()
{
    std::vector<std::string> roots;
    for (uint32_t id : {kAppDirData, kAppDirUserData, kAppDirUserAppData, kAppDirTemp})
    {
        // A folder that is unknown or empty is left out, and the others still become roots.
        std::u16string folder;
        if (FindAppDirectory(id, folder) && !folder.empty())
            roots.push_back(ConvertToString8FromString16(folder));
    }
    SetRoots(std::move(roots));
}

bool cWebKitFileSystem::IsInsideRoots(const char* path) const
{
    // Null and relative paths stop here, so callers may pass a path on without testing it first.
    if (path == nullptr || path[0] != '/')
        return false;
    const fs::path canonical = Canonical(path);
    if (canonical.empty())
        return false;
    for (const std::string& root : mRoots)
        if (Within(canonical, fs::path(root)))
            return true;
    return false;
}

WebFile* cWebKitFileSystem::CreateFileObject()
{
    return new WebFile;
}

int32_t cWebKitFileSystem::DestroyFileObject(WebFile* file)
{
    if (file == nullptr)
        return -1;
    CloseFile(file);
    delete file;
    return 0;
}

bool cWebKitFileSystem::OpenFile(WebFile* file, const char* path, int32_t flags)
{
    if (file == nullptr || !IsInsideRoots(path) || (flags & 3) == 0)
        return false;
    // Reached only after the checks, so a refused call leaves the file opened earlier in place.
    CloseFile(file);
    // Bit 1 asks for reading, bit 2 for writing. Flags 1 give O_RDONLY; flags 3 give O_RDWR and,
    // through the write bit, create the file or empty an existing one.
    int mode = (flags & 3) == 3 ? O_RDWR : (flags & 2) ? O_WRONLY : O_RDONLY;
    if (flags & 2)
        mode |= O_CREAT | O_TRUNC;
    // O_NOFOLLOW makes the open fail when the last element is a symbolic link, even one that leads
    // inside a root.
    file->fd = ::open(path, mode | O_CLOEXEC | O_NOFOLLOW, 0644);
    return file->fd >= 0;
}

WebFile* cWebKitFileSystem::OpenTempFile(const char* folder, char* pathOut, size_t capacity)
{
    if (folder == nullptr || pathOut == nullptr || capacity == 0)
        return nullptr;
    std::string directory(folder);
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    if (!IsInsideRoots(directory.c_str()))
        return nullptr;
    char name[256];
    // The name is limited to the smaller of the two buffers, so the copy into pathOut below fits.
    if (!Zo::IO::MakeTempFileName(name, directory.c_str(), "ZoTemp", ".tmp", std::min(capacity, sizeof name)))
        return nullptr;
    WebFile* file = CreateFileObject();
    // There is no O_CREAT here: the open succeeds only if the temporary file already exists.
    file->fd = ::open(name, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (file->fd < 0)
    {
        DestroyFileObject(file);
        return nullptr;
    }
    std::memcpy(pathOut, name, std::strlen(name) + 1);
    return file;
}

void cWebKitFileSystem::CloseFile(WebFile* file)
{
    if (file && file->fd >= 0)
    {
        ::close(file->fd);
        file->fd = -1;
    }
}

int64_t cWebKitFileSystem::ReadFile(WebFile* file, void* buffer, size_t size)
{
    if (file == nullptr || file->fd < 0 || (buffer == nullptr && size != 0))
        return -1;
    // A read interrupted by a signal is repeated. The result may be less than size; 0 means the
    // end of the file and -1 an error.
    for (;;)
    {
        const ssize_t n = ::read(file->fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool cWebKitFileSystem::WriteFile(WebFile* file, const void* buffer, uint64_t size)
{
    if (file == nullptr || file->fd < 0 || (buffer == nullptr && size != 0))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // write may take only part of the data: if 4096 of 10000 bytes go out, the next turn sends the
    // other 5904. After a failure, the parts already written stay in the file.
    while (size > 0)
    {
        const ssize_t n = ::write(file->fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= uint64_t(n);
    }
    return true;
}

bool cWebKitFileSystem::GetFileSize(const char* path, uint64_t& size)
{
    struct stat status{};
    if (!IsInsideRoots(path) || ::stat(path, &status) != 0)
        return false;
    // The full size: a file past 4 GB keeps its high bits.
    size = uint64_t(status.st_size);
    return true;
}

uint64_t cWebKitFileSystem::GetFileSize(WebFile* file)
{
    // An invalid file and an empty one both answer 0.
    struct stat status{};
    if (file == nullptr || file->fd < 0 || ::fstat(file->fd, &status) != 0)
        return 0;
    return uint64_t(status.st_size);
}

int64_t cWebKitFileSystem::GetFilePosition(WebFile* file)
{
    if (file == nullptr || file->fd < 0)
        return -1;
    return int64_t(::lseek(file->fd, 0, SEEK_CUR));
}

bool cWebKitFileSystem::FileExists(const char* path)
{
    std::error_code error;
    return path && *path && IsInsideRoots(path) && fs::is_regular_file(path, error);
}

bool cWebKitFileSystem::DirectoryExists(const char* path)
{
    std::error_code error;
    return path && *path && IsInsideRoots(path) && fs::is_directory(path, error);
}

bool cWebKitFileSystem::RemoveFile(const char* path)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a link to a folder inside the roots is removed
    // as a link and its target stays. A missing file answers false.
    return IsInsideRoots(path) && !fs::is_directory(fs::symlink_status(path, error)) && fs::remove(path, error);
}

bool cWebKitFileSystem::RemoveDirectory(const char* path)
{
    if (!IsInsideRoots(path))
        return false;
    // Never a root itself.
    const fs::path canonical = Canonical(path);
    for (const std::string& root : mRoots)
        if (canonical == fs::path(root))
            return false;
    std::error_code error;
    // A link to a folder is refused here, since remove_all is meant for real folders only.
    if (!fs::is_directory(fs::symlink_status(path, error)))
        return false;
    fs::remove_all(path, error);
    return !error;
}

bool cWebKitFileSystem::GetModificationTime(const char* path, int64_t& seconds)
{
    // A modification time of 0 counts as unknown and answers false, leaving seconds unchanged.
    struct stat status{};
    if (!IsInsideRoots(path) || ::stat(path, &status) != 0 || status.st_mtime == 0)
        return false;
    seconds = int64_t(status.st_mtime);
    return true;
}

bool cWebKitFileSystem::CreateDirectory(const char* path)
{
    if (!IsInsideRoots(path))
        return false;
    std::error_code error;
    fs::create_directories(path, error);
    // create_directories reports false for a folder that already exists, so success is judged by
    // whether the folder is there afterwards.
    return !error && fs::is_directory(path, error);
}

bool cWebKitFileSystem::GetDocumentsFolder(char* buffer, size_t capacity)
{
    if (buffer == nullptr || capacity == 0)
        return false;
    // At most 256 bytes are offered, however large the caller's buffer is. The common documents
    // folder is tried only when the first lookup fails.
    const size_t room = std::min<size_t>(capacity, 256);
    if (Zo::IO::GetSpecialDirectory(Zo::IO::kSpecialDirectoryDocuments, buffer, false, room) >= 0 ||
        Zo::IO::GetSpecialDirectory(Zo::IO::kSpecialDirectoryCommonDocuments, buffer, false, room) >= 0)
        return true;
    buffer[0] = '\0';
    return false;
}

cWebKitFileSystem& GetWebKitFileSystem()
{
    // Made on the first call, which is also when its roots are read; folders that change later
    // need SetRootsFromAppFolders again.
    static cWebKitFileSystem fileSystem;
    return fileSystem;
}
