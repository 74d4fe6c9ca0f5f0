/*
 * Turns agent radii and layer counts into signed layer indices, so that -1 can stand for "no
 * layers".
 */
#include "data/descriptors/level/NavigationTuning.h"

namespace OV {

int32_t ChooseNavMeshLayer(const NavMeshLayer* layers, uint32_t count, float radius)
{
    if (!layers || count == 0)
        return -1;
    int32_t result = int32_t(count) - 1;
    for (int32_t i = int32_t(count) - 1; i >= 0; --i)
    {
        // With radii 1, 2, 4 and radius 1.5, the scan passes 4 and 2, stops at 1 and returns 1.
        if (radius > layers[i].mAgentRadius)
            break;
        result = i;
    }
    return result;
}

int32_t ChooseNavMeshLayer(const NavPowerTuning& tuning, float radius)
{
    return ChooseNavMeshLayer(tuning.mNavMeshLayers.Get(), tuning.mNavMeshLayersCount, radius);
}

int32_t ClosestPositionLayer(uint32_t layerCount)
{
    if (layerCount == 0)
        return -1;
    return layerCount >= 2 ? int32_t(layerCount) - 2 : 0;
}

} // namespace OV
