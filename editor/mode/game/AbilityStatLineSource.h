#pragma once
// The running game's side of the ability stat lines and key/value lists: abilities of the
// global game data (their primary stat kind and the ability they display as) and an ability
// token translator of the UI texts, without colour markers, in the context of the creature's
// class and its attribute snapshot (the editor's creature is not in the game world). The
// class record gives no ranks: abilities read at rank 1.

#include "editor/mode/game/AbilityStatLine.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class LootInventory;
class cAbilityTokenTranslator;
class cAttributeData;
namespace OV {
class cAsset;
struct PlayerClass;
struct ability;
} // namespace OV

class cGameAbilityStatSource final : public IAbilityStatSource
{
public:
    // The class record (may be null) gives the scaling attribute of abilities without their
    // own; the snapshot (the caller's, may be null) the attributes the values scale by.
    cGameAbilityStatSource(const OV::PlayerClass* creatureClass, cAttributeData* snapshot);
    ~cGameAbilityStatSource();
    cGameAbilityStatSource(const cGameAbilityStatSource&) = delete;
    cGameAbilityStatSource& operator=(const cGameAbilityStatSource&) = delete;

    const cAbilityDisplay* FindAbility(uint32_t abilityId) override;
    void SetTranslatorContext(const cAbilityDisplay& ability) override;
    bool TranslateToken(const std::u16string& token, std::u16string& out) override;
    bool RecordDescriptionTokens(const cAbilityDisplay& ability, RecordedTokens& tokens) override;

private:
    const OV::PlayerClass* mpClass;
    cAttributeData* mpSnapshot;
    cAbilityTokenTranslator* mpTranslator; // one reference, null when it could not be made
    std::map<uint32_t, cAbilityDisplay> mAbilities;
};

// The five ability ids of the creature's class, in slot order (basic, passive, the three
// specials); false without the creature asset, its noun record or its class record.
bool ReadCreatureClassAbilities(OV::cAsset* creature, uint32_t (&abilityIds)[kClassAbilitySlots]);

// The "stats_ability_keyvalues" text of the creature into out, its values scaled by the
// attributes of its class with the bonuses of the model's loot parts (their loot keys in part
// order); left as it is without a model (null keys) or without the creature's class.
void AppendCreatureAbilityKeyValues(const LootInventory* inventory, const std::vector<uint64_t>* partLootKeys,
                                    OV::cAsset* creature, std::string& out);
