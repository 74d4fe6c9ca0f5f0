// Program-wide messages that become audio events.
//
// Seven message ids are turned into one event each: start sound, stop sound, two sound
// changes, sound position, sound property, and a data record for a sound. Each message is an
// OV::MessageBasicRC: numbers sit in the low 32 bits of a slot (floats as their bits), texts and
// data as pointers, and its given mask tells which optional parameters the sender set. The
// start-sound message reads nine slots.
#pragma once

#include "audio/game/AudioEventIds.h"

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

// Opens the event of `messageId` in `out` and adds its records; the caller sends it. False,
// with nothing written, for any other message id.
bool BeginMessageEvent(EventBuffer& out, uint32_t messageId, const OV::MessageBasicRC& message);

// The seven message ids, in the order in which the audio system registers for them.
extern const uint32_t kHandledMessageIds[7];

} // namespace Audio
