/*
 * Shows the game-over screen after the whole party has died and then sends the player to the
 * spaceship. OnEnter leaves the online game, reports the event and creates the screen; PostUpdate
 * polls until the screen is closed and the fade is over. mScreen links the three methods, and
 * OnExit takes back the screen effect and the sound mix.
 */
#include "app/shell/states/GameOverState.h"

#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/PartyManager.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/StateServices.h"
#include "client/IGameClient.h"
#include "client/ILevelClient.h"
#include "graphics/objects/IGameGraphics.h"
#include "ui/flash/ILevelUI.h"
#include "web/IWebServices.h"

namespace {

constexpr int32_t kScreenClearStage = 3;
constexpr uint32_t kEventAllCreaturesDead = 0xF7DA68A5;

void SetAllDeadMix(bool active)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    // Both directions do nothing without a game client.
    if (!client)
        return;
    if (active)
        client->ActivateMixMode(MixModeId("mixmode_alldead"));
    else
        client->DeactivateMixMode(MixModeId("mixmode_alldead"), 0);
}

} // namespace

void cGameOverState::OnEnter(int32_t previousId, int32_t thisId)
{
    cState::OnEnter(previousId, thisId);
    if (PartyManager* party = gNeighbourServices.mPartyManager)
        party->SetStayInParty();
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    if (graphics)
    {
        graphics->SetScreenEffect(kScreenClearStage, true);
        // A fade-in is started only if the screen is dark; PostUpdate waits for a running fade.
        if (graphics->IsFadedOut())
            graphics->StartScreenFade(IGameGraphics::kFadeIn, 1.0f);
    }
    // The target is this state's own id, so the game is left while the screen stays up.
    LeaveGameToState(kStateGameOver);
    if (IWebServices* web = gNeighbourServices.mWebServices)
        if (ITelemetry* telemetry = web->GetTelemetry())
            telemetry->LogEvent("TARN_ALL_PCS_DIED");
    if (ILevelUI* ui = gNeighbourServices.mLevelUI)
    {
        ui->CreateGameOverScreen();
        // Without a level UI this stays false, and PostUpdate never asks for the spaceship.
        mScreen = true;
    }
    SetAllDeadMix(true);
    if (ILevelClient* level = gNeighbourServices.mLevelClient)
        level->HandleClientEvent(kEventAllCreaturesDead);
}

void cGameOverState::OnExit(int32_t thisId, int32_t nextId)
{
    cState::OnExit(thisId, nextId);
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->SetScreenEffect(kScreenClearStage, false);
    if (mScreen)
        if (ILevelUI* ui = gNeighbourServices.mLevelUI)
            ui->CloseGameOverScreen();
    // Reset even if the UI has gone, so the next entry does not start with an old flag.
    mScreen = false;
    SetAllDeadMix(false);
}

void cGameOverState::PostUpdate()
{
    ILevelUI* ui = gNeighbourServices.mLevelUI;
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    // Missing graphics count as a finished fade, so they cannot hold the player here.
    if (mScreen && ui && ui->IsGameOverScreenClosed() && (!graphics || graphics->IsFadeFinished()))
        if (cStateMachine* machine = GetMachine())
            machine->SetNextState(kStateSpaceship);
    cState::PostUpdate();
}
