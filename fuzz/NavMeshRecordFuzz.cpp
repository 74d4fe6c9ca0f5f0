// Fuzz target: a nav-mesh record handed to the kit. A record the reader accepts must load into
// a space and answer area, probe and path queries without fault.
#include "compat/navpower/NavMeshRecord.h"
#include "compat/navpower/navpower.h"

#include <cstdint>
#include <string>
#include <vector>

namespace np = compat::navpower;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    std::vector<np::NavMeshLayerView> layers;
    std::string error;
    const bool ok = np::ReadNavMeshRecord(data, size, layers, error);
    if (!np::SystemExists())
        np::SystemCreate({}, nullptr);
    const np::SpaceHandle space = np::CreateSpace();
    const bool added = np::AddResource(space, data, size);
    if (added && !ok)
        __builtin_trap();
    if (added)
    {
        for (int32_t layer = 0; layer < np::SpaceLayerCount(space); ++layer)
        {
            const float a[3] = {0, 0, 0}, b[3] = {5, 3, 0}, dir[3] = {1, 0.5f, 0};
            const np::AreaHandle from = np::GetClosestArea(space, a, layer, {});
            const np::AreaHandle to = np::GetClosestArea(space, b, layer, {});
            np::NavProbe(from, a, dir, 20, {});
            np::IsAreaReachableFromArea(from, to);
            np::CreatePolylinePath(from, a, to, b, {});
        }
        np::RemoveResource(space, data);
    }
    np::DestroySpace(space);
    np::ClearCallLog();
    return 0;
}
