#pragma once
// nOrvelNet::cTransport: the game-server transport's message dispatcher. Each transport
// message id has at most one callback; the callbacks are borrowed (their owners unregister
// them before deleting them). A received message goes to the callback of its transport id.

#include <cstdint>
#include <map>

namespace nOrvelNet {

class cMessage;
class cTransportMessageCallback;

class cTransport
{
public:
    // False, logged "duplicate message handler registration attempted [mid=<id>]", when the id
    // already has a callback (the first one stays); false without logging for a null callback.
    bool RegisterMessageHandler(uint8_t transportId, cTransportMessageCallback* callback);
    // False, logged "request to unregister undefined message handler [mid=<id>]", when the id
    // has no callback.
    bool UnregisterMessageHandler(uint8_t transportId);
    bool HasMessageHandler(uint8_t transportId) const { return mCallbacks.count(transportId) != 0; }
    // Hands the message to the id's callback; false when it has none.
    bool Dispatch(uint8_t transportId, cMessage* message) const;

private:
    std::map<uint8_t, cTransportMessageCallback*> mCallbacks;
};

} // namespace nOrvelNet
