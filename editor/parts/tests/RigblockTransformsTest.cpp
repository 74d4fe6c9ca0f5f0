/*
 * Checks what a part's setters store, when they raise the changed bit, and how a move or turn
 * reaches an attached instance and a mirrored twin. The tests build their parts through a
 * PartTestTree of their own, which also switches mirroring on and off; a FakeEditorModelWorld
 * joins in where the instance's transform is read back. Matrices are compared element by element
 * with a small tolerance, while plain stored values are mostly compared exactly.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/model/MirrorOrientation.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The nine values fill the matrix in reading order, so a, b, c is row 0. Vectors multiply from the
// left here, which makes row 0 the image of the x axis.
Matrix3 Rows(float a, float b, float c, float d, float e, float f, float g, float h, float i)
{
    Matrix3 m;
    const float values[9] = {a, b, c, d, e, f, g, h, i};
    for (int k = 0; k < 9; ++k)
        m.m[k] = values[k];
    return m;
}

void ExpectMatrixNear(const Matrix3& actual, const Matrix3& expected)
{
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(actual.m[k], expected.m[k], 1e-5f) << "element " << k;
}

TEST(RigblockTransforms, ApplyingTheSamePositionLeavesTheChangeBitButMovesTheInstance)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    EditorInstance* instance = world.Attach(*part);
    part->ApplyPosition(0, 0, 0);
    EXPECT_FALSE(part->HasFlag(cEditorRigblock::kFlagChanged));
    // The count rises although 0, 0, 0 was already the position: the comparison that spares the
    // changed bit does not spare the instance the write.
    EXPECT_EQ(instance->mTransform.mChangeCount, 1);
    EXPECT_TRUE(instance->mTransform.mFlags & Transform::kFlagPosition);
    part->ApplyPosition(1, 2, 3);
    EXPECT_TRUE(part->HasFlag(cEditorRigblock::kFlagChanged));
    EXPECT_EQ(instance->mTransform.mChangeCount, 2);
    EXPECT_EQ(instance->mTransform.mPosition[0], 1.0f);
    EXPECT_EQ(instance->mTransform.mPosition[2], 3.0f);
}

TEST(RigblockTransforms, SetPositionWhileMirroringPutsTheTwinAcrossThePlane)
{
    PartTestTree tree;
    tree.Mirror(true);
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* twin = tree.Make();
    PartTestTree::Twin(part, twin);
    const float p[3] = {0.5f, 1, 2};
    part->ApplyPosition(0.5f, 1, 2); // the part is there already
    // The part does not move in this call, so the twin can reach its place only if mirroring runs
    // even for an unchanged position.
    part->SetPosition(p);
    // The mirror plane is x = 0, so x changes sign and y and z carry over.
    EXPECT_EQ(twin->mPosition[0], -0.5f);
    EXPECT_EQ(twin->mPosition[1], 1.0f);
    EXPECT_EQ(twin->mPosition[2], 2.0f);

    tree.Mirror(false);
    const float q[3] = {3, 3, 3};
    part->SetPosition(q);
    // The two are still linked, but with mirroring off the twin keeps -0.5 instead of following to
    // -3.
    EXPECT_EQ(twin->mPosition[0], -0.5f);
}

TEST(RigblockTransforms, UserOrientationWaitsForTheBaseAndThenBothTwinsTakeUserTimesBase)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    tree.Mirror(true);
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* twin = tree.Make();
    PartTestTree::Twin(part, twin);
    EditorInstance* instance = world.Attach(*part);

    const Matrix3 quarterAboutZ = Rows(0, 1, 0, -1, 0, 0, 0, 0, 1);
    // No base has been given yet, so the turn is only stored, mirrored on the twin. Orientation,
    // instance and changed bit stay untouched until SetTransformMirrored supplies the base.
    part->SetOrientationMirrored(quarterAboutZ);
    ExpectMatrixNear(part->mOrientation, Matrix3{});
    ExpectMatrixNear(twin->mOrientation, Matrix3{});
    EXPECT_EQ(instance->mTransform.mChangeCount, 0);
    EXPECT_FALSE(part->HasFlag(cEditorRigblock::kFlagChanged));
    ExpectMatrixNear(part->mUserOrientation, quarterAboutZ);
    ExpectMatrixNear(twin->mUserOrientation, Rows(0, -1, 0, 1, 0, 0, 0, 0, 1));

    const Matrix3 quarterAboutX = Rows(1, 0, 0, 0, 0, 1, 0, -1, 0);
    part->SetTransformMirrored(quarterAboutX);
    // User times base, row by row: user row 0 is (0, 1, 0) and picks base row 1, (0, 0, 1); user
    // row 1 negates base row 0; user row 2 keeps base row 2. The reverse order would give (0, 1,
    // 0) as row 0, so this also pins the order of the product.
    ExpectMatrixNear(part->mOrientation, Rows(0, 0, 1, -1, 0, 0, 0, -1, 0));
    // A turn about x is its own mirror image across x = 0, so the twin shares the base and differs
    // only through its mirrored user turn.
    ExpectMatrixNear(twin->mOrientation, Rows(0, 0, -1, 1, 0, 0, 0, -1, 0));
    ExpectMatrixNear(instance->mTransform.mRotation, part->mOrientation);
    EXPECT_TRUE(instance->mTransform.mFlags & Transform::kFlagRotation);
    EXPECT_TRUE(part->HasFlag(cEditorRigblock::kFlagChanged));
    EXPECT_TRUE(twin->HasFlag(cEditorRigblock::kFlagChanged));
}

// Mirroring across x = 0 negates the elements with exactly one index on x, that is 1, 2, 3 and 6.
// The diagonal stays, and the two sines of a turn about y swap signs, which is the turn by the
// opposite angle.
TEST(RigblockTransforms, MirroringKeepsTheIdentityAndReversesARotationAboutY)
{
    Matrix3 out;
    ExpectMatrixNear(MirrorOrientation(out, Matrix3{}), Matrix3{});
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    const Matrix3 aboutY = Rows(c, 0, -s, 0, 1, 0, s, 0, c);
    ExpectMatrixNear(MirrorOrientation(out, aboutY), Rows(c, 0, s, 0, 1, 0, -s, 0, c));
    // In place.
    Matrix3 inPlace = aboutY;
    // Source and destination are one object here, so the function must not depend on an element it
    // has already overwritten.
    ExpectMatrixNear(MirrorOrientation(inPlace, inPlace), Rows(c, 0, s, 0, 1, 0, -s, 0, c));
}

TEST(RigblockTransforms, MuscleScaleIsClampedAndARepeatSetsNoBit)
{
    const struct
    {
        float in;
        float stored;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        PartTestTree tree;
        cEditorRigblock* part = tree.Make();
        part->SetMuscleScale(c.in);
        EXPECT_EQ(part->mMuscleScale, c.stored) << c.in;
        EXPECT_TRUE(part->HasFlag(cEditorRigblock::kFlagChanged));
        part->SetFlag(cEditorRigblock::kFlagChanged, false);
        // The repeat passes the raw input again. For 1.5 the stored value is 1.0, so the bit stays
        // clear only if the comparison is made after clamping to 0..1.
        part->SetMuscleScale(c.in);
        EXPECT_FALSE(part->HasFlag(cEditorRigblock::kFlagChanged));
    }
}

TEST(RigblockTransforms, LimbTypeIsTakenOnlyWithBits10And11)
{
    const struct
    {
        bool bit10;
        bool bit11;
        // With either bit missing the 7 is refused and no change is flagged. The value then read
        // is 2 with bit 11 alone and 3 without bit 11.
        int32_t stored;
    } cases[] = {{true, true, 7}, {false, true, 2}, {true, false, 3}, {false, false, 3}};
    for (const auto& c : cases)
    {
        PartTestTree tree;
        cEditorRigblock* part = tree.Make();
        part->SetFlag(cEditorRigblock::kFlagOwnSkin, c.bit10);
        part->SetFlag(cEditorRigblock::kFlagSegment, c.bit11);
        part->SetLimbType(7);
        EXPECT_EQ(part->mLimbType, c.stored);
        EXPECT_EQ(part->HasFlag(cEditorRigblock::kFlagChanged), c.bit10 && c.bit11);
    }
}

TEST(RigblockTransforms, SetTwinOfNullClearsBothLinks)
{
    PartTestTree tree;
    cEditorRigblock* a = tree.Make();
    cEditorRigblock* b = tree.Make();
    a->SetTwin(b);
    EXPECT_EQ(b->GetTwin(), a);
    // One reference belongs to the tree and one to the twin's link. Two linked parts hold each
    // other, so the link has to be cleared before either count can fall to zero.
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(b->GetRefCount(), 2);
    a->SetTwin(b); // repeated: nothing changes
    EXPECT_EQ(b->GetRefCount(), 2);
    // Clearing from one side must undo both links and give back both references; otherwise b would
    // still point at a.
    a->SetTwin(nullptr);
    EXPECT_EQ(a->GetTwin(), nullptr);
    EXPECT_EQ(b->GetTwin(), nullptr);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);
}

TEST(RigblockTransforms, HomePositionAndOffsets)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    part->ApplyPosition(1, 2, 3);
    part->SetHomePosition(4, 5, 6);
    EXPECT_TRUE(part->HasHomePosition());
    EXPECT_EQ(part->GetHomePosition()[1], 5.0f);
    part->ResetHomePosition();
    EXPECT_FALSE(part->HasHomePosition());
    // Without a home position of its own the part answers with its current position, here z = 3.
    EXPECT_EQ(part->GetHomePosition()[2], 3.0f);

    part->mScale = 2;
    part->mOffset[0] = 1;
    part->SetTransform(Rows(0, 1, 0, -1, 0, 0, 0, 0, 1));
    float offset[3];
    part->GetOffsetInModel(offset); // (2, 0, 0) times the rotation: 2 x row 0
    EXPECT_NEAR(offset[0], 0, 1e-6f);
    EXPECT_NEAR(offset[1], 2, 1e-6f);
    part->mOffsetAtOne[2] = -1.5f;
    // The length is scaled like the offset: 1.5 times the scale of 2.
    EXPECT_FLOAT_EQ(part->GetOffsetAtOneLength(), 3.0f);
    EXPECT_EQ(part->GetChildBaseMuscleScale(), 1.0f);
}

} // namespace
