/*
 * Checks the functions that gather parts from a tree, a list or a model, and the subtree price
 * that adds up the parts below a root. Tree walks list a part before its descendants and take
 * children in the order they were added, so the AddChild calls fix the expected lists. A
 * cRigblockList holds a reference to its parts, while tRigblockPointers holds bare pointers that
 * are good only as long as something else keeps the parts alive. CollectPartsByFlags searches a
 * model, so its parts are added with AddRigblock first.
 */
#include "editor/parts/RigblockCollections.h"

#include "editor/model/EditorCallbackTable.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

TEST(RigblockCollections, APartAlreadyListedIsNeitherAppendedNorEnteredAgain)
{
    PartTestTree tree;
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* a = tree.Make();
    cEditorRigblock* b = tree.Make();
    cEditorRigblock* shared = tree.Make();
    cEditorRigblock* below = tree.Make();
    root->AddChild(a);
    root->AddChild(b);
    b->AddChild(shared);
    shared->AddChild(below);
    cRigblockList list;
    // The list doubles as the record of visited parts. Since shared is already in it, the walk
    // turns back there and does not reach below.
    list.Append(shared); // reached before, through another parent
    CollectDescendants(root, list);
    ASSERT_EQ(list.Size(), 3);
    EXPECT_EQ(list[0], shared);
    EXPECT_EQ(list[1], a);
    EXPECT_EQ(list[2], b);
    EXPECT_FALSE(list.Contains(below));

    // With an empty list nothing stops the walk, so the same tree now gives all four descendants.
    cRigblockList fresh;
    CollectDescendants(root, fresh);
    ASSERT_EQ(fresh.Size(), 4); // pre-order: a, b, shared, below
    EXPECT_EQ(fresh[2], shared);
    EXPECT_EQ(fresh[3], below);
    EXPECT_EQ(below->GetRefCount(), 3); // the fixture's, the parent's and the list's
}

TEST(RigblockCollections, Flag11ChildrenAreListedButNotEntered)
{
    PartTestTree tree;
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* segment = tree.Make({cEditorRigblock::kFlagSegment});
    cEditorRigblock* hidden = tree.Make();
    cEditorRigblock* plain = tree.Make();
    cEditorRigblock* deep = tree.Make();
    root->AddChild(segment);
    // The segment itself is listed but hides what hangs under it, whereas plain is entered and
    // yields deep.
    segment->AddChild(hidden);
    root->AddChild(plain);
    plain->AddChild(deep);
    cRigblockList list;
    CollectDescendantsStopAtFlag11(root, list);
    ASSERT_EQ(list.Size(), 3);
    EXPECT_EQ(list[0], segment);
    EXPECT_EQ(list[1], plain);
    EXPECT_EQ(list[2], deep);
}

TEST(RigblockCollections, VisibleSkinSegmentsReportAChangeOnTheStartingPartAlone)
{
    PartTestTree tree;
    // Has neither the own-skin nor the segment flag, so it is not listed, yet the walk passes
    // through it and its changed flag counts.
    cEditorRigblock* start = tree.Make({cEditorRigblock::kFlagChanged});
    cEditorRigblock* limb = tree.Make({cEditorRigblock::kFlagOwnSkin, cEditorRigblock::kFlagSegment});
    cEditorRigblock* tip = tree.Make({cEditorRigblock::kFlagOwnSkin, cEditorRigblock::kFlagSegment});
    cEditorRigblock* unseen = tree.Make({cEditorRigblock::kFlagOwnSkin, cEditorRigblock::kFlagSegment});
    cEditorRigblock* other = tree.Make({cEditorRigblock::kFlagSegment});
    start->AddChild(limb);
    limb->AddChild(tip);
    start->AddChild(unseen);
    start->AddChild(other);
    // Left out although it has both flags, because it is not shown. The part called other is shown
    // but lacks the own-skin flag.
    unseen->mbShown = 0;
    tRigblockPointers list;
    EXPECT_TRUE(CollectVisibleFlag10And11Parts(start, list));
    EXPECT_EQ(list, (tRigblockPointers{limb, tip}));

    for (cEditorRigblock* p : {start, limb, tip, unseen, other})
        p->SetFlag(cEditorRigblock::kFlagChanged, false);
    list.clear();
    EXPECT_FALSE(CollectVisibleFlag10And11Parts(start, list));
    // A change on a listed part is reported just like one on the start, even two levels down.
    tip->SetFlag(cEditorRigblock::kFlagChanged, true);
    list.clear();
    EXPECT_TRUE(CollectVisibleFlag10And11Parts(start, list));
}

TEST(RigblockCollections, AsymmetricChildren)
{
    PartTestTree tree;
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* plain = tree.Make();
    // Either asymmetry flag qualifies a part: the inherited one here, the direct one on deepOdd.
    cEditorRigblock* odd = tree.Make({cEditorRigblock::kFlagAsymmetricInherited});
    cEditorRigblock* deepOdd = tree.Make({cEditorRigblock::kFlagAsymmetric});
    root->AddChild(plain);
    root->AddChild(odd);
    plain->AddChild(deepOdd);
    cRigblockList flat;
    // The shallow search looks at direct children only and so misses deepOdd.
    EXPECT_TRUE(CollectAsymmetricChildren(root, flat, false));
    EXPECT_EQ(flat.Size(), 1);
    cRigblockList deep;
    EXPECT_TRUE(CollectAsymmetricChildren(root, deep, true));
    ASSERT_EQ(deep.Size(), 2);
    // The walk goes down through plain before it reaches odd, so the deeper part comes first.
    EXPECT_EQ(deep[0], deepOdd);
    EXPECT_EQ(deep[1], odd);
    cRigblockList none;
    // The result says whether a part was found. The root is not examined itself, so an asymmetric
    // root without children gives false, as does a null root.
    EXPECT_FALSE(CollectAsymmetricChildren(odd, none, true));
    EXPECT_FALSE(CollectAsymmetricChildren(nullptr, none, true));
}

// Into a plain list: the same parts in the same order, appended after what the list holds, and
// no reference taken.
TEST(RigblockCollections, AsymmetricChildrenIntoAPlainList)
{
    PartTestTree tree;
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* plain = tree.Make();
    cEditorRigblock* odd = tree.Make({cEditorRigblock::kFlagAsymmetricInherited});
    cEditorRigblock* deepOdd = tree.Make({cEditorRigblock::kFlagAsymmetric});
    root->AddChild(plain);
    root->AddChild(odd);
    plain->AddChild(deepOdd);
    // Taken before the call because the tree and the parent already hold references; only the
    // difference matters.
    const int32_t refs = odd->GetRefCount();
    // Starts with an entry to show that the search appends instead of clearing.
    tRigblockPointers flat{root};
    EXPECT_TRUE(CollectAsymmetricChildren(root, flat, false));
    EXPECT_EQ(flat, (tRigblockPointers{root, odd}));
    EXPECT_EQ(odd->GetRefCount(), refs);
    tRigblockPointers deep;
    EXPECT_TRUE(CollectAsymmetricChildren(root, deep, true));
    EXPECT_EQ(deep, (tRigblockPointers{deepOdd, odd}));
    tRigblockPointers none;
    EXPECT_FALSE(CollectAsymmetricChildren(odd, none, true));
    EXPECT_FALSE(CollectAsymmetricChildren(nullptr, none, true));
    EXPECT_TRUE(none.empty());
}

TEST(RigblockCollections, OnePerPairKeepsTheFirstMet)
{
    PartTestTree tree;
    cEditorRigblock* left = tree.Make();
    cEditorRigblock* right = tree.Make();
    cEditorRigblock* single = tree.Make();
    cEditorRigblock* formerA = tree.Make();
    cEditorRigblock* formerB = tree.Make();
    PartTestTree::Twin(left, right);
    // These two are paired but not twins, and the pair is still reduced to one part.
    formerA->SetPaired(formerB);
    cRigblockList input;
    // Walked in this order: right stays and drops left, single stays, the null is skipped, and
    // formerB stays and drops formerA. That leaves three.
    for (cEditorRigblock* p : {right, single, static_cast<cEditorRigblock*>(nullptr), left, formerB, formerA})
        input.Append(p);
    cRigblockList output;
    // If this entry survived, left would stand ahead of right and the result would no longer
    // follow the input order.
    output.Append(left); // cleared first
    EXPECT_EQ(CollectOnePerPair(input, output), 3);
    EXPECT_EQ(output[0], right);
    EXPECT_EQ(output[1], single);
    EXPECT_EQ(output[2], formerB);
}

TEST(RigblockCollections, PartsByFlagsSkipChildrenOfBodyParents)
{
    PartTestTree tree;
    tree.Mirror(true);
    cEditorRigblock* limb = tree.Make({cEditorRigblock::kFlagSegment});
    // The body flag on the parent is what keeps bodyFoot out, although it has the same flag 44 as
    // the feet on limb.
    cEditorRigblock* body = tree.Make({cEditorRigblock::kFlagSegment, cEditorRigblock::kFlagBody});
    cEditorRigblock* foot = tree.Make({44});
    cEditorRigblock* twinFoot = tree.Make({44});
    cEditorRigblock* bodyFoot = tree.Make({44});
    cEditorRigblock* bare = tree.Make();
    cEditorRigblock* hand = tree.Make({45});
    limb->AddChild(foot);
    limb->AddChild(twinFoot);
    limb->AddChild(bare);
    limb->AddChild(hand);
    body->AddChild(bodyFoot);
    PartTestTree::Twin(foot, twinFoot);
    for (cEditorRigblock* p : {limb, body, foot, twinFoot, bodyFoot, bare, hand})
        tree.mModel->AddRigblock(p);

    tRigblockPointers found;
    // A null flag list selects the built-in choice, which takes in 44 and 45 here. The part called
    // bare has neither and is left out.
    CollectPartsByFlags(found, tree.mModel, false, nullptr, 0, nullptr);
    EXPECT_EQ(found, (tRigblockPointers{foot, twinFoot, hand}));
    found.clear();
    // One part per pair: foot was added to the model first, so twinFoot is dropped.
    CollectPartsByFlags(found, tree.mModel, true, nullptr, 0, nullptr);
    EXPECT_EQ(found, (tRigblockPointers{foot, hand}));
    found.clear();
    // Only hand has flag 45 and no part here has 99, so excluding hand leaves nothing.
    const uint32_t only[] = {45, 99};
    const tRigblockPointers exclude{hand};
    CollectPartsByFlags(found, tree.mModel, false, only, 2, &exclude);
    EXPECT_TRUE(found.empty());
    tree.mModel->ClearRigblocks();
}

TEST(RigblockCollections, ChainLimbsOnePerPair)
{
    PartTestTree tree;
    cEditorRigblock* spine = tree.Make({cEditorRigblock::kFlagBody});
    cEditorRigblock* tail = tree.Make({cEditorRigblock::kFlagBody});
    cEditorRigblock* legL = tree.Make({cEditorRigblock::kFlagSegment});
    cEditorRigblock* legR = tree.Make({cEditorRigblock::kFlagSegment});
    cEditorRigblock* fin = tree.Make({cEditorRigblock::kFlagSegment});
    spine->AddChild(legL);
    spine->AddChild(legR);
    spine->AddChild(tail);
    tail->AddChild(fin);
    PartTestTree::Twin(legL, legR);
    for (cEditorRigblock* p : {spine, tail, legL, legR, fin})
        tree.mModel->AddRigblock(p);
    tRigblockPointers all;
    // Started from the fin at the far end, the search still finds the legs on the spine, in order
    // from the spine outwards. The two body parts are not listed.
    CollectChainLimbs(fin, all, false);
    EXPECT_EQ(all, (tRigblockPointers{legL, legR, fin}));
    tRigblockPointers paired;
    // With pairs reduced, legR is dropped in favour of legL, which was added first.
    CollectChainLimbs(fin, paired, true);
    EXPECT_EQ(paired, (tRigblockPointers{legL, fin}));
    tree.mModel->ClearRigblocks();
}

// Weights the two ids differently, so swapped arguments would change the price.
int32_t DoublePrice(uint32_t id1, uint32_t id2) { return static_cast<int32_t>(2 * id1 + id2); }

TEST(RigblockCollections, SubtreePriceCountsEachSymmetricPairOnce)
{
    PartTestTree tree;
    cEditorRigblock* arm = tree.Make();
    cEditorRigblock* hand = tree.Make();
    cEditorRigblock* armTwin = tree.Make();
    cEditorRigblock* handTwin = tree.Make();
    arm->AddChild(hand);
    armTwin->AddChild(handTwin);
    PartTestTree::Twin(arm, armTwin);
    PartTestTree::Twin(hand, handTwin);
    // Without a price slot a part costs its first block integer: 10 + 3 = 13. The twins lie
    // outside the subtree and add nothing in any mode.
    arm->mBlockInts[0] = 10;
    hand->mBlockInts[0] = 3;
    armTwin->mBlockInts[0] = 10;
    handTwin->mBlockInts[0] = 3;
    for (int32_t mode : {0, 1, 2})
        EXPECT_EQ(GetSubtreePrice(arm, mode), 13) << mode;

    // An installed price slot prices every part, the subtree's included.
    cEditorCallbackTable* table = GetEditorCallbackTable();
    // The table is shared by the whole process, so the old slot is put back at the end. The checks
    // in between are EXPECTs, which do not leave the function before that.
    const auto saved = table->mPartPrice;
    table->mPartPrice = DoublePrice;
    arm->mSavedIds[0] = 5;
    hand->mSavedIds[1] = 7;
    EXPECT_EQ(arm->GetPrice(), 10);
    // The slot gives arm 2 x 5 + 0 = 10 and hand 2 x 0 + 7 = 7, together 17 instead of the 13 from
    // the block integers.
    EXPECT_EQ(GetSubtreePrice(arm, 0), 17);
    table->mPartPrice = saved;
}

TEST(RigblockCollections, SubtreePriceOfAsymmetricPartsByMode)
{
    // Mode 0 leaves asymmetric parts out. Mode 1 counts the child if its partner is inside the
    // subtree or it has none, but not if the partner is outside. Mode 2 counts it only if it has a
    // partner, wherever that is.
    struct Case
    {
        bool partnerInside;
        bool hasPartner;
        int32_t mode;
        int32_t price;
    };
    // root 100, asymmetric child 7, its former partner 5 (inside the subtree or not).
    const Case cases[] = {
        {true, true, 0, 100},  {true, true, 1, 107},  {true, true, 2, 107}, {false, true, 0, 100},
        {false, true, 1, 100}, {false, true, 2, 107}, {false, false, 0, 100}, {false, false, 1, 107},
        {false, false, 2, 100},
    };
    for (const Case& c : cases)
    {
        PartTestTree tree;
        cEditorRigblock* root = tree.Make();
        cEditorRigblock* odd = tree.Make({cEditorRigblock::kFlagAsymmetric});
        cEditorRigblock* partner = tree.Make({cEditorRigblock::kFlagAsymmetric});
        // Three different prices show which parts were counted: with both partners inside, 107
        // means the child alone, where 105 would be the partner alone and 112 both.
        root->mBlockInts[0] = 100;
        odd->mBlockInts[0] = 7;
        partner->mBlockInts[0] = 5;
        root->AddChild(odd);
        // Left out of the subtree, the partner still exists and is linked to the child only
        // through the pairing below.
        if (c.partnerInside)
            root->AddChild(partner);
        if (c.hasPartner)
            odd->SetPaired(partner);
        EXPECT_EQ(GetSubtreePrice(root, c.mode), c.price) << c.partnerInside << c.hasPartner << c.mode;
    }
}

} // namespace
