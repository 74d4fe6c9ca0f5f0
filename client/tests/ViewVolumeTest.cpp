// The activation's view volume: points inside and outside each of its six planes, worked out
// by hand for a camera looking along +y with a 90-degree field of view (half angles 45 degrees
// at aspect 1, so a point is inside the sides while |x| and |z| stay below its y).

#include "client/cameras/ViewVolume.h"

#include "gameplay/rules/SphereTree.h"
#include "graphics/core/maths/Transform.h"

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

} // namespace
