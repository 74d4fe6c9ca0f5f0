/*
 * Drives the sign-in from connecting to the fade towards the spaceship. OnEnter subscribes to the
 * messages, starts the platform and creates the screen; HandleMessage only raises flags and stores
 * account data, while PostUpdate reads those flags and moves mStep on. The transport may cut this
 * short at any time through OnReconnectPlayer, which picks the next state itself. OnExit undoes
 * the entry, and Shutdown releases whatever is still held, including the reconnect callback made
 * in Init.
 */
#include "app/shell/states/LoginState.h"

#include "app/shell/states/ReplayGameState.h"
#include "client/IReplayClient.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/shell/states/AccountDataIntake.h"
#include "src/MessageReader.h"
#include "app/shell/states/LoginUI.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/StateServices.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "graphics/objects/IGameGraphics.h"
#include "src/Message.h"
#include "src/MessageReadContext.h"
#include "src/online/GameServerMessageIds.h"
#include "src/online/IOnlinePlatform.h"
#include "src/online/IOrvelOnline.h"
#include "ui/flash/IGameUI.h"
#include "web/AccountReply.h"
#include "web/IWebServices.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cstdio>

namespace {

const uint32_t kHandledMessages[] = {kMessageAccountDataReceived, kMessageOnlineConnectionReady};

void LogSessionValue(ITelemetry& telemetry, const char* name, int32_t value)
{
    char data[32];
    // The longest int32 text, -2147483648, takes 11 characters; with "data=" and the terminator
    // that is 17 bytes, well within the buffer.
    std::snprintf(data, sizeof data, "data=%d", value);
    telemetry.LogEventWithData(name, data);
}

} // namespace

cLoginState::~cLoginState()
{
    // Shutdown may have run already; each of its steps clears its flag or pointer, so the repeat
    // finds nothing to release.
    Shutdown();
}

void cLoginState::Init(cStateMachine* machine)
{
    cState::Init(machine);
    // The test keeps a repeated Init from leaking the first callback.
    if (!mpReconnectCallback)
        mpReconnectCallback = new cStateMessageCallback(&cLoginState::OnReconnectPlayer, this);
}

void cLoginState::Shutdown()
{
    // The transport must not keep a callback that is about to go.
    if (mCallbackRegistered)
    {
        UnregisterStateCallback(kGmsReconnectPlayer);
        mCallbackRegistered = false;
    }
    RegisterMessages(false);
    if (mpScreen)
    {
        DestroyLoginScreen(mpScreen);
        mpScreen = nullptr;
    }
    delete mpReconnectCallback;
    mpReconnectCallback = nullptr;
}

void cLoginState::RegisterMessages(bool add)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    // Asking for the current condition again does nothing, so handlers are neither added twice nor
    // removed twice when both OnExit and Shutdown call this.
    if (!server || add == mMessagesRegistered)
        return;
    auto* handler = static_cast<Zo::Messaging::IHandler*>(this);
    for (uint32_t id : kHandledMessages)
    {
        if (add)
            server->AddHandler(handler, id);
        else
            server->RemoveHandler(handler, id, Zo::Messaging::kPriorityAny);
    }
    mMessagesRegistered = add;
}

void cLoginState::OnEnter(int32_t previousId, int32_t thisId)
{
    cState::OnEnter(previousId, thisId);
    IGameClient* client = gNeighbourServices.mGameClient;
    if (client)
        client->ActivateMixMode(kMixMode);
    // A machine that is shut down gets no handlers, connection attempt or screen; the mix mode is
    // already active by then, and OnExit turns it off.
    if (GetMachine() && GetMachine()->IsShutDown())
        return;
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->DestroySignedInScreens();
    // The handlers go in before Connect or Init below, so a ready message sent during those calls
    // still reaches this state.
    RegisterMessages(true);
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
    {
        graphics->ResetScreenFade();
        graphics->SetScreenEffect(IGameGraphics::kScreenEffectScreenClear, true);
    }
    mStep = kStepWaitConnected;
    mAccountReceived = false;
    if (nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform)
    {
        if (platform->HasHub())
        {
            if (!platform->IsConnected())
                platform->Connect();
        }
        else
        {
            platform->Init();
        }
    }
    // Covers an entry that finds a screen still held, which would otherwise leak when the pointer
    // is overwritten.
    if (mpScreen)
        DestroyLoginScreen(mpScreen);
    mpScreen = CreateLoginScreen();
}

bool cLoginState::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId == kMessageOnlineConnectionReady)
    {
        mOnlineReady = true;
    }
    else if (messageId == kMessageAccountDataReceived)
    {
        // Raised for every account message, whatever its content; only a successful reply is
        // stored and reported to telemetry.
        mAccountReceived = true;
        auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
        // Another message type makes the cast null, so the reply is null too and nothing is
        // stored.
        const auto* reply = basic ? static_cast<const cAccountReply*>(basic->GetPointer(0)) : nullptr;
        if (reply && reply->mSuccess)
        {
            StoreAccountData(*reply);
            IWebServices* web = gNeighbourServices.mWebServices;
            if (ITelemetry* telemetry = web ? web->GetTelemetry() : nullptr)
            {
                telemetry->SetAccountId(reply->mAccount.mId);
                LogSessionValue(*telemetry, "TARN_PLAYERS_STARTSESSION_XP", reply->mAccount.mXp);
                LogSessionValue(*telemetry, "TARN_PLAYERS_STARTSESSION_LEVEL", reply->mAccount.mLevel);
            }
        }
    }
    return false;
}

void cLoginState::PostUpdate()
{
    cState::PostUpdate();
    // The program's start-up replay opens from here, where every state may follow.
    std::u16string replay;
    // A replay does not end the sign-in: the steps below still run in the same call.
    if (TakeStartupReplay(replay))
    {
        if (IReplayClient* replays = gNeighbourServices.mReplayClient)
            replays->StartReplayFromFile(replay);
        else
            AppLog("replay: no game client to play the start-up replay");
    }
    UpdateLoginScreen(mpScreen);
    IGameClient* client = gNeighbourServices.mGameClient;
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    // One case runs per call, so a change of mStep takes effect on the next frame at the earliest.
    switch (mStep)
    {
    case kStepWaitConnected:
        if (platform && platform->IsConnected())
        {
            StartLoginOnScreen(mpScreen);
            mStep = kStepWaitDispatcher;
        }
        break;
    case kStepWaitDispatcher:
    {
        IOrvelOnline* online = gNeighbourServices.mOnline;
        if (online && online->HasTransportDispatcher())
        {
            // The dispatcher must exist first, since the reconnect callback is registered with the
            // game-server transport.
            mStep = kStepWaitAccount;
            if (!mCallbackRegistered)
                mCallbackRegistered = RegisterStateCallback(kGmsReconnectPlayer, mpReconnectCallback);
        }
        break;
    }
    case kStepWaitAccount:
    {
        // The two messages may arrive in either order, and both flags are needed before the
        // account's game id is read.
        if (!mAccountReceived || !mOnlineReady)
            break;
        const cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr;
        // Without catalogs the id is 0, which means no game to rejoin.
        const int32_t gameId = catalogs ? catalogs->mAccount.mCurrentGameId : 0;
        // Loading is the default, replaced only when a join is accepted. With id 0 the step
        // becomes 4; with id 42, the property on and JoinGame returning true, it ends as 3.
        mStep = kStepWaitLoading;
        if (AppPropertyList().GetBool(kPropertyAllowRejoin) && gameId != 0 && platform &&
            platform->JoinGame(uint32_t(gameId)))
        {
            // The phase must leave "none" here, because the rejoin step takes "none" as the end of
            // the attempt and would move on in the next frame.
            if (client)
                client->SetOnlineGamePhase(kGamePhaseJoining);
            mStep = kStepWaitRejoin;
        }
        break;
    }
    case kStepWaitRejoin:
        // A rejoin that succeeds can leave this state through the reconnect message instead of
        // passing here.
        if (!client || client->GetOnlineGamePhase() == kGamePhaseNone)
            mStep = kStepWaitLoading;
        break;
    case kStepWaitLoading:
        if (!client || client->IsLoadingReleased())
        {
            if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
                graphics->StartScreenFade(IGameGraphics::kFadeOut, kFadeSeconds);
            // Moving on at once keeps the fade from being restarted each frame.
            mStep = kStepWaitFade;
        }
        break;
    case kStepWaitFade:
    {
        IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
        // The step does not change, so the request repeats every frame until the machine leaves
        // this state.
        if ((!graphics || graphics->IsFadeFinished()) && GetMachine())
            GetMachine()->SetNextState(kStateSpaceship);
        break;
    }
    default:
        break;
    }
}

void cLoginState::OnExit(int32_t thisId, int32_t nextId)
{
    cState::OnExit(thisId, nextId);
    DestroyLoginScreen(mpScreen);
    mpScreen = nullptr;
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->DeactivateMixMode(kMixMode, 0);
    if (mCallbackRegistered && IsGameServerConnected())
    {
        UnregisterStateCallback(kGmsReconnectPlayer);
        mCallbackRegistered = false;
    }
    RegisterMessages(false);
    // Counterpart of DestroySignedInScreens in OnEnter: those screens are gone while the player
    // signs in.
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->CreateSignedInScreens();
}

void cLoginState::OnReconnectPlayer(cState* target, nOrvelNet::cMessage* message)
{
    if (!target || !message)
        return;
    nOrvelNet::cMessageReadContext context;
    uint32_t field = 0;
    if (!nOrvelNet::cMessageReader(*message, context).U32(field))
        return;
    // The unsigned field is read as signed: bytes FF FF FF FF give -1 and leave the game, while 06
    // 00 00 00 gives 6, the in-level state.
    const int32_t stateId = int32_t(field);
    if (stateId == -1)
    {
        LeaveGameToState(kStateSpaceship);
        return;
    }
    if (cStateMachine* machine = target->GetMachine())
        machine->SetNextState(stateId);
}
