#include "editor/parts/EditorRigblock.h"

#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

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
        if (c.twin)
            PartTestTree::Twin(part, twin);
        part->SetFlag(c.bit, true);
        EXPECT_EQ(part->mFlags[0] != 0 || part->mFlags[1] != 0, c.partChanges);
        EXPECT_EQ(twin->mFlags[0] != 0 || twin->mFlags[1] != 0, c.twinChanges);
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
    EXPECT_EQ(part->mFlags[0], 0x80000001u);
    EXPECT_EQ(part->mFlags[1], 0x10000001u);
}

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
    EXPECT_FALSE(bottom->SelfOrAncestorHasFlags());
    EXPECT_TRUE(chain[1]->SelfOrAncestorHasFlags()); // the 100th from the bottom
    chain[1]->SetFlag(35, true);
    EXPECT_TRUE(bottom->SelfOrAncestorHasFlags());
}

TEST(RigblockFlags, NamedPredicates)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make({60});
    EXPECT_TRUE(part->TestFlag60NotFlag7());
    EXPECT_TRUE(part->TestNotFlag7NorFlag20());
    EXPECT_FALSE(part->HasToolFlagOrFlag8());
    part->mToolFlag = 1;
    EXPECT_TRUE(part->HasToolFlagOrFlag8());
    part->SetFlag(7, true);
    EXPECT_FALSE(part->TestFlag60NotFlag7());
    EXPECT_FALSE(part->TestNotFlag7NorFlag20());

    cEditorRigblock* segment = tree.Make({cEditorRigblock::kFlagSegment, 0});
    EXPECT_TRUE(segment->TestFlag0ForChildren()); // no children
    cEditorRigblock* child = tree.Make();
    segment->AddChild(child);
    EXPECT_FALSE(segment->TestFlag0ForChildren());
    child->SetFlag(cEditorRigblock::kFlagSnapped, true);
    EXPECT_TRUE(segment->TestFlag0ForChildren());
    EXPECT_TRUE(segment->HasChildWithFlag12NotFlag20());
    child->SetFlag(20, true);
    EXPECT_FALSE(segment->HasChildWithFlag12NotFlag20());

    cEditorRigblock* root = tree.Make({51});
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
        part->SetPaired(partner);
        if (explicitAsymmetry)
            part->SetFlag(cEditorRigblock::kFlagAsymmetric, true);
        cEditorRigblock::UpdateInheritedAsymmetry(part);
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
    EXPECT_FALSE(loner->HasFlag(cEditorRigblock::kFlagAsymmetricInherited));
    EXPECT_TRUE(twinned->HasFlag(cEditorRigblock::kFlagAsymmetricInherited));
}

TEST(RigblockFlags, ConvertInheritedAsymmetryMakesItExplicit)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make({cEditorRigblock::kFlagAsymmetricInherited});
    cEditorRigblock* twin = tree.Make();
    PartTestTree::Twin(part, twin);
    cEditorRigblock::ConvertInheritedAsymmetry(part);
    EXPECT_TRUE(part->HasFlag(cEditorRigblock::kFlagAsymmetric));
    EXPECT_FALSE(part->HasFlag(cEditorRigblock::kFlagAsymmetricInherited));
    EXPECT_EQ(part->GetTwin(), nullptr);
    EXPECT_EQ(twin->GetTwin(), nullptr);
}

} // namespace
