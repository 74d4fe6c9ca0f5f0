/*
 * Drives the HTTP transport handler against real servers on the loopback interface: a Python file
 * server, two uses of openssl's s_server, a scripted document server and a bare listening socket.
 * Transfers go through the fixture's Run, which takes a job through Init, Connect, repeated
 * Transfer calls and Shutdown, while a Collected sink records what the handler reports. The
 * fixture installs its own SSL manager, which trusts the test authority alone, before a test and
 * puts the former one back after it. The last test skips Run and calls Init and Shutdown itself,
 * to count handles.
 */
#include "web/webkit/HttpTransportHandler.h"

#include "compat/webengine/HeadlessWebEngine.h"

#include "AxlNetwork/Axlssl/source/ISSLFileSystem.h"
#include "AxlNetwork/Axlssl/source/SSLManager.h"
#include "AxlNetwork/tests/support/AxlDocTestServer.h"
#include "AxlNetwork/tests/support/AxlTestPeerProcess.h"
#include "AxlNetwork/tests/support/AxlTlsTestPki.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ZoWebKit;

namespace {

// The engine's time source and the deadlines set in Run both come from here. They must share one
// clock, because a deadline is an absolute time that means nothing against another one.
double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Records one job's outcome. Nothing resets it, so a fresh sink is needed for each job. The kind
// starts at -1, which is none of the expected kinds 0, 1 and 2, so an error that was never
// reported cannot pass for kind 0.
struct Collected final : IWebTransportJobSink
{
    void HeadersReady(WebTransportJob&) override { ++headers; }
    void Data(WebTransportJob&, const void* bytes, size_t length) override
    {
        // The joined body cannot show how the data was cut, so the longest single block is kept
        // beside it.
        largestBlock = std::max(largestBlock, length);
        body.append(static_cast<const char*>(bytes), length);
    }
    void Error(WebTransportJob&, const std::string& text, int32_t k) override
    {
        error = text;
        kind = k;
    }
    void Location(WebTransportJob&, const std::string& to) override { location = to; }
    void Redirect(WebTransportJob&, const std::string& to) override { redirect = to; }
    int headers = 0;
    std::string body, error, location, redirect;
    size_t largestBlock = 0;
    int32_t kind = -1;
};

// Serves the test authority's certificate as the only trusted one.
struct TrustFiles final : ISSLFileSystem
{
    Zo::IO::IStream* OpenFile(const char*, int32_t access, int32_t) override
    {
        // The name is ignored: a request with access 1 gets the authority's certificate whatever
        // file it asks for, and other access values get null. The "ca.pem" in SetUp is therefore
        // only a label.
        if (access != 1)
            return nullptr;
        auto* stream = new Zo::IO::MemoryStream(ca.data(), static_cast<uint32_t>(ca.size()), false);
        // The reference is taken before the pointer is handed out. This object keeps no pointer to
        // the stream, so it cannot release it later.
        stream->AddRef();
        return stream;
    }
    std::string ca = AxlTest::TlsPki().Text("ca");
};

// Member order matters here. The handler is built on mEngine, and the manager is given mTrust, so
// both are declared after what they use and are destroyed before it.
class HttpTransportHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AxlTest::TlsPki().mReady) << AxlTest::TlsPki().mError;
        mEngine.SetTimeSource(&WallSeconds);
        // The file system has to be in place before LoadVerifyLocations, which gets its
        // certificate through it.
        mManager.SetFileSystem(&mTrust, true);
        mManager.Init();
        ASSERT_TRUE(mManager.LoadVerifyLocations("ca.pem"));
        // The former manager is kept so that TearDown can restore it; mManager dies with the
        // fixture and must not stay installed.
        mBefore = SetSSLManager(&mManager);
    }
    void TearDown() override { SetSSLManager(mBefore); }

    // Runs one job to its end; the transfer's last state.
    WebTransferState Run(const std::string& url, Collected& sink, WebMethod method = WebMethod::kGet,
                         double seconds = 20.0, WebTransportJob* out = nullptr)
    {
        WebTransportJob local;
        // A caller passes its own job when it wants to preset request headers or to look at the
        // status and headers afterwards. Otherwise a local one serves.
        WebTransportJob& job = out ? *out : local;
        job.uri.text.assign(url.begin(), url.end());
        job.method = method;
        job.sink = &sink;
        job.deadline = WallSeconds() + seconds;
        // Starting from kFailed makes a refused Init or Connect come back as a failed transfer,
        // since the loop that would set the state is then skipped.
        WebTransferState state = WebTransferState::kFailed;
        if (mHandler.Init(job) && mHandler.Connect(job))
            do
                state = mHandler.Transfer(job);
            while (state == WebTransferState::kContinue);
        // Reached on all paths, also after a refused Init or Connect, so a handle taken along the
        // way is given back.
        mHandler.Shutdown(job);
        return state;
    }

    HeadlessWebEngine mEngine;
    TrustFiles mTrust;
    SSLManager mManager;
    SSLManager* mBefore = nullptr;
    cHttpTransportHandler mHandler{mEngine};
};


// Fetches one page over plain http and over https and expects the same result from both, so
// encryption must not change the body, the status or the block limit.
TEST_F(HttpTransportHandlerTest, PagesLoadFromPythonAndOpensslServersInBlocksOfAtMost1024Bytes)
{
    std::string page;
    // At 5000 bytes or more, the page cannot fit in four blocks of 1024 (4096 bytes), so the body
    // check also proves that several blocks were joined in the right order.
    for (int i = 0; page.size() < 5000; ++i)
        page += "<p>line " + std::to_string(i) + "</p>\n";
    const Zo::Test::ScratchDirectory scratch; // the servers' page, removed however the test ends
    const std::string& folder = scratch.Path();
    ASSERT_FALSE(folder.empty());
    scratch.WriteFile("page.html", page);
    // Declared after the scratch folder, so the server objects are destroyed before the folder
    // they serve from.
    AxlTest::cPeerProcess python, openssl;
    ASSERT_TRUE(python.StartHttpServer(folder));
    const auto& pki = AxlTest::TlsPki();
    // s_server is told its port on the command line, so a free one has to be found before it
    // starts. The Python server is asked for its port afterwards instead.
    const uint16_t port = AxlTest::FreeLoopbackPort();
    // With -WWW, s_server answers a GET with a file looked up relative to its working directory,
    // which is why the page's folder is passed along.
    ASSERT_TRUE(openssl.Start({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                               pki.Pem("good"), "-key", pki.Key(), "-WWW", "-quiet"},
                              folder, port));
    for (const std::string& url : {"http://127.0.0.1:" + std::to_string(python.Port()) + "/page.html",
                                   "https://localhost:" + std::to_string(port) + "/page.html"})
    {
        Collected sink;
        WebTransportJob job;
        EXPECT_EQ(Run(url, sink, WebMethod::kGet, 20.0, &job), WebTransferState::kDone) << url << sink.error;
        EXPECT_EQ(job.status, 200) << url;
        EXPECT_EQ(sink.body, page) << url;
        EXPECT_LE(sink.largestBlock, 1024u) << url;
        EXPECT_EQ(*job.requestHeaders.Get("Accept-Encoding"), "identity");
    }
    // Run has shut down both jobs by now, so a handle still counted here would be a leak.
    EXPECT_EQ(mHandler.HandlesInUse(), 0u);
    std::remove((folder + "/page.html").c_str());
    rmdir(folder.c_str());
}

// Provokes three failures and checks that each gives its own message, ending in the requested URL,
// and its own number: 2 for a bad certificate, 1 for a timeout, 0 for another network error.
TEST_F(HttpTransportHandlerTest, FailuresCarryTheirTextsAndKinds)
{
    const auto& pki = AxlTest::TlsPki();
    AxlTest::cPeerProcess selfSigned;
    // This certificate is not issued by the test authority, the only one the fixture trusts, so
    // verification has to fail although the server itself works.
    ASSERT_TRUE(selfSigned.StartSServer(pki.Pem("self"), pki.Key()));
    // A server that takes the connection and never answers.
    const int stalled = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is still zero, so the system picks a free one. The getsockname call
    // below writes it back in network byte order, hence the ntohs in the table.
    ASSERT_EQ(bind(stalled, reinterpret_cast<sockaddr*>(&address), length), 0);
    // Listening is enough: the kernel completes connections from the backlog without an accept.
    // The client therefore connects, sends its request and waits for an answer until the deadline.
    ASSERT_EQ(listen(stalled, 4), 0);
    getsockname(stalled, reinterpret_cast<sockaddr*>(&address), &length);
    const uint16_t closedPort = AxlTest::FreeLoopbackPort();

    struct Case
    {
        std::string url;
        std::string text;
        int32_t kind;
    } cases[] = {
        {"https://localhost:" + std::to_string(selfSigned.Port()) + "/", "SSL certificate processing error on ", 2},
        {"http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", "Timeout on ", 1},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", "Unknown network error on ", 0},
    };
    for (const Case& c : cases)
    {
        Collected sink;
        // The stalled server uses up the whole limit, so two seconds instead of the default twenty
        // keeps the test short.
        EXPECT_EQ(Run(c.url, sink, WebMethod::kGet, 2.0), WebTransferState::kFailed) << c.url;
        EXPECT_EQ(sink.error, c.text + c.url);
        EXPECT_EQ(sink.kind, c.kind) << c.url;
        EXPECT_TRUE(sink.body.empty());
    }
    close(stalled);
}

// Makes four requests in a fixed order: /a/b, /located, a POST to /form and a GET of /form. The
// server's log is then read by index, so adding or moving a Run call shifts the indices used
// below.
TEST_F(HttpTransportHandlerTest, RequestHeadersAndRedirectsAreTheTransportsOwn)
{
    AxlTest::cDocTestServer server;
    ASSERT_NE(server.Start(), 0);
    AxlTest::tDocRoute moved, plain, located;
    moved.mResponse = "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 5\r\n\r\nmoved";
    plain.mResponse = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    located.mResponse = "HTTP/1.1 200 OK\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n";
    server.Route("/a/b", moved);
    server.Route("/form", plain);
    server.Route("/located", located);
    const std::string base = server.Base();

    Collected redirected;
    EXPECT_EQ(Run(base + "/a/b", redirected), WebTransferState::kDone);
    EXPECT_EQ(redirected.redirect, base + "/next");
    EXPECT_EQ(redirected.body, "moved") << "the 302's own body, not the target's";

    Collected located200;
    EXPECT_EQ(Run(base + "/located", located200), WebTransferState::kDone);
    // A Location on a 200 answer is reported, made absolute, but does not count as a redirect.
    EXPECT_EQ(located200.location, base + "/elsewhere");
    EXPECT_TRUE(located200.redirect.empty());

    Collected posted, got;
    EXPECT_EQ(Run(base + "/form", posted, WebMethod::kPost), WebTransferState::kDone);
    WebTransportJob getJob;
    // Set on purpose on a GET, which has no body: the header must be missing from what the server
    // receives.
    getJob.requestHeaders.Set("Content-Type", "text/plain");
    getJob.requestHeaders.Set("User-Agent", "E");
    // Changed only now, after the first three requests, so the GET is the one request that goes
    // out with this language list.
    mEngine.StartupParameters().acceptLanguage = "de-DE, en;q=0.5";
    EXPECT_EQ(Run(base + "/form", got, WebMethod::kGet, 20.0, &getJob), WebTransferState::kDone);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u) << "the redirect target is never fetched by the transport";
    const std::string hostLine = "Host: " + base.substr(std::string("http://").size()) + "\r\n";
    for (const auto& request : requests)
        EXPECT_NE(request.mHead.find(hostLine), std::string::npos) << "another port stays: " << request.mHead;
    const std::string& post = requests[2].mHead;
    EXPECT_EQ(requests[2].mMethod, "POST");
    EXPECT_NE(post.find("Content-Length: 0\r\n"), std::string::npos) << post;
    EXPECT_NE(post.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << post;
    const std::string& get = requests[3].mHead;
    EXPECT_EQ(get.find("Content-Length"), std::string::npos) << get;
    EXPECT_EQ(get.find("Content-Type"), std::string::npos) << get;
    EXPECT_NE(get.find("Accept-Encoding: identity\r\n"), std::string::npos) << get;
    EXPECT_NE(get.find("Accept-Language: de-DE, en;q=0.5\r\n"), std::string::npos) << get;
    // The engine's agent, then the client's.
    EXPECT_NE(get.find("User-Agent: E Zo/2.0 (compatible)\r\n"), std::string::npos) << get;
    // The POST job set no agent of its own, so the client's stands alone, without a leading space.
    EXPECT_NE(post.find("User-Agent: Zo/2.0 (compatible)\r\n"), std::string::npos) << post;
}

// Checks the limit on pooled jobs: with one connection allowed, a second job is refused until the
// first is shut down.
TEST_F(HttpTransportHandlerTest, HandlesRunOutAtTheStartupCountAndComeBack)
{
    mEngine.StartupParameters().connections = 1;
    // A handler of its own is built after the count is set; the fixture's mHandler was constructed
    // before that.
    cHttpTransportHandler handler(mEngine);
    WebTransportJob first, second;
    first.pooled = second.pooled = true;
    // Neither Connect nor Transfer follows, so no server has to listen on this port.
    first.uri.text = second.uri.text = u"http://127.0.0.1:1/";
    ASSERT_TRUE(handler.Init(first));
    EXPECT_FALSE(handler.Init(second)) << "no free handle";
    handler.Shutdown(first);
    // The same job that was refused is tried again, so a failed Init must leave it usable.
    EXPECT_TRUE(handler.Init(second));
    handler.Shutdown(second);
    EXPECT_EQ(handler.HandlesInUse(), 0u);
}

} // namespace
