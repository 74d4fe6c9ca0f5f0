#include "editor/parts/EditorRigblock.h"

#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

void ExpectPoint(const float p[3], float x, float y, float z)
{
    EXPECT_NEAR(p[0], x, 1e-5f);
    EXPECT_NEAR(p[1], y, 1e-5f);
    EXPECT_NEAR(p[2], z, 1e-5f);
}

void ExpectRows(const Matrix3& m, const float expected[9])
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.m[i], expected[i], 1e-5f) << "element " << i;
}

// A quarter turn about Z: the parent's local X points along model Y.
const Matrix3 kQuarter = Matrix3{{0, 1, 0, -1, 0, 0, 0, 0, 1}};

TEST(RigblockAttachment, DirectionIsKeptInTheParentsFrame)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    part->SetAttachDirection(1, 2, 3, false);
    float out[3];
    part->GetAttachDirection(true, out);
    ExpectPoint(out, 1, 2, 3);

    cEditorRigblock* parent = tree.Make();
    parent->mOrientation = kQuarter;
    parent->AddChild(part);
    // Model Y is the parent's local X.
    part->SetAttachDirection(0, 1, 0, false);
    part->GetAttachDirection(false, out);
    ExpectPoint(out, 1, 0, 0);
    part->GetAttachDirection(true, out);
    ExpectPoint(out, 0, 1, 0);
    part->SetAttachDirection(0, 1, 0, true);
    part->GetAttachDirection(false, out);
    ExpectPoint(out, 0, 1, 0);
}

TEST(RigblockAttachment, PointIsKeptRelativeToThePosition)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    part->mPosition[0] = 1.0f;
    part->SetAttachPoint(2, 3, 4, false);
    float out[3];
    part->GetAttachPoint(true, out);
    ExpectPoint(out, 2, 3, 4);
    part->GetAttachPoint(false, out);
    ExpectPoint(out, 1, 3, 4);
    part->mPosition[1] = 0.5f;
    part->GetAttachPoint(true, out);
    ExpectPoint(out, 2, 3.5f, 4);
}

TEST(RigblockAttachment, ParentDirection)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    float out[3];
    part->GetParentDirection(out);
    ExpectPoint(out, -1, -1, -1);

    cEditorRigblock* parent = tree.Make();
    parent->mOrientation = kQuarter;
    parent->AddChild(part);
    parent->mPosition[1] = 2.0f;
    // Towards the parent along model +Y: the parent's local +X.
    part->GetParentDirection(out);
    ExpectPoint(out, 1, 0, 0);
    // At the parent's position: no direction, and no NaN.
    part->mPosition[1] = 2.0f;
    part->GetParentDirection(out);
    ExpectPoint(out, 0, 0, 0);
}

TEST(RigblockAttachment, ParentDirectionFromTheTrackedTriangle)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* parent = tree.Make();
    world.Attach(*parent);
    cEditorRigblock* part = tree.Make();
    parent->AddChild(part);
    // Normal +Z; a point on the triangle gives weights summing to 1: the result is -n.
    world.PlaceTriangle(0, {0, 0, 0, 2, 0, 0, 0, 2, 0});
    part->SetAttachmentTracker(world.NewTracker(0));
    part->mPosition[0] = 0.5f;
    part->mPosition[1] = 0.5f;
    float out[3];
    part->GetParentDirection(out);
    ExpectPoint(out, 0, 0, -1);
    // Area weights sum to 1 outside the triangle too: still -n, here with the parent turned so
    // the triangle faces model -Z, and in model space, not the parent's frame.
    part->mPosition[0] = 3.0f;
    part->mPosition[1] = 0.0f;
    parent->mpModelInstance->mTransform.SetRotation(Matrix3{{1, 0, 0, 0, -1, 0, 0, 0, -1}});
    part->GetParentDirection(out);
    ExpectPoint(out, 0, 0, 1);
}

TEST(RigblockAttachment, AttachAtAPointOfTheParentsSurface)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* parent = tree.Make();
    world.Attach(*parent);
    world.PlaceTriangle(3, {0, 0, 0, 2, 0, 0, 0, 2, 0});
    cEditorRigblock* part = tree.Make();
    const float point[3] = {0.5f, 0.5f, 0};
    const float up[3] = {0, 0, 1};
    // Without a parent nothing happens.
    part->AttachToParentTriangle(3, point, up, 0);
    EXPECT_EQ(part->GetAttachmentTracker(), nullptr);

    parent->AddChild(part);
    part->mPosition[0] = 0.5f;
    part->mPosition[1] = 0.5f;
    part->mPosition[2] = 1.0f;
    part->AttachToParentTriangle(3, point, up, 0);
    ASSERT_NE(part->GetAttachmentTracker(), nullptr);
    ExpectPoint(part->GetAttachmentWeights(), 0.5f, 0.25f, 0.25f);
    float out[3];
    part->GetAttachPoint(false, out);
    ExpectPoint(out, 0, 0, -1);
    part->GetAttachDirection(true, out);
    ExpectPoint(out, 0, 0, 1);
    // The part's position is pinned one unit above the surface point.
    float pinned[3];
    Matrix3 orientation;
    ASSERT_TRUE(part->mpAttachment->Evaluate(pinned, orientation));
    ExpectPoint(pinned, 0.5f, 0.5f, 1);
    // A triangle the parent lacks binds nothing.
    const float other[3] = {9, 9, 9};
    part->AttachToParentTriangle(8, other, up, 0);
    part->GetAttachPoint(true, out);
    ExpectPoint(out, 0.5f, 0.5f, 0);
}

TEST(RigblockAttachment, AttachFrames)
{
    PartTestTree tree;
    struct Case
    {
        std::vector<int> bits;
        float x;
        bool mirror;
        float rows[9];
    };
    // Looking along +Y (dx 0, dy 1): v = -Y, FrameFromNormal (-Y, Z): row 1 = +Y,
    // row 0 = Y x Z = X, row 2 = X x Y = Z.
    const Case cases[] = {
        {{34}, -0.2f, false, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
        {{34}, 0.2f, false, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {{cEditorRigblock::kFlagOnPlane}, -0.2f, true, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
        {{}, 0.2f, false, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {{19}, 0.2f, false, {0, 1, 0, -1, 0, 0, 0, 0, 1}},
        {{19}, -0.2f, false, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        tree.Mirror(c.mirror);
        cEditorRigblock* part = tree.Make();
        for (int bit : c.bits)
            part->SetFlag(bit, true);
        part->mPosition[0] = c.x;
        ExpectRows(part->GetAttachFrame(0, 1), c.rows);
    }
    // Looking along +X: v = -X; FrameFromNormal (-X, Z): row 1 = +X, row 0 = X x Z = -Y.
    cEditorRigblock* plain = tree.Make();
    const float alongX[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    ExpectRows(plain->GetAttachFrame(1, 0), alongX);
    cEditorRigblock* segment = tree.Make({cEditorRigblock::kFlagSegment});
    segment->mOrientation = kQuarter;
    ExpectRows(segment->GetAttachFrame(0, 1), kQuarter.m);
}

TEST(RigblockAttachment, SlotsAndAngles)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    RigblockSlot slot;
    slot.mPoint[0] = 1.0f;
    part->mSlots.push_back(slot);
    EXPECT_EQ(part->GetSlotCount(), 1);
    EXPECT_EQ(part->GetSlot(0).mPoint[0], 1.0f);
    for (int index : {-1, 1})
    {
        const RigblockSlot& none = part->GetSlot(index);
        EXPECT_EQ(none.mPoint[0], 0.0f);
        EXPECT_EQ(none.mpAttachment, nullptr);
        EXPECT_EQ(none.mbFlag, 0);
    }
    const float a[3] = {1, 1, 0}, b[3] = {2, 2, 0}, c[3] = {-3, -3, 0}, d[3] = {0, 0, 5};
    EXPECT_NEAR(AngleBetween(a, b), 0.0f, 1e-3f);
    EXPECT_NEAR(AngleBetween(a, c), kPi, 1e-3f);
    EXPECT_NEAR(AngleBetween(a, d), kPi / 2, 1e-6f);
}

TEST(RigblockAttachment, SymmetricTolerance)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    part->mEdgeFactor2 = 0.5f;
    // A turn about X is already symmetric; a turn about Z by 0.2 leaves row 0 0.2 from X.
    const float x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    Matrix3 aboutX, aboutZ;
    Matrix3FromAngleAxis(aboutX, x, 0.7f);
    Matrix3FromAngleAxis(aboutZ, z, 0.2f);
    EXPECT_TRUE(part->IsOrientationWithinSymmetricTolerance(aboutX, 0.01f));
    EXPECT_TRUE(part->IsOrientationWithinSymmetricTolerance(aboutZ, 0.41f));
    EXPECT_FALSE(part->IsOrientationWithinSymmetricTolerance(aboutZ, 0.39f));
}

} // namespace
