/*
 * Sends the counter notice under a reference of its own, so a handler that takes and drops one
 * cannot delete it during Send.
 */
#include "editor/ui/CounterChangedMessage.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"

void SendCounterChanged(const void* source, uint32_t counterId)
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
        return;
    auto* message = new cCounterChangedMessage(source, counterId);
    message->AddRef();
    server->Send(kMsgCounterChanged, message);
    message->Release();
}
