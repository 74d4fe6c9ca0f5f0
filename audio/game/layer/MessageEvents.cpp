#include "audio/game/layer/MessageEvents.h"

#include "audio/game/layer/EventBuffer.h"

#include <cstring>

namespace Audio
{

void MessageParameters::Set(uint32_t slot, uint64_t value)
{
    if (slot >= kSlots)
        return;
    mSlots[slot] = value;
    mSetMask |= 1u << slot;
}

void MessageParameters::SetFloat(uint32_t slot, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    Set(slot, bits);
}

float MessageParameters::GetFloat(uint32_t slot) const
{
    const uint32_t bits = uint32_t(Word(slot));
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}

namespace
{

void AddPosition(EventBuffer& out, const MessageParameters& p, uint32_t first)
{
    out.AddFloat(RecordIds::kPositionX, p.GetFloat(first));
    out.AddFloat(RecordIds::kPositionY, p.GetFloat(first + 1));
    out.AddFloat(RecordIds::kPositionZ, p.GetFloat(first + 2));
}

} // namespace

bool BeginMessageEvent(EventBuffer& out, uint32_t messageId, const MessageParameters& p)
{
    using namespace RecordIds;
    switch (messageId)
    {
    case MessageIds::kStartSound:
        out.BeginEvent(EventIds::kStartSound);
        if (p.IsSet(0))
            out.AddString(kSoundName, static_cast<const char*>(p.GetPointer(0)));
        if (p.IsSet(1))
            out.AddInt(kSoundId, p.GetInt(1));
        out.AddInt(kHandle, p.GetInt(2));
        if (p.IsSet(8))
            out.AddWord(kUserWord, uintptr_t(p.Word(8)));
        if (p.IsSet(5) && p.IsSet(6) && p.IsSet(7))
            AddPosition(out, p, 5);
        return true;
    case MessageIds::kStopSound:
        out.BeginEvent(EventIds::kStopSound);
        out.AddInt(kHandle, p.GetInt(0));
        out.AddInt(kStopMode, p.GetInt(1));
        return true;
    case MessageIds::kSoundGain:
        out.BeginEvent(EventIds::kSoundGain);
        out.AddInt(kHandle, p.GetInt(0));
        out.AddFloat(kGain, p.GetFloat(1));
        return true;
    case MessageIds::kSoundPosition:
        out.BeginEvent(EventIds::kSoundPosition);
        out.AddInt(kHandle, p.GetInt(0));
        AddPosition(out, p, 1);
        return true;
    case MessageIds::kSoundProperty:
        out.BeginEvent(EventIds::kSoundProperty);
        out.AddInt(kHandle, p.GetInt(0));
        out.AddInt(kPropertyId, p.GetInt(1));
        out.AddFloat(kValue, p.GetFloat(2));
        out.AddInt(kFlag, p.GetInt(3));
        return true;
    case MessageIds::kSoundById:
        out.BeginEvent(EventIds::kSoundById);
        out.AddInt(kSoundId, p.GetInt(0));
        out.AddInt(kHandle, p.GetInt(1));
        return true;
    case MessageIds::kSoundData:
        out.BeginEvent(EventIds::kSoundData);
        out.AddInt(kHandle, p.GetInt(0));
        out.AddInt(kPropertyId, p.GetInt(1));
        out.AddBlob(kData, p.GetPointer(2), uint32_t(p.Word(3)));
        return true;
    default:
        return false;
    }
}

} // namespace Audio
