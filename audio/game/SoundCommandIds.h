#pragma once
// The ids of the sound commands sent to the sound system and of their parameters:
//
//   start sound    0x03475365: sound 0x03475381, voice 0x03475385 [, x 0x03475391, y 0x03475395,
//                  z 0x03475398]
//   move voice     0x03475373: voice, x, y, z
//   stop voice     0x0347536B: voice, stop flag 0x034753A0
//   voice parameter 0x03475376: voice, parameter id 0x034753A7, value 0x034753AA (float),
//                  0x034753AD = 0

#include <cstdint>

namespace nAudio {

inline constexpr uint32_t kEventStartSound = 0x03475365;
inline constexpr uint32_t kEventMoveVoice = 0x03475373;
inline constexpr uint32_t kEventStopVoice = 0x0347536B;
inline constexpr uint32_t kEventSetVoiceParameter = 0x03475376;
inline constexpr uint32_t kParamSound = 0x03475381;
inline constexpr uint32_t kParamVoice = 0x03475385;
inline constexpr uint32_t kParamX = 0x03475391;
inline constexpr uint32_t kParamY = 0x03475395;
inline constexpr uint32_t kParamZ = 0x03475398;
inline constexpr uint32_t kParamStopFlag = 0x034753A0;
inline constexpr uint32_t kParamParameterId = 0x034753A7;
inline constexpr uint32_t kParamParameterValue = 0x034753AA;
inline constexpr uint32_t kParamParameterFlag = 0x034753AD;

} // namespace nAudio
