#pragma once
// A handler's subscription to a fixed list of message ids on a message server, and its undoing.
// The owner fills the record when it adds the handler to each id; releasing it (the destructor
// or Release) removes the handler from every id once: the server is cleared first, so a second
// release does nothing.

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>

// Calls the server's removal of the handler for each id in order, also after one failed.
// True when count is 0 or every removal succeeded.
bool RemoveHandlerFromMessages(Zo::Messaging::MessageServer* server, Zo::Messaging::IHandler* handler,
                               const uint32_t* ids, uint32_t count, int32_t option);

struct HandlerRegistration
{
    Zo::Messaging::MessageServer* mServer = nullptr; // null: no subscription held
    Zo::Messaging::IHandler* mHandler = nullptr;
    const uint32_t* mIds = nullptr; // not owned
    uint32_t mCount = 0;
    int32_t mOption = 0; // passed to every removal

    HandlerRegistration() = default;
    HandlerRegistration(const HandlerRegistration&) = delete;
    HandlerRegistration& operator=(const HandlerRegistration&) = delete;
    ~HandlerRegistration() { Release(); }

    // Adds the handler to each id and keeps the subscription; an earlier one is released
    // first. Nothing without a server.
    void Subscribe(Zo::Messaging::MessageServer* server, Zo::Messaging::IHandler* handler, const uint32_t* ids,
                   uint32_t count, int32_t option);
    // The removal's result; true when nothing was held.
    bool Release();
};
