/*
 * Keeps at most one running instance for an effect id, holding its reference in mPlaying until
 * Stop.
 */
#include "app/shell/CaptureEffects.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/effects/EffectsManager.h"
#include "effects/IEffectsWorld.h"

bool cCaptureEffects::Start(uint32_t effectId)
{
    // Overwriting the map entry would lose the old instance's reference. A failed restart
    // therefore leaves the effect stopped.
    Stop(effectId);
    EffectsManager* manager = GetEffectsManager();
    IEffectInstance* instance = nullptr;
    if (!manager || !manager->CreateEffect(effectId, instance) || !instance)
        return false;
    if (!instance->StartEffect(0)) {
        instance->Release();
        return false;
    }
    mPlaying[effectId] = instance;
    return true;
}

void cCaptureEffects::Stop(uint32_t effectId)
{
    auto found = mPlaying.find(effectId);
    if (found == mPlaying.end())
        return;
    IEffectInstance* instance = found->second;
    mPlaying.erase(found);
    instance->StopEffect(0);
    instance->Release();
}

void cCaptureEffects::StopAll()
{
    // Ends because Stop erases the entry it is given.
    while (!mPlaying.empty())
        Stop(mPlaying.begin()->first);
}
