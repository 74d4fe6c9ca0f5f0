// Program-wide messages that become audio events.
//
// Seven message ids are turned into one event each: start sound, stop sound, two sound
// changes, sound position, sound property, and a data record for a sound. Each message is an
// OV::MessageBasicRC: numbers sit in the low 32 bits of a slot (floats as their bits), texts and
// data as pointers, and its given mask tells which optional parameters the sender set. The
// start-sound message reads nine slots.
#pragma once

#include <cstdint>

namespace OV
{
class MessageBasicRC;
}

namespace Audio
{

class EventBuffer;

namespace MessageIds
{
constexpr uint32_t kStartSound = 0x00FF0EC1;
constexpr uint32_t kStopSound = 0x00FF0ED1;
constexpr uint32_t kSoundGain = 0x00FF0F2C;
constexpr uint32_t kSoundPosition = 0x00FF0F31;
constexpr uint32_t kSoundProperty = 0x01956125;
constexpr uint32_t kSoundById = 0x019AA8AB;
constexpr uint32_t kSoundData = 0x024255A9;
} // namespace MessageIds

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

// Opens the event of `messageId` in `out` and adds its records; the caller sends it. False,
// with nothing written, for any other message id.
bool BeginMessageEvent(EventBuffer& out, uint32_t messageId, const OV::MessageBasicRC& message);

// The seven message ids, in the order in which the audio system registers for them.
extern const uint32_t kHandledMessageIds[7];

} // namespace Audio
