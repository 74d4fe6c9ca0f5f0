#pragma once
// The game's sound system as its neighbours reach it: the active listener, its position, the
// audio system's events with their parameters, voices, the mix set, the player's volume
// settings and the global properties. A sound system that lacks an operation answers "none"
// (voice 0, not playing, no mix, no settings) and ignores what it is told.

#include "audio/game/AudioEventIds.h"

#include <cstddef>
#include <cstdint>

// One parameter of a sound command: an integer, a float or a text (sent with its terminating
// zero; the caller keeps it for the call) under its parameter id.
struct cSoundParameter
{
    uint32_t mId = 0;
    bool mIsFloat = false;
    uint32_t mInt = 0;
    float mFloat = 0.0f;
    const char* mText = nullptr;

    static cSoundParameter Int(uint32_t id, uint32_t value) { return {id, false, value, 0.0f, nullptr}; }
    static cSoundParameter Float(uint32_t id, float value) { return {id, true, 0, value, nullptr}; }
    static cSoundParameter Text(uint32_t id, const char* text) { return {id, false, 0, 0.0f, text}; }
};

class ISoundSystem
{
public:
    // The FNV-1 id (lower-case) of the listener name.
    virtual void SelectListener(uint32_t listenerId) = 0;
    // Begins the event, sets both parameters and sends it.
    virtual void PostEvent(uint32_t eventId, uint32_t intParameter, uint32_t intValue, uint32_t floatParameter,
                           float floatValue) = 0;
    // Places the listener (the current camera's view point, every frame).
    virtual void SetListenerPosition(const float position[3]) = 0;

    // A new voice handle; 0 when none can be had.
    virtual uint32_t NewVoice() { return 0; }
    // Whether the voice still plays.
    virtual bool IsVoicePlaying(uint32_t voice)
    {
        (void)voice;
        return false;
    }
    // Begins the event, sets the parameters in order and sends it at once.
    virtual void SendCommand(uint32_t eventId, const cSoundParameter* parameters, size_t count)
    {
        (void)eventId, (void)parameters, (void)count;
    }
    // The mix set: whether it holds the mix, and switching a mix on and off.
    virtual bool HasMix(uint32_t mixId)
    {
        (void)mixId;
        return false;
    }
    virtual void ActivateMix(uint32_t mixId) { (void)mixId; }
    virtual void DeactivateMix(uint32_t mixId, uint32_t argument) { (void)mixId, (void)argument; }
    // The player's audio settings list: a volume property by id (false when the list or the
    // property is missing), and the volume setter.
    virtual bool HasSettingsList() { return false; }
    virtual bool GetSettingsValue(uint32_t propertyId, float& value)
    {
        (void)propertyId, (void)value;
        return false;
    }
    virtual void SetVolume(uint32_t propertyId, float value) { (void)propertyId, (void)value; }
    // The audio options of the settings screens (a sound system without them keeps nothing
    // and answers the defaults: speaker mode 0, quality 3, mute-all off, no volume).
    virtual uint32_t GetSpeakerMode() { return 0; }
    virtual void SetSpeakerMode(uint32_t mode) { (void)mode; }
    virtual uint32_t GetSoundQuality() { return 3; }
    virtual void SetSoundQuality(uint32_t quality) { (void)quality; }
    virtual bool GetAllMuted() { return false; }
    virtual void SetAllMuted(bool mute) { (void)mute; }
    // The output mode chosen for the next start of the sound system (false when none waits),
    // and putting that choice back as it was (has false: none waits).
    virtual bool GetPendingSpeakerMode(uint32_t& mode)
    {
        (void)mode;
        return false;
    }
    virtual void RestorePendingSpeakerMode(bool has, uint32_t mode) { (void)has, (void)mode; }
    // Whether the sound system runs (a sound system without the query does not).
    virtual bool IsEnabled() { return false; }
    // Starts the sound on a new voice and gives the voice (0: none); stops a voice.
    virtual uint32_t StartUISound(uint32_t soundId)
    {
        (void)soundId;
        return 0;
    }
    virtual void StopUISound(uint32_t voice, int32_t flag) { (void)voice, (void)flag; }
    // A float volume option by id; false, value untouched, when it is missing.
    virtual bool GetVolume(uint32_t volumeId, float& value) { return GetSettingsValue(volumeId, value); }
    // A global audio property.
    virtual void SetGlobalProperty(uint32_t propertyId, float value) { (void)propertyId, (void)value; }
    // Sounds on voices: the shared voice (0), starting a sound on a voice and stopping a voice
    // with its stop flag (1: at once) as sound commands, and giving a voice handle back
    // (nothing to do for a system whose handles are plain numbers).
    virtual uint32_t GetDefaultVoice() { return 0; }
    virtual void StartSoundOnVoice(uint32_t soundId, uint32_t voice)
    {
        const cSoundParameter parameters[] = {cSoundParameter::Int(Audio::RecordIds::kSoundId, soundId),
                                              cSoundParameter::Int(Audio::RecordIds::kHandle, voice)};
        SendCommand(Audio::EventIds::kStartSound, parameters, 2);
    }
    virtual void StopVoice(uint32_t voice, uint32_t stopFlag)
    {
        const cSoundParameter parameters[] = {cSoundParameter::Int(Audio::RecordIds::kHandle, voice),
                                              cSoundParameter::Int(Audio::RecordIds::kStopMode, stopFlag)};
        SendCommand(Audio::EventIds::kStopSound, parameters, 2);
    }
    virtual void ReleaseVoice(uint32_t voice) { (void)voice; }

protected:
    ~ISoundSystem() = default;
};
