#pragma once
// The one form of the mode switch by id, which the mode manager handles (kMsgModeSelectId of
// AppModeManager): an OV::MessageBasicRC whose slot 0 holds the 32-bit id of the mode to
// switch to. The Loading mode sends it when start-up is done, the client feedback posts it
// when the online connection is lost. Both ends go through these accessors.

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cstdint>

inline constexpr uint32_t kMsgModeSelect = 0x00E11332;

namespace nModeSelectMessage {

inline constexpr uint32_t kSlotModeId = 0;

// A new message naming the mode; it has no reference yet.
inline OV::MessageBasicRC* Make(uint32_t modeId)
{
    auto* message = new OV::MessageBasicRC(kMsgModeSelect, kSlotModeId + 1);
    message->SetUInt32(kSlotModeId, modeId);
    return message;
}

// True and the mode id when message is of this form (its slot 0 given); false otherwise.
inline bool Read(Zo::Messaging::IMessageRC* message, uint32_t& modeId)
{
    const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
    if (!basic || !basic->IsParamGiven(kSlotModeId))
        return false;
    modeId = basic->GetUInt32(kSlotModeId);
    return true;
}

} // namespace nModeSelectMessage
