#include "AxlNetwork/tests/support/KeldSsl3TestServer.h"

#include "AxlNetwork/KeldSDK/KeldRandom.h"
#include "AxlNetwork/KeldSDK/KeldSsl3Crypto.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstring>

namespace KeldTest {

namespace {

void Put24(Bytes& out, size_t v)
{
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

size_t Get24(const uint8_t* p) { return size_t(p[0]) << 16 | size_t(p[1]) << 8 | p[2]; }

} // namespace

void cSsl3ServerEngine::Write(uint8_t type, const Bytes& data, bool corruptMac, bool shortBody)
{
    Bytes body = data;
    if (mSendSecure) {
        uint8_t mac[20];
        const uint8_t* secret = mTrace.mKeyBlock.data() + MacLength();
        KeldSsl3Mac(MacLength(), secret, mSendSequence, type, body.data(), int(body.size()), mac);
        if (corruptMac)
            mac[0] ^= 0x80;
        body.insert(body.end(), mac, mac + MacLength());
        if (shortBody)
            body.resize(size_t(MacLength() - 1));
        KeldRc4Crypt(&mSendRc4, body.data(), int(body.size()));
    }
    ++mSendSequence;
    mOut.push_back(type);
    mOut.push_back(3);
    mOut.push_back(0);
    mOut.push_back(uint8_t(body.size() >> 8));
    mOut.push_back(uint8_t(body.size()));
    mOut.insert(mOut.end(), body.begin(), body.end());
}

Bytes cSsl3ServerEngine::Handshake(uint8_t type, const Bytes& body)
{
    Bytes message;
    message.reserve(body.size() + 4);
    message.push_back(type);
    Put24(message, body.size());
    message.insert(message.end(), body.begin(), body.end());
    mTranscript.insert(mTranscript.end(), message.begin(), message.end());
    KeldMd5Update(&mMd5, message.data(), int(message.size()));
    KeldSha1Update(&mSha1, message.data(), int(message.size()));
    return message;
}

Bytes cSsl3ServerEngine::TakeOutput()
{
    Bytes out;
    out.swap(mOut);
    return out;
}

void cSsl3ServerEngine::Feed(const uint8_t* data, size_t length)
{
    mIn.insert(mIn.end(), data, data + length);
    while (!mFailed && mIn.size() >= 5) {
        const size_t bodyLength = size_t(mIn[3]) << 8 | mIn[4];
        if (mIn.size() < 5 + bodyLength)
            return;
        const uint8_t type = mIn[0];
        Bytes body(mIn.begin() + 5, mIn.begin() + long(5 + bodyLength));
        mIn.erase(mIn.begin(), mIn.begin() + long(5 + bodyLength));
        if (mRecvSecure) {
            KeldRc4Crypt(&mRecvRc4, body.data(), int(body.size()));
            if (body.size() < size_t(MacLength())) {
                mFailed = true;
                return;
            }
            const size_t n = body.size() - size_t(MacLength());
            uint8_t mac[20];
            KeldSsl3Mac(MacLength(), mTrace.mKeyBlock.data(), mRecvSequence, type, body.data(), int(n), mac);
            if (std::memcmp(mac, body.data() + n, size_t(MacLength())) != 0) {
                mFailed = true;
                return;
            }
            body.resize(n);
        }
        ++mRecvSequence;
        Record(type, body.data(), body.size());
    }
}

void cSsl3ServerEngine::Record(uint8_t type, const uint8_t* body, size_t length)
{
    switch (type) {
    case 21: // alert
        mTrace.mAlertReceived = true;
        mTrace.mAlertDescription = length >= 2 ? body[1] : -1;
        if (length < 2 || body[0] != 1)
            mFailed = true;
        return;
    case 20: // change cipher spec
        if (mStage != eStage::kChangeCipher || length != 1 || body[0] != 1) {
            mFailed = true;
            return;
        }
        KeldRc4Init(&mRecvRc4, mTrace.mKeyBlock.data() + 2 * MacLength(), 16, 1);
        mRecvSecure = true;
        mRecvSequence = 0;
        mStage = eStage::kFinished;
        return;
    case 22: {
        // Handshake messages of the record.
        size_t at = 0;
        while (!mFailed && at + 4 <= length) {
            const size_t n = Get24(body + at + 1);
            if (at + 4 + n > length) {
                mFailed = true;
                return;
            }
            HandleHandshake(body + at, 4 + n);
            at += 4 + n;
        }
        return;
    }
    case 23: {
        if (mStage != eStage::kOpen) {
            mFailed = true;
            return;
        }
        if (mScript.mApplication) {
            SendApplication(mScript.mApplication(body, length));
            return;
        }
        Bytes echo(body, body + length);
        const bool corrupt = mScript.mBadMac && mFirstApplication;
        const bool shortBody = mScript.mShortRecord && mFirstApplication;
        mFirstApplication = false;
        if (mScript.mCloseNotifyAfter >= 0 && mEchoed + echo.size() >= size_t(mScript.mCloseNotifyAfter)) {
            echo.resize(size_t(mScript.mCloseNotifyAfter) - mEchoed);
            if (!echo.empty())
                Write(23, echo, corrupt, shortBody);
            mEchoed += echo.size();
            Write(21, {1, 0});
            mStage = eStage::kDone;
            return;
        }
        Write(23, echo, corrupt, shortBody);
        mEchoed += echo.size();
        return;
    }
    default:
        mFailed = true;
    }
}

void cSsl3ServerEngine::HandleHandshake(const uint8_t* message, size_t length)
{
    const uint8_t type = message[0];
    if (!mHashReady) {
        KeldMd5Init(&mMd5);
        KeldSha1Init(&mSha1);
        mHashReady = true;
    }
    if (type == 20) { // the client's Finished
        if (mStage != eStage::kFinished || length != 40) {
            mFailed = true;
            return;
        }
        mTrace.mTranscriptBeforeClientFinished = mTranscript;
        mTrace.mClientFinished.assign(message + 4, message + 40);
        uint8_t expected[36];
        KeldSsl3Finished(mMd5, mSha1, "CLNT", mTrace.mMaster.data(), expected);
        mTrace.mClientFinishedValid = std::memcmp(expected, message + 4, 36) == 0;
        if (!mTrace.mClientFinishedValid) {
            mFailed = true;
            return;
        }
        mTranscript.insert(mTranscript.end(), message, message + length);
        KeldMd5Update(&mMd5, message, int(length));
        KeldSha1Update(&mSha1, message, int(length));
        mTrace.mTranscriptBeforeServerFinished = mTranscript;
        Write(20, {1});
        KeldRc4Init(&mSendRc4, mTrace.mKeyBlock.data() + 2 * MacLength() + 16, 16, 1);
        mSendSecure = true;
        mSendSequence = 0;
        uint8_t verify[36];
        KeldSsl3Finished(mMd5, mSha1, "SRVR", mTrace.mMaster.data(), verify);
        if (mScript.mBadFinished)
            verify[35] ^= 1;
        mTrace.mServerFinished.assign(verify, verify + 36);
        Write(22, Handshake(20, Bytes(verify, verify + 36)));
        mStage = eStage::kOpen;
        return;
    }
    mTranscript.insert(mTranscript.end(), message, message + length);
    KeldMd5Update(&mMd5, message, int(length));
    KeldSha1Update(&mSha1, message, int(length));
    if (type == 1 && mStage == eStage::kHello)
        ClientHello(message + 4, length - 4);
    else if (type == 16 && mStage == eStage::kKeyExchange)
        KeyExchange(message + 4, length - 4);
    else
        mFailed = true;
}

void cSsl3ServerEngine::ClientHello(const uint8_t* body, size_t length)
{
    if (length < 35) {
        mFailed = true;
        return;
    }
    mTrace.mClientRandom.assign(body + 2, body + 34);
    if (mScript.mAlertLevel) {
        Write(21, {uint8_t(mScript.mAlertLevel), uint8_t(mScript.mAlertDescription)});
        mStage = eStage::kDone;
        return;
    }
    if (mScript.mOversize) {
        mOut.insert(mOut.end(), {22, 3, 0, uint8_t(mScript.mOversize >> 8), uint8_t(mScript.mOversize)});
        mOut.insert(mOut.end(), size_t(mScript.mOversize), 0);
        mStage = eStage::kDone;
        return;
    }
    mTrace.mServerRandom.resize(32);
    KeldRandomBytes(mTrace.mServerRandom.data(), 32);
    Bytes hello;
    hello.reserve(80);
    hello.push_back(uint8_t(mScript.mVersion >> 8));
    hello.push_back(uint8_t(mScript.mVersion));
    hello.insert(hello.end(), mTrace.mServerRandom.begin(), mTrace.mServerRandom.end());
    hello.push_back(uint8_t(mScript.mSessionIdLength));
    hello.insert(hello.end(), size_t(mScript.mSessionIdLength < 32 ? mScript.mSessionIdLength : 32), 0x42);
    hello.insert(hello.end(), {uint8_t(mScript.mSuite >> 8), uint8_t(mScript.mSuite), 0});
    std::vector<Bytes> messages;
    messages.push_back(Handshake(2, hello));
    Bytes chain;
    size_t total = 0;
    for (const auto& c : mScript.mChain)
        total += 3 + c.size();
    Put24(chain, size_t(int(total) + mScript.mListLengthDelta));
    for (size_t i = 0; i < mScript.mChain.size(); ++i) {
        const Bytes& c = mScript.mChain[i];
        Put24(chain, size_t(int(c.size()) + (i == 0 ? mScript.mFirstLengthDelta : 0)));
        chain.insert(chain.end(), c.begin(), c.end());
    }
    messages.push_back(Handshake(11, chain));
    if (mScript.mMessageLengthDelta) {
        Bytes& message = messages.back();
        const size_t lied = Get24(message.data() + 1) + size_t(mScript.mMessageLengthDelta);
        message[1] = uint8_t(lied >> 16);
        message[2] = uint8_t(lied >> 8);
        message[3] = uint8_t(lied);
    }
    if (mScript.mServerKeyExchange >= 0)
        messages.push_back(Handshake(12, {uint8_t(mScript.mServerKeyExchange), 0, 0}));
    if (mScript.mCertificateRequest)
        messages.push_back(Handshake(13, {1, 1, 0, 0}));
    messages.push_back(Handshake(14, {}));
    if (mScript.mCoalesce) {
        Bytes all;
        for (const auto& m : messages)
            all.insert(all.end(), m.begin(), m.end());
        Write(22, all);
    } else {
        for (const auto& m : messages)
            Write(22, m);
    }
    mStage = eStage::kKeyExchange;
}

void cSsl3ServerEngine::KeyExchange(const uint8_t* body, size_t length)
{
    const size_t n = mScript.mKey.mModulus.size();
    if (length != n) {
        mFailed = true;
        return;
    }
    const Bytes block = RsaPrivate(mScript.mKey, Bytes(body, body + length));
    // 00 02, at least 8 non-zero bytes, 00, the 48-byte pre-master secret.
    if (block.size() != n || block[0] != 0 || block[1] != 2 || block[n - 49] != 0) {
        mFailed = true;
        return;
    }
    for (size_t i = 2; i < n - 49; ++i)
        if (block[i] == 0) {
            mFailed = true;
            return;
        }
    mTrace.mPreMaster.assign(block.end() - 48, block.end());
    mTrace.mMaster.resize(48);
    KeldSsl3MasterSecret(mTrace.mPreMaster.data(), mTrace.mClientRandom.data(), mTrace.mServerRandom.data(),
                         mTrace.mMaster.data());
    mTrace.mKeyBlock.resize(128);
    KeldSsl3KeyBlock(mTrace.mMaster.data(), mTrace.mClientRandom.data(), mTrace.mServerRandom.data(),
                     mTrace.mKeyBlock.data());
    mStage = eStage::kChangeCipher;
}

bool cSsl3ServerEngine::SendApplication(const Bytes& data)
{
    if (mStage != eStage::kOpen)
        return false;
    for (size_t at = 0; at < data.size(); at += 16000)
        Write(23, Bytes(data.begin() + long(at), data.begin() + long(std::min(data.size(), at + 16000))));
    return true;
}

int ListenOnLoopback(uint16_t& port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &n) != 0) {
        if (listener >= 0)
            close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

uint16_t cSsl3TestServer::Start(const tSsl3Script& script)
{
    Stop();
    mStop.store(false);
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    if (listener < 0)
        return 0;
    mThread = std::thread(&cSsl3TestServer::Serve, this, listener, script);
    return port;
}

void cSsl3TestServer::Stop()
{
    mStop.store(true);
    if (mThread.joinable())
        mThread.join();
}

tSsl3Trace cSsl3TestServer::Trace()
{
    std::lock_guard<std::mutex> guard(mGuard);
    return mTrace;
}

bool cSsl3TestServer::EngineFailed()
{
    std::lock_guard<std::mutex> guard(mGuard);
    return mFailed;
}

void cSsl3TestServer::Serve(int listener, tSsl3Script script)
{
    int client = -1;
    for (int waited = 0; client < 0 && !mStop.load() && waited < 10000; waited += 10) {
        pollfd p = {listener, POLLIN, 0};
        if (poll(&p, 1, 10) > 0)
            client = ::accept(listener, nullptr, nullptr);
    }
    close(listener);
    if (client < 0)
        return;
    const int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    cSsl3ServerEngine engine(script);
    uint8_t buffer[20000];
    while (!mStop.load()) {
        pollfd p = {client, POLLIN, 0};
        if (poll(&p, 1, 5) > 0) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            engine.Feed(buffer, size_t(got));
        }
        if (script.mPoll && engine.Open())
            engine.SendApplication(script.mPoll());
        const Bytes out = engine.TakeOutput();
        const size_t piece = script.mSplit > 0 ? size_t(script.mSplit) : out.size();
        for (size_t at = 0; at < out.size();) {
            const size_t n = std::min(piece, out.size() - at);
            const ssize_t sent = ::send(client, out.data() + at, n, MSG_NOSIGNAL);
            if (sent <= 0)
                break;
            at += size_t(sent);
            if (script.mSplit > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        {
            std::lock_guard<std::mutex> guard(mGuard);
            mTrace = engine.Trace();
            mFailed = engine.Failed();
        }
        if (engine.Failed())
            break;
    }
    close(client);
}

} // namespace KeldTest
