/*
 * Drags a part over a model's skin, attaching it to whichever part owns the skin under the pointer
 * and letting it float beside the spine when it has no parent. Setup supplies the part, the skin
 * and the spine's extent; OnMouseDown records the parent at the press and collects the attached
 * parts. Each OnMouseMove first settles the parent, then positions the part through PlaceOnParent
 * or FloatAroundSpine, and last brings side, links and placement up to date. OnMouseUp compares
 * the parent with the one at the press to decide which event to post. The part, skin, snap socket
 * and attached parts are held by reference count.
 */
#include "editor/tools/SkinPartTool.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/CreatureWalkController.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/IPartEditOperations.h"
#include "editor/tools/ISkinSurface.h"
#include "editor/tools/MovePartTool.h"
#include "editor/tools/ToolVectors.h"
#include "app/kernel/AppServiceTables.h"
#include "editor/ui/HintManager.h"
#include "effects/IEffectsWorld.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/world/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Smallest x component a pointer ray may have; smaller ones are raised to it with their sign kept.
constexpr float kMinDirectionX = 0.0001f;
// A centre part this near the centre line, between the spine ends, is probed from the side.
constexpr float kCentreReach = 0.07f;
constexpr float kSpineEndMargin = 0.1f;
// How far a probe's start is moved back against its direction, so that it begins outside the
// surface even when the part already touches or overlaps it.
constexpr float kSkinProbeBack = 2.0f;
constexpr float kSurfaceProbeBack = 4.0f;
// The vertebrae carry flag bit 7.
constexpr int kVertebraFlag = cEditorRigblock::kFlagBody;

// The model's vertebrae with the smallest and the largest y; both null without vertebrae.
void FindSpineEnds(const cEditorRigblock* part, const cEditorRigblock*& front, const cEditorRigblock*& back)
{
    // Strict comparisons keep the first of several vertebrae with equal y, and a single vertebra
    // is both front and back.
    front = back = nullptr;
    const cEditorModel* model = part ? part->GetModel() : nullptr;
    if (!model)
        return;
    for (const cEditorRigblock* p : model->GetRigblocks())
    {
        if (!p || !p->HasFlag(kVertebraFlag))
            continue;
        if (!front || p->mPosition[1] < front->mPosition[1])
            front = p;
        if (!back || p->mPosition[1] > back->mPosition[1])
            back = p;
    }
}

// The returned reference is released at once, since nothing here needs to control the effect
// afterwards.
void PlayEffectAt(uint32_t effectId, const cEditorRigblock* part)
{
    if (cEditorEffectPlayer* effects = GetEditorEffectPlayer())
        if (IEffectInstance* effect = effects->PlayEffectAtRigblock(effectId, false, part, effectId))
            effect->Release();
}

// The look rotation along the horizontal part of the direction, z up; false when it has none.
bool LookAlongHorizontal(const float direction[3], Matrix3& out)
{
    // For (3, 4, 9) the forward vector becomes (0.6, 0.8, 0). When there is no horizontal part,
    // out is left untouched, and FloatAroundSpine relies on that to keep the orientation it passed
    // in.
    float forward[3] = {direction[0], direction[1], 0.0f};
    const float length = std::sqrt(forward[0] * forward[0] + forward[1] * forward[1]);
    if (!(length > 0.0f))
        return false;
    forward[0] /= length;
    forward[1] /= length;
    const float up[3] = {0, 0, 1};
    Matrix3FromLookAt(out, forward, up);
    return true;
}

// Below this length the preview's push is strengthened by half.
constexpr float kShortPreview = 0.1f;
constexpr float kShortPreviewGain = 1.5f;
// Vertices this near the ground plane are pushed harder, up to half again at z = 0.
constexpr float kLowVertexZ = 0.5f;

} // namespace

cSkinPartTool::cSkinPartTool(IPartEditOperations* operations, EditorPointerRay ray)
    : mpOperations(operations), mRay(std::move(ray))
{
}

cSkinPartTool::~cSkinPartTool()
{
    // mpDeform is not released here: it is a plain pointer borrowed from the skin during a drag.
    ReleaseAttached();
    SetSnapSocket(nullptr);
    if (mpPart)
        mpPart->Release();
    if (mpSkin)
        mpSkin->Release();
}

void cSkinPartTool::ReleaseAttached()
{
    for (cEditorRigblock* part : mAttached)
        part->Release();
    mAttached.clear();
}

// Passing null lets the present socket go.
void cSkinPartTool::SetSnapSocket(cEditorRigblock* socket)
{
    zostl::IntrusivePtrAssign(mpSnapSocket, socket);
}

// The z offset is ignored and stored as zero, so the grab offset only shifts the part within the
// first two axes of its frame.
void cSkinPartTool::Setup(cEditorRigblock* part, float offsetX, float offsetY, float, ISkinSurface* skin,
                          bool allowPartSurface, bool previewAtPress)
{
    zostl::IntrusivePtrAssign(mpPart, part);
    zostl::IntrusivePtrAssign(mpSkin, skin);
    mGrabOffset[0] = offsetX;
    mGrabOffset[1] = offsetY;
    mGrabOffset[2] = 0.0f;
    mbAllowPartSurface = allowPartSurface;
    mbPreviewAtPress = previewAtPress;
    // A model without vertebrae has no spine ends: both stay at the origin.
    const cEditorRigblock* front = nullptr;
    const cEditorRigblock* back = nullptr;
    FindSpineEnds(part, front, back);
    // The spine's extent reaches one radius beyond the centre of each end vertebra: a front one at
    // y = -1 with radius 0.2 gives -1.2. Only y is stored.
    if (front && mpOperations)
        mSpineFront[1] = front->mPosition[1] - mpOperations->GetPartRadius(front);
    if (back && mpOperations)
        mSpineBack[1] = back->mPosition[1] + mpOperations->GetPartRadius(back);
}

// Gives the point of the spine that belongs to a position: past either end it is that vertebra's
// centre, in between it is the position itself moved to x = 0. It searches the vertebrae afresh,
// so it follows their present positions and not the extent stored by Setup.
void cSkinPartTool::ClampToSpine(const float point[3], float out[3]) const
{
    const cEditorRigblock* front = nullptr;
    const cEditorRigblock* back = nullptr;
    FindSpineEnds(mpPart, front, back);
    const cEditorRigblock* end = nullptr;
    if (front && point[1] < front->mPosition[1])
        end = front;
    else if (back && point[1] > back->mPosition[1])
        end = back;
    if (end)
        std::copy(end->mPosition, end->mPosition + 3, out);
    else
    {
        out[0] = 0.0f;
        out[1] = point[1];
        out[2] = point[2];
    }
}

// The rest orientation: the identity turned so that its forward axis lies along the part's attach
// normal (the identity itself while the part has none).
void cSkinPartTool::ApplyRestOrientation()
{
    float normal[3];
    mpPart->GetAttachDirection(true, normal);
    Matrix3 rest;
    if (NormaliseVector(normal))
    {
        const float forward[3] = {0, 1, 0};
        RotationBetween(forward, normal, rest.m);
    }
    mpPart->SetOrientationMirrored(rest);
}

// Works out the push from the part's distance to the pointer and applies it to the skin. It uses
// mpSkin without a test, so the caller has to make sure there is one. If the ray meets neither
// skin nor plane, the previous offset is applied again.
void cSkinPartTool::DragPreview(float x, float y)
{
    float origin[3] = {0, 0, 0}, direction[3] = {0, 0, -1};
    if (mRay && mRay(x, y, origin, direction))
    {
        float hit[3];
        uint32_t triangle[3] = {0, 0, 0};
        Matrix3 surface;
        if (mpSkin->RayCastSkinForPart(origin, direction, hit, triangle, surface))
        {
            const float away[3] = {mpPart->mPosition[0] - hit[0], mpPart->mPosition[1] - hit[1],
                                   mpPart->mPosition[2] - hit[2]};
            MatrixTimesVector(mpPart->mOrientation, away, mPreviewOffset);
        }
        // A hit on the plane at the floating height has the last word over a skin hit; its z is
        // zero, so before the orientation is applied the push is purely horizontal.
        const float floatPlane[3] = {0, 0, kFloatHeight};
        const float up[3] = {0, 0, 1};
        if (RayPlaneIntersect(origin, direction, floatPlane, up, hit))
        {
            const float away[3] = {mpPart->mPosition[0] - hit[0], mpPart->mPosition[1] - hit[1], 0.0f};
            MatrixTimesVector(mpPart->mOrientation, away, mPreviewOffset);
        }
    }
    ApplyPreview();
}

// Each vertex of the skin around the part is pushed by the preview offset, turned to look along
// the vertex's own direction from the centre (z up), harder near the ground and for a short push.
void cSkinPartTool::ApplyPreview()
{
    if (!mpDeform)
        return;
    // Positions are computed from mBase each time, so calling this repeatedly does not add one
    // push to another.
    const float* o = mPreviewOffset;
    const bool shortPush = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]) < kShortPreview;
    const float up[3] = {0, 0, 1};
    for (SkinPartDeformation::Vertex& v : mpDeform->mVertices)
    {
        // The distance from the ground counts the same above and below it. At z = 0 the gain is
        // 1.5, at 0.4 it is 1.3, from 0.5 on it is 1; a short push at z = 0 reaches 1.5 * 1.5 =
        // 2.25.
        const float z = std::fabs(v.mSource[2]);
        float gain = z < kLowVertexZ ? 1.0f + (1.0f - z) * 0.5f : 1.0f;
        if (shortPush)
            gain *= kShortPreviewGain;
        Matrix3 look; // the identity for a vertex straight above or below the centre
        const float forward[3] = {-v.mSource[0], -v.mSource[1], -v.mSource[2]};
        if (forward[0] != 0.0f || forward[1] != 0.0f)
            Matrix3FromLookAt(look, forward, up);
        for (int i = 0; i < 3; ++i)
            v.mPosition[i] = v.mBase[i] + gain * (o[0] * look[0 + i] + o[1] * look[3 + i] + o[2] * look[6 + i]);
    }
}

bool cSkinPartTool::OnMouseDown(int32_t, float x, float y, uint32_t modifiers)
{
    if (!mpPart || !mpOperations)
        return true;
    // Done before the snapshot, so that the snapshot starts from the rest orientation.
    if (mpPart->HasFlag(kFlagRestOrientation))
        ApplyRestOrientation();
    ReleaseAttached();
    CollectAttachedParts(mpPart, mAttached);
    // Counted for the length of the drag, because parts change parents while it lasts;
    // ReleaseAttached gives the references back.
    for (cEditorRigblock* part : mAttached)
        part->AddRef();
    mpOperations->SnapshotTransforms(mpPart, mAttached);
    if (!mpPart->MirrorsEdits())
        mpOperations->PrepareUnmirroredMove(mAttached);
    mpOperations->UpdateLinks(mAttached);
    mMouseX = x;
    mMouseY = y;
    // Recorded before the first move, which may already attach or detach the part; OnMouseUp needs
    // the state from before that.
    mpPressParent = mpPart->GetParent();
    mbHadParentAtPress = mpPressParent != nullptr;
    std::copy(mpPart->mPosition, mpPart->mPosition + 3, mPressPosition);
    if (mpSkin && mpSkin->HasSkinMesh())
    {
        // Fetched at each press and dropped on release; while it is null, ApplyPreview does
        // nothing.
        mpDeform = mpSkin->GetDeformation(mpPart);
        if (mbPreviewAtPress)
            DragPreview(x, y);
        else
            ApplyPreview();
    }
    MouseMove(x, y, modifiers);
    return true;
}

// Holds a part without a parent beside the spine, facing away from it. Between the spine ends a
// point at x = 0.5 gives the direction (1, 0, 0); past an end the part faces outwards from the end
// vertebra.
void cSkinPartTool::FloatAroundSpine(const float point[3])
{
    float centre[3] = {0.0f, 0.0f, 0.0f};
    ClampToSpine(point, centre);
    const float away[3] = {point[0] - centre[0], point[1] - centre[1], 0.0f};
    Matrix3 orientation = mpPart->mOrientation;
    LookAlongHorizontal(away, orientation);
    float q[3];
    for (int i = 0; i < 3; ++i)
        q[i] = point[i] + mGrabOffset[0] * orientation[0 + i] + mGrabOffset[1] * orientation[3 + i] +
               mGrabOffset[2] * orientation[6 + i];
    // The grab offset has moved the position, perhaps past a spine end, so the spine point and the
    // facing are worked out again for where the part really goes.
    ClampToSpine(q, centre);
    const float awayQ[3] = {q[0] - centre[0], q[1] - centre[1], 0.0f};
    LookAlongHorizontal(awayQ, orientation);
    mpOperations->FitOnParent(mpPart, false);
    mpOperations->MoveTo(mpPart, q, orientation);
}

// Seats a part that has a parent. Parts meant for the centre probe the skin or the parent's
// surface horizontally for a new place and frame; others keep their position and orientation.
// Socket, attached parts and slot follow from the result.
void cSkinPartTool::PlaceOnParent(const float point[3], bool skinHit)
{
    bool centre = mpPart->HasFlag(0);
    // A part that also has flag 33 is probed only while its second axis is nearly level and its z
    // lies between -0.2 and 0.
    if (centre && mpPart->HasFlag(33))
        centre = std::fabs(mpPart->mOrientation[5]) < 0.4f && std::fabs(mpPart->mPosition[2] + 0.1f) < 0.1f;
    float target[3] = {mpPart->mPosition[0], mpPart->mPosition[1], mpPart->mPosition[2]};
    Matrix3 orientation = mpPart->mOrientation;
    // Stays negative unless the parent's surface names a slot, and nothing is bound then.
    int32_t slot = -1;
    if (centre)
    {
        float from[3] = {mpPart->mPosition[0], mpPart->mPosition[1], mpPart->mPosition[2]};
        float along[3] = {mpPart->mOrientation[3], mpPart->mOrientation[4], mpPart->mOrientation[5]};
        if (std::fabs(point[0]) < kCentreReach && point[1] > mSpineFront[1] + kSpineEndMargin &&
            point[1] < mSpineBack[1] - kSpineEndMargin)
        {
            // The probe starts far out on the pointer's side and runs straight in: x = 0.03 starts
            // at x = 10 and goes along (-1, 0, 0). Exactly 0 counts as the negative side.
            const float side = point[0] > 0.0f ? 1.0f : -1.0f;
            from[0] = 10.0f * side;
            from[1] = point[1];
            from[2] = point[2];
            along[0] = -side;
            along[1] = 0.0f;
            along[2] = 0.0f;
        }
        // Start and direction are both made level, so the probe runs horizontally at the floating
        // height.
        from[2] = kFloatHeight;
        along[2] = 0.0f;
        // Flattened and normalised; a probe that has no horizontal part looks at the origin.
        const float length = std::sqrt(along[0] * along[0] + along[1] * along[1]);
        if (length > 0.0f)
            for (float& c : along)
                c /= length;
        if (!(length > 0.0f) || !cCreatureWalkController::IsFiniteVector(along))
        {
            // The point (0, 3, 4) gives (0, -0.6, -0.8). At the origin itself there is no
            // direction to take, so -x is used, which also avoids a division by zero.
            float v[3] = {-point[0], -point[1], -point[2]};
            if (point[0] == 0.0f && point[1] == 0.0f && point[2] == 0.0f)
                v[0] = -1.0f;
            const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            for (int i = 0; i < 3; ++i)
                along[i] = v[i] / n;
        }
        if (skinHit && mpSkin)
        {
            const float start[3] = {from[0] - along[0] * kSkinProbeBack, from[1] - along[1] * kSkinProbeBack,
                                    from[2] - along[2] * kSkinProbeBack};
            float hit[3], normal[3];
            if (mpSkin->RayCastSkin(start, along, hit, normal))
            {
                std::copy(hit, hit + 3, target);
                // The part looks into the skin, against its normal, and the same vector becomes
                // its attach direction.
                const float inward[3] = {-normal[0], -normal[1], -normal[2]};
                const float up[3] = {0, 0, 1};
                Matrix3FromLookAt(orientation, inward, up);
                // The probe may land on skin owned by another part than the pointer did, so the
                // parent is checked again here.
                if (cEditorRigblock* owner = mpSkin->PartAtSkinPoint(hit); owner && owner != mpPart->GetParent())
                    mpOperations->ReattachPart(mpPart, mAttached, owner, hit);
                mpPart->SetAttachDirection(inward[0], inward[1], inward[2], false);
            }
        }
        else if (cEditorRigblock* parent = mpPart->GetParent())
        {
            const float start[3] = {from[0] - along[0] * kSurfaceProbeBack, from[1] - along[1] * kSurfaceProbeBack,
                                    from[2] - along[2] * kSurfaceProbeBack};
            float hit[3];
            Matrix3 frame;
            if (mpOperations->SurfaceFrame(parent, start, along, hit, frame, slot))
            {
                std::copy(hit, hit + 3, target);
                orientation = frame;
            }
        }
    }
    mpOperations->FitOnParentAt(mpPart, target, orientation);
    // Read before the moves below, so that PlayCentreEffect can compare the state before them with
    // the one after.
    const bool wasOnCentreLine = mpPart->HasFlag(cEditorRigblock::kFlagOnPlane);
    // Close to a spine end the part goes back to scale 1; with an end at y = -1.2 that means
    // between -1.3 and -1.1.
    if (mpPart->HasFlag(33) || std::fabs(target[1] - mSpineFront[1]) <= kSpineEndMargin ||
        std::fabs(target[1] - mSpineBack[1]) <= kSpineEndMargin)
        mpOperations->SetTransformScaled(mpPart, 1.0f, orientation);
    mpOperations->MoveTo(mpPart, mpPart->mPosition, orientation);
    cEditorRigblock* socket = mpOperations->FindSocketPart(mpPart, target);
    if (socket)
    {
        mpOperations->SnapToSocket(mpPart, socket);
        SetSnapSocket(socket);
    }
    else
    {
        // A part seated before this tool took it has no snap socket yet but is still linked to
        // its socket: every move that finds none lets it out.
        if (!mpSnapSocket)
            mpOperations->PlayCentreEffect(mpPart, wasOnCentreLine);
        mpOperations->SnapToSocket(mpPart, nullptr);
        SetSnapSocket(nullptr);
    }
    // Comes after the socket is settled and takes the attached parts along to the target.
    mpOperations->MoveWithAttached(mpPart, mAttached, target, orientation);
    // A socket takes precedence over a slot on the parent's surface.
    if (slot >= 0 && !socket)
        mpOperations->BindToSlot(mpPart, slot);
    mpOperations->UpdateAttachment(mpPart);
}

bool cSkinPartTool::OnMouseMove(float x, float y, uint32_t)
{
    if (!mpPart || !mpOperations)
        return true;
    mMouseX = x;
    mMouseY = y;
    float origin[3] = {0, 0, 0}, direction[3] = {0, 0, -1};
    if (!mRay || !mRay(x, y, origin, direction))
        return true;
    // A ray along the centre plane is kept just off it, so that every plane test stays finite.
    if (std::fabs(direction[0]) < kMinDirectionX)
        direction[0] = std::copysign(kMinDirectionX, direction[0]);
    std::copy(direction, direction + 3, mLastDirection);
    if (mpPart->HasFlag(cEditorRigblock::kFlagRoot) && !mpPart->HasFlag(51))
    {
        mpPart->SetFlag(cEditorRigblock::kFlagRoot, false);
        mpPart->SetFlag(51, true);
    }
    // Kept to notice the change between attached and free, which decides the landing and leaving
    // effects.
    cEditorRigblock* const parentBefore = mpPart->GetParent();
    float hit[3] = {0, 0, 0};
    uint32_t triangle[3] = {0, 0, 0};
    Matrix3 hitOrientation;
    const bool skinHit = mpSkin && mpSkin->RayCastSkinForPart(origin, direction, hit, triangle, hitOrientation);
    // Starts at the ray's origin, so it holds a defined value even when the ray runs parallel to
    // the floating plane.
    float point[3] = {origin[0], origin[1], origin[2]};
    const float floatPlane[3] = {0, 0, kFloatHeight};
    const float up[3] = {0, 0, 1};
    RayPlaneIntersect(origin, direction, floatPlane, up, point);

    if (skinHit)
    {
        mpOperations->MoveWithAttached(mpPart, mAttached, hit, hitOrientation);
        cEditorRigblock* owner = mpSkin->PartAtSkinPoint(hit);
        // Played only when a free part lands, not when it passes from one parent to another.
        if (!parentBefore && owner)
            PlayEffectAt(kLandEffect, mpPart);
        if (owner && owner != mpPart->GetParent())
            mpOperations->ReattachPart(mpPart, mAttached, owner, hit);
        // The attach direction points opposite to the third row of the hit's orientation.
        mpPart->SetAttachDirection(-hitOrientation[6], -hitOrientation[7], -hitOrientation[8], false);
    }
    else if (mbAllowPartSurface)
    {
        // The snapshot is renewed on each such move, before the surface placement shifts the
        // parts.
        mpOperations->SnapshotTransforms(mpPart, mAttached);
        float placed[3], normal[3];
        mpOperations->PlaceRigblockOnSurface(mpPart, mAttached, origin, direction, nullptr, placed, normal);
    }
    else if (cEditorRigblock* parent = mpPart->GetParent())
        parent->RemoveChild(mpPart);
    if (parentBefore && !mpPart->GetParent())
        PlayEffectAt(kLeaveEffect, mpPart);

    // Asked again, since the branches above may have attached or detached the part. A floating
    // part must not stay in a socket, so that link is cleared as well.
    if (!mpPart->GetParent())
    {
        FloatAroundSpine(point);
        mpOperations->SnapToSocket(mpPart, nullptr);
        SetSnapSocket(nullptr);
    }
    else
        PlaceOnParent(point, skinHit);

    // The stored side is read before it is replaced. ChangeSide runs only if the side really
    // changed and the model, if there is one, mirrors its edits; otherwise the new side is just
    // stored.
    const int32_t oldSide = mpPart->GetSide();
    const int32_t side = mpPart->ComputeSide();
    cEditorModel* model = mpPart->GetModel();
    if ((!model || model->GetMirrorEdits()) && mpOperations->SideChanged(oldSide, side))
        mpOperations->ChangeSide(mpPart);
    else
        mpPart->SetSide(side);
    cEditorRigblock::PropagateFlag58(mpPart);
    // Links and placement come last, once parent, position and side are final for this move.
    mpOperations->UpdateLinks(mAttached);
    mpOperations->UpdatePlacement(mAttached, nullptr);
    mbChanged = true;
    return true;
}

bool cSkinPartTool::OnMouseUp(int32_t, float, float, uint32_t)
{
    if (!mpPart || !mpOperations)
        return true;
    const bool hasParent = mpPart->GetParent() != nullptr;
    const cEditorModel* model = mpPart->GetModel();
    // The hint is for a part of one particular block on one model type, left attached and with an
    // orientation other than the identity.
    if (hasParent && model && model->mModelType == kTurnedHintModelType &&
        mpPart->mBlockInstanceId == kTurnedHintBlock && Matrix3::NotEqual(mpPart->mOrientation, Matrix3{}))
        if (HintManager* hints = GetHintManager())
            hints->ActivateHint(kTurnedHint);
    if (mpPart->HasFlag(kFlagRestOrientation))
        ApplyRestOrientation();
    // Only a difference from the press is reported: a part that went from one parent to another,
    // or that left and came back during the drag, posts neither event.
    if (hasParent && !mbHadParentAtPress)
        PostEditorEvent(kEditorEventPartAttached, mpPart, mpPart->GetModel());
    else if (!hasParent && mbHadParentAtPress)
        PostEditorEvent(kEditorEventPartDetached, mpPart, mpPart->GetModel());
    mpOperations->EndPartEdit(mpPart);
    // The deformation belongs to this drag only; the next press fetches its own.
    mpDeform = nullptr;
    return true;
}
