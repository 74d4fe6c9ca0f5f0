#pragma once
// The telemetry system: named gameplay and session events ("TARN_LEVEL_START", ...) enriched
// with the session clock, the session id, the account id and the game context, then sent at
// once as a multipart post (App property "TelemetryUseHarlo"), as a line for the online
// services on message 0x0AB8050A ("TelemetryUseGVS"), or both. Events also feed the level and
// session statistics, which report themselves as derived events (TelemetryStatistics.cpp).
//
// Modes: 0 off, 1 restricted (the restricted list and the internal "_local_" events), 2 full.
// Setting 2 draws a number in [0, 1) from the program-wide fast generator at Start: full mode
// when the rate is not below it. Events wait in a queue while the account id is 0 (at most
// kMaxQueuedEvents, the oldest dropped first). Player and network texts are percent-encoded
// ("%", "&", "=", "~" and control characters) before they enter the envelope, and "~" in
// every field of the online-services line. Main thread only; the posts run on the HTTP
// client's worker.

#include "web/IWebServices.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/Stopwatch.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the telemetry asks of the game client. False while the answer is not known.
class ITelemetryGameQueries
{
public:
    virtual bool GetPlayerPosition(float& x, float& y, float& z) = 0;
    // The challenge total of hostile creatures within 20 units of the player.
    virtual bool GetHostileChallenge(int32_t& total) = 0;
    virtual bool IsPlayerHealthBelowHalf() = 0;

protected:
    ~ITelemetryGameQueries() = default;
};

// Where the multipart posts go (the HTTP transport, or a recorder in tests).
class ITelemetryPoster
{
public:
    // True when the post was queued.
    virtual bool PostEvent(const char* eventId, const char* eventData, const char* sessionId) = 0;

protected:
    ~ITelemetryPoster() = default;
};

class cTelemetryTransport;

inline constexpr uint32_t kMsgTelemetryLine = 0x0AB8050A;
inline constexpr uint32_t kMsgTelemetryObjectInteraction = 0x0B74DF9A;
inline constexpr uint32_t kMsgTelemetryPostFailed = 0x0B75F29A;

class cTelemetrySystem final : public ITelemetry, public Zo::Messaging::IHandler
{
public:
    static constexpr size_t kMaxQueuedEvents = 4096;
    static constexpr size_t kMaxLineLength = 1023;

    struct cRecord
    {
        std::string mName;
        std::string mTime;
        std::string mSession;
        std::string mData;
        std::string mContext;
    };

    cTelemetrySystem();
    ~cTelemetrySystem() override;
    cTelemetrySystem(const cTelemetrySystem&) = delete;
    cTelemetrySystem& operator=(const cTelemetrySystem&) = delete;

    // ITelemetry
    void LogEvent(const char* name) override { LogEventFull(name, nullptr, nullptr, nullptr); }
    void LogEventWithData(const char* name, const char* data) override;
    // The value sign-extended to 64 bits and written unsigned (-1 reads 18446744073709551615).
    void LogValue(const char* name, int32_t value) override;
    void SetAccountId(uint64_t accountId) override { mAccountId = accountId; }
    void LogEventWithDataAndExtra(const char* name, const char* data, const char* extra) override;
    void StartRecordingPeriod() override { Start(); }
    // "0.0.0.0" applies the enable rule with false.
    void SetBuildVersion(const char* version) override;
    // The AFK threshold in milliseconds.
    void SetUploadInterval(uint32_t milliseconds) override { mAfkThreshold = int64_t(int32_t(milliseconds)); }
    void SetEnabled(bool enabled) override { ApplyEnableRule(enabled); }
    void MarkReplay() override { mReplaySuppression = true; }
    const char* GetDifficultyText() override { return mThreat.c_str(); }
    void NoteInput() override { NoteActivity(); }
    void Update() override;
    void SetPlayerName(const char* name) override { mPlayerName = name ? name : ""; }
    void GameExit() override;
    void Shutdown() override;

    // LogEvent with all its texts (any but the name may be null).
    void LogEventFull(const char* name, const char* data, const char* extra, const char* context);
    // Stored now, used from the next Start.
    void SetConfig(int32_t setting, float rate);
    void ApplyEnableRule(bool enable);
    void SetReplaySuppression(bool on) { mReplaySuppression = on; }
    void SetAuxFlag(bool on) { mAuxFlag = on; }
    const std::string& GetThreat() const { return mThreat; }
    const std::string& GetLevelName() const { return mLevelName; }
    // "threat;level name".
    std::string FormatLevelInfo() const;
    void Start();
    void NoteActivity();
    void Flush();

    // Neighbours; null restores the defaults (the game client, the HTTP transport).
    void SetGameQueries(ITelemetryGameQueries* queries) { mQueries = queries; }
    void SetPoster(ITelemetryPoster* poster) { mPoster = poster; }
    // The transport, created by Start when absent; null before.
    cTelemetryTransport* GetTransport() const { return mTransport; }

    bool IsEnabled() const { return mEnabled; }
    int32_t GetMode() const { return mMode; }
    uint64_t GetSessionId() const { return mSessionId; }
    const std::vector<cRecord>& GetQueue() const { return mQueue; }
    int32_t GetEventsSent() const { return mEventsSent; }
    int32_t GetBytesSent() const { return mBytesSent; }
    int64_t GetTotalAfk() const { return mTotalAfk; }
    // Milliseconds since Start.
    int64_t Now() const { return int64_t(mClock.GetElapsedTime()); }

    // IHandler: the object interactions of the gameplay code.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

private:
    struct cScreenTimer
    {
        int64_t mStart = 0;
        int64_t mTotal = 0;
    };
    struct cDamage
    {
        int32_t mCount = 0;
        int64_t mSum = 0;
    };

    void ResetStatistics();
    void ResetLevelContext();
    std::string ContextText(const char* name) const;
    // False when the event only fed the statistics.
    bool ProcessEvent(const char* name, const char* data, const char* extra);
    void LevelStart(const char* data);
    void LevelEndReports();
    void LevelTotals();
    void SessionEndReports();
    void ReportCreaturePlayTime();
    void ScreenTimer(bool start, const char* screen);
    // The developers' overlay (App property "TelemetryDebugAFK").
    void DrawDebugOverlay(int64_t now);
    void SendRecord(const cRecord& record);
    ITelemetryGameQueries* Queries();
    ITelemetryPoster* Poster();
    void LogFormatted(const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Session.
    bool mEnabled = false;
    int32_t mMode = 0;
    int32_t mSetting = 0;
    float mRate = 0.0f;
    uint64_t mAccountId = 0;
    uint64_t mSessionId = 0;
    std::string mBuildVersion;
    std::string mPlayerName = "uninitialized";
    Zo::StdC::Stopwatch mClock;
    std::vector<cRecord> mQueue;
    size_t mDroppedWhileWaiting = 0;
    int32_t mEventsSent = 0;
    int32_t mBytesSent = 0;
    bool mReplaySuppression = false;
    bool mAuxFlag = false;
    bool mRegistered = false;
    cTelemetryTransport* mTransport = nullptr;
    ITelemetryPoster* mPoster = nullptr;
    ITelemetryGameQueries* mQueries = nullptr;

    // Level context.
    std::string mThreat = "0-0";
    std::string mPendingThreat = "empty";
    std::string mLevelName = "empty";
    std::string mGameType = "-1";
    std::string mPlayers = "0";
    std::string mDeckScore = "0";
    int32_t mChainProgression = 0;
    int32_t mSimDifficulty = 0;
    std::string mAvatarLevel = "0";
    std::string mAffix = "empty";
    std::string mMarkerSet = "empty";
    std::string mVideoCard = "empty";

    // Level counters and maps.
    int32_t mPcDeaths = 0;
    int32_t mObelisks = 0;
    int32_t mLootPickups = 0;
    int32_t mCreatureSwaps = -1;
    int32_t mEnvironmentDamage = 0;
    float mDnaGenerated = 0.0f;
    std::map<std::string, int32_t> mAbilityUses;
    std::map<std::string, cDamage> mDamage;
    int64_t mLevelStart = 0;
    int32_t mLevelsStarted = 0;
    bool mLevelInProgress = false;
    bool mSurveyTriggerSent = false;

    // Session values.
    float mDnaEarned = 0.0f;
    float mDnaSpent = 0.0f;
    float mDnaFlair = 0.0f;
    int32_t mStartXp = 0;
    int32_t mStartLevel = 0;
    int32_t mEndXp = 0;
    int32_t mEndLevel = 0;
    bool mChainActive = false;
    int32_t mChainLength = 0;
    std::map<std::string, cScreenTimer> mScreenTimers;
    std::string mCurrentScreen = "empty";
    int32_t mFpsEvents = 0;
    float mLastFps = 0.0f;
    std::vector<double> mFpsSamples;

    // Creature.
    bool mCreatureActive = false;
    std::string mCreatureName = "uninitialized";
    int64_t mCreatureStart = 0;

    // Activity.
    int64_t mLastActivity = 0;
    bool mInAfk = false;
    int64_t mAfkThreshold = 60000;
    int64_t mTotalAfk = 0;
    int64_t mLevelAfk = 0;
    int64_t mCreatureAfk = 0;

    // Position samples.
    float mPathPosition[3] = {};
    bool mPathReported = false;
    int32_t mPathThreshold = 0;
    float mPacePosition[3] = {};
    bool mPacePositionKnown = false;
    int32_t mPaceMoveThreshold = 100;
    int32_t mPaceIndex = 0;
    int64_t mLastPaceTime = 0;
};

class cDirectPropertyList;
// The App properties the telemetry reads: the App service table's list, else the program's.
cDirectPropertyList& TelemetryAppProperties();

// The program's one telemetry system.
cTelemetrySystem& TheTelemetrySystem();

// Where the statistics hand the survey trigger (the survey system; null: nowhere).
using SurveyTriggerSink = void (*)(int32_t trigger);
void SetSurveyTriggerSink(SurveyTriggerSink sink);
SurveyTriggerSink GetSurveyTriggerSink();

// Percent-encodes "%", "&", "=", "~", control characters (bytes below 0x20 and 0x7F) and the
// bytes past 0x7F; every other character stays.
std::string EscapeTelemetryText(const std::string& text);
