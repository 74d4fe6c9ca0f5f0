#pragma once
// A creature's attributes as the editor reports them: the attribute snapshot of its class (the
// class record its noun names) and the "stats" list of the web service's creature update, the
// class's values beside the bonuses of the model's loot parts.

#include <cstdint>
#include <string>
#include <vector>

class LootInventory;
class cAttributeData;
namespace OV {
class cAsset;
}

// The class record (PlayerClass) asset the creature's noun names; null without one.
OV::cAsset* CreatureClassAsset(OV::cAsset* creature);
// The snapshot (its modifiers in its own inline store) shows the class record at the level.
void MakeClassSnapshot(OV::cAsset* classAsset, int32_t level, cAttributeData& snapshot);
// The snapshot shows the creature's class at the first level; false (snapshot untouched)
// without the class record.
bool MakeCreatureSnapshot(OV::cAsset* creature, cAttributeData& snapshot);
// The attribute's name ("Strength"); false for an unnamed one.
bool GameAttributeName(uint32_t index, std::string& name);

// Appends the "stats" list: "name,value,bonus" of every named attribute whose class value or
// loot bonus is above 2^-16, joined by ";". Nothing without the creature's class, or without
// a model (null keys).
void AppendCreatureStatList(const LootInventory* inventory, const std::vector<uint64_t>* partLootKeys,
                            OV::cAsset* creature, std::string& out);
