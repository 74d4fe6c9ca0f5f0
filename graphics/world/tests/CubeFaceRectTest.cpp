/*
 * Pins down how a rectangle on a cube map face, 64 units wide here, is handled when it reaches
 * past the face's edge. Splitting keeps the part on the face and adds a strip on each neighbour it
 * overhangs, while wrapping moves a rectangle lying wholly outside onto the neighbour and returns
 * the number of moves.
 */
#include "graphics/world/CubeFaceRect.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kA = 64;

bool Same(const CubeFaceRect& x, const CubeFaceRect& y)
{
    return x.face == y.face && x.umin == y.umin && x.vmin == y.vmin && x.umax == y.umax && x.vmax == y.vmax;
}

std::string Show(const CubeFaceRect& r)
{
    return std::to_string(r.face) + ":" + std::to_string(r.umin) + "," + std::to_string(r.vmin) + "," +
           std::to_string(r.umax) + "," + std::to_string(r.vmax);
}

TEST(CubeFaceRectTest, RectanglesOnTheirFaceStayWhole)
{
    // The second rectangle ends exactly at 64. Upper bounds are exclusive, so it still lies on its
    // face.
    for (const CubeFaceRect r : {CubeFaceRect{0, 10, 10, 20, 20}, CubeFaceRect{3, 10, 10, kA, 20}}) {
        CubeFaceRect out[5];
        EXPECT_EQ(SplitCubeFaceRect(kA, r, out), 1) << Show(r);
        EXPECT_TRUE(Same(out[0], r)) << Show(out[0]);
    }
}

TEST(CubeFaceRectTest, CornerOverhangGivesTheClampedRectangleAndTwoStrips)
{
    CubeFaceRect out[5];
    ASSERT_EQ(SplitCubeFaceRect(kA, {0, -4, -2, 10, 8}, out), 3);
    EXPECT_TRUE(Same(out[0], {0, 0, 0, 10, 8})) << Show(out[0]);
    // The left strip is u -4 to 0 by v 0 to 8. On face 3 the new u is 64 - v, giving 56 to 64, and
    // the new v is 64 + u, giving 60 to 64.
    EXPECT_TRUE(Same(out[1], {3, 56, 60, 64, 64})) << Show(out[1]); // left of +z: -x
    EXPECT_TRUE(Same(out[2], {5, 0, 0, 2, 10})) << Show(out[2]);    // below +z: -y
}

TEST(CubeFaceRectTest, WrapMovesToTheNeighbourFace)
{
    struct Case
    {
        CubeFaceRect in;
        int32_t moves;
        CubeFaceRect expected;
    } cases[] = {
        {{0, 10, 10, 20, 20}, 0, {0, 10, 10, 20, 20}},
        {{0, -4, 10, 0, 20}, 1, {3, 44, 60, 54, 64}},  // +z, left: -x
        {{1, -4, 10, 0, 20}, 1, {2, 10, 0, 20, 4}},    // -z, left: +x
        {{0, 10, -4, 20, 0}, 1, {5, 0, 10, 4, 20}},    // +z, below: -y
        {{1, 10, -4, 20, 0}, 1, {5, 60, 44, 64, 54}},  // -z, below: -y as well
        {{1, 10, 64, 20, 70}, 1, {4, 0, 44, 6, 54}},   // -z, above: +y
        {{0, 10, 64, 20, 70}, 1, {4, 58, 10, 64, 20}}, // +z, above: +y
        {{2, 64, 5, 70, 9}, 1, {4, 5, 58, 9, 64}},     // +x, right: +y
    };
    for (const Case& c : cases) {
        CubeFaceRect r = c.in;
        EXPECT_EQ(WrapCubeFaceRect(kA, r), c.moves) << Show(c.in);
        EXPECT_TRUE(Same(r, c.expected)) << Show(c.in) << " -> " << Show(r);
    }
}

} // namespace
