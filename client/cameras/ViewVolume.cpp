/*
 * Turns a camera pose with its lens values, or a finished view-projection matrix, into six
 * outward-facing planes. BuildViewVolume sets near and far along the forward axis and tilts the
 * four sides about the eye; ViewVolumeFromMatrix lets cFrustum extract the planes and reorders
 * them. Both fill the same slots, so one plane test serves either source.
 */
#include "client/cameras/ViewVolume.h"

#include "gameplay/rules/SphereTree.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/Frustum.h"

#include <algorithm>
#include <cmath>

namespace {

float DotOf(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The plane with normal n through the point p.
Gameplay::SphereTreePlane PlaneThrough(const float n[3], const float p[3])
{
    // d = -n.p makes the plane equation zero at p: n = (0, 1, 0) through (0, 5, 0) gives d = -5,
    // and a point at y = 4 yields -1, inside.
    return {{n[0], n[1], n[2]}, -DotOf(n, p)};
}

// The side plane along axis (right or up) at the half angle: n = axis cos h - forward sin h.
Gameplay::SphereTreePlane SidePlane(const float axis[3], float sign, const float forward[3], float half,
                                    const float eye[3])
{
    // Taking away forward sin h leans the normal backwards, so at 45 degrees a point 10 straight
    // ahead gives about -7.07, inside.
    const float c = std::cos(half), s = std::sin(half);
    const float n[3] = {sign * axis[0] * c - forward[0] * s, sign * axis[1] * c - forward[1] * s,
                        sign * axis[2] * c - forward[2] * s};
    return PlaneThrough(n, eye);
}

} // namespace

void BuildViewVolume(const Transform& camera, float fovDegrees, float aspect, float nearClip, float farClip,
                     Gameplay::SphereTreePlane out[6])
{
    const float* right = camera.mRotation.Row(0);
    const float* forward = camera.mRotation.Row(1);
    const float* up = camera.mRotation.Row(2);
    const float* eye = camera.mPosition;
    const float vertical = std::clamp(fovDegrees, 1.0f, 179.0f) * 0.5f * 3.14159265f / 180.0f;
    // The aspect scales the tangent, not the angle: 90 degrees at 16:9 has a vertical half angle
    // of 45 degrees and a horizontal one of atan(1.78), about 60.6.
    const float horizontal = std::atan(std::tan(vertical) * std::max(aspect, 0.01f));
    const float back[3] = {-forward[0], -forward[1], -forward[2]};
    const float nearPoint[3] = {eye[0] + nearClip * forward[0], eye[1] + nearClip * forward[1],
                                eye[2] + nearClip * forward[2]};
    const float farPoint[3] = {eye[0] + farClip * forward[0], eye[1] + farClip * forward[1],
                               eye[2] + farClip * forward[2]};
    out[0] = PlaneThrough(back, nearPoint);
    out[1] = PlaneThrough(forward, farPoint);
    out[2] = SidePlane(right, -1.0f, forward, horizontal, eye);
    out[3] = SidePlane(right, 1.0f, forward, horizontal, eye);
    out[4] = SidePlane(up, 1.0f, forward, vertical, eye);
    out[5] = SidePlane(up, -1.0f, forward, vertical, eye);
}

void ViewVolumeFromMatrix(const Matrix4& viewProjection, Gameplay::SphereTreePlane out[6])
{
    cFrustum frustum;
    frustum.SetFromMatrix(viewProjection);
    // The frustum keeps left, right, top, bottom, near, far; the volume's order is near, far,
    // left, right, top, bottom.
    const uint32_t order[6] = {cFrustum::kNear, cFrustum::kFar,  cFrustum::kLeft,
                               cFrustum::kRight, cFrustum::kTop, cFrustum::kBottom};
    for (int i = 0; i < 6; ++i)
    {
        const cFrustum::PlaneRecord& p = frustum.GetPlane(order[i]);
        out[i] = {{p.a, p.b, p.c}, p.d};
    }
}
