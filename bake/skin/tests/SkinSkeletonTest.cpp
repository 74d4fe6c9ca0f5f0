// The skin skeleton: sphere chains of links, the chains of bone nodes (limb, profile, plain
// part) and the skeleton of a creature's bones. Expected values from scripts/skin_chains.py
// and by hand.
#include "bake/skin/SkinBuild.h"

#include "skinner/SkinMesh.h"
#include "skinner/SkinSurface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Skinner {
namespace {

constexpr float kTolerance = 1e-5f;
// Ball ids are signed, so the bit is cast once here. The chains set it on the ids of their two end
// balls and leave it off the balls between.
constexpr int32_t kJoint = int32_t(kSkinJointIdBit);

// Weight 1 and id 0, so an id other than 0 on a link's sphere must come from the link.
SkinBall Ball(float x, float y, float z, float radius)
{
    return SkinBall{{x, y, z}, 1.0f, radius, 0};
}

TEST(SkinLinkTest, EqualBallsAreJoinedByEqualSpheresTwoECaApart)
{
    // Balls of radius 0.5 at x = 0 and x = 2, blend 0.3: N = 9, 2 E cA = 2/9.
    std::vector<SkinBall> spheres;
    // The output holds just the spheres between the balls: nine steps of 2/9 leave eight, from x =
    // 0.2222 to x = 1.7778. The end balls are not repeated.
    LinkSpheres(Ball(0, 0, 0, 0.5f), Ball(2, 0, 0, 0.5f), 0.3f, 11, kSkinFieldIso, spheres);
    ASSERT_EQ(spheres.size(), 8u);
    for (size_t i = 0; i < spheres.size(); ++i)
    {
        EXPECT_NEAR(spheres[i].mPosition[0], float(i + 1) * 0.22222222f, kTolerance);
        EXPECT_EQ(spheres[i].mPosition[1], 0.0f);
        EXPECT_NEAR(spheres[i].mRadius, 0.50000121f, kTolerance);
        EXPECT_EQ(spheres[i].mId, 11);
    }
}

TEST(SkinLinkTest, TaperedLinkShrinksGeometrically)
{
    // Radius 0.6 at the origin, 0.3 at x = 1.5, blend 0.3.
    const float expected[6][2] = {{0.282829f, 0.543435f}, {0.538994f, 0.492202f}, {0.771008f, 0.4458f},
                                  {0.981149f, 0.403771f}, {1.171479f, 0.365705f}, {1.343866f, 0.331228f}};
    // Radii and gaps both shrink by about 0.9057 per step, for example 0.6 to 0.5434 to 0.4922.
    // The radius stays on the straight line between the balls: 0.6 - 0.2 x 0.2828 = 0.5434. A
    // seventh step would land on the end ball at x = 1.5.
    std::vector<SkinBall> spheres;
    LinkSpheres(Ball(0, 0, 0, 0.6f), Ball(1.5f, 0, 0, 0.3f), 0.3f, 0, kSkinFieldIso, spheres);
    ASSERT_EQ(spheres.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(spheres[i].mPosition[0], expected[i][0], 2e-5f);
        EXPECT_NEAR(spheres[i].mRadius, expected[i][1], 2e-5f);
    }
}

TEST(SkinLinkTest, DegenerateLinksAddNothing)
{
    // Coincident balls give no direction to place spheres along. A ball of weight 0.005 does not
    // reach the iso level even at its centre, so it has no surface to link from.
    struct Case
    {
        SkinBall a, b;
        float blend;
    } cases[] = {
        {Ball(1, 1, 1, 0.5f), Ball(1, 1, 1, 0.5f), 0.3f}, // coincident
        {Ball(0, 0, 0, 0.5f), Ball(2, 0, 0, 0.5f), 0.0f}, // no blend
        {SkinBall{{0, 0, 0}, 0.005f, 0.5f, 0}, Ball(2, 0, 0, 0.5f), 0.3f}, // below the iso level
    };
    for (const Case& c : cases)
    {
        std::vector<SkinBall> spheres;
        LinkSpheres(c.a, c.b, c.blend, 0, kSkinFieldIso, spheres);
        EXPECT_TRUE(spheres.empty());
    }
}

// The segment starts at y = 0 and runs down to y = -length. Radii are given in tenths for such a
// limb: 2 becomes a ball of radius 0.2.
SkinBoneNode Limb(float x, float length, float startRadius, float endRadius)
{
    SkinBoneNode n;
    n.mKind = kBoneNodeLimb;
    n.mFlags = kBoneNodeCarriesSkin | kBoneNodeSegment;
    n.mPosition[0] = x;
    n.mLength = length;
    n.mStartRadius = startRadius;
    n.mEndRadius = endRadius;
    return n;
}

TEST(SkinNodeChainTest, LimbWithoutNeighboursSamplesTheSegmentEvenly)
{
    cSkinSkeleton skeleton;
    cShapeCurveTable curves;
    const SkinBoneNode node = Limb(0.0f, 1.4f, 2.0f, -1.0f);
    SkinNodeProperties properties;
    properties.mMinRadius = 0.5f; // 0.05
    // Ids 4 and 5 belong to the two joints and 9 to the balls between them; -1 means that there is
    // no previous ball to link from. The result is the index of the chain's last ball, which a
    // following chain can take as its previous one.
    const int32_t last = AddNodeChain(skeleton, curves, &node, 1, 0, 4, 5, 9, -1, &properties);
    ASSERT_EQ(skeleton.mBalls.size(), 16u);
    EXPECT_EQ(skeleton.mLinks.size(), 15u);
    EXPECT_EQ(last, 15);
    // Catmull-Rom of (S, S, E, E) at t = k / 15 (the script's points for k = 1, 7, 14).
    EXPECT_NEAR(skeleton.mBalls[1].mPosition[1], -0.055585f, kTolerance);
    // The samples are even in t, not in distance. With both end points doubled, the curve has
    // covered (t + 3t^2 - 2t^3) / 2 of the length: t = 7/15 gives 0.45837, and times 1.4 that is
    // 0.64172. The balls therefore stand closer together near the ends.
    EXPECT_NEAR(skeleton.mBalls[7].mPosition[1], -0.641719f, kTolerance);
    EXPECT_NEAR(skeleton.mBalls[14].mPosition[1], -1.344415f, kTolerance);
    EXPECT_EQ(skeleton.mBalls[15].mPosition[1], -1.4f);
    // Start radius 2 and end -1: 0.2 falling to 0.1.
    EXPECT_FLOAT_EQ(skeleton.mBalls[0].mRadius, 0.2f);
    // The radius falls evenly with the ball's number and not with the distance covered: ball 7 has
    // 0.2 - 0.04667 = 0.15333.
    EXPECT_NEAR(skeleton.mBalls[7].mRadius, 0.2f - 7.0f / 15.0f * 0.1f, kTolerance);
    EXPECT_FLOAT_EQ(skeleton.mBalls[15].mRadius, 0.1f);
    EXPECT_EQ(skeleton.mBalls[0].mId, 4 | kJoint);
    EXPECT_EQ(skeleton.mBalls[8].mId, 9);
    EXPECT_EQ(skeleton.mBalls[15].mId, 5 | kJoint);
    for (const SkinLink& link : skeleton.mLinks)
        EXPECT_EQ(link.mSecond, link.mFirst + 1);
}

TEST(SkinNodeChainTest, LimbRadiiAreRaisedToTheMinimum)
{
    cSkinSkeleton skeleton;
    cShapeCurveTable curves;
    const SkinBoneNode node = Limb(0.0f, 1.0f, 2.0f, -1.0f);
    SkinNodeProperties properties;
    // The minimum is in tenths too and acts as a floor, so the start's 0.2 stays as it is.
    properties.mMinRadius = 1.5f; // 0.15: the end's 0.1 is raised
    AddNodeChain(skeleton, curves, &node, 1, 0, 0, 1, 2, -1, &properties);
    EXPECT_FLOAT_EQ(skeleton.mBalls.front().mRadius, 0.2f);
    EXPECT_FLOAT_EQ(skeleton.mBalls.back().mRadius, 0.15f);
}

TEST(SkinNodeChainTest, LimbContinuingFromAPreviousBallAddsFifteen)
{
    cSkinSkeleton skeleton;
    cShapeCurveTable curves;
    const float p[3] = {0, 0, 0};
    // The previous ball takes the place of the chain's first sample, so 15 of the 16 samples are
    // added and the first link starts at that ball. Adding all 16 would put a second ball at the
    // joint.
    const int32_t previous = skeleton.AddBall(p, 1.0f, 0.1f, 0);
    const SkinBoneNode node = Limb(0.0f, 1.0f, 1.0f, 1.0f);
    SkinNodeProperties properties;
    AddNodeChain(skeleton, curves, &node, 1, 0, 0, 1, 2, previous, &properties);
    EXPECT_EQ(skeleton.mBalls.size(), 16u);
    EXPECT_EQ(skeleton.mLinks.front().mFirst, previous);
}

TEST(SkinNodeChainTest, PlainPartIsACapsuleSizedByItsSmallestExtent)
{
    // Without the segment flag the part gets three balls, of 3, 2.7 and 2 times its smallest
    // extent. An extent below 0.01 counts as 0.01, so 0.005 gives 0.03, 0.027 and 0.02.
    struct Case
    {
        float extent[3];
        float radii[3];
    } cases[] = {
        {{4, 1, 2}, {3, 2.7f, 2}},
        {{4, 0.005f, 2}, {0.03f, 0.027f, 0.02f}},
    };
    for (const Case& c : cases)
    {
        cSkinSkeleton skeleton;
        cShapeCurveTable curves;
        SkinBoneNode node;
        node.mKind = kBoneNodeLimb;
        node.mFlags = kBoneNodeCarriesSkin;
        node.mLength = 2.0f;
        for (int i = 0; i < 3; ++i)
            node.mBoxMax[i] = c.extent[i];
        SkinNodeProperties properties;
        AddNodeChain(skeleton, curves, &node, 1, 0, 0, 1, 2, -1, &properties);
        ASSERT_EQ(skeleton.mBalls.size(), 3u);
        ASSERT_EQ(skeleton.mLinks.size(), 2u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(skeleton.mBalls[size_t(i)].mRadius, c.radii[i], 1e-6f);
        // The middle ball lies halfway down the length of 2.
        EXPECT_FLOAT_EQ(skeleton.mBalls[1].mPosition[1], -1.0f);
    }
}

TEST(SkinNodeChainTest, NodeWithoutPropertiesAddsNothing)
{
    cSkinSkeleton skeleton;
    cShapeCurveTable curves;
    const SkinBoneNode node = Limb(0.0f, 1.0f, 1.0f, 1.0f);
    // The previous index comes back unchanged, so a caller can carry on from it past a node that
    // adds nothing. No ball 7 exists here; the number is just passed through.
    EXPECT_EQ(AddNodeChain(skeleton, curves, &node, 1, 0, 0, 1, 2, 7, nullptr), 7);
    EXPECT_TRUE(skeleton.mBalls.empty());
}

// Curve A (id 10) and B (id 20) of three points each: offsets, radius weights, position weights.
cShapeCurveTable ProfileCurves()
{
    // A curve of n points takes 5n floats in the pool: n offsets of three floats, then n radius
    // weights, then n position weights. With three points that is 15, so the first curve fills 0
    // to 14 and the second 15 to 29.
    cShapeCurveTable curves;
    const float a[15] = {1, 0, 0, 2, 0, 0, 3, 0, 0, /*radius*/ 1, 2, 3, /*position*/ 0, 0.5f, 1};
    const float b[15] = {0, 0, 1, 0, 0, 2, 0, 0, 3, /*radius*/ 4, 4, 4, /*position*/ 0, 0.25f, 1};
    curves.mPool.assign(a, a + 15);
    curves.mPool.insert(curves.mPool.end(), b, b + 15);
    // An entry is id, point count and offset into the pool. The entries are listed out of id order
    // on purpose of the sort that follows, which has to come before the table is used.
    curves.mEntries = {{20, 3, 15}, {10, 3, 0}};
    curves.Sort();
    return curves;
}

// The segment flag is left off and the radii are 1, so the balls' radii equal the curve's radius
// weights.
SkinBoneNode ProfiledNode(float blend)
{
    SkinBoneNode node;
    node.mKind = kBoneNodeLimb;
    node.mFlags = kBoneNodeCarriesSkin;
    node.mLength = 2.0f; // S = 0, E = (0, -2, 0)
    node.mStartRadius = 1.0f;
    node.mEndRadius = 1.0f;
    node.mCurveBlend = blend;
    return node;
}

TEST(SkinNodeChainTest, ProfileAtBlendZeroFollowsCurveA)
{
    cSkinSkeleton skeleton;
    const cShapeCurveTable curves = ProfileCurves();
    const SkinBoneNode node = ProfiledNode(0.0f);
    SkinNodeProperties properties;
    properties.mMinRadius = 0.0f;
    properties.mHasCurves = true;
    properties.mCurveA = 10;
    properties.mCurveB = 20;
    AddNodeChain(skeleton, curves, &node, 1, 0, 0, 1, 2, -1, &properties);
    ASSERT_EQ(skeleton.mBalls.size(), 3u);
    // f = (1 - |B0 - E| / 2) + (1 - |B0 - S| / 2) = 1 along the segment.
    const float expected[3][4] = {{1, 0, 0, 1}, {2, -1, 0, 2}, {3, -2, 0, 3}};
    // Each ball is the point on the segment at the position weight plus the curve's offset: weight
    // 0.5 gives y = -1, and the offset adds x = 2. Curve B would show up as an offset in z and a
    // radius of 4, so z = 0 and radii of 1 to 3 prove that it has no part at blend 0.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(skeleton.mBalls[size_t(i)].mPosition[0], expected[i][0], kTolerance);
        EXPECT_NEAR(skeleton.mBalls[size_t(i)].mPosition[1], expected[i][1], kTolerance);
        EXPECT_NEAR(skeleton.mBalls[size_t(i)].mPosition[2], expected[i][2], kTolerance);
        EXPECT_NEAR(skeleton.mBalls[size_t(i)].mRadius, expected[i][3], kTolerance);
    }
    EXPECT_EQ(skeleton.mBalls[0].mId, kJoint);
    EXPECT_EQ(skeleton.mBalls[1].mId, 2);
    EXPECT_EQ(skeleton.mBalls[2].mId, 1 | kJoint);
    ASSERT_EQ(skeleton.mLinks.size(), 2u);
    EXPECT_EQ(skeleton.mLinks[1].mFirst, 1);
    EXPECT_EQ(skeleton.mLinks[1].mSecond, 2);
}

TEST(SkinNodeChainTest, ProfilePairsThatDoNotMatchAddNoBalls)
{
    // Both curves are walked point by point together, so they must agree in entries and points.
    // The second case needs floats 16 to 30, one more than the pool of 30 holds.
    struct Case
    {
        const char* name;
        std::vector<SkinShapeCurveEntry> entries;
    } cases[] = {
        {"point counts differ", {{10, 3, 0}, {20, 2, 15}}},
        {"offset past the pool", {{10, 3, 0}, {20, 3, 16}}},
        {"entry counts differ", {{10, 3, 0}, {20, 3, 15}, {20, 3, 15}}},
    };
    for (const Case& c : cases)
    {
        cSkinSkeleton skeleton;
        cShapeCurveTable curves = ProfileCurves();
        curves.mEntries = c.entries;
        // The entries were replaced after the first sort, so the table is sorted again before its
        // use.
        curves.Sort();
        // A blend of 0.5 draws on both curves, so neither can be left out of the checks.
        const SkinBoneNode node = ProfiledNode(0.5f);
        SkinNodeProperties properties;
        properties.mHasCurves = true;
        properties.mCurveA = 10;
        properties.mCurveB = 20;
        EXPECT_EQ(AddNodeChain(skeleton, curves, &node, 1, 0, 0, 1, 2, -1, &properties), -1) << c.name;
        EXPECT_TRUE(skeleton.mBalls.empty()) << c.name;
        EXPECT_TRUE(skeleton.mLinks.empty()) << c.name;
    }
}

TEST(SkinBuildTest, SkeletonWithoutSkinBonesLeavesTheMeshEmpty)
{
    auto* field = new cSkinSurface(kSkinFieldIso);
    auto* mesh = new cSkinMesh();
    cSkinBuildRequest request(field, mesh);
    // Leftovers of an earlier build, to show that a skeleton without skin clears the mesh and does
    // not keep the old surface.
    mesh->mPositions.push_back({1, 2, 3});
    mesh->mCornerPosition = {0, 0, 0};
    SkinBoneNode bone;
    bone.mKind = kBoneNodeSpine; // no skin flag
    request.mBones = {bone, bone};
    cSkinBuilder builder;
    EXPECT_FALSE(builder.BuildSkinSkeleton(request));
    // An empty skin counts as success here, although building the skeleton reported false for the
    // same bones.
    EXPECT_TRUE(builder.BuildSkinSurface(request, 0.05f));
    EXPECT_EQ(mesh->TriangleCount(), 0);
    EXPECT_TRUE(mesh->mPositions.empty());
}

TEST(SkinBuildTest, SpineRunBecomesLinkedVertebrae)
{
    auto* field = new cSkinSurface(kSkinFieldIso);
    auto* mesh = new cSkinMesh();
    cSkinBuildRequest request(field, mesh);
    SkinBoneNode a, b;
    a.mKind = b.mKind = kBoneNodeSpine;
    a.mFlags = b.mFlags = kBoneNodeCarriesSkin;
    a.mSize = 1.0f;
    // The radius is 0.26461938 times the size, so 0.1 gives 0.02646 before the floor is applied.
    b.mSize = 0.1f; // radius 0.026, raised to 0.04
    b.mPosition[2] = 0.5f;
    a.mFirstId = 0;
    b.mFirstId = 1;
    request.mBones = {a, b};
    cSkinBuilder builder;
    ASSERT_TRUE(builder.BuildSkinSkeleton(request));
    // Two balls (the first at y = -0.15993178) and the chain of their link.
    ASSERT_GE(field->BlobCount(), 2);
    // A block keeps one row per quantity with the blobs side by side. The two vertebrae take the
    // first two places because the balls go in ahead of their link's spheres. Radii are stored
    // squared, hence the squares in the checks.
    const SkinBlobBlock& block = field->Blocks()[0];
    EXPECT_NEAR(block.mRow[kBlobRowCentreY][0], -0.15993178f, kTolerance);
    EXPECT_NEAR(block.mRow[kBlobRowRadiusSq][0], 0.26461938f * 0.26461938f, kTolerance);
    EXPECT_NEAR(block.mRow[kBlobRowRadiusSq][1], 0.04f * 0.04f, kTolerance);
    EXPECT_GT(field->BlobCount(), 2);
    // The skeleton step has already filled the request's field, which this call then turns into
    // triangles.
    ASSERT_TRUE(builder.PolygonizeSkin(request, 0.05f, false));
    EXPECT_GT(mesh->TriangleCount(), 0);
}

} // namespace
} // namespace Skinner
