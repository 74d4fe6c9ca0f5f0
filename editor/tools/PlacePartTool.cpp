/*
 * Carries a part with the pointer over surfaces, onto other parts or through free space, and lets
 * the visible part glide after the spot it has found. The press records the pointer's screen
 * offset, the attached parts and a first target pose. Each move puts the part at its target, works
 * out a new placement from the pointer ray, stores that as the target and, unless the part snapped
 * or went onto a part or socket, puts the visible pose back. Update then closes the gap a fraction
 * per frame, and the release jumps to the target and posts the attachment event. Setup has to come
 * first, since the mouse and frame methods do nothing without a part.
 */
#include "editor/tools/PlacePartTool.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorSingletons.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/EditorSounds.h"
#include "editor/tools/IPartEditOperations.h"
#include "editor/tools/MovePartTool.h"
#include "effects/IEffectsWorld.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Vector.h"
#include "ui/windows/IUIWindowManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The parent's state while a part is carried over it.
constexpr uint32_t kTargetParentState = 2;
constexpr float kGlideRate = 12.0f;
constexpr float kMaxGlideSeconds = 0.05f;
// How long after the press a quick release still warps the pointer back, and from how far.
constexpr float kWarpCheckSeconds = 1.0f;
constexpr float kWarpBackPixels = 20.0f;
// The symmetry snap is kept only when the surface is found this near the snapped point.
constexpr float kProbeBack = 10.0f;
constexpr float kProbeTolerance = 0.2f;

float Distance(const float a[3], const float b[3])
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Exact comparison is intended: it only tells Update whether there is any distance left to blend.
bool SamePosition(const float a[3], const float b[3])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

cEditorEffectPlayer* Effects()
{
    return GetEditorEffectPlayer();
}

// Does nothing without an effect player, so callers need no check of their own.
void SetKeptEffectOn(uint32_t key, bool on)
{
    if (cEditorEffectPlayer* effects = Effects())
        effects->SetEffectVisible(key, on);
}

} // namespace

cPlacePartTool::cPlacePartTool(IPartEditOperations* operations, EditorPointerRay ray, EditorScreenProjection project,
                               IUIWindowManager* windows)
    : mpOperations(operations), mRay(std::move(ray)), mProject(std::move(project)), mpWindows(windows)
{
}

cPlacePartTool::~cPlacePartTool()
{
    // The tool holds references to the attached parts, the snap socket and the part itself, and
    // gives each back here.
    ReleaseAttached();
    SetSnapSocket(nullptr);
    if (mpPart)
        mpPart->Release();
}

// Emptying the list along with the releases makes a second call harmless, which matters because
// both the press and the destructor call this.
void cPlacePartTool::ReleaseAttached()
{
    for (cEditorRigblock* part : mAttached)
        part->Release();
    mAttached.clear();
}

void cPlacePartTool::SetSnapSocket(cEditorRigblock* socket)
{
    zostl::IntrusivePtrAssign(mpSnapSocket, socket);
}

void cPlacePartTool::Setup(cEditorRigblock* part, float offsetX, float offsetY, float offsetZ, ISpineSkinSet* skins,
                           bool warpToPart)
{
    mbWarpToPart = warpToPart;
    zostl::IntrusivePtrAssign(mpPart, part);
    mpSkins = skins;
    // Kept without a reference. The release only tests it for null, to learn whether the drag
    // began on a parent, and never follows it.
    mpStartParent = part ? part->GetParent() : nullptr;
    if (!part)
        return;
    // One sixteenth of the model's width, so a model 8 units wide gives the follow effect a scale
    // of 0.5.
    if (cEditorModel* model = part->GetModel())
        mEffectScale = model->GetBoundsWidth() * 0.0625f;
    // transpose(M) (-offset) for column vectors is the row vector (-offset) M.
    const float offset[3] = {-offsetX, -offsetY, -offsetZ};
    const Matrix3& m = part->mOrientation;
    // Turns the negated offset into the part's own axes. OnMouseUp applies the orientation the
    // other way round, so with an unchanged rotation it gets back position minus offset, and after
    // a turn the grabbed point has turned with the part.
    for (int j = 0; j < 3; ++j)
        mLocalGrabPoint[j] = offset[0] * m[0 + j] + offset[1] * m[3 + j] + offset[2] * m[6 + j];
    if (!part->GetParent() && mpOperations)
        mpOperations->GetFreeFacing(part);
    mbCursorOffsetActive = true;
    mbPlacedOnSurface = true;
}

void cPlacePartTool::SnapshotPose(float position[3], float rotation[4]) const
{
    std::copy(mpPart->mPosition, mpPart->mPosition + 3, position);
    Matrix3ToQuaternion(rotation, mpPart->mOrientation, 0.0f);
}

// Reads the target position and rotation together; both must have been filled by the press before
// this is called.
void cPlacePartTool::MoveToTarget()
{
    Matrix3 m;
    QuaternionToMatrix3(m, mTargetRotation);
    mpOperations->MoveTo(mpPart, mTargetPosition, m);
}

// There is a single slot for the saved display mode, so a shaded parent must be restored before
// another one is shaded, or its mode is lost.
void cPlacePartTool::ShadeParent(cEditorRigblock* parent)
{
    if (!parent)
        return;
    mParentState = parent->mDisplayMode;
    parent->SetDisplayModeTree(kTargetParentState, true, true);
}

void cPlacePartTool::RestoreParent(cEditorRigblock* parent)
{
    if (parent)
        parent->SetDisplayModeTree(mParentState, true, true);
}

bool cPlacePartTool::OnMouseDown(int32_t, float x, float y, uint32_t)
{
    if (!mpPart || !mpOperations)
        return true;
    mMouseX = int32_t(x);
    mMouseY = int32_t(y);
    float sx = 0, sy = 0;
    // The offset leads from the pointer to the part's projected position, cut to whole pixels
    // towards zero. A part at (412.7, 300.2) pressed at (400, 310) gives 12 and -9.
    if (mProject && mProject(mpPart->mPosition, sx, sy))
    {
        mScreenOffsetX = std::trunc(sx - x);
        mScreenOffsetY = std::trunc(sy - y);
    }
    // The references from an earlier press go back before the list is refilled. The collected
    // parts are then counted, so they stay alive for the whole drag.
    ReleaseAttached();
    CollectAttachedParts(mpPart, mAttached);
    for (cEditorRigblock* part : mAttached)
        part->AddRef();
    mpOperations->SnapshotTransforms(mpPart, mAttached);
    if (!mpPart->MirrorsEdits())
        mpOperations->PrepareUnmirroredMove(mAttached);
    mpOperations->UpdateLinks(mAttached);
    ShadeParent(mpPart->GetParent());
    // The returned instance is released at once because later calls reach the effect through its
    // key.
    if (cEditorEffectPlayer* effects = Effects())
        if (IEffectInstance* effect = effects->PlayEffectAtRigblock(kHighlightEffect, true, mpPart, kHighlightEffect))
            effect->Release();
    if (mbWarpToPart)
    {
        mbWarpCheck = true;
        mWarpTimer = 0;
    }
    float origin[3] = {0, 0, 0}, direction[3] = {0, 0, -1};
    if (mRay && mRay(x, y, origin, direction))
        mpOperations->ComputeSupportPlane(mpPart, direction, mSupportNormal, mSupportPoint);
    // The target starts at the current pose; otherwise Update would glide the part towards a stale
    // target before the first move.
    SnapshotPose(mTargetPosition, mTargetRotation);
    SetSnapSocket(nullptr);
    float point[3] = {mpPart->mPosition[0], mpPart->mPosition[1], mpPart->mPosition[2]};
    float target[3] = {point[0], point[1], point[2]};
    bool floating = mpPart->IsFloating();
    // A part that already sits on a symmetric spot sets the latch silently, so the first move does
    // not play the snap sound for a snap that is not new.
    if (mpOperations->SymmetryTest(mpPart, point, mpPart->mOrientation, target, floating) != -1.0f)
        mbSymmetrySnapped = true;
    return true;
}

// Needs a part that has a parent, which the caller has checked. Returns whether symmetry snapped
// the part; a socket is reported through reparented instead.
bool cPlacePartTool::PlaceOnParent(const float normal[3], bool& reparented)
{
    cEditorRigblock* parent = mpPart->GetParent();
    const PartBox box = parent->GetBoundingBox(1, false, false);
    // On top means within 0.5 of the parent box's upper z and a normal within about 8 degrees of
    // straight up. With the box top at 2.0, a part at z 1.6 qualifies and one at 1.4 does not.
    const bool onTop = mpOperations->TakesPartsOnTop(parent) && !box.IsEmpty() &&
                       std::fabs(mpPart->mPosition[2] - box.mMax[2]) <= 0.5f && normal[2] > 0.99f;
    mpPart->SetSide(-2);
    if (onTop && parent->HasFlag(55))
        mpOperations->AlignUpright(mpPart);
    mpOperations->FitOnParent(mpPart, onTop);

    bool snapped = false;
    float point[3] = {mpPart->mPosition[0], mpPart->mPosition[1], mpPart->mPosition[2]};
    float target[3] = {point[0], point[1], point[2]};
    bool floating = mpPart->IsFloating();
    // A result of -1 means no symmetric spot was found; anything else counts as a snap.
    if (mpOperations->SymmetryTest(mpPart, point, mpPart->mOrientation, target, floating) != -1.0f)
    {
        snapped = true;
        // The probe starts 10 units behind the point and looks along the normal: for a point at z
        // 5 and a normal of +z it starts at z -5. A hit at z 5.1 moves and binds the part, while
        // one at 5.3 leaves its position alone.
        const float from[3] = {point[0] - normal[0] * kProbeBack, point[1] - normal[1] * kProbeBack,
                               point[2] - normal[2] * kProbeBack};
        const float back[3] = {normal[0], normal[1], normal[2]};
        float hit[3];
        if (mpOperations->ProbeSurface(mpPart, from, back, hit) && Distance(hit, point) <= kProbeTolerance)
        {
            mpOperations->MoveTo(mpPart, hit, mpPart->mOrientation);
            mpOperations->BindToSurfacePoint(mpPart, hit);
        }
        mpPart->SetFloating(false);
        // The latch makes the sounds mark changes only: one on entering symmetry, another on
        // leaving it, and none while the state lasts.
        if (!mbSymmetrySnapped)
        {
            mbSymmetrySnapped = true;
            PlayEditorSound(SymmetrySnapSoundId());
        }
    }
    else if (mbSymmetrySnapped)
    {
        mbSymmetrySnapped = false;
        PlayEditorSound(SymmetryUnsnapSoundId());
    }

    // Fitted again because the symmetry step may have moved the part since the first fit.
    mpOperations->FitOnParent(mpPart, onTop);
    // Read before the transform is set again, so that PlayCentreEffect gets the earlier state to
    // compare with.
    const bool wasOnCentreLine = mpPart->HasFlag(cEditorRigblock::kFlagOnPlane);
    Matrix3 orientation = mpPart->mOrientation;
    mpOperations->SetTransformScaled(mpPart, mpPart->HasFlag(34) ? 1.5f : 1.0f, orientation);
    mpOperations->MoveTo(mpPart, mpPart->mPosition, orientation);

    // A part on side 0 does not stay on a limb segment that lies on another side; it goes to the
    // segment's parent, if there is one.
    if (parent->HasFlag(cEditorRigblock::kFlagSegment) && mpPart->GetSide() == 0 && parent->GetSide() != 0)
        if (cEditorRigblock* grandparent = parent->GetParent())
            mpOperations->ReattachPart(mpPart, mAttached, grandparent, mpPart->mPosition);

    // Looked up last, from the final position. Setting reparented makes the caller leave the part
    // in the socket instead of returning it to the visible pose.
    if (cEditorRigblock* socket = mpOperations->FindSocketPart(mpPart, mpPart->mPosition))
    {
        mpOperations->SnapToSocket(mpPart, socket);
        SetSnapSocket(socket);
        reparented = true;
    }
    else
    {
        // A part seated at the press has no snap socket yet but is still linked to its socket:
        // every move that finds none lets it out.
        if (!mpSnapSocket)
            mpOperations->PlayCentreEffect(mpPart, wasOnCentreLine);
        mpOperations->SnapToSocket(mpPart, nullptr);
        SetSnapSocket(nullptr);
    }
    return snapped;
}

bool cPlacePartTool::OnMouseMove(float x, float y, uint32_t)
{
    if (!mpPart || !mpOperations)
        return true;
    // Swaps the root flag for flag 51 on the first move; later moves find the root flag clear and
    // skip this.
    if (mpPart->HasFlag(cEditorRigblock::kFlagRoot) && !mpPart->HasFlag(51))
    {
        mpPart->SetFlag(cEditorRigblock::kFlagRoot, false);
        mpPart->SetFlag(51, true);
    }
    // Happens once per drag. The cursor itself jumps onto the part, so the cursor offset is
    // switched off; with it left on, the offset would be added a second time below. The recorded
    // press point shifts by the same amount to stay in step.
    if (mbWarpToPart && !mbWarpDone)
    {
        mbCursorOffsetActive = false;
        x += mScreenOffsetX;
        y += mScreenOffsetY;
        mPressX += mScreenOffsetX;
        mPressY += mScreenOffsetY;
        if (mpWindows)
            mpWindows->WarpCursor(int(x), int(y));
        mbWarpDone = true;
    }
    mMouseX = int32_t(x);
    mMouseY = int32_t(y);
    // The pose on screen is saved before the part jumps to its target, so placement continues from
    // the last result and not from a half-finished glide.
    float visiblePosition[3], visibleRotation[4];
    SnapshotPose(visiblePosition, visibleRotation);
    MoveToTarget();

    if (mbCursorOffsetActive)
    {
        x += mScreenOffsetX;
        y += mScreenOffsetY;
    }
    float origin[3] = {0, 0, 0}, direction[3] = {0, 0, -1};
    if (!mRay || !mRay(x, y, origin, direction))
        return true;

    // Remembered before any reattachment; the shading, the support plane and the free orientation
    // below all depend on whether the parent changed.
    cEditorRigblock* const parentBefore = mpPart->GetParent();
    float surfacePoint[3] = {0, 0, 0};
    cEditorRigblock* surfacePart =
        mpOperations->PickSurfaceUnderRay(mpPart, origin, direction, mpSkins, mAttached, surfacePoint);
    float hitPoint[3] = {0, 0, 0};
    cEditorRigblock* hitPart = mpOperations->FindPartUnderRay(origin, direction, mpPart, mAttached, hitPoint);

    bool reparented = false;
    bool snapped = false;
    bool movedOnParent = false;
    // A part under the pointer wins when no surface was found, or when it is nearer than the
    // surface and is not a body part. A hit 4 units from the ray origin beats a surface at 6.
    if ((!surfacePart && hitPart) || (hitPart && surfacePart && Distance(hitPoint, origin) < Distance(surfacePoint, origin) &&
                                      !hitPart->HasFlag(cEditorRigblock::kFlagBody)))
    {
        // Set even when the hit part is already the parent, so the part follows directly without a
        // glide, but the reattachment runs only for a new parent.
        reparented = true;
        if (hitPart != mpPart->GetParent())
        {
            mpOperations->SnapshotTransforms(mpPart, mAttached);
            mpOperations->ReattachPart(mpPart, mAttached, hitPart, hitPoint);
            mpOperations->PlaceFloating(mpPart, mpPart->HasFlag(34) ? 1.5f : 1.0f);
        }
    }
    else
    {
        if (mpPart->HasFlag(cEditorRigblock::kFlagSnapped))
            mpOperations->ClearFlag12State(mpPart);
        mpOperations->SnapshotTransforms(mpPart, mAttached);
        float point[3] = {mpPart->mPosition[0], mpPart->mPosition[1], mpPart->mPosition[2]};
        float normal[3] = {0, 0, 1};
        mbPlacedOnSurface =
            mpOperations->PlaceRigblockOnSurface(mpPart, mAttached, origin, direction, mpSkins, point, normal);
        // Placing on a surface can leave the part with or without a parent, so the parent is read
        // again here.
        if (!mpPart->GetParent())
        {
            // The support plane is computed anew only when the part has just left a parent; while
            // it stays free, the earlier plane keeps serving.
            if (parentBefore)
                mpOperations->ComputeSupportPlane(mpPart, direction, mSupportNormal, mSupportPoint);
            if (mbPlacedOnSurface)
                mpOperations->PlaceOnSupportPlane(mpPart, origin, direction, mSupportNormal, mSupportPoint);
            else
                mpOperations->MoveTo(mpPart, point, mpPart->mOrientation);
            mpOperations->SnapToSocket(mpPart, nullptr);
            SetSnapSocket(nullptr);
        }
        else
        {
            snapped = PlaceOnParent(normal, reparented);
            movedOnParent = true;
        }
    }

    if (mpPart->GetParent())
        SetKeptEffectOn(kHighlightEffect, true);
    else
    {
        SetKeptEffectOn(kHighlightEffect, false);
        if (cEditorEffectPlayer* effects = Effects(); effects && mbWarpToPart && effects->FindEffect(kFollowEffect))
            effects->StopEffect(kFollowEffect, 0);
    }
    if (movedOnParent || reparented)
        mpOperations->UpdateAttachment(mpPart);
    cEditorRigblock::PropagateFlag58(mpPart);
    mpOperations->UpdateLinks(mAttached);
    mpOperations->UpdatePlacement(mAttached, nullptr);

    // A part that mirrors its edits goes through ChangeSide when it crosses to another side, and
    // the transforms are recorded again afterwards. Otherwise the side is simply stored.
    const int32_t side = mpPart->ComputeSide();
    if (!mpPart->MirrorsEdits() || mpPart->GetSide() == side)
        mpPart->SetSide(side);
    else
    {
        mpOperations->ChangeSide(mpPart);
        mpOperations->SnapshotTransforms(mpPart, mAttached);
    }
    if (cEditorEffectPlayer* effects = Effects())
    {
        effects->MoveEffectToRigblock(kHighlightEffect, mpPart);
        if (effects->FindEffect(kFollowEffect))
        {
            Transform t;
            t.SetPosition(mpPart->mPosition);
            t.SetRotation(mpPart->mOrientation);
            t.SetScale(mEffectScale);
            effects->SetEffectTransform(kFollowEffect, t);
        }
    }
    mbChanged = true;

    cEditorRigblock* const parentNow = mpPart->GetParent();
    // The old parent is restored first, because shading the new one overwrites the saved display
    // mode.
    if (parentNow != parentBefore)
    {
        RestoreParent(parentBefore);
        ShadeParent(parentNow);
    }

    // A part that has just come free gets its target rotation from FreeOrientation. In the other
    // cases the target is the part's present orientation, brought to unit length for the slerp in
    // Update, with a zero length left undivided.
    if (parentBefore && !parentNow && !reparented)
        mpOperations->FreeOrientation(mpPart, origin, direction, mTargetRotation);
    else
    {
        Matrix3ToQuaternion(mTargetRotation, mpPart->mOrientation, 0.0f);
        const float n = std::sqrt(mTargetRotation[0] * mTargetRotation[0] + mTargetRotation[1] * mTargetRotation[1] +
                                  mTargetRotation[2] * mTargetRotation[2] + mTargetRotation[3] * mTargetRotation[3]);
        if (n > 0)
            for (float& c : mTargetRotation)
                c /= n;
    }
    std::copy(mpPart->mPosition, mpPart->mPosition + 3, mTargetPosition);
    if (!parentNow)
        mpOperations->GetFreeFacing(mpPart);
    else
        mbPlacedOnSurface = false;

    // After a snap, or on another part or socket, the part stays at its new place at once.
    // Otherwise it returns to the visible pose below and Update carries it to the target.
    if (reparented || snapped)
        return true;
    Matrix3 visible;
    QuaternionToMatrix3(visible, visibleRotation);
    mpOperations->MoveTo(mpPart, visiblePosition, visible);
    return true;
}

void cPlacePartTool::Update(float elapsedMs)
{
    if (!mpPart || !mpOperations)
        return;
    const float t = std::min(elapsedMs * 0.001f, kMaxGlideSeconds) * kGlideRate;
    float position[3], rotation[4];
    SnapshotPose(position, rotation);
    // Each frame covers a share of what is left, so the part slows as it nears: with 10 units to
    // go and t at 0.192 it moves 1.92, then about 1.55.
    if (!SamePosition(position, mTargetPosition))
        for (int i = 0; i < 3; ++i)
            position[i] += (mTargetPosition[i] - position[i]) * t;
    if (!std::equal(rotation, rotation + 4, mTargetRotation))
    {
        float blended[4];
        QuaternionSlerp(blended, rotation, mTargetRotation, t);
        std::copy(blended, blended + 4, rotation);
    }
    Matrix3 m;
    QuaternionToMatrix3(m, rotation);
    mpOperations->MoveTo(mpPart, position, m);
    // The links are updated after the move so that they follow the gliding part in every frame,
    // not just when the mouse moves.
    mpOperations->UpdateLinks(mAttached);
    // Runs from the press until it reaches one second, after which a release no longer warps the
    // pointer.
    if (mWarpTimer < kWarpCheckSeconds)
    {
        mWarpTimer += elapsedMs * 0.001f;
        if (mWarpTimer >= kWarpCheckSeconds)
            mbWarpCheck = false;
    }
}

bool cPlacePartTool::OnMouseUp(int32_t, float x, float y, uint32_t)
{
    if (!mpPart || !mpOperations)
        return true;
    // On a quick release the pointer returns to the grabbed point, provided it is more than 20
    // pixels away: a gap of 25 warps it, one of 15 does not. This uses the pose on screen, before
    // the jump to the target.
    if (mbWarpToPart && mbWarpCheck && mpWindows && mProject)
    {
        // position + M local for column vectors: the row vector local M^T.
        const Matrix3& m = mpPart->mOrientation;
        float grab[3];
        for (int i = 0; i < 3; ++i)
            grab[i] = mpPart->mPosition[i] + m[i * 3 + 0] * mLocalGrabPoint[0] + m[i * 3 + 1] * mLocalGrabPoint[1] +
                      m[i * 3 + 2] * mLocalGrabPoint[2];
        float sx = 0, sy = 0;
        if (mProject(grab, sx, sy) && std::hypot(sx - x, sy - y) > kWarpBackPixels)
            mpWindows->WarpCursor(int(sx), int(sy));
    }
    // Ends any unfinished glide, so the edit closes with the part exactly at its target.
    MoveToTarget();
    SetKeptEffectOn(kHighlightEffect, false);
    SetKeptEffectOn(kFollowEffect, false);
    if (mbChanged)
    {
        // The event depends only on whether the part had a parent at the start and has one now. A
        // zero result posts nothing, and neither does a press without a move.
        const uint32_t event = AttachmentEventFor(mpStartParent != nullptr, mpPart->GetParent() != nullptr);
        if (event)
            PostEditorEvent(event, mpPart, mpPart->GetModel());
    }
    // The parent at release is the one shaded last, so the saved display mode belongs to it.
    if (cEditorRigblock* parent = mpPart->GetParent())
    {
        RestoreParent(parent);
        mpOperations->RefreshFacingOnParent(mpPart);
    }
    mpOperations->EndPartEdit(mpPart);
    return true;
}
