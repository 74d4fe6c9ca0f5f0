/*
 * Runs the level while the local player only watches. Entry and exit switch audio, UI, triggers
 * and simulator listening according to the neighbouring state, so that a change between level
 * states keeps what both sides share. mWatched links the rest: SwitchWatchedPlayer chooses it, and
 * PostUpdate looks up that player's creature each frame for the camera before ticking the level.
 */
#include "app/shell/states/ObserverState.h"

#include "app/kernel/assets/ICursorManager.h"
#include "app/shell/states/InLevelInput.h"
#include "app/shell/states/LevelQueries.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/ILevelClient.h"
#include "client/input/ITriggerSets.h"
#include "graphics/objects/IGameGraphics.h"
#include "ui/flash/IGameUI.h"
#include "ui/flash/ILevelUI.h"

#include <algorithm>

namespace {

constexpr uint32_t kTriggerSwitchWatched = 0x10000016;
constexpr uint64_t kLookForPlayerAfterMs = 10000;

} // namespace

void cObserverState::Init(cStateMachine* machine)
{
    cLevelState::Init(machine);
    AddWatchingFamilies(true);
    // Reset here and not in OnEnter, so a player chosen earlier is still the watched one when the
    // state is entered again.
    mWatched = -1;
}

void cObserverState::OnEnter(int32_t previousId, int32_t thisId)
{
    cLevelState::OnEnter(previousId, thisId);
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->SetConnectionWatchMode(1);
    if (!IsLevelStateId(previousId))
        EnterLevelAudio();
    SetMixMode("mixmode_observer", true);
    ILevelUI* ui = gNeighbourServices.mLevelUI;
    if (ui)
        ui->SetWatching(true);
    // Coming from kStateInLevel this is skipped; OnExit likewise keeps the screen and chat mode
    // when that state is next.
    if (ui && previousId != kStateInLevel)
    {
        ui->EnsureGameplayScreen();
        ui->SetChatMode(2);
    }
    MakeTriggerSet();
    ListenToFamilies();
    ILevelClient* level = gNeighbourServices.mLevelClient;
    mEntryMs = level ? level->GetSimTimeMs() : 0;
    if (ICursorManager* cursors = GetCursorManagerInterface())
        cursors->SetActiveCursor(kCursorDefault);
}

void cObserverState::OnExit(int32_t thisId, int32_t nextId)
{
    cLevelState::OnExit(thisId, nextId);
    ILevelClient* level = gNeighbourServices.mLevelClient;
    // The level ends only when the next state is outside the level states.
    if (!IsLevelStateId(nextId) && level)
        level->EndLevel();
    StopListening();
    ILevelUI* ui = gNeighbourServices.mLevelUI;
    if (nextId != kStateInLevel && ui)
    {
        ui->ReleaseGameplayScreen();
        ui->ResetChatMode();
    }
    SetMixMode("mixmode_observer", false);
    if (IsLevelStateId(nextId))
    {
        if (ui)
            ui->SetWatching(false);
    }
    else
    {
        LeaveLevelAudio();
    }
    ReleaseTriggerSet();
}

void cObserverState::Update()
{
    if (ILevelClient* level = gNeighbourServices.mLevelClient)
    {
        level->ToggleGameMenuOnEscape();
        level->PollChatTriggers();
    }
    ITriggerSets* triggers = LevelTriggerSets();
    if (triggers && triggers->TriggerFired(kTriggerSwitchWatched))
        SwitchWatchedPlayer();
}

void cObserverState::PostUpdate()
{
    ILevelClient* level = gNeighbourServices.mLevelClient;
    uint32_t object = 0;
    if (mWatched != -1)
    {
        cLevelPlayerInfo player;
        if (level && level->GetPlayer(uint8_t(mWatched), player))
            object = player.mCreature;
    }
    else if (level && level->GetSimTimeMs() - mEntryMs > kLookForPlayerAfterMs)
    {
        // The camera object was settled above, so a player found here is followed from the next
        // frame. The test is strict: nothing happens at exactly 10000 ms.
        SwitchWatchedPlayer();
    }
    FollowCamera(object);
    cState::PostUpdate();
    if (level)
        level->Update(0);
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->SetDrawFlag();
    CarryOutPendingExit();
}

void cObserverState::SwitchWatchedPlayer()
{
    ILevelClient* level = gNeighbourServices.mLevelClient;
    if (!level)
        return;
    const std::vector<uint8_t> players = level->ListPlayerIndices(true);
    if (players.empty())
        return;
    size_t start = 0;
    // The search starts behind the watched player and tries that player last. With players {0, 2,
    // 3} and 2 watched, start is 2 and the order is 3, 0, 2. If the watched index has left the
    // list, the search starts at the front.
    const auto current = std::find(players.begin(), players.end(), mWatched);
    if (mWatched != -1 && current != players.end())
        start = size_t(current - players.begin()) + 1;
    for (size_t step = 0; step < players.size(); ++step)
    {
        const uint8_t index = players[(start + step) % players.size()];
        cLevelPlayerInfo player;
        cLevelObjectInfo creature;
        if (level->GetPlayer(index, player) && level->GetObjectInfo(player.mCreature, creature) &&
            creature.mHitPoints > 0.0f)
        {
            mWatched = index;
            return;
        }
    }
}
