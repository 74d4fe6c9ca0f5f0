#pragma once
// "nAudio", the client's sounds: each call posts one sound command of the game's sound system
// with its typed parameters; without a sound system nothing happens and "StartSound" gives
// voice 0. "StartSoundAtPosition" with fewer than four arguments starts the sound unpositioned.

#include "lua/LuaBindings.h"

#include <cstdint>

// The sound commands and their parameter ids.
inline constexpr uint32_t kSoundCommandStart = 0x03475365;
inline constexpr uint32_t kSoundCommandStop = 0x0347536B;
inline constexpr uint32_t kSoundCommandGain = 0x0347536F;
inline constexpr uint32_t kSoundCommandPosition = 0x03475373;
inline constexpr uint32_t kSoundCommandProperty = 0x03475376;
inline constexpr uint32_t kSoundCommandGlobalProperty = 0x03CDD1A9;
inline constexpr uint32_t kSoundParameterSound = 0x03475381;
inline constexpr uint32_t kSoundParameterVoice = 0x03475385;
inline constexpr uint32_t kSoundParameterX = 0x03475391;
inline constexpr uint32_t kSoundParameterY = 0x03475395;
inline constexpr uint32_t kSoundParameterZ = 0x03475398;
inline constexpr uint32_t kSoundParameterStopFlag = 0x034753A0;
inline constexpr uint32_t kSoundParameterGain = 0x034753A4;
inline constexpr uint32_t kSoundParameterProperty = 0x034753A7;
inline constexpr uint32_t kSoundParameterValue = 0x034753AA;
inline constexpr uint32_t kSoundParameterPropertyFlag = 0x034753AD;

const cLuaNamespaceEntry* ClientAudioEntries(uint32_t* count);
