#include "app/kernel/assets/AssetLookups.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"


namespace {

ModelTypeIdMapper gMapper = nullptr;
AssetModelTypeQuery gModelTypeQuery = nullptr;

constexpr const char* kSubtypeNames[] = {
    "Cell",
    "Creature",
    "TribeCreature",
    "CivCreature",
    "SpaceCreature",
    "BuildingCityHall",
    "BuildingHouse",
    "BuildingFarm",
    "BuildingIndustry",
    "BuildingEntertainment",
    "VehicleMilitaryLand",
    "VehicleMilitaryWater",
    "VehicleMilitaryAir",
    "VehicleEconomicLand",
    "VehicleEconomicWater",
    "VehicleEconomicAir",
    "VehicleCulturalLand",
    "VehicleCulturalWater",
    "VehicleCulturalAir",
    "VehicleHarvester",
    "VehicleColonyLand",
    "VehicleColonyWater",
    "VehicleColonyAir",
    "VehicleUFO",
    "PlantSmall",
    "PlantMedium",
    "PlantLarge",
};

struct KindOfType
{
    uint32_t mType;
    uint32_t mKind;
};

constexpr KindOfType kKinds[] = {
    {0x2399BE55, 0xD817CD63}, {0x24682294, 0x99F87089}, {0x2B978C46, 0x465C50BA},
    {0x3D97A8E4, 0x3615A30B}, {0x438F6347, 0x1C7ECA95}, {0x476A98C7, 0x96B24187},
};

} // namespace

void SetModelTypeIdMapper(ModelTypeIdMapper mapper)
{
    gMapper = mapper;
}

int32_t MapModelTypeId(uint32_t modelTypeId)
{
    return gMapper != nullptr ? gMapper(modelTypeId) : -1;
}

void SetAssetModelTypeQuery(AssetModelTypeQuery query)
{
    gModelTypeQuery = query;
}

uint32_t GetEditorKindOfAsset(const Zo::ResourceKey& key)
{
    uint32_t modelType = 0;
    if (gModelTypeQuery != nullptr && gModelTypeQuery(key, modelType))
        return uint32_t(MapModelTypeId(modelType));
    for (const KindOfType& entry : kKinds)
        if (entry.mType == key.mType)
            return entry.mKind;
    return 0;
}

bool GetResourcePropertyList(const Zo::ResourceKey& key, cPropertyList*& out)
{
    uint32_t modelType = 0;
    if (gModelTypeQuery == nullptr || !gModelTypeQuery(key, modelType))
        return false;
    const int32_t instance = MapModelTypeId(modelType);
    IPropertyManager* properties = GetPropertyManager();
    if (instance == -1 || properties == nullptr)
        return false;
    return properties->GetPropertyList(uint32_t(instance), kModelConfigurationGroup, out);
}

bool ParseAssetSubtypeName(const char* name, uint32_t& out)
{
    if (name == nullptr)
        return false;
    const uint32_t hash = Zo::StdC::FNV1HashString8NoCase(name);
    for (const char* subtype : kSubtypeNames) {
        if (Zo::StdC::FNV1HashString8NoCase(subtype) == hash) {
            out = hash;
            return true;
        }
    }
    return false;
}
