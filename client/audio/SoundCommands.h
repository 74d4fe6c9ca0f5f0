#pragma once
// The sound commands the game client sends to the sound system (published in the neighbour
// table), and the sound mixes. Without a sound system voices are 0 and every command does
// nothing. Main thread only.
// The commands go out under the audio system's own event and record ids
// (audio/game/AudioEventIds.h): a voice is a sound handle.

#include <cstdint>

namespace nAudio {

// Whether a sound system is published.
bool HasSoundSystem();
// A new voice handle; 0 without a sound system.
uint32_t NewVoice();
// Whether the voice still plays; false without a sound system.
bool IsVoicePlaying(uint32_t voice);
// Starts the sound on the voice (at the position for the positional form).
void StartSound(uint32_t voice, uint32_t soundId);
void StartSoundAt(uint32_t voice, uint32_t soundId, const float position[3]);
void MoveVoice(uint32_t voice, const float position[3]);
void StopSound(uint32_t voice, uint32_t stopFlag);
void SetVoiceParameter(uint32_t voice, uint32_t parameterId, float value);
void SetGlobalProperty(uint32_t propertyId, float value);

} // namespace nAudio

// Enters the mix: false without a sound system or when its mix set lacks the id. Then, when the
// sound system has its settings list, re-applies the five volumes ("masterVolume",
// "musicVolume", 0x09A0474A, "sfxVolume", "ambienceVolume") through its volume setter.
bool StartSoundMix(uint32_t mixId);
// Leaves the mix with the argument; true when the mix exists.
bool StopSoundMix(uint32_t mixId, uint32_t argument);
