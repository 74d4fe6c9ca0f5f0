/*
 * Pins a point and an orientation to a deforming triangle by storing them relative to it and
 * rebuilding them on demand. Bind has the world make a tracker, Attach measures the pin against
 * the triangle's present corners, and Evaluate applies the stored weights, offset and rotation to
 * the corners as they are later. GetCorners feeds both sides, so measuring and rebuilding use the
 * same space.
 */
#include "editor/model/handles/EditorSurfaceAttachment.h"

#include "editor/model/placement/OrientationFrames.h"
#include "editor/model/placement/PlacementGeometry.h"
#include "editor/parts/EditorRigblock.h"

#include "graphics/core/maths/Transform.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/world/IEditorModelWorld.h"

cEditorSurfaceAttachment::~cEditorSurfaceAttachment()
{
    SetTracker(nullptr);
}

void cEditorSurfaceAttachment::SetTracker(IEditorTriangleTracker* tracker)
{
    if (tracker == mpTracker)
        return;
    // The new reference is taken before the old one is released, so the incoming tracker cannot be
    // lost if the old one was keeping it alive.
    if (tracker)
        tracker->AddRef();
    if (mpTracker)
        mpTracker->Release();
    mpTracker = tracker;
}

void cEditorSurfaceAttachment::Reset()
{
    SetTracker(nullptr);
    mpPart = nullptr;
}

bool cEditorSurfaceAttachment::Bind(cEditorRigblock* part, int32_t triangle, int32_t flag)
{
    mpPart = part;
    if (!part || !part->mpModelInstance || !part->mpModelWorld)
        return false;
    SetTracker(nullptr);
    IEditorTriangleTracker* made = nullptr;
    const bool ok = part->mpModelWorld->CreateTriangleTracker(part->mpModelInstance, triangle, flag, made);
    if (ok && made)
    {
        // Assigned directly rather than through SetTracker, which would take a second reference.
        mpTracker = made; // the world's reference becomes ours
        mTriangle = triangle;
        mTriangleFlag = flag;
    }
    else if (made)
        made->Release();
    return ok && made;
}

bool cEditorSurfaceAttachment::GetCorners(float corners[9]) const
{
    if (!mpPart || !mpTracker || !mpTracker->GetCorners(corners))
        return false;
    Placement::TransformTriangle(mpPart->GetWorldTransform(), corners, corners + 3, corners + 6);
    return true;
}

void cEditorSurfaceAttachment::Attach(cEditorRigblock* part, IEditorTriangleTracker* tracker, const float p[3],
                                      const float* q, const Matrix3* r)
{
    mpPart = part;
    SetTracker(tracker);
    float corners[9];
    // Without corners the part and tracker have already changed, but the weights, offset and
    // relative orientation keep their earlier values.
    if (!GetCorners(corners))
        return;
    Matrix3 frame, transposed;
    Placement::FrameFromTriangle(frame, corners, corners + 3, corners + 6);
    Matrix3::Transpose(transposed, frame);
    Placement::BarycentricWeights(mWeights, corners, corners + 3, corners + 6, p);
    if (r)
    {
        // Stores r times the transposed frame. The transpose undoes a rotation, so multiplying by
        // the frame in Evaluate gives r back while the triangle has not moved.
        mRelOrientation = *r;
        mRelOrientation *= transposed;
    }
    else
        mRelOrientation = Matrix3{};
    if (q)
    {
        // The offset is turned into the triangle's frame and divided by the part's scale, which
        // must not be zero. A length of 4 at scale 2 is stored as 2 and comes back as 6 at scale
        // 3.
        const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        Placement::RowTimesMatrix(mOffset, d, transposed);
        for (float& v : mOffset)
            v /= part->mScale;
    }
    else
        mOffset[0] = mOffset[1] = mOffset[2] = 0.0f;
    float point[3];
    Matrix3 orientation;
    Evaluate(point, orientation);
}

bool cEditorSurfaceAttachment::Evaluate(float point[3], Matrix3& orientation) const
{
    float corners[9];
    if (!GetCorners(corners))
        return false;
    Matrix3 frame;
    Placement::FrameFromTriangle(frame, corners, corners + 3, corners + 6);
    float offset[3];
    Placement::RowTimesMatrix(offset, mOffset, frame);
    for (int i = 0; i < 3; ++i)
        point[i] = mWeights[0] * corners[i] + mWeights[1] * corners[3 + i] + mWeights[2] * corners[6 + i] +
                   offset[i] * mpPart->mScale;
    orientation = mRelOrientation;
    orientation *= frame;
    return true;
}
