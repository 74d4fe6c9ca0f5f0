/*
 * Checks the four corners and texture coordinates that BuildMovieQuad writes for a placement, a
 * picture size and a row order. A table of cases runs through one loop, which works out the
 * expected vertices from each row and compares them field by field with the result.
 */
#include "sharing/movie/MovieQuad.h"

#include <gtest/gtest.h>

namespace {

using namespace Movie;

TEST(MovieQuadTest, CornersAndTextureCoordinates)
{
    // In the truncation row, 10.9 and 3.5 become 10 and 3, and adding 64 x 48 gives 74 and 51. A
    // 64 x 48 picture in a 128 x 64 texture ends at u 0.5 and v 0.75. The -0.5 offsets survive as
    // 159.5, so they are added after truncation.
    const struct
    {
        const char* name;
        MovieQuadPlacement placement;
        uint32_t width, height;
        bool bottomUp;
        float x0, y0, x1, y1, uMax, vMax;
    } cases[] = {
        {"640 x 480 scaled 1.5 at (160, 0)", {160.0f, 0.0f, 1.5f, 1.5f, 640, 480, 640, 480}, 640, 480, false,
         160, 0, 1120, 720, 1.0f, 1.0f},
        {"1920 x 1080 at 0.5, top-left", {0.0f, 0.0f, 0.5f, 0.5f, 1920, 1080, 1920, 1080}, 1920, 1080, true,
         0, 0, 960, 540, 1.0f, 1.0f},
        {"fractions truncate", {10.9f, 3.5f, 1.0f, 1.0f, 64, 48, 128, 64}, 64, 48, false, 10, 3, 74, 51, 0.5f, 0.75f},
        {"pixel-centre offsets", {160.0f, 0.0f, 1.5f, 1.5f, 640, 480, 640, 480, -0.5f, -0.5f}, 640, 480, false,
         159.5f, -0.5f, 1119.5f, 719.5f, 1.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        MovieQuadVertex v[4];
        BuildMovieQuad(c.placement, c.width, c.height, c.bottomUp, v);
        const float top = c.bottomUp ? c.vMax : 0.0f;
        const float bottom = c.bottomUp ? 0.0f : c.vMax;
        // Order is left top, left bottom, right top, right bottom.
        const MovieQuadVertex expected[4] = {{c.x0, c.y0, 0, 0, top},
                                             {c.x0, c.y1, 0, 0, bottom},
                                             {c.x1, c.y0, 0, c.uMax, top},
                                             {c.x1, c.y1, 0, c.uMax, bottom}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(v[i].mX, expected[i].mX) << c.name << " " << i;
            EXPECT_FLOAT_EQ(v[i].mY, expected[i].mY) << c.name << " " << i;
            EXPECT_FLOAT_EQ(v[i].mZ, 0.0f) << c.name << " " << i;
            EXPECT_FLOAT_EQ(v[i].mU, expected[i].mU) << c.name << " " << i;
            EXPECT_FLOAT_EQ(v[i].mV, expected[i].mV) << c.name << " " << i;
        }
    }
}

} // namespace
