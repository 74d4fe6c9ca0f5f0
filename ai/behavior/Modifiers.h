#pragma once
// Modifiers: abilities applied to a target creature (buffs, debuffs, damage and heals over time,
// passives), each an ability instance of kind 1 on the target with its own thread, duration and
// stack count. Server mode only.
//
// Admission: RejectModifer above 0 refuses everything; a debuff category bit (debuffDescriptors
// 0x1 or 0x2) is refused when a draw in [0, 1) falls below Surefooted; a debuff is refused by
// ImmuneToDebuffs and, from a player, by diminishing returns; the ability's CanUseModifier hook
// has the last word. Activation types then decide how it meets running ones of the same ability:
// 0 stacks, 1 replaces all, 2 replaces the source's own, 3 keeps the source's own, 4 refreshes
// through the script (else starts), 5 drops, 6 starts only when none runs, 7 restarts the first.
// Duration: the script's seconds, scaled by the owner's buff and debuff attributes, diminishing
// returns and the snapshot's DebuffDurationIncrease; at least 1 ms, 0 when the script gives 0.
// Simulation thread only.

#include <cstdint>

class cGameObject;
struct cAbilityDataContainer;
struct cAbilityInstanceData;

namespace Gameplay {

using ModifierCallback = void (*)(cAbilityInstanceData& instance, void* data);

struct cSavedModifier
{
    uint32_t mAbilityId;
    int32_t mRank;
    uint32_t mCallerAsset;
};

// The instance handle started (or, for type 4, refreshed), 0 when none.
uint32_t ApplyModifier(uint32_t abilityId, uint32_t target, uint32_t source, uint32_t snapshot, int32_t rank,
                       uint32_t callerAsset, ModifierCallback callback = nullptr, void* callbackData = nullptr);
void ApplySavedModifiers(cGameObject& object, const cSavedModifier* records, uint32_t count);
// In ms.
uint32_t ModifierDuration(const cAbilityInstanceData& instance);

// ---- the container's AI-holder queries over its modifiers ----
// A listed modifier that holds the AI and was not asked to end.
bool AnyAIHolderRunning(const cAbilityDataContainer& container);
// The highest modifierPriority (at least 0) among those, the latest started on a tie; false
// when there is none.
bool FindBestAIHolder(const cAbilityDataContainer& container, uint32_t& handle, int32_t& priority);
bool AnyFinishOnDeathRunning(const cAbilityDataContainer& container);
// {id, rank, caller asset} of every modifier whose ability has saveOnDehydrate, up to capacity;
// the rest zeroed. The count written.
uint32_t GetSavedModifiers(const cAbilityDataContainer& container, cSavedModifier* out, uint32_t capacity);
// Ends every instance in both lists that holds the AI (only marked while in a handler).
void EndAllAIHolders(const cAbilityDataContainer& container);

} // namespace Gameplay
