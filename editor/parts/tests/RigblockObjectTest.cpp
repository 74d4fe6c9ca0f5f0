/*
 * Exercises a rigblock as a reference-counted node in a tree: casts by type id, links between
 * parent and child, twins, paints by region, shutdown and the settling step of an update. Apart
 * from the destructor test, the parts come from a PartTestTree, which holds one reference to each,
 * so an expected count is that one plus the links made by the test. A link counts both ways: the
 * parent's list holds the child and the child holds its parent. The tests change parts through
 * their own methods and read back lists, parents, flags and counts.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

TEST(RigblockObject, CastGivesThePartForItsIdOnly)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    ICastRefCount* ref = part;
    EXPECT_EQ(ref->Cast(0xEFD66F0Bu), part);
    EXPECT_EQ(cEditorRigblock::FromRef(ref), part);
    // This id answers with the interface pointer the call was made on. An unknown id and 0 both
    // give null, so a caller has to check the result before using it.
    EXPECT_EQ(ref->Cast(0xEE3F516Eu), ref);
    EXPECT_EQ(ref->Cast(0x12345678u), nullptr);
    EXPECT_EQ(ref->Cast(0), nullptr);
    EXPECT_EQ(cEditorRigblock::FromRef(nullptr), nullptr);
}

TEST(RigblockObject, AddChildIgnoresAPresentChildAndMovesAChildOfAnotherParent)
{
    PartTestTree tree;
    cEditorRigblock* a = tree.Make();
    cEditorRigblock* b = tree.Make();
    cEditorRigblock* child = tree.Make();
    a->AddChild(child);
    // Adding the same child again must change neither the list nor the count; a duplicate entry
    // would raise the count to 3.
    a->AddChild(child);
    ASSERT_EQ(a->GetChildren().size(), 1u);
    EXPECT_EQ(child->GetRefCount(), 2); // the tree and a's list
    // No RemoveChild comes first, so AddChild itself has to undo the link to a in both directions
    // before the child belongs to b.
    b->AddChild(child);
    EXPECT_TRUE(a->GetChildren().empty());
    ASSERT_EQ(b->GetChildren().size(), 1u);
    EXPECT_EQ(child->GetParent(), b);
    EXPECT_EQ(child->GetRefCount(), 2); // the tree and b's list
    EXPECT_EQ(a->GetRefCount(), 1);     // the child no longer holds a as its parent
    EXPECT_EQ(b->GetRefCount(), 2);
}

TEST(RigblockObject, AddChildRefusesTheLoopOfItselfOrAnAncestor)
{
    PartTestTree tree;
    cEditorRigblock* top = tree.Make();
    cEditorRigblock* middle = tree.Make();
    cEditorRigblock* bottom = tree.Make();
    top->AddChild(middle);
    middle->AddChild(bottom);
    // Each of these three calls would close a loop: through the grandparent, through the parent
    // and on the part itself. In a loop, a walk up the parents would never meet a part without
    // one.
    bottom->AddChild(top);
    bottom->AddChild(middle);
    bottom->AddChild(bottom);
    EXPECT_TRUE(bottom->GetChildren().empty());
    // A refused call must also leave the existing links as they were, so top stays without a
    // parent and the chain below it is unchanged.
    EXPECT_EQ(top->GetParent(), nullptr);
    EXPECT_EQ(middle->GetParent(), top);
    EXPECT_EQ(bottom->GetParent(), middle);
    EXPECT_EQ(cEditorRigblock::GetTopAncestor(bottom), top);
}

TEST(RigblockObject, RemovingTheMiddleOfThreeKeepsTheOthersInOrderWithOneReferenceEach)
{
    PartTestTree tree;
    cEditorRigblock* parent = tree.Make();
    cEditorRigblock* first = tree.Make();
    cEditorRigblock* middle = tree.Make();
    cEditorRigblock* last = tree.Make();
    parent->AddChild(first);
    parent->AddChild(middle);
    parent->AddChild(last);
    // Taking out the entry at index 1 moves last from index 2 to 1. The counts below show that
    // this shift neither drops nor doubles a reference.
    parent->RemoveChild(middle);
    ASSERT_EQ(parent->GetChildren().size(), 2u);
    EXPECT_EQ(parent->GetChildren()[0], first);
    EXPECT_EQ(parent->GetChildren()[1], last);
    // The tree's own reference plus the one of the parent's list.
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(last->GetRefCount(), 2);
    EXPECT_EQ(middle->GetRefCount(), 1);
    EXPECT_EQ(middle->GetParent(), nullptr);
    EXPECT_EQ(parent->GetRefCount(), 3); // the tree and two children
}

TEST(RigblockObject, RemovingASegmentChildMarksBothChanged)
{
    PartTestTree tree;
    cEditorRigblock* parent = tree.Make();
    cEditorRigblock* segment = tree.Make({cEditorRigblock::kFlagSegment});
    parent->AddChild(segment);
    EXPECT_TRUE(parent->HasFlag(cEditorRigblock::kFlagChanged));
    // Adding the segment has already set the flag on the parent. Without clearing it here, the
    // check after the removal would pass even if RemoveChild did nothing.
    parent->SetFlag(cEditorRigblock::kFlagChanged, false);
    parent->RemoveChild(segment);
    EXPECT_TRUE(parent->HasFlag(cEditorRigblock::kFlagChanged));
    EXPECT_TRUE(segment->HasFlag(cEditorRigblock::kFlagChanged));
}

TEST(RigblockObject, AdoptChildrenMovesAllThree)
{
    PartTestTree tree;
    cEditorRigblock* from = tree.Make();
    cEditorRigblock* to = tree.Make();
    cEditorRigblock* kids[3] = {tree.Make(), tree.Make(), tree.Make()};
    for (cEditorRigblock* kid : kids)
        from->AddChild(kid);
    // The source list shrinks while its children move, so a loop that steps an index over it would
    // skip the second child. Three children make such a skip visible, and their order has to
    // survive too.
    to->AdoptChildren(from, false);
    EXPECT_TRUE(from->GetChildren().empty());
    ASSERT_EQ(to->GetChildren().size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(to->GetChildren()[i], kids[i]);
        EXPECT_EQ(kids[i]->GetParent(), to);
        EXPECT_EQ(kids[i]->GetRefCount(), 2);
    }
    // A null source is accepted and leaves the three children in place.
    to->AdoptChildren(nullptr, true);
    EXPECT_EQ(to->GetChildren().size(), 3u);
}

TEST(RigblockObject, AddChildMirroredLinksTheTwinsWhileMirroring)
{
    PartTestTree tree;
    tree.Mirror(true);
    cEditorRigblock* parent = tree.Make();
    cEditorRigblock* parentTwin = tree.Make();
    cEditorRigblock* child = tree.Make();
    cEditorRigblock* childTwin = tree.Make();
    PartTestTree::Twin(parent, parentTwin);
    PartTestTree::Twin(child, childTwin);
    // One call has to make two links, child under parent and childTwin under parentTwin, and the
    // mirrored removal has to undo both.
    parent->AddChildMirrored(child);
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(childTwin->GetParent(), parentTwin);
    parent->RemoveChildMirrored(child);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(childTwin->GetParent(), nullptr);
}

TEST(RigblockObject, PaintOfAnUnsetRegionIsAbsentAndDefaultsToWhite)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    RigblockPaint out;
    // The 77 is a marker: it tells a failed GetPaint that leaves the output alone from one that
    // resets it.
    out.mPaintId = 77;
    EXPECT_FALSE(part->GetPaint(out, 3));
    EXPECT_EQ(out.mPaintId, 77u); // untouched
    const RigblockPaint fallback = part->GetPaintOrDefault(3);
    EXPECT_EQ(fallback.mPaintId, 0u);
    EXPECT_EQ(fallback.mColor1[0], 1.0f);
    EXPECT_EQ(fallback.mColor2[2], 1.0f);

    RigblockPaint red;
    red.mPaintId = 9;
    red.mColor1[1] = 0;
    // The regions are set in the order 5, 2, 5. The list stays sorted by region with one entry for
    // each, so it ends as 2, 5, and region 5 carries the later paint id 10.
    part->SetPaint(red, 5);
    part->SetPaint(red, 2);
    red.mPaintId = 10;
    part->SetPaint(red, 5); // replaces
    ASSERT_EQ(part->GetPaints().size(), 2u);
    EXPECT_EQ(part->GetPaints()[0].first, 2);
    EXPECT_EQ(part->GetPaints()[1].first, 5);
    ASSERT_TRUE(part->GetPaint(out, 5));
    EXPECT_EQ(out.mPaintId, 10u);
    // Source and target are the same list here, so the copy must not empty the target before it
    // reads the source.
    part->CopyPaintsFrom(part);
    EXPECT_EQ(part->GetPaints().size(), 2u);
}

// Records the count the part has while it is being deleted.
class CountingRigblock final : public cEditorRigblock
{
public:
    explicit CountingRigblock(int32_t& seen) : mSeen(seen) {}
    // Runs before the base destructor, while the count can still be read. The value goes into a
    // variable of the test, because the part is gone when the test looks at it.
    ~CountingRigblock() override { mSeen = GetRefCount(); }

private:
    int32_t& mSeen;
};

TEST(RigblockObject, TheCountIsOneInsideTheDeletingDestructor)
{
    // No count can be -5, so the value shows that the first Release, from 2 to 1, has not run the
    // destructor.
    int32_t seen = -5;
    auto* part = new CountingRigblock(seen);
    EXPECT_EQ(part->AddRef(), 1);
    EXPECT_EQ(part->AddRef(), 2);
    EXPECT_EQ(part->Release(), 1);
    EXPECT_EQ(seen, -5);
    // The last Release returns 0, yet the destructor sees 1. With the count held at one during
    // deletion, a matching AddRef and Release made by the teardown goes to 2 and back to 1, and
    // does not start a second deletion.
    EXPECT_EQ(part->Release(), 0);
    EXPECT_EQ(seen, 1);
}

TEST(RigblockObject, ShutdownLetsGoOfLinksInstanceAndWorld)
{
    // Declared before the tree and so destroyed after it, which keeps the world alive for as long
    // as the parts may refer to it.
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* parent = tree.Make();
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* child = tree.Make({cEditorRigblock::kFlagSnapped});
    cEditorRigblock* twin = tree.Make();
    parent->AddChild(part);
    part->AddChild(child);
    PartTestTree::Twin(part, twin);
    EditorInstance* instance = world.Attach(*part);
    // A registration other than 0 gives Shutdown something to hand back: the world has to receive
    // 42, and the field has to end at 0.
    part->mWorldRegistration = 42;
    EXPECT_EQ(world.mRefCount, 1);

    part->Shutdown();
    EXPECT_EQ(part->GetModel(), nullptr);
    EXPECT_TRUE(part->HasFlag(cEditorRigblock::kFlagHidden));
    EXPECT_EQ(part->mpModelInstance, nullptr);
    EXPECT_EQ(part->mpModelWorld, nullptr);
    EXPECT_EQ(world.mRefCount, 0);
    EXPECT_EQ(instance->mUseCount, 0);
    ASSERT_EQ(world.mRemoved.size(), 1u);
    EXPECT_EQ(world.mRemoved[0], instance);
    ASSERT_EQ(world.mUnregistered.size(), 1u);
    EXPECT_EQ(world.mUnregistered[0], 42u);
    EXPECT_EQ(part->mWorldRegistration, 0u);
    EXPECT_TRUE(part->GetChildren().empty());
    // The child was made with this flag set, so losing its parent through the shutdown has to
    // clear it.
    EXPECT_FALSE(child->HasFlag(cEditorRigblock::kFlagSnapped));
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_TRUE(parent->GetChildren().empty());
    EXPECT_EQ(part->GetTwin(), nullptr);
    EXPECT_EQ(twin->GetTwin(), nullptr);
    EXPECT_EQ(part->GetRefCount(), 1); // only the tree's reference is left
}

TEST(RigblockObject, UpdateStopsSettlingUnderAnOwnSkinParentAndKeepsItWithoutOne)
{
    PartTestTree tree;
    cEditorRigblock* parent = tree.Make({cEditorRigblock::kFlagOwnSkin});
    cEditorRigblock* child = tree.Make();
    cEditorRigblock* loose = tree.Make();
    parent->AddChild(child);
    // Both parts start out settling and get the same update. They differ in the parent with its
    // own skin, so that alone decides that child stops and loose goes on.
    child->mbSettling = 1;
    loose->mbSettling = 1;
    child->Update(16);
    loose->Update(16);
    EXPECT_EQ(child->mbSettling, 0);
    EXPECT_EQ(loose->mbSettling, 1);
    EXPECT_EQ(loose->mbNeedsUpdate, 0);
}

} // namespace
