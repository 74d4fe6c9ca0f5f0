#pragma once
// cAIDirector: the level director of one simulator. At level start it takes new pools for
// the level's spawn points (1,024), horde waves (8), kills (256), trigger areas (8) and a sphere
// tree over the spawn points, and, on a server, builds the spawn sets. It keeps the boss and
// horde flags scripts read (replicated to clients), counts captains and kills, and decides which
// orb a dying creature drops from the party's health and mana. Main thread only; the
// simulator it serves is the thread's current one.

#include "ai/director/ILevelDirector.h"
#include "ai/director/SpawnSets.h"
#include "ai/director/WavePicker.h"
#include "data/descriptors/tables/DirectorRecords.h"

#include <cstdint>
#include <memory>

class cGameObject;
class cTriggerVolume;

namespace OV {
struct TriggerVolumeDef;
} // namespace OV

namespace Director {

// The kind of a level marker by its noun's type: 1 spawn point, 2, 3, 5 .. 9 as the level's
// markers name them; 0 for every other marker (and none). The plain spawn-point noun type is
// not among them: the game world offers those markers, and the director leaves them alone.
int32_t GetMarkerKind(const OV::cTarnMarker& marker);

// One survivor horde started by a trigger: its settings are copied from the gameplay tuning
// when the horde starts.
struct cHordeWave
{
    uint32_t mTriggerId = 0;
    bool mFlags[3] = {false, false, false};
    // Gameplay tuning values 160, 161 and 162, then 163, a clock starting at 0, 165 and 166.
    int32_t mSettings[3] = {0, 0, 0};
    float mRate = 0.0f;
    float mElapsed = 0.0f;
    float mFactors[2] = {0.0f, 0.0f};
    uint32_t mTriggerWord = 0;   // the first word of the trigger's volume definition (0 without one)
};

// What the director keeps of a registered spawn point.
struct cSpawnPointInfo
{
    int32_t mKind = 0;
    uint32_t mOwner = 0;
    // The first word of the marker's spawn-point definition (its section), 0 without one.
    int32_t mValue = 0;
};

class cAIDirector final : public ILevelDirector
{
public:
    static constexpr uint32_t kSpawnPointCapacity = 1024;
    static constexpr uint32_t kHordeWaveCapacity = 8;
    static constexpr uint32_t kKillCapacity = 256;
    static constexpr uint32_t kTriggerAreaCapacity = 8;
    static constexpr uint32_t kSphereTreeNodes = 2048;

    cAIDirector();
    ~cAIDirector() override;

    void StartLevel(OV::cAsset* level, bool buildSpawnSets) override;
    bool RegisterMarker(const OV::cTarnMarker& marker, uint32_t owner) override;
    void PruneSpawnPoints() override;
    // 0 (not a number divided out) while nothing is registered.
    float GetKillPercent() override;
    bool IsBossDead() const override { return mState.mbBossComplete; }
    void SetBossId(uint32_t id) override { mState.mBossId = id; }
    int32_t DecideOrbDrop() override;

    // "DirectorTrigger_SpawnSurvivorHorde": a player entering a trigger whose id has no horde
    // wave yet starts one and sets the boss-horde flag; false otherwise.
    // The volume definition gives the record's trigger word (may be null).
    bool SpawnSurvivorHorde(uint32_t triggerId, const cGameObject* object,
                            const OV::TriggerVolumeDef* definition = nullptr);
    // The horde started by a trigger, or null.
    const cHordeWave* FindHordeWave(uint32_t triggerId) const;
    // Makes the named trigger callback reach the current simulator's director.
    static void InstallTriggerHandlers();

    // Sets a pending resurrect from now (the kill count now is its base).
    void StampResurrect();
    void CountKill() { ++mKillCount; }
    void CountCaptain() { ++mCaptainsSpawned; }

    bool IsActive() const override { return mActive; }
    OV::cAsset* GetLevel() const { return mLevel; }
    uint64_t GetLevelStartFrame() const { return mLevelStartFrame; }
    // The replicated fields (mbBossSpawned, mbBossHorde, mbBossComplete, mbHordeSpawned,
    // mBossId, mActiveHordeWaves).
    OV::cAIDirector& State() { return mState; }
    const cSpawnSets& SpawnSets() const { return mSets; }
    cSpawnSets& SpawnSets() { return mSets; }
    int32_t GetCaptainsSpawned() const { return mCaptainsSpawned; }
    uint32_t GetResurrectOrbsDropped() const { return uint32_t(mResurrectDropped); }
    uint32_t CountSpawnPoints() const;
    // The spawn point registered index-th in this level (false when that slot is free).
    bool GetSpawnPoint(uint32_t index, cSpawnPointInfo& info) const;
    uint32_t CountTriggerAreas() const;
    uint32_t CountHordeWaves() const;
    // The rows, level, difficulty, captains and players a wave pick reads.
    cWaveContext WaveContext() const;

    // The party's average health and mana fractions over every player's deck creatures (0 when
    // no creature counts).
    void GetPartyAverages(float& health, float& mana) const;
    // (1 - average) x missing-fraction factor + base weight, for health and for mana.
    void GetOrbWeights(float& health, float& mana) const;

private:
    struct cPools;

    bool ResurrectDue();

    bool mActive = false;
    OV::cAsset* mLevel = nullptr;
    OV::cAIDirector mState{};
    cSpawnSets mSets;
    uint64_t mLevelStartFrame = 0;
    int32_t mCaptainsSpawned = 0;
    int32_t mKillCount = 0;
    uint64_t mResurrectStamp = 0;
    uint64_t mResurrectKills = 0;
    uint64_t mResurrectDropped = 0;
    std::unique_ptr<cPools> mPools;
};

} // namespace Director
