/*
 * Checks how parts are paired with mirror twins across the plane x = 0: making a twin with its
 * subtree, showing or hiding it, and copying an asymmetric part onto the parent's twin.
 * PartTestTree supplies the model and the mirror switch, which the tests set before the call
 * because it decides whether a twin is made and whether visibility changes reach children. Results
 * are read from parent links, the model's part list, shown states and recorded messages.
 */
#include "editor/model/placement/SymmetricTwins.h"

#include "editor/model/EditorModel.h"
#include "editor/model/placement/PlacementMessages.h"
#include "editor/model/tests/support/RecordingMessages.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "app/kernel/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

void Place(cEditorRigblock* part, float x, float y, float z)
{
    const float p[3] = {x, y, z};
    part->SetPosition(p);
}

template <class List>
bool Has(const List& list, const cEditorRigblock* part)
{
    return std::find(list.begin(), list.end(), part) != list.end();
}

TEST(SymmetricTwins, CreateTwinWithNothingToDoChangesNothing)
{
    RecordingMessages messages({kMsgEditorTwinCreated});
    // Each row trips one condition that stops twin creation: mirroring is off, the part already
    // has a twin, or the part is asymmetric.
    const struct
    {
        bool mirror;
        bool withTwin;
        bool asymmetric;
    } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
    for (const auto& c : cases)
    {
        PartTestTree tree;
        cEditorRigblock* part = tree.Make();
        tree.mModel->AddRigblock(part);
        Place(part, 1, 0, 0);
        cEditorRigblock* other = nullptr;
        if (c.withTwin)
        {
            other = tree.Make();
            // The existing twin is paired but not added to the model, so the list still holds one
            // part in this row as in the others.
            PartTestTree::Twin(part, other);
        }
        if (c.asymmetric)
            part->SetFlag(cEditorRigblock::kFlagAsymmetric, true);
        tree.Mirror(c.mirror);
        CreateTwin(part, 1);
        EXPECT_EQ(part->GetTwin(), other);
        EXPECT_EQ(tree.mModel->GetRigblocks().size(), 1u);
        EXPECT_TRUE(messages.mIds.empty());
    }
}

TEST(SymmetricTwins, ChildrenOnTheOtherSideMoveUnderTheNewTwin)
{
    RecordingMessages messages({kMsgEditorTwinCreated});
    std::vector<cEditorRigblock*> sentTwins;
    // The twin pointer is copied out here because a message is valid only while it is being
    // handled.
    messages.mReader = [&](uint32_t, Zo::Messaging::IMessageRC* message) {
        sentTwins.push_back(static_cast<cEditorTwinCreatedMessage*>(message)->mpTwin);
    };
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* same = tree.Make();
    cEditorRigblock* other = tree.Make();
    for (cEditorRigblock* p : {part, same, other})
        tree.mModel->AddRigblock(p);
    part->AddChild(same);
    part->AddChild(other);
    Place(part, 1, 0, 0);
    Place(same, 2, 0, 0);
    // This child lies across the plane from its parent at x = 1, which is what makes it change
    // parents when the twin appears.
    Place(other, -1, 0, 1);
    part->mSavedIds[0] = 7;
    tree.Mirror(true);
    // One call twins the whole subtree: the children get their twins from it as well.
    CreateTwin(part, 1);

    cEditorRigblock* twin = part->GetTwin();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetTwin(), part);
    EXPECT_EQ(twin->GetPaired(), part);
    EXPECT_EQ(twin->mPosition[0], -1.0f);
    EXPECT_EQ(twin->GetSide(), -1);
    EXPECT_EQ(part->GetSide(), 1);
    EXPECT_EQ(twin->mSavedIds[0], 7u);
    // Exactly one of the pair is the primary; which one is left open.
    EXPECT_NE(twin->IsPairedPrimary(), part->IsPairedPrimary());
    ASSERT_NE(same->GetTwin(), nullptr);
    ASSERT_NE(other->GetTwin(), nullptr);
    // The same side's child stays and its new twin hangs under the twin; the other side's child
    // moves under the twin and its own new twin takes its place under the part.
    EXPECT_EQ(same->GetParent(), part);
    EXPECT_EQ(same->GetTwin()->GetParent(), twin);
    EXPECT_EQ(other->GetParent(), twin);
    EXPECT_EQ(other->GetTwin()->GetParent(), part);
    EXPECT_EQ(other->GetTwin()->mPosition[0], 1.0f);
    EXPECT_TRUE(Has(part->GetChildren(), same));
    EXPECT_FALSE(Has(part->GetChildren(), other));
    // Three parts and one new twin for each make six.
    EXPECT_EQ(tree.mModel->GetRigblocks().size(), 6u);
    // One message is sent per new twin. The twin of the part passed in comes last, after those of
    // its children.
    ASSERT_EQ(sentTwins.size(), 3u);
    EXPECT_EQ(sentTwins.back(), twin);
    EXPECT_TRUE(Has(sentTwins, same->GetTwin()));
    EXPECT_TRUE(Has(sentTwins, other->GetTwin()));
}

// A body part (bit 7) with a part P below it and P's twin T, both with instances and shown.
class TwinVisibility : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mBody = mTree.Make({cEditorRigblock::kFlagBody});
        mPart = mTree.Make();
        mTwin = mTree.Make();
        for (cEditorRigblock* p : {mBody, mPart, mTwin})
        {
            mTree.mModel->AddRigblock(p);
            mWorld.Attach(*p);
        }
        mBody->AddChild(mPart);
        mBody->AddChild(mTwin);
        PartTestTree::Twin(mPart, mTwin);
        mTree.Mirror(true);
    }
    // May be called repeatedly: the list is created on first use and later calls only overwrite
    // the value.
    void SetShowTwinProperty(bool value)
    {
        if (!mPart->mpPropList)
        {
            mPart->mpPropList = new cPropertyList;
            mPart->mpPropList->AddRef(); // the part takes the reference
        }
        mPart->mpPropList->SetProperty(kPropertyShowTwinOnPlane, ZoVariant(value));
    }
    FakeEditorModelWorld mWorld;
    PartTestTree mTree;
    cEditorRigblock* mBody = nullptr;
    cEditorRigblock* mPart = nullptr;
    cEditorRigblock* mTwin = nullptr;
};

TEST_F(TwinVisibility, APartOnThePlaneHidesItsTwinUnlessItsPropertyKeepsIt)
{
    // The part has not been moved from x = 0, so it lies on the mirror plane, where its twin would
    // coincide with it.
    UpdateTwinVisibility(mPart, false);
    EXPECT_FALSE(mTwin->IsShown());
    EXPECT_TRUE(mPart->IsShown());
    SetShowTwinProperty(true);
    UpdateTwinVisibility(mPart, false);
    EXPECT_TRUE(mTwin->IsShown());
    // A property that is present but false acts like a missing one, and hides a twin that is
    // currently shown.
    SetShowTwinProperty(false);
    UpdateTwinVisibility(mPart, false);
    EXPECT_FALSE(mTwin->IsShown());
}

TEST_F(TwinVisibility, ARootPartShowsItsTwinOnlyOnThePlane)
{
    // The property gives the part on the plane side -1.
    mPart->SetFlag(cEditorRigblock::kFlagRoot, true);
    SetShowTwinProperty(true);
    // The twin starts hidden, so the first row passes only if the call really shows it.
    mTwin->Hide(false, false);
    // The plane has a tolerance of 0.001 with the limit included: 0.001 still counts as on it,
    // 0.0011 does not.
    const struct
    {
        float x;
        bool twinShown;
    } cases[] = {{0.001f, true}, {0.0011f, false}, {0, true}, {-0.5f, false}};
    for (const auto& c : cases)
    {
        Place(mPart, c.x, 0, 0);
        // The rows at or near x = 0 are meaningful only while the part has a side; with side 0
        // they would test another situation.
        ASSERT_NE(mPart->ComputeSide(), 0);
        UpdateTwinVisibility(mPart, false);
        EXPECT_EQ(mTwin->IsShown(), c.twinShown) << c.x;
    }
}

TEST_F(TwinVisibility, RecursionNeedsMirroringAndASymmetricPart)
{
    cEditorRigblock* child = mTree.Make();
    cEditorRigblock* childTwin = mTree.Make();
    for (cEditorRigblock* p : {child, childTwin})
    {
        mTree.mModel->AddRigblock(p);
        mWorld.Attach(*p);
    }
    mPart->AddChild(child);
    PartTestTree::Twin(child, childTwin);
    // The child also lies on the plane, so its twin is hidden as soon as the update reaches it.
    // That happens only in the last row, with mirroring on and the parent part symmetric.
    const struct
    {
        bool mirror;
        bool asymmetric;
        bool childTwinShown;
    } cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
    for (const auto& c : cases)
    {
        // Each row starts from a shown twin; otherwise a hidden state could carry over from an
        // earlier row.
        childTwin->Show(false, false);
        mTree.Mirror(c.mirror);
        // Flag numbers from 32 up live in the second word, so the bit within it is the number less
        // 32.
        mPart->mFlags[1] &= ~(1u << (cEditorRigblock::kFlagAsymmetric - 32));
        if (c.asymmetric)
            mPart->mFlags[1] |= 1u << (cEditorRigblock::kFlagAsymmetric - 32);
        UpdateTwinVisibility(mPart, false);
        EXPECT_EQ(childTwin->IsShown(), c.childTwinShown);
    }
}

} // namespace

namespace {

TEST(SymmetricTwins, AnAsymmetricPartGetsItsCopyAtTheParentTwinsEnd)
{
    FakeBlockData blocks;
    // Registers the block that the part's linked key names through its entries 0 and 2. The copy
    // is made from that block, hence its instance id 1 and group id 3 below.
    blocks.Block(1, 3);
    PartTestTree tree;
    cEditorRigblock* parent = tree.Make();
    cEditorRigblock* parentTwin = tree.Make();
    cEditorRigblock* part = tree.Make();
    for (cEditorRigblock* p : {parent, parentTwin, part})
        tree.mModel->AddRigblock(p);
    PartTestTree::Twin(parent, parentTwin);
    parent->AddChild(part);
    Place(parent, 1, 0, 0);
    Place(parentTwin, -1, 0, 0);
    Place(part, 1, 0, 1);
    parentTwin->mOffset[2] = 0.5f;
    parentTwin->mScale = 2;
    part->mFlags[1] |= 1u << (cEditorRigblock::kFlagAsymmetric - 32);
    part->mLinkedBlockKey[0] = 1;
    part->mLinkedBlockKey[2] = 3;
    part->mBaseMuscleScale = 1.5f;
    tree.Mirror(true);

    CreateMirrorOnParentTwin(part);
    // Making the copy also marks the parent and its twin as asymmetric, and that mark is what
    // stops the second call further down.
    EXPECT_TRUE(parent->HasFlag(cEditorRigblock::kFlagAsymmetric));
    EXPECT_TRUE(parentTwin->HasFlag(cEditorRigblock::kFlagAsymmetric));
    ASSERT_EQ(parentTwin->GetChildren().size(), 1u);
    cEditorRigblock* made = parentTwin->GetChildren()[0];
    EXPECT_EQ(made->mBlockInstanceId, 1u);
    EXPECT_EQ(made->mBlockGroupId, 3u);
    EXPECT_TRUE(Has(tree.mModel->GetRigblocks(), made));
    EXPECT_TRUE(made->HasFlag(cEditorRigblock::kFlagSnapped));
    EXPECT_TRUE(made->HasFlag(cEditorRigblock::kFlagAsymmetric));
    // The copy is asymmetric in its own right, not by inheritance from its parent.
    EXPECT_FALSE(made->HasFlag(cEditorRigblock::kFlagAsymmetricInherited));
    // The twin's end point: its position plus its end offset 0.5 scaled by 2.
    EXPECT_EQ(made->mPosition[0], -1.0f);
    // The twin sits at z = 0, so its end is 0 + 0.5 x 2 = 1.
    EXPECT_EQ(made->mPosition[2], 1.0f);
    EXPECT_EQ(made->GetBaseMuscleScale(), 1.5f);

    // Once the parent pair is asymmetric nothing more is made.
    cEditorRigblock* second = tree.Make();
    tree.mModel->AddRigblock(second);
    parent->AddChild(second);
    second->mFlags[1] |= 1u << (cEditorRigblock::kFlagAsymmetric - 32);
    CreateMirrorOnParentTwin(second);
    EXPECT_EQ(parentTwin->GetChildren().size(), 1u);
    // The copy came from the call under test and not from tree.Make(), so the test shuts it down
    // itself, while the tree and block data still exist.
    made->Shutdown();
}

} // namespace
