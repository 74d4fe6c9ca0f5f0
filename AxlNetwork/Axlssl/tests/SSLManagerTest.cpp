/*
 * Tests the TLS socket stack by running it against real peers: OpenSSL's s_server in a child
 * process, a document server, and a plain OpenSSL client on a thread. Small fakes stand in for the
 * file system, so certificates, trust lists and keys reach the manager as named texts in memory,
 * and helper managers load them in their constructors. The tests go from the parts (host matching,
 * session cache, file BIO, trust store) to whole connections, HTTP jobs and the server side of a
 * handshake. Tests that need the process-wide manager install their own and put the earlier one
 * back last. The OpenSSL error queue is shared by the tests on this thread, so those that cause
 * errors clear it.
 */
#include "AxlNetwork/Axlssl/source/AppSSLServices.h"
#include "AxlNetwork/Axlssl/source/ISSLFileSystem.h"
#include "AxlNetwork/Axlssl/source/SSLManager.h"
#include "AxlNetwork/Axlssl/source/SSLSocketBIO.h"
#include "AxlNetwork/Axlssl/source/SSLStreamBIO.h"
#include "AxlNetwork/Axlssl/source/StreamSSLSocket.h"

#include "AxlNetwork/AxlInternet/HTTPClient.h"
#include "AxlNetwork/AxlInternet/HTTPMultipartBody.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/ISocket.h"
#include "AxlNetwork/tests/support/AxlDocTestServer.h"
#include "AxlNetwork/tests/support/AxlMemorySocket.h"
#include "AxlNetwork/tests/support/AxlTestPeerProcess.h"
#include "AxlNetwork/tests/support/AxlTlsTestPki.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using AxlTest::TlsPki;

// A read-only text file, reference-counted for real.
class tTextStream final : public Zo::IO::IStream
{
public:
    // The count starts at zero, so whoever creates the stream must call AddRef before handing it
    // out; the matching Release then brings it back to zero and deletes it.
    explicit tTextStream(std::string text) : mText(std::move(text)) {}
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        // The early return may read mRefs because the object still lives; after the delete below
        // the member is gone, so that path returns a literal 0.
        if (--mRefs > 0)
            return mRefs;
        delete this;
        return 0;
    }
    uint32_t GetType() override { return 1; }
    // The access flags are the one place where closing shows: they drop to 0. The text and
    // position stay usable until the last Release.
    int32_t GetAccessFlags() override { return mClosed ? 0 : Zo::IO::kAccessFlagRead; }
    int32_t GetState() override { return 0; }
    bool Close() override { return mClosed = true; }
    uint32_t GetSize() override { return static_cast<uint32_t>(mText.size()); }
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t) override { return static_cast<int32_t>(mPosition); }
    bool SetPosition(int32_t offset, int32_t) override
    {
        // The origin argument is ignored, so offsets count from the start. The end itself is a
        // valid position: in a 13-byte text 13 is accepted, 14 and -1 are refused and leave the
        // position as it was.
        if (offset < 0 || static_cast<size_t>(offset) > mText.size())
            return false;
        mPosition = static_cast<size_t>(offset);
        return true;
    }
    uint32_t GetAvailable() override { return static_cast<uint32_t>(mText.size() - mPosition); }
    uint32_t Read(void* data, uint32_t size) override
    {
        // SetPosition and this clamp keep mPosition at or below the size, so the subtraction
        // cannot wrap. With 7 bytes left a request for 32 copies 7, and at the end the result is
        // 0.
        const size_t n = std::min<size_t>(size, mText.size() - mPosition);
        memcpy(data, mText.data() + mPosition, n);
        mPosition += n;
        return static_cast<uint32_t>(n);
    }
    bool Flush() override { return true; }
    bool Write(const void*, uint32_t) override { return false; }

private:
    std::string mText;
    size_t mPosition = 0;
    int32_t mRefs = 0;
    bool mClosed = false;
};

// Serves named texts and records what it was asked for.
struct tFakeFileSystem final : ISSLFileSystem
{
    std::map<std::string, std::string> mFiles;
    // Both start at -1, a value no mode in these tests produces, so a test can tell "asked with 0"
    // from "not asked".
    int32_t mLastAccess = -1;
    int32_t mLastDisposition = -1;

    Zo::IO::IStream* OpenFile(const char* name, int32_t access, int32_t disposition) override
    {
        // Recorded before the lookup, so a refused or missing file still leaves its request behind
        // for the test to inspect.
        mLastAccess = access;
        mLastDisposition = disposition;
        auto it = mFiles.find(name);
        // Only access 1, plain reading, is served; a known name asked for with any other access
        // yields null just like an unknown one.
        if (it == mFiles.end() || access != 1)
            return nullptr;
        auto* stream = new tTextStream(it->second);
        // This reference belongs to the caller, who ends the stream's life with one Release. The
        // text is a copy, so later changes to mFiles do not reach an open stream.
        stream->AddRef();
        return stream;
    }
};

// Reads a certificate of the test PKI from disk. The result is null when the file cannot be opened
// or parsed; otherwise the caller owns it and must call X509_free. BIO_free accepts the null left
// by a failed open.
X509* LoadCertificate(const std::string& name)
{
    BIO* bio = BIO_new_file(TlsPki().Pem(name).c_str(), "r");
    X509* certificate = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    return certificate;
}

// A manager that trusts the test authority only.
struct tTestManager
{
    // Declared before the manager because members are destroyed in reverse order: the manager
    // holds a pointer to this file system and must go first.
    tFakeFileSystem mFiles;
    SSLManager mManager;
    // The file system must be in place before LoadVerifyLocations, which finds "trust.pem" through
    // it. The default value of mLoaded is applied before this body runs, so it does not overwrite
    // the result stored here.
    tTestManager()
    {
        mFiles.mFiles["trust.pem"] = TlsPki().Text("ca");
        mManager.SetFileSystem(&mFiles, true);
        mManager.Init();
        mLoaded = mManager.LoadVerifyLocations("trust.pem");
    }
    bool mLoaded = false;
};

class SSLManagerTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so a PKI that could not be made is
    // reported once with its reason and not as a string of odd TLS errors.
    void SetUp() override { ASSERT_TRUE(TlsPki().mReady) << TlsPki().mError; }
};

// Checks the name rules on the certificates alone, without a connection. Each row names a
// certificate, a host and whether they belong together; the last check covers a peer that sent no
// certificate at all, which gets the same 50 that the s_server table expects for a wrong host.
TEST_F(SSLManagerTest, HostMatching)
{
    struct Case
    {
        const char* mCertificate;
        const char* mHost;
        bool mMatch;
    };
    const Case cases[] = {
        {"good", "localhost", true},
        {"good", "LocalHost", true}, // names match without case
        {"good", "127.0.0.1", true}, // the IP name
        {"good", "127.0.0.2", false},
        {"good", "otherhost", false},
        {"wildcard", "a.wild.test", true},
        {"wildcard", "A.WILD.TEST", true},
        {"wildcard", "b.a.wild.test", false}, // a wildcard covers one label
        {"wildcard", "wild.test", false},
        {"cnOnly", "cnonly.test", true},  // the common name counts without DNS names
        {"sanOnly", "san.test", true},
        {"sanOnly", "cn.test", false},   // ... but not beside them
        {"noNames", "localhost", false},
        {"noNames", "", false},
    };
    for (const Case& c : cases)
    {
        X509* certificate = LoadCertificate(c.mCertificate);
        ASSERT_NE(certificate, nullptr) << c.mCertificate;
        EXPECT_EQ(SSLManager::MatchPeerHost(certificate, c.mHost), c.mMatch) << c.mCertificate << " " << c.mHost;
        X509_free(certificate);
    }
    tTestManager t;
    EXPECT_EQ(t.mManager.VerifyPeerHost(nullptr, "localhost"), 50) << "no certificate";
}

// Follows two sessions through the cache by reference. Each starts with the test's own reference,
// which is freed at the end; the cache must hold another. GetSession hands out a reference the
// caller frees: with false the entry stays, with true it leaves the cache.
TEST_F(SSLManagerTest, SessionCacheKeysByName)
{
    tTestManager t;
    SSLManager& m = t.mManager;
    EXPECT_EQ(m.GetSession("unknown:443", true), nullptr);
    SSL_SESSION* a = SSL_SESSION_new();
    SSL_SESSION* b = SSL_SESSION_new();
    m.StoreSession(a, "host.test:443");
    // Same host, other port: the whole "host:port" text is the key, so taking the 443 entry below
    // must leave this one alone.
    m.StoreSession(b, "host.test:444");
    SSL_SESSION* peek = m.GetSession("host.test:443", false);
    EXPECT_EQ(peek, a);
    SSL_SESSION_free(peek);
    SSL_SESSION* taken = m.GetSession("host.test:443", true);
    EXPECT_EQ(taken, a);
    SSL_SESSION_free(taken);
    EXPECT_EQ(m.GetSession("host.test:443", true), nullptr) << "taken once";
    m.RemoveSession("host.test:444");
    EXPECT_EQ(m.GetSession("host.test:444", false), nullptr);
    m.StoreSession(b, "kept.test:443"); // freed by Shutdown
    SSL_SESSION_free(a);
    SSL_SESSION_free(b);
}

TEST_F(SSLManagerTest, FileBIO)
{
    struct Mode
    {
        const char* mMode;
        int32_t mAccess;
        int32_t mDisposition;
    };
    // Access follows the letter and the plus sign: "r" gives 1, "w" and "a" give 2, and a "+"
    // makes each 3. Modes outside the list, "rb" and the empty one among them, give 0 for both
    // values.
    for (const Mode& m : {Mode{"a+", 3, 4}, Mode{"a", 2, 4}, Mode{"r+", 3, 3}, Mode{"w", 2, 2}, Mode{"w+", 3, 2},
                          Mode{"r", 1, 3}, Mode{"rb", 0, 0}, Mode{"", 0, 0}})
    {
        // Starting from -1 shows that the function writes both outputs even when it fails: for
        // "rb" they must come back as 0, not untouched.
        int32_t access = -1, disposition = -1;
        EXPECT_EQ(SSLFileModeAccess(m.mMode, access, disposition), m.mAccess != 0) << m.mMode;
        EXPECT_EQ(access, m.mAccess) << m.mMode;
        EXPECT_EQ(disposition, m.mDisposition) << m.mMode;
    }
    tFakeFileSystem files;
    files.mFiles["lines.txt"] = "first\nsecond\n";
    ERR_clear_error();
    EXPECT_EQ(OpenSSLFileBIO(&files, "lines.txt", "rb"), nullptr);
    // The fake began at -1, so 0 shows that the file system was asked even for the unsupported
    // mode. The error reason, checked next, is what tells this failure from a missing file.
    EXPECT_EQ(files.mLastAccess, 0);
    EXPECT_EQ(ERR_GET_REASON(ERR_peek_error()), BIO_R_BAD_FOPEN_MODE);
    // Each failure is checked against an empty queue; an entry left from the mode check would
    // otherwise mix with those of the missing file.
    ERR_clear_error();

    EXPECT_EQ(OpenSSLFileBIO(&files, "missing.pem", "r"), nullptr);
    const char* data = nullptr;
    int flags = 0;
    // Reads the text attached to the newest error without removing it. It must name both the file
    // and the mode, as that is all a caller has for finding the file that did not open.
    ERR_peek_last_error_data(&data, &flags);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data, "pFileSystem->OpenFile('missing.pem','r')");
    ERR_clear_error();

    BIO* bio = OpenSSLFileBIO(&files, "lines.txt", "r");
    ASSERT_NE(bio, nullptr);
    char line[32];
    // "first\n" is 6 bytes, so the line read stops there and the position is 6. The next read has
    // room for 32 but gets the remaining 7 of "second\n", which puts the stream at its end at 13;
    // seeking to 0 must lift the end-of-file state again.
    EXPECT_EQ(BIO_gets(bio, line, sizeof(line)), 6);
    EXPECT_STREQ(line, "first\n");
    EXPECT_EQ(BIO_tell(bio), 6);
    EXPECT_EQ(BIO_read(bio, line, sizeof(line)), 7);
    EXPECT_EQ(BIO_eof(bio), 1);
    EXPECT_EQ(BIO_seek(bio, 0), 0);
    EXPECT_EQ(BIO_eof(bio), 0);
    BIO_free(bio); // closes and releases the stream
}

TEST_F(SSLManagerTest, TrustStore)
{
    tTestManager t;
    EXPECT_TRUE(t.mLoaded);
    t.mFiles.mFiles["garbage.pem"] = "not a certificate";
    // Bad content, an unknown name and a null name must all be reported as false, not merely
    // skipped. The errors they may queue are cleared below, since another test on this thread
    // expects an empty queue.
    EXPECT_FALSE(t.mManager.LoadVerifyLocations("garbage.pem"));
    EXPECT_FALSE(t.mManager.LoadVerifyLocations("missing.pem"));
    EXPECT_FALSE(t.mManager.LoadVerifyLocations(nullptr));
    ERR_clear_error();
}

TEST_F(SSLManagerTest, AppStartAndExit)
{
    // Empties the global slot so that the checks see only what InitAppSSLManager installs; the
    // manager that was there goes back at the end.
    SSLManager* before = SetSSLManager(nullptr);
    tFakeFileSystem files;
    files.mFiles["builtin/ca.pem"] = TlsPki().Text("ca");
    bool loaded = false;
    SSLManager* manager = InitAppSSLManager(&files, "builtin/ca.pem", &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(GetSSLManager(), manager);
    // One object fills both roles, so the shutdown below has to clear both registrations, or one
    // of them would point at a manager that is gone.
    EXPECT_EQ(GetSSLSocketSource(), manager);
    EXPECT_TRUE(manager->IsInitialized());
    ShutdownAppSSLManager();
    EXPECT_EQ(GetSSLManager(), nullptr);
    EXPECT_EQ(GetSSLSocketSource(), nullptr);
    ShutdownAppSSLManager(); // nothing left: no effect

    // Without a file system: the disk and Debian's bundle.
    manager = InitAppSSLManager(nullptr, nullptr, &loaded);
    EXPECT_TRUE(loaded) << kDefaultTrustStoreName;
    ShutdownAppSSLManager();
    SetSSLManager(before);
}

// Connects a TLS socket of the manager to 127.0.0.1:port for host; the verify result, or
// 0 after a successful exchange of "GET /" with s_server.
int32_t ConnectAndAsk(SSLManager& manager, uint16_t port, const char* host, std::string* answer = nullptr)
{
    // The host name has to be set before connecting, because Connect uses it for SNI, for the
    // session key and for the certificate check. The socket is held through its stream interface
    // and its TLS settings are reached by interface id.
    IStreamSocket* socket = manager.CreateSSLSocket();
    auto* settings = static_cast<ISSLSettings*>(socket->AsInterface(kIIDSSLSettings));
    settings->SetHostName(host);
    socket->GetSocket()->Create();
    // Ten seconds is the limit for one receive, so a silent server ends the exchange instead of
    // hanging the test.
    socket->GetSocket()->SetReceiveTimeout(10000);
    bool success = false;
    socket->ConnectTo(SocketAddress::IPv4(htonl(INADDR_LOOPBACK), port), success, 5000);
    int32_t result = settings->GetVerifyResult();
    if (success && answer)
    {
        const char request[] = "GET / HTTP/1.0\r\n\r\n";
        // The size less one leaves out the terminating zero: 18 bytes are sent of a 19-byte array.
        socket->Send(request, sizeof(request) - 1, 0);
        char buffer[512];
        int32_t got;
        // Ends at a close, an error or enough data. The size is tested after the receive, so the
        // answer can pass 4096: from 4095 bytes one more block of 512 makes 4607. The callers look
        // only at its beginning.
        while ((got = socket->Recv(buffer, sizeof(buffer), 0)) > 0 && answer->size() < 4096)
            answer->append(buffer, static_cast<size_t>(got));
    }
    if (!success && result == 0)
        result = -2; // failure without a verdict must never read as success
    socket->Close();
    socket->Release();
    return result;
}

TEST_F(SSLManagerTest, AgainstOpensslSServer)
{
    const auto& pki = TlsPki();
    struct Case
    {
        const char* mName;
        std::string mCertificate;
        std::vector<std::string> mExtra;
        const char* mHost;
        int32_t mVerify; // 0 served; -1 a handshake failure without a verdict
    };
    // Chain faults come back as OpenSSL's own codes, a wrong or empty host name as 50. The TLS 1.1
    // server needs security level 0 to offer that version at all in newer OpenSSL, so that the
    // refusal is the client's; it ends before any verdict and leaves the initial -1. In the two
    // SNI rows s_server presents its second certificate only when the client asks for second.test.
    const Case cases[] = {
        {"good certificate", pki.Pem("good"), {}, "localhost", 0},
        {"good certificate by address", pki.Pem("good"), {}, "127.0.0.1", 0},
        {"another host's certificate", pki.Pem("other"), {}, "localhost", 50},
        {"self-signed", pki.Pem("self"), {}, "localhost", X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT},
        {"expired", pki.Pem("expired"), {}, "localhost", X509_V_ERR_CERT_HAS_EXPIRED},
        {"TLS 1.1 only", pki.Pem("good"), {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"}, "localhost", -1},
        {"SNI picks the second certificate", pki.Pem("good"),
         {"-servername", "second.test", "-cert2", pki.Pem("second"), "-key2", pki.Key()}, "second.test", 0},
        {"SNI keeps the first for its name", pki.Pem("good"),
         {"-servername", "second.test", "-cert2", pki.Pem("second"), "-key2", pki.Key()}, "localhost", 0},
        {"no host name", pki.Pem("good"), {}, "", 50},
    };
    tTestManager t;
    ASSERT_TRUE(t.mLoaded);
    for (const Case& c : cases)
    {
        // Certificate and options are fixed when s_server starts, so each case gets a process of
        // its own.
        AxlTest::cPeerProcess server;
        ASSERT_TRUE(server.StartSServer(c.mCertificate, pki.Key(), c.mExtra)) << c.mName;
        std::string answer;
        EXPECT_EQ(ConnectAndAsk(t.mManager, server.Port(), c.mHost, &answer), c.mVerify) << c.mName;
        if (c.mVerify == 0)
        {
            // Searching backwards from position 0 can match only at 0, which makes this a test for
            // the beginning of the answer.
            EXPECT_EQ(answer.rfind("HTTP/1.0 200 ok", 0), 0u) << c.mName << ": " << answer.substr(0, 40);
        }
        else
        {
            EXPECT_TRUE(answer.empty()) << c.mName;
        }
    }
}

// Collects the results of finished requests so that the test can wait for them. The listener
// appends under the mutex and then notifies, so a waiter that checks the size under the same mutex
// cannot miss a result, even one that came before the wait began.
struct tDoneRecorder
{
    std::mutex mGuard;
    std::condition_variable mChanged;
    std::vector<int32_t> mResults;
    static void Listener(void* context, HTTPClient*, uint32_t event, HTTPJob* job, HTTPProgress*)
    {
        if (event != kHTTPEventRequestDone)
            return;
        auto& self = *static_cast<tDoneRecorder*>(context);
        std::lock_guard<std::mutex> lock(self.mGuard);
        self.mResults.push_back(job->mResult);
        self.mChanged.notify_all();
    }
};

TEST_F(SSLManagerTest, HTTPClientOverTLS)
{
    const auto& pki = TlsPki();
    tTestManager t;
    // The HTTP client is not handed a manager, so the test's own is installed globally for the
    // time of the test.
    SSLManager* before = SetSSLManager(&t.mManager);
    AxlTest::cDocTestServer tls, wrongName, plain;
    ASSERT_NE(tls.Start(pki.Pem("good"), pki.Key()), 0);
    ASSERT_NE(wrongName.Start(pki.Pem("other"), pki.Key()), 0);
    ASSERT_NE(plain.Start(), 0);
    AxlTest::tDocRoute hello;
    hello.mResponse = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
    tls.Route("/doc", hello);
    wrongName.Route("/doc", hello);
    plain.Route("/doc", hello);
    AxlTest::tDocRoute down;
    // The redirect points from the TLS server to the plain one. Its route exists and would answer
    // "hello", so an empty body in the last case means the redirect was refused, not that its
    // target failed.
    down.mResponse = "HTTP/1.1 302 Found\r\nLocation: " + plain.Base() + "/doc\r\nContent-Length: 0\r\n\r\n";
    tls.Route("/down", down);

    HTTPClient* client = new HTTPClient();
    client->AddRef();
    client->Init();
    tDoneRecorder recorder;
    client->SetListener(&tDoneRecorder::Listener, &recorder);
    struct Case
    {
        std::string mURL;
        int32_t mResult;
        const char* mBody;
    };
    const Case cases[] = {
        {tls.Base() + "/doc", kHTTPResultOK, "hello"},
        {tls.Base() + "/doc", kHTTPResultOK, "hello"},
        {wrongName.Base() + "/doc", kHTTPResultConnectFailed, ""},
        {tls.Base() + "/down", kHTTPResultHTTPError, ""}, // from https down to http
    };
    size_t n = 0;
    for (const Case& c : cases)
    {
        // The request writes into this stream, so it must outlive the job: the WaitForWorker call
        // below comes before both the comparison and the end of the loop body.
        AxlTest::cStringStream body;
        HTTPRequest* request = nullptr;
        CreateHTTPRequest(c.mURL.c_str(), &body, &request);
        client->Submit(request, nullptr, false, 0);
        request->Release();
        {
            std::unique_lock<std::mutex> lock(recorder.mGuard);
            // One result is expected for each request, so request n is done once there are more
            // than n results, and its own is at index n. The inner block gives the mutex up before
            // WaitForWorker, because the listener needs it.
            ASSERT_TRUE(recorder.mChanged.wait_for(lock, std::chrono::seconds(60),
                                                   [&] { return recorder.mResults.size() > n; }));
            EXPECT_EQ(recorder.mResults[n], c.mResult) << c.mURL;
        }
        ++n;
        client->WaitForWorker(0);
        EXPECT_EQ(body.mData, c.mBody) << c.mURL;
    }
    EXPECT_TRUE(wrongName.Requests().empty()) << "no request reaches a server with another host's certificate";
    EXPECT_TRUE(plain.Requests().empty()) << "the redirect down to http is not followed";
    // Two fetches of /doc and one of /down.
    EXPECT_EQ(tls.Requests().size(), 3u);
    // Stops the client while the recorder and the test's manager still exist, since the client
    // keeps a pointer to the recorder for its listener.
    client->Shutdown();
    client->Release();
    SetSSLManager(before);
}

TEST_F(SSLManagerTest, FormPostsOverTLSAreNotTakenForEarlyAnswersBySessionTickets)
{
    // A TLS 1.3 server sends its session tickets after the handshake. They make the socket
    // readable while a form is still being sent, and carry no answer: the upload goes on, and
    // looking at them waits for nothing.
    const auto& pki = TlsPki();
    tTestManager t;
    SSLManager* before = SetSSLManager(&t.mManager);
    AxlTest::cDocTestServer tls;
    ASSERT_NE(tls.Start(pki.Pem("good"), pki.Key()), 0);
    AxlTest::tDocRoute answer;
    answer.mResponse = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    answer.mClose = true; // every post on a fresh connection, with fresh tickets
    tls.Route("/form", answer);

    HTTPClient* client = new HTTPClient();
    client->AddRef();
    client->Init();
    tDoneRecorder recorder;
    client->SetListener(&tDoneRecorder::Listener, &recorder);
    // 256 KiB makes the upload long enough for the tickets to arrive while it is still under way.
    const std::string value(256 * 1024, 'v');
    constexpr size_t kPosts = 3;
    for (size_t n = 0; n < kPosts; ++n)
    {
        auto* form = new HTTPMultipartBody();
        form->AddRef();
        ASSERT_TRUE(form->AddField("big", value.c_str()));
        ASSERT_TRUE(form->End());
        AxlTest::cStringStream body;
        HTTPRequest* request = nullptr;
        ASSERT_TRUE(CreatePostRequest((tls.Base() + "/form").c_str(), form, &body, &request));
        form->Release();
        client->Submit(request, nullptr, false, 0);
        request->Release();
        {
            std::unique_lock<std::mutex> lock(recorder.mGuard);
            ASSERT_TRUE(recorder.mChanged.wait_for(lock, std::chrono::seconds(60),
                                                   [&] { return recorder.mResults.size() > n; }));
            EXPECT_EQ(recorder.mResults[n], kHTTPResultOK) << n;
        }
        client->WaitForWorker(0);
        EXPECT_EQ(body.mData, "ok") << n;
    }
    const auto requests = tls.Requests();
    // An equal count also rules out a post that was given up and sent again, which would show as
    // an extra request.
    ASSERT_EQ(requests.size(), kPosts);
    // The multipart framing adds to the value, so a complete body is longer than the value alone;
    // an upload cut short would fall below it.
    for (const auto& request : requests)
        EXPECT_GT(request.mBody.size(), value.size());
    client->Shutdown();
    client->Release();
    SetSSLManager(before);
}

} // namespace

namespace {

StreamSSLSocket* NewSocket(SSLManager& manager)
{
    // AsInterface returns a void pointer to the settings base, which need not have the address of
    // the whole object as the class has two bases. It must therefore be cast to ISSLSettings
    // first; FromSettings then does the adjustment. The caller owns the socket and must release
    // it.
    IStreamSocket* socket = manager.CreateSSLSocket();
    return StreamSSLSocket::FromSettings(static_cast<ISSLSettings*>(socket->AsInterface(kIIDSSLSettings)));
}

// A TLS client on a thread of its own, over plain OpenSSL: it connects to 127.0.0.1:port,
// offers the certificate named (none: ""), sends "ping" and reads the answer.
struct tOpensslClient
{
    explicit tOpensslClient(uint16_t port, std::string certificate)
    {
        // Started in the body and not in the initialiser list: mThread is declared before
        // mConnected and mAnswer, which must be initialised before Run writes them. The lambda
        // holds its own copies of the arguments, so the caller's string may go.
        mThread = std::thread([this, port, certificate] { Run(port, certificate); });
    }
    ~tOpensslClient()
    {
        // Destroying a thread that is still joinable ends the program, so this covers a caller
        // that did not join; AcceptOne does so itself in order to read the results.
        if (mThread.joinable())
            mThread.join();
    }
    void Run(uint16_t port, const std::string& certificate)
    {
        SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        SSL_CTX_load_verify_locations(context, TlsPki().Pem("ca").c_str(), nullptr);
        // Makes the handshake fail unless the server's certificate leads to the test authority
        // loaded above.
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
        if (!certificate.empty())
        {
            // With an empty name nothing is loaded and the server is offered no certificate. The
            // same key file serves whichever certificate is named.
            SSL_CTX_use_certificate_file(context, TlsPki().Pem(certificate).c_str(), SSL_FILETYPE_PEM);
            SSL_CTX_use_PrivateKey_file(context, TlsPki().Key().c_str(), SSL_FILETYPE_PEM);
        }
        const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Ten seconds per receive, so the thread ends and can be joined even when the server never
        // answers.
        timeval limit{10, 0};
        setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        if (::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        {
            SSL* ssl = SSL_new(context);
            SSL_set_fd(ssl, handle);
            SSL_set_tlsext_host_name(ssl, "localhost");
            if (SSL_connect(ssl) == 1)
            {
                // Says only that the client's half of the handshake is done. In TLS 1.3 that comes
                // before the server has judged the client's certificate, so a client that is then
                // shut out can still have true here; the answer is the reliable sign of having
                // been served.
                mConnected = true;
                SSL_write(ssl, "ping", 4);
                char buffer[64];
                const int got = SSL_read(ssl, buffer, sizeof buffer);
                if (got > 0)
                    mAnswer.assign(buffer, size_t(got));
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
        }
        ::close(handle);
        SSL_CTX_free(context);
    }
    std::thread mThread;
    bool mConnected = false;
    std::string mAnswer;
};

// A manager that serves the "good" certificate (localhost) and trusts the test authority.
struct tServerManager
{
    tFakeFileSystem mFiles;
    SSLManager mManager;
    bool mReady = false;
    tServerManager()
    {
        mFiles.mFiles["trust.pem"] = TlsPki().Text("ca");
        mFiles.mFiles["good.pem"] = TlsPki().Text("good");
        std::ifstream key(TlsPki().Key());
        // Key() is a path, unlike Text(), so the key is read from disk here and offered under a
        // name that the manager can open.
        mFiles.mFiles["leaf.key"] = std::string(std::istreambuf_iterator<char>(key), {});
        mManager.SetFileSystem(&mFiles, true);
        // The mode is chosen before Init, and the certificates are loaded after it. mReady needs
        // both loads; when the trust list fails the certificate files are not tried.
        mManager.SetMode(SSLManager::kModeClientServer);
        mManager.Init();
        mReady = mManager.LoadVerifyLocations("trust.pem") && mManager.UseCertificateFiles("good.pem", "leaf.key");
    }
};

// Accepts one client of the given certificate on a server socket whose host name is
// localhost; the accepted socket's answer to "ping" is "pong".
bool AcceptOne(SSLManager& manager, const std::string& clientCertificate, bool& clientConnected,
               std::string& clientAnswer, int& acceptedHandle)
{
    StreamSSLSocket* listener = NewSocket(manager);
    EXPECT_TRUE(listener->GetSocket()->Create());
    // Port 0 lets the system pick a free one; the local address read below tells the client where
    // to connect.
    EXPECT_TRUE(listener->GetSocket()->Bind(SocketAddress::IPv4(htonl(INADDR_LOOPBACK), 0)));
    EXPECT_TRUE(listener->Listen(1));
    SocketAddress local;
    EXPECT_TRUE(listener->GetSocket()->GetLocalAddress(local, listener->GetSocket()->GetHandle()));
    StreamSSLSocket* target = NewSocket(manager);
    // Set on the accepting socket, not on the listener: this is the name the client's certificate
    // has to match.
    target->SetHostName("localhost");
    bool accepted = false;
    {
        // Started only after Listen, so the connection finds a queue. The client needs a thread of
        // its own because both sides of the handshake must run at the same time, and AcceptInto
        // blocks this one.
        tOpensslClient client(local.GetPort(), clientCertificate);
        bool success = false;
        accepted = listener->AcceptInto(target, success) && success;
        // Taken before the Close below, so that -1 shows the failed accept itself closed the
        // socket.
        acceptedHandle = target->GetSocket()->GetHandle();
        if (accepted)
        {
            char buffer[16];
            const int32_t got = target->Recv(buffer, sizeof buffer, 0);
            // A failed receive returns -1, which would become a huge length when made unsigned; it
            // counts as 0 bytes, and the comparison then fails normally.
            EXPECT_EQ(std::string(buffer, size_t(std::max(got, 0))), "ping");
            EXPECT_EQ(target->Send("pong", 4, 0), 4);
        }
        // The results may be read only after the join, as the client writes them without a lock.
        // The target stays open until then, so the client can still read its "pong".
        client.mThread.join();
        clientConnected = client.mConnected;
        clientAnswer = client.mAnswer;
    }
    target->Close();
    target->Release();
    listener->Close();
    listener->Release();
    return accepted;
}

} // namespace

TEST_F(SSLManagerTest, RefusedReceivesAndSendsTouchNoTLS)
{
    tTestManager t;
    StreamSSLSocket* socket = NewSocket(t.mManager);
    ASSERT_TRUE(socket->Create());
    char buffer[8];
    // The socket is created but not connected. Each of these calls must be turned down by its
    // flags or length before TLS is entered; the untouched failure code and the empty error queue
    // afterwards show that it was.
    EXPECT_EQ(socket->Recv(buffer, sizeof buffer, MSG_PEEK), -1);
    EXPECT_EQ(socket->Recv(buffer, sizeof buffer, MSG_OOB), -1);
    EXPECT_EQ(socket->Send("x", 1, MSG_OOB), -1);
    EXPECT_EQ(socket->Recv(buffer, 0, 0), 0);
    EXPECT_EQ(socket->Send("x", -3, 0), 0);
    EXPECT_EQ(socket->GetLastFailure(), 0);
    EXPECT_EQ(ERR_peek_error(), 0u);
    EXPECT_EQ(socket->AsInterface(0x0164C507u), static_cast<ISSLSettings*>(socket));
    EXPECT_EQ(StreamSSLSocket::FromSettings(nullptr), nullptr);
    socket->Close();
    socket->Release();
    // A manager without a context makes no socket that could read or write.
    SSLManager bare;
    StreamSSLSocket* orphan = NewSocket(bare);
    EXPECT_FALSE(orphan->Create());
    orphan->Release();
}

TEST_F(SSLManagerTest, ShutdownIsTakenOnceAndRefusesItsDirection)
{
    tTestManager t;
    ASSERT_TRUE(t.mLoaded);
    AxlTest::cPeerProcess server;
    ASSERT_TRUE(server.StartSServer(TlsPki().Pem("good"), TlsPki().Key(), {}));
    StreamSSLSocket* socket = NewSocket(t.mManager);
    socket->SetHostName("localhost");
    ASSERT_TRUE(socket->Create());
    socket->GetSocket()->SetReceiveTimeout(10000);
    bool success = false;
    ASSERT_TRUE(socket->ConnectTo(SocketAddress::IPv4(htonl(INADDR_LOOPBACK), server.Port()), success, 5000));
    ASSERT_TRUE(success);
    const char request[] = "GET / HTTP/1.0\r\n\r\n";
    ASSERT_EQ(socket->Send(request, sizeof(request) - 1, 0), int32_t(sizeof(request) - 1));
    EXPECT_TRUE(socket->Shutdown(SHUT_WR));
    // Refused although it names the other direction: the first call settles the mode, which stays
    // 1 (sending), so receiving goes on working below.
    EXPECT_FALSE(socket->Shutdown(SHUT_RD));
    EXPECT_EQ(socket->GetShutdownMode(), SHUT_WR);
    EXPECT_EQ(socket->Send("x", 1, 0), -1);
    std::string answer;
    char buffer[512];
    // The answer is read after sending was shut, which shows that Shutdown refused only the
    // socket's own sends and left the connection open.
    for (int32_t got; (got = socket->Recv(buffer, sizeof buffer, 0)) > 0 && answer.size() < 4096;)
        answer.append(buffer, size_t(got));
    EXPECT_EQ(answer.rfind("HTTP/1.0 200 ok", 0), 0u) << answer.substr(0, 40);
    socket->Close();
    socket->Release();
}

TEST_F(SSLManagerTest, AReceiveThatMustWaitRecordsATryAgain)
{
    tTestManager t;
    AxlTest::cPeerProcess server;
    ASSERT_TRUE(server.StartSServer(TlsPki().Pem("good"), TlsPki().Key(), {}));
    StreamSSLSocket* socket = NewSocket(t.mManager);
    socket->SetHostName("localhost");
    ASSERT_TRUE(socket->Create());
    bool success = false;
    ASSERT_TRUE(socket->ConnectTo(SocketAddress::IPv4(htonl(INADDR_LOOPBACK), server.Port()), success, 5000));
    ASSERT_TRUE(success);
    // The server answers nothing before a request: the receive runs into its time-out.
    socket->GetSocket()->SetReceiveTimeout(100);
    char buffer[16];
    int32_t got = 0;
    // Stops at the first receive that brings nothing, after four at the most. The short time-out
    // is set only after Connect, so it does not limit the handshake. The expected -1 comes with
    // failure 2, try again, and not 1, an error.
    for (int i = 0; i < 4 && (got = socket->Recv(buffer, sizeof buffer, 0)) > 0; ++i)
    {
    }
    EXPECT_EQ(got, -1);
    EXPECT_EQ(socket->GetLastFailure(), 2);
    EXPECT_TRUE(socket->WouldBlock());
    socket->Close();
    socket->Release();
}

TEST_F(SSLManagerTest, TheSocketBIO)
{
    const BIO_METHOD* method = SSLSocketBIOMethod();
    ASSERT_NE(method, nullptr);
    BIO* bio = NewSSLSocketBIO(nullptr);
    ASSERT_NE(bio, nullptr);
    // OpenSSL's own socket type: 5 with the source/sink bit 0x0400 and the descriptor bit 0x0100
    // gives 0x0505.
    EXPECT_EQ(BIO_method_type(bio), 0x0505);
    EXPECT_STREQ(BIO_method_name(bio), "Socket");
    int descriptor = 77;
    EXPECT_EQ(BIO_ctrl(bio, BIO_C_GET_FD, 0, &descriptor), -1); // never given one
    // The marker 77 must survive: while no descriptor has been set, the query returns -1 and
    // leaves the output alone.
    EXPECT_EQ(descriptor, 77);
    EXPECT_EQ(BIO_get_close(bio), 1);
    EXPECT_EQ(BIO_set_close(bio, BIO_NOCLOSE), 1);
    EXPECT_EQ(BIO_get_close(bio), 0);
    // Setting a descriptor also sets the close flag, here back from 0 to 1, and makes the BIO
    // initialised, so the query now gives 5 both as its result and through the pointer.
    EXPECT_EQ(BIO_set_fd(bio, 5, BIO_CLOSE), 1);
    EXPECT_EQ(BIO_get_close(bio), 1);
    EXPECT_EQ(BIO_ctrl(bio, BIO_C_GET_FD, 0, &descriptor), 5);
    EXPECT_EQ(descriptor, 5);
    EXPECT_EQ(BIO_flush(bio), 1);
    EXPECT_EQ(BIO_ctrl(bio, BIO_CTRL_DUP, 0, nullptr), 1);
    EXPECT_EQ(BIO_ctrl(bio, BIO_CTRL_PENDING, 0, nullptr), 0);
    EXPECT_EQ(BIO_write(bio, nullptr, 3), 0);
    EXPECT_EQ(BIO_read(bio, nullptr, 3), 0);
    EXPECT_EQ(BIO_ctrl(bio, BIO_CTRL_RESET, 0, nullptr), 0);
    EXPECT_EQ(BIO_ctrl(bio, BIO_C_GET_FD, 0, nullptr), -1); // reset: no longer initialised
    BIO_free(bio);
    // A connected socket's BIO carries the socket and its descriptor.
    tTestManager t;
    StreamSSLSocket* socket = NewSocket(t.mManager);
    ASSERT_TRUE(socket->Create());
    ASSERT_NE(socket->GetBIO(), nullptr);
    // Create alone is enough for the pair to exist. The BIO must lead back to this very socket, as
    // OpenSSL's reads and writes go through it to the plain transfers.
    EXPECT_EQ(SSLSocketBIOSocket(socket->GetBIO()), socket);
    socket->Close();
    socket->Release();
}

TEST_F(SSLManagerTest, TheServerSideChecksTheClient)
{
    tServerManager s;
    ASSERT_TRUE(s.mReady);
    bool connected = false;
    std::string answer;
    int handle = -1;
    // A client with a certificate for the socket's host name is served through the Socket BIO.
    EXPECT_TRUE(AcceptOne(s.mManager, "good", connected, answer, handle));
    EXPECT_TRUE(connected);
    EXPECT_EQ(answer, "pong");
    // Without a certificate, or with another host's, the client is shut out and the socket closed.
    for (const char* certificate : {"", "other"})
    {
        // The variables are reused, but AcceptOne overwrites all three on each call, so the
        // earlier "pong" and handle cannot leak into these checks.
        EXPECT_FALSE(AcceptOne(s.mManager, certificate, connected, answer, handle)) << certificate;
        EXPECT_EQ(handle, -1) << certificate;
        EXPECT_TRUE(answer.empty()) << certificate;
    }
}
