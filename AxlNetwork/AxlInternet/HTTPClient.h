#pragma once
// The framework's asynchronous HTTP/1.1 client. Submit queues a request and returns its id
// at once; one worker thread per client takes the queued requests in order, keeps one plain
// or TLS connection and reuses it for the next queued request to the same host, port and
// kind, follows up to five redirects (http and https only, never from https to http;
// SetFollowRedirects(false) leaves them to the caller), reports progress and ends every job with a kHTTPEventRequestDone call of the listener.
// TLS sockets come from the process's ISSLSocketSource, plain ones from the network service
// (or a fresh StreamSocket when there is none).

#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "AxlNetwork/AxlInternet/HostAddressCache.h"

#include "Core/AxlKernel/thread/Mutex.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <thread>
#include <vector>

namespace Zo::IO {
class IStream;
}
class IHTTPFilter;
class HTTPWire;
struct WorkerThreadInfo;

class HTTPClient
{
public:
    static constexpr uint32_t kInterfaceId = 0xae9cb0f9u;

    HTTPClient();
    HTTPClient(const HTTPClient&) = delete;
    HTTPClient& operator=(const HTTPClient&) = delete;

    int32_t AddRef();
    int32_t Release();
    void* QueryInterface(uint32_t id) { return id == kInterfaceId ? this : nullptr; }
    bool Init();
    void Shutdown();

    // Only before Init and for n >= 11.
    bool SetBufferSize(int32_t n);
    void SetTimeout(int32_t seconds) { mTimeout = seconds; }
    int32_t GetTimeout() const { return mTimeout; }
    // Off: a 3xx answer ends its job (kHTTPResultHTTPError) with its head and body read.
    void SetFollowRedirects(bool follow) { mFollowRedirects = follow; }
    bool GetFollowRedirects() const { return mFollowRedirects; }
    void SetUserAgent(const char* text) { mUserAgent = text ? text : ""; }
    const std::string& GetUserAgent() const { return mUserAgent; }
    void SetListener(HTTPListenerFn fn, void* context);
    bool AddFilter(IHTTPFilter* filter);
    void SetTraceLevel(int32_t level) { mTraceLevel = level; }
    // Each takes a reference (may be null). Values of secret headers are written as
    // "<redacted>".
    void SetTraceStreams(Zo::IO::IStream* both, Zo::IO::IStream* read, Zo::IO::IStream* write);
    void SetTraceBodyLimit(uint64_t bytes) { mTraceBodyLimit = bytes; }
    void SetProgressMinimum(uint64_t size, uint64_t step)
    {
        mProgressMinSize = size;
        mProgressMinStep = step;
    }
    HostAddressCache& GetAddressCache() { return mAddressCache; }
    uint64_t GetBytesSent() const { return mBytesSent.load(); }
    uint64_t GetBytesReceived() const { return mBytesReceived.load(); }
    // Connections opened over the client's life (a reused one counts once).
    uint32_t GetConnectCount() const { return mConnectCount.load(); }

    // The new job's id, or 0 when not initialized or the request has no method or URL.
    uint32_t Submit(HTTPRequest* request, void* context, bool closeBodyWhenDone, int32_t timeoutSeconds);
    bool Cancel(uint32_t id);
    bool CancelAll(bool wait, uint32_t timeoutMs);
    // True when no worker runs or it ended within timeoutMs (0: no limit).
    bool WaitForWorker(uint32_t timeoutMs);

private:
    friend struct WorkerThreadInfo;
    ~HTTPClient();

    void StartWorker();
    // Waits until the worker has left its loop (timeoutMs 0: no limit), then joins its thread,
    // so nothing of it (its thread-local state among it) outlives the call. False on time-out.
    bool JoinWorker(uint32_t timeoutMs);
    static uint32_t WorkerMain(void* context);
    void WorkerLoop(WorkerThreadInfo& worker);
    bool Connect(WorkerThreadInfo& worker, HTTPJob& job, bool& reused);
    void CloseGraceful(WorkerThreadInfo& worker);
    void EvaluateStatus(HTTPJob& job, bool& redirected);
    bool FollowRedirect(HTTPJob& job);
    bool Requeue(HTTPJob& job);
    void CallListener(uint32_t event, HTTPJob* job, HTTPProgress* progress);
    static void OnProgress(void* context, HTTPJob& job, uint64_t done, uint64_t total);
    static void TraceMarker(HTTPWire& wire, const std::string& text);
    void CancelQueuedLocked();

    std::atomic<int32_t> mRefCount{0};
    bool mInitialized = false;
    std::string mUserAgent = "Zo/2.0 (compatible)";
    HTTPListenerFn mListener = nullptr;
    void* mListenerContext = nullptr;
    uint32_t mLastId = 0;
    int32_t mTraceLevel = 0;
    Zo::IO::IStream* mTraceBoth = nullptr;
    Zo::IO::IStream* mTraceRead = nullptr;
    Zo::IO::IStream* mTraceWrite = nullptr;
    uint64_t mTraceBodyLimit = ~0ull;
    Zo::Thread::Mutex mLock;
    WorkerThreadInfo* mWorker = nullptr;
    std::thread mWorkerThread; // the last worker's thread until it is joined
    std::list<HTTPJob> mQueue;
    HostAddressCache mAddressCache;
    int32_t mTimeout = 15;
    std::atomic<bool> mFollowRedirects{true};
    std::atomic<uint64_t> mBytesSent{0};
    std::atomic<uint64_t> mBytesReceived{0};
    std::atomic<uint32_t> mConnectCount{0};
    int32_t mBufferSize = 1024;
    uint64_t mProgressMinSize = 2048;
    uint64_t mProgressMinStep = 5;
    uint64_t mLastPercent = 0;
    std::vector<IHTTPFilter*> mFilters;
};
