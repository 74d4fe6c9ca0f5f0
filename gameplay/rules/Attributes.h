#pragma once
// The attribute rules of a creature's cAttributeData: 112 float attributes, computed on the
// server side from the creature's class data (its ClassAttributes record), the global tuning
// records, its level and its attribute modifiers, and cached; a client-mode component holds
// the values as they arrive from the server and never recomputes.
//
// Computing attribute k (server): a player-controlled or owner-less record takes its class base
// value, the derived terms (health from strength, mana from mind, defenses and critical rating
// from dexterity and mind), its bonus value, the class maximum times its level scale as a cap,
// the level-synchronisation ratios and then its modifiers; a record that mirrors a parent (a
// pet) scales its base by the parent's; any other creature takes its base value with the
// player-count and difficulty health factors, its bonus and its modifiers. Finally
// DamageReduction and PhysicalDamageReduction are at most 1, PhysicalDamageIncrease and the
// two behind-damage increases at least 0.
//
// Modifiers per attribute: v + sum of kind 1, times 1 + sum of kind 2, plus the largest
// positive kind 4, times 1 + the largest positive kind 5, then at most the smallest kind 3.
// Simulation thread only.

#include <cstdint>

class cAttributeData;
class cGameObject;

namespace OV {
class cAsset;
struct ClassAttributes;
} // namespace OV

namespace Gameplay {

inline constexpr uint8_t kNoPrimaryAttribute = 255;

// Modifier kinds.
enum : uint8_t
{
    kModifierFree = 0,
    kModifierAdd = 1,
    kModifierPercent = 2,
    kModifierCap = 3,
    kModifierFlat = 4,
    kModifierPercentBest = 5,
};

// Gives the owner an attribute record from the current simulation's pool: client mode holds
// 100 for MaxHealth and MaxMana and 0 elsewhere; server mode resets and computes every value.
// False when the owner has one already or the pool is full.
bool CreateAttributeData(cGameObject& owner);
// Frees the record (and its modifier block) and clears the owner's slot.
void DestroyAttributeData(cGameObject& owner);

// The rules' reading of attribute k: the cached value in client mode; on the server a class
// data change recomputes everything first, and a mirroring record computes k live. 0 past
// the slots.
float GetAttributeValue(cAttributeData& data, uint32_t k);
// Attribute k computed from scratch (not stored); 0 past the slots.
float ComputeAttributeValue(cAttributeData& data, uint32_t k);
// Computes all 112 values into the cache and takes the class data's change count (nothing in
// client mode).
void RecomputeAllAttributes(cAttributeData& data);
// v through the modifier entries of attribute k (unchanged without any entries).
float ApplyAttributeModifiers(const cAttributeData& data, uint32_t k, float v);

// Stores a modifier in the first free slot, else at the end; recomputes; the slot used, or -1
// when the modifier block cannot grow.
int32_t AddAttributeModifier(cAttributeData& data, uint32_t attribute, uint8_t kind, float value);
// The last slot shrinks the array, another is freed for the next add; recomputes in any case.
void RemoveAttributeModifier(cAttributeData& data, uint32_t slot);
// Mirrors the base values of the object of handle (0: none); copies its primary attribute and
// recomputes; nothing for the current handle.
void SetMirrorParent(cAttributeData& data, uint32_t handle);
void SetAttributeDelegate(cAttributeData& data, uint32_t handle);

// Readies a free-standing record (no owner) to show a class at a level: the class record's
// ClassAttributes, the level scale of the index, every value computed. Nothing with an owner.
void InitAttributesFromClass(cAttributeData& data, OV::cAsset* classRecord, int32_t levelIndex);
// The class maximum of k times the level scale; 0 for an attribute without one.
float GetLevelScaledMaximum(cAttributeData& data, uint32_t k);
// The class base value of k, scaled along the mirror chain for the mirrored attributes (a chain
// that comes back to a record already on it ends there).
float GetBaseAttributeValue(cAttributeData& data, uint32_t k);

// The class maximum field of attribute k; 0 for attributes without one or no record.
float MaxAttributeValue(const OV::ClassAttributes* attributes, uint32_t k);

// Entry min(count - 1, level - 1) of a level-indexed list of the difficulty tuning; 1 for an
// empty list and for an index before the list (a count or level of 0).
float DifficultyListFactor(const float* list, uint32_t count, int32_t level);

} // namespace Gameplay
