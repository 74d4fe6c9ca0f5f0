/*
 * Carries the outcome of a bake between property lists and announces the change. The part-set list
 * is only read, while the model list and the second-level list are written through SetKey or
 * SetProperty. The functions share no state, and announcing is a separate call, so a caller makes
 * its changes to the model list first and then sends the message.
 */
#include "bake/blockdata/BakeCompletion.h"

#include "bake/blockdata/BlockDataManager.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"

#include <algorithm>

namespace BlockData {
namespace {

void SetKey(cPropertyList* list, uint32_t id, const Zo::ResourceKey& key)
{
    ZoVariant value;
    value.SetKey(ZoVariant::Key{{key.mInstance, key.mType, key.mGroup}});
    list->SetProperty(id, value);
}

} // namespace

void SendModelPropertiesChanged(uint32_t instance, uint32_t group)
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
        return;
    // The reference taken here keeps the message alive throughout Send; Release gives it up
    // afterwards.
    auto* changed = new OV::MessageBasicRC(kMsgModelPropertiesChanged, 3);
    changed->AddRef();
    changed->SetUInt32(0, kPropertyListTypeId);
    changed->SetUInt32(1, group);
    changed->SetUInt32(2, instance);
    server->Send(kMsgModelPropertiesChanged, changed);
    changed->Release();
}

std::vector<int32_t> PadHighDetailArray(const int32_t* values, uint32_t count)
{
    // A null pointer counts as no values. {7, 8} becomes {7, 8, -1, -1, -1, 7}, seven values 1 to
    // 7 become {1, 2, 3, 4, 5, 1}, and an empty input gives six times -1.
    std::vector<int32_t> out(values, values + std::min<uint32_t>(values ? count : 0, 5));
    out.resize(6, -1);
    out[5] = out[0];
    return out;
}

void CopyRenderModelKeys(const cPropertyList* partSet, cPropertyList* model, cPropertyList* secondLevel)
{
    Zo::ResourceKey key;
    if (partSet && model)
        for (uint32_t id : kRenderModelKeys)
            if (cPropertyList::GetKey(partSet, id, key))
                SetKey(model, id, key);
    if (!secondLevel || !model)
        return;
    // The second-level list's own keys are saved before the merge, which can overwrite them with
    // the model's.
    Zo::ResourceKey own[4];
    bool hadOwn[4];
    for (int i = 0; i < 4; ++i)
        hadOwn[i] = cPropertyList::GetKey(secondLevel, kRenderModelKeys[i], own[i]);
    secondLevel->MergeFrom(*model);
    for (int i = 0; i < 4; ++i)
    {
        // A key found neither in the part set nor among the saved ones stays as the merge left it.
        if (partSet && cPropertyList::GetKey(partSet, kRenderModelKeys[i], key))
            SetKey(secondLevel, kRenderModelKeys[i], key);
        else if (hadOwn[i])
            SetKey(secondLevel, kRenderModelKeys[i], own[i]);
    }
}

bool CopyHighDetailResults(cPropertyList* model, const cPropertyList* partSet)
{
    if (!model || !partSet)
        return false;
    // Without a main key in the part set the model's high-detail key is left alone, and the flag
    // and array are still written.
    Zo::ResourceKey key;
    if (cPropertyList::GetKey(partSet, kRenderModelKeys[0], key))
        SetKey(model, kHiresKey, key);
    model->SetProperty(kBakedHighRes, ZoVariant(true));
    uint32_t count = 0;
    const int32_t* values = nullptr;
    // A failed read counts as an empty array, so the model still gets six entries.
    if (!cPropertyList::GetArrayInt32(model, kHiresArray, count, values))
        values = nullptr, count = 0;
    const std::vector<int32_t> padded = PadHighDetailArray(values, count);
    ZoVariant array;
    array.Assign(kVariantTypeInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, padded.data(),
                 sizeof(int32_t), uint32_t(padded.size()));
    model->SetProperty(kHiresArray, array);
    return true;
}

int32_t GetModelTypeOrdinal(uint32_t modelType)
{
    if (modelType == Zo::StdC::FNV1HashString8NoCase("PlantSmall"))
        return 1;
    if (modelType == Zo::StdC::FNV1HashString8NoCase("PlantMedium"))
        return 2;
    if (modelType == Zo::StdC::FNV1HashString8NoCase("PlantLarge"))
        return 3;
    return 0;
}

} // namespace BlockData
