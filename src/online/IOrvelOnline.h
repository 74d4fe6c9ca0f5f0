#pragma once
// What the front end needs of the online object: the game-server session's state, the
// transport's message-handler table (by transport id, mapped from the game-server message id)
// and sending on the client session. Published in the neighbour table once it exists.

#include <cstdint>

namespace nOrvelNet {
class cMessage;
class cTransportMessageCallback;
}

// Priorities and reliabilities of the client session's send.
inline constexpr int32_t kSendPriorityMedium = 1;
inline constexpr int32_t kSendReliableOrdered = 3;

class IOrvelOnline
{
public:
    virtual bool HasTransportDispatcher() = 0;
    // The transport exists and the client session's state is connected.
    virtual bool IsConnectedToGameServer() = 0;
    // The session's local gameplay index, 0 without a session.
    virtual uint8_t GetLocalPlayerIndex() = 0;
    // The transport id of a game-server message id; false (logged) when there is no mapping.
    virtual bool GetTransportId(uint32_t gameServerMessageId, uint8_t& transportId) = 0;
    // False (logged) when the id already has a callback.
    virtual bool RegisterMessageHandler(uint8_t transportId, nOrvelNet::cTransportMessageCallback* callback) = 0;
    // False (logged) when the id has none.
    virtual bool UnregisterMessageHandler(uint8_t transportId) = 0;
    // A new message (one reference, the caller's) for the game-server message id.
    virtual nOrvelNet::cMessage* CreateMessage(uint32_t gameServerMessageId, uint32_t size) = 0;
    // Sends on the client session; false (logged) on failure or without a session.
    virtual bool Send(nOrvelNet::cMessage* message, int32_t priority, int32_t reliability, int32_t channel) = 0;
    virtual void CloseClientSession() = 0;
    // The online object runs without the online service.
    virtual bool IsOffline() = 0;

protected:
    ~IOrvelOnline() = default;
};
