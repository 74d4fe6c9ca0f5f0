/*
 * Fills a mesh's material info for the bake, updates its parameters later and swaps placed models
 * for private copies. SetUpBakeMaterial passes the work to the callback table's entry or to
 * BuildDefaultBakeMaterial, which picks one mode and adds a parameter entry and a texture set that
 * agree on it. SetBakeMaterialParams finds that parameter entry again and rewrites it in place, so
 * its default path has an effect only after the entry was added. MakeUniqueModelCopies stands
 * apart: it works on model instances and their use counts.
 */
#include "editor/parts/BakeMaterialSetup.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/IResourceFactory.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/render/ITextureManager.h"
#include "editor/model/EditorCallbackTable.h"
#include "editor/model/EditorModel.h"
#include "editor/model/files/ModelKinds.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/textures/RasterResource.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/world/IEditorModelWorld.h"

#include <cstring>

int32_t ReadBakeQualitySetting()
{
    int32_t value = 2;
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (properties && properties->GetPropertyList(kBakeSettingsInstance, kBakeSettingsGroup, list) && list) {
        cPropertyList::GetInt32(list, kBakeQualitySetting, value);
        list->Release();
    }
    return value;
}

namespace {

// The kind wins over the flag: a cell gives 4 even with the flag set. For other kinds the setting
// is read only without the flag, where 0 or 1 gives 6, and 2, also the fallback for a missing
// setting, gives 7.
uint8_t ModeOf(uint32_t kind, bool flag)
{
    if (kind == ModelKind::kCell)
        return 4;
    if (kind == ModelKind::kFlora)
        return 5;
    if (flag)
        return 7;
    return ReadBakeQualitySetting() < 2 ? 6 : 7;
}

void FillSlot(cMITextureSet& set, uint32_t slot, cTexture* texture, uint8_t address, bool hasTexture)
{
    set.SetTexture(slot, texture);
    set.SetSlotState0(slot, address);
    set.SetSlotState1(slot, 2);
    set.SetSlotState2(slot, 2);
    set.SetSlotState3(slot, hasTexture ? 1 : 0);
}

// Mode 4 fills three slots, mode 6 one, and modes 5 and 7 take the default branch with two. The
// "has texture" state comes from texture 1 alone and is repeated in each filled slot, whatever
// texture 2 or the cell texture is.
cMITextureSetData* MakeTextureSet(uint8_t mode, cTexture* texture1, cTexture* texture2)
{
    auto* entry = new cMITextureSetData;
    cMITextureSet& set = entry->mSet;
    const bool hasTexture = texture1 != nullptr;
    switch (mode) {
    case 4: {
        FillSlot(set, 0, texture1, 3, hasTexture);
        FillSlot(set, 1, texture2, 3, hasTexture);
        auto* textures = static_cast<ITextureManager*>(GetTextureManager());
        ITexture* third =
            textures ? textures->GetTexture(Zo::ResourceKey{kBakeCellTexture, kRasterResourceType, 0}, 0) : nullptr;
        FillSlot(set, 2, static_cast<cTexture*>(third), 3, hasTexture);
        if (third)
            third->ReleaseUse(); // the set holds its own use
        break;
    }
    case 6: FillSlot(set, 0, texture1, 1, hasTexture); break;
    default:
        FillSlot(set, 0, texture1, 1, hasTexture);
        FillSlot(set, 1, texture2, 3, hasTexture);
        break;
    }
    return entry;
}

BakeParams* FindParams(cMaterialInfo* info)
{
    const int32_t index = info->FindData(kBakeParamsDataId);
    if (index < 0)
        return nullptr;
    cMaterialInfoData* entry = info->GetEntries()[size_t(index)];
    // The size test keeps the cast from exposing a payload shorter than the struct. The pointer
    // returned leads into the entry itself, so writes through it change the material at once.
    if (!entry->mPayload || entry->mPayloadSize < sizeof(BakeParams))
        return nullptr;
    return static_cast<BakeParams*>(const_cast<void*>(entry->mPayload));
}

} // namespace

void SetUpBakeMaterial(cMaterialInfo* info, uint32_t* outMaterialId, const ModelHeader* header, uint32_t kind,
                       cTexture* texture1, cTexture* texture2, cTexture* texture3, float number, bool flag)
{
    // An installed override takes over completely: the default build is skipped and outMaterialId
    // is left to the override.
    if (auto override = GetEditorCallbackTable()->mBakeMaterial) {
        override(info, outMaterialId, header, int32_t(kind), texture1, texture2, texture3, number, flag ? 1 : 0);
        return;
    }
    BuildDefaultBakeMaterial(info, kind, texture1, texture2, number, flag);
    if (outMaterialId)
        *outMaterialId = kBakeMaterialId;
}

void BuildDefaultBakeMaterial(cMaterialInfo* info, uint32_t kind, cTexture* texture1, cTexture* texture2,
                              float number, bool flag)
{
    (void)number;
    if (!info)
        return;
    BakeParams params;
    // The mode is worked out once and used for both entries, so the texture slots match the mode
    // stored beside them.
    params.mMode = ModeOf(kind, flag);
    info->AddData(new cMIDataBlock(kBakeParamsDataId, sizeof(BakeParams), &params));
    info->AddData(MakeTextureSet(params.mMode, texture1, texture2));
    const uint8_t none = 0;
    if (kind == ModelKind::kCreature)
        info->AddData(new cMIDataBlock(kBakeCreatureFlagDataId, 1, &none));
    else if (kind == ModelKind::kCell)
        info->AddData(new cMIDataBlock(kBakeCellFlagDataId, 1, &none));
}

void SetBakeMaterialParams(cMaterialInfo* info, const ModelHeader* header, float p1, float p2, float p3,
                           bool setMode)
{
    if (!info)
        return;
    if (auto override = GetEditorCallbackTable()->mBakeParameters) {
        override(info, header, p1, p2, p3, setMode);
        return;
    }
    BakeParams* params = FindParams(info);
    if (!params)
        return;
    // p1 and p2 change places here: a call with p1 = 0.2 and p2 = 20 stores 20 in mParam1 and 0.2
    // in mParam2. mParam3 keeps its value.
    params->mParam1 = p2;
    params->mParam2 = p1;
    params->mParam4 = p3;
    if (setMode) {
        const uint32_t kind = header ? header->mModelType : 0;
        params->mMode = kind == ModelKind::kFlora ? 5 : kind == ModelKind::kCell ? 4 : 7;
    }
}

int32_t MakeUniqueModelCopies(tEditorVector<EditorInstance*>& models)
{
    uint32_t counter = 1;
    int32_t replaced = 0;
    IPropertyManager* properties = GetPropertyManager();
    for (EditorInstance*& slot : models) {
        EditorInstance* old = slot;
        IEditorModelWorld* owner = old ? old->mpOwner : nullptr;
        if (!owner)
            continue;
        ++old->mUseCount; // held while it is copied
        IResourceObject* record = nullptr;
        Zo::ResourceKey key{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        if (owner->GetInstanceResource(old, record, key) == 0 && record) {
            // The number is used up even if no instance can be made afterwards. With three models
            // that have records, and a failure on the second, the copies are numbered 1 and 3.
            const Zo::ResourceKey copyKey{counter++, kGameModelResourceType, kUniqueModelGroup};
            // The record takes the copy's key from here on, while the local key still names the
            // original, which the parent lookup below needs.
            record->SetResourceKey(copyKey);
            RegisterWithKey(copyKey, record);
            auto* list = new cPropertyList;
            list->AddRef();
            cPropertyList* parent = nullptr;
            if (properties && properties->GetPropertyList(key.mInstance, key.mGroup, parent) && parent) {
                list->SetParent(parent);
                parent->Release();
            }
            ZoVariant value;
            value.SetKey(ZoVariant::Key{{copyKey.mInstance, copyKey.mType, copyKey.mGroup}});
            list->SetProperty(kUniqueModelMeshKey, value);
            if (properties)
                properties->AddPropertyList(list, copyKey.mInstance, kUniqueModelGroup);
            // The record and the property list are registered before this call, because the
            // instance is requested by the same number and group.
            if (EditorInstance* copy = owner->CreateInstance(copyKey.mInstance, kUniqueModelGroup, 2)) {
                copy->mTransform.Assign(old->mTransform);
                slot = copy; // the list keeps the use the world handed out
                owner->FreeInstance(old); // the list's use of the old model
                ++replaced;
            }
            list->Release();
            record->Release();
        }
        // Two uses are in play: the one added above, given back here on each path, and the list's
        // own, given back only after a copy has taken the slot. A model that was not replaced so
        // ends with the count it began with.
        owner->FreeInstance(old); // the hold taken above
    }
    return replaced;
}
