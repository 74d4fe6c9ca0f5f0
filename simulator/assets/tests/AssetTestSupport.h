#pragma once
// A scratch data root for the asset tests (a Zo::Test::ScratchDirectory with AssetData/Xml/ and
// AssetData/Binary/ below it), removed with its contents at the end; file helpers; and a
// catalog started on it over the program's own record types.

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "data/descriptors/TypeRegistry.h"
#include "simulator/assets/AssetCatalog.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace OV::testing {

class ScratchRoot
{
public:
    // Path() is empty when no folder could be made.
    ScratchRoot() : mPath(mFolder.Path().empty() ? std::string() : mFolder.Path() + "/")
    {
        if (mPath.empty())
            return;
        std::filesystem::create_directories(mPath + "AssetData/Xml");
        std::filesystem::create_directories(mPath + "AssetData/Binary");
    }
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;

    const std::string& Path() const { return mPath; }
    std::u16string Wide() const { return std::u16string(mPath.begin(), mPath.end()); }
    std::string Xml(const std::string& name) const { return mPath + "AssetData/Xml/" + name; }
    std::string Bin(const std::string& name) const { return mPath + "AssetData/Binary/" + name; }

    void WriteXml(const std::string& name, const std::string& text) const { Write(Xml(name), text); }

    static void Write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    // Sets the modification time, in seconds and nanoseconds since 1970.
    static void SetTime(const std::string& path, int64_t seconds, long nanoseconds = 0)
    {
        timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    static int64_t Time(const std::string& path)
    {
        struct stat st{};
        stat(path.c_str(), &st);
        return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }

private:
    Zo::Test::ScratchDirectory mFolder; // removed with its contents at the end
    std::string mPath;
};

inline void StartCatalog(const ScratchRoot& root, bool scan = false, bool processAll = false, bool watch = false)
{
    static const bool typesReady = [] {
        InitTypeDescriptors();
        return true;
    }();
    (void)typesReady;
    AssetCatalog::Options options;
    options.mRoot = root.Wide();
    options.mScanXml = scan;
    options.mProcessAll = processAll;
    options.mWatchFiles = watch;
    AssetCatalog::Init(options);
}

// Bytes as "03 00 00 00 ..." (upper-case hexadecimal, one blank apart).
inline std::string Hex(const std::string& bytes)
{
    static const char* const kDigits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes)
    {
        if (!out.empty())
            out += ' ';
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

} // namespace OV::testing
