#pragma once
// The editor tools' sound commands, sent to the game's sound system when one is published (and
// dropped otherwise).
//
//   sound text   0x0347537A: sound 0x03475385, parameter 0x034753A7, text 0x034753B0
//   sound value  0x03475376: sound 0x03475385, parameter 0x034753A7, value 0x034753AA, 0x034753AD = 0
//   start sound  0x03475365: sound 0x03475381, voice 0x03475385 (0: an interface sound)

#include "audio/game/layer/MessageEvents.h"

#include <cstdint>

inline constexpr uint32_t kEditorSoundTextCommand = Audio::EventIds::kSoundData;
inline constexpr uint32_t kEditorSoundTextParam = Audio::RecordIds::kData;
// The manipulation sound of the tools and its two parameters (what is handled, and how much).
inline constexpr uint32_t kManipulationSound = 0xB07C3BBFu;
inline constexpr uint32_t kManipulationNameParam = 0x1E8BDA2Au;
inline constexpr uint32_t kManipulationValueParam = 0xFDEDB725u;

// Names what is being manipulated: nothing without a sound system or a text.
void PostSoundCommand_0347537a(uint32_t soundId, uint32_t parameterId, const char* text);
// A float parameter of a sound.
void PostSoundValue(uint32_t soundId, uint32_t parameterId, float value);
// Plays an interface sound.
void PlayEditorSound(uint32_t soundId);
