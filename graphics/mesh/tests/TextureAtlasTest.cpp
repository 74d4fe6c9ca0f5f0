#include "graphics/mesh/TextureAtlas.h"

#include "graphics/mesh/SkylinePacker.h"
#include "graphics/mesh/tests/ChartFixtures.h"
#include "graphics/mesh/tests/MeshFixtures.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/maths/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace MeshTest;
using ChartTest::TriangleMesh;

constexpr float kCell = 1.0f / 128.0f;

// A w x h rectangle in the plane z, at (x, y), facing +Z (or -Z when down).
void AppendRectangle(std::vector<float>& p, std::vector<uint32_t>& t, float x, float y, float w, float h, float z = 0,
                     bool down = false)
{
    const uint32_t b = uint32_t(p.size() / 3);
    p.insert(p.end(), {x, y, z, x + w, y, z, x + w, y + h, z, x, y + h, z});
    if (down)
        t.insert(t.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
    else
        t.insert(t.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

// The range of set-1 coordinates over the chart vertices [first, end).
struct Box
{
    float u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
};
Box RangeOf(const cMeshData& mesh, uint32_t first, uint32_t end)
{
    Box b;
    const std::vector<float> uv = FloatValues(mesh.FindStreamArray(kUsageTexCoord, 1, kTypeVector2));
    for (uint32_t v = first; v < end && 2 * v + 1 < uv.size(); ++v) {
        b.u0 = std::min(b.u0, uv[2 * v]);
        b.u1 = std::max(b.u1, uv[2 * v]);
        b.v0 = std::min(b.v0, uv[2 * v + 1]);
        b.v1 = std::max(b.v1, uv[2 * v + 1]);
    }
    return b;
}

class TextureAtlasTest : public ::testing::Test
{
protected:
    void SetPacker(int32_t value) { AppPropertyList().SetInt32(kPropAtlasPacker, value); }
    void TearDown() override { AppPropertyList().RemoveProperty(kPropAtlasPacker); }
};

TEST(SkylinePackerTest, OutlinesRasteriseIntoColumnTopsAndBottoms)
{
    struct Case
    {
        std::vector<ChartPoint> hull;
        std::vector<int32_t> top, bottom;
    };
    const float e = 0.05f; // 6.4 cells
    const Case cases[] = {
        {{{0, 0}, {e, 0}, {e, e}, {0, e}}, {7, 7, 7, 7, 7, 7, 7}, {0, 0, 0, 0, 0, 0, 0}},
        // The falling edge crosses each column from ceil(6.4 - c) down to floor(5.4 - c).
        {{{0, 0}, {e, 0}, {0, e}}, {7, 6, 5, 4, 3, 2, 1}, {0, 0, 0, 0, 0, 0, 0}},
        // Lifted by two cells: the bottoms follow; the width counts one column more.
        {{{0, 2 * kCell}, {e, 2 * kCell}, {e, e}, {0, e}}, {7, 7, 7, 7, 7, 7, 7}, {2, 2, 2, 2, 2, 2, 2}},
    };
    SkylinePacker packer;
    for (const Case& c : cases) {
        AtlasChart chart;
        chart.mHull = c.hull;
        chart.mWidth = e;
        chart.mHeight = e;
        packer.Rasterise(chart);
        EXPECT_EQ(chart.mTop, c.top);
        EXPECT_EQ(chart.mBottom, c.bottom);
        EXPECT_EQ(chart.mMaxTop, 7);
    }
}

TEST(SkylinePackerTest, LowestAndLeastWastePlaceDifferently)
{
    // Columns 0-1 stand at 2, 2-4 and 7 on at 10, 5-6 are empty: a 2-column chart rests
    // lowest in 5-6, and wastes nothing on 0-1, which comes first.
    auto skyline = [](SkylinePacker& packer) {
        std::vector<int32_t>& h = packer.Heights();
        std::fill(h.begin(), h.end(), 10);
        h[0] = h[1] = 2;
        h[5] = h[6] = 0;
    };
    AtlasChart chart;
    chart.mTop = {3, 3};
    chart.mBottom = {0, 0};
    chart.mMaxTop = 3;
    SkylinePacker lowest, leastWaste;
    skyline(lowest);
    skyline(leastWaste);
    ASSERT_TRUE(lowest.PlaceLowest(chart));
    EXPECT_EQ(chart.mColumn, 5);
    EXPECT_EQ(chart.mRow, 0);
    EXPECT_EQ(lowest.Heights()[5], 3);
    ASSERT_TRUE(leastWaste.PlaceLeastWaste(chart));
    EXPECT_EQ(chart.mColumn, 0);
    EXPECT_EQ(chart.mRow, 2);
    EXPECT_EQ(leastWaste.Heights()[1], 5);

    // Nothing fits under the top of the grid: both fail.
    std::fill(lowest.Heights().begin(), lowest.Heights().end(), 126);
    EXPECT_FALSE(lowest.PlaceLowest(chart));
    std::fill(leastWaste.Heights().begin(), leastWaste.Heights().end(), 126);
    EXPECT_FALSE(leastWaste.PlaceLeastWaste(chart));
}

TEST(SkylinePackerTest, PackDropsChartsByTheRule)
{
    // Charts A (30 x 20 cells), B (30 x 19) and C (80 x 11) with weight 1 each, and a fixed
    // chart of weight 0.85 - (their area) that takes no room, so that the scaling to 0.85 of
    // the atlas leaves A, B and C at their size.
    struct Expect
    {
        uint32_t rule;
        int32_t column[3], row[3];
    };
    // Lowest: A at 0, B beside it, C over B (row 19). Least waste: B on top of A (no waste
    // at the left), C on the empty floor beside them.
    for (const Expect& x : {Expect{0, {0, 30, 30}, {0, 0, 19}}, Expect{1, {0, 0, 30}, {0, 20, 0}}}) {
        MeshHolder mesh;
        mesh->AddOrReplaceStream(kUsageTexCoord, 1, kTypeVector2, kDomainMaterial, Floats(std::vector<float>(24, 0), 2));
        const float size[3][2] = {{29.5f, 19.5f}, {29.5f, 18.5f}, {79.5f, 10.5f}};
        float area = 0;
        std::vector<AtlasChart> charts(4);
        for (int i = 0; i < 3; ++i) {
            AtlasChart& c = charts[size_t(i)];
            const float w = size[i][0] * kCell, h = size[i][1] * kCell;
            c.mHull = {{0, 0}, {w, 0}, {w, h}, {0, h}};
            c.mWidth = w;
            c.mHeight = h;
            c.mWeight = 1;
            c.mSortKey = float(i + 1);
            c.mVertexStart = 4 * i;
            c.mVertexEnd = 4 * i + 4;
            area += w * h;
        }
        charts[3].mFixed = true;
        charts[3].mWeight = 0.85f - area;
        charts[3].mWidth = charts[3].mHeight = 1;
        charts[3].mVertexStart = 0;
        charts[3].mVertexEnd = 0;
        // Vertex 1 of each chart sits at its (w, 0) corner.
        std::vector<float> uv(24, 0);
        for (int i = 0; i < 3; ++i)
            uv[size_t(8 * i + 2)] = size[i][0] * kCell;
        mesh->AddOrReplaceStream(kUsageTexCoord, 1, kTypeVector2, kDomainMaterial, Floats(uv, 2));

        SkylinePacker packer;
        packer.SetMeshes({mesh.mMesh});
        for (AtlasChart& c : charts)
            packer.AddChart(&c);
        EXPECT_EQ(packer.Pack(x.rule), 0);
        const std::vector<float> out = FloatValues(mesh->FindStreamArray(kUsageTexCoord, 1, kTypeVector2));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(charts[size_t(i)].mColumn, x.column[i]) << x.rule << " chart " << i;
            EXPECT_EQ(charts[size_t(i)].mRow, x.row[i]) << x.rule << " chart " << i;
            // Mirrored: u = 1 - (u + x), v = -(v + y).
            EXPECT_NEAR(out[size_t(8 * i)], 1.0f - float(x.column[i]) * kCell, 1e-5);
            EXPECT_NEAR(out[size_t(8 * i + 1)], -float(x.row[i]) * kCell, 1e-5);
            EXPECT_NEAR(out[size_t(8 * i + 2)], 1.0f - (size[i][0] + float(x.column[i])) * kCell, 1e-5);
        }
    }
}

TEST(SkylinePackerTest, MeshesWithoutTextureSetOneTakeNoCharts)
{
    MeshHolder mesh;
    mesh->AddOrReplaceStream(kUsageTexCoord, 0, kTypeVector2, kDomainMaterial, Floats({0, 0}, 2));
    SkylinePacker packer;
    packer.SetMeshes({mesh.mMesh});
    AtlasChart chart;
    chart.mWeight = 2;
    packer.AddChart(&chart);
    EXPECT_TRUE(packer.Charts().empty());
    EXPECT_EQ(packer.TotalWeight(), 0.0f);
}

TEST_F(TextureAtlasTest, ThePropertyChoosesThePacker)
{
    // One unit square: the rectangle packer scales it by sqrt(0.9) (486 of 512 units), the
    // skyline packer by sqrt(0.85); both put it at the corner, mirrored.
    struct Case
    {
        int32_t property; // -1: absent
        float scale;
    };
    for (const Case& c : {Case{2, std::sqrt(0.9f)}, Case{1, std::sqrt(0.85f)}, Case{0, std::sqrt(0.85f)},
                          Case{-1, std::sqrt(0.85f)}}) {
        if (c.property >= 0)
            SetPacker(c.property);
        else
            AppPropertyList().RemoveProperty(kPropAtlasPacker);
        std::vector<float> p;
        std::vector<uint32_t> t;
        AppendRectangle(p, t, 0, 0, 1, 1);
        MeshHolder mesh;
        TriangleMesh(*mesh, p, t);
        const AtlasResult result = BuildAtlas({mesh.mMesh}, -1.0f, nullptr, nullptr);
        EXPECT_EQ(result.mCharts, 1);
        const Box b = RangeOf(*mesh, 0, 4);
        EXPECT_NEAR(b.u1, 1.0f, 1e-5) << c.property;
        EXPECT_NEAR(b.u0, 1.0f - c.scale, 1e-5) << c.property;
        EXPECT_NEAR(b.v1, 0.0f, 1e-5) << c.property;
        EXPECT_NEAR(b.v0, -c.scale, 1e-5) << c.property;
        EXPECT_TRUE(mesh->IsWellFormed());
    }
}

TEST_F(TextureAtlasTest, LargeDownwardChartsTakeNoRoom)
{
    // A 6 x 6 square facing down (36 square units) beside a unit square facing up: the
    // first gets (0, 0) and the second the atlas as if alone. Facing down through the
    // transform's rotation counts the same; a small downward chart is packed.
    struct Case
    {
        bool down;
        bool rotated;
        float size;
        bool zero;
    };
    for (const Case& c : {Case{true, false, 6, true}, Case{false, true, 6, true}, Case{true, false, 2, false}}) {
        std::vector<float> p;
        std::vector<uint32_t> t;
        AppendRectangle(p, t, 0, 0, 1, 1, 0, c.rotated);
        AppendRectangle(p, t, 10, 0, c.size, c.size, 0, c.down);
        MeshHolder mesh;
        TriangleMesh(*mesh, p, t);
        std::vector<Transform> transforms(1);
        if (c.rotated) {
            // Half a turn about x: +Z faces -Z.
            transforms[0].mRotation = Matrix3{{1, 0, 0, 0, -1, 0, 0, 0, -1}};
            transforms[0].mFlags |= Transform::kFlagRotation;
        }
        BuildAtlas({mesh.mMesh}, -1.0f, nullptr, &transforms);
        // Chart vertices: 4 for the unit square (chart 0), then 4 for the other.
        const Box big = RangeOf(*mesh, 4, 8);
        if (c.zero) {
            EXPECT_EQ(big.u0, 0.0f);
            EXPECT_EQ(big.u1, 0.0f);
            EXPECT_EQ(big.v0, 0.0f);
            EXPECT_EQ(big.v1, 0.0f);
            const Box unit = RangeOf(*mesh, 0, 4);
            EXPECT_NEAR(unit.u0, 1.0f - std::sqrt(0.85f), 1e-4);
            EXPECT_NEAR(unit.v0, -std::sqrt(0.85f), 1e-4);
        } else {
            EXPECT_LT(big.u0, big.u1);
        }
    }
}

TEST_F(TextureAtlasTest, ThinChartsAreStretchedToACellAndSmallKeysGoFirst)
{
    // A 1 x 0.001 strip and a unit square. The strip's key (its area in texture space) is the
    // smaller: it goes first, at column 0, 4 cells wide and 1/128 high after stretching; the
    // square follows at column 4.
    std::vector<float> p;
    std::vector<uint32_t> t;
    AppendRectangle(p, t, 0, 0, 1, 0.001f);
    AppendRectangle(p, t, 5, 0, 1, 1);
    MeshHolder mesh;
    TriangleMesh(*mesh, p, t);
    const AtlasResult result = BuildAtlas({mesh.mMesh}, -1.0f, nullptr, nullptr);
    EXPECT_EQ(result.mCharts, 2);
    EXPECT_EQ(result.mUnplacedCharts, 0);
    const Box strip = RangeOf(*mesh, 0, 4);
    EXPECT_NEAR(strip.u1, 1.0f, 1e-6);
    EXPECT_NEAR(strip.v1 - strip.v0, kCell, 1e-6);
    EXPECT_NEAR(strip.v1, 0.0f, 1e-6);
    const Box square = RangeOf(*mesh, 4, 8);
    EXPECT_NEAR(square.u1, 1.0f - 4 * kCell, 1e-5);
    EXPECT_NEAR(square.v0, -std::sqrt(0.85f), 1e-4);
}

TEST_F(TextureAtlasTest, ChartsNoAttemptPlacedGetZeroAndAreCounted)
{
    // A 0.01 x 1 sliver alone must cover 0.85 of the atlas: even shrunk 32 times it is
    // taller than the atlas.
    for (int32_t rule : {0, 1}) {
        SetPacker(rule);
        std::vector<float> p;
        std::vector<uint32_t> t;
        AppendRectangle(p, t, 0, 0, 0.01f, 1);
        MeshHolder mesh;
        TriangleMesh(*mesh, p, t);
        const AtlasResult result = BuildAtlas({mesh.mMesh}, -1.0f, nullptr, nullptr);
        EXPECT_EQ(result.mUnplacedCharts, 1) << rule;
        for (float x : FloatValues(mesh->FindStreamArray(kUsageTexCoord, 1, kTypeVector2)))
            EXPECT_EQ(x, 0.0f) << rule;
    }
}

TEST_F(TextureAtlasTest, PackedTrianglesNeverOverlapAndStayInTheAtlas)
{
    // A dome and a cube, cut into several charts, through each packer: every pair of
    // triangles is clipped exactly against each other in the final coordinates.
    auto dome = [](float x, float y) { return -0.05f * ((x - 3) * (x - 3) + (y - 3) * (y - 3)); };
    for (int32_t packer : {0, 1, 2}) {
        SetPacker(packer);
        std::vector<float> p;
        std::vector<uint32_t> t;
        ChartTest::AppendSurface(p, t, 6, 0, 0, dome);
        ChartTest::AppendCube(p, t, 10, 0, 0);
        MeshHolder mesh;
        TriangleMesh(*mesh, p, t);
        const AtlasResult result = BuildAtlas({mesh.mMesh}, 0.02f, nullptr, nullptr);
        EXPECT_GT(result.mCharts, 6) << packer;
        ASSERT_TRUE(mesh->IsWellFormed());
        const MeshPart& part = mesh->mParts[0];
        const int32_t ts = mesh->FindPartStream(0, kUsageTexCoord, kTypeVector2, 1);
        ASSERT_GE(ts, 0);
        const RefCountedArray& slot = part.mIndexArrays[part.mStreamRefs[size_t(ts)].mSlot];
        const std::vector<float> uv = FloatValues(mesh->FindStreamArray(kUsageTexCoord, 1, kTypeVector2));
        std::vector<std::array<ChartTest::Point, 3>> triangles(part.mIndices.mCount / 3);
        for (uint32_t k = 0; k < part.mIndices.mCount; ++k) {
            const uint32_t v = ReadMeshIndex(slot, ReadMeshIndex(part.mIndices, k));
            const float u = uv[2 * v], w = uv[2 * v + 1];
            EXPECT_GE(u, -1e-6f);
            EXPECT_LE(u, 1.0f + 1e-6f);
            EXPECT_GE(w, -1.0f - 1e-6f);
            EXPECT_LE(w, 1e-6f);
            triangles[k / 3][k % 3] = {u, w};
        }
        for (size_t i = 0; i < triangles.size(); ++i)
            for (size_t j = i + 1; j < triangles.size(); ++j)
                EXPECT_LT(ChartTest::OverlapArea(triangles[i], triangles[j]), 1e-7) << packer << ": " << i << " " << j;
    }
}

TEST_F(TextureAtlasTest, WithoutThePropertyChartsGoLowestAndWithOneByLeastWaste)
{
    // Many charts of different sizes: the two rules place them differently, and an absent
    // property places them as 0 does.
    auto atlas = [](int32_t property) {
        if (property >= 0)
            AppPropertyList().SetInt32(kPropAtlasPacker, property);
        else
            AppPropertyList().RemoveProperty(kPropAtlasPacker);
        std::vector<float> p;
        std::vector<uint32_t> t;
        for (int i = 0; i < 12; ++i)
            AppendRectangle(p, t, float(3 * i), 0, 0.2f + 0.15f * float(i % 5), 0.3f + 0.2f * float((i * 7) % 4));
        MeshHolder mesh;
        TriangleMesh(*mesh, p, t);
        BuildAtlas({mesh.mMesh}, -1.0f, nullptr, nullptr);
        return FloatValues(mesh->FindStreamArray(kUsageTexCoord, 1, kTypeVector2));
    };
    const std::vector<float> absent = atlas(-1), lowest = atlas(0), leastWaste = atlas(1);
    ASSERT_EQ(lowest.size(), 12u * 4u * 2u);
    EXPECT_EQ(absent, lowest);
    EXPECT_NE(lowest, leastWaste);
}

TEST_F(TextureAtlasTest, AVertexThatIsNotANumberFailsOnlyItsOwnChart)
{
    // 400 unit squares 2 units apart (400 charts), one corner of square 7 not a number,
    // infinite or so far that its chart's sums overflow: every other square is placed, apart
    // from the others and inside the atlas, as in the atlas without it.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e38f}) {
        for (int32_t packer : {0, 2}) {
            SetPacker(packer);
            std::vector<float> p;
            std::vector<uint32_t> t;
            for (int i = 0; i < 400; ++i)
                AppendRectangle(p, t, float(2 * (i % 20)), float(2 * (i / 20)), 1, 1);
            p[3 * (4 * 7 + 2) + 2] = bad;
            MeshHolder mesh;
            TriangleMesh(*mesh, p, t);
            const AtlasResult result = BuildAtlas({mesh.mMesh}, -1.0f, nullptr, nullptr);
            EXPECT_EQ(result.mCharts, 400) << bad << " " << packer;
            EXPECT_LE(result.mUnplacedCharts, 1) << bad << " " << packer;
            ASSERT_TRUE(mesh->IsWellFormed());
            const std::vector<float> uv = FloatValues(mesh->FindStreamArray(kUsageTexCoord, 1, kTypeVector2));
            std::vector<Box> placed;
            for (size_t v = 0; 2 * v + 1 < uv.size(); v += 4) {
                const Box b = RangeOf(*mesh, uint32_t(v), uint32_t(v + 4));
                ASSERT_TRUE(std::isfinite(b.u0) && std::isfinite(b.u1) && std::isfinite(b.v0) && std::isfinite(b.v1))
                    << bad << " " << packer << " chart vertices from " << v;
                if (b.u1 > b.u0 && b.v1 > b.v0)
                    placed.push_back(b);
            }
            EXPECT_GE(placed.size(), 399u) << bad << " " << packer;
            int32_t overlaps = 0;
            for (size_t i = 0; i < placed.size(); ++i) {
                EXPECT_TRUE(placed[i].u0 >= -1e-6f && placed[i].u1 <= 1 + 1e-6f && placed[i].v0 >= -1 - 1e-6f &&
                            placed[i].v1 <= 1e-6f);
                for (size_t j = i + 1; j < placed.size(); ++j)
                    overlaps += std::min(placed[i].u1, placed[j].u1) - std::max(placed[i].u0, placed[j].u0) > 1e-6f &&
                                std::min(placed[i].v1, placed[j].v1) - std::max(placed[i].v0, placed[j].v0) > 1e-6f;
            }
            EXPECT_EQ(overlaps, 0) << bad << " " << packer;
        }
    }
}

TEST_F(TextureAtlasTest, MeshesWithoutPartsGetNoCoordinates)
{
    MeshHolder mesh;
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3));
    const AtlasResult result = BuildAtlas({mesh.mMesh}, -1.0f, nullptr, nullptr);
    EXPECT_EQ(result.mCharts, 0);
    EXPECT_LT(mesh->FindStream(kUsageTexCoord, 1), 0);
}

// A job manager that makes no jobs.
class cRefusingJobs final : public IJobManager
{
public:
    bool Init(uint32_t, void (*)(cJobThread*)) override { return true; }
    void StopThreads() override {}
    void Shutdown() override {}
    bool CreateJob(cJob** job) override
    {
        *job = nullptr;
        return false;
    }
    cJobThread* CreateThread(uint32_t, bool, int32_t) override { return nullptr; }
    void DestroyThread(cJobThread*) override {}
    bool RunJobs(cJobThread*, const uint64_t*, bool) override { return false; }
    int32_t Lock() override { return ++mLocks; }
    int32_t Unlock() override { return --mLocks; }
    void BoostThreadPriorities(int32_t) override {}
    void RestoreThreadPriorities() override {}
    bool WouldCreateCycle(cJob*, cJob*) override { return false; }
    bool IsBusy(uint32_t) override { return false; }
    int32_t mLocks = 0;
};

TEST_F(TextureAtlasTest, QueuedJobBuildsTheAtlasOnAJobThreadAndYields)
{
    std::vector<float> p;
    std::vector<uint32_t> t;
    ChartTest::AppendCube(p, t, 0, 0, 0);
    MeshHolder mesh;
    TriangleMesh(*mesh, p, t);

    cRefusingJobs refusing;
    IJobManager* previous = SetJobManager(&refusing);
    cJob* job = reinterpret_cast<cJob*>(1);
    EXPECT_FALSE(QueueAtlasJob({mesh.mMesh}, 0.5f, &job));
    EXPECT_EQ(job, nullptr);
    EXPECT_EQ(refusing.mLocks, 0); // unlocked again

    cJobManager jobs;
    ASSERT_TRUE(jobs.Init(0, nullptr));
    cJobThread* thread = jobs.CreateThread(0xFFFFFFFFu, false, -1);
    SetJobManager(&jobs);
    ASSERT_TRUE(QueueAtlasJob({mesh.mMesh}, 0.5f, &job));
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->mClassMask, 0x80000000u);
    auto* data = static_cast<AtlasJobData*>(job->mUserData);
    ASSERT_EQ(job->mAttachment.Get(), data);
    ASSERT_EQ(data->mMeshes.size(), 1u);
    job->Submit();
    {
        cYieldCounter clock;
        Zo::Time::cScopedClock scoped(clock);
        while (jobs.RunJobs(thread, nullptr, true)) {
        }
        EXPECT_GT(clock.mYields, 6);
    }
    EXPECT_EQ(job->GetState(), kJobDone);
    // Six sides, each its own chart at this threshold, each in the unit square.
    EXPECT_EQ(data->mResult.mCharts, 6);
    EXPECT_EQ(data->mResult.mUnplacedCharts, 0);
    EXPECT_TRUE(mesh->IsWellFormed());
    const std::vector<float> uv = FloatValues(mesh->FindStreamArray(kUsageTexCoord, 1, kTypeVector2));
    EXPECT_EQ(uv.size(), 6u * 4u * 2u);
    for (size_t i = 0; i < uv.size(); ++i) {
        EXPECT_GE(uv[i], i % 2 ? -1.0f : 0.0f);
        EXPECT_LE(uv[i], i % 2 ? 0.0f : 1.0f);
    }
    job->Release();
    SetJobManager(previous);
    jobs.Shutdown();
}

} // namespace
