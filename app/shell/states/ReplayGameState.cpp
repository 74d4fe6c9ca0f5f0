/*
 * Plays a recorded match. PostUpdate reads the keys, applies the speed, lets Follow aim the camera
 * and advance the replay, then captures moments, updates tempo and overlay and deals with the end.
 * Keys and layout buttons meet in the same helpers and in mSpeed. OnEnter sets up camera, layout
 * and sound and resets the end-of-replay marks; OnExit undoes the set-up and unloads the replay
 * unless kStatePreDungeon comes next. Web replies arrive through HandleMessage, which starts a
 * downloaded replay or asks for another. The start-up path and loop count are function statics, so
 * they last across entries.
 */
#include "app/shell/states/ReplayGameState.h"

#include "ai/IDebugTextDrawer.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppFramework.h"
#include "app/kernel/AppLog.h"
#include "app/shell/AppMessages.h"
#include "app/shell/FrameCapture.h"
#include "app/shell/ReplayMoments.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/ReplayFileDialog.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/StateServices.h"
#include "audio/game/ISoundSystem.h"
#include "audio/game/layer/MessageEvents.h"
#include "client/cameras/IGameCameraController.h"
#include "client/IGameClient.h"
#include "client/IReplayClient.h"
#include "client/input/ITriggerSets.h"
#include "graphics/objects/IGameGraphics.h"
#include "ui/flash/IGameUI.h"

#include "Core/AxlKernel/io/PathUtil.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr uint32_t kKeyEscape = 27;
constexpr float kReplayFadeInSeconds = 1.0f;
constexpr float kQuarterSpeed = 0.25f;
constexpr uint32_t kAppPropertyCameraName = 0xFAC73727;

constexpr const char* kLayoutName = "ReplayControl";
constexpr const char* kLayoutTag = "OV_UI/ReplayControl";
constexpr uint32_t kLayoutType = 0x0510A95B;
constexpr uint32_t kLayoutGroup = 0x40464100;
constexpr uint32_t kLayoutParent = 0xA01A43C8;

constexpr const char* kListener = "listener_ingame";
constexpr const char* kReplayMixMode = "mixmode_inReplay";

// The global sound property that sets the music tempo.
constexpr uint32_t kMusicTempoProperty = 0x68275A8B;

constexpr const char* kRandomGameRequest = "api.game.getRandomGame";
constexpr const char* kReplayRequest = "api.game.getReplay";
constexpr const char* kReplayExtension = "replay";

// Key code -> trigger id.
constexpr uint32_t kKeyBindings[][2] = {
    {32, cReplayGameState::kCommandNextPlayer},
    {113, cReplayGameState::kCommandRestart},
    {192, cReplayGameState::kCommandPause},
    {57, cReplayGameState::kCommandFast},
    {48, cReplayGameState::kCommandQuarterSpeed},
    {27, cReplayGameState::kTriggerEscape},
    {49, cReplayGameState::kCommandSpeedBase + 1},
    {50, cReplayGameState::kCommandSpeedBase + 2},
    {51, cReplayGameState::kCommandSpeedBase + 3},
    {52, cReplayGameState::kCommandSpeedBase + 4},
    {53, cReplayGameState::kCommandSpeedBase + 5},
    {54, cReplayGameState::kCommandSpeedBase + 6},
    {55, cReplayGameState::kCommandSpeedBase + 7},
    {56, cReplayGameState::kCommandSpeedBase + 8},
};

IReplayClient* Replay()
{
    return gNeighbourServices.mReplayClient;
}

ITriggerSets* Triggers()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetTriggerSets() : nullptr;
}

IGameCameraController* Camera()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetGameCameraController() : nullptr;
}

bool IsReplayLoaded()
{
    return Replay() && Replay()->IsReplaying();
}

// The whole seconds of a time, 0 for a negative or unreadable one.
int32_t WholeSeconds(float seconds)
{
    // Written as a negated test so that NaN, which is not greater than anything, also ends up as
    // 0.
    if (!(seconds > 0.0f))
        return 0;
    // The int32 maximum becomes 2147483648 as a float, so the test must include equality: casting
    // that value would overflow.
    if (seconds >= float(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(seconds);
}

// The whole part of a speed as a 64-bit value (the fast speed is 2^28).
int64_t WholeSpeed(float speed)
{
    // The bound lies just under 2^63, which keeps the cast in range. The -1 equals no speed from 1
    // to 8, so such a speed marks no button and takes the default tempo.
    if (!std::isfinite(speed) || speed < 0.0f || speed >= 9.2e18f)
        return -1;
    return int64_t(speed);
}

struct cStartupReplay
{
    std::u16string mPath;
    bool mPending = false;
    bool mQuitAtEnd = false;
};

// mPlayed counts the playings again, not the first playing, and never passes mLoops because
// ReportEnd adds one only while some are left. ReplayLoopsLeft relies on that: its unsigned
// subtraction would wrap otherwise.
struct cReplayLoops
{
    uint32_t mLoops = 0;
    uint32_t mPlayed = 0;
};

cReplayLoops& ReplayLoops()
{
    static cReplayLoops loops;
    return loops;
}

cStartupReplay& StartupReplay()
{
    static cStartupReplay replay;
    return replay;
}

// The file part of a path.
std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void SetStartupReplay(const std::u16string& path, bool quitAtEnd)
{
    StartupReplay() = {path, !path.empty(), quitAtEnd};
}

bool TakeStartupReplay(std::u16string& path)
{
    cStartupReplay& replay = StartupReplay();
    if (!replay.mPending)
        return false;
    replay.mPending = false;
    path = replay.mPath;
    // The replay controls' dialog starts at it too.
    ReplayDialogPath() = ToUtf8(path);
    return true;
}

bool QuitsAtReplayEnd()
{
    return StartupReplay().mQuitAtEnd;
}

void SetReplayLoops(uint32_t loops)
{
    ReplayLoops() = {loops, 0};
}

uint32_t ReplayLoopsLeft()
{
    const cReplayLoops& loops = ReplayLoops();
    return loops.mLoops - loops.mPlayed;
}

// The handlers stay registered from Init to Shutdown rather than from OnEnter to OnExit, so a
// reply can reach HandleMessage while this state is not the current one.
void cReplayGameState::Init(cStateMachine* machine)
{
    cState::Init(machine);
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
    {
        server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgReplayDownloaded);
        server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgRandomGameReply);
    }
}

void cReplayGameState::Shutdown()
{
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
    {
        server->RemoveHandler(this, kMsgReplayDownloaded, Zo::Messaging::kPriorityAny);
        server->RemoveHandler(this, kMsgRandomGameReply, Zo::Messaging::kPriorityAny);
    }
}

bool cReplayGameState::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId == kMsgReplayDownloaded && message)
    {
        OnReplayDownloaded(message);
        return true;
    }
    if (messageId == kMsgRandomGameReply && message)
        OnRandomGame(message);
    return false;
}

// Slot 0 has to be exactly 1 and slot 1 a path for the download to count. After a failed one,
// auto-play asks for a new random game instead of the current game's next round.
void cReplayGameState::OnReplayDownloaded(Zo::Messaging::IMessageRC* message)
{
    auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
    // A message without its two slots is ignored.
    if (!basic || basic->GetParamCount() < 2)
        return;
    mAwaitingReplay = false;
    const auto* path = static_cast<const char16_t*>(basic->GetPointer(1));
    if (basic->GetUInt32(0) == 1 && path)
    {
        StartReplay(path);
        return;
    }
    if (mAutoPlay)
        RequestRandomGame();
}

void cReplayGameState::OnRandomGame(Zo::Messaging::IMessageRC* message)
{
    auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
    if (!basic || basic->GetParamCount() < 2)
        return;
    mAwaitingGame = false;
    const auto* game = static_cast<const cWebGameRecord*>(basic->GetPointer(1));
    if ((basic->GetUInt32(0) & 0xFF) == 0 || !game)
        return;
    mGame = *game;
    if (!mGame.mRounds.empty())
    {
        // mRoundId marks the place in the game: ContinueAutoPlay looks it up to find the round
        // that follows.
        mRoundId = mGame.mRounds.front().mRoundId;
        RequestReplay(mRoundId);
        mAwaitingReplay = true;
    }
    else if (mAutoPlay)
        RequestRandomGame();
}

void cReplayGameState::OnEnter(int32_t previousId, int32_t thisId)
{
    cState::OnEnter(previousId, thisId);
    if (GetMachine() && GetMachine()->IsShutDown())
        return;
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    if (graphics)
        graphics->SetScreenEffect(IGameGraphics::kScreenEffectScreenClear, true);
    mSpeed = ReplayStartSpeed();
    mWatchedPlayer = 0;
    // TempoForSpeed never returns 0, so the first UpdateMusicTempo after entry is sure to see a
    // change.
    mMusicTempo = 0.0f;

    if (graphics)
        graphics->StartScreenFade(IGameGraphics::kFadeIn, kReplayFadeInSeconds);
    mTriggerSet = CreateKeyBindings();
    if (IGameCameraController* camera = Camera())
    {
        const ZoVariant* name = nullptr;
        if (AppPropertyList().GetProperty(kAppPropertyCameraName, name) && name &&
            const_cast<ZoVariant*>(name)->GetString8Ptr())
            camera->SetCameraName(const_cast<ZoVariant*>(name)->GetString8Ptr()->c_str());
        camera->Reset();
        camera->SetFollowTarget(0);
        camera->SetActive(true);
    }

    if (IUILayouts* layouts = gNeighbourServices.mUILayouts)
    {
        mpLayout = layouts->CreateLayout(kLayoutTag);
        const uint32_t key =
            Zo::StdC::FNV1HashString8(kLayoutName, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
        // A layout that fails to load is released at once, so after OnEnter a non-null mpLayout
        // means a loaded one with this state as its window procedure. OnExit and the overlay count
        // on that.
        if (mpLayout && !mpLayout->Load(key, kLayoutType, kLayoutGroup, true, kLayoutParent))
        {
            AppLog("replay: the %s layout could not be loaded", kLayoutName);
            mpLayout->Release();
            mpLayout = nullptr;
        }
        if (mpLayout)
        {
            mpLayout->AddWindowProcedure(this);
            if (IGameUI* ui = gNeighbourServices.mGameUI)
                ui->RegisterPanel(this);
        }
    }

    if (ISoundSystem* sound = gNeighbourServices.mSoundSystem)
    {
        sound->SelectListener(MixModeId(kListener));
        if (IGameClient* client = gNeighbourServices.mGameClient)
            client->ActivateMixMode(MixModeId(kReplayMixMode));
    }

    // StartReplay sets the name. A replay opened elsewhere, such as the start-up one, can leave it
    // empty; TakeStartupReplay has then put its path where the dialog starts.
    if (mReplayName.empty())
        mReplayName = ReplayDialogPath();
    // Every entry counts as a new playing. Were these left set, a replay played again would be
    // neither reported nor repeated at its next end.
    mEndReported = false;
    mEndWaitFrames = 0;
    mEndActedOn = false;
    mLoggedSpeed = mSpeed;
    mLoopAtStart = GetMainLoopTotals();
    cReplayProgress progress;
    const bool loaded = Replay() && Replay()->GetReplayProgress(progress);
    const size_t players = Replay() ? Replay()->ListNonObserverPlayers().size() : 0;
    AppLog("replay state: playing %s, %.1f s at speed x%.2f, %zu players, following player %d%s",
           FileNameOf(mReplayName).c_str(), loaded ? double(progress.mLengthSeconds) : 0.0, double(mSpeed), players,
           mWatchedPlayer, loaded ? "" : " (no replay is loaded)");
    if (!mpLayout)
        AppLog("replay state: no %s layout, the replay is steered by its keys only", kLayoutName);
    if (loaded && players > 0 && !Replay()->LocalPlayerHasCreature())
        AppLog("replay state: the replay's players have no creatures (it told of none of their objects yet), "
               "so the camera follows none");
}

// A machine that is shut down skips this clean-up, just as it skips the set-up in OnEnter.
// Otherwise EndLevel and NotifyNamedObjects run before UnloadReplay, the order Stop keeps too.
void cReplayGameState::OnExit(int32_t, int32_t nextId)
{
    if (GetMachine() && GetMachine()->IsShutDown())
        return;
    if (ITriggerSets* triggers = Triggers(); triggers && mTriggerSet != 0)
        triggers->ReleaseSet(mTriggerSet);
    mTriggerSet = 0;

    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    if (graphics)
        graphics->SetScreenEffect(IGameGraphics::kScreenEffectScreenClear, false);
    if (IReplayClient* replay = Replay())
    {
        replay->EndLevel();
        replay->NotifyNamedObjects();
    }
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->DestroyGameplayHud();
    // Restart rewinds the replay and moves to kStatePreDungeon; unloading it on that way would
    // leave nothing to play again.
    if (nextId != kStatePreDungeon && Replay())
        Replay()->UnloadReplay();

    if (IGameCameraController* camera = Camera())
        camera->SetActive(false);
    // The framework was given the replay's speed too, so it is set back to 1 here; otherwise the
    // next state would inherit it.
    mSpeed = 1.0f;
    ApplySpeed();

    if (mpLayout)
    {
        if (IGameUI* ui = gNeighbourServices.mGameUI)
            ui->UnregisterPanel(this);
        mpLayout->RemoveWindowProcedure(this);
        mpLayout->Unload();
        mpLayout->Release();
        mpLayout = nullptr;
    }
    if (graphics)
        graphics->ResetEffects();
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->DeactivateMixMode(MixModeId(kReplayMixMode), 0);
}

// The Escape menu works with or without a replay; everything after the loaded check needs one.
// Follow, LogPoses, ReportEnd and ContinueAutoPlay use the replay client without testing it for
// null, so they must be called only from behind that check.
void cReplayGameState::PostUpdate()
{
    cState::PostUpdate();
    ITriggerSets* triggers = Triggers();
    if (triggers && triggers->KeyWentDown(kKeyEscape))
        if (IGameUI* ui = gNeighbourServices.mGameUI)
            ui->ToggleGameMenu();
    if (!IsReplayLoaded())
        return;
    IReplayClient* replay = Replay();

    if (replay->LocalPlayerHasCreature())
        if (IGameUI* ui = gNeighbourServices.mGameUI)
            ui->EnsureGameplayHud();
    replay->PickUnderCursor();
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->ApplyGameCameraSettings(Camera());
    if (triggers && triggers->TriggerFired(kCommandPause))
        replay->IsSimulationPaused();

    if (triggers)
    {
        // When both fire in one frame the next player wins and the restart is not looked at. A
        // restart that succeeds ends the frame here: the replay is already rewound, and going on
        // would advance it.
        if (triggers->TriggerFired(kCommandNextPlayer))
            NextPlayer();
        else if (triggers->TriggerFired(kCommandRestart) && Restart())
            return;
        // The lowest number wins, and the quarter speed below overrides it: keys 3 and 5 in one
        // frame give speed 3, with key 0 as well 0.25.
        for (uint32_t n = 1; n <= 8; ++n)
            if (triggers->TriggerFired(kCommandSpeedBase + n))
            {
                mSpeed = float(n);
                break;
            }
        if (triggers->TriggerFired(kCommandQuarterSpeed))
            mSpeed = kQuarterSpeed;
    }
    // Applied every frame, changed or not. OnEnter only stores the start speed in mSpeed, so this
    // call is what first puts it into effect.
    ApplySpeed();
    if (mSpeed != mLoggedSpeed)
    {
        AppLog("replay state: speed x%.2f", double(mSpeed));
        mLoggedSpeed = mSpeed;
    }

    Follow();
    // The moments at the end wait for what the end brings up (ReportEnd).
    if (PendingReplayMoments() != 0 && !replay->IsReplayAtEnd())
    {
        cReplayProgress progress;
        if (replay->GetReplayProgress(progress) && CaptureReplayMomentsUpTo(progress.mElapsedSeconds) != 0)
            LogPoses(progress.mElapsedSeconds);
    }
    UpdateMusicTempo();
    DrawOverlay();
    // ReportEnd has to run before ContinueAutoPlay, which unloads the replay whose progress the
    // report reads.
    ReportEnd();
    ContinueAutoPlay();
}

namespace {

// Joint places, three floats each, as " (x, y, z)" one after another.
std::string PlacesText(const std::vector<float>& places)
{
    std::string text;
    char part[48];
    // Only whole groups of three are written: 7 floats give two places and the last value is left
    // out. Adding to i instead of subtracting from size() keeps an empty list from wrapping.
    for (size_t i = 0; i + 2 < places.size(); i += 3)
    {
        std::snprintf(part, sizeof part, " (%.3f, %.3f, %.3f)", double(places[i]), double(places[i + 1]),
                      double(places[i + 2]));
        text += part;
    }
    return text;
}

} // namespace

void cReplayGameState::LogPoses(float elapsedSeconds)
{
    IReplayClient* replay = Replay();
    const std::vector<uint8_t> players = replay->ListNonObserverPlayers();
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    if (!graphics)
        return;
    std::vector<float> places;
    for (size_t i = 0; i < players.size(); ++i)
    {
        const uint32_t creature = replay->GetPlayerCreature(players[i]);
        if (!graphics->GetCreatureJointPlaces(creature, places))
            continue;
        const std::string text = PlacesText(places);
        // The captured frame's pose of the followed creature: each joint from its root.
        if (int32_t(i) == mWatchedPlayer)
            AppLog("replay state: the followed creature's %zu joints at %.2f s, from its root:%s", places.size() / 3,
                   double(elapsedSeconds), text.c_str());
        // The followed creature's line is already written at this point, so it appears even when
        // its root or object cannot be placed.
        float root[3], object[3];
        if (!graphics->GetCreatureRootPlace(creature, root) || !replay->GetObjectPosition(creature, object))
            continue;
        // Each player's creature: where its root stands in the world and where its object is, then
        // its joints from its root in its own frame.
        AppLog("replay state: player %u's creature at %.2f s: its root at (%.3f, %.3f, %.3f), its object at (%.3f, "
               "%.3f, %.3f), its %zu joints from its root:%s",
               unsigned(players[i]), double(elapsedSeconds), double(root[0]), double(root[1]), double(root[2]),
               double(object[0]), double(object[1]), double(object[2]), places.size() / 3, text.c_str());
    }
}

// Does nothing until the replay is at its end, then runs each frame. mEndReported lets the report
// happen once; mEndActedOn does the same for what follows it, the next playing or the quit, which
// may have to wait some frames more.
void cReplayGameState::ReportEnd()
{
    IReplayClient* replay = Replay();
    if (!replay->IsReplayAtEnd())
        return;
    if (!mEndReported)
    {
        // The last records can end the level or the chain: the results or the cash-out screen
        // comes up a few frames later, once its movie has loaded and has its page.
        IGameUI* ui = gNeighbourServices.mGameUI;
        const bool results = ui && ui->IsLevelResultsComing();
        if (results || (ui && ui->IsCashOutComing()))
        {
            // With kEndScreenFrames at 150, the first 149 waiting calls return here and the 150th
            // logs the missing screen and goes on, so a screen that never comes cannot hold up the
            // end for good. With no screen coming there is no wait at all.
            if (++mEndWaitFrames < kEndScreenFrames)
                return;
            AppLog("replay state: the %s screen did not come up in %u frames", results ? "level results" : "cash-out",
                   kEndScreenFrames);
        }
        mEndReported = true;
        cReplayProgress progress;
        replay->GetReplayProgress(progress);
        AppLog("replay state: %s played to its end, %.1f of %.1f s", FileNameOf(mReplayName).c_str(),
               double(progress.mElapsedSeconds), double(progress.mLengthSeconds));
        // Its frames' own cost, without the main loop's pacing.
        const cMainLoopTotals now = GetMainLoopTotals();
        // From 1000 frames and 5000 ms at entry to 1600 frames and 8000 ms now makes 600 frames of
        // 5.00 ms each.
        const uint64_t frames = now.mFrames - mLoopAtStart.mFrames;
        if (frames > 0)
            AppLog("replay state: %llu frames while it played, %.2f ms of work a frame",
                   static_cast<unsigned long long>(frames), (now.mWorkMs - mLoopAtStart.mWorkMs) / double(frames));
        // The moments at or past the end show the next frame, with what the end brought up.
        CaptureReplayMomentsAtEnd(progress.mElapsedSeconds);
    }
    // Pending captures must be finished first, or the restart or quit could take away the picture
    // they are to show. Auto-play goes its own way through ContinueAutoPlay.
    if (mEndActedOn || mAutoPlay || PendingFrameCaptures() != 0)
        return;
    if (ReplayLoopsLeft() != 0)
    {
        cReplayLoops& loops = ReplayLoops();
        // With two loops set, the first end logs 1 of 2 and the second 2 of 2; at the third none
        // are left, so the replay has played three times before the quit is considered.
        ++loops.mPlayed;
        AppLog("replay state: %s plays again from its start (%u of %u)", FileNameOf(mReplayName).c_str(),
               loops.mPlayed, loops.mLoops);
        mEndActedOn = Restart();
        return;
    }
    if (!QuitsAtReplayEnd())
        return;
    mEndActedOn = true;
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
    {
        auto* message = new OV::MessageBasicRC(kMsgAppQuit);
        message->AddRef();
        message->SetInt32(0, 0);
        server->Send(kMsgAppQuit, message);
        message->Release();
    }
}

// Points the camera at the watched player and advances the replay. It holds the state's only call
// to Update, so a frame that does not get here leaves the replay standing.
void cReplayGameState::Follow()
{
    IReplayClient* replay = Replay();
    const std::vector<uint8_t> players = replay->ListNonObserverPlayers();
    // The list can shrink under the watched position (a player left): start again at the first.
    if (mWatchedPlayer < 0 || size_t(mWatchedPlayer) >= players.size())
        mWatchedPlayer = 0;
    uint32_t creature = 0;
    if (!players.empty())
    {
        // mWatchedPlayer is a position in the list, not a player's index: with players 2, 5 and 7
        // listed, position 1 is player 5.
        const uint8_t index = players[size_t(mWatchedPlayer)];
        replay->SetLocalPlayerOverride(index);
        creature = replay->GetPlayerCreature(index);
    }

    float focus[3] = {0.0f, 0.0f, 0.0f};
    bool haveFocus = false;
    IGameCameraController* camera = Camera();
    if (camera && camera->IsFollowActive())
    {
        camera->SetFollowTarget(creature);
        if (creature != 0)
            haveFocus = replay->GetObjectPosition(creature, focus);
        // Negative means no override, and the array starts that way, so a value the level does not
        // fill in leaves the camera alone. 0 is a real setting.
        float overrides[3] = {-1.0f, -1.0f, -1.0f};
        replay->GetLevelCameraOverrides(overrides);
        if (overrides[0] >= 0.0f)
            camera->SetPitch(overrides[0]);
        if (overrides[1] >= 0.0f)
            camera->SetYaw(overrides[1]);
        if (overrides[2] >= 0.0f)
            camera->SetDistance(overrides[2]);
    }
    // Without a creature position the point at the centre of the view stands in; if that fails
    // too, Update gets null rather than the contents of focus.
    if (!haveFocus)
        haveFocus = replay->CastViewCentreRay(focus);

    if (!replay->IsReplayAtEnd())
        replay->Update(haveFocus ? focus : nullptr);
    if (!replay->IsSimulationPaused())
        if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
            graphics->ClearObjectMarks();
}

float cReplayGameState::TempoForSpeed(float speed)
{
    // Has to come before the switch: 0.25 has the whole part 0 and would take the default tempo,
    // 2. The exact comparison works because 0.25 has no rounding error as a float.
    if (speed == kQuarterSpeed)
        return 1.0f;
    switch (WholeSpeed(speed))
    {
    case 1:
        return 2.0f;
    case 2:
        return 3.0f;
    case 3:
    case 4:
        return 4.0f;
    case 5:
    case 6:
    case 7:
    case 8:
        return 5.0f;
    default:
        return 2.0f;
    }
}

void cReplayGameState::UpdateMusicTempo()
{
    const float tempo = TempoForSpeed(mSpeed);
    if (tempo == mMusicTempo)
        return;
    if (ISoundSystem* sound = gNeighbourServices.mSoundSystem)
        sound->PostEvent(Audio::EventIds::kGlobalProperty, Audio::RecordIds::kPropertyId, kMusicTempoProperty,
                         Audio::RecordIds::kValue, tempo);
    mMusicTempo = tempo;
}

void cReplayGameState::ContinueAutoPlay()
{
    IReplayClient* replay = Replay();
    // A request on its way stops this from asking again every frame until the replies clear the
    // flags.
    if (!replay->IsReplayAtEnd() || !mAutoPlay || mAwaitingReplay || mAwaitingGame)
        return;
    replay->UnloadReplay();
    const std::vector<cWebRoundRecord>& rounds = mGame.mRounds;
    // The last round has no successor, so it falls through to a new random game, as does an id
    // that is not in the list. With rounds 11, 12 and 13, 12 follows 11, and after 13 comes a new
    // game.
    for (size_t i = 0; i + 1 < rounds.size(); ++i)
        if (rounds[i].mRoundId == mRoundId)
        {
            mRoundId = rounds[i + 1].mRoundId;
            mAwaitingReplay = true;
            mAwaitingGame = false;
            RequestReplay(mRoundId);
            return;
        }
    RequestRandomGame();
}

uint32_t cReplayGameState::CreateKeyBindings()
{
    ITriggerSets* triggers = Triggers();
    if (!triggers)
        return 0;
    const uint32_t set = triggers->CreateSet();
    for (const auto& binding : kKeyBindings)
        triggers->BindKey(set, binding[0], binding[1]);
    return set;
}

bool cReplayGameState::HandleWindowMessage(uint32_t message, uint32_t command)
{
    if (message != kWindowMessageCommand)
        return false;
    switch (command)
    {
    case kCommandPause:
        if (Replay())
            Replay()->IsSimulationPaused();
        return true;
    case kCommandQuarterSpeed:
        SetSpeed(kQuarterSpeed);
        return true;
    case kCommandOpenFile:
        OpenReplayFile();
        return true;
    case kCommandRandomGames:
        mAutoPlay = true;
        RequestRandomGame();
        return true;
    case kCommandStop:
        Stop();
        return true;
    case kCommandOverlay:
        mOverlayOn = !mOverlayOn;
        return true;
    case kCommandNextPlayer:
        NextPlayer();
        return true;
    case kCommandRestart:
        Restart();
        return true;
    default:
        break;
    }
    // The named commands must be sorted out before this point because most of them carry these
    // bits too: 0xE0000000 would otherwise set speed 1073741824 instead of stopping the replay.
    constexpr uint32_t kSpeedBits = 0x80000000u | 0x20000000u;
    if ((command & kSpeedBits) == 0)
        return false;
    SetSpeed(float(command & ~kSpeedBits));
    return true;
}

void cReplayGameState::SetPanelVisible(bool visible)
{
    mPanelVisible = visible;
    if (mpLayout)
        mpLayout->SetVisible(visible);
}

void cReplayGameState::DrawOverlay()
{
    IDebugTextDrawer* drawer = gNeighbourServices.mDebugText;
    if (!mOverlayOn || !drawer)
        return;
    cReplayProgress progress;
    if (Replay())
        Replay()->GetReplayProgress(progress);
    drawer->SetTextSize(12);
    drawer->SetColour(1.0f, 0.5f, 0.5f);
    drawer->SetOpacity(1.0f);

    char line[160];
    std::snprintf(line, sizeof line, "Replay: %s", mReplayName.c_str());
    drawer->DrawText(15.0f, 55.0f, line);
    std::snprintf(line, sizeof line, "Version: %d", progress.mVersion);
    drawer->DrawText(15.0f, 73.0f, line);
    std::snprintf(line, sizeof line, "Bytes: %d", mReplayBytes);
    drawer->DrawText(15.0f, 91.0f, line);
    const int32_t elapsed = WholeSeconds(progress.mElapsedSeconds);
    const int32_t length = WholeSeconds(progress.mLengthSeconds);
    // Minutes are the whole minutes less those in full hours: 3725 s gives 1, 62 - 60 = 2 and 5,
    // shown as 01:02:05.
    std::snprintf(line, sizeof line, "Speed: x%.2f. Time: %02d:%02d:%02d / %02d:%02d:%02d", double(mSpeed),
                  elapsed / 3600, elapsed / 60 - elapsed / 3600 * 60, elapsed % 60, length / 3600,
                  length / 60 - length / 3600 * 60, length % 60);
    drawer->DrawText(15.0f, 109.0f, line);

    if (!mpLayout)
        return;
    // Speeds 1 to 8 mark their own button and clear the rest; the quarter speed has the whole part
    // 0 and marks none. The controls' other flags are kept, and a button the layout lacks is
    // passed over.
    const int64_t whole = WholeSpeed(mSpeed);
    for (uint32_t n = 1; n <= 8; ++n)
    {
        IWindowControl* control = mpLayout->FindControl(kCommandSpeedBase + n);
        if (!control)
            continue;
        const uint32_t flags = control->GetFlags();
        control->SetFlags(whole == int64_t(n) ? flags | kControlFlagSelected : flags & ~kControlFlagSelected);
    }
}

void cReplayGameState::SetSpeed(float speed)
{
    mSpeed = speed;
    ApplySpeed();
}

void cReplayGameState::ApplySpeed()
{
    if (Replay())
        Replay()->SetTimeScale(mSpeed);
    if (auto* framework = static_cast<cAppFramework*>(GetAppFramework()))
        framework->SetSpeed(mSpeed);
}

void cReplayGameState::NextPlayer()
{
    if (!Replay())
        return;
    const size_t count = Replay()->ListNonObserverPlayers().size();
    // Goes round: of 3 players, position 2 leads to (2 + 1) % 3 = 0. A negative position is raised
    // to 0 before the cast to unsigned.
    if (count > 0)
        mWatchedPlayer = int32_t((size_t(std::max(mWatchedPlayer, 0)) + 1) % count);
}

// Does not restart in place: the replay is rewound and kStatePreDungeon is set as the next state,
// for which OnExit leaves the replay loaded.
bool cReplayGameState::Restart()
{
    if (!IsReplayLoaded())
        return false;
    Replay()->RewindReplay();
    if (GetMachine())
        GetMachine()->SetNextState(kStatePreDungeon);
    return true;
}

// Ends the level and unloads the replay but asks for no other state; speed, camera and layout are
// left as they are.
void cReplayGameState::Stop()
{
    if (!IsReplayLoaded())
        return;
    Replay()->EndLevel();
    Replay()->NotifyNamedObjects();
    Replay()->UnloadReplay();
}

void cReplayGameState::OpenReplayFile()
{
    char description[64];
    char pattern[16];
    std::snprintf(description, sizeof description, "Replay Files (*.%s)", kReplayExtension);
    std::snprintf(pattern, sizeof pattern, "*.%s", kReplayExtension);
    const std::vector<cFileDialogFilter> filters = {{description, pattern}, {"All Files (*.*)", "*.*"}};
    // A reference to the shared path, so the chosen file is where the next dialog starts, while a
    // cancelled dialog leaves it as it was.
    std::string& path = ReplayDialogPath();
    if (!RunFileDialog(false, path, filters, kReplayExtension))
        return;
    std::u16string wide;
    AssignUtf8ToWide(wide, path.c_str());
    StartReplay(wide);
}

void cReplayGameState::StartReplay(const std::u16string& path)
{
    mReplayName = ToUtf8(path);
    // -1 stands for no replay client; otherwise the client's own result is kept, and DrawOverlay
    // shows it as the byte count.
    mReplayBytes = Replay() ? Replay()->StartReplayFromFile(path) : -1;
}

// A random game takes two steps, the game and then its first round's replay, so both flags go up
// at once. OnRandomGame clears mAwaitingGame and OnReplayDownloaded clears mAwaitingReplay.
void cReplayGameState::RequestRandomGame()
{
    mAwaitingReplay = true;
    mAwaitingGame = true;
    if (IWebServices* web = gNeighbourServices.mWebServices)
        web->SendApiRequest(kRandomGameRequest, {});
}

void cReplayGameState::RequestReplay(uint64_t roundId)
{
    if (IWebServices* web = gNeighbourServices.mWebServices)
        web->SendApiRequest(kReplayRequest, {{"round_id", std::to_string(roundId)}});
}
