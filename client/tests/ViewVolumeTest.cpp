// The activation's view volume: points inside and outside each of its six planes, worked out
// by hand for a camera looking along +y with a 90-degree field of view (half angles 45 degrees
// at aspect 1, so a point is inside the sides while |x| and |z| stay below its y).

#include "client/cameras/ViewVolume.h"

#include "app/kernel/DirectPropertyList.h"
#include "gameplay/rules/SphereTree.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/Frustum.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace {

bool Inside(const Gameplay::SphereTreePlane (&planes)[6], const float p[3])
{
    for (const auto& plane : planes)
        if (plane.mNormal[0] * p[0] + plane.mNormal[1] * p[1] + plane.mNormal[2] * p[2] + plane.mD >= 0.0f)
            return false;
    return true;
}

TEST(ViewVolume, SixPlanesAroundTheCamerasView)
{
    struct Case
    {
        float mPoint[3];
        bool mInside;
    };
    const Case cases[] = {
        {{0, 10, 0}, true},    {{0, 0.5f, 0}, false},  // before the near plane (1)
        {{0, 99, 0}, true},    {{0, 101, 0}, false},   // beyond the far plane (100)
        {{9, 10, 0}, true},    {{11, 10, 0}, false},   // right
        {{-9, 10, 0}, true},   {{-11, 10, 0}, false},  // left
        {{0, 10, 9}, true},    {{0, 10, 11}, false},   // top
        {{0, 10, -9}, true},   {{0, 10, -11}, false},  // bottom
        {{0, -10, 0}, false},                          // behind
    };
    // The same volume from a camera moved to (5, -3, 2): every point moves with it.
    for (const float offset : {0.0f, 1.0f})
    {
        const float eye[3] = {5 * offset, -3 * offset, 2 * offset};
        Transform camera;
        camera.SetPosition(eye);
        Gameplay::SphereTreePlane planes[6];
        BuildViewVolume(camera, 90.0f, 1.0f, 1.0f, 100.0f, planes);
        for (const Case& c : cases)
        {
            const float p[3] = {c.mPoint[0] + eye[0], c.mPoint[1] + eye[1], c.mPoint[2] + eye[2]};
            EXPECT_EQ(Inside(planes, p), c.mInside) << c.mPoint[0] << " " << c.mPoint[1] << " " << c.mPoint[2];
        }
    }
}

TEST(ViewVolume, TheAspectWidensTheSidesOnly)
{
    // At aspect 2 the horizontal half angle is atan(2 tan 45) = 63.4 degrees: x = 19 at y = 10
    // is inside, z = 11 still outside.
    Transform camera;
    Gameplay::SphereTreePlane planes[6];
    BuildViewVolume(camera, 90.0f, 2.0f, 1.0f, 100.0f, planes);
    const float wide[3] = {19, 10, 0};
    const float tooWide[3] = {21, 10, 0};
    const float high[3] = {0, 10, 11};
    EXPECT_TRUE(Inside(planes, wide));
    EXPECT_FALSE(Inside(planes, tooWide));
    EXPECT_FALSE(Inside(planes, high));
}

// The view-projection of a viewer with its eye at (5, 0, 0) looking along +y, a 90-degree field
// of view at aspect 1, near 1 and far 100 (depth 0 at the near plane, 1 at the far one): clip
// x = x - 5, y = z, z = (100 / 99) (y - 1), w = y.
Matrix4 HandViewProjection()
{
    Matrix4 m;
    for (float& v : m.m)
        v = 0.0f;
    m.m[0] = 1.0f;            // x -> clip x
    m.m[6] = 100.0f / 99.0f;  // y -> clip z
    m.m[7] = 1.0f;            // y -> clip w
    m.m[9] = 1.0f;            // z -> clip y
    m.m[12] = -5.0f;          // the eye's offset in clip x
    m.m[14] = -100.0f / 99.0f;
    return m;
}

void ExpectPlane(const Gameplay::SphereTreePlane& plane, float a, float b, float c, float d, const char* name)
{
    EXPECT_NEAR(plane.mNormal[0], a, 1e-5f) << name;
    EXPECT_NEAR(plane.mNormal[1], b, 1e-5f) << name;
    EXPECT_NEAR(plane.mNormal[2], c, 1e-5f) << name;
    // The far plane's distance comes from 100 / 99 - 1 in floats: a relative tolerance.
    EXPECT_NEAR(plane.mD, d, 1e-5f * std::max(1.0f, std::fabs(d))) << name;
}

class ViewVolumeFromMatrixTest : public ::testing::Test
{
protected:
    void TearDown() override { AppPropertyList().RemoveProperty(cFrustum::kPropNearPlaneAtZero); }
};

TEST_F(ViewVolumeFromMatrixTest, PlanesOfTheViewersViewProjection)
{
    AppPropertyList().SetBool(cFrustum::kPropNearPlaneAtZero, true);
    Gameplay::SphereTreePlane planes[6];
    ViewVolumeFromMatrix(HandViewProjection(), planes);
    const float r = 1.0f / std::sqrt(2.0f);
    ExpectPlane(planes[0], 0, -1, 0, 1, "near: y = 1");
    ExpectPlane(planes[1], 0, 1, 0, -100, "far: y = 100");
    ExpectPlane(planes[2], -r, -r, 0, 5 * r, "left: x - 5 = -y");
    ExpectPlane(planes[3], r, -r, 0, -5 * r, "right: x - 5 = y");
    ExpectPlane(planes[4], 0, -r, r, 0, "top: z = y");
    ExpectPlane(planes[5], 0, -r, -r, 0, "bottom: z = -y");

    // The same points as the camera's own volume, around the eye at (5, 0, 0).
    const float inside[3] = {5 + 9, 10, -9};
    const float beyondRight[3] = {5 + 11, 10, 0};
    const float beforeNear[3] = {5, 0.5f, 0};
    EXPECT_TRUE(Inside(planes, inside));
    EXPECT_FALSE(Inside(planes, beyondRight));
    EXPECT_FALSE(Inside(planes, beforeNear));
}

TEST_F(ViewVolumeFromMatrixTest, WithoutTheNearAtZeroPropertyTheNearPlaneIsAtClipZMinusW)
{
    // -(column 2 + column 3) = (0, -199 / 99, 0, 100 / 99), normalised: y = 100 / 199.
    Gameplay::SphereTreePlane planes[6];
    ViewVolumeFromMatrix(HandViewProjection(), planes);
    ExpectPlane(planes[0], 0, -1, 0, 100.0f / 199.0f, "near");
    ExpectPlane(planes[1], 0, 1, 0, -100, "far");
}

} // namespace
