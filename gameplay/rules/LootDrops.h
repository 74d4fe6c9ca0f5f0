#pragma once
// What falls out of a dying enemy, boss or interactable: orbs, crystals, DNA and loot items,
// decided by the object's class data and a mask of drop flags, spawned at a walkable spot and
// tossed outward on short lobs. Scripts start drops through DropStuffForObject; an object with
// combat data keeps its drop pending until the server carries it out (CarryOutPendingDrop).
// Server-mode work of the current simulator; main thread only.

#include <cstdint>
#include <vector>

class cGameObject;
namespace OV {
struct LootPreferences;
struct cOVVector3;
} // namespace OV

namespace Gameplay {

// The drop flags (the dropType vocabulary).
enum : uint32_t
{
    kDropNone = 1,
    kDropOrbs = 2,
    kDropCrystals = 4,
    kDropLoot = 8,
    kDropDNA = 16,
};

// Nothing when the object may not drop loot; with combat data the drop is recorded as pending
// (killer, flags, due time = now + delay, force); otherwise it drops at once.
void DropStuffForObject(cGameObject& object, cGameObject* killer, uint32_t flags, uint32_t delayMs, bool force);
// Runs the object's pending drop once the simulator's time has reached its due time, and
// clears it; true when it ran.
bool CarryOutPendingDrop(cGameObject& object);
// The drop itself: value and kind from the class data (forced: value 1000, kind 0), then orbs,
// crystals, DNA and items as the flags ask.
void DropStuff(cGameObject& object, uint32_t killerHandle, uint32_t flags, bool force);
// The uncommon, rare and epic percentages of an item dropped at the level: the entries of the
// rarity rows at its major level (the last entry for a major level past the rows); uncommon is
// 100 when forced.
struct cDropRarities
{
    int32_t mUncommon;
    int32_t mRare;
    int32_t mEpic;
};
cDropRarities GetDropRarities(const OV::LootPreferences& preferences, int32_t level, bool forceUncommon);
// Rolls an item for the level and spawns its container at the position (a failed roll gives a
// white container with an empty item); null below the minimum item level, without the loot
// preferences or when no container could be made.
cGameObject* DropLootItem(int32_t level, const OV::cOVVector3& position, bool forceUncommon, bool bonus);
// DropLootItem, then the container is lobbed to the landing point.
cGameObject* DropAndTossLootItem(bool bonus, bool forceUncommon, int32_t level, const OV::cOVVector3& position,
                                 const OV::cOVVector3& landing, float apexHeight, float flightTime);
// A DNA pickup at the position carrying base^(10 major + minor) / chance x value x factor x a
// random factor x (1 + bonus), rounded, at least 1; null below the minimum DNA level, when the
// chance roll fails or no pickup with loot data could be made.
cGameObject* DropDNA(int32_t level, int32_t value, int32_t players, float bonus, const OV::cOVVector3& position);
// count landing points spread around the object, each the walkable point nearest to a point at
// max(footprint / 2, 2) x (1 + random) in a direction that turns by about pi / count each time.
void ScatterDropPositions(std::vector<OV::cOVVector3>& list, const cGameObject& object, uint32_t count);

} // namespace Gameplay
