/*
 * Chooses between queueing and sending at once by the server's reference counting option, and
 * applies one handler to a table of ids on the current server.
 */
#include "Core/AxlKernel/messaging/MessagePosting.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

namespace OV {

void PostBasicMessage(Zo::Messaging::MessageServer* server, uint32_t id, Zo::Messaging::IMessageRC* message,
                      Zo::Messaging::IHandler* target)
{
    if (!server)
        return;
    // Post takes its own reference, so the caller may release the message on return.
    if (server->GetOption(Zo::Messaging::MessageServer::kOptionReferenceCounting))
        server->Post(id, message, 0, target);
    else
        server->Send(id, message, target);
}

void RegisterHandlerForIds(Zo::Messaging::IHandler* handler, const uint32_t* ids, size_t count, bool add)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server || !handler)
        return;
    // With a count of 0, ids is not read.
    for (size_t i = 0; i < count; ++i)
    {
        if (add)
            server->AddHandler(handler, ids[i]);
        else
            server->RemoveHandler(handler, ids[i], Zo::Messaging::kPriorityAny);
    }
}

} // namespace OV
