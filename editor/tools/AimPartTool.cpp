/*
 * Turns one part towards the pointer while keeping its position. OnMouseMove meets the pointer ray
 * with a sphere around the part, as wide as the distance to its attach point, and Aim makes an
 * orientation from the direction found. OnMouseUp then runs the closing operations on the attached
 * parts. Setup must supply a part first, or both handlers return false.
 */
#include "editor/tools/AimPartTool.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/IPartEditOperations.h"
#include "editor/tools/MovePartTool.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/core/maths/Vector.h"

#include <cmath>
#include <utility>

namespace {

bool Normalise(float v[3])
{
    const float length = Vector3Length(v);
    // Written as a negated test so that NaN fails along with zero; v is then left unchanged.
    if (!(length > 0.0f))
        return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
    return true;
}

// The first point where the ray (unit direction) meets the sphere; false when it misses.
bool RaySphere(const float origin[3], const float direction[3], const float centre[3], float radius, float out[3])
{
    const float m[3] = {origin[0] - centre[0], origin[1] - centre[1], origin[2] - centre[2]};
    const float b = Vector3Dot(m, direction);
    const float c = Vector3Dot(m, m) - radius * radius;
    // Solves t² + 2bt + c = 0, which needs a unit direction. From (0,0,5) along -z at a unit
    // sphere at the origin: b = -5, c = 24, discriminant 1, so t = 4 and the hit is (0,0,1).
    const float discriminant = b * b - c;
    if (discriminant < 0.0f)
        return false;
    const float root = std::sqrt(discriminant);
    float t = -b - root;
    // A negative near root means the ray starts inside the sphere or past it; the far root tells
    // which.
    if (t < 0.0f)
        t = -b + root;
    if (t < 0.0f)
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = origin[i] + direction[i] * t;
    return true;
}

} // namespace

cAimPartTool::cAimPartTool(IPartEditOperations* operations, EditorPointerRay ray)
    : mpOperations(operations), mRay(std::move(ray))
{
}

cAimPartTool::~cAimPartTool()
{
    for (cEditorRigblock* part : mTouched)
        part->Release();
    if (mpPart)
        mpPart->Release();
}

void cAimPartTool::Setup(cEditorRigblock* part, float x, float y, float z)
{
    zostl::IntrusivePtrAssign(mpPart, part);
    mSetupOffset[0] = x;
    mSetupOffset[1] = y;
    mSetupOffset[2] = z;
}

void cAimPartTool::Aim(const float v[3], const float up[3])
{
    const float forward[3] = {-v[0], -v[1], -v[2]};
    // Looking along the up vector itself has no frame of its own: the world y (or x) stands in.
    float useUp[3] = {up[0], up[1], up[2]};
    float f[3] = {forward[0], forward[1], forward[2]};
    if (!Normalise(f) || !Normalise(useUp) || 1.0f - std::fabs(Vector3Dot(f, useUp)) < 0.005f)
    {
        const bool alongY = std::fabs(f[1]) > 0.9f;
        useUp[0] = alongY ? 1.0f : 0.0f;
        useUp[1] = alongY ? 0.0f : 1.0f;
        useUp[2] = 0.0f;
    }
    Matrix3 orientation;
    Matrix3FromLookAt(orientation, forward, useUp);
    if (mpOperations)
        mpOperations->MoveTo(mpPart, mpPart->mPosition, orientation);
}

bool cAimPartTool::OnMouseMove(float x, float y, uint32_t)
{
    if (!mpPart)
        return false;
    mbChanged = true;
    float origin[3] = {0, 0, 0}, direction[3] = {0, 0, -1};
    if (!mRay || !mRay(x, y, origin, direction))
        return true;
    const float* p = mpPart->mPosition;
    cEditorModel* model = mpPart->GetModel();
    if (model && model->GetMirrorEdits() && mpPart->IsPositionNearCentre(1.0f) && mpPart->SelfOrAncestorHasFlags())
    {
        // On the symmetry plane the part turns within it.
        const float axisX[3] = {1, 0, 0};
        float hit[3];
        if (RayPlaneIntersect(origin, direction, p, axisX, hit))
        {
            const float v[3] = {hit[0] - p[0], hit[1] - p[1], hit[2] - p[2]};
            const float up[3] = {0, 0, 1};
            Aim(v, up);
        }
        return true;
    }
    float link[3];
    mpPart->GetAttachPoint(true, link);
    const float r = std::sqrt((link[0] - p[0]) * (link[0] - p[0]) + (link[1] - p[1]) * (link[1] - p[1]) +
                              (link[2] - p[2]) * (link[2] - p[2]));
    float unit[3] = {direction[0], direction[1], direction[2]};
    if (!Normalise(unit))
        return true;
    float point[3];
    if (!RaySphere(origin, unit, p, r, point))
    {
        // Beside the sphere: from the ray's point in the plane facing the view, towards the part.
        float beside[3];
        // Example with the part at the origin, r = 1 and a ray along -z at x = 3: beside is
        // (3,0,0), the second ray runs along -x, and point becomes (1,0,0), the sphere's edge
        // nearest the pointer.
        if (!RayPlaneIntersect(origin, unit, p, unit, beside))
            return true;
        float towards[3] = {p[0] - beside[0], p[1] - beside[1], p[2] - beside[2]};
        if (!Normalise(towards) || !RaySphere(beside, towards, p, r, point))
            return true;
    }
    float v[3] = {point[0] - p[0], point[1] - p[1], point[2] - p[2]};
    if (!Normalise(v))
        return true;
    // v is unit length here, so v[2] is the cosine of its angle to +z. Only upward directions
    // snap.
    if (v[2] > kUpSnapCosine)
        v[0] = 0.0f, v[1] = 0.0f, v[2] = 1.0f;
    // The third row of the current orientation serves as up, so the result depends on how the part
    // was already turned.
    const float up[3] = {mpPart->mOrientation[6], mpPart->mOrientation[7], mpPart->mOrientation[8]};
    Aim(v, up);
    return true;
}

bool cAimPartTool::OnMouseUp(int32_t, float, float, uint32_t)
{
    if (!mpPart || !mpOperations)
        return false;
    cEditorModel* model = mpPart->GetModel();
    // Keeps the model alive until the operations below are done.
    if (model)
        model->AddRef();
    for (cEditorRigblock* part : mTouched)
        part->Release();
    mTouched.clear();
    CollectAttachedParts(mpPart, mTouched);
    // These references last until the next mouse up or the destructor, which release them.
    for (cEditorRigblock* part : mTouched)
        part->AddRef();
    mpOperations->SnapshotTransforms(mpPart, mTouched);
    if (!mpPart->MirrorsEdits())
        mpOperations->PrepareUnmirroredMove(mTouched);
    mpOperations->UpdateLinks(mTouched);
    if (model)
        model->Release();
    // False even after the work is done, unlike OnMouseMove, which returns true whenever a part is
    // set.
    return false;
}
