// The ids of the audio system's events and of their records, as every sender and receiver names
// them: the audio layer opens events under these ids, and the game's sound commands (the sound
// system's `SendCommand`) go out under the same ids and records.
//
//   start sound     kStartSound: sound kSoundId, handle kHandle [, kPositionX, kPositionY, kPositionZ]
//   sound position  kSoundPosition: handle, x, y, z
//   stop sound      kStopSound: handle, stop mode kStopMode (1: at once)
//   sound property  kSoundProperty: handle, property kPropertyId, value kValue (float), kFlag
#pragma once

#include <cstdint>

namespace Audio
{

namespace EventIds
{
constexpr uint32_t kStartSound = 0x03475365;
constexpr uint32_t kStopSound = 0x0347536B;
constexpr uint32_t kSoundGain = 0x0347536F;
constexpr uint32_t kSoundPosition = 0x03475373;
constexpr uint32_t kSoundProperty = 0x03475376;
constexpr uint32_t kSoundById = 0x03475331;
constexpr uint32_t kSoundData = 0x0347537A;
constexpr uint32_t kShutdown = 0x0435B26D;
// A property of a sound reported back to the game after every pass, and the end of that.
constexpr uint32_t kWatchProperty = 0x0407AB38;
constexpr uint32_t kUnwatchProperty = 0x0407AB40;
// A property of the whole system: {property id, value}.
constexpr uint32_t kGlobalProperty = 0x03CDD1A9;
} // namespace EventIds

namespace RecordIds
{
constexpr uint32_t kSoundName = 0x0347537E;
constexpr uint32_t kSoundId = 0x03475381;
constexpr uint32_t kHandle = 0x03475385;
constexpr uint32_t kPositionX = 0x03475391;
constexpr uint32_t kPositionY = 0x03475395;
constexpr uint32_t kPositionZ = 0x03475398;
constexpr uint32_t kUserWord = 0x0347539C;
constexpr uint32_t kStopMode = 0x034753A0;
constexpr uint32_t kGain = 0x034753A4;
constexpr uint32_t kPropertyId = 0x034753A7;
constexpr uint32_t kValue = 0x034753AA;
constexpr uint32_t kFlag = 0x034753AD;
constexpr uint32_t kData = 0x034753B0;
} // namespace RecordIds

} // namespace Audio
