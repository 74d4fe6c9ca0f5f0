/*
 * Turns a particle's age into a tile number and that number into texture coordinates. TileAt does
 * not limit the number to the sheet; the masks in Cell wrap it.
 */
#include "effects/components/ParticleTiles.h"

#include "effects/components/ParticlesDescription.h"

namespace Plexa
{

ParticleTiles::ParticleTiles(uint8_t framesU, uint8_t framesV)
{
    const uint32_t u = ParticlesDescription::TileCount(framesU), v = ParticlesDescription::TileCount(framesV);
    mAnimated = u > 1 || v > 1;
    mTileWidth = 1.0f / float(u);
    mTileHeight = 1.0f / float(v);
    mColumnMask = u - 1;
    mRowMask = v - 1;
    // Ends as log2 of the column count: 8 columns give a shift of 3, so with two rows tile 13 is
    // column 5, row 1.
    for (uint32_t n = u; n > 1; n >>= 1)
        ++mRowShift;
}

uint32_t ParticleTiles::TileAt(float frameRate, float age, uint8_t frameStep, uint8_t firstTile)
{
    const float frames = frameRate * age;
    // Negative, not a number or beyond the tile numbers: tile 0 of the animation.
    uint32_t tile = frames >= 0.0f && frames < 4294967040.0f ? uint32_t(frames) : 0u;
    // At rate 10 and age 1.25, 12.5 becomes frame 12; a step of 4 makes it 0, and first tile 8
    // gives 8.
    if (frameStep != 0)
        tile %= frameStep;
    return tile + firstTile;
}

void ParticleTiles::Cell(uint32_t tile, uint32_t& column, uint32_t& row) const
{
    column = tile & mColumnMask;
    row = (tile >> mRowShift) & mRowMask;
}

void ParticleTiles::Corners(uint32_t tile, float (&uv)[4][2]) const
{
    float u = 0.0f, v = 0.0f, w = 1.0f, h = 1.0f;
    if (mAnimated) {
        uint32_t column, row;
        Cell(tile, column, row);
        u = float(column) * mTileWidth;
        v = float(row) * mTileHeight;
        w = mTileWidth;
        h = mTileHeight;
    }
    const float corners[4][2] = {{u, v}, {u, v + h}, {u + w, v + h}, {u + w, v}};
    for (int i = 0; i < 4; ++i)
        uv[i][0] = corners[i][0], uv[i][1] = corners[i][1];
}

} // namespace Plexa
