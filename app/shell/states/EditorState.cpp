/*
 * Prepares a creature for editing and hands it to the editor once everything has reported in.
 * Messages and OnEnter set the flags, SetUpTarget restarts the wait, and PostUpdate polls the
 * flags each frame until it opens or announces the target, then sets mFinished. A target that
 * arrives by message while the state is current runs the same cycle again. The state holds one
 * counted reference to its target, which outlives OnExit and is dropped by SetTarget or the
 * destructor.
 */
#include "app/shell/states/EditorState.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "app/shell/TrundleMode.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/StateServices.h"
#include "audio/game/ISoundSystem.h"
#include "client/IGameClient.h"
#include "editor/mode/IEditorServices.h"
#include "editor/model/IEditorEffectPlayer.h"
#include "graphics/objects/IGameGraphics.h"
#include "src/online/IOnlinePlatform.h"
#include "ui/flash/IGameUI.h"
#include "web/IWebServices.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

namespace {

constexpr int32_t kOpeningEffectMode = 1;
constexpr const char* kListener = "listener_editor";
constexpr const char* kMixMode = "mixmode_inEditor";
constexpr const char* kPartListRequest = "api.inventory.getPartList";
// Adding and removing handlers both walk this one list, so the two stay in step.
constexpr uint32_t kCurrentMessages[] = {kMsgAppModeChanged, kMsgEditorReady, kMsgEditorTarget};

uint32_t CurrentModeId()
{
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    return modes ? modes->GetCurrentModeId() : 0;
}

// Sends the message at once with the object (or nothing) in slot 0.
void SendNow(uint32_t messageId, IEditingTarget* target)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    auto* message = new OV::MessageBasicRC(messageId);
    // The local reference keeps the message alive through Send and is given up straight after.
    message->AddRef();
    if (target)
        message->SetObjectParam(0, target);
    server->Send(messageId, message);
    message->Release();
}

cEditorState* AsEditorState(cState* state)
{
    return dynamic_cast<cEditorState*>(state);
}

} // namespace

cEditorState::~cEditorState()
{
    if (mpTarget)
        mpTarget->Release();
}

void cEditorState::Init(cStateMachine* machine)
{
    cState::Init(machine);
    // Registered for the state's whole life, unlike the messages in kCurrentMessages.
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgEditorEffectDone);
}

void cEditorState::Shutdown()
{
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->RemoveHandler(this, kMsgEditorEffectDone, Zo::Messaging::kPriorityAny);
}

void cEditorState::ListenWhileCurrent(bool listen)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    for (uint32_t id : kCurrentMessages)
        if (listen)
            server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
        else
            server->RemoveHandler(this, id, Zo::Messaging::kPriorityAny);
}

bool cEditorState::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
    switch (messageId)
    {
    case kMsgEditorEffectDone:
        // The finish counts only while the application mode is not the editor's own. Without a
        // mode manager the id is 0.
        if (CurrentModeId() != kEditorAppModeId)
            mEffectDone = true;
        break;
    case kMsgEditorReady:
        mEditorReady = true;
        break;
    case kMsgAppModeChanged:
        // The parameter count is tested before the slots are read, and a message of another type
        // leaves basic null. Only the change from the editor to the trundle mode moves the
        // machine.
        if (basic && basic->GetParamCount() >= 2 && basic->GetUInt32(1) == kEditorAppModeId &&
            basic->GetUInt32(0) == kTrundleModeId && GetMachine())
        {
            nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
            GetMachine()->SetNextState(platform && platform->IsConnected() ? kStateSpaceship : kStateLogin);
        }
        break;
    case kMsgEditorTarget:
        if (basic && basic->GetParamCount() >= 1)
        {
            IEditingTarget* target = basic->GetObjectParam<IEditingTarget>(0);
            // The state takes its own reference here, so the target stays valid after the message
            // is gone. A null object clears the current target.
            SetTarget(this, target);
            // Makes PostUpdate announce this target instead of opening it.
            mNewTarget = true;
            SetUpTarget();
            SendNow(kMsgEditorTargetTaken, target);
        }
        break;
    default:
        break;
    }
    // False leaves the message to other handlers.
    return false;
}

void cEditorState::OnEnter(int32_t previousId, int32_t thisId)
{
    cState::OnEnter(previousId, thisId);
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->SetConnectionWatchMode(1);
    // A machine that is shut down gets no handlers, effect or set-up.
    if (GetMachine() && GetMachine()->IsShutDown())
        return;
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->SetScreenEffect(IGameGraphics::kScreenEffectScreenClear, true);
    // The party panel lies over the editor's palette: it is hidden while the creature is edited.
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->ShowPartyUI(false);
    ListenWhileCurrent(true);

    // Cleared before PlayEffect, so that a finish reported during the call is not lost.
    mEffectDone = false;
    IEditorServices* editor = gNeighbourServices.mEditor;
    IEditorEffectPlayer* player = editor ? editor->GetEditorEffectPlayer() : nullptr;
    IEditorEffect* effect = player ? player->PlayEffect(kOpeningEffect, kOpeningEffectMode) : nullptr;
    // The finish arrives as a message, so the returned reference is not needed. Without an effect
    // no such message would come, and the flag is set at once to avoid waiting for the frame
    // limit.
    if (effect)
        effect->Release();
    else
        mEffectDone = true;

    if (ISoundSystem* sound = gNeighbourServices.mSoundSystem)
    {
        sound->SelectListener(MixModeId(kListener));
        if (IGameClient* client = gNeighbourServices.mGameClient)
            client->ActivateMixMode(MixModeId(kMixMode));
    }
    SetUpTarget();
}

void cEditorState::SetUpTarget()
{
    // A component can only be found through a target, so mpTarget is not null inside this block.
    if (IEditorComponent* component = GetEditorComponent(this))
    {
        if (IEditorServices* editor = gNeighbourServices.mEditor)
            editor->SetupEditorComponent(component, mpTarget->GetCreatureKey());
        if (IWebServices* web = gNeighbourServices.mWebServices)
            web->SendApiRequest(kPartListRequest, {});
    }
    // The wait starts over, and a ready report from before this point no longer counts. mSetUp
    // becomes true even when there was no component to set up, so an absent target does not hold
    // up PostUpdate.
    mFinished = false;
    mEditorReady = false;
    mFrameCounter = 0;
    mSetUp = true;
}

void cEditorState::OnExit(int32_t thisId, int32_t nextId)
{
    cState::OnExit(thisId, nextId);
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->SetScreenEffect(IGameGraphics::kScreenEffectScreenClear, false);
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->ShowPartyUI(true);
    ListenWhileCurrent(false);
    if (gNeighbourServices.mSoundSystem)
        if (IGameClient* client = gNeighbourServices.mGameClient)
            client->DeactivateMixMode(MixModeId(kMixMode), 0);
}

void cEditorState::Update()
{
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->PollChatTriggers();
}

void cEditorState::PostUpdate()
{
    cState::PostUpdate();
    if (mFinished)
        return;
    // The counter rises before the test. With a flag missing, calls 1 to 3000 return here and call
    // 3001 goes ahead regardless.
    ++mFrameCounter;
    if (!(mEffectDone && mEditorReady && mSetUp) && mFrameCounter <= kFrameLimit)
        return;
    // A target that came by message is announced once, with no object in the slot; a target set
    // beforehand is opened directly.
    if (mNewTarget)
    {
        mNewTarget = false;
        SendNow(kMsgEditorNewTarget, nullptr);
    }
    else if (mpTarget)
    {
        if (IEditorServices* editor = gNeighbourServices.mEditor)
            editor->OpenEditingTarget(mpTarget);
    }
    // Set even without a target, so later frames do nothing until SetUpTarget clears it.
    mFinished = true;
}

void cEditorState::SetTarget(cState* state, IEditingTarget* target)
{
    cEditorState* editor = AsEditorState(state);
    // A null state or one of another type fails the cast and is ignored.
    if (!editor || editor->mpTarget == target)
        return;
    if (target)
        target->AddRef();
    // The new reference is taken and stored before the old one is released, so the member never
    // points at a target already given up.
    IEditingTarget* old = editor->mpTarget;
    editor->mpTarget = target;
    if (old)
        old->Release();
}

IEditingTarget* cEditorState::GetTarget(cState* state)
{
    cEditorState* editor = AsEditorState(state);
    return editor ? editor->mpTarget : nullptr;
}

IEditorComponent* cEditorState::GetEditorComponent(cState* state)
{
    IEditingTarget* target = GetTarget(state);
    return target ? GetEditorComponent(target->GetComponentContainer()) : nullptr;
}

IEditorComponent* cEditorState::GetEditorComponent(IComponentContainer* container)
{
    return container ? container->FindComponent(kEditorComponentId) : nullptr;
}
