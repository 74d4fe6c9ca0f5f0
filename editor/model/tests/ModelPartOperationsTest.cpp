/*
 * Checks the functions that work on a model's parts: saving transforms, finding the lowest body
 * point, measuring and shifting the body, and showing or hiding parts. A PartTestTree makes the
 * parts; a test sets positions, flags and links on them, calls the function and reads the fields
 * back. Some functions work on the parts added with AddRigblock, others are given parts or lists
 * directly. Tests that fill the model empty it with ClearRigblocks before the tree goes out of
 * scope.
 */
#include "editor/model/placement/ModelPartOperations.h"

#include "editor/model/files/ModelKinds.h"
#include "editor/model/handles/EditorPartHandle.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

void Place(cEditorRigblock* part, float x, float y, float z)
{
    const float p[3] = {x, y, z};
    part->SetPosition(p);
}

TEST(ModelPartOperations, SnapshotWithoutAPartStillCopiesTheList)
{
    PartTestTree tree;
    cEditorRigblock* a = tree.Make();
    cEditorRigblock* b = tree.Make();
    Place(a, 1, 2, 3);
    Place(b, -4, 5, 6);
    // The matrices get different values at different off-diagonal elements, which are 0 in the
    // default identity, so a saved field that was skipped or filled from the wrong matrix would
    // show.
    a->mUserOrientation.m[1] = 0.5f;
    b->mBaseOrientation.m[5] = 0.25f;
    b->mOrientation.m[7] = 0.75f;
    SnapshotRigblockTransforms(nullptr, {a, b});
    EXPECT_EQ(a->mSavedPosition[2], 3.0f);
    EXPECT_EQ(b->mSavedPosition[0], -4.0f);
    EXPECT_EQ(a->mSavedUserOrientation.m[1], 0.5f);
    EXPECT_EQ(b->mSavedBaseOrientation.m[5], 0.25f);
    EXPECT_EQ(b->mSavedOrientation.m[7], 0.75f);
}

TEST(ModelPartOperations, LowestBodyPoint)
{
    // No model gives 0, but a model without body parts gives FLT_MAX, so a caller has to expect
    // both.
    EXPECT_EQ(GetLowestFlag7Point(nullptr), 0.0f);
    PartTestTree tree;
    cEditorRigblock* free = tree.Make();
    Place(free, 0, 0, -5);
    tree.mModel->AddRigblock(free);
    EXPECT_EQ(GetLowestFlag7Point(tree.mModel), FLT_MAX);
    cEditorRigblock* high = tree.Make({cEditorRigblock::kFlagBody});
    cEditorRigblock* low = tree.Make({cEditorRigblock::kFlagBody});
    Place(high, 0, 0, 1);
    Place(low, 0, 0, 0.5f);
    low->mScale = 2; // the unknown block's cube of half size 0.1, scaled
    tree.mModel->AddRigblock(high);
    tree.mModel->AddRigblock(low);
    // low reaches down to 0.5 - 2 x 0.1 = 0.3 and high to 1 - 0.1 = 0.9. Comparing centres alone
    // would give 0.5, so the scaled half size has to be taken off.
    EXPECT_FLOAT_EQ(GetLowestFlag7Point(tree.mModel), 0.3f);
    tree.mModel->ClearRigblocks();
}

TEST(ModelPartOperations, BodyMeasure)
{
    struct Case
    {
        uint32_t modelType;
        // The expected radius fits 0.26461938 x scale with a floor of 0.04: scale 0.15 gives
        // 0.0397 and 0.1 gives 0.026, so both become 0.04, whose square is 0.0016.
        float spineScale;
        float expected;
    };
    // A body part (pi r^2), a limb below it (its 0.2 cube: 0.008) and a free part (0.008 when it
    // counts: only in a building).
    const Case cases[] = {
        {ModelType::kAnimalCreature, 0.1f, 3.1415927f * 0.0016f + 0.008f},
        {ModelType::kAnimalCreature, 0.15f, 3.1415927f * 0.0016f + 0.008f},
        {ModelType::kAnimalCreature, 1.0f, 3.1415927f * 0.26461938f * 0.26461938f + 0.008f},
        {ModelType::kBuildingFactory, 0.1f, 3.1415927f * 0.0016f + 0.016f},
        {ModelType::kBuildingHouse, 0.1f, 3.1415927f * 0.0016f + 0.016f},
    };
    EXPECT_EQ(GetBodyMeasure(nullptr), 0.0f);
    EXPECT_EQ(CountBodyParts(nullptr), 0);
    for (const Case& c : cases)
    {
        PartTestTree tree;
        tree.mModel->mModelType = c.modelType;
        cEditorRigblock* spine = tree.Make({cEditorRigblock::kFlagBody});
        // Neither limb nor free has the body flag. limb counts through its parent, while free has
        // none and depends on the model type: 0.008 in all for a creature, 0.008 + 0.008 = 0.016
        // for the two buildings.
        cEditorRigblock* limb = tree.Make();
        cEditorRigblock* free = tree.Make();
        spine->mScale = c.spineScale;
        spine->AddChild(limb);
        for (cEditorRigblock* p : {spine, limb, free})
            tree.mModel->AddRigblock(p);
        EXPECT_NEAR(GetBodyMeasure(tree.mModel), c.expected, 1e-6f) << c.modelType << " " << c.spineScale;
        EXPECT_EQ(CountBodyParts(tree.mModel), c.modelType == ModelType::kAnimalCreature ? 2 : 3);
        tree.mModel->ClearRigblocks();
    }
}

TEST(ModelPartOperations, OffsetByZeroChangesNothing)
{
    PartTestTree tree;
    tree.Mirror(true);
    cEditorRigblock* part = tree.Make({cEditorRigblock::kFlagBody});
    tree.mModel->AddRigblock(part);
    Place(part, 1, 1, 1);
    // 7 differs from the current position of 1, so a snapshot taken for a zero offset would
    // overwrite it and fail the check below.
    part->mSavedPosition[0] = 7;
    const float zero[3] = {0, 0, 0};
    OffsetParts(tree.mModel, zero, false);
    EXPECT_EQ(part->mPosition[0], 1.0f);
    EXPECT_EQ(part->mSavedPosition[0], 7.0f);
    EXPECT_EQ(tree.mModel->GetMirrorEdits(), 1);
    tree.mModel->ClearRigblocks();
}

TEST(ModelPartOperations, OffsetMovesEachPartOnceAndRestoresMirroring)
{
    // 5 is there because the setting has to come back as the exact value and not merely as on or
    // off; restoring 1 would fail.
    for (const uint8_t mirror : {uint8_t{0}, uint8_t{1}, uint8_t{5}})
    {
        PartTestTree tree;
        cEditorRigblock* body = tree.Make({cEditorRigblock::kFlagBody});
        cEditorRigblock* left = tree.Make();
        cEditorRigblock* right = tree.Make();
        cEditorRigblock* free = tree.Make();
        body->AddChild(left);
        body->AddChild(right);
        Place(left, -1, 0, 0);
        Place(right, 1, 0, 0);
        PartTestTree::Twin(left, right);
        for (cEditorRigblock* p : {body, left, right, free})
            tree.mModel->AddRigblock(p);
        tree.mModel->SetMirrorEdits(mirror);
        const float offset[3] = {0.5f, 0, 2};
        OffsetParts(tree.mModel, offset, true);
        EXPECT_EQ(tree.mModel->GetMirrorEdits(), mirror);
        // left goes from -1 to -0.5 and right from 1 to 1.5. With mirroring active during the
        // moves, right's step would put left at -1.5, and moving children along with body as well
        // would add the 0.5 twice.
        EXPECT_EQ(left->mPosition[0], -0.5f); // not mirrored from its twin's move
        EXPECT_EQ(right->mPosition[0], 1.5f);
        EXPECT_EQ(right->mPosition[2], 2.0f);
        EXPECT_EQ(right->mSavedPosition[0], 1.5f);
        EXPECT_EQ(body->mSavedPosition[2], 2.0f);
        EXPECT_EQ(free->mPosition[2], 0.0f); // not in the body
        tree.mModel->ClearRigblocks();
    }
}

TEST(ModelPartOperations, PlacementRefreshShowsAndHidesByTheVolume)
{
    PartTestTree tree;
    tree.mModel->SetBoundsWidth(2);
    cEditorRigblock* body = tree.Make({cEditorRigblock::kFlagBody});
    cEditorRigblock* inside = tree.Make();
    cEditorRigblock* outside = tree.Make();
    cEditorRigblock* exempt = tree.Make({20});
    for (cEditorRigblock* p : {inside, outside, exempt})
        body->AddChild(p);
    // body lies further out than outside but is expected to stay shown because of its body flag.
    // exempt shares outside's position, so its flag 20 alone makes the difference.
    Place(body, 9, 0, 0);
    Place(inside, 0.2f, 0, 0);
    Place(outside, 5, 0, 0);
    Place(exempt, 5, 0, 0);
    for (cEditorRigblock* p : {body, inside, outside, exempt})
        tree.mModel->AddRigblock(p);
    outside->SetFlag(cEditorRigblock::kFlagHidden, false);
    RefreshPlacementValidity(tree.mModel, nullptr);
    EXPECT_FALSE(body->HasFlag(cEditorRigblock::kFlagHidden));
    EXPECT_FALSE(inside->HasFlag(cEditorRigblock::kFlagHidden));
    EXPECT_TRUE(outside->HasFlag(cEditorRigblock::kFlagHidden));
    EXPECT_FALSE(exempt->HasFlag(cEditorRigblock::kFlagHidden));
    tree.mModel->ClearRigblocks();
}

// These are all body parts, which pass the placement test, so a hidden bit after the first call
// can come only from forcing.
TEST(ModelPartOperations, ForcedRefreshHidesWithoutATest)
{
    struct Case
    {
        bool withList;
        bool recurse;
        bool twin;
    };
    // In the second case the list takes the place of the walk into children, so child stays shown
    // though recurse is set. The third case hides the part alone.
    const Case cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases)
    {
        PartTestTree tree;
        tree.Mirror(true);
        cEditorRigblock* part = tree.Make({cEditorRigblock::kFlagBody});
        cEditorRigblock* twin = tree.Make({cEditorRigblock::kFlagBody});
        cEditorRigblock* child = tree.Make({cEditorRigblock::kFlagBody});
        cEditorRigblock* listed = tree.Make({cEditorRigblock::kFlagBody});
        cEditorRigblock* listedTwin = tree.Make({cEditorRigblock::kFlagBody});
        part->AddChild(child);
        PartTestTree::Twin(part, twin);
        PartTestTree::Twin(listed, listedTwin);
        const tEditorVector<cEditorRigblock*> list{listed};
        RefreshPlacementValidity(part, c.withList ? &list : nullptr, nullptr, true, c.recurse, c.twin);
        EXPECT_TRUE(part->HasFlag(cEditorRigblock::kFlagHidden));
        EXPECT_EQ(twin->HasFlag(cEditorRigblock::kFlagHidden), c.twin);
        EXPECT_EQ(child->HasFlag(cEditorRigblock::kFlagHidden), c.recurse && !c.withList);
        EXPECT_EQ(listed->HasFlag(cEditorRigblock::kFlagHidden), c.withList);
        // The twin argument covers just the part's own twin. A listed part takes its twin with it
        // even in the second case, where twin is false.
        EXPECT_EQ(listedTwin->HasFlag(cEditorRigblock::kFlagHidden), c.withList);
        EXPECT_EQ(tree.mModel->GetMirrorEdits(), 1);

        // Without forcing, body parts pass their test and come back.
        RefreshPlacementValidity(part, c.withList ? &list : nullptr, nullptr, false, c.recurse, c.twin);
        EXPECT_FALSE(part->HasFlag(cEditorRigblock::kFlagHidden));
    }
}

TEST(ModelPartOperations, CastsTwinLinksAndCentredSubtree)
{
    PartTestTree tree;
    tree.Mirror(true);
    cEditorRigblock* a = tree.Make();
    cEditorRigblock* b = tree.Make();
    cEditorRigblock* c = tree.Make();
    cEditorRigblock* d = tree.Make();
    cEditorRigblock* kid = tree.Make();
    PartTestTree::Twin(a, b);
    PartTestTree::Twin(c, d);
    a->AddChild(kid);
    EXPECT_EQ(CastToRigblock(a), a);
    EXPECT_EQ(CastToRigblock(nullptr), nullptr);
    EXPECT_EQ(CastToPartHandle(a), nullptr);
    ClearTwinLinks(nullptr, nullptr);
    EXPECT_EQ(a->GetTwin(), b);
    // Only c is listed, yet d loses its link too: links are cleared at the far end as well, so
    // that no twin points at a part that has dropped it.
    const tEditorVector<cEditorRigblock*> others{c};
    ClearTwinLinks(a, &others);
    EXPECT_EQ(a->GetTwin(), nullptr);
    EXPECT_EQ(b->GetTwin(), nullptr);
    EXPECT_EQ(d->GetTwin(), nullptr);
    SetFlag15InSubtree(a, true);
    EXPECT_TRUE(a->HasFlag(cEditorRigblock::kFlagOnPlane));
    EXPECT_TRUE(kid->HasFlag(cEditorRigblock::kFlagOnPlane));
    EXPECT_FALSE(b->HasFlag(cEditorRigblock::kFlagOnPlane));
}

} // namespace
