#include "AxlNetwork/KeldSDK/KeldQos.h"

#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/KeldSDK/KeldTick.h"
#include "AxlNetwork/KeldSDK/KeldXml.h"

#include <cstring>

namespace {

uint32_t Word(const uint8_t* data, int index)
{
    const uint8_t* p = data + 4 * index;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutWord(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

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
    if (!qos->mListen || replySize < 30 + echo)
        return 0;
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
    if (Word(data, 1) != r->mServerId || Word(data, 2) != r->mServerSecret)
        return;
    ++r->mEchoes;
    if (r->mEchoes == 1) {
        r->mFirstEchoTick = now;
        r->mResult.mBandwidthEcho = Word(data, 5);
    } else {
        const uint64_t bits = uint64_t(r->mEchoes) * uint64_t(r->mProbeSize) * 8000u;
        const uint32_t ms = now - r->mFirstEchoTick;
        r->mResult.mBandwidth = uint32_t(ms ? bits / ms : bits);
    }
    if (int32_t(Word(data, 3)) == r->mNumProbes) {
        if (qos->mFirewallKnown)
            r->mResult.mFlags |= kKeldQosComplete;
        else
            r->mPhase = kKeldQosAskFirewall;
    }
}

void KeepLatency(KeldQosRequestRecord* r, uint32_t latency)
{
    int count = r->mLatencyCount;
    if (count == kKeldQosMaxProbes) {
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
    KeepLatency(r, now - Word(data, 4));
    result.mAddress = fromAddress;
    std::memset(&result.mExternal, 0, sizeof result.mExternal);
    result.mExternal.sin_family = AF_INET;
    std::memcpy(&result.mExternal.sin_addr, data + 20, 4); // both in network order
    std::memcpy(&result.mExternal.sin_port, data + 24, 2);
    result.mMinLatency = int32_t(r->mLatencies[0]);
    result.mMedianLatency = int32_t(r->mLatencies[r->mLatencyCount / 2]);

    // The stated echo length is the sender's word: bound it by our buffer and the datagram.
    uint32_t echo = Word(data + 26, 0);
    if (echo > uint32_t(length - 30))
        echo = uint32_t(length - 30);
    if (echo > kKeldQosMaxEcho)
        echo = kKeldQosMaxEcho;
    if (echo > 0 && !(result.mFlags & kKeldQosEchoData)) {
        std::memcpy(result.mEchoData, data + 30, echo);
        result.mEchoLength = int32_t(echo);
        result.mFlags |= kKeldQosEchoData;
    }
    if (++result.mReplies == 1)
        result.mFlags |= kKeldQosFirstReply;
    if (Word(data, 3) & 1) { // latency only
        if (result.mReplies * 4 >= r->mProbesWanted)
            result.mFlags |= kKeldQosAllAnswered;
        if (result.mReplies >= r->mProbesWanted)
            result.mFlags |= kKeldQosComplete;
    } else if (result.mReplies >= r->mProbesWanted) {
        result.mFlags |= kKeldQosAllAnswered;
        if (r->mPhase == kKeldQosLatency)
            r->mPhase = kKeldQosAskBandwidth;
    }
}

} // namespace

int KeldQosReadDatagram(KeldQos* qos, const uint8_t* data, int length, uint32_t fromAddress, uint16_t fromPort,
                        uint32_t now, uint8_t* reply, int replySize)
{
    if (length > kKeldQosMaxDatagram)
        length = kKeldQosMaxDatagram;
    if (length < 8) { // not even the two words every kind starts with
        ++qos->mCounters[kKeldQosShortDropped];
        return 0;
    }
    if (Word(data, 0) == 0) {
        ++qos->mCounters[kKeldQosZeroDropped];
        return 0;
    }
    if (length == 20)
        return AnswerProbe(qos, data, fromAddress, fromPort, reply, replySize);
    KeldQosRequestRecord* r = FindRequest(qos, Word(data, 0));
    if (!r) {
        ++qos->mCounters[kKeldQosUnknownDropped];
        return 0;
    }
    if (r->mResult.mFlags & (kKeldQosFailed | kKeldQosTimedOut))
        return 0;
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
        const int answer = KeldQosReadDatagram(qos, datagram, length, KeldSockAddrHost(&from), KeldSockAddrPort(&from),
                                               KeldTick(), reply, sizeof reply);
        if (answer > 0)
            KeldSockSendTo(socket, reply, answer, 0, &from, sizeof from);
    }
    return 0;
}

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
