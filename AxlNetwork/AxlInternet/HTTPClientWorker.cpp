// The worker side of the HTTP client: the thread that runs queued jobs in order, its one
// connection, status evaluation, redirects, the retry on a stale kept-alive connection and
// progress reports.

#include "AxlNetwork/AxlInternet/HTTPClient.h"

#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "AxlNetwork/AxlInternet/IHTTPFilter.h"
#include "AxlNetwork/AxlInternet/IHTTPResponseHeadHook.h"
#include "AxlNetwork/AxlInternet/IPv4.h"
#include "AxlNetwork/AxlInternet/ISSLSocketSource.h"
#include "AxlNetwork/AxlInternet/NetworkService.h"
#include "AxlNetwork/AxlInternet/StreamSocket.h"
#include "AxlNetwork/AxlInternet/URIParser.h"
#include "AxlNetwork/AxlInternet/WorkerThreadInfo.h"

#include "Core/AxlKernel/io/IStream.h"

#include <ctime>
#include <strings.h>
#include <sys/socket.h>
#include <system_error>

// Defined in HTTPClient.cpp; gives back the request and response references that Submit took for
// the job.
void DropJob(HTTPJob& job);

namespace {

// Uses localtime_r with its own buffer because several clients may format times on their worker
// threads at once. The text takes eight characters and the terminator.
std::string ClockText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof(text), "%H:%M:%S", &local);
    return text;
}

// Repeats until Remove finds nothing more, so a header that occurs several times is gone
// completely.
void RemoveAll(HTTPHeaderList& headers, const char* name)
{
    while (headers.Remove(name))
    {
    }
}

// Copies the filters with a reference each, so the list may change meanwhile.
std::vector<IHTTPFilter*> TakeFilters(const std::vector<IHTTPFilter*>& filters)
{
    std::vector<IHTTPFilter*> copy = filters;
    for (IHTTPFilter* filter : copy)
        filter->AddRef();
    return copy;
}

// Counterpart of TakeFilters: returns the references of the copy, not those held by mFilters.
void DropFilters(std::vector<IHTTPFilter*>& filters)
{
    for (IHTTPFilter* filter : filters)
        filter->Release();
    filters.clear();
}

} // namespace

// Makes sure a thread is there to take the queue. A running worker is left alone, as it looks at
// the queue again before it exits; otherwise a new WorkerThreadInfo and thread are made.
void HTTPClient::StartWorker()
{
    // Called with the lock held.
    if (!mWorker)
    {
        mWorker = new WorkerThreadInfo(static_cast<size_t>(mBufferSize));
        mWorker->mClient = this;
    }
    if (mWorker->mRunning)
        return;
    // A previous worker has left its loop (it cleared mWorker under the lock) and is at most
    // ending its thread: joined before the next one starts.
    if (mWorkerThread.joinable())
    {
        if (mWorkerThread.get_id() == std::this_thread::get_id())
            mWorkerThread.detach();
        else
            mWorkerThread.join();
    }
    mWorker->mRunning = true;
    // This reference belongs to the thread and is released at the end of WorkerMain, so the client
    // outlives its worker even when all callers have let go.
    AddRef();
    try
    {
        mWorkerThread = std::thread(&HTTPClient::WorkerMain, mWorker);
    }
    catch (const std::system_error&)
    {
        mWorker->mRunning = false;
        delete mWorker;
        mWorker = nullptr;
        // Takes the thread's reference back with a plain decrement, because Release could delete
        // the client while its lock is held.
        mRefCount.fetch_sub(1);
    }
}

uint32_t HTTPClient::WorkerMain(void* context)
{
    WorkerThreadInfo* worker = static_cast<WorkerThreadInfo*>(context);
    // Read before the loop starts, because worker no longer exists when WorkerLoop returns.
    HTTPClient* client = worker->mClient;
    client->WorkerLoop(*worker); // frees worker
    // May be the last reference, in which case the destructor runs on this thread and detaches it
    // instead of joining.
    client->Release();
    return 0;
}

// Markers go to the write stream and the combined one, never to the read stream, even those that
// report the end of reading.
void HTTPClient::TraceMarker(HTTPWire& wire, const std::string& text)
{
    for (Zo::IO::IStream* stream : {wire.mTraceWrite, wire.mTraceBoth})
        if (stream)
            stream->Write(text.data(), static_cast<uint32_t>(text.size()));
}

// Called by the wire as data moves; turns byte counts into a percentage and passes on only steps
// of at least mProgressMinStep. Transfers with a total below mProgressMinSize are not reported.
void HTTPClient::OnProgress(void* context, HTTPJob& job, uint64_t done, uint64_t total)
{
    HTTPClient& client = *static_cast<HTTPClient*>(context);
    if (total < client.mProgressMinSize)
        return;
    HTTPProgress progress;
    progress.mDone = done;
    // With no known total the percentage is fixed at 50. At the default step of 5 that is reported
    // once per pass, as the next report would need 55.
    if (total == HTTPWire::kUntilClose || total == 0)
    {
        progress.mTotal = 0;
        progress.mPercent = 50;
    }
    else
    {
        progress.mTotal = total;
        // 1000 of 4000 bytes give 1000 * 100 / 4000 = 25. Where done * 100 would overflow 64 bits,
        // done is divided by a hundredth of the total instead; the + 1 avoids a division by zero,
        // and the result is capped at 100.
        progress.mPercent = std::min<uint64_t>(done >= UINT64_MAX / 100 ? done / (total / 100 + 1) : done * 100 / total,
                                               100);
    }
    if (progress.mPercent < client.mLastPercent + client.mProgressMinStep)
        return;
    client.mLastPercent = progress.mPercent;
    client.CallListener(kHTTPEventProgress, &job, &progress);
}

// Ends the connection but keeps the socket object, so Connect can call Create on it again for the
// next job of the same kind. Without a valid socket it does nothing, so callers needn't check
// first.
void HTTPClient::CloseGraceful(WorkerThreadInfo& worker)
{
    IStreamSocket* socket = worker.mSocket;
    if (!socket || !socket->GetSocket()->IsValid())
        return;
    socket->Shutdown(SHUT_WR);
    // What the peer still sends is read and dropped (bounded), so the close is orderly.
    char scrap[4096];
    // At most 16 reads of 4096 bytes, 65536 in all, so a peer that keeps sending can't hold the
    // worker here.
    for (int i = 0; i < 16 && socket->GetSocket()->BytesAvailable(0) > 0; ++i)
    {
        const int32_t got = socket->Recv(scrap, sizeof(scrap), 0);
        if (got <= 0)
            break;
        // Added directly, because these reads bypass the wire whose counters WorkerLoop adds up.
        mBytesReceived += static_cast<uint64_t>(got);
    }
    socket->Close();
}

// Leaves worker with a connection that suits the job, either the kept one (reused is true) or a
// new one. On failure it returns false with the reason in job.mResult, and WorkerLoop then clears
// the host and port noted here.
bool HTTPClient::Connect(WorkerThreadInfo& worker, HTTPJob& job, bool& reused)
{
    reused = false;
    URI& url = job.mRequest->GetURL();
    const int32_t scheme = URIParser::GetKind(url);
    const std::string host = URIParser::GetComponent(url, URIParser::kHost);
    uint32_t port = url.GetPort();
    // The scheme decides between TLS and plain; with any other scheme port 443 means TLS. A URL
    // without a port then gets 443 or 80 by kind, so port is never 0 when it is compared below.
    const int32_t kind = scheme == URIParser::kKindHTTPS                         ? WorkerThreadInfo::kKindTLS
                         : scheme == URIParser::kKindHTTP                        ? WorkerThreadInfo::kKindPlain
                         : port == 443 ? WorkerThreadInfo::kKindTLS : WorkerThreadInfo::kKindPlain;
    if (port == 0)
        port = kind == WorkerThreadInfo::kKindTLS ? 443 : 80;
    if (port > 65535)
    {
        job.mResult = kHTTPResultConnectFailed;
        return false;
    }
    IStreamSocket* socket = worker.mSocket;
    // Everything must match: the last answer allowed keeping the connection, the socket is still
    // connected, and kind, port and host are equal, the host without regard to case. Since port is
    // not 0 here, a worker.mPort set to 0 rules reuse out.
    if (worker.mKeepAlive && socket && socket->GetSocket()->IsValid() &&
        socket->State() == kSocketStateConnected && kind == worker.mKind && port == worker.mPort &&
        strcasecmp(host.c_str(), worker.mHost.c_str()) == 0)
    {
        reused = true;
        return true;
    }
    CloseGraceful(worker);
    // The socket object is replaced only when there is none or the kind changes between TLS and
    // plain. Both stored pointers are cleared with the release, so neither is left pointing at a
    // released socket if no new one can be made.
    if (!socket || kind != worker.mKind)
    {
        if (socket)
            socket->Release();
        socket = nullptr;
        worker.mSocket = nullptr;
        worker.mWire.mSocket = nullptr;
        if (kind == WorkerThreadInfo::kKindTLS)
        {
            if (ISSLSocketSource* source = GetSSLSocketSource())
                socket = source->CreateSSLSocket();
        }
        else if (NetworkService* service = GetNetworkService())
        {
            if (ISocket* plain = service->CreateSocket(NetworkService::kSocketStream))
            {
                socket = static_cast<IStreamSocket*>(plain->AsInterface(kIIDStreamSocket));
                // The interface pointer takes over the reference of plain; if there is no such
                // interface, that reference has to be given back here.
                if (!socket)
                    plain->Release();
            }
        }
        else
        {
            StreamSocket* plain = new StreamSocket();
            plain->AddRef();
            socket = plain;
        }
        if (!socket)
        {
            job.mResult = kHTTPResultNoConnection;
            return false;
        }
        worker.mSocket = socket;
    }
    // A dotted address is parsed directly and an empty host counts as not found; other names go
    // through the client's address cache.
    const uint32_t address = IsDottedIPv4(host.c_str()) ? ParseIPv4(host.c_str())
                             : host.empty()              ? kNoAddress
                                                         : mAddressCache.Resolve(host.c_str());
    if (address == kNoAddress)
    {
        job.mResult = kHTTPResultHostNotFound;
        return false;
    }
    worker.mHost = host;
    worker.mPort = static_cast<uint16_t>(port);
    worker.mKind = kind;
    // Null for a socket without TLS settings, which the code below checks. The TLS side is given
    // the host name from the URL, not the resolved address, and gets it before ConnectTo.
    ISSLSettings* ssl = static_cast<ISSLSettings*>(socket->AsInterface(kIIDSSLSettings));
    if (ssl)
        ssl->SetHostName(host.c_str());
    worker.mWire.mSSL = ssl;
    worker.mWire.mSocket = socket;

    ISocket* base = socket->GetSocket();
    if (!base->Create())
    {
        job.mResult = kHTTPResultConnectFailed;
        return false;
    }
    // Tries the target size and then halves it until the system accepts one, but never goes below
    // the current size. With 50000 in force and a target of 131072 it tries 131072 and 65536, then
    // stops because 32768 would be a reduction.
    auto raise = [](int32_t current, int32_t target, auto set) {
        for (int32_t size = target; size >= current && size > 0; size /= 2)
            if (set(size))
                break;
    };
    int32_t current = 0;
    // If the current size can't be read, it is taken to equal the target, so just that one size is
    // tried.
    if (!base->GetReceiveBufferSize(current))
        current = 131072;
    if (current <= 131072)
        raise(current, 131072, [&](int32_t size) { return base->SetReceiveBufferSize(size); });
    if (!base->GetSendBufferSize(current))
        current = 32768;
    if (current <= 32768)
        raise(current, 32768, [&](int32_t size) { return base->SetSendBufferSize(size); });
    // A request head goes out as several small writes (the request line, each header, the
    // empty line) on a kept-alive connection. With the system's small-packet coalescing on,
    // every write after the first waits for the acknowledgement of the first, and the server,
    // still waiting for the rest of the head, holds that acknowledgement back for its delay
    // (about 40 ms a request). The writes therefore go out at once. A system that refuses
    // the option still works, only slower.
    base->SetNoDelay(1);
    // These limits come from the client's mTimeout, not from the job's own, and are turned from
    // seconds into milliseconds: 15 becomes 15000. Zero or less sets no socket timeouts and passes
    // -1 to ConnectTo.
    if (mTimeout != -1 && mTimeout > 0)
    {
        base->SetSendTimeout(mTimeout * 1000);
        base->SetReceiveTimeout(mTimeout * 1000);
    }
    bool success = false;
    socket->ConnectTo(SocketAddress::IPv4(address, static_cast<uint16_t>(port)), success,
                      mTimeout > 0 ? mTimeout * 1000 : -1);
    if (!success)
    {
        // Fetched before the socket is closed, so the listener can learn from the job why a TLS
        // connection was refused.
        job.mVerifyResult = ssl ? ssl->GetVerifyResult() : 0;
        base->Close();
        job.mResult = kHTTPResultConnectFailed;
        return false;
    }
    ++mConnectCount;
    return true;
}

// Puts the job back at the front, so it runs before all waiting jobs. The queue entry takes over
// the job's references, which is why the worker must not drop its own copy afterwards.
bool HTTPClient::Requeue(HTTPJob& job)
{
    Zo::Thread::AutoMutex guard(mLock);
    // Checked under the lock because the loop clears mCancel before it takes the next job, so a
    // cancel arriving before this point would be lost with the requeue.
    if (mWorker->mCancel)
        return false; // cancelled meanwhile: the job ends here
    mQueue.push_front(job);
    return true;
}

// Rewrites the request for the new location and queues it again. True means the job is back in the
// queue; false means it ends here, with the reason in job.mResult or, after a cancel, still
// pending until WorkerLoop sets it.
bool HTTPClient::FollowRedirect(HTTPJob& job)
{
    HTTPRequest& request = *job.mRequest;
    std::string location;
    // After five followed redirects the next one ends the job, which also stops servers that
    // redirect in a circle.
    if (job.mRedirects >= 5 || !job.mResponse->GetHeaders().Find("Location", location) || location.empty())
    {
        job.mResult = kHTTPResultHTTPError;
        return false;
    }
    URI& current = request.GetURL();
    const int32_t currentKind = URIParser::GetKind(current);
    URI target;
    // The location may be relative, so it is resolved against the current URL.
    if (!URIParser::Resolve(target, location.c_str(), current.GetText().c_str()))
    {
        job.mResult = kHTTPResultHTTPError;
        return false;
    }
    const int32_t targetKind = URIParser::GetKind(target);
    // Only http and https, and never from https down to http.
    if ((targetKind != URIParser::kKindHTTP && targetKind != URIParser::kKindHTTPS) ||
        (currentKind == URIParser::kKindHTTPS && targetKind == URIParser::kKindHTTP))
    {
        job.mResult = kHTTPResultHTTPError;
        return false;
    }
    // A change of port or scheme counts as another server too, even under the same host name.
    const bool otherHost =
        strcasecmp(URIParser::GetComponent(target, URIParser::kHost).c_str(),
                   URIParser::GetComponent(current, URIParser::kHost).c_str()) != 0 ||
        target.GetPort() != current.GetPort() || targetKind != currentKind;
    HTTPHeaderList& headers = request.GetHeaders();
    if (otherHost)
    {
        // Credentials meant for one server never travel to another.
        RemoveAll(headers, "Authorization");
        RemoveAll(headers, "Proxy-Authorization");
        RemoveAll(headers, "Cookie");
    }
    const int32_t method = request.GetMethod();
    // Only 303 changes the method: a POST answered with 302 is sent again as a POST with its body.
    if (job.mResponse->GetStatus() == 303 && method != kHTTPMethodGet && method != kHTTPMethodHead)
    {
        // See Other: the new resource is fetched with GET and without the body.
        request.SetMethod(kHTTPMethodGet);
        request.SetBodyStream(nullptr);
        RemoveAll(headers, "Content-Length");
        RemoveAll(headers, "Content-Type");
    }
    // The body was consumed by the first request, so it must be rewound; if that fails, the
    // redirect can't be followed.
    if (Zo::IO::IStream* body = request.GetBodyStream(); body && !body->SetPosition(0))
    {
        job.mResult = kHTTPResultHTTPError;
        return false;
    }
    // What the redirect answer wrote into the caller's stream is removed, or it would precede the
    // final body.
    if (Zo::IO::IStream* stream = request.GetResponseStream(); stream && !(stream->SetPosition(0) && stream->SetSize(0)))
    {
        job.mResult = kHTTPResultHTTPError;
        return false;
    }
    ++job.mRedirects;
    // The URL changes only after all checks have passed, so up to here a refused redirect keeps
    // the old one.
    current.SetText(target.GetText().c_str(), true);
    job.mResponse->Reset();
    // The new address gets its own allowance for the retry on a stale connection.
    job.mAttempts = 1;
    job.mProgress = 0;
    job.mResult = kHTTPResultPending;
    return Requeue(job);
}

// Turns the final status into the job's result. Only GET, HEAD and POST follow redirects, and only
// for 300 to 303; a 304 or 307 becomes kHTTPResultHTTPError. 401 has its own result for these
// methods and PUT.
void HTTPClient::EvaluateStatus(HTTPJob& job, bool& redirected)
{
    redirected = false;
    const int32_t status = job.mResponse->GetStatus();
    const int32_t method = job.mRequest->GetMethod();
    const bool ok = status >= 200 && status <= 299;
    if (ok)
    {
        job.mResult = kHTTPResultOK;
        return;
    }
    switch (method)
    {
    case kHTTPMethodGet:
    case kHTTPMethodHead:
    case kHTTPMethodPost:
        if (status >= 300 && status <= 303 && mFollowRedirects)
            redirected = FollowRedirect(job);
        else
            job.mResult = status == 401 ? kHTTPResultUnauthorized : kHTTPResultHTTPError;
        return;
    case kHTTPMethodPut:
        job.mResult = status == 401 ? kHTTPResultUnauthorized : kHTTPResultHTTPError;
        return;
    default:
        job.mResult = kHTTPResultHTTPError;
        return;
    }
}

// Runs jobs until the queue is empty, then frees worker and returns. One pass sends the request,
// reads the answer, evaluates it and either requeues the job or reports it. A redirect or retry is
// a new pass with a fresh deadline and newly taken filters.
void HTTPClient::WorkerLoop(WorkerThreadInfo& worker)
{
    HTTPWire& wire = worker.mWire;
    worker.mKeepAlive = true;
    mLock.Lock();
    // Stored under the lock because JoinWorker and Shutdown compare it there to recognize calls
    // from the worker itself.
    worker.mThreadId = std::this_thread::get_id();
    mLock.Unlock();
    HTTPJob job; // the running job; Cancel compares its id under the lock
    for (;;)
    {
        mLock.Lock();
        worker.mJob = nullptr;
        worker.mCancel = false; // a cancel aimed at the previous job is moot now
        // Leaving with the lock held closes a gap: a Submit between this check and the clearing of
        // mWorker would find a running worker, start none, and its job would stay behind.
        if (mQueue.empty())
            break; // the lock stays held for the exit
        // The references pass from the queue entry to this copy; it must be dropped or requeued
        // once, never both.
        job = mQueue.front();
        mQueue.pop_front();
        worker.mJob = &job;
        // Filters and trace streams are taken with their own references under the lock, so
        // SetTraceStreams or Shutdown can release theirs while the job runs.
        std::vector<IHTTPFilter*> filters = TakeFilters(mFilters);
        wire.mUserAgent = mUserAgent;
        wire.mTraceBoth = mTraceLevel > 0 ? mTraceBoth : nullptr;
        wire.mTraceRead = mTraceLevel > 0 ? mTraceRead : nullptr;
        wire.mTraceWrite = mTraceLevel > 0 ? mTraceWrite : nullptr;
        for (Zo::IO::IStream* stream : {wire.mTraceBoth, wire.mTraceRead, wire.mTraceWrite})
            if (stream)
                stream->AddRef();
        mLock.Unlock();

        HTTPRequest& request = *job.mRequest;
        HTTPResponse& response = *job.mResponse;
        const bool tracing = wire.mTraceBoth || wire.mTraceWrite || wire.mTraceRead;
        wire.BeginJob(job);
        wire.mCancel = &worker.mCancel;
        wire.mTraceBodyLimit = mTraceBodyLimit;
        wire.mProgress = &HTTPClient::OnProgress;
        wire.mProgressContext = this;
        mLastPercent = 0;
        // The wire's counters run on from job to job, so only the growth since here is added to
        // the client's totals.
        const uint64_t sentBefore = wire.mBytesSent;
        const uint64_t receivedBefore = wire.mBytesReceived;
        if (tracing)
        {
            char head[160];
            snprintf(head, sizeof(head), "\r\n--- Write ( %d ) %s -------------------------------------------\r\n",
                     static_cast<int>(job.mId), ClockText().c_str());
            // The URL is appended outside the fixed buffer so that a long one isn't cut off, and
            // in its redacted form.
            TraceMarker(wire, std::string(head) + HTTPWire::RedactURLForTrace(request.GetURL().GetText()) + "\r\n\r\n");
        }

        // A job timeout of 0 means the client's value and a negative one means none: with a client
        // value of 15, a job value of 0 ends 15 seconds from now, while -1 gives a deadline of 0,
        // no limit.
        const int32_t timeout = job.mTimeout == 0 ? mTimeout : job.mTimeout;
        job.mDeadline = timeout > 0 ? HTTPWire::NowSeconds() + timeout : 0;
        wire.mTimeoutSeconds = timeout;

        bool failed = false;
        bool requeued = false;
        bool closeAfter = false;
        // Filters run in the order they were added. The first refusal ends the job before Connect
        // is called.
        for (IHTTPFilter* filter : filters)
        {
            if (!filter->OnRequest(request))
            {
                job.mResult = kHTTPResultRejected;
                failed = true;
                break;
            }
        }
        // Set on each pass, because a redirect changes the request's URL and resets the response.
        response.SetURL(request.GetURL().GetText());
        response.SetRequestedURL(request.GetURLText());
        response.SetBodyStream(request.GetResponseStream());

        // A request that fails on a reused connection before any answer came was most
        // likely sent into a connection the server had just closed: it gets one more try on a
        // fresh one (not for POST, which the server may have acted upon).
        auto retryStale = [&](bool reused) {
            if (!reused || wire.mResponseBytes != 0 || job.mAttempts > 1 || worker.mCancel ||
                request.GetMethod() == kHTTPMethodPost || job.mResult != kHTTPResultSocketError)
                return false;
            // The result goes back to pending before the streams are rewound. If a rewind fails,
            // the job ends with it, and the code near the end of the pass turns it into
            // kHTTPResultSocketError.
            ++job.mAttempts;
            job.mProgress = 0;
            job.mResult = kHTTPResultPending;
            if (Zo::IO::IStream* body = request.GetBodyStream(); body && !body->SetPosition(0))
                return false;
            if (Zo::IO::IStream* stream = request.GetResponseStream();
                stream && !(stream->SetPosition(0) && stream->SetSize(0)))
                return false;
            response.Reset();
            // Forgetting the host and port keeps Connect from taking the same connection again.
            worker.mHost.clear();
            worker.mPort = 0;
            CloseGraceful(worker);
            return Requeue(job);
        };

        bool reused = false;
        if (!failed)
        {
            if (!Connect(worker, job, reused))
                failed = true;
            else
            {
                bool ok = wire.WriteRequestHead();
                if (ok && !worker.mCancel && request.GetBodyStream())
                    ok = wire.SendBody();
                if (!ok)
                {
                    if (retryStale(reused))
                        requeued = true;
                    // Also set for a requeued job, so the steps that read and evaluate an answer
                    // are skipped in this pass.
                    failed = true;
                }
            }
        }
        if (tracing && !requeued)
        {
            char text[200];
            snprintf(text, sizeof(text), "\r\n--- End request write ( %d ) %s %lluB written %s%s---\r\n",
                     static_cast<int>(job.mId), ClockText().c_str(),
                     static_cast<unsigned long long>(job.mBytesWritten), failed ? "FAILED" : "OK",
                     job.mBytesWritten > mTraceBodyLimit ? " (full request body not logged) " : " ");
            TraceMarker(wire, text);
        }
        bool keepAlive = false;
        if (!failed)
        {
            // The head is not read again if the wire already has it by now.
            bool headOk = wire.mHeadRead || wire.ReadResponseHead();
            // Interim answers (100 Continue and the like) precede the final one.
            for (int interim = 0; headOk && !worker.mCancel && response.GetStatus() >= 100 &&
                                  response.GetStatus() <= 199 && response.GetStatus() != 101;
                 ++interim)
            {
                // Sixteen interim answers are skipped; a seventeenth ends the job, so a server
                // can't keep the worker here with them. 101 is left out above because it is
                // treated as a final answer.
                if (interim == 16)
                {
                    job.mResult = kHTTPResultBadResponse;
                    headOk = false;
                    break;
                }
                HTTPWire::ResetKeepingBody(response);
                headOk = wire.ReadResponseHead();
            }
            if (!headOk)
            {
                // The server may have closed the kept connection after the request was written,
                // which shows only here, so the same retry applies.
                if (retryStale(reused))
                    requeued = true;
                failed = true;
            }
            else if (worker.mCancel)
                failed = true;
            else
            {
                const int32_t major = response.GetMajorVersion();
                // HTTP/1.1 and later keep the connection by default, 1.0 doesn't. A "Connection:
                // close" header overrides this through closeAfter.
                keepAlive = major >= 2 || (major == 1 && response.GetMinorVersion() > 0);
                std::string connection;
                closeAfter = response.GetHeaders().Find("Connection", connection) &&
                             strncasecmp(connection.c_str(), "close", 5) == 0;
                // The hook sees the head before any of the body is read, so it can refuse an
                // answer without its body being transferred.
                if (request.mResponseHeadHook && !request.mResponseHeadHook->OnResponseHead(response))
                {
                    job.mResult = kHTTPResultRejected;
                    failed = true;
                    closeAfter = true; // the unread body stays on the connection
                }
                else if (!wire.ReadResponseBody() || worker.mCancel)
                    failed = true;
            }
        }
        if (!failed)
        {
            // Filters see every completely read answer, error statuses and redirects included,
            // since the status is evaluated afterwards.
            for (IHTTPFilter* filter : filters)
            {
                if (!filter->OnResponse(response))
                {
                    job.mResult = kHTTPResultRejected;
                    failed = true;
                    break;
                }
            }
        }
        DropFilters(filters);
        auto dropTraces = [&] {
            for (Zo::IO::IStream* stream : {wire.mTraceBoth, wire.mTraceRead, wire.mTraceWrite})
                if (stream)
                    stream->Release();
            wire.mTraceBoth = wire.mTraceRead = wire.mTraceWrite = nullptr;
        };
        // Added before the redirect branch, so requeued passes count towards the totals too.
        mBytesSent += wire.mBytesSent - sentBefore;
        mBytesReceived += wire.mBytesReceived - receivedBefore;

        bool redirected = false;
        if (!failed)
            EvaluateStatus(job, redirected);
        // The job isn't dropped here, because its queue entry now owns the references, and no done
        // event is sent, as the job isn't finished.
        if (redirected || requeued)
        {
            worker.mHost.clear();
            worker.mPort = 0;
            CloseGraceful(worker);
            dropTraces();
            continue; // the job is at the head of the queue again
        }
        // An error status counts as a failure from here on, so a 404 also closes the connection,
        // even one that could be kept.
        if (!failed && job.mResult != kHTTPResultOK)
            failed = true;
        // A cancel wins over whatever the job achieved, even a complete 200 answer, because Cancel
        // has already told its caller that it took effect.
        if (worker.mCancel)
        {
            worker.mCancel = false;
            job.mResult = kHTTPResultCancelled;
            failed = true;
        }
        worker.mKeepAlive = keepAlive;
        // Reuse needs an error-free job, an answer that allows it and no demand from the wire to
        // close; otherwise the next job connects anew.
        if (failed || closeAfter || !keepAlive || wire.mMustClose)
        {
            worker.mHost.clear();
            worker.mPort = 0;
            CloseGraceful(worker);
        }
        if (tracing)
        {
            char text[200];
            snprintf(text, sizeof(text), "\r\n--- End ( %d ) %s %lluB read %s%s---\r\n", static_cast<int>(job.mId),
                     ClockText().c_str(), static_cast<unsigned long long>(job.mBytesRead),
                     failed ? "FAILED" : "OK",
                     job.mBytesRead > mTraceBodyLimit ? " (full response body not logged) " : " ");
            TraceMarker(wire, text);
        }
        dropTraces();
        // A failure that left no reason, such as a rewind that failed in retryStale, must not
        // reach the listener as pending.
        if (job.mResult == kHTTPResultPending && failed)
            job.mResult = kHTTPResultSocketError;
        job.mProgress = 100;
        response.SetRedirects(job.mRedirects);
        // Comes before the body is closed and the job dropped, so the listener can still use the
        // request and response; one that needs them longer must take its own references.
        CallListener(kHTTPEventRequestDone, &job, nullptr);
        if (job.mCloseBody && request.GetBodyStream())
            request.GetBodyStream()->Close();
        DropJob(job);
    }
    // Exit, with the lock held.
    mWorker = nullptr;
    // Runs with the lock still held, so Submit and Cancel wait until this is done. A kept
    // connection therefore doesn't outlast the queue: it is closed when the last job is done.
    CloseGraceful(worker);
    if (worker.mSocket)
    {
        worker.mSocket->Release();
        worker.mSocket = nullptr;
    }
    worker.mRunning = false;
    // No other thread can still reach worker, because mWorker was cleared and is read only under
    // the lock. The client itself stays alive for the unlock through the reference WorkerMain
    // releases afterwards.
    delete &worker;
    mLock.Unlock();
}
