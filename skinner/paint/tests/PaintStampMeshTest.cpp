/*
 * Checks how a brush becomes a stamp and how a stamp becomes triangles. AppendStamp turns a brush,
 * a triangle and a frame of normal and tangents into a PaintStamp with packed colours and
 * projection axes; BuildStamp then floods from the stamp's triangle over the skin mesh and emits
 * vertices grouped into batches. Most expected numbers can be worked out by hand, because the
 * meshes are flat grids or strips and the brushes lie in their plane.
 */
#include "skinner/paint/PaintStampMesh.h"

#include "skinner/paint/tests/PaintMeshes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

// The stamp frame for a mesh lying in the xy plane. kTu also serves as a normal at 90 degrees to
// the surface where a test needs a stamp that faces away.
const float kUp[3] = {0, 0, 1}, kTu[3] = {1, 0, 0}, kTv[3] = {0, 1, 0};

// A stamp of the given size centred at (x, y) on the triangle.
PaintStamp StampAt(cPaintStampMesh& mesh, float x, float y, float size, int32_t triangle, const float* normal = kUp)
{
    // Goes through AppendStamp so that axes and offsets are the real ones, then takes the stamp
    // out of the mesh again. The mesh must hold no stamps on entry, or the count of 1 fails. The
    // helper returns a value and so cannot use ASSERT; an empty list yields a default stamp
    // instead of a call to front() on nothing.
    PaintBrush brush;
    brush.Reset(0);
    brush.mSize = size;
    const float p[3] = {x, y, 0};
    mesh.AppendStamp(brush, {}, triangle, p, normal, kTu, kTv);
    EXPECT_EQ(mesh.mStamps.size(), 1u);
    PaintStamp s = mesh.mStamps.empty() ? PaintStamp{} : mesh.mStamps.front();
    mesh.mStamps.clear();
    return s;
}

TEST(PaintStampMeshTest, TheFacingWeightIsOneAtFortyFiveDegreesAndZeroAtSeventyTwo)
{
    const float pi = 3.14159265f;
    // The three expected weights lie on the line (72 - degrees) / 27: 27 / 27 = 1, 0 / 27 = 0 and
    // 72 / 27 = 8 / 3. The weight is therefore not capped at 1.
    for (auto [degrees, expected] : {std::pair{45.0f, 1.0f}, {72.0f, 0.0f}, {0.0f, 8.0f / 3.0f}})
    {
        const float a = degrees * pi / 180.0f;
        const float n[3] = {std::sin(a), 0, std::cos(a)};
        EXPECT_NEAR(FacingWeight(n, kUp), expected, 1e-3f) << degrees;
    }
    // The two normals are 90 degrees apart, so the weight goes below 0 and is not clamped there;
    // callers can tell a surface facing away by the sign.
    EXPECT_LT(FacingWeight(kTu, kUp), 0.0f) << "beyond 72 degrees";
    EXPECT_EQ(FastAcos(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(FastAcos(-1.0f), 3.1415927f);
}

TEST(PaintStampMeshTest, ABrushSquareBesideItsTriangleEmitsNothing)
{
    cSkinMesh skin;
    MakeGrid(skin, 4, 4);
    cPaintStampMesh mesh;
    // Centred far off the mesh at x = 20: every corner has brush u below 0.
    const PaintStamp s = StampAt(mesh, 20.0f, 0.5f, 1.0f, 0);
    // The starting triangle gets no exemption from the square test: even at the grid's far side, x
    // = 4, brush u is (4 - 20) / 1 + 0.5 = -15.5. No batch may be left behind for an empty result.
    mesh.BuildStamp(skin, s);
    EXPECT_TRUE(mesh.mVertices.empty());
    EXPECT_TRUE(mesh.mBatches.empty());
}

TEST(PaintStampMeshTest, AStampFacingAwayFromItsNeighboursEmitsOnlyItsTriangle)
{
    cSkinMesh skin;
    MakeGrid(skin, 4, 4);
    cPaintStampMesh mesh;
    // The stamp normal lies in the surface: every corner's weight is below 0.
    const PaintStamp s = StampAt(mesh, 0.6f, 0.3f, 8.0f, 0, kTu);
    // The brush of 8 would cover the whole grid, so it is the facing weight that stops the flood.
    // The starting triangle is emitted all the same, which shows that the weight is not applied to
    // it as it is to its neighbours.
    mesh.BuildStamp(skin, s);
    ASSERT_EQ(mesh.mVertices.size(), 3u);
    ASSERT_EQ(mesh.mBatches.size(), 1u);
    EXPECT_EQ(mesh.mBatches[0].mFirst, 0);
    EXPECT_EQ(mesh.mBatches[0].mCount, 3);
    // Corners h, f, g of triangle 0: (0, 0), (1, 0), (1, 1); uv = position / 4.
    EXPECT_FLOAT_EQ(mesh.mVertices[1].mU, 0.25f);
    EXPECT_FLOAT_EQ(mesh.mVertices[2].mV, 0.25f);
}

TEST(PaintStampMeshTest, TheFloodCoversTheBrushSquareAndStopsAtOpenEdges)
{
    cSkinMesh skin;
    MakeGrid(skin, 4, 4);
    cPaintStampMesh mesh;
    // A brush of 8 x 8 centred on the grid covers every one of its 32 triangles; the grid's
    // outer edges are open, so nothing beyond them is reached.
    const PaintStamp s = StampAt(mesh, 2.0f, 2.0f, 8.0f, 0);
    // The flood starts at triangle 0 in the grid's corner although the brush centre is at (2, 2),
    // so it has to travel from neighbour to neighbour to reach the rest. The grid's x from 0 to 4
    // maps to brush u from 0.25 to 0.75, well inside the square.
    mesh.BuildStamp(skin, s);
    EXPECT_EQ(mesh.mVertices.size(), 32u * 3u);
    ASSERT_EQ(mesh.mBatches.size(), 1u);
    EXPECT_EQ(mesh.mBatches[0].mCount, 96);
    // The brush centre sits at brush (0.5, 0.5): corner (2, 2) of the grid.
    bool centre = false;
    // The exact comparison works because grid position 2 / 4 is 0.5, which a float holds exactly.
    // The flag makes the test fail if no such corner was emitted.
    for (const PaintVertex& v : mesh.mVertices)
        if (v.mU == 0.5f && v.mV == 0.5f)
        {
            EXPECT_FLOAT_EQ(v.mBrushU, 0.5f);
            EXPECT_FLOAT_EQ(v.mBrushV, 0.5f);
            centre = true;
        }
    EXPECT_TRUE(centre);

    // A small brush reaches only the triangles its square overlaps.
    mesh.Clear();
    // This square spans x from 0.55 to 0.95 and y from 0.05 to 0.45, inside a single grid cell.
    // The mesh was cleared first so that the 96 vertices of the large brush do not count here.
    const PaintStamp small = StampAt(mesh, 0.75f, 0.25f, 0.4f, 0);
    mesh.BuildStamp(skin, small);
    EXPECT_GT(mesh.mVertices.size(), 0u);
    EXPECT_LT(mesh.mVertices.size(), 32u * 3u);
}

TEST(PaintStampMeshTest, BatchesSplitEveryThirtySixThousandVertices)
{
    struct Case
    {
        int32_t triangles;
        std::vector<int32_t> counts;
    };
    // 12001 triangles give 36003 vertices, one triangle more than a full batch. 24000 give 72000,
    // exactly two full batches, and no empty third one may follow. As 36000 is a multiple of 3, a
    // triangle is never split between batches.
    for (const Case& c : {Case{12001, {36000, 3}}, Case{24000, {36000, 36000}}})
    {
        cSkinMesh skin;
        MakeStrip(skin, c.triangles);
        cPaintStampMesh mesh;
        const float length = float(c.triangles / 2 + 2);
        // With a side of four lengths centred on the middle, the square runs from -1.5 to 2.5
        // lengths in x, so its border cannot cut the strip short.
        const PaintStamp s = StampAt(mesh, length / 2, 0.5f, 4 * length, 0);
        mesh.BuildStamp(skin, s);
        ASSERT_EQ(mesh.mBatches.size(), c.counts.size()) << c.triangles;
        for (size_t i = 0; i < c.counts.size(); ++i)
        {
            EXPECT_EQ(mesh.mBatches[i].mCount, c.counts[i]);
            EXPECT_EQ(mesh.mBatches[i].mFirst, int32_t(i) * 36000);
        }
    }
}

TEST(PaintStampMeshTest, AppendStampPacksTheColoursAndRefusesEmptyBrushes)
{
    cPaintStampMesh mesh;
    const float p[3] = {0, 0, 0};
    PaintBrush brush;
    brush.Reset(7);
    // A size of zero and an aspect that is zero or negative are each refused without adding a
    // stamp. The brush is then made valid, so that the next call is refused for its triangle index
    // of -1 alone.
    for (auto [size, aspect] : {std::pair{0.0f, 1.0f}, {1.0f, -1.0f}, {1.0f, 0.0f}})
    {
        brush.mSize = size, brush.mAspect = aspect;
        mesh.AppendStamp(brush, {}, 0, p, kUp, kTu, kTv);
    }
    brush.mSize = 1, brush.mAspect = 1;
    mesh.AppendStamp(brush, {}, -1, p, kUp, kTu, kTv);
    EXPECT_TRUE(mesh.mStamps.empty());

    brush.mDiffuse[0] = 2.0f;    // clamped to 255
    brush.mDiffuse[1] = -1.0f;   // to 0
    brush.mDiffuse[2] = 0.5f;    // 127.5 rounds to 128
    brush.mIntensity = 0.5f;
    brush.mDiffuseAlpha = 0.5f;  // 0.25 x 255 = 63.75: 64
    brush.mSpecularScale = 0.8f; // 204
    brush.mSpecularAlpha = 1.0f; // x intensity: 128
    brush.mBumpScale = 0.0f;
    brush.mBumpAlpha = 2.0f;     // x intensity = 1: 255
    brush.mDiffuseBlend = 0x102, brush.mSpecularBlend = 3, brush.mBumpBlend = 4, brush.mTintMode = 2;
    mesh.AppendStamp(brush, {}, 5, p, kUp, kTu, kTv);
    ASSERT_EQ(mesh.mStamps.size(), 1u);
    const PaintStamp& s = mesh.mStamps.front();
    EXPECT_EQ(s.mTriangle, 5);
    // From the top byte down: alpha x intensity 64 = 0x40, then the diffuse channels 0, 1 and 2 as
    // 0xFF, 0x00 and 0x80.
    EXPECT_EQ(s.mColour0, 0x40FF0080u);
    // From the top byte down: bump alpha 0xFF, specular scale 204 = 0xCC, specular alpha 0x80,
    // bump scale 0x00. Intensity enters the two alphas but not the two scales.
    EXPECT_EQ(s.mColour1, 0xFFCC8000u);
    // Of the blend value 0x102 just the low byte is kept.
    EXPECT_EQ(s.mDiffuseBlend, 2u);
    EXPECT_EQ(s.mSpecularBlend, 3u);
    EXPECT_EQ(s.mTintMode, 2u);
}

TEST(PaintStampMeshTest, TheBrushSitsCentredAndTurnsAboutTheNormal)
{
    cPaintStampMesh mesh;
    PaintBrush brush;
    brush.Reset(0);
    brush.mSize = 2.0f;
    brush.mAspect = 2.0f;
    brush.mRotation = 90.0f;
    const float p[3] = {3, 4, 0};
    mesh.AppendStamp(brush, {}, 0, p, kUp, kTu, kTv);
    ASSERT_EQ(mesh.mStamps.size(), 1u);
    const PaintStamp& s = mesh.mStamps.front();
    // Tu = +x turned a quarter about +z is +y, over the width 4; Tv = +y turns to -x, over 2.
    EXPECT_NEAR(s.mUAxis[0], 0.0f, 1e-6f);
    EXPECT_NEAR(s.mUAxis[1], 0.25f, 1e-6f);
    EXPECT_NEAR(s.mVAxis[0], -0.5f, 1e-6f);
    EXPECT_NEAR(s.mVAxis[1], 0.0f, 1e-6f);
    // Projecting the stamp's own position must give the brush centre: u = 4 x 0.25 + offset = 0.5
    // needs an offset of -0.5, and v = 3 x -0.5 + offset = 0.5 needs 2.
    const float u = p[0] * s.mUAxis[0] + p[1] * s.mUAxis[1] + p[2] * s.mUAxis[2] + s.mUOffset;
    const float v = p[0] * s.mVAxis[0] + p[1] * s.mVAxis[1] + p[2] * s.mVAxis[2] + s.mVOffset;
    EXPECT_NEAR(u, 0.5f, 1e-6f);
    EXPECT_NEAR(v, 0.5f, 1e-6f);

    brush.mRotationOff = 1;
    brush.mOffsetU = 0.25f;
    // The reference s points into this list and must not be read after the clear.
    mesh.mStamps.clear();
    mesh.AppendStamp(brush, {}, 0, p, kUp, kTu, kTv);
    const PaintStamp& t = mesh.mStamps.front();
    EXPECT_NEAR(t.mUAxis[0], 0.25f, 1e-6f) << "not turned";
    // The unturned u axis has no y part, so x alone is enough: 3 x 0.25 - 0.5 = 0.25.
    EXPECT_NEAR(p[0] * t.mUAxis[0] + t.mUOffset, 0.25f, 1e-6f) << "0.5 - offset u";
}

} // namespace
