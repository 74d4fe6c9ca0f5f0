#pragma once
// HTTPServerJob: one connection of the embedded HTTP server, served on its own thread by
// the server's job handler (the request handling of the network library stands behind that
// handler). A job is stopped cooperatively: its active flag is cleared and, if need be, its
// socket is shut down; its thread is never killed.

#include "Core/AxlKernel/thread/Mutex.h"
#include "Core/AxlKernel/thread/Thread.h"

#include <atomic>
#include <cstdint>

namespace Zo::IO {
class IStream;
}

class HTTPServer;

// One header line of a request or response (zero-terminated text).
struct HTTPHeaderRecord
{
    char mText[148];
};

class HTTPServerJob
{
public:
    // The work done for a connection; it should return soon after IsActive turns false or
    // its socket reports the end.
    using Handler = void (*)(HTTPServerJob& job, void* userData);

    static constexpr uint32_t kStopWaitMs = 2000;
    static constexpr uint32_t kDrainLimitMs = 10000;

    // Takes ownership of the connected socket (a file descriptor).
    HTTPServerJob(HTTPServer* server, int socket);
    virtual ~HTTPServerJob();
    HTTPServerJob(const HTTPServerJob&) = delete;
    HTTPServerJob& operator=(const HTTPServerJob&) = delete;

    int32_t AddRef();
    int32_t Release();

    // Starts the job's thread running handler (then drain-and-close and ReleaseObjects).
    bool Start(Handler handler, void* userData);
    // Ends the job's thread cooperatively: clears the active flag and waits up to 2 s; then
    // shuts the socket down and waits 2 s more. True when the thread has ended (or there
    // was none, or the caller is the job's own thread, which is left alone).
    bool Stop();
    // Leaves the server (RemoveJob) and drops the server, socket and stream.
    void ReleaseObjects();
    bool IsOptionSet(uint32_t bit) const;
    // Sends every header line whole; false at the first send error.
    bool SendHeaders(const HTTPHeaderRecord* headers, uint32_t count);
    // Shuts the sending side, discards what the peer still sends (up to 10 s), closes.
    void DrainAndClose();

    bool IsActive() const { return mActive.load(std::memory_order_acquire); }
    // True while the socket is open.
    bool IsConnectionActive() const { return mSocket.load(std::memory_order_acquire) >= 0; }
    // Shuts the connection down in both directions (blocked reads and writes return).
    void CloseConnection();
    int GetSocket() const { return mSocket.load(std::memory_order_acquire); }
    HTTPServer* GetServer() const { return mServer; }
    void SetStream(Zo::IO::IStream* stream);
    bool HasThreadEnded() const;

private:
    static uint32_t ThreadMain(void* context);

    std::atomic<int32_t> mRefCount{0};
    Zo::Thread::Mutex mLock;
    Zo::Thread::Thread mThread;
    std::atomic<bool> mThreadStarted{false};
    std::atomic<bool> mActive{false};
    std::atomic<int> mSocket{-1};
    HTTPServer* mServer = nullptr; // a reference is held
    Zo::IO::IStream* mStream = nullptr;
    Handler mHandler = nullptr;
    void* mHandlerData = nullptr;
};
