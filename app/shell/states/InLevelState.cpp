/*
 * Runs the playing part of a level: entering sets up key bindings, camera, screen, audio and
 * server message handlers, and leaving undoes them. Update turns input and triggers into commands
 * and toggles, and PostUpdate then shows the result: labels, objective path, minimap and the sound
 * mix for a dead creature. Server messages choose the following state or feed the level screen. A
 * cinematic cue arrives by message, is kept in a program-wide record and is checked in each
 * PostUpdate until it starts or expires. Moves between level states keep the level and its audio
 * running.
 */
#include "app/shell/states/InLevelState.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/assets/ICursorManager.h"
#include "app/shell/states/InLevelInput.h"
#include "src/MessageReader.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/LevelQueries.h"
#include "app/shell/states/StateMachine.h"
#include "client/cameras/IGameCameraController.h"
#include "client/IGameClient.h"
#include "client/input/ITriggerSets.h"
#include "graphics/objects/IGameGraphics.h"
#include "src/Message.h"
#include "src/MessageReadContext.h"
#include "src/online/GameServerMessageIds.h"
#include "ui/flash/IGameUI.h"
#include "ui/flash/ILevelUI.h"
#include "web/IWebServices.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <limits>

namespace {

constexpr uint32_t kObjectiveMarkerType = 0xD12A4EFE;
constexpr uint32_t kAppPropertyCameraName = 0xFAC73727;
// A cue starts from PostUpdate only while more than this much time remains before its deadline.
constexpr int64_t kCinematicLeadMs = 3500;

constexpr uint32_t kTriggerOverdrive = 0x10000016;
constexpr uint32_t kTriggerSquad[3] = {0x10000017, 0x10000018, 0x10000019};
constexpr uint32_t kTriggerNames = 0x10000020;
constexpr uint32_t kTriggerPath = 0x10000021;
constexpr uint32_t kTriggerMinimap = 0x10000023;
constexpr uint32_t kTriggerInventory = 0x10000024;
constexpr uint32_t kTriggerExtendedInfo = 0x10000004;

// Filled by OnCinematicMessage, watched by UpdateCinematicCue, and open to other code through
// LevelCinematic().
cCinematicCue gCinematic;

// A message too short for the value is ignored, so the screen keeps what it showed before.
void StoreArenaValue(cState*, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context, int32_t index)
{
    uint32_t value = 0;
    if (!nOrvelNet::cMessageReader(message, context).U32(value))
        return;
    if (ILevelUI* ui = gNeighbourServices.mLevelUI)
        ui->SetArenaValue(index, value);
}

void ArenaValue0(cState* target, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context)
{
    StoreArenaValue(target, message, context, 0);
}

void ArenaValue1(cState* target, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context)
{
    StoreArenaValue(target, message, context, 1);
}

void JuggernautValues(cState*, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context)
{
    nOrvelNet::cMessageReader reader(message, context);
    uint8_t first = 0;
    uint16_t values[3] = {};
    // All four values are read before the screen is touched, so a truncated message can't leave it
    // half updated.
    if (!reader.U8(first) || !reader.U16(values[0]) || !reader.U16(values[1]) || !reader.U16(values[2]))
        return;
    if (ILevelUI* ui = gNeighbourServices.mLevelUI)
        ui->SetJuggernautValues(first, values[0], values[1], values[2]);
}

// Each row maps a message number within its family to a handler. Where the handler is in this
// file, the middle number equals the bytes it reads: 4 for a U32, 7 for a U8 and three U16.
constexpr cSubMessageEntry kChainGame[] = {
    {0, 0, ExitAfterFadeTo<kStateChainVoting>},
    {1, 0, ExitAfterFadeTo<kStateGameOver>},
    {2, 0, SetNextStateTo<kStateObserver>},
};
constexpr cSubMessageEntry kQuickGame[] = {{0, 0, ExitAfterFadeTo<kStateSpaceship>}};
constexpr cSubMessageEntry kTutorialGame[] = {{0, 4, cInLevelState::OnTutorialComplete}};
constexpr cSubMessageEntry kArenaGame[] = {
    {5, 1, ArenaRoundOver},
    {7, 0, SetNextStateTo<kStateObserver>},
    {9, 4, ArenaValue0},
    {10, 4, ArenaValue1},
};
constexpr cSubMessageEntry kJuggernautGame[] = {
    {3, 7, JuggernautValues},
    {4, 0, ExitAfterFadeTo<kStateJuggernautResults>},
};
constexpr cSubMessageEntry kKillRaceGame[] = {
    {7, 7, UpdateScoreboard},
    {8, 0, ExitAfterFadeTo<kStateKillRaceResults>},
};

ILevelClient* Level()
{
    return gNeighbourServices.mLevelClient;
}

} // namespace

cCinematicCue& LevelCinematic()
{
    return gCinematic;
}

// A player without a creature position counts as being in the spot, so the cue is not lost for
// someone who has no creature at that moment. The edge of the radius is inside.
bool IsInCinematicSpot(ILevelClient& level, const cCinematicCue& cue)
{
    cPoint3 position;
    return !LocalCreaturePosition(level, position) || Distance(position, cue.mSpot) <= cue.mRadius;
}

// Registers the handlers once per machine; the state begins listening to them in OnEnter and stops
// in OnExit. The cinematic family has a single message handler and so needs no dispatch table.
void cInLevelState::Init(cStateMachine* machine)
{
    cLevelState::Init(machine);
    // Names are shown from the start unless the "demo" property is set; the names trigger flips
    // this later.
    mShowNames = !AppPropertyList().GetBool(
        Zo::StdC::FNV1HashString8("demo", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower));
    AddFamily(kGmsChainGameGMSMsgs, DispatchFamily<kChainGame>);
    AddFamily(kGmsQuickGameGMSMsgs, DispatchFamily<kQuickGame>);
    AddFamily(kGmsTutorialGameGMSMsgs, DispatchFamily<kTutorialGame>);
    AddFamily(kGmsArenaGameGMSMsgs, DispatchFamily<kArenaGame>);
    AddFamily(kGmsJuggernautGameGMSMsgs, DispatchFamily<kJuggernautGame>);
    AddFamily(kGmsKillRaceGameGMSMsgs, DispatchFamily<kKillRaceGame>);
    AddFamily(kGmsCinematicGMSMsgs, OnCinematicMessage);
}

void cInLevelState::OnEnter(int32_t previousId, int32_t thisId)
{
    cLevelState::OnEnter(previousId, thisId);
    IGameClient* client = gNeighbourServices.mGameClient;
    if (client)
        client->SetConnectionWatchMode(1);
    ResetInLevelInput();
    cStateMachine* machine = GetMachine();
    // During a shutdown the setup is skipped. OnExit makes the same test before it undoes the mix,
    // the audio and the trigger set.
    if (machine && machine->IsShutDown())
        return;
    ILevelClient* level = Level();

    MakeTriggerSet();
    if (ITriggerSets* triggers = LevelTriggerSets(); triggers && GetTriggerSet())
    {
        // On the French AZERTY layout A and Z sit where QWERTY has Q and W, so the three squad
        // keys stay side by side under the same fingers.
        const bool french = level && level->GetLocaleName() == "fr-fr";
        triggers->BindKey(GetTriggerSet(), french ? 'A' : 'Q', kTriggerSquad[0]);
        triggers->BindKey(GetTriggerSet(), french ? 'Z' : 'W', kTriggerSquad[1]);
        triggers->BindKey(GetTriggerSet(), 'E', kTriggerSquad[2]);
    }

    if (IGameCameraController* camera = LevelCamera())
    {
        const ZoVariant* name = nullptr;
        // The property may hold another type, so the type is checked before the string is read.
        if (AppPropertyList().GetProperty(kAppPropertyCameraName, name) && name &&
            name->GetType() == kVariantTypeString8)
            camera->SetCameraName(const_cast<ZoVariant*>(name)->GetString8Ptr()->c_str());
        camera->SetCameraMode(0);
        cPoint3 spawn;
        // Only an entry from outside the level moves the camera to the spawn point; coming back
        // from another level state leaves its focus alone.
        if (!IsLevelStateId(previousId) && level && level->HasLocalPlayer() && level->GetLocalSpawnPoint(spawn))
        {
            const float point[3] = {spawn.x, spawn.y, spawn.z};
            camera->SetFocusPoint(point);
        }
    }

    ILevelUI* ui = gNeighbourServices.mLevelUI;
    if (ui)
    {
        ui->SetChatMode(2);
        ui->EnsureGameplayScreen();
    }
    // The counterpart is in OnExit, which leaves the level audio under the same kind of test on
    // the next state.
    if (!IsLevelStateId(previousId))
        EnterLevelAudio();

    // Cleared first, so the marker of an earlier level doesn't survive when there is no level
    // client. A zero objective means no path is searched for.
    mObjective = {};
    if (level)
        level->FindMarkerObject(kObjectiveMarkerType, mObjective);
    if (ui && (previousId == kStateJuggernautLobby || previousId == kStateKillRaceLobby))
        ui->ResetGameplayModeDisplay();

    ListenToFamilies();

    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    // The minimap is on again after each entry, whatever the player had chosen before.
    mMinimap = true;
    if (graphics)
        graphics->SetMinimapFlag(true);
    if (ICursorManager* cursors = GetCursorManagerInterface())
        cursors->SetActiveCursor(kCursorDefault);
    if (graphics && graphics->IsFadedOut())
        graphics->StartScreenFade(IGameGraphics::kFadeIn, 1.0f);
}

void cInLevelState::OnExit(int32_t thisId, int32_t nextId)
{
    cLevelState::OnExit(thisId, nextId);
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    if (graphics)
    {
        graphics->SetMinimapFlag(false);
        graphics->SetOverdriveEffect(0.0f);
    }
    ILevelClient* level = Level();
    // Moving on to another level state keeps the level alive; any other next state ends it.
    if (!IsLevelStateId(nextId) && level)
        level->EndLevel();
    StopListening();
    // The observer state goes on using the gameplay screen and chat mode, so they are released
    // only for other states.
    if (nextId != kStateObserver)
    {
        if (ILevelUI* ui = gNeighbourServices.mLevelUI)
        {
            ui->ReleaseGameplayScreen();
            ui->ResetChatMode();
        }
    }
    cStateMachine* machine = GetMachine();
    if (machine && machine->IsShutDown())
        return;
    // A creature may still be dead on leaving; without this the dead mix would go on into the next
    // state.
    if (mDeadMix)
    {
        SetMixMode("mixmode_dead", false);
        mDeadMix = false;
    }
    if (!IsLevelStateId(nextId))
        LeaveLevelAudio();
    ReleaseTriggerSet();
}

void cInLevelState::Update()
{
    // The step is fixed, so the input timers count updates and not real time: the 0.5 s for a drag
    // is 17 updates.
    uint32_t hovered = InLevelInputStep(0.03f);
    ILevelClient* level = Level();
    ITriggerSets* triggers = LevelTriggerSets();
    ILevelUI* ui = gNeighbourServices.mLevelUI;
    if (triggers && level)
    {
        // One command at most per update: overdrive goes before the squad keys, and the lowest
        // squad index wins if several fire together.
        if (triggers->TriggerFired(kTriggerOverdrive))
        {
            level->RequestOverdrive();
        }
        else
        {
            for (int32_t i = 0; i < 3; ++i)
                if (triggers->TriggerFired(kTriggerSquad[i]))
                {
                    level->SelectSquadCreature(i);
                    break;
                }
        }
    }
    // These toggles only change flags or the screen, so they work without a level client.
    // PostUpdate picks the flags up afterwards.
    if (triggers)
    {
        if (triggers->TriggerFired(kTriggerPath))
            mShowPath = !mShowPath;
        if (triggers->TriggerFired(kTriggerNames))
            mShowNames = !mShowNames;
        if (triggers->TriggerFired(kTriggerMinimap))
            mMinimap = !mMinimap;
        if (triggers->TriggerFired(kTriggerInventory) && ui)
            ui->ToggleInventory();
        // Follows the key in both directions, so the extra information goes away when it is
        // released.
        if (ui)
            ui->SetExtendedInformation(triggers->TriggerHeld(kTriggerExtendedInfo));
    }
    cLevelObjectInfo info;
    const uint32_t sticky = InLevelInput().mStickyTarget;
    // The sticky target takes the panel from the object under the pointer as long as it can still
    // be looked up.
    if (level && sticky && level->GetObjectInfo(sticky, info))
        hovered = sticky;
    if (ui)
        ui->UpdateHoverPanel(hovered);
    if (level)
    {
        level->ApplyCameraHudValues();
        level->ToggleGameMenuOnEscape();
        level->PollChatTriggers();
    }
}

// Moves the camera and the level on first, then derives the display from the result. The pending
// exit comes last, so the rest of the frame still runs in this state.
void cInLevelState::PostUpdate()
{
    cState::PostUpdate();
    ILevelClient* level = Level();
    if (level)
    {
        FollowCamera(level->GetLocalCreature());
        level->Update(0);
        if (mShowNames)
        {
            const uint8_t team = LocalTeam(*level);
            const uint8_t self = level->GetLocalPlayerIndex();
            IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
            for (uint8_t index : level->ListPlayerIndices(false))
            {
                cLevelPlayerInfo player;
                cLevelObjectInfo creature;
                // Labels go to teammates whose creature can be looked up; the player's own
                // creature gets none.
                if (index == self || !level->GetPlayer(index, player) || player.mTeam != team ||
                    !level->GetObjectInfo(player.mCreature, creature))
                    continue;
                if (graphics)
                    graphics->QueueOverheadLabel(player.mCreature, player.mDisplayName);
            }
        }
        UpdateObjectivePath(*level);
    }
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
    {
        // Sent on each pass, which is how a toggle made in Update reaches the graphics.
        graphics->SetMinimapFlag(mMinimap);
        graphics->SetDrawFlag();
    }
    if (level)
    {
        UpdateDeadMix(*level);
        UpdateCinematicCue(*level);
    }
    CarryOutPendingExit();
}

// Keeps a path from the creature towards the objective up to date without searching all the way
// each time. A full search picks a waypoint on the path, and later updates search only as far as
// that waypoint until the creature has gone more than 32 units.
void cInLevelState::UpdateObjectivePath(ILevelClient& level)
{
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    if (!mShowPath)
    {
        mPath.clear();
        if (graphics)
            graphics->SetPathPoints(nullptr, 0);
        return;
    }
    cPoint3 position;
    // Without a creature position the points sent last are left as they are.
    if (!LocalCreaturePosition(level, position))
        return;
    // The path is searched again only when it is empty or the creature is more than 0.1 from its
    // first point, so standing still costs no search.
    if ((mPath.empty() || Distance(position, mPath.front()) > 0.1f) && !IsZero(mObjective))
    {
        const uint32_t creature = level.GetLocalCreature();
        if (IsZero(mPathTarget) || Distance(position, mPathOrigin) > 32.0f)
        {
            mPath.clear();
            level.FindPathPoints(creature, mObjective, mPath);
            mPathOrigin = position;
            mPathTarget = {};
            // Takes the first point more than 64 away: with points at 30, 60 and 90 it is the one
            // at 90. If the path has none, the target stays zero and the next search goes to the
            // objective again.
            for (const cPoint3& point : mPath)
                if (Distance(point, position) > 64.0f)
                {
                    mPathTarget = point;
                    break;
                }
        }
        else
        {
            mPath.clear();
            level.FindPathPoints(creature, mPathTarget, mPath);
        }
    }
    if (!graphics)
        return;
    std::vector<float> flat;
    for (const cPoint3& point : mPath)
        flat.insert(flat.end(), {point.x, point.y, point.z});
    // The count is in points, not floats: two points give six floats and a count of 2.
    graphics->SetPathPoints(flat.data(), uint32_t(mPath.size()));
}

// Switches the mix only when the creature dies or comes back to life; mDeadMix remembers the last
// switch, so the mix isn't set again each frame. If the creature can't be looked up, the mix stays
// as it is.
void cInLevelState::UpdateDeadMix(ILevelClient& level)
{
    cLevelObjectInfo creature;
    if (!LocalCreatureInfo(level, creature))
        return;
    const float hitPoints = creature.mHitPoints;
    if (hitPoints <= 0.0f && !mDeadMix)
    {
        SetMixMode("mixmode_dead", true);
        mDeadMix = true;
    }
    else if (hitPoints > 0.0f && mDeadMix)
    {
        SetMixMode("mixmode_dead", false);
        mDeadMix = false;
    }
}

// Starts the cinematic when the player reaches the spot early enough. With a deadline of 10000,
// arriving at 6000 leaves 4000 ms and starts it; at 7000 only 3000 remain, so nothing happens and
// the cue is dropped at 10000.
void cInLevelState::UpdateCinematicCue(ILevelClient& level)
{
    if (!gCinematic.mPending)
        return;
    const int64_t now = int64_t(level.GetSimTimeMs());
    if (gCinematic.mDeadlineMs <= now)
    {
        gCinematic.mPending = false;
        return;
    }
    if (IsInCinematicSpot(level, gCinematic) && gCinematic.mDeadlineMs - now > kCinematicLeadMs)
        if (cStateMachine* machine = GetMachine())
            machine->SetNextState(kStateCinematic);
}

void cInLevelState::OnCinematicMessage(cState* target, nOrvelNet::cMessage* message)
{
    if (!message)
        return;
    nOrvelNet::cMessageReadContext context;
    nOrvelNet::cMessageReader reader(*message, context);
    int64_t delay = 0;
    cPoint3 spot;
    float radius = 0.0f;
    // The whole message is checked before the cue is changed, so a short one, or one with a delay
    // of zero or less, leaves an earlier cue standing.
    if (!reader.I64(delay) || !reader.F32(spot.x) || !reader.F32(spot.y) || !reader.F32(spot.z) ||
        !reader.F32(radius) || delay <= 0)
        return;
    ILevelClient* level = Level();
    if (!level)
        return;
    const int64_t now = int64_t(level->GetSimTimeMs());
    gCinematic.mPending = true;
    // Turns the delay into a point in simulation time: 20000 received at 5000 gives 25000. A delay
    // that would overflow the sum is held at the largest value.
    gCinematic.mDeadlineMs = delay > std::numeric_limits<int64_t>::max() - now ? std::numeric_limits<int64_t>::max()
                                                                              : now + delay;
    gCinematic.mSpot = spot;
    gCinematic.mRadius = radius;
    // A player already in the spot goes over at once, without the 3500 ms test; others are left to
    // UpdateCinematicCue.
    if (IsInCinematicSpot(*level, gCinematic))
        if (cStateMachine* machine = target->GetMachine())
            machine->SetNextState(kStateCinematic);
}

// Reads the experience before anything else, so a short message neither logs nor completes the
// tutorial. The final fade-out doesn't depend on the web services or the level client being there.
void cInLevelState::OnTutorialComplete(cState* target, nOrvelNet::cMessage& message,
                                       nOrvelNet::cMessageReadContext& context)
{
    (void)target;
    uint32_t experience = 0;
    if (!nOrvelNet::cMessageReader(message, context).U32(experience))
        return;
    if (IWebServices* web = gNeighbourServices.mWebServices)
        if (ITelemetry* telemetry = web->GetTelemetry())
            telemetry->LogEvent("TARN_TUTORIAL_COMPLETE");
    if (ILevelClient* level = Level())
        level->CompleteTutorial(experience);
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->StartScreenFade(IGameGraphics::kFadeOut, 1.0f);
}
