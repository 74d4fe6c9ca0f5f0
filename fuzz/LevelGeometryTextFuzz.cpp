// Fuzz target: a level's text collision source read as walkable geometry. Whatever it accepts
// has whole triangles whose indices name read vertices.
#include "ai/navigation/LevelGeometryText.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    compat::navpower::NavMeshGeometry g;
    std::string error;
    if (!Navigation::ReadLevelGeometryText(std::string_view(reinterpret_cast<const char*>(data), size), g, error))
        return 0;
    if (g.triangles.size() % 3 != 0 || g.vertices.size() % 3 != 0)
        __builtin_trap();
    for (int32_t i : g.triangles)
        if (i < 0 || size_t(i) >= g.vertices.size() / 3)
            __builtin_trap();
    return 0;
}
