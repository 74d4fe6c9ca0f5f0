#pragma once
// The chat-line message (kMessageChatSystemText, 0x089AAB4F) that the online platform and the
// front end send and the chat screen displays: an OV::MessageBasicRC whose slot 0 is the
// 32-bit kind (the chat channel, 14 and above a line without a sender), slot 1 the 64-bit
// sender user id, slot 2 the 8-bit text and slot 3 the sender's 8-bit name (absent when the
// line has none).

#include "ui/flash/IGameUI.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cstdint>

inline constexpr uint32_t kChatLineKindSlot = 0;
inline constexpr uint32_t kChatLineSenderIdSlot = 1;
inline constexpr uint32_t kChatLineTextSlot = 2;
inline constexpr uint32_t kChatLineSenderNameSlot = 3;

// A new chat line with one reference for the caller; senderName may be null.
inline OV::MessageBasicRC* MakeChatLineMessage(int32_t kind, const char* text, const char* senderName,
                                               uint64_t senderId)
{
    auto* message = new OV::MessageBasicRC(kMessageChatSystemText);
    message->AddRef();
    message->SetInt32(kChatLineKindSlot, kind);
    message->SetUInt64(kChatLineSenderIdSlot, senderId);
    message->SetStringParam(kChatLineTextSlot, text);
    if (senderName)
        message->SetStringParam(kChatLineSenderNameSlot, senderName);
    return message;
}
