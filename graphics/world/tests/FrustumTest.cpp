#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/world/Frustum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// The identity as view-projection: the volume is the clip cube, x and y in [-1, 1], z from
// -1 (or 0) to 1.
class FrustumTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppPropertyList().RemoveProperty(cFrustum::kPropNearPlaneAtZero);
        mFrustum.SetFromMatrix(Matrix4{});
    }
    void TearDown() override { AppPropertyList().RemoveProperty(cFrustum::kPropNearPlaneAtZero); }

    uint32_t Box(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t flags = 0)
    {
        const float mn[3] = {x0, y0, z0}, mx[3] = {x1, y1, z1};
        return mFrustum.ClassifyBox(mn, mx, flags);
    }

    cFrustum mFrustum;
};

TEST_F(FrustumTest, BoxClassification)
{
    struct Case
    {
        float box[6];
        uint32_t flags;
        uint32_t expected;
    } cases[] = {
        // outer corner exactly on the right plane: crossing, inside the other five
        {{0, 0, 0, 1, 0.5f, 0.5f}, 0, 0x100 | 0x3D},
        {{-0.5f, -0.5f, 2, 0.5f, 0.5f, 3}, 0, 127}, // behind the far plane
        {{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}, 0, 128},
        {{5, 5, 5, 6, 6, 6}, 0x3F, 128},               // all planes known: nothing tested
        {{5, 5, 5, 6, 6, 6}, 0x100 | 0x3F, 128},       // the input crossing bit is ignored
        {{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 3}, 0x10, 0x100 | 0x1F}, // near skipped, far crossed
    };
    for (const Case& c : cases)
        EXPECT_EQ(Box(c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5], c.flags), c.expected)
            << c.box[0] << " " << c.box[5];
}

TEST_F(FrustumTest, NearPlaneFollowsTheProperty)
{
    // A point at clip z = -0.5 with w = 1 is inside a -w near plane and outside a 0 one.
    EXPECT_EQ(Box(0, 0, -0.5f, 0.1f, 0.1f, -0.4f), 128u);
    AppPropertyList().SetBool(cFrustum::kPropNearPlaneAtZero, true);
    mFrustum.SetFromMatrix(Matrix4{});
    EXPECT_EQ(Box(0, 0, -0.5f, 0.1f, 0.1f, -0.4f), 127u);
    const cFrustum::PlaneRecord& n = mFrustum.GetPlane(cFrustum::kNear);
    EXPECT_EQ(n.c, -1.0f);
    EXPECT_EQ(n.d, 0.0f);
    EXPECT_EQ(n.innerZ, 5u); // negative c: the inner corner takes max z
    EXPECT_EQ(n.outerZ, 2u);
}

TEST_F(FrustumTest, ExpandAndOffsetMoveThePlanes)
{
    EXPECT_EQ(Box(1.5f, 0, 0, 1.8f, 0.1f, 0.1f), 127u);
    mFrustum.ExpandPlanes(1.0f);
    EXPECT_EQ(Box(1.5f, 0, 0, 1.8f, 0.1f, 0.1f), 128u);
    mFrustum.OffsetPlane(cFrustum::kRight, 0.5f); // right plane back at x = 1.5
    EXPECT_EQ(Box(1.5f, 0, 0, 1.8f, 0.1f, 0.1f) & 0x140, 0x100u);
}

TEST_F(FrustumTest, SphereClassification)
{
    struct Case
    {
        float centre[3];
        float radius;
        uint32_t expected;
    } cases[] = {
        {{0, 0, 0}, 0.5f, 128},
        {{3, 0, 0}, 1.0f, 127},
        {{2, 0, 0}, 1.0f, 0x100 | 0x3D}, // exactly its radius outside the right plane
        {{1.5f, 0, 0}, 1.0f, 128},       // less than the radius outside counts as inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(mFrustum.ClassifySphere(c.centre, c.radius, 0), c.expected) << c.centre[0];
}

// Random boxes and spheres under a perspective view-projection against a brute-force test of
// the box corners (and sphere centres) in clip space.
TEST_F(FrustumTest, RandomShapesMatchABruteForceTest)
{
    // A perspective projection (x right, y up, z depth; near 1, far 100, 90 degrees).
    Matrix4 m;
    const float n = 1.0f, f = 100.0f;
    m.m[10] = f / (f - n);
    m.m[11] = 1.0f;
    m.m[14] = -n * f / (f - n);
    m.m[15] = 0.0f;
    mFrustum.SetFromMatrix(m);

    // Plane functions on clip coordinates, positive outside (unnormalised, same signs).
    auto planeValues = [&](const float p[3], float out[6]) {
        float c[4];
        for (int j = 0; j < 4; ++j)
            c[j] = p[0] * m.m[j] + p[1] * m.m[4 + j] + p[2] * m.m[8 + j] + m.m[12 + j];
        const float v[6] = {-(c[0] + c[3]), -(c[3] - c[0]), -(c[3] - c[1]), -(c[1] + c[3]), -(c[2] + c[3]),
                            -(c[3] - c[2])};
        std::copy(v, v + 6, out);
    };

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-120.0f, 120.0f), size(0.1f, 40.0f);
    for (int k = 0; k < 2000; ++k) {
        const float mn[3] = {pos(rng), pos(rng), pos(rng)};
        const float mx[3] = {mn[0] + size(rng), mn[1] + size(rng), mn[2] + size(rng)};
        float lo[6], hi[6];
        std::fill(lo, lo + 6, 1e30f);
        std::fill(hi, hi + 6, -1e30f);
        for (int corner = 0; corner < 8; ++corner) {
            const float p[3] = {corner & 1 ? mx[0] : mn[0], corner & 2 ? mx[1] : mn[1], corner & 4 ? mx[2] : mn[2]};
            float v[6];
            planeValues(p, v);
            for (int i = 0; i < 6; ++i) {
                lo[i] = std::min(lo[i], v[i]);
                hi[i] = std::max(hi[i], v[i]);
            }
        }
        bool outside = false, inside = true;
        for (int i = 0; i < 6; ++i) {
            outside |= lo[i] > 0;
            inside &= hi[i] < 0;
        }
        const uint32_t r = mFrustum.ClassifyBox(mn, mx, 0);
        if (outside)
            EXPECT_TRUE(r & 0x40) << k;
        else if (inside)
            EXPECT_EQ(r, 128u) << k;
        else
            EXPECT_EQ(r & 0x1C0, 0x100u) << k;

        // A sphere of radius 0 classifies as its centre.
        float v[6];
        planeValues(mn, v);
        const bool centreOutside = std::any_of(v, v + 6, [](float x) { return x > 0; });
        EXPECT_EQ((mFrustum.ClassifySphere(mn, 0.0f, 0) & 0x40) != 0, centreOutside) << k;
    }
}

} // namespace
