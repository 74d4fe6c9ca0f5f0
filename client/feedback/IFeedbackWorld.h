#pragma once
// What the client feedback reads of the running match and asks of the game client: the
// simulator's clock, the players and objects as plain records, the players' names, the
// options, tuning values and App properties it consults, the online connection, and the few
// changes it makes to objects. The game client publishes its own world while it exists
// (SetFeedbackWorld); without one the feedback sees no players or objects. Main thread only.

#include <cstdint>
#include <string>

inline constexpr uint8_t kNoPlayerIndex = 255;

struct cFeedbackPlayer
{
    uint8_t mIndex = kNoPlayerIndex;
    uint64_t mUserId = 0;
    uint8_t mTeam = 0;
    // The creature the player controls now (0 none).
    uint32_t mCreature = 0;
    // Deck creatures with hit points left.
    int32_t mLivingDeckCreatures = 0;
    // Overdrive: ready (charged, not running), running, and the running one's time left and
    // duration in seconds.
    bool mOverdriveReady = false;
    bool mOverdriveRunning = false;
    float mOverdriveRemaining = 0.0f;
    float mOverdriveDuration = 0.0f;
};

struct cFeedbackObject
{
    uint32_t mHandle = 0;
    // The object that owns this one (a trigger's owner); 0 none.
    uint32_t mOwner = 0;
    float mPosition[3] = {};
    float mVelocity[3] = {};
    uint8_t mTeam = 0;
    // The player the object belongs to; kNoPlayerIndex for none.
    uint8_t mPlayerIndex = kNoPlayerIndex;
    bool mPlayerControlled = false;
    float mHitPoints = 0.0f;
    float mMaxHitPoints = 0.0f;
    // Attributes: non-combat speed, combat speed, overdrive duration.
    float mNonCombatSpeed = 0.0f;
    float mCombatSpeed = 0.0f;
    float mOverdriveDurationAttribute = 0.0f;
    // The asset's name and the 32-bit value of its data the damage report carries.
    std::string mAssetName;
    uint32_t mAssetValue = 0;
    std::u16string mDisplayName;
    // Graphics and components: a graphics model, a graphics control and a spline camera; the
    // asset's loop sound (0 none) and whether it asks for the persistent effect.
    bool mHasGraphics = false;
    bool mHasGraphicsControl = false;
    bool mHasSplineCamera = false;
    uint32_t mLoopSound = 0;
    bool mPersistentEffect = false;
    // A loot object: whether it carries an item, and the item's display name ("" none).
    bool mHasLootItem = false;
    std::u16string mLootName;
};

class IFeedbackWorld
{
public:
    // The simulator's clock in milliseconds.
    virtual uint64_t NowMs() = 0;
    // The local player's index (kNoPlayerIndex before the game server named it).
    virtual uint8_t LocalPlayerIndex() = 0;
    virtual bool FindPlayer(uint8_t index, cFeedbackPlayer& out) = 0;
    // False for 0 or a handle no object has.
    virtual bool FindObject(uint32_t handle, cFeedbackObject& out) = 0;
    // The persona name of a user (the replay's recorded name while a replay is attached);
    // false when unknown.
    virtual bool GetPersonaName(uint64_t userId, std::u16string& out) = 0;
    // The current value of a display option (by the FNV-1 id of its name); 0 when absent.
    virtual int32_t GetOptionValue(uint32_t optionId) = 0;
    // A gameplay tuning value by its property id.
    virtual float GetTuningValue(uint32_t propertyId) = 0;
    virtual bool GetAppPropertyBool(uint32_t propertyId) = 0;
    // The level director's timer flag; second: its second flag.
    virtual bool IsLevelTimerOn(bool& second) = 0;
    // The joined network game's type; false when not in a network game.
    virtual bool GetJoinedGameType(int32_t& type) = 0;
    // The game camera's zoom fraction; false without the game camera.
    virtual bool GetGameCameraZoom(float& fraction) = 0;

    // The online connection: the online object's offline mode, the platform's connection and
    // its reconnect.
    virtual bool IsOffline() = 0;
    virtual bool IsConnected() = 0;
    virtual void Reconnect() = 0;
    // The way back to the sign-in screen: the match-join state, the application's mode and the
    // game state machine's next state.
    virtual void SetMatchJoinState(int32_t state) = 0;
    virtual uint32_t GetActiveModeId() = 0;
    virtual void SetNextState(int32_t state) = 0;

    // Object changes of the trigger commands.
    virtual void SetObjectVisible(uint32_t handle, bool visible) = 0;
    virtual void StartSplineCameraChain(uint32_t handle) = 0;

protected:
    ~IFeedbackWorld() = default;
};

// The published world; null when none.
IFeedbackWorld* GetFeedbackWorld();
void SetFeedbackWorld(IFeedbackWorld* world);
