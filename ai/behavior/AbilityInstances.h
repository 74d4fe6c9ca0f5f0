#pragma once
// Using abilities where the match is simulated (server mode only): the admission check with its
// result codes, the range test, the request that either starts an instance at once or hands it
// to the caster's behaviour tree, and the ability instances themselves.
//
// An instance (kind 0: an ability its owner used; kind 1: a modifier running on its owner) lives
// in the simulator's pool of 2048, reached by handle. It runs the ability's key-2 function on a
// script thread of its own, gets handler 1 once started and handler 3 when it ends. While one of
// its handlers runs it cannot be destroyed: an end request then only marks it, and a later end
// request made outside a handler destroys it.
//
// Check use, first failing test decides: no ability -9984 (also for a caster that does not
// resolve); rank outside 1..8 -9994; a player's slot not usable -9988, a deck swap to a dead deck
// creature -9990; a basic attack on a missing, combat-less or dead target -9989; silenced and
// not a basic attack -9993; cooldown left: 2 up to 1000 ms, else -9999; mana short -9997; out
// of range 3 (pursue) or -9996; script says no hit 4; an AI-holding instance of the ability
// already runs -9995; else 1.
// Simulation thread only.

#include "lua/LuaThread.h"

#include <cstdint>

class cGameObject;
namespace OV {
struct ability;
}

inline constexpr uint32_t kAbilityInstanceTypeId = 0x3C41D3D8u;
inline constexpr uint32_t kAbilityInstanceCapacity = 2048;
inline constexpr uint32_t kAppliedModifierSlots = 16;
inline constexpr uint32_t kInstanceScriptSlots = 8;

// Result codes of the admission check.
enum : int32_t
{
    kAbilityUsable = 1,
    kAbilityCoolingShortly = 2,
    kAbilityPursue = 3,
    kAbilityCannotHit = 4,
    kAbilityUnknown = -9984,
    kAbilitySlotLocked = -9988,
    kAbilityTargetDead = -9989,
    kAbilityDeckCreatureDead = -9990,
    kAbilitySilenced = -9993,
    kAbilityBadRank = -9994,
    kAbilityAIBusy = -9995,
    kAbilityOutOfRange = -9996,
    kAbilityNoMana = -9997,
    kAbilityCoolingDown = -9999,
};

enum : uint32_t
{
    kInstanceAbility = 0,
    kInstanceModifier = 1,
};

struct cAppliedModifier
{
    int32_t mSlot;
    uint32_t mObject; // 0: free
};

struct cAbilityInstanceData
{
    uint32_t mHandle; // the pool's
    uint32_t mKind;
    const OV::ability* mAbility;
    uint32_t mOwner; // caster (kind 0) or the object the modifier acts on (kind 1)
    uint32_t mOther; // target (kind 0) or the source that applied it (kind 1)
    float mPoint[3];
    uint8_t mCallerOption;
    uint8_t mHoldsAI;
    int32_t mRank;
    uint32_t mSnapshot; // 0: none; owned by the instance
    cAppliedModifier mApplied[kAppliedModifierSlots];
    uint8_t mPlayerSlot;
    uint64_t mStartTime; // ms
    int32_t mStackCount;
    uint64_t mStartFrame;
    uint32_t mCallerAsset;
    int32_t mAnimationIndex;
    uint32_t mDurationMs;
    uint8_t mInHandler;
    uint8_t mEndRequested;
    uint32_t mThread; // 0: none
    uint32_t mScriptSlots[kInstanceScriptSlots];
    cLuaThreadData mThreadData;
    uint32_t mBrainRequest[3];

    // Null for 0, a handle that is not live, or without a pool (a client).
    static cAbilityInstanceData* Find(uint32_t handle);
    // A zeroed record with rank 1, stack count 1, animation -1; null when the pool is full.
    static cAbilityInstanceData* Create();

    // The first pair whose object is 0, or -1.
    int32_t FindFreeAppliedModifierSlot() const;
    void ClearAppliedModifierSlot(uint32_t object, int32_t slot);
};

namespace Gameplay {

// Out-parameter targetInRange says whether the target object (not the point) was reached.
bool IsAbilityInRange(const OV::ability& ability, const cGameObject& caster, uint32_t target, const float point[3],
                      int32_t rank, bool& targetInRange);
int32_t CheckAbilityUse(uint32_t abilityId, uint32_t caster, uint32_t target, const float point[3], int32_t rank,
                        bool& targetInRange);
// The script's request: the check's result when it is not 1; else starts the instance at once,
// or, for an ability that requires the agent, tells the caster (events 4 and 256) and posts an
// ability-request stimulus to its behaviour tree.
int32_t RequestAbility(uint32_t abilityId, uint32_t caster, uint32_t target, const float point[3], int32_t rank,
                       uint8_t playerSlot);
// Starts an instance without checking; its handle, or 0 without caster, ability or free record.
uint32_t UseAbility(uint32_t abilityId, uint32_t caster, uint32_t target, const float point[3], int32_t rank,
                    uint8_t playerSlot, uint8_t callerOption);
// For basic attacks and abilities with a sequence type: index is the caster's current one, next
// its new one (type 0 cycles below the count, type 1 draws below it; a count of 0 keeps 0);
// else both -1.
void ChooseAbilityAnimation(cGameObject& caster, const OV::ability& ability, int32_t& index, int32_t& next);

// Starts the ability's key-2 function on a new script thread (control mode 1 for an ability, 2
// for a modifier); false without a script system or a free thread.
bool StartInstanceThread(cAbilityInstanceData& instance);
// Handler 1 inside the in-handler marking, when the ability has one.
void RunInstanceStartHandler(cAbilityInstanceData& instance);
// Handler 4 with the event; false only when the handler answered false.
bool CallInstanceEventHandler(cAbilityInstanceData& instance, uint32_t eventHandle);
// Destroys it now, or only marks it while one of its handlers runs.
void EndAbilityInstance(uint32_t handle);
void DestroyAbilityInstance(cAbilityInstanceData& instance);

// Fills the ability events' instance hooks with these rules.
void InstallAbilityInstanceAccess();

// What a player-controlled caster's player is told when one of its abilities starts (times in
// simulator ms; release = start + the time to release, for a basic attack with a snapshot
// scaled by 1 - AttackSpeedScale and rounded; cooldown end = start + the remaining cooldown,
// or start for cooldownType 2) and when any of its instances ends (modifiers included).
struct cAbilityStartedNotice
{
    uint8_t mPlayerIndex;
    uint8_t mPlayerSlot;
    uint32_t mAbilityId;
    uint64_t mStart;
    uint64_t mRelease;
    uint64_t mCooldownEnd;
    uint64_t mGlobalCooldownEnd;
    int32_t mAnimation;
    int32_t mNextAnimation;
};
class IAbilityNotices
{
public:
    virtual void AbilityStarted(const cAbilityStartedNotice& notice) = 0;
    virtual void AbilityEnded(uint8_t playerIndex, uint8_t playerSlot, uint32_t abilityId) = 0;

protected:
    ~IAbilityNotices() = default;
};
// The players' notice sender (borrowed; null: no notices). Its wire form belongs to game
// networking; until that exists nothing is sent.
void SetAbilityNotices(IAbilityNotices* notices);

} // namespace Gameplay
