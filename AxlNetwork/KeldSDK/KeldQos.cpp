/*
 * Measures latency, bandwidth and firewall type with datagram probes and small HTTP queries
 * answered in XML. Each request is a record in a list, and the pump moves it through its phases by
 * at most one step a call. The socket callback feeds replies into the same records, with the lock
 * held on both sides. Neither reports results directly: the pump compares each record's flags with
 * those last reported and calls the owner when they differ. Finished records stay in the list,
 * open to queries, until they are cancelled.
 */
#include "AxlNetwork/KeldSDK/KeldQos.h"

#include "AxlNetwork/KeldSDK/KeldConn.h"
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldIdle.h"
#include "AxlNetwork/KeldSDK/KeldLock.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/KeldSDK/KeldTick.h"
#include "AxlNetwork/KeldSDK/KeldXml.h"
#include "AxlNetwork/KeldSDK/ProtoHttp.h"
#include "Core/AxlKernel/io/Tampak.h"

#include <cstdio>

#include <cstring>

namespace {

constexpr uint32_t kTagQos = KeldFourCC("dqos");
constexpr uint16_t kDefaultLocalPort = 7673;
// The lower bound for the 'time' setting, and also the initial timeout and the limit given to the
// host lookup.
constexpr int kMinTimeout = 5000;
constexpr int kMinResend = 200;

// Takes the place of a null callback, so mCallback can be called without a check.
void NoCallback(KeldQos*, void*, int, void*) {}

// Probe words are 32-bit big-endian.
uint32_t Word(const uint8_t* data, int index) { return Zo::Compression::ReadBigEndian(data + 4 * index, 4); }

void PutWord(uint8_t* p, uint32_t value) { Zo::Compression::WriteBigEndian(p, value, 4); }

KeldQosRequestRecord* FindRequest(KeldQos* qos, uint32_t id)
{
    for (KeldQosRequestRecord* r = qos->mRequests; r; r = r->mNext)
        if (r->mResult.mRequestId == id)
            return r;
    return nullptr;
}

// A 20-byte probe from someone else, answered in listen mode with how we see them.
int AnswerProbe(KeldQos* qos, const uint8_t* data, uint32_t fromAddress, uint16_t fromPort, uint8_t* reply,
                int replySize)
{
    ++qos->mCounters[kKeldQosProbesReceived];
    const int echo = qos->mEchoLength < 0 ? 0 : (qos->mEchoLength > kKeldQosMaxEcho ? kKeldQosMaxEcho : qos->mEchoLength);
    // The answer is sent whole or not at all. The probe has been counted as received by now even
    // when nobody listens.
    if (!qos->mListen || replySize < 30 + echo)
        return 0;
    // The 20 probe bytes go back unchanged, which returns the sender's request id and send tick.
    // Then come the address at 20, the port at 24, the echo length at 26 and the echo data at 30,
    // the layout ReadLatencyReply takes apart.
    std::memcpy(reply, data, 20);
    PutWord(reply + 20, fromAddress);
    reply[24] = uint8_t(fromPort >> 8);
    reply[25] = uint8_t(fromPort);
    PutWord(reply + 26, uint32_t(echo));
    std::memcpy(reply + 30, qos->mEchoData, size_t(echo));
    ++qos->mCounters[kKeldQosProbesAnswered];
    return 30 + echo;
}

void ReadBandwidthEcho(KeldQos* qos, KeldQosRequestRecord* r, const uint8_t* data, uint32_t now)
{
    // Only echoes that carry the id and secret from the bandwidth answer count.
    if (Word(data, 1) != r->mServerId || Word(data, 2) != r->mServerSecret)
        return;
    ++r->mEchoes;
    if (r->mEchoes == 1) {
        r->mFirstEchoTick = now;
        r->mResult.mBandwidthEcho = Word(data, 5);
    } else {
        // The factor 8000 turns bytes per millisecond into bits per second, and the 64-bit product
        // leaves room for it. Ten echoes of 1200 bytes, the last 50 ms after the first, give
        // 96000000 / 50 = 1920000. When no time has passed the product is stored undivided.
        const uint64_t bits = uint64_t(r->mEchoes) * uint64_t(r->mProbeSize) * 8000u;
        const uint32_t ms = now - r->mFirstEchoTick;
        r->mResult.mBandwidth = uint32_t(ms ? bits / ms : bits);
    }
    // Word 3 is the probe's own number, so the echo of the last probe ends the round whether or
    // not earlier ones were lost. If the last one is lost, the request runs into its timeout.
    if (int32_t(Word(data, 3)) == r->mNumProbes) {
        if (qos->mFirewallKnown)
            r->mResult.mFlags |= kKeldQosComplete;
        else
            r->mPhase = kKeldQosAskFirewall;
    }
}

// Keeps the list sorted from small to large by shifting larger values up. Adding 30 to 20, 35, 50
// gives 20, 30, 35, 50, so the minimum is entry 0 and the median can be read by index.
void KeepLatency(KeldQosRequestRecord* r, uint32_t latency)
{
    int count = r->mLatencyCount;
    if (count == kKeldQosMaxProbes) {
        // In a full list a value no smaller than the largest would be the one dropped, so it is
        // not entered.
        if (latency >= r->mLatencies[count - 1])
            return;
        --count; // the largest makes room
    }
    int at = count;
    while (at > 0 && r->mLatencies[at - 1] > latency) {
        r->mLatencies[at] = r->mLatencies[at - 1];
        --at;
    }
    r->mLatencies[at] = latency;
    r->mLatencyCount = count + 1;
}

void ReadLatencyReply(KeldQosRequestRecord* r, const uint8_t* data, int length, uint32_t fromAddress, uint32_t now)
{
    QosResult& result = r->mResult;
    // Word 4 is the tick written into the probe when it was sent. Both ticks come from our own
    // clock, so the other side's clock does not matter, and unsigned subtraction survives a wrap.
    KeepLatency(r, now - Word(data, 4));
    result.mAddress = fromAddress;
    // Rewritten by each reply, so the result holds the external address as the latest answer saw
    // it.
    std::memset(&result.mExternal, 0, sizeof result.mExternal);
    result.mExternal.sin_family = AF_INET;
    std::memcpy(&result.mExternal.sin_addr, data + 20, 4); // both in network order
    std::memcpy(&result.mExternal.sin_port, data + 24, 2);
    result.mMinLatency = int32_t(r->mLatencies[0]);
    // For an even count this is the upper of the two middle values: with four entries, index 2.
    result.mMedianLatency = int32_t(r->mLatencies[r->mLatencyCount / 2]);

    // The stated echo length is the sender's word: bound it by our buffer and the datagram.
    uint32_t echo = Word(data + 26, 0);
    // The caller has checked that length is at least 30, so the subtraction cannot go below zero.
    // A datagram of 40 bytes that states 100 keeps 10.
    if (echo > uint32_t(length - 30))
        echo = uint32_t(length - 30);
    if (echo > kKeldQosMaxEcho)
        echo = kKeldQosMaxEcho;
    // Only the first echo data is kept; later replies leave it unchanged.
    if (echo > 0 && !(result.mFlags & kKeldQosEchoData)) {
        std::memcpy(result.mEchoData, data + 30, echo);
        result.mEchoLength = int32_t(echo);
        result.mFlags |= kKeldQosEchoData;
    }
    if (++result.mReplies == 1)
        result.mFlags |= kKeldQosFirstReply;
    // Word 3 returns the request's user value, whose lowest bit asks for latency alone.
    if (Word(data, 3) & 1) { // latency only
        // A quarter of the wanted replies is enough for this flag: with 10 wanted it is set at the
        // third reply, as 12 >= 10, while completion needs all 10.
        if (result.mReplies * 4 >= r->mProbesWanted)
            result.mFlags |= kKeldQosAllAnswered;
        if (result.mReplies >= r->mProbesWanted)
            result.mFlags |= kKeldQosComplete;
    } else if (result.mReplies >= r->mProbesWanted) {
        result.mFlags |= kKeldQosAllAnswered;
        // A late reply must not pull a record back that has already moved on to a later phase.
        if (r->mPhase == kKeldQosLatency)
            r->mPhase = kKeldQosAskBandwidth;
    }
}

} // namespace

// Sorts a datagram by its length and first two words, and returns the size of the answer to send,
// or 0. It does no socket work itself; the caller holds the lock and sends the answer.
int KeldQosReadDatagram(KeldQos* qos, const uint8_t* data, int length, uint32_t fromAddress, uint16_t fromPort,
                        uint32_t now, uint8_t* reply, int replySize)
{
    if (length > kKeldQosMaxDatagram)
        length = kKeldQosMaxDatagram;
    if (length < 8) { // not even the two words every kind starts with
        ++qos->mCounters[kKeldQosShortDropped];
        return 0;
    }
    // Request ids start at 2, so a zero first word can belong to no request.
    if (Word(data, 0) == 0) {
        ++qos->mCounters[kKeldQosZeroDropped];
        return 0;
    }
    // Length alone marks a probe from another machine, since the replies to our own probes have at
    // least 28 bytes.
    if (length == 20)
        return AnswerProbe(qos, data, fromAddress, fromPort, reply, replySize);
    KeldQosRequestRecord* r = FindRequest(qos, Word(data, 0));
    if (!r) {
        ++qos->mCounters[kKeldQosUnknownDropped];
        return 0;
    }
    // A completed request still takes replies, so its figures can change after completion; a
    // failed or timed-out one is frozen.
    if (r->mResult.mFlags & (kKeldQosFailed | kKeldQosTimedOut))
        return 0;
    // The second word carries the service's request id and selects the layout: 0 or 1 is read as a
    // latency reply of at least 30 bytes, anything larger as a bandwidth echo of at least 28.
    const bool bandwidth = Word(data, 1) > 1;
    if (length < (bandwidth ? 28 : 30)) {
        ++qos->mCounters[kKeldQosShortDropped];
        return 0;
    }
    ++qos->mCounters[kKeldQosRepliesReceived];
    if (bandwidth)
        ReadBandwidthEcho(qos, r, data, now);
    else
        ReadLatencyReply(r, data, length, fromAddress, now);
    return 0;
}

// Drains the socket until a read returns nothing. The lock is taken for each datagram and released
// before the answer is sent, so the pump is not held up by the send.
int KeldQosReceive(KeldSocket* socket, int /*reason*/, void* data)
{
    KeldQos* qos = static_cast<KeldQos*>(data);
    uint8_t datagram[kKeldQosMaxDatagram];
    uint8_t reply[30 + kKeldQosMaxEcho];
    for (;;) {
        sockaddr from{};
        int fromLength = sizeof from;
        const int length = KeldSockRecvFrom(socket, datagram, sizeof datagram, 0, &from, &fromLength);
        if (length <= 0)
            break;
        KeldLockEnter(&qos->mLock);
        const int answer = KeldQosReadDatagram(qos, datagram, length, KeldSockAddrHost(&from), KeldSockAddrPort(&from),
                                               KeldTick(), reply, sizeof reply);
        KeldLockLeave(&qos->mLock);
        if (answer > 0)
            KeldSockSendTo(socket, reply, answer, 0, &from, sizeof from);
    }
    return 0;
}

// Serves both parameter queries; the phase tells which one is being answered. The fields are
// stored before they are checked, so after -1 they may hold unusable values, and the failed flag
// keeps the pump from using them.
int KeldQosReadAnswer(KeldQosRequestRecord* request, const char* answer)
{
    const char* root = KeldXmlFind(std::strchr(answer, '<'), "qos");
    int32_t probes = KeldXmlContentInt(KeldXmlFind(root, ".numprobes"), 0);
    int32_t size = KeldXmlContentInt(KeldXmlFind(root, ".probesize"), 0);
    const int32_t port = KeldXmlContentInt(KeldXmlFind(root, ".qosport"), 0);
    // The server's numbers size our probe buffer and rounds: keep them inside both.
    probes = probes < 0 ? 0 : (probes > kKeldQosMaxProbes ? kKeldQosMaxProbes : probes);
    size = size < 0 ? 0 : (size > kKeldQosMaxProbeSize ? kKeldQosMaxProbeSize : size);
    request->mNumProbes = probes;
    request->mProbeSize = size;
    request->mTargetPort = uint16_t(port);
    request->mServerId = uint32_t(KeldXmlContentInt(KeldXmlFind(root, ".requestid"), 0));
    request->mServerSecret = uint32_t(KeldXmlContentInt(KeldXmlFind(root, ".reqsecret"), 0));
    // Bandwidth needs at least two probes because the first echo only starts the clock. A latency
    // answer may leave out size and count, as that phase uses mProbesWanted instead.
    if (port <= 0 || port > 0xFFFF || request->mServerId == 0 ||
        (request->mPhase == kKeldQosAskBandwidth && (size == 0 || probes < 2))) {
        request->mResult.mFlags |= kKeldQosFailed;
        return -1;
    }
    return 0;
}

int KeldQosReadFirewallAnswer(KeldQosRequestRecord* request, const char* answer)
{
    const char* root = KeldXmlFind(std::strchr(answer, '<'), "firewall");
    const char* address = KeldXmlFind(root, ".ips.ips");
    const char* port = KeldXmlFind(root, ".ports.ports");
    int32_t count = KeldXmlContentInt(KeldXmlFind(root, ".numinterfaces"), 0);
    count = count < 0 ? 0 : (count > kKeldQosMaxInterfaces ? kKeldQosMaxInterfaces : count);
    int n = 0;
    // Walks the address and port lists side by side and stops at the shortest of the two lists and
    // the stated count. A count of 3 with only two addresses stores 2.
    for (; n < count && address && port; ++n) {
        request->mInterfaceAddress[n] = KeldXmlContentAddr(address, 0);
        request->mInterfacePort[n] = uint16_t(KeldXmlContentInt(port, 0));
        address = KeldXmlNextSibling(address);
        port = KeldXmlNextSibling(port);
    }
    request->mNumInterfaces = n;
    request->mFirewallId = uint32_t(KeldXmlContentInt(KeldXmlFind(root, ".requestid"), 0));
    request->mFirewallSecret = uint32_t(KeldXmlContentInt(KeldXmlFind(root, ".reqsecret"), 0));
    if (n == 0 || request->mFirewallId == 0) {
        request->mResult.mFlags |= kKeldQosFailed;
        return -1;
    }
    return 0;
}

namespace {

void IdleStep(void* data, uint32_t) { KeldQosPump(static_cast<KeldQos*>(data)); }

// Opens the datagram socket on the local port, or else on any port.
bool SetUpSocket(KeldQos* qos)
{
    // The first request opens the socket and later ones share it, so a changed 'lprt' has no
    // effect once it is open.
    if (qos->mSocket)
        return true;
    KeldSocket* socket = KeldSockOpen(AF_INET, kKeldSockDatagram, 0);
    if (!socket)
        return false;
    sockaddr address;
    KeldSockAddrSet(&address, 0, qos->mLocalPort);
    if (KeldSockBind(socket, &address, sizeof address) < 0) {
        // Port 0 lets the system choose a free port when the configured one cannot be bound.
        KeldSockAddrSet(&address, 0, 0);
        if (KeldSockBind(socket, &address, sizeof address) < 0) {
            KeldSockClose(socket);
            return false;
        }
    }
    std::memset(&address, 0, sizeof address);
    // The port really bound may differ from the one asked for, so it is read back for 'clpt' and
    // for the firewall type query.
    KeldSockQuery(socket, KeldFourCC("bind"), 0, &address, sizeof address);
    qos->mBoundPort = KeldSockAddrPort(&address);
    KeldSockSetCallback(socket, kKeldSockCallOnReceive, 5000, qos, KeldQosReceive);
    qos->mSocket = socket;
    return true;
}

} // namespace

KeldQos* KeldQosNew(KeldQosCallback callback, void* callbackData, int servicePort)
{
    uint32_t id;
    void* group;
    KeldMemGroupCurrent(&id, &group);
    auto* qos = static_cast<KeldQos*>(KeldHostAlloc(sizeof(KeldQos), kTagQos, id, group));
    if (!qos)
        return nullptr;
    std::memset(static_cast<void*>(qos), 0, sizeof *qos);
    qos->mGroupId = id;
    qos->mGroupData = group;
    qos->mCallback = callback ? callback : NoCallback;
    qos->mCallbackData = callbackData;
    qos->mServicePort = uint16_t(servicePort);
    qos->mLocalPort = kDefaultLocalPort;
    qos->mTimeout = kMinTimeout;
    qos->mResendInterval = 1000;
    // Leaves 0 free, which KeldQosRequest returns on failure and which the receiver drops.
    qos->mNextId = 2;
    KeldLockInit(&qos->mLock, "qosapi");
    // From here on the idle list can run the pump; the same function and data pair must be removed
    // before the record is freed.
    KeldIdleAdd(IdleStep, qos);
    return qos;
}

int KeldQosCancel(KeldQos* qos, uint32_t id)
{
    // Walking the links rather than the records makes removing the head the same as removing a
    // middle entry.
    for (KeldQosRequestRecord** link = &qos->mRequests; *link; link = &(*link)->mNext) {
        KeldQosRequestRecord* r = *link;
        if (r->mResult.mRequestId != id)
            continue;
        // The receive callback searches the list under this lock. Once the record is unlinked no
        // reply can reach it, and it can be released outside the lock.
        KeldLockEnter(&qos->mLock);
        *link = r->mNext;
        KeldLockLeave(&qos->mLock);
        if (r->mLookup)
            r->mLookup->Release(r->mLookup);
        ProtoHttpFree(r->mHttp);
        KeldHostFree(r, kTagQos, qos->mGroupId, qos->mGroupData);
        return 0;
    }
    return -1;
}

void KeldQosFree(KeldQos* qos)
{
    if (!qos)
        return;
    KeldIdleRemove(IdleStep, qos);
    while (qos->mRequests)
        KeldQosCancel(qos, qos->mRequests->mResult.mRequestId);
    // The socket goes before the lock, because its receive callback enters the lock.
    if (qos->mSocket)
        KeldSockClose(qos->mSocket);
    KeldLockDestroy(&qos->mLock);
    KeldHostFree(qos, kTagQos, qos->mGroupId, qos->mGroupData);
}

// Builds a request completely before linking it, and returns its id, or 0 when the socket, the
// memory, the lookup or the HTTP module cannot be had. The three unnamed parameters are ignored.
// No probe leaves here; the pump starts the work.
uint32_t KeldQosRequest(KeldQos* qos, const char* serviceHost, int probePort, int, int probes, int, uint32_t user)
{
    if (!SetUpSocket(qos))
        return 0;
    auto* r = static_cast<KeldQosRequestRecord*>(
        KeldHostAlloc(sizeof(KeldQosRequestRecord), kTagQos, qos->mGroupId, qos->mGroupData));
    if (!r)
        return 0;
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    r->mLookup = KeldSockLookup(serviceHost ? serviceHost : "", kMinTimeout);
    r->mHttp = ProtoHttpNew(4096);
    if (!r->mLookup || !r->mHttp) {
        if (r->mLookup)
            r->mLookup->Release(r->mLookup);
        ProtoHttpFree(r->mHttp);
        KeldHostFree(r, kTagQos, qos->mGroupId, qos->mGroupData);
        return 0;
    }
    // Kept within 1 and kKeldQosMaxProbes: 0 becomes 1, so a request always waits for at least one
    // reply.
    r->mProbesWanted = probes < 1 ? 1 : (probes > kKeldQosMaxProbes ? kKeldQosMaxProbes : probes);
    r->mUserValue = user;
    r->mProbePort = uint16_t(probePort);
    r->mPhase = kKeldQosLookup;
    r->mResult.mRequestId = qos->mNextId;
    // The timeout runs from this tick over all phases together, not for each one.
    r->mResult.mIssueTick = KeldTick();
    // After 65535 the numbering starts again at 2.
    qos->mNextId = qos->mNextId >= 0xFFFF ? 2 : qos->mNextId + 1;
    KeldLockEnter(&qos->mLock);
    r->mNext = qos->mRequests;
    qos->mRequests = r;
    KeldLockLeave(&qos->mLock);
    return r->mResult.mRequestId;
}

int KeldQosSet(KeldQos* qos, uint32_t selector, int value, const void* pointer)
{
    switch (selector) {
    case KeldFourCC("cbfp"):
        qos->mCallback = pointer ? reinterpret_cast<KeldQosCallback>(const_cast<void*>(pointer)) : NoCallback;
        return 0;
    case KeldFourCC("lena"):
        // Listening needs the socket, which the first request opens; until then the answer is -2.
        if (!qos->mSocket)
            return -2;
        qos->mListen = true;
        return 0;
    case KeldFourCC("ldis"):
        qos->mListen = false;
        return 0;
    case KeldFourCC("lprt"):
        qos->mLocalPort = uint16_t(value);
        return 0;
    case KeldFourCC("sprt"):
        qos->mServicePort = uint16_t(value);
        return 0;
    case KeldFourCC("time"):
        // Values under the floor are raised, not refused: 1000 becomes 5000. The resend interval
        // below is treated the same way with 200.
        qos->mTimeout = value < kMinTimeout ? kMinTimeout : value;
        return 0;
    case KeldFourCC("rira"):
        qos->mResendInterval = value < kMinResend ? kMinResend : value;
        return 0;
    case KeldFourCC("sdat"):
        // Cleared first, so a null pointer or a size of 0 or less removes the echo data; a longer
        // text is cut to the buffer.
        qos->mEchoLength = 0;
        if (pointer && value > 0) {
            qos->mEchoLength = value > kKeldQosMaxEcho ? kKeldQosMaxEcho : value;
            std::memcpy(qos->mEchoData, pointer, size_t(qos->mEchoLength));
        }
        return 0;
    case KeldFourCC("uidx"):
        qos->mUserIndex = value;
        return 0;
    case KeldFourCC("spam"):
        qos->mVerbosity = value;
        return 0;
    // Accepted without any effect.
    case KeldFourCC("sbps"):
        return 0;
    default:
        return -1;
    }
}

int KeldQosQuery(KeldQos* qos, uint32_t selector, uint32_t id, void* buffer, int size)
{
    switch (selector) {
    case KeldFourCC("clpt"):
        return qos->mBoundPort;
    case KeldFourCC("time"):
        return qos->mTimeout;
    case KeldFourCC("sess"):
        return 0;
    case KeldFourCC("list"):
        if (!buffer || size < int(sizeof qos->mCounters))
            return -1;
        std::memcpy(buffer, qos->mCounters, sizeof qos->mCounters);
        return 0;
    case KeldFourCC("requ"):
    case KeldFourCC("extn"): {
        // Both selectors share the checks: 'requ' copies the whole result and 'extn' only the
        // external address. A missing or small buffer gives -1, an unknown id -2.
        const bool whole = selector == KeldFourCC("requ");
        const int need = whole ? int(sizeof(QosResult)) : int(sizeof(sockaddr_in));
        if (!buffer || size < need)
            return -1;
        const KeldQosRequestRecord* r = FindRequest(qos, id);
        if (!r)
            return -2;
        std::memcpy(buffer, whole ? static_cast<const void*>(&r->mResult) : &r->mResult.mExternal, size_t(need));
        return 0;
    }
    default:
        return -1;
    }
}

namespace {

bool SendTo(KeldQos* qos, const void* data, int length, uint32_t address, uint16_t port)
{
    sockaddr to;
    KeldSockAddrSet(&to, address, port);
    // True only when the socket took the whole datagram.
    return KeldSockSendTo(qos->mSocket, data, length, 0, &to, sizeof to) == length;
}

// Starts a query without changing the phase. From here mWaitingHttp sends the pump to PumpHttp,
// and the phase still tells which question the answer belongs to.
void StartQuery(KeldQosRequestRecord* r, const char* url)
{
    r->mReply[0] = 0;
    if (ProtoHttpStartGet(r->mHttp, url, 0) < 0) {
        r->mResult.mFlags |= kKeldQosFailed;
        return;
    }
    r->mWaitingHttp = true;
}

// Type 1 asks for the latency parameters, type 2 for those of the bandwidth round.
void AskParameters(KeldQos* qos, KeldQosRequestRecord* r, int type)
{
    char url[192];
    std::snprintf(url, sizeof url, "http://%s:%u/qos/qos?vers=%d&qtyp=%d&prpt=%u", r->mHost, qos->mServicePort, 1,
                  type, r->mProbePort);
    StartQuery(r, url);
}

void FirewallRound(KeldQos* qos, KeldQosRequestRecord* r, uint32_t now)
{
    uint8_t probe[8];
    PutWord(probe, r->mFirewallId);
    PutWord(probe + 4, r->mFirewallSecret);
    for (int i = 0; i < r->mNumInterfaces; ++i)
        SendTo(qos, probe, sizeof probe, r->mInterfaceAddress[i], r->mInterfacePort[i]);
    // After five rounds the probes pause for one resend interval, then the pump sets the phase
    // back. The count is not reset by that, so each later visit sends a single round and pauses
    // again.
    if (++r->mRounds >= 5) {
        r->mPhase = kKeldQosWaitFirewall;
        r->mRoundTick = now;
    }
}

// The element found in the answer decides how it is parsed, and the phase then decides what comes
// next. An answer with none of the three elements fails the request.
void ReadReply(KeldQos* qos, KeldQosRequestRecord* r)
{
    const char* root = std::strchr(r->mReply, '<');
    if (KeldXmlFind(root, "firewall")) {
        KeldQosReadFirewallAnswer(r, r->mReply);
    } else if (const char* type = KeldXmlFind(root, "firetype")) {
        qos->mFirewallType = KeldXmlContentInt(KeldXmlFind(type, ".firetype"), 0);
        // Known for the whole module from now on, so later requests complete after bandwidth
        // without the firewall phases.
        qos->mFirewallKnown = true;
        r->mRounds = 5;
        int event = qos->mFirewallType;
        // Event kind 0 passes a pointer to the firewall type; request changes use kind 1 with a
        // KeldQosEvent.
        qos->mCallback(qos, &event, 0, qos->mCallbackData);
    } else if (KeldXmlFind(root, "qos")) {
        KeldQosReadAnswer(r, r->mReply);
    } else {
        r->mResult.mFlags |= kKeldQosFailed;
    }
    // A failed request must not move on to a phase whose parameters were refused.
    if (r->mResult.mFlags & kKeldQosFailed)
        return;
    switch (r->mPhase) {
    case kKeldQosLookup:
        r->mPhase = kKeldQosLatency;
        break;
    case kKeldQosAskBandwidth:
        r->mPhase = kKeldQosSendBandwidth;
        break;
    case kKeldQosAskFirewall:
        r->mPhase = kKeldQosFirewallProbes;
        break;
    case kKeldQosFirewallProbes:
    // The type answer can arrive during the probe rounds or in the pause between them; either way
    // it completes the request.
    case kKeldQosWaitFirewall:
        r->mResult.mFlags |= kKeldQosComplete;
        break;
    default:
        break;
    }
}

void PumpHttp(KeldQos* qos, KeldQosRequestRecord* r, uint32_t now)
{
    ProtoHttpPump(r->mHttp);
    const int result = ProtoHttpReadAll(r->mHttp, r->mReply, sizeof r->mReply);
    // -3 is taken as an answer still under way. During the firewall phase each such visit sends
    // another round of probes, so they go out while the type query is open.
    if (result == -3) {
        if (r->mPhase == kKeldQosFirewallProbes)
            FirewallRound(qos, r, now);
        return;
    }
    r->mWaitingHttp = false;
    if (result < 0 || ProtoHttpQuery(r->mHttp, KeldFourCC("code"), nullptr, 0) != 200) {
        r->mResult.mFlags |= kKeldQosFailed;
        return;
    }
    ReadReply(qos, r);
}

// Takes one step of a request that has no query open. The phases that only wait for datagrams or a
// pause fall to the default and do nothing.
void PumpPhase(KeldQos* qos, KeldQosRequestRecord* r, uint32_t now)
{
    char url[256];
    switch (r->mPhase) {
    case kKeldQosLookup: {
        if (!r->mLookup)
            return;
        const int state = r->mLookup->Done(r->mLookup);
        if (state == 0)
            return;
        // The address must be read before the lookup is released on the next line.
        const uint32_t address = state > 0 ? KeldSockLookupAddress(r->mLookup) : 0;
        r->mLookup->Release(r->mLookup);
        r->mLookup = nullptr;
        if (state < 0) {
            r->mResult.mFlags |= kKeldQosFailed;
            return;
        }
        r->mTargetAddress = address;
        // The host is kept in dotted form, so the queries need no further lookup: 0xC0A80102
        // becomes 192.168.1.2.
        std::snprintf(r->mHost, sizeof r->mHost, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                      (address >> 8) & 0xFF, address & 0xFF);
        AskParameters(qos, r, 1);
        return;
    }
    case kKeldQosLatency: {
        // One probe goes out per pump, so the pump rate spaces them. Once all are sent, only the
        // resend step in KeldQosPump opens this again.
        if (r->mSendingComplete)
            return;
        uint8_t probe[20];
        PutWord(probe, r->mResult.mRequestId);
        PutWord(probe + 4, r->mServerId);
        PutWord(probe + 8, r->mServerSecret);
        PutWord(probe + 12, r->mUserValue);
        // The send tick comes back in the reply and gives the round-trip time.
        PutWord(probe + 16, now);
        if (!SendTo(qos, probe, sizeof probe, r->mTargetAddress, r->mTargetPort)) {
            r->mResult.mFlags |= kKeldQosFailed;
            return;
        }
        if (++r->mResult.mProbesSent >= r->mProbesWanted) {
            r->mSendingComplete = true;
            r->mRoundTick = now;
        }
        return;
    }
    case kKeldQosAskBandwidth:
        AskParameters(qos, r, 2);
        return;
    case kKeldQosSendBandwidth: {
        uint8_t probe[kKeldQosMaxProbeSize] = {};
        // The five header words need 20 bytes, so a smaller size from the service is raised.
        const int size = r->mProbeSize < 20 ? 20 : r->mProbeSize;
        PutWord(probe, r->mResult.mRequestId);
        PutWord(probe + 4, r->mServerId);
        PutWord(probe + 8, r->mServerSecret);
        PutWord(probe + 16, uint32_t(r->mNumProbes));
        // All probes leave in one call, back to back, so that the spacing of their echoes reflects
        // the line and not the pump rate. Word 3 numbers them from 1 to mNumProbes, and the echo
        // of the last number ends the round.
        for (int i = 1; i <= r->mNumProbes; ++i) {
            PutWord(probe + 12, uint32_t(i));
            SendTo(qos, probe, size, r->mTargetAddress, r->mTargetPort);
            ++r->mSent;
        }
        r->mPhase = kKeldQosWaitBandwidth;
        return;
    }
    case kKeldQosAskFirewall:
        std::snprintf(url, sizeof url, "http://%s:%u/qos/firewall?vers=%d&nint=%d", r->mHost, qos->mServicePort, 1,
                      kKeldQosMaxInterfaces);
        StartQuery(r, url);
        return;
    case kKeldQosFirewallProbes: {
        const uint32_t local = uint32_t(KeldConnQuery(KeldFourCC("addr"), 0, nullptr, 0));
        std::snprintf(url, sizeof url, "http://%s:%u/qos/firetype?vers=%d&rqid=%u&rqsc=%u&inip=%u&inpt=%u", r->mHost,
                      qos->mServicePort, 1, r->mFirewallId, r->mFirewallSecret, local, qos->mBoundPort);
        // Gives the coming query a full five rounds before the first pause.
        r->mRounds = 0;
        StartQuery(r, url);
        return;
    }
    default:
        return;
    }
}

} // namespace

void KeldQosPump(KeldQos* qos)
{
    const uint32_t now = KeldTick();
    KeldLockEnter(&qos->mLock);
    for (KeldQosRequestRecord* r = qos->mRequests; r; r = r->mNext) {
        QosResult& result = r->mResult;
        const bool ended = result.mFlags & (kKeldQosFailed | kKeldQosTimedOut);
        if (!ended && r->mSendingComplete && result.mReplies < r->mProbesWanted &&
            int32_t(now - r->mRoundTick) > qos->mResendInterval) {
            // Only the missing probes are sent again. With 10 sent and 7 answered, mResent grows
            // by 3 and mProbesSent falls to 7, so the latency phase sends three more.
            r->mResent += result.mProbesSent - result.mReplies;
            result.mProbesSent = result.mReplies;
            r->mSendingComplete = false;
        }
        if (r->mPhase == kKeldQosWaitFirewall && int32_t(now - r->mRoundTick) > qos->mResendInterval)
            r->mPhase = kKeldQosFirewallProbes;
        if (!(result.mFlags & (kKeldQosFailed | kKeldQosTimedOut | kKeldQosComplete))) {
            if (r->mWaitingHttp)
                PumpHttp(qos, r, now);
            else
                PumpPhase(qos, r, now);
        }
        // The flags are read again because the step above may just have completed or failed the
        // request, and such a request must not be marked as timed out too.
        if (!(result.mFlags & (kKeldQosFailed | kKeldQosTimedOut | kKeldQosComplete)) &&
            int32_t(now - result.mIssueTick) > qos->mTimeout)
            result.mFlags |= kKeldQosTimedOut;
        // Flags set by the receive callback since the last pump are also noticed here.
        if (result.mFlags != r->mReportedFlags) {
            // The owner gets a copy, so changes it makes do not reach the record.
            QosResult copy = result;
            KeldQosEvent event{&copy, r->mReportedFlags, result.mFlags};
            // Updated after the event has taken the old flags and before the callback runs, so
            // each change is reported once.
            r->mReportedFlags = result.mFlags;
            // The callback runs with the lock held, and the loop reads r->mNext after it returns,
            // so the record has to outlive the call.
            qos->mCallback(qos, &event, 1, qos->mCallbackData);
        }
    }
    KeldLockLeave(&qos->mLock);
}
