#pragma once
// cAbilityDataContainer: a creature's ability state where the match is simulated (server mode
// only): the handles of the ability instances it started and of the modifiers running on it, each
// ability's cooldown and the global cooldown, which instances hold its AI, and the
// diminishing-returns windows of its debuffs.
//
// Cooldown of an ability at rank r: c = cooldown[r - 1] s, v = c x variance[r - 1] x a random
// value in [0, 1), then c + v or c - v by a second draw, in ms rounded; with a snapshot, times
// 1 - AttackSpeedScale for a basic attack, else 1 - CooldownScale (truncated); for a no-cost
// player the ability's time to release (animation 0) takes the place of c +/- v. Remaining
// cooldown: the ability's own, or the larger of it and the global cooldown (500 ms) unless the
// ability is a basic attack or ignores the global cooldown.
// Diminishing returns: a player's debuffs of category 0 or 1 on a creature open a window (15 s
// by default): the second application lasts x 0.5, the third x 0.25, a fourth is refused with an
// immune combat event; the window ends 15 s after the last recorded one.
// Simulation thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

class cGameObject;
struct cAttributeSnapshot;
namespace OV {
struct ability;
}
namespace Gameplay {
class cObjectManager;
}

inline constexpr uint32_t kAbilityDataContainerTypeId = 0x850A1302u;
inline constexpr uint32_t kAbilityDataContainerCapacity = 512;
inline constexpr uint64_t kGlobalCooldownMs = 500;

struct cDiminishingWindow
{
    uint64_t mEnd = 0; // ms
    uint32_t mInstances[3] = {};
};

struct cAbilityDataContainer
{
    uint32_t mHandle = 0; // the pool's
    uint32_t mOwner = 0;
    std::vector<uint32_t> mAbilities; // instances it started
    std::vector<uint32_t> mModifiers; // modifier instances on it
    std::unordered_map<uint32_t, uint64_t> mCooldowns; // ability id -> ready time (ms)
    uint64_t mGlobalCooldownEnd = 0;
    uint32_t mAIAbilityHolder = 0;
    // The holder's instance once a script thread of it took control of the creature's movement.
    uint32_t mAIActingController = 0;
    uint32_t mAIModifierHolder = 0;
    cDiminishingWindow mWindows[2];
    int32_t mAnimationIndex = 0; // the next ability animation to play

    // The object's container, made from the current simulator's pool; null when the pool is full
    // or absent (a client has none).
    static cAbilityDataContainer* GetOrCreate(cGameObject& object);
    static cAbilityDataContainer* Of(const cGameObject& object);
    static void Destroy(cGameObject& object);

    // ---- what runs on it (handles that no longer resolve are skipped) ----
    // A listed modifier of the ability.
    bool RunsAbility(uint32_t abilityId) const;
    // A listed modifier whose ability's descriptors (debuffDescriptors) share a bit with mask.
    bool HasModifierWithDescriptor(uint32_t mask) const;
    bool HasModifierWithDebuffDescriptor(uint32_t mask) const;
    // Those modifiers' handles in list order, at most capacity (0 for capacity <= 0); the count.
    int32_t GetModifiersWithDescriptor(uint32_t mask, uint32_t* out, int32_t capacity) const;
    int32_t GetModifiersWithDebuffDescriptor(uint32_t mask, uint32_t* out, int32_t capacity) const;
    // Appends the listed ability instances (modifiers) of the ability; true when any was.
    bool GetAbilityInstancesOf(uint32_t abilityId, std::vector<uint32_t>& out) const;
    bool GetModifierInstancesOf(uint32_t abilityId, std::vector<uint32_t>& out) const;

    // The cooldown of the ability at the rank, in ms.
    uint32_t CooldownLength(const OV::ability& ability, const cAttributeSnapshot* snapshot, int32_t rank) const;
    // Ready time = now + cooldown - elapsed.
    void StartCooldown(const OV::ability& ability, const cAttributeSnapshot* snapshot, int32_t rank,
                       uint64_t elapsedMs);
    // The same for an ability id; false when it names no ability.
    bool StartCooldownById(uint32_t abilityId, const cAttributeSnapshot* snapshot, int32_t rank);
    // In ms; reading an ability without an entry makes an entry of 0.
    uint64_t RemainingCooldown(uint32_t abilityId);
    // Only for an ability with an entry: moves it by ms (negative shortens) and tells the player.
    void AddCooldownTime(uint32_t abilityId, int64_t ms);
    // Only for an ability with an entry: ready now.
    void ClearCooldown(uint32_t abilityId);
    // Only for an ability with an entry whose remaining cooldown exceeds the global one: the
    // remainder times scale.
    void ScaleCooldown(uint32_t abilityId, float scale);
    void StartGlobalCooldown();
    void ExtendGlobalCooldown(uint64_t timeMs);
    void ClearGlobalCooldown() { mGlobalCooldownEnd = 0; }
};

// Records a debuff instance in the target's window of the ability's category; nothing for a
// creature's debuffs, other abilities or a target without a container.
void RegisterDebuff(const cGameObject* source, const cGameObject& target, const OV::ability& ability,
                    uint32_t instance);
// The duration factor of the instance in its window: 1, then the two tuning factors, then 0.
float DebuffDurationMultiplier(const cGameObject& target, const OV::ability& ability, uint32_t instance);
// Inside the window of a target already running the ability: activation type 4 is admitted and
// type 6 refused; else false (with an immune combat event) when the window already holds three
// applications.
bool IsDebuffAdmitted(const OV::ability& ability, uint32_t abilityId, const cGameObject& target);

// The manager's container steps: made at creation (server mode), released at destruction.
void InstallAbilityContainerSteps(Gameplay::cObjectManager& manager);
