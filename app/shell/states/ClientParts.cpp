/*
 * Points the client's factory at two makers that return the shell's state machine and party
 * manager as interfaces, or null when memory for the object runs out.
 */
#include "app/shell/states/ClientParts.h"

#include "app/shell/states/PartyManager.h"
#include "app/shell/states/StateMachine.h"
#include "client/game/ClientPartsFactory.h"

#include <new>

namespace
{
IClientStateMachine* MakeClientStateMachine() { return new (std::nothrow) cStateMachine(); }
IClientPartyManager* MakeClientPartyManager() { return new (std::nothrow) PartyManager(); }
} // namespace

void InstallClientParts()
{
    gClientPartsFactory.mMakeStateMachine = &MakeClientStateMachine;
    gClientPartsFactory.mMakePartyManager = &MakeClientPartyManager;
}
