// The limb chain the drag tool drives, over real part trees.

#include "editor/mode/EditorChainAdapter.h"

#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kChainBit = cEditorRigblock::kFlagChainMember;

void Place(cEditorRigblock* part, float x, float y, float z)
{
    const float p[3] = {x, y, z};
    part->SetPosition(p);
}

void ExpectPoint(const float p[3], float x, float y, float z)
{
    EXPECT_NEAR(p[0], x, 1e-5f);
    EXPECT_NEAR(p[1], y, 1e-5f);
    EXPECT_NEAR(p[2], z, 1e-5f);
}

// A limb of three parts: root (0,0,1), knee (1,0,1), foot (2,0,0) with the joint bit.
struct Limb : ::testing::Test
{
    void SetUp() override
    {
        root = tree.Make({11});
        knee = tree.Make({kChainBit});
        foot = tree.Make({kChainBit, 45});
        root->AddChild(knee);
        knee->AddChild(foot);
        Place(root, 0, 0, 1);
        Place(knee, 1, 0, 1);
        Place(foot, 2, 0, 0);
        chain = cEditorChainAdapter::Make(root, false);
        ASSERT_NE(chain, nullptr);
    }
    void TearDown() override
    {
        if (chain)
            chain->Destroy();
    }
    PartTestTree tree;
    cEditorRigblock* root = nullptr;
    cEditorRigblock* knee = nullptr;
    cEditorRigblock* foot = nullptr;
    IRigblockChain* chain = nullptr;
};

TEST(EditorChainAdapter, NoPartMakesNoChain) { EXPECT_EQ(cEditorChainAdapter::Make(nullptr, true), nullptr); }

TEST_F(Limb, TheQueriesAnswerFromTheChain)
{
    EXPECT_EQ(chain->GetRootPart(), root);
    EXPECT_EQ(chain->GetParts(), (std::vector<cEditorRigblock*>{root, knee, foot}));
    ASSERT_NE(chain->GetNode(foot), nullptr);
    EXPECT_EQ(chain->GetNode(foot)->mpPart, foot);
    EXPECT_EQ(chain->GetNode(nullptr), nullptr);
    EXPECT_EQ(chain->GetJointCount(), 1);
    // The calls the chain has no counterpart for answer nothing.
    EXPECT_EQ(chain->GetAnchorPart(), nullptr);
    EXPECT_TRUE(chain->ListSideLinks().empty());
}

TEST_F(Limb, TargetsMoveAndShiftThroughTheTree)
{
    cEditorChainNode* top = chain->GetNode(root);
    // The root carried to (0,0,2): the others keep their offsets from it.
    const float to[3] = {0, 0, 2};
    chain->SetNodeTarget(top, to);
    ExpectPoint(top->mTarget, 0, 0, 2);
    ExpectPoint(chain->GetNode(knee)->mTarget, 1, 0, 2);
    ExpectPoint(chain->GetNode(foot)->mTarget, 2, 0, 1);
    // A shift moves the descendants only.
    const float by[3] = {0, 0.5f, 0};
    chain->ShiftTargets(top, by);
    ExpectPoint(top->mTarget, 0, 0, 2);
    ExpectPoint(chain->GetNode(knee)->mTarget, 1, 0.5f, 2);
    ExpectPoint(chain->GetNode(foot)->mTarget, 2, 0.5f, 1);
    // Back onto the parts.
    chain->ResetTargets(false);
    ExpectPoint(top->mTarget, 0, 0, 1);
    ExpectPoint(chain->GetNode(knee)->mTarget, 1, 0, 1);
    ExpectPoint(chain->GetNode(foot)->mTarget, 2, 0, 0);
}

TEST_F(Limb, RestFollowsTheMovedPart)
{
    // The knee moved by (0,1,0): its rest and the foot's shift with it, the root's stays.
    Place(knee, 1, 1, 1);
    chain->RebaseRest(knee);
    ExpectPoint(chain->GetNode(root)->mRest, 0, 0, 1);
    ExpectPoint(chain->GetNode(knee)->mRest, 1, 1, 1);
    ExpectPoint(chain->GetNode(foot)->mRest, 2, 1, 0);
    // Targets carried from the root follow the rest layout.
    chain->PropagateTarget(chain->GetNode(root));
    ExpectPoint(chain->GetNode(knee)->mTarget, 1, 1, 1);
    ExpectPoint(chain->GetNode(foot)->mTarget, 2, 1, 0);
    // A new rest pose takes every part where it stands.
    Place(foot, 3, 0, 0);
    chain->SetRestPose(root);
    ExpectPoint(chain->GetNode(foot)->mRest, 3, 0, 0);
    ExpectPoint(chain->GetNode(foot)->mTarget, 3, 0, 0);
}

TEST_F(Limb, ARealignCarriesTheRestOntoTheMovedRoot)
{
    // The root part rose by 1: the targets and the rest follow it, the other parts stay.
    Place(root, 0, 0, 2);
    chain->ResetTargets(true);
    const struct
    {
        cEditorRigblock* part;
        float x, y, z;
    } cases[] = {{root, 0, 0, 2}, {knee, 1, 0, 2}, {foot, 2, 0, 1}};
    for (const auto& c : cases)
    {
        ExpectPoint(chain->GetNode(c.part)->mTarget, c.x, c.y, c.z);
        ExpectPoint(chain->GetNode(c.part)->mRest, c.x, c.y, c.z);
    }
    ExpectPoint(knee->mPosition, 1, 0, 1);
}

TEST_F(Limb, MirroredCopyNegatesX)
{
    cEditorChainNode* from = chain->GetNode(knee);
    cEditorChainNode* onto = chain->GetNode(foot);
    from->mTarget[0] = 1, from->mTarget[1] = 2, from->mTarget[2] = 3;
    from->mRestOffset[0] = -4, from->mRestOffset[1] = 5, from->mRestOffset[2] = 6;
    chain->CopyMirrored(from, onto);
    ExpectPoint(onto->mTarget, -1, 2, 3);
    ExpectPoint(onto->mRestOffset, 4, 5, 6);
}

TEST_F(Limb, TheRootStandsAsHighAsItsLowestNodeHangs)
{
    // The foot hangs 1 below the root (1 - 0); the knee is level with it.
    EXPECT_FLOAT_EQ(chain->GetLowestAllowedHeight(), 1.0f);
    // With every node at or above the root nothing limits the root but the floor itself.
    Place(knee, 1, 0, 1.5f);
    Place(foot, 2, 0, 3);
    chain->SetRestPose(root);
    EXPECT_FLOAT_EQ(chain->GetLowestAllowedHeight(), 0.0f);
    // The knee the lowest: 1 - 0.25.
    Place(knee, 1, 0, 0.25f);
    chain->SetRestPose(root);
    EXPECT_FLOAT_EQ(chain->GetLowestAllowedHeight(), 0.75f);
}

// A spike pinned to the knee's surface, outside the chain.
struct PinnedLimb : Limb
{
    void SetUp() override
    {
        Limb::SetUp();
        // The knee is shown in a world, so that its surface has a place.
        world.AddRef();
        knee->mpModelWorld = &world;
        world.AddRef();
        knee->mpModelInstance = world.CreateInstance(1, 1, 2);
        Place(knee, 1, 0, 1);
        spike = tree.Make({});
        knee->AddChild(spike);
        Place(spike, 1, 0, 1.2f);
        // The knee's triangle 0.2 above its centre, in its own frame; the spike sits on its
        // first corner.
        tracker.mCorners = {0, 0, 0.2f, 0.1f, 0, 0.2f, 0, 0.1f, 0.2f};
        tracker.AddRef();
        spike->AttachToSurfacePoint(&tracker, 1, 0, 0);
        chain->Destroy();
        chain = cEditorChainAdapter::Make(root, false);
        ASSERT_NE(chain, nullptr);
        ASSERT_EQ(chain->GetNode(spike), nullptr);
    }
    void TearDown() override
    {
        // The knee's instance goes back to the world before the world goes.
        knee->Shutdown();
        Limb::TearDown();
    }
    FakeEditorModelWorld world;
    FakeTriangleTracker tracker;
    cEditorRigblock* spike = nullptr;
};

TEST_F(PinnedLimb, APinnedChildGoesBackToItsPointOnTheMovedPart)
{
    // The knee raised by 1 alone: the spike is left behind until the refit.
    Place(knee, 1, 0, 2);
    Place(spike, 1, 0, 1.2f);
    chain->UpdateAttachments();
    ExpectPoint(spike->mPosition, 1, 0, 2.2f);
}

TEST_F(PinnedLimb, APartOutOfMirroringKeepsItsChildrenWhereTheyAre)
{
    for (int flag : {cEditorRigblock::kFlagAsymmetric, cEditorRigblock::kFlagAsymmetricInherited})
    {
        knee->SetFlag(cEditorRigblock::kFlagAsymmetric, false);
        knee->SetFlag(cEditorRigblock::kFlagAsymmetricInherited, false);
        knee->SetFlag(flag, true);
        Place(knee, 1, 0, 2);
        Place(spike, 1, 0, 1.2f);
        chain->UpdateAttachments();
        ExpectPoint(spike->mPosition, 1, 0, 1.2f);
    }
}

} // namespace
