/*
 * Packs a resource key behind optional leading words into one counted message and hands it to the
 * message server.
 */
#include "sharing/jobs/SharingJobMessages.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

void SendSharingKeyMessage(uint32_t id, const uint32_t* leading, uint32_t leadingCount, const Zo::ResourceKey& key)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (server == nullptr) {
        return;
    }
    // With one leading word the message has 4 slots: the word in 0, the key in 1 to 3. A count of
    // 0 never reads leading, which may then be null.
    auto* message = new OV::MessageBasicRC(id, leadingCount + 3);
    message->AddRef();
    for (uint32_t i = 0; i < leadingCount; ++i) {
        message->SetUInt32(i, leading[i]);
    }
    message->SetUInt32(leadingCount, key.mType);
    message->SetUInt32(leadingCount + 1, key.mGroup);
    message->SetUInt32(leadingCount + 2, key.mInstance);
    server->Send(id, message);
    message->Release();
}
