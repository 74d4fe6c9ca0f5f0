/*
 * Translates basic messages into event records. BeginMessageEvent picks a case by message id,
 * opens the matching event and copies parameters from fixed slots into records with named ids,
 * leaving the sending to its caller. The slot numbers are the contract with the senders, and they
 * differ from message to message.
 */
#include "audio/game/layer/MessageEvents.h"

#include "audio/game/layer/EventBuffer.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cstring>

namespace Audio
{

namespace
{

void AddPosition(EventBuffer& out, const OV::MessageBasicRC& p, uint32_t first)
{
    // Takes three neighbouring slots, so the caller must know that first + 1 and first + 2 belong
    // to the position as well.
    out.AddFloat(RecordIds::kPositionX, p.GetFloat(first));
    out.AddFloat(RecordIds::kPositionY, p.GetFloat(first + 1));
    out.AddFloat(RecordIds::kPositionZ, p.GetFloat(first + 2));
}

// The sound name: a text the message holds, or one it points at.
const char* SoundName(const OV::MessageBasicRC& p)
{
    // A text held by the message wins over the raw pointer in the same slot.
    if (const char* text = p.GetStringParam(0))
        return text;
    return static_cast<const char*>(p.GetPointer(0));
}

} // namespace

// A further message needs an entry here, a matching case in BeginMessageEvent and a larger array
// size in the header as well.
const uint32_t kHandledMessageIds[7] = {MessageIds::kSoundById,     MessageIds::kStartSound, MessageIds::kStopSound,
                                        MessageIds::kSoundGain,     MessageIds::kSoundPosition,
                                        MessageIds::kSoundProperty, MessageIds::kSoundData};

bool BeginMessageEvent(EventBuffer& out, uint32_t messageId, const OV::MessageBasicRC& p)
{
    using namespace RecordIds;
    switch (messageId)
    {
    case MessageIds::kStartSound:
        out.BeginEvent(EventIds::kStartSound);
        if (p.IsParamGiven(0))
            out.AddString(kSoundName, SoundName(p));
        if (p.IsParamGiven(1))
            out.AddInt(kSoundId, p.GetInt32(1));
        // The handle is written whether or not the sender marked it as given, unlike the name and
        // the id before it.
        out.AddInt(kHandle, p.GetInt32(2));
        if (p.IsParamGiven(8))
            out.AddWord(kUserWord, uintptr_t(p.GetUInt64(8)));
        // The position is all or nothing: with only slots 5 and 6 given, no position record is
        // added, so a reader never meets a partial one.
        if (p.IsParamGiven(5) && p.IsParamGiven(6) && p.IsParamGiven(7))
            AddPosition(out, p, 5);
        return true;
    case MessageIds::kStopSound:
        out.BeginEvent(EventIds::kStopSound);
        out.AddInt(kHandle, p.GetInt32(0));
        out.AddInt(kStopMode, p.GetInt32(1));
        return true;
    case MessageIds::kSoundGain:
        out.BeginEvent(EventIds::kSoundGain);
        out.AddInt(kHandle, p.GetInt32(0));
        out.AddFloat(kGain, p.GetFloat(1));
        return true;
    case MessageIds::kSoundPosition:
        out.BeginEvent(EventIds::kSoundPosition);
        out.AddInt(kHandle, p.GetInt32(0));
        AddPosition(out, p, 1);
        return true;
    case MessageIds::kSoundProperty:
        out.BeginEvent(EventIds::kSoundProperty);
        out.AddInt(kHandle, p.GetInt32(0));
        out.AddInt(kPropertyId, p.GetInt32(1));
        out.AddFloat(kValue, p.GetFloat(2));
        out.AddInt(kFlag, p.GetInt32(3));
        return true;
    case MessageIds::kSoundById:
        out.BeginEvent(EventIds::kSoundById);
        // Here the sound id comes first and the handle second; the other messages that change a
        // sound have the handle in slot 0.
        out.AddInt(kSoundId, p.GetInt32(0));
        out.AddInt(kHandle, p.GetInt32(1));
        return true;
    case MessageIds::kSoundData:
        out.BeginEvent(EventIds::kSoundData);
        out.AddInt(kHandle, p.GetInt32(0));
        out.AddInt(kPropertyId, p.GetInt32(1));
        // Slot 2 is the address of the data and slot 3 its size.
        out.AddBlob(kData, p.GetPointer(2), p.GetUInt32(3));
        return true;
    default:
        // Reached before an event is opened, so the buffer is as the caller left it.
        return false;
    }
}

} // namespace Audio
