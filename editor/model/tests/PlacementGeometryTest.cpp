#include "editor/model/placement/PlacementGeometry.h"

#include "editor/parts/tests/support/PartTestTree.h"

#include "graphics/core/maths/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Placement;

void ExpectRows(const Matrix3& m, const float expected[9], float tolerance = 1e-6f)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.m[i], expected[i], tolerance) << "element " << i;
}

TEST(BuildVolume, APointInsideIsLeftAlone)
{
    float point[3] = {0.5f, -0.5f, 1.0f};
    Matrix3 frame;
    frame.m[0] = 7.0f; // a marker the clamp must not touch
    EXPECT_EQ(ClampToBuildVolume(point, 4.0f, 0.0f, 2.0f, &frame), kClampInside);
    EXPECT_EQ(point[0], 0.5f);
    EXPECT_EQ(point[1], -0.5f);
    EXPECT_EQ(point[2], 1.0f);
    EXPECT_EQ(frame.m[0], 7.0f);
}

TEST(BuildVolume, TheWallWinsOverTheFloor)
{
    // (3, 4) lies 5 from the axis; the radius is 1, so x and y shrink by 1/5 to (0.6, 0.8).
    float point[3] = {3.0f, 4.0f, -1.0f};
    Matrix3 frame;
    EXPECT_EQ(ClampToBuildVolume(point, 2.0f, 0.0f, 2.0f, &frame), kClampSide);
    EXPECT_NEAR(point[0], 0.6f, 1e-6f);
    EXPECT_NEAR(point[1], 0.8f, 1e-6f);
    EXPECT_EQ(point[2], 0.0f);
    // n = (-0.6, -0.8, 0); row 0 = n x Z = (-0.8, 0.6, 0).
    const float rows[9] = {-0.8f, 0.6f, 0, -0.6f, -0.8f, 0, 0, 0, 1};
    ExpectRows(frame, rows);
}

TEST(BuildVolume, OnTheAxisBelowTheFloorAndAboveTheRoof)
{
    struct Case
    {
        float z;
        int face;
        float rows[9];
    };
    // Below: (Z x -Y, Z, -Y) = (X, Z, -Y). Above: (-Z x Y, -Z, Y) = (X, -Z, Y).
    const Case cases[] = {
        {-3.0f, kClampBottom, {1, 0, 0, 0, 0, 1, 0, -1, 0}},
        {5.0f, kClampTop, {1, 0, 0, 0, 0, -1, 0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        float point[3] = {0, 0, c.z};
        Matrix3 frame;
        EXPECT_EQ(ClampToBuildVolume(point, 2.0f, -1.0f, 1.0f, &frame), c.face);
        EXPECT_EQ(point[2], c.face == kClampBottom ? -1.0f : 1.0f);
        ExpectRows(frame, c.rows);
    }
    // No frame asked for: only the point changes.
    float point[3] = {0, 0, 5.0f};
    EXPECT_EQ(ClampToBuildVolume(point, 2.0f, -1.0f, 1.0f, nullptr), kClampTop);
}

TEST(BuildVolume, AFloorAboveTheRoofEndsAtTheRoof)
{
    float point[3] = {0.1f, 0, 0};
    EXPECT_EQ(ClampToBuildVolume(point, 2.0f, 3.0f, 1.0f, nullptr), kClampTop);
    EXPECT_EQ(point[2], 1.0f);
}

TEST(GroundPlane, HitsAheadOnly)
{
    float out[3] = {9, 9, 9};
    const float start[3] = {1, 2, 4};
    const float down[3] = {0.5f, 0, -2};
    ASSERT_TRUE(IntersectGroundPlane(start, down, out));
    // t = 2: (1 + 1, 2, 0).
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);

    const float flat[3] = {1, 0, 0};
    const float below[3] = {0, 0, -1};
    const float away[3] = {0, 0, -1};
    float untouched[3] = {9, 9, 9};
    EXPECT_FALSE(IntersectGroundPlane(start, flat, untouched));
    EXPECT_FALSE(IntersectGroundPlane(below, away, untouched));
    EXPECT_EQ(untouched[0], 9.0f);
}

TEST(Barycentric, CornersInsideAndDegenerate)
{
    const float c0[3] = {0, 0, 0}, c1[3] = {2, 0, 0}, c2[3] = {0, 2, 0};
    float w[3];
    BarycentricWeights(w, c0, c1, c2, c1);
    EXPECT_FLOAT_EQ(w[0], 0.0f);
    EXPECT_FLOAT_EQ(w[1], 1.0f);
    EXPECT_FLOAT_EQ(w[2], 0.0f);
    // (0.5, 0.5): areas 1, 0.5, 0.5 of the sub-triangles opposite each corner.
    const float p[3] = {0.5f, 0.5f, 0};
    BarycentricWeights(w, c0, c1, c2, p);
    EXPECT_FLOAT_EQ(w[0], 0.5f);
    EXPECT_FLOAT_EQ(w[1], 0.25f);
    EXPECT_FLOAT_EQ(w[2], 0.25f);

    // Three distinct corners on a line with the point on it (no area at all), and a triangle
    // with two equal corners.
    const float l0[3] = {0, 0, 0}, l1[3] = {1, 0, 0}, l2[3] = {2, 0, 0};
    const float onLine[3] = {0.5f, 0, 0};
    BarycentricWeights(w, l0, l1, l2, onLine);
    for (float weight : w)
        EXPECT_FLOAT_EQ(weight, 0.33f);
    BarycentricWeights(w, c0, c0, c2, p);
    for (float weight : w)
        EXPECT_FLOAT_EQ(weight, 0.33f);
}

TEST(DirectionSnap, LatticeDirectionsKeepTheLength)
{
    struct Case
    {
        float v[3];
        float step;
        bool snapped;
        float out[3];
    };
    // (0.02, 0, 5) is 0.004 off +Z; (1, 1, 0.05) is 0.035 off the (1, 1, 0) diagonal; (2, 2, 2)
    // would need the excluded (1, 1, 1) corner; with step 0.5 (1, 0.5, 0) is a candidate.
    const float diagonal = std::sqrt(2.0f + 0.0025f);
    const float half = std::sqrt(1.25f);
    const Case cases[] = {
        {{0, 0, 5}, 1.0f, true, {0, 0, 5}},
        {{0.02f, 0, 5}, 1.0f, true, {0, 0, 5.00004f}},
        {{1, 1, 0.05f}, 1.0f, true, {diagonal / std::sqrt(2.0f), diagonal / std::sqrt(2.0f), 0}},
        {{2, 2, 2}, 1.0f, false, {7, 7, 7}},
        {{1, 0.5f, 0}, 1.0f, false, {7, 7, 7}},
        {{1, 0.5f, 0}, 0.5f, true, {1, 0.5f, 0}},
        {{-half, 0, 0}, 1.0f, true, {-half, 0, 0}},
    };
    for (const Case& c : cases)
    {
        float out[3] = {7, 7, 7};
        EXPECT_EQ(SnapDirectionToGrid(c.v, out, c.step), c.snapped) << c.v[0] << " " << c.v[1] << " " << c.v[2];
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.out[i], 1e-5f);
    }
}

TEST(DirectionSnap, AStepThatCannotWalkTheLatticeAnswersFalse)
{
    const float v[3] = {0, 0, 1};
    for (float step : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       1e-9f})
    {
        float out[3] = {7, 7, 7};
        EXPECT_FALSE(SnapDirectionToGrid(v, out, step)) << step;
        EXPECT_EQ(out[2], 7.0f);
    }
}

TEST(SmallHelpers, SignNanMirrorAndSegments)
{
    EXPECT_EQ(SignOf(-0.5f), -1.0f);
    EXPECT_EQ(SignOf(0.0f), 1.0f);
    EXPECT_EQ(SignOf(std::numeric_limits<float>::quiet_NaN()), 1.0f);
    const float nan[3] = {0, std::numeric_limits<float>::quiet_NaN(), 0};
    const float inf[3] = {std::numeric_limits<float>::infinity(), 0, 0};
    EXPECT_TRUE(HasNanComponent(nan));
    EXPECT_FALSE(HasNanComponent(inf));
    float mirrored[3];
    const float p[3] = {1, 2, 3};
    MirrorPoint(mirrored, p);
    EXPECT_EQ(mirrored[0], -1.0f);
    EXPECT_EQ(mirrored[1], 2.0f);

    // 0.1 x 0.26461938 = 0.026 is below the floor of 0.04; 1 x 0.22453699 is not.
    EXPECT_FLOAT_EQ(GetSegmentRadiusB(0.1f), 0.04f);
    EXPECT_FLOAT_EQ(GetSegmentRadiusB(2.0f), 0.52923876f);
    EXPECT_FLOAT_EQ(GetSegmentRadiusA(1.0f), 0.22453699f);
    EXPECT_FLOAT_EQ(GetSegmentRadiusA(0.1f), 0.04f);

    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    part->mScale = 2.0f;
    part->mPosition[0] = 1.0f;
    // Identity orientation: the centre lies 2 x 0.15993178 below the position along Z.
    float centre[3];
    GetSegmentCentre(centre, part);
    EXPECT_FLOAT_EQ(centre[0], 1.0f);
    EXPECT_FLOAT_EQ(centre[2], -0.31986356f);
    EXPECT_FLOAT_EQ(GetSegmentRadiusA(part), 0.44907398f);
}

TEST(StackOffset, LiftAndChainMember)
{
    PartTestTree tree;
    tree.mModel->SetBoundsWidth(4.0f);
    float out[3] = {7, 7, 7};
    GetStackOffset(out, nullptr);
    EXPECT_EQ(out[2], 0.0f);

    cEditorRigblock* lifted = tree.Make({20});
    GetStackOffset(out, lifted);
    EXPECT_FLOAT_EQ(out[2], 0.2f);
    lifted->SetModel(nullptr);
    GetStackOffset(out, lifted);
    EXPECT_FLOAT_EQ(out[2], 0.05f);
    lifted->SetModel(tree.mModel);

    cEditorRigblock* plain = tree.Make();
    plain->mPosition[2] = 3.0f;
    GetStackOffset(out, plain);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
}

TEST(NearestPart, DirectionSkipsTheTwinAndFallsBackToTheOrigin)
{
    PartTestTree tree;
    float out[3] = {7, 7, 7};
    GetDirectionToNearestPart(out, nullptr);
    EXPECT_EQ(out[0], 0.0f);

    cEditorRigblock* part = tree.Make();
    part->mPosition[1] = 3.0f;
    part->mPosition[2] = 4.0f;
    tree.mModel->AddRigblock(part);
    GetDirectionToNearestPart(out, part);
    EXPECT_NEAR(out[1], -0.6f, 1e-6f);
    EXPECT_NEAR(out[2], -0.8f, 1e-6f);

    cEditorRigblock* twin = tree.Make();
    twin->mPosition[1] = 3.0f;
    twin->mPosition[2] = 4.5f;
    tree.mModel->AddRigblock(twin);
    PartTestTree::Twin(part, twin);
    cEditorRigblock* other = tree.Make();
    other->mPosition[0] = 2.0f;
    other->mPosition[1] = 3.0f;
    other->mPosition[2] = 4.0f;
    tree.mModel->AddRigblock(other);
    GetDirectionToNearestPart(out, part);
    EXPECT_NEAR(out[0], 1.0f, 1e-6f);
    EXPECT_NEAR(out[2], 0.0f, 1e-6f);
}

TEST(PlacementNormal, MirrorPlaneRestingAndFloatingParts)
{
    PartTestTree tree;
    tree.mModel->SetBoundsWidth(4.0f);
    tree.Mirror(true);
    cEditorRigblock* onPlane = tree.Make({cEditorRigblock::kFlagOnPlane});
    onPlane->mPosition[2] = 1.0f;
    tree.mModel->AddRigblock(onPlane);
    float anchor[3] = {7, 7, 7}, normal[3] = {7, 7, 7};
    const float sideways[3] = {1, 0, 0};
    GetPlacementNormal(onPlane, sideways, anchor, normal);
    EXPECT_EQ(normal[0], 1.0f);
    EXPECT_EQ(anchor[2], 0.0f);
    // Looked at along Y it is placed as any resting part: facing the viewer, at its position.
    const float along[3] = {0, 1, 0};
    GetPlacementNormal(onPlane, along, anchor, normal);
    EXPECT_NEAR(normal[1], -1.0f, 1e-6f);
    EXPECT_EQ(anchor[2], 1.0f);

    // Floating alone: the edge of the build volume towards the viewer.
    cEditorRigblock* floating = tree.Make();
    floating->SetFloating(true);
    floating->mPosition[2] = 1.0f;
    tree.mModel->AddRigblock(floating);
    onPlane->SetModel(nullptr); // out of the search below
    tree.mModel->DetachRigblock(onPlane, false, false);
    const float view[3] = {0.6f, 0.8f, -0.5f};
    GetPlacementNormal(floating, view, anchor, normal);
    EXPECT_NEAR(normal[0], -0.6f, 1e-6f);
    EXPECT_NEAR(normal[1], -0.8f, 1e-6f);
    EXPECT_NEAR(anchor[0], -1.2f, 1e-6f);
    EXPECT_NEAR(anchor[1], -1.6f, 1e-6f);
    EXPECT_EQ(anchor[2], 0.0f);

    // With another part: its box corners facing the part, projected onto z = 0. A part of no
    // known block has the box +-0.1, so the four corners at x = 1.9 blend to (1.9, 0, 0).
    cEditorRigblock* other = tree.Make();
    other->mPosition[0] = 2.0f;
    tree.mModel->AddRigblock(other);
    GetPlacementNormal(floating, view, anchor, normal);
    EXPECT_NEAR(anchor[0], 1.9f, 1e-5f);
    EXPECT_NEAR(anchor[1], 0.0f, 1e-5f);
    EXPECT_NEAR(anchor[2], 0.0f, 1e-5f);
}

TEST(SmallHelpers, BoxesOverlapWithTheOtherGrown)
{
    // Parts of no known block have the box +-0.1: the other's grows to +-0.11.
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* other = tree.Make();
    EXPECT_FALSE(BoxesOverlapInflated(part, nullptr));
    struct Case
    {
        float x;
        bool overlap;
    };
    const Case cases[] = {{0.0f, true}, {0.2f, true}, {0.205f, true}, {0.215f, false}, {-0.215f, false}};
    for (const Case& c : cases)
    {
        other->mPosition[0] = c.x;
        EXPECT_EQ(BoxesOverlapInflated(part, other), c.overlap) << c.x;
    }
}

} // namespace
