#include "graphics/objects/hub/TerrainSurface.h"

int32_t cTerrainSurface::Release()
{
    const int32_t count = --mRefs;
    if (count <= 0)
        delete this;
    return count;
}
