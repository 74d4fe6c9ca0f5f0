#pragma once
// What the front end needs of the web services: the bootstrap reply's message id, the
// telemetry events and the web API requests. Published in the neighbour table once the web layer exists.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The web service's bootstrap reply (success, reply record).
inline constexpr uint32_t kMsgLauncherInfo = 0x9702489;
inline constexpr uint32_t kBugReportControllerFactoryId = 0x88FAB8F;

class ITelemetry
{
public:
    virtual void LogEvent(const char* name) = 0;
    // Nothing when data is null.
    virtual void LogEventWithData(const char* name, const char* data) = 0;
    // The event with a 32-bit value written as its decimal data.
    virtual void LogValue(const char* name, int32_t value) = 0;
    // The account id sent with the events.
    virtual void SetAccountId(uint64_t accountId) = 0;
    // The event with a data text and an extra text; nothing when the data is null.
    virtual void LogEventWithDataAndExtra(const char* name, const char* data, const char* extra)
    {
        (void)name, (void)data, (void)extra;
    }

    // The game client's calls around the events; a sender without them ignores them.
    virtual void StartRecordingPeriod() {}
    virtual void SetBuildVersion(const char* version) { (void)version; }
    virtual void SetUploadInterval(uint32_t milliseconds) { (void)milliseconds; }
    virtual void SetEnabled(bool enabled) { (void)enabled; }
    // The session plays a replay.
    virtual void MarkReplay() {}
    // The difficulty text of the level-start report ("" when none).
    virtual const char* GetDifficultyText() { return ""; }
    // The player gave input (away-from-keyboard tracking starts again).
    virtual void NoteInput() {}
    virtual void Update() {}
    // The player name sent with the events.
    virtual void SetPlayerName(const char* name) { (void)name; }
    // The App's shutdown: first the game-exit report, later the end of the transport.
    virtual void GameExit() {}
    virtual void Shutdown() {}

protected:
    ~ITelemetry() = default;
};

class IWebServices
{
public:
    // Null while there is no telemetry sender.
    virtual ITelemetry* GetTelemetry() = 0;
    // The full address of a page of the web site by its id; false when the id is unknown.
    virtual bool FindWebPageAddress(uint32_t pageId, std::string& address) = 0;

    // A web API request: the method ("api.account.getAccount") and its fields as text, in
    // order. False when it could not be queued.
    using ApiFields = std::vector<std::pair<std::string, std::string>>;
    virtual bool SendApiRequest(const char* method, const ApiFields& fields) = 0;

    // Asks for a content (64-bit content id, version) to be made available on this machine.
    enum : int32_t
    {
        kContentOffline = 0,
        kContentInvalid = 1,
        kContentPending = 2,
        kContentReady = 3,
        kContentDownloading = 4,
    };
    virtual int32_t MakeContentAvailable(uint64_t contentId, int32_t version) = 0;

protected:
    ~IWebServices() = default;
};

// Replays from the web service. A finished replay download (an OV::MessageBasicRC): slot 0 the
// status (1 = success), slot 1 a pointer to the stored file's zero-terminated 16-bit path and
// slot 2 the round id (both only on success; the path is valid while the message is delivered).
inline constexpr uint32_t kMsgReplayDownloaded = 0x09B3338E;
// The reply to "api.game.getGame" and "api.game.getRandomGame": slot 0 the success flag, slot 1
// a pointer to a cWebGameRecord, valid while the message is delivered.
inline constexpr uint32_t kMsgRandomGameReply = 0x0A1263A0;

// One player of a round ("players").
struct cWebPlayerRecord
{
    struct Creature
    {
        int64_t mId = 0;      // "creatureN_id"
        int64_t mVersion = 0; // "creatureN_version"
    };
    int64_t mAccountId = 0; // "account_id"
    int32_t mKills = 0;     // "kills"
    int32_t mDeaths = 0;    // "deaths"
    std::string mResult;    // "result"
    std::vector<Creature> mCreatures; // always the three pairs, in order
};

// One round of a game ("rounds").
struct cWebRoundRecord
{
    uint64_t mRoundId = 0; // "round_id"
    int32_t mChainId = 0;  // "chain_id"
    int32_t mPlanetId = 0; // "planet_id"
    std::string mSuccess;  // "success"
    std::string mStart;    // "start"
    std::string mFinish;   // "finish"
    std::vector<cWebPlayerRecord> mPlayers;
};

// A recorded game ("response/game"): its rounds in order.
struct cWebGameRecord
{
    int64_t mGameId = 0;            // "game_id"
    int32_t mStartingDifficulty = 0; // "starting_difficulty"
    int32_t mCashedOut = 0;         // "cashed_out"
    std::string mStart;             // "start"
    std::string mFinish;            // "finish"
    std::vector<cWebRoundRecord> mRounds;
};
