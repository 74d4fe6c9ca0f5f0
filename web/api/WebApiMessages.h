#pragma once
// Sending the readers' messages: each goes out at once (send, not post) through the App's
// message server; without one nothing is sent.

#include <cstdint>

namespace OV {
class MessageBasicRC;
}

// Sends message (its id is the message's) and drops the caller's reference; message may be
// built with no reference yet.
void SendWebApiMessage(OV::MessageBasicRC* message);
// A record message (web/RecordMessage.h): slot 0 points at record; a null record gives a message
// without slots.
void SendWebApiRecord(uint32_t id, const void* record);
