/*
 * Starts from a fallback point P ahead of the camera, replaces it with the pointer ray's hit on a
 * plane when that hit is usable, then reads the side and the centred flag from the final point's
 * x.
 */
#include "editor/mode/PartDropPoint.h"

#include <cmath>

namespace {

float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

cPartDropPoint ComputePartDropPoint(const float camera[3], const float forward[3], const float* rayOrigin,
                                    const float* rayDirection, bool aligned)
{
    const float length = std::sqrt(Dot(forward, forward));
    float u[3] = {0, 0, 0};
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            u[i] = forward[i] / length;
    const float r = std::sqrt(Dot(camera, camera));
    float p[3];
    // With the camera at (0, -10, 0) looking along +y, r is 10 and P is (0, -1, 0).
    for (int i = 0; i < 3; ++i)
        p[i] = camera[i] + 0.9f * r * u[i];

    // The plane: through P facing the camera, or the symmetry plane for an aligned part seen
    // from the side.
    float planePoint[3] = {p[0], p[1], p[2]};
    float normal[3] = {-u[0], -u[1], -u[2]};
    const float horizontal = std::sqrt(forward[0] * forward[0] + forward[1] * forward[1]);
    // The view counts as from the side when its horizontal part is more than about 37 degrees off
    // the y axis. Looking straight up or down leaves no horizontal part to divide by and keeps the
    // camera plane.
    if (aligned && horizontal > 0.0f && std::fabs(forward[1] / horizontal) < 0.8f)
    {
        planePoint[0] = planePoint[1] = planePoint[2] = 0.0f;
        normal[0] = 1.0f;
        normal[1] = normal[2] = 0.0f;
    }

    cPartDropPoint drop;
    for (int i = 0; i < 3; ++i)
        drop.mPoint[i] = p[i];
    if (rayOrigin && rayDirection)
    {
        const float denominator = Dot(rayDirection, normal);
        // A ray parallel to the plane, or a zero forward vector (which makes the normal zero),
        // gives 0 here and leaves the part at P.
        if (denominator != 0.0f && std::isfinite(denominator))
        {
            float toPlane[3];
            for (int i = 0; i < 3; ++i)
                toPlane[i] = planePoint[i] - rayOrigin[i];
            const float t = Dot(toPlane, normal) / denominator;
            if (t >= 0.0f && std::isfinite(t))
                for (int i = 0; i < 3; ++i)
                    drop.mPoint[i] = rayOrigin[i] + t * rayDirection[i];
        }
    }
    drop.mSide = drop.mPoint[0] > 0.0f ? 1 : drop.mPoint[0] < 0.0f ? -1 : 0;
    drop.mbCentred = drop.mSide == 0;
    return drop;
}

// The test depends on direction: 1 to 0 counts as a change, while -1 to 0 and 0 to -1 do not.
bool PartSideChanged(int before, int after)
{
    return (before == -1 && after == 1) || (before == 1 && (after == 0 || after == -1)) || (before == 0 && after == 1);
}
