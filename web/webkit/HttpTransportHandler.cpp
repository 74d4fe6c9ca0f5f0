/*
 * Carries web jobs over HTTP by handing each to a pooled client and passing the answer on to the
 * job's sink. A job goes through Init, which takes a handle and makes its JobState, then Connect,
 * which builds and submits the request, then repeated Transfer calls, and last Shutdown. The
 * client's worker fills the JobState through the stream's Write, the response head hook and the
 * listener, and Transfer empties it on the main thread. One mutex per job guards that exchange;
 * the pools and their busy flags belong to the main thread and have no lock.
 */
#include "web/webkit/HttpTransportHandler.h"

#include "web/webkit/HttpTransportHeaders.h"

#include "AxlNetwork/AxlInternet/HTTPClient.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "AxlNetwork/AxlInternet/IHTTPResponseHeadHook.h"
#include "AxlNetwork/AxlInternet/URIParser.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/text/CString.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>

using namespace ZoWebKit;

namespace {

// Reports a failure to the sink, if there is one, and returns kFailed so that callers can return
// the call itself. The format must contain "%s", because replace throws when find comes back with
// npos. The address is put in as plain text, so percent signs within it are not read as format
// codes.
WebTransferState Fail(WebTransportJob& job, const char* format, const std::string& url, int32_t kind)
{
    std::string text = format;
    text.replace(text.find("%s"), 2, url);
    if (job.sink)
        job.sink->Error(job, text, kind);
    return WebTransferState::kFailed;
}

} // namespace

// One job as both sides see it: the client's worker writes the head and the body into it,
// the main thread takes them out. The request holds a reference (as its response stream)
// for as long as the client works on it; the handler holds one until the job's shutdown.
class cHttpTransportHandler::JobState final : public Zo::tCounted<Zo::IO::IStream>, public IHTTPResponseHeadHook
{
public:
    // The stream side takes writes and nothing else. It reports no size and no position, accepts
    // just 0 for either, and answers a read with an error.
    uint32_t GetType() override { return 0; }
    int32_t GetAccessFlags() override { return Zo::IO::kAccessFlagWrite; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return 0; }
    bool SetSize(uint32_t size) override { return size == 0; }
    int32_t GetPosition(int32_t) override { return 0; }
    bool SetPosition(int32_t offset, int32_t) override { return offset == 0; }
    uint32_t GetAvailable() override { return 0; }
    uint32_t Read(void*, uint32_t) override { return Zo::IO::kSizeTypeError; }
    bool Flush() override { return true; }
    // Called by the client's worker for each piece of the body. Pieces are joined in mBody until
    // the next Transfer takes them, so their borders are lost.
    bool Write(const void* data, uint32_t size) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mBody.append(static_cast<const char*>(data), size);
        mChanged.notify_all();
        return true;
    }

    // Rebuilds the head as text, because ReadResponseHeaders parses text. This happens before the
    // lock is taken, which keeps the main thread's wait short. Status, text and flag change under
    // one lock, so a reader that sees mHeadReady also has the matching status.
    bool OnResponseHead(HTTPResponse& response) override
    {
        std::string text = "HTTP/1.1 " + std::to_string(response.GetStatus()) + " " + response.GetReason() + "\r\n";
        const HTTPHeaderList& headers = response.GetHeaders();
        for (size_t i = 0; i < headers.Size(); ++i)
            text += headers[i].mName + ": " + headers[i].mValue + "\r\n";
        std::lock_guard<std::mutex> lock(mLock);
        mHead = std::move(text);
        mStatus = response.GetStatus();
        mHeadReady = true;
        mChanged.notify_all();
        return true;
    }

    // Static because the client takes a plain function; the job's context is the JobState that
    // Connect passed to Submit. The results and mDone are set under one lock, so whoever sees
    // mDone also sees the final result.
    static void Listener(void*, HTTPClient*, uint32_t event, HTTPJob* job, HTTPProgress*)
    {
        if (event != kHTTPEventRequestDone || job == nullptr || job->mContext == nullptr)
            return;
        JobState& self = *static_cast<JobState*>(job->mContext);
        std::lock_guard<std::mutex> lock(self.mLock);
        self.mResult = job->mResult;
        self.mVerifyResult = job->mVerifyResult;
        self.mDone = true;
        self.mChanged.notify_all();
    }

    // Call with mLock held. Once mDone is set this stays true, so a finished job no longer makes
    // Transfer wait.
    bool HasNews() const { return (mHeadReady && !mHeadTaken) || !mBody.empty() || mDone; }

    // Guards the fields from mHead to mVerifyResult, which both threads use.
    std::mutex mLock;
    std::condition_variable mChanged;
    std::string mHead;
    int32_t mStatus = 0;
    bool mHeadReady = false;
    // Keeps the head from being delivered twice, since mHeadReady is never reset.
    bool mHeadTaken = false;
    std::string mBody;
    bool mDone = false;
    int32_t mResult = kHTTPResultPending;
    int32_t mVerifyResult = 0;

    // Main thread only.
    bool mPrimary = false;
    // Index into both vectors of the pool that mPrimary selects.
    size_t mHandle = 0;
    // Borrowed: the pool holds the reference and keeps the client until the handler is destroyed.
    HTTPClient* mClient = nullptr;
    // 0 when there is nothing to cancel, which is before Submit, after a refused one and once
    // Transfer has seen the end.
    uint32_t mJobId = 0;
    std::string mURL;

private:
    // Private, so the object can't be deleted directly or put on the stack and ends through its
    // reference count.
    ~JobState() override = default;
};

cHttpTransportHandler::cHttpTransportHandler(IWebEngine& engine) : mEngine(engine) {}

// Slots that no job has used are still null and are skipped. The others are shut down before the
// pool's reference goes.
cHttpTransportHandler::~cHttpTransportHandler()
{
    for (Pool* pool : {&mPrimary, &mSecondary})
        for (HTTPClient* client : pool->clients)
            if (client)
            {
                client->Shutdown();
                client->Release();
            }
}

// Sizes the pool on first use, so the start-up record must be filled in before the first job. With
// a count of 0 the pool stays empty and Init finds no handle. Once sized, a pool keeps its length,
// which keeps handle indexes valid.
cHttpTransportHandler::Pool& cHttpTransportHandler::PoolFor(bool primary)
{
    Pool& pool = primary ? mPrimary : mSecondary;
    if (pool.clients.empty())
    {
        const WebStartupParameters& startup = mEngine.StartupParameters();
        const uint32_t count =
            std::min(primary ? startup.connections : startup.secondaryConnections, kMaxConnections);
        pool.clients.assign(count, nullptr);
        pool.busy.assign(count, false);
    }
    return pool;
}

uint32_t cHttpTransportHandler::HandlesInUse() const
{
    uint32_t n = 0;
    for (const Pool* pool : {&mPrimary, &mSecondary})
        n += static_cast<uint32_t>(std::count(pool->busy.begin(), pool->busy.end(), true));
    return n;
}

// Takes the lowest free handle. On false nothing has been taken and handlerData is untouched.
// After true the handle stays busy until Shutdown, even if Connect then fails.
bool cHttpTransportHandler::Init(WebTransportJob& job)
{
    Pool& pool = PoolFor(job.pooled);
    const auto free = std::find(pool.busy.begin(), pool.busy.end(), false);
    if (free == pool.busy.end())
        return false;
    const size_t handle = static_cast<size_t>(free - pool.busy.begin());
    // A reference to the slot, so a client made below is stored in the pool and reused by later
    // jobs.
    HTTPClient*& client = pool.clients[handle];
    if (client == nullptr)
    {
        client = new HTTPClient();
        client->AddRef();
        // A redirect has to come back as an ordinary answer, because its Location is passed to the
        // sink.
        client->SetFollowRedirects(false);
        client->SetListener(&JobState::Listener, nullptr);
        client->Init();
    }
    pool.busy[handle] = true;

    JobState* state = new JobState();
    // The job's own reference, given back in Shutdown.
    state->AddRef();
    state->mPrimary = job.pooled;
    state->mHandle = handle;
    state->mClient = client;
    state->mURL = ConvertToString8FromString16(job.uri.text);
    job.handlerData = state;

    // Asks for an unencoded body, since the bytes go to the sink just as they arrive. A value the
    // job already has wins.
    if (job.requestHeaders.Get("Accept-Encoding") == nullptr)
        job.requestHeaders.Set("Accept-Encoding", "identity");
    const std::string& language = mEngine.StartupParameters().acceptLanguage;
    if (job.requestHeaders.Get("Accept-Language") == nullptr && !language.empty())
        job.requestHeaders.Set("Accept-Language", language);
    return true;
}

bool cHttpTransportHandler::Connect(WebTransportJob& job)
{
    JobState* state = static_cast<JobState*>(job.handlerData);
    if (state == nullptr)
        return false;
    // Methods 0 and 1 both go out as GET. For a method beyond 4 no request is made, and the handle
    // waits for Shutdown.
    int32_t method = kHTTPMethodNone;
    switch (static_cast<int32_t>(job.method))
    {
    case 0:
    case 1: method = kHTTPMethodGet; break;
    case 2: method = kHTTPMethodPost; break;
    case 3: method = kHTTPMethodPut; break;
    case 4: method = kHTTPMethodDelete; break;
    default: return false; // no request
    }

    HTTPRequest* request = new HTTPRequest();
    request->AddRef();
    request->SetMethod(method);
    request->SetURL(state->mURL.c_str());
    URI& url = request->GetURL();
    std::string target;
    for (int part : {URIParser::kPath, URIParser::kParameters, URIParser::kQuery})
        target += URIParser::GetComponent(url, part);
    // The port is added when the address names one, as in "example.org:8443". BuildRequestHeaders
    // later drops a default port.
    std::string host = URIParser::GetComponent(url, URIParser::kHost);
    if (const std::string& port = URIParser::GetComponent(url, URIParser::kPort); !port.empty())
        host += ":" + port;
    const std::string libraryBlock = request->GetMethodText() + " " + (target.empty() ? "/" : target) +
                                     " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: " +
                                     state->mClient->GetUserAgent() + "\r\n";
    std::string block;
    // The build count of 1 lets the client's agent text be added to the job's own. With a capacity
    // of SIZE_MAX the size check can't fail, so the result is not looked at.
    BuildRequestHeaders(libraryBlock, job, 1, SIZE_MAX, block);
    // The block's lines after the request line become the request's headers, so the client
    // writes them as they are (its own Host and User-Agent only when absent).
    WebHeaderMap lines;
    const size_t firstEnd = block.find("\r\n");
    if (firstEnd != std::string::npos)
        lines.Parse(block.data() + firstEnd + 2, block.size() - firstEnd - 2);
    for (const auto& [name, value] : lines.Entries())
        request->GetHeaders().Add(name.c_str(), value.c_str());
    if (method == kHTTPMethodPost || method == kHTTPMethodPut)
    {
        // A copy of the body (none when empty, which the client sends as no body).
        auto* body = new Zo::IO::MemoryStream(job.postBody.empty() ? nullptr : job.postBody.data(),
                                              static_cast<uint32_t>(job.postBody.size()), false);
        request->SetBodyStream(body);
    }
    // One object serves as body stream, head hook and listener context, so all the worker reports
    // lands in the same JobState.
    request->SetResponseStream(state);
    request->mResponseHeadHook = state;

    // Whole seconds, rounded up and at least 1: with a deadline of 112.3 and a clock at 100, 12.3
    // seconds are left and 13 are asked for. A deadline of 0 means none, and then, as with one a
    // million seconds or more away, the start-up timeout applies.
    const double left = job.deadline - mEngine.Now();
    const int32_t timeout =
        job.deadline > 0.0 && left < 1e6 ? std::max(1, static_cast<int32_t>(std::ceil(left)))
                                         : static_cast<int32_t>(mEngine.StartupParameters().timeoutSeconds);
    // The worker may report before this assignment is done. That does no harm, as the listener
    // never reads mJobId.
    state->mJobId = state->mClient->Submit(request, state, false, timeout);
    request->Release();
    return state->mJobId != 0;
}

// Moves what has arrived out under the lock and calls the sink and the engine after letting go of
// it, so the worker can go on writing meanwhile. Returns kContinue until the client has finished.
WebTransferState cHttpTransportHandler::Transfer(WebTransportJob& job)
{
    JobState* state = static_cast<JobState*>(job.handlerData);
    if (state == nullptr)
        return WebTransferState::kFailed;
    std::string head;
    int32_t status = 0;
    std::string body;
    bool done = false;
    int32_t result = kHTTPResultPending;
    int32_t verify = 0;
    {
        std::unique_lock<std::mutex> lock(state->mLock);
        // Waits at most kTransferWaitMs. The predicate sends a spurious wake-up back to waiting.
        if (!state->HasNews())
            state->mChanged.wait_for(lock, std::chrono::milliseconds(kTransferWaitMs),
                                     [state] { return state->HasNews(); });
        if (state->mHeadReady && !state->mHeadTaken)
        {
            state->mHeadTaken = true;
            head = std::move(state->mHead);
            status = state->mStatus;
        }
        // The local string is empty, so the swap also clears the shared one. As mDone is read
        // under the same lock, done means that this body is the last piece.
        body.swap(state->mBody);
        done = state->mDone;
        result = state->mResult;
        verify = state->mVerifyResult;
    }
    // The head goes out before any body bytes, so the sink knows status and length first.
    if (!head.empty())
    {
        ReadResponseHeaders(head.data(), head.size(), status, job);
        mEngine.ResponseHeadersReady(job);
    }
    // 2500 bytes go out as blocks of 1024, 1024 and 452. The sink is tested before each block, so
    // the loop ends if a callback clears it.
    for (size_t at = 0; at < body.size() && job.sink; at += kBlockSize)
        job.sink->Data(job, body.data() + at, std::min(kBlockSize, body.size() - at));

    // The deadline counts just for unfinished jobs; an answer that is complete is delivered even
    // if it came late.
    if (!done)
    {
        if (job.deadline > 0.0 && mEngine.Now() > job.deadline)
            return Fail(job, "Timeout on %s", state->mURL, 1);
        return WebTransferState::kContinue;
    }
    // The client is through with this job, so Shutdown must not cancel it.
    state->mJobId = 0;
    switch (result)
    {
    case kHTTPResultOK:
    case kHTTPResultHTTPError: // an answer all the same (redirects among them)
    case kHTTPResultUnauthorized:
        return WebTransferState::kDone;
    case kHTTPResultTimeout:
        return Fail(job, "Timeout on %s", state->mURL, 1);
    default:
        // A verify result is reported as a certificate error for https addresses alone, with the
        // scheme compared without regard to case.
        if (verify != 0 && Zo::StdC::Strnicmp(state->mURL.c_str(), "https:", 6) == 0)
            return Fail(job, "SSL certificate processing error on %s", state->mURL, 2);
        return Fail(job, "Unknown network error on %s", state->mURL, 0);
    }
}

// Cancels before the handle is marked free, so the next job doesn't get a client still busy with
// this one. The state is released last, because the pool and the index are read from it. If the
// request still holds a reference, late writes reach a live object. A second call finds null and
// does nothing.
void cHttpTransportHandler::Shutdown(WebTransportJob& job)
{
    JobState* state = static_cast<JobState*>(job.handlerData);
    if (state == nullptr)
        return;
    if (state->mJobId != 0)
        state->mClient->Cancel(state->mJobId);
    Pool& pool = state->mPrimary ? mPrimary : mSecondary;
    pool.busy[state->mHandle] = false;
    state->Release();
    job.handlerData = nullptr;
}
