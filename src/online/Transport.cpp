/*
 * Routes received messages to callbacks through a map keyed by one-byte id. Registration changes
 * the map, Dispatch only reads it, and failures are reported by returning false.
 */
#include "src/online/Transport.h"

#include "app/kernel/AppLog.h"
#include "src/TransportMessageCallback.h"

namespace nOrvelNet {

bool cTransport::RegisterMessageHandler(uint8_t transportId, cTransportMessageCallback* callback)
{
    if (!callback)
        return false;
    // emplace leaves an existing entry alone and reports false, so one call both tests for a
    // duplicate and inserts.
    if (!mCallbacks.emplace(transportId, callback).second)
    {
        AppLog("duplicate message handler registration attempted [mid=%u]", unsigned(transportId));
        return false;
    }
    return true;
}

bool cTransport::UnregisterMessageHandler(uint8_t transportId)
{
    if (mCallbacks.erase(transportId) == 0)
    {
        AppLog("request to unregister undefined message handler [mid=%u]", unsigned(transportId));
        return false;
    }
    return true;
}

bool cTransport::Dispatch(uint8_t transportId, cMessage* message) const
{
    auto found = mCallbacks.find(transportId);
    if (found == mCallbacks.end() || !message)
        return false;
    // The iterator is not used after this call, so a handler may unregister its own id while it
    // runs without upsetting the lookup.
    found->second->HandleTransportMessage(message);
    return true;
}

} // namespace nOrvelNet
