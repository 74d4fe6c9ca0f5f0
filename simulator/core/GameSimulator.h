#pragma once
// cGameSimulator: the state of one match, advanced once per frame. It keeps the game objects
// in a handle pool (8192 records in client mode, 1024 otherwise) with one pool per component
// type in its component storage, the players by index, the level and its seed, the clock and
// the systems table through which components reach its parts. Its physics world, game world,
// script system, level director and replay writers are supplied by later subsystems
// (cSimulatorNeighbours); its object manager creates and destroys the objects and is owned by
// it once handed over.
//
// Each thread has a current simulator (and systems table); operations without a simulator
// argument work on it. The program makes client-mode simulators; a server-mode one is attached
// to a transport session, takes its players' status updates, action commands and crystal drags
// and answers them, and owns the server command queue and the objective manager. Main thread
// only.

#include "src/TransportMessageCallback.h"
#include "app/kernel/ObjectPool.h"
#include "Core/AxlKernel/time/RandomMersenneTwister.h"
#include "simulator/core/ComponentDataStorage.h"
#include "simulator/core/Attachments.h"
#include "simulator/core/ActionCommands.h"
#include "simulator/core/RecentDamageLog.h"
#include "simulator/core/SimulatorNeighbours.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class cGameObject;
class cGameSimulator;
class cServerCommandQueueGlobals;
class cSimPlayer;
class cTarnAStarSystem;
class cTrundleSystems;
class IReplayState;
class IReplayWriterFactory;
namespace Gameplay {
class cSimClock;
class IGameWorld;
class IObjectManager;
class IAbilityEvents;
} // namespace Gameplay
namespace OV {
class cAsset;
class ObjectiveManager;
} // namespace OV
namespace nOrvelNet {
class ITransportSession;
}
namespace Zo::COM {
class IRefCount;
}

// A spawn point: position and orientation (x, y, z, w).
struct cSpawnPoint
{
    float mPosition[3];
    float mOrientation[4];
};

// The handler a listener gives for its entries: runs entry `entry` with the two arguments.
using EventListenerHandlerFn = void (*)(void* listener, uint32_t entry, uint32_t argA, uint32_t argB);

// The per-simulator part of the trigger volumes, which live in the components library: made at
// reset, updated each tick after the physics world, destroyed at shutdown.
struct cTriggerVolumeHooks
{
    void (*mCreate)(cGameSimulator& simulator);
    void (*mUpdate)(cGameSimulator& simulator);
    void (*mDestroy)(cGameSimulator& simulator);
};

// The server-mode parts that live in the components library: the objective manager, made when a
// server-mode simulator is created and destroyed at its shutdown, and the crystal grid's answer
// to a player's crystal drag.
struct cServerComponentHooks
{
    OV::ObjectiveManager* (*mCreateObjectiveManager)(cGameSimulator& simulator);
    void (*mDestroyObjectiveManager)(OV::ObjectiveManager* manager);
    void (*mApplyCrystalDrag)(cSimPlayer& player, const uint8_t* record, size_t size);
};

// A curve of the gameplay rules: the value at a difficulty code.
using DifficultyCurveFn = float (*)(const void* curve, uint32_t code);

class cGameSimulator : public nOrvelNet::cTransportMessageCallback
{
public:
    static constexpr uint32_t kClientObjectCapacity = 8192;
    static constexpr uint32_t kServerObjectCapacity = 1024;
    static constexpr uint32_t kMaxDifficultyLevel = 72;
    static constexpr uint32_t kSpawnTeamCount = 9;
    static constexpr uint32_t kPeriodMaskAllDue = 0x1F9;
    static constexpr uint32_t kNoReplayPropertyId = 0x0AFA4880u;
    static constexpr uint64_t kOrbMessageHoldMs = 2000;
    static constexpr float kGravityStepSeconds = 0.25f;

    // Outgoing event kinds.
    enum : uint32_t
    {
        kEventObjectCreated = 0,
        kEventObjectDestroyed = 1,
        kEventMessage = 2,
    };
    struct cOutgoingEvent
    {
        uint32_t mKind;
        uint32_t mHandle;
        uint8_t mByte; // a message's target player (255: every player)
        nOrvelNet::cMessage* mMessage;
    };
    // Takes the outgoing events at the end of every tick (a server's transmitter); the queue is
    // emptied and its messages released afterwards, taken or not.
    class IOutgoingTransmitter
    {
    public:
        virtual void Transmit(const std::vector<cOutgoingEvent>& events) = 0;

    protected:
        ~IOutgoingTransmitter() = default;
    };

    // Creation and lifetime. Create takes the owner (deleted by Destroy) and borrows the
    // neighbours; it leaves the thread's current simulator as it was.
    static cGameSimulator* Create(Gameplay::IObjectManager* owner, uint32_t id, bool client,
                                  const cSimulatorNeighbours& neighbours);
    // Create in client mode with the neighbours set by SetDefaultNeighbours.
    static cGameSimulator* CreateClient(Gameplay::IObjectManager* owner, uint32_t id);
    static void SetDefaultNeighbours(const cSimulatorNeighbours& neighbours);
    // Only the object-level navigation of the default neighbours (null: none).
    static void SetDefaultNavigation(IObjectNavigation* navigation);
    // Only the replay writers of the default neighbours (null: none).
    static void SetDefaultReplayWriters(IReplayWriterFactory* writers);
    // Makes the physics world of every simulator created without one; the simulator owns and
    // deletes what it makes. The program installs the real world's maker at start-up.
    using PhysicsWorldMaker = IPhysicsWorld* (*)();
    static void SetPhysicsWorldMaker(PhysicsWorldMaker maker);
    // The same for the game world.
    using GameWorldMaker = Gameplay::IGameWorld* (*)();
    static void SetGameWorldMaker(GameWorldMaker maker);
    // The same for the level director.
    using LevelDirectorMaker = ILevelDirector* (*)();
    static void SetLevelDirectorMaker(LevelDirectorMaker maker);
    // The same for the script system of client-mode simulators (a server-mode one shares the
    // master's, which its maker supplies).
    using ScriptSystemMaker = IScriptSystem* (*)();
    static void SetScriptSystemMaker(ScriptSystemMaker maker);
    static void Destroy(cGameSimulator* simulator);
    void Shutdown();

    static cGameSimulator* GetCurrent();
    // Also makes the simulator's systems table current (null for a null simulator).
    static void SetCurrent(cGameSimulator* simulator);

    // Level and play.
    void LoadLevel(OV::cAsset* level, uint64_t seed);
    void BeginPlay(const char* replayPath, uint32_t replayArgA, uint32_t replayArgB);
    // The client's action callback: called for every action event a step applies.
    using ActionEventCallback = void (*)(uint32_t actionType, const void* payload, size_t length);
    // One step; onAction null: no callback.
    void Tick(bool replayFlag, uint8_t localPlayerIndex, ActionEventCallback onAction = nullptr);
    // Hands an applied action event to the callback of the step that runs; nothing outside a
    // step or without a callback.
    void ReportActionEvent(uint32_t actionType, const void* payload, size_t length);
    void EndLevel(bool closeReplay);
    void ClearLevel();
    // Opens the replay file and its writer; false when nothing was opened.
    bool OpenReplay(const char* path, uint32_t a, uint32_t b);

    // Players.
    cSimPlayer* FindPlayer(uint8_t index);
    static cSimPlayer* FindCurrentPlayer(uint8_t index);
    // The object of a handle in the thread's current simulator; null for handle 0, a handle
    // that no longer resolves, or no current simulator.
    static cGameObject* FindCurrentObject(uint32_t handle);
    cSimPlayer* FindPlayerByOnlineId(uint64_t onlineId);
    // Writes at most capacity indices in map order (skipping players with status bit 0x40
    // when skipFlagged); returns how many were written.
    uint32_t ListPlayerIndices(uint8_t* buffer, uint32_t capacity, bool skipFlagged) const;
    static uint32_t ListCurrentPlayerIndices(uint8_t* buffer, uint32_t capacity, bool skipFlagged);
    // 1 for a null simulator.
    static uint32_t CountPlayers(const cGameSimulator* simulator, bool useStoredCount);
    static uint32_t CountCurrentPlayers(bool useStoredCount);
    cSimPlayer* AddPlayer(uint8_t index, int32_t mode);
    void RemovePlayer(uint8_t index);
    static void RemoveAllPlayers(cGameSimulator* simulator);
    // The persona name a server knows a player by (its replay writer records it for the
    // player's clients); set for a present player only, gone when the player is removed or
    // added again. Empty when none.
    void SetPlayerPersonaName(uint8_t index, const std::string& name);
    const std::string& GetPlayerPersonaName(uint8_t index) const;

    // The object pool and its per-tick passes.
    void CreateGameObjectPool();
    static uint32_t AllocGameObject(cObjectPoolT& pool, uint32_t wantedHandle);
    static void FreeGameObject(cObjectPoolT& pool, uint32_t handle);
    // False when the expiry walk would find nothing to do (see ExpireObjects).
    bool UpdateObjectActivation();
    void ExpireObjects();
    // The live object of a handle through the owner, or null.
    cGameObject* FindObject(uint32_t handle) const;

    // The clock.
    void CreateClock();
    void DestroyClock();
    void UpdateClock();
    // On the current simulator's clock.
    static void SyncClock();
    static void SetServerTime(uint64_t serverTimeMs);
    // Server time to local simulation time on the current simulator's clock (unchanged
    // without one).
    static int64_t ConvertServerTime(int64_t serverTimeMs);
    uint64_t GetTimeMs64() const;
    // The number of unpaused clock updates.
    uint64_t GetFrameCount64() const;
    uint32_t GetFrameMs() const;
    float GetTimeSeconds() const;
    bool IsPaused() const;

    // Services: difficulty.
    static void SplitDifficultyLevel(uint32_t level, uint32_t* outMajor, uint32_t* outMinor);
    uint32_t GetDifficulty(uint32_t* outMajor, uint32_t* outMinor) const;
    static uint32_t JoinDifficultyLevel(uint32_t major, uint32_t minor);
    void SetDifficultyLevel(uint32_t level);
    uint32_t GetDifficultyLevel() const { return mDifficultyLevel; }
    void GetDifficultyLevels(const cSimPlayer* player, uint32_t* outOwn, uint32_t* outLowest) const;
    void GetDifficultyCodes(const cSimPlayer* player, uint32_t* outOwn, uint32_t* outLowest) const;
    bool IsGameSidekicking() const;
    // table[lowest] / table[own]; 1 when either index lies outside the table's count or the
    // entry divided by is 0.
    float GetDifficultyTableRatio(const float* table, uint32_t count, const cSimPlayer* player) const;
    // round(curve(lowest code) x scale) / round(curve(own code) x scale); 1 when the divisor is 0.
    float GetScaledDifficultyRatio(DifficultyCurveFn curve, const void* curveData, float scale,
                                   const cSimPlayer* player) const;

    // Services: random numbers (0 for a null simulator).
    static uint32_t RandomInt(cGameSimulator* simulator, uint32_t n);
    static uint32_t RandomIntCurrent(uint32_t n);
    static float RandomFloat();
    static float RandomRange(cGameSimulator* simulator, float a, float b);
    static float RandomRangeCurrent(float a, float b);
    static Zo::StdC::RandomMersenneTwister* GetRandomGenerator();

    // Services: period mask.
    void UpdateTickPeriods();
    void ResetTickPeriods();
    static uint32_t GetTickPeriodMask();
    static bool IsTickPeriodDue(uint32_t bit);

    // Services: orb-message stamps (recent while the clock is below the stamp + 2000 ms).
    bool IsHealthOrbMessageRecent() const { return IsRecent(mOrbStamps[0]); }
    void MarkHealthOrbMessage() { mOrbStamps[0] = GetTimeMs64(); }
    bool IsPowerOrbMessageRecent() const { return IsRecent(mOrbStamps[1]); }
    void MarkPowerOrbMessage() { mOrbStamps[1] = GetTimeMs64(); }
    bool IsResurrectOrbMessageRecent() const { return IsRecent(mOrbStamps[2]); }
    void MarkResurrectOrbMessage() { mOrbStamps[2] = GetTimeMs64(); }

    // Services: spawn points, first loot, outgoing events, event listeners.
    void AddSpawnPoint(const float position[3], const float orientation[4], uint32_t team);
    void GetSpawnPoint(uint32_t team, uint32_t index, float outPosition[3], float outOrientation[4]) const;
    // How many spawn points the team has (0 for a team past the last).
    uint32_t GetSpawnPointCount(uint32_t team) const
    {
        return team < kSpawnTeamCount ? uint32_t(mSpawnPoints[team].size()) : 0;
    }
    bool TakeFirstLootPickedUp();
    void QueueObjectCreatedEvent(const cGameObject& object);
    void QueueObjectDestroyedEvent(const cGameObject& object);
    // Takes a new reference to the message; byte is its target player.
    void QueueMessageEvent(nOrvelNet::cMessage* message, uint8_t byte);
    // Hands the queue to the transmitter (when set), then releases every message and empties it.
    void FlushOutgoingEvents();
    void SetOutgoingTransmitter(IOutgoingTransmitter* transmitter) { mTransmitter = transmitter; }
    const std::vector<cOutgoingEvent>& GetOutgoingEvents() const { return mOutgoingEvents; }
    uint32_t GetDestroyedEventCount() const { return mDestroyedEventCount; }
    // Appends {listener, i} to the list of eventIds[i] for every i.
    void AddEventListener(void* listener, const uint32_t* eventIds, uint32_t count, EventListenerHandlerFn handler);
    void RemoveEventListener(void* listener, const uint32_t* eventIds, uint32_t count);
    void DispatchEvent(uint32_t eventId, uint32_t argA, uint32_t argB);
    bool IsListenerRegistered(uint32_t eventId, const void* listener, uint32_t entry) const;

    // The trigger-volume hooks every simulator made afterwards runs (none by default).
    static void SetTriggerVolumeHooks(const cTriggerVolumeHooks* hooks);
    void* GetTriggerVolumeGlobals() const { return mTriggerVolumeGlobals; }
    void SetTriggerVolumeGlobals(void* globals) { mTriggerVolumeGlobals = globals; }

    // The server-mode parts of the components library every simulator made afterwards uses.
    // Returns the hooks set before.
    static const cServerComponentHooks* SetServerComponentHooks(const cServerComponentHooks* hooks);
    // Server mode: null otherwise, or when no objective manager could be made.
    OV::ObjectiveManager* GetObjectiveManager() const { return mObjectiveManager; }
    cServerCommandQueueGlobals* GetServerCommandQueue() const { return mServerCommandQueue; }
    void SetServerCommandQueue(cServerCommandQueueGlobals* queue) { mServerCommandQueue = queue; }

    // Transport session (server mode). AttachSession registers the handlers of messages 28, 9
    // and 66 with the session; false for a client-mode simulator, a null session, one already
    // attached or a handler the session refuses (then none stays registered). DetachSession
    // removes them again (28, 9, 66) and forgets the session; Shutdown runs it.
    bool AttachSession(nOrvelNet::ITransportSession* session);
    void DetachSession();
    nOrvelNet::ITransportSession* GetAttachedSession() const { return mSession; }
    // The current simulator's session, or null.
    static nOrvelNet::ITransportSession* GetSession();
    // Handles a player-status update (9), an action command (28) or a crystal drag (66) from the
    // session; other ids, and any message to a client-mode simulator, are ignored.
    void HandleTransportMessage(nOrvelNet::cMessage* message) override;
    // Each reads its payload and acts for the player of the message; false, with one log line
    // and nothing changed, when the message is shorter than its payload, names no player of the
    // session or (commands) has a kind outside 1..11.
    bool HandlePlayerStatusUpdate(const nOrvelNet::cMessage& message);
    bool QueueActionCommand(const nOrvelNet::cMessage& message);
    bool HandleCrystalDrag(const nOrvelNet::cMessage& message);
    // The player record of the message's sender through the session; null without a session or
    // when the sender is no player of it.
    cSimPlayer* GetMessagePlayer(const nOrvelNet::cMessage& message);
    const std::vector<cActionCommand>& GetActionCommands() const { return mActionCommands; }
    // Hands the queued commands to the caller and empties the queue (each player may send
    // kMaxActionCommandsPerTick again).
    std::vector<cActionCommand> TakeActionCommands();
    // Server mode, at the start of every tick: moves the queued commands into the server command
    // queue (each player's latest command under the player's index) and empties the queue.
    void DrainActionCommands();
    // Commands a player may have queued between two drains; QueueActionCommand refuses the
    // rest, with one log line a player and tick.
    static constexpr uint32_t kMaxActionCommandsPerTick = 32;
    // Answers to a player's action command (48 bytes, message 29, through the session; false when
    // nothing was sent). The cancel answer sends nothing for command id 0; with an object and
    // clearObjectCommand it first clears the object's current action command. Kind 1 carries
    // timeMs when positive, else the clock's time.
    bool SendActionCancelResponse(cGameObject* object, uint8_t playerIndex, uint8_t commandId, bool clearObjectCommand);
    bool SendActionResponseKind1(uint8_t playerIndex, uint8_t commandId, uint32_t objectHandle, int64_t timeMs);
    bool SendActionResponseKind4(uint8_t playerIndex, uint8_t commandId, uint32_t objectHandle, uint32_t value);
    // Sends the message to the player through the session and drops the caller's reference; without
    // a session the message is only released. False when nothing was sent.
    bool SendMessageNow(nOrvelNet::cMessage* message, uint8_t playerIndex);

    // Accessors.
    uint32_t GetId() const { return mId; }
    bool IsClientMode() const { return mClient; }
    static bool IsClient();
    bool IsRunning() const { return mRunning; }
    cObjectPoolT& GetObjectPool() { return mObjectPool; }
    Gameplay::IObjectManager* GetOwner() const { return mOwner; }
    cComponentDataStorage& GetComponentStorage() { return mComponentStorage; }
    cTrundleSystems* GetSystems() const { return mSystems; }
    cTarnAStarSystem* GetAStarSystem() const;
    IScriptSystem* GetLuaSystem() const { return mNeighbours.mScriptSystem; }
    ILevelDirector* GetAIDirector() const { return mNeighbours.mLevelDirector; }
    cRecentDamageLog& GetRecentDamageLog() { return mRecentDamage; }
    cAttachmentGlobals& GetAttachments() { return mAttachments; }
    static IPhysicsWorld* GetPhysXWorld(const cGameSimulator* simulator);
    Gameplay::IGameWorld* GetGameWorld() const { return mNeighbours.mGameWorld; }
    IObjectNavigation* GetNavigation() const { return mNeighbours.mNavigation; }
    // The current simulator's path-finding glue, or null.
    static IObjectNavigation* GetCurrentNavigation();
    void* GetWorldObjectList() const;
    Gameplay::IAbilityEvents* GetAbilityEvents() const { return mAbilityEvents; }
    void SetAbilityEvents(Gameplay::IAbilityEvents* events) { mAbilityEvents = events; }
    // The current simulator's ability rules when it runs in server mode (ability instances and
    // events are server-mode work); null otherwise.
    static Gameplay::IAbilityEvents* GetCurrentServerAbilityEvents();
    OV::cAsset* GetLevelAsset() const { return mLevelAsset; }
    uint64_t GetLevelSeed() const { return mLevelSeed; }
    Gameplay::cSimClock* GetClock() const { return mClock; }
    Gameplay::cSimClock** GetClockSlot() { return &mClock; }
    IReplayState* GetReplayState() const { return mReplayState; }
    static uint64_t GetObjectiveCompletionTime(const cGameSimulator* simulator);
    static void SetObjectiveCompletionTime(cGameSimulator* simulator, uint64_t time, uint8_t flagByte);
    void SetGameStateValue(uint32_t value) { mGameStateValue = value; }
    uint32_t GetGameStateValue() const { return mGameStateValue; }
    uint32_t GetGameType() const { return mGameType; }
    static void SetGameType(cGameSimulator* simulator, uint32_t type);
    float GetGravityAccumulator() const { return mGravityAccumulator; }
    uint32_t GetGravityStepCount() const { return mGravityStepCount; }

private:
    cGameSimulator(Gameplay::IObjectManager* owner, uint32_t id, bool client, const cSimulatorNeighbours& neighbours);
    ~cGameSimulator() override;

    cGameSimulator(const cGameSimulator&) = delete;
    cGameSimulator& operator=(const cGameSimulator&) = delete;

    void Reset();
    void GravityStep(float dt, uint8_t localPlayerIndex);
    void ApplyGravityForces(cGameObject* onlyTarget);
    void ActivateObject(cGameObject& object);
    bool IsRecent(uint64_t stamp) const;
    bool SendActionResponse(uint8_t playerIndex, uint32_t kind, uint8_t commandId, uint32_t objectHandle,
                            uint64_t timeMs, uint32_t value);
    static bool NoReplayRequested();
    static uint32_t StepsPerMajor();

    struct cListenerEntry
    {
        void* mListener;
        uint32_t mEntry;
        EventListenerHandlerFn mHandler;
    };
    struct cPeriodCounter
    {
        bool mElapsed = false;
        uint64_t mTotalMs = 0;
    };

    uint32_t mId;
    uint32_t mDifficultyLevel = 0;
    uint64_t mObjectiveCompletionTime = 0;
    bool mRunning = false;
    bool mClient;
    cTrundleSystems* mSystems = nullptr;
    cObjectPoolT mObjectPool;
    Gameplay::IObjectManager* mOwner;
    cSimulatorNeighbours mNeighbours;
    std::unique_ptr<IPhysicsWorld> mOwnedPhysicsWorld; // made by the installed maker
    std::unique_ptr<Gameplay::IGameWorld> mOwnedGameWorld; // made by the installed maker
    std::unique_ptr<ILevelDirector> mOwnedLevelDirector;   // made by the installed maker
    std::unique_ptr<IScriptSystem> mOwnedScriptSystem;     // made by the installed maker
    Gameplay::IAbilityEvents* mAbilityEvents = nullptr;
    cComponentDataStorage mComponentStorage;
    cRecentDamageLog mRecentDamage;
    cAttachmentGlobals mAttachments;
    IReplayState* mReplayState = nullptr;
    std::unordered_map<uint32_t, std::vector<cListenerEntry>> mEventListeners;
    OV::cAsset* mLevelAsset = nullptr;
    uint64_t mLevelSeed = 0;
    std::vector<cSpawnPoint> mSpawnPoints[kSpawnTeamCount];
    std::map<uint8_t, std::unique_ptr<cSimPlayer>> mPlayers;
    std::map<uint8_t, std::string> mPersonaNames;
    std::vector<cOutgoingEvent> mOutgoingEvents;
    IOutgoingTransmitter* mTransmitter = nullptr;
    uint32_t mDestroyedEventCount = 0;
    cPeriodCounter mPeriods[5];
    uint32_t mPeriodMask = 0;
    Zo::StdC::RandomMersenneTwister mRandom;
    float mGravityAccumulator = 0.0f;
    uint32_t mGravityStepCount = 0;
    uint32_t mGameStateValue = 0;
    uint32_t mGameType = 0;
    Gameplay::cSimClock* mClock = nullptr;
    ActionEventCallback mOnAction = nullptr;
    bool mFirstLootPickedUp = false;
    uint64_t mOrbStamps[3] = {0, 0, 0};
    void* mTriggerVolumeGlobals = nullptr;
    const cTriggerVolumeHooks* mTriggerVolumeHooks = nullptr;
    // Server mode.
    nOrvelNet::ITransportSession* mSession = nullptr;
    std::vector<cActionCommand> mActionCommands;
    // Commands queued per player index since the last drain (kMaxActionCommandsPerTick + 1 once
    // the excess was reported).
    uint8_t mQueuedCommandCounts[256] = {};
    cServerCommandQueueGlobals* mServerCommandQueue = nullptr;
    const cServerComponentHooks* mServerHooks = nullptr;
    OV::ObjectiveManager* mObjectiveManager = nullptr;
};
