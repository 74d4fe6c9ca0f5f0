/*
 * Seats a part on its parent's surface through a scripted world ray and checks the results. SetUp
 * gives the world one triangle and an answer lambda; the tests steer it with mHits and read back
 * what it saw through mVisibleDuringCast. From there control goes through SnapToParentSurface
 * directly, through Update while a part is settling, or through ReseatAttachedRigblocks for a
 * whole model.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/model/placement/ModelPartOperations.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

// A parent whose instance the world's ray meets on triangle 3 at (0.5, 0.5, 0) when the ray
// passes over it.
class SurfaceSeating : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mParent = mTree.Make();
        mWorld.Attach(*mParent);
        mWorld.PlaceTriangle(3, {0, 0, 0, 2, 0, 0, 0, 2, 0});
        mPart = mTree.Make();
        mParent->AddChild(mPart);
        // A ray starting below z = 0 misses even while mHits is true. The visible flag is sampled
        // before that decision, so a missed cast records it too.
        mWorld.mRayAnswer = [this](const float* start, const float*, const EditorRayQuery&, EditorRayHit& hit) {
            mVisibleDuringCast = (mParent->mpModelInstance->mFlags & EditorInstance::kFlagVisible) != 0;
            if (!mHits || start[2] < 0)
                return false;
            hit.mpInstance = mParent->mpModelInstance;
            hit.mpOwnerObject = mParent;
            hit.mPoint[0] = 0.5f;
            hit.mPoint[1] = 0.5f;
            hit.mSecondIndex = 3;
            return true;
        };
    }
    FakeEditorModelWorld mWorld;
    PartTestTree mTree;
    cEditorRigblock* mParent = nullptr;
    cEditorRigblock* mPart = nullptr;
    bool mHits = true;
    bool mVisibleDuringCast = false;
};

TEST_F(SurfaceSeating, APartSnapsOntoItsParentsSurface)
{
    // The parent starts hidden so that the test can tell a flag raised for the cast and then
    // restored from one that was on all along.
    mParent->mpModelInstance->mFlags &= ~EditorInstance::kFlagVisible;
    const float down[3] = {0, 0, -1};
    const float point[3] = {0.5f, 0.5f, 0.2f};
    mPart->mPosition[2] = 1;
    ASSERT_TRUE(mPart->SnapToParentSurface(down, point));
    EXPECT_TRUE(mVisibleDuringCast);
    EXPECT_EQ(mParent->mpModelInstance->mFlags & EditorInstance::kFlagVisible, 0u); // put back
    ASSERT_NE(mPart->GetAttachmentTracker(), nullptr);
    const float* weights = mPart->GetAttachmentWeights();
    // The triangle is (0,0,0), (2,0,0), (0,2,0), so the hit (0.5, 0.5, 0) has weights 0.5, 0.25,
    // 0.25 on its corners.
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    EXPECT_FLOAT_EQ(weights[1], 0.25f);
    float attach[3];
    mPart->GetAttachPoint(true, attach);
    // The attach point keeps the 0.2 height of the point passed in, not the hit's 0 or the part's
    // own 1.
    EXPECT_FLOAT_EQ(attach[2], 0.2f);

    mHits = false;
    EXPECT_FALSE(mPart->SnapToParentSurface(down, point));
    mParent->SetFlag(cEditorRigblock::kFlagOwnSkin, true);
    mHits = true;
    EXPECT_FALSE(mPart->SnapToParentSurface(down, point));
}

TEST_F(SurfaceSeating, SettlingGivesUpAfterFiveMisses)
{
    mHits = false;
    mPart->mbSettling = 1;
    mPart->mPosition[0] = 1; // away from the parent: its direction is -x
    for (int frame = 0; frame < 5; ++frame)
        mPart->Update(16);
    // Five missed frames are counted but leave the part settling; the flag is checked as cleared
    // only after two further updates.
    EXPECT_EQ(mPart->mSettleFrames, 5);
    EXPECT_FLOAT_EQ(mPart->mTriangleDirection[0], -1);
    EXPECT_EQ(mPart->mbSettling, 1);
    mPart->Update(16);
    mPart->Update(16);
    EXPECT_EQ(mPart->mbSettling, 0);

    // With a hit available, a single update is enough to end settling.
    mHits = true;
    mPart->mbSettling = 1;
    mPart->mSettleFrames = 0;
    mPart->SetAttachDirection(0, 0, -1, false);
    mPart->Update(16);
    EXPECT_EQ(mPart->mbSettling, 0);
}

TEST_F(SurfaceSeating, ReseatingReportsWhetherEveryPartSucceeded)
{
    for (cEditorRigblock* p : {mParent, mPart})
        mTree.mModel->AddRigblock(p);
    mPart->SetAttachDirection(0, 0, -1, false);
    EXPECT_TRUE(ReseatAttachedRigblocks(mTree.mModel));
    mHits = false;
    EXPECT_FALSE(ReseatAttachedRigblocks(mTree.mModel));
    // The ray still misses here, so the result turns true only because the one failing part is now
    // skipped.
    mPart->SetFlag(cEditorRigblock::kFlagChainMember, true); // no longer reseated
    EXPECT_TRUE(ReseatAttachedRigblocks(mTree.mModel));
    EXPECT_TRUE(ReseatAttachedRigblocks(nullptr));
    mTree.mModel->ClearRigblocks();
}

} // namespace
