/*
 * Sums the stats of a model's parts into three slots and scales them towards a common total. The
 * work is the same for a saved record and a live model: reset the mix, add each part's property
 * list while counting a mirrored pair once, then normalise. The reset must come first, since
 * adding ignores a mix with fewer than three slots.
 */
#include "editor/model/PartStatMix.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/EditorRigblock.h"

#include "app/kernel/PropertyList.h"
#include "bake/IBlockDataManager.h"

#include <algorithm>
#include <vector>

namespace {

// Read in this order.
const uint32_t kPartStatProperties[] = {StatId::kFirst,    StatId::kMain,     StatId::kMilitary,
                                        StatId::kCultural, StatId::kEconomic, StatId::kLast};

void AddBlockStats(IBlockDataManager* blocks, uint32_t instanceId, uint32_t groupId, StatMix& mix)
{
    if (!blocks)
        return;
    cPropertyList* list = blocks->FindPartList(instanceId, groupId);
    AddPartStats(list, mix);
    if (list)
        list->Release();
}

} // namespace

uint32_t MainStatOf(uint32_t modelType)
{
    using namespace ModelType;
    switch (modelType)
    {
    case kVehicleEconomicAir:
    case kVehicleEconomicWater:
    case kVehicleEconomicLand: return StatId::kEconomic;
    case kVehicleCulturalWater:
    case kVehicleCulturalAir:
    case kVehicleCulturalLand: return StatId::kCultural;
    case kVehicleMilitaryAir:
    case kVehicleMilitaryLand:
    case kVehicleMilitaryWater: return StatId::kMilitary;
    // Every other type, including harvesters, colony vehicles and buildings, uses the main stat.
    default: return StatId::kMain;
    }
}

int32_t StatSlotOf(uint32_t statId)
{
    switch (statId)
    {
    case StatId::kFirst: return 0;
    // Four stats share the middle slot, so a part with main 2 and military 3 adds 5 there,
    // whatever id the model type gave the slot.
    case StatId::kMain:
    case StatId::kMilitary:
    case StatId::kCultural:
    case StatId::kEconomic: return 1;
    case StatId::kLast: return 2;
    default: return -1;
    }
}

void ResetStatMix(StatMix& mix, uint32_t modelType)
{
    mix.resize(3);
    mix[0] = {StatId::kFirst, 0.0f};
    mix[1] = {MainStatOf(modelType), 0.0f};
    mix[2] = {StatId::kLast, 0.0f};
}

void AddPartStats(const cPropertyList* properties, StatMix& mix)
{
    if (!properties || mix.size() < 3)
        return;
    for (uint32_t id : kPartStatProperties)
    {
        int32_t value = 0;
        const int32_t slot = StatSlotOf(id);
        if (slot >= 0 && cPropertyList::GetInt32(properties, id, value))
            mix[size_t(slot)].second += float(value);
    }
}

void NormaliseStatMix(StatMix& mix, float total)
{
    float sum = 0.0f;
    for (const auto& [id, value] : mix)
        sum += value;
    // Also true for a NaN sum. A mix without stats stays at zero instead of being divided by zero.
    if (!(sum > 0.0f))
        return;
    // Limits the scaling to a factor of 3, so weak models stay below the full total. With a total
    // of 90, a sum of 45 is doubled to 90, but a sum of 10 only reaches 30.
    if (sum < total * 0.33333334f)
        total = 3.0f * sum;
    const float factor = total / sum;
    for (auto& [id, value] : mix)
        value *= factor;
}

void ComputeStatMixForData(const cEditorModelData& data, StatMix& mix, IBlockDataManager* blocks)
{
    using namespace ModelRecordField;
    ResetStatMix(mix, data.mHeader.GetU32(kModelType));
    std::vector<int32_t> counted;
    const int32_t count = int32_t(data.mBlocks.size());
    for (int32_t i = 0; i < count; ++i)
    {
        if (std::find(counted.begin(), counted.end(), i) != counted.end())
            continue;
        const ModelBlockRecord& block = data.mBlocks[size_t(i)];
        AddBlockStats(blocks, block.GetU32(kBlockInstanceId), block.GetU32(kBlockGroupId), mix);
        counted.push_back(i);
        // Marks the twin as done, so whichever of the pair comes first is the one counted. The
        // index is only compared, never used to access a block.
        if (const int32_t twin = block.GetI32(kSymmetricIndex); twin != -1)
            counted.push_back(twin);
    }
    NormaliseStatMix(mix, kStatMixTotal);
}

void ComputeStatMixForData(const cEditorModelData& data, StatMix& mix)
{
    ComputeStatMixForData(data, mix, GetBlockDataManager());
}

void ComputeStatMixForModel(const cEditorModel& model, StatMix& mix, IBlockDataManager* blocks)
{
    ResetStatMix(mix, model.mModelType);
    std::vector<const cEditorRigblock*> counted;
    for (const cEditorRigblock* part : model.GetRigblocks())
    {
        if (!part || std::find(counted.begin(), counted.end(), part) != counted.end())
            continue;
        AddBlockStats(blocks, part->mBlockInstanceId, part->mBlockGroupId, mix);
        counted.push_back(part);
        // The twin takes precedence; the paired part is used only when there is no twin.
        if (const cEditorRigblock* other = part->GetTwin() ? part->GetTwin() : part->GetPaired())
            counted.push_back(other);
    }
    NormaliseStatMix(mix, kStatMixTotal);
}

void ComputeStatMixForModel(const cEditorModel& model, StatMix& mix)
{
    ComputeStatMixForModel(model, mix, GetBlockDataManager());
}
