/*
 * Checks the 61 flags a part keeps in two 32-bit words and the twin links that the asymmetry flags
 * go with. Flag n is bit n % 32 of word n / 32, and numbers from 61 up are ignored in reading and
 * writing. SetFlag also writes the twin while the tree mirrors, so mirroring and twin links are
 * set up before the flags under test. Flag 57 is asymmetry set on the part itself, flag 58
 * asymmetry taken from a parent; the calls that set or clear them also cut or restore twin links.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

// The last two fields say whether any bit is set in either word after one SetFlag on fresh parts,
// so the parts must start with no flags.
struct SetFlagCase
{
    const char* name;
    int bit;
    bool mirror;
    bool twin;
    bool partChanges;
    bool twinChanges;
};

TEST(RigblockFlags, SetFlagWritesThePartAndWhileMirroringTheTwin)
{
    const SetFlagCase cases[] = {
        {"low bit, mirroring, twin", 3, true, true, true, true},
        {"high word, mirroring, twin", 44, true, true, true, true},
        {"last bit, mirroring, twin", 60, true, true, true, true},
        {"bit 61 changes nothing", 61, true, true, false, false},
        {"bit 63 changes nothing", 63, true, true, false, false},
        {"mirroring off", 3, false, true, true, false},
        {"no twin", 3, true, false, true, false},
    };
    for (const SetFlagCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        PartTestTree tree;
        tree.Mirror(c.mirror);
        cEditorRigblock* part = tree.Make();
        cEditorRigblock* twin = tree.Make();
        // Without the link the second part still exists, which lets the test see that an unrelated
        // part stays untouched.
        if (c.twin)
            PartTestTree::Twin(part, twin);
        part->SetFlag(c.bit, true);
        EXPECT_EQ(part->mFlags[0] != 0 || part->mFlags[1] != 0, c.partChanges);
        EXPECT_EQ(twin->mFlags[0] != 0 || twin->mFlags[1] != 0, c.twinChanges);
        // Clearing is tried only where setting had an effect. It has to reach the twin in the same
        // way, or the pair would drift apart.
        if (c.partChanges)
        {
            EXPECT_TRUE(part->HasFlag(c.bit));
            part->SetFlag(c.bit, false);
            EXPECT_FALSE(part->HasFlag(c.bit));
            EXPECT_FALSE(twin->HasFlag(c.bit));
        }
    }
}

TEST(RigblockFlags, BitsLandInTheirWordAndMask)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make({0, 31, 32, 60});
    // Flags 0 and 31 are the two ends of the first word. Flag 32 is bit 0 of the second and flag
    // 60 its bit 28, 0x10000000.
    EXPECT_EQ(part->mFlags[0], 0x80000001u);
    EXPECT_EQ(part->mFlags[1], 0x10000001u);
}

TEST(RigblockFlags, TestFlagReadsOnlyTheSixtyOneFlags)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    part->mFlags[1] = 0xE0000000u; // bits 61 to 63 of the second word: no flags
    for (uint32_t n : {61u, 62u, 63u, 64u, 100u, 0xFFFFFFFFu})
        EXPECT_FALSE(part->TestFlag(n)) << n;
    EXPECT_FALSE(part->TestFlag(60));
    part->mFlags[1] |= 1u << 28;
    EXPECT_TRUE(part->TestFlag(60));
    part->mFlags[0] = 1u << 31;
    EXPECT_TRUE(part->TestFlag(31));
    EXPECT_FALSE(part->TestFlag(32));
    EXPECT_FALSE(part->TestFlag(0));
}

TEST(RigblockFlags, SettingAFlagOfAFlagSet)
{
    struct Case
    {
        uint32_t n;
        uint32_t value;
        uint32_t expected[2];
    };
    // Each row starts from {0, 0x40000000}. That bit would be number 62, which is no flag, so it
    // has to survive every call: setting flag 60 adds 0x10000000 and gives 0x50000000.
    const Case cases[] = {
        {0, 1, {0x00000001u, 0x40000000u}},
        {31, 1, {0x80000000u, 0x40000000u}},
        {32, 1, {0, 0x40000001u}},
        {60, 1, {0, 0x50000000u}},
        {62, 0, {0, 0x40000000u}},  // no flag 62: bit 30 of the second word stays
        {61, 1, {0, 0x40000000u}},
        {100, 0, {0, 0x40000000u}},
        {0xFFFFFFFFu, 1, {0, 0x40000000u}},
        {5, 0x100, {0, 0x40000000u}}, // only the low byte counts: clears
        {5, 0x1FF, {0x20u, 0x40000000u}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        uint32_t flags[2] = {0, 0x40000000u};
        // The function answers with the array it was given, changed in place.
        EXPECT_EQ(SetFlagSetBit(flags, c.n, c.value), flags);
        EXPECT_EQ(flags[0], c.expected[0]);
        EXPECT_EQ(flags[1], c.expected[1]);
    }
    uint32_t set[2] = {0xFFFFFFFFu, 0x1FFFFFFFu};
    SetFlagSetBit(set, 7, 0xAB00u); // a low byte of 0 clears whatever the upper bytes
    // Flag 7 is 0x80, and 0xFFFFFFFF without it is 0xFFFFFF7F. The other bits must stay as they
    // are.
    EXPECT_EQ(set[0], 0xFFFFFF7Fu);
    SetFlagSetBit(set, 60, 0);
    EXPECT_EQ(set[1], 0x0FFFFFFFu);
}

TEST(RigblockFlags, FloatingGoesToTheTwinWhateverTheMirroring)
{
    for (bool mirror : {false, true})
    {
        SCOPED_TRACE(mirror);
        PartTestTree tree;
        tree.Mirror(mirror);
        cEditorRigblock* single = tree.Make();
        cEditorRigblock* other = tree.Make();
        // Has no twin, so `other` must not be touched.
        single->SetFloating(true);
        EXPECT_TRUE(single->IsFloating());
        EXPECT_FALSE(other->IsFloating());

        cEditorRigblock* part = tree.Make();
        cEditorRigblock* twin = tree.Make();
        PartTestTree::Twin(part, twin);
        part->SetFloating(true);
        EXPECT_EQ(part->mbFloating, 1);
        // Unlike SetFlag, SetFloating writes the twin with mirroring off too, and from either side
        // of the pair.
        EXPECT_EQ(twin->mbFloating, 1);
        twin->SetFloating(false);
        EXPECT_FALSE(part->IsFloating());
        part->SetFlag(8, true); // a limb part floats all the same
        EXPECT_TRUE(part->IsFloating());
        // Flag 8 is looked at when the question is asked and not copied into the field, so callers
        // need IsFloating and not mbFloating.
        EXPECT_EQ(part->mbFloating, 0);
    }
}

// The limit also ends the walk if the parent links should ever form a loop.
TEST(RigblockFlags, SelfOrAncestorHasFlagsLooksAtMostAHundredParts)
{
    PartTestTree tree;
    std::vector<cEditorRigblock*> chain;
    for (int i = 0; i < 101; ++i)
    {
        chain.push_back(tree.Make());
        if (i > 0)
            chain[i - 1]->AddChild(chain[i]);
    }
    cEditorRigblock* bottom = chain.back();
    chain.front()->SetFlag(cEditorRigblock::kFlagBody, true); // the 101st part from the bottom
    // The starting part counts as the first, so the walk covers chain[100] to chain[1] and stops
    // just before chain[0], which carries the flag.
    EXPECT_FALSE(bottom->SelfOrAncestorHasFlags());
    EXPECT_TRUE(chain[1]->SelfOrAncestorHasFlags()); // the 100th from the bottom
    // Flag 35 counts as well as the body flag. It sits on the last part the walk reaches, so the
    // limit is checked from both sides.
    chain[1]->SetFlag(35, true);
    EXPECT_TRUE(bottom->SelfOrAncestorHasFlags());
}

TEST(RigblockFlags, NamedPredicates)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make({60});
    EXPECT_TRUE(part->TestFlag60NotFlag7());
    EXPECT_TRUE(part->TestNotFlag7NorFlag20());
    EXPECT_FALSE(part->IsFloating());
    part->mbFloating = 1;
    EXPECT_TRUE(part->IsFloating());
    part->SetFlag(7, true);
    EXPECT_FALSE(part->TestFlag60NotFlag7());
    EXPECT_FALSE(part->TestNotFlag7NorFlag20());

    cEditorRigblock* segment = tree.Make({cEditorRigblock::kFlagSegment, 0});
    // With no children there is none to fail the test, so flag 0 of the segment is enough. One
    // child that is not snapped turns the answer to false.
    EXPECT_TRUE(segment->TestFlag0ForChildren()); // no children
    cEditorRigblock* child = tree.Make();
    segment->AddChild(child);
    EXPECT_FALSE(segment->TestFlag0ForChildren());
    child->SetFlag(cEditorRigblock::kFlagSnapped, true);
    EXPECT_TRUE(segment->TestFlag0ForChildren());
    // The snapped flag also answers the question about flag 12, until flag 20 on the same child
    // rules it out.
    EXPECT_TRUE(segment->HasChildWithFlag12NotFlag20());
    child->SetFlag(20, true);
    EXPECT_FALSE(segment->HasChildWithFlag12NotFlag20());

    cEditorRigblock* root = tree.Make({51});
    // On a part without a parent, flag 51 is exchanged for flag 35. With a parent nothing is set.
    root->SetFlag35IfRoot();
    EXPECT_TRUE(root->HasFlag(35));
    EXPECT_FALSE(root->HasFlag(51));
    child->SetFlag35IfRoot(); // has a parent
    EXPECT_FALSE(child->HasFlag(35));
}

TEST(RigblockFlags, MakeAsymmetricWithMirroringMarksAndUnlinksBoth)
{
    PartTestTree tree;
    tree.Mirror(true);
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* twin = tree.Make();
    cEditorRigblock* child = tree.Make();
    cEditorRigblock* childTwin = tree.Make();
    PartTestTree::Twin(part, twin);
    PartTestTree::Twin(child, childTwin);
    part->AddChild(child);
    twin->AddChild(childTwin);
    // Called for one part only. Mirroring carries the change to the twin, and from both it goes
    // down to the children.
    cEditorRigblock::MakeAsymmetric(part);
    for (cEditorRigblock* p : {part, twin, child, childTwin})
    {
        EXPECT_TRUE(p->HasFlag(cEditorRigblock::kFlagAsymmetric));
        EXPECT_EQ(p->GetTwin(), nullptr);
        EXPECT_TRUE(p->TestFlags57Or58());
    }
    EXPECT_EQ(twin->GetRefCount(), 2); // the tree and its parent-of-child link
}

TEST(RigblockFlags, MakeAsymmetricWithoutMirroringChangesOnlyThePartsSubtree)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* twin = tree.Make();
    cEditorRigblock* child = tree.Make();
    PartTestTree::Twin(part, twin);
    part->AddChild(child);
    // Without mirroring the twin is left entirely alone, so the link is cut on one side only. Code
    // that follows GetTwin from the former twin still arrives at this part.
    cEditorRigblock::MakeAsymmetric(part);
    EXPECT_TRUE(part->HasFlag(cEditorRigblock::kFlagAsymmetric));
    EXPECT_TRUE(child->HasFlag(cEditorRigblock::kFlagAsymmetric));
    EXPECT_EQ(part->GetTwin(), nullptr);
    EXPECT_FALSE(twin->HasFlag(cEditorRigblock::kFlagAsymmetric));
    EXPECT_EQ(twin->GetTwin(), part); // the former twin still points at the part
}

TEST(RigblockFlags, UpdateInheritedAsymmetryRestoresBothLinksUnlessExplicit)
{
    for (const bool explicitAsymmetry : {false, true})
    {
        SCOPED_TRACE(explicitAsymmetry ? "bit 57 set" : "bit 57 clear");
        PartTestTree tree;
        cEditorRigblock* parent = tree.Make();
        cEditorRigblock* part = tree.Make({cEditorRigblock::kFlagAsymmetricInherited});
        cEditorRigblock* partner = tree.Make();
        parent->AddChild(part);
        // The pairing is kept apart from the twin link, which is empty here. It is what lets the
        // link be rebuilt once the asymmetry ends.
        part->SetPaired(partner);
        if (explicitAsymmetry)
            part->SetFlag(cEditorRigblock::kFlagAsymmetric, true);
        cEditorRigblock::UpdateInheritedAsymmetry(part);
        // The parent is not asymmetric, so flag 58 goes in both cases. Only flag 57 decides
        // whether the twin link comes back.
        EXPECT_FALSE(part->HasFlag(cEditorRigblock::kFlagAsymmetricInherited));
        if (explicitAsymmetry)
        {
            EXPECT_EQ(part->GetTwin(), nullptr);
            EXPECT_EQ(partner->GetTwin(), nullptr);
        }
        else
        {
            EXPECT_EQ(part->GetTwin(), partner);
            EXPECT_EQ(partner->GetTwin(), part);
        }
    }
}

TEST(RigblockFlags, UpdateInheritedAsymmetryUnderAnAsymmetricParentUnlinks)
{
    PartTestTree tree;
    cEditorRigblock* parent = tree.Make({cEditorRigblock::kFlagAsymmetric});
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* twin = tree.Make();
    parent->AddChild(part);
    PartTestTree::Twin(part, twin);
    cEditorRigblock::UpdateInheritedAsymmetry(part);
    EXPECT_TRUE(part->HasFlag(cEditorRigblock::kFlagAsymmetricInherited));
    EXPECT_EQ(part->GetTwin(), nullptr);
    EXPECT_EQ(twin->GetTwin(), nullptr);
    // Only the tree's reference is left, so the part's link gave its own back when it was cut.
    EXPECT_EQ(twin->GetRefCount(), 1);
}

TEST(RigblockFlags, PropagateFlag58FollowsTheParentOnlyForPartsWithATwin)
{
    PartTestTree tree;
    cEditorRigblock* parent = tree.Make({cEditorRigblock::kFlagAsymmetric});
    cEditorRigblock* loner = tree.Make({cEditorRigblock::kFlagAsymmetricInherited});
    cEditorRigblock* twinned = tree.Make();
    cEditorRigblock* twin = tree.Make();
    parent->AddChild(loner);
    parent->AddChild(twinned);
    PartTestTree::Twin(twinned, twin);
    cEditorRigblock::PropagateFlag58(parent);
    // The loner starts with flag 58 and loses it although its parent is asymmetric: without a twin
    // there is no symmetry to break.
    EXPECT_FALSE(loner->HasFlag(cEditorRigblock::kFlagAsymmetricInherited));
    EXPECT_TRUE(twinned->HasFlag(cEditorRigblock::kFlagAsymmetricInherited));
}

TEST(RigblockFlags, ConvertInheritedAsymmetryMakesItExplicit)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make({cEditorRigblock::kFlagAsymmetricInherited});
    cEditorRigblock* twin = tree.Make();
    PartTestTree::Twin(part, twin);
    // Flag 58 is exchanged for 57, so a later UpdateInheritedAsymmetry no longer restores the
    // link. Both sides are cut here, while MakeAsymmetric on a tree set up the same way leaves the
    // twin's side standing.
    cEditorRigblock::ConvertInheritedAsymmetry(part);
    EXPECT_TRUE(part->HasFlag(cEditorRigblock::kFlagAsymmetric));
    EXPECT_FALSE(part->HasFlag(cEditorRigblock::kFlagAsymmetricInherited));
    EXPECT_EQ(part->GetTwin(), nullptr);
    EXPECT_EQ(twin->GetTwin(), nullptr);
}

} // namespace
