/*
 * Checks that moving, turning or reflecting one part carries the right others along: a list of
 * parts, a subtree, or the mirrored twin. Each test builds its parts in its own PartTestTree,
 * changes one of them and compares positions and orientations with values worked out by hand.
 * Mirroring negates x, so a part at (1, 2, 3) has its twin at (-1, 2, 3).
 */
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/parts/EditorRigblock.h"

#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void Place(cEditorRigblock* part, float x, float y, float z)
{
    const float p[3] = {x, y, z};
    part->SetPosition(p);
}

// Row i is where axis i goes: with a at a quarter turn and b zero, row 0 becomes (0, 1, 0). Only
// the entries of each turning plane are written, so the rest must start as the identity.
Matrix3 Turn(float a, float b)
{
    // About z by a, then about x by b.
    Matrix3 z;
    z.m[0] = std::cos(a);
    z.m[1] = std::sin(a);
    z.m[3] = -std::sin(a);
    z.m[4] = std::cos(a);
    Matrix3 x;
    x.m[4] = std::cos(b);
    x.m[5] = std::sin(b);
    x.m[7] = -std::sin(b);
    x.m[8] = std::cos(b);
    z *= x;
    return z;
}

void ExpectNear(const Matrix3& a, const Matrix3& b)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << i;
}

TEST(GroupMoves, CarryingAnEmptyListReappliesThePositionOnly)
{
    PartTestTree tree;
    tree.Mirror(true);
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* twin = tree.Make();
    cEditorRigblock* other = tree.Make();
    PartTestTree::Twin(part, twin);
    // ApplyPosition leaves the twin behind, so the -1 expected below can only come from
    // CarryListWithPart.
    part->ApplyPosition(1, 2, 3); // moved without its twin
    Place(other, 5, 5, 5);
    const float old[3] = {0, 0, 0};
    CarryListWithPart(part, {}, old);
    EXPECT_EQ(part->mPosition[0], 1.0f);
    EXPECT_EQ(twin->mPosition[0], -1.0f);
    EXPECT_EQ(twin->mPosition[2], 3.0f);
    EXPECT_EQ(other->mPosition[0], 5.0f);
    // The list moves by the part's position minus old, here (1, 2, 3), so 5 becomes 6 in x and 8
    // in z.
    CarryListWithPart(part, {other}, old);
    EXPECT_EQ(other->mPosition[0], 6.0f);
    EXPECT_EQ(other->mPosition[2], 8.0f);
}

TEST(GroupMoves, RotatingWithPartsTurnsTheListAboutThePart)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* q = tree.Make();
    Place(part, 1, 0, 0);
    Place(q, 2, 0, 0);
    const float to[3] = {1, 1, 0};
    // The part goes from (1, 0, 0) to (1, 1, 0), and q takes the same step of (0, 1, 0).
    part->RotateWithParts({q}, to, part->mBaseOrientation); // same orientation: translation only
    EXPECT_FLOAT_EQ(q->mPosition[0], 2);
    EXPECT_FLOAT_EQ(q->mPosition[1], 1);
    ExpectNear(q->mBaseOrientation, Matrix3{});
    const Matrix3 quarter = Turn(1.5707964f, 0);
    // The part already stands at the target, so this time only the turn moves q.
    part->RotateWithParts({q}, to, quarter);
    // (1, 0, 0) from the part turned a quarter about z: (0, 1, 0).
    EXPECT_NEAR(q->mPosition[0], 1, 1e-6f);
    EXPECT_NEAR(q->mPosition[1], 2, 1e-6f);
    ExpectNear(q->mBaseOrientation, quarter);
}

TEST(GroupMoves, ReflectingTwiceRestoresAndAsymmetricSubtreesStay)
{
    PartTestTree tree;
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* child = tree.Make();
    cEditorRigblock* odd = tree.Make({cEditorRigblock::kFlagAsymmetric});
    // Carries no flag itself; it stays put because its parent is asymmetric.
    cEditorRigblock* belowOdd = tree.Make();
    root->AddChild(child);
    root->AddChild(odd);
    odd->AddChild(belowOdd);
    Place(root, 0.5f, 1, 2);
    Place(child, 1.5f, -1, 0);
    Place(belowOdd, 3, 3, 3);
    child->SetTransform(Turn(0.3f, 0.7f));
    child->SetOrientationMirrored(Turn(-0.4f, 0.2f));
    // Read after both setters, as the state that two reflections must bring back.
    const Matrix3 base = child->mBaseOrientation;
    const Matrix3 user = child->mUserOrientation;
    // Reflection in the plane x = c sends x to 2c - x; with c = 0 that is a change of sign.
    root->ReflectSubtreeAcrossPlane(0, false, false);
    EXPECT_FLOAT_EQ(root->mPosition[0], -0.5f);
    EXPECT_FLOAT_EQ(child->mPosition[0], -1.5f);
    EXPECT_FLOAT_EQ(belowOdd->mPosition[0], 3);
    root->ReflectSubtreeAcrossPlane(0, false, false);
    EXPECT_FLOAT_EQ(child->mPosition[0], 1.5f);
    ExpectNear(child->mBaseOrientation, base);
    ExpectNear(child->mUserOrientation, user);
    root->ReflectSubtreeAcrossPlane(1, false, false); // x = 1: 1.5 goes to 0.5
    EXPECT_FLOAT_EQ(child->mPosition[0], 0.5f);
}

TEST(GroupMoves, SetAsideOffsetAndOrphanTwins)
{
    PartTestTree tree;
    cEditorRigblock* lone = tree.Make();
    cEditorRigblock* other = tree.Make();
    const float offset[3] = {1, 2, 3};
    // Without a twin the call changes this part alone.
    lone->SetSetAsideOffsetMirrored(offset);
    EXPECT_EQ(lone->mAsideOffset[0], 1.0f);
    EXPECT_EQ(other->mAsideOffset[0], 0.0f);
    PartTestTree::Twin(lone, other);
    lone->SetSetAsideOffsetMirrored(offset); // mirroring off: the twin still takes it
    EXPECT_EQ(other->mAsideOffset[0], -1.0f);
    EXPECT_EQ(other->mAsideOffset[2], 3.0f);

    // Only a spine with side 0 adopts the orphan; with side 1 the orphan stays without a parent.
    for (const int32_t side : {1, 0})
    {
        PartTestTree t2;
        cEditorRigblock* spine = t2.Make();
        cEditorRigblock* leg = t2.Make();
        cEditorRigblock* orphan = t2.Make();
        spine->mSide = side;
        spine->AddChild(leg);
        // The leg has a parent and its twin has none, which is what makes the twin an orphan.
        PartTestTree::Twin(leg, orphan);
        spine->ReattachOrphanTwins();
        EXPECT_EQ(orphan->GetParent(), side == 0 ? spine : nullptr);
    }
}

} // namespace
