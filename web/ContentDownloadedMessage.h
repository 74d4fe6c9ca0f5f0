#pragma once
// The one form of kMsgContentDownloaded: a creature's content (its card) was fetched and stored
// in the content-sharing client's local catalog under a resource key. An OV::MessageBasicRC of
// three pointer-wide slots, sent at once by the web API's creature fetch and read by the game
// client (a pending creature edit) and the game mode (the record of the key handed on):
//   slot 0 the key's instance, slot 1 its type, slot 2 its group (32 bits each).
// Both ends go through these accessors, never through raw slot numbers.

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

inline constexpr uint32_t kMsgContentDownloaded = 0x01A7F758;

namespace nContentDownloadedMessage {

inline constexpr uint32_t kSlotInstance = 0;
inline constexpr uint32_t kSlotType = 1;
inline constexpr uint32_t kSlotGroup = 2;
inline constexpr uint32_t kSlotCount = 3;

// A new message holding the key; it has no reference yet.
inline OV::MessageBasicRC* Make(const Zo::ResourceKey& key)
{
    auto* message = new OV::MessageBasicRC(kMsgContentDownloaded, kSlotCount);
    message->SetUInt32(kSlotInstance, key.mInstance);
    message->SetUInt32(kSlotType, key.mType);
    message->SetUInt32(kSlotGroup, key.mGroup);
    return message;
}

// True and the key when message is of this form (at least three slots); false otherwise, and
// key is left alone.
inline bool Read(Zo::Messaging::IMessageRC* message, Zo::ResourceKey& key)
{
    const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
    if (!basic || basic->GetParamCount() < kSlotCount)
        return false;
    key.mInstance = basic->GetUInt32(kSlotInstance);
    key.mType = basic->GetUInt32(kSlotType);
    key.mGroup = basic->GetUInt32(kSlotGroup);
    return true;
}

} // namespace nContentDownloadedMessage
