// The animation-state choices of a creature's animation record.

#include "data/descriptors/CharacterAnimationRules.h"

#include "data/descriptors/tables/CharacterRecords.h"

namespace OV {

namespace {

// Only the instance word decides presence: a key whose other words are set but whose instance is 0
// counts as absent.
uint32_t State(const Zo::ResourceKey& key) { return key.mInstance; }

} // namespace

cAnimationChoice AggroAnimationState(const CharacterAnimation* animation, bool firstTime)
{
    // State and duration are taken from the same pair of fields. A first aggro without a state of
    // its own falls through to the subsequent pair.
    if (animation && firstTime && State(animation->mAggroAnimStateKey))
        return {State(animation->mAggroAnimStateKey), animation->mAggroAnimDuration};
    if (animation && State(animation->mSubsequentAggroAnimStateKey))
        return {State(animation->mSubsequentAggroAnimStateKey), animation->mSubsequentAggroAnimDuration};
    return {kDefaultAggroAnimState, kDefaultAggroAnimDuration};
}

cAnimationChoice EnterPassiveIdleAnimationState(const CharacterAnimation* animation)
{
    if (!animation || !State(animation->mEnterPassiveIdleAnimStateKey))
        return {};
    return {State(animation->mEnterPassiveIdleAnimStateKey), animation->mEnterPassiveIdleAnimDuration};
}

uint32_t PreAggroIdleAnimationState(const CharacterAnimation* animation)
{
    return animation ? State(animation->mPreAggroIdleAnimStateKey) : 0;
}

uint32_t RandomAbilityAnimationState(const CharacterAnimation* animation, int32_t n)
{
    if (!animation)
        return 0;
    switch (n) {
    case 1: return State(animation->mRandomAbility1AnimStateKey);
    case 2: return State(animation->mRandomAbility2AnimStateKey);
    case 3: return State(animation->mRandomAbility3AnimStateKey);
    default: return 0;
    }
}

// Falls back step by step until a state is present. Flags 0x403 (critical, melee, knockback) try
// the melee knockback state, then the melee critical state, then mDeathAnimStateKey, then the
// built-in one, so the result is never 0.
uint32_t DeathAnimationState(const CharacterAnimation* animation, uint32_t damageFlags)
{
    if (!animation)
        return kDefaultDeathAnimState;
    uint32_t chosen;
    // Without the critical flag the science and knockback flags have no effect: 0x408 still takes
    // the plain melee death state.
    if (!(damageFlags & kDeathFlagCritical)) {
        chosen = State(animation->mMeleeDeathAnimStateKey);
    } else {
        // The first science flag that is set chooses the critical and knockback pair.
        const Zo::ResourceKey* pair[2];
        // The order of the tests is the priority and does not follow the bit values: 0x61 has both
        // bio and plasma set and takes the plasma pair. A critical hit with none of the five flags
        // takes the spacetime pair.
        if (damageFlags & kDeathFlagMelee)
            pair[0] = &animation->mMeleeCritDeathAnimStateKey, pair[1] = &animation->mMeleeCritKnockbackDeathAnimStateKey;
        else if (damageFlags & kDeathFlagCyber)
            pair[0] = &animation->mCyberCritDeathAnimStateKey, pair[1] = &animation->mCyberCritKnockbackDeathAnimStateKey;
        else if (damageFlags & kDeathFlagPlasma)
            pair[0] = &animation->mPlasmaCritDeathAnimStateKey, pair[1] = &animation->mPlasmaCritKnockbackDeathAnimStateKey;
        else if (damageFlags & kDeathFlagBio)
            pair[0] = &animation->mBioCritDeathAnimStateKey, pair[1] = &animation->mBioCritKnockbackDeathAnimStateKey;
        else if (damageFlags & kDeathFlagNecro)
            pair[0] = &animation->mNecroCritDeathAnimStateKey, pair[1] = &animation->mNecroCritKnockbackDeathAnimStateKey;
        else
            pair[0] = &animation->mSpacetimeCritDeathAnimStateKey,
            pair[1] = &animation->mSpacetimeCritKnockbackDeathAnimStateKey;
        // A missing knockback state falls back to the critical state of the same pair, not
        // straight to the general death state.
        chosen = (damageFlags & kDeathFlagKnockback) && State(*pair[1]) ? State(*pair[1]) : State(*pair[0]);
    }
    // Reached from both branches, so a missing melee state and a missing critical state share this
    // fallback.
    if (!chosen)
        chosen = State(animation->mDeathAnimStateKey);
    return chosen ? chosen : kDefaultDeathAnimState;
}

} // namespace OV
