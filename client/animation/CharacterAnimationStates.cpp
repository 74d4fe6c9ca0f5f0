#include "client/animation/AnimationStateMachine.h"

#include "data/descriptors/tables/CharacterRecords.h"

cCharacterAnimation ReadCharacterAnimation(const OV::CharacterAnimation& data, uint32_t* morphologyId)
{
    cCharacterAnimation record{};
    record.gaitOverlay = data.mGaitOverlay;
    record.idleAnimState = data.mIdleAnimStateKey.mInstance;
    record.lobbyIdleAnimState = data.mLobbyIdleAnimStateKey.mInstance;
    record.specialIdleAnimState = data.mSpecialIdleAnimStateKey.mInstance;
    record.walkStopState = data.mWalkStopStateKey.mInstance;
    record.victoryIdleAnimState = data.mVictoryIdleAnimStateKey.mInstance;
    record.combatIdleAnimState = data.mCombatIdleAnimStateKey.mInstance;
    record.moveAnimState = data.mMoveAnimStateKey.mInstance;
    record.combatMoveAnimState = data.mCombatMoveAnimStateKey.mInstance;
    record.overlayAnimStates[0] = data.mOverlay1AnimStateKey.mInstance;
    record.overlayAnimStates[1] = data.mOverlay2AnimStateKey.mInstance;
    record.overlayAnimStates[2] = data.mOverlay3AnimStateKey.mInstance;
    if (morphologyId)
        *morphologyId = data.mMorphologyKey.mInstance;
    return record;
}
