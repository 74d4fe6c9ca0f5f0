/*
 * Adds a handler to a list of message ids and later removes it using the stored server, handler,
 * list and option. The id array is kept by pointer, so it must outlive the subscription.
 */
#include "ui/flash/manager/HandlerRegistration.h"

bool RemoveHandlerFromMessages(Zo::Messaging::MessageServer* server, Zo::Messaging::IHandler* handler,
                               const uint32_t* ids, uint32_t count, int32_t option)
{
    if (!server)
        return count == 0;
    bool all = true;
    for (uint32_t i = 0; i < count; ++i)
        all = server->RemoveHandler(handler, ids[i], option) && all;
    return all;
}

void HandlerRegistration::Subscribe(Zo::Messaging::MessageServer* server, Zo::Messaging::IHandler* handler,
                                    const uint32_t* ids, uint32_t count, int32_t option)
{
    Release();
    if (!server)
        return;
    for (uint32_t i = 0; i < count; ++i)
        server->AddHandler(handler, ids[i]);
    mServer = server;
    mHandler = handler;
    mIds = ids;
    mCount = count;
    mOption = option;
}

bool HandlerRegistration::Release()
{
    Zo::Messaging::MessageServer* server = mServer;
    if (!server)
        return true;
    mServer = nullptr;
    return RemoveHandlerFromMessages(server, mHandler, mIds, mCount, mOption);
}
