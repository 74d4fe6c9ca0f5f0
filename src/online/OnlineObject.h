#pragma once
// cOnlineObject: the online object the front end reaches through the neighbour table. It owns
// the game-server transport's dispatcher from its making to its end. The game-server client
// session exists only while a game is joined; until then it is not connected, the local index
// is 0 and sends are refused.
// Offline (made without an online platform) it works the same, and its offline flag tells the
// connection watcher and the collection room to ask for nothing of the online service.
//
// Transport ids: the game-server messages this client reads or sends are attached at making,
// each under the transport id of its own number (all of them are below 256); any other id has
// no transport id.

#include "src/online/IOrvelOnline.h"
#include "src/online/Transport.h"

#include <cstdint>
#include <map>

namespace nOrvelNet {

class cOnlineObject final : public IOrvelOnline
{
public:
    explicit cOnlineObject(bool offline);
    cOnlineObject(const cOnlineObject&) = delete;
    cOnlineObject& operator=(const cOnlineObject&) = delete;

    bool HasTransportDispatcher() override { return true; }
    // No client session is made yet (joining a game comes later): never connected, index 0.
    bool IsConnectedToGameServer() override { return false; }
    uint8_t GetLocalPlayerIndex() override { return 0; }
    // A missing mapping logs "failed to map GMS message ID <id>. Did you forget to update Attach()?".
    bool GetTransportId(uint32_t gameServerMessageId, uint8_t& transportId) override;
    bool RegisterMessageHandler(uint8_t transportId, cTransportMessageCallback* callback) override;
    bool UnregisterMessageHandler(uint8_t transportId) override;
    cMessage* CreateMessage(uint32_t gameServerMessageId, uint32_t size) override;
    // Without a session: false, logged "failed to send message [id=<id>]".
    bool Send(cMessage* message, int32_t priority, int32_t reliability, int32_t channel) override;
    void CloseClientSession() override;
    bool IsOffline() override { return mOffline; }

    cTransport& GetTransport() { return mTransport; }

private:
    // The game-server messages of this client and their transport ids.
    void Attach();

    cTransport mTransport;
    std::map<uint32_t, uint8_t> mTransportIds;
    bool mOffline;
};

} // namespace nOrvelNet
