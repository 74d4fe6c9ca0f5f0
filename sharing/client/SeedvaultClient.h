#pragma once
// The program's queue of HTTP jobs (the content-sharing client). Jobs wait in a queue; the pump
// asks the front job for its request, sets the Accept-Language header and submits it with the
// job's time-out, while fewer requests are in flight than the limits allow (none by default;
// the client's property list sets them). The HTTP worker only posts kJobResult (and download
// progress while the patcher asks for it); on the main thread, at the next dispatch of the
// message server, the client completes the job (OnComplete with the worker record and the
// queue), keeps the per-type result, and sends a message whose id is the job's type. The pump
// runs after every handled message and after AddJob; when the queue runs empty after being
// busy and nothing is in flight, the idle message is sent once.
//
// Other parts drive the client with messages (SeedvaultMessages.h): upload requests, postcards,
// video sign-in and upload, telemetry, cancels, the shutdown. An exclusive job (the sign-in)
// first cancels every cancellable waiting job (completed with status 8, no worker record) and
// runs also while the client is disabled.
//
// A 401 answer to a job other than the exclusive one gives its request the account e-mail and
// password as headers, so that a job that sends it again authenticates; only for https
// addresses of the registered web hosts.
//
// Main thread only, except OnHttpEvent (the HTTP worker), which only posts messages.

#include "sharing/ISeedvaultClient.h"
#include "sharing/client/SeedvaultMessages.h"

class cLocalAssetCatalog;
class cCatalogAccess;

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

class CookieManager;
class HTTPClient;
class ISeedvaultJobMaker;
struct HTTPProgress;

class cSeedvaultClient final : public ISeedvaultClient,
                               public ISeedvaultJobQueue,
                               public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kNoLimit = 0xFFFFFFFFu;
    static constexpr uint32_t kPropertyListInstance = 0x021D4B8C;
    static constexpr uint32_t kPropertyListGroup = 0x021403E6;
    static constexpr uint32_t kPropertySocketTimeout = 0x05C29D33; // u32 seconds, 30 when absent
    static constexpr uint32_t kPropertyStartLimit = 0x05433C88;    // u32
    static constexpr uint32_t kPropertyInFlightLimit = 0x05433CA3; // u32
    static constexpr uint32_t kPropertyFeedRequests = 0x04598A70;  // u32 pairs
    // App property (8-bit path, none by default): a PEM file of further certificate
    // authorities the service's hosts are checked against (a test or staging deployment).
    static constexpr uint32_t kPropertyAuthorityFile = 0x853A608B;
    static constexpr uint32_t kDefaultSocketTimeout = 30;
    static constexpr uint32_t kMaxCookies = 10;
    static constexpr uint32_t kMaxCookieText = 2048;
    static constexpr uint32_t kShutdownWaitMs = 10000;

    struct FeedRequest
    {
        uint32_t mAssetFunction;
        uint32_t mCount;
    };

    cSeedvaultClient();
    ~cSeedvaultClient() override;
    cSeedvaultClient(const cSeedvaultClient&) = delete;
    cSeedvaultClient& operator=(const cSeedvaultClient&) = delete;

    // Starts the HTTP client, adds the cookie jar, registers with the current message server,
    // the command manager and (the job maker's "sprout" and "sprout_test") the cheat manager,
    // reads the property list and the locale. False when the HTTP client could not be started.
    // Once enabled (SetMode) the client queues the property list's feed requests; without a
    // feed endpoint nothing is sent and the log says so once.
    bool Init();
    // The reverse; queued jobs are released without completion.
    bool Shutdown();
    // The local asset catalog Init loaded; null before Init and after Shutdown.
    ILocalAssetCatalog* GetLocalCatalog() override;
    // The same catalog as the web API's creature calls reach it; null before Init and after
    // Shutdown. Init also publishes it as the game client's shared-asset cache.
    ISeedvaultCatalog* GetCatalog() override;
    cLocalAssetCatalog* GetAssetCatalog() { return mCatalog; }

    // "%s/%s (Seedvault; %s)": product, the program's version, the system's (Linux kernel
    // release's first three numbers; "Unknown" when missing). False for null.
    bool SetUserAgent(const char* product);
    static std::string MakeUserAgent(const char* product, const char* programVersion, const char* kernelRelease);
    const std::string& GetUserAgent() const;

    bool AddJob(ISeedvaultJob* job);
    bool AddExclusiveJob(ISeedvaultJob* job);
    // The same under the names the web API's callers use.
    bool QueueJob(ISeedvaultJob* job) { return AddJob(job); }
    bool QueueSignInJob(ISeedvaultJob* job) { return AddExclusiveJob(job); }
    // Cancels the in-flight requests of the type (their completions are then ignored) and
    // completes the queued ones with status 8.
    void CancelJobsOfType(uint32_t type);
    // Completes every cancellable queued job with status 8; returns how many.
    uint32_t CancelAllJobs();
    void Pump();

    // ISeedvaultJobQueue
    void PushJobFront(ISeedvaultJob* job) override;
    void PushJobBack(ISeedvaultJob* job) override;

    // Zo::Messaging::IHandler
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // ISeedvaultClient
    bool SetProductName(const char* name) override { return SetUserAgent(name); }
    void SetMode(uint32_t mode) override;
    bool SubmitJob(ISeedvaultJob* job) override { return AddJob(job); }
    bool SubmitSignInJob(ISeedvaultJob* job) override { return AddExclusiveJob(job); }
    void SetPatching(bool patching) override { mProgressMessages.store(patching); }
    void SetAccount(const std::string& email, const std::string& password) override;
    // Delivers the posted results now (the message server's queue); the App's frame does the
    // same.
    void Update() override;

    // The game session id the telemetry uploads carry (0 until set).
    void SetGameSessionId(uint64_t id) { mGameSessionId = id; }
    // How many service endpoints the App properties named at Init.
    uint32_t GetEndpointCount() const { return mEndpointCount; }
    // The shared-asset jobs and the console commands; null drops their requests with one log
    // line. Set before Init, which registers the maker's commands with the cheat manager.
    void SetJobMaker(ISeedvaultJobMaker* maker) { mJobMaker = maker; }

    uint32_t GetMode() const { return mMode; }
    static bool IsConnectedMode(uint32_t mode)
    {
        return mode == kSeedvaultModeConnected || mode == kSeedvaultModeConnectedOther;
    }
    bool IsEnabled() const { return mEnabled; }
    bool IsTestMode() const { return mTestMode; }
    bool IsShuttingDown() const { return mShuttingDown; }
    void SetLimits(uint32_t startLimit, uint32_t inFlightLimit)
    {
        mStartLimit = startLimit;
        mInFlightLimit = inFlightLimit;
    }
    uint32_t GetStartLimit() const { return mStartLimit; }
    uint32_t GetInFlightLimit() const { return mInFlightLimit; }
    uint32_t GetSocketTimeout() const { return mSocketTimeout; }
    const std::vector<FeedRequest>& GetFeedRequests() const { return mFeedRequests; }
    void SetAcceptLanguage(std::string value) { mAcceptLanguage = std::move(value); }
    const std::string& GetAcceptLanguage() const { return mAcceptLanguage; }
    uint64_t GetReservedAssetId() const { return mReservedAssetId; }
    void SetReservedAssetId(uint64_t id) { mReservedAssetId = id; }
    size_t GetPendingUploadCount() const { return mPendingUploads.size(); }
    // -1 for a type never completed, else 1 when every completion succeeded.
    int32_t GetJobTypeResult(uint32_t type) const;
    const std::vector<cFeedSummary>& GetFeedListA() const { return mFeedListA; }
    const std::vector<cFeedSummary>& GetFeedListB() const { return mFeedListB; }
    size_t WaitingCount() const { return mJobQueue.size(); }
    size_t RunningCount() const { return mInFlight.size(); }
    HTTPClient* GetHTTPClient() const { return mHttpClient; }
    CookieManager* GetCookieManager() const { return mCookies; }

private:
    struct InFlight
    {
        ISeedvaultJob* mJob;      // counted
        HTTPRequest* mRequest;    // counted
    };
    struct PendingUpload
    {
        Zo::ResourceKey mKey;
        bool mFlag;
    };
    struct KeyLess
    {
        bool operator()(const Zo::ResourceKey& a, const Zo::ResourceKey& b) const;
    };

    static void OnHttpEvent(void* context, HTTPClient* client, uint32_t event, HTTPJob* job, HTTPProgress* progress);
    void OnJobResult(const cJobResultMessage& result);
    void CompleteCancelled(ISeedvaultJob* job);
    void RecordResult(uint32_t type, bool success);
    void SendJobDone(uint32_t type, bool success);
    void PostSharingProgress();
    void RequestUpload(const Zo::ResourceKey& key, bool flag);
    void StartUpload(const Zo::ResourceKey& key, bool flag);
    void StartNextPendingUpload();
    void AskForReservedId();
    bool HasAssetJob() const;
    void QueueFeed(uint32_t kind, uint32_t assetFunction, uint32_t count, const std::string& text);
    void QueueFeedRequests();
    void ReadProperties();
    void HandleScriptCommand(uint32_t messageId, Zo::Messaging::IMessageRC* message);
    bool MayGetCredentials(HTTPRequest& request) const;
    static const uint32_t kHandledMessages[];

    std::string mAccountEmail;
    std::string mAccountPassword;
    HTTPClient* mHttpClient = nullptr; // counted
    CookieManager* mCookies = nullptr; // counted
    std::deque<ISeedvaultJob*> mJobQueue; // counted
    std::map<uint32_t, InFlight> mInFlight;
    uint32_t mStartLimit = kNoLimit;
    uint32_t mInFlightLimit = kNoLimit;
    uint32_t mSocketTimeout = kDefaultSocketTimeout;
    uint64_t mReservedAssetId = kNoAssetId;
    std::vector<PendingUpload> mPendingUploads;
    std::set<Zo::ResourceKey, KeyLess> mRequestedUploads;
    std::vector<std::pair<uint32_t, uint32_t>> mJobTypeResults; // sorted by type
    bool mTestMode = false;
    bool mWasBusy = false;
    std::vector<cFeedSummary> mFeedListA;
    std::vector<cFeedSummary> mFeedListB;
    bool mShuttingDown = false;
    // Enabled until a mode says otherwise: the start-up calls and the web API's jobs run before
    // the first mode is set.
    bool mEnabled = true;
    uint32_t mMode = 0;
    std::atomic<bool> mProgressMessages{false};
    std::vector<FeedRequest> mFeedRequests; // sorted by asset function
    std::string mAcceptLanguage = "en, en;q=0.5";
    ISeedvaultJob* mExclusiveJob = nullptr; // counted
    ISeedvaultJobMaker* mJobMaker = nullptr;
    Zo::Messaging::MessageServer* mServer = nullptr; // the server registered with at Init
    bool mInitialized = false;
    bool mCommandsRegistered = false;
    bool mConsoleCommands = false;  // the job maker's console commands are registered
    bool mToldNoFeedEndpoint = false;
    bool mToldNoIdEndpoint = false;
    cLocalAssetCatalog* mCatalog = nullptr; // made by Init, closed and deleted by Shutdown
    cCatalogAccess* mCatalogAccess = nullptr; // over mCatalog, as long as it lives
    uint64_t mGameSessionId = 0;
    uint32_t mEndpointCount = 0;
};
