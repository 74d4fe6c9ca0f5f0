// Fuzz target: capture and map-camera names from level data, split at newlines. A name the map
// capture takes must keep the capture's files inside "HeatMaps/<capture>/": the lexically
// normal form of every file path it would write starts with the folder.
#include "graphics/renderers/mapcapture/MapCapture.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

bool Inside(const std::filesystem::path& folder, const std::string& file)
{
    const std::filesystem::path normal = (folder / file).lexically_normal();
    const std::filesystem::path parent = normal.parent_path();
    return parent == folder && normal.filename().string() == file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    std::string capture;
    bool first = true;
    const std::filesystem::path root = "/user/HeatMaps";
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string name = text.substr(start, end - start);
        start = end + 1;
        const bool safe = MapCapture::IsSafeName(name);
        if (first)
        {
            first = false;
            if (!safe)
                return 0;
            capture = name;
            if (!Inside(root, capture))
                __builtin_trap();
            continue;
        }
        if (!safe)
            continue;
        const std::filesystem::path folder = root / capture;
        for (const char* suffix : {"_color.tga", "_depth.tga", ".xml"})
            if (!Inside(folder, name + suffix))
                __builtin_trap();
    }
    return 0;
}
