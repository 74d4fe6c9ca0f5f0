#pragma once
// IClientPartyManager: what the game client asks of the shell's party manager, which
// implements it; AsPartyManager hands the shell's own type back to the shell's callers.

#include <cstdint>

class PartyManager;

class IClientPartyManager
{
public:
    virtual ~IClientPartyManager() = default;

    virtual void RegisterMessages() = 0;
    virtual void UnregisterMessages() = 0;
    virtual void Update(float seconds) = 0;
    virtual int32_t GetPartySize() const = 0;
    virtual void LeaveParty() = 0;
    virtual void LeaveUnlessStaying() = 0;
    virtual void Reset() = 0;
    virtual PartyManager* AsPartyManager() = 0;
};
