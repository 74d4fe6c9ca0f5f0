#include "Core/AxlKernel/io/CaseInsensitivePath.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Zo::IO {

namespace {

// Listings beyond this many directories are dropped wholesale.
constexpr size_t kMaxCachedDirectories = 1024;
// Seconds by which a directory's modification time must lie in the past for its listing
// to prove that a name is absent.
constexpr time_t kTimeGranularityMargin = 2;

struct Listing
{
    // Folded name -> name on disk (the smallest in byte order when several fold alike).
    std::unordered_map<std::string, std::string> names;
    // The directory as it was when the listing was read.
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified = {};
    // The listing was read well after the directory's modification time on the
    // file-system clock, so any later change moves that time: an unchanged time then
    // proves the listing current and a miss needs no new read.
    bool provesMisses = false;
};

bool Later(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

bool Same(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::mutex gCacheMutex;
std::unordered_map<std::string, Listing> gCache;
uint64_t gDirectoryReads = 0;

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool ReadListing(const std::string& directory, Listing& listing)
{
    const char* path = directory.empty() ? "." : directory.c_str();
    struct stat before;
    if (::stat(path, &before) != 0)
        return false;
    DIR* dir = ::opendir(path);
    if (!dir)
        return false;
    ++gDirectoryReads;
    listing.names.clear();
    listing.device = before.st_dev;
    listing.inode = before.st_ino;
    listing.modified = before.st_mtim;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        auto [it, inserted] = listing.names.emplace(CaseInsensitivePath::Fold(name), name);
        if (!inserted && name < it->second)
            it->second = name;
    }
    ::closedir(dir);
    // File-system times come from the kernel's coarse real-time clock: this check is about
    // the disk, not about the program's own time.
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    // The margin covers file systems that keep times in whole or even seconds: a change
    // made later must be able to show as a different time.
    struct timespec settled = listing.modified;
    settled.tv_sec += kTimeGranularityMargin;
    listing.provesMisses = Later(now, settled);
    return true;
}

// True when the cached listing is known to hold every current entry of the directory.
bool StillCurrent(const std::string& directory, const Listing& listing)
{
    if (!listing.provesMisses)
        return false;
    struct stat st;
    if (::stat(directory.empty() ? "." : directory.c_str(), &st) != 0)
        return false;
    return st.st_dev == listing.device && st.st_ino == listing.inode && Same(st.st_mtim, listing.modified);
}

std::string Join(const std::string& directory, const std::string& name)
{
    if (directory.empty())
        return name;
    if (directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

// The name on disk in directory that folds like name, or empty.
std::string LookUp(const std::string& directory, const std::string& name)
{
    const std::string folded = CaseInsensitivePath::Fold(name);
    std::lock_guard<std::mutex> lock(gCacheMutex);
    auto it = gCache.find(directory);
    if (it != gCache.end())
    {
        auto hit = it->second.names.find(folded);
        if (hit != it->second.names.end())
        {
            if (Exists(Join(directory, hit->second)))
                return hit->second;
        }
        else if (StillCurrent(directory, it->second))
            return {};
    }
    // Not cached, a miss or a stale answer: read the directory again.
    Listing listing;
    if (!ReadListing(directory, listing))
    {
        if (it != gCache.end())
            gCache.erase(it);
        return {};
    }
    if (it == gCache.end())
    {
        if (gCache.size() >= kMaxCachedDirectories)
            gCache.clear();
        it = gCache.emplace(directory, std::move(listing)).first;
    }
    else
        it->second = std::move(listing);
    auto hit = it->second.names.find(folded);
    return hit != it->second.names.end() ? hit->second : std::string();
}

} // namespace

std::string CaseInsensitivePath::Normalize(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string CaseInsensitivePath::Fold(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

bool CaseInsensitivePath::Resolve(std::string_view path, std::string& out, Mode mode)
{
    const std::string normalized = Normalize(path);
    out = normalized;
    if (normalized.empty())
        return false;
    if (Exists(normalized))
        return true;

    // Component by component.
    std::vector<std::string> components;
    size_t i = 0;
    while (i < normalized.size())
    {
        while (i < normalized.size() && normalized[i] == '/')
            ++i;
        const size_t start = i;
        while (i < normalized.size() && normalized[i] != '/')
            ++i;
        if (i > start)
            components.emplace_back(normalized, start, i - start);
    }
    const bool trailingSeparator = normalized.back() == '/';
    std::string built = normalized[0] == '/' ? "/" : "";
    for (size_t k = 0; k < components.size(); ++k)
    {
        const std::string& name = components[k];
        const bool last = k + 1 == components.size();
        std::string candidate = Join(built, name);
        if (name == "." || name == ".." || Exists(candidate))
        {
            built = std::move(candidate);
            continue;
        }
        std::string onDisk = LookUp(built, name);
        if (onDisk.empty())
        {
            if (last && mode == Mode::kCreate && (built.empty() || Exists(built)))
            {
                out = std::move(candidate);
                if (trailingSeparator)
                    out.push_back('/');
                return true;
            }
            return false;
        }
        built = Join(built, onDisk);
    }
    if (trailingSeparator && (built.empty() || built.back() != '/'))
        built.push_back('/');
    out = std::move(built);
    return true;
}

bool CaseInsensitivePath::Resolve(const char16_t* path, std::string& out, Mode mode)
{
    std::string native;
    if (!PathToNative(path, native))
    {
        out.clear();
        return false;
    }
    return Resolve(native, out, mode);
}

void CaseInsensitivePath::ClearCache()
{
    std::lock_guard<std::mutex> lock(gCacheMutex);
    gCache.clear();
}

size_t CaseInsensitivePath::CachedDirectoryCount()
{
    std::lock_guard<std::mutex> lock(gCacheMutex);
    return gCache.size();
}

uint64_t CaseInsensitivePath::DirectoryReadCount()
{
    std::lock_guard<std::mutex> lock(gCacheMutex);
    return gDirectoryReads;
}

bool PathToNative(const char16_t* path, std::string& out)
{
    out.clear();
    if (!path)
        return false;
    ConvertToString8(out, path, -1);
    std::replace(out.begin(), out.end(), '\\', '/');
    return true;
}

bool PathFromNative(std::string_view path, std::u16string& out)
{
    out.clear();
    if (path.find('\0') != std::string_view::npos)
        return false;
    const ptrdiff_t needed = Zo::StdC::Strlcpy8To16(nullptr, path.data(), 0, path.size());
    if (needed < 0)
        return false;
    out.resize(size_t(needed) + 1);
    Zo::StdC::Strlcpy8To16(out.data(), path.data(), out.size(), path.size());
    out.resize(size_t(needed));
    // A quietly ended conversion (an overlong or out-of-range sequence) must not yield a
    // different, shorter name.
    std::string back;
    ConvertToString8(back, out.c_str(), int32_t(out.size()));
    if (back != path)
    {
        out.clear();
        return false;
    }
    return true;
}

} // namespace Zo::IO
