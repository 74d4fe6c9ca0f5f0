/*
 * Gives the defaults of a state that overrides nothing: messages are not handled, nothing is
 * drawn, and the game client is called only when it exists.
 */
#include "app/shell/states/State.h"

#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"

bool cState::HandleMessage(uint32_t, Zo::Messaging::IMessageRC*)
{
    return false;
}

void cState::Init(cStateMachine* machine)
{
    mpMachine = machine;
}

void cState::Draw(void*, void*, void*, void*) {}

// An override that wants another watch mode must set it after this call.
void cState::OnEnter(int32_t, int32_t)
{
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->SetConnectionWatchMode(0);
}

void cState::OnExit(int32_t, int32_t) {}

void cState::PostUpdate()
{
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->CheckOnlineConnection();
}
