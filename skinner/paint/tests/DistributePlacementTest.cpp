// The distribute's placement pass over small strips: limits, the triangle order (expected
// orders and draws from a Python model of the two generators), spacing, region tests and the
// particle draw.
#include "skinner/paint/DistributePlacement.h"

#include "skinner/paint/PaintSystem.h"

#include "skinner/SkinPartData.h"
#include "skinner/paint/SkinPaintDistribute.h"
#include "skinner/paint/SkinPaintParticle.h"
#include "skinner/paint/tests/PaintMeshes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

struct Spawn
{
    int32_t triangle;
    int32_t particle;
    float u, v;
    uint32_t seed;
};

class PlacementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MakeStrip(mMesh, 5);
        mDistribute.mParticleIndex = 0;
        mDistribute.mSpacing = 0.0f;
        for (auto& particle : mParticles)
            particle.AddRef();
        mInputs.mMesh = &mMesh;
        mInputs.mRandomState = &mState;
        mInputs.mParticle = [this](int32_t index) -> SkinPaintParticleDescription* {
            return index >= 0 && index < 3 ? &mParticles[index] : nullptr;
        };
        mInputs.mSpawn = [this](SkinPaintParticleDescription* p, int32_t t, float u, float v, uint32_t seed) {
            mSpawns.push_back({t, int32_t(p - mParticles), u, v, seed});
        };
    }
    std::vector<int32_t> Triangles() const
    {
        std::vector<int32_t> out;
        for (const Spawn& s : mSpawns)
            out.push_back(s.triangle);
        return out;
    }
    int32_t Run()
    {
        mSpawns.clear();
        mState = 1;
        return RunDistributePlacement(mDistribute, mInputs);
    }

    cSkinMesh mMesh;
    SkinPaintDistributeDescription mDistribute;
    SkinPaintParticleDescription mParticles[3];
    DistributePlacementInputs mInputs;
    uint32_t mState = 1;
    std::vector<Spawn> mSpawns;
};

} // namespace

TEST_F(PlacementTest, LimitsOrderAndSpacing)
{
    mDistribute.mLimit = 0;
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(mSpawns.empty());

    // Spacing 0 covers nothing: every triangle is placed, in the shuffled order where only
    // positions 0 and 1 draw a partner.
    mDistribute.mLimit = -1;
    EXPECT_EQ(Run(), 5);
    EXPECT_EQ(Triangles(), (std::vector<int32_t>{2, 3, 0, 1, 4}));
    EXPECT_FLOAT_EQ(mSpawns[0].u, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(mSpawns[0].v, 1.0f / 3.0f);

    mDistribute.mOrdered = 1;
    Run();
    EXPECT_EQ(Triangles(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    mDistribute.mLimit = 2;
    Run();
    EXPECT_EQ(Triangles(), (std::vector<int32_t>{0, 1}));

    // A spacing past the whole strip: the first placement covers every triangle.
    mDistribute.mLimit = -1;
    mDistribute.mSpacing = 10.0f;
    EXPECT_EQ(Run(), 1);
    // Centroids of triangles 0 and 1 lie sqrt(2)/3 apart: 0.5 covers the neighbour only.
    mDistribute.mSpacing = 0.5f;
    Run();
    EXPECT_EQ(Triangles(), (std::vector<int32_t>{0, 2, 4}));
}

TEST_F(PlacementTest, RegionFlagsAndTheBackTest)
{
    mDistribute.mOrdered = 1;
    mMesh.mTriangleRegions.assign(5, 0x19); // torso, back and belly; part record 0
    SkinPartRecord torso{};
    torso.mKind = kPartKindTorso;
    torso.mScale = 1.0f;
    torso.mRotation[0] = torso.mRotation[4] = torso.mRotation[8] = 1.0f;
    torso.mOrigin[2] = -1.0f;
    mInputs.mParts = &torso;
    mInputs.mPartCount = 1;
    mInputs.mContributions = [](const float*, std::vector<SkinBlobContribution>& out) { out.push_back({0u, 1.0f}); };

    mDistribute.mRegionFlags = 0;
    EXPECT_EQ(Run(), 0);
    mDistribute.mInverse = 1;
    EXPECT_EQ(Run(), 5);
    mDistribute.mInverse = 0;

    // Torso and back: the torso bit drops and the back angle decides. On triangle 0 the centroid
    // (1/3, 1/3, 0) lies (1/3, 1/3, 1) from the torso centre, up is +z: k = 1 / sqrt(11/9),
    // about 0.9045.
    mDistribute.mRegionFlags = 0x9;
    mDistribute.mLimit = 1;
    mDistribute.mBackCos = 0.90f;
    Run();
    EXPECT_EQ(Triangles(), (std::vector<int32_t>{0}));
    mDistribute.mBackCos = 0.91f;
    mDistribute.mLimit = -1;
    mMesh.mTriangleRegions.assign(1, 0x19);
    mMesh.mTriangleRegions.resize(5, 0x40); // the others excluded
    EXPECT_EQ(Run(), 0);
    // The torso alone matches whatever the angle.
    mDistribute.mRegionFlags = 0x1;
    EXPECT_EQ(Run(), 1);
}

TEST_F(PlacementTest, TheSelectionDrawPicksTheFirstCumulativeAtOrAboveIt)
{
    mDistribute.mOrdered = 1;
    mDistribute.mLimit = 1;
    // From state 1: the shuffle seed takes one step, then the draw is 0x3f2ec5e1 (about 0.6827)
    // and the particle's seed 2037131593.
    const float r = std::bit_cast<float>(0x3f2ec5e1u);
    const float below = std::bit_cast<float>(0x3f2ec5e0u);
    mDistribute.mSelection = {{1, r}, {2, 1.0f}};
    Run();
    ASSERT_EQ(mSpawns.size(), 1u);
    EXPECT_EQ(mSpawns[0].particle, 1);
    EXPECT_EQ(mSpawns[0].seed, 2037131593u);
    mDistribute.mSelection = {{1, below}, {2, 1.0f}};
    Run();
    ASSERT_EQ(mSpawns.size(), 1u);
    EXPECT_EQ(mSpawns[0].particle, 2);
    // A draw past every cumulative value spawns nothing but still places.
    mDistribute.mSelection = {{1, below}};
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(mSpawns.empty());
    // With -all each entry is tried on its own; an index without a description spawns nothing.
    mDistribute.mSelectAll = 1;
    mDistribute.mSelection = {{0, 1.0f}, {7, 1.0f}, {2, 1.0f}};
    Run();
    ASSERT_EQ(mSpawns.size(), 2u);
    EXPECT_EQ(mSpawns[0].particle, 0);
    EXPECT_EQ(mSpawns[1].particle, 2);
}

TEST(DistributeComponent, EachStartRunsOnePassAtTheNextUpdate)
{
    SetPaintSystem(nullptr);
    auto* d = new SkinPaintDistributeDescription();
    d->AddRef();
    Plexa::IComponent* component = DistributeComponentType().createInstance(d);
    ASSERT_NE(component, nullptr);
    EXPECT_FALSE(component->IsActive()) << "not started";
    component->Start(0);
    EXPECT_TRUE(component->IsActive());
    // Without a paint system the pass stops at once and the start is used up.
    component->Update(0.1f, 1.0f, nullptr);
    EXPECT_FALSE(component->IsActive());
    component->Start(0);
    component->Stop(1);
    EXPECT_FALSE(component->IsActive());
    component->Release();
    d->Release();
}

TEST_F(PlacementTest, CenterOnlyPlacesOnTheCentreLineAtTheProjectedPoint)
{
    // Shifted so that triangle 0's centroid lies at x = 0.05: its point on x = 0 is
    // (u, v) = (1/3 - 0.05, 1/3); every other centroid lies past x = 0.1.
    for (SkinVector3& p : mMesh.mPositions)
        p.x -= 1.0f / 3.0f - 0.05f;
    mDistribute.mCenterOnly = 1;
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(mSpawns.size(), 1u);
    EXPECT_EQ(mSpawns[0].triangle, 0);
    EXPECT_NEAR(mSpawns[0].u, 1.0f / 3.0f - 0.05f, 1e-5f);
    EXPECT_NEAR(mSpawns[0].v, 1.0f / 3.0f, 1e-5f);
}

// Joints: the contributions are summed per part (joint tags through the joint-to-record map)
// and the triangle matches when the second heaviest part is a limb. Centroid x of the strip's
// triangles: 1/3, 2/3, 4/3, 5/3, 7/3.
TEST_F(PlacementTest, JointsMatchWhereALimbIsTheSecondHeaviestPart)
{
    mDistribute.mOrdered = 1;
    mDistribute.mRegionFlags = 0x20;
    mMesh.mTriangleRegions.assign(5, 0x20); // part record 0
    SkinPartRecord parts[3]{};
    parts[0].mKind = kPartKindTorso;
    parts[1].mKind = kPartKindLimb;
    parts[2].mKind = kPartKindDetail;
    const std::vector<uint8_t> jointRecords{1, 1}; // both joints belong to the limb
    mInputs.mParts = parts;
    mInputs.mPartCount = 3;
    mInputs.mJointRecords = &jointRecords;
    constexpr uint32_t kJoint = 0x80000000u;
    mInputs.mContributions = [](const float* point, std::vector<SkinBlobContribution>& out) {
        switch (std::lround(point[0] * 3.0f)) { // 3 x centroid x: 1, 2, 4, 5, 7
        case 1: // torso 0.6, limb 0.4
            out = {{0u, 0.6f}, {1u, 0.4f}};
            break;
        case 2: // limb 0.6, torso 0.4: the second is the torso
            out = {{1u, 0.6f}, {0u, 0.4f}};
            break;
        case 4: // the limb alone; a joint past the map names no part
            out = {{1u, 1.0f}, {kJoint | 5u, 2.0f}};
            break;
        case 5: // the limb's two joints sum to 0.6, over the torso's 0.5: the second is the torso
            out = {{0u, 0.5f}, {kJoint | 0u, 0.3f}, {kJoint | 1u, 0.3f}};
            break;
        default: // torso 0.5, limb 0.2 + 0.2, detail 0.3: the second is the limb
            out = {{0u, 0.5f}, {2u, 0.3f}, {kJoint | 0u, 0.2f}, {kJoint | 1u, 0.2f}};
            break;
        }
    };
    Run();
    EXPECT_EQ(Triangles(), (std::vector<int32_t>{0, 4}));
    mDistribute.mInverse = 1;
    Run();
    EXPECT_EQ(Triangles(), (std::vector<int32_t>{1, 2, 3}));
}

// Body range: with n torso parts and b the torso index of the region word, a match stands
// when n x min <= b <= n x max; the test runs only when min > 0 or max < 1.
TEST_F(PlacementTest, TheBodyRangeKeepsTorsoIndicesWithinItsShareOfTheTorsoCount)
{
    mDistribute.mOrdered = 1;
    mDistribute.mRegionFlags = 0x1;
    SkinPartRecord parts[5]{};
    for (int32_t i = 0; i < 4; ++i)
        parts[i].mKind = kPartKindTorso;
    parts[4].mKind = kPartKindLimb; // n = 4
    mInputs.mParts = parts;
    mInputs.mPartCount = 5;
    mMesh.mTriangleRegions.clear();
    for (uint32_t b = 0; b < 5; ++b)
        mMesh.mTriangleRegions.push_back(0x1u | b << 8); // triangle t has b = t
    struct Case
    {
        float min, max;
        uint8_t inverse;
        std::vector<int32_t> placed;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0, {0, 1, 2, 3, 4}}, // the whole body: no range test
        {0.25f, 0.5f, 0, {1, 2}},         // 1 <= b <= 2, both ends kept
        {0.0f, 0.5f, 0, {0, 1, 2}},       // a lower maximum alone starts the test
        {0.5f, 1.0f, 0, {2, 3, 4}},       // a higher minimum alone starts it too
        {0.25f, 0.5f, 1, {0, 3, 4}},      // -inverse takes the triangles the range cut
    };
    for (const Case& c : cases) {
        mDistribute.mBodyRangeMin = c.min;
        mDistribute.mBodyRangeMax = c.max;
        mDistribute.mInverse = c.inverse;
        Run();
        EXPECT_EQ(Triangles(), c.placed) << c.min << " " << c.max << " " << int(c.inverse);
    }
}
