#include "AxlNetwork/KeldSDK/KeldCertAuthority.h"
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/KeldSDK/KeldSsl.h"
#include "AxlNetwork/KeldSDK/KeldSslTestHooks.h"

#include "AxlNetwork/tests/support/KeldSsl3TestServer.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace {

using KeldTest::Bytes;
using KeldTest::Pki;
using KeldTest::tSsl3Script;

// Pumps until the connection is ready, failed, or five seconds have passed.
int PumpUntilSettled(KeldSsl* ssl)
{
    for (int i = 0; i < 5000; ++i) {
        KeldSslPump(ssl);
        const int state = KeldSslState(ssl);
        if (state == 30 || state == 31 || state >= 4097)
            return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return KeldSslState(ssl);
}

tSsl3Script Script(const Bytes& leaf, const KeldTest::tRsaKey& key, uint16_t suite = 0x0005)
{
    tSsl3Script script;
    script.mChain = {leaf};
    script.mKey = key;
    script.mSuite = suite;
    return script;
}

class KeldSslTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Pki().mReady)
            GTEST_FAIL() << Pki().mError;
        ASSERT_EQ(KeldSockStartup(0), 0);
        KeldCertAuthorityReset();
        ASSERT_EQ(KeldCertAuthorityLoad(Pki().mCa1Der.data(), int(Pki().mCa1Der.size())), 0);
        KeldCertAuthority ca2;
        ASSERT_TRUE(KeldTest::AuthorityFromCertificate(Pki().mCa2Der, ca2));
        ASSERT_GE(KeldCertAuthorityAddForTest(&ca2), 0);
        mSsl = KeldSslNew();
        ASSERT_NE(mSsl, nullptr);
    }
    void TearDown() override
    {
        KeldSslFree(mSsl);
        mServer.Stop();
        KeldCertAuthorityReset();
        EXPECT_EQ(KeldSockShutdown(0), 0);
    }

    // Connects to a server running the script; the settled state.
    int Run(const tSsl3Script& script, const std::string& host = "127.0.0.1", bool skipCheck = false)
    {
        const uint16_t port = mServer.Start(script);
        EXPECT_NE(port, 0);
        KeldSslSet(mSsl, KeldFourCC("ncrt"), skipCheck ? 1 : 0, 0, nullptr);
        const std::string text = host + ":" + std::to_string(port);
        EXPECT_EQ(KeldSslConnect(mSsl, 1, text.c_str(), 0x7F000001u, 0), 0);
        return PumpUntilSettled(mSsl);
    }

    int Fail() { return KeldSslQuery(mSsl, KeldFourCC("fail"), nullptr, 0); }

    // Sends and reads back size bytes through the echoing server.
    Bytes Echo(size_t size)
    {
        Bytes out(size), in;
        for (size_t i = 0; i < size; ++i)
            out[i] = uint8_t(i * 7 + i / 251);
        size_t sent = 0;
        uint8_t buffer[20000];
        for (int i = 0; i < 20000 && in.size() < size; ++i) {
            if (sent < size) {
                const int n = KeldSslSend(mSsl, out.data() + sent, int(size - sent));
                EXPECT_GE(n, 0);
                sent += size_t(n > 0 ? n : 0);
            }
            const int got = KeldSslRead(mSsl, buffer, sizeof buffer);
            if (got > 0)
                in.insert(in.end(), buffer, buffer + got);
            else if (got < 0)
                break;
            else
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_EQ(in, out);
        return in;
    }

    KeldSsl* mSsl = nullptr;
    KeldTest::cSsl3TestServer mServer;
};

// The SSL 3.0 derivations, written here again on libcrypto's digests.
Bytes Digest(const EVP_MD* md, std::initializer_list<Bytes> parts)
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, md, nullptr);
    for (const auto& p : parts)
        EVP_DigestUpdate(context, p.data(), p.size());
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int n = 0;
    EVP_DigestFinal_ex(context, out.data(), &n);
    EVP_MD_CTX_free(context);
    out.resize(n);
    return out;
}

Bytes Expand(const Bytes& secret, const Bytes& first, const Bytes& second, int rounds)
{
    Bytes out;
    for (int r = 0; r < rounds; ++r) {
        const Bytes label(size_t(r + 1), uint8_t('A' + r));
        const Bytes inner = Digest(EVP_sha1(), {label, secret, first, second});
        const Bytes part = Digest(EVP_md5(), {secret, inner});
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

Bytes Finished(const Bytes& transcript, const std::string& sender, const Bytes& master)
{
    const Bytes s(sender.begin(), sender.end());
    const Bytes md5Inner = Digest(EVP_md5(), {transcript, s, master, Bytes(48, 0x36)});
    const Bytes md5 = Digest(EVP_md5(), {master, Bytes(48, 0x5C), md5Inner});
    const Bytes shaInner = Digest(EVP_sha1(), {transcript, s, master, Bytes(40, 0x36)});
    const Bytes sha = Digest(EVP_sha1(), {master, Bytes(40, 0x5C), shaInner});
    Bytes out = md5;
    out.insert(out.end(), sha.begin(), sha.end());
    return out;
}

TEST_F(KeldSslTest, EachSuiteEchoes64KiBAndAgreesWithAnIndependentDerivation)
{
    struct tCase
    {
        const char* mName;
        Bytes mLeaf;
        uint16_t mSuite;
    };
    const tCase cases[] = {{"RC4 with SHA-1, 1024-bit authority", Pki().mLocal, 0x0005},
                           {"RC4 with MD5, 2048-bit MD5-signed authority", Pki().mLocalMd5, 0x0004}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        ASSERT_EQ(Run(Script(c.mLeaf, Pki().mLeaf, c.mSuite)), 30) << Fail();
        EXPECT_EQ(KeldSslQuery(mSsl, KeldFourCC("stat"), nullptr, 0), 1);
        EXPECT_EQ(KeldSslQuery(mSsl, KeldFourCC("addr"), nullptr, 0), int(0x7F000001));
        Echo(64 * 1024);
        mServer.Stop();
        const KeldTest::tSsl3Trace trace = mServer.Trace();
        ASSERT_EQ(trace.mPreMaster.size(), 48u);
        EXPECT_EQ(trace.mPreMaster[0], 3);
        EXPECT_EQ(trace.mPreMaster[1], 0);
        const Bytes master = Expand(trace.mPreMaster, trace.mClientRandom, trace.mServerRandom, 3);
        EXPECT_EQ(master, trace.mMaster);
        EXPECT_EQ(Expand(master, trace.mServerRandom, trace.mClientRandom, 8), trace.mKeyBlock);
        EXPECT_EQ(Finished(trace.mTranscriptBeforeClientFinished, "CLNT", master), trace.mClientFinished);
        EXPECT_EQ(Finished(trace.mTranscriptBeforeServerFinished, "SRVR", master), trace.mServerFinished);
        KeldSslDisconnect(mSsl);
    }
}

TEST_F(KeldSslTest, ServerAnswersThatFailTheHandshake)
{
    struct tCase
    {
        const char* mName;
        void (*mChange)(tSsl3Script&);
        int mFail;
    };
    const tCase cases[] = {
        {"a suite outside the table", [](tSsl3Script& s) { s.mSuite = 0x000A; }, -6},
        {"version 3.1", [](tSsl3Script& s) { s.mVersion = 0x0301; }, -6},
        {"a session id over 32 bytes", [](tSsl3Script& s) { s.mSessionIdLength = 33; }, -6},
        {"a fatal alert", [](tSsl3Script& s) { s.mAlertLevel = 2; s.mAlertDescription = 40; }, -6},
        {"a record of 17,404 body bytes", [](tSsl3Script& s) { s.mOversize = 17404; }, -7},
        {"a record of 17,403 bytes of nothing", [](tSsl3Script& s) { s.mOversize = 17403; }, -6},
        {"a ServerKeyExchange not starting with 1", [](tSsl3Script& s) { s.mServerKeyExchange = 0; }, -6},
        {"a wrong server Finished", [](tSsl3Script& s) { s.mBadFinished = true; }, -6},
        {"a Certificate message longer than its record",
         [](tSsl3Script& s) { s.mCoalesce = false; s.mMessageLengthDelta = 1; }, -6},
        {"a certificate list longer than its message", [](tSsl3Script& s) { s.mListLengthDelta = 1; }, -6},
        {"a first certificate longer than the list", [](tSsl3Script& s) { s.mFirstLengthDelta = 1; }, -6},
        {"a first certificate cut short", [](tSsl3Script& s) { s.mFirstLengthDelta = -1; }, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        tSsl3Script script = Script(Pki().mLocal, Pki().mLeaf);
        c.mChange(script);
        const int state = Run(script);
        EXPECT_GE(state, 4097);
        EXPECT_EQ(Fail(), c.mFail);
        EXPECT_EQ(KeldSslQuery(mSsl, KeldFourCC("stat"), nullptr, 0), -1);
        mServer.Stop();
    }
}

TEST_F(KeldSslTest, CertificateChecks)
{
    struct tCase
    {
        const char* mName;
        Bytes mLeaf;
        std::vector<Bytes> mChain;
        std::string mHost;
        bool mSkip;
        int mFail;
    };
    const tCase cases[] = {
        {"another host", Pki().mOther, {}, "127.0.0.1", false, -4},
        {"another host without checks", Pki().mOther, {}, "127.0.0.1", true, 0},
        {"a leaf of an intermediate", Pki().mUnderInter, {Pki().mInterDer}, "127.0.0.1", false, -5},
        {"an expired leaf", Pki().mExpired, {}, "127.0.0.1", false, 0},
        {"a self-signed leaf", Pki().mSelf, {}, "127.0.0.1", false, -5},
        {"a wildcard, one label more", Pki().mWildcard, {}, "game.keld.test", false, 0},
        {"a wildcard, two labels more", Pki().mWildcard, {}, "a.game.keld.test", false, -4},
        {"a wildcard, the bare domain", Pki().mWildcard, {}, "keld.test", false, -4},
        {"a name from the DNS list", Pki().mSan, {}, "127.0.0.1", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        tSsl3Script script = Script(c.mLeaf, Pki().mLeaf);
        script.mChain.insert(script.mChain.end(), c.mChain.begin(), c.mChain.end());
        const int state = Run(script, c.mHost, c.mSkip);
        EXPECT_EQ(Fail(), c.mFail);
        EXPECT_EQ(state, c.mFail == 0 ? 30 : state);
        mServer.Stop();
    }
}

TEST_F(KeldSslTest, ScriptedVariationsStillConnect)
{
    struct tCase
    {
        const char* mName;
        void (*mChange)(tSsl3Script&);
    };
    const tCase cases[] = {
        {"separate records", [](tSsl3Script& s) { s.mCoalesce = false; }},
        {"records split in 3-byte pieces", [](tSsl3Script& s) { s.mSplit = 3; s.mCoalesce = false; }},
        {"an inserted CertificateRequest", [](tSsl3Script& s) { s.mCertificateRequest = true; }},
        {"an inserted ServerKeyExchange", [](tSsl3Script& s) { s.mServerKeyExchange = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        tSsl3Script script = Script(Pki().mLocal, Pki().mLeaf);
        c.mChange(script);
        ASSERT_EQ(Run(script), 30) << Fail();
        Echo(3000);
        mServer.Stop();
        if (script.mCertificateRequest) {
            EXPECT_TRUE(mServer.Trace().mAlertReceived);
            EXPECT_EQ(mServer.Trace().mAlertDescription, 41); // no certificate
        }
    }
}

TEST_F(KeldSslTest, CloseNotifyEndsReadingAfterTheBufferedData)
{
    tSsl3Script script = Script(Pki().mLocal, Pki().mLeaf);
    script.mCloseNotifyAfter = 5;
    ASSERT_EQ(Run(script), 30);
    ASSERT_EQ(KeldSslSend(mSsl, "hello world", -1), 11);
    char buffer[64];
    int got = 0;
    for (int i = 0; i < 2000 && got == 0; ++i) {
        got = KeldSslRead(mSsl, buffer, sizeof buffer);
        if (got == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(got, 5);
    EXPECT_STREQ(buffer, "hello"); // terminated after a short read
    for (int i = 0; i < 2000 && got >= 0; ++i) {
        got = KeldSslRead(mSsl, buffer, sizeof buffer);
        if (got == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got, -1);
    EXPECT_EQ(Fail(), 0);
}

TEST_F(KeldSslTest, DamagedApplicationRecordsFailTheConnection)
{
    for (bool shortRecord : {false, true}) {
        SCOPED_TRACE(shortRecord ? "shorter than its MAC" : "bad MAC");
        tSsl3Script script = Script(Pki().mLocal, Pki().mLeaf);
        script.mBadMac = !shortRecord;
        script.mShortRecord = shortRecord;
        ASSERT_EQ(Run(script), 30);
        ASSERT_EQ(KeldSslSend(mSsl, "data", 4), 4);
        char buffer[16];
        int got = 0;
        for (int i = 0; i < 2000 && got == 0; ++i) {
            got = KeldSslRead(mSsl, buffer, sizeof buffer);
            if (got == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(got, -1);
        EXPECT_EQ(Fail(), -6);
        mServer.Stop();
    }
}

TEST_F(KeldSslTest, PlainConnectionsAndLookups)
{
    // A plain connection to a host name goes through a look-up.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr address;
    KeldSockAddrSet(&address, 0x7F000001u, 0);
    ASSERT_EQ(::bind(listener, &address, sizeof address), 0);
    socklen_t n = sizeof address;
    getsockname(listener, &address, &n);
    ASSERT_EQ(::listen(listener, 2), 0);
    const std::string host = "localhost:" + std::to_string(KeldSockAddrPort(&address));
    ASSERT_EQ(KeldSslConnect(mSsl, 0, host.c_str(), 0, 0), 0);
    EXPECT_EQ(KeldSslState(mSsl), 1);
    ASSERT_EQ(PumpUntilSettled(mSsl), 31);
    const int peer = ::accept(listener, nullptr, nullptr);
    EXPECT_EQ(KeldSslSend(mSsl, "plain", -1), 5);
    char buffer[8] = {};
    EXPECT_EQ(::recv(peer, buffer, sizeof buffer, 0), 5);
    EXPECT_EQ(KeldSslSet(mSsl, KeldFourCC("bogu"), 0, 0, nullptr), -1);
    ::close(peer);
    ::close(listener);
    // Nothing listens any more.
    ASSERT_EQ(KeldSslConnect(mSsl, 0, host.c_str(), 0, 0), 0);
    EXPECT_GE(PumpUntilSettled(mSsl), 4097);
    EXPECT_EQ(Fail(), -2);
    EXPECT_EQ(KeldSslSend(mSsl, "x", 1), -1);
}

// An in-memory peer: the client's bytes go straight into a server engine.
struct tPipe
{
    KeldTest::cSsl3ServerEngine* mEngine;
    Bytes mToClient;
    size_t mReadAt = 0;
    bool mBlockSends = false;
};

int PipeSend(void* context, const void* data, int length)
{
    auto* pipe = static_cast<tPipe*>(context);
    if (pipe->mBlockSends)
        return 0;
    pipe->mEngine->Feed(static_cast<const uint8_t*>(data), size_t(length));
    const Bytes out = pipe->mEngine->TakeOutput();
    pipe->mToClient.insert(pipe->mToClient.end(), out.begin(), out.end());
    return length;
}

int PipeRecv(void* context, void* buffer, int size)
{
    auto* pipe = static_cast<tPipe*>(context);
    const int n = int(std::min<size_t>(size_t(size), pipe->mToClient.size() - pipe->mReadAt));
    std::memcpy(buffer, pipe->mToClient.data() + pipe->mReadAt, size_t(n));
    pipe->mReadAt += size_t(n);
    return n;
}

TEST_F(KeldSslTest, SendTakesAtMost16000AndWaitsForTheLastRecord)
{
    KeldTest::cSsl3ServerEngine engine(Script(Pki().mLocal, Pki().mLeaf));
    tPipe pipe{&engine, {}};
    const KeldSslTransport transport = {PipeSend, PipeRecv, &pipe};
    KeldSslSetTransportForTest(mSsl, &transport);
    ASSERT_EQ(KeldSslConnect(mSsl, 1, "127.0.0.1", 0, 443), 0);
    ASSERT_EQ(PumpUntilSettled(mSsl), 30);
    Bytes big(20000, 'z');
    pipe.mBlockSends = true;
    EXPECT_EQ(KeldSslSend(mSsl, big.data(), int(big.size())), 16000);
    EXPECT_EQ(KeldSslSend(mSsl, big.data(), 10), 0); // the first record is still leaving
    pipe.mBlockSends = false;
    KeldSslPump(mSsl);
    EXPECT_EQ(KeldSslSend(mSsl, big.data(), 4000), 4000);
    Bytes back;
    uint8_t buffer[17000];
    for (int i = 0; i < 100 && back.size() < 20000; ++i) {
        const int got = KeldSslRead(mSsl, buffer, sizeof buffer);
        if (got > 0)
            back.insert(back.end(), buffer, buffer + got);
    }
    EXPECT_EQ(back, big);
    EXPECT_EQ(engine.Echoed(), 20000u);
}

TEST_F(KeldSslTest, ModulusTooSmallForThePreMasterBlock)
{
    // A leaf whose key has a 58-byte modulus (checks skipped, so only its size matters).
    const Bytes certificate = KeldTest::CraftedCertificate(Bytes(58, 0xC5), Bytes(58, 1));

    KeldTest::cSsl3ServerEngine engine(Script(certificate, Pki().mLeaf));
    tPipe pipe{&engine, {}};
    const KeldSslTransport transport = {PipeSend, PipeRecv, &pipe};
    KeldSslSetTransportForTest(mSsl, &transport);
    KeldSslSet(mSsl, KeldFourCC("ncrt"), 1, 0, nullptr);
    ASSERT_EQ(KeldSslConnect(mSsl, 1, "subject", 0, 443), 0);
    EXPECT_EQ(PumpUntilSettled(mSsl), 4099);
    EXPECT_EQ(Fail(), -3);
}

// Counts the secret bytes found in blocks as they are freed.
class cInspectingAllocator final : public Zo::ICoreAllocator
{
public:
    void* Alloc(size_t size, const char* name, int flags, size_t, size_t) override { return Alloc(size, name, flags); }
    void* Alloc(size_t size, const char*, int) override
    {
        void* p = ::operator new(size);
        mSizes[p] = size;
        return p;
    }
    void Free(void* block, size_t) override
    {
        const size_t size = mSizes[block];
        const uint8_t* bytes = static_cast<const uint8_t*>(block);
        for (const auto& secret : mSecrets)
            if (std::search(bytes, bytes + size, secret.begin(), secret.end()) != bytes + size)
                ++mFound;
        mSizes.erase(block);
        ::operator delete(block);
    }
    std::map<void*, size_t> mSizes;
    std::vector<Bytes> mSecrets;
    int mFound = 0;
};

TEST_F(KeldSslTest, SecretsAreWipedOnResetAndFree)
{
    cInspectingAllocator allocator;
    KeldMemGroupPush(kKeldGroupVardaSdk, &allocator);
    KeldSsl* ssl = KeldSslNew();
    KeldMemGroupPop();
    ASSERT_NE(ssl, nullptr);
    KeldTest::cSsl3ServerEngine engine(Script(Pki().mLocal, Pki().mLeaf));
    tPipe pipe{&engine, {}};
    const KeldSslTransport transport = {PipeSend, PipeRecv, &pipe};
    KeldSslSetTransportForTest(ssl, &transport);
    ASSERT_EQ(KeldSslConnect(ssl, 1, "127.0.0.1", 0, 443), 0);
    ASSERT_EQ(PumpUntilSettled(ssl), 30);
    const auto& trace = engine.Trace();
    const Bytes clientKey(trace.mKeyBlock.begin() + 40, trace.mKeyBlock.begin() + 56);
    const std::vector<Bytes> secrets = {trace.mMaster, trace.mPreMaster, trace.mKeyBlock, clientKey};
    auto contains = [&](const void* memory, size_t size) {
        const uint8_t* bytes = static_cast<const uint8_t*>(memory);
        int found = 0;
        for (const auto& secret : secrets)
            found += std::search(bytes, bytes + size, secret.begin(), secret.end()) != bytes + size;
        return found;
    };
    size_t size = 0;
    const void* state = KeldSslSecureStateForTest(ssl, &size);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(contains(state, size), 3); // master secret, key block and a write key inside it
    KeldSslDisconnect(ssl);
    EXPECT_EQ(contains(state, size), 0);
    // An RC4 state is a permutation of 0..255: none may be left behind.
    const uint8_t* bytes = static_cast<const uint8_t*>(state);
    int permutations = 0;
    for (size_t at = 0; at + 256 <= size; at += 4) {
        bool seen[256] = {};
        int distinct = 0;
        for (int i = 0; i < 256; ++i)
            distinct += !seen[bytes[at + size_t(i)]] ? (seen[bytes[at + size_t(i)]] = true, 1) : 0;
        permutations += distinct == 256;
    }
    EXPECT_EQ(permutations, 0);

    // Free wipes what a second handshake left.
    KeldTest::cSsl3ServerEngine second(Script(Pki().mLocal, Pki().mLeaf));
    pipe = tPipe{&second, {}};
    ASSERT_EQ(KeldSslConnect(ssl, 1, "127.0.0.1", 0, 443), 0);
    ASSERT_EQ(PumpUntilSettled(ssl), 30);
    allocator.mSecrets = {second.Trace().mMaster, second.Trace().mKeyBlock};
    KeldSslFree(ssl);
    EXPECT_EQ(allocator.mFound, 0);
    EXPECT_TRUE(allocator.mSizes.empty());
}

} // namespace
