#pragma once
// cGameClient: the player's side of a match. One instance lives from the game module's start
// to its shutdown (StartGameClient / StopGameClient); it owns the client-mode simulator, the
// game state machine, the animation state machine and the party manager, keeps the
// match-join state, the pending level and the replay link, and receives the application
// messages that concern the game (GameClientMessages.h). The rest of the program reaches it
// through the process-wide pointer (Get), the free accessors below and the neighbour table,
// where it publishes itself, its party manager and its replay face while it is current,
// and its level face while a level runs.
//
// Local player rule: the local player index is the replay's chosen player while a replay is
// attached, otherwise the index the game server's hello-player message gave the online
// object (255 before it arrives, and while there is no online object). Every local-player
// accessor applies the rule on each call.
//
// Match-join state (the front end's online game phase): 0 none, 1 matchmaking, 2 joining,
// 3 in a network game, 4 leaving. States 1 and 2 clear the matchmaking flag.
//
// Neighbours built after the game client (graphics, UI, web and telemetry, the online
// platform, content sharing, the editor, audio) are found through the neighbour tables at
// call time; an absent one is skipped. Main thread only.

#include "client/IGameClient.h"
#include "client/game/IClientPartyManager.h"
#include "client/game/IClientStateMachine.h"
#include "client/account/TarnAccountCatalogs.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

class cGameSimulator;
class IGameGraphics;
class IGameUI;
class cTarnCollectableItems;
class cSimPlayer;
class cGameObject;
class AnimationStateMachine;
class IReplayPlayback;
class IReplayClient;
class ILevelClient;
class cClientSimulatorFace;
class cReplayClientFace;
class cReplayObjects;
class cLevelClientFace;
class cGameClientFeedbackWorld;
class cGameClientActionWorld;
class cActionRequests;
class cLocalAbilityState;
class cClientWorld;
class cLevelModels;
class cCameraManager;
namespace Zo::IO {
class IStream;
}
namespace nOrvelNet {
class cMessage;
}

// The record the creature editor is opened with.
struct cCreatureEditRequest
{
    bool mExisting = false;
    const Zo::ResourceKey* mMetadata = nullptr;
    uint64_t mContentId = 0;
    OV::cAsset* mAsset = nullptr;
};

class cGameClient final : public IGameClient, public Zo::Messaging::IHandler
{
public:
    static constexpr const char* kAllocationTag = "OV_OrvelTarn/cGameClient";
    static constexpr uint8_t kNoLocalPlayer = 255;
    static constexpr uint32_t kGameCameraId = 0x06DE3415;
    static constexpr uint32_t kIdlePropertyId = 0xF1D54B8D;     // idle minutes (App property)
    static constexpr uint32_t kReadyStatusWord = 32;
    static constexpr float kTimedEntrySeconds = 60.0f;
    static constexpr uint32_t kMsgQuit = 0x0153C326;
    static constexpr uint32_t kMsgEditorSetup = 0x0B162924;     // slot 0: the editing target
    static constexpr uint32_t kEditorModeId = 0x06BA9AB9;

    // Creation and lifetime. Create makes the object and its systems; null (nothing made,
    // nothing published, one log line) when a system fails to come up.
    static cGameClient* Create();
    // Stores the process-wide pointer and publishes the client, its party manager and its
    // replay face in the neighbour table (null clears them).
    static void SetCurrent(cGameClient* client);
    static cGameClient* Get();
    // Shuts the systems down and deletes the client; null is ignored.
    static void Destroy(cGameClient* client);

    // Null-safe accessors of the current client (null, 0 or false without one).
    static cStateMachine* GetCurrentStateMachine();
    static int32_t GetCurrentMatchJoinState();
    static void SetCurrentMatchJoinState(int32_t state);
    static bool IsCurrentMatchmakingFlagSet();
    static void SetCurrentMatchmakingFlag(bool value);
    static bool GetCurrentPendingLevel(OV::cAsset*& level, uint32_t& seedLow, uint32_t& seedHigh);

    // Members.
    // The collectable items the editor is opened with (null before the game systems exist).
    cTarnCollectableItems* GetCollectables() const { return mCollectables; }
    // The current client's, or null without a game client.
    static cTarnCollectableItems* GetCurrentCollectables();
    cGameSimulator* GetSimulator() const { return mSimulator; }
    AnimationStateMachine* GetAnimationStateMachine() const { return mAnimationStateMachine; }
    cTarnAccountCatalogs& Catalogs() { return mCatalogs; }
    // The player's action requests and local cast state (made with the systems).
    cActionRequests* GetActionRequests() const { return mActionRequests.get(); }
    cLocalAbilityState* GetLocalAbilityState() const { return mLocalAbilityState.get(); }
    // The match as picking and the game camera ask it (made with the simulator).
    cClientWorld* GetClientWorld() const { return mClientWorld.get(); }
    // The level's objects in the game world's model world, while the simulator exists.
    cLevelModels* GetLevelModels() const { return mLevelModels.get(); }
    uint8_t GetLocalPlayerIndex() const;
    cSimPlayer* GetLocalPlayer() const override;
    uint32_t GetLocalPlayerObjectId() const;
    cGameObject* GetLocalPlayerObject() const override;
    bool IsLocalPlayerObject(uint32_t handle) const;
    int32_t GetMatchJoinState() const { return mMatchJoinState; }
    void SetMatchJoinState(int32_t state);
    bool IsMatchmakingFlagSet() const { return mMatchmakingFlag; }
    void SetMatchmakingFlag(bool value) { mMatchmakingFlag = value; }
    // True and the game type while the match-join state is 3; while a replay plays, the game
    // type its replayed game-state message gave, once it gave one.
    bool GetJoinedGameType(int32_t& type) const;
    void SetPendingLevel(OV::cAsset* level, uint32_t seedLow, uint32_t seedHigh);
    bool GetPendingLevel(OV::cAsset*& level, uint32_t& seedLow, uint32_t& seedHigh) const;
    // Sends the client-ready status (word 32, value 1) once per level; without a game-server
    // session nothing is sent and the flag stays clear, so a later call sends it.
    void SetReadySent();
    bool IsReadySent() const { return mReadySent; }
    bool IsMessageRegistrationLive() const { return mMessageServer != nullptr; }
    // Removes the handler from all 21 ids (once).
    void UnregisterMessages();
    bool IsQuitPending() const { return mQuitPending; }
    bool HasPendingEdit(uint64_t& contentId) const;
    const AccountDeck& GetDefaultDeck() const { return mDefaultDeck; }
    // The game server reported the end of the game (set by the network layer).
    void SetEndOfGame(bool ended) { mEndOfGame = ended; }
    // Signed out by the player; the connection check reads it.
    bool IsSignedOut() const { return mSignedOut; }

    // Messages (GameClientMessages.cpp).
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // Frame, level and match flow (GameClientFlow.cpp).
    void UpdateFrame(uint8_t localPlayerHint);
    void UpdateCamera();
    void UpdateAfterStates();
    // The presence status of the current state (-1: publish nothing).
    int32_t ComputePresenceStatus() const;
    // The planet screen's mode (1 and 2 are its two planet views), set by the planet screen.
    void SetPlanetScreenMode(int32_t mode) { mPlanetScreenMode = mode; }
    void LoadLevel(OV::cAsset* level, uint32_t seedLow, uint32_t seedHigh);
    void StartLevelFromLoading(OV::cAsset* level);
    void LevelReady();
    // The voice of the level's music from LevelReady to the level's end; 0 when none plays.
    uint32_t GetLevelMusicVoice() const { return mLevelAmbienceVoice; }
    void EndLevel();
    void StopLevelSimulation();
    void AdvanceClockOnly();
    void AddTimedEntry(uint64_t contentId);
    void RemoveTimedEntry(uint64_t contentId);
    bool HasTimedEntry(uint64_t contentId) const;
    // 2 nothing waits (or the last entry went), 1 an entry went without metadata, 0 waiting.
    int32_t UpdateTimedEntries();
    void ResetIdleDeadline();
    bool HasIdleDeadline() const { return mIdleDeadline != 0; }
    int32_t LeaveNetworkGame();
    void LeaveAndQuit();
    void RequestQuit();
    void OpenCreatureEditor(const cCreatureEditRequest& request);
    // Replays: -1 when the stream cannot be opened (nothing attached), else the open result.
    int32_t AttachReplay(Zo::IO::IStream* stream);
    // A replay file: refused (with one log line, nothing attached, -1) when it cannot be read or
    // names a level or creature the data does not hold; else "replay: <file> opened" is logged.
    int32_t OpenReplayFile(const char* path);
    // A message of the playing replay: the game-start message sets the difficulty and moves on
    // to the replay state; the vote start of a level the server ended brings up the level's
    // results (ShowReplayedLevelResults) and the chain's cash-out record the cash-out screen
    // (ShowReplayedCashOut), the game-state message gives the game type (ApplyReplayedGameState);
    // the others are counted.
    void HandleReplayMessage(const nOrvelNet::cMessage& message);
    // A replayed game-state message (kGmsGameState): the simulator takes its game values, and its
    // game type is the client's while the replay plays.
    void ApplyReplayedGameState(const uint8_t* bytes, size_t length);
    // The chain vote family's message (sub-message id first): a vote start whose chain
    // position is above 0 hands its chain record to the level results screen and shows that
    // screen; anything else, or a message short of the vote payload, does nothing.
    void ShowReplayedLevelResults(const uint8_t* bytes, size_t length);
    // The chain cash-out family's message: sub-message 0 with the whole cash-out record hides
    // the level results and hands the record to the replay's cash-out screen, made on the
    // first; anything else does nothing. The screen lasts until the replay is detached or
    // rewound, or the game UI ends.
    void ShowReplayedCashOut(const uint8_t* bytes, size_t length);
    void CloseReplayedCashOut();
    uint32_t GetReplayMessageCount() const { return mReplayMessages; }
    // The client objects of the replay's server objects.
    const cReplayObjects& GetReplayObjects() const { return *mReplayObjects; }
    // The opened playback becomes the loaded replay and the pre-dungeon state is asked for.
    void StartPlayback(IReplayPlayback* replay);
    void DetachReplay();
    void RewindReplay();
    bool IsReplayAttached() const { return mReplay != nullptr; }
    IReplayPlayback* GetReplay() const { return mReplay; }
    IReplayClient* GetReplayClient();
    ILevelClient* GetLevelClient();
    void SetReplayLocalPlayer(uint8_t index) { mReplayLocalPlayer = index; }
    const char* GetReplayPlayerName(uint64_t userId) const;

    // IGameClient.
    cStateMachine* GetStateMachine() override { return mStateMachine ? mStateMachine->AsStateMachine() : nullptr; }
    int32_t GetCurrentStateId() override;
    void SetConnectionWatchMode(int32_t mode) override;
    void ResetConnectionWatch() override;
    void CheckOnlineConnection() override;
    bool ActivateMixMode(uint32_t id) override;
    void DeactivateMixMode(uint32_t id, uint32_t flag) override;
    int32_t GetOnlineGamePhase() override { return mMatchJoinState; }
    void SetOnlineGamePhase(int32_t phase) override { SetMatchJoinState(phase); }
    void MarkPlayerActivity() override;
    void RestartIdleStopwatch() override { ResetIdleDeadline(); }
    int32_t CheckIdle() override;
    // The idle time-out without the guards of CheckIdle.
    int32_t CheckIdleTimeout();
    void UpdateClientFeedback(float seconds) override;
    int32_t PostClientFeedbackEvent(uint32_t eventId, uint32_t queueAllowance, uint32_t cooldown) override;
    uint8_t GetLocalTeamIndex() override { return GetLocalPlayerIndex(); }
    void LateUpdate() override { UpdateAfterStates(); }
    // The game world's activation pass through the mode's camera manager, without a camera
    // update.
    void UpdateVisibleSet() override;
    bool HandOnRecord(uint32_t word0, uint32_t word1, uint32_t word2) override;
    IGameCameraController* GetGameCameraController() override;
    void SignOut() override;
    cTarnAccountCatalogs* GetItemCatalogs() override { return &mCatalogs; }
    void RebuildUnlockList() override;
    void RebuildPartCatalog() override;
    void HoldLoading() override;
    bool IsLoadingReleased() override;
    bool GetOnlineGameType(int32_t& type) override { return GetJoinedGameType(type); }
    bool IsEndOfGame() override;
    bool HasCompleteSquad() override;
    bool FindPlayerIndexByUserId(uint64_t userId, uint8_t& index) override;
    bool FindUserIdOfPlayer(uint8_t index, uint64_t& userId) override;
    IClientSimulator* GetClientSimulator() override;
    void LoadLevel(OV::cAsset* level) override { StartLevelFromLoading(level); }
    void UnloadSpaceshipLevel() override { StopLevelSimulation(); }
    void SaveDecksIfChanged() override;
    bool IsLoadingLevel() override { return mLoadingLevel; }
    void PollChatTriggers() override;
    void ApplyGameCameraSettings(IGameCameraController* camera) override;
    void UpdateSceneView() override { AdvanceClockOnly(); }
    const AccountCreature& FindCachedEntry(uint32_t creatureKey) override { return mCatalogs.FindCachedEntry(creatureKey); }
    const void* LookupSharedAssetInfo(uint64_t creatureId) override;
    void OpenCreatureEditor(int32_t mode, const void* sharedInfo, uint64_t creatureId, OV::cAsset* asset) override;
    bool HasPendingRewards() override { return mCatalogs.mAccount.mCreatureRewards > 0; }
    cObjectiveTracker* GetObjectiveTracker() override { return nullptr; }
    PartyManager* GetPartyManager() override { return mPartyManager ? mPartyManager->AsPartyManager() : nullptr; }
    ILootInventory* GetLootInventory() override { return mLootInventory; }
    // The shell's state machine and party manager as the client drives them (null before Create).
    IClientStateMachine* GetClientStateMachine() { return mStateMachine; }
    IClientPartyManager* GetClientPartyManager() { return mPartyManager; }
    int32_t GetDeckScore(const AccountDeck& squad) override;
    void ReleaseLoading() override;
    bool IsReplaying() override { return IsReplayAttached(); }
    void RequestReplayCreatureAssets() override;
    int32_t CountReplayCreatureAssets(int32_t& total) override;
    int32_t UpdateCreatureDownloads() override { return UpdateTimedEntries(); }
    bool IsCreatureDownloadPending(uint64_t creatureId) override { return HasTimedEntry(creatureId); }
    bool GetPendingLevel(OV::cAsset*& level, int32_t& first, int32_t& second) override;
    void StartLevel(OV::cAsset* level, int32_t first, int32_t second) override;
    void StartReplayLevel() override;
    void RunGameStart() override;
    void UpdateGame() override { UpdateFrame(GetLocalPlayerIndex()); }
    bool LookupSharedAssetKey(uint64_t creatureId, Zo::ResourceKey& key) override;
    int32_t GetCreatureLevel(uint64_t creatureId) override;
    // The telemetry's samples (the hostile challenge is not counted yet: false).
    bool GetTelemetryPlayerPosition(float& x, float& y, float& z) override;
    bool GetHostileChallengeNearPlayer(int32_t& total) override;
    bool IsPlayerHealthBelowHalf() override;
    void OnGameObjectCreated(cGameObject& object) override;
    void OnGameObjectDestroyed(cGameObject& object) override;

private:
    cGameClient();
    ~cGameClient() override;
    cGameClient(const cGameClient&) = delete;
    cGameClient& operator=(const cGameClient&) = delete;

    bool CreateGameSystems();
    void ShutdownGameSystems();
    // The game camera of the mode's camera manager gets the client world (null: none).
    void HandCameraTheWorld(bool give);
    // The game world's per-frame passes: moved objects re-fitted, then the activation of what
    // the game camera's view volume and a sphere around the local creature reach.
    void UpdateWorldActivation(cCameraManager* cameras);

    // Message cases.
    void OnAccountReply(Zo::Messaging::IMessageRC* message);
    void OnUnlockReply(Zo::Messaging::IMessageRC* message);
    void OnCreatureUnlocked(Zo::Messaging::IMessageRC* message);
    void OnCreatureUpgraded(Zo::Messaging::IMessageRC* message);
    void OnPlayerLeft(Zo::Messaging::IMessageRC* message);
    void OnEditRequest(Zo::Messaging::IMessageRC* message);
    void OnDownloadFinished(const Zo::ResourceKey& key);
    void OnJoinResult(Zo::Messaging::IMessageRC* message);
    void OnTransportStatistics(Zo::Messaging::IMessageRC* message);

    cGameSimulator* mSimulator = nullptr;
    bool mNavigationStarted = false; // this client started the path-finding kit
    IGameGraphics* mGameGraphics = nullptr; // made by the installed creator, destroyed at shutdown
    IGameUI* mGameUI = nullptr;             // made by the installed creator, destroyed at shutdown
    std::unique_ptr<cClientSimulatorFace> mSimulatorFace;
    std::unique_ptr<cClientWorld> mClientWorld;
    std::unique_ptr<cLevelModels> mLevelModels;
    std::unique_ptr<cReplayClientFace> mReplayFace;
    // Published from LevelReady to the level's end.
    std::unique_ptr<cLevelClientFace> mLevelFace;
    // The client feedback's view of the match, published while the systems run.
    std::unique_ptr<cGameClientFeedbackWorld> mFeedbackWorld;
    // The action requests' view of the match, the requests and the local cast state,
    // published while the systems run.
    std::unique_ptr<cGameClientActionWorld> mActionWorld;
    std::unique_ptr<cActionRequests> mActionRequests;
    std::unique_ptr<cLocalAbilityState> mLocalAbilityState;
    IClientStateMachine* mStateMachine = nullptr;
    AnimationStateMachine* mAnimationStateMachine = nullptr;
    IClientPartyManager* mPartyManager = nullptr;
    uint32_t mLevelAmbienceVoice = 0;
    uint32_t mReserved = 0;
    IReplayPlayback* mReplay = nullptr;
    // The objects the replayed server messages make and move.
    std::unique_ptr<cReplayObjects> mReplayObjects;
    uint8_t mReplayLocalPlayer = 0;
    uint32_t mReplayMessages = 0;
    // The game type of the replayed game-state message; -1 before one.
    int32_t mReplayGameType = -1;
    // The cash-out screen a replay brought up (the game UI's), null when none.
    void* mReplayCashOut = nullptr;
    // Content id -> seconds left.
    std::map<uint64_t, float> mTimedEntries;
    uint64_t mTimedEntriesStampMs = 0;
    cTarnAccountCatalogs mCatalogs;
    AccountDeck mDefaultDeck;
    int32_t mMatchJoinState = 0;
    bool mMatchmakingFlag = false;
    int32_t mJoinedGameType = -1;
    OV::cAsset* mPendingLevel = nullptr;
    uint32_t mPendingSeedLow = 0;
    uint32_t mPendingSeedHigh = 0;
    Zo::Messaging::MessageServer* mMessageServer = nullptr;
    // Performance-counter deadline of the idle time-out; 0 = none.
    uint64_t mIdleDeadline = 0;
    bool mReadySent = false;
    bool mQuitPending = false;
    cTarnCollectableItems* mCollectables = nullptr; // one reference, the client's
    ILootInventory* mLootInventory = nullptr;       // one reference, the client's
    bool mLoadingLevel = false;
    bool mEndOfGame = false;
    int32_t mPlanetScreenMode = 0;
    bool mSignedOut = false;
    bool mHasPendingEdit = false;
    uint64_t mPendingEditId = 0;
    // The input frame whose chat keys were handed to the chat screen (0: none yet).
    uint64_t mChatPollFrame = 0;
    OV::cAsset* mPendingEditAsset = nullptr;
    Zo::ResourceKey mSharedInfo;
};

// The free accessors of the game client (each reads the process-wide pointer).
uint8_t GetLocalPlayerIndex();
cSimPlayer* GetLocalPlayer();
