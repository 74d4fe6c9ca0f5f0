/*
 * Runs a lobby from entry to exit: OnEnter shows the map room and switches the audio mix on,
 * PostUpdate builds the lobby screen once connected and then updates it, and OnExit undoes these
 * steps. The two concrete lobbies differ in the screen kind and message family they pass up, and
 * Kill Race also polls chat.
 */
#include "app/shell/states/PvpLobbyState.h"

#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/PvpStateSteps.h"
#include "app/shell/states/SpaceshipScene.h"
#include "graphics/objects/IGameGraphics.h"
#include "src/online/GameServerMessageIds.h"
#include "ui/flash/IPvpScreens.h"

namespace {

constexpr const char* kMixMode = "mixmode_inPrePvp";
constexpr float kFadeInSeconds = 1.0f;

} // namespace

void cPvpLobbyState::OnEnter(int32_t previousId, int32_t thisId)
{
    cState::OnEnter(previousId, thisId);
    ShowPvpScene(cSpaceshipScene::kRoomMap);
    SetPvpConnectionWatch(1);
    mScreenCreated = false;
    SetPvpMixMode(kMixMode, true);
}

void cPvpLobbyState::OnExit(int32_t, int32_t nextId)
{
    SetPvpMixMode(kMixMode, false);
    if (mLobbyFamily != 0 && IsGameServerConnected())
        UnregisterStateCallback(mLobbyFamily);
    // Still null if the state is left before a connection came up. Clearing it after Release lets
    // the next entry build a new screen.
    if (mpLobbyScreen)
    {
        mpLobbyScreen->SetVisible(false);
        mpLobbyScreen->UnloadLayout();
        mpLobbyScreen->Release();
        mpLobbyScreen = nullptr;
    }
    HidePvpSceneFor(nextId);
}

void cPvpLobbyState::PostUpdate()
{
    if (!mScreenCreated && IsGameServerConnected())
    {
        // Set before the attempt, so a screen that cannot be made is not tried again each frame;
        // OnEnter allows the next try.
        mScreenCreated = true;
        if (!mpLobbyScreen)
        {
            IPvpScreens* screens = PvpScreens();
            mpLobbyScreen = screens ? screens->CreateLobbyScreen(mKind) : nullptr;
            if (mpLobbyScreen)
            {
                mpLobbyScreen->BuildOnMainWindow();
                mpLobbyScreen->SetVisible(true);
            }
        }
        IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
        // Fades in only if an earlier fade left the picture dark and there is a lobby screen to
        // reveal.
        if (mpLobbyScreen && graphics && graphics->IsFadedOut())
            graphics->StartScreenFade(IGameGraphics::kFadeIn, kFadeInSeconds);
    }
    if (mpLobbyScreen)
        mpLobbyScreen->Update();
}

cJuggernautLobbyState::cJuggernautLobbyState() : cPvpLobbyState(IPvpScreens::kLobbyJuggernaut, 0) {}

cKillRaceLobbyState::cKillRaceLobbyState() : cPvpLobbyState(IPvpScreens::kLobbyKillRace, kGmsKillRaceLobbyGMSMsgs) {}

void cKillRaceLobbyState::Update()
{
    PollPvpChatTriggers();
}
