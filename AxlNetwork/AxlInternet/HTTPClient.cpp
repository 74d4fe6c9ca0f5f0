/*
 * Holds the caller's side of the HTTP client: lifetime, settings, the job queue, cancelling and
 * shutdown. Submit appends a job under mLock and makes sure a worker runs; the worker takes jobs
 * from the front and reports through CallListener. The queue, the listener, the filters, the trace
 * streams and mWorker are shared with that thread and guarded by mLock. Init must come before
 * Submit. Shutdown detaches the listener, cancels the work, waits for the thread and only then
 * lets go of streams and filters.
 */
#include "AxlNetwork/AxlInternet/HTTPClient.h"

#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/IHTTPFilter.h"
#include "AxlNetwork/AxlInternet/WorkerThreadInfo.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/thread/WaitBudget.h"

#include <algorithm>

namespace {

// Takes the references a job owns. Later copies of the job between queue and worker take none, so
// exactly one DropJob must follow.
void HoldJob(HTTPJob& job)
{
    if (job.mRequest)
        job.mRequest->AddRef();
    if (job.mResponse)
        job.mResponse->AddRef();
}

} // namespace

// Clears the pointers as well, so a second call on the same job does nothing.
void DropJob(HTTPJob& job)
{
    if (job.mRequest)
        job.mRequest->Release();
    if (job.mResponse)
        job.mResponse->Release();
    job.mRequest = nullptr;
    job.mResponse = nullptr;
}

HTTPClient::HTTPClient() = default;

HTTPClient::~HTTPClient()
{
    // The last reference may go on the worker's own thread, which cannot join itself.
    if (mWorkerThread.joinable())
    {
        if (mWorkerThread.get_id() == std::this_thread::get_id())
            mWorkerThread.detach();
        else
            mWorkerThread.join();
    }
    for (Zo::IO::IStream* stream : {mTraceBoth, mTraceRead, mTraceWrite})
        if (stream)
            stream->Release();
    // Jobs still queued at this point are dropped without a listener call.
    for (HTTPJob& job : mQueue)
        DropJob(job);
    for (IHTTPFilter* filter : mFilters)
        filter->Release();
}

int32_t HTTPClient::AddRef()
{
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t HTTPClient::Release()
{
    const int32_t count = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count <= 0)
    {
        delete this;
        return 0;
    }
    return count;
}

bool HTTPClient::SetBufferSize(int32_t n)
{
    if (mInitialized || n < 11)
        return false;
    mBufferSize = n;
    return true;
}

bool HTTPClient::Init()
{
    mInitialized = true;
    return true;
}

void HTTPClient::SetListener(HTTPListenerFn fn, void* context)
{
    Zo::Thread::AutoMutex guard(mLock);
    // The same function with another context only swaps the context and raises no event. Otherwise
    // the old listener gets its detach event with its old context before the new one is attached,
    // both with mLock held.
    if (fn == mListener)
    {
        mListenerContext = context;
        return;
    }
    if (mListener)
        mListener(mListenerContext, this, kHTTPEventListenerDetached, nullptr, nullptr);
    mListener = fn;
    mListenerContext = context;
    if (mListener)
        mListener(mListenerContext, this, kHTTPEventListenerAttached, nullptr, nullptr);
}

bool HTTPClient::AddFilter(IHTTPFilter* filter)
{
    Zo::Thread::AutoMutex guard(mLock);
    if (!filter || std::find(mFilters.begin(), mFilters.end(), filter) != mFilters.end())
        return false;
    filter->AddRef();
    mFilters.push_back(filter);
    return true;
}

void HTTPClient::SetTraceStreams(Zo::IO::IStream* both, Zo::IO::IStream* read, Zo::IO::IStream* write)
{
    Zo::Thread::AutoMutex guard(mLock);
    Zo::IO::IStream** slots[] = {&mTraceBoth, &mTraceRead, &mTraceWrite};
    Zo::IO::IStream* values[] = {both, read, write};
    for (int i = 0; i < 3; ++i)
    {
        // The new reference is taken before the old one is released, so setting the same stream
        // again can't destroy it in between.
        if (values[i])
            values[i]->AddRef();
        if (*slots[i])
            (*slots[i])->Release();
        *slots[i] = values[i];
    }
}

void HTTPClient::CallListener(uint32_t event, HTTPJob* job, HTTPProgress* progress)
{
    // The listener is copied under the lock and called after unlocking, so it may call back into
    // the client, for example to submit the next job.
    mLock.Lock();
    const HTTPListenerFn fn = mListener;
    void* context = mListenerContext;
    mLock.Unlock();
    if (fn)
        fn(context, this, event, job, progress);
}

uint32_t HTTPClient::Submit(HTTPRequest* request, void* context, bool closeBodyWhenDone, int32_t timeoutSeconds)
{
    if (!mInitialized || !request || request->GetMethodText().empty() || request->GetURLText().empty())
        return 0;
    HTTPJob job;
    job.mRequest = request;
    job.mResponse = new HTTPResponse();
    job.mContext = context;
    job.mCloseBody = closeBodyWhenDone ? 1 : 0;
    job.mTimeout = timeoutSeconds;
    HoldJob(job);
    // One lock spans the id, the queue entry and StartWorker, so a worker about to exit either
    // sees the new job or has already cleared mWorker. The first id is 1, as 0 means failure.
    Zo::Thread::AutoMutex guard(mLock);
    job.mId = ++mLastId;
    mQueue.push_back(job);
    StartWorker();
    return job.mId;
}

// The caller holds mLock. Each job keeps its references until its listener call has returned.
void HTTPClient::CancelQueuedLocked()
{
    for (HTTPJob& job : mQueue)
    {
        job.mResult = kHTTPResultCancelled;
        if (mListener)
            mListener(mListenerContext, this, kHTTPEventRequestDone, &job, nullptr);
        DropJob(job);
    }
    mQueue.clear();
}

bool HTTPClient::Cancel(uint32_t id)
{
    Zo::Thread::AutoMutex guard(mLock);
    for (auto it = mQueue.begin(); it != mQueue.end(); ++it)
    {
        if (it->mId != id)
            continue;
        HTTPJob job = *it;
        mQueue.erase(it);
        job.mResult = kHTTPResultCancelled;
        if (mListener)
            mListener(mListenerContext, this, kHTTPEventRequestDone, &job, nullptr);
        DropJob(job);
        return true;
    }
    // A running job is only flagged. The worker ends it with kHTTPResultCancelled and sends the
    // done event itself, so true here doesn't mean that it has stopped.
    if (mWorker && mWorker->mJob && mWorker->mJob->mId == id)
    {
        mWorker->mCancel = true;
        return true;
    }
    return false;
}

bool HTTPClient::CancelAll(bool wait, uint32_t timeoutMs)
{
    {
        // The lock ends with this block, since the worker needs it to leave its loop while
        // JoinWorker waits.
        Zo::Thread::AutoMutex guard(mLock);
        CancelQueuedLocked();
        if (mWorker)
            mWorker->mCancel = true;
    }
    return !wait || JoinWorker(timeoutMs);
}

bool HTTPClient::WaitForWorker(uint32_t timeoutMs) { return JoinWorker(timeoutMs); }

bool HTTPClient::JoinWorker(uint32_t timeoutMs)
{
    const Zo::Thread::cWaitBudget budget(timeoutMs == 0 ? Zo::Thread::kThreadTimeInfinite
                                                        : Zo::Thread::GetThreadTime(timeoutMs));
    std::thread ended;
    for (;;)
    {
        {
            Zo::Thread::AutoMutex guard(mLock);
            if (!mWorker || !mWorker->mRunning)
            {
                // Moving the thread out under the lock leaves it to one caller to join, and the
                // join itself runs without the lock.
                ended = std::move(mWorkerThread);
                break;
            }
            if (mWorker->mThreadId == std::this_thread::get_id())
                return false; // the worker cannot wait for itself
        }
        if (budget.IsExpired())
            return false;
        // Waits by polling: it sleeps one slice, then looks at mWorker again under the lock.
        std::this_thread::sleep_until(budget.NextSliceEnd());
    }
    if (ended.joinable())
    {
        if (ended.get_id() == std::this_thread::get_id())
            ended.detach();
        else
            ended.join();
    }
    return true;
}

void HTTPClient::Shutdown()
{
    bool waitForWorker = true;
    bool wasInitialized = false;
    {
        Zo::Thread::AutoMutex guard(mLock);
        wasInitialized = mInitialized;
        if (mInitialized)
        {
            if (mListener)
                mListener(mListenerContext, this, kHTTPEventListenerDetached, nullptr, nullptr);
            // Cleared before CancelQueuedLocked runs, so jobs cancelled by a shutdown end without
            // a done event; the detach event is the last one the listener gets.
            mListener = nullptr;
            mListenerContext = nullptr;
            if (mWorker && mWorker->mRunning)
            {
                // The worker notices the cancel within a second and closes its own socket;
                // the socket is never closed from here, where its number could already
                // belong to another descriptor.
                CancelQueuedLocked();
                mWorker->mCancel = true;
                // A Shutdown called on the worker's own thread, as from a listener, must not wait
                // for that thread to end.
                waitForWorker = mWorker->mThreadId != std::this_thread::get_id();
            }
            mInitialized = false;
        }
    }
    if (waitForWorker)
        JoinWorker(0);
    Zo::Thread::AutoMutex guard(mLock);
    if (wasInitialized)
    {
        // Done after the wait, when a worker on another thread no longer writes to them.
        // mTraceBoth isn't touched here and keeps its reference until the destructor.
        for (Zo::IO::IStream** slot : {&mTraceRead, &mTraceWrite})
        {
            if (!*slot)
                continue;
            if ((*slot)->GetAccessFlags() != 0)
            {
                (*slot)->Flush();
                (*slot)->Close();
            }
            (*slot)->Release();
            *slot = nullptr;
        }
    }
    for (IHTTPFilter* filter : mFilters)
        filter->Release();
    mFilters.clear();
}
