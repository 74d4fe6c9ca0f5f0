#pragma once
// What the front end needs of the game client: its state machine, the online-connection
// watch, the audio mix modes, the online game phase, idle tracking, the client feedback, the
// local player's gameplay index and the per-frame steps the game mode drives. The game client
// publishes itself in the neighbour table; while it is absent the front end skips these.

#include <cstdint>

class cGameObject;
class cSimPlayer;
class cAttributeData;
class cStateMachine;
class ITriggerSets;
class IGameCameraController;
class ILuaSystem;
class cTarnAccountCatalogs;
struct AccountDeck;
class PartyManager;
class ILootInventory;
namespace Zo {
struct ResourceKey;
}

// The online game phase.
enum : int32_t
{
    kGamePhaseNone = 0,
    kGamePhaseMatchmaking = 1,
    kGamePhaseJoining = 2,
    kGamePhaseInGame = 3,
    kGamePhaseLeaving = 4,
};

// Online game types.
inline constexpr int32_t kGameTypeChain = 2;

class IClientSimulator;
class cObjectiveTracker;
namespace OV {
class cAsset;
}

struct AccountCreature;

class IGameClient
{
public:
    // The game client's state machine; null before it made one.
    virtual cStateMachine* GetStateMachine() = 0;
    // 0 none, 1 back to sign-in on loss, 2 reconnect with back-off; clears the loss mark.
    virtual void SetConnectionWatchMode(int32_t mode) = 0;
    // Mode 0 and the back-off state cleared (the game mode's initialisation).
    virtual void ResetConnectionWatch() = 0;
    // The check every state's PostUpdate runs.
    virtual void CheckOnlineConnection() = 0;
    // The FNV-1 id of the lower-cased mix-mode name; false for an unknown mode.
    virtual bool ActivateMixMode(uint32_t id) = 0;
    virtual void DeactivateMixMode(uint32_t id, uint32_t flag) = 0;
    virtual int32_t GetOnlineGamePhase() = 0;
    virtual void SetOnlineGamePhase(int32_t phase) = 0;
    // Idle tracking of the telemetry, and the idle stopwatch restarted with its App property.
    virtual void MarkPlayerActivity() = 0;
    virtual void RestartIdleStopwatch() = 0;
    // The guarded idle check: 0 while the online client is offline or the game is booting or
    // signing in; otherwise, when the idle stopwatch runs and has run out, clears it and runs the
    // idle time-out (the network game is left), answering what the leaving answered; 0 while the
    // stopwatch is not running or has time left.
    virtual int32_t CheckIdle() = 0;
    // The client feedback advanced by the frame time.
    virtual void UpdateClientFeedback(float seconds) = 0;
    // Answers 1 queued, 2 dropped, 3 cooling down, 4 no feedback, 0 played.
    virtual int32_t PostClientFeedbackEvent(uint32_t eventId, uint32_t queueAllowance, uint32_t cooldown) = 0;
    // The local player's gameplay index (the replay override when one is set).
    virtual uint8_t GetLocalTeamIndex() = 0;
    // The game client's late per-frame update.
    virtual void LateUpdate() = 0;
    // Looks the record of a three-word key up and, when found, hands it on; false when none.
    virtual bool HandOnRecord(uint32_t word0, uint32_t word1, uint32_t word2) = 0;
    // The game camera controller (camera 0x6DE3415), or null.
    virtual IGameCameraController* GetGameCameraController() = 0;

    // Signs the player out of the online service.
    virtual void SignOut() = 0;
    // The account side: the catalog block (never null while the game client exists), its
    // rebuilds from the account data, and the loading hold, released by the game client once
    // the assets of every owned creature have loaded.
    virtual cTarnAccountCatalogs* GetItemCatalogs() = 0;
    // The shop's upgrade and weapon lists (RebuildUpgradeList, RebuildWeaponList).
    virtual void RebuildUnlockList() = 0;
    virtual void RebuildPartCatalog() = 0;
    // The creature-model refresh (MarkCreatureModelRefresh, IsCreatureModelRefreshDone).
    virtual void HoldLoading() = 0;
    virtual bool IsLoadingReleased() = 0;
    // True and the type of the current online game only while the phase is in-game.
    virtual bool GetOnlineGameType(int32_t& type) = 0;
    // The game server has reported the end of the game.
    virtual bool IsEndOfGame() = 0;
    // The local player's selected squad has every creature slot filled.
    virtual bool HasCompleteSquad() = 0;
    // The gameplay index of the simulator's player with the user id; false when none.
    virtual bool FindPlayerIndexByUserId(uint64_t userId, uint8_t& index) = 0;
    // The user id of the simulator's player with the gameplay index; false when none.
    virtual bool FindUserIdOfPlayer(uint8_t index, uint64_t& userId) = 0;

    // The spaceship hub.
    // The client simulator, null while there is none.
    virtual IClientSimulator* GetClientSimulator() = 0;
    // Starts the level in the client simulator, then switches the screen-clear stage off.
    virtual void LoadLevel(OV::cAsset* level) = 0;
    // Tears the client simulator's level down, drops its graphics and stops its looping sound.
    virtual void UnloadSpaceshipLevel() = 0;
    // Sends the deck update request when the decks changed (SendDeckSelection).
    virtual void SaveDecksIfChanged() = 0;
    // A level is being loaded.
    virtual bool IsLoadingLevel() = 0;
    // Passes the first chat trigger that fired to the chat screen, once an input frame however
    // many callers ask in it.
    virtual void PollChatTriggers() = 0;
    // Copies the shared camera tuning into the camera.
    virtual void ApplyGameCameraSettings(IGameCameraController* camera) = 0;
    // Advances the client simulator's clock and updates the game client's view.
    virtual void UpdateSceneView() = 0;
    // The account catalogs' creature of the 32-bit creature key (the noun's asset key); a new
    // entry is added for an unknown key.
    virtual const AccountCreature& FindCachedEntry(uint32_t creatureKey) = 0;
    // The shared-asset information of a creature, as the editor takes it (opaque here).
    virtual const void* LookupSharedAssetInfo(uint64_t creatureId) = 0;
    // Opens the creature editor on the creature (id 0 and no asset: an empty one).
    virtual void OpenCreatureEditor(int32_t mode, const void* sharedInfo, uint64_t creatureId, OV::cAsset* asset) = 0;
    // The account holds rewards the player has not seen.
    virtual bool HasPendingRewards() = 0;
    // The objectives of the running game; null without one.
    virtual cObjectiveTracker* GetObjectiveTracker() = 0;


    // The map room, the spaceship state and the pre-dungeon stage.
    // The party manager, null while there is none.
    virtual PartyManager* GetPartyManager() = 0;
    // A squad's gear score.
    virtual int32_t GetDeckScore(const AccountDeck& squad) = 0;
    // Releases the loading hold, cancelling the queued creature-asset requests
    // (FinishCreatureModelRefresh).
    virtual void ReleaseLoading() = 0;
    // A replay is loaded; its creature assets requested, and how many of them are not ready
    // (total: how many there are).
    virtual bool IsReplaying() = 0;
    virtual void RequestReplayCreatureAssets() = 0;
    virtual int32_t CountReplayCreatureAssets(int32_t& total) = 0;
    // The creature downloads: 2 none pending, 1 one failed, 0 still waiting.
    virtual int32_t UpdateCreatureDownloads() = 0;
    virtual bool IsCreatureDownloadPending(uint64_t creatureId) = 0;
    // The level the game server named, with its two start arguments; false when none.
    virtual bool GetPendingLevel(OV::cAsset*& level, int32_t& first, int32_t& second) = 0;
    virtual void StartLevel(OV::cAsset* level, int32_t first, int32_t second) = 0;
    // Starts the replay's level with the camera at its camera spawn point.
    virtual void StartReplayLevel() = 0;
    // The level-start telemetry and set-up.
    virtual void RunGameStart() = 0;
    // The game client's per-frame update (the replay plays forward during a replay).
    virtual void UpdateGame() = 0;

    // The planet screen.
    // The resource key the content-sharing cache holds for a creature; false when it does not
    // know the id.
    virtual bool LookupSharedAssetKey(uint64_t creatureId, Zo::ResourceKey& key) = 0;
    // The level of a creature of the account; 0 when unknown.
    virtual int32_t GetCreatureLevel(uint64_t creatureId) = 0;

    // What the telemetry samples: the local player's position, the challenge total of the
    // hostile creatures within 20 units of the player, and whether the player's health is below
    // half. False while not known.
    virtual bool GetTelemetryPlayerPosition(float& x, float& y, float& z)
    {
        (void)x, (void)y, (void)z;
        return false;
    }
    virtual bool GetHostileChallengeNearPlayer(int32_t& total)
    {
        (void)total;
        return false;
    }
    virtual bool IsPlayerHealthBelowHalf() { return false; }

    // Updates the game world's set of visible objects once from the active mode's camera (the
    // activation of the level's objects in its view).
    virtual void UpdateVisibleSet() {}

    // The player's activity as the game server hears it (editing is 6000); setting a code
    // reports it. 0 while the client keeps none.
    virtual int32_t GetActivityCode() { return 0; }
    virtual void SetActivityCode(int32_t code) { (void)code; }
    // The loot allowance of the creature editor's part budget (0: none).
    virtual int32_t GetEditorPartBudget() { return 0; }
    // The player's loot inventory, made with the game systems; null without one.
    virtual ILootInventory* GetLootInventory() { return nullptr; }

    // The client feedback's reactions to a game object of the client simulator being created
    // (after its components) and destroyed (before they go).
    virtual void OnGameObjectCreated(cGameObject& object) { (void)object; }
    virtual void OnGameObjectDestroyed(cGameObject& object) { (void)object; }

    // What the client simulator's scripts reach. The local player's record and creature object
    // in the client simulator; null without them.
    virtual cSimPlayer* GetLocalPlayer() const { return nullptr; }
    virtual cGameObject* GetLocalPlayerObject() const { return nullptr; }
    // The client's admission check of an ability use by the caster on the target at the point,
    // with the rank and the check flag: the ability rules' result codes (1 usable now, 3 out of
    // range and pursued, -9996 out of range, -9984 no such ability).
    virtual int32_t CheckAbilityUse(uint32_t abilityId, cGameObject* caster, cGameObject* target, const float point[3],
                                    uint32_t rank, uint32_t flag)
    {
        (void)abilityId, (void)caster, (void)target, (void)point, (void)rank, (void)flag;
        return -9984;
    }
    // The stack count of the first modifier entry of the object's agent summary with the
    // modifier id; false when the object has no such entry.
    virtual bool FindAgentModifier(uint32_t object, uint32_t modifierId, int32_t& stackCount)
    {
        (void)object, (void)modifierId, (void)stackCount;
        return false;
    }
    // True while the active application mode is 0x00DBDBA1 (the creature editor), with the
    // attribute data of the creature it shows (null when that creature has none).
    virtual bool GetDisplayedCreatureAttributes(const cAttributeData*& attributes)
    {
        attributes = nullptr;
        return false;
    }
    // The weapon damage bounds of the class record of the creature catalog's creature with the
    // asset id; false when the catalog lacks it.
    virtual bool GetCatalogWeaponDamage(uint32_t assetId, float& minimum, float& maximum)
    {
        (void)assetId, (void)minimum, (void)maximum;
        return false;
    }
    // The mouse ray of the active mode's camera (a unit direction); false without a camera.
    virtual bool GetCameraMouseRay(float origin[3], float direction[3])
    {
        (void)origin, (void)direction;
        return false;
    }
    // The client feedback's learned flag and last-resist time (simulator ms); false without
    // the feedback.
    virtual bool GetFeedbackLearning(bool& learned, uint64_t& lastResistMs)
    {
        (void)learned, (void)lastResistMs;
        return false;
    }
    // The id of its state machine's current state; 0 before it made one.
    virtual int32_t GetCurrentStateId() { return 0; }

protected:
    ~IGameClient() = default;
};
