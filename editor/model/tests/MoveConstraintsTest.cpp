/*
 * Checks how a part's proposed position and orientation are adjusted while it is moved: by its
 * parent and flag bits in ConstrainMove, and by snapping to the mirror plane at x = 0.
 * ConstrainMove and SnapToCentrePlane change the caller's values in place and return whether they
 * applied. Snapping needs mirroring to be on. It also updates the part's on-plane flag and plays
 * an effect when that flag changes, which the CentreSnap fixture records through a fake effects
 * manager.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/placement/OrientationFrames.h"
#include "editor/model/tests/support/FakeEffectsManager.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Row 0 is (cos, sin, 0), since vectors are rows multiplied from the left. The elements not
// written keep the identity values of a new Matrix3, among them m[8] = 1.
Matrix3 AboutZ(float angle)
{
    Matrix3 m;
    m.m[0] = std::cos(angle);
    m.m[1] = std::sin(angle);
    m.m[3] = -std::sin(angle);
    m.m[4] = std::cos(angle);
    return m;
}

void ExpectSame(const Matrix3& a, const Matrix3& b)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-6f) << i;
}

TEST(MoveConstraints, WithoutMirroringTheCentredArgumentDoesNothing)
{
    for (const bool mirror : {false, true})
    {
        PartTestTree tree;
        tree.Mirror(mirror);
        cEditorRigblock* parent = tree.Make();
        cEditorRigblock* part = tree.Make({0});
        parent->AddChild(part);
        part->mSide = 1;
        part->SetTransform(AboutZ(0.5f));
        float p[3] = {1, 0, 0};
        Matrix3 m = AboutZ(0.7f);
        const float r[3] = {0, 0, 0};
        // The fourth argument asks for the centred orientation. With mirroring on, the 0.7 turn is
        // replaced by the symmetric base built from it; otherwise m is left alone and the call
        // returns false.
        const bool changed = part->ConstrainMove(p, m, r, true, false);
        EXPECT_EQ(changed, mirror);
        Matrix3 symmetric;
        Placement::SymmetricBaseOrientation(symmetric, part, AboutZ(0.7f));
        ExpectSame(m, mirror ? symmetric : AboutZ(0.7f));
    }
}

TEST(MoveConstraints, APartWithoutBit0KeepsItsOwnBaseUnderAParent)
{
    PartTestTree tree;
    cEditorRigblock* parent = tree.Make();
    cEditorRigblock* part = tree.Make({17});
    parent->AddChild(part);
    part->SetTransform(AboutZ(0.3f));
    float p[3] = {0, 0, 0};
    Matrix3 m = AboutZ(1.2f);
    const float r[3] = {0, 0, 0};
    EXPECT_TRUE(part->ConstrainMove(p, m, r, false, false));
    ExpectSame(m, part->mBaseOrientation);
    // Without a parent nothing applies.
    cEditorRigblock* free = tree.Make();
    Matrix3 n = AboutZ(1.2f);
    EXPECT_FALSE(free->ConstrainMove(p, n, r, false, false));
    ExpectSame(n, AboutZ(1.2f));
}

TEST(MoveConstraints, UprightFallsBackWhenRow1PointsStraightUp)
{
    PartTestTree tree;
    cEditorRigblock* parent = tree.Make();
    cEditorRigblock* part = tree.Make({0, 17});
    parent->AddChild(part);
    part->mSide = 1;
    float p[3] = {0, 0, 0};
    Matrix3 m;
    // Row 0 stays X, so m is still a proper rotation, a quarter turn about X. Row 1 has no
    // horizontal part left to keep, which forces the frame to be built from row 0.
    m.m[4] = 0;
    m.m[5] = 1; // row 1 = Z
    m.m[7] = -1;
    m.m[8] = 0;
    const float r[3] = {0, 0, 0};
    EXPECT_TRUE(part->ConstrainMove(p, m, r, false, false));
    // Row 0 kept, row 1 = row 0 x Z = (0, -1, 0), row 2 = Z.
    Matrix3 expected;
    expected.m[4] = -1;
    ExpectSame(m, expected);
}

class CentreSnap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPlayer = new cEditorEffectPlayer;
        mPlayer->AddRef();
        SetEditorEffectPlayer(mPlayer);
        mTree.Mirror(true);
        mParent = mTree.Make();
        mPart = mTree.Make();
        mParent->AddChild(mPart);
        mPart->mPickRadius = 0.1f; // centre tolerance 0.1 x the factor
    }
    // The player is unregistered before the test gives up its reference. The tree is destroyed
    // after this, with no player registered.
    void TearDown() override
    {
        SetEditorEffectPlayer(nullptr);
        mPlayer->Release();
    }
    FakeEffectsManager mEffects;
    cEditorEffectPlayer* mPlayer = nullptr;
    PartTestTree mTree;
    cEditorRigblock* mParent = nullptr;
    cEditorRigblock* mPart = nullptr;
};

TEST_F(CentreSnap, TheTightFactorSnapsWithoutTheOrientationUnderAnUncentredParent)
{
    const float p[3] = {0.01f, 1, 2};
    float out[3];
    // Starts at 7 so that the 0 below is known to have been written. 0 means the orientation is
    // not to be made symmetric; under a centred parent it becomes 1.
    uint8_t allowed = 7;
    EXPECT_TRUE(mPart->TestCentreSnap(p, out, allowed, 1, false));
    EXPECT_EQ(allowed, 0);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2], 2.0f);
    const float wide[3] = {0.05f, 1, 2}; // within the tolerance, not the tight factor
    EXPECT_FALSE(mPart->TestCentreSnap(wide, out, allowed, 1, false));
    mParent->SetFlag(cEditorRigblock::kFlagOnPlane, true);
    EXPECT_TRUE(mPart->TestCentreSnap(wide, out, allowed, 1, false));
    EXPECT_EQ(allowed, 1);
    // Back to an uncentred parent, so the snap below takes the position but not the orientation. A
    // turn about Z by 0.01 mirrors to -0.01, so making it symmetric would change it.
    mParent->SetFlag(cEditorRigblock::kFlagOnPlane, false);

    float position[3] = {0.01f, 1, 2};
    Matrix3 base;
    Matrix3 user = AboutZ(0.01f);
    EXPECT_TRUE(mPart->SnapToCentrePlane(position, base, user, true, 1, false, true));
    EXPECT_EQ(position[0], 0.0f);
    ExpectSame(user, AboutZ(0.01f)); // restored, not made symmetric
    EXPECT_TRUE(mPart->HasFlag(cEditorRigblock::kFlagOnPlane));
    // The TestCentreSnap calls above play nothing, so the single effect belongs to
    // SnapToCentrePlane.
    ASSERT_EQ(mEffects.mMade.size(), 1u);
    EXPECT_EQ(mEffects.mMade[0]->mId, cEditorRigblock::kEffectCentreSnap);
}

TEST_F(CentreSnap, AnAlreadyCentredPartSnapsAgainQuietly)
{
    // The effects mark a change of this bit, so a part that has it already snaps without one.
    mPart->SetFlag(cEditorRigblock::kFlagOnPlane, true);
    float position[3] = {0.01f, 0, 0};
    Matrix3 base;
    Matrix3 user;
    EXPECT_TRUE(mPart->SnapToCentrePlane(position, base, user, false, 1, false, true));
    EXPECT_TRUE(mPart->HasFlag(cEditorRigblock::kFlagOnPlane));
    EXPECT_TRUE(mEffects.mMade.empty());
    // Leaving the plane clears the bit and plays the unsnap effect.
    float away[3] = {1, 0, 0};
    EXPECT_FALSE(mPart->SnapToCentrePlane(away, base, user, false, 1, false, true));
    EXPECT_FALSE(mPart->HasFlag(cEditorRigblock::kFlagOnPlane));
    ASSERT_EQ(mEffects.mMade.size(), 1u);
    EXPECT_EQ(mEffects.mMade[0]->mId, cEditorRigblock::kEffectCentreUnsnap);
    // Without mirroring nothing snaps.
    mTree.Mirror(false);
    float near[3] = {0.01f, 0, 0};
    EXPECT_FALSE(mPart->SnapToCentrePlane(near, base, user, false, 1, false, true));
}

TEST_F(CentreSnap, SnapAndMoveMovesThePartOntoThePlane)
{
    const float at[3] = {0.01f, 1, 1};
    mPart->SetPosition(at);
    EXPECT_TRUE(mPart->SnapToCentrePlaneAndMove(false, 1, false));
    EXPECT_EQ(mPart->mPosition[0], 0.0f);
    EXPECT_EQ(mPart->mPosition[1], 1.0f);
}

} // namespace
