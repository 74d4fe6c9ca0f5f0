#pragma once
// OV::MessageBasicRC: the general-purpose counted message of the App: an id word given at
// construction, five pointer-wide numeric parameter slots and a text beside each slot.
// Slots out of range read as 0 / "" and ignore writes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Core/AxlKernel/messaging/MessageRC.h"

namespace Zo::Messaging {
class IHandler;
class MessageServer;
}

namespace OV {

class MessageBasicRC : public Zo::Messaging::MessageRC
{
public:
    static constexpr int32_t kSlotCount = 5;

    explicit MessageBasicRC(uint32_t id = 0) : mId(id) {}

    uint32_t GetId() const { return mId; }
    void SetParam(int32_t slot, uintptr_t value)
    {
        if (InRange(slot))
            mParams[slot] = value;
    }
    uintptr_t GetParam(int32_t slot) const { return InRange(slot) ? mParams[slot] : 0; }
    // The float stored in the low 32 bits of the slot.
    void SetFloatParam(int32_t slot, float value);
    float GetFloatParam(int32_t slot) const;
    void SetStringParam(int32_t slot, const char* text)
    {
        if (InRange(slot))
            mStrings[slot] = text ? text : "";
    }
    const char* GetStringParam(int32_t slot) const { return InRange(slot) ? mStrings[slot].c_str() : ""; }

private:
    static bool InRange(int32_t slot) { return slot >= 0 && slot < kSlotCount; }

    uint32_t mId;
    uintptr_t mParams[kSlotCount] = {};
    std::string mStrings[kSlotCount];
};

// Posts the message (to target only, when given) on a server that keeps references to what
// it queues; a server that keeps none could not free the message, so it is sent at once
// instead. Nothing happens without a server. The caller keeps its own reference.
void PostBasicMessage(Zo::Messaging::MessageServer* server, uint32_t id, MessageBasicRC* message,
                      Zo::Messaging::IHandler* target = nullptr);

// Adds (or removes, at any priority) the handler for every id of the table on the current
// message server; nothing without a server.
void RegisterHandlerForIds(Zo::Messaging::IHandler* handler, const uint32_t* ids, size_t count, bool add);

} // namespace OV
