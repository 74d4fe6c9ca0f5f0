/*
 * Asks the part tree queries about small trees and compares the answers with ones worked out from
 * the setup. Most tests let a PartTestTree make the parts, link them with AddChild, and set flag
 * bits, sides, block ids or positions directly. Many then change one value and ask again, so that
 * the two answers show what the query depends on. The remaining tests need no tree and call plain
 * functions on sides, ids and property lists.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/parts/tests/support/PartTestTree.h"

#include "app/kernel/PropertyList.h"

#include <gtest/gtest.h>

namespace {

TEST(PartTreeQueries, ChainTopStopsAtAParentWithoutBit8Or11)
{
    PartTestTree tree;
    // The list holds the numbers of the flag bits to set, so this part starts with bit 8.
    cEditorRigblock* grand = tree.Make({8});
    cEditorRigblock* parent = tree.Make();
    cEditorRigblock* part = tree.Make();
    grand->AddChild(parent);
    parent->AddChild(part);
    // The climb looks at the direct parent first. That one has neither bit, so the part is its own
    // top and grand's bit 8 is not reached.
    EXPECT_EQ(cEditorRigblock::GetFlag8Or11ChainTop(part), part);
    // Sets bit 11, which closes the gap: the climb now passes parent and ends at grand.
    parent->SetFlag(cEditorRigblock::kFlagSegment, true);
    EXPECT_EQ(cEditorRigblock::GetFlag8Or11ChainTop(part), grand);
    EXPECT_EQ(cEditorRigblock::GetFlag8Or11ChainTop(nullptr), nullptr);
    // This climb ignores flags and goes to the root; a root is its own answer.
    EXPECT_EQ(cEditorRigblock::GetTopAncestor(part), grand);
    EXPECT_EQ(cEditorRigblock::GetTopAncestor(grand), grand);
}

TEST(PartTreeQueries, InFlag8Or11Chain)
{
    PartTestTree tree;
    cEditorRigblock* top = tree.Make({8});
    cEditorRigblock* member = tree.Make({cEditorRigblock::kFlagChainMember, cEditorRigblock::kFlagSegment});
    cEditorRigblock* plain = tree.Make();
    cEditorRigblock* climbing = tree.Make({cEditorRigblock::kFlagChainMember});
    top->AddChild(plain);
    top->AddChild(climbing);
    EXPECT_TRUE(cEditorRigblock::InFlag8Or11Chain(member)); // bits 31 and 11, no parent needed
    EXPECT_FALSE(cEditorRigblock::InFlag8Or11Chain(plain)); // neither 8 nor 31, ancestor's 8 unseen
    EXPECT_TRUE(cEditorRigblock::InFlag8Or11Chain(climbing)); // 31 without 11: the parent has 8
    EXPECT_FALSE(cEditorRigblock::InFlag8Or11Chain(nullptr));
    // climbing reaches top through its parent's bit 8, while plain is in no chain even though it
    // has the same parent.
    EXPECT_TRUE(SameFlag8Or11Chain(top, climbing));
    EXPECT_FALSE(SameFlag8Or11Chain(top, plain));
    // Unlike the chain test above, this search looks at the ancestors whatever the part's own
    // flags are.
    EXPECT_TRUE(cEditorRigblock::SelfOrAncestorHasFlag8(plain));
    EXPECT_FALSE(cEditorRigblock::SelfOrAncestorHasFlag11(plain));
    EXPECT_TRUE(cEditorRigblock::SelfOrAncestorHasFlag11(member));
}

TEST(PartTreeQueries, NoMirroredRootWithoutMirroring)
{
    // The same tree is built with mirroring off and on, so the expected answer is the loop
    // variable itself.
    for (const bool mirror : {false, true})
    {
        PartTestTree tree;
        tree.Mirror(mirror);
        cEditorRigblock* root = tree.Make({cEditorRigblock::kFlagOnPlane});
        cEditorRigblock* child = tree.Make();
        root->AddChild(child);
        EXPECT_EQ(cEditorRigblock::HasMirroredFlag15Root(child), mirror);
        EXPECT_EQ(cEditorRigblock::HasMirroredFlag15Root(root), mirror);
        EXPECT_EQ(cEditorRigblock::IsInBody(child), mirror);
        // Bit 31 on the root rules it out even when mirroring is on.
        root->SetFlag(cEditorRigblock::kFlagChainMember, true);
        EXPECT_FALSE(cEditorRigblock::HasMirroredFlag15Root(child));
    }
}

TEST(PartTreeQueries, FlagSearchesAndChainEnds)
{
    PartTestTree tree;
    cEditorRigblock* root = tree.Make({cEditorRigblock::kFlagSegment});
    cEditorRigblock* a = tree.Make({cEditorRigblock::kFlagSegment});
    cEditorRigblock* b = tree.Make({44});
    cEditorRigblock* a1 = tree.Make({45});
    // The tree: root (11) holds a (11) and b (44), and a holds a1 (45).
    root->AddChild(a);
    root->AddChild(b);
    a->AddChild(a1);
    // A chain ends at a part with bit 11 that has no child with bit 11. root still has a below it;
    // a's child a1 lacks the bit.
    EXPECT_FALSE(cEditorRigblock::IsFlag11ChainEnd(root));
    EXPECT_TRUE(cEditorRigblock::IsFlag11ChainEnd(a));
    EXPECT_EQ(cEditorRigblock::FindFlag11ChainEndInSubtree(root), a);
    EXPECT_EQ(cEditorRigblock::FindFlag45InSubtree(root), a1);
    EXPECT_EQ(cEditorRigblock::FindFlag44InSubtree(root), b);
    // The search goes down from the given part, so a's sibling b is not found.
    EXPECT_EQ(cEditorRigblock::FindFlag44InSubtree(a), nullptr);
    EXPECT_TRUE(AnyChildHasFlag11(root));
    EXPECT_FALSE(AnyChildHasFlag11(b));
    EXPECT_EQ(cEditorRigblock::FindFlaggedChild(root), nullptr);
    b->SetFlag(cEditorRigblock::kFlagBody, true);
    EXPECT_EQ(cEditorRigblock::FindFlaggedChild(root), b);
    EXPECT_TRUE(cEditorRigblock::LacksFlags1And7And20(a));
    // One of the three flags is enough for false, here the body flag set above. Null also gives
    // false, so false does not prove that a flag is set.
    EXPECT_FALSE(cEditorRigblock::LacksFlags1And7And20(b));
    EXPECT_FALSE(cEditorRigblock::LacksFlags1And7And20(nullptr));
}

TEST(PartTreeQueries, OneSidedChainTopAndRelationTargets)
{
    PartTestTree tree;
    cEditorRigblock* top = tree.Make();
    cEditorRigblock* middle = tree.Make();
    cEditorRigblock* part = tree.Make();
    top->AddChild(middle);
    middle->AddChild(part);
    // With sides 0, 1, 1 from the top down, the climb from part stops at middle, the last one
    // before the side changes to 0.
    top->mSide = 0;
    middle->mSide = 1;
    part->mSide = 1;
    EXPECT_EQ(cEditorRigblock::GetOneSidedChainTop(part), middle);
    // 28 accepts the parent, which here is also the one-sided top, and 26 accepts a sibling.
    // Neither number stands in for the other, and 22 rejects the parent.
    EXPECT_TRUE(cEditorRigblock::IsRelationTarget(part, middle, 28));
    cEditorRigblock* sibling = tree.Make();
    middle->AddChild(sibling);
    EXPECT_TRUE(cEditorRigblock::IsRelationTarget(part, sibling, 26));
    EXPECT_FALSE(cEditorRigblock::IsRelationTarget(part, sibling, 28));
    EXPECT_FALSE(cEditorRigblock::IsRelationTarget(part, middle, 22));
}

TEST(PartTreeQueries, SideTransitions)
{
    const struct
    {
        // Loose needs exactly one of the two sides to be 1, so -1 to 0 does not count. Strict
        // needs the sides to differ.
        int32_t a, b;
        bool loose, strict;
    } cases[] = {
        {-1, 1, true, true},   {0, 1, true, true},   {1, 0, true, true},  {1, -1, true, true},
        {-1, 0, false, true},  {0, -1, false, true}, {1, 1, false, false}, {0, 0, false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(IsSideTransition(c.a, c.b, false), c.loose) << c.a << " to " << c.b;
        EXPECT_EQ(IsSideTransition(c.a, c.b, true), c.strict) << c.a << " to " << c.b;
    }
}

TEST(PartTreeQueries, MatchBlockIdWithWildcards)
{
    const uint32_t id[3] = {11, 22, 33};
    // Zero in the first or second word of the pattern matches anything. The third word has to
    // agree: otherGroup fails on 34 against 33 despite its two wildcards.
    const uint32_t any[3] = {0, 0, 33};
    const uint32_t exact[3] = {11, 22, 33};
    const uint32_t firstOnly[3] = {11, 0, 33};
    const uint32_t otherGroup[3] = {0, 0, 34};
    const uint32_t otherFirst[3] = {12, 0, 33};
    EXPECT_TRUE(MatchBlockId(id, any));
    EXPECT_TRUE(MatchBlockId(id, exact));
    EXPECT_TRUE(MatchBlockId(id, firstOnly));
    EXPECT_FALSE(MatchBlockId(id, otherGroup));
    EXPECT_FALSE(MatchBlockId(id, otherFirst));
}

TEST(PartTreeQueries, ReadSideModelKey)
{
    Zo::ResourceKey key;
    // Without a property list the result is false.
    EXPECT_FALSE(ReadSideModelKey(key, nullptr, 0, 1));

    auto* list = new cPropertyList;
    list->AddRef();
    cPropertyList& properties = *list;
    ZoVariant left;
    // The order is instance, type, group, which is why 5 and 7 are expected below.
    left.SetKey(ZoVariant::Key{{5, 6, 7}});
    properties.SetProperty(0x18C1DBE0u, left);

    // Centre without its property and fallback 1 without the right-hand one: true, zero key.
    key = {};
    EXPECT_TRUE(ReadSideModelKey(key, &properties, 0, 1));
    EXPECT_EQ(key, Zo::ResourceKey{});
    // Centre without a fallback goes on as the left side.
    EXPECT_TRUE(ReadSideModelKey(key, &properties, 0, 0));
    EXPECT_EQ(key.mInstance, 5u);
    EXPECT_EQ(key.mGroup, 7u);
    key = {};
    // Side 1 reads the right-hand property, which this list does not have.
    EXPECT_FALSE(ReadSideModelKey(key, &properties, 1, 0));
    // True does not mean that a key was found: callers must also check the key for zero.
    EXPECT_TRUE(ReadSideModelKey(key, &properties, 9, 0)); // any other side: nothing read
    EXPECT_EQ(key, Zo::ResourceKey{});
    list->Release();
}

} // namespace

namespace {

TEST(PartTreeQueries, SitsOnParentTopWithinHalfAUnitOfTheParentsTop)
{
    PartTestTree tree;
    cEditorRigblock* parent = tree.Make(); // no block data: the box +-0.1 about its position
    cEditorRigblock* part = tree.Make();
    // A part without a parent has nothing to sit on.
    EXPECT_FALSE(cEditorRigblock::SitsOnParentTop(part));
    parent->AddChild(part);
    parent->ApplyPosition(0, 0, 1); // top at z = 1.1
    // 1.5 is 0.4 above the parent's top at 1.1, within the half unit; 1.7 below is 0.6 above it.
    part->ApplyPosition(0, 0, 1.5f);
    EXPECT_TRUE(cEditorRigblock::SitsOnParentTop(part));
    part->ApplyPosition(0, 0, 1.7f);
    EXPECT_FALSE(cEditorRigblock::SitsOnParentTop(part));
}

TEST(PartTreeQueries, NegativeSideModelKeysFallBackToTheBlockKey)
{
    PartTestTree tree;
    cEditorRigblock* a = tree.Make();
    cEditorRigblock* b = tree.Make();
    // Neither part has a left-hand model yet, so the block's instance and group are compared.
    a->mBlockInstanceId = b->mBlockInstanceId = 0x10;
    a->mBlockGroupId = b->mBlockGroupId = 0x20;
    EXPECT_TRUE(SameNegativeSideModelKey(a, b));
    b->mBlockInstanceId = 0x11;
    EXPECT_FALSE(SameNegativeSideModelKey(a, b));
    auto* list = new cPropertyList;
    list->AddRef();
    ZoVariant left;
    // Instance 0x11 and group 0x20 are b's block ids. The property on one side is thus compared
    // with the fallback on the other, and they match.
    left.SetKey(ZoVariant::Key{{0x11, 0, 0x20}});
    list->SetProperty(0x18C1DBE0u, left);
    a->mpPropList = list; // a's left-hand model is b's block
    EXPECT_TRUE(SameNegativeSideModelKey(a, b));
    EXPECT_FALSE(SameNegativeSideModelKey(a, nullptr));
}

} // namespace
