#pragma once
// The animation-state choices a creature's animation record makes: aggro, passive idle,
// pre-aggro idle, random ability and death. A state is present when the instance word of its
// resolved key is not 0; the result 0 means no state.

#include <cstdint>

namespace OV {

struct CharacterAnimation;

// Built-in states used when the record names none.
inline constexpr uint32_t kDefaultAggroAnimState = 0x5990655Du;
inline constexpr float kDefaultAggroAnimDuration = 3.0f;
inline constexpr uint32_t kDefaultDeathAnimState = 0xF302994Eu;

// Damage flags of a creature's last hit that choose its death state.
inline constexpr uint32_t kDeathFlagCritical = 0x1;
inline constexpr uint32_t kDeathFlagMelee = 0x2;
inline constexpr uint32_t kDeathFlagCyber = 0x8;
inline constexpr uint32_t kDeathFlagBio = 0x20;
inline constexpr uint32_t kDeathFlagPlasma = 0x40;
inline constexpr uint32_t kDeathFlagNecro = 0x80;
inline constexpr uint32_t kDeathFlagKnockback = 0x400;

struct cAnimationChoice
{
    uint32_t mState = 0;
    float mDuration = 0.0f;
};

// The aggro state: the first-time state when present and firstTime, else the subsequent one
// when present, else the built-in state for 3 seconds.
cAnimationChoice AggroAnimationState(const CharacterAnimation* animation, bool firstTime);

// The enter-passive-idle state and its duration; none (duration 0) when absent.
cAnimationChoice EnterPassiveIdleAnimationState(const CharacterAnimation* animation);

// The pre-aggro idle state, or 0.
uint32_t PreAggroIdleAnimationState(const CharacterAnimation* animation);

// The random ability state n (1 to 3), or 0.
uint32_t RandomAbilityAnimationState(const CharacterAnimation* animation, int32_t n);

// The death state for the damage flags of the last hit.
uint32_t DeathAnimationState(const CharacterAnimation* animation, uint32_t damageFlags);

} // namespace OV
