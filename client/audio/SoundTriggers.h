#pragma once
// Sound triggers: sounds that game objects carry, started when the object is made or when a
// player walks into a trigger volume around it, and stopped when the player leaves. The client
// keeps them in a pool of 128 records (handles with a generation: a freed trigger's handle is
// refused) and drives the sound system with start, move and stop commands. A trigger may play
// as an announcer voice line through the client feedback instead of as a sound.
//
// Listener rule: 0 = only the local player's creature triggers it; 1 = any player-controlled
// object; other values never trigger. Main thread only.

#include <cstdint>

class cGameObject;
class cTriggerVolume;
namespace OV {
struct AudioTriggerDef;
struct TriggerVolumeDef;
struct cOVQuaternion;
} // namespace OV

// One pool record.
struct SoundTrigger
{
    uint32_t mHandle;
    uint32_t mVoice;
    uint32_t mVolume;
    float mPosition[3];
    int32_t mListener;
    uint32_t mSoundId;
    bool mPositional;
    bool mRepeatable;
    bool mStopAtOnce;
    bool mVoiceLine;
    int32_t mVoiceLineDelayMs;
    bool mPlayed;
};

// What a trigger is made from (an object's audio-trigger definition, SoundTriggerDefFrom).
struct cSoundTriggerDef
{
    int32_t mListener = 0;
    uint32_t mSoundId = 0;
    bool mPositional = false;
    bool mRepeatable = false;
    bool mStopAtOnce = false;
    bool mVoiceLine = false;
    float mDelaySeconds = 0.0f;
    // Null: the sound starts at once.
    const OV::TriggerVolumeDef* mVolume = nullptr;
};

// The definition of a data record: the sound's id is the lower-case FNV-1 hash of its name.
cSoundTriggerDef SoundTriggerDefFrom(const OV::AudioTriggerDef& def);

inline constexpr uint32_t kSoundTriggerCapacity = 128;

// The pool lives as long as the game graphics; its creation is harmless when it exists, and
// its destruction stops every playing trigger and frees their volumes.
bool CreateSoundTriggerPool();
void DestroySoundTriggerPool();
// Whether the pool exists.
bool HasSoundTriggerPool();

// A new trigger at the position (owner: the object whose volume it makes, may be null); 0 when
// the pool is full or missing, and then nothing starts.
uint32_t CreateSoundTrigger(const cSoundTriggerDef& def, const float position[3], cGameObject* owner);
// Moves the record, its trigger volume and its playing voice.
void MoveSoundTrigger(uint32_t handle, const float position[3], const OV::cOVQuaternion& orientation);
// Destroys the volume, stops a playing voice (with stopAtOnce) and frees the record.
void DestroySoundTrigger(uint32_t handle);
// The live record; null for a handle the pool does not hold.
const SoundTrigger* FindSoundTrigger(uint32_t handle);

// Entry and exit of an object (by handle); whether the trigger acted.
bool OnSoundTriggerEnter(uint32_t trigger, uint32_t object);
bool OnSoundTriggerExit(uint32_t trigger, uint32_t object);
// The same as trigger-volume handlers: the volume's user word names the trigger.
bool OnSoundTriggerEnter(cTriggerVolume* volume, cGameObject* object);
bool OnSoundTriggerExit(cTriggerVolume* volume, cGameObject* object);
