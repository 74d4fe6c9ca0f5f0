/*
 * Plays a server-announced cinematic by moving the camera's focus point along a timed path.
 * OnEnter takes the creature's position, the spot, the deadline and the entry time, and PostUpdate
 * derives the focus from them and the simulation clock each frame. The clock, not a frame count,
 * decides when play resumes. Audio and level shutdown depend on whether the neighbouring state is
 * also a level state.
 */
#include "app/shell/states/CinematicState.h"

#include "app/kernel/assets/ICursorManager.h"
#include "app/shell/states/InLevelInput.h"
#include "app/shell/states/InLevelState.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/LevelQueries.h"
#include "client/cameras/IGameCameraController.h"
#include "client/IGameClient.h"
#include "graphics/objects/IGameGraphics.h"
#include "ui/flash/ILevelUI.h"

#include <algorithm>

namespace {

constexpr float kGlideOutSeconds = 2.0f;

} // namespace

void cCinematicState::Init(cStateMachine* machine)
{
    cLevelState::Init(machine);
    AddWatchingFamilies(false);
}

void cCinematicState::OnEnter(int32_t previousId, int32_t thisId)
{
    cLevelState::OnEnter(previousId, thisId);
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->SetConnectionWatchMode(1);
    ILevelUI* ui = gNeighbourServices.mLevelUI;
    if (ui)
        ui->CreateLetterbox();
    ILevelClient* level = gNeighbourServices.mLevelClient;
    mEntryMs = level ? int64_t(level->GetSimTimeMs()) : 0;
    mStart = {};
    cLevelObjectInfo creature;
    // Without a local creature the glide starts from the zero point set above.
    if (level && level->GetObjectInfo(level->GetLocalCreature(), creature))
    {
        mStart = creature.mPosition;
        level->MoveTo(mStart, false);
    }
    // Coming from another level state, the level audio is already running and is not entered
    // again.
    if (!IsLevelStateId(previousId))
        EnterLevelAudio();
    SetMixMode("mixmode_observer", true);
    if (ui)
        ui->SetWatching(true);
    MakeTriggerSet();
    ListenToFamilies();
    const cCinematicCue& cue = LevelCinematic();
    // With nothing pending the deadline is 0, so the first PostUpdate already finds it passed.
    mDeadlineMs = cue.mPending ? cue.mDeadlineMs : 0;
    mSpot = cue.mPending ? cue.mSpot : cPoint3{};
    if (ICursorManager* cursors = GetCursorManagerInterface())
        cursors->SetActiveCursor(kCursorDefault);
}

void cCinematicState::OnExit(int32_t thisId, int32_t nextId)
{
    cLevelState::OnExit(thisId, nextId);
    ILevelClient* level = gNeighbourServices.mLevelClient;
    // The level ends only when the machine leaves the level states altogether; going back to play
    // keeps it running.
    if (!IsLevelStateId(nextId) && level)
        level->EndLevel();
    StopListening();
    SetMixMode("mixmode_observer", false);
    ILevelUI* ui = gNeighbourServices.mLevelUI;
    if (!IsLevelStateId(nextId))
        LeaveLevelAudio();
    else if (ui)
        ui->SetWatching(false);
    if (ui)
        ui->CloseLetterbox();
    ReleaseTriggerSet();
}

void cCinematicState::PostUpdate()
{
    ILevelClient* level = gNeighbourServices.mLevelClient;
    const int64_t now = level ? int64_t(level->GetSimTimeMs()) : 0;
    IGameCameraController* camera = LevelCamera();
    // A zero spot means there is none, and the camera is left alone.
    if (!IsZero(mSpot) && camera)
    {
        camera->SetCameraMode(0);
        // With entry at 10000 ms and deadline at 16000 ms, 11000 gives s = 0.5, halfway out. At
        // 13000 the raw value is 1.5, so the remaining 3 s are capped to 1 and the camera holds.
        // At 15500 s is 0.5 again, halfway back. The clamp keeps s at 0 past the deadline.
        float s = float(now - mEntryMs) / 1000.0f / kGlideOutSeconds;
        if (s > 1.0f)
            s = std::min(float(mDeadlineMs - now) / 1000.0f, 1.0f);
        s = std::clamp(s, 0.0f, 1.0f);
        const float k = (3.0f - 2.0f * s) * s * s;
        const cPoint3 focus = mStart + (mSpot - mStart) * k;
        const float point[3] = {focus.x, focus.y, focus.z};
        camera->SetFocusPoint(point);
    }
    cState::PostUpdate();
    if (level)
        level->Update(0);
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->SetDrawFlag();
    // A pending exit goes first; returning here keeps the deadline check from replacing its target
    // state.
    if (CarryOutPendingExit())
        return;
    if (now >= mDeadlineMs)
        if (cStateMachine* machine = GetMachine())
            machine->SetNextState(kStateInLevel);
}
