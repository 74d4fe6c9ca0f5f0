/*
 * Builds, publishes and tears down the game client: the simulator with its Lua scripts, the state
 * machine, party manager, feedback, action requests and game UI. CreateGameSystems builds in
 * dependency order and ShutdownGameSystems releases what was built, also after a failure half way.
 * Other subsystems reach the parts through global slots holding borrowed pointers, which have to
 * be emptied before their objects go. The remaining methods answer for the current client, the
 * local player, the match phase and the account catalogs, mostly by forwarding and coping with a
 * part that is absent.
 */
#include "client/game/GameClient.h"
#include "client/game/GameUICreator.h"

#include "editor/mode/TarnCollectableItems.h"

#include "client/cameras/CameraManager.h"
#include "client/picking/ClientWorld.h"
#include "client/cameras/GameCamera.h"
#include "client/input/HotKeys.h"
#include "client/input/TriggerSetManager.h"
#include "client/game/ClientSimulatorFace.h"
#include "client/game/LevelClientFace.h"
#include "client/game/ReplayClientFace.h"
#include "client/game/ReplayObjects.h"
#include "client/game/ClientNeighbours.h"
#include "client/game/GameClientMessages.h"
#include "client/game/LevelModels.h"
#include "client/telemetry/GameTelemetry.h"
#include "client/game/GameplaySettings.h"
#include "client/cameras/IGameCameraController.h"
#include "client/account/UpgradeShop.h"
#include "client/animation/AnimationStateMachine.h"
#include "client/audio/SoundCommands.h"
#include "client/audio/SoundTriggers.h"
#include "client/feedback/ClientFeedback.h"
#include "client/feedback/GameClientFeedbackWorld.h"
#include "lua/LuaScriptSystem.h"
#include "lua/bindings/ClientLuaBindings.h"
#include "simulator/components/NamedHandlers.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/NeighbourServices.h"
#include "client/game/ClientPartsFactory.h"
#include "editor/mode/game/ILootInventory.h"
#include "client/game/GameGraphicsCreator.h"
#include "client/game/ClientLuaSteps.h"
#include "app/shell/states/StateMachine.h"
#include "gameplay/rules/ClientObjectManager.h"
#include "gameplay/rules/GameplayGlobals.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "ai/replay/IReplayState.h"
#include "simulator/core/SimPlayer.h"
#include "src/online/GameServerMessages.h"
#include "src/online/IOnlinePlatform.h"
#include "src/online/IOrvelOnline.h"
#include "client/actions/ActionRequests.h"
#include "client/actions/AgentSummary.h"
#include "client/actions/GameClientActionWorld.h"
#include "client/actions/LocalAbilityState.h"
#include "src/online/OrvelOnline.h"
#include "web/IWebServices.h"
#include "sharing/ISharedAssetCache.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessagePosting.h"

#include <cstring>
#include <new>
#include <set>
#include <string>

namespace {

// Borrowed, not owned: SetCurrent fills it, and ShutdownGameSystems empties it when it still names
// the client going down.
cGameClient* sCurrentClient = nullptr;

} // namespace

// The two faces and the replay objects live as long as the client itself. ShutdownGameSystems does
// not drop them, so GetReplayClient and GetLevelClient have something to return before the systems
// are built and after they are gone.
cGameClient::cGameClient()
    : mReplayFace(std::make_unique<cReplayClientFace>(*this)), mLevelFace(std::make_unique<cLevelClientFace>(*this)),
      mReplayObjects(std::make_unique<cReplayObjects>())
{
}

cGameClient::~cGameClient()
{
    // The systems went with ShutdownGameSystems; the registration may still be live when
    // shutdown did not run.
    UnregisterMessages();
}

// Builds a client but does not publish it; SetCurrent is a separate step. On failure the
// half-built client goes through the same shutdown as a finished one, so CreateGameSystems can
// simply return false at the point where it fails.
cGameClient* cGameClient::Create()
{
    auto* client = new (std::nothrow) cGameClient();
    if (!client)
    {
        AppLog("GameClient: the game client could not be allocated");
        return nullptr;
    }
    if (!client->CreateGameSystems())
    {
        client->ShutdownGameSystems();
        delete client;
        return nullptr;
    }
    return client;
}

void cGameClient::Destroy(cGameClient* client)
{
    if (!client)
        return;
    client->ShutdownGameSystems();
    delete client;
}

cGameClient* cGameClient::Get()
{
    return sCurrentClient;
}

// Publishes the client and its parts in the neighbour table. The party manager is read once, here,
// so a client has to be published after its systems are built or that slot stays null. The level
// client slot is only ever cleared here; publishing a client leaves it as it is.
void cGameClient::SetCurrent(cGameClient* client)
{
    sCurrentClient = client;
    gNeighbourServices.mGameClient = client;
    gNeighbourServices.mPartyManager = client ? client->GetPartyManager() : nullptr;
    gNeighbourServices.mReplayClient = client ? client->mReplayFace.get() : nullptr;
    if (!client)
        gNeighbourServices.mLevelClient = nullptr;
}

IReplayClient* cGameClient::GetReplayClient()
{
    return mReplayFace.get();
}

ILevelClient* cGameClient::GetLevelClient()
{
    return mLevelFace.get();
}

// Each block relies on the ones above it, so the order matters. False means a required part is
// missing, and whatever was built stays in the members for ShutdownGameSystems to release. The
// loot inventory, the Lua system, the navigation and the game UI are optional: without them the
// client still starts.
bool cGameClient::CreateGameSystems()
{
    LoadGameplaySettings();
    // The agent summaries take their component type's registration before the simulator
    // makes its pools.
    cAgentSummary::Register();
    // The path-finding kit first: a simulator made while it runs gets its navigation space.
    mNavigationStarted = Gameplay::StartNavigation();
    if (mNavigationStarted)
        AppLog("GameClient: the path-finding kit started; the simulator gets its navigation space");
    // The game's graphics before the simulator, whose object manager keeps them.
    if (gGameGraphicsCreator.mCreate && !gNeighbourServices.mGameGraphics)
        mGameGraphics = gGameGraphicsCreator.mCreate();
    // The client simulator with its object manager (owned by the simulator from here on).
    auto* objects = new (std::nothrow) Gameplay::cOrvelTarnClientObjectManager(this, gNeighbourServices.mGameGraphics);
    mSimulator = objects ? cGameSimulator::CreateClient(objects, 0) : nullptr;
    if (!mSimulator)
    {
        // With no simulator made, nothing has taken the object manager over, so it is deleted
        // here. If its own allocation failed the pointer is null and the delete does nothing.
        delete objects;
        AppLog("GameClient: the client simulator could not be created");
        return false;
    }
    cGameSimulator::SetCurrent(mSimulator);
    mSimulatorFace = std::make_unique<cClientSimulatorFace>(*mSimulator);
    // Picking and the game camera ask the simulator's game world and physics.
    mClientWorld = std::make_unique<cClientWorld>(*mSimulator);
    gClientNeighbours.mPickWorld = mClientWorld.get();
    HandCameraTheWorld(true);
    // The level's objects in the game world's model world.
    mLevelModels = std::make_unique<cLevelModels>();
    mLevelModels->Start();
    // The client's script tables join the simulator's in its Lua state, then the client scripts run.
    if (auto* scripts = dynamic_cast<cLuaScriptSystem*>(mSimulator->GetLuaSystem()))
    {
        RegisterClientLuaBindings(scripts->GetLuaSystem());
        if (gClientLuaSteps.mOpened && scripts->GetLuaSystem().GetState())
            gClientLuaSteps.mOpened(scripts->GetLuaSystem().GetState());
        RunClientScripts(scripts->GetLuaSystem());
        // Filled once the hook and the scripts have run. ShutdownGameSystems calls the closing
        // hook only when this slot still names this Lua system, which pairs it with the opened
        // hook.
        gClientNeighbours.mLuaSystem = &scripts->GetLuaSystem();
        AppLog("GameClient: the client scripts ran in the client simulator's Lua system");
    }
    else
        AppLog("GameClient: the client simulator has no Lua system; the client scripts are skipped");

    if (!gClientPartsFactory.mMakeStateMachine || !gClientPartsFactory.mMakePartyManager)
    {
        AppLog("GameClient: no maker of the state machine and the party manager is installed");
        return false;
    }
    mStateMachine = gClientPartsFactory.mMakeStateMachine();
    mAnimationStateMachine = new (std::nothrow) AnimationStateMachine();
    mPartyManager = gClientPartsFactory.mMakePartyManager();
    // All three are made before the test, so when one is missing the others are already in their
    // members and shutdown can release them.
    if (!mStateMachine || !mAnimationStateMachine || !mPartyManager)
    {
        AppLog("GameClient: the state machines or the party manager could not be created");
        return false;
    }
    mPartyManager->RegisterMessages();
    // The player's loot inventory, listening for its two messages until the systems go.
    if (gClientPartsFactory.mMakeLootInventory && !mLootInventory)
    {
        // The maker hands over one reference, which ShutdownGameSystems gives back with Release.
        mLootInventory = gClientPartsFactory.mMakeLootInventory();
        if (mLootInventory)
        {
            mLootInventory->RegisterMessages();
            AppLog("GameClient: the loot inventory is made and listens for its update and fit messages");
        }
        else
            AppLog("GameClient: the loot inventory could not be made");
    }
    else if (!gClientPartsFactory.mMakeLootInventory)
        AppLog("GameClient: the loot inventory: absent, skipped (no maker installed)");
    mAnimationStateMachine->Init();
    AppLog("GameClient: animation states: %zu states and %zu meta states loaded",
           mAnimationStateMachine->GetStateCount(), mAnimationStateMachine->GetMetaStateCount());

    mMatchJoinState = 0;
    mMatchmakingFlag = false;
    // -1 stands for no joined game type; GetJoinedGameType hands the value out only while a game
    // is in progress.
    mJoinedGameType = -1;
    SetPendingLevel(nullptr, 0, 0);
    mReadySent = false;
    SendGameStartTelemetry();

    mLevelAmbienceVoice = 0;
    mReserved = 1;
    mReplay = nullptr;
    mReplayLocalPlayer = 0;

    // The collectable items: a new object, the one held before let go.
    auto* collectables = new (std::nothrow) cTarnCollectableItems();
    // The assignment releases the object held before. If the allocation failed the member becomes
    // null, and the readers of the collectables have to expect that.
    zostl::IntrusivePtrAssign(mCollectables, collectables);
    if (mCollectables)
        mCollectables->Init();

    mQuitPending = false;
    mHasPendingEdit = false;
    mPendingEditId = 0;
    mPendingEditAsset = nullptr;
    mDefaultDeck = AccountDeck();
    mDefaultDeck.mName.SetText(u"Default Deck", false);
    mIdleDeadline = 0;

    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
    {
        for (uint32_t id : kGameClientMessageIds)
            server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
        // Remembered so that UnregisterMessages takes the handlers off the same server they were
        // added to. It stays null when no server runs, which turns the unregistering into a no-op.
        mMessageServer = server;
    }

    // The client feedback with its view of the match, and the objects' sound triggers.
    mFeedbackWorld = std::make_unique<cGameClientFeedbackWorld>(*this);
    // The view of the match is installed before cClientFeedback::Get is called below, so the
    // feedback finds it from the start.
    SetFeedbackWorld(mFeedbackWorld.get());
    CreateSoundTriggerPool();
    OV::SetAudioTriggerHandlers(static_cast<OV::TriggerHandlerFn>(&OnSoundTriggerEnter),
                                static_cast<OV::TriggerHandlerFn>(&OnSoundTriggerExit));
    if (!cClientFeedback::Get())
    {
        AppLog("GameClient: the client feedback could not be created");
        return false;
    }

    // The player's action requests and local cast state with their view of the match.
    mActionWorld = std::make_unique<cGameClientActionWorld>(*this);
    mActionRequests = std::make_unique<cActionRequests>();
    mLocalAbilityState = std::make_unique<cLocalAbilityState>();
    // These three setters take borrowed pointers; the client keeps the objects, and
    // ShutdownGameSystems withdraws the pointers before it frees them.
    SetActionWorld(mActionWorld.get());
    cActionRequests::SetCurrent(mActionRequests.get());
    cLocalAbilityState::SetCurrent(mLocalAbilityState.get());

    // The game UI last, once the simulator, its Lua system and the state machine exist.
    if (gGameUICreator.mCreate && !mGameUI)
    {
        mGameUI = gGameUICreator.mCreate();
        // A UI that could not be made is logged but does not fail the client.
        AppLog(mGameUI ? "GameClient: the game UI started" : "GameClient: the game UI could not be created");
    }
    else if (!gGameUICreator.mCreate)
        AppLog("GameClient: the game UI: absent, skipped (no creator installed)");
    return true;
}

void cGameClient::UnregisterMessages()
{
    Zo::Messaging::MessageServer* server = mMessageServer;
    if (!server)
        return;
    // Cleared before the loop, so the destructor's call after ShutdownGameSystems finds null and
    // does not remove the handlers a second time.
    mMessageServer = nullptr;
    for (uint32_t id : kGameClientMessageIds)
        server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), id, Zo::Messaging::kPriorityAny);
}

// Releases the systems, in the main users before what they use. Each part is tested and its member
// emptied afterwards, so this works on a client that was only partly built, and a second run finds
// nothing left to do.
void cGameClient::ShutdownGameSystems()
{
    // The game UI first: its screens and its Lua thread reach the systems below.
    if (mGameUI)
    {
        CloseReplayedCashOut();
        if (gGameUICreator.mDestroy)
            gGameUICreator.mDestroy(mGameUI);
        mGameUI = nullptr;
    }
    UnregisterMessages();
    // A global slot is emptied only when it still holds this client's object; another client may
    // have put its own there in the meantime. The same test guards the other slots below.
    if (cActionRequests::GetCurrent() == mActionRequests.get())
        cActionRequests::SetCurrent(nullptr);
    if (cLocalAbilityState::GetCurrent() == mLocalAbilityState.get())
        cLocalAbilityState::SetCurrent(nullptr);
    if (GetActionWorld() == mActionWorld.get())
        SetActionWorld(nullptr);
    mActionRequests.reset();
    mLocalAbilityState.reset();
    mActionWorld.reset();
    // The feedback world stands for the whole group made right after it: the trigger pool, the
    // audio handlers and the feedback. A client that failed earlier has none of them and skips the
    // block. The feedback goes before the world it looks at the match through.
    if (mFeedbackWorld)
    {
        cClientFeedback::Destroy();
        OV::SetAudioTriggerHandlers(nullptr, nullptr);
        DestroySoundTriggerPool();
        if (GetFeedbackWorld() == mFeedbackWorld.get())
            SetFeedbackWorld(nullptr);
        mFeedbackWorld.reset();
    }
    // This also empties the party manager and replay slots of the neighbour table, before the
    // objects behind them are deleted below.
    if (sCurrentClient == this)
        SetCurrent(nullptr);
    // Needed beside SetCurrent: the slot can name this client's level face even when this client
    // is not the current one.
    if (gNeighbourServices.mLevelClient == mLevelFace.get())
        gNeighbourServices.mLevelClient = nullptr;
    if (mStateMachine)
    {
        mStateMachine->Shutdown();
        delete mStateMachine;
        mStateMachine = nullptr;
    }
    if (mLootInventory)
    {
        // The counts are read while the reference is still held.
        AppLog("GameClient: the loot inventory is released (%u items, %u templates)", mLootInventory->GetItemCount(),
               mLootInventory->GetTemplateCount());
        mLootInventory->UnregisterMessages();
        // Released, not deleted: an editor set-up may hold a reference of its own and keep the
        // inventory alive. That is why its message handlers are taken off explicitly first.
        mLootInventory->Release();
        mLootInventory = nullptr;
    }
    if (mPartyManager)
    {
        mPartyManager->UnregisterMessages();
        delete mPartyManager;
        mPartyManager = nullptr;
    }
    if (mReplay)
    {
        mReplay->Destroy();
        mReplay = nullptr;
    }
    // The face holds a plain reference to the simulator, so it goes before the simulator is
    // destroyed.
    mSimulatorFace.reset();
    if (gClientNeighbours.mPickWorld == mClientWorld.get())
        gClientNeighbours.mPickWorld = nullptr;
    // The game camera keeps a raw pointer to the client world, which has to be taken back before
    // the reset below frees it.
    if (mClientWorld)
        HandCameraTheWorld(false);
    mClientWorld.reset();
    mLevelModels.reset();
    // The pointer is null when there is no simulator or its Lua system is of another kind, and
    // then the block is skipped. It has to run before the simulator is destroyed, since the Lua
    // state goes with it.
    if (auto* scripts = mSimulator ? dynamic_cast<cLuaScriptSystem*>(mSimulator->GetLuaSystem()) : nullptr;
        scripts && gClientNeighbours.mLuaSystem == &scripts->GetLuaSystem())
    {
        gClientNeighbours.mLuaSystem = nullptr;
        if (gClientLuaSteps.mClosing && scripts->GetLuaSystem().GetState())
            gClientLuaSteps.mClosing(scripts->GetLuaSystem().GetState());
    }
    if (mSimulator)
    {
        if (cGameSimulator::GetCurrent() == mSimulator)
            cGameSimulator::SetCurrent(nullptr);
        cGameSimulator::Destroy(mSimulator);
        mSimulator = nullptr;
    }
    // Stopped after the simulator is gone, because the simulator's navigation space comes from
    // this kit.
    if (mNavigationStarted)
    {
        Gameplay::StopNavigation();
        mNavigationStarted = false;
    }
    // The game's graphics last: the simulator's objects have released theirs.
    if (mGameGraphics)
    {
        // mGameGraphics is set only when CreateGameSystems called the creator. Graphics that were
        // already in the neighbour table are not destroyed here.
        if (gGameGraphicsCreator.mDestroy)
            gGameGraphicsCreator.mDestroy(mGameGraphics);
        mGameGraphics = nullptr;
    }
    delete mAnimationStateMachine;
    mAnimationStateMachine = nullptr;
    // The member is emptied before the reference is let go. An editor set-up may still hold the
    // object, so Release need not delete it, but its content has been shut down by then.
    if (cTarnCollectableItems* collectables = mCollectables)
    {
        collectables->Shutdown();
        collectables->CleanUp();
        mCollectables = nullptr;
        collectables->Release();
    }
}

// Null-safe accessors.

cTarnCollectableItems* cGameClient::GetCurrentCollectables()
{
    return sCurrentClient ? sCurrentClient->mCollectables : nullptr;
}

cStateMachine* cGameClient::GetCurrentStateMachine()
{
    return sCurrentClient ? sCurrentClient->GetStateMachine() : nullptr;
}

// 0 is returned while there is no state machine, so callers cannot tell that from a state whose id
// is 0.
int32_t cGameClient::GetCurrentStateId() { return mStateMachine ? mStateMachine->GetCurrentId() : 0; }

int32_t cGameClient::GetCurrentMatchJoinState()
{
    return sCurrentClient ? sCurrentClient->mMatchJoinState : 0;
}

void cGameClient::SetCurrentMatchJoinState(int32_t state)
{
    if (sCurrentClient)
        sCurrentClient->SetMatchJoinState(state);
}

bool cGameClient::IsCurrentMatchmakingFlagSet()
{
    return sCurrentClient && sCurrentClient->mMatchmakingFlag;
}

void cGameClient::SetCurrentMatchmakingFlag(bool value)
{
    if (sCurrentClient)
        sCurrentClient->mMatchmakingFlag = value;
}

bool cGameClient::GetCurrentPendingLevel(OV::cAsset*& level, uint32_t& seedLow, uint32_t& seedHigh)
{
    return sCurrentClient && sCurrentClient->GetPendingLevel(level, seedLow, seedHigh);
}

// The local player.

uint8_t cGameClient::GetLocalPlayerIndex() const
{
    // During a replay the local player is the one the replay names, whatever the online session
    // says.
    if (mReplay)
        return mReplayLocalPlayer;
    nOrvelNet::cOrvelOnline* online = nOrvelNet::cOrvelOnline::Get();
    return online ? online->GetLocalPlayerIndex() : kNoLocalPlayer;
}

cSimPlayer* cGameClient::GetLocalPlayer() const
{
    // Null without a simulator, and also when the simulator has no player for the index, so
    // callers have to test the result.
    return mSimulator ? mSimulator->FindPlayer(GetLocalPlayerIndex()) : nullptr;
}

uint32_t cGameClient::GetLocalPlayerObjectId() const
{
    const cSimPlayer* player = GetLocalPlayer();
    return player ? player->mCurrentCreatureId : 0;
}

cGameObject* cGameClient::GetLocalPlayerObject() const
{
    const uint32_t handle = GetLocalPlayerObjectId();
    // A creature id of 0 means the player has no creature in the world, so no lookup is made for
    // it.
    return handle && mSimulator ? mSimulator->FindObject(handle) : nullptr;
}

bool cGameClient::IsLocalPlayerObject(uint32_t handle) const
{
    const cSimPlayer* player = GetLocalPlayer();
    return player && player->mCurrentCreatureId == handle;
}

uint8_t GetLocalPlayerIndex()
{
    cGameClient* client = cGameClient::Get();
    return client ? client->GetLocalPlayerIndex() : cGameClient::kNoLocalPlayer;
}

cSimPlayer* GetLocalPlayer()
{
    cGameClient* client = cGameClient::Get();
    return client ? client->GetLocalPlayer() : nullptr;
}

// Match state, pending level, readiness.

void cGameClient::SetMatchJoinState(int32_t state)
{
    mMatchJoinState = state;
    // Entering matchmaking or joining drops the flag, so code that wants it set during those
    // phases has to set it after this call. Other phases leave it alone.
    if (state == kGamePhaseMatchmaking || state == kGamePhaseJoining)
        mMatchmakingFlag = false;
}

bool cGameClient::GetJoinedGameType(int32_t& type) const
{
    // A replay with a known game type answers in any phase. A negative type counts as unknown and
    // falls through to the live game, which answers only in the in-game phase.
    if (mReplay && mReplayGameType >= 0)
    {
        type = mReplayGameType;
        return true;
    }
    if (mMatchJoinState != kGamePhaseInGame)
        return false;
    type = mJoinedGameType;
    return true;
}

void cGameClient::SetPendingLevel(OV::cAsset* level, uint32_t seedLow, uint32_t seedHigh)
{
    // A null level means that nothing is pending; GetPendingLevel then returns false and the
    // stored seeds are not handed out.
    mPendingLevel = level;
    mPendingSeedLow = seedLow;
    mPendingSeedHigh = seedHigh;
}

bool cGameClient::GetPendingLevel(OV::cAsset*& level, uint32_t& seedLow, uint32_t& seedHigh) const
{
    if (!mPendingLevel)
        return false;
    level = mPendingLevel;
    seedLow = mPendingSeedLow;
    seedHigh = mPendingSeedHigh;
    return true;
}

bool cGameClient::GetPendingLevel(OV::cAsset*& level, int32_t& first, int32_t& second)
{
    uint32_t low = 0;
    uint32_t high = 0;
    if (!GetPendingLevel(level, low, high))
        return false;
    // The seed words keep their bits and only change sign: on the usual two's complement machines
    // 0xFFFFFFFF comes out as -1. On failure both outputs are left untouched.
    first = int32_t(low);
    second = int32_t(high);
    return true;
}

void cGameClient::SetReadySent()
{
    // The status goes out once. The flag is set only after sending, so a call made without a
    // session changes nothing and the caller has to ask again later; nothing is queued.
    if (mReadySent)
        return;
    nOrvelNet::cOrvelOnline* online = nOrvelNet::cOrvelOnline::Get();
    nOrvelNet::IGameServerTransport* session = online ? online->GetSessionTransport() : nullptr;
    if (!session)
        return; // sent once a session exists
    nOrvelNet::SendPlayerStatusUpdate(*session, GetLocalPlayerIndex(), kReadyStatusWord, 1);
    mReadySent = true;
}

bool cGameClient::HasPendingEdit(uint64_t& contentId) const
{
    if (!mHasPendingEdit)
        return false;
    contentId = mPendingEditId;
    return true;
}

// Gives the game camera the client world, or takes it away with false. The camera is reached
// through the mode manager and its camera manager; if either is missing or has no game camera,
// nothing happens and no retry is arranged.
void cGameClient::HandCameraTheWorld(bool give)
{
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    auto* manager = modes ? dynamic_cast<cCameraManager*>(modes->GetCameraManager()) : nullptr;
    ICameraController* controller = manager ? manager->GetControllerById(kGameCameraId) : nullptr;
    if (auto* camera = dynamic_cast<cGameCamera*>(controller))
        camera->SetWorld(give ? mClientWorld.get() : nullptr);
}

void cGameClient::SetConnectionWatchMode(int32_t mode)
{
    // Find can return null, for instance once ShutdownGameSystems has destroyed the feedback, and
    // the request is then dropped. The other forwarders to the feedback work the same way.
    if (cClientFeedback* feedback = cClientFeedback::Find())
        feedback->SetLostConnectionMode(mode);
}

void cGameClient::ResetConnectionWatch()
{
    if (cClientFeedback* feedback = cClientFeedback::Find())
        feedback->ResetLostConnection();
}

void cGameClient::CheckOnlineConnection()
{
    if (cClientFeedback* feedback = cClientFeedback::Find())
        feedback->UpdateLostConnection();
}

bool cGameClient::ActivateMixMode(uint32_t id)
{
    return StartSoundMix(id);
}

void cGameClient::DeactivateMixMode(uint32_t id, uint32_t flag)
{
    StopSoundMix(id, flag);
}

void cGameClient::UpdateClientFeedback(float seconds)
{
    if (cClientFeedback* feedback = cClientFeedback::Find())
        feedback->Update(seconds);
}

int32_t cGameClient::PostClientFeedbackEvent(uint32_t eventId, uint32_t queueAllowance, uint32_t cooldown)
{
    return PlayVoiceLine({eventId, queueAllowance, cooldown});
}

void cGameClient::OnGameObjectCreated(cGameObject& object)
{
    // Only the handle is passed on, so the feedback receives no pointer to an object that may be
    // destroyed later.
    if (cClientFeedback* feedback = cClientFeedback::Find())
        feedback->OnObjectCreated(object.mHandle);
}

void cGameClient::OnGameObjectDestroyed(cGameObject& object)
{
    if (cClientFeedback* feedback = cClientFeedback::Find())
        feedback->OnObjectDestroyed(object.mHandle);
}

void cGameClient::PollChatTriggers()
{
    // The state and the spaceship scene behind it may both ask in one frame; a press handed
    // over twice would open the chat and close it at once, or send the line twice.
    const cTriggerSetManager* triggers = cTriggerSetManager::GetCurrent();
    // After a poll in frame 120 a second call in that frame returns here, and the keys are read
    // again in frame 121. Without trigger sets there is no frame number and nothing is polled.
    if (triggers == nullptr || triggers->GetFrameNumber() == mChatPollFrame)
        return;
    mChatPollFrame = triggers->GetFrameNumber();
    HandleChatKeys();
}

// The camera itself is not touched; only whether there is one is passed on.
void cGameClient::ApplyGameCameraSettings(IGameCameraController* camera)
{
    // The HUD's camera controls take the camera settings' sensitivities while a game camera exists.
    ApplyCameraSensitivities(camera != nullptr);
}

void cGameClient::SignOut()
{
    // The match is left first, because the choice between cancelling and leaving reads
    // mMatchJoinState, which is reset right after. In the other phases the platform is not told to
    // leave anything.
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    if (platform && mMatchJoinState == kGamePhaseMatchmaking)
        platform->CancelCreate();
    else if (platform && mMatchJoinState == kGamePhaseInGame)
        platform->LeaveGame(kStateLogin);
    SetMatchJoinState(kGamePhaseNone);
    if (mPartyManager)
    {
        mPartyManager->LeaveParty();
        mPartyManager->Reset();
    }
    mSignedOut = true;
    // The platform signs off only after the match and the party have been left, and the client
    // session is closed last.
    if (platform)
        platform->SignOff();
    IOrvelOnline* online = gNeighbourServices.mOnline;
    if (online && online->HasTransportDispatcher())
        online->CloseClientSession();
}

bool cGameClient::IsEndOfGame()
{
    return mEndOfGame;
}

int32_t cGameClient::GetCreatureLevel(uint64_t)
{
    // A creature's level comes from its item points through the gameplay data's rating table.
    static bool logged = false;
    if (!logged)
        AppLog("GameClient: creature levels: absent, skipped (the gameplay data's rating table is not built yet)");
    logged = true;
    return 0;
}

IClientSimulator* cGameClient::GetClientSimulator()
{
    return mSimulatorFace.get();
}

void cGameClient::MarkPlayerActivity()
{
    TelemetryNoteInput();
}

// The account side.

static cAccountServices AccountServices()
{
    // Collected anew for each call, since the owners fill and clear these slots as they start and
    // stop. Entries can therefore be null.
    cAccountServices services;
    services.mWeb = gNeighbourServices.mWebServices;
    services.mGraphics = gNeighbourServices.mGameGraphics;
    services.mBlockData = gNeighbourServices.mBlockData;
    services.mNaming = gClientNeighbours.mInventoryNaming;
    return services;
}

void cGameClient::RebuildUnlockList()
{
    RebuildUpgradeList(mCatalogs);
}

void cGameClient::RebuildPartCatalog()
{
    RebuildWeaponList(mCatalogs, AccountServices());
}

void cGameClient::HoldLoading()
{
    // Loading is held by marking a refresh of the creature models in the catalogs.
    // IsLoadingReleased then asks whether that refresh is done, and ReleaseLoading finishes it.
    MarkCreatureModelRefresh(mCatalogs);
}

bool cGameClient::IsLoadingReleased()
{
    return IsCreatureModelRefreshDone(mCatalogs);
}

void cGameClient::ReleaseLoading()
{
    FinishCreatureModelRefresh(mCatalogs, gNeighbourServices.mBlockData);
}

bool cGameClient::HasCompleteSquad()
{
    // The squad is the default PvE deck of the catalogs; having no such deck counts as incomplete.
    const AccountDeck* deck = mCatalogs.GetDefaultPveDeck();
    return deck && IsDeckComplete(*deck);
}

int32_t cGameClient::GetDeckScore(const AccountDeck& squad)
{
    return mCatalogs.GetDeckLevel(squad, nullptr);
}

void cGameClient::SaveDecksIfChanged()
{
    mCatalogs.SendDeckSelection(gNeighbourServices.mWebServices);
}

bool cGameClient::FindPlayerIndexByUserId(uint64_t userId, uint8_t& index)
{
    // The reverse of FindUserIdOfPlayer. Both return false and leave the output alone when there
    // is no simulator or no such player.
    cSimPlayer* player = mSimulator ? mSimulator->FindPlayerByOnlineId(userId) : nullptr;
    if (!player)
        return false;
    index = player->mPlayerIndex;
    return true;
}

bool cGameClient::FindUserIdOfPlayer(uint8_t index, uint64_t& userId)
{
    cSimPlayer* player = mSimulator ? mSimulator->FindPlayer(index) : nullptr;
    if (!player)
        return false;
    userId = player->mPlayerOnlineId;
    return true;
}

// Content sharing.

const void* cGameClient::LookupSharedAssetInfo(uint64_t creatureId)
{
    ISharedAssetCache* cache = gClientNeighbours.mSharedAssets;
    // The result points into the client itself, and the next lookup through this method writes
    // over it, so a caller that keeps the data has to copy it.
    if (!cache || !cache->Lookup(creatureId, &mSharedInfo))
        return nullptr;
    return &mSharedInfo;
}

bool cGameClient::LookupSharedAssetKey(uint64_t creatureId, Zo::ResourceKey& key)
{
    ISharedAssetCache* cache = gClientNeighbours.mSharedAssets;
    return cache && cache->Lookup(creatureId, &key);
}

bool cGameClient::HandOnRecord(uint32_t word0, uint32_t word1, uint32_t word2)
{
    ISharedAssetCache* cache = gClientNeighbours.mSharedAssets;
    // word1 is the high half of the id: word0 = 2 and word1 = 1 give 0x100000002. The cast comes
    // before the shift because shifting a 32-bit value by 32 is undefined.
    const uint64_t id = uint64_t(word1) << 32 | word0;
    // Only whether the record is found matters here, so no key is asked for.
    return cache && cache->LookupByKey(id, word2, nullptr);
}

// The game camera of the current mode's camera manager.
IGameCameraController* cGameClient::GetGameCameraController()
{
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    auto* manager = modes ? dynamic_cast<cCameraManager*>(modes->GetCameraManager()) : nullptr;
    ICameraController* camera = manager ? manager->GetControllerById(kGameCameraId) : nullptr;
    // Null when a link of the chain is missing or the controller lacks this interface, so callers
    // have to test it.
    return camera ? dynamic_cast<IGameCameraController*>(camera) : nullptr;
}

void cGameClient::OpenCreatureEditor(int32_t mode, const void* sharedInfo, uint64_t creatureId, OV::cAsset* asset)
{
    cCreatureEditRequest request;
    // Mode 0 asks for a new creature, any other value for an existing one.
    request.mExisting = mode != 0;
    // The pointer has to be a Zo::ResourceKey passed as void, such as LookupSharedAssetInfo
    // returns; nothing checks this. Null means there is no metadata.
    request.mMetadata = static_cast<const Zo::ResourceKey*>(sharedInfo);
    request.mContentId = creatureId;
    request.mAsset = asset;
    OpenCreatureEditor(request);
}
