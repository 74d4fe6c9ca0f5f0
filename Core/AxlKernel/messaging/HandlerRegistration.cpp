/*
 * Ties one handler to a list of message ids on a server, keeping server, handler and ids so that
 * Remove can take back what Register added.
 */
#include "Core/AxlKernel/messaging/HandlerRegistration.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

namespace Zo::Messaging {

bool HandlerRegistration::Register(MessageServer* server, IHandler* handler, const uint32_t* ids, uint32_t count,
                                   uint32_t options)
{
    // Runs before the arguments are checked, so a call that fails still drops the earlier
    // registration.
    Remove();
    IHandlerRC* counted = nullptr;
    if (options & kOptionRefCounted)
        counted = dynamic_cast<IHandlerRC*>(handler);
    if (server == nullptr || handler == nullptr || (count != 0 && ids == nullptr) ||
        ((options & kOptionRefCounted) && counted == nullptr))
        return false;
    mpServer = server;
    mpHandler = handler;
    mIds.assign(ids, ids + count);
    mOptions = options;
    for (uint32_t id : mIds)
    {
        // The IHandlerRC overload marks the record as reference counted; the plain one does not.
        if (counted)
            server->AddHandler(counted, id);
        else
            server->AddHandler(handler, id);
    }
    return true;
}

void HandlerRegistration::Remove()
{
    if (mpServer == nullptr)
        return;
    // The server is called here, also from the destructor, so it must outlive the registration.
    RemoveHandlerFromMessages(mpServer, mpHandler, mIds.data(), uint32_t(mIds.size()));
    mpServer = nullptr;
    mpHandler = nullptr;
    mIds.clear();
    mOptions = 0;
}

void RemoveHandlerFromMessages(MessageServer* server, IHandler* handler, const uint32_t* ids, uint32_t count)
{
    if (server == nullptr || handler == nullptr || ids == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
        server->RemoveHandler(handler, ids[i], kPriorityAny);
}

} // namespace Zo::Messaging
