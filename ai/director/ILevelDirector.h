#pragma once
// The level director of a simulator, as the simulator core, the game world and the loot rules
// reach it (the director library implements it; tests use a scripted double). It keeps the
// level's spawn sets, spawn points and trigger areas, the boss and horde flags, and decides
// which orb a dying creature drops. Main thread only.

#include <cstdint>

namespace OV {
class cAsset;
struct cTarnMarker;
} // namespace OV

class ILevelDirector
{
public:
    // The orbs DecideOrbDrop names.
    enum : int32_t
    {
        kHealthOrb = 1,
        kManaOrb = 2,
        kResurrectOrb = 3,
    };

    virtual ~ILevelDirector() = default;

    // At every level start: clears the level's state, makes new pools and, when asked (server
    // work), builds the spawn sets from the level's configurations.
    virtual void StartLevel(OV::cAsset* level, bool buildSpawnSets) = 0;
    // Set by StartLevel.
    virtual bool IsActive() const = 0;
    // A level marker: a spawn point or a trigger area. False when the spawn-point pool is full
    // (and for a registered spawn point); true for a trigger area and an ignored marker.
    virtual bool RegisterMarker(const OV::cTarnMarker& marker, uint32_t owner) = 0;
    // Once the level is populated: drops the spawn points that the trigger areas enclose.
    virtual void PruneSpawnPoints() = 0;
    // 1 - (spawn points + inactive living + alive objects) / (spawn points + pool 3).
    virtual float GetKillPercent() = 0;
    virtual bool IsBossDead() const = 0;
    virtual void SetBossId(uint32_t id) = 0;
    // Which orb to drop: kHealthOrb, kManaOrb or kResurrectOrb, weighted by the party's health
    // and mana.
    virtual int32_t DecideOrbDrop() = 0;
};
