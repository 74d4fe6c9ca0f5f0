/*
 * Builds the paths of asset files below the catalog root and reads, dates and replaces files at
 * such paths. The path makers start from GetAssetRootUtf8 and refuse unsafe names, while the file
 * functions accept any path and check no name, so a name from data has to pass through a path
 * maker first. Paths keep the spelling they were built with; the lookup without regard to case is
 * done anew inside each file operation.
 */
#include "simulator/assets/AssetFiles.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "simulator/assets/AssetCatalog.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OV {

using Zo::IO::CaseInsensitivePath;

const char* GetXmlAssetFolder() { return kXmlAssetFolder; }
const char* GetBinaryAssetFolder() { return kBinaryAssetFolder; }

// Components between slashes are compared whole, so "a/../b" fails while "a..b" passes.
bool IsSafeAssetPathName(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return false;
    // The cast keeps UTF-8 names usable: where char is signed, bytes from 0x80 up are negative and
    // would count as control characters.
    for (char c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string GetAssetRootUtf8()
{
    std::string root;
    const std::u16string& wide = AssetCatalog::GetRoot();
    if (!wide.empty() && !Zo::IO::PathToNative(wide.c_str(), root))
        root.clear();
    return root;
}

namespace {

// Adds no separator after the root, so the root must end in one: "Data/" and "x.y" give
// "Data/AssetData/Xml/x.y.xml".
bool MakeAssetPath(std::string_view folder, std::string_view name, std::string_view extension, std::string& out)
{
    out.clear();
    std::string root = GetAssetRootUtf8();
    if (root.empty() || !IsSafeAssetPathName(name))
        return false;
    out = std::move(root);
    out += folder;
    out += name;
    out += extension;
    return true;
}

} // namespace

bool MakeXmlAssetPath(std::string_view name, std::string& out)
{
    return MakeAssetPath(kXmlAssetFolder, name, ".xml", out);
}

bool MakeBinaryAssetPath(std::string_view name, std::string& out)
{
    return MakeAssetPath(kBinaryAssetFolder, name, ".bin", out);
}

std::string MakeCatalogPath()
{
    const std::string root = GetAssetRootUtf8();
    if (root.empty())
        return std::string();
    return root + kBinaryAssetFolder + "catalog_" + std::to_string(kCatalogFileNumber) + ".bin";
}

std::string ResolveAssetPath(const std::string& path)
{
    std::string out;
    CaseInsensitivePath::Resolve(path, out);
    return out;
}

int64_t GetFileWriteTime(const std::string& path)
{
    struct stat st;
    if (::stat(ResolveAssetPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    // Widened to 64 bits before multiplying; 2 s and 5 ns give 2000000005.
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Works from the outermost folder inwards, because each component is looked up inside the resolved
// spelling of the folders before it. The part after the last slash is taken as the file name and
// never created.
bool EnsureParentDirectories(const std::string& path)
{
    const size_t cut = path.find_last_of('/');
    if (cut == std::string::npos || cut == 0)
        return true;
    std::string done; // the resolved form of the folders so far
    size_t start = 0;
    if (path[0] == '/')
    {
        done = "/";
        start = 1;
    }
    while (start < cut)
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos || end > cut)
            end = cut;
        const std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".")
        {
            if (component == ".")
                done += "./";
            continue;
        }
        std::string resolved;
        if (CaseInsensitivePath::Resolve(done + component, resolved))
        {
            struct stat st;
            if (::stat(resolved.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return false;
        }
        else
        {
            resolved = done + component;
            // EEXIST is accepted so that a folder made by another process between the lookup and
            // this call is no failure.
            if (::mkdir(resolved.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
        done = resolved + "/";
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    const int fd = ::open(ResolveAssetPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // Opening a folder for reading can succeed, hence the type check. An empty regular file is a
    // success with an empty out, so only the return value tells it from a failure.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok)
    {
        out.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < out.size())
        {
            const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ok = done == out.size();
    }
    ::close(fd);
    if (!ok)
        out.clear();
    return ok;
}

bool WriteFileReplacing(const std::string& path, const void* data, size_t size)
{
    if (!EnsureParentDirectories(path))
        return false;
    // Resolved after the folders exist. The temporary name lies in the same folder, which lets
    // rename replace the target in one step.
    std::string target;
    CaseInsensitivePath::Resolve(path, target, CaseInsensitivePath::Mode::kCreate);
    const std::string temporary = target + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size)
    {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // The bytes are flushed before the rename, or a power loss could leave the final name on
    // incomplete content. close is checked too, as some file systems report write errors only
    // there.
    const bool written = done == size && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace OV
