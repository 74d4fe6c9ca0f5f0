#pragma once
// The one form of kMsgWebEditCreature (web/WebPageMessages.h): a page's "editCreature" call asks
// the game client to open one of the player's creatures in the editor. An OV::MessageBasicRC of
// four pointer-wide slots, sent at once by the web window and read by the game client:
//   slot 0 the creature's 64-bit content id;
//   slot 1 the content kind (the page's second number, 32 bits), handed on to the web services
//          when the content is made available;
//   slot 2 the page's third number (32 bits; the game client does not use it);
//   slot 3 the creature's asset name, an 8-bit text parameter.
// Both ends go through these accessors, never through raw slot numbers.

#include "web/WebPageMessages.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cstdint>

struct cEditCreatureFields
{
    uint64_t mContentId = 0;
    int32_t mKind = 0;
    int32_t mNumber = 0;
    const char* mAssetName = nullptr; // points into the message while it is delivered
};

namespace nEditCreatureMessage {

inline constexpr uint32_t kSlotContentId = 0;
inline constexpr uint32_t kSlotKind = 1;
inline constexpr uint32_t kSlotNumber = 2;
inline constexpr uint32_t kSlotAssetName = 3;
inline constexpr uint32_t kSlotCount = 4;

// A new message holding the fields (a null name is an empty text); it has no reference yet.
inline OV::MessageBasicRC* Make(uint64_t contentId, int32_t kind, int32_t number, const char* assetName)
{
    auto* message = new OV::MessageBasicRC(kMsgWebEditCreature, kSlotCount);
    message->SetUInt64(kSlotContentId, contentId);
    message->SetInt32(kSlotKind, kind);
    message->SetInt32(kSlotNumber, number);
    message->SetStringParam(kSlotAssetName, assetName);
    return message;
}

// True and the fields when message is of this form: at least its four slots, the numbers given
// and a text in slot 3. False for anything else (null, another kind of message, a number or
// pointer where the text belongs); out is then left alone.
inline bool Read(Zo::Messaging::IMessageRC* message, cEditCreatureFields& out)
{
    const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
    if (!basic || basic->GetParamCount() < kSlotCount || !basic->IsParamGiven(kSlotContentId) ||
        !basic->IsParamGiven(kSlotKind))
        return false;
    const char* name = basic->GetStringParam(kSlotAssetName);
    if (!name)
        return false;
    out.mContentId = basic->GetUInt64(kSlotContentId);
    out.mKind = basic->GetInt32(kSlotKind);
    out.mNumber = basic->GetInt32(kSlotNumber);
    out.mAssetName = name;
    return true;
}

} // namespace nEditCreatureMessage
