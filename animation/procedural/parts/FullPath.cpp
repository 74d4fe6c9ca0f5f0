/*
 * Resolves a UTF-8 path through UTF-16, the form Path::Resolve takes, and copies the result out as
 * UTF-8 for callers that size their buffer from the return value.
 */
#include "animation/procedural/parts/FullPath.h"

#include "Core/AxlKernel/io/Path.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstring>
#include <string>

namespace ProceduralAnim {

uint32_t GetFullPath(const char* path, uint32_t size, char* buffer, char** filePart)
{
    // Cleared before the early returns, so a failed or too-small call leaves null here.
    if (filePart)
        *filePart = nullptr;
    if (!path || !*path)
        return 0;
    const std::u16string wide = ConvertToString16(path);
    Zo::IO::Path resolved;
    if (wide.empty() || !Zo::IO::Path::Resolve(resolved, wide.c_str(), nullptr))
        return 0;
    const std::string full = ConvertToString8(resolved.c_str());
    if (full.empty())
        return 0;
    // A 10-byte result with size 10 returns 11; with size 11 it is copied and returns 10.
    if (!buffer || size < full.size() + 1)
        return uint32_t(full.size() + 1);
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    if (filePart)
    {
        const size_t separator = full.find_last_of("/\\");
        const size_t start = separator == std::string::npos ? 0 : separator + 1;
        *filePart = start < full.size() ? buffer + start : nullptr;
    }
    return uint32_t(full.size());
}

} // namespace ProceduralAnim
