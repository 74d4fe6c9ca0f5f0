#pragma once
// cLocalAbilityState: the player's own ability uses as the client predicts them. A use that
// passes the checks turns and stops the creature as the ability asks, starts its warmup
// animation at once and stays pending until the game server answers (or 3000 ms pass); the
// server's answers and cooldown updates correct the record. It also keeps the cooldown of
// every ability the player used and the global cooldown (500 ms), which the user interface
// and the ability-use check read. All times are client simulation ms. Main thread only.

#include <cstdint>
#include <unordered_map>

namespace OV {
struct ability;
}
class IActionWorld;

struct CooldownEntry
{
    int64_t start = 0;
    int64_t end = 0;
    bool active = false;
};

// An answer of the game server to a use of the local player.
struct cAbilityServerEvent
{
    uint32_t mKind = 0; // 1 started, 2 ended, 4 channel ended, 8 rejected (out of range), 16
    uint8_t mSequence = 0;
    uint32_t mAbilityId = 0;
    int64_t mTimes[4] = {}; // server times t1..t4
    int32_t mCombatTarget = 0;
};

class cLocalAbilityState
{
public:
    static constexpr int64_t kPendingTimeoutMs = 3000;
    static constexpr int64_t kGlobalCooldownMs = 500;
    static constexpr uint8_t kSequenceWindow = 50;

    // The state of the current game client (null without one).
    static cLocalAbilityState* GetCurrent();
    static void SetCurrent(cLocalAbilityState* state);

    // True when a use with sequence s is newer than lastSeq (a wrap-around window of 50).
    static bool IsNewer(uint8_t lastSeq, uint8_t s);

    // The player's use of an ability; true when it was started or queued.
    bool TryUse(const OV::ability& ability, uint32_t caster, uint32_t target, const float point[3], int32_t slot,
                uint32_t combatTarget, uint8_t seq);
    const OV::ability* GetPending();
    const OV::ability* GetCasting();
    // 0 a modifier blocks actions, 1 a use is pending, 2 a cast lasts, 4 free.
    int32_t GetActionCode(uint32_t object);
    void OnServerEvent(const cAbilityServerEvent& event);
    void OnCooldownUpdate(uint32_t abilityId, int64_t d, int64_t s, int64_t g);
    int64_t GetCooldownRemaining(uint32_t abilityId);
    int64_t GetCooldownTotal(uint32_t abilityId);
    void RetryQueued();
    void Reset();
    void KeepCreatureCooldowns();
    // Drops the target part of the last use (an object action).
    void ResetTarget();

    // The remaining wind-up (a pending use counts as 100,000 ms) or channel at now; 0 when
    // neither runs. forbidsMoving tells whether the running ability stops the creature.
    int64_t BusyRemaining(bool& forbidsMoving);

    uint8_t GetLastSeq() const { return mLastSeq; }
    uint32_t GetWarmupState() const { return mWarmupState; }
    const OV::ability* GetQueued() const { return mQueued; }
    uint8_t GetPendingSeq() const { return mPendingSeq; }
    int64_t GetGlobalEnd() const { return mGlobalEnd; }
    bool HasCooldownEntry(uint32_t abilityId) const { return mCooldowns.count(abilityId) != 0; }

private:
    void StopLocalWarmup();
    void ClearPending();

    uint8_t mLastSeq = 0;
    const OV::ability* mPending = nullptr;
    uint8_t mPendingSeq = 0;
    int64_t mPendingDeadline = 0;
    const OV::ability* mCasting = nullptr;
    int32_t mCastingSeq = 0;
    int64_t mCastStart = 0;
    int64_t mCastEnd = 0;
    uint32_t mWarmupState = 0;
    const OV::ability* mQueued = nullptr;
    uint8_t mQueuedSeq = 0;
    uint32_t mTarget = 0;
    float mPoint[3] = {};
    int32_t mSlot = 0;
    float mRange = 0.0f;
    std::unordered_map<uint32_t, CooldownEntry> mCooldowns;
    int64_t mGlobalEnd = 0;
    bool mGlobalActive = false;
};
