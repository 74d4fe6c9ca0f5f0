#pragma once
// The sound commands the game client sends to the sound system (published in the neighbour
// table), and the sound mixes. Without a sound system voices are 0 and every command does
// nothing. Main thread only.
//
//   start sound    0x03475365: sound 0x03475381, voice 0x03475385 [, x 0x03475391, y 0x03475395,
//                  z 0x03475398]
//   move voice     0x03475373: voice, x, y, z
//   stop voice     0x0347536B: voice, stop flag 0x034753A0
//   voice parameter 0x03475376: voice, parameter id 0x034753A7, value 0x034753AA (float),
//                  0x034753AD = 0

#include "audio/game/SoundCommandIds.h"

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
