#pragma once
// cClientFeedback: tells the player what happens in a match through the announcer's voice
// lines, short text alerts on the HUD, chat lines and sound loops attached to objects, and turns
// what happens to the local player's creature into combat text, hit and hurt sounds, screen
// effects and warnings (CombatFeedback.cpp). It also watches the online connection while a
// match runs. One process-wide object, made by the game client (Get) and destroyed with it.
//
// Voice lines: at most one plays at a time; others wait in a queue, each for at most its wait
// in milliseconds, and a voice id that played with a cooldown is refused until the cooldown has
// passed. Variant lists rotate through their entries and start again at their first after
// their reset time. Times are the simulator clock in milliseconds (IFeedbackWorld).
//
// Feedback events are 32-bit ids, optionally with the record of the server event that caused
// them (HandleFeedbackEvent). Texts come from the string table 0xB6F72728 unless stated
// otherwise; alerts have a kind, 0 normal or 1 important. Main thread only.

#include "app/script/modes/ModeSelectMessage.h"
#include "client/feedback/IFeedbackWorld.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct cServerEventRecord;

// PlayVoiceLine's results.
enum : int32_t
{
    kVoicePlayed = 0,
    kVoiceQueued = 1,
    kVoiceDropped = 2,
    kVoiceCoolingDown = 3,
    kVoiceNoFeedback = 4,
};

struct cVoiceLineRequest
{
    uint32_t mVoiceId = 0;
    uint32_t mWaitMs = 0;
    uint32_t mCooldownMs = 0;
};

struct cVoiceVariantRequest
{
    uint32_t mKey = 0;
    const uint32_t* mList = nullptr;
    uint32_t mCount = 0;
    uint32_t mWaitMs = 0;
    uint32_t mCooldownMs = 0;
    uint32_t mResetAfterMs = 0;
};

// The server-event record a feedback event may carry: the object it concerns (the loot object
// of a pickup), the player it names and a value (the roll of a loot roll).
struct cFeedbackEventRecord
{
    uint32_t mObject = 0;
    uint8_t mPlayerIndex = kNoPlayerIndex;
    int32_t mValue = 0;
};

// A combat event of the game server.
struct cCombatEventRecord
{
    static constexpr uint16_t kKillingBlow = 1u << 2;
    static constexpr uint16_t kCritical = 1u << 3;
    static constexpr uint16_t kDeflect = 1u << 4;
    static constexpr uint16_t kDodge = 1u << 5;
    static constexpr uint16_t kImmune = 1u << 6;
    static constexpr uint16_t kResist = 1u << 7;
    static constexpr uint16_t kResurrected = 1u << 8;
    static constexpr uint16_t kNoHurtSound = 1u << 9;

    uint16_t mFlags = 0;
    // Negative for healing.
    float mDamage = 0.0f;
    float mAbsorbed = 0.0f;
    uint32_t mTarget = 0;
    uint32_t mSource = 0;
    int32_t mAmount = 0;
};

class cClientFeedback
{
public:
    static constexpr const char* kAllocationTag = "OV_OrvelTarn/cClientFeedback";
    static constexpr uint32_t kAlertTable = 0xB6F72728;
    static constexpr uint32_t kVoicePlayingProperty = 0xB6AC625F;
    static constexpr uint32_t kEventCounterProperty = 0xF214570B;
    static constexpr uint32_t kZoomProperty = 0x0811C6E9;
    static constexpr uint32_t kCombatMix = 0x1A718DDD;
    static constexpr uint32_t kLoopParameter = 0x26341EDE;
    static constexpr uint32_t kMsgChatLine = 0x089AAB4F;
    static constexpr int32_t kChatChannelGame = 14;
    static constexpr uint32_t kMsgSwitchAppMode = kMsgModeSelect; // app/script/modes/ModeSelectMessage.h
    static constexpr uint32_t kLoginModeId = 0x06BA9AB9;
    static constexpr int32_t kLoginState = 1;
    static constexpr int kAbilitySlots = 8;

    // The object, made on first call (and reset then).
    static cClientFeedback* Get();
    // The object when it exists; null otherwise (never makes one).
    static cClientFeedback* Find();
    // Stops the playing voice line (flag 1), leaves "mixmode_global" and deletes the object.
    static void Destroy();

    // Clears the playing voice, the player-state flags and times, and enters "mixmode_global".
    void Reset();
    // At a level's start and end: the death markers, cooldowns and heal-effect times go, the
    // level timer and the event counter (published) restart, the failure report times clear.
    void ResetForLevel();
    // Per frame: the player state, then the voice queue (dt in whole milliseconds), then the
    // object loops.
    void Update(float seconds);

    // Voice lines.
    int32_t PlayVoiceLine(const cVoiceLineRequest& request);
    int32_t PlayVoiceVariant(const cVoiceVariantRequest& request);
    // Removes the first queued entry with the id.
    void RemoveQueuedVoiceLines(uint32_t voiceId);
    // Shows the text of the voice id from the alert table as a normal alert, when there is one;
    // the first voice line without one is logged.
    void ShowVoiceSubtitle(uint32_t voiceId);
    uint32_t GetPlayingVoice() const { return mPlayingVoice; }
    size_t GetQueuedCount() const { return mVoiceQueue.size(); }
    // The queued entry of the id; false when none.
    bool FindQueued(uint32_t voiceId, cVoiceLineRequest& out) const;
    // Drops the cooldown of a voice id.
    void ClearCooldown(uint32_t voiceId) { mCooldowns.erase(voiceId); }

    // Feedback events; always 0.
    int32_t HandleFeedbackEvent(uint32_t eventId, const cFeedbackEventRecord* record);
    // An alert with the name of the player with that index.
    void ShowPlayerAlert(uint32_t textId, uint8_t playerIndex);
    // The text with the name of the record's player: as a chat line, and as an alert too when
    // asAlert is set; nothing without that player.
    void ShowPlayerEventText(const cFeedbackEventRecord& record, uint32_t textId, bool asAlert);
    // The display name of a player ("UNKNOWN" when unknown).
    std::u16string PlayerName(uint8_t playerIndex);
    uint32_t GetEventCounter() const { return mEventCounter; }

    // The last failure report of each ability slot (the action requests' own), 0 for a slot
    // outside 0..7.
    uint64_t GetFailureReportTime(int slot) const;
    void SetFailureReportTime(int slot, uint64_t timeMs);

    // Object sound loops, from the client object manager.
    void OnObjectCreated(uint32_t handle);
    void OnObjectDestroyed(uint32_t handle);
    size_t GetObjectLoopCount() const { return mObjectLoops.size(); }

    // The lost-connection watch (CheckOnlineConnection of the game states each frame): mode 1
    // returns to the sign-in screen when the connection is lost, mode 2 reconnects with a
    // growing delay; other modes do nothing.
    void UpdateLostConnection();
    // Stores the mode and clears the left-by-choice mark.
    void SetLostConnectionMode(int32_t mode);
    void MarkLeftByChoice() { mLeftByChoice = true; }
    // Mode 0, no attempts.
    void ResetLostConnection();
    // Nothing before the next attempt's time; otherwise counts the attempt, waits 5 s after
    // attempts 1-4, 10 s after 5-9, 60 s after 10-14, 300 s after 15-29 and 1800 s from 30
    // on, and asks the platform to reconnect.
    void ScheduleReconnect();
    int32_t GetReconnectAttempts() const { return mReconnectAttempts; }
    uint64_t GetNextReconnectMs() const { return mNextReconnectMs; }

    // Combat text and the player state (CombatFeedback.cpp).
    void HandleCombatEvent(const cCombatEventRecord& record);
    void UpdatePlayerStateFeedback();
    // Whether the graphics hub shows a server event: the orb and DNA pickups only by the
    // pickup options of who picked them up.
    bool ShouldShowPickupEvent(const cServerEventRecord& event);
    bool HasHitOrResisted() const { return mHitDealt || mLastResistMs != 0; }
    bool WasResistedRecently();
    bool IsLevelTimerWarned() const { return mLevelTimerWarned; }
    // "***Elite (~NPCName~)***" (or the table's text) with the NPC's name; replaces out.
    void FormatEliteNpcName(uint32_t npc, std::u16string& out);
    // The display names of the NPC's affixes, joined with ", " (at most 20; the elite and
    // captain markers left out); replaces out.
    struct cNpcAffix
    {
        std::string mAssetName;
        std::u16string mDisplayName;
    };
    static void FormatNpcAffixList(const std::vector<cNpcAffix>& affixes, std::u16string& out);

private:
    cClientFeedback() = default;
    ~cClientFeedback() = default;
    cClientFeedback(const cClientFeedback&) = delete;
    cClientFeedback& operator=(const cClientFeedback&) = delete;

    struct QueuedVoice
    {
        uint32_t mVoiceId;
        int64_t mWaitMs;
        uint32_t mCooldownMs;
    };
    struct VariantState
    {
        uint64_t mLastUseMs = 0;
        uint32_t mIndex = 0;
    };
    struct ObjectLoop
    {
        uint32_t mObject;
        uint32_t mVoice;
        bool mPersistentEffect;
    };

    uint64_t Now();
    void StartVoice(uint32_t voiceId, uint32_t cooldownMs);
    void UpdateVoiceQueue(int64_t dtMs);
    void UpdateObjectLoops();
    void PublishEventCounter();
    void ShowAlert(uint32_t textId, int32_t kind, uint32_t table = kAlertTable);
    void SendChatLine(const std::u16string& text);
    void LootRoll(const cFeedbackEventRecord& record);
    void LootPickup(const cFeedbackEventRecord& record);
    // Combat helpers.
    static void ResolveServerEventDefinitions();
    void PlayCombatText(int which, uint32_t target, uint32_t source, int32_t amount);
    void KillAnnouncement(const cCombatEventRecord& record);

    std::vector<QueuedVoice> mVoiceQueue;
    uint32_t mPlayingVoice = 0;
    std::unordered_map<uint32_t, uint64_t> mCooldowns;
    std::unordered_map<uint32_t, VariantState> mVariantState;
    uint64_t mFailureReportTimes[kAbilitySlots] = {};
    bool mLowHealthVoiced = false;
    // The first voice line without a subtitle has been logged.
    bool mSilentVoiceLogged = false;
    bool mLowHealthShown = false;
    bool mDead = false;
    bool mHitDealt = false;
    uint32_t mLastCreature = 0;
    bool mOverdriveReady = false;
    bool mOverdriveActive = false;
    bool mLevelTimerStarted = false;
    bool mLevelTimerWarned = false;
    uint64_t mLevelTimerStartMs = 0;
    uint64_t mLastResistMs = 0;
    uint32_t mEventCounter = 0;
    std::unordered_set<uint32_t> mDeathMarkers;
    std::vector<ObjectLoop> mObjectLoops;
    std::unordered_map<uint32_t, uint64_t> mLastHealEffect;

    // The lost-connection watch.
    int32_t mConnectionMode = 0;
    bool mLeftByChoice = false;
    int32_t mReconnectAttempts = 0;
    uint64_t mNextReconnectMs = 0;
};

// The operations as free functions over the object; without it, PlayVoiceLine and
// PlayVoiceVariant answer kVoiceNoFeedback and the others do nothing.
int32_t PlayVoiceLine(const cVoiceLineRequest& request);
int32_t PlayVoiceVariant(const cVoiceVariantRequest& request);
// Called by three of the game states: the zoom property 0x0811C6E9 to 0, the combat mix left,
// the event-counter property to 0 (only the mix step without a sound system).
void ResetFeedbackAudio();
