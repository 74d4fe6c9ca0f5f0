#pragma once
// The message a distribute component sends at once when it clears its placements and its
// description names a message id: an OV::MessageBasicRC of that id whose slots hold the
// instance, the 64-bit key of its draw settings (the override when set), its two message
// values, the value it was cleared with and 0. Sender and receivers use these accessors.

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cstdint>

namespace Plexa
{

class cDistribute;

struct DistributeClearedMessage
{
    static constexpr uint32_t kInstanceSlot = 0;
    static constexpr uint32_t kKeySlot = 1;
    static constexpr uint32_t kFirstValueSlot = 2;
    static constexpr uint32_t kSecondValueSlot = 3;
    static constexpr uint32_t kValueSlot = 4;
    static constexpr uint32_t kZeroSlot = 5;
    static constexpr uint32_t kParamCount = 6;

    // A new message with one reference for the caller.
    static OV::MessageBasicRC* Make(uint32_t messageId, cDistribute* instance, uint64_t key, int32_t first,
                                    int32_t second, int32_t value)
    {
        auto* message = new OV::MessageBasicRC(messageId, kParamCount);
        message->AddRef();
        message->SetPointer(kInstanceSlot, instance);
        message->SetUInt64(kKeySlot, key);
        message->SetInt32(kFirstValueSlot, first);
        message->SetInt32(kSecondValueSlot, second);
        message->SetInt32(kValueSlot, value);
        message->SetInt32(kZeroSlot, 0);
        return message;
    }

    static cDistribute* Instance(const OV::MessageBasicRC& m) { return static_cast<cDistribute*>(m.GetPointer(kInstanceSlot)); }
    static uint64_t Key(const OV::MessageBasicRC& m) { return m.GetUInt64(kKeySlot); }
    static int32_t FirstValue(const OV::MessageBasicRC& m) { return m.GetInt32(kFirstValueSlot); }
    static int32_t SecondValue(const OV::MessageBasicRC& m) { return m.GetInt32(kSecondValueSlot); }
    static int32_t Value(const OV::MessageBasicRC& m) { return m.GetInt32(kValueSlot); }
};

} // namespace Plexa
