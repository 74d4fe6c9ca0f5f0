#pragma once
// The content-sharing client's job queue. Jobs wait in arrival order; Pump starts them while
// fewer transfers run than the limit (a job whose request cannot be made, or whose transfer
// does not start, is dropped without callback or message). Transfers run on the HTTP client's
// worker thread; Update, on the main thread, hands each finished transfer to its job's
// OnComplete and then sends a message whose id is the job's type (slot 0 the type, slot 1 the
// success flag), and releases the job.
//
// A sign-in job (QueueSignInJob) first cancels every waiting job that allows it: its
// OnComplete runs at once with kSeedvaultResultCancelled and no transfer, and it leaves the
// queue. Running transfers are not affected.
//
// SetMode keeps the connection mode: the connected modes enable the client, any other disables
// it; a change from a mode that is not connected to a connected one sends
// kMsgSeedvaultConnected (no data) at once.
//
// Main thread only, except the HTTP client's listener, which only hands results over.

#include "sharing/ISeedvaultClient.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class HTTPClient;
class HTTPRequest;
class HTTPResponse;
struct HTTPJob;
struct HTTPProgress;

class cSeedvaultClient final : public ISeedvaultClient
{
public:
    static constexpr uint32_t kDefaultMaxTransfers = 4;

    cSeedvaultClient();
    ~cSeedvaultClient() override;
    cSeedvaultClient(const cSeedvaultClient&) = delete;
    cSeedvaultClient& operator=(const cSeedvaultClient&) = delete;

    // Starts the HTTP client. False when it could not be started.
    bool Init();
    // Cancels the running transfers, releases every job without callback.
    void Shutdown();

    // ISeedvaultClient
    bool SetProductName(const char* name) override;
    void SetMode(uint32_t mode) override;
    bool SubmitJob(ISeedvaultJob* job) override { return QueueJob(job); }
    bool SubmitSignInJob(ISeedvaultJob* job) override { return QueueSignInJob(job); }
    void SetPatching(bool patching) override { mPatching = patching; }
    void SetAccount(const std::string& name, const std::string& password) override;

    // False when disabled or the job is null; else queues it (own reference) and pumps.
    bool QueueJob(ISeedvaultJob* job);
    // Cancels the waiting jobs that allow it, then queues the sign-in job.
    bool QueueSignInJob(ISeedvaultJob* job);
    // Main thread, once per tick: completes the finished transfers, then pumps.
    void Update() override;
    // Starts waiting jobs while fewer than the limit run.
    void Pump();

    // The connection mode word (0 until a mode is set).
    uint32_t GetMode() const { return mMode; }
    static bool IsConnectedMode(uint32_t mode)
    {
        return mode == kSeedvaultModeConnected || mode == kSeedvaultModeConnectedOther;
    }

    void SetMaxTransfers(uint32_t count) { mMaxTransfers = count == 0 ? 1 : count; }
    // The language of the Accept-Language header ("%ls, en;q=0.5").
    void SetLanguage(const std::u16string& language) { mLanguage = language; }
    bool IsEnabled() const { return mEnabled; }
    size_t WaitingCount() const { return mWaiting.size(); }
    size_t RunningCount() const { return mRunning.size(); }
    HTTPClient* GetHTTPClient() const { return mHttp; }

private:
    struct Finished
    {
        uint32_t mId;
        int32_t mResult;
        HTTPRequest* mRequest;   // counted
        HTTPResponse* mResponse; // counted
    };

    static void Listener(void* context, HTTPClient* client, uint32_t event, HTTPJob* job, HTTPProgress* progress);
    void Complete(ISeedvaultJob* job, int32_t result, HTTPRequest* request, HTTPResponse* response);

    HTTPClient* mHttp = nullptr;
    bool mInitialized = false;
    bool mEnabled = true; // until a mode says otherwise: the start-up calls run before sign-in
    uint32_t mMode = 0;
    bool mPatching = false;
    uint32_t mMaxTransfers = kDefaultMaxTransfers;
    std::string mProductName;
    std::string mAccountName;
    std::string mAccountPassword;
    std::u16string mLanguage = u"en";
    std::deque<ISeedvaultJob*> mWaiting;         // counted
    std::map<uint32_t, ISeedvaultJob*> mRunning; // transfer id -> job (counted)
    std::mutex mFinishedGuard;
    std::vector<Finished> mFinished;
};
