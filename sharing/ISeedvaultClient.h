#pragma once
// The content-sharing client's job queue as its users reach it. A job is counted; the client
// takes its own reference when it queues one. Jobs start in arrival order while fewer
// transfers run than the client's limit: the client asks the job for its HTTP request, starts
// the transfer, and on the main thread hands the finished transfer back (OnComplete), then
// sends a message whose id is the job's type.

#include <cstdint>
#include <string>

class HTTPRequest;
class HTTPResponse;
class ISeedvaultCatalog;
class ILocalAssetCatalog;

// Connection modes (SetMode).
inline constexpr uint32_t kSeedvaultModeConnected = 0x04C4D2C3u;
inline constexpr uint32_t kSeedvaultModeOffline = 0x04C4D2CDu;
inline constexpr uint32_t kSeedvaultModeConnectedOther = 0x04C4D2DFu;
// Sent (no data) when the client changes from a mode that is not connected to a connected one.
inline constexpr uint32_t kMsgSeedvaultConnected = 0x03743E04u;
// The result code a waiting job completes with when a sign-in cancels it.
inline constexpr int32_t kSeedvaultResultCancelled = 8;

// A job of the content-sharing client's queue.
class ISeedvaultJob
{
public:
    virtual ~ISeedvaultJob() = default;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // The job type id, also the id of the message sent when the job ends.
    virtual uint32_t GetType() { return 0; }
    // The HTTP request to run (one reference for the caller); false drops the job silently.
    virtual bool CreateRequest(HTTPRequest** out)
    {
        (void)out;
        return false;
    }
    // On the main thread once the transfer ended (request and response may be null, e.g. when
    // a sign-in cancelled the job with kSeedvaultResultCancelled). The success flag of the
    // completion message.
    virtual bool OnComplete(int32_t resultCode, HTTPRequest* request, HTTPResponse* response)
    {
        (void)resultCode;
        (void)request;
        (void)response;
        return false;
    }
    // Passed to the HTTP client when the transfer starts.
    virtual int32_t GetStartOption() { return 0; }
    // True when a sign-in may cancel the job while it waits.
    virtual bool IsDroppedOnSignIn() { return true; }
};

// The content-sharing client, as the App service table publishes it.
class ISeedvaultClient
{
public:
    virtual ~ISeedvaultClient() = default;
    virtual bool SetProductName(const char* name) = 0;
    // kSeedvaultModeConnected enables the client; other modes disable it.
    virtual void SetMode(uint32_t mode) = 0;
    // false when the client is disabled or the job null; else the job is queued (with a
    // reference of its own).
    virtual bool SubmitJob(ISeedvaultJob* job) = 0;
    // Queues a sign-in: first every waiting job that allows it completes at once with
    // kSeedvaultResultCancelled and leaves the queue. A client without that step queues it
    // as any job.
    virtual bool SubmitSignInJob(ISeedvaultJob* job) { return SubmitJob(job); }
    virtual void SetPatching(bool patching) = 0;
    // The signed-in account, set by the sign-in screen once per successful login. The texts
    // are copied.
    virtual void SetAccount(const std::string& name, const std::string& password) = 0;
    // Main thread, once per tick: hands finished transfers to their jobs.
    virtual void Update() {}
    // The local catalog of shared creatures; null while the client keeps none.
    virtual ISeedvaultCatalog* GetCatalog() { return nullptr; }
    // The local catalog of stored assets; null while the client keeps none (before its
    // initialisation and after its shutdown).
    virtual ILocalAssetCatalog* GetLocalCatalog() { return nullptr; }
};
