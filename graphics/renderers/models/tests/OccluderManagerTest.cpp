/*
 * Exercises the occluder manager by building occlusion frusta for one fixed camera and checking
 * how boxes classify against them. The frustum tests place occluders through Square, let
 * Camera::Build fill an array, and probe it with Classify where positions matter; kInside means
 * the whole box is hidden. Expected answers come from rays leaving the camera at z = 10, so a
 * shadow at z = -3 is 1.3 times the size of an occluder at z = 0. The other tests cover radius and
 * world matrix, the fixed capacity, and what is left in a shared sphere tree.
 */
#include "graphics/renderers/models/OccluderManager.h"

#include "gameplay/rules/SphereTree.h"
#include "graphics/core/maths/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kFar = 100.0f;

// A camera at (0, 0, 10) looking down -z with +y up: view space depth runs along +y.
struct Camera
{
    Matrix4 camera;
    Matrix4 view;
    float position[3] = {0, 0, 10};
    float up[3] = {0, 1, 0};
    cFrustum frustum; // a box of +-1000 around the origin

    Camera()
    {
        // Translations sit in the last row, so points are row vectors: view takes the origin to
        // (0, 10, 0), which is depth 10, and the two matrices are inverses of each other.
        const float c[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 10, 1};
        const float v[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 10, 0, 1};
        for (int i = 0; i < 16; ++i) {
            camera.m[i] = c[i];
            view.m[i] = v[i];
        }
        frustum.SetPlane(0, -1, 0, 0, -1000);
        frustum.SetPlane(1, 1, 0, 0, -1000);
        frustum.SetPlane(2, 0, 1, 0, -1000);
        frustum.SetPlane(3, 0, -1, 0, -1000);
        frustum.SetPlane(4, 0, 0, 1, -1000);
        frustum.SetPlane(5, 0, 0, -1, -1000);
    }

    uint32_t Build(OccluderManager& m, cFrustum* out, uint32_t maximum, bool markedOnly)
    {
        return m.BuildOcclusionFrusta(frustum, view, camera, position, up, 1.0f, kFar, out, maximum, markedOnly);
    }
};

Occluder* Square(OccluderManager& m, float x, float y, float z, float size, bool marked = true)
{
    Occluder* o = m.CreateOccluder();
    m.SetPosition(o, x, y, z);
    m.SetSize(o, size, size);
    m.SetFlags(o, OccluderManager::kFlagOccludes, marked);
    return o;
}

// The classification of a unit box centred at (x, y, z).
uint32_t Classify(const cFrustum& f, float x, float y, float z, float half = 0.5f)
{
    const float lo[3] = {x - half, y - half, z - half}, hi[3] = {x + half, y + half, z + half};
    return f.ClassifyBox(lo, hi, 0);
}

TEST(OccluderManager, AFacingOccluderHidesWhatLiesBehindIt)
{
    OccluderManager m(nullptr);
    Square(m, 0, 0, 0, 4);
    Camera cam;
    cFrustum out[4];
    ASSERT_EQ(cam.Build(m, out, 4, true), 1u);
    // The shadow's half width grows from 2 at distance 10 to 2.6 at distance 13, so a box reaching
    // 0.5 to each side fits.
    EXPECT_EQ(Classify(out[0], 0, 0, -3), cFrustum::kInside);   // behind
    EXPECT_EQ(Classify(out[0], 0, 0, -60, 5), cFrustum::kInside); // far behind, inside the widening shadow
    EXPECT_NE(Classify(out[0], 0, 0, 3), cFrustum::kInside);    // in front
    EXPECT_NE(Classify(out[0], 8, 0, -3), cFrustum::kInside);   // beside
    // The far limit is 100 from the camera, so at z = -90, and this box only begins at z = -94.5.
    EXPECT_NE(Classify(out[0], 0, 0, -95), cFrustum::kInside);  // past the far plane
    // The box spans x from 1.3 to 2.3, but at its near face, z = -0.5, the shadow reaches only
    // 2.1.
    EXPECT_NE(Classify(out[0], 1.8f, 0, -1), cFrustum::kInside); // crosses the shadow's edge
}

TEST(OccluderManager, AnOccluderSeenFromBehindOrEdgeOnGivesNoFrustum)
{
    OccluderManager m(nullptr);
    Occluder* back = Square(m, 0, 0, 0, 4);
    m.SetRotation(back, 0, 1, 0, 0); // 180 degrees about y: its back faces the camera
    Occluder* edge = Square(m, 10, 0, 0, 4);
    const float h = std::sqrt(0.5f);
    m.SetRotation(edge, 0, h, 0, h); // 90 degrees about y: edge-on
    Camera cam;
    cFrustum out[4];
    EXPECT_EQ(cam.Build(m, out, 4, true), 0u);
    // Both are turned down before they become candidates, so they use up no candidate index
    // either.
    EXPECT_EQ(m.GetCandidateCount(), 0u);
}

TEST(OccluderManager, AnOccluderReachingBehindTheCameraGivesNoFrustum)
{
    OccluderManager m(nullptr);
    Occluder* tall = Square(m, 0, 0, 0, 4);
    m.SetSize(tall, 4, 40);
    const float s = std::sin(0.3926991f), c = std::cos(0.3926991f);
    // Half the height is 20, and 20 * sin(45 degrees) is about 14.1. The quaternion takes the half
    // angle, hence 0.3927 radians.
    m.SetRotation(tall, s, 0, 0, c); // 45 degrees about x: its far end lies at z = 14 > 10
    Occluder* fine = Square(m, 30, 0, 0, 4);
    Camera cam;
    cFrustum out[4];
    ASSERT_EQ(cam.Build(m, out, 4, true), 1u);
    // The rejected occluder was created first, yet the accepted one has index 0: rejection leaves
    // no gap.
    EXPECT_EQ(m.GetCandidate(0), fine);
    EXPECT_EQ(Classify(out[0], 39, 0, -3), cFrustum::kInside); // on the ray from the camera through it
}

TEST(OccluderManager, MarkedOnlyLeavesUnmarkedOccludersOut)
{
    OccluderManager m(nullptr);
    Square(m, 0, 0, 0, 4, false);
    Camera cam;
    cFrustum out[4];
    EXPECT_EQ(cam.Build(m, out, 4, true), 0u);
    EXPECT_EQ(cam.Build(m, out, 4, false), 1u);
}

TEST(OccluderManager, FrustaStayDenseAndFollowTheirCandidates)
{
    OccluderManager m(nullptr);
    for (int i = 0; i < 6; ++i)
        Square(m, -50.0f + 20.0f * float(i), 0, 0, 4, i != 1 && i != 3);
    Camera cam;
    cFrustum out[128];
    const uint32_t n = cam.Build(m, out, 128, true);
    // Positions run from -50 to 50 in steps of 20; those at -30 and 10 are unmarked, which leaves
    // four.
    ASSERT_EQ(n, 4u);
    // Behind occluder i, on the ray from the camera: (1.3 x, 0, -3).
    for (uint32_t i = 0; i < n; ++i) {
        const Occluder* o = m.GetCandidate(i);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->mFlags & OccluderManager::kFlagOccludes);
        // Each probe must be hidden by its own frustum and by no other, which ties out[j] to
        // candidate j.
        for (uint32_t j = 0; j < n; ++j)
            EXPECT_EQ(Classify(out[j], o->mPosition[0] * 1.3f, 0, -3, 0.1f) == cFrustum::kInside, i == j) << i << " " << j;
    }
    // Six marked ones with room for four.
    OccluderManager all(nullptr);
    for (int i = 0; i < 6; ++i)
        Square(all, -50.0f + 20.0f * float(i), 0, 0, 4);
    EXPECT_EQ(cam.Build(all, out, 4, true), 4u);
}

TEST(OccluderManager, SizeSetsTheTreeRadiusAndRotationKeepsIt)
{
    OccluderManager m(nullptr);
    Occluder* o = m.CreateOccluder();
    ASSERT_NE(o->mLeaf, nullptr);
    EXPECT_EQ(o->mLeaf->mRadius, 0.5f);
    m.SetSize(o, 3, 4);
    // The radius is sqrt(3 * 3 + 4 * 4) = 5, the full diagonal of the size and not half of it.
    EXPECT_EQ(o->mLeaf->mRadius, 5.0f);
    m.SetRotation(o, 0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    EXPECT_EQ(o->mLeaf->mRadius, 5.0f);
    m.SetPosition(o, 1, 2, 3);
    EXPECT_EQ(o->mLeaf->mRadius, 5.0f);
    EXPECT_EQ(o->mLeaf->mCentre[2], 3.0f);
    // World matrix: scale (3, 4, 1) times 90 degrees about z, then the position.
    const float expected[16] = {0, 3, 0, 0, -4, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(o->mWorld[i], expected[i], 1e-6f) << i;
}

TEST(OccluderManager, The257thOccluderIsRefusedAndFreeingTwiceChangesNothing)
{
    OccluderManager m(nullptr);
    std::vector<Occluder*> made;
    for (int i = 0; i < 256; ++i)
        made.push_back(m.CreateOccluder());
    EXPECT_EQ(m.CreateOccluder(), nullptr);
    EXPECT_EQ(m.GetUsedCount(), 256u);
    m.DestroyOccluder(made[10]);
    EXPECT_EQ(m.GetUsedCount(), 255u);
    const uint32_t nodes = m.GetSphereTree()->GetUsedCount();
    m.DestroyOccluder(made[10]);
    Occluder stranger{};
    m.DestroyOccluder(&stranger);
    m.DestroyOccluder(nullptr);
    EXPECT_EQ(m.GetUsedCount(), 255u);
    // The node count would reveal a second removal from the tree that the manager's own count does
    // not show.
    EXPECT_EQ(m.GetSphereTree()->GetUsedCount(), nodes);
    EXPECT_NE(m.CreateOccluder(), nullptr);
}

TEST(OccluderManager, ASharedTreeKeepsNoEntriesOfADestroyedManager)
{
    Gameplay::SphereTree* tree = Gameplay::SphereTree::Create(64);
    {
        // The inner scope ends the manager while the tree still exists, so the entries can be
        // counted afterwards. The tree remains the test's to destroy.
        OccluderManager m(tree);
        m.CreateOccluder();
        m.CreateOccluder();
        tree->Flush();
        EXPECT_GT(tree->GetUsedCount(), 0u);
    }
    EXPECT_EQ(tree->GetUsedCount(), 0u);
    Gameplay::SphereTree::Destroy(tree);
}

} // namespace
