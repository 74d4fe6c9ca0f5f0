/*
 * Drags a part through space, together with the parts attached to it. The press gathers the
 * accompanying parts in mMoved and snapshots the transforms, each move finds a target from the
 * pointer ray and places the parts there, and the release posts the resulting event and ends the
 * edit. Placement goes through IPartEditOperations, apart from a loose twin, which is set
 * directly. The model's mirror setting is saved at the press, set to 0 around the moves and then
 * put back.
 */
#include "editor/tools/FreeMovePartTool.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/MirrorOrientation.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/IPartEditOperations.h"
#include "editor/tools/MovePartTool.h"
#include "effects/IEffectsWorld.h"
#include "graphics/world/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Without a model: the farthest reach from the origin and the snap distance to the centre line.
constexpr float kDefaultMaxDistance = 6.0f;
constexpr float kDefaultSnapDistance = 2.0f;
// Shares of the model's bounds width: a width of 4 gives a reach of 6 and a snap distance of 0.4.
constexpr float kMaxDistanceShare = 1.5f;
constexpr float kSnapDistanceShare = 0.1f;

} // namespace

// Chooses a drag plane normal without a z part from the horizontal direction between the ray
// origin and the z axis. e is the size of that direction's x part: 1 when looking along x, 0 when
// looking along y or from the axis itself.
void cFreeMovePartTool::CameraFacingNormal(const float origin[3], float normal[3], float* eOut)
{
    float h[2] = {-origin[0], -origin[1]};
    const float length = std::sqrt(h[0] * h[0] + h[1] * h[1]);
    if (length > 0.0f)
        h[0] /= length, h[1] /= length;
    const float e = std::fabs(h[0]);
    if (eOut)
        *eOut = e;
    // Below 0.5 the normal turns from x towards y as e falls, and s makes it lean along the view,
    // not across it. It is not of unit length: e = 0.25 with x and y of the same sign gives (0.5,
    // 0.5, 0).
    if (e < 0.5f)
    {
        const float s = (origin[0] < 0.0f) != (origin[1] < 0.0f) ? -1.0f : 1.0f;
        normal[0] = 2.0f * e;
        normal[1] = s * (1.0f - 2.0f * e);
    }
    else
    {
        normal[0] = 1.0f;
        normal[1] = 0.0f;
    }
    normal[2] = 0.0f;
}

cFreeMovePartTool::cFreeMovePartTool(IPartEditOperations* operations, EditorPointerRay ray)
    : mpOperations(operations), mRay(std::move(ray))
{
}

cFreeMovePartTool::~cFreeMovePartTool()
{
    ReleaseMoved();
    if (mpPart)
        mpPart->Release();
}

void cFreeMovePartTool::ReleaseMoved()
{
    for (cEditorRigblock* part : mMoved)
        part->Release();
    mMoved.clear();
}

// Each part is held once, however often it is offered, so ReleaseMoved gives back exactly one
// reference for each entry.
void cFreeMovePartTool::AddMoved(cEditorRigblock* part)
{
    if (!part || std::find(mMoved.begin(), mMoved.end(), part) != mMoved.end())
        return;
    part->AddRef();
    mMoved.push_back(part);
}

void cFreeMovePartTool::SetMirrorEdits(uint8_t value)
{
    if (cEditorModel* model = mpPart ? mpPart->GetModel() : nullptr)
        model->SetMirrorEdits(value);
}

// Comes before the press: without a part, the mouse handlers answer true and do nothing. The
// part's reference is kept until the next Setup or the destructor.
void cFreeMovePartTool::Setup(cEditorRigblock* part, float offsetX, float offsetY, float offsetZ, bool moveAll,
                              bool attachEvent)
{
    zostl::IntrusivePtrAssign(mpPart, part);
    mGrabOffset[0] = offsetX;
    mGrabOffset[1] = offsetY;
    mGrabOffset[2] = offsetZ;
    mbMoveAll = moveAll;
    mbAttachEvent = attachEvent;
    mpStartParent = part ? part->GetParent() : nullptr;
}

bool cFreeMovePartTool::OnMouseDown(int32_t, float x, float y, uint32_t)
{
    if (!mpPart || !mpOperations)
        return true;
    ReleaseMoved();
    cEditorModel* model = mpPart->GetModel();
    // Read before the first SetMirrorEdits(0), since every later restore uses this value.
    mSavedMirrorEdits = model ? model->GetMirrorEdits() : 0;
    std::vector<cEditorRigblock*> found;
    if (mbMoveAll && model)
    {
        // Starting from the parts without a parent reaches each tree of attached parts from its
        // root.
        for (cEditorRigblock* root : model->GetRigblocks())
            if (root && !root->GetParent())
            {
                CollectAttachedParts(root, found);
                found.push_back(root);
            }
    }
    else
    {
        CollectAttachedParts(mpPart, found);
        if (cEditorRigblock* twin = mpPart->GetTwin())
        {
            CollectAttachedParts(twin, found);
            found.push_back(twin);
        }
    }
    // The dragged part is passed to the operations on its own, so it stays out of mMoved.
    for (cEditorRigblock* part : found)
        if (part != mpPart)
            AddMoved(part);
    // Taken before the part may be put onto the centre line below, so the snapshot holds the
    // places from before the gesture.
    mpOperations->SnapshotTransforms(mpPart, mMoved);

    float origin[3] = {0, 0, 0}, direction[3] = {0, 0, -1};
    if (mRay && mRay(x, y, origin, direction))
    {
        float normal[3], e = 0;
        CameraFacingNormal(origin, normal, &e);
        // Seen from the side, a part that may leave the centre line is put onto it.
        if (e > 0.5f && !mpPart->HasFlag(0))
        {
            SetMirrorEdits(0);
            const float onCentre[3] = {0.0f, mpPart->mPosition[1], mpPart->mPosition[2]};
            mpOperations->MoveWithAttached(mpPart, mMoved, onCentre, mpPart->mOrientation);
            SetMirrorEdits(mSavedMirrorEdits);
        }
    }
    if (!mpPart->MirrorsEdits())
        mpOperations->PrepareUnmirroredMove(mMoved);
    mpOperations->UpdateLinks(mMoved);
    // The returned instance is released at once; the move and the release address the effect by
    // kFollowEffect.
    if (cEditorEffectPlayer* effects = GetEditorEffectPlayer())
        if (IEffectInstance* effect = effects->PlayEffectAtRigblock(kFollowEffect, true, mpPart, kFollowEffect))
            effect->Release();
    return true;
}

bool cFreeMovePartTool::OnMouseMove(float x, float y, uint32_t)
{
    if (!mpPart || !mpOperations)
        return true;
    float origin[3] = {0, 0, 0}, direction[3] = {0, 0, -1};
    if (!mRay || !mRay(x, y, origin, direction))
        return true;
    // Shifting the whole ray by the grab offset keeps the part where it was grabbed, so its origin
    // does not jump to the pointer.
    for (int i = 0; i < 3; ++i)
        origin[i] += mGrabOffset[i];
    cEditorModel* model = mpPart->GetModel();
    const float maxDistance = model ? model->GetBoundsWidth() * kMaxDistanceShare : kDefaultMaxDistance;
    const float snapDistance = model ? model->GetBoundsWidth() * kSnapDistanceShare : kDefaultSnapDistance;

    float normal[3];
    CameraFacingNormal(origin, normal);
    // Starts at the part's own position, for a ray that does not meet the plane.
    float target[3] = {mpPart->mPosition[0], mpPart->mPosition[1], mpPart->mPosition[2]};
    bool offCentre = false;
    if (RayPlaneIntersect(origin, direction, mpPart->mPosition, normal, target))
    {
        // With a width of 4, a hit at x = 0.5 counts as off centre, while one at x = 0.3 is put to
        // x = 0 unless flag 0 is set.
        if (std::fabs(target[0]) > snapDistance)
        {
            mpPart->SetFlag(cEditorRigblock::kFlagOnPlane, false);
            offCentre = true;
            // The point of the ray nearest to the part: it keeps its depth along the view.
            float along = 0.0f;
            // This projection relies on the ray's direction having unit length. An origin (1, -10,
            // 0) looking along +y and a part at (0.5, 2, 0) give along = 12 and the target (1, 2,
            // 0).
            for (int i = 0; i < 3; ++i)
                along += (mpPart->mPosition[i] - origin[i]) * direction[i];
            for (int i = 0; i < 3; ++i)
                target[i] = origin[i] + direction[i] * along;
        }
        else if (!mpPart->HasFlag(0))
        {
            mpPart->SetFlag(cEditorRigblock::kFlagOnPlane, true);
            target[0] = 0.0f;
        }
        // Scaling all three coordinates keeps the direction from the origin: with a limit of 6,
        // (0, 6, 8) has length 10 and becomes (0, 3.6, 4.8).
        const float length = std::sqrt(target[0] * target[0] + target[1] * target[1] + target[2] * target[2]);
        if (length > maxDistance)
            for (float& c : target)
                c *= maxDistance / length;
    }

    SetMirrorEdits(0);
    mpOperations->MoveWithAttached(mpPart, mMoved, target, mpPart->mOrientation);
    cEditorRigblock* twin = mpPart->GetTwin();
    // With mirroring off, a loose twin is placed by hand at the negated x. A part with a parent or
    // children skips this.
    if (!mpPart->GetParent() && twin && mpPart->GetChildren().empty())
    {
        twin->ApplyPosition(-target[0], target[1], target[2]);
        MirrorOrientation(twin->mOrientation, mpPart->mOrientation);
    }
    if (model)
    {
        const float floor = model->GetBoundsFloor();
        // The box is read after the move above, so it shows the part at its new place. With the
        // floor at 0 and a box bottom at -0.5, the target rises by 0.5.
        const PartBox box = mpPart->GetBoundingBox(0, false, false);
        bool raised = false;
        if (!box.IsEmpty() && floor > box.mMin[2])
        {
            target[2] += floor - box.mMin[2];
            raised = true;
        }
        // Also catches a part whose box is empty, or whose origin lies below its box.
        if (floor > target[2])
        {
            target[2] = floor;
            raised = true;
        }
        if (raised)
            mpOperations->MoveWithAttached(mpPart, mMoved, target, mpPart->mOrientation);
    }
    std::vector<cEditorRigblock*> placed{mpPart};
    placed.insert(placed.end(), mMoved.begin(), mMoved.end());
    // A part moved off the centre line keeps its placement as it is.
    if (!offCentre)
        mpOperations->UpdatePlacement(placed, nullptr);
    // Nothing returns between SetMirrorEdits(0) and this line; an early exit there would leave the
    // model's mirroring off.
    SetMirrorEdits(mSavedMirrorEdits);
    mbChanged = true;
    if (cEditorEffectPlayer* effects = GetEditorEffectPlayer())
        effects->MoveEffectToRigblock(kFollowEffect, mpPart);
    return true;
}

bool cFreeMovePartTool::OnMouseUp(int32_t, float, float, uint32_t)
{
    if (!mpPart || !mpOperations)
        return true;
    // A press without an effective move posts no event, but the steps below still run.
    if (mbChanged)
    {
        // Flag 1 takes precedence over flag 2; with only flag 2 set, no event is posted.
        if (mpPart->HasFlag(1))
            PostEditorEvent(kEditorEventPartDetached, mpPart, mpPart->GetModel());
        else if (!mpPart->HasFlag(2))
            PostEditorEvent(mbAttachEvent ? kEditorEventPartAttached : kEditorEventPartReattached, mpPart,
                            mpPart->GetModel());
    }
    // Applies to every parentless part of the model, not just to those that were dragged.
    if (cEditorModel* model = mpPart->GetModel())
        for (cEditorRigblock* part : model->GetRigblocks())
            if (part && !part->GetParent())
                part->SetSide(-2);
    mpOperations->EndPartEdit(mpPart);
    if (cEditorEffectPlayer* effects = GetEditorEffectPlayer())
        effects->SetEffectVisible(kFollowEffect, false);
    return true;
}
