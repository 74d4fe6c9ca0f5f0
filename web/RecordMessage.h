#pragma once
// The one form of the web API's record messages (the inventory, creature and survey replies of
// web/InventoryReplies.h, the sign-in reply of web/AccountReply.h): an OV::MessageBasicRC whose
// slot 0 points at the sender's record, or one without slots when there is no record. The
// record belongs to the sender and lives only while the message is delivered; the receiver
// knows its type by the message id and copies what it keeps. Both ends go through these
// accessors, never through raw slot numbers.

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cstdint>

namespace nRecordMessage {

inline constexpr uint32_t kSlotRecord = 0;

// A new message pointing at record (null: a message without slots); it has no reference yet.
inline OV::MessageBasicRC* Make(uint32_t id, const void* record)
{
    auto* message = new OV::MessageBasicRC(id, record ? kSlotRecord + 1 : 0);
    if (record)
        message->SetPointer(kSlotRecord, const_cast<void*>(record));
    return message;
}

// The record of a message of this form, as the type its id names; null when message is null,
// not of this form (no slot 0, or a number, text or object in it) or carries no record.
template <class tRecord>
const tRecord* Get(Zo::Messaging::IMessageRC* message)
{
    const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
    if (!basic || !basic->IsPointerParam(kSlotRecord))
        return nullptr;
    return static_cast<const tRecord*>(basic->GetPointer(kSlotRecord));
}

} // namespace nRecordMessage
