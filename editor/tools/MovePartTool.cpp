/*
 * Drags one part, with everything attached below it, after the pointer. Setup stores the part and
 * the grab offset, the press collects and counts the attached parts, and each move turns the
 * pointer into a ray that yields a new target or a new parent. Moves can leave a gap between the
 * part's position and mTarget; Update closes it a share at a time and the release closes the rest.
 * The part and the list mTouched hold references that the destructor gives back, and each press
 * builds the list anew.
 */
#include "editor/tools/MovePartTool.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/EditorSounds.h"
#include "editor/tools/IPartEditOperations.h"

#include <algorithm>
#include <utility>

namespace {

// The parent's display mode while one of its children is dragged.
constexpr uint32_t kDraggedParentDisplayMode = 2;
// The smoothing step: the share of the remaining way per second, over at most 50 ms.
constexpr float kGlideRate = 12.0f;
constexpr float kMaxGlideSeconds = 0.05f;

} // namespace

// Appends to out without clearing it and takes no references, so a caller that keeps the list must
// count the parts itself, as OnMouseDown does. For a part with children A and B, where A has a
// child C, the result is A, C, B.
void CollectAttachedParts(cEditorRigblock* part, std::vector<cEditorRigblock*>& out)
{
    if (!part)
        return;
    for (cEditorRigblock* child : part->GetChildren())
    {
        out.push_back(child);
        CollectAttachedParts(child, out);
    }
}

uint32_t SymmetrySnapSoundId()
{
    return Zo::StdC::FNV1HashString8NoCase("editor_sym_snap");
}

uint32_t SymmetryUnsnapSoundId()
{
    return Zo::StdC::FNV1HashString8NoCase("editor_sym_unsnap");
}

cMovePartTool::cMovePartTool(IPartEditOperations* operations, EditorPointerRay ray)
    : mpOperations(operations), mRay(std::move(ray))
{
}

cMovePartTool::~cMovePartTool()
{
    ReleaseTouched();
    if (mpPart)
        mpPart->Release();
}

void cMovePartTool::ReleaseTouched()
{
    for (cEditorRigblock* part : mTouched)
        part->Release();
    mTouched.clear();
}

void cMovePartTool::Setup(cEditorRigblock* part, float offsetX, float offsetY, float offsetZ, bool setupFlag)
{
    zostl::IntrusivePtrAssign(mpPart, part);
    mGrabOffset[0] = offsetX;
    mGrabOffset[1] = offsetY;
    mGrabOffset[2] = offsetZ;
    mbSetupFlag = setupFlag;
    mpPressParent = part ? part->GetParent() : nullptr;
    mpCurrentParent = mpPressParent;
    for (int i = 0; i < 3; ++i)
        mStart[i] = part ? part->mPosition[i] : 0.0f;
}

bool cMovePartTool::OnMouseDown(int32_t, float x, float y, uint32_t modifiers)
{
    ReleaseTouched();
    if (!mpPart)
        return true;
    CollectAttachedParts(mpPart, mTouched);
    for (cEditorRigblock* part : mTouched)
        part->AddRef();
    if (mpOperations)
        mpOperations->UpdateLinks(mTouched);
    if (cEditorRigblock* parent = mpPart->GetParent())
    {
        mpShadedParent = parent;
        // Read before SetDisplayModeTree overwrites it, because OnMouseUp puts this value back.
        mSavedParentMode = parent->mDisplayMode;
        parent->SetDisplayModeTree(kDraggedParentDisplayMode, true, true);
    }
    if (mpOperations)
        mpOperations->SnapshotTransforms(mpPart, mTouched);
    std::copy(mpPart->mPosition, mpPart->mPosition + 3, mTarget);
    mLastX = x;
    mLastY = y;
    mModifiers = modifiers;
    if (!mpOperations)
        return true;
    if (!mpPart->MirrorsEdits())
    {
        mpOperations->PrepareUnmirroredMove(mTouched);
        mpOperations->UpdateLinks(mTouched);
    }
    float point[3] = {mpPart->mPosition[0], mpPart->mPosition[1], mpPart->mPosition[2]};
    float target[3] = {mTarget[0], mTarget[1], mTarget[2]};
    bool floating = mpPart->IsFloating();
    // A part that is already snapped at the press sets mbSnapped silently, so a first move that
    // keeps it snapped plays no sound. The test answers -1 for no snap.
    if (mpOperations->SymmetryTest(mpPart, point, mpPart->mOrientation, target, floating) != -1.0f)
        mbSnapped = true;
    return true;
}

bool cMovePartTool::OnMouseMove(float x, float y, uint32_t modifiers)
{
    if (!mpPart)
        return false;
    if (x != mLastX || y != mLastY)
        mbChanged = true;
    mLastX = x;
    mLastY = y;
    mModifiers = modifiers;
    if (!mpOperations)
        return true;

    // Taken before any call below can move the part; the grab offset and the shift of the attached
    // parts are both measured from it.
    const float start[3] = {mpPart->mPosition[0], mpPart->mPosition[1], mpPart->mPosition[2]};
    float origin[3] = {0, 0, 0};
    float direction[3] = {0, 0, 0};
    if (!mRay || !mRay(x, y, origin, direction))
        return true;
    for (int i = 0; i < 3; ++i)
        origin[i] += mGrabOffset[i];

    float hit[3] = {0, 0, 0};
    cEditorRigblock* over = mpOperations->FindPartUnderRay(origin, direction, mpPart, mTouched, hit);
    if (over)
    {
        // Re-attaching happens on a change of the part under the pointer, not on each move across
        // it. The grab offset then grows by start minus hit: a part at x 1.0 re-attached at a hit
        // at x 1.5 lowers the x offset by 0.5.
        if (over != mpCurrentParent)
        {
            std::copy(hit, hit + 3, mTarget);
            mpOperations->ReattachPart(mpPart, mTouched, over, hit);
            mpCurrentParent = over;
            for (int i = 0; i < 3; ++i)
                mGrabOffset[i] += start[i] - hit[i];
            mpOperations->UpdateLinks(mTouched);
            mpOperations->UpdatePlacement(mTouched, nullptr);
        }
    }
    else
    {
        if (mpPart->HasFlag(cEditorRigblock::kFlagSnapped))
            mpOperations->ClearFlag12State(mpPart);
        cEditorModel* model = mpPart->GetModel();
        if (model)
            mpPart->SetFloating(true);
        const float factor = model ? model->GetBoundsWidth() * 0.667f : 4.0f;
        const bool fitted = mpOperations->PlaceFloating(mpPart, factor);
        std::copy(mpPart->mPosition, mpPart->mPosition + 3, mTarget);
        bool atTestPoint = false;
        if (!fitted)
        {
            bool floating = mpPart->IsFloating();
            float point[3] = {start[0], start[1], start[2]};
            const float result = mpOperations->SymmetryTest(mpPart, point, mpPart->mOrientation, mTarget, floating);
            if (result == -1.0f && mbSnapped)
            {
                PlayEditorSound(SymmetryUnsnapSoundId());
                mbSnapped = false;
            }
            else if (result != -1.0f && !mbSnapped)
            {
                PlayEditorSound(SymmetrySnapSoundId());
                mbSnapped = true;
            }
            // -1 and any result up to 0.01 take the position held in point, and the attached parts
            // are then not shifted; a result of 0.02 takes mTarget instead. The negated comparison
            // sends a NaN to the first case too.
            if (result == -1.0f || !(result > 0.01f))
            {
                mpPart->SetPosition(point);
                atTestPoint = true;
            }
            else
            {
                mpPart->SetPosition(mTarget);
                mpPart->SetFloating(floating);
            }
        }
        if (!atTestPoint)
        {
            float moved[3];
            for (int i = 0; i < 3; ++i)
                moved[i] = mpPart->mPosition[i] - start[i];
            mpOperations->MoveAlongRay(mTouched, moved, false);
            mpOperations->UpdateLinks(mTouched);
            mpOperations->UpdatePlacement(mTouched, nullptr);
        }
    }
    if (mpPart->HasFlag(cEditorRigblock::kFlagOnPlane))
        mpOperations->UpdateLinks(mTouched);
    return true;
}

void cMovePartTool::Update(float elapsedMs)
{
    // A 16 ms frame gives 0.016 * 12 = 0.192 of the remaining way. A 500 ms frame is cut to 0.05 s
    // and gives 0.6, so a stall does not make the part jump to its target.
    GlideTowardsTarget(std::min(elapsedMs * 0.001f, kMaxGlideSeconds) * kGlideRate);
}

void cMovePartTool::GlideTowardsTarget(float t)
{
    if (!mpPart)
        return;
    const float* position = mpPart->mPosition;
    if (position[0] == mTarget[0] && position[1] == mTarget[1] && position[2] == mTarget[2])
        return;
    float next[3];
    float moved[3];
    for (int i = 0; i < 3; ++i)
    {
        // From t = 1 the target is copied rather than interpolated, so rounding leaves no
        // remainder and the equality test above can end the next call. Both next and moved must be
        // complete before SetPosition, as position points at the part's own coordinates.
        next[i] = t >= 1.0f ? mTarget[i] : position[i] + (mTarget[i] - position[i]) * t;
        moved[i] = next[i] - position[i];
    }
    mpPart->SetPosition(next);
    if (!mpOperations)
        return;
    mpOperations->MoveAlongRay(mTouched, moved, false);
    mpOperations->UpdateLinks(mTouched);
    mpOperations->UpdatePlacement(mTouched, mTarget);
}

bool cMovePartTool::OnMouseUp(int32_t, float, float, uint32_t)
{
    if (!mpPart)
        return true;
    // A release can come in the frame of the pointer's last move, before the frame's update has
    // taken the part there (a fast flick, a loaded machine): the part is first brought all the
    // way to where the move put its target, and attached there.
    GlideTowardsTarget(1.0f);
    if (mbChanged || mbSetupFlag)
    {
        // Flag 1 wins over flag 2, and 0 means that no event is posted. With neither flag set,
        // mbSetupFlag chooses between the attached and the reattached event.
        uint32_t event = 0;
        if (mpPart->HasFlag(1))
            event = kEditorEventPartDetached;
        else if (mpPart->HasFlag(2))
            event = 0;
        else if (mbSetupFlag)
            event = kEditorEventPartAttached;
        else
            event = kEditorEventPartReattached;
        if (event)
            PostEditorEvent(event, mpPart, mpPart->GetModel());
    }
    // The parent that was shaded at the press gets its mode back, also when the part has
    // moved to another parent since.
    if (mpShadedParent)
        mpShadedParent->SetDisplayModeTree(mSavedParentMode, true, true);
    mpShadedParent = nullptr;
    if (mpOperations)
    {
        mpOperations->UpdatePlacement(mTouched, nullptr);
        mpOperations->EndPartEdit(mpPart);
    }
    return true;
}
