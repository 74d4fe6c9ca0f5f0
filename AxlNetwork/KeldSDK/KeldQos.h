#pragma once
// KeldQos: the connection-quality client. Measures latency with small UDP probes, the
// bandwidth with a burst of large probes and learns the firewall type, each measurement
// asking the QoS server over HTTP for its parameters first. The same client can answer
// the probes of others (listen mode).
//
// This header holds the result given to the owner, the client and request records and
// the readers of what arrives from the network: probe datagrams and the "qos" answer.

#include "AxlNetwork/KeldSDK/KeldLock.h"

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

struct KeldSocket;
struct KeldLookup;
struct KeldQos;

// Called with kind 1 and a KeldQosEvent when a request's flags change, and with kind 0 and
// a pointer to the firewall type (an int) when the type is learned. It runs inside the
// pump and must not cancel requests or free the client.
using KeldQosCallback = void (*)(KeldQos* client, void* event, int kind, void* data);

// The result of one request as the owner sees it.
struct QosResult
{
    uint32_t mRequestId;
    uint32_t mIssueTick;
    uint32_t mAddress; // the last reply's sender (host order)
    int32_t mProbesSent;
    int32_t mReplies;
    uint8_t mEchoData[256];
    int32_t mEchoLength;
    int32_t mMinLatency;    // ms
    int32_t mMedianLatency; // ms
    uint32_t mBandwidthEcho;
    uint32_t mBandwidth; // bits per second
    uint32_t mFlags;
    sockaddr_in mExternal; // this side's address as the responder saw it
};
static_assert(sizeof(QosResult) == 316);
static_assert(offsetof(QosResult, mEchoData) == 20);
static_assert(offsetof(QosResult, mFlags) == 296);

inline constexpr uint32_t kKeldQosComplete = 0x01;
inline constexpr uint32_t kKeldQosAllAnswered = 0x02;
inline constexpr uint32_t kKeldQosEchoData = 0x04;
inline constexpr uint32_t kKeldQosFirstReply = 0x10;
inline constexpr uint32_t kKeldQosTimedOut = 0x20;
inline constexpr uint32_t kKeldQosFailed = 0x40;

inline constexpr int kKeldQosMaxProbes = 64;
inline constexpr int kKeldQosMaxProbeSize = 1264;
inline constexpr int kKeldQosMaxEcho = 256;
inline constexpr int kKeldQosMaxInterfaces = 2;
inline constexpr int kKeldQosMaxDatagram = 2048;

// Phases of a request.
enum KeldQosPhase : int
{
    kKeldQosLookup = 0,
    kKeldQosLatency = 1,
    kKeldQosAskBandwidth = 2,
    kKeldQosSendBandwidth = 3,
    kKeldQosWaitBandwidth = 4,
    kKeldQosAskFirewall = 5,
    kKeldQosFirewallProbes = 6,
    kKeldQosWaitFirewall = 7,
};

// Counters of the client ('list').
enum KeldQosCounter : int
{
    kKeldQosProbesReceived = 0, // 20-byte probes from others
    kKeldQosProbesAnswered = 1,
    kKeldQosRepliesReceived = 2,
    kKeldQosZeroDropped = 3,    // first word 0
    kKeldQosUnknownDropped = 4, // no such request
    kKeldQosShortDropped = 5,   // too short for its kind
};

struct ProtoHttp;

// The event of a kind-1 callback.
struct KeldQosEvent
{
    QosResult* mResult; // a copy
    uint32_t mOldFlags;
    uint32_t mNewFlags;
};

struct KeldQosRequestRecord
{
    KeldQosRequestRecord* mNext;
    KeldLookup* mLookup;
    ProtoHttp* mHttp;
    char mHost[32];
    char mReply[4096];
    QosResult mResult;
    uint32_t mReportedFlags;
    uint32_t mUserValue;
    int mProbesWanted; // 1 to 64
    uint32_t mTargetAddress;
    uint16_t mTargetPort;
    uint16_t mProbePort;
    bool mSendingComplete;
    uint32_t mRoundTick;
    int mResent;
    int mPhase;
    bool mWaitingHttp;
    int mProbeSize; // bandwidth
    int mNumProbes; // bandwidth
    int mSent;
    int mEchoes;
    uint32_t mFirstEchoTick;
    uint32_t mServerId;
    uint32_t mServerSecret;
    int mNumInterfaces;
    uint32_t mInterfaceAddress[kKeldQosMaxInterfaces];
    uint16_t mInterfacePort[kKeldQosMaxInterfaces];
    uint32_t mFirewallId;
    uint32_t mFirewallSecret;
    int mRounds;
    uint32_t mLatencies[kKeldQosMaxProbes]; // ascending
    int mLatencyCount;
};

struct KeldQos
{
    uint32_t mGroupId;
    void* mGroupData;
    KeldQosCallback mCallback;
    void* mCallbackData;
    uint16_t mServicePort;
    uint16_t mLocalPort;
    uint16_t mBoundPort;
    int mUserIndex;
    int mTimeout;        // ms, at least 5000
    int mResendInterval; // ms, at least 200
    int mVerbosity;
    uint32_t mNextId;
    KeldSocket* mSocket;
    bool mListen;
    uint8_t mEchoData[kKeldQosMaxEcho];
    int mEchoLength;
    bool mFirewallKnown;
    int mFirewallType;
    uint32_t mCounters[6];
    KeldQosRequestRecord* mRequests;
    KeldLock mLock; // "qosapi": the requests, shared by the pump and the receiving side
};

// A client, or null without memory.
KeldQos* KeldQosNew(KeldQosCallback callback, void* callbackData, int servicePort);
void KeldQosFree(KeldQos* qos);
// Starts a request (probes kept between 1 and 64; bit 0 of user asks for latency only).
// Its id, or 0 when the socket cannot be set up or memory runs out. The datagram socket is
// opened on the first request, bound to the local port or else to any port.
uint32_t KeldQosRequest(KeldQos* qos, const char* serviceHost, int probePort, int ignored, int probes,
                        int ignoredSize, uint32_t user);
// 0, or -1 for an unknown id.
int KeldQosCancel(KeldQos* qos, uint32_t id);
// 'cbfp', 'lena' (-2 before the socket exists), 'ldis', 'lprt', 'sprt', 'time', 'rira',
// 'sdat' (pointer, value bytes, at most 256; null clears), 'uidx', 'spam', 'sbps': 0;
// -1 for others.
int KeldQosSet(KeldQos* qos, uint32_t selector, int value, const void* pointer);
// 'clpt', 'requ' (size at least 316; -2 unknown id), 'extn' (size at least 16; -2 unknown
// id), 'list' (size at least 24), 'time', 'sess'; -1 otherwise.
int KeldQosQuery(KeldQos* qos, uint32_t selector, uint32_t id, void* buffer, int size);
// One step of every request (also run from the idle table).
void KeldQosPump(KeldQos* qos);

// Reads one datagram of at most 2048 bytes from the given sender (host-order address and
// port) at the given tick. When it is a probe to answer, the reply is built in reply
// (at least 30 + 256 bytes) and its length returned; otherwise 0.
int KeldQosReadDatagram(KeldQos* qos, const uint8_t* data, int length, uint32_t fromAddress, uint16_t fromPort,
                        uint32_t now, uint8_t* reply, int replySize);
// Socket callback: reads every waiting datagram and sends the replies to probes.
int KeldQosReceive(KeldSocket* socket, int reason, void* data);
// Reads a zero-terminated "qos" answer into the request: probes (at most 64), probe size
// (at most 1264), target port, server request id and secret. 0, or -1 when the request
// fails by it (no target port or id; in the bandwidth phase no probe size or fewer than 2
// probes).
int KeldQosReadAnswer(KeldQosRequestRecord* request, const char* answer);
// Reads a zero-terminated "firewall" answer: the interfaces (as many as the lists hold,
// at most 2), the firewall id and secret. 0, or -1 without lists or with a zero id.
int KeldQosReadFirewallAnswer(KeldQosRequestRecord* request, const char* answer);
