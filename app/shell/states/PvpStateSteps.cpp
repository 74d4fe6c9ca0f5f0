/*
 * Wraps the game UI, the spaceship scene and the game client for the lobby and results states.
 * Services are looked up on each call, and a missing UI or client turns the step into a null
 * result or no action. cPvpFamilyCallback keeps its own registered flag, which decides whether
 * there is anything to take back.
 */
#include "app/shell/states/PvpStateSteps.h"

#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/SpaceshipScene.h"
#include "client/IGameClient.h"
#include "ui/flash/IGameUI.h"

IPvpScreens* PvpScreens()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetPvpScreens() : nullptr;
}

void ShowPvpScene(int32_t room)
{
    GetSpaceshipScene().Show(true, room, 0);
}

void HidePvpSceneFor(int32_t nextId)
{
    if (!cSpaceshipScene::KeepsScene(nextId))
        GetSpaceshipScene().Hide();
}

void SetPvpMixMode(const char* name, bool on)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    if (!client)
        return;
    if (on)
        client->ActivateMixMode(MixModeId(name));
    else
        client->DeactivateMixMode(MixModeId(name), 0);
}

void SetPvpConnectionWatch(int32_t mode)
{
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->SetConnectionWatchMode(mode);
}

void PollPvpChatTriggers()
{
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->PollChatTriggers();
}

bool cPvpFamilyCallback::Register()
{
    // A repeated call does not register twice, and after a failure the flag stays false, so a
    // later call tries again.
    if (!mRegistered)
        mRegistered = RegisterStateCallback(mFamily, &mCallback);
    return mRegistered;
}

void cPvpFamilyCallback::Unregister()
{
    if (!mRegistered)
        return;
    UnregisterStateCallback(mFamily);
    mRegistered = false;
}
