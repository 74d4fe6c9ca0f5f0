/*
 * Places a model where a part's direction vector leaves its box, and keeps it there as the part
 * changes. Attach stores the vector and MeasureSurface records how far its tip reaches past the
 * box; GetAnchorPoint adds that excess to the box distance of the moment, and Update and Flash
 * both use the result. A zero vector is tested for before each division by its length.
 */
#include "editor/model/handles/EditorDirectionHandle.h"

#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorTuning.h"
#include "editor/model/placement/OrientationFrames.h"
#include "editor/model/placement/PlacementGeometry.h"
#include "editor/parts/EditorRigblock.h"

#include "graphics/core/maths/Vector.h"
#include "graphics/world/IEditorModelWorld.h"
#include "ui/windows/IEditorUIAnimator.h"

void cEditorDirectionHandle::Attach(cEditorRigblock* part, float x, float y, float z, bool makeModels)
{
    cEditorPartHandle::Attach(part, makeModels, 0, 0);
    mDirection[0] = x;
    mDirection[1] = y;
    mDirection[2] = z;
    // Needs mpPart and mDirection, so it follows both the base attach and the copies above.
    MeasureSurface();
    mbActive = 1;
    mbPivotFlag = 0;
    if (makeModels && mpModelA)
        JoinLayer(mpModelA, kLayerDirection);
    // No direction to show (a zero vector would be divided by its length).
    if (!makeModels || Vector3Length(mDirection) == 0.0f)
        mbActive = 0;
    // Attaching without models also ends here, so the handle is detached again even when the
    // direction is usable.
    if (!mbActive)
        Reset();
}

// A vector of length 3 that leaves the box at 2 gives 1; one of length 1 in the same box gives -1,
// as its tip lies inside. Without a box distance the excess stays 0.
void cEditorDirectionHandle::MeasureSurface()
{
    mSurfaceDistance = 0.0f;
    const float length = Vector3Length(mDirection);
    if (length == 0.0f)
        return;
    const float unit[3] = {mDirection[0] / length, mDirection[1] / length, mDirection[2] / length};
    float distance = 0;
    if (BoxDistance(unit, distance))
        mSurfaceDistance = length - distance;
}

// With an excess of 1, a box distance now 2.5 and a part scale of 2, the point lies (1 + 2.5) * 2
// = 7 from the part's position along the turned direction. Without a part, or with a direction but
// no model, the result is the origin.
void cEditorDirectionHandle::GetAnchorPoint(float out[3]) const
{
    out[0] = out[1] = out[2] = 0.0f;
    if (!mpPart)
        return;
    const float length = Vector3Length(mDirection);
    if (length == 0.0f)
    {
        cEditorPartHandle::GetAnchorPoint(out);
        return;
    }
    if (!mpModelA)
        return;
    const float unit[3] = {mDirection[0] / length, mDirection[1] / length, mDirection[2] / length};
    // Fallback for when BoxDistance finds nothing; its result is not checked, so this relies on it
    // leaving the value alone on failure.
    float distance = length;
    BoxDistance(unit, distance);
    const float reach = (mSurfaceDistance + distance) * mpPart->mScale;
    const float along[3] = {unit[0] * reach, unit[1] * reach, unit[2] * reach};
    float turned[3];
    Placement::RowTimesMatrix(turned, along, mpPart->mOrientation);
    for (int i = 0; i < 3; ++i)
        out[i] = mpPart->mPosition[i] + turned[i];
}

// Only the position follows here; the model's rotation is not touched.
void cEditorDirectionHandle::Update()
{
    if (!mpModelA)
        return;
    float anchor[3];
    GetAnchorPoint(anchor);
    mpModelA->mTransform.SetPosition(anchor);
}

void cEditorDirectionHandle::SetScale(float x)
{
    if (mpModelA)
        mpModelA->mTransform.SetScale(x);
}

void cEditorDirectionHandle::Flash()
{
    IEditorUIAnimator* animator = GetEditorUIAnimator();
    const float length = Vector3Length(mDirection);
    if (!mpModelA || !animator || !mpPart || !mpPart->mpModelWorld || length == 0.0f)
        return;
    const float unit[3] = {mDirection[0] / length, mDirection[1] / length, mDirection[2] / length};
    float start[3];
    // Starts 0.4 part units short of the vector's tip, on the part's side: a length of 3 starts at
    // 2.6 times the scale. The animation then carries the model to its anchor.
    for (int i = 0; i < 3; ++i)
        start[i] = (mDirection[i] - 0.4f * unit[i]) * mpPart->mScale;
    float turned[3], turnedUnit[3];
    Placement::RowTimesMatrix(turned, start, mpPart->mOrientation);
    Placement::RowTimesMatrix(turnedUnit, unit, mpPart->mOrientation);
    float position[3];
    for (int i = 0; i < 3; ++i)
        position[i] = mpPart->mPosition[i] + turned[i];
    mpModelA->mTransform.SetPosition(position);
    Matrix3 frame;
    Placement::FrameFromNormal(frame, turnedUnit, Placement::kAxisZ);
    mpModelA->mTransform.SetRotation(frame);
    float anchor[3];
    GetAnchorPoint(anchor);
    for (int i = 0; i < 3; ++i)
        animator->AnimateInstance(mpModelA, IEditorUIAnimator::kParamPositionX + i, anchor[i], mFlashTime, 3);
    animator->AnimateInstance(mpModelA, IEditorUIAnimator::kParamBrightness, GetStateBrightnessA(kStateFlashed),
                              mFlashTime, 1);
}

Zo::ResourceKey cEditorDirectionHandle::GetTuningKey() const
{
    return GetEditorTuningOrDefaults().GetDirectionHandleKey();
}

void cEditorDirectionHandle::Reset()
{
    // Detach forgets the part; a zero direction still anchors at it.
    cEditorRigblock* part = mpPart;
    Detach();
    // The direction outlives the detach, so it can still be tested here. With the part restored,
    // GetAnchorPoint can take its zero-length branch instead of returning the origin.
    if (Vector3Length(mDirection) == 0.0f)
        mpPart = part;
    mbActive = 0;
}
