#pragma once
// Ability use from the hot keys, the action bar and the reticle. UseAbilityAt decides from the
// ability's targeting kind and team rule whether an ability is cast on the object given, at the
// point, or not at all, drops targets the creature cannot reach, and sends the use. The reticle
// slot (in the input block) is the ability the action bar selected; each frame the UI's reticle
// script is restarted when that slot changed.
//
// Targeting kinds: 0 and 2 on the target; 1 at the point without a target, else on a target
// the team rule allows; 3 on the target, aimed at the creature itself; 4 and 6 at the point, or
// on a target of the one asset type that takes abilities, 6 falling back to the player's own
// creature; 5 on the walkable ground nearest the point. Team rules: 0 enemies only, 1 friends
// only, 2 anything, 3 the player's own creature.

#include "client/ILevelClient.h"

#include <cstdint>

inline constexpr int32_t kTeamRuleEnemies = 0;
inline constexpr int32_t kTeamRuleFriends = 1;
inline constexpr int32_t kTeamRuleAny = 2;
inline constexpr int32_t kTeamRuleSelf = 3;
inline constexpr uint32_t kAbilityFlagMelee = 1;

void UseAbilityAt(int32_t slot, uint32_t target, const cPoint3& point, const cPoint3& aimPoint, bool clamp);
// From the action bar: a self ability is used at once, any other becomes the reticle slot;
// -1 clears the selection.
void SelectAbility(int32_t slot);
// The point, pulled towards the local creature to within the ability's range.
cPoint3 ClampToAbilityRange(int32_t slot, const cPoint3& point);
// Whether the local player's ability in the slot may target friends (team rule 1 or 2).
bool SlotMayTargetFriends(int32_t slot);
// The hot keys of one frame.
void UpdateAbilityKeys(uint32_t hovered, const cPoint3& ground, const cPoint3& aim);
// Restarts the reticle script when the reticle slot changed.
void UpdateReticle();
