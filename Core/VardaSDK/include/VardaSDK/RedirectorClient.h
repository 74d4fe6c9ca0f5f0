#pragma once
// RedirectorClient: asks the redirector which server instance serves a service. Requests
// queue in order; one short-lived secure connection serves the request that opened it and
// those that queued while it was being made, and is dropped after the last reply. Each
// request's callback is called exactly once, from the hub's idle.

#include "Core/VardaSDK/include/VardaSDK/Functor.h"
#include "Core/VardaSDK/include/VardaSDK/Job.h"

#include <deque>
#include <map>
#include <memory>

namespace Varda {

class VardaConnection;
class VardaHub;

namespace Redirector {
class ServerInstanceInfo;
class ServerInstanceError;
} // namespace Redirector

class RedirectorClient
{
public:
    static constexpr uint16_t kDefaultPort = 42127;

    // error, service name, the answer (none on failure), the error record (with an error reply).
    using Callback =
        Functor<uint32_t, const char*, const Redirector::ServerInstanceInfo*, const Redirector::ServerInstanceError*>;

    explicit RedirectorClient(VardaHub& hub);
    ~RedirectorClient();
    RedirectorClient(const RedirectorClient&) = delete;
    RedirectorClient& operator=(const RedirectorClient&) = delete;

    // Queues a request; returns the id that names it (later its RPC job).
    JobId getServerInstance(const char* serviceName, Callback callback);

    VardaConnection& getConnection() const { return *mConnection; }
    size_t getPendingCount() const { return mPending.size(); }

    // The redirector host of an environment (0 to 3), or null.
    static const char* getEnvironmentHost(uint32_t environment);

private:
    struct Request
    {
        char serviceName[128] = "";
        Callback callback;
        JobId jobId = 0;
        uint32_t key = 0;
    };

    void dispatch(uint32_t key);
    void connect();
    void send();
    void onConnected(uint32_t error);
    void onDisconnected(uint32_t error);
    void onConnectTimeout(uint32_t key);
    void onReply(uint32_t error, JobId id, const Redirector::ServerInstanceInfo* info,
                 const Redirector::ServerInstanceError* errorData);
    void wrapUp();
    // Ends the request with the error: its one callback, then it is freed.
    void finish(std::unique_ptr<Request> request, uint32_t error, const Redirector::ServerInstanceInfo* info,
                const Redirector::ServerInstanceError* errorData);
    void cancelTimeout();

    VardaHub& mHub;
    std::unique_ptr<VardaConnection> mConnection;
    std::deque<std::unique_ptr<Request>> mPending;
    // Requests waiting for their dispatch job, by key.
    std::map<uint32_t, std::unique_ptr<Request>> mScheduled;
    uint32_t mNextKey = 1;
    JobId mTimeoutJob = 0;
};

} // namespace Varda
