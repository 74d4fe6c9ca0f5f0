#pragma once
// An SSL 3.0 server for the client's tests (the protocol of RFC 6101, RSA key exchange,
// RC4 with SHA-1 or MD5), built on the network library's own primitives: the private RSA
// operation is KeldRsaCompute with the private exponent. The engine works on bytes; the
// server runs it on 127.0.0.1 with an ephemeral port, one connection at a time, and echoes
// application data. A script chooses what it answers and which faults it shows.

#include "AxlNetwork/tests/support/KeldTestPki.h"

#include "AxlNetwork/KeldSDK/KeldMd5.h"
#include "AxlNetwork/KeldSDK/KeldRc4.h"
#include "AxlNetwork/KeldSDK/KeldSha1.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace KeldTest {

struct tSsl3Script
{
    std::vector<Bytes> mChain; // certificates, the server's own first
    tRsaKey mKey;              // the server's private key
    uint16_t mSuite = 0x0005;
    uint16_t mVersion = 0x0300;
    int mSessionIdLength = 0;      // bytes of session id in ServerHello (may be out of range)
    bool mCoalesce = true;         // all server handshake messages in one record
    bool mCertificateRequest = false;
    int mServerKeyExchange = -1;   // first body byte of an inserted ServerKeyExchange
    int mSplit = 0;                // writes in pieces of this many bytes (0: whole)
    int mAlertLevel = 0;           // an alert instead of ServerHello when not 0
    int mAlertDescription = 0;
    int mOversize = 0;             // a record header announcing this body size instead of ServerHello
    bool mBadMac = false;          // the first application record's MAC is wrong
    bool mShortRecord = false;     // the first application record is shorter than its MAC
    bool mBadFinished = false;
    int mCloseNotifyAfter = -1;    // close_notify after echoing this many bytes
    // Lengths that lie by this much: the certificate list, the first certificate, and the
    // Certificate message's own header.
    int mListLengthDelta = 0;
    int mFirstLengthDelta = 0;
    int mMessageLengthDelta = 0;
    // When set, application data goes to this peer instead of being echoed; what it returns
    // is sent back (in records of at most 16,000 bytes).
    std::function<Bytes(const uint8_t* data, size_t length)> mApplication;
    // When set, asked on every turn of the serving loop once the connection is open; what it
    // returns is sent as application data (a peer's unprompted messages).
    std::function<Bytes()> mPoll;
};

// What the engine saw and made, for cross-checks.
struct tSsl3Trace
{
    Bytes mClientRandom, mServerRandom, mPreMaster, mMaster, mKeyBlock;
    Bytes mTranscriptBeforeClientFinished; // handshake messages, in order
    Bytes mClientFinished;                 // the 36 bytes received
    Bytes mTranscriptBeforeServerFinished;
    Bytes mServerFinished;                 // the 36 bytes sent
    bool mClientFinishedValid = false;
    bool mAlertReceived = false;
    int mAlertDescription = -1;
};

// A listening stream socket on 127.0.0.1 with an ephemeral port: its descriptor with the
// port stored, or -1.
int ListenOnLoopback(uint16_t& port);

class cSsl3ServerEngine
{
public:
    explicit cSsl3ServerEngine(const tSsl3Script& script) : mScript(script) {}

    // Bytes from the client.
    void Feed(const uint8_t* data, size_t length);
    // Bytes for the client (taken).
    Bytes TakeOutput();
    // Application data for the client, once the connection is open; false before.
    bool SendApplication(const Bytes& data);
    bool Failed() const { return mFailed; }
    bool Open() const { return mStage == eStage::kOpen; }
    const tSsl3Trace& Trace() const { return mTrace; }
    size_t Echoed() const { return mEchoed; }

private:
    enum class eStage { kHello, kKeyExchange, kChangeCipher, kFinished, kOpen, kDone };

    void Record(uint8_t type, const uint8_t* body, size_t length);
    void HandleHandshake(const uint8_t* body, size_t length);
    void ClientHello(const uint8_t* body, size_t length);
    void KeyExchange(const uint8_t* body, size_t length);
    void Write(uint8_t type, const Bytes& data, bool corruptMac = false, bool shortBody = false);
    Bytes Handshake(uint8_t type, const Bytes& body);
    int MacLength() const { return mScript.mSuite == 0x0004 ? 16 : 20; }

    tSsl3Script mScript;
    tSsl3Trace mTrace;
    eStage mStage = eStage::kHello;
    bool mFailed = false;
    Bytes mIn, mOut, mTranscript;
    KeldMd5 mMd5{};
    KeldSha1 mSha1{};
    bool mHashReady = false;
    KeldRc4 mSendRc4{}, mRecvRc4{};
    bool mSendSecure = false, mRecvSecure = false;
    uint64_t mSendSequence = 0, mRecvSequence = 0;
    bool mFirstApplication = true;
    size_t mEchoed = 0;
};

class cSsl3TestServer
{
public:
    cSsl3TestServer() = default;
    ~cSsl3TestServer() { Stop(); }

    // Listens on 127.0.0.1 and serves one connection with the script; the port, or 0.
    uint16_t Start(const tSsl3Script& script);
    // Ends the connection and the thread.
    void Stop();
    // The trace of the connection (valid after Stop).
    tSsl3Trace Trace();
    bool EngineFailed();

private:
    void Serve(int listener, tSsl3Script script);

    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::mutex mGuard;
    tSsl3Trace mTrace;
    bool mFailed = false;
};

} // namespace KeldTest
