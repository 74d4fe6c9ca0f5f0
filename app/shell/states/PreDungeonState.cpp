/*
 * Takes the player from the spaceship into a level with a phase machine stepped by PostUpdate; an
 * unfinished phase leaves mPhase as it is and is tried again on the next frame. OnEnter restarts
 * the machine and registers the arena countdown handler built in Init. DownloadPhase and
 * CreatureAssetPhase do the creature work and share ReportProgress, which measures against the
 * fraction kept in the simulator. Replays walk the same phases but get their assets and level from
 * the game client, without waiting for a server connection.
 */
#include "app/shell/states/PreDungeonState.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/NamedObjects.h"
#include "app/kernel/assets/ICursorManager.h"
#include "app/shell/AppFramework.h"
#include "src/MessageReader.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/StateServices.h"
#include "bake/IBlockDataManager.h"
#include "client/IClientSimulator.h"
#include "client/IGameClient.h"
#include "graphics/core/IRenderFeatures.h"
#include "graphics/objects/IGameGraphics.h"
#include "src/Message.h"
#include "src/MessageReadContext.h"
#include "src/online/GameServerMessageIds.h"
#include "ui/flash/IGameUI.h"

#include <cmath>
#include <malloc.h>
#include <vector>

namespace {

// The numbers are not the running order: phase 2 goes on to 4, 4 to 3, and 3 to 5. Compare phases
// by name, not with less-than.
enum : int32_t
{
    kPhaseConnect = 0,
    kPhaseDownloads = 1,
    kPhaseCreatureAssets = 2,
    kPhaseCameraFlight = 3,
    kPhasePlayersReady = 4,
    kPhaseFade = 5,
    kPhaseStartLevel = 6,
    kPhaseLevelGraphics = 7,
    kPhaseGameStart = 8,
};
// Results of UpdateCreatureDownloads as DownloadPhase reads them; a value other than failed or
// done counts as still waiting.
enum : int32_t
{
    kDownloadsWaiting = 0,
    kDownloadsFailed = 1,
    kDownloadsDone = 2,
};
constexpr int32_t kCreatureSlots = 3;
constexpr uint32_t kCursorDefault = 0x1002;
constexpr uint32_t kCursorWait = 0x1003;

cPreDungeonState* gPreDungeonState = nullptr;

void SetCursor(uint32_t id)
{
    if (ICursorManager* cursors = GetCursorManagerInterface())
        cursors->SetActiveCursor(id);
}

IClientSimulator* Simulator()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetClientSimulator() : nullptr;
}

std::vector<uint8_t> PlayerIndices()
{
    std::vector<uint8_t> indices;
    if (IClientSimulator* simulator = Simulator())
        simulator->ListPlayerIndices(indices);
    return indices;
}

// True implies that the game client exists, which is why the replay branches below use client
// without checking it again.
bool IsReplaying()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client && client->IsReplaying();
}

bool BlockDataBusy()
{
    IBlockDataManager* blocks = gNeighbourServices.mBlockData;
    return blocks && blocks->HasQueuedWork();
}

cAppFramework* Framework()
{
    return static_cast<cAppFramework*>(GetAppFramework());
}

void OnArenaGameMessage(cState* target, nOrvelNet::cMessage* message)
{
    static const cSubMessageEntry kEntries[] = {
        {cPreDungeonState::kSubMessageArenaCountdown, 4,
         [](cState*, nOrvelNet::cMessage& m, nOrvelNet::cMessageReadContext& context) {
             float seconds = 0.0f;
             IGameUI* ui = gNeighbourServices.mGameUI;
             // The countdown reaches the UI only when the float could be read, so a failed read
             // does not reset it to 0.
             if (nOrvelNet::cMessageReader(m, context).F32(seconds) && ui)
                 ui->SetArenaCountdown(seconds);
         }},
    };
    if (message)
        DispatchSubMessage(target, *message, kEntries, 1);
}

} // namespace

cPreDungeonState* GetPreDungeonState()
{
    return gPreDungeonState;
}

cPreDungeonState::cPreDungeonState()
{
    gPreDungeonState = this;
}

cPreDungeonState::~cPreDungeonState()
{
    // Clears the pointer only if it still names this object, so destroying an older instance does
    // not hide a newer one.
    if (gPreDungeonState == this)
        gPreDungeonState = nullptr;
}

void cPreDungeonState::Init(cStateMachine* machine)
{
    cState::Init(machine);
    // Made once and kept until Shutdown, because registration hands out a raw pointer to it;
    // OnEnter and OnExit only register and unregister it.
    mArenaGameHandler = std::make_unique<cStateMessageCallback>(&OnArenaGameMessage, this);
}

void cPreDungeonState::Shutdown()
{
    mArenaGameHandler.reset();
}

void cPreDungeonState::OnEnter(int32_t previousId, int32_t thisId)
{
    cState::OnEnter(previousId, thisId);
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->ResetUIState();
    cSpaceshipScene& scene = GetSpaceshipScene();
    // A hidden scene stays hidden; only one already on show is moved to the planet room.
    if (scene.IsShown())
        scene.Show(false, cSpaceshipScene::kRoomPlanet, 0);
    if (IsGameServerConnected() && mArenaGameHandler)
        RegisterStateCallback(kGmsArenaGameGMSMsgs, mArenaGameHandler.get());
    SetCursor(kCursorWait);
    // A second visit must start over, since mPhase still holds the phase in which the last one
    // ended.
    mPhase = kPhaseConnect;
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->SetConnectionWatchMode(1);
}

void cPreDungeonState::OnExit(int32_t thisId, int32_t nextId)
{
    cState::OnExit(thisId, nextId);
    SetCursor(kCursorDefault);
    if (IsGameServerConnected())
        UnregisterStateCallback(kGmsArenaGameGMSMsgs);
}

// The stored fraction changes only together with a send, so steps too small to report add up
// against the last stored value until they pass the threshold. Going from 0.5 to 0.5 sends
// nothing, from 0.5 to 0.667 sends once. Nothing is sent when the simulator has no progress for
// the local player.
void cPreDungeonState::ReportProgress(float fraction)
{
    IClientSimulator* simulator = Simulator();
    IGameClient* client = gNeighbourServices.mGameClient;
    if (!simulator || !client)
        return;
    const uint8_t local = client->GetLocalTeamIndex();
    float stored = 0.0f;
    if (!simulator->GetPlayerLoadProgress(local, stored) || !(std::fabs(stored - fraction) > kProgressStep))
        return;
    simulator->SetPlayerLoadProgress(local, fraction);
    SendPlayerStatus(kStatusProgress, fraction);
}

// Progress is the number of creatures that have arrived over three slots per player: with two
// players and four creatures here it is 4 / 6 = 0.667. During a replay the fraction stays 0. The
// phase itself ends on the result of UpdateCreatureDownloads, not on this fraction.
void cPreDungeonState::DownloadPhase()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    IClientSimulator* simulator = Simulator();
    const std::vector<uint8_t> players = PlayerIndices();
    float fraction = 0.0f;
    if (!IsReplaying() && client && simulator)
    {
        int32_t arrived = 0;
        for (uint8_t player : players)
            for (int32_t slot = 0; slot < kCreatureSlots; ++slot)
            {
                uint64_t id = 0;
                OV::cAsset* asset = nullptr;
                // An empty slot (id 0) is not counted as arrived but still counts in expected, so
                // a player with two creatures stops at 2 / 3.
                if (simulator->GetPlayerCreature(player, slot, id, asset) && id != 0 && asset &&
                    !client->IsCreatureDownloadPending(id))
                    ++arrived;
            }
        const int32_t expected = kCreatureSlots * int32_t(players.size());
        // A divisor of at least 1 keeps an empty player list from giving 0 / 0.
        fraction = float(arrived) / float(expected < 1 ? 1 : expected);
    }
    // Without a game client the downloads count as done, so the machine does not stall here.
    switch (client ? client->UpdateCreatureDownloads() : kDownloadsDone)
    {
    case kDownloadsDone:
        // Sent directly, because the computed fraction can stay below 1 when slots are empty.
        SendPlayerStatus(kStatusProgress, 1.0f);
        if (IBlockDataManager* blocks = gNeighbourServices.mBlockData)
            blocks->CancelRequestGroup(kCreatureAssetRequestGroup);
        mPhase = kPhaseCreatureAssets;
        break;
    case kDownloadsFailed:
        LeaveGameToState(kStateSpaceship);
        // Leaving the phase keeps the request to leave from being repeated by this branch on the
        // next frame.
        mPhase = kPhaseCreatureAssets;
        break;
    default:
        ReportProgress(fraction);
        break;
    }
}

// Runs each frame until the block data manager has no queued work, or just once if the property
// does not ask for that wait. The pending count feeds the progress report alone. Unlike in
// DownloadPhase, empty slots are left out of the total: one player with two creatures, one of them
// pending, reports (2 - 1) / 2 = 0.5.
void cPreDungeonState::CreatureAssetPhase()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    IClientSimulator* simulator = Simulator();
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    const std::vector<uint8_t> players = PlayerIndices();
    int32_t total = 0;
    int32_t pending = 0;
    if (IsReplaying())
    {
        pending = client->CountReplayCreatureAssets(total);
    }
    else if (simulator)
    {
        for (uint8_t player : players)
            for (int32_t slot = 0; slot < kCreatureSlots; ++slot)
            {
                uint64_t id = 0;
                OV::cAsset* asset = nullptr;
                if (!simulator->GetPlayerCreature(player, slot, id, asset) || id == 0 || !asset)
                    continue;
                ++total;
                // Asked again on each pass through this phase; a true result is counted as not
                // loaded yet.
                if (graphics && graphics->RequestCreatureAsset(asset, id, true))
                    ++pending;
            }
    }
    ReportProgress(float(total - pending) / float(total < 1 ? 1 : total));

    const bool wait = AppPropertyList().GetBool(kPropertyWaitForBlockData);
    IRenderFeatures* features = gNeighbourServices.mRenderFeatures;
    cAppFramework* framework = Framework();
    // The busy render flag and the framework's busy state are raised while waiting and must both
    // be lowered on the way out, or they would outlast the loading.
    if (wait && BlockDataBusy())
    {
        if (features)
            features->SetFeatureFlags(kBusyRenderFeature, kBusyRenderBit);
        if (framework && !framework->IsBusy())
            framework->SetBusy(true);
        return;
    }
    // Reached also when no wait took place, so the flag is cleared regardless, while SetBusy is
    // called only on a real change.
    if (features)
        features->ClearFeatureFlags(kBusyRenderFeature, kBusyRenderBit);
    if (framework && framework->IsBusy())
        framework->SetBusy(false);
    SendPlayerStatus(kStatusCreaturesLoaded, 1.0f);
    if (graphics)
    {
        // Idle resources are released before the creatures' graphics are prepared, not after.
        graphics->ReleaseIdleGraphicsResources();
        if (simulator)
            for (uint8_t player : players)
                for (int32_t slot = 0; slot < kCreatureSlots; ++slot)
                {
                    uint64_t id = 0;
                    OV::cAsset* asset = nullptr;
                    if (simulator->GetPlayerCreature(player, slot, id, asset) && id != 0 && asset)
                        graphics->PrepareCreatureGraphics(asset);
                }
    }
    mPhase = kPhasePlayersReady;
}

// Every case ends in a break, so the machine moves by at most one phase per frame and a new phase
// first runs on the following frame.
void cPreDungeonState::PostUpdate()
{
    cState::PostUpdate();
    IGameClient* client = gNeighbourServices.mGameClient;
    IClientSimulator* simulator = Simulator();
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    cSpaceshipScene& scene = GetSpaceshipScene();
    switch (mPhase)
    {
    case kPhaseConnect:
        if (IsReplaying())
        {
            // Requested once, as the phase changes with it; from here a replay shares the download
            // phase with a live game.
            client->RequestReplayCreatureAssets();
            mPhase = kPhaseDownloads;
        }
        else if (IsGameServerConnected())
        {
            mPhase = kPhaseDownloads;
        }
        break;
    case kPhaseDownloads:
        DownloadPhase();
        break;
    case kPhaseCreatureAssets:
        CreatureAssetPhase();
        break;
    case kPhaseCameraFlight:
        // No simulator counts as no flight, so the fade can still start.
        if (!(simulator && simulator->HasActiveSplineCamera()))
        {
            if (graphics)
                graphics->StartScreenFade(IGameGraphics::kFadeOut, kFadeSeconds);
            mPhase = kPhaseFade;
        }
        break;
    case kPhasePlayersReady:
    {
        // Starts true, so an empty player list passes at once; otherwise a single player who is
        // not ready holds everyone here.
        bool ready = true;
        for (uint8_t player : PlayerIndices())
            ready = ready && simulator && simulator->IsPlayerReady(player);
        if (!ready)
            break;
        // This move to the game room has to come before the camera flight phase, which waits for
        // the spline camera to finish.
        if (scene.IsShown())
            scene.Show(false, cSpaceshipScene::kRoomGame, 0);
        mPhase = kPhaseCameraFlight;
        break;
    }
    case kPhaseFade:
        // The scene is hidden only once the fade-out is over, so the player does not see it
        // vanish. Without graphics there is no fade to wait for.
        if (!graphics || graphics->IsFadeFinished())
        {
            NotifyNamedObjects();
            scene.Hide();
            mPhase = kPhaseStartLevel;
        }
        break;
    case kPhaseStartLevel:
        if (IsReplaying())
        {
            client->StartReplayLevel();
            mPhase = kPhaseLevelGraphics;
        }
        else
        {
            OV::cAsset* level = nullptr;
            int32_t first = 0;
            int32_t second = 0;
            // Until the client has a pending level this fails and the phase asks again next frame;
            // StartLevel therefore runs once per visit.
            if (client && client->GetPendingLevel(level, first, second))
            {
                client->StartLevel(level, first, second);
                mPhase = kPhaseLevelGraphics;
            }
        }
        break;
    case kPhaseLevelGraphics:
        // Without game graphics there is nothing to wait for: the level plays undrawn.
        if (!graphics || graphics->AreLevelGraphicsLoaded())
        {
            if (!graphics)
                AppLog("pre-dungeon: no game graphics, the level plays without being drawn");
            SendPlayerStatus(kStatusLevelLoaded, 1.0f);
            // The frames keep the blocks they free for reuse; what the last level and this one's
            // loading freed goes back to the system here, once a level, so that playing level
            // after level does not leave the process holding ever more of them.
            malloc_trim(0);
            // Runs after the loaded status has been sent, and once, because the phase advances
            // right below.
            if (client)
                client->RunGameStart();
            mPhase = kPhaseGameStart;
        }
        break;
    case kPhaseGameStart:
        // Only a replay is driven from here; in a live game this phase does nothing more itself
        // and lasts until the state is left.
        if (IsReplaying())
            client->UpdateGame();
        break;
    default:
        break;
    }
}
