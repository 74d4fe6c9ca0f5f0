/*
 * Turns the character animation asset behind an object's noun into the flat record of state ids
 * from which the animation update chooses. NounCharacterAnimation follows the noun to its
 * animation data through the asset catalog and hands that data to ReadCharacterAnimation, which
 * does the copying. Any missing link on the way gives null instead of a partly filled record.
 */
#include "client/animation/AnimationStateMachine.h"

#include "data/descriptors/tables/CharacterRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"

cCharacterAnimation ReadCharacterAnimation(const OV::CharacterAnimation& data, uint32_t* morphologyId)
{
    cCharacterAnimation record{};
    record.gaitOverlay = data.mGaitOverlay;
    // Only the instance part of each key is kept. An instance of 0 means that the character has no
    // such state, and UpdateBaseState then falls back.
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

const cCharacterAnimation* NounCharacterAnimation(const cGameObject* object)
{
    if (!object)
        return nullptr;
    OV::tAssetReader<OV::Noun> noun(object->mNoun);
    if (!noun.Get() || !noun.Get()->mCharacterAnimationData)
        return nullptr;
    OV::cAsset* asset = OV::AssetCatalog::AssetAt(noun.Get()->mCharacterAnimationData.Offset());
    if (!asset)
        return nullptr;
    // Read afresh at each call (the definitions may be reloaded or the catalog restarted), into
    // a slot of the calling thread that the next call overwrites.
    OV::tAssetReader<OV::CharacterAnimation> data(asset);
    if (!data.Get())
        return nullptr;
    // The pointer stays valid for the thread, but its contents do not: after a call for a second
    // object, the first pointer shows the second object's states.
    thread_local cCharacterAnimation tRecord;
    tRecord = ReadCharacterAnimation(*data.Get());
    return &tRecord;
}
