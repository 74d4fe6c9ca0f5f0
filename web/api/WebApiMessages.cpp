#include "web/api/WebApiMessages.h"

#include "web/RecordMessage.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

void SendWebApiMessage(OV::MessageBasicRC* message)
{
    message->AddRef();
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer()) {
        server->Send(message->GetMessageId(), message);
    }
    message->Release();
}

void SendWebApiRecord(uint32_t id, const void* record)
{
    SendWebApiMessage(nRecordMessage::Make(id, record));
}
