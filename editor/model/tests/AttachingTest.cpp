/*
 * Tests how parts are docked to a parent's end, detached, set aside for another part and removed
 * when invalid. The Docking fixture supplies a parent with a known end point, and its tests call
 * the attaching functions and then look at parents, flags, visibility and positions. Messages are
 * caught by a recorder that is created before the call under test, so their number and order can
 * be checked too. The InvalidParts tests build their own small trees, because they need other
 * flags, twins and boxes.
 */
#include "editor/model/placement/Attaching.h"

#include "editor/model/EditorModel.h"
#include "editor/model/placement/PlacementMessages.h"
#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/tests/support/FakeEffectsManager.h"
#include "editor/model/tests/support/RecordingMessages.h"
#include "editor/model/tests/support/RecordingUIAnimator.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "graphics/core/maths/Matrix.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void Place(cEditorRigblock* part, float x, float y, float z)
{
    const float p[3] = {x, y, z};
    part->SetPosition(p);
}

// A segment parent at the origin whose end point is (0, 2, 0), every part with an instance.
class Docking : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The width sets the reach used by the end part test: 0.067 x 10 = 0.67.
        mTree.mModel->SetBoundsWidth(10);
        mParent = Make({});
        mParent->mpOffsetInstance = &mEnd;
        mEnd.mTransform.mPosition[1] = 2;
    }
    void TearDown() override
    {
        // The end instance belongs to the fixture and not to the parts, so each part pointing at
        // it lets go before the tree is destroyed.
        for (cEditorRigblock* part : mTree.mParts)
            if (part->mpOffsetInstance == &mEnd)
                part->mpOffsetInstance = nullptr;
    }
    // Gives the part an instance before adding it to the model, so that no part in these tests
    // lacks one.
    cEditorRigblock* Make(std::initializer_list<int> bits)
    {
        cEditorRigblock* part = mTree.Make(bits);
        mWorld.Attach(*part);
        mTree.mModel->AddRigblock(part);
        return part;
    }

    // The world and the end instance are declared before the tree, so they are destroyed after the
    // parts that use them.
    FakeEditorModelWorld mWorld;
    EditorInstance mEnd;
    PartTestTree mTree;
    cEditorRigblock* mParent = nullptr;
};

// Follows one place through a full round: a docked part gives way to a new one and returns when
// that one is detached. The docked part is hidden and not removed, which is what lets Detach bring
// it back.
TEST_F(Docking, AnAttachedPartHidesTheDockedOneUntilItLeaves)
{
    RecordingMessages messages({kMsgEditorPartAttached, kMsgEditorPartDetached});
    float price = -1;
    cEditorRigblock* sentPart = nullptr;
    cEditorRigblock* sentParent = nullptr;
    messages.mReader = [&](uint32_t id, Zo::Messaging::IMessageRC* message) {
        // Must come before the cast, as the detach message also arrives here and is not an
        // attached message.
        if (id != kMsgEditorPartAttached)
            return;
        const auto* attached = static_cast<const cEditorPartAttachedMessage*>(message);
        price = attached->mHiddenPrice;
        sentPart = attached->mpPart;
        sentParent = attached->mpParent;
    };
    // The snapped flag is what marks this part as docked at the parent's end.
    cEditorRigblock* docked = Make({cEditorRigblock::kFlagSnapped});
    cEditorRigblock* dockedChild = Make({});
    cEditorRigblock* dockedTwin = Make({});
    mParent->AddChild(docked);
    docked->AddChild(dockedChild);
    PartTestTree::Twin(docked, dockedTwin);
    docked->mBlockInts[0] = 30;     // the twin pair counts once
    dockedChild->mBlockInts[0] = 5;
    cEditorRigblock* part = Make({});
    // Away from the end point, so that y = 2 after the call proves the part was moved there.
    Place(part, 3, 3, 3);

    AttachTo(part, mParent);
    EXPECT_EQ(part->GetParent(), mParent);
    EXPECT_TRUE(part->HasFlag(cEditorRigblock::kFlagSnapped));
    EXPECT_EQ(part->mPosition[1], 2.0f);
    EXPECT_FALSE(docked->IsShown());
    EXPECT_FALSE(dockedTwin->IsShown());
    EXPECT_FALSE(dockedChild->IsShown());
    ASSERT_EQ(messages.mIds.size(), 1u);
    // The hidden price covers the docked part and what hangs below it: 30 + 5 = 35.
    EXPECT_EQ(price, 35.0f);
    EXPECT_EQ(sentPart, part);
    EXPECT_EQ(sentParent, mParent);

    // The return value is the part that takes the place again, here the one hidden by AttachTo.
    EXPECT_EQ(Detach(part, nullptr), docked);
    EXPECT_EQ(part->GetParent(), nullptr);
    EXPECT_FALSE(part->HasFlag(cEditorRigblock::kFlagSnapped));
    EXPECT_TRUE(docked->IsShown());
    EXPECT_TRUE(dockedChild->IsShown());
    ASSERT_EQ(messages.mIds.size(), 2u);
    EXPECT_EQ(messages.mIds[1], kMsgEditorPartDetached);
}

TEST_F(Docking, DetachingWithoutReplacementStillReports)
{
    RecordingMessages messages({kMsgEditorPartDetached});
    cEditorRigblock* part = Make({cEditorRigblock::kFlagSnapped});
    mParent->AddChild(part);
    // The count is the same before and after: detaching only unlinks the part, which stays in the
    // model, and nothing is made in its place.
    const size_t before = mTree.mModel->GetRigblocks().size();
    EXPECT_EQ(Detach(part, nullptr), nullptr);
    EXPECT_EQ(mTree.mModel->GetRigblocks().size(), before);
    EXPECT_TRUE(mParent->GetChildren().empty());
    ASSERT_EQ(messages.mIds.size(), 1u);
    // A part without a parent: nothing, no message.
    EXPECT_EQ(Detach(part, nullptr), nullptr);
    EXPECT_EQ(messages.mIds.size(), 1u);
}

TEST_F(Docking, TheDefaultEndPartComesOnlyToABareEnd)
{
    FakeBlockData blocks;
    // The default end part can be made only if block data exists under its key.
    blocks.Block(kDefaultEndPartInstance, kDefaultEndPartGroup);
    // The end is at y = 2. A loose child at 2.5 is 0.5 away, within 0.67, and the part is still
    // made; at 2.7 it is 0.7 away and none is made. A snapped child at 2.5 occupies the end, so
    // none is made either.
    const struct
    {
        bool docked;
        float childY; // 0: no child; the reach is 0.067 x 10 = 0.67 from the end
        bool made;
    } cases[] = {{false, 0, true}, {false, 2.5f, true}, {false, 2.7f, false}, {true, 2.5f, false}};
    for (const auto& c : cases)
    {
        cEditorRigblock* child = nullptr;
        if (c.childY != 0)
        {
            child = Make(c.docked ? std::initializer_list<int>{cEditorRigblock::kFlagSnapped} : std::initializer_list<int>{});
            mParent->AddChild(child);
            Place(child, 0, c.childY, 0);
        }
        EnsureEndPart(mParent);
        cEditorRigblock* made = nullptr;
        for (cEditorRigblock* k : mParent->GetChildren())
            if (k->mBlockInstanceId == kDefaultEndPartInstance)
                made = k;
        EXPECT_EQ(made != nullptr, c.made) << c.childY;
        if (made)
        {
            EXPECT_EQ(made->mBlockGroupId, kDefaultEndPartGroup);
            EXPECT_TRUE(made->HasFlag(cEditorRigblock::kFlagSnapped));
            EXPECT_EQ(made->mPosition[1], 2.0f);
            // Takes the new part away, as the removal below does for the child, so that the next
            // row starts with a bare end.
            made->Shutdown();
        }
        if (child)
            mParent->RemoveChild(child);
    }
}

TEST_F(Docking, TakingThePlaceOfASetAsidePartOnlyMovesAndReparents)
{
    cEditorRigblock* source = Make({});
    mParent->AddChild(source);
    Place(source, 1, 2, 3);
    // Flag 42 lies in the second 32-bit word, at bit 42 - 32 = 10. Setting it by hand makes the
    // source look set aside already.
    source->mFlags[1] |= 1u << (42 - 32);
    cEditorRigblock* part = Make({});
    float at[3];
    Matrix3 base;
    EXPECT_TRUE(TakePlaceOf(part, source, at, base));
    EXPECT_EQ(at[0], 1.0f);
    EXPECT_EQ(at[2], 3.0f);
    EXPECT_EQ(part->GetParent(), mParent);
    // Still shown and not shifted: a source that carries the flag is not set aside a second time,
    // though the part still takes its position and parent.
    EXPECT_TRUE(source->IsShown());
    EXPECT_EQ(source->mAsideOffset[0], 0.0f);
}

// Two calls make the round: the first names a source and sets it aside, the second passes null to
// leave the place.
TEST_F(Docking, ASourceSetAsideComesBackWhenThePlaceIsLeft)
{
    RecordingMessages messages({kMsgEditorPartDetached});
    RecordingUIAnimator animator;
    FakeEffectsManager effects;
    auto* player = new cEditorEffectPlayer;
    player->AddRef();
    SetEditorEffectPlayer(player);
    // Runs on every way out, including the fatal assertion below, so the global player does not
    // outlive this test. The global is cleared before the test's reference goes.
    const Zo::Test::tOnScopeEnd restorePlayer{[&] {
        SetEditorEffectPlayer(nullptr);
        player->Release();
    }};
    cEditorRigblock* source = Make({});
    cEditorRigblock* below = Make({});
    mParent->AddChild(source);
    source->AddChild(below);
    cEditorRigblock* part = Make({});
    float at[3];
    Matrix3 base;
    EXPECT_TRUE(TakePlaceOf(part, source, at, base));
    ASSERT_EQ(effects.mMade.size(), 1u);
    EXPECT_EQ(effects.mMade[0]->mId, 0x03F1BF58u);
    // Instances without a box give both parts the 0.01 cube: the source moves 1.3 x (-0.01 -
    // 0.01) along its x, and its child with it.
    for (cEditorRigblock* aside : {source, below})
    {
        EXPECT_TRUE(aside->HasFlag(42));
        EXPECT_FALSE(aside->IsShown());
        EXPECT_FLOAT_EQ(aside->mAsideOffset[0], -0.026f);
        EXPECT_EQ(aside->mAsideOffset[1], 0.0f);
    }
    // False because there is no place to take; the part leaves the old one, which sends the single
    // detach message, and the source and its child lose flag and offset.
    EXPECT_FALSE(TakePlaceOf(part, nullptr, at, base));
    for (cEditorRigblock* back : {source, below})
    {
        EXPECT_FALSE(back->HasFlag(42));
        EXPECT_TRUE(back->IsShown());
        EXPECT_EQ(back->mAsideOffset[0], 0.0f);
    }
    EXPECT_EQ(messages.mIds.size(), 1u);
    // Nothing is left to restore, so a second restore reports false.
    EXPECT_FALSE(RestoreSetAside(source));
}

// Both halves of a twin pair are invalid and both cost 40. Each is reported, but only the first
// counts, so the total is 40 and not 80.
TEST(InvalidParts, ASymmetricPairIsRefundedOnce)
{
    RecordingMessages messages({kMsgEditorPartRemoved, kMsgEditorPartsRemoved});
    std::vector<bool> counted;
    float total = -1;
    // Starts at 9 so that the zeros expected later must have come from the message. With all
    // weights 0 the centre has to come out as 0 and not as a division by zero.
    float centre[3] = {9, 9, 9};
    messages.mReader = [&](uint32_t id, Zo::Messaging::IMessageRC* message) {
        // The recorder listens for two ids only, so anything else here is the closing message with
        // the total.
        if (id == kMsgEditorPartRemoved)
            counted.push_back(static_cast<const cEditorPartRemovedMessage*>(message)->mbCounted);
        else
        {
            const auto* removed = static_cast<const cEditorPartsRemovedMessage*>(message);
            total = removed->mTotalPrice;
            std::memcpy(centre, removed->mCentre, sizeof centre);
        }
    };
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* left = tree.Make({cEditorRigblock::kFlagHidden});
    cEditorRigblock* right = tree.Make({cEditorRigblock::kFlagHidden});
    cEditorRigblock* kept = tree.Make();
    for (cEditorRigblock* p : {left, right, kept})
    {
        tree.mModel->AddRigblock(p);
        // Flat boxes: the weights are 0.
        EditorInstance* instance = world.Attach(*p);
        for (int i = 0; i < 6; ++i)
            instance->mBox[i] = 0;
    }
    PartTestTree::Twin(left, right);
    left->mBlockInts[0] = 40;
    right->mBlockInts[0] = 40;
    tree.Mirror(true);
    RemoveInvalidParts(tree.mModel);
    // Mirror editing was on before the call and must be on after it; the next test checks that it
    // stays off when it was off.
    EXPECT_EQ(tree.mModel->GetMirrorEdits(), 1);
    ASSERT_EQ(counted.size(), 2u);
    EXPECT_TRUE(counted[0]);
    EXPECT_FALSE(counted[1]);
    EXPECT_EQ(total, 40.0f);
    for (float c : centre)
        EXPECT_EQ(c, 0.0f);
    ASSERT_EQ(tree.mModel->GetRigblocks().size(), 1u);
    EXPECT_EQ(tree.mModel->GetRigblocks()[0], kept);
}

// Only one half of the pair is invalid. The child must survive the removal by moving to the other
// half, so three parts become two.
TEST(InvalidParts, APartOnThePlaneHandsItsChildrenToItsStayingTwin)
{
    RecordingMessages messages({kMsgEditorPartRemoved, kMsgEditorPartsRemoved});
    PartTestTree tree;
    cEditorRigblock* gone = tree.Make({cEditorRigblock::kFlagHidden});
    cEditorRigblock* twin = tree.Make({cEditorRigblock::kFlagOwnSkin});
    cEditorRigblock* child = tree.Make();
    for (cEditorRigblock* p : {gone, twin, child})
        tree.mModel->AddRigblock(p);
    PartTestTree::Twin(gone, twin);
    gone->AddChild(child);
    // Side 0 puts the removed part on the plane, the case in which its children pass to the twin.
    gone->SetSide(0);
    RemoveInvalidParts(tree.mModel);
    EXPECT_EQ(child->GetParent(), twin);
    EXPECT_EQ(tree.mModel->GetRigblocks().size(), 2u);
    EXPECT_EQ(tree.mModel->GetMirrorEdits(), 0);
    // The twin stays, so the removed part was not refunded and no total is sent.
    ASSERT_EQ(messages.mIds.size(), 1u);
    EXPECT_EQ(messages.mIds[0], kMsgEditorPartRemoved);
}

} // namespace
