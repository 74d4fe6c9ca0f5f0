/*
 * Checks how a tile number becomes a column, a row and texture corners, and how age picks the
 * tile, including counts that are zero or not powers of two.
 */
#include "effects/components/ParticleTiles.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Plexa;

TEST(ParticleTiles, FourAcrossTwoDown)
{
    const ParticleTiles tiles(4, 2);
    EXPECT_TRUE(tiles.mAnimated);
    EXPECT_EQ(tiles.mRowShift, 2u);
    uint32_t column, row;
    // The column is 5 & 3 = 1 and the row (5 >> 2) & 1 = 1; for tile 8 the row is 2 & 1 = 0.
    tiles.Cell(5, column, row);
    EXPECT_EQ(column, 1u);
    EXPECT_EQ(row, 1u);
    tiles.Cell(8, column, row); // wraps
    EXPECT_EQ(column, 0u);
    EXPECT_EQ(row, 0u);
    float uv[4][2];
    tiles.Corners(6, uv); // column 2, row 1: u 0.5, v 0.5, tiles 0.25 x 0.5
    const float want[4][2] = {{0.5f, 0.5f}, {0.5f, 1.0f}, {0.75f, 1.0f}, {0.75f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(uv[i][0], want[i][0]) << i;
        EXPECT_EQ(uv[i][1], want[i][1]) << i;
    }
}

TEST(ParticleTiles, CountsOfZeroAndOtherThanPowersOfTwo)
{
    const ParticleTiles none(0, 0); // 0 counts as 1: not animated, and the shift ends
    EXPECT_FALSE(none.mAnimated);
    EXPECT_EQ(none.mRowShift, 0u);
    float uv[4][2];
    none.Corners(7, uv);
    EXPECT_EQ(uv[2][0], 1.0f);
    EXPECT_EQ(uv[2][1], 1.0f);
    // Counts round down to a power of two, which the masks need: 3 becomes 2 and 6 becomes 4.
    const ParticleTiles odd(3, 6); // 2 across, 4 down
    EXPECT_EQ(odd.mColumnMask, 1u);
    EXPECT_EQ(odd.mRowMask, 3u);
    EXPECT_EQ(odd.mRowShift, 1u);
    EXPECT_EQ(odd.mTileHeight, 0.25f);
}

TEST(ParticleTiles, TileFromAgeStepAndFirstTile)
{
    // 10 x 0.55 = 5.5 is cut to 5, plus the first tile 2.
    EXPECT_EQ(ParticleTiles::TileAt(10.0f, 0.55f, 0, 2), 7u);
    EXPECT_EQ(ParticleTiles::TileAt(10.0f, 0.55f, 4, 2), 3u); // 5 mod 4, plus 2
    // A negative age counts as step 0, and so does NaN below; converting either product straight
    // to unsigned would be undefined.
    EXPECT_EQ(ParticleTiles::TileAt(10.0f, -1.0f, 0, 1), 1u);
    EXPECT_EQ(ParticleTiles::TileAt(std::numeric_limits<float>::quiet_NaN(), 1.0f, 0, 0), 0u);
}
