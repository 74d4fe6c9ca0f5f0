#pragma once
// What the match widgets of the HUD read and ask of the game: the local player's overdrive,
// level and crystal grid, the simulator's players for the scoreboard and the arena banners,
// the client's game mode, state machine and beam-out flags, the game-server sends, the texts
// and alerts of the UI and, for the overhead bars, the display settings, the camera and the
// objects the bars stand over. Behind one interface so the widgets' rules can be checked
// against a scripted fake; the program's form reads the game client. Without a local player
// every answer about it is "none".

#include <cstdint>
#include <string>
#include <vector>

namespace Zo {
struct ResourceKey;
}

// The local player's values of the status widgets.
struct cHudLocalStatus
{
    double mOverdrive = 0.0;
    bool mOverdriveActive = false;
    bool mOverdriveLocked = false;
    uint32_t mLevel = 0;
    int32_t mLevelProgress = 0;
    double mXPFraction = 0.0;
    uint8_t mTeam = 0;
    uint8_t mIndex = 0;
};

// One player of the simulator's list as the scoreboard, the banners and the lobby panels show it.
struct cHudPlayer
{
    static constexpr int32_t kDeck = 3;
    uint8_t mIndex = 0;
    uint8_t mTeam = 0;
    uint64_t mOnlineId = 0;
    int32_t mDeckCount = 0;
    bool mHasLivingCreature = false;
    float mProgress = 0.0f;
    uint64_t mSharedAssets[kDeck] = {};
    double mHealth[kDeck] = {};
    double mMaxHealth[kDeck] = {};
    double mMana[kDeck] = {};
    double mMaxMana[kDeck] = {};
};

// A picked-up loot object as its toast shows it: the composed item name (short form), the
// icon reference of its asset data, the item data's two category masks, the rarity index and
// the plain-colour flag.
struct cHudLootItem
{
    std::u16string mName;
    std::string mIcon;
    uint32_t mFirstMask = 0;
    uint32_t mSecondMask = 0;
    int32_t mRarity = 0;
    bool mPlainColour = false;
};

// An object an overhead bar stands over.
struct cHudBarObject
{
    bool mHasGraphics = false;
    bool mQualifies = false;       // the object qualifies for an overhead bar at all
    bool mPlayerControlled = false;
    bool mCombatantByte = false;
    bool mIsLocalCreature = false; // the local player's current creature
    bool mHasPlayerRecord = false; // the player record of the index it carries exists
    bool mIsLocalPlayer = false;   // and that record is the local player's
    uint64_t mOnlineId = 0;        // that player's online id
    uint8_t mTeam = 0;
    bool mHasNpcData = false;
    int32_t mNpcKind = 0;
    double mHealth = 0.0;
    double mMaxHealth = 0.0;
    double mManaFraction = 0.0;
    float mFootprintRadius = 0.0f;
    float mOverheadPoint[3] = {};
};

class IHudMatch
{
public:
    // The local player's status values; false without a local player record.
    virtual bool GetLocalStatus(cHudLocalStatus& out) = 0;
    // Tuning: the overdrive maximum, the low-health threshold (a fraction of maximum hit
    // points) and the arena match length in seconds.
    virtual double GetOverdriveMaximum() = 0;
    virtual double GetLowHealthThreshold() = 0;
    virtual double GetMatchSeconds() = 0;
    // The client's overdrive request: whether the player may overdrive now, and the request to
    // the game server. The creature's position for the request's telemetry (false: none).
    virtual bool CanOverdrive() = 0;
    virtual void RequestOverdrive() = 0;
    virtual bool GetCreaturePosition(float position[3]) = 0;

    // The client's game mode (3 the arena) and the game state machine's current state and a
    // request to change it.
    virtual int32_t GetGameMode() = 0;
    virtual int32_t GetCurrentState() = 0;
    virtual void RequestState(int32_t state) = 0;
    // The simulator's elapsed time in milliseconds and its last frame's time in seconds.
    virtual int64_t GetElapsedMs() = 0;
    virtual double GetFrameSeconds() = 0;
    // A new HUD for a new level: what holds once per level (the beam-out request) starts over.
    virtual void BeginLevel() {}
    // The beam-out flags of the client.
    virtual bool IsBeamOutAvailable() = 0;
    virtual bool IsBeamOutRequested() = 0;
    virtual void SetBeamOutRequested() = 0;
    // A client command with its value to the game server.
    virtual void SendClientCommand(int32_t command, float value) = 0;

    // The crystal grid: the account's unlocked slot count (0 unknown) and diagonal flag; a
    // slot's crystal with its display value (3 without crystal data); whether an asset id is
    // known to the catalog and its crystal data's second value (0 without).
    virtual void GetCrystalUnlocks(int32_t& unlocked, bool& diagonal) = 0;
    virtual bool GetCrystalSlot(int32_t slot, double& displayValue) = 0;
    virtual bool FindCrystalAsset(uint32_t assetId, double& secondValue) = 0;

    // The game server: connected, and a message of the family (false when nothing was sent).
    virtual bool IsGameServerConnected() = 0;
    virtual bool SendToGameServer(uint32_t family, const uint8_t* bytes, uint32_t count) = 0;

    // The simulator's players in its list order; a player record by index (false: none). The
    // name of an online id from the online platform (false: none) and, while a replay plays,
    // from the replay (false: none or no replay).
    virtual void GetPlayerIndices(std::vector<uint8_t>& out) = 0;
    virtual bool GetPlayer(uint8_t index, cHudPlayer& out) = 0;
    virtual bool GetPlayerName(uint64_t onlineId, std::string& name) = 0;
    virtual bool GetReplayPlayerName(uint64_t onlineId, std::string& name) = 0;
    // The content-sharing cache's resource key of a shared asset (false: unknown).
    virtual bool LookupSharedAssetKey(uint64_t assetId, Zo::ResourceKey& key) = 0;
    // The local player's gameplay index of the online connection.
    virtual uint8_t GetGameplayIndex() = 0;
    // A creature image's key text of a player's deck entry (empty when unknown) with the
    // creature's class id and kind.
    virtual std::string GetPlayerCreatureImage(uint8_t index, int32_t deck, int32_t& classId, int32_t& kind) = 0;

    // The loot of a picked-up object for its toast: false when the object is missing, has no
    // loot data or item, or its description or name cannot be built.
    virtual bool GetLootItem(uint32_t handle, cHudLootItem& out) = 0;

    // The UI's telemetry and the level-up alert of the text-alert screen.
    virtual void LogTelemetry(const char* name, const std::string& data) = 0;
    virtual void DisplayTextAlert(const std::u16string& text, int32_t kind) = 0;

    // The game graphics' screen fade.
    virtual void StartFadeOut(float seconds) = 0;
    virtual bool IsFadeFinished() = 0;

    // The overhead bars: an integer display setting by name, the camera's position and axes
    // (false without a viewer), a point projected to the screen, the main window's size, and
    // the object of a handle (false when it does not exist).
    virtual int32_t GetDisplaySetting(const char* name) = 0;
    virtual bool GetCameraAxes(float eye[3], float forward[3], float up[3], float right[3]) = 0;
    virtual void ProjectPoint(const float point[3], float out[3]) = 0;
    virtual bool GetScreenSize(float& width, float& height) = 0;
    virtual bool GetBarObject(uint32_t handle, cHudBarObject& out) = 0;

protected:
    ~IHudMatch() = default;
};
