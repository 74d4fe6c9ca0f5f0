/*
 * Walks the rigblocks of a model, a list or a subtree and applies one step to each, or adds up a
 * figure over them. The visibility refreshes and the offset hold a cMirrorOff for their whole
 * walk, because the mirror byte is state shared through the model. The part-based refresh funnels
 * into RefreshOne, which calls itself for the twin and then for the list or the children. The body
 * count and the body measure use the same Counts filter, so both cover the same parts. A null
 * model is accepted throughout: the walk is skipped, or zero is returned.
 */
#include "editor/model/placement/ModelPartOperations.h"

#include "editor/model/EditorModel.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/handles/EditorPartHandle.h"
#include "editor/parts/EditorRigblock.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Switches the model's mirroring off for a scope and restores the saved byte after.
class cMirrorOff
{
public:
    // The byte is put back as it was found, not set to 1, so nested scopes and a model whose
    // mirroring was already off keep their state. A null model makes the guard inert.
    explicit cMirrorOff(cEditorModel* model) : mModel(model), mSaved(model ? model->GetMirrorEdits() : 0)
    {
        if (mModel)
            mModel->SetMirrorEdits(0);
    }
    ~cMirrorOff()
    {
        if (mModel)
            mModel->SetMirrorEdits(mSaved);
    }
    // A copy would write the saved byte a second time when it is destroyed.
    cMirrorOff(const cMirrorOff&) = delete;
    cMirrorOff& operator=(const cMirrorOff&) = delete;

private:
    cEditorModel* mModel;
    uint8_t mSaved;
};

void Snapshot(cEditorRigblock* part)
{
    for (int i = 0; i < 3; ++i)
        part->mSavedPosition[i] = part->mPosition[i];
    part->mSavedOrientation = part->mOrientation;
    part->mSavedBaseOrientation = part->mBaseOrientation;
    part->mSavedUserOrientation = part->mUserOrientation;
}

bool IsBuildingType(uint32_t type)
{
    return type == ModelType::kBuildingCityHall || type == ModelType::kBuildingFarm ||
           type == ModelType::kBuildingHouse || type == ModelType::kBuildingEntertainment ||
           type == ModelType::kBuildingFactory;
}

bool Counts(const cEditorModel* model, const cEditorRigblock* part)
{
    return IsBuildingType(model->mModelType) || cEditorRigblock::IsInBody(part);
}

// A non-null list, even an empty one, takes precedence over recurseChildren. With forceInvalid the
// placement test is not run at all and the part is hidden.
void RefreshOne(cEditorRigblock* part, const tEditorVector<cEditorRigblock*>* list, IPartSkins* skins, bool forceInvalid,
                bool recurseChildren, bool includeTwin, int32_t depth)
{
    // The depth limit ends a walk that runs round a cycle of links; a part at depth 1000 is still
    // handled.
    if (!part || depth > 1000)
        return;
    const bool visible = !forceInvalid && part->IsPlacementValid(nullptr);
    part->SetVisible(visible, skins);
    // The twin is visited with includeTwin off, since its own twin link could lead straight back
    // to this part. Its children are not walked from here.
    if (includeTwin && part->GetTwin())
        RefreshOne(part->GetTwin(), nullptr, skins, forceInvalid, false, false, depth + 1);
    if (list)
    {
        // Listed parts bring their twins along but not their children.
        for (cEditorRigblock* other : *list)
            RefreshOne(other, nullptr, skins, forceInvalid, false, true, depth + 1);
    }
    else if (recurseChildren)
    {
        // Iterates over a copy, so a change to the part's own child vector during the recursion
        // cannot upset the loop.
        const tEditorVector<cEditorRigblock*> children = part->GetChildren();
        for (cEditorRigblock* child : children)
            RefreshOne(child, nullptr, skins, forceInvalid, true, true, depth + 1);
    }
}

} // namespace

void SnapshotRigblockTransforms(cEditorRigblock* part, const tEditorVector<cEditorRigblock*>& parts)
{
    if (part)
        Snapshot(part);
    for (cEditorRigblock* other : parts)
        if (other)
            Snapshot(other);
}

void ResetHomePositions(cEditorModel* model)
{
    if (!model)
        return;
    for (cEditorRigblock* part : model->GetRigblocks())
        part->ResetHomePosition();
}

void RefreshPlacementValidity(cEditorModel* model, IPartSkins* skins)
{
    if (!model)
        return;
    cMirrorOff mirrorOff(model);
    // Copied for the same reason as the children in RefreshOne: the loop does not depend on the
    // model's vector staying unchanged.
    const tEditorVector<cEditorRigblock*> parts = model->GetRigblocks();
    for (cEditorRigblock* part : parts)
        part->SetVisible(part->IsPlacementValid(nullptr), skins);
}

void RefreshPlacementValidity(cEditorRigblock* part, const tEditorVector<cEditorRigblock*>* list, IPartSkins* skins,
                              bool forceInvalid, bool recurseChildren, bool includeTwin)
{
    cEditorModel* model = part ? part->GetModel() : nullptr;
    if (!model)
        return;
    // The reference is held until the inner block has ended, so the guard's destructor restores
    // the mirror byte on a model that is still alive.
    model->AddRef();
    {
        cMirrorOff mirrorOff(model);
        RefreshOne(part, list, skins, forceInvalid, recurseChildren, includeTwin, 0);
    }
    model->Release();
}

float GetLowestFlag7Point(const cEditorModel* model)
{
    if (!model)
        return 0;
    float lowest = FLT_MAX;
    for (const cEditorRigblock* part : model->GetRigblocks())
        if (part->HasFlag(cEditorRigblock::kFlagBody))
            lowest = std::min(lowest, part->GetBoundingBox(0, true, false).mMin[2]);
    return lowest;
}

void SetFlag15InSubtree(cEditorRigblock* part, bool value)
{
    if (!part)
        return;
    part->SetFlag(cEditorRigblock::kFlagOnPlane, value);
    for (cEditorRigblock* child : part->GetChildren())
        SetFlag15InSubtree(child, value);
}

void ClearTwinLinks(cEditorRigblock* part, const tEditorVector<cEditorRigblock*>* parts)
{
    if (!part)
        return;
    part->SetTwin(nullptr);
    if (parts)
        for (cEditorRigblock* other : *parts)
            if (other)
                other->SetTwin(nullptr);
}

cEditorPartHandle* CastToPartHandle(ICastRefCount* object)
{
    return object ? static_cast<cEditorPartHandle*>(object->Cast(cEditorPartHandle::kTypeId)) : nullptr;
}

cEditorRigblock* CastToRigblock(ICastRefCount* object)
{
    return object ? static_cast<cEditorRigblock*>(object->Cast(cEditorRigblock::kClassId)) : nullptr;
}

int32_t CountBodyParts(const cEditorModel* model)
{
    if (!model)
        return 0;
    int32_t count = 0;
    for (const cEditorRigblock* part : model->GetRigblocks())
        if (Counts(model, part))
            ++count;
    return count;
}

float GetBodyMeasure(const cEditorModel* model)
{
    if (!model)
        return 0;
    float sum = 0;
    for (const cEditorRigblock* part : model->GetRigblocks())
    {
        if (!Counts(model, part))
            continue;
        if (part->HasFlag(cEditorRigblock::kFlagBody))
        {
            // Scale 1 gives r = 0.2646 and adds about 0.22. Below a scale of about 0.151 the
            // radius stays at 0.04, so a body part adds at least about 0.005.
            const float r = std::max(0.04f, part->mScale * 0.26461938f);
            sum += 3.1415927f * r * r;
        }
        else
        {
            const PartBox box = part->GetBoundingBox(0, false, false);
            float volume = 1;
            for (int i = 0; i < 3; ++i)
                volume *= std::fabs(box.mMax[i] - box.mMin[i]);
            sum += volume;
        }
    }
    return sum;
}

void OffsetParts(cEditorModel* model, const float offset[3], bool onlyBodyParts)
{
    if (!model || (offset[0] == 0 && offset[1] == 0 && offset[2] == 0))
        return;
    cMirrorOff mirrorOff(model);
    for (cEditorRigblock* part : model->GetRigblocks())
    {
        if (onlyBodyParts && !cEditorRigblock::IsInBody(part))
            continue;
        const float moved[3] = {part->mPosition[0] + offset[0], part->mPosition[1] + offset[1],
                                part->mPosition[2] + offset[2]};
        part->SetPosition(moved);
        // Copies mPosition and not moved, so the saved position matches whatever SetPosition
        // stored.
        for (int i = 0; i < 3; ++i)
            part->mSavedPosition[i] = part->mPosition[i];
    }
}
