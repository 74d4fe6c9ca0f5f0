/*
 * Runs a game mode: it starts the game module or a stand-alone game client, passes key and mouse
 * input along a chain of consumers, and steps the game's parts in a fixed order on each Update.
 * The services are looked up in gNeighbourServices at the time of use, and an absent one is
 * skipped. PostInitialize supplies the owner whose camera manager ends the input chain; Shutdown
 * undoes the message registration and the client start. The mask of held mouse buttons lives
 * across events for the camera's sake.
 */
#include "app/shell/TrundleMode.h"

#include "ai/INavigation.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/ICameraInput.h"
#include "app/shell/CameraInputOffer.h"
#include "app/script/modes/ICameraManager.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/StateMachine.h"
#include "client/cameras/IGameCameraController.h"
#include "client/IGameClient.h"
#include "client/input/ITriggerSets.h"
#include "graphics/objects/IGameGraphics.h"
#include "gameplay/SimClock.h"
#include "graphics/renderers/IScriptUIInputHook.h"
#include "simulator/assets/AssetCatalog.h"
#include "src/online/IGameModule.h"
#include "ui/flash/IGameUI.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessagePosting.h"

namespace {

// Borrowed, not owned: the starter has to stay alive until the last Enter or Shutdown that may
// call it.
const cGameClientStarter* sGameClientStarter = nullptr;

constexpr uint32_t kTrundleIds[] = {kMsgTrundle74E5EE3, kMsgTrundleRecordLookup};
constexpr int32_t kCameraModeScripted = 2;

IFlashUI* FlashUI()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetFlashUI() : nullptr;
}

// The game UI's trigger sets; while no game UI is published, the current trigger-set manager.
ITriggerSets* TriggerSets()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetTriggerSets() : gCurrentTriggerSets;
}

cStateMachine* StateMachine()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetStateMachine() : nullptr;
}

IGameCameraController* GameCamera()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetGameCameraController() : nullptr;
}

} // namespace

void SetGameClientStarter(const cGameClientStarter* starter)
{
    sGameClientStarter = starter;
}

int32_t cTrundleMode::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

bool cTrundleMode::PostInitialize(AppModeManager* manager)
{
    mpOwner = manager;
    // The game camera (0x6FC9F95) and bug-report (0x88FAB8F) controllers come with the game
    // client and the web layer, which register their factories themselves.
    if (!mRegistered && Zo::Messaging::GetMessageServer())
    {
        // The count 2 must match kTrundleIds, here and in Shutdown. Without a message server
        // nothing is registered and mRegistered stays false, so a later call can still do it.
        OV::RegisterHandlerForIds(static_cast<Zo::Messaging::IHandler*>(this), kTrundleIds, 2, true);
        mRegistered = true;
    }
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->ResetConnectionWatch();
    return true;
}

bool cTrundleMode::Shutdown()
{
    // The state machine is reached through the game client, so it is shut down before mStop ends a
    // client that this mode started.
    if (cStateMachine* machine = StateMachine())
        machine->Shutdown();
    if (mRegistered)
    {
        OV::RegisterHandlerForIds(static_cast<Zo::Messaging::IHandler*>(this), kTrundleIds, 2, false);
        mRegistered = false;
    }
    if (IGameModule* module = gNeighbourServices.mGameModule)
        module->Teardown();
    if (mOwnsGameClient && sGameClientStarter)
        sGameClientStarter->mStop();
    mOwnsGameClient = false;
    return true;
}

bool cTrundleMode::Enter()
{
    if (IGameModule* module = gNeighbourServices.mGameModule)
        module->Start();
    else if (!mGameModuleStarted)
    {
        if (sGameClientStarter && sGameClientStarter->mStart())
        {
            mOwnsGameClient = true;
            AppLog("Trundle: game module absent, the game client starts without an online object");
        }
        else
            AppLog("Trundle: game module absent, the game mode runs without a game client");
    }
    // Set even when no client could be started, so the stand-alone start is tried at most once,
    // whereas a module that is present gets Start on each Enter.
    mGameModuleStarted = true;
    AppLog("Trundle: the game mode is active");
    // Looked up after the start above, so that a client which has just appeared gets its camera
    // mode set too.
    if (IGameCameraController* camera = GameCamera())
        camera->SetCameraMode(kCameraModeScripted);
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->SendEvent(kGameGraphicsActivateEvent);
    return true;
}

void cTrundleMode::Exit()
{
    // A button held while the mode is left may be released where this mode does not hear of it;
    // its bit would then still be set on the next Enter.
    mMouseButtons = 0;
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->Deactivate();
}

// Offers an event to the script UI, the Flash UI and the trigger sets in that order and stops at
// the first that takes it; the camera gets what none of them took. A notification goes to all
// three, is reported as not handled and does not reach the camera. keyRule is true for key events
// alone: in mouse button events mCode holds a button, which must not be compared with key codes.
bool cTrundleMode::Dispatch(const cInputEvent& event, bool keyRule)
{
    if (IGameClient* client = gNeighbourServices.mGameClient)
    {
        client->MarkPlayerActivity();
        client->RestartIdleStopwatch();
    }
    if (event.mKind == cInputEvent::kMouseDown)
    {
        // Sent before the consumers are asked, so the press is announced even when one of the UIs
        // takes it.
        if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
            server->Send(kMsgMouseButtonDown, nullptr);
    }
    IInputConsumer* consumers[3] = {gNeighbourServices.mScriptUIInput, FlashUI(), TriggerSets()};
    if (event.mKind == cInputEvent::kNotify)
    {
        for (IInputConsumer* consumer : consumers)
            if (consumer)
                consumer->OnInput(event);
        return false;
    }
    for (size_t i = 0; i < 3; ++i)
    {
        if (!consumers[i] || !consumers[i]->OnInput(event))
            continue;
        // A text field of the script UI takes Enter and Backspace, and the Flash UI still
        // needs to see them.
        if (i == 0 && keyRule && (event.mCode == kKeyEnter || event.mCode == kKeyBackspace) && consumers[1])
            consumers[1]->OnInput(event);
        return true;
    }
    return ToCamera(event);
}

bool cTrundleMode::ToCamera(const cInputEvent& event)
{
    return OfferToCamera(mpOwner ? mpOwner->GetCameraManager() : nullptr, event, mMouseButtons);
}

bool cTrundleMode::OnInputNotify(uint32_t value)
{
    cInputEvent event;
    event.mKind = cInputEvent::kNotify;
    event.mCode = value;
    return Dispatch(event, false);
}

bool cTrundleMode::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    return Dispatch({cInputEvent::kKeyDown, key, 0, 0, 0, modifiers}, true);
}

bool cTrundleMode::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    return Dispatch({cInputEvent::kKeyUp, key, 0, 0, 0, modifiers}, true);
}

bool cTrundleMode::OnMouseDown(uint32_t button, int32_t x, int32_t y, uint32_t modifiers)
{
    // The bit is set before the dispatch, so the mask handed to the camera with this press already
    // contains the button.
    mMouseButtons |= ICameraInput::ButtonBit(button);
    return Dispatch({cInputEvent::kMouseDown, button, x, y, 0, modifiers}, false);
}

bool cTrundleMode::OnMouseUp(uint32_t button, int32_t x, int32_t y, uint32_t modifiers)
{
    // The release still carries its button's bit.
    const bool handled = Dispatch({cInputEvent::kMouseUp, button, x, y, 0, modifiers}, false);
    mMouseButtons &= ~ICameraInput::ButtonBit(button);
    return handled;
}

bool cTrundleMode::OnMouseMove(int32_t x, int32_t y, uint32_t modifiers)
{
    return Dispatch({cInputEvent::kMouseMove, 0, x, y, 0, modifiers}, false);
}

bool cTrundleMode::OnMouseWheel(int32_t delta, int32_t x, int32_t y, uint32_t modifiers)
{
    return Dispatch({cInputEvent::kMouseWheel, 0, x, y, delta, modifiers}, false);
}

void cTrundleMode::Update(float gameSeconds, float realSeconds)
{
    Gameplay::AdvanceWallTime();
    OV::AssetCatalog::SaveCatalogIfNeeded();
    if (INavigation* navigation = gNeighbourServices.mNavigation)
        navigation->UpdateNavigation(gameSeconds);

    // A pending state change is applied before the update, so a newly entered state is updated in
    // the same frame. The pointer fetched here is used again for PostUpdate, between the graphics'
    // PreFrame and FrameStep, so the machine must outlive its own update.
    cStateMachine* machine = StateMachine();
    if (machine)
    {
        machine->ApplyPendingChange();
        machine->Update();
    }

    // The spaceship scene's frame: it starts a camera move once the level is drawn and marks the
    // arrival in a room, which the front-end screens read after.
    if (cSpaceshipScene& scene = GetSpaceshipScene(); scene.IsShown())
        scene.Update();

    // The game camera is not stepped here: the game client updates it once a frame through the
    // mode's camera manager, with the level's step.
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    if (graphics)
        graphics->PreFrame();
    if (machine)
        machine->PostUpdate();

    if (graphics)
        graphics->FrameStep(1);
    IGameClient* client = gNeighbourServices.mGameClient;
    if (client)
        client->LateUpdate();
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->Update();
    if (client)
        client->UpdateClientFeedback(realSeconds);
    if (ITriggerSets* triggers = TriggerSets())
        triggers->Update();
}

// Both registered ids can arrive here, but just the record lookup is acted on. The result is false
// even then, and a message that Read refuses is ignored.
bool cTrundleMode::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId != kMsgTrundleRecordLookup)
        return false;
    Zo::ResourceKey key;
    if (nContentDownloadedMessage::Read(message, key))
        if (IGameClient* client = gNeighbourServices.mGameClient)
            client->HandOnRecord(key.mInstance, key.mType, key.mGroup);
    return false;
}

void RegisterTrundleMode(AppModeManager* manager)
{
    if (manager)
        manager->AddMode(new cTrundleMode(), kTrundleModeId, "Trundle");
}

bool IsEditorStateCurrent()
{
    cStateMachine* machine = StateMachine();
    return machine && machine->GetCurrentId() == kStateEditor;
}

// Without a game client the answer is 0, the same as a real index of 0, so it cannot be used to
// tell whether a client exists.
uint8_t GetLocalTeamIndex()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetLocalTeamIndex() : 0;
}
