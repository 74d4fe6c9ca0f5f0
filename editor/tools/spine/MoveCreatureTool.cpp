/*
 * Moves a whole creature with the pointer. A press records where every part stands; each pointer
 * move finds a point on a drag plane, measures the shifted boxes, corrects the shift against the
 * model's limits and places the parts; the release rebuilds the spine and finishes the limb
 * chains. Positions are worked out from those recorded at the press, so the shift does not build
 * up from move to move. The model's mirror flag is cleared at the press and comes back only at the
 * release, so the two must be paired.
 */
#include "editor/tools/spine/MoveCreatureTool.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/spine/MirrorEditsOff.h"
#include "editor/tools/spine/SpinePhysics.h"

#include "graphics/core/maths/Transform.h"

#include <cmath>

namespace {

// Solves n · (o + t d - p) = 0 for t. With o = (10, 0, 0), d = (-1, 0, 0), n = (1, 0, 0) and p at
// zero, t = -10 / -1 = 10. A ray parallel to the plane, a plane behind the origin and a quotient
// that overflows all give false.
bool RayPlane(const float o[3], const float d[3], const float n[3], const float p[3], float& t)
{
    const float denominator = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
    if (denominator == 0.0f)
        return false;
    t = (n[0] * (p[0] - o[0]) + n[1] * (p[1] - o[1]) + n[2] * (p[2] - o[2])) / denominator;
    return t >= 0.0f && std::isfinite(t);
}

} // namespace

cMoveCreatureTool::~cMoveCreatureTool()
{
    // The chains go first, while the spine they came from is still held.
    End();
    if (mpSpine)
        mpSpine->Release();
    if (mpModel)
        mpModel->Release();
}

void cMoveCreatureTool::Setup(cEditorModel* model, cSpinePhysics* spine, EditorPointerRay ray)
{
    zostl::IntrusivePtrAssign(mpModel, model);
    zostl::IntrusivePtrAssign(mpSpine, spine);
    mRay = std::move(ray);
}

void* cMoveCreatureTool::Cast(uint32_t typeId)
{
    if (typeId == kKindId)
        return this;
    return cEditorTool::Cast(typeId);
}

void cMoveCreatureTool::DragPlanePoint(float x, float y, float out[3]) const
{
    // The press point is the answer when no ray or plane hit is found, which makes the move's
    // delta zero.
    for (int i = 0; i < 3; ++i)
        out[i] = mPressPoint[i];
    float o[3], d[3];
    if (!mRay || !mRay(x, y, o, d))
        return;
    // The plane faces the camera's horizontal direction toward the origin; a camera straight
    // above or below the origin has none, and the plane stays x = constant.
    float n[3] = {1, 0, 0};
    const float hl = std::hypot(o[0], o[1]);
    if (hl > 0.0f)
    {
        const float e = std::fabs(-o[0] / hl);
        // From 0.5 up the plane is x = constant; below that the normal swings towards y without a
        // jump, since e = 0.5 gives (1, 0, 0) either way. An origin at (7, 24) has e = 0.28 and so
        // n = (0.56, 0.44, 0). The normal is not unit length, which RayPlane allows because the
        // length cancels in t.
        if (e < 0.5f)
        {
            const float s = (o[0] > 0.0f && o[1] < 0.0f) || (o[0] < 0.0f && o[1] > 0.0f) ? -1.0f : 1.0f;
            n[0] = 2.0f * e;
            n[1] = s * (1.0f - 2.0f * e);
        }
    }
    float t = 0;
    const float up[3] = {0, 0, 1};
    if (RayPlane(o, d, n, mPressPoint, t) || RayPlane(o, d, up, mPressPoint, t))
    {
        out[0] = 0;
        out[1] = o[1] + d[1] * t;
        out[2] = o[2] + d[2] * t;
    }
}

void cMoveCreatureTool::ComputeMovedBounds(const float offset[3], PartBox& all, PartBox& spine,
                                           std::vector<cEditorRigblock*>* parts) const
{
    all = PartBox{};
    spine = PartBox{};
    if (parts)
        parts->clear();
    if (!mpModel)
        return;
    for (cEditorRigblock* part : mpModel->GetRigblocks())
    {
        if (!part->SelfOrAncestorHasFlags() || cEditorRigblock::SelfOrAncestorHasFlag11(part))
            continue;
        const auto start = mStartPositions.find(part);
        float position[3];
        for (int i = 0; i < 3; ++i)
            position[i] = (start != mStartPositions.end() ? start->second[size_t(i)] : part->mPosition[i]) + offset[i];
        PartBox box;
        if (part->HasFlag(cEditorRigblock::kFlagBody) && mpSpine)
            mpSpine->GetVertebraBounds(part->mScale, position, part->mOrientation, part->mScale, box.mMin, box.mMax);
        else
        {
            box = part->GetBoundingBox(1, false, false);
            // A part with an empty box is left out of both the bounds and the list, so the drag
            // does not move it.
            if (box.IsEmpty())
                continue;
            Transform transform;
            transform.SetPosition(position);
            transform.SetRotation(part->mOrientation);
            Transform::TransformBox(transform, box.mMin, box.mMax);
        }
        all.Unite(box);
        if (part->HasFlag(cEditorRigblock::kFlagBody))
            spine.Unite(box);
        if (parts)
            parts->push_back(part);
    }
}

bool cMoveCreatureTool::OnMouseDown(int32_t, float x, float y, uint32_t)
{
    if (!mpModel)
        return false;
    mbSavedMirrorEdits = mpModel->GetMirrorEdits();
    mpModel->SetMirrorEdits(0);
    mStartPositions.clear();
    for (cEditorRigblock* part : mpModel->GetRigblocks())
    {
        for (int i = 0; i < 3; ++i)
            part->mSavedPosition[i] = part->mPosition[i];
        part->mSavedBaseOrientation = part->mBaseOrientation;
        part->mSavedUserOrientation = part->mUserOrientation;
        mStartPositions[part] = {part->mPosition[0], part->mPosition[1], part->mPosition[2]};
    }
    if (mpSpine)
    {
        mpSpine->MakeLimbChains(mLimbChains);
        mpSpine->SetActive(false);
    }
    // DragPlanePoint reads this as a point of its plane, so it is cleared to send the first plane
    // through the origin.
    mPressPoint[0] = mPressPoint[1] = mPressPoint[2] = 0;
    float press[3];
    DragPlanePoint(x, y, press);
    for (int i = 0; i < 3; ++i)
        mPressPoint[i] = press[i];
    const float zero[3] = {0, 0, 0};
    PartBox spine;
    ComputeMovedBounds(zero, mBounds, spine, nullptr);
    return false;
}

bool cMoveCreatureTool::OnMouseMove(float x, float y, uint32_t)
{
    if (!mpModel || !mpSpine)
        return false;
    float p[3];
    DragPlanePoint(x, y, p);
    const float delta[3] = {p[0] - mPressPoint[0], p[1] - mPressPoint[1], p[2] - mPressPoint[2]};
    PartBox all, spine;
    std::vector<cEditorRigblock*> parts;
    ComputeMovedBounds(delta, all, spine, &parts);
    const float half = mpModel->GetBoundsWidth() * 0.5f;
    const float floor = mpModel->GetBoundsFloor();
    const float top = mpModel->GetBoundsCeiling();
    float c = 0, b = 0;
    if (!spine.IsEmpty())
    {
        if (spine.mMin[1] < -half)
            c = -half - spine.mMin[1];
        else if (spine.mMax[1] > half)
            c = half - spine.mMax[1];
    }
    if (!spine.IsEmpty() && spine.mMax[2] > top)
        b = top - spine.mMax[2];
    else if (!all.IsEmpty() && floor > all.mMin[2])
    {
        // A body already below the floor may stay as low as it was but go no lower. With the floor
        // at 0, a last bottom of -0.2 and a new one of -0.5, b = 0.3; a new bottom of -0.1 needs
        // no lift and becomes the next limit.
        const float lowest = mBounds.IsEmpty() ? floor : std::min(floor, mBounds.mMin[2]);
        b = std::max(lowest - all.mMin[2], 0.0f);
    }
    mBounds = all;
    // The stored box takes the same correction as the parts, because the next move reads its
    // bottom as the limit.
    if (!mBounds.IsEmpty())
    {
        mBounds.mMin[1] += c;
        mBounds.mMax[1] += c;
        mBounds.mMin[2] += b;
        mBounds.mMax[2] += b;
    }
    const float offset[3] = {delta[0], delta[1] + c, delta[2] + b};
    for (cEditorRigblock* part : parts)
    {
        const std::vector<float>& start = mStartPositions[part];
        const float position[3] = {start[0] + offset[0], start[1] + offset[1], start[2] + offset[2]};
        part->SetPosition(position);
    }
    {
        cMirrorEditsOff off(mpModel);
        for (ISpineLimbChain* chain : mLimbChains)
        {
            chain->ResetTargets(true);
            chain->Settle();
        }
    }
    // The saved pose follows the drag, while mStartPositions keeps the press.
    for (cEditorRigblock* part : mpModel->GetRigblocks())
    {
        for (int i = 0; i < 3; ++i)
            part->mSavedPosition[i] = part->mPosition[i];
        part->mSavedBaseOrientation = part->mBaseOrientation;
        part->mSavedUserOrientation = part->mUserOrientation;
    }
    mbChanged = true;
    return true;
}

bool cMoveCreatureTool::OnMouseUp(int32_t, float, float, uint32_t)
{
    // The flag is restored for the rebuild and turned off again only while the chains finish.
    if (mpModel)
        mpModel->SetMirrorEdits(mbSavedMirrorEdits);
    if (mpSpine)
    {
        mpSpine->Rebuild();
        mpSpine->Update(0, mpModel);
    }
    {
        cMirrorEditsOff off(mpModel);
        for (ISpineLimbChain* chain : mLimbChains)
            chain->FinishParts();
    }
    PostEditorEvent(kEditorEventCreatureMoved, nullptr, mpModel);
    return false;
}

void cMoveCreatureTool::End()
{
    for (ISpineLimbChain* chain : mLimbChains)
    {
        chain->Clear();
        delete chain;
    }
    // Emptying the list lets the destructor call this again after the tool has ended.
    mLimbChains.clear();
}
