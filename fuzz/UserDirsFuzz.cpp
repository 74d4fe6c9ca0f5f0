// The user-dirs.dirs file of the XDG configuration is read from the user's folder.
#include "Core/AxlKernel/io/SpecialDirectory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    std::string out;
    for (const char* key : {"XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "XDG_MUSIC_DIR"})
        if (Zo::IO::ParseUserDirs(content, key, "/home/user", out) && (out.empty() || out[0] != '/'))
            std::abort(); // only absolute folders are ever answered
    return 0;
}
