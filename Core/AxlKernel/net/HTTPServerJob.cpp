#include "Core/AxlKernel/net/HTTPServerJob.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/net/HTTPServer.h"
#include "Core/AxlKernel/thread/ThreadTime.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

HTTPServerJob::HTTPServerJob(HTTPServer* server, int socket) : mSocket(socket), mServer(server)
{
    if (mServer)
        mServer->AddRef();
}

HTTPServerJob::~HTTPServerJob()
{
    const int socket = mSocket.exchange(-1);
    if (socket >= 0)
        close(socket);
    if (mStream)
        mStream->Release();
    if (mServer)
        mServer->Release();
}

int32_t HTTPServerJob::AddRef()
{
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t HTTPServerJob::Release()
{
    // The count left is taken from the decrement itself: once it is made, another holder may
    // delete the object at any moment.
    const int32_t left = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
    {
        mRefCount.store(1, std::memory_order_relaxed);
        delete this;
        return 0;
    }
    return left;
}

bool HTTPServerJob::Start(Handler handler, void* userData)
{
    Zo::Thread::AutoMutex lock(mLock);
    if (mThreadStarted.load())
        return false;
    mHandler = handler;
    mHandlerData = userData;
    mActive.store(true, std::memory_order_release);
    AddRef(); // the thread's reference
    Zo::Thread::ThreadParameters parameters;
    parameters.mName = "HTTPServerJob";
    if (!mThread.Begin(&ThreadMain, this, &parameters))
    {
        mActive.store(false, std::memory_order_release);
        mRefCount.fetch_sub(1, std::memory_order_acq_rel);
        return false;
    }
    mThreadStarted.store(true, std::memory_order_release);
    return true;
}

uint32_t HTTPServerJob::ThreadMain(void* context)
{
    auto* job = static_cast<HTTPServerJob*>(context);
    if (job->mHandler)
        job->mHandler(*job, job->mHandlerData);
    job->mActive.store(false, std::memory_order_release);
    if (job->IsConnectionActive())
        job->DrainAndClose();
    job->ReleaseObjects();
    job->Release();
    return 0;
}

bool HTTPServerJob::HasThreadEnded() const
{
    return !mThreadStarted.load(std::memory_order_acquire) ||
           mThread.GetStatus() == Zo::Thread::kThreadStatusEnded ||
           mThread.GetStatus() == Zo::Thread::kThreadStatusNone;
}

bool HTTPServerJob::Stop()
{
    mLock.Lock();
    if (!mThreadStarted.load(std::memory_order_acquire) || mThread.GetId() == Zo::Thread::GetCurrentThreadHandle())
    {
        mLock.Unlock();
        return true;
    }
    mActive.store(false, std::memory_order_release);
    mLock.Unlock();

    bool ended = mThread.WaitForEnd(Zo::Thread::GetThreadTime(kStopWaitMs)) == Zo::Thread::kThreadStatusEnded;
    if (!ended)
    {
        // Wake reads and writes blocked on the connection; the thread ends by itself.
        CloseConnection();
        ended = mThread.WaitForEnd(Zo::Thread::GetThreadTime(kStopWaitMs)) == Zo::Thread::kThreadStatusEnded;
    }
    // A thread that still runs is left to finish: it holds its own reference to the job.
    mLock.Lock();
    mLock.Unlock();
    return ended;
}

void HTTPServerJob::ReleaseObjects()
{
    mLock.Lock();
    HTTPServer* server = mServer;
    if (server)
    {
        server->AddRef();
        mLock.Unlock();
        server->RemoveJob(this);
        server->Release();
        mLock.Lock();
    }
    HTTPServer* oldServer = mServer;
    mServer = nullptr;
    Zo::IO::IStream* oldStream = mStream;
    mStream = nullptr;
    const int socket = mSocket.exchange(-1);
    if (socket >= 0)
        close(socket); // under the lock: CloseConnection never shuts a reused descriptor
    mLock.Unlock();
    if (oldStream)
        oldStream->Release();
    if (oldServer)
        oldServer->Release();
}

bool HTTPServerJob::IsOptionSet(uint32_t bit) const
{
    HTTPServer* server = mServer;
    return bit < 32 && server && (server->GetOptions() >> bit & 1u) != 0;
}

bool HTTPServerJob::SendHeaders(const HTTPHeaderRecord* headers, uint32_t count)
{
    const int socket = GetSocket();
    if (socket < 0 || (!headers && count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const char* text = headers[i].mText;
        const size_t length = strnlen(text, sizeof headers[i].mText);
        size_t sent = 0;
        while (sent < length)
        {
            const ssize_t result = send(socket, text + sent, length - sent, MSG_NOSIGNAL);
            if (result > 0)
                sent += size_t(result);
            else if (result < 0 && errno != EINTR && errno != EAGAIN)
                return false;
        }
    }
    return true;
}

void HTTPServerJob::DrainAndClose()
{
    const int socket = mSocket.exchange(-1);
    if (socket < 0)
        return;
    shutdown(socket, SHUT_WR);
    const int flags = fcntl(socket, F_GETFL, 0);
    fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    const uint32_t start = Zo::Time::GetTickCount();
    char buffer[512];
    while (Zo::Time::GetTickCount() - start < kDrainLimitMs && recv(socket, buffer, sizeof buffer, 0) > 0)
    {
    }
    Zo::Thread::AutoMutex lock(mLock);
    close(socket);
}

void HTTPServerJob::CloseConnection()
{
    Zo::Thread::AutoMutex lock(mLock);
    const int socket = GetSocket();
    if (socket >= 0)
        shutdown(socket, SHUT_RDWR);
}

void HTTPServerJob::SetStream(Zo::IO::IStream* stream)
{
    Zo::Thread::AutoMutex lock(mLock);
    if (stream == mStream)
        return;
    if (stream)
        stream->AddRef();
    Zo::IO::IStream* old = mStream;
    mStream = stream;
    if (old)
        old->Release();
}
