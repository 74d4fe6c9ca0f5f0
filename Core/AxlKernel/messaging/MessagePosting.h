#pragma once
// Small helpers over the current message server.

#include <cstddef>
#include <cstdint>

namespace Zo::Messaging {
class IHandler;
class IMessageRC;
class MessageServer;
}

namespace OV {

// Posts the message (to target only, when given) on a server that keeps references to what
// it queues; a server that keeps none could not free the message, so it is sent at once
// instead. Nothing happens without a server. The caller keeps its own reference.
void PostBasicMessage(Zo::Messaging::MessageServer* server, uint32_t id, Zo::Messaging::IMessageRC* message,
                      Zo::Messaging::IHandler* target = nullptr);

// Adds (or removes, at any priority) the handler for every id of the table on the current
// message server; nothing without a server.
void RegisterHandlerForIds(Zo::Messaging::IHandler* handler, const uint32_t* ids, size_t count, bool add);

} // namespace OV
