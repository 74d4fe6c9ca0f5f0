/*
 * Builds and maintains the mirrored half of a part tree. CreateTwin duplicates a part, links the
 * halves both ways, then recurses into the children and shares them out between the halves by
 * side. UpdateTwinVisibility walks down the same tree and shows or hides each twin by where its
 * part stands. CreateMirrorOnParentTwin handles an asymmetric part whose parent still has a twin.
 * The first two do nothing while the model's mirror-edits switch is off, and CreateTwin turns that
 * switch off around its own reparenting.
 */
#include "editor/model/placement/SymmetricTwins.h"

#include "editor/model/EditorModel.h"
#include "editor/model/placement/PartEvents.h"
#include "editor/model/placement/PlacementMessages.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/RigblockCollections.h"

#include "app/kernel/PropertyList.h"

namespace {

// Runs the step with the model's mirror-edits switch off, then turns it on.
template <class Step>
void WithoutMirroring(cEditorModel* model, Step step)
{
    // The switch ends at 1 whatever it was before, so the caller must already have found it on, as
    // CreateTwin does at its top.
    model->SetMirrorEdits(0);
    step();
    model->SetMirrorEdits(1);
}

// Takes null, so callers can pass GetTwin() unchecked; a part that is already hidden is left
// alone.
void HideAlone(cEditorRigblock* part)
{
    if (part && part->IsShown())
        part->Hide(false, false);
}

void ShowAlone(cEditorRigblock* part)
{
    if (part && !part->IsShown())
        part->Show(false, false);
}

// Every asymmetric part below the part shown or hidden as the part is.
void FollowVisibility(cEditorRigblock* part)
{
    if (!part)
        return;
    cRigblockList asymmetric;
    CollectAsymmetricChildren(part, asymmetric, true);
    for (cEditorRigblock* child : asymmetric.Parts())
    {
        if (part->IsShown())
            ShowAlone(child);
        else
            HideAlone(child);
    }
}

} // namespace

// The early return for a part that already has a twin lets the recursion meet a child twice
// without making a second copy.
void CreateTwin(cEditorRigblock* part, int32_t side)
{
    cEditorModel* model = part ? part->GetModel() : nullptr;
    if (!model || !model->GetMirrorEdits() || part->GetTwin() || part->HasFlag(cEditorRigblock::kFlagAsymmetric))
        return;
    // Duplicate hands over a reference that this function holds until its last line.
    cEditorRigblock* twin = part->Duplicate(1, part->mpModelWorld, part->mpObserver);
    if (!twin)
        return;
    // The two halves carry opposite primary marks, so one of the pair can be told from the other.
    twin->SetPairedPrimary(!part->IsPairedPrimary());
    part->SetTwin(twin);
    twin->SetTwin(part);
    part->SetPaired(twin);
    twin->SetPaired(part);

    // The mirrored setters hand the twin the mirror image of the part's transform.
    const float position[3] = {part->mPosition[0], part->mPosition[1], part->mPosition[2]};
    // Taken as copies because the part is about to be set to its own values. The links above must
    // exist first, since the setters reach the twin through them.
    const Matrix3 user = part->mUserOrientation;
    const Matrix3 base = part->mBaseOrientation;
    part->SetPosition(position);
    part->SetOrientationMirrored(user);
    part->SetTransformMirrored(base);

    twin->SetSide(-2);
    model->AddRigblock(twin);
    part->SetSide(side);
    // Sides are opposite: 1 for the part gives -1 for the twin, and 0 leaves both on the plane.
    twin->SetSide(-side);
    twin->mSavedIds[0] = part->mSavedIds[0];
    twin->mSavedIds[1] = part->mSavedIds[1];

    if (cEditorRigblock* parent = part->GetParent())
        WithoutMirroring(model, [&] { parent->AddChildMirrored(twin); });

    // A copy of the list, with a reference on each child, because the moves below change the
    // part's own list and unlink children from their parent.
    const tEditorVector<cEditorRigblock*> children = part->GetChildren();
    for (cEditorRigblock* child : children)
        child->AddRef();
    tEditorVector<cEditorRigblock*> moving;
    for (cEditorRigblock* child : children)
    {
        const int32_t childSide = child->ComputeSide();
        // A child on the plane goes with the half on side -1. With side 1, children at 0 and -1
        // move to the twin; with side -1, those at -1 and 0 stay and those at 1 move.
        const bool same = childSide == side || (childSide == 0 && side == -1);
        if (!child->GetTwin())
        {
            // The child's new twin is first attached to the child's parent, which is this part. If
            // the child stays, its twin has to move across; if the child moves, its twin stays
            // here.
            CreateTwin(child, side);
            if (same && child->GetTwin())
                moving.push_back(child->GetTwin());
        }
        if (!same)
            moving.push_back(child);
    }
    WithoutMirroring(model, [&] {
        for (cEditorRigblock* child : moving)
            twin->AddChildMirrored(child);
    });
    for (cEditorRigblock* child : children)
        child->Release();

    // A second pass over the children the part has after the moves; those already paired return at
    // once.
    const tEditorVector<cEditorRigblock*> now = part->GetChildren();
    for (cEditorRigblock* child : now)
        CreateTwin(child, side);

    // Sent after the recursion, so the messages for the children's twins come before the one for
    // their parent's. The twin is still referenced here.
    SendPlacementMessage(kMsgEditorTwinCreated, new cEditorTwinCreatedMessage(twin));
    twin->Release(); // the model and the links hold it
}

// Settles the part before its children. An asymmetric part returns before the child loop, so
// nothing below it is visited from here.
void UpdateTwinVisibility(cEditorRigblock* part, bool allowSegment)
{
    cEditorModel* model = part ? part->GetModel() : nullptr;
    if (!model || !model->GetMirrorEdits() || part->HasFlag(cEditorRigblock::kFlagAsymmetric))
        return;
    const int32_t side = part->ComputeSide();
    cEditorRigblock* twin = part->GetTwin();
    const bool inherited = part->HasFlag(cEditorRigblock::kFlagAsymmetricInherited);

    if (part->HasFlag(cEditorRigblock::kFlagRoot))
    {
        // The root is judged by its own x as well as its computed side: its twin shows only when x
        // counts as 0 but the side does not.
        const int32_t x = cEditorRigblock::SideOf(part->mPosition[0]);
        if (x != 0 || side == 0)
            HideAlone(twin);
        else if (!inherited)
            ShowAlone(twin);
    }
    else if (!cEditorRigblock::IsInBody(part))
    {
        // Hidden first, so that the asymmetric parts below the twin are then hidden with it, while
        // those below the part follow the part.
        HideAlone(twin);
        FollowVisibility(part);
        FollowVisibility(twin);
    }
    else if (side != 0 && twin)
    {
        if (part->IsShown())
        {
            if (!inherited)
                ShowAlone(twin);
            else
                HideAlone(twin);
        }
        else if (twin->IsShown())
            ShowAlone(part);
    }
    else if (twin)
    {
        bool keepShown = false;
        if (part->mpPropList)
            cPropertyList::GetBool(part->mpPropList, kPropertyShowTwinOnPlane, keepShown);
        if (!keepShown && (!part->HasFlag(cEditorRigblock::kFlagSegment) || !allowSegment))
        {
            if (part->IsShown())
            {
                // On the plane one half is enough, but asymmetric parts get no twin from
                // CreateTwin, so those below the hidden twin are shown in their own right.
                HideAlone(twin);
                cRigblockList asymmetric;
                CollectAsymmetricChildren(twin, asymmetric, true);
                for (cEditorRigblock* child : asymmetric.Parts())
                    ShowAlone(child);
            }
        }
        else if (part->IsShown() && !inherited)
            ShowAlone(twin);
    }

    const tEditorVector<cEditorRigblock*> children = part->GetChildren();
    for (cEditorRigblock* child : children)
        UpdateTwinVisibility(child, allowSegment);
}

void CreateMirrorOnParentTwin(cEditorRigblock* part)
{
    if (!part || !part->TestFlags57Or58())
        return;
    cEditorRigblock* parent = part->GetParent();
    if (!parent || parent->TestFlags57Or58() || !parent->GetTwin())
        return;
    cEditorRigblock* parentTwin = parent->GetTwin();
    // A segment already below the parent's twin means that end is taken, so no copy is made.
    for (const cEditorRigblock* child : parentTwin->GetChildren())
        if (child->HasFlag(cEditorRigblock::kFlagSegment))
            return;
    for (cEditorRigblock* half : {parentTwin, parent})
    {
        half->SetFlag(cEditorRigblock::kFlagAsymmetricInherited, true);
        half->SetFlag(cEditorRigblock::kFlagAsymmetric, true);
        cEditorRigblock::UpdateChildrenAsymmetry(half);
        cEditorRigblock::ConvertInheritedAsymmetry(half);
    }
    const Zo::ResourceKey key{part->mLinkedBlockKey[0], part->mLinkedBlockKey[1], part->mLinkedBlockKey[2]};
    cEditorRigblock* made =
        CreateRigblockFromKey(key, part->mPosition, parent->mpModelWorld, parent->mpObserver, parent->GetModelValue());
    if (!made)
        return;
    if (cEditorModel* model = parentTwin->GetModel())
        model->AddRigblock(made);
    made->SetFlag(cEditorRigblock::kFlagSnapped, true);
    parentTwin->AddChild(made);
    // The offset is relative to the twin's position: a twin at (-1, 3, 0) with offset (0, 2, 0)
    // puts the new part at (-1, 5, 0).
    float end[3];
    parentTwin->GetOffsetInModel(end);
    for (int i = 0; i < 3; ++i)
        end[i] += parentTwin->mPosition[i];
    made->SetPosition(end);
    made->SetSide(-2);
    made->SetBaseMuscleScaleMirrored(part->GetBaseMuscleScale());
    // The new part is asymmetric in its own right, not through its parent, hence one flag cleared
    // and the other set.
    made->SetFlag(cEditorRigblock::kFlagAsymmetricInherited, false);
    made->SetFlag(cEditorRigblock::kFlagAsymmetric, true);
    UpdateTwinVisibility(made, false);
    made->Release(); // the model and the parent twin hold it
}
