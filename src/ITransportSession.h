#pragma once
// A game-server session as the authoritative simulator sees it: the dispatcher that hands
// received messages to the callback registered for their game-server message id, the mapping
// from a message's sender to a player of the session, and sending to one player. The game
// networking layer implements it over its transport; tests use a loopback that records what is
// sent (src/tests/support/LoopbackSession.h).

#include <cstdint>

namespace nOrvelNet {

class cMessage;
class cTransportMessageCallback;

class ITransportSession
{
public:
    // False when the id already has a callback.
    virtual bool RegisterHandler(uint32_t gameServerMessageId, cTransportMessageCallback* callback) = 0;
    // False when the id has none.
    virtual bool UnregisterHandler(uint32_t gameServerMessageId) = 0;
    // The player index of the message's sender; false when the sender is no player of the session.
    virtual bool GetSenderPlayer(const cMessage& message, uint8_t& playerIndex) = 0;
    // A new message (one reference, the caller's) of the game-server message id with room for size bytes.
    virtual cMessage* CreateMessage(uint32_t gameServerMessageId, uint32_t size) = 0;
    // Sends the message to the player (255: every player); takes no reference. False when not sent.
    virtual bool Send(cMessage* message, uint8_t playerIndex) = 0;

protected:
    ~ITransportSession() = default;
};

} // namespace nOrvelNet
