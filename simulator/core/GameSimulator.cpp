/*
 * Builds a simulator around its neighbours, runs it and takes it down. Create wires the parts
 * together and calls Reset, which makes the clock, object pool and path finding and starts the
 * neighbours. LoadLevel and BeginPlay then start a match, Tick advances it frame by frame, and
 * EndLevel clears it. Destroy runs Shutdown before it frees the simulator. Code finds its
 * simulator through a per-thread current pointer, so SetCurrent must come before Tick for a frame
 * to do its full work. Absent neighbours have their steps skipped.
 */
#include "simulator/core/GameSimulator.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/memory/IRefCount.h"
#include "src/Message.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/trace/DebugOutput.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/LocomotionData.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/IGameWorld.h"
#include "gameplay/IObjectManager.h"
#include "gameplay/SimClock.h"
#include "simulator/assets/Asset.h"
#include "simulator/core/ComponentRegistration.h"
#include "ai/physics/IPhysicsWorld.h"
#include "ai/replay/IReplayState.h"
#include "ai/director/ILevelDirector.h"
#include "lua/IScriptSystem.h"
#include "simulator/core/MasterGameSimulator.h"
#include "simulator/core/ServerCommandQueue.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/core/TarnAStarSystem.h"
#include "simulator/core/TrundleSystems.h"

#include <cstring>
#include <string>

namespace {

// One per thread, so simulators can run on different threads without changing each other's current
// one; a new thread starts with none.
thread_local cGameSimulator* tCurrentSimulator = nullptr;
// Copied into a simulator when CreateClient makes it, so later changes reach only simulators
// created afterwards.
cSimulatorNeighbours gDefaultNeighbours;
// The makers supply a neighbour that the caller of Create left null; where the maker is null too,
// the neighbour stays absent.
cGameSimulator::PhysicsWorldMaker gPhysicsWorldMaker = nullptr;
cGameSimulator::GameWorldMaker gGameWorldMaker = nullptr;
const cServerComponentHooks* gServerHooks = nullptr;
cGameSimulator::LevelDirectorMaker gLevelDirectorMaker = nullptr;
cGameSimulator::ScriptSystemMaker gScriptSystemMaker = nullptr;

constexpr uint32_t kScriptThreadSlots = 1024;
constexpr uint32_t kScriptCreationValue = 60;
constexpr uint32_t kScriptHeapBytes = 4u * 1024 * 1024;

// Writes one debug line naming the absent parts. With the physics world and the script system
// missing it reads "Simulator: created without its physics world, script system; their steps are
// skipped".
void ReportAbsentNeighbours(const cSimulatorNeighbours& n)
{
    const struct
    {
        bool mPresent;
        const char* mName;
    } parts[] = {{n.mPhysicsWorld != nullptr, "physics world"},  {n.mGameWorld != nullptr, "game world"},
                 {n.mScriptSystem != nullptr, "script system"},  {n.mLevelDirector != nullptr, "level director"},
                 {n.mReplayWriters != nullptr, "replay writers"}, {n.mNavigation != nullptr, "path-finding glue"}};
    std::string line = "Simulator: created without";
    const char* separator = " its ";
    for (const auto& part : parts)
        if (!part.mPresent) {
            line += separator;
            line += part.mName;
            separator = ", ";
        }
    // The line is still the bare opening, so nothing was missing and nothing is printed. This text
    // must match the one the line was started with.
    if (line.size() == std::strlen("Simulator: created without"))
        return;
    line += "; their steps are skipped\n";
    Zo::Trace::OutputDebugString(line.c_str());
}

int64_t ConvertServerTimeField(int64_t serverTime)
{
    return cGameSimulator::ConvertServerTime(serverTime);
}

} // namespace

cGameSimulator::cGameSimulator(Gameplay::IObjectManager* owner, uint32_t id, bool client,
                               const cSimulatorNeighbours& neighbours)
    : mId(id), mClient(client), mOwner(owner), mNeighbours(neighbours),
      mRandom(Zo::StdC::RandomMersenneTwister::kSeedFromCounter)
{
    mAttachments.Init();
}

// Must come after Shutdown, which still calls into the neighbours; those that this simulator owns
// are freed here with its members.
cGameSimulator::~cGameSimulator() = default;

cGameSimulator* cGameSimulator::Create(Gameplay::IObjectManager* owner, uint32_t id, bool client,
                                       const cSimulatorNeighbours& given)
{
    cSimulatorNeighbours neighbours = given;
    // Set only for a world made here, so that the simulator takes ownership of that one and leaves
    // a given one to the caller. The game world, director and script system below work the same
    // way.
    IPhysicsWorld* made = nullptr;
    if (!neighbours.mPhysicsWorld && gPhysicsWorldMaker)
        neighbours.mPhysicsWorld = made = gPhysicsWorldMaker();
    Gameplay::IGameWorld* madeWorld = nullptr;
    if (!neighbours.mGameWorld && gGameWorldMaker)
        neighbours.mGameWorld = madeWorld = gGameWorldMaker();
    ILevelDirector* madeDirector = nullptr;
    if (!neighbours.mLevelDirector && gLevelDirectorMaker)
        neighbours.mLevelDirector = madeDirector = gLevelDirectorMaker();
    IScriptSystem* madeScripts = nullptr;
    // A server gets no script system from the maker; one that it was given joins the master
    // simulator's in Reset.
    if (!neighbours.mScriptSystem && client && gScriptSystemMaker)
        neighbours.mScriptSystem = madeScripts = gScriptSystemMaker();
    auto* sim = new cGameSimulator(owner, id, client, neighbours);
    sim->mOwnedPhysicsWorld.reset(made);
    sim->mOwnedGameWorld.reset(madeWorld);
    sim->mOwnedLevelDirector.reset(madeDirector);
    sim->mOwnedScriptSystem.reset(madeScripts);
    if (neighbours.mGameWorld)
        neighbours.mGameWorld->SetSimulator(sim);
    ReportAbsentNeighbours(neighbours);
    // Must precede any walk of the component registrations, since the walkers choose them by this
    // mode.
    sim->mComponentStorage.SetServerMode(!client);
    if (owner)
        owner->SetSimulator(sim);

    sim->mSystems = new cTrundleSystems();
    // The new systems are current while Reset runs and the earlier ones are put back afterwards,
    // so creating a simulator does not make it the current one.
    cTrundleSystems* previous = cTrundleSystems::GetCurrent();
    cTrundleSystems::SetCurrent(sim->mSystems);
    cTrundleSystems& systems = *sim->mSystems;
    systems.mComponentStorage = &sim->mComponentStorage;
    systems.mPhysicsInterface = neighbours.mPhysicsWorld ? neighbours.mPhysicsWorld->GetPhysicsInterface() : nullptr;
    systems.mPhysXWorld = neighbours.mPhysicsWorld;
    systems.mObjectManager = owner;
    systems.mGameWorld = neighbours.mGameWorld;
    systems.mLuaSystem = neighbours.mScriptSystem;
    systems.mAIDirector = neighbours.mLevelDirector;

    if (!client) {
        // Kept per simulator, so that Shutdown ends the objective manager with the hooks that
        // created it even if SetServerComponentHooks has installed others since.
        sim->mServerHooks = gServerHooks;
        if (gServerHooks && gServerHooks->mCreateObjectiveManager)
            sim->mObjectiveManager = gServerHooks->mCreateObjectiveManager(*sim);
    }
    // Reset stores the path-finding system in mSystems, so the systems must be in place first.
    sim->Reset();
    cTrundleSystems::SetCurrent(previous);
    // Received server times are mapped through the current simulator's clock.
    OV::SetServerTimeConverter(&ConvertServerTimeField);
    // The locomotion record's send test asks the current simulator's period mask.
    OV::SetLocomotionTickPeriodQuery(&cGameSimulator::IsTickPeriodDue);
    return sim;
}

cGameSimulator* cGameSimulator::CreateClient(Gameplay::IObjectManager* owner, uint32_t id)
{
    return Create(owner, id, true, gDefaultNeighbours);
}

// Replaces the whole set, including a navigation or replay writer factory set singly before, so
// call it ahead of those two setters.
void cGameSimulator::SetDefaultNeighbours(const cSimulatorNeighbours& neighbours)
{
    gDefaultNeighbours = neighbours;
}

void cGameSimulator::SetDefaultNavigation(IObjectNavigation* navigation)
{
    gDefaultNeighbours.mNavigation = navigation;
}

void cGameSimulator::SetDefaultReplayWriters(IReplayWriterFactory* writers)
{
    gDefaultNeighbours.mReplayWriters = writers;
}

void cGameSimulator::SetPhysicsWorldMaker(PhysicsWorldMaker maker)
{
    gPhysicsWorldMaker = maker;
}

void cGameSimulator::SetGameWorldMaker(GameWorldMaker maker)
{
    gGameWorldMaker = maker;
}

void cGameSimulator::SetLevelDirectorMaker(LevelDirectorMaker maker)
{
    gLevelDirectorMaker = maker;
}

void cGameSimulator::SetScriptSystemMaker(ScriptSystemMaker maker)
{
    gScriptSystemMaker = maker;
}

namespace {
const cTriggerVolumeHooks* gTriggerVolumeHooks = nullptr;
}

// Affects servers created from now on. The returned table lets a caller put the earlier hooks
// back.
const cServerComponentHooks* cGameSimulator::SetServerComponentHooks(const cServerComponentHooks* hooks)
{
    const cServerComponentHooks* previous = gServerHooks;
    gServerHooks = hooks;
    return previous;
}

// Takes effect at a simulator's next Reset; until then it keeps the hooks it has.
void cGameSimulator::SetTriggerVolumeHooks(const cTriggerVolumeHooks* hooks)
{
    gTriggerVolumeHooks = hooks;
}

// Puts the play state back to its start values and makes what a level needs: clock, object pool,
// script state, world, path finding and physics. The neighbours are told here whether they serve a
// client or a server.
void cGameSimulator::Reset()
{
    mRunning = false;
    mDifficultyLevel = 4;
    mLevelAsset = nullptr;
    mLevelSeed = 0;
    mGameStateValue = 0;
    mFirstLootPickedUp = false;
    mOrbStamps[0] = mOrbStamps[1] = mOrbStamps[2] = 0;
    if (!mClient)
        CreateServerCommandQueue(*this);
    CreateClock();
    if (!mClient)
        UpdateTickPeriods();
    mObjectiveCompletionTime = 0;
    CreateGameObjectPool();
    // A client sets up its own script heap and registers the bindings. A server shares the master
    // simulator's script system, and when there is no master its own is not initialised here.
    if (IScriptSystem* script = mNeighbours.mScriptSystem) {
        if (mClient) {
            script->Init(kScriptThreadSlots, kScriptCreationValue, kScriptHeapBytes);
            script->RegisterSimulatorBindings();
        } else if (IScriptSystem* master = cMasterGameSimulator::GetScriptSystem()) {
            script->InitShared(kScriptThreadSlots, kScriptCreationValue, *master);
        }
    }
    if (mNeighbours.mGameWorld)
        mNeighbours.mGameWorld->Init(mClient);
    mSystems->mAStarSystem = cTarnAStarSystem::Create(Gameplay::GetGameplayTuning().mPathFindingTuning);
    if (mNeighbours.mPhysicsWorld)
        mNeighbours.mPhysicsWorld->Init(mClient);
    mTriggerVolumeHooks = gTriggerVolumeHooks;
    // The test for existing globals keeps a second Reset from making them twice.
    if (mTriggerVolumeHooks && !mTriggerVolumeGlobals)
        mTriggerVolumeHooks->mCreate(*this);
}

// Takes down what Create and Reset set up, users before the things they use, but leaves the
// simulator and its owner allocated; Destroy frees those.
void cGameSimulator::Shutdown()
{
    DetachSession();
    // With no transmitter the flush releases the queued events instead of sending them.
    mTransmitter = nullptr;
    FlushOutgoingEvents();
    if (mOwner)
    {
        // The objects' ends reach this simulator's components (their hooks look up the current
        // storage), so no component keeps a record of an object that is gone.
        cGameSimulator* const previous = GetCurrent();
        SetCurrent(this);
        mOwner->ReleasePool();
        SetCurrent(previous);
    }
    // What the objects' ends queued (a server's modifier removals) is released with them.
    FlushOutgoingEvents();
    mObjectPool.Release();
    // Comes after the owner has ended the objects, because their destroy hooks still need the
    // component pools that are freed here.
    ComponentRegistry::DestroyAll(mComponentStorage);
    mAttachments.Release();
    if (mTriggerVolumeHooks && mTriggerVolumeGlobals)
        mTriggerVolumeHooks->mDestroy(*this);
    DestroyClock();
    if (mNeighbours.mScriptSystem)
        mNeighbours.mScriptSystem->Shutdown();
    if (mNeighbours.mPhysicsWorld)
        mNeighbours.mPhysicsWorld->Shutdown();
    // The path-finding system is reached through mSystems, so it has to be freed before mSystems
    // is deleted.
    if (mSystems) {
        cTarnAStarSystem::Free(mSystems->mAStarSystem);
        mSystems->mAStarSystem = nullptr;
    }
    if (mNeighbours.mGameWorld) {
        mNeighbours.mGameWorld->Clear();
        mNeighbours.mGameWorld->Destroy();
    }
    // Cleared before the delete, so the current pointer does not outlive the systems. The current
    // simulator pointer is dealt with in Destroy.
    if (cTrundleSystems::GetCurrent() == mSystems)
        cTrundleSystems::SetCurrent(nullptr);
    delete mSystems;
    mSystems = nullptr;
    if (mReplayState) {
        mReplayState->Release();
        mReplayState = nullptr;
    }
    mPlayers.clear();
    mActionCommands.clear();
    std::memset(mQueuedCommandCounts, 0, sizeof mQueuedCommandCounts);
    DestroyServerCommandQueue(*this);
    if (mObjectiveManager && mServerHooks && mServerHooks->mDestroyObjectiveManager)
        mServerHooks->mDestroyObjectiveManager(mObjectiveManager);
    mObjectiveManager = nullptr;
}

// Frees the simulator together with its object manager, which must therefore have been made with
// new. Shutdown goes first because it still asks the manager to release its objects.
void cGameSimulator::Destroy(cGameSimulator* simulator)
{
    if (!simulator)
        return;
    simulator->Shutdown();
    delete simulator->mOwner;
    simulator->mOwner = nullptr;
    // This clears the calling thread's pointer; any other thread must have let go of the simulator
    // before this call.
    if (tCurrentSimulator == simulator)
        tCurrentSimulator = nullptr;
    delete simulator;
}

cGameSimulator* cGameSimulator::GetCurrent()
{
    return tCurrentSimulator;
}

// Switches the current simulator and the current systems together, so that code looking up either
// one finds the same simulation. Null clears both.
void cGameSimulator::SetCurrent(cGameSimulator* simulator)
{
    tCurrentSimulator = simulator;
    cTrundleSystems::SetCurrent(simulator ? simulator->mSystems : nullptr);
}

// Null once Shutdown has deleted the systems, so callers test the result.
cTarnAStarSystem* cGameSimulator::GetAStarSystem() const
{
    return mSystems ? mSystems->mAStarSystem : nullptr;
}

IPhysicsWorld* cGameSimulator::GetPhysXWorld(const cGameSimulator* simulator)
{
    return simulator ? simulator->mNeighbours.mPhysicsWorld : nullptr;
}

void* cGameSimulator::GetWorldObjectList() const
{
    return mNeighbours.mGameWorld ? mNeighbours.mGameWorld->GetObjectList() : nullptr;
}

IObjectNavigation* cGameSimulator::GetCurrentNavigation()
{
    return tCurrentSimulator ? tCurrentSimulator->mNeighbours.mNavigation : nullptr;
}

// Null on a client as well as without a current simulator, so shared code can test the result
// before it raises server events.
Gameplay::IAbilityEvents* cGameSimulator::GetCurrentServerAbilityEvents()
{
    return tCurrentSimulator && !tCurrentSimulator->mClient ? tCurrentSimulator->mAbilityEvents : nullptr;
}

// Needs a current simulator on this thread: unlike the getters above, it does not test for one.
bool cGameSimulator::IsClient()
{
    return tCurrentSimulator->mClient;
}

// A null simulator gives 0, the same value that Reset stores.
uint64_t cGameSimulator::GetObjectiveCompletionTime(const cGameSimulator* simulator)
{
    return simulator ? simulator->mObjectiveCompletionTime : 0;
}

void cGameSimulator::SetObjectiveCompletionTime(cGameSimulator* simulator, uint64_t time, uint8_t /*flagByte*/)
{
    if (simulator)
        simulator->mObjectiveCompletionTime = time;
}

void cGameSimulator::SetGameType(cGameSimulator* simulator, uint32_t type)
{
    if (simulator)
        simulator->mGameType = type;
}

// Level and play.

void cGameSimulator::LoadLevel(OV::cAsset* level, uint64_t seed)
{
    // A zero low half asks for a random one, and the high half is kept: 0x0000000500000000 keeps
    // its 5 and takes its low 32 bits from the time stamp counter, or 1 if those are 0 too. A seed
    // such as 7 is used unchanged. The stored seed thus has a nonzero low half, and the replay
    // records the one really used.
    if (uint32_t(seed) == 0) {
        uint32_t low = uint32_t(Zo::Time::GetTimeStampCounter());
        if (low == 0)
            low = 1;
        seed = (seed & 0xFFFFFFFF00000000ull) | low;
    }
    mLevelAsset = level;
    mLevelSeed = seed;
    for (auto& list : mSpawnPoints)
        list.clear();
    if (IPhysicsWorld* physics = mNeighbours.mPhysicsWorld) {
        physics->LoadLevel(level, 0);
        physics->SetGravity(-9.8f);
        physics->SetMode(2);
    }
    if (cTarnAStarSystem* astar = GetAStarSystem())
        astar->LoadLevel(level);
    // The world takes the seed in halves, low first: 0x0000000500000007 arrives as 7 and then 5.
    if (mNeighbours.mGameWorld)
        mNeighbours.mGameWorld->LoadLevel(level, uint32_t(seed), uint32_t(seed >> 32));
}

bool cGameSimulator::NoReplayRequested()
{
    const cDirectPropertyList* properties = gAppServiceTable.mAppPropertyList;
    return properties && properties->GetBool(kNoReplayPropertyId);
}

// Starts play whether or not a replay can be recorded; a null path, the no-replay property or a
// failed open just leaves the match unrecorded.
void cGameSimulator::BeginPlay(const char* replayPath, uint32_t replayArgA, uint32_t replayArgB)
{
    mRunning = true;
    ResetTickPeriods();
    if (!replayPath || NoReplayRequested())
        return;
    OpenReplay(replayPath, replayArgA, replayArgB);
    // Players who joined before the recording was opened are written in now, so that the replay
    // knows of them.
    if (mReplayState)
        for (const auto& [index, player] : mPlayers)
            mReplayState->RecordPlayerPresent(index);
}

// Needs the level to be loaded already if the recording is to carry its id and seed; without a
// level the id is 0. A recording that is already open is kept, and the call returns false.
bool cGameSimulator::OpenReplay(const char* path, uint32_t a, uint32_t b)
{
    if (mReplayState || NoReplayRequested() || !path || !mNeighbours.mReplayWriters)
        return false;
    auto* stream = new Zo::IO::FileStream(path);
    // This reference covers the call alone and is dropped below, so a writer that goes on using
    // the stream has to hold its own.
    stream->AddRef();
    // An existing file at the path is replaced. If the open fails, no writer is made and the
    // result is false.
    if (stream->Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways, Zo::IO::kShareRead, 0)) {
        const uint32_t levelId = mLevelAsset ? mLevelAsset->mId : 0;
        mReplayState = mNeighbours.mReplayWriters->CreateWriter(*stream, *this, a, b, levelId, uint32_t(mLevelSeed),
                                                                uint32_t(mLevelSeed >> 32));
    }
    stream->Release();
    return mReplayState != nullptr;
}

// Without closeReplay the recording stays open, and Shutdown releases it at the latest.
void cGameSimulator::EndLevel(bool closeReplay)
{
    if (closeReplay && mReplayState) {
        mReplayState->Release();
        mReplayState = nullptr;
    }
    // Collects in the current simulator's script system, which is this simulator's own only while
    // this one is current.
    if (tCurrentSimulator && tCurrentSimulator->mNeighbours.mScriptSystem)
        tCurrentSimulator->mNeighbours.mScriptSystem->CollectGarbage();
    mRunning = false;
    ClearLevel();
}

void cGameSimulator::ClearLevel()
{
    mLevelAsset = nullptr;
    mLevelSeed = 0;
    // Objects go first, while the world, path finding and physics still hold the level that the
    // objects' ends may refer to.
    if (mOwner)
        mOwner->DestroyAllObjects();
    if (mNeighbours.mGameWorld)
        mNeighbours.mGameWorld->Clear();
    mEventListeners.clear();
    if (cTarnAStarSystem* astar = GetAStarSystem())
        astar->ClearLevel();
    if (mNeighbours.mPhysicsWorld)
        mNeighbours.mPhysicsWorld->UnloadLevel();
}

void cGameSimulator::Tick(bool replayFlag, uint8_t localPlayerIndex, ActionEventCallback onAction)
{
    // Whatever the tick queued leaves at its end: to the transmitter when there is one, else
    // it is released (nothing transmits a client's queue).
    // A server's recording closes the frame with it, lasting the frame's scaled time.
    struct cFlushScope
    {
        cGameSimulator& mSimulator;
        ~cFlushScope()
        {
            // Runs on every return from Tick, the paused one included. This guard is declared
            // first and so destroyed last, after mOnAction has been cleared.
            mSimulator.FlushOutgoingEvents();
            // A 16 ms frame is closed as 0.016 s. A client, or a server that is not running,
            // closes no frame.
            if (!mSimulator.mClient && mSimulator.mReplayState && mSimulator.mRunning && mSimulator.mClock)
                mSimulator.mReplayState->EndFrame(float(mSimulator.mClock->GetScaledFrameMs()) * 0.001f);
        }
    } flush{*this};
    UpdateClock();
    SyncClock();
    // A server takes the players' commands of the last frame, paused or not.
    DrainActionCommands();
    // The running test is made on the current simulator and the pause test on this one's clock.
    // With no current simulator, a tick just updates the clock, drains the commands and flushes.
    cGameSimulator* current = tCurrentSimulator;
    if (!current || !current->mRunning || !mClock || mClock->IsPaused())
        return;
    struct cActionScope
    {
        cGameSimulator& mSimulator;
        // Drops the callback on every way out, so it cannot be called after the Tick it was passed
        // to.
        ~cActionScope() { mSimulator.mOnAction = nullptr; }
    } scope{*this};
    mOnAction = onAction;
    // From milliseconds to seconds: a scaled frame of 33 ms gives 0.033.
    const float dt = mClock->GetScaledFrameMs() * 0.001f;
    if (IScriptSystem* script = current->mNeighbours.mScriptSystem)
        script->RunScheduler();
    // Gravity comes before the movers and the movers before physics, so each step works on what
    // the one before it left for this tick.
    GravityStep(dt, localPlayerIndex);
    // The movers step: walkers follow their orders (in client mode the others' positions from
    // the server), and projectiles fly.
    if (cTarnAStarSystem* astar = GetAStarSystem()) {
        cSimPlayer* player = FindPlayer(localPlayerIndex);
        // The first argument is the creature that the local player controls, or null when no
        // player has that index.
        astar->UpdateMovers(player ? FindObject(player->mCurrentCreatureId) : nullptr, replayFlag);
    }
    if (mNeighbours.mPhysicsWorld)
        mNeighbours.mPhysicsWorld->Update();
    // Placed after movement and physics, so the trigger volumes see where this tick left the
    // objects.
    if (mTriggerVolumeHooks && mTriggerVolumeGlobals)
        mTriggerVolumeHooks->mUpdate(*this);
    // A tick in which no object's time is up, none waits to be destroyed and none changes its
    // activation walks the objects once.
    if (UpdateObjectActivation())
        ExpireObjects();
}

// Passes an action to the callback of the Tick in progress; outside the running part of a Tick
// there is none, and the event is dropped.
void cGameSimulator::ReportActionEvent(uint32_t actionType, const void* payload, size_t length)
{
    if (mOnAction)
        mOnAction(actionType, payload, length);
}
