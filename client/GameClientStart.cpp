/*
 * Keeps at most one game client current and hands its start and stop to the game mode as a pair of
 * function pointers. The current client is the shared state: starting does nothing when it is set,
 * stopping nothing when it is null.
 */
#include "client/GameClientStart.h"

#include "client/GameClient.h"

#include "app/shell/AppLog.h"
#include "app/shell/TrundleMode.h"
#include "app/shell/states/StateMachine.h"

bool StartGameClient()
{
    if (cGameClient::Get())
        return true;
    cGameClient* client = cGameClient::Create();
    if (!client)
    {
        AppLog("GameClient: the game client could not be started");
        return false;
    }
    // Made current before the state machine starts, so that code run by Start can find the client
    // through Get.
    cGameClient::SetCurrent(client);
    AppLog("GameClient: the game client started");
    if (cStateMachine* machine = client->GetStateMachine())
        machine->Start();
    return true;
}

void StopGameClient()
{
    cGameClient* client = cGameClient::Get();
    if (!client)
        return;
    cGameClient::Destroy(client);
    cGameClient::SetCurrent(nullptr);
    AppLog("GameClient: the game client stopped");
}

void InstallGameClientStart()
{
    // Static because its address is handed over and has to stay valid after this function returns.
    static const cGameClientStarter kStarter = {&StartGameClient, &StopGameClient};
    SetGameClientStarter(&kStarter);
}
