#pragma once
// Receivers of game-server messages from the transport (the game simulator among them).

namespace nOrvelNet {

class cMessage;

class cTransportMessageCallback
{
public:
    virtual ~cTransportMessageCallback() = default;
    virtual void HandleTransportMessage(cMessage* message) = 0;
};

} // namespace nOrvelNet
