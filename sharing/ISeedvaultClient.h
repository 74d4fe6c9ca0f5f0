#pragma once
// The content-sharing client's job queue as its users reach it. A job is counted; the client
// takes its own reference when it queues one. The client's pump asks the job at the front for
// its HTTP request (BuildRequest), submits it with the job's time-out, and once the transfer has
// ended posts kMsgSeedvaultJobResult; on the main thread, at the next dispatch of the message
// server, it hands the transfer's worker record to the job (OnComplete) and then sends a message
// whose id is the job's type (cSeedvaultJobDone slots).

#include "AxlNetwork/AxlInternet/HTTPJob.h"

#include <cstdint>
#include <string>

class HTTPRequest;
class HTTPResponse;
class ISeedvaultCatalog;
class ILocalAssetCatalog;
class ISeedvaultJob;

// Connection modes (SetMode).
inline constexpr uint32_t kSeedvaultModeConnected = 0x04C4D2C3u;
inline constexpr uint32_t kSeedvaultModeOffline = 0x04C4D2CDu;
inline constexpr uint32_t kSeedvaultModeConnectedOther = 0x04C4D2DFu; // enabled, test mode on
// Sent (no data) when the client changes from a disabled mode to an enabled one.
inline constexpr uint32_t kMsgSeedvaultConnected = 0x03743E04u;
// The completion status of a waiting job cancelled by an exclusive job, the shutdown or
// CancelJobsOfType; it has no worker record.
inline constexpr int32_t kSeedvaultResultCancelled = 8;

// The message sent (with the job's type as its id) when a job has completed: a basic message
// whose slot 0 is the job type, slot 1 the success (1 or 0) and slot 2 a pointer to a u32
// holding the success, valid while the message is delivered.
inline constexpr uint32_t kSeedvaultJobDoneSlotType = 0;
inline constexpr uint32_t kSeedvaultJobDoneSlotSuccess = 1;
inline constexpr uint32_t kSeedvaultJobDoneSlotSuccessPointer = 2;

// Where a completing job puts its follow-up jobs (each is given a reference of the queue's).
class ISeedvaultJobQueue
{
public:
    virtual ~ISeedvaultJobQueue() = default;
    // Runs next, before every waiting job.
    virtual void PushJobFront(ISeedvaultJob* job) = 0;
    virtual void PushJobBack(ISeedvaultJob* job) = 0;
};

// A job of the content-sharing client's queue.
class ISeedvaultJob
{
public:
    virtual ~ISeedvaultJob() = default;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // The job type id, also the id of the message sent when the job ends.
    virtual uint32_t GetType() { return 0; }
    // The ready HTTP request (one reference for the caller); false ends the job without a
    // request and without completion. By default the job's CreateRequest.
    virtual bool BuildRequest(HTTPRequest** out) { return CreateRequest(out); }
    // On the main thread once the request ended: status is the HTTP client's result (0 success,
    // 6 time-out, 8 cancelled, 9 HTTP failure, 10 HTTP 401, others transport failures); worker is
    // the request's record (its mRequest and mResponse: status code, headers, body sink), null
    // when the job was cancelled while it waited. Returns the success. By default the
    // transfer form below with the record's request and response.
    virtual bool OnComplete(int32_t status, const HTTPJob* worker, ISeedvaultJobQueue& queue)
    {
        (void)queue;
        return OnComplete(status, worker != nullptr ? worker->mRequest : nullptr,
                          worker != nullptr ? worker->mResponse : nullptr);
    }
    // Seconds without transfer progress after which the request ends with status 6; 0 sets no
    // such limit (the client's socket time-out still applies).
    virtual int32_t GetTimeout() { return 0; }
    // Whether an exclusive job, the shutdown or a cancel of all may drop the job while it waits.
    virtual bool IsCancellable() { return true; }

    // The simpler forms of the two slots above, for jobs that need neither the worker record
    // nor the queue (the web API's calls and the patcher's downloads): the request, and the
    // completion with the transfer's request and response (either may be null).
    virtual bool CreateRequest(HTTPRequest** out)
    {
        (void)out;
        return false;
    }
    virtual bool OnComplete(int32_t resultCode, HTTPRequest* request, HTTPResponse* response)
    {
        (void)resultCode;
        (void)request;
        (void)response;
        return false;
    }
};

// The content-sharing client, as the App service table publishes it.
class ISeedvaultClient
{
public:
    virtual ~ISeedvaultClient() = default;
    // The user agent's product ("Quillmoor"); false for null.
    virtual bool SetProductName(const char* name) = 0;
    // kSeedvaultModeConnected enables the client; other modes disable it.
    virtual void SetMode(uint32_t mode) = 0;
    // false when the client is disabled or the job null; else the job is queued (with a
    // reference of its own).
    virtual bool SubmitJob(ISeedvaultJob* job) = 0;
    // Makes job the exclusive job (the sign-in): first every waiting job that is cancellable
    // completes at once with kSeedvaultResultCancelled and leaves the queue. Works while the
    // client is disabled. A client without that step queues it as any job.
    virtual bool SubmitSignInJob(ISeedvaultJob* job) { return SubmitJob(job); }
    // Download-progress messages on (while the patcher downloads) or off.
    virtual void SetPatching(bool patching) = 0;
    // The signed-in account, set by the sign-in screen once per successful login. The texts
    // are copied.
    virtual void SetAccount(const std::string& name, const std::string& password) = 0;
    // Delivers the results that arrived (the App's frame does this through the message server).
    virtual void Update() {}
    // The local catalog of shared creatures; null while the client keeps none.
    virtual ISeedvaultCatalog* GetCatalog() { return nullptr; }
    // The local catalog of stored assets; null while the client keeps none (before its
    // initialisation and after its shutdown).
    virtual ILocalAssetCatalog* GetLocalCatalog() { return nullptr; }
};
