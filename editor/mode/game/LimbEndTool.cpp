/*
 * Drags a grasper or foot part between the slots of other parts and free space. A press collects
 * and references the parts below the dragged one, snapshots their transforms and notes whether the
 * part was attached. Each move then shifts the pointer ray by the grab offset and searches for a
 * slot target: with one, the part may take over the place of a limb end there; without one, that
 * limb end comes back and the part floats. mpReplaced holds the limb end set aside and mbPlaced
 * the last known validity, and both carry over from one move to the next.
 */
#include "editor/mode/game/LimbEndTool.h"

#include "editor/mode/EditorToolOperations.h"
#include "editor/model/EditorModel.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/RigblockCollections.h"

#include <cmath>
#include <iterator>
#include <utility>

namespace {
constexpr int kFlagGrasper = cEditorToolOperations::kFlagGrasper;
constexpr int kFlagFoot = cEditorToolOperations::kFlagFoot;
} // namespace

const int cLimbEndTool::kAllLimbEnds[3] = {kFlagGrasper, kFlagFoot, kFlagLimbEnd};
const int cLimbEndTool::kGraspers[1] = {kFlagGrasper};
const int cLimbEndTool::kFeet[1] = {kFlagFoot};

bool cLimbEndTool::SlotBits(const cEditorRigblock* part, bool restricted, const int*& bits, size_t& count)
{
    // The grasper flag is tested first, so a part with both flags counts as a grasper. Restricted
    // gives one bit of the part's own kind, otherwise all three limb-end bits. For any other part
    // the outputs are left untouched.
    if (part->HasFlag(kFlagGrasper))
    {
        bits = restricted ? kGraspers : kAllLimbEnds;
        count = restricted ? std::size(kGraspers) : std::size(kAllLimbEnds);
    }
    else if (part->HasFlag(kFlagFoot))
    {
        bits = restricted ? kFeet : kAllLimbEnds;
        count = restricted ? std::size(kFeet) : std::size(kAllLimbEnds);
    }
    else
        return false;
    return true;
}

namespace {

void ReleaseAll(std::vector<cEditorRigblock*>& parts)
{
    for (cEditorRigblock* part : parts)
        part->Release();
    parts.clear();
}

cEditorRigblock* TwinOf(const cEditorRigblock* part)
{
    return part ? part->GetTwin() : nullptr;
}

} // namespace

cLimbEndTool::cLimbEndTool(IPartDragSteps* dragSteps, ILimbToolSteps* steps, EditorPointerRay ray)
    : cSurfaceDragTool(dragSteps, ray), mpLimbSteps(steps), mPointerRay(std::move(ray))
{
}

cLimbEndTool::~cLimbEndTool()
{
    ReleaseAll(mTouched);
    if (mpReplaced)
        mpReplaced->Release();
}

void cLimbEndTool::SetUp(cEditorRigblock* part, float x, float y, float z)
{
    cSurfaceDragTool::SetUp(part, x, y, z);
    mGrabOffset[0] = mStartGrabOffset[0] = x;
    mGrabOffset[1] = mStartGrabOffset[1] = y;
    mGrabOffset[2] = mStartGrabOffset[2] = z;
    // Held without a reference; OnMouseMove uses it for comparison and to look up its twin.
    mpStartParent = part ? part->GetParent() : nullptr;
    mbChangedParent = false;
    mSlotKey = Zo::ResourceKey();
    mbRestricted = false;
}

void* cLimbEndTool::Cast(uint32_t typeId)
{
    return typeId == kEditorObjectCastId || typeId == kEditorToolCastId ? this : nullptr;
}

void cLimbEndTool::CollectCandidates()
{
    mCandidates.clear();
    cEditorRigblock* part = GetActivePart();
    cEditorModel* model = part ? part->GetModel() : nullptr;
    if (!model || !mpLimbSteps)
        return;
    const int* bits = nullptr;
    size_t count = 0;
    // The result can be ignored: for a part that is neither grasper nor foot, count stays 0 and no
    // candidate is found.
    SlotBits(part, mbRestricted, bits, count);
    for (cEditorRigblock* other : model->GetRigblocks())
    {
        if (other == part || !mpLimbSteps->HasSocket(other, cEditorToolOperations::kLimbEndSocket))
            continue;
        for (size_t i = 0; i < count; ++i)
            if (other->TestFlag(uint32_t(bits[i])))
            {
                mCandidates.push_back(other);
                // One matching bit is enough; going on could list the same part twice.
                break;
            }
    }
}

bool cLimbEndTool::OnMouseDown(int32_t, float x, float y, uint32_t)
{
    cEditorRigblock* part = GetActivePart();
    if (!part || !mpLimbSteps)
        return true;
    // Has to come before the placement below, so that the snapshot holds the transforms from
    // before the press moved anything.
    PressParts(*mpLimbSteps, part, mTouched);
    mbAttachedAtStart = part->TestFlag(kFlagOnEnd);
    mCandidates.clear();
    if (!mbAttachedAtStart)
    {
        CollectCandidates();
        if (mCandidates.empty())
            mpLimbSteps->ShowHint(kHintPlacePart);
    }
    float origin[3], direction[3];
    const bool ray = cLimbEndTool::OffsetRay(mPointerRay, x, y, mGrabOffset, origin, direction);
    mpLimbSteps->PlaceOnSupportPlane(part, mTouched, ray ? origin : nullptr, ray ? direction : nullptr);
    mX = x;
    mY = y;
    // Gives FloatWithSounds its starting state, so the first move makes a sound only if validity
    // changes: -1.0 counts as placed, -2.0 does not.
    mbPlaced = mpLimbSteps->EvaluatePlacement(part) >= -1.0f;
    return true;
}

bool cLimbEndTool::OnMouseMove(float x, float y, uint32_t)
{
    mX = x;
    mY = y;
    cEditorRigblock* part = GetActivePart();
    if (!part || !mpLimbSteps)
        return true;
    float origin[3], direction[3];
    if (!OffsetRay(mPointerRay, x, y, mGrabOffset, origin, direction))
        return true;

    const bool grasper = part->TestFlag(kFlagGrasper);
    const bool foot = part->TestFlag(kFlagFoot);
    // Read before the slot search, which may hang the part on a new parent.
    cEditorRigblock* parentBefore = part->GetParent();
    float change[3] = {0, 0, 0};
    cEditorRigblock* target = mpLimbSteps->FindSlotTarget(part, mTouched, origin, direction, change, mbRestricted,
                                                          mSlotKey.mInstance ? &mSlotKey : nullptr);
    if (target)
    {
        cEditorRigblock* parent = part->GetParent();
        // Going from A to B sets the flag; moving to the twin of A, or back to A, does not. A
        // return does not clear it either, only SetUp does.
        if (parent && parent != parentBefore && parent != mpStartParent && parent != TwinOf(parentBefore) &&
            parent != TwinOf(mpStartParent))
            mbChangedParent = true;
        for (int i = 0; i < 3; ++i)
            mGrabOffset[i] += change[i];
        mpLimbSteps->ShowHint(grasper ? kHintPlaceFlag44Part : kHintPlaceFlag45Part);
        // The limb end of the same kind on the target gives up its place.
        const uint32_t bit = grasper ? kFlagGrasper : kFlagFoot;
        // While one limb end is set aside no second one is taken.
        if (!mpReplaced)
            for (cEditorRigblock* child : target->GetChildren())
                if (child != part && child->TestFlag(bit))
                {
                    // The reference keeps the child alive while it is set aside. The loop must end
                    // right after TakePlace, which may change the child list being walked.
                    child->AddRef();
                    mpReplaced = child;
                    mpLimbSteps->TakePlace(part, child);
                    break;
                }
    }
    else
    {
        // A part that began attached goes back to its original grab offset, dropping what slot
        // targets added, and gets the candidate list that the press skipped.
        if (mbAttachedAtStart)
        {
            for (int i = 0; i < 3; ++i)
                mGrabOffset[i] = mStartGrabOffset[i];
            CollectCandidates();
        }
        // The limb end whose place the part took comes back.
        if (mpReplaced && (grasper || foot))
        {
            // The reference is dropped only after GiveBack has used the part.
            mpLimbSteps->GiveBack(part, mpReplaced);
            mpReplaced->Release();
            mpReplaced = nullptr;
        }
        mpLimbSteps->Detach(part);
        FloatWithSounds(*mpLimbSteps, part, origin, direction, mbPlaced);
    }
    mpLimbSteps->FinishMove(part, mTouched);
    mbChanged = true;
    return true;
}

void cLimbEndTool::PressParts(ILimbToolSteps& steps, cEditorRigblock* part, std::vector<cEditorRigblock*>& touched)
{
    // Lets go of the previous press's parts first. The new references last until the next press or
    // the destructor.
    ReleaseAll(touched);
    cRigblockList below;
    CollectDescendants(part, below);
    for (cEditorRigblock* child : below.Parts())
        if (child != part)
        {
            child->AddRef();
            touched.push_back(child);
        }
    SnapshotRigblockTransforms(part, tEditorVector<cEditorRigblock*>(touched.begin(), touched.end()));
    const cEditorModel* model = part->GetModel();
    if (!model || !model->GetMirrorEdits())
        steps.PrepareTwins(part, touched);
}

bool cLimbEndTool::OffsetRay(const EditorPointerRay& ray, float x, float y, const float offset[3], float origin[3],
                             float direction[3])
{
    if (!ray || !ray(x, y, origin, direction))
        return false;
    // Only the origin moves, so the ray stays parallel: origin (1, 2, 3) with offset (0.5, 0, 0)
    // starts at (1.5, 2, 3).
    for (int i = 0; i < 3; ++i)
        origin[i] += offset[i];
    return true;
}

void cLimbEndTool::FloatWithSounds(ILimbToolSteps& steps, cEditorRigblock* part, const float rayOrigin[3],
                                   const float rayDirection[3], bool& placed)
{
    float flat[3] = {rayDirection[0], rayDirection[1], 0.0f};
    const float length = std::sqrt(flat[0] * flat[0] + flat[1] * flat[1]);
    // A direction of (3, 4, 12) flattens to (0.6, 0.8, 0). A vertical ray has length 0 and stays
    // the zero vector, which avoids a division by zero.
    if (length > 0.0f)
    {
        flat[0] /= length;
        flat[1] /= length;
    }
    const bool valid = steps.PlaceFloating(part, rayOrigin, flat, true) >= -1.0f;
    // Sounds play only when validity flips, not on each move; placed remembers the last state for
    // the caller.
    if (valid && !placed)
    {
        steps.PostAudioEvent(kSoundSymSnap);
        placed = true;
    }
    else if (!valid && placed)
    {
        steps.PostAudioEvent(kSoundSymUnsnap);
        placed = false;
    }
}

bool cLimbEndTool::OnMouseUp(int32_t button, float, float, uint32_t modifiers)
{
    // The release position is dropped and the base gets zeros in its place.
    return cSurfaceDragTool::OnMouseUp(button, 0.0f, 0.0f, modifiers);
}
