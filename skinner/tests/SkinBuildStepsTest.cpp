/*
 * Drives the steps that turn a list of body parts into a skin: part records, joints and bones,
 * bone owners, vertex weights and texture charts, and also the editor skin's adaptive rebuild. A
 * Creature fixture owns fake parts and build services, and its Build runs the first two steps, on
 * which the later ones rest. Parts are known by their place in the list, so the order in which a
 * test adds them fixes the joint and bone numbers it expects. Building new records discards what
 * the later steps had made, so these have to run again after it.
 */
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinSurface.h"
#include "skinner/tests/support/FakeSkinParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Skinner;
using SkinTest::FakeBuildServices;
using SkinTest::FakeRigblock;

namespace {

constexpr uint32_t kTorsoBit = 7, kLimbBit = 11, kHiddenBit = 10;

// Kept at namespace scope because the local Build struct below cannot reach a local variable of
// its test, nor can the clock lambda, which captures nothing.
double gClockMs = 0.0; // the rebuild's millisecond clock in tests

// The parts sit behind unique_ptr so that references returned by Add stay valid while the vector
// grows. The destructor body releases the skin before the members are destroyed, so the services
// and parts it was given outlive this reference.
template <class TSkin>
struct Creature
{
    std::vector<std::unique_ptr<FakeRigblock>> parts;
    FakeBuildServices services;
    TSkin* skin = new TSkin();

    Creature()
    {
        skin->AddRef();
        skin->SetBuildServices(&services);
    }
    ~Creature() { skin->Release(); }

    FakeRigblock& Add()
    {
        parts.push_back(std::make_unique<FakeRigblock>());
        return *parts.back();
    }
    // The pointers are borrowed and come in the order of the Add calls; a part's index here is its
    // record index.
    std::vector<ISkinRigblock*> List()
    {
        std::vector<ISkinRigblock*> list;
        for (auto& p : parts)
            list.push_back(p.get());
        return list;
    }
    bool Build()
    {
        const auto list = List();
        // The joint graph is made from the records, so it is skipped when they fail.
        return skin->BuildPartRecords(list.data(), int32_t(list.size()), nullptr) && skin->BuildJointGraph();
    }
};

void ExpectJoint(const SkinJoint& j, float x, float y, float z)
{
    EXPECT_NEAR(j.mPosition[0], x, 1e-6f);
    EXPECT_NEAR(j.mPosition[1], y, 1e-6f);
    EXPECT_NEAR(j.mPosition[2], z, 1e-6f);
}

// The order counts: a bone from joint 0 to joint 1 does not match (1, 0).
bool SameBone(const SkinBone& b, int32_t first, int32_t second)
{
    return b.mFirst == first && b.mSecond == second;
}

} // namespace

TEST(SkinBuildStepsTest, OneTorsoPartIsOneBoneOfTwoJointsAtItsPosition)
{
    Creature<cCreatureSkin> c;
    c.Add().Flag(kTorsoBit).At(1, 2, 3);
    ASSERT_TRUE(c.Build());
    ASSERT_EQ(c.skin->mJoints.size(), 2u);
    ASSERT_EQ(c.skin->mBones.size(), 1u);
    EXPECT_TRUE(SameBone(c.skin->mBones[0], 0, 1));
    // With no neighbour to lie halfway to, both ends fall on the part itself and the bone has
    // length zero.
    ExpectJoint(c.skin->mJoints[0], 1, 2, 3);
    ExpectJoint(c.skin->mJoints[1], 1, 2, 3);
    EXPECT_EQ(c.skin->mJoints[0].mBones.size(), 1u);
    ASSERT_EQ(c.skin->mBoneTransforms.size(), 1u);
    EXPECT_FLOAT_EQ(c.skin->mBoneTransforms[0].mPosition[2], 3.0f);
    // The mask leaves the other flag bits open; both of these have to be set.
    EXPECT_EQ(c.skin->mBoneTransforms[0].mFlags & (Transform::kFlagRotation | Transform::kFlagPosition),
              Transform::kFlagRotation | Transform::kFlagPosition);
}

TEST(SkinBuildStepsTest, TorsoJointsLieHalfwayAndLimbsCloseTheirChains)
{
    Creature<cCreatureSkin> c;
    FakeRigblock& t0 = c.Add().Flag(kTorsoBit).At(0, 0, 0);
    FakeRigblock& t1 = c.Add().Flag(kTorsoBit).Under(t0).At(0, 1, 0);
    c.Add().Flag(kTorsoBit).Under(t1).At(0, 3, 0);
    // A limb hanging from the middle torso part, pointing down 0.5 along its rotation's row 1.
    FakeRigblock& limb = c.Add().Flag(kLimbBit).Under(t1).At(1, 1, 0);
    limb.mFacts.mEndOffset[1] = 0.5f;
    ASSERT_TRUE(c.Build());
    // Three torso parts give four joints, the inner ones at the midpoints: (0 + 1) / 2 = 0.5 and
    // (1 + 3) / 2 = 2. The limb adds two more.
    const auto& j = c.skin->mJoints;
    ASSERT_EQ(j.size(), 6u);
    ExpectJoint(j[0], 0, 0, 0);
    ExpectJoint(j[1], 0, 0.5f, 0);
    ExpectJoint(j[2], 0, 2, 0);
    ExpectJoint(j[3], 0, 3, 0);
    ExpectJoint(j[4], 1, 1, 0);        // the limb's own first joint
    ExpectJoint(j[5], 1, 0.5f, 0);     // its far end: position - length * row 1
    const auto& b = c.skin->mBones;
    ASSERT_EQ(b.size(), 5u);
    EXPECT_TRUE(SameBone(b[0], 0, 1));
    EXPECT_TRUE(SameBone(b[1], 1, 2));
    EXPECT_TRUE(SameBone(b[2], 2, 3));
    EXPECT_TRUE(SameBone(b[3], 4, 5));
    // The torso part has index 1 of 3, and 1 is not below 3 / 2 = 1 in whole numbers, so the limb
    // hangs from the second joint of bone 1.
    EXPECT_TRUE(SameBone(b[4], 2, 4)); // the chain bone from its parent's second joint
    EXPECT_FLOAT_EQ(c.skin->mBoneTransforms[4].mPosition[1], 1.0f); // the parent's transform
    // Joint 2 meets bones 1, 2 and the chain bone.
    std::vector<int32_t> incident(j[2].mBones.begin(), j[2].mBones.end());
    EXPECT_EQ(incident, (std::vector<int32_t>{1, 2, 4}));
}

TEST(SkinBuildStepsTest, PartsHangFromTheFirstOrSecondJointOfTheirTorsoBone)
{
    Creature<cCreatureSkin> c;
    FakeRigblock* prev = nullptr;
    // The four torso parts take joints 0 to 4 and bones 0 to 3, bone i running from joint i to i +
    // 1. The first part hung below therefore gets joint 5 and bone 4.
    for (int i = 0; i < 4; ++i)
    {
        FakeRigblock& t = c.Add().Flag(kTorsoBit).At(0, float(i), 0);
        if (prev)
            t.Under(*prev);
        prev = &t;
    }
    c.Add().Under(*c.parts[1]); // 1 < 4 / 2: the first joint of bone 1
    c.Add().Under(*c.parts[2]); // 2 >= 2: the second joint of bone 2
    c.Add();                    // no parent: joint 0
    ASSERT_TRUE(c.Build());
    const auto& b = c.skin->mBones;
    ASSERT_EQ(b.size(), 7u);
    // Bone 1 runs from joint 1 to 2 and bone 2 from joint 2 to 3, so the first joint of one is 1
    // and the second joint of the other is 3.
    EXPECT_TRUE(SameBone(b[4], 1, 5));
    EXPECT_TRUE(SameBone(b[5], 3, 6));
    EXPECT_TRUE(SameBone(b[6], 0, 8)); // opens a chain of its own: joints 7, 8
}

TEST(SkinBuildStepsTest, WithoutATorsoEveryChainStartsAtItsOwnJoint)
{
    Creature<cCreatureSkin> c;
    FakeRigblock& a = c.Add().Flag(kLimbBit);
    c.Add().Flag(kLimbBit);
    c.Add().Flag(kLimbBit).Under(a);
    FakeRigblock& foot = c.Add().Under(a);
    (void)foot;
    ASSERT_TRUE(c.Build());
    const auto& b = c.skin->mBones;
    ASSERT_EQ(b.size(), 4u);
    // A limb without a parent brings two joints and the bone between them. A part under a limb
    // adds one joint and continues from the limb's far end, here joint 1, so no extra chain bone
    // is needed.
    EXPECT_TRUE(SameBone(b[0], 0, 1));
    EXPECT_TRUE(SameBone(b[1], 2, 3));
    EXPECT_TRUE(SameBone(b[2], 1, 4));
    EXPECT_TRUE(SameBone(b[3], 1, 5));
}

TEST(SkinBuildStepsTest, BoneOwnersSkipDetailParts)
{
    Creature<cCreatureSkin> c;
    FakeRigblock& torso = c.Add().Flag(kTorsoBit);
    FakeRigblock& attached = c.Add().Under(torso);
    FakeRigblock& d1 = c.Add().Under(attached);
    d1.mFacts.mLoadValue = 2;
    c.Add().Under(d1).mFacts.mLoadValue = 2;
    // Equals the load value of the last two parts, which makes them details; it is set before
    // Build because the records store the kind.
    c.services.mLeading = 2;
    ASSERT_TRUE(c.Build());
    ASSERT_EQ(c.skin->mPartData->mRecords[3].mKind, kPartKindDetail);
    std::vector<int32_t> owners;
    c.skin->BuildBoneOwners(owners);
    // A detail's bone is credited to the nearest ancestor that is not a detail: part 3 goes past
    // part 2, itself a detail, to part 1.
    EXPECT_EQ(owners, (std::vector<int32_t>{0, 1, 1, 1}));
}

TEST(SkinBuildStepsTest, RebuildAdaptsTheResolution)
{
    // Stands in for the real skin build: it notes the resolution it was asked for and moves the
    // clock by a chosen time, so no test depends on how fast the machine is.
    struct Build : ISkinResolutionBuild
    {
        void BuildSkin(cOVEditorSkinPart&, float resolution) override
        {
            resolutions.push_back(resolution);
            gClockMs += took;
        }
        std::vector<float> resolutions;
        double took = 0.0;
    };
    Build build;
    Creature<cOVEditorSkinPart> c;
    c.Add().Flag(kTorsoBit);
    c.skin->SetResolutionBuild(&build);
    c.skin->SetMillisecondClock([] { return gClockMs; });
    EXPECT_FLOAT_EQ(c.skin->mCurrentResolution, 0.028f);
    build.took = 25.0;
    c.skin->Rebuild(c.List(), false);
    // A build of 25 ms raises the value for the next build.
    EXPECT_NEAR(c.skin->mCurrentResolution, 0.0302f, 1e-7f);
    EXPECT_FALSE(c.skin->mFinalBuild);
    EXPECT_EQ(c.skin->mOrderedParts.size(), 1u);
    build.took = 10.0;
    c.skin->Rebuild(c.List(), false);
    // A build of 10 ms goes 0.4 of the way back to 0.028: 0.0302 - 0.0022 * 0.4 = 0.02932.
    EXPECT_NEAR(c.skin->mCurrentResolution, 0.0302f + (0.028f - 0.0302f) * 0.4f, 1e-7f);
    // 17 ms lies between the two cases and leaves the value alone.
    build.took = 17.0;
    const float held = c.skin->mCurrentResolution;
    c.skin->Rebuild(c.List(), false);
    EXPECT_FLOAT_EQ(c.skin->mCurrentResolution, held);
    // Final: forced, or idle for 0.2 s.
    c.skin->Rebuild(c.List(), true);
    EXPECT_TRUE(c.skin->mFinalBuild);
    c.skin->mIdle = true;
    c.skin->mIdleSeconds = 0.2;
    c.skin->Rebuild(c.List(), false);
    EXPECT_TRUE(c.skin->mFinalBuild);
    // A build runs with the value left by the one before it, so the first change shows in the
    // second entry. Final builds use 0.028 whatever the adapted value is.
    EXPECT_EQ(build.resolutions, (std::vector<float>{0.028f, 0.0302f, held, 0.028f, 0.028f}));
}

TEST(SkinBuildStepsTest, PartChartsAreSquaresOfTheBoxDiagonal)
{
    Creature<cCreatureSkin> c;
    // The services translate the capability id into the mouth code, which is what gives the second
    // part its factor of 2.2.
    c.services.mCapabilityValues[0xB00F0FECu] = kMouthCapabilityCode;
    FakeRigblock& torso = c.Add().Flag(kTorsoBit);
    c.Add().Under(torso).mFacts.mCapabilities = {{0xB00F0FECu, 1}};
    c.Add().Under(torso).Flag(kHiddenBit);
    auto* mesh = new cSkinMesh();
    c.skin->SetSkinMesh(mesh);
    ASSERT_TRUE(c.Build());
    // Set after Build, since building the records resets the rectangles; the hidden part must keep
    // these values.
    c.skin->mPartRects[2] = SkinChartRect{0.1f, 0.2f, 0.3f, 0.4f};
    ASSERT_TRUE(c.skin->BuildTextureCharts());
    // Two charts (the hidden record has none): sides d * 0.4 + 0.08 and 2.2 * d * 0.4 + 0.08
    // with d = |(0.2, 0.2, 0.2)|, each padded by 0.006 on both sides before scaling.
    ASSERT_EQ(mesh->mCharts.size(), 2u);
    const float d = std::sqrt(0.12f);
    const float plain = d * 0.4f + 0.08f + 0.012f, mouth = 2.2f * d * 0.4f + 0.08f + 0.012f;
    const auto& r = c.skin->mPartRects;
    const float w0 = r[0].mUMax - r[0].mUMin, w1 = r[1].mUMax - r[1].mUMin;
    // The common atlas scale cancels in the ratio: d is about 0.3464, so the sides are 0.2306 and
    // 0.3968 and the ratio is about 1.721.
    EXPECT_NEAR(w1 / w0, mouth / plain, 1e-5f);
    EXPECT_NEAR(r[1].mVMax - r[1].mVMin, w1, 1e-6f);
    EXPECT_NEAR(std::max({r[0].mUMax, r[0].mVMax, r[1].mUMax, r[1].mVMax}), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(r[2].mUMin, 0.1f);
    EXPECT_FLOAT_EQ(r[2].mVMax, 0.4f);
}

TEST(SkinBuildStepsTest, StepsRunInOrderOnARealSurfaceAndMesh)
{
    Creature<cCreatureSkin> c;
    c.Add().Flag(kTorsoBit).At(0.5f, 0.5f, 0.5f);
    c.Add().Under(*c.parts[0]).At(0.5f, 0.5f, 1.0f);
    ASSERT_TRUE(c.Build());
    ASSERT_EQ(c.skin->mBones.size(), 2u);
    // A unit cube skin around the two bones; blobs of both bones and of joint 0.
    auto* mesh = new cSkinMesh();
    // The bits of i are the coordinates, x lowest: i = 5 is (1, 0, 1).
    for (int i = 0; i < 8; ++i)
        mesh->mPositions.push_back(SkinVector3{float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    mesh->mNormals = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const uint32_t quads[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    // A quad becomes the triangles (0, 1, 2) and (0, 2, 3), whose corners share the face's normal
    // f. That makes 12 triangles and 36 corners.
    for (uint32_t f = 0; f < 6; ++f)
        for (uint32_t k : {0, 1, 2, 0, 2, 3})
        {
            mesh->mCornerPosition.push_back(quads[f][k]);
            mesh->mCornerNormal.push_back(f);
        }
    auto* surface = new cSkinSurface(0.01f);
    const float a[3] = {0.5f, 0.5f, 0.5f}, b[3] = {0.5f, 0.5f, 1.0f};
    surface->AddBlob(a, 1.0f, 1.2f, 0x80000000u);
    surface->AddBlob(b, 1.0f, 1.2f, 1u);
    ASSERT_TRUE(surface->BuildCells(0.1f));
    c.skin->SetSkinMesh(mesh);
    c.skin->SetSkinSurface(surface);
    ASSERT_TRUE(c.skin->BuildSkinWeights());
    ASSERT_EQ(c.skin->mVertexWeights.size(), 8u);
    for (const SkinVertexWeights& w : c.skin->mVertexWeights)
        EXPECT_NEAR(w.mWeights[0] + w.mWeights[1] + w.mWeights[2] + w.mWeights[3], 1.0f, 1e-5f);
    ASSERT_TRUE(c.skin->BuildTextureCharts());
    EXPECT_EQ(mesh->mCharts.size(), 8u); // two part charts, then six faces
    for (const cSkinChart* chart : mesh->mCharts)
    {
        EXPECT_GE(chart->mUMin, -1e-6f);
        EXPECT_LE(chart->mVMax, 1.0f + 1e-6f);
    }
    // Six faces of four vertices each; the two part charts have no triangles and add none.
    EXPECT_EQ(mesh->mChartVertexTotal, 24);
    cSkinMesh* clone = CloneSkinMesh(*mesh);
    EXPECT_EQ(clone->GetRefCount(), 1);
    EXPECT_EQ(clone->mCharts.size(), 8u);
    // The clone has charts of its own, so releasing it leaves the mesh's charts usable.
    EXPECT_NE(clone->mCharts[0], mesh->mCharts[0]);
    clone->Release();
    EXPECT_EQ(c.skin->mPartRects[0].mUMin, mesh->mCharts[0]->mUMin);

    // New records empty the skeleton and the weights and reset the rectangles.
    const auto list = c.List();
    // The same two parts again: a rebuild clears the old results even when nothing has changed.
    ASSERT_TRUE(c.skin->BuildPartRecords(list.data(), 2, nullptr));
    EXPECT_TRUE(c.skin->mJoints.empty());
    EXPECT_TRUE(c.skin->mBones.empty());
    EXPECT_TRUE(c.skin->mBoneTransforms.empty());
    EXPECT_TRUE(c.skin->mVertexWeights.empty());
    for (const SkinChartRect& r : c.skin->mPartRects)
    {
        EXPECT_EQ(r.mUMin, 0.0f);
        EXPECT_EQ(r.mVMin, 0.0f);
        EXPECT_EQ(r.mUMax, 1.0f);
        EXPECT_EQ(r.mVMax, 1.0f);
    }
    // Without records the steps refuse.
    EXPECT_FALSE(c.skin->BuildPartRecords(list.data(), 0, nullptr));
    // The failed call above left no records, so the dependent steps return false as well.
    EXPECT_FALSE(c.skin->BuildJointGraph());
    EXPECT_FALSE(c.skin->BuildSkinWeights());
}
