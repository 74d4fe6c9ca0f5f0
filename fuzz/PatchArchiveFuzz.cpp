// Fuzz target of the patch archive readers: any bytes, unpacked as a ZIP and as a 7z
// archive (within small limits), must neither crash nor write anything outside the
// destination folder, and a failed unpack leaves the destination empty.
#include "app/resources/patch/PatchArchive.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Removed at exit; plain storage, so it outlives every static object.
char gWorkPath[4096];

void RemoveWorkFolder()
{
    std::error_code error;
    fs::remove_all(gWorkPath, error);
}

const fs::path& WorkFolder()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "qm_fuzz_archive_XXXXXX").string();
        Check(pattern.size() < sizeof(gWorkPath) && mkdtemp(pattern.data()) != nullptr);
        pattern.copy(gWorkPath, pattern.size());
        std::atexit(RemoveWorkFolder);
        return fs::path(pattern);
    }();
    return folder;
}

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path& work = WorkFolder();
    const fs::path archive = work / "archive";
    const fs::path out = work / "nest" / "out";
    {
        std::ofstream file(archive, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    const ArchiveLimits limits{uint64_t(4) << 20, 4096};
    for (auto extract : {ExtractArchiveZip, ExtractArchive7z}) {
        fs::create_directories(out);
        if (!extract(Wide(archive.string()).c_str(), Wide(out.string()).c_str(), nullptr, limits))
            Check(fs::is_empty(out));
        // Nothing beside the archive and the destination.
        for (const auto& item : fs::directory_iterator(work))
            Check(item.path() == archive || item.path() == work / "nest");
        for (const auto& item : fs::directory_iterator(work / "nest"))
            Check(item.path() == out);
        fs::remove_all(out);
    }
    return 0;
}
