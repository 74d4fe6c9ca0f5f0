/*
 * Reduces points, meshes and model worlds to boxes, and computes a camera position from which a
 * set of points fits its view. The box helpers all grow their result through ExtendBox, which
 * gives them one rule for empty boxes. The fitter is used in a fixed order: SetUp turns the camera
 * into a frame with four plane normals, AddPoint keeps running extremes, and Solve derives the
 * position from them. No points are stored, so a fit costs the same memory for any number of them.
 */
#include "graphics/lighting/bake/CameraFitter.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/world/models/ModelWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Bake {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Rotation rows r about the X axis by angle, applied in the frame (rows 1 and 2 turn).
void PreRotateX(Matrix3& r, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    float row1[3], row2[3];
    for (int i = 0; i < 3; ++i) {
        // Both new rows need both old ones, so they are built aside and copied back afterwards.
        row1[i] = c * r.m[3 + i] + s * r.m[6 + i];
        row2[i] = -s * r.m[3 + i] + c * r.m[6 + i];
    }
    std::memcpy(r.m + 3, row1, sizeof row1);
    std::memcpy(r.m + 6, row2, sizeof row2);
}

} // namespace

void ExtendBox(Box& box, const void* points, uint32_t count, uint32_t stride)
{
    const auto* bytes = static_cast<const uint8_t*>(points);
    for (uint32_t i = 0; bytes && i < count; ++i) {
        float p[3];
        std::memcpy(p, bytes + size_t(i) * stride, sizeof p);
        if (box.IsEmpty()) {
            std::memcpy(box.min, p, sizeof p);
            std::memcpy(box.max, p, sizeof p);
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            // The else is enough because the first point has set both limits: from then on a value
            // cannot be below the minimum and above the maximum at once.
            if (p[c] < box.min[c])
                box.min[c] = p[c];
            else if (p[c] > box.max[c])
                box.max[c] = p[c];
        }
    }
}

Box UnionOf(const Boxes& boxes)
{
    Box out;
    for (const Box& b : boxes) {
        // An empty box holds the extreme float values, and adding its corners would stretch the
        // union over the whole float range.
        if (b.IsEmpty())
            continue;
        ExtendBox(out, b.min, 1, 12);
        ExtendBox(out, b.max, 1, 12);
    }
    return out;
}

void BoxCentre(const Box& box, float centre[3])
{
    for (int c = 0; c < 3; ++c)
        centre[c] = 0.5f * (box.min[c] + box.max[c]);
}

float HalfDiagonal(const Box& box)
{
    float d[3];
    for (int c = 0; c < 3; ++c)
        d[c] = box.max[c] - box.min[c];
    return 0.5f * std::sqrt(Vector3Dot(d, d));
}

bool BoundMeshes(const std::vector<cMeshData*>& meshes, float centre[3], float& radius)
{
    Box box;
    for (const cMeshData* mesh : meshes) {
        if (!mesh)
            continue;
        const RefCountedArray& positions = mesh->FindStreamArray(kUsagePosition, -1, kTypeVector3);
        // A stride of 0 is read as tightly packed positions, 12 bytes each.
        if (positions.mData && positions.mCount)
            ExtendBox(box, positions.mData, positions.mCount, positions.mStride ? positions.mStride : 12);
    }
    if (box.IsEmpty())
        return false;
    BoxCentre(box, centre);
    // The added 1 keeps the radius above zero: a single point has a half diagonal of 0 and gets
    // radius 1.
    radius = HalfDiagonal(box) + 1.0f;
    return true;
}

bool BoundModelWorld(cModelWorld* world, float centre[3], float& radius)
{
    if (!world)
        return false;
    Box box;
    world->ForEachSceneModel([&](const ModelRecord& r) {
        if ((r.state & (kModelInScene | kModelVisible)) != (kModelInScene | kModelVisible))
            return;
        // Two corners are enough because the boxes are only moved, not rotated, so minimum and
        // maximum keep their roles.
        for (const float* corner : {r.boundsMin, r.boundsMax}) {
            float p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = corner[c] + r.transform.mPosition[c];
            ExtendBox(box, p, 1, 12);
        }
    });
    if (box.IsEmpty())
        return false;
    BoxCentre(box, centre);
    radius = HalfDiagonal(box) + 1.0f;
    return true;
}

void cCameraFitter::SetUp(const Transform& transform, float fieldOfView, float aspect)
{
    mFrame.Copy(transform);
    mFrame.mScale = 1.0f;
    mFrame.mPosition[0] = mFrame.mPosition[1] = mFrame.mPosition[2] = 0.0f;
    // The quarter turn makes the camera's viewing axis, its second row, the third row of the
    // frame. The third coordinate of a point is then its depth.
    PreRotateX(mFrame.mRotation, -kPi / 2.0f);
    mFrame.mFlags |= Transform::kFlagRotation;
    mV = fieldOfView * kPi / 180.0f / 2.0f;
    // The aspect scales the tangent and not the angle, since widths on the view plane grow with
    // the tangent.
    mH = std::atan(std::tan(mV) * aspect);
    const float cv = std::cos(mV), sv = std::sin(mV), ch = std::cos(mH), sh = std::sin(mH);
    // The normals point into the view, so a positive product with a point means it is on the inner
    // side of that plane.
    const float normals[4][3] = {{0, cv, sv}, {0, -cv, sv}, {ch, 0, sh}, {-ch, 0, sh}};
    std::memcpy(mNormals, normals, sizeof normals);
    for (float& m : mMinima)
        m = 3.4028235e38f;
    mNearest = 3.4028235e38f;
    mFarthest = -3.4028235e38f;
    mAny = false;
}

void cCameraFitter::AddPoint(const float p[3])
{
    float d[3];
    for (int c = 0; c < 3; ++c)
        d[c] = (p[c] - mFrame.mPosition[c]) / mFrame.mScale;
    // Into the frame: the coordinates along its three axes.
    const float q[3] = {Vector3Dot(d, mFrame.mRotation.m), Vector3Dot(d, mFrame.mRotation.m + 3), Vector3Dot(d, mFrame.mRotation.m + 6)};
    mNearest = std::min(mNearest, q[2]);
    mFarthest = std::max(mFarthest, q[2]);
    for (int i = 0; i < 4; ++i)
        mMinima[i] = std::min(mMinima[i], Vector3Dot(mNormals[i], q));
    mAny = true;
}

bool cCameraFitter::Solve(float margin, Transform& out, float& nearClip, float& farClip) const
{
    if (!mAny) {
        out = Transform();
        nearClip = 1.0f;
        farClip = 10.0f;
        return false;
    }
    const float top = mMinima[0], bottom = mMinima[1], right = mMinima[2], left = mMinima[3];
    // Opposite planes are solved together, and the smaller depth satisfies both pairs. With half
    // angles of 45 degrees and points (-1, 0, 10) and (1, 0, 10), the sides give 9 and the
    // vertical pair 10, so m is 9.
    float m = std::min(0.5f / std::sin(mH) * (left + right), 0.5f / std::sin(mV) * (top + bottom));
    // Keeps the nearest point at least margin ahead. With margin 2 the example moves back to 8,
    // and the near clip becomes 2.
    m = std::min(m, mNearest - margin);
    nearClip = mNearest - m;
    farClip = mFarthest - m;
    out.Copy(mFrame);
    // The differences of opposite planes give the sideways shifts that centre the points between
    // them.
    const float along[3] = {0.5f / std::cos(mH) * (right - left) * mFrame.mScale,
                            0.5f / std::cos(mV) * (top - bottom) * mFrame.mScale, m * mFrame.mScale};
    for (int axis = 0; axis < 3; ++axis)
        for (int c = 0; c < 3; ++c)
            out.mPosition[c] += along[axis] * mFrame.mRotation.m[3 * axis + c];
    out.mFlags |= Transform::kFlagPosition;
    // Undoes the quarter turn of SetUp, so the result has the camera's own axis order again.
    PreRotateX(out.mRotation, kPi / 2.0f);
    return true;
}

} // namespace Bake
