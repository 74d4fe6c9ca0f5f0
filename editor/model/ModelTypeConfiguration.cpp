/*
 * Answers a model type with the instance id of its configuration list and registers that answer
 * with the kernel. No state is kept here: the callback table is read afresh on every call, so a
 * mapping function placed there later takes effect without installing again.
 */
#include "editor/model/ModelTypeConfiguration.h"

#include "editor/model/EditorCallbackTable.h"
#include "editor/model/files/ModelKinds.h"

#include "app/kernel/assets/AssetLookups.h"

void InstallModelTypeIdMapping()
{
    SetModelTypeIdMapper(&MapEditorModelTypeId);
}

int32_t MapEditorModelTypeId(uint32_t modelType)
{
    // The callback's result is returned as it is; the switch is no fallback for types the callback
    // does not know.
    if (cEditorCallbackTable::MapModelTypeFn map = GetEditorCallbackTable()->mMapModelType)
        return static_cast<int32_t>(map(modelType));
    using namespace ModelType;
    switch (modelType)
    {
    case kAnimalCreature: return static_cast<int32_t>(0x465C50BAu);
    case kTribeCreature: return 0x156276D1;
    // Ids above 0x7FFFFFFF turn negative in the cast, so callers must test for exactly -1, not for
    // any negative number.
    case kCivCreature: return static_cast<int32_t>(0x9ADF00A9u);
    case kSpaceCreature: return 0x37E82DA1;
    case kAdventurerCreature: return static_cast<int32_t>(0xA56567F7u);
    case kCell: return 0x1D2EC0A4;
    case kFloraSmall:
    case kFloraMedium:
    case kFloraLarge: return 0x1C7ECA95;
    case kBuildingFactory: return static_cast<int32_t>(0x8707BE7Du);
    case kUFO: return static_cast<int32_t>(0x96B24187u);
    case kBuildingCityHall:
    case kBuildingHouse:
    case kBuildingFarm:
    case kBuildingEntertainment:
    case kVehicleHarvester:
    case kVehicleMilitaryLand:
    case kVehicleMilitaryWater:
    case kVehicleMilitaryAir:
    case kVehicleEconomicLand:
    case kVehicleEconomicWater:
    case kVehicleEconomicAir:
    case kVehicleCulturalLand:
    case kVehicleCulturalWater:
    case kVehicleCulturalAir:
    case kVehicleColonyLand:
    case kVehicleColonyWater:
    case kVehicleColonyAir: return static_cast<int32_t>(modelType);
    default: return -1;
    }
}
