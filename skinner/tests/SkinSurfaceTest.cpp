#include "skinner/AlignedBlockHeader.h"
#include "skinner/SkinSurface.h"

#include "app/kernel/AppLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace Skinner;

namespace {

constexpr float kIso = 0.01f;
constexpr int32_t kLevels[] = {0, 1, 2};

float Value(const cSkinSurface& s, float x, float y, float z)
{
    const float p[3] = {x, y, z};
    float v = 0.0f;
    s.Evaluate(p, &v);
    return v;
}

void AddBlob(cSkinSurface& s, float x, float y, float z, float strength, float radius, uint32_t tag = 0)
{
    const float c[3] = {x, y, z};
    s.AddBlob(c, strength, radius, tag);
}

} // namespace

TEST(SkinSurfaceTest, KernelWeightByHand)
{
    // s = 2, R = 2, d = 1: t = 1/4 - 1 = -0.75, weight = 2 * 0.31640625.
    for (int32_t level : kLevels)
    {
        cSkinSurface s(kIso, level);
        AddBlob(s, 0, 0, 0, 2.0f, 2.0f);
        ASSERT_TRUE(s.BuildCells(0.25f));
        EXPECT_FLOAT_EQ(Value(s, 1, 0, 0), 0.6328125f - kIso) << level;
        EXPECT_FLOAT_EQ(Value(s, 0, 0, 0), 2.0f - kIso) << level;
    }
}

TEST(SkinSurfaceTest, ConstructionFieldsAndEvaluatorChoice)
{
    cSkinSurface s(kIso);
    EXPECT_EQ(s.Iso(), kIso);
    EXPECT_EQ(s.NegIso(), -kIso);
    EXPECT_EQ(s.Tolerance(), 0.001f);
    EXPECT_EQ(s.BlobCount(), 0);
    EXPECT_EQ(s.BlockCapacity(), 100);
#if defined(__x86_64__)
    EXPECT_EQ(s.EvaluatorLevel(), 2);
#endif
    EXPECT_EQ(cSkinSurface(kIso, 1).EvaluatorLevel(), 1);
    EXPECT_EQ(cSkinSurface(kIso, 0).EvaluatorLevel(), 0);
    EXPECT_EQ(cSkinSurface(kIso, 7).EvaluatorLevel(), 2);
    float lo[3], hi[3];
    EXPECT_FALSE(s.GetBounds(lo, hi));
    EXPECT_EQ(lo[0], 3.4028235e38f);
    EXPECT_EQ(hi[2], -3.4028235e38f);
    // Nothing built yet: every point is outside the skin.
    EXPECT_EQ(Value(s, 0, 0, 0), -kIso);
    // The blob array sits behind its header, 16-byte aligned.
    const AlignedBlockHeader* header = HeaderOfAligned(s.Blocks());
    EXPECT_EQ(header->mHeadMagic, kAlignedHeadMagic);
    EXPECT_EQ(header->mTailMagic, kAlignedTailMagic);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s.Blocks()) % 16, 0u);
}

TEST(SkinSurfaceTest, RadiusZeroAndNegativeStrengthAddNothing)
{
    for (int32_t level : kLevels)
    {
        cSkinSurface plain(kIso, level), extra(kIso, level);
        AddBlob(plain, 0, 0, 0, 1.0f, 1.0f);
        AddBlob(extra, 0, 0, 0, 1.0f, 1.0f);
        AddBlob(extra, 0.1f, 0, 0, 5.0f, 0.0f);   // radius 0
        AddBlob(extra, 0, 0.2f, 0, -3.0f, 0.5f);  // negative strength counts as 0
        AddBlob(extra, 0, 0, 0.1f, 2.0f, -1.0f);  // negative radius counts as 0
        ASSERT_TRUE(plain.BuildCells(0.1f));
        ASSERT_TRUE(extra.BuildCells(0.1f));
        for (float x : {0.0f, 0.1f, 0.25f, -0.5f})
            for (float y : {0.0f, 0.2f, 0.4f})
                EXPECT_EQ(Value(extra, x, y, 0.1f), Value(plain, x, y, 0.1f)) << level;
        EXPECT_EQ(extra.Blocks()[0].mRow[kBlobRowStrength][2], 0.0f);
        std::vector<SkinBlobContribution> got;
        const float p[3] = {0.0f, 0.2f, 0.0f};
        extra.GetContributions(p, got);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_FLOAT_EQ(got[0].second, std::pow(1.0f - 0.04f, 4.0f));
    }
}

TEST(SkinSurfaceTest, PointOnTheRadiusGetsNothing)
{
    for (int32_t level : kLevels)
    {
        cSkinSurface s(kIso, level);
        AddBlob(s, 0, 0, 0, 10.0f, 1.0f, 7);
        AddBlob(s, 3, 0, 0, 1.0f, 1.0f, 8); // widens the grid past the first sphere
        ASSERT_TRUE(s.BuildCells(0.25f));
        const float p[3] = {1.0f, 0.0f, 0.0f};
        // Beyond the radius the kernel would be positive again: the sphere test keeps it out.
        const float beyond[3] = {1.05f, 0.0f, 0.0f};
        ASSERT_NE(s.CellList(s.CellIndexOf(beyond), nullptr), nullptr);
        EXPECT_EQ(Value(s, 1.05f, 0, 0), -kIso) << level;
        ASSERT_NE(s.CellList(s.CellIndexOf(p), nullptr), nullptr); // the blob is in that cell's list
        EXPECT_EQ(Value(s, 1, 0, 0), -kIso) << level;
        EXPECT_GT(Value(s, 0.9f, 0, 0), -kIso) << level;
        std::vector<SkinBlobContribution> got;
        s.GetContributions(p, got);
        EXPECT_TRUE(got.empty());
    }
}

TEST(SkinSurfaceTest, OutsideTheGridIsMinusIsoInEveryVariant)
{
    for (int32_t level : kLevels)
    {
        cSkinSurface s(kIso, level);
        AddBlob(s, 0, 0, 0, 1.0f, 1.0f);
        ASSERT_TRUE(s.BuildCells(0.25f));
        const float nan = std::nanf("");
        const float points[][3] = {{100, 0, 0}, {0, -1.5f, 0}, {0, 0, 1.2f}, {nan, 0, 0}, {-3e38f, 0, 0}};
        for (const auto& p : points)
        {
            float v = 0.0f;
            s.Evaluate(p, &v);
            EXPECT_EQ(v, -kIso) << level << " " << p[0] << " " << p[1] << " " << p[2];
            std::vector<SkinBlobContribution> got;
            s.GetContributions(p, got);
            EXPECT_TRUE(got.empty());
            EXPECT_EQ(s.CellIndexOf(p), -1);
        }
    }
}

TEST(SkinSurfaceTest, BuildCellsLimits)
{
    struct Case
    {
        float centre, radius, voxel;
        bool ok;
    };
    const Case cases[] = {
        {127.5f, 127.5f, 1.0f, true},   // 0..255: 255 voxels on every axis
        {128.0f, 128.0f, 1.0f, false},  // 0..256
        {0.0f, 1.0f, 0.0f, false},      // voxel size 0
        {0.0f, 1.0f, -0.5f, false},     // negative voxel size
        {0.0f, 1.0f, std::nanf(""), false},
        {0.5f, 0.5f, 0.125f, true},     // 8 voxels
    };
    for (const Case& c : cases)
    {
        cSkinSurface s(kIso);
        AddBlob(s, c.centre, c.centre, c.centre, 1.0f, c.radius);
        EXPECT_EQ(s.BuildCells(c.voxel), c.ok) << c.centre << " " << c.voxel;
        float grid[3];
        s.GetGridSize(grid);
        if (c.ok)
        {
            EXPECT_FLOAT_EQ(grid[0], 2.0f * c.radius);
        }
    }
    cSkinSurface empty(kIso);
    EXPECT_FALSE(empty.BuildCells(0.1f)); // empty bounds
}

TEST(SkinSurfaceTest, SnappedBoxAndCellMapping)
{
    cSkinSurface s(kIso);
    AddBlob(s, 0.3f, -0.3f, 0.05f, 1.0f, 0.5f);
    ASSERT_TRUE(s.BuildCells(0.1f));
    float lo[3], hi[3], grid[3];
    ASSERT_TRUE(s.GetBounds(lo, hi));
    s.GetGridSize(grid);
    // x: -0.2 .. 0.8 snaps to -0.2 (10 voxels); y: -0.8 .. 0.2 snaps to -0.8 (10 voxels);
    // z: -0.45 .. 0.55 snaps to -0.5 (ceil(10.5) = 11 voxels).
    EXPECT_NEAR(lo[0], -0.2f, 1e-6f);
    EXPECT_NEAR(lo[1], -0.8f, 1e-6f);
    EXPECT_NEAR(lo[2], -0.5f, 1e-6f);
    EXPECT_NEAR(grid[0], 1.0f, 1e-6f);
    EXPECT_NEAR(grid[1], 1.0f, 1e-6f);
    EXPECT_NEAR(grid[2], 1.1f, 1e-6f);
    EXPECT_NEAR(s.CellOrigin()[2], -0.5f - 1.1f * 0.0001f, 1e-6f);
    EXPECT_NEAR(s.CellScale()[2], 8.0f / (1.1f * 1.0002f), 1e-5f);
    EXPECT_EQ(s.CellScale()[3], 0.0f);
}

TEST(SkinSurfaceTest, FailedBuildAndResetLeaveNoCells)
{
    for (int32_t level : kLevels)
    {
        cSkinSurface s(kIso, level);
        AddBlob(s, 0, 0, 0, 1.0f, 1.0f, 3);
        ASSERT_TRUE(s.BuildCells(0.25f));
        ASSERT_GT(Value(s, 0, 0, 0), 0.0f);
        ASSERT_GT(s.ChunkCount(), 0u);
        // A failed build (voxel size 0) leaves no cells: no stale blobs answer.
        EXPECT_FALSE(s.BuildCells(0.0f));
        EXPECT_EQ(Value(s, 0, 0, 0), -kIso) << level;
        std::vector<SkinBlobContribution> got;
        const float origin[3] = {0, 0, 0};
        s.GetContributions(origin, got);
        EXPECT_TRUE(got.empty());
        EXPECT_EQ(s.ChunkCount(), 0u);
        // A good build brings them back; a failed one on the voxel count removes them again.
        ASSERT_TRUE(s.BuildCells(0.25f));
        EXPECT_GT(Value(s, 0, 0, 0), 0.0f);
        EXPECT_FALSE(s.BuildCells(0.001f)); // 2000 voxels
        EXPECT_EQ(Value(s, 0, 0, 0), -kIso);
        // Reset without freeing: the old creature's cells no longer answer.
        ASSERT_TRUE(s.BuildCells(0.25f));
        s.Reset(false);
        EXPECT_EQ(Value(s, 0, 0, 0), -kIso);
        s.GetContributions(origin, got);
        EXPECT_TRUE(got.empty());
        EXPECT_FALSE(s.BuildCells(0.25f)); // empty bounds after Reset
        AddBlob(s, 0, 0, 0, 1.0f, 1.0f, 3);
        ASSERT_TRUE(s.BuildCells(0.25f));
        EXPECT_GT(Value(s, 0, 0, 0), 0.0f);
        s.Reset(true);
        EXPECT_EQ(s.ChunkCount(), 0u);
        EXPECT_EQ(Value(s, 0, 0, 0), -kIso);
    }
}

TEST(SkinSurfaceTest, FourHundredAndFirstBlobGrowsTheBlocks)
{
    cSkinSurface s(kIso);
    for (uint32_t i = 0; i < 401; ++i)
    {
        if (i == 400)
        {
            EXPECT_EQ(s.BlockCapacity(), 100);
        }
        AddBlob(s, float(i), float(i) * 0.5f, -float(i), 1.0f + float(i), 0.5f, 1000 + i);
    }
    EXPECT_EQ(s.BlockCapacity(), 201);
    EXPECT_EQ(s.BlobCount(), 401);
    EXPECT_EQ(HeaderOfAligned(s.Blocks())->mCount, 101u);
    for (uint32_t i = 0; i < 401; ++i)
    {
        const SkinBlobBlock& b = s.Blocks()[i / 4];
        const int lane = int(i % 4);
        ASSERT_EQ(b.mRow[kBlobRowCentreX][lane], float(i));
        ASSERT_EQ(b.mRow[kBlobRowCentreY][lane], float(i) * 0.5f);
        ASSERT_EQ(b.mRow[kBlobRowCentreZ][lane], -float(i));
        ASSERT_EQ(b.mRow[kBlobRowRadiusSq][lane], 0.25f);
        ASSERT_EQ(b.mRow[kBlobRowInvRadiusSq][lane], 4.0f);
        ASSERT_EQ(b.mRow[kBlobRowStrength][lane], 1.0f + float(i));
        ASSERT_EQ(b.mRow[kBlobRowStrengthOverRadiusSq][lane], (1.0f + float(i)) * 4.0f);
        ASSERT_EQ(b.Tag(lane), 1000 + i);
    }
    // The lanes after the last blob are zero.
    for (int lane = 1; lane < 4; ++lane)
        for (int row = 0; row < kBlobRows; ++row)
            EXPECT_EQ(s.Blocks()[100].mRow[row][lane], 0.0f);
}

TEST(SkinSurfaceTest, WeakCellsGetNoList)
{
    // Strength below iso: the blob reaches cells, but its bound never adds up to iso.
    cSkinSurface weak(kIso);
    AddBlob(weak, 0, 0, 0, 0.005f, 1.0f);
    ASSERT_TRUE(weak.BuildCells(0.25f));
    for (int32_t cell = 0; cell < kCellCount; ++cell)
        EXPECT_EQ(weak.CellList(cell, nullptr), nullptr) << cell;
    EXPECT_EQ(Value(weak, 0, 0, 0), -kIso);

    cSkinSurface strong(kIso);
    AddBlob(strong, 0, 0, 0, 0.02f, 1.0f);
    ASSERT_TRUE(strong.BuildCells(0.25f));
    const float centre[3] = {0, 0, 0};
    uint32_t blocks = 0;
    EXPECT_NE(strong.CellList(strong.CellIndexOf(centre), &blocks), nullptr);
    EXPECT_EQ(blocks, 1u);
    // A corner cell of the box lies beyond the sphere: d2 from the centre to the cell box is
    // 3 * 0.75^2 > 1, so the blob does not reach it.
    EXPECT_EQ(strong.CellList(0, nullptr), nullptr);
}

TEST(SkinSurfaceTest, ContributionsComeInCellListOrder)
{
    cSkinSurface s(kIso);
    // Five blobs: the cell list copies them highest index first, so blob 4 opens the first
    // block and blob 0 sits alone in the second (its other lanes zero).
    for (uint32_t i = 0; i < 5; ++i)
        AddBlob(s, 0, 0, 0, 1.0f + float(i), 1.0f, 10 + i);
    ASSERT_TRUE(s.BuildCells(0.25f));
    const float p[3] = {0.5f, 0.0f, 0.0f};
    uint32_t blocks = 0;
    const SkinBlobBlock* list = s.CellList(s.CellIndexOf(p), &blocks);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(blocks, 2u);
    EXPECT_EQ(HeaderOfAligned(list)->mHeadMagic, kAlignedHeadMagic);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list) % 16, 0u);
    for (int row = 0; row < kBlobRows; ++row)
        for (int lane = 1; lane < 4; ++lane)
            EXPECT_EQ(list[1].mRow[row][lane], 0.0f);
    std::vector<SkinBlobContribution> got;
    s.GetContributions(p, got);
    ASSERT_EQ(got.size(), 5u);
    // d2 = 0.25: t = -0.75, t^4 = 0.31640625.
    for (uint32_t k = 0; k < 5; ++k)
    {
        EXPECT_EQ(got[k].first, 14 - k);
        EXPECT_FLOAT_EQ(got[k].second, (5.0f - float(k)) * 0.31640625f);
    }
}

TEST(SkinSurfaceTest, PoolChunksAreLargeAndAligned)
{
    cSkinSurface s(kIso);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 300; ++i)
        AddBlob(s, u(random), u(random), u(random), 1.0f, 0.6f, uint32_t(i));
    ASSERT_TRUE(s.BuildCells(0.035f));
    // Each cell list holds up to 300 blobs (75 blocks, 9.6 KB): several chunks of 32 KB.
    EXPECT_GT(s.ChunkCount(), 1u);
    for (int32_t cell = 0; cell < kCellCount; ++cell)
    {
        uint32_t blocks = 0;
        const SkinBlobBlock* list = s.CellList(cell, &blocks);
        if (!list)
            continue;
        ASSERT_EQ(reinterpret_cast<uintptr_t>(list) % 16, 0u);
        ASSERT_EQ(HeaderOfAligned(list)->mTailMagic, kAlignedTailMagic);
        ASSERT_GT(blocks, 0u);
    }
}

TEST(SkinSurfaceTest, VariantsAgreeOnRandomBlobs)
{
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> position(-1.0f, 1.0f), radius(0.2f, 0.6f), strength(0.5f, 2.0f);
    cSkinSurface s(kIso, 0);
    struct Blob
    {
        float c[3], s, r;
    };
    std::vector<Blob> blobs;
    for (int i = 0; i < 50; ++i)
    {
        Blob b{{position(random), position(random), position(random)}, strength(random), radius(random)};
        blobs.push_back(b);
        s.AddBlob(b.c, b.s, b.r, uint32_t(i));
    }
    ASSERT_TRUE(s.BuildCells(0.035f));
    std::uniform_real_distribution<float> point(-1.7f, 1.7f);
    int withList = 0;
    for (int i = 0; i < 10000; ++i)
    {
        const float p[3] = {point(random), point(random), point(random)};
        float scalar = 0, sse = 0, sse2 = 0;
        cSkinSurface::EvaluateScalar(s, p, &scalar);
        cSkinSurface::EvaluateSSE(s, p, &sse);
        cSkinSurface::EvaluateSSE2(s, p, &sse2);
        // A plain sum over every blob, without cells, in double precision.
        double total = 0.0, magnitude = 0.0;
        for (const Blob& b : blobs)
        {
            const double dx = p[0] - b.c[0], dy = p[1] - b.c[1], dz = p[2] - b.c[2];
            const double d2 = dx * dx + dy * dy + dz * dz, r2 = double(b.r) * b.r;
            if (d2 < r2)
            {
                const double t = d2 / r2 - 1.0;
                total += b.s * t * t * t * t;
                magnitude += b.s;
            }
        }
        const float tolerance = 2e-6f * float(magnitude + 1.0);
        ASSERT_NEAR(sse, scalar, tolerance) << i;
        ASSERT_NEAR(sse2, scalar, tolerance) << i;
        if (s.CellList(s.CellIndexOf(p), nullptr))
        {
            ++withList;
            ASSERT_NEAR(scalar, total - kIso, 1e-5 * (magnitude + 1.0)) << i;
        }
        else
        {
            ASSERT_EQ(scalar, -kIso);
            ASSERT_LT(total, kIso); // a cell without a list cannot reach the iso value
        }
    }
    EXPECT_GT(withList, 1000);
}

// Every cell copies the blobs that reach it: 10,000 blobs of radius 2 about the origin reach
// 408 of the 512 cells of their 4-unit box, 2,500 blocks of 128 bytes each, 125 MB in all, past
// the 64 MB budget; 1,000 of them take 12.5 MB.
TEST(SkinSurfaceTest, CellListsPastTheBudgetAreRefusedWithOneLine)
{
    cSkinSurface many(kIso);
    for (int i = 0; i < 10000; ++i)
        AddBlob(many, 0.001f * float(i % 10), 0, 0, 1.0f, 2.0f);
    AppLogCapture(true);
    EXPECT_FALSE(many.BuildCells(0.1f));
    const std::vector<std::string> lines = AppLogLines();
    AppLogCapture(false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("skin surface: 10000 blobs need more than 64 MB"), std::string::npos) << lines[0];
    EXPECT_LT(Value(many, 0, 0, 0), 0.0f) << "a refused build leaves no cells";

    cSkinSurface fewer(kIso);
    for (int i = 0; i < 1000; ++i)
        AddBlob(fewer, 0.001f * float(i % 10), 0, 0, 1.0f, 2.0f);
    EXPECT_TRUE(fewer.BuildCells(0.1f));
    EXPECT_GT(Value(fewer, 0, 0, 0), 0.0f);
}
