/*
 * Moves framed messages between two fixed buffers and a connection record that is made, dropped
 * and made again as needed. Nothing runs in the background: the pump advances the state, starts
 * attempts, writes output and reads input, and send, peek and receive call it themselves.
 * Connection events travel through the input buffer like received messages, so the owner sees them
 * in order with the real ones, and an unread message holds back whatever comes next.
 */
#include "AxlNetwork/KeldSDK/KeldMsgConn.h"

#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/KeldSDK/KeldSsl.h"
#include "AxlNetwork/KeldSDK/KeldSslTestHooks.h"
#include "AxlNetwork/KeldSDK/KeldText.h"
#include "AxlNetwork/KeldSDK/KeldTick.h"
#include "Core/AxlKernel/io/ByteOrder.h"

#include <cstring>

namespace {

constexpr uint32_t kTagMsgConn = KeldFourCC("pari");

enum : int
{
    kNew = 0,
    kConnecting = 2,
    kConnected = 3,
    kDisconnected = 4,
};

} // namespace

struct KeldMsgConn
{
    // The group pair captured at creation; it is pushed again around each new connection record
    // and is needed to free this block.
    uint32_t mGroupId;
    void* mGroupData;
    KeldSsl* mSsl;
    uint32_t mAddress; // host order
    int mPort;
    char mHost[64];
    uint32_t mLocalAddress;
    int mLocalPort;
    int mState;
    // Tick from which the next attempt may start, set afresh by each attempt.
    uint32_t mRetryAt;
    int mSize;
    uint8_t* mOut;
    int mOutUsed;
    int mOutSent;
    // The input keeps one byte past its size so that a payload that fills it can still be
    // terminated in place.
    uint8_t* mIn;
    int mInExpected; // 0 until the header is complete
    int mInReceived;
    KeldSslTransport mTransport;
    bool mHasTransport;
};

namespace {

// The first test matters: an expected size of 0 means the header is still incomplete, however many
// bytes have arrived.
bool Complete(const KeldMsgConn* c) { return c->mInExpected > 0 && c->mInReceived >= c->mInExpected; }

void ClearInput(KeldMsgConn* c)
{
    c->mInExpected = 0;
    c->mInReceived = 0;
}

// Overwrites the input and sets both counts to 12, so the notice counts as complete at once and is
// read as a message with an empty payload. Callers first make sure that no complete message is
// waiting there.
void PlacePseudo(KeldMsgConn* c, uint32_t code)
{
    Zo::IO::StoreBig32(c->mIn, kKeldMsgPseudoKind);
    Zo::IO::StoreBig32(c->mIn + 4, code);
    Zo::IO::StoreBig32(c->mIn + 8, kKeldMsgHeader);
    c->mInExpected = kKeldMsgHeader;
    c->mInReceived = kKeldMsgHeader;
}

void DropLink(KeldMsgConn* c)
{
    if (c->mSsl) {
        KeldSslFree(c->mSsl);
        c->mSsl = nullptr;
    }
}

// A message cut by the lost connection goes out again whole on the next one.
void RewindToMessageStart(KeldMsgConn* c)
{
    int at = 0;
    while (at < c->mOutUsed) {
        const int length = int(Zo::IO::LoadBig32(c->mOut + at + 8));
        // For messages of 20 and 30 bytes with 35 bytes sent, the first ends at 20 and is passed
        // over, the second ends at 50 and stops the loop, so sending resumes at 20.
        if (at + length > c->mOutSent)
            break;
        at += length;
    }
    c->mOutSent = at;
}

// The connection is gone: a message already complete is kept for its reader, and the lost
// notice follows on a later pump.
void LoseConnection(KeldMsgConn* c)
{
    DropLink(c);
    RewindToMessageStart(c);
    // The state stays connected while the record is gone; the pump recognises that pair and places
    // the notice once the reader has taken the message.
    if (Complete(c))
        return;
    PlacePseudo(c, kKeldMsgLost);
    c->mState = kDisconnected;
}

void StartAttempt(KeldMsgConn* c)
{
    DropLink(c);
    KeldMemGroupPush(c->mGroupId, c->mGroupData);
    c->mSsl = KeldSslNew();
    KeldMemGroupPop();
    // Set before anything below can fail, so every kind of failure waits for the same deadline
    // instead of trying again on each pump.
    c->mRetryAt = KeldTick() + kKeldMsgRetryMs;
    if (!c->mSsl)
        return;
    if (c->mHasTransport)
        KeldSslSetTransportForTest(c->mSsl, &c->mTransport);
    if (KeldSslConnect(c->mSsl, 0, c->mHost[0] ? c->mHost : nullptr, c->mAddress, c->mPort) != 0)
        DropLink(c);
}

void Connecting(KeldMsgConn* c)
{
    // The signed difference stays right when the tick wraps: at 0xFFFFFFF0 with a deadline of 0x10
    // it is -32, so the attempt waits. An attempt still unfinished at its deadline is dropped and
    // begun again.
    if (int32_t(KeldTick() - c->mRetryAt) >= 0)
        StartAttempt(c);
    if (!c->mSsl)
        return;
    KeldSslPump(c->mSsl);
    const int stat = KeldSslQuery(c->mSsl, KeldFourCC("stat"), nullptr, 0);
    if (stat < 0) {
        // A failed attempt: the output stays and the next try comes at the retry deadline.
        DropLink(c);
        return;
    }
    // Connected: the notice needs the input, so a message still unread there goes first.
    if (stat == 0 || Complete(c))
        return;
    // With no address given, the one the record connected to is kept and handed to later attempts.
    if (c->mAddress == 0)
        c->mAddress = uint32_t(KeldSslQuery(c->mSsl, KeldFourCC("addr"), nullptr, 0));
    sockaddr local;
    if (KeldSslQuery(c->mSsl, KeldFourCC("bind"), &local, sizeof local) == 0) {
        c->mLocalAddress = KeldSockAddrHost(&local);
        c->mLocalPort = KeldSockAddrPort(&local);
    }
    c->mState = kConnected;
    PlacePseudo(c, kKeldMsgConnected);
}

void WriteOutput(KeldMsgConn* c)
{
    while (c->mSsl && c->mOutSent < c->mOutUsed) {
        const int sent = KeldSslSend(c->mSsl, c->mOut + c->mOutSent, c->mOutUsed - c->mOutSent);
        if (sent < 0) {
            LoseConnection(c);
            return;
        }
        if (sent == 0)
            break;
        c->mOutSent += sent;
    }
    // Both counts return to 0 only when everything is written; otherwise the unsent rest stays
    // where it is until the next send moves it down.
    if (c->mOutSent >= c->mOutUsed)
        c->mOutUsed = c->mOutSent = 0;
}

void ReadInput(KeldMsgConn* c)
{
    // Stops after one complete message. Further bytes are left in the connection until the reader
    // has consumed this one.
    while (c->mSsl && !Complete(c)) {
        // Asks first for the rest of the header, then for the rest of the message, and so never
        // reads into the next one. A message of 20 bytes is read as 12 and then 8.
        const int want = c->mInExpected == 0 ? kKeldMsgHeader - c->mInReceived : c->mInExpected - c->mInReceived;
        const int got = KeldSslRead(c->mSsl, c->mIn + c->mInReceived, want);
        if (got < 0) {
            LoseConnection(c);
            return;
        }
        if (got == 0)
            return;
        c->mInReceived += got > want ? want : got;
        if (c->mInExpected == 0 && c->mInReceived >= kKeldMsgHeader) {
            const uint32_t length = Zo::IO::LoadBig32(c->mIn + 8);
            // The length comes from the peer. Below 12 it would give a negative payload size, and
            // above mSize it would run past the input buffer, so either ends the connection.
            if (length < uint32_t(kKeldMsgHeader) || length > uint32_t(c->mSize)) {
                LoseConnection(c);
                return;
            }
            c->mInExpected = int(length);
        }
    }
}

} // namespace

KeldMsgConn* KeldMsgConnNew(int bufferSize)
{
    // The upper limit of 16 MiB keeps the buffer counts and their sums well inside an int.
    if (bufferSize < kKeldMsgHeader || bufferSize > (1 << 24))
        return nullptr;
    uint32_t id;
    void* data;
    KeldMemGroupCurrent(&id, &data);
    // One block holds the record, the output, the input and the spare byte, so a single free
    // releases them all. A bufferSize of 1024 adds 2049 bytes to the record.
    const size_t total = sizeof(KeldMsgConn) + size_t(bufferSize) * 2 + 1;
    auto* c = static_cast<KeldMsgConn*>(KeldHostAlloc(total, kTagMsgConn, id, data));
    if (!c)
        return nullptr;
    std::memset(static_cast<void*>(c), 0, total);
    c->mGroupId = id;
    c->mGroupData = data;
    c->mSize = bufferSize;
    c->mOut = reinterpret_cast<uint8_t*>(c + 1);
    c->mIn = c->mOut + bufferSize;
    c->mState = kNew;
    return c;
}

void KeldMsgConnFree(KeldMsgConn* conn)
{
    if (!conn)
        return;
    DropLink(conn);
    KeldHostFree(conn, kTagMsgConn, conn->mGroupId, conn->mGroupData);
}

// Only notes the peer and makes the first attempt due at once; the next pump does the network
// work. Output queued earlier is kept and goes to the new peer.
int KeldMsgConnConnect(KeldMsgConn* conn, const char* host, uint32_t address, int port)
{
    if (!conn || conn->mSsl)
        return -1;
    conn->mHost[0] = 0;
    if (host)
        KeldStrCopy(conn->mHost, host, sizeof conn->mHost);
    conn->mAddress = address;
    conn->mPort = port;
    conn->mLocalAddress = 0;
    conn->mLocalPort = 0;
    ClearInput(conn);
    conn->mState = kConnecting;
    conn->mRetryAt = KeldTick();
    return 0;
}

// The input is left alone, so a complete message can still be received. No lost notice is placed,
// because the pump does that only from the connected state.
int KeldMsgConnDisconnect(KeldMsgConn* conn)
{
    if (!conn)
        return -1;
    DropLink(conn);
    conn->mOutUsed = conn->mOutSent = 0;
    conn->mState = kDisconnected;
    return 0;
}

// A result of 0 means queued, not sent. On a disconnected connection the second pump begins a new
// attempt; before the first connect the message just waits.
int KeldMsgConnSend(KeldMsgConn* conn, uint32_t kind, uint32_t code, const void* payload, int length)
{
    if (!conn)
        return -1;
    if (length < 0)
        length = payload ? int(std::strlen(static_cast<const char*>(payload))) + 1 : 0;
    if (!payload)
        length = 0;
    KeldMsgConnPump(conn);
    if (conn->mOutSent > 0) {
        std::memmove(conn->mOut, conn->mOut + conn->mOutSent, size_t(conn->mOutUsed - conn->mOutSent));
        conn->mOutUsed -= conn->mOutSent;
        conn->mOutSent = 0;
    }
    // The sum is made in 64 bits so that a length near the int limit cannot wrap and seem to fit.
    if (int64_t(length) + kKeldMsgHeader > int64_t(conn->mSize - conn->mOutUsed))
        return -1;
    uint8_t* at = conn->mOut + conn->mOutUsed;
    Zo::IO::StoreBig32(at, kind);
    Zo::IO::StoreBig32(at + 4, code);
    Zo::IO::StoreBig32(at + 8, uint32_t(length + kKeldMsgHeader));
    if (length > 0)
        std::memcpy(at + kKeldMsgHeader, payload, size_t(length));
    conn->mOutUsed += length + kKeldMsgHeader;
    KeldMsgConnPump(conn);
    return 0;
}

int KeldMsgConnPeek(KeldMsgConn* conn, uint32_t* kind, uint32_t* code, const char** payload)
{
    if (!conn)
        return -1;
    if (!Complete(conn) && (kind || code || payload))
        KeldMsgConnPump(conn);
    if (!Complete(conn))
        return -1;
    const int length = conn->mInExpected - kKeldMsgHeader;
    conn->mIn[conn->mInExpected] = 0; // inside the spare byte when the message fills the input
    if (kind)
        *kind = Zo::IO::LoadBig32(conn->mIn);
    if (code)
        *code = Zo::IO::LoadBig32(conn->mIn + 4);
    if (payload)
        *payload = reinterpret_cast<const char*>(conn->mIn + kKeldMsgHeader);
    return length;
}

int KeldMsgConnRecv(KeldMsgConn* conn, uint32_t* kind, uint32_t* code, void* buffer, int size)
{
    const char* payload = nullptr;
    const int length = KeldMsgConnPeek(conn, kind, code, &payload);
    if (length < 0)
        return -1;
    int copied = 0;
    if (buffer && size > 0) {
        copied = length < size ? length : size;
        std::memcpy(buffer, payload, size_t(copied));
    }
    // The whole message is dropped even when the buffer took only part of it, which frees the
    // input for the next message or a delayed notice.
    ClearInput(conn);
    return copied;
}

void KeldMsgConnPump(KeldMsgConn* conn)
{
    if (!conn)
        return;
    if (conn->mState == kConnected && !conn->mSsl && !Complete(conn)) {
        PlacePseudo(conn, kKeldMsgLost);
        conn->mState = kDisconnected;
    }
    // Waiting output reopens a lost connection without delay. After a disconnect the output is
    // empty, so nothing restarts until something is sent.
    if (conn->mState == kDisconnected && conn->mOutUsed > conn->mOutSent) {
        conn->mState = kConnecting;
        conn->mRetryAt = KeldTick();
    }
    if (conn->mState == kConnecting)
        Connecting(conn);
    // An attempt that has just succeeded continues here, so waiting output is written in the same
    // pump.
    if (conn->mState != kConnected || !conn->mSsl)
        return;
    KeldSslPump(conn->mSsl);
    WriteOutput(conn);
    ReadInput(conn);
}

int KeldMsgConnQuery(KeldMsgConn* conn, uint32_t selector, void* buffer, int size)
{
    if (!conn)
        return -1;
    switch (selector) {
    case KeldFourCC("stat"):
        return conn->mState;
    case KeldFourCC("addr"):
        // An address with its top bit set comes back negative; cast the result to uint32_t to
        // restore it.
        return int(conn->mAddress);
    case KeldFourCC("port"):
        return conn->mPort;
    case KeldFourCC("ladr"):
        return int(conn->mLocalAddress);
    case KeldFourCC("lprt"):
        return conn->mLocalPort;
    case KeldFourCC("obuf"):
        return conn->mOutUsed - conn->mOutSent;
    case KeldFourCC("ibuf"):
        return conn->mInReceived;
    case KeldFourCC("secu"):
    case KeldFourCC("cryp"):
        return 0;
    default:
        return conn->mSsl ? KeldSslQuery(conn->mSsl, selector, buffer, size) : -1;
    }
}

void KeldMsgConnSetTransportForTest(KeldMsgConn* conn, const KeldSslTransport* transport)
{
    conn->mHasTransport = transport != nullptr;
    if (transport)
        conn->mTransport = *transport;
}
