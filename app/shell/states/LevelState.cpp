/*
 * Carries the behaviour the level states share: a delayed exit, message families, the input
 * trigger set, the follow camera and the level audio. A handler or caller stores an exit target,
 * and PostUpdate acts on it once the screen fade has ended. Families are added first, then
 * registered with the transport while a session is connected, and taken back before their
 * callbacks are deleted. Neighbour services are looked up at each use and may be null, in which
 * case that step is skipped.
 */
#include "app/shell/states/LevelState.h"

#include "app/shell/states/LevelQueries.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/StateServices.h"
#include "app/kernel/DirectPropertyList.h"
#include "src/MessageReader.h"
#include "client/cameras/IGameCameraController.h"
#include "client/IGameClient.h"
#include "client/ILevelClient.h"
#include "client/input/ITriggerSets.h"
#include "graphics/objects/IGameGraphics.h"
#include "ui/flash/IGameUI.h"
#include "ui/flash/ILevelUI.h"

#include "Core/AxlKernel/text/ZoVariant.h"

namespace {

constexpr uint32_t kAppPropertyTriggerSetName = 0xE93946DB;

} // namespace

void cLevelState::OnEnter(int32_t previousId, int32_t thisId)
{
    cState::OnEnter(previousId, thisId);
    // The target -1 means no exit is pending. Clearing it on entry keeps a target from an earlier
    // stay from firing as soon as this state runs.
    mExitTarget = -1;
    mExitLeavesGame = false;
    mExitDone = false;
}

void cLevelState::PostUpdate()
{
    cState::PostUpdate();
    CarryOutPendingExit();
}

void cLevelState::SetPendingExit(int32_t stateId, bool leaveGame)
{
    mExitTarget = stateId;
    mExitLeavesGame = leaveGame;
}

bool cLevelState::CarryOutPendingExit()
{
    if (mExitDone || mExitTarget == -1)
        return false;
    // Without the graphics there is no fade to wait for.
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    // The target stays stored while the fade runs, so the same test repeats each frame.
    if (graphics && !graphics->IsFadeFinished())
        return false;
    if (mExitLeavesGame)
    {
        // Set before the call so that later frames return early and the game is left only once.
        mExitDone = true;
        LeaveGameToState(mExitTarget);
    }
    else if (cStateMachine* machine = GetMachine())
    {
        // mExitDone stays false here, so the request repeats on later frames until the next
        // OnEnter clears the target.
        machine->SetNextState(mExitTarget);
    }
    return true;
}

void cLevelState::Shutdown()
{
    // Unregistering comes first because the transport still holds these callback pointers;
    // deleting them earlier would leave it with dangling ones.
    StopListening();
    for (cFamily& family : mFamilies)
        delete family.mCallback;
    mFamilies.clear();
    cState::Shutdown();
}

void cLevelState::ExitAfterFade(int32_t stateId)
{
    // Passes the stored leave flag back in, so an exit already marked as leaving the game keeps
    // that mark and only its target changes.
    SetPendingExit(stateId, mExitLeavesGame);
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->StartScreenFade(IGameGraphics::kFadeOut, 1.0f);
}

bool cLevelState::HandleFamilyMessage(uint32_t family, nOrvelNet::cMessage* message)
{
    // The first entry of a family wins; a second one added for the same family is not reached from
    // here.
    for (const cFamily& entry : mFamilies)
        if (entry.mFamily == family)
        {
            entry.mCallback->HandleTransportMessage(message);
            return true;
        }
    return false;
}

void cLevelState::AddFamily(uint32_t family, FamilyHandler handler)
{
    // The raw pointer is owned by this list until Shutdown deletes it.
    mFamilies.push_back({family, new cStateMessageCallback(handler, this)});
}

void cLevelState::ListenToFamilies()
{
    if (!IsGameServerConnected())
        return;
    // Only families the transport accepted are recorded, so StopListening takes back exactly
    // those.
    for (const cFamily& family : mFamilies)
        if (RegisterStateCallback(family.mFamily, family.mCallback))
            mRegistered.push_back(family.mFamily);
}

void cLevelState::StopListening()
{
    // What was registered is always taken back, so the transport never keeps a callback of a
    // state that is no longer listening.
    for (uint32_t family : mRegistered)
        UnregisterStateCallback(family);
    mRegistered.clear();
}

void cLevelState::MakeTriggerSet()
{
    ITriggerSets* triggers = LevelTriggerSets();
    if (!triggers)
        return;
    std::string name = "TrundleTriggers";
    const ZoVariant* value = nullptr;
    // The default name stands when the property is missing or is not an 8-bit string; the type
    // test must precede the read of the string pointer.
    if (AppPropertyList().GetProperty(kAppPropertyTriggerSetName, value) && value &&
        value->GetType() == kVariantTypeString8)
        name = *const_cast<ZoVariant*>(value)->GetString8Ptr();
    mTriggerSet = triggers->CreateSet();
    triggers->LoadTriggerFile(mTriggerSet, name.c_str());
}

void cLevelState::ReleaseTriggerSet()
{
    ITriggerSets* triggers = LevelTriggerSets();
    if (triggers && mTriggerSet)
        triggers->ReleaseSet(mTriggerSet);
    // Zero marks no set, so a second release does nothing.
    mTriggerSet = 0;
}

void cLevelState::FollowCamera(uint32_t handle)
{
    IGameCameraController* camera = LevelCamera();
    if (!camera)
        return;
    const int32_t mode = camera->GetCameraMode();
    if (mode == 1 || mode == 2)
        return;
    if (handle)
    {
        camera->SetCameraMode(5);
        camera->SetFollowTarget(handle);
    }
    else
    {
        camera->SetCameraMode(0);
    }
    // Negative values mean "leave as is". Starting from -1 keeps the camera's own settings when
    // there is no level client; for example {0.5, -1, 12} sets pitch and distance and leaves yaw
    // alone.
    float values[3] = {-1.0f, -1.0f, -1.0f};
    if (ILevelClient* level = gNeighbourServices.mLevelClient)
        level->GetLevelCameraValues(values);
    if (values[0] >= 0.0f)
        camera->SetPitch(values[0]);
    if (values[1] >= 0.0f)
        camera->SetYaw(values[1]);
    if (values[2] >= 0.0f)
        camera->SetDistance(values[2]);
}

void cLevelState::SetMixMode(const char* name, bool active)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    if (!client)
        return;
    if (active)
        client->ActivateMixMode(MixModeId(name));
    else
        client->DeactivateMixMode(MixModeId(name), 0);
}

void cLevelState::EnterLevelAudio()
{
    ILevelClient* level = gNeighbourServices.mLevelClient;
    if (level)
        level->SelectListener(MixModeId("listener_ingame"));
    SetMixMode("mixmode_inLevel", true);
    if (level)
        level->ResetLevelFeedback();
}

void cLevelState::LeaveLevelAudio()
{
    SetMixMode("mixmode_inLevel", false);
    if (ILevelClient* level = gNeighbourServices.mLevelClient)
        level->ResetGameAudio();
    if (IGameCameraController* camera = LevelCamera())
        camera->Reset();
}

void ArenaRoundOver(cState* target, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context)
{
    // Starts at 0, so a message without the byte leads to the lobby, like an explicit 0.
    uint8_t flag = 0;
    nOrvelNet::cMessageReader(message, context).U8(flag);
    static_cast<cLevelState*>(target)->ExitAfterFade(flag ? kStateArenaRoundResults : kStateArenaLobby);
}

void UpdateScoreboard(cState*, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context)
{
    // A payload shorter than seven bytes is dropped whole, so the scoreboard never shows a partly
    // filled record.
    uint8_t record[7] = {};
    if (!nOrvelNet::cMessageReader(message, context).Bytes(record, sizeof record))
        return;
    if (ILevelUI* ui = gNeighbourServices.mLevelUI)
        ui->UpdateScoreboard(record);
}
