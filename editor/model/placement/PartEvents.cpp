/*
 * Builds rigblocks from resource keys and passes requests on to the effect player, the effects
 * manager, the audio system and a temporary chain. The functions share no state of their own. The
 * effect and audio functions look up their service at the time of the call and give up quietly
 * when it is absent. References taken here are either released before returning or handed to the
 * caller.
 */
#include "editor/model/placement/PartEvents.h"

#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/handles/EditorChain.h"
#include "editor/model/handles/EditorPartHandle.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/parts/EditorRigblock.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/effects/EffectsManager.h"
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/MessageEvents.h"
#include "effects/IEffectsWorld.h"

cEditorRigblock* CreateRigblockFromKey(const Zo::ResourceKey& key, const float* position, IEditorModelWorld* world,
                                       cEditorModelObserver* observer, float modelValue)
{
    if (key.mInstance == 0 || key.mGroup == 0)
        return nullptr;
    cPropertyList* properties = nullptr;
    if (IPropertyManager* manager = GetPropertyManager())
        manager->GetPropertyList(key.mInstance, key.mGroup, properties);
    // A missing position counts as x = 0, which falls in the dead zone between the two sides.
    const float x = position ? position[0] : 0.0f;
    auto* part = new cEditorRigblock;
    // Taken before Setup, so that the Release on the failure path balances it and success leaves
    // this reference with the caller.
    part->AddRef();
    part->SetSide(cEditorRigblock::SideOf(x));
    const bool found = part->Setup(key.mInstance, key.mGroup, world, observer, modelValue, true, true, true);
    if (properties)
        properties->Release();
    if (!found)
    {
        // A block without data would give the model an empty part: none is made.
        part->Shutdown();
        part->Release();
        return nullptr;
    }
    part->SetFlag(20, true);
    return part;
}

// Call it after the plane flag has been updated, passing the flag's earlier value. Equal values
// play nothing, so a part that stays on the plane, or stays off it, makes no effect.
void cEditorRigblock::PlayCentreSnapEffect(bool wasCentred)
{
    const bool centred = HasFlag(kFlagOnPlane);
    if (centred == wasCentred)
        return;
    cEditorEffectPlayer* player = GetEditorEffectPlayer();
    if (!player)
        return;
    if (IEffectInstance* effect =
            player->PlayEffectAtRigblock(centred ? kEffectCentreSnap : kEffectCentreUnsnap, false, this, 0))
        effect->Release();
}

bool StartEffectAtPart(uint32_t effectId, const cEditorRigblock* part, IEffectInstance** out)
{
    EffectsManager* manager = GetEffectsManager();
    IEffectInstance* effect = nullptr;
    if (!manager || !manager->CreateEffect(effectId, effect) || !effect)
        return false;
    Transform placed;
    if (part)
    {
        placed.SetPosition(part->mPosition);
        placed.SetRotation(part->mOrientation);
    }
    // The transform is set before the start, so the effect begins at the part and not at the
    // origin.
    effect->SetTransform(placed);
    effect->StartEffect(0);
    if (out)
        *out = effect;
    else
        effect->Release();
    return true;
}

void PostEditorAudioEvent(uint32_t soundId)
{
    Audio::AudioSystem* audio = Audio::AudioSystem::Get();
    if (!audio)
        return;
    const uint32_t handle = audio->AllocateVoiceHandle();
    // The two values belong to the event opened here, so they must be added before SendEvent
    // closes it.
    audio->BeginEvent(Audio::EventIds::kStartSound);
    audio->AddInt(Audio::RecordIds::kSoundId, static_cast<int32_t>(soundId));
    audio->AddInt(Audio::RecordIds::kHandle, static_cast<int32_t>(handle));
    audio->SendEvent();
}

void ChangeMuscleScaleThroughChain(IRigblockHandle* handle, float delta)
{
    const cEditorPartHandle* owner = CastToPartHandle(handle);
    cEditorRigblock* part = owner ? owner->GetPart() : nullptr;
    if (!part)
        return;
    // The chain lives for this one change: built from the part, used, then cleared before it goes
    // out of scope.
    cEditorChain chain;
    chain.Build(part, false, false);
    chain.ChangeMuscleScale(part, delta);
    chain.Clear();
}
