/*
 * Checks the boxes a part reports, the side of the x = 0 plane it belongs to, and the limits and
 * properties that depend on its size or side. Where a mesh box matters, a test attaches an
 * instance from FakeEditorModelWorld to a part made by PartTestTree and overwrites the instance's
 * six floats. GetBoundingBox then works from that instance: its first argument picks the space (2
 * as stored, 1 scaled, 0 moved by the transform), the second asks for fixed boxes and the third
 * adds the children. Tests that use both declare the world before the tree, so the tree is
 * destroyed while the world still exists.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorSingletons.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "app/kernel/PropertyList.h"
#include "bake/IBlockDataManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Block data that knows no block: every box is its fallback.
class UnknownBlocks final : public IBlockDataManager
{
public:
    // Publishes itself for exactly its own lifetime. The destructor sets null and does not restore
    // an earlier manager, so the scope of the object decides which lookups see it.
    UnknownBlocks() { SetBlockDataManager(this); }
    ~UnknownBlocks() { SetBlockDataManager(nullptr); }
    bool HasQueuedWork() override { return false; }
    void CancelRequestGroup(uint32_t) override {}
    uint32_t GetLastBakeId() override { return 0; }
};

// The six floats are the minimum corner followed by the maximum corner, the same layout SetBox
// writes.
void ExpectBox(const PartBox& box, const float expected[6])
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(box.mMin[i], expected[i], 1e-6f) << "min " << i;
        EXPECT_NEAR(box.mMax[i], expected[3 + i], 1e-6f) << "max " << i;
    }
}

void SetBox(EditorInstance* instance, const float box[6])
{
    for (int i = 0; i < 6; ++i)
        instance->mBox[i] = box[i];
}

TEST(RigblockBounds, AnEmptyInstanceBoxBecomesTheSmallBoxMovedByTheTransform)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    world.Attach(*part); // its box is empty
    part->ApplyPosition(1, 2, 3);
    // Space 2 ignores the position just applied; space 0 adds it, so x runs from 1 - 0.01 = 0.99
    // to 1 + 0.01 = 1.01.
    const float local[6] = {-0.01f, -0.01f, -0.01f, 0.01f, 0.01f, 0.01f};
    ExpectBox(part->GetBoundingBox(2, false, false), local);
    const float moved[6] = {0.99f, 1.99f, 2.99f, 1.01f, 2.01f, 3.01f};
    ExpectBox(part->GetBoundingBox(0, false, false), moved);
}

TEST(RigblockBounds, ABoxWithANaNCornerCountsAsDegenerate)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    EditorInstance* instance = world.Attach(*part);
    // Ordered comparisons with NaN are false, so a check for min > max alone would accept this box
    // as valid.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float withNaN[6] = {-1, nan, -1, 1, 1, 1};
    SetBox(instance, withNaN);
    const float small[6] = {-0.01f, -0.01f, -0.01f, 0.01f, 0.01f, 0.01f};
    ExpectBox(part->GetBoundingBox(2, false, false), small);
    // The largest finite float is not infinity, so a check for finite values would let it through.
    // One such corner value is enough to make the whole box degenerate.
    const float unbounded[6] = {-std::numeric_limits<float>::max(), -1, -1, 1, 1, 1};
    SetBox(instance, unbounded);
    ExpectBox(part->GetBoundingBox(2, false, false), small);
}

TEST(RigblockBounds, WithoutAnInstanceAnUnknownBlockGivesTheBlockDataFallback)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    // Ten times the half-width used for an empty instance box, which tells the two fallbacks
    // apart.
    const float fallback[6] = {-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f};
    {
        UnknownBlocks blocks;
        ExpectBox(part->GetBoundingBox(2, false, false), fallback);
    }
    ExpectBox(part->GetBoundingBox(2, false, false), fallback); // no block data published
}

TEST(RigblockBounds, FixedBoxesOnlyWhenAsked)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* body = tree.Make({cEditorRigblock::kFlagOwnSkin, cEditorRigblock::kFlagBody});
    cEditorRigblock* segment = tree.Make({cEditorRigblock::kFlagOwnSkin, cEditorRigblock::kFlagSegment});
    const float meshBox[6] = {-1, -2, -3, 1, 2, 3};
    SetBox(world.Attach(*body), meshBox);
    SetBox(world.Attach(*segment), meshBox);
    // The offset's y becomes the lower end of the fixed segment box, whose upper end stays at 0.
    segment->mOffset[1] = -0.4f;

    ExpectBox(body->GetBoundingBox(2, false, false), meshBox);
    ExpectBox(segment->GetBoundingBox(2, false, false), meshBox);
    // The fixed box replaces the mesh box outright: none of the extents 1, 2 and 3 shows up in it,
    // and in z it is not centred on the origin.
    const float bodyBox[6] = {-0.19f, -0.07f, -0.35f, 0.19f, 0.07f, 0.03f};
    ExpectBox(body->GetBoundingBox(2, true, false), bodyBox);
    // h = (1 + 1) x 0.5 x 0.06 with no chain child.
    const float segmentBox[6] = {-0.06f, -0.4f, -0.06f, 0.06f, 0.0f, 0.06f};
    ExpectBox(segment->GetBoundingBox(2, true, false), segmentBox);
}

TEST(RigblockBounds, ScaledPartSpaceAndChildren)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* parent = tree.Make();
    cEditorRigblock* child = tree.Make();
    parent->AddChild(child);
    const float parentBox[6] = {0, 0, 0, 2, 2, 2};
    const float childBox[6] = {-1, 0, 0, 0, 1, 3};
    SetBox(world.Attach(*parent), parentBox);
    SetBox(world.Attach(*child), childBox);
    // The scale shows only in space 1. The space 2 box further down still uses the parent's
    // unscaled 0 to 2.
    parent->mScale = 2;
    const float scaled[6] = {-1, -1, -1, 3, 3, 3}; // about the centre (1, 1, 1)
    ExpectBox(parent->GetBoundingBox(1, false, false), scaled);
    // The smallest minimum and largest maximum on each axis: x starts at the child's -1, and z
    // ends at the child's 3 instead of the parent's 2.
    const float united[6] = {-1, 0, 0, 2, 2, 3};
    ExpectBox(parent->GetBoundingBox(2, false, true), united);
    // The computed box of the world with flag 21.
    parent->SetFlag(21, true);
    const float computed[6] = {-1, -1, -1, 1, 1, 1};
    ExpectBox(parent->GetBoundingBox(2, false, false), computed);
}

TEST(RigblockBounds, SideFromPositionOrientationAndTheDeadZone)
{
    // The limit itself still counts as the centre; a side begins strictly beyond 0.001.
    EXPECT_EQ(cEditorRigblock::SideOf(0.001f), 0);
    EXPECT_EQ(cEditorRigblock::SideOf(-0.001f), 0);
    EXPECT_EQ(cEditorRigblock::SideOf(0.0011f), 1);
    EXPECT_EQ(cEditorRigblock::SideOf(-0.0011f), -1);

    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    // Inside the dead zone, so the position gives no side and the orientation has to decide.
    part->mPosition[0] = 0.0005f;
    // Primary row (row 1) with x = -0.5: a rotation about z by 30 degrees.
    const float c = std::sqrt(3.0f) / 2;
    const float rows[9] = {c, 0.5f, 0, -0.5f, c, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        part->mOrientation.m[i] = rows[i];
    // The side is opposite in sign to the primary row's x: -0.5 gives 1.
    EXPECT_EQ(part->ComputeSide(), 1);
    // With flag 48 the orientation is no longer consulted, and the part counts as centred.
    part->SetFlag(48, true);
    EXPECT_EQ(part->ComputeSide(), 0);
    part->SetFlag(cEditorRigblock::kFlagBody, true);
    // Far outside the dead zone, yet with the body flag and flag 48 both set the side stays 0.
    part->mPosition[0] = 5;
    EXPECT_EQ(part->ComputeSide(), 0);
}

TEST(RigblockBounds, SetSideTakesTheParentsSideAndNegatesTheTwin)
{
    // A parent side of 1 or -1 is taken over as it is. For 0 and -2 the child uses its own
    // computed side, -1. The sign is the negated stored side in every row.
    const struct
    {
        int32_t parentSide;
        int32_t stored;
        int32_t sign;
    } cases[] = {{1, 1, -1}, {-1, -1, 1}, {0, -1, 1}, {-2, -1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.parentSide);
        PartTestTree tree;
        cEditorRigblock* parent = tree.Make();
        cEditorRigblock* child = tree.Make();
        cEditorRigblock* twin = tree.Make();
        parent->AddChild(child);
        PartTestTree::Twin(child, twin);
        parent->mSide = c.parentSide;
        child->mPosition[0] = -1; // computes -1
        // -2 is no side but a request to work one out, from the parent first and then from the
        // child itself.
        child->SetSide(-2);
        EXPECT_EQ(child->GetSide(), c.stored);
        EXPECT_EQ(child->mSideSign, c.sign);
        EXPECT_EQ(twin->GetSide(), -c.stored);
        // The twin's sign stays 1 even when its side is -1; only the side is mirrored.
        EXPECT_EQ(twin->mSideSign, 1);
    }
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* twin = tree.Make();
    PartTestTree::Twin(part, twin);
    // An explicit side is stored without looking at the position, and 0 negates to 0, so both
    // twins end up centred.
    part->SetSide(1);
    EXPECT_EQ(twin->GetSide(), -1);
    part->SetSide(0);
    EXPECT_EQ(twin->GetSide(), 0);
}

TEST(RigblockBounds, ChildHalfSizeAndMuscleScaleWithoutChildren)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    EXPECT_EQ(part->GetChildHalfSize(), 1.0f);
    EXPECT_EQ(part->GetChildBaseMuscleScale(), 1.0f);
}

TEST(RigblockBounds, ClampOffsetToSideKeepsTheExtentsOnTheSide)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    // On the negative side x may be at most -0.3, so that the maximum edge ends at 0. On the
    // positive side it must be at least 0.2, so that the minimum edge starts at 0. Side 0 clamps
    // like -1 here, which takes 0.5 to -0.3.
    const float box[6] = {-0.2f, -0.1f, -0.1f, 0.3f, 0.1f, 0.1f};
    SetBox(world.Attach(*part), box);
    const struct
    {
        float x;
        int32_t side;
        float out;
    } cases[] = {
        {-0.3f, 0, -0.3f}, {0.5f, 0, -0.3f}, {0.0f, -1, -0.3f}, {-0.31f, 0, -0.31f},
        {0.1f, 1, 0.2f},   {0.2f, 1, 0.2f},  {0.5f, 1, 0.5f},
    };
    for (const auto& c : cases)
    {
        // The clamp changes its first argument in place, so it gets a copy of the constant case
        // value.
        float x = c.x;
        part->ClampOffsetToSide(x, 0, 0, c.side);
        EXPECT_FLOAT_EQ(x, c.out) << c.x << " side " << c.side;
    }
    // Half the distance from the origin to the minimum corner (-0.2, -0.1, -0.1).
    EXPECT_NEAR(part->GetHalfSize(), 0.5f * std::sqrt(0.06f), 1e-6f);
}

TEST(RigblockBounds, NearCentreTests)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    part->mPickRadius = 0.5f; // clamped to 0.13
    EXPECT_TRUE(part->IsNearCentre(0.12f, 1));
    // The comparison is strict: a distance equal to the clamped radius is already outside.
    EXPECT_FALSE(part->IsNearCentre(0.13f, 1));
    part->mPickRadius = 0.001f; // clamped to 0.01
    // The second argument multiplies the radius, 0.01 x 2 = 0.02, and the distance counts without
    // its sign.
    EXPECT_TRUE(part->IsNearCentre(-0.019f, 2));
    // The edge size is not held to the 0.13 limit: 0.2 x 2 = 0.4 still admits 0.39, where a
    // clamped 0.26 would not.
    part->mEdgeSize = 0.2f;
    EXPECT_TRUE(part->IsNearCentre2(0.39f, 2));
    EXPECT_FALSE(part->IsNearCentre2(0.4f, 2));
}

} // namespace

namespace {

TEST(RigblockSideVariants, VariantPropertiesBySide)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    // Without a property list both queries answer false.
    EXPECT_FALSE(part->HasSideVariant(1));
    EXPECT_FALSE(part->HasCentreOrSideVariant(0));
    // The raw pointer stays usable because the part holds the list, so properties set later are
    // seen by the part at once.
    auto* list = new cPropertyList;
    list->AddRef();
    ZoVariant right;
    right.SetKey(ZoVariant::Key{{0x55u, 0, 1}});
    list->SetProperty(0x0F48EB09u, right);
    part->mpPropList = list; // the part takes the reference
    EXPECT_TRUE(part->HasSideVariant(1));
    EXPECT_FALSE(part->HasSideVariant(-1));
    EXPECT_FALSE(part->HasSideVariant(0));
    EXPECT_FALSE(part->HasSideVariant(2));
    // Only the property of side 1 exists, yet asking for side -1 finds it; asking for the centre
    // does not.
    EXPECT_TRUE(part->HasCentreOrSideVariant(-1));
    EXPECT_FALSE(part->HasCentreOrSideVariant(0));
    EXPECT_EQ(part->GetVariantSide(0x55u), 1);
    // An id that matches no variant gives -1, the same value as the negative side.
    EXPECT_EQ(part->GetVariantSide(0x56u), -1);

    // The preferred side of a part on the plane comes from its boolean property.
    list->SetProperty(0x7BD0CA3Eu, ZoVariant(true));
    EXPECT_EQ(part->ComputeSide(), -1);
    // The two root flags are read from the list, mirrored to the twin.
    list->SetProperty(0x8E31D974u, ZoVariant(true));
    // Raised beforehand to show that the read writes both bits: it sets 35 and also clears a 51
    // left from earlier.
    part->SetFlag(51, true);
    part->ReadFlags35And51();
    EXPECT_TRUE(part->HasFlag(35));
    EXPECT_FALSE(part->HasFlag(51));
}

TEST(RigblockModelBox, OwnSkinPartsWithoutBit7HaveNone)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    const float box[6] = {-1, -1, -1, 2, 2, 2};
    SetBox(world.Attach(*part), box);
    ExpectBox(part->GetModelBox(), box);
    // The own-skin flag alone empties the model box although the instance still holds one. Adding
    // the body flag brings the same box back.
    part->SetFlag(cEditorRigblock::kFlagOwnSkin, true);
    EXPECT_TRUE(part->GetModelBox().IsEmpty());
    part->SetFlag(cEditorRigblock::kFlagBody, true);
    ExpectBox(part->GetModelBox(), box);
}

TEST(RigblockUpdate, AnAnchoredPartFollowsItsBoneEveryFrame)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make({cEditorRigblock::kFlagAnchored});
    // Must leave the list empty, so that the single entry checked below can only come from the
    // second call.
    part->Update(16); // no instance yet
    EXPECT_TRUE(world.mAnchored.empty());
    EditorInstance* instance = world.Attach(*part);
    part->Update(16);
    ASSERT_EQ(world.mAnchored.size(), 1u);
    EXPECT_EQ(world.mAnchored[0], instance);
}

} // namespace
