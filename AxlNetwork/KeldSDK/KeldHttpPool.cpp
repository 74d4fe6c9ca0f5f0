/*
 * Shares a fixed set of HTTP clients among many requests, each known to the caller by a handle. A
 * caller allocates a handle, starts it, reads until the answer ends and releases it; starting puts
 * the request in one connection's queue, and the pump sends what waits there, several GET or HEAD
 * requests together when pipelining is on. Only the request at the front of a queue can read its
 * answer, so releasing it is what lets the next one proceed. When a connection fails, redirects or
 * times out, requests already sent behind the front return to the queued state and are sent again.
 */
#include "AxlNetwork/KeldSDK/KeldHttpPool.h"

#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldIdle.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldTick.h"

#include <cstring>

namespace {

constexpr uint32_t kTagPool = KeldFourCC("hmgr");

// A started request goes from kQueued to kAnswering when it is at the front, or to kWaiting when
// it is pipelined behind the front; Requeue takes both back to kQueued. The order matters, because
// KeldHttpPoolQuery tests for kAnswering and everything after it.
enum : int { kNew = 0, kQueued = 1, kWaiting = 2, kAnswering = 3, kComplete = 4, kFailedRequest = 5 };
enum : int { kFree = 1, kWorking = 2 };

struct tRequest
{
    int mConnection; // -1: none
    int32_t mHandle; // 0: free slot
    int mTimeout;
    void* mHookData;
    // Points at mOwnedUrl when the pool copies URLs, else at the caller's text, which must then
    // live until the release because a request may be sent more than once.
    const char* mUrl;
    char* mOwnedUrl;
    // The caller's memory, not copied, so it must stay valid while the request can still be sent.
    const char* mBody;
    int mBodyLength;
    int64_t mBodyRead;
    uint32_t mIssueTick, mSendTick, mDoneTick;
    int mKind;
    int mState;
    bool mReused;
};

struct tConnection
{
    ProtoHttp* mClient;
    int mBusy;
    // The entry at index 0 is the front: its answer is the one being read from the client.
    int mQueue[kKeldHttpPoolQueue]; // request slot indexes, in order
    int mCount;
    int mReadIndex;
    int mPipedSends;
    uint32_t mLastTick;
};

bool IsGetOrHead(int kind) { return kind == 0 || kind == 1; }

} // namespace

struct KeldHttpPool
{
    uint32_t mGroupId;
    void* mGroupData;
    bool mPipeline;
    bool mPipelineBeforeKeepAlive;
    bool mCopyUrls;
    int mBatch;
    int mSpam;
    int32_t mNextHandle;
    int mConnectionCount;
    tConnection mConnections[kKeldHttpPoolConnections];
    tRequest mRequests[kKeldHttpPoolRequests];
    ProtoHttpCustomHeaderHook mCustomHook;
    ProtoHttpReceiveHeaderHook mReceivedHook;
    // Statistics.
    int mInFlight, mInFlightMax, mPipelined, mPipelinedMax, mReuses;
    uint64_t mSendDelaySum, mDurationSum;
    uint32_t mSendDelayMax, mDurationMax;
};

namespace {

// Handles below 1 are refused because a free slot has handle 0 and would otherwise match.
tRequest* Find(KeldHttpPool* pool, int32_t handle)
{
    if (!pool || handle < 1)
        return nullptr;
    for (tRequest& r : pool->mRequests)
        if (r.mHandle == handle)
            return &r;
    return nullptr;
}

int IndexOf(KeldHttpPool* pool, const tRequest* r) { return int(r - pool->mRequests); }

// Compares host, port and security, not the path, since these decide whether two requests can
// share a connection. The host comparison is case-sensitive.
bool SameTarget(const char* a, const char* b)
{
    char schemeA[8], schemeB[8], hostA[256], hostB[256];
    int portA = 0, portB = 0, secureA = 0, secureB = 0;
    ProtoHttpSplitUrl(a, schemeA, hostA, &portA, &secureA);
    ProtoHttpSplitUrl(b, schemeB, hostB, &portB, &secureB);
    return secureA == secureB && portA == portB && std::strcmp(hostA, hostB) == 0;
}

tConnection* ConnectionOf(KeldHttpPool* pool, ProtoHttp* client)
{
    for (int i = 0; i < pool->mConnectionCount; ++i)
        if (pool->mConnections[i].mClient == client)
            return &pool->mConnections[i];
    return nullptr;
}

tRequest* Current(KeldHttpPool* pool, tConnection* c)
{
    return c->mCount > 0 ? &pool->mRequests[c->mQueue[0]] : nullptr;
}

// The requests behind the first one go back to the queue, to be sent again.
void Requeue(KeldHttpPool* pool, tConnection* c, int from)
{
    for (int i = from; i < c->mCount; ++i) {
        tRequest& r = pool->mRequests[c->mQueue[i]];
        if (r.mState == kWaiting || r.mState == kAnswering) {
            r.mState = kQueued;
            r.mReused = false;
        }
    }
}

void SendRequest(KeldHttpPool* pool, tConnection* c, tRequest& r, bool alone)
{
    if (r.mTimeout > 0)
        ProtoHttpSet(c->mClient, KeldFourCC("time"), r.mTimeout, 0, nullptr);
    // Marked working before the send, so after a failure the pump starts nothing else here until
    // the failed request is released and Detach frees the connection.
    c->mBusy = kWorking;
    c->mReadIndex = 0;
    int result;
    if (IsGetOrHead(r.mKind) && pool->mPipeline) {
        result = ProtoHttpStartGet(c->mClient, r.mUrl, r.mKind == 0);
        // The call with a null URL ends a pipelined batch. A lone request ends it at once;
        // otherwise SendQueued does so after adding the others.
        if (result >= 0 && alone)
            result = ProtoHttpStartGet(c->mClient, nullptr, r.mKind == 0);
    } else {
        result = ProtoHttpStart(c->mClient, r.mUrl, r.mBody, r.mBodyLength, r.mKind);
    }
    if (result < 0) {
        r.mState = kFailedRequest;
        return;
    }
    r.mSendTick = KeldTick();
    // Unsigned subtraction keeps the delay right when the tick counter wraps between issue and
    // send.
    const uint32_t delay = r.mSendTick - r.mIssueTick;
    pool->mSendDelaySum += delay;
    if (delay > pool->mSendDelayMax)
        pool->mSendDelayMax = delay;
    r.mState = kAnswering;
}

// A free connection with queued requests: a pipelined batch, or its first request alone.
void SendQueued(KeldHttpPool* pool, tConnection* c)
{
    tRequest& first = pool->mRequests[c->mQueue[0]];
    if (first.mState != kQueued)
        return;
    // Before the connection is known to be kept alive, a batch is sent only if the pool still
    // allows it; a lost pipeline or a failed request clears that permission, and batches then wait
    // for a reusable connection.
    const bool pipeline = pool->mPipeline && IsGetOrHead(first.mKind) &&
                          (pool->mPipelineBeforeKeepAlive || ProtoHttpCanReuse(c->mClient, first.mUrl));
    if (!pipeline) {
        SendRequest(pool, c, first, true);
        return;
    }
    SendRequest(pool, c, first, false);
    if (first.mState == kFailedRequest)
        return;
    // The front counts towards the batch, so the default of 4 allows three more behind it.
    int sent = 1;
    for (int i = 1; i < c->mCount && sent < pool->mBatch; ++i) {
        tRequest& r = pool->mRequests[c->mQueue[i]];
        // The batch ends at the first request that does not fit instead of skipping it, because
        // pipelined answers arrive in sending order and must match the queue.
        if (r.mState != kQueued || !IsGetOrHead(r.mKind) || !SameTarget(r.mUrl, first.mUrl))
            break;
        if (ProtoHttpStartGet(c->mClient, r.mUrl, r.mKind == 0) < 0)
            break;
        r.mSendTick = KeldTick();
        r.mState = kWaiting;
        ++sent;
    }
    c->mPipedSends = sent;
    // If the batch cannot be ended, the front fails and the others go back to kQueued, to be sent
    // once the front is released.
    if (ProtoHttpStartGet(c->mClient, nullptr, 0) < 0) {
        first.mState = kFailedRequest;
        Requeue(pool, c, 1);
    }
}

void PumpIdle(void* data, uint32_t) { KeldHttpPoolPump(static_cast<KeldHttpPool*>(data)); }

// The clients are given the pool as hook data, so the connection is looked up by client and the
// caller's hook receives the front request's own data.
int ForwardCustom(ProtoHttp* client, char* header, int size, const char* body, int bodyLength, void* data)
{
    auto* pool = static_cast<KeldHttpPool*>(data);
    if (!pool->mCustomHook)
        return 0;
    tConnection* c = ConnectionOf(pool, client);
    tRequest* r = c ? Current(pool, c) : nullptr;
    return pool->mCustomHook(client, header, size, body, bodyLength, r ? r->mHookData : nullptr);
}

void ForwardReceived(ProtoHttp* client, const char* header, int length, void* data)
{
    auto* pool = static_cast<KeldHttpPool*>(data);
    tConnection* c = ConnectionOf(pool, client);
    tRequest* r = c ? Current(pool, c) : nullptr;
    const int code = ProtoHttpQuery(client, KeldFourCC("code"), nullptr, 0);
    if (c && code == 408) {
        // Timed out by the server: everything on this connection is sent again, unseen.
        Requeue(pool, c, 0);
        // Disconnecting and marking the connection free lets the next pump send the whole queue
        // afresh. Returning here keeps the 408 from the caller's hook.
        ProtoHttpSet(client, KeldFourCC("disc"), 0, 0, nullptr);
        c->mBusy = kFree;
        return;
    }
    // The front request stays in place for the redirect; those pipelined behind it are queued
    // again.
    if (c && code >= 300 && code < 400)
        Requeue(pool, c, 1);
    if (c && ProtoHttpQuery(client, KeldFourCC("plst"), nullptr, 0) == 1) {
        // The setting is pool-wide: one lost pipeline stops early batching on all connections.
        pool->mPipelineBeforeKeepAlive = false;
        Requeue(pool, c, 1);
    }
    if (pool->mReceivedHook)
        pool->mReceivedHook(client, header, length, r ? r->mHookData : nullptr);
}

void FreeUrl(KeldHttpPool* pool, tRequest& r)
{
    KeldHostFree(r.mOwnedUrl, kTagPool, pool->mGroupId, pool->mGroupData);
    r.mOwnedUrl = nullptr;
}

// Chooses a connection for the request; its index, or -1.
int Choose(KeldHttpPool* pool, tRequest& r)
{
    if (pool->mPipeline && IsGetOrHead(r.mKind)) {
        for (int i = 0; i < pool->mConnectionCount; ++i) {
            tConnection& c = pool->mConnections[i];
            if (c.mCount == 0)
                continue;
            const tRequest& last = pool->mRequests[c.mQueue[c.mCount - 1]];
            if (last.mState == kQueued && SameTarget(last.mUrl, r.mUrl) &&
                (last.mReused || pool->mPipelineBeforeKeepAlive)) {
                r.mReused = true;
                return i;
            }
        }
    }
    bool marked[kKeldHttpPoolConnections] = {};
    for (int i = 0; i < pool->mConnectionCount; ++i)
        marked[i] = ProtoHttpCanReuse(pool->mConnections[i].mClient, r.mUrl) == 1;
    for (int length = 0; length < kKeldHttpPoolQueue; ++length) {
        int oldest = -1;
        for (int i = 0; i < pool->mConnectionCount; ++i) {
            const tConnection& c = pool->mConnections[i];
            if (c.mCount != length)
                continue;
            if (marked[i]) {
                ++pool->mReuses;
                r.mReused = true;
                return i;
            }
            // The signed difference orders ticks across a wrap: 0xFFFFFFF0 minus 0x00000010 is
            // -32, so the first counts as older.
            if (oldest < 0 || int32_t(c.mLastTick - pool->mConnections[oldest].mLastTick) < 0)
                oldest = i;
        }
        if (oldest >= 0) {
            r.mReused = false;
            return oldest;
        }
    }
    return -1;
}

// Takes the request out of its queue and, if it was the front, decides what the connection does
// next. It reads the request's state, so it must run before the slot is cleared.
void Detach(KeldHttpPool* pool, tRequest& r)
{
    if (r.mConnection < 0)
        return;
    tConnection& c = pool->mConnections[r.mConnection];
    const int index = IndexOf(pool, &r);
    int at = -1;
    for (int i = 0; i < c.mCount; ++i)
        if (c.mQueue[i] == index)
            at = i;
    if (at < 0)
        return;
    for (int i = at; i + 1 < c.mCount; ++i)
        c.mQueue[i] = c.mQueue[i + 1];
    --c.mCount;
    // Leaving from behind the front does not disturb the answer in progress.
    if (at != 0)
        return;
    if (c.mCount == 0) {
        c.mBusy = kFree;
        return;
    }
    tRequest& next = pool->mRequests[c.mQueue[0]];
    if (next.mState == kQueued) {
        c.mBusy = kFree;
    } else if (next.mState == kWaiting) {
        // With A complete and B waiting, B's answer follows on the same connection and the client
        // is told to move on to it. If A is dropped before its end, the rest of A's answer would
        // come first, so B and those behind it are queued again.
        if (r.mState == kComplete) {
            next.mState = kAnswering;
            ProtoHttpSet(c.mClient, KeldFourCC("pnxt"), 0, 0, nullptr);
        } else {
            Requeue(pool, &c, 0);
            c.mBusy = kFree;
        }
    }
}

} // namespace

// A count above kKeldHttpPoolConnections is reduced to it; one below 1 gives null, as does a
// failed allocation.
KeldHttpPool* KeldHttpPoolNew(int bufferSize, int clientCount)
{
    if (clientCount < 1)
        return nullptr;
    if (clientCount > kKeldHttpPoolConnections)
        clientCount = kKeldHttpPoolConnections;
    uint32_t id;
    void* data;
    KeldMemGroupCurrent(&id, &data);
    auto* pool = static_cast<KeldHttpPool*>(KeldHostAlloc(sizeof(KeldHttpPool), kTagPool, id, data));
    if (!pool)
        return nullptr;
    std::memset(static_cast<void*>(pool), 0, sizeof *pool);
    pool->mGroupId = id;
    pool->mGroupData = data;
    pool->mPipeline = true;
    pool->mPipelineBeforeKeepAlive = true;
    pool->mCopyUrls = true;
    pool->mBatch = 4;
    pool->mNextHandle = 1;
    for (tRequest& r : pool->mRequests)
        r.mConnection = -1;
    for (int i = 0; i < clientCount; ++i) {
        tConnection& c = pool->mConnections[i];
        c.mClient = ProtoHttpNew(bufferSize);
        if (!c.mClient) {
            KeldHttpPoolFree(pool);
            return nullptr;
        }
        // Counted only once the client exists, so the clean-up after a failure frees exactly the
        // clients that were created.
        ++pool->mConnectionCount;
        c.mBusy = kFree;
        c.mLastTick = KeldTick();
        ProtoHttpSet(c.mClient, KeldFourCC("keep"), 1, 0, nullptr);
        ProtoHttpSet(c.mClient, KeldFourCC("pipe"), 1, 0, nullptr);
        ProtoHttpSetHooks(c.mClient, ForwardCustom, ForwardReceived, pool);
    }
    KeldIdleAdd(PumpIdle, pool);
    return pool;
}

void KeldHttpPoolFree(KeldHttpPool* pool)
{
    if (!pool)
        return;
    // Removed from the idle pump first, so no callback reaches a pool that is being taken apart.
    KeldIdleRemove(PumpIdle, pool);
    for (tRequest& r : pool->mRequests)
        if (r.mHandle)
            FreeUrl(pool, r);
    for (int i = 0; i < pool->mConnectionCount; ++i)
        ProtoHttpFree(pool->mConnections[i].mClient);
    KeldHostFree(pool, kTagPool, pool->mGroupId, pool->mGroupData);
}

// Each allocation takes the next number, so a released handle does not match the slot's next user.
// -1 means that all slots are taken.
int32_t KeldHttpPoolAlloc(KeldHttpPool* pool)
{
    if (!pool)
        return -1;
    for (tRequest& r : pool->mRequests) {
        if (r.mHandle != 0)
            continue;
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        r.mConnection = -1;
        r.mHandle = pool->mNextHandle;
        pool->mNextHandle = (pool->mNextHandle & 0x7FFFFFFF) + 1;
        if (pool->mNextHandle <= 0)
            pool->mNextHandle = 1;
        return r.mHandle;
    }
    return -1;
}

// On -2, and on -3 for a full queue or no memory for the URL, the handle stays new and can be
// started again. On -3 after a failed send it is already queued and failed, and must be released.
int KeldHttpPoolStart(KeldHttpPool* pool, int32_t handle, const char* url, const char* body, int bodyLength, int kind)
{
    tRequest* r = Find(pool, handle);
    if (!r || !url || r->mState != kNew || kind < 0 || kind > 5)
        return -1;
    r->mIssueTick = KeldTick();
    r->mUrl = url;
    r->mBody = body;
    r->mBodyLength = bodyLength;
    r->mKind = kind;
    const int index = Choose(pool, *r);
    if (index < 0)
        return -2;
    tConnection& c = pool->mConnections[index];
    if (c.mCount >= kKeldHttpPoolQueue)
        return -3;
    if (pool->mCopyUrls) {
        const size_t length = std::strlen(url);
        r->mOwnedUrl = static_cast<char*>(KeldHostAlloc(length + 1, kTagPool, pool->mGroupId, pool->mGroupData));
        if (!r->mOwnedUrl)
            return -3;
        std::memcpy(r->mOwnedUrl, url, length + 1);
        r->mUrl = r->mOwnedUrl;
    }
    if (c.mCount > 0) {
        ++pool->mPipelined;
        if (pool->mPipelined > pool->mPipelinedMax)
            pool->mPipelinedMax = pool->mPipelined;
    }
    c.mQueue[c.mCount++] = IndexOf(pool, r);
    r->mConnection = index;
    r->mState = kQueued;
    ++pool->mInFlight;
    if (pool->mInFlight > pool->mInFlightMax)
        pool->mInFlightMax = pool->mInFlight;
    // With pipelining on, GET and HEAD wait for the pump even on an empty connection, so that
    // requests started shortly after can join the batch.
    if ((c.mCount == 1 && !pool->mPipeline) || !IsGetOrHead(kind)) {
        SendRequest(pool, &c, *r, true);
        if (r->mState == kFailedRequest)
            return -3;
    }
    return 0;
}

// A connection that SendQueued has just started is pumped in the same pass. Only working
// connections refresh mLastTick, which is how Choose finds the one idle longest.
void KeldHttpPoolPump(KeldHttpPool* pool)
{
    if (!pool)
        return;
    for (int i = 0; i < pool->mConnectionCount; ++i) {
        tConnection& c = pool->mConnections[i];
        if (c.mBusy == kFree && c.mCount > 0)
            SendQueued(pool, &c);
        if (c.mBusy == kWorking) {
            ProtoHttpPump(c.mClient);
            c.mLastTick = KeldTick();
        }
    }
}

// Returns 0 while the request has nothing to read yet, including while another request is at the
// front; -2 means that it failed. It pumps the client itself, so reading makes progress without
// the idle pump.
int KeldHttpPoolRead(KeldHttpPool* pool, int32_t handle, char* buffer, int minimum, int maximum)
{
    tRequest* r = Find(pool, handle);
    if (!r)
        return -1;
    if (r->mState == kFailedRequest)
        return -2;
    if (r->mConnection < 0 || (r->mState != kAnswering && r->mState != kComplete))
        return 0;
    tConnection& c = pool->mConnections[r->mConnection];
    if (Current(pool, &c) != r)
        return 0;
    ProtoHttpPump(c.mClient);
    if (r->mState != kAnswering && r->mState != kComplete)
        return 0; // put back by the answer (a 408)
    int got = ProtoHttpRead(c.mClient, buffer, minimum, maximum);
    if (got == -3)
        got = 0; // not answered yet
    if (got > 0)
        r->mBodyRead += got;
    const int done = ProtoHttpQuery(c.mClient, KeldFourCC("done"), nullptr, 0);
    // A failure counts even if bytes were just read. Requests behind are queued again, and early
    // batching is switched off for the pool.
    if (done < 0) {
        r->mState = kFailedRequest;
        pool->mPipelineBeforeKeepAlive = false;
        Requeue(pool, &c, 1);
        return -2;
    }
    // A finished transfer may still have body bytes to hand out, so the request completes only
    // when the read returns an end code instead of data. Detach relies on this state to pass the
    // connection on.
    if (r->mState == kAnswering && done == 1 && (got == -1 || got == -4)) {
        r->mState = kComplete;
        r->mDoneTick = KeldTick();
    }
    return got;
}

// Works in any state, so it also cancels. A request that never completed is timed up to now, and
// one that was never started is left out of the statistics.
void KeldHttpPoolRelease(KeldHttpPool* pool, int32_t handle)
{
    tRequest* r = Find(pool, handle);
    if (!r)
        return;
    if (r->mState != kNew) {
        --pool->mInFlight;
        const uint32_t duration = (r->mDoneTick ? r->mDoneTick : KeldTick()) - r->mIssueTick;
        pool->mDurationSum += duration;
        if (duration > pool->mDurationMax)
            pool->mDurationMax = duration;
    }
    // Detaching comes first because it needs the state and queue position that the memset erases.
    // Clearing the handle is what frees the slot.
    Detach(pool, *r);
    FreeUrl(pool, *r);
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    r->mConnection = -1;
}

int KeldHttpPoolQuery(KeldHttpPool* pool, int32_t handle, uint32_t selector, void* buffer, int size)
{
    tRequest* r = Find(pool, handle);
    if (!r)
        return -1;
    // A failed request at the front still passes its queries to the client, so the caller can ask
    // it for details.
    if (r->mConnection >= 0 && r->mState >= kAnswering && Current(pool, &pool->mConnections[r->mConnection]) == r)
        return ProtoHttpQuery(pool->mConnections[r->mConnection].mClient, selector, buffer, size);
    if (r->mState == kFailedRequest)
        return -1;
    // Before its turn a request answers 0 for 'done' and 'data', meaning not yet, so that polling
    // callers do not take waiting for an error.
    return (selector == KeldFourCC("done") || selector == KeldFourCC("data")) ? 0 : -1;
}

int KeldHttpPoolSet(KeldHttpPool* pool, int32_t handle, uint32_t selector, int value, int value2, const char* text)
{
    if (!pool)
        return -1;
    // A handle below 1 addresses the pool. The first three selectors are its own and stop here;
    // the others, 'pipe' and 'spam' included, also go to every client.
    if (handle < 1) {
        switch (selector) {
        case KeldFourCC("copy"):
            pool->mCopyUrls = value != 0;
            return 0;
        case KeldFourCC("maxp"):
            pool->mBatch = value < 1 ? 1 : value;
            return 0;
        case KeldFourCC("pwka"):
            pool->mPipelineBeforeKeepAlive = value != 0;
            return 0;
        case KeldFourCC("pipe"):
            pool->mPipeline = value != 0;
            break;
        case KeldFourCC("spam"):
            pool->mSpam = value;
            break;
        default:
            break;
        }
        for (int i = 0; i < pool->mConnectionCount; ++i)
            ProtoHttpSet(pool->mConnections[i].mClient, selector, value, value2, text);
        return 0;
    }
    tRequest* r = Find(pool, handle);
    if (!r)
        return -1;
    // No connection is chosen before the start, so the hook data and the timeout are kept in the
    // request; SendRequest applies the timeout later.
    if (r->mState == kNew && selector == KeldFourCC("cbup")) {
        r->mHookData = const_cast<char*>(text);
        return 0;
    }
    if (r->mState == kNew && selector == KeldFourCC("time")) {
        r->mTimeout = value;
        return 0;
    }
    if (r->mConnection < 0)
        return -1;
    // After the start a setting goes straight to the client, which the other requests in that
    // queue share.
    return ProtoHttpSet(pool->mConnections[r->mConnection].mClient, selector, value, value2, text);
}

void KeldHttpPoolSetHooks(KeldHttpPool* pool, ProtoHttpCustomHeaderHook custom, ProtoHttpReceiveHeaderHook received)
{
    if (!pool)
        return;
    pool->mCustomHook = custom;
    pool->mReceivedHook = received;
}

// Gives the internal state number, 0 for new to 5 for failed, or -1 for an unknown handle.
int KeldHttpPoolRequestState(KeldHttpPool* pool, int32_t handle)
{
    const tRequest* r = Find(pool, handle);
    return r ? r->mState : -1;
}
