// cAppModeEditorBase: which palette items the editor shows, making a part from a dropped item
// and deleting a part with what hangs on it.

#include "editor/mode/AppModeEditorBase.h"

#include "editor/mode/PaintScheme.h"
#include "editor/mode/PartDropPoint.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/LoadEditorModel.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/EditorRigblock.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/AssetLookups.h"
#include "app/script/modes/AppModeManager.h"
#include "bake/IBlockDataManager.h"
#include "graphics/world/IViewer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr uint32_t kPartAligned = 0x5C5E51ECu;
// The stored creation an assembly item names.
constexpr uint32_t kAssemblyModelKey = 0x022E8410u;
constexpr uint32_t kSideKeyCentre = 0x3A3B9D21u;
constexpr uint32_t kSideKeyRight = 0x0F48EB09u;
constexpr uint32_t kSideKeyLeft = 0x18C1DBE0u;

// Part flags used here.
constexpr int kFlagDetached = 1;
// A parent whose handled children come off it when they are deleted.
constexpr int kFlagReleasesHandled = 5;
constexpr int kFlagAsymmetric = 3;
constexpr int kFlagNew = 9;
constexpr int kFlagCentred = 15;
constexpr int kFlagSpecial = 57;
constexpr int kFlagMakesSpecial = 59;

bool In(uint32_t value, std::initializer_list<uint32_t> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

void CollectDependants(cEditorRigblock* part, std::vector<cEditorRigblock*>& out)
{
    for (cEditorRigblock* child : part->GetChildren())
    {
        if (!child || std::find(out.begin(), out.end(), child) != out.end())
            continue;
        child->AddRef();
        out.push_back(child);
        CollectDependants(child, out);
    }
}

} // namespace

bool cAppModeEditorBase::IsPaletteItemExcluded(const PaletteItemFacts& item) const
{
    using namespace ModelType;
    const uint32_t editorType = GetModelTypeId();
    if (uint32_t(MapModelTypeId(item.mModelType)) == editorType)
        return false;
    bool excluded = std::find(mPaletteModelTypes.begin(), mPaletteModelTypes.end(), item.mModelType) ==
                    mPaletteModelTypes.end();
    const uint32_t t = item.mModelType;
    bool letIn = false;
    switch (editorType)
    {
    case kVehicleColonyAir:
        letIn = In(t, {kVehicleEconomicAir, kVehicleMilitaryAir, kVehicleCulturalAir, kVehicleColonyAir});
        break;
    case kVehicleColonyLand:
        letIn = In(t, {kVehicleMilitaryLand, kVehicleCulturalLand, kVehicleEconomicLand, kVehicleColonyLand});
        break;
    case kVehicleColonyWater:
        letIn = In(t, {kVehicleCulturalWater, kVehicleEconomicWater, kVehicleMilitaryWater, kVehicleColonyWater});
        break;
    case 0x37E82DA1u:
    case 0xA56567F7u:
        letIn = In(t, {kTribeCreature, kAnimalCreature, kCivCreature, kSpaceCreature});
        break;
    case 0x9ADF00A9u:
        letIn = In(t, {kAnimalCreature, kTribeCreature, kCivCreature});
        break;
    case 0x156276D1u:
        letIn = In(t, {kAnimalCreature, kTribeCreature});
        break;
    case 0xE46C381Eu:
    case 0xFD4902BDu:
        letIn = t == kAnimalCreature && item.mbHasCreatureTag;
        break;
    default: break;
    }
    if (letIn)
        excluded = false;
    // With the limits off, Shift lets in every item of the editor's kind (vehicles and UFOs
    // count as one kind), in an editor that allows it.
    if (mpCreatureInfo && mpCreatureInfo->mbPaletteFilter && AppPropertyList().GetBool(kAppLimitsOff) && mbShiftHeld)
    {
        const uint32_t a = mModelKindId, b = item.mKindId;
        const bool matches = a == b || (a == ModelKind::kUfo && b == ModelKind::kVehicle) ||
                             (a == ModelKind::kVehicle && b == ModelKind::kUfo);
        if (matches && !mbAvailablePartsOnly)
            excluded = false;
    }
    return excluded;
}

bool cAppModeEditorBase::CreatePart(cEditorRigblock*& out, const Zo::ResourceKey& itemKey, float x, float y,
                                    bool assembly)
{
    out = nullptr;
    if (!mpModel)
        return false;
    // An assembly item names its stored creation in its own list.
    Zo::ResourceKey key = itemKey;
    if (assembly)
        if (IPropertyManager* properties = GetPropertyManager())
        {
            cPropertyList* itemList = nullptr;
            if (properties->GetPropertyList(itemKey.mInstance, itemKey.mGroup, itemList) && itemList)
            {
                cPropertyList::GetKey(itemList, kAssemblyModelKey, key);
                itemList->Release();
            }
        }
    IBlockDataManager* blocks = GetBlockDataManager();
    cPropertyList* partList = blocks ? blocks->FindPartList(key.mInstance, key.mGroup) : nullptr;
    bool aligned = false;
    cPropertyList::GetBool(partList, kPartAligned, aligned);

    float camera[3] = {0, 0, 0}, forward[3] = {0, 1, 0};
    float nearPoint[3], farPoint[3], direction[3];
    bool hasRay = false;
    if (IViewer* viewer = mpModeManager ? mpModeManager->GetViewer() : nullptr)
    {
        viewer->GetAxes(camera, forward, nullptr, nullptr);
        if (viewer->GetSegmentUnderPoint(x, y, nearPoint, farPoint))
        {
            for (int i = 0; i < 3; ++i)
                direction[i] = farPoint[i] - nearPoint[i];
            hasRay = true;
        }
    }
    cPartDropPoint drop =
        ComputePartDropPoint(camera, forward, hasRay ? nearPoint : nullptr, hasRay ? direction : nullptr, aligned);

    cEditorRigblock* part = nullptr;
    if (assembly)
    {
        if (partList)
            partList->Release();
        part = AddAssembly(key, drop.mPoint, drop.mSide);
        if (!part)
            return false;
    }
    else
    {
        Zo::ResourceKey sideKey = key;
        const uint32_t sideProperty =
            drop.mSide == 0 ? kSideKeyCentre : drop.mSide == 1 ? kSideKeyRight : kSideKeyLeft;
        cPropertyList::GetKey(partList, sideProperty, sideKey);
        if (partList)
            partList->Release();

        // A new part is painted as the model it joins.
        part = MakeNewPart(mpModel, sideKey.mInstance, sideKey.mGroup, drop.mSide, mpModel->mEditorValue);
        if (!part)
            return false;
        part->AddRef();
        if (part->HasFlag(kFlagMakesSpecial))
            part->SetFlag(kFlagSpecial, true);
        mpModel->AddRigblock(part);
    }
    part->SetFlag(kFlagNew, true);
    part->SetFlag(kFlagAsymmetric, true);
    part->SetFlag(kFlagDetached, true);
    part->SetFlag(kFlagCentred, drop.mbCentred);
    part->MoveTo(drop.mPoint, part->mOrientation, false);
    out = part; // the reference made above
    return true;
}

cEditorRigblock* cAppModeEditorBase::AddAssembly(const Zo::ResourceKey& key, float dropPoint[3], int side)
{
    cEditorModel* assembly = nullptr;
    ValidationResult validation;
    if (!LoadEditorModel(key, assembly, validation) || !assembly)
    {
        AppLog("editor: the assembly %08X!%08X cannot be loaded", key.mGroup, key.mInstance);
        return nullptr;
    }
    // Every part takes its block, the edited model's scale value and its own orientation, in
    // the main world when there is one; the first part without a parent is the root.
    IEditorModelWorld* world = GetMainModelWorld();
    cEditorRigblock* root = nullptr;
    const tEditorVector<cEditorRigblock*> parts = assembly->GetRigblocks();
    for (cEditorRigblock* part : parts)
    {
        part->Reload(world, mpModel->GetObserver(), mpModel->mEditorValue, true, world != nullptr);
        if (!root && !part->GetParent())
            root = part;
    }
    if (!root)
    {
        AppLog("editor: the assembly %08X!%08X has no root part", key.mGroup, key.mInstance);
        assembly->ReleaseRigblocks();
        assembly->Release();
        return nullptr;
    }
    // A drop on the other side keeps the assembly on the side it was made for.
    if (PartSideChanged(root->mSide, side))
        dropPoint[0] = root->mPosition[0];
    // The parts move over in order with their parent, child and twin links.
    for (cEditorRigblock* part : parts)
        part->AddRef();
    for (cEditorRigblock* part : parts)
        assembly->DetachRigblock(part, false, false);
    for (cEditorRigblock* part : parts)
    {
        mpModel->AddRigblock(part);
        part->Release();
    }
    root->AddRef();
    assembly->ReleaseRigblocks();
    assembly->Release();
    return root;
}

void cAppModeEditorBase::DeletePart(cEditorRigblock* part)
{
    if (!part)
        return;
    part->AddRef();
    // No selection, hover, picked handle or current part outlives the part.
    SetSelectedPart(nullptr, true);
    SetHoverPart(nullptr, -1);
    SetPickedHandle(nullptr, true);
    SetCurrentPart(nullptr);
    // A part with a handle of its own first comes off a parent that asks for it.
    if (cEditorRigblock* parent = part->GetParent();
        parent && part->mpSizeHandle && parent->HasFlag(kFlagReleasesHandled))
        parent->RemoveChildMirrored(part);
    part->SetFlag(kFlagDetached, true);
    std::vector<cEditorRigblock*> dependants;
    CollectDependants(part, dependants);
    if (cEditorRigblock* twin = part->GetTwin())
    {
        twin->SetFlag(kFlagDetached, true);
        std::vector<cEditorRigblock*> twinDependants;
        CollectDependants(twin, twinDependants);
        for (cEditorRigblock* dependant : twinDependants)
            dependant->SetFlag(kFlagDetached, true);
        for (cEditorRigblock* dependant : twinDependants)
            dependants.push_back(dependant);
    }
    for (cEditorRigblock* dependant : dependants)
        dependant->SetFlag(kFlagDetached, true);
    if (mpModel && part->GetModel() == mpModel)
        mpModel->RemoveRigblock(part, true);
    for (cEditorRigblock* dependant : dependants)
        dependant->Release();
    part->Release();
}

void cAppModeEditorBase::OnPartAdded(cEditorRigblock* part)
{
    // The part budget's bookkeeping of an added part comes with the budget's part events.
    (void)part;
}
