/*
 * Packs sound requests into audio events and hands them to the audio system. A call fetches the
 * running system afresh, opens one event, adds its tagged records and sends it, so nothing is
 * remembered between calls. The add calls name no event, so the run from BeginEvent to SendEvent
 * must not be interleaved with the building of another one.
 */
#include "audio/game/sound/AudioEvents.h"

#include "audio/game/layer/AudioSystem.h"

namespace Sound
{

void SetGlobalProperty(uint32_t propertyId, float value)
{
    Audio::AudioSystem* system = Audio::AudioSystem::Get();
    if (system == nullptr)
        return;
    system->BeginEvent(Events::kGlobalProperty);
    // The cast keeps the 32 bits of the id, so ids with the top bit set travel as negative
    // numbers: 0xADED51D5 is sent as -1376955947.
    system->AddInt(Records::kPropertyId, int32_t(propertyId));
    system->AddFloat(Records::kValue, value);
    system->SendEvent();
}

void StartSound(uint32_t soundId, uint32_t handle)
{
    Audio::AudioSystem* system = Audio::AudioSystem::Get();
    if (system == nullptr)
        return;
    system->BeginEvent(Events::kStartSound);
    system->AddInt(Records::kSoundId, int32_t(soundId));
    system->AddInt(Records::kHandle, int32_t(handle));
    system->SendEvent();
}

void StopSound(uint32_t handle, int32_t flag)
{
    Audio::AudioSystem* system = Audio::AudioSystem::Get();
    if (system == nullptr)
        return;
    system->BeginEvent(Events::kStopSound);
    system->AddInt(Records::kHandle, int32_t(handle));
    system->AddInt(Records::kStopFlag, flag);
    system->SendEvent();
}

void PostStartSoundAt(uint32_t soundId, uint32_t handle, float x, float y, float z)
{
    Audio::AudioSystem* system = Audio::AudioSystem::Get();
    if (system == nullptr)
        return;
    // This is the same event id that StartSound sends; only the three extra position records tell
    // the two forms apart.
    system->BeginEvent(Events::kStartSound);
    system->AddInt(Records::kSoundId, int32_t(soundId));
    system->AddInt(Records::kHandle, int32_t(handle));
    system->AddFloat(Records::kX, x);
    system->AddFloat(Records::kY, y);
    system->AddFloat(Records::kZ, z);
    system->SendEvent();
}

void PostSoundPosition(uint32_t handle, float x, float y, float z)
{
    Audio::AudioSystem* system = Audio::AudioSystem::Get();
    if (system == nullptr)
        return;
    system->BeginEvent(Events::kSoundPosition);
    system->AddInt(Records::kHandle, int32_t(handle));
    system->AddFloat(Records::kX, x);
    system->AddFloat(Records::kY, y);
    system->AddFloat(Records::kZ, z);
    system->SendEvent();
}

void PostSoundProperty(uint32_t objectId, uint32_t propertyId, float value, int32_t applyNow)
{
    Audio::AudioSystem* system = Audio::AudioSystem::Get();
    if (system == nullptr)
        return;
    system->BeginEvent(Events::kSoundProperty);
    // The handle record carries whatever object is addressed: the option code passes mix group ids
    // here with applyNow 1, the sound component its own sound handle with 0.
    system->AddInt(Records::kHandle, int32_t(objectId));
    system->AddInt(Records::kPropertyId, int32_t(propertyId));
    system->AddFloat(Records::kValue, value);
    system->AddInt(Records::kApplyNow, applyNow);
    system->SendEvent();
}

void PostVoicePause(uint32_t handle, int32_t pause)
{
    Audio::AudioSystem* system = Audio::AudioSystem::Get();
    if (system == nullptr)
        return;
    system->BeginEvent(Events::kVoicePause);
    system->AddInt(Records::kHandle, int32_t(handle));
    system->AddInt(Records::kPause, pause);
    system->SendEvent();
}

void PostIntEvent(uint32_t eventId, uint32_t recordId, int32_t value)
{
    Audio::AudioSystem* system = Audio::AudioSystem::Get();
    if (system == nullptr)
        return;
    // Both ids go out unchecked, so the caller must pair an event with a record that belongs to
    // it.
    system->BeginEvent(eventId);
    system->AddInt(recordId, value);
    system->SendEvent();
}

} // namespace Sound
