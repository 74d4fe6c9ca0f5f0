/*
 * Brackets one send with a reference pair, so the message is released even when there is no
 * server.
 */
#include "editor/model/placement/PlacementMessages.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"

void SendPlacementMessage(uint32_t id, Zo::Messaging::MessageRC* message)
{
    message->AddRef();
    if (Zo::Messaging::MessageServer* server = GetMessageManager())
        server->Send(id, message);
    message->Release();
}
