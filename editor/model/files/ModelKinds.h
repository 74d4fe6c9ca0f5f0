#pragma once
// The vocabulary of editor model types: every creation has a model type id, each type belongs
// to one of six kinds, and each kind has a three-letter code whose FNV-1 hash is the kind id
// and the resource type of that kind's XML model records ("crt" for creatures). Fixed tables,
// no state.

#include <cstdint>

namespace ModelKind {
inline constexpr uint32_t kCreature = 0x2B978C46; // "crt"
inline constexpr uint32_t kCell = 0x3D97A8E4;     // "cll"
inline constexpr uint32_t kVehicle = 0x24682294;  // "vcl"
inline constexpr uint32_t kBuilding = 0x2399BE55; // "bld"
inline constexpr uint32_t kFlora = 0x438F6347;    // "flr"
inline constexpr uint32_t kUfo = 0x476A98C7;      // "ufo"
// Has the letter code 'I' but is no kind.
inline constexpr uint32_t kLetterOnly = 0x04F684A4;
} // namespace ModelKind

namespace ModelType {
inline constexpr uint32_t kAdventurerCreature = 0x4178B8E8;
inline constexpr uint32_t kAnimalCreature = 0x9EA3031A;
inline constexpr uint32_t kCivCreature = 0xCCC35C46;
inline constexpr uint32_t kSpaceCreature = 0x65672ADE;
inline constexpr uint32_t kTribeCreature = 0x372E2C04;
inline constexpr uint32_t kCell = 0xDFAD9F51;
inline constexpr uint32_t kVehicleHarvester = 0xC0B74287;
inline constexpr uint32_t kVehicleMilitaryLand = 0x7D433FAD;
inline constexpr uint32_t kVehicleMilitaryWater = 0x8F963DCB;
inline constexpr uint32_t kVehicleMilitaryAir = 0x441CD3E6;
inline constexpr uint32_t kVehicleEconomicLand = 0xF670AA43;
inline constexpr uint32_t kVehicleEconomicWater = 0x2A5147A9;
inline constexpr uint32_t kVehicleEconomicAir = 0x1A4E0708;
inline constexpr uint32_t kVehicleCulturalLand = 0x9AD7D4AA;
inline constexpr uint32_t kVehicleCulturalWater = 0x1F2A25B6;
inline constexpr uint32_t kVehicleCulturalAir = 0x449C040F;
inline constexpr uint32_t kVehicleColonyLand = 0xBC1041E6;
inline constexpr uint32_t kVehicleColonyWater = 0xC15695DA;
inline constexpr uint32_t kVehicleColonyAir = 0x2090A11B;
inline constexpr uint32_t kBuildingCityHall = 0x99E92F05;
inline constexpr uint32_t kBuildingHouse = 0x4E3F7777;
inline constexpr uint32_t kBuildingFarm = 0xBDD15F3D;
inline constexpr uint32_t kBuildingFactory = 0x47C10953;
inline constexpr uint32_t kBuildingEntertainment = 0x72C49181;
inline constexpr uint32_t kFloraSmall = 0xBCD73E89;
inline constexpr uint32_t kFloraMedium = 0xB8669EC9;
inline constexpr uint32_t kFloraLarge = 0x37148141;
inline constexpr uint32_t kUFO = 0x98E03C0D;
} // namespace ModelType

// One row of the type table.
struct ModelTypeInfo
{
    const char16_t* mName;
    uint32_t mId;
    uint32_t mKind;
    int32_t mSubtype;
};

// The rows of every known type, in table order; count through the out argument.
const ModelTypeInfo* GetModelTypeTable(int32_t& count);

// The name of the type; "UnknownModelType" for an id in no row.
const char16_t* GetModelTypeName(uint32_t typeId);
// The three-letter code of the kind; null for any other id.
const char16_t* GetModelKindCode(uint32_t kindId);
// The kind of the type; 0 for an unknown id.
uint32_t GetModelKindForModelType(uint32_t typeId);
// The per-kind subtype number of the type; 0 for an unknown id.
int32_t GetModelSubtypeNumber(uint32_t typeId);
// The letter code of the kind ('a' to 'f', 'I' for ModelKind::kLetterOnly); 1 for any other id.
int32_t GetModelKindLetter(uint32_t kindId);
// The kind of a letter code; 0xFFFFFFFF for any other character.
uint32_t GetModelKindFromLetter(int32_t letter);
// True for the six kind ids only.
bool IsModelKind(uint32_t id);
