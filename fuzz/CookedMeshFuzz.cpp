// Fuzz target: the cooked convex-hull and triangle-mesh records of the physics layer. A record
// that reads writes back to the same bytes; one that does not leaves the mesh untouched.
#include "compat/physx/CookedMesh.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    compat::physx::CookedMesh mesh;
    mesh.indices = {42};
    if (!compat::physx::ReadCookedMesh(data, size, mesh))
    {
        if (mesh.indices.size() != 1 || mesh.indices[0] != 42)
            __builtin_trap();
        return 0;
    }
    for (uint32_t index : mesh.indices)
        if (index >= mesh.VertexCount())
            __builtin_trap();
    const std::vector<uint8_t> written = compat::physx::WriteCookedMesh(mesh);
    if (written.size() != size || std::memcmp(written.data(), data, size) != 0)
        __builtin_trap();
    return 0;
}
