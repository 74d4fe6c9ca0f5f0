/*
 * Drives one stream connection, plain or as the client side of SSL 3.0, without blocking: work is
 * done inside the caller's own calls, chiefly KeldSslPump. A connection goes through name look-up,
 * connect and, when a tSecure record exists, the handshake, with mState telling each function what
 * to do next. RecordPass is the engine: it builds the message due, sends what is queued, reads one
 * record, decodes it and hands it to HandleRecord. One send and one receive buffer are shared by
 * handshake and application data, so a record must leave its buffer before the next one enters.
 * KeldSslConnect starts a session afresh, and failures stay in mState until a new connect or a
 * disconnect.
 */
#include "AxlNetwork/KeldSDK/KeldSsl.h"

#include "AxlNetwork/KeldSDK/KeldCert.h"
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldInet.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldRandom.h"
#include "AxlNetwork/KeldSDK/KeldRc4.h"
#include "AxlNetwork/KeldSDK/KeldRsa.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/KeldSDK/KeldSsl3Crypto.h"
#include "AxlNetwork/KeldSDK/KeldSslTestHooks.h"
#include "AxlNetwork/KeldSDK/KeldText.h"

#include <netinet/in.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The order of the values matters, because ranges are tested: 20 to 30 run the record loop, 24 and
// up protect sent records, 26 to 30 decrypt received ones, and 4097 and up are failures. A new
// state has to be placed with those tests in mind.
enum : int
{
    kIdle = 0,
    kLookingUp = 1,
    kConnectToIssue = 2,
    kConnecting = 3,
    kSendClientHello = 20,
    kReadServerHandshake = 21,
    kSendKeyExchange = 22,
    kSendChangeCipher = 23,
    kSendFinished = 24,
    kWaitChangeCipher = 25,
    kWaitFinished = 26,
    kSecure = 30,
    kPlain = 31,
    kFailLookup = 4097,
    kFailConnect = 4098,
    kFailCertificate = 4099,
    kFailHostName = 4100,
    kFailTrust = 4101,
    kFailProtocol = 4102,
    kFailTooLarge = 4103,
};

// Record types as they appear in the first header byte. RecordPass accepts the range 20 to 23, so
// the lowest and highest values here are also its limits.
enum : uint8_t
{
    kChangeCipherSpec = 20,
    kAlert = 21,
    kHandshake = 22,
    kApplicationData = 23,
};

enum : uint8_t
{
    kServerHello = 2,
    kCertificate = 11,
    kServerKeyExchange = 12,
    kCertificateRequest = 13,
    kServerHelloDone = 14,
    kClientKeyExchange = 16,
    kFinished = 20,
    kClientHello = 1,
};

struct tSuite
{
    uint16_t mId;
    int mMacLength;
};

// RC4 with SHA-1 and RC4 with MD5, with the MAC length of each. The ids must agree with the list
// written by hand into the client hello, or a server could choose a suite that HandleServerMessage
// rejects.
constexpr tSuite kSuites[] = {{0x0005, 20}, {0x0004, 16}};

constexpr int kHeader = 5;
constexpr int kMaxBody = kKeldSslMaxRecord - kHeader;
// PKCS #1 padding takes at least 11 bytes, so a 48-byte pre-master secret needs a modulus of 59
// bytes or more.
constexpr int kPreMasterRoom = 48 + 11; // smallest modulus that holds the pre-master block

// Everything that belongs to one secure session. It holds keys, so it is wiped before reuse and
// before it is freed.
struct tSecure
{
    // Both sequence numbers go into the record MACs and start again at 0 when the cipher of their
    // direction changes.
    uint32_t mSendSequence;
    uint32_t mRecvSequence;
    uint8_t mSend[kKeldSslMaxRecord + 64];
    int mSendOffset;
    // 0 means that the send buffer is free. Otherwise the bytes from mSendOffset up to mSendLength
    // still have to go out.
    int mSendLength;
    uint8_t mRecv[kKeldSslMaxRecord];
    int mRecvCount;     // bytes of the current record received
    int mRecvExpected;  // header plus body, once the header is complete
    int mRecvConsumed;  // offset of the first unconsumed byte
    int mRecvDataEnd;   // end of the decoded data (before the MAC)
    // Set while mRecv holds a checked record that is not used up. RecordPass reads nothing more
    // from the link until EmptyReceive clears it.
    bool mDecoded;
    // Points into kSuites; null until a server hello has named a known suite.
    const tSuite* mSuite;
    uint8_t mClientRandom[32];
    uint8_t mServerRandom[32];
    uint8_t mMaster[48];
    uint8_t mKeyBlock[128];
    // The two running digests cover handshake messages of both directions, with their 4-byte
    // message headers but without record headers.
    KeldMd5 mHandshakeMd5;
    KeldSha1 mHandshakeSha1;
    // The RC4 states run on from record to record, so each record must be coded exactly once and
    // in order; a skipped or repeated one garbles all that follow.
    KeldRc4 mSendRc4;
    KeldRc4 mRecvRc4;
    KeldCert mCertificate;
};

// The key block is cut in the order client MAC secret, server MAC secret, client key, server key.
// With the 20-byte SHA-1 MAC these start at 0, 20, 40 and 56; with the 16-byte MD5 MAC at 0, 16,
// 32 and 48. All but the first need mSuite to be set.
const uint8_t* ClientMacSecret(const tSecure& s) { return s.mKeyBlock; }
const uint8_t* ServerMacSecret(const tSecure& s) { return s.mKeyBlock + s.mSuite->mMacLength; }
const uint8_t* ClientWriteKey(const tSecure& s) { return s.mKeyBlock + 2 * s.mSuite->mMacLength; }
const uint8_t* ServerWriteKey(const tSecure& s) { return s.mKeyBlock + 2 * s.mSuite->mMacLength + 16; }

uint32_t Read24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

} // namespace

// The connection record. It owns its socket, its look-up and its secure state; CloseLink and
// FreeSecure give them back.
struct KeldSsl
{
    KeldSocket* mSocket;
    KeldLookup* mLookup;
    char mHost[256];
    uint32_t mAddress;
    int mPort;
    int mState;
    // True until the link is up, and again after a failure or an orderly close. A close alert sets
    // it while mState stays as it was, so the two have to be read together.
    bool mClosed;
    bool mNoCertCheck;
    bool mNoTranslate;
    // Non-null also means that a secure session is wanted: KeldSslPump picks the handshake or the
    // plain state by it once the link is connected.
    tSecure* mSecure;
    // The memory group in force at creation. Allocations made for this record and their frees pass
    // this same pair, whatever group is current by then.
    uint32_t mGroupId;
    void* mGroupData;
    KeldSslTransport mTransport;
    bool mHasTransport;
};

namespace {

bool IsFailure(int state) { return state >= kFailLookup; }

// explicit_bzero is used because a plain memset of memory that is about to die may be dropped by
// the optimizer.
void Wipe(void* p, size_t n) { explicit_bzero(p, n); }

void Fail(KeldSsl* ssl, int state)
{
    ssl->mState = state;
    ssl->mClosed = true;
}

int TransportSend(KeldSsl* ssl, const void* data, int length)
{
    if (ssl->mHasTransport)
        return ssl->mTransport.Send(ssl->mTransport.mContext, data, length);
    return KeldSockSendTo(ssl->mSocket, data, length, 0, nullptr, 0);
}

// Same result convention as KeldSockRecvFrom: a positive count of bytes, or 0 or a negative value
// when there are none. Fewer bytes than asked for are normal, and callers keep their own count.
int TransportRecv(KeldSsl* ssl, void* buffer, int size)
{
    if (ssl->mHasTransport)
        return ssl->mTransport.Recv(ssl->mTransport.mContext, buffer, size);
    return KeldSockRecvFrom(ssl->mSocket, buffer, size, 0, nullptr, nullptr);
}

bool HasLink(const KeldSsl* ssl) { return ssl->mSocket || ssl->mHasTransport; }

// Safe to call repeatedly, since each pointer is cleared once released. A substituted transport is
// not touched and stays in use for the next connect.
void CloseLink(KeldSsl* ssl)
{
    if (ssl->mSocket) {
        KeldSockClose(ssl->mSocket);
        ssl->mSocket = nullptr;
    }
    if (ssl->mLookup) {
        ssl->mLookup->Release(ssl->mLookup);
        ssl->mLookup = nullptr;
    }
}

// Zeroing also clears mSuite and the certificate's modulus length, which is how a server hello
// done without an earlier hello or certificate is noticed. The digests need their own start
// values, so they are set up after the wipe.
void ResetSecure(tSecure* secure)
{
    Wipe(secure, sizeof *secure);
    KeldMd5Init(&secure->mHandshakeMd5);
    KeldSha1Init(&secure->mHandshakeSha1);
}

void FreeSecure(KeldSsl* ssl)
{
    if (!ssl->mSecure)
        return;
    Wipe(ssl->mSecure, sizeof *ssl->mSecure);
    KeldHostFree(ssl->mSecure, kKeldTagSsl, ssl->mGroupId, ssl->mGroupData);
    ssl->mSecure = nullptr;
}

// Puts one record into the empty send buffer: header, data, and from state 24 on the MAC,
// with data and MAC encrypted.
void QueueRecord(KeldSsl* ssl, uint8_t type, const uint8_t* data, int length)
{
    tSecure& s = *ssl->mSecure;
    uint8_t* record = s.mSend;
    // The digests take the plain message, so this must come before the encryption below. The
    // client's finished message is hashed here too, after its own value was computed, because the
    // server's finished value covers it.
    if (type == kHandshake) {
        KeldMd5Update(&s.mHandshakeMd5, data, length);
        KeldSha1Update(&s.mHandshakeSha1, data, length);
    }
    std::memmove(record + kHeader, data, size_t(length));
    int total = length;
    // The change cipher record is queued in state 23 and so goes out in the clear; the finished
    // message, in state 24, is the first protected one. With SHA-1 its 40 bytes grow by a 20-byte
    // MAC, giving a body of 60 and a record of 65 bytes.
    if (ssl->mState >= kSendFinished && s.mSuite) {
        // The MAC is taken over the plain data and placed right behind it, then both are encrypted
        // in one run. The reverse order would not match what the peer checks.
        KeldSsl3Mac(s.mSuite->mMacLength, ClientMacSecret(s), s.mSendSequence, type, record + kHeader, length,
                    record + kHeader + length);
        total += s.mSuite->mMacLength;
        KeldRc4Crypt(&s.mSendRc4, record + kHeader, total);
    }
    record[0] = type;
    record[1] = 3;
    record[2] = 0;
    record[3] = uint8_t(total >> 8);
    record[4] = uint8_t(total);
    s.mSendOffset = 0;
    s.mSendLength = kHeader + total;
    ++s.mSendSequence;
}

// Puts the 4-byte message header (type and 24-bit length) in front of the body. The local buffer
// limits the body to 600 bytes.
void QueueHandshake(KeldSsl* ssl, uint8_t type, const uint8_t* body, int length)
{
    uint8_t message[4 + 600];
    message[0] = type;
    message[1] = uint8_t(length >> 16);
    message[2] = uint8_t(length >> 8);
    message[3] = uint8_t(length);
    std::memcpy(message + 4, body, size_t(length));
    QueueRecord(ssl, kHandshake, message, 4 + length);
    Wipe(message, sizeof message);
}

// Queues the message that the current state calls for and moves on at once, before the bytes are
// sent. The send buffer must be empty on entry; in states with nothing to send, the call does
// nothing.
void BuildMessage(KeldSsl* ssl)
{
    tSecure& s = *ssl->mSecure;
    switch (ssl->mState) {
    case kSendClientHello: {
        // 43 bytes: version 2, random 32, session id length 1, suite list length 2, two suites 4,
        // compression count 1 and method 1.
        uint8_t body[43];
        body[0] = 3;
        body[1] = 0;
        KeldRandomBytes(s.mClientRandom, 32);
        std::memcpy(body + 2, s.mClientRandom, 32);
        body[34] = 0; // empty session id
        body[35] = 0;
        body[36] = 4;
        body[37] = 0x00;
        body[38] = 0x05;
        body[39] = 0x00;
        body[40] = 0x04;
        body[41] = 1; // one compression method: null
        body[42] = 0;
        QueueHandshake(ssl, kClientHello, body, sizeof body);
        ssl->mState = kReadServerHandshake;
        break;
    }
    case kSendKeyExchange: {
        const KeldCert& certificate = s.mCertificate;
        if (certificate.mModulusLength < kPreMasterRoom) {
            Fail(ssl, kFailCertificate);
            return;
        }
        uint8_t preMaster[48];
        KeldRandomBytes(preMaster, sizeof preMaster);
        // The first two bytes of the pre-master secret carry the offered version, 3.0, over the
        // random ones; the RSA padding and both key derivations need them in place.
        preMaster[0] = 3;
        preMaster[1] = 0;
        KeldRsa* work = static_cast<KeldRsa*>(KeldHostAlloc(sizeof(KeldRsa), kKeldTagSsl, ssl->mGroupId, ssl->mGroupData));
        if (!work) {
            Wipe(preMaster, sizeof preMaster);
            Fail(ssl, kFailProtocol);
            return;
        }
        KeldRsaInit(work, certificate.mModulus, certificate.mModulusLength, certificate.mExponent,
                    certificate.mExponentLength);
        KeldRsaPadEncrypt(work, preMaster, 48);
        KeldRsaCompute(work);
        // Needs both randoms and the pre-master secret, so it runs before the wipe; the key block
        // is then derived from the master secret alone with the same randoms.
        KeldSsl3MasterSecret(preMaster, s.mClientRandom, s.mServerRandom, s.mMaster);
        Wipe(preMaster, sizeof preMaster);
        KeldSsl3KeyBlock(s.mMaster, s.mClientRandom, s.mServerRandom, s.mKeyBlock);
        // SSL 3.0 sends the encrypted block with no length in front, so the body is exactly one
        // modulus long.
        QueueHandshake(ssl, kClientKeyExchange, work->mBlock, certificate.mModulusLength);
        Wipe(work, sizeof *work);
        KeldHostFree(work, kKeldTagSsl, ssl->mGroupId, ssl->mGroupData);
        ssl->mState = kSendChangeCipher;
        break;
    }
    case kSendChangeCipher: {
        KeldRc4Init(&s.mSendRc4, ClientWriteKey(s), 16, 1);
        s.mSendSequence = 0;
        const uint8_t one = 1;
        QueueRecord(ssl, kChangeCipherSpec, &one, 1);
        s.mSendSequence = 0; // the change itself is the last record under the old state
        ssl->mState = kSendFinished;
        break;
    }
    case kSendFinished: {
        uint8_t verify[36];
        // The value covers the handshake messages so far, so it must be computed before
        // QueueHandshake adds this message to the digests. Its 36 bytes are 16 of MD5 and 20 of
        // SHA-1.
        KeldSsl3Finished(s.mHandshakeMd5, s.mHandshakeSha1, "CLNT", s.mMaster, verify);
        QueueHandshake(ssl, kFinished, verify, sizeof verify);
        ssl->mState = kWaitChangeCipher;
        break;
    }
    default:
        break;
    }
}

// Decrypts and checks a complete record; false on failure.
bool DecodeRecord(KeldSsl* ssl)
{
    tSecure& s = *ssl->mSecure;
    const uint8_t type = s.mRecv[0];
    int length = s.mRecvExpected - kHeader;
    uint8_t* body = s.mRecv + kHeader;
    if (ssl->mState >= kWaitFinished && ssl->mState <= kSecure && s.mSuite) {
        // Decryption is in place and covers data and MAC together. A 60-byte body with SHA-1
        // leaves 40 bytes of data, so mRecvDataEnd becomes 45.
        KeldRc4Crypt(&s.mRecvRc4, body, length);
        const int macLength = s.mSuite->mMacLength;
        if (length < macLength)
            return false;
        length -= macLength;
        uint8_t mac[20];
        KeldSsl3Mac(macLength, ServerMacSecret(s), s.mRecvSequence, type, body, length, mac);
        if (std::memcmp(mac, body + length, size_t(macLength)) != 0)
            return false;
    } else if (type == kHandshake && ssl->mState < kWaitFinished) {
        // The whole record is hashed at once, even when it carries several messages. The server's
        // finished message arrives in state 26 and is therefore left out.
        KeldMd5Update(&s.mHandshakeMd5, body, length);
        KeldSha1Update(&s.mHandshakeSha1, body, length);
    }
    ++s.mRecvSequence;
    s.mRecvConsumed = kHeader;
    s.mRecvDataEnd = kHeader + length;
    s.mDecoded = true;
    return true;
}

// Frees the receive buffer for the next header. The zero mRecvExpected keeps the body step in
// RecordPass from running until a new header is complete.
void EmptyReceive(tSecure& s)
{
    s.mRecvCount = 0;
    s.mRecvExpected = 0;
    s.mRecvConsumed = 0;
    s.mRecvDataEnd = 0;
    s.mDecoded = false;
}

// The body is a 24-bit list length, then each certificate behind its own 24-bit length. Just the
// first, the server's own, is read.
void HandleCertificate(KeldSsl* ssl, const uint8_t* body, uint32_t length)
{
    tSecure& s = *ssl->mSecure;
    if (length < 6) {
        Fail(ssl, kFailProtocol);
        return;
    }
    const uint32_t list = Read24(body);
    const uint32_t first = Read24(body + 3);
    // The test list < 3 stands before first > list - 3 because the values are unsigned and the
    // subtraction would wrap. A 1000-byte certificate alone gives first 1000, list 1003 and length
    // 1006.
    if (list > length - 3 || list < 3 || first > list - 3) {
        Fail(ssl, kFailProtocol);
        return;
    }
    if (KeldCertParse(&s.mCertificate, body + 6, int(first)) != 0 ||
        s.mCertificate.mKeyAlgorithm != kKeldOidRsaEncryption) {
        Fail(ssl, kFailCertificate);
        return;
    }
    if (ssl->mNoCertCheck)
        return;
    // Both functions return 0 for a match, so either the common name or one entry of the DNS names
    // is enough.
    if (KeldCertHostMatch(ssl->mHost, s.mCertificate.mSubject.mCommonName) != 0 &&
        KeldCertNameInList(s.mCertificate.mDnsNames, ssl->mHost) != 0) {
        Fail(ssl, kFailHostName);
        return;
    }
    if (KeldCertVerify(&s.mCertificate, false) != 0)
        Fail(ssl, kFailTrust);
}

// One server handshake message of the record, in state 21.
void HandleServerMessage(KeldSsl* ssl)
{
    tSecure& s = *ssl->mSecure;
    const uint8_t* at = s.mRecv + s.mRecvConsumed;
    const int left = s.mRecvDataEnd - s.mRecvConsumed;
    if (left < 4) {
        Fail(ssl, kFailProtocol);
        return;
    }
    const uint8_t type = at[0];
    const uint32_t length = Read24(at + 1);
    if (length > uint32_t(left - 4)) { // the message must fit its record
        Fail(ssl, kFailProtocol);
        return;
    }
    const uint8_t* body = at + 4;
    // Moved past the message before it is handled, so that several messages in one record are
    // taken one per pass. The body pointer stays valid, as the buffer is not refilled meanwhile.
    s.mRecvConsumed += 4 + int(length);
    switch (type) {
    case kServerHello: {
        // 38 is the size with an empty session id: version 2, random 32, id length 1, suite 2,
        // compression 1. With a 32-byte id the next test requires 70, and the suite lies at bytes
        // 67 and 68.
        if (length < 38 || body[0] != 3 || body[1] != 0) {
            Fail(ssl, kFailProtocol);
            return;
        }
        std::memcpy(s.mServerRandom, body + 2, 32);
        const uint32_t session = body[34];
        if (session > 32 || 35 + session + 3 > length) {
            Fail(ssl, kFailProtocol);
            return;
        }
        const uint16_t suite = uint16_t(body[35 + session] << 8 | body[36 + session]);
        s.mSuite = nullptr;
        for (const auto& known : kSuites)
            if (known.mId == suite)
                s.mSuite = &known;
        if (!s.mSuite)
            Fail(ssl, kFailProtocol);
        return;
    }
    case kCertificate:
        HandleCertificate(ssl, body, length);
        return;
    case kServerKeyExchange:
        if (length < 1 || body[0] != 1)
            Fail(ssl, kFailProtocol);
        return;
    case kCertificateRequest: {
        // No client certificate: a warning alert, no_certificate.
        const uint8_t alert[2] = {1, 41};
        if (s.mSendLength == 0)
            QueueRecord(ssl, kAlert, alert, 2);
        return;
    }
    case kServerHelloDone:
        // Both a known suite and a parsed certificate are needed for the key exchange. A missing
        // suite is reported as a protocol failure, a missing certificate as a certificate failure.
        if (!s.mSuite || s.mCertificate.mModulusLength == 0) {
            Fail(ssl, s.mSuite ? kFailCertificate : kFailProtocol);
            return;
        }
        ssl->mState = kSendKeyExchange;
        return;
    default:
        Fail(ssl, kFailProtocol);
        return;
    }
}

// Acts on the decoded record according to mState; a record type that the state does not expect
// ends the session.
void HandleRecord(KeldSsl* ssl)
{
    tSecure& s = *ssl->mSecure;
    const uint8_t type = s.mRecv[0];
    if (type == kAlert) {
        const int left = s.mRecvDataEnd - s.mRecvConsumed;
        // Level 1 with code 0 is the peer's close notice, which closes without a failure state.
        // Every other alert fails the session.
        if (left >= 2 && s.mRecv[s.mRecvConsumed] == 1 && s.mRecv[s.mRecvConsumed + 1] == 0) {
            ssl->mClosed = true;
            EmptyReceive(s);
        } else {
            Fail(ssl, kFailProtocol);
        }
        return;
    }
    switch (ssl->mState) {
    case kReadServerHandshake:
        if (type != kHandshake) {
            Fail(ssl, kFailProtocol);
            return;
        }
        HandleServerMessage(ssl);
        break;
    case kWaitChangeCipher:
        if (type != kChangeCipherSpec || s.mRecvDataEnd - s.mRecvConsumed != 1 || s.mRecv[s.mRecvConsumed] != 1) {
            Fail(ssl, kFailProtocol);
            return;
        }
        // This record was itself decoded in the clear, in state 25. Key, sequence number and state
        // change together here, so that the next record is decrypted from the start of the key
        // stream with number 0.
        KeldRc4Init(&s.mRecvRc4, ServerWriteKey(s), 16, 1);
        s.mRecvSequence = 0;
        s.mRecvConsumed = s.mRecvDataEnd;
        ssl->mState = kWaitFinished;
        break;
    case kWaitFinished: {
        const uint8_t* at = s.mRecv + s.mRecvConsumed;
        // 40 is the 4-byte message header plus the 36-byte value, so the finished message must
        // fill its record alone.
        if (type != kHandshake || s.mRecvDataEnd - s.mRecvConsumed != 40 || at[0] != kFinished || Read24(at + 1) != 36) {
            Fail(ssl, kFailProtocol);
            return;
        }
        uint8_t expected[36];
        KeldSsl3Finished(s.mHandshakeMd5, s.mHandshakeSha1, "SRVR", s.mMaster, expected);
        if (std::memcmp(expected, at + 4, 36) != 0) {
            Fail(ssl, kFailProtocol);
            return;
        }
        s.mRecvConsumed = s.mRecvDataEnd;
        ssl->mState = kSecure;
        break;
    }
    case kSecure:
        // The record stays in the buffer, still marked decoded. This holds back further reading
        // from the link until the application has taken the data.
        if (type == kApplicationData)
            return; // left for KeldSslRead
        // Other records in the secure state, such as a later handshake message, are dropped
        // without an answer.
        s.mRecvConsumed = s.mRecvDataEnd;
        break;
    default:
        Fail(ssl, kFailProtocol);
        return;
    }
    if (!IsFailure(ssl->mState) && s.mRecvConsumed >= s.mRecvDataEnd)
        EmptyReceive(s);
}

// One pass of the record loop; true when bytes moved.
bool RecordPass(KeldSsl* ssl)
{
    tSecure& s = *ssl->mSecure;
    bool moved = false;
    if (s.mSendLength == 0)
        BuildMessage(ssl);
    // BuildMessage can fail, for instance on a short modulus or without memory, and then nothing
    // more may be sent.
    if (IsFailure(ssl->mState))
        return false;
    if (s.mSendLength > s.mSendOffset) {
        const int sent = TransportSend(ssl, s.mSend + s.mSendOffset, s.mSendLength - s.mSendOffset);
        if (sent > 0) {
            // A partial send is kept: if 40 of 65 bytes go out, the next pass sends the 25 from
            // offset 40.
            s.mSendOffset += sent;
            moved = true;
        } else if (sent < 0) {
            ssl->mClosed = true;
        }
        if (s.mSendOffset >= s.mSendLength)
            s.mSendOffset = s.mSendLength = 0;
    }
    if (!s.mDecoded) {
        // The header is read alone and then just the body it announces, so bytes of the following
        // record are never taken from the link too early.
        if (s.mRecvCount < kHeader) {
            const int got = TransportRecv(ssl, s.mRecv + s.mRecvCount, kHeader - s.mRecvCount);
            if (got > 0) {
                s.mRecvCount += got;
                moved = true;
            } else if (got < 0) {
                ssl->mClosed = true;
            }
            if (s.mRecvCount == kHeader) {
                const int length = s.mRecv[3] << 8 | s.mRecv[4];
                if (s.mRecv[1] != 3 || s.mRecv[2] != 0 || s.mRecv[0] < kChangeCipherSpec ||
                    s.mRecv[0] > kApplicationData) {
                    Fail(ssl, kFailProtocol);
                    return false;
                }
                // The body must fit behind the header in mRecv, so the length is checked before a
                // single body byte is read.
                if (length > kMaxBody) {
                    EmptyReceive(s);
                    Fail(ssl, kFailTooLarge);
                    return false;
                }
                s.mRecvExpected = kHeader + length;
            }
        }
        if (s.mRecvCount >= kHeader && s.mRecvCount < s.mRecvExpected) {
            const int got = TransportRecv(ssl, s.mRecv + s.mRecvCount, s.mRecvExpected - s.mRecvCount);
            if (got > 0) {
                s.mRecvCount += got;
                moved = true;
            } else if (got < 0) {
                ssl->mClosed = true;
            }
        }
        // With an empty body the expected size is 5, so the record is complete as soon as its
        // header is.
        if (s.mRecvCount >= kHeader && s.mRecvCount == s.mRecvExpected && !DecodeRecord(ssl)) {
            Fail(ssl, kFailProtocol);
            return false;
        }
    }
    // The extra 1 lets a record without data through once: consumed and end are both 5, and 5 < 6
    // holds. Without it HandleRecord would never see an empty record.
    if (s.mDecoded && s.mRecvConsumed < s.mRecvDataEnd + (s.mRecvDataEnd == kHeader ? 1 : 0)) {
        const int before = s.mRecvConsumed;
        const int state = ssl->mState;
        HandleRecord(ssl);
        // Application data that waits to be read changes none of these, so the pass reports no
        // movement and the loop in KeldSslPump stops instead of spinning.
        moved = moved || s.mRecvConsumed != before || ssl->mState != state || !s.mDecoded;
    } else if (s.mDecoded && s.mRecvConsumed >= s.mRecvDataEnd && ssl->mState != kSecure) {
        EmptyReceive(s);
    }
    return moved && !IsFailure(ssl->mState);
}

} // namespace

// Zeroed memory is the idle state: no link, no secure record, state 0. Null when there is no
// memory.
KeldSsl* KeldSslNew()
{
    uint32_t id;
    void* data;
    KeldMemGroupCurrent(&id, &data);
    void* memory = KeldHostAlloc(sizeof(KeldSsl), kKeldTagSsl, id, data);
    if (!memory)
        return nullptr;
    std::memset(memory, 0, sizeof(KeldSsl));
    KeldSsl* ssl = static_cast<KeldSsl*>(memory);
    ssl->mGroupId = id;
    ssl->mGroupData = data;
    return ssl;
}

void KeldSslFree(KeldSsl* ssl)
{
    if (!ssl)
        return;
    KeldSslDisconnect(ssl);
    FreeSecure(ssl);
    // The group lies inside the record, so it is copied out before the wipe and then passed to the
    // free.
    const uint32_t id = ssl->mGroupId;
    void* data = ssl->mGroupData;
    Wipe(ssl, sizeof *ssl);
    KeldHostFree(ssl, kKeldTagSsl, id, data);
}

// Drops any earlier link and prepares a new one; the connecting itself is left to KeldSslPump.
// Returns -8 without memory and -9 without a socket. A look-up that cannot start still returns 0
// and shows as a failure state.
int KeldSslConnect(KeldSsl* ssl, int secure, const char* host, uint32_t address, int port)
{
    CloseLink(ssl);
    ssl->mState = kIdle;
    ssl->mClosed = true;
    if (!secure) {
        FreeSecure(ssl);
    } else {
        if (!ssl->mSecure)
            ssl->mSecure = static_cast<tSecure*>(KeldHostAlloc(sizeof(tSecure), kKeldTagSsl, ssl->mGroupId, ssl->mGroupData));
        if (!ssl->mSecure)
            return -8;
        ResetSecure(ssl->mSecure);
    }
    if (!ssl->mHasTransport) {
        ssl->mSocket = KeldSockOpen(AF_INET, kKeldSockStream, 0);
        if (!ssl->mSocket)
            return -9;
        if (ssl->mNoTranslate)
            KeldSockSet(ssl->mSocket, KeldFourCC("xins"), 1, nullptr, nullptr);
    }
    ssl->mHost[0] = 0;
    const char* colon = host ? std::strchr(host, ':') : nullptr;
    if (host)
        KeldStrCopyN(ssl->mHost, sizeof ssl->mHost, host, colon ? int(colon - host) : 255);
    // A port in the host text wins over the argument: "server:8443" with port 443 gives host
    // "server" and port 8443.
    ssl->mPort = colon ? int(std::strtol(colon + 1, nullptr, 10)) : port;
    uint8_t dotted[4];
    bool isDotted = ssl->mHost[0] != 0;
    for (const char* p = ssl->mHost; *p; ++p)
        isDotted = isDotted && ((*p >= '0' && *p <= '9') || *p == '.');
    if (isDotted && KeldInetAddr(dotted, ssl->mHost) == 0)
        address = uint32_t(dotted[0]) << 24 | uint32_t(dotted[1]) << 16 | uint32_t(dotted[2]) << 8 | dotted[3];
    ssl->mAddress = address;
    if (address || ssl->mHasTransport) {
        ssl->mState = kConnectToIssue;
    } else {
        ssl->mLookup = KeldSockLookup(ssl->mHost, 30000);
        ssl->mState = ssl->mLookup ? kLookingUp : kFailLookup;
    }
    return 0;
}

// Ends the session but keeps the secure record allocated, with its keys wiped, ready for the next
// secure connect.
int KeldSslDisconnect(KeldSsl* ssl)
{
    CloseLink(ssl);
    ssl->mState = kIdle;
    ssl->mClosed = true;
    if (ssl->mSecure)
        ResetSecure(ssl->mSecure);
    return 0;
}

// Takes a waiting plain connection; a secure one is refused with null. The new record owns the
// accepted socket, which is closed here if no record can be made for it.
KeldSsl* KeldSslAccept(KeldSsl* ssl, int secure, sockaddr* address, int* length)
{
    if (secure || !ssl || !ssl->mSocket)
        return nullptr;
    KeldSocket* socket = KeldSockAccept(ssl->mSocket, address, length);
    if (!socket)
        return nullptr;
    KeldSsl* accepted = KeldSslNew();
    if (!accepted) {
        KeldSockClose(socket);
        return nullptr;
    }
    accepted->mSocket = socket;
    accepted->mState = kPlain;
    sockaddr peer;
    if (KeldSockQuery(socket, KeldFourCC("peer"), 0, &peer, sizeof peer) == 0) {
        accepted->mAddress = KeldSockAddrHost(&peer);
        accepted->mPort = KeldSockAddrPort(&peer);
    }
    return accepted;
}

// Call it regularly. The steps stand in state order, so one call can go from a finished look-up to
// the first handshake bytes.
void KeldSslPump(KeldSsl* ssl)
{
    if (!ssl)
        return;
    if (ssl->mState == kLookingUp && ssl->mLookup && ssl->mLookup->Done(ssl->mLookup) != 0) {
        // An address of 0 counts as a failed look-up, even when the look-up itself reports
        // success.
        ssl->mAddress = ssl->mLookup->Done(ssl->mLookup) == 1 ? KeldSockLookupAddress(ssl->mLookup) : 0;
        ssl->mState = ssl->mAddress ? kConnectToIssue : kFailLookup;
        ssl->mLookup->Release(ssl->mLookup);
        ssl->mLookup = nullptr;
    }
    if (ssl->mState == kConnectToIssue) {
        if (ssl->mHasTransport) {
            ssl->mState = kConnecting;
        } else {
            sockaddr address;
            KeldSockAddrSet(&address, ssl->mAddress, uint16_t(ssl->mPort));
            if (KeldSockConnect(ssl->mSocket, &address, sizeof address) != 0)
                Fail(ssl, kFailConnect);
            else
                ssl->mState = kConnecting;
        }
    }
    if (ssl->mState == kConnecting) {
        // Above 0 is connected, below 0 failed, and 0 leaves the state unchanged for the next
        // call. A substituted transport counts as connected at once.
        const int stat = ssl->mHasTransport ? 1 : KeldSockQuery(ssl->mSocket, KeldFourCC("stat"), 0, nullptr, 0);
        if (stat > 0) {
            ssl->mState = ssl->mSecure ? kSendClientHello : kPlain;
            ssl->mClosed = false;
        } else if (stat < 0) {
            Fail(ssl, kFailConnect);
        }
    }
    if (!ssl->mSecure || !HasLink(ssl))
        return;
    // The limit of 64 passes keeps a busy link from holding the caller; the rest waits for the
    // next call.
    for (int pass = 0; pass < 64 && ssl->mState >= kSendClientHello && ssl->mState <= kSecure; ++pass)
        if (!RecordPass(ssl))
            break;
}

// Returns the bytes taken, which in the secure state may be fewer than given, so the caller sends
// the rest again. A negative length means zero-terminated text.
int KeldSslSend(KeldSsl* ssl, const void* data, int length)
{
    if (!ssl || !data)
        return -1;
    if (length < 0)
        length = int(std::strlen(static_cast<const char*>(data)));
    if (ssl->mState == kPlain)
        return TransportSend(ssl, data, length);
    if (ssl->mState != kSecure || !ssl->mSecure)
        return -1;
    // The previous record has not fully left. The result 0 asks the caller to try later, and the
    // buffer is emptied by KeldSslPump, not here.
    if (ssl->mSecure->mSendLength != 0)
        return 0;
    const int take = length < kKeldSslMaxSend ? length : kKeldSslMaxSend;
    QueueRecord(ssl, kApplicationData, static_cast<const uint8_t*>(data), take);
    KeldSslPump(ssl);
    return take;
}

// Returns the bytes copied, 0 when none are ready, or -1. A zero byte is added after the data just
// when there is room, so a completely filled buffer is not terminated.
int KeldSslRead(KeldSsl* ssl, void* buffer, int size)
{
    if (!ssl || !buffer || size < 0)
        return -1;
    if (ssl->mState == kPlain) {
        const int got = TransportRecv(ssl, buffer, size);
        if (got > 0 && got < size)
            static_cast<char*>(buffer)[got] = 0;
        return got;
    }
    if (ssl->mState != kSecure || !ssl->mSecure)
        return -1;
    tSecure& s = *ssl->mSecure;
    if (!(s.mDecoded && s.mRecv[0] == kApplicationData))
        KeldSslPump(ssl);
    if (s.mDecoded && s.mRecv[0] == kApplicationData && ssl->mState == kSecure) {
        int n = s.mRecvDataEnd - s.mRecvConsumed;
        if (n > size)
            n = size;
        std::memcpy(buffer, s.mRecv + s.mRecvConsumed, size_t(n));
        // A record can be taken in parts: with 100 bytes waiting and a size of 60, the first call
        // gives 60 and the next 40. The last part frees the buffer for the next record.
        s.mRecvConsumed += n;
        if (s.mRecvConsumed >= s.mRecvDataEnd)
            EmptyReceive(s);
        if (n > 0 && n < size)
            static_cast<char*>(buffer)[n] = 0;
        return n;
    }
    return ssl->mClosed ? -1 : 0;
}

int KeldSslQuery(KeldSsl* ssl, uint32_t selector, void* buffer, int length)
{
    if (!ssl)
        return -1;
    switch (selector) {
    case KeldFourCC("addr"):
        return int(ssl->mAddress);
    case KeldFourCC("sock"):
        if (!buffer || length != int(sizeof(void*)))
            return -1;
        // Hands out the socket pointer without giving up ownership; it goes stale when the link is
        // closed.
        std::memcpy(buffer, &ssl->mSocket, sizeof(void*));
        return 0;
    case KeldFourCC("fail"):
        if (!IsFailure(ssl->mState))
            return 0;
        // Maps the failure states in order, 4097 to -1 up to 4103 to -7.
        return ssl->mState <= kFailTooLarge ? -(ssl->mState - kFailLookup + 1) : -8;
    case KeldFourCC("stat"):
        if (IsFailure(ssl->mState))
            return -1;
        if (ssl->mState == kLookingUp || ssl->mState == kConnectToIssue)
            return 0;
        // The handshake states report 0, still pending, although the socket below is already
        // connected.
        if (ssl->mState != kSecure && ssl->mState != kPlain && ssl->mState != kConnecting)
            return 0;
        if (ssl->mHasTransport)
            return ssl->mClosed ? -1 : 1;
        if (!ssl->mSocket)
            return -1;
        return KeldSockQuery(ssl->mSocket, KeldFourCC("stat"), 0, nullptr, 0);
    default:
        if (!ssl->mSocket)
            return -1;
        return KeldSockQuery(ssl->mSocket, selector, 0, buffer, length);
    }
}

int KeldSslSet(KeldSsl* ssl, uint32_t selector, int value, int /*value2*/, const char* /*text*/)
{
    if (!ssl)
        return -1;
    switch (selector) {
    case KeldFourCC("ncrt"):
        ssl->mNoCertCheck = value != 0;
        return 0;
    case KeldFourCC("secu"):
        // Turns a connected plain link into a secure one: the handshake starts with the next pump,
        // over the same link and with the host name given at connect.
        if (ssl->mState != kPlain)
            return -1;
        if (!ssl->mSecure)
            ssl->mSecure = static_cast<tSecure*>(KeldHostAlloc(sizeof(tSecure), kKeldTagSsl, ssl->mGroupId, ssl->mGroupData));
        if (!ssl->mSecure)
            return -1;
        ResetSecure(ssl->mSecure);
        ssl->mState = kSendClientHello;
        return 0;
    case KeldFourCC("xdns"):
        // Read when KeldSslConnect opens its socket, so it takes effect from the next connect.
        ssl->mNoTranslate = value != 0;
        return 0;
    default:
        return -1;
    }
}

void* KeldSslContextNew()
{
    uint32_t id;
    void* data;
    KeldMemGroupCurrent(&id, &data);
    // The group is kept in the record itself; nothing else takes part.
    struct tContext
    {
        uint32_t mId;
        void* mData;
    };
    tContext* context = static_cast<tContext*>(KeldHostAlloc(sizeof(tContext), kKeldTagSsl, id, data));
    if (context)
        *context = {id, data};
    return context;
}

void KeldSslContextFree(void* context)
{
    if (!context)
        return;
    uint32_t id;
    void* data;
    std::memcpy(&id, context, sizeof id);
    // The type is local to KeldSslContextNew, so the fields are fetched by offset. The pointer's
    // alignment puts it at sizeof(void*): on a 64-bit system the id is at 0 and the pointer at 8.
    // A change to that struct must be matched here.
    std::memcpy(&data, static_cast<uint8_t*>(context) + sizeof(void*), sizeof data);
    KeldHostFree(context, kKeldTagSsl, id, data);
}

int KeldSslState(const KeldSsl* ssl) { return ssl ? ssl->mState : 0; }

// Set it before KeldSslConnect, which opens a socket when no transport is present. The structure
// is copied, but what its context points to must outlive its use.
void KeldSslSetTransportForTest(KeldSsl* ssl, const KeldSslTransport* transport)
{
    ssl->mHasTransport = transport != nullptr;
    if (transport)
        ssl->mTransport = *transport;
}

// Gives the live record, not a copy, or null when there is none. The size is filled in either way.
const void* KeldSslSecureStateForTest(const KeldSsl* ssl, size_t* size)
{
    if (size)
        *size = sizeof(tSecure);
    return ssl ? ssl->mSecure : nullptr;
}
