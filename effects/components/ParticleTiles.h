#pragma once
// The texture tiles of a particle set: framesU across and framesV down (0 counts as 1, other
// counts round down to a power of two), the column taken from a tile number with a mask and
// the row with a shift. Animated when either count is above 1.

#include <cstdint>

namespace Plexa
{

struct ParticleTiles
{
    ParticleTiles(uint8_t framesU, uint8_t framesV);

    // truncate(frameRate x age), modulo frameStep when it is not 0, plus the first tile.
    static uint32_t TileAt(float frameRate, float age, uint8_t frameStep, uint8_t firstTile);
    void Cell(uint32_t tile, uint32_t& column, uint32_t& row) const;
    // The four vertices' texture coordinates: (u, v), (u, v + h), (u + w, v + h), (u + w, v);
    // not animated: (0, 0), (0, 1), (1, 1), (1, 0).
    void Corners(uint32_t tile, float (&uv)[4][2]) const;

    bool mAnimated = false;
    float mTileWidth = 1.0f;
    float mTileHeight = 1.0f;
    uint32_t mColumnMask = 0;
    uint32_t mRowMask = 0;
    uint32_t mRowShift = 0;
};

} // namespace Plexa
