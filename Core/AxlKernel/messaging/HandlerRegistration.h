#pragma once
// Zo::Messaging::HandlerRegistration: a handler's registration with a message server for a list
// of message ids, kept so that it can be taken back in one call. The handler is removed for
// every id when Remove runs or the registration is destroyed.

#include <cstdint>
#include <vector>

namespace Zo::Messaging {

class IHandler;
class MessageServer;

class HandlerRegistration
{
public:
    // Options of a registration.
    static constexpr uint32_t kOptionRefCounted = 1; // the server keeps a reference on the handler

    HandlerRegistration() = default;
    ~HandlerRegistration() { Remove(); }
    HandlerRegistration(const HandlerRegistration&) = delete;
    HandlerRegistration& operator=(const HandlerRegistration&) = delete;

    // Takes back any earlier registration, then adds the handler for each id in order. False,
    // with nothing registered, for a null server or handler; a reference-counted registration
    // needs a handler that derives from IHandlerRC.
    bool Register(MessageServer* server, IHandler* handler, const uint32_t* ids, uint32_t count,
                  uint32_t options = 0);
    // Removes the handler for every id (at any priority) and forgets the record.
    void Remove();

    bool IsRegistered() const { return mpServer != nullptr; }
    MessageServer* GetServer() const { return mpServer; }
    IHandler* GetHandler() const { return mpHandler; }
    const std::vector<uint32_t>& GetIds() const { return mIds; }
    uint32_t GetOptions() const { return mOptions; }

private:
    MessageServer* mpServer = nullptr;
    IHandler* mpHandler = nullptr;
    std::vector<uint32_t> mIds;
    uint32_t mOptions = 0;
};

// Removes the handler from the server for each of the ids, at any priority.
void RemoveHandlerFromMessages(MessageServer* server, IHandler* handler, const uint32_t* ids, uint32_t count);

} // namespace Zo::Messaging
