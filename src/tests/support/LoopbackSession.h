#pragma once
// A session for tests: Deliver hands bytes from a peer to the callback registered for the
// message id (as the transport would), peers are mapped to players by Connect, and every
// message sent is recorded with its id, player and bytes.

#include "src/ITransportSession.h"
#include "src/Message.h"
#include "src/TransportMessageCallback.h"

#include <cstdint>
#include <map>
#include <vector>

class cLoopbackSession final : public nOrvelNet::ITransportSession
{
public:
    struct cSent
    {
        uint32_t mMessageId;
        uint8_t mPlayerIndex;
        std::vector<uint8_t> mBytes;
    };

    bool RegisterHandler(uint32_t id, nOrvelNet::cTransportMessageCallback* callback) override
    {
        if (!callback || mHandlers.count(id))
            return false;
        mHandlers[id] = callback;
        mRegistrations.push_back(int64_t(id));
        return true;
    }
    bool UnregisterHandler(uint32_t id) override
    {
        if (!mHandlers.erase(id))
            return false;
        mRegistrations.push_back(-int64_t(id));
        return true;
    }
    bool GetSenderPlayer(const nOrvelNet::cMessage& message, uint8_t& playerIndex) override
    {
        auto it = mPlayers.find(message.GetSender());
        if (it == mPlayers.end())
            return false;
        playerIndex = it->second;
        return true;
    }
    nOrvelNet::cMessage* CreateMessage(uint32_t id, uint32_t size) override
    {
        auto* message = new nOrvelNet::cMessage(id, size);
        message->AddRef();
        return message;
    }
    bool Send(nOrvelNet::cMessage* message, uint8_t playerIndex) override
    {
        if (!message)
            return false;
        mSent.push_back({message->GetMessageId(), playerIndex,
                         std::vector<uint8_t>(message->GetStart(), message->GetStart() + message->GetLength())});
        return true;
    }

    // The peer's messages name that player.
    void Connect(uint32_t sender, uint8_t playerIndex) { mPlayers[sender] = playerIndex; }
    // Hands the bytes, as a message of the id from the sender, to its callback; false when the id has none.
    bool Deliver(uint32_t id, const std::vector<uint8_t>& bytes, uint32_t sender)
    {
        auto it = mHandlers.find(id);
        if (it == mHandlers.end())
            return false;
        auto* message = new nOrvelNet::cMessage(id, bytes.data(), uint32_t(bytes.size()));
        message->AddRef();
        message->SetSender(sender);
        it->second->HandleTransportMessage(message);
        message->Release();
        return true;
    }
    bool HasHandler(uint32_t id) const { return mHandlers.count(id) != 0; }

    std::vector<cSent> mSent;
    // Registrations in order: +id registered, -id unregistered.
    std::vector<int64_t> mRegistrations;

private:
    std::map<uint32_t, nOrvelNet::cTransportMessageCallback*> mHandlers;
    std::map<uint32_t, uint8_t> mPlayers;
};
