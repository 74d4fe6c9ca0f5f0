/*
 * Answers lookups from model types to their kinds, names and subtype numbers, and between kinds
 * and their codes and letters, out of two constant tables. Each lookup by id or letter is a linear
 * search that stops at the first matching row, and one without a match gives a fallback value set
 * by its function. A type row names its kind by id, and that id is the key into the kind table, so
 * the two chain: CivCreature leads to the creature kind, and from there to "crt" and 'b'. The
 * pointers handed out refer to static data, so callers must not free them.
 */
#include "editor/model/files/ModelKinds.h"

namespace {

// Subtype numbers belong to a kind and may have gaps, as with the buildings' 2, 3, 4, 5 and 7, so
// they cannot be derived from a row's position.
const ModelTypeInfo kTypes[] = {
    {u"AdventurerCreature", ModelType::kAdventurerCreature, ModelKind::kCreature, 0},
    {u"AnimalCreature", ModelType::kAnimalCreature, ModelKind::kCreature, 0},
    {u"CivCreature", ModelType::kCivCreature, ModelKind::kCreature, 0},
    {u"SpaceCreature", ModelType::kSpaceCreature, ModelKind::kCreature, 0},
    {u"TribeCreature", ModelType::kTribeCreature, ModelKind::kCreature, 0},
    {u"Cell", ModelType::kCell, ModelKind::kCell, 0},
    {u"VehicleHarvester", ModelType::kVehicleHarvester, ModelKind::kVehicle, 1},
    {u"VehicleMilitaryLand", ModelType::kVehicleMilitaryLand, ModelKind::kVehicle, 2},
    {u"VehicleMilitaryWater", ModelType::kVehicleMilitaryWater, ModelKind::kVehicle, 3},
    {u"VehicleMilitaryAir", ModelType::kVehicleMilitaryAir, ModelKind::kVehicle, 4},
    {u"VehicleEconomicLand", ModelType::kVehicleEconomicLand, ModelKind::kVehicle, 5},
    {u"VehicleEconomicWater", ModelType::kVehicleEconomicWater, ModelKind::kVehicle, 6},
    {u"VehicleEconomicAir", ModelType::kVehicleEconomicAir, ModelKind::kVehicle, 7},
    {u"VehicleCulturalLand", ModelType::kVehicleCulturalLand, ModelKind::kVehicle, 8},
    {u"VehicleCulturalWater", ModelType::kVehicleCulturalWater, ModelKind::kVehicle, 9},
    {u"VehicleCulturalAir", ModelType::kVehicleCulturalAir, ModelKind::kVehicle, 10},
    {u"VehicleColonyLand", ModelType::kVehicleColonyLand, ModelKind::kVehicle, 11},
    {u"VehicleColonyWater", ModelType::kVehicleColonyWater, ModelKind::kVehicle, 12},
    {u"VehicleColonyAir", ModelType::kVehicleColonyAir, ModelKind::kVehicle, 13},
    {u"BuildingCityHall", ModelType::kBuildingCityHall, ModelKind::kBuilding, 2},
    {u"BuildingHouse", ModelType::kBuildingHouse, ModelKind::kBuilding, 3},
    {u"BuildingFarm", ModelType::kBuildingFarm, ModelKind::kBuilding, 4},
    {u"BuildingFactory", ModelType::kBuildingFactory, ModelKind::kBuilding, 5},
    {u"BuildingEntertainment", ModelType::kBuildingEntertainment, ModelKind::kBuilding, 7},
    {u"FloraSmall", ModelType::kFloraSmall, ModelKind::kFlora, 1},
    {u"FloraMedium", ModelType::kFloraMedium, ModelKind::kFlora, 2},
    {u"FloraLarge", ModelType::kFloraLarge, ModelKind::kFlora, 3},
    {u"UFO", ModelType::kUFO, ModelKind::kUfo, 0},
};

struct KindInfo
{
    uint32_t mId;
    const char16_t* mCode; // null: a letter without a kind
    int32_t mLetter;
};

// Ids and letters must each stay unique, as the searches return the first match and would hide a
// later row.
const KindInfo kKinds[] = {
    {ModelKind::kCreature, u"crt", 'b'}, {ModelKind::kCell, u"cll", 'a'},  {ModelKind::kVehicle, u"vcl", 'd'},
    {ModelKind::kBuilding, u"bld", 'c'}, {ModelKind::kFlora, u"flr", 'f'}, {ModelKind::kUfo, u"ufo", 'e'},
    {ModelKind::kLetterOnly, nullptr, 'I'},
};

const ModelTypeInfo* FindType(uint32_t typeId)
{
    for (const ModelTypeInfo& row : kTypes)
        if (row.mId == typeId)
            return &row;
    return nullptr;
}

const KindInfo* FindKind(uint32_t kindId)
{
    for (const KindInfo& row : kKinds)
        if (row.mId == kindId)
            return &row;
    return nullptr;
}

} // namespace

const ModelTypeInfo* GetModelTypeTable(int32_t& count)
{
    count = static_cast<int32_t>(sizeof(kTypes) / sizeof(kTypes[0]));
    return kTypes;
}

const char16_t* GetModelTypeName(uint32_t typeId)
{
    const ModelTypeInfo* row = FindType(typeId);
    return row ? row->mName : u"UnknownModelType";
}

const char16_t* GetModelKindCode(uint32_t kindId)
{
    const KindInfo* row = FindKind(kindId);
    // Null means either an unknown id or the row without a code.
    return row ? row->mCode : nullptr;
}

uint32_t GetModelKindForModelType(uint32_t typeId)
{
    const ModelTypeInfo* row = FindType(typeId);
    return row ? row->mKind : 0;
}

int32_t GetModelSubtypeNumber(uint32_t typeId)
{
    const ModelTypeInfo* row = FindType(typeId);
    // 0 is also the stored number of creatures, cells and the UFO, so it does not prove the type
    // unknown.
    return row ? row->mSubtype : 0;
}

int32_t GetModelKindLetter(uint32_t kindId)
{
    const KindInfo* row = FindKind(kindId);
    // The 1 for an unknown id matches no letter in the table, so GetModelKindFromLetter turns it
    // into 0xFFFFFFFF.
    return row ? row->mLetter : 1;
}

uint32_t GetModelKindFromLetter(int32_t letter)
{
    // The row without a code is matched too: 'I' gives an id that IsModelKind then rejects.
    for (const KindInfo& row : kKinds)
        if (row.mLetter == letter)
            return row.mId;
    return 0xFFFFFFFFu;
}

bool IsModelKind(uint32_t id)
{
    const KindInfo* row = FindKind(id);
    return row && row->mCode;
}
