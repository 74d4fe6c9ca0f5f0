/*
 * The press snapshots the parts and marks the handle as dragged, and the moves merely record the
 * pointer. The work is in Update, which projects the last recorded pointer onto the handle's axis
 * and applies the resulting fraction provisionally. The release applies that same stored value as
 * final, closes the edit and then commits the handle. For a segment part, both steps also realign
 * the part to its link point, because applying a value can shift that point.
 */
#include "editor/tools/SliderHandleTool.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/EditorSounds.h"
#include "editor/tools/IPartEditOperations.h"
#include "editor/tools/ISliderHandle.h"
#include "editor/tools/MovePartTool.h"
#include "editor/tools/ToolVectors.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int32_t kHandleStateDragged = 2;
constexpr int32_t kHandleStateReleased = 3;

} // namespace

cSliderHandleTool::cSliderHandleTool(IPartEditOperations* operations, EditorPointerRay ray)
    : mpOperations(operations), mRay(std::move(ray))
{
}

cSliderHandleTool::~cSliderHandleTool()
{
    if (mpHandle)
        mpHandle->Release();
    if (mpPart)
        mpPart->Release();
}

void cSliderHandleTool::Setup(ISliderHandle* handle, float offsetX, float offsetY, float offsetZ)
{
    zostl::IntrusivePtrAssign(mpHandle, handle);
    // The part is taken from the handle, so a null handle clears both.
    cEditorRigblock* part = handle ? handle->GetPart() : nullptr;
    zostl::IntrusivePtrAssign(mpPart, part);
    mGrabOffset[0] = offsetX;
    mGrabOffset[1] = offsetY;
    mGrabOffset[2] = offsetZ;
    // Starting both values from the handle keeps the sound quiet until the value differs, and
    // gives a release without any Update a value to apply.
    mValue = mPreviousValue = handle ? handle->GetValue() : 0.0f;
}

bool cSliderHandleTool::OnMouseDown(int32_t, float x, float y, uint32_t modifiers)
{
    if (!mpPart || !mpHandle || !mpOperations)
        return false;
    mLastX = x;
    mLastY = y;
    mModifiers = modifiers;
    mpPart->StopPreview();
    std::vector<cEditorRigblock*> attached;
    CollectAttachedParts(mpPart, attached);
    mpOperations->SnapshotTransforms(mpPart, attached);
    if (!mpPart->MirrorsEdits())
        mpOperations->PrepareUnmirroredMove(attached);
    mpOperations->UpdateLinks(attached);
    // Taken here so that the release has a reference point even when no Update ran in between.
    if (mpPart->HasFlag(cEditorRigblock::kFlagSegment))
        mpPart->GetAttachPoint(true, mLinkPointAtPress);
    mpHandle->SetState(kHandleStateDragged);
    return false;
}

bool cSliderHandleTool::OnMouseMove(float x, float y, uint32_t modifiers)
{
    if (!mpPart || !mpHandle)
        return false;
    // A move event at the same place does not count as a change, so the release posts no event for
    // it.
    if (x != mLastX || y != mLastY)
        mbChanged = true;
    mLastX = x;
    mLastY = y;
    mModifiers = modifiers;
    return true;
}

void cSliderHandleTool::Update(float)
{
    if (!mpPart || !mpHandle || !mpOperations)
        return;
    float origin[3] = {0, 0, 0}, d[3] = {0, 0, -1};
    if (!mRay || !mRay(mLastX, mLastY, origin, d))
        return;
    for (int i = 0; i < 3; ++i)
        origin[i] += mGrabOffset[i];
    float a[3], b[3], axis[3];
    mpHandle->GetStart(a);
    mpHandle->GetEnd(b);
    mpHandle->GetDirection(axis);
    const float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    // The length turns a distance into a fraction below, so a handle with no extent is turned away
    // before the division.
    const float length = Vector3Length(ab);
    if (!(length > 0.0f) || !NormaliseVector(axis))
        return;
    // The plane that holds the axis and faces the ray.
    float across[3], n[3];
    // The two cross products leave the ray direction without its share along the axis: axis (1, 0,
    // 0) and ray (0.6, 0, -0.8) give (0, 0, -0.8). A ray parallel to the axis leaves nothing, and
    // the frame is skipped.
    Vector3Cross(across, d, axis);
    Vector3Cross(n, axis, across);
    if (!NormaliseVector(n))
        return;
    const float nd = Vector3Dot(n, d);
    if (nd == 0.0f)
        return;
    const float t = -((Vector3Dot(n, origin) - Vector3Dot(n, a)) / nd);
    // A plane behind the ray's origin keeps the old value; the negated test also stops a
    // not-a-number result.
    if (!(t >= 0.0f))
        return;
    const float hit[3] = {origin[0] + t * d[0], origin[1] + t * d[1], origin[2] + t * d[2]};
    const float fromStart[3] = {hit[0] - a[0], hit[1] - a[1], hit[2] - a[2]};
    // From start (0, 0, 0) to end (4, 0, 0), a hit at (3, 1, 0) gives 3 / 4 = 0.75; a hit at x =
    // -1 gives -0.25, which is held to 0.
    float v = Vector3Dot(fromStart, axis) / length;
    v = std::min(v, mMaximum);
    v = std::max(v, mMinimum);
    mValue = v;
    const bool limb = mpPart->HasFlag(cEditorRigblock::kFlagSegment);
    // Read again before each value is applied, so the realignment undoes only this frame's shift.
    if (limb)
        mpPart->GetAttachPoint(true, mLinkPointAtPress);
    mpHandle->ApplyValue(v, false);
    // The value is applied every frame, but the sound is posted only when it changes.
    if (v != mPreviousValue)
    {
        const char* name = mpHandle->GetName();
        if (name && *name)
        {
            PostSoundCommand_0347537a(kManipulationSound, kManipulationNameParam, name);
            PostSoundValue(kManipulationSound, kManipulationValueParam, v);
        }
        mPreviousValue = v;
    }
    if (limb)
    {
        float now[3];
        mpPart->GetAttachPoint(true, now);
        mpOperations->RealignToLinkPoint(mpPart, mLinkPointAtPress, now);
        mpOperations->UpdatePlacement({mpPart}, nullptr);
    }
}

bool cSliderHandleTool::OnMouseUp(int32_t, float, float, uint32_t)
{
    if (!mpPart || !mpHandle || !mpOperations)
        return true;
    mpHandle->ApplyValue(mValue, true);
    if (mpPart->HasFlag(cEditorRigblock::kFlagSegment))
    {
        float now[3];
        mpPart->GetAttachPoint(true, now);
        mpOperations->RealignToLinkPoint(mpPart, mLinkPointAtPress, now);
    }
    mpOperations->UpdatePlacement({mpPart}, nullptr);
    if (mbChanged)
        PostEditorEvent(kEventSliderChanged, mpPart, mpPart->GetModel());
    mpOperations->EndPartEdit(mpPart);
    // The twin handle, where there is one, is committed along with this one.
    mpHandle->Commit();
    if (ISliderHandle* twin = mpHandle->GetTwinHandle())
        twin->Commit();
    const float white[3] = {1, 1, 1};
    mpPart->SetInstanceColour(white);
    mpHandle->SetState(kHandleStateReleased);
    return true;
}
