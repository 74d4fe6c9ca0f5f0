#include "AxlNetwork/AxlInternet/HTTPClient.h"

#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "AxlNetwork/AxlInternet/IHTTPFilter.h"
#include "AxlNetwork/AxlInternet/ISocket.h"
#include "AxlNetwork/AxlInternet/NetworkService.h"
#include "AxlNetwork/tests/support/AxlDocTestServer.h"
#include "AxlNetwork/tests/support/AxlMemorySocket.h"
#include "AxlNetwork/tests/support/AxlTestPeerProcess.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using AxlTest::cDocTestServer;
using AxlTest::cStringStream;
using AxlTest::tDocRoute;

struct tDone
{
    uint32_t mId;
    int32_t mResult;
    int32_t mStatus;
    int32_t mRedirects;
    std::string mURL;
};

// Records the listener's calls; Wait blocks until n jobs ended.
struct tRecorder
{
    std::mutex mGuard;
    std::condition_variable mChanged;
    std::vector<tDone> mDone;
    std::vector<HTTPProgress> mProgress;
    std::vector<uint32_t> mEvents;

    static void Listener(void* context, HTTPClient*, uint32_t event, HTTPJob* job, HTTPProgress* progress)
    {
        auto& self = *static_cast<tRecorder*>(context);
        std::lock_guard<std::mutex> lock(self.mGuard);
        self.mEvents.push_back(event);
        if (event == kHTTPEventProgress)
            self.mProgress.push_back(*progress);
        if (event == kHTTPEventRequestDone)
        {
            self.mDone.push_back({job->mId, job->mResult, job->mResponse->GetStatus(), job->mResponse->GetRedirects(),
                                  job->mResponse->GetURL()});
            self.mChanged.notify_all();
        }
    }

    bool Wait(size_t count)
    {
        std::unique_lock<std::mutex> lock(mGuard);
        // A guard against a hang, not a measured time.
        return mChanged.wait_for(lock, std::chrono::seconds(60), [&] { return mDone.size() >= count; });
    }

    tDone Last()
    {
        std::lock_guard<std::mutex> lock(mGuard);
        return mDone.back();
    }
};

// A filter that can hold the first request until released, and refuse.
struct tGateFilter final : IHTTPFilter
{
    std::promise<void> mOpen;
    std::shared_future<void> mGate = mOpen.get_future().share();
    bool mHold = false;
    bool mRefuseRequest = false;
    bool mRefuseResponse = false;
    std::atomic<int> mRequests{0};

    const char* GetName() const override { return "Gate"; }
    bool OnRequest(HTTPRequest&) override
    {
        if (mRequests++ == 0 && mHold)
            mGate.wait();
        return !mRefuseRequest;
    }
    bool OnResponse(HTTPResponse&) override { return !mRefuseResponse; }
};

struct tClient
{
    HTTPClient* mClient = new HTTPClient();
    tRecorder mRecorder;

    tClient()
    {
        mClient->AddRef();
        mClient->SetListener(&tRecorder::Listener, &mRecorder);
        mClient->Init();
    }
    ~tClient()
    {
        mClient->WaitForWorker(0);
        mClient->Shutdown();
        mClient->Release();
    }

    // Until n jobs ended and the worker is gone (it drops its references to the test's
    // streams after the listener call).
    bool Wait(size_t n) { return mRecorder.Wait(n) && mClient->WaitForWorker(0); }

    uint32_t Get(const std::string& url, cStringStream* body, int32_t method = kHTTPMethodGet,
                 const std::vector<std::pair<std::string, std::string>>& headers = {},
                 cStringStream* upload = nullptr)
    {
        HTTPRequest* request = nullptr;
        CreateHTTPRequest(url.c_str(), body, &request);
        request->SetMethod(method);
        for (const auto& h : headers)
            request->GetHeaders().Add(h.first.c_str(), h.second);
        if (upload)
        {
            request->SetBodyStream(upload);
            request->GetHeaders().Add("Content-Length", std::to_string(upload->mData.size()));
        }
        const uint32_t id = mClient->Submit(request, nullptr, false, 0);
        request->Release();
        return id;
    }
};

std::string Respond(int status, const std::string& reason, const std::string& body, const std::string& headers = "")
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body;
}

tDocRoute Literal(const std::string& response, bool close = false)
{
    tDocRoute route;
    route.mResponse = response;
    route.mClose = close;
    return route;
}

TEST(HTTPClient, GetDeliversTheBody)
{
    cDocTestServer server;
    ASSERT_NE(server.Start(), 0);
    server.Route("/doc", Literal(Respond(200, "OK", "hello")));
    tClient c;
    cStringStream body;
    const uint32_t id = c.Get(server.Base() + "/doc", &body);
    EXPECT_EQ(id, 1u);
    ASSERT_TRUE(c.Wait(1));
    const tDone done = c.mRecorder.Last();
    EXPECT_EQ(done.mId, id);
    EXPECT_EQ(done.mResult, kHTTPResultOK);
    EXPECT_EQ(done.mStatus, 200);
    EXPECT_EQ(body.mData, "hello");
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].mMethod, "GET");
    EXPECT_NE(seen[0].mHead.find("\r\nHost: 127.0.0.1:"), std::string::npos);
    EXPECT_NE(seen[0].mHead.find("\r\nUser-Agent: Zo/2.0 (compatible)\r\n"), std::string::npos);
}

TEST(HTTPClient, StatusDecidesTheResult)
{
    struct Case
    {
        int32_t mMethod;
        int mStatus;
        int32_t mResult;
    };
    const Case cases[] = {
        {kHTTPMethodGet, 200, kHTTPResultOK},           {kHTTPMethodGet, 401, kHTTPResultUnauthorized},
        {kHTTPMethodHead, 401, kHTTPResultUnauthorized}, {kHTTPMethodPost, 401, kHTTPResultUnauthorized},
        {kHTTPMethodPut, 401, kHTTPResultUnauthorized},  {kHTTPMethodPut, 301, kHTTPResultHTTPError},
        {kHTTPMethodDelete, 401, kHTTPResultHTTPError},  {kHTTPMethodDelete, 204, kHTTPResultOK},
        {kHTTPMethodGet, 404, kHTTPResultHTTPError},     {kHTTPMethodGet, 304, kHTTPResultHTTPError},
        {kHTTPMethodGet, 500, kHTTPResultHTTPError},
    };
    cDocTestServer server;
    ASSERT_NE(server.Start(), 0);
    tClient c;
    size_t n = 0;
    for (const Case& k : cases)
    {
        const std::string path = "/s" + std::to_string(n);
        server.Route(path, Literal(Respond(k.mStatus, "X", "")));
        cStringStream body, upload;
        upload.mData = "u";
        c.Get(server.Base() + path, &body, k.mMethod, {},
              k.mMethod == kHTTPMethodPost || k.mMethod == kHTTPMethodPut ? &upload : nullptr);
        ASSERT_TRUE(c.Wait(++n));
        EXPECT_EQ(c.mRecorder.Last().mResult, k.mResult) << k.mMethod << " " << k.mStatus;
    }
}

TEST(HTTPClient, RedirectsAreFollowedUpToFive)
{
    cDocTestServer server;
    ASSERT_NE(server.Start(), 0);
    server.Route("/rel", Literal(Respond(302, "Found", "", "Location: target?x=1\r\n")));
    server.Route("/target?x=1", Literal(Respond(200, "OK", "arrived")));
    for (int i = 0; i < 6; ++i)
    {
        server.Route("/five" + std::to_string(i),
                     Literal(Respond(301, "Moved", "", "Location: /five" + std::to_string(i + 1) + "\r\n")));
        server.Route("/six" + std::to_string(i),
                     Literal(Respond(302, "Found", "", "Location: /six" + std::to_string(i + 1) + "\r\n")));
    }
    server.Route("/five5", Literal(Respond(200, "OK", "five")));
    server.Route("/six6", Literal(Respond(200, "OK", "six")));
    server.Route("/noLocation", Literal(Respond(302, "Found", "")));
    tClient c;
    cStringStream a, b, d, e;
    c.Get(server.Base() + "/rel", &a);
    ASSERT_TRUE(c.Wait(1));
    tDone done = c.mRecorder.Last();
    EXPECT_EQ(done.mResult, kHTTPResultOK);
    EXPECT_EQ(done.mRedirects, 1);
    EXPECT_EQ(done.mURL, server.Base() + "/target?x=1");
    EXPECT_EQ(a.mData, "arrived");

    c.Get(server.Base() + "/five0", &b);
    ASSERT_TRUE(c.Wait(2));
    done = c.mRecorder.Last();
    EXPECT_EQ(done.mResult, kHTTPResultOK);
    EXPECT_EQ(done.mRedirects, 5);
    EXPECT_EQ(b.mData, "five");

    c.Get(server.Base() + "/six0", &d);
    ASSERT_TRUE(c.Wait(3));
    done = c.mRecorder.Last();
    EXPECT_EQ(done.mResult, kHTTPResultHTTPError) << "the sixth redirect is refused";
    EXPECT_EQ(done.mRedirects, 5);

    c.Get(server.Base() + "/noLocation", &e);
    ASSERT_TRUE(c.Wait(4));
    EXPECT_EQ(c.mRecorder.Last().mResult, kHTTPResultHTTPError);
}

TEST(HTTPClient, RedirectsCanBeLeftToTheCaller)
{
    cDocTestServer server;
    ASSERT_NE(server.Start(), 0);
    server.Route("/moved", Literal(Respond(302, "Found", "gone", "Location: /target\r\n")));
    server.Route("/target", Literal(Respond(200, "OK", "arrived")));
    tClient c;
    c.mClient->SetFollowRedirects(false);
    cStringStream body;
    c.Get(server.Base() + "/moved", &body);
    ASSERT_TRUE(c.Wait(1));
    const tDone done = c.mRecorder.Last();
    EXPECT_EQ(done.mResult, kHTTPResultHTTPError);
    EXPECT_EQ(done.mStatus, 302);
    EXPECT_EQ(done.mRedirects, 0);
    EXPECT_EQ(body.mData, "gone") << "the answer's own body";
    EXPECT_EQ(server.Requests().size(), 1u) << "the target is not fetched";
}

TEST(HTTPClient, RedirectsToOtherSchemesAreRefused)
{
    cDocTestServer server;
    ASSERT_NE(server.Start(), 0);
    const char* targets[] = {"file:///etc/passwd", "ftp://127.0.0.1/x", "mailto:a@b.test", "javascript:alert(1)"};
    tClient c;
    size_t n = 0;
    for (const char* target : targets)
    {
        const std::string path = "/to" + std::to_string(n);
        server.Route(path, Literal(Respond(302, "Found", "", std::string("Location: ") + target + "\r\n")));
        cStringStream body;
        c.Get(server.Base() + path, &body);
        ASSERT_TRUE(c.Wait(++n));
        EXPECT_EQ(c.mRecorder.Last().mResult, kHTTPResultHTTPError) << target;
        EXPECT_EQ(c.mRecorder.Last().mRedirects, 0) << target;
    }
    EXPECT_EQ(server.Requests().size(), n) << "nothing was fetched from the refused targets";
}

TEST(HTTPClient, PostAnsweredBySeeOtherContinuesAsGet)
{
    cDocTestServer server;
    ASSERT_NE(server.Start(), 0);
    server.Route("/form", Literal(Respond(303, "See Other", "", "Location: /result\r\n")));
    server.Route("/result", Literal(Respond(200, "OK", "done")));
    server.Route("/moved", Literal(Respond(302, "Found", "", "Location: /again\r\n")));
    server.Route("/again", Literal(Respond(200, "OK", "again")));
    tClient c;
    cStringStream body, upload, body2, upload2;
    upload.mData = "a=1&b=2";
    upload2.mData = "c=3";
    c.Get(server.Base() + "/form", &body, kHTTPMethodPost, {{"Content-Type", "application/x-www-form-urlencoded"}},
          &upload);
    ASSERT_TRUE(c.Wait(1));
    EXPECT_EQ(c.mRecorder.Last().mResult, kHTTPResultOK);
    EXPECT_EQ(body.mData, "done");
    c.Get(server.Base() + "/moved", &body2, kHTTPMethodPost, {}, &upload2);
    ASSERT_TRUE(c.Wait(2));
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].mMethod, "POST");
    EXPECT_EQ(seen[0].mBody, "a=1&b=2");
    EXPECT_EQ(seen[1].mMethod, "GET");
    EXPECT_EQ(seen[1].mPath, "/result");
    EXPECT_EQ(seen[1].mBody, "");
    EXPECT_EQ(seen[1].mHead.find("Content-Length"), std::string::npos);
    EXPECT_EQ(seen[1].mHead.find("Content-Type"), std::string::npos);
    // 302 keeps the method and the body.
    EXPECT_EQ(seen[3].mMethod, "POST");
    EXPECT_EQ(seen[3].mBody, "c=3");
}

TEST(HTTPClient, CredentialsStayWithTheirHost)
{
    cDocTestServer server;
    const uint16_t port = server.Start();
    ASSERT_NE(port, 0);
    const std::string other = "http://localhost:" + std::to_string(port);
    server.Route("/same", Literal(Respond(302, "Found", "", "Location: /landing\r\n")));
    server.Route("/away", Literal(Respond(302, "Found", "", "Location: " + other + "/landing\r\n")));
    server.Route("/landing", Literal(Respond(200, "OK", "")));
    tClient c;
    const std::vector<std::pair<std::string, std::string>> secrets = {
        {"Authorization", "Basic c2VjcmV0"}, {"Cookie", "id=1"}, {"Proxy-Authorization", "p"}, {"X-Keep", "k"}};
    cStringStream a, b;
    c.Get(server.Base() + "/same", &a, kHTTPMethodGet, secrets);
    ASSERT_TRUE(c.Wait(1));
    c.Get(server.Base() + "/away", &b, kHTTPMethodGet, secrets);
    ASSERT_TRUE(c.Wait(2));
    EXPECT_EQ(c.mRecorder.Last().mResult, kHTTPResultOK);
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_NE(seen[1].mHead.find("Authorization: Basic c2VjcmV0"), std::string::npos) << "same host keeps them";
    EXPECT_NE(seen[1].mHead.find("Cookie: id=1"), std::string::npos);
    EXPECT_NE(seen[3].mHead.find("Host: localhost:"), std::string::npos);
    for (const char* name : {"Authorization", "Cookie", "Proxy-Authorization"})
        EXPECT_EQ(seen[3].mHead.find(std::string("\r\n") + name + ":"), std::string::npos) << name;
    EXPECT_NE(seen[3].mHead.find("X-Keep: k"), std::string::npos);
}

TEST(HTTPClient, QueuedRequestsShareAnHTTP11Connection)
{
    cDocTestServer server;
    ASSERT_NE(server.Start(), 0);
    server.Route("/one", Literal(Respond(200, "OK", "1")));
    server.Route("/two", Literal(Respond(200, "OK", "2")));
    server.Route("/closing", Literal(Respond(200, "OK", "c", "Connection: close\r\n"), true));
    tClient c;
    auto* gate = new tGateFilter();
    gate->mHold = true;
    c.mClient->AddFilter(gate);
    cStringStream a, b, d, e;
    c.Get(server.Base() + "/one", &a);
    c.Get(server.Base() + "/two", &b); // queued while the first is held
    gate->mOpen.set_value();
    ASSERT_TRUE(c.Wait(2));
    EXPECT_EQ(c.mClient->GetConnectCount(), 1u);
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(a.mData + b.mData, "12");

    // After "Connection: close" the next request connects anew.
    auto* gate2 = new tGateFilter();
    c.mClient->WaitForWorker(0);
    EXPECT_TRUE(c.mClient->AddFilter(gate2));
    gate2->mHold = true;
    c.Get(server.Base() + "/closing", &d);
    c.Get(server.Base() + "/one", &e);
    gate2->mOpen.set_value();
    ASSERT_TRUE(c.Wait(4));
    EXPECT_EQ(c.mRecorder.Last().mResult, kHTTPResultOK);
    EXPECT_EQ(c.mClient->GetConnectCount(), 3u);
}

// A network service that keeps the stream sockets it makes, so that a test can look at the
// system socket behind the client's connection.
struct tKeepingNetworkService final : NetworkService
{
    std::mutex mGuard;
    std::vector<ISocket*> mStreams;

    ISocket* CreateSocket(int32_t kind) override
    {
        ISocket* socket = NetworkService::CreateSocket(kind);
        if (socket && kind == kSocketStream)
        {
            std::lock_guard<std::mutex> lock(mGuard);
            socket->AddRef();
            mStreams.push_back(socket);
        }
        return socket;
    }
    ISocket* Newest()
    {
        std::lock_guard<std::mutex> lock(mGuard);
        return mStreams.empty() ? nullptr : mStreams.back();
    }
    ~tKeepingNetworkService() override
    {
        for (ISocket* socket : mStreams)
            socket->Release();
    }
};

// Reads the system's TCP_NODELAY of the connection each answer came on, while it is still
// open (response filters run on the worker before it moves on).
struct tNoDelayProbe final : IHTTPFilter
{
    tKeepingNetworkService* mService = nullptr;
    std::mutex mGuard;
    std::vector<int> mSeen; // the option's value, or -1 when it could not be read

    const char* GetName() const override { return "NoDelayProbe"; }
    bool OnRequest(HTTPRequest&) override { return true; }
    bool OnResponse(HTTPResponse&) override
    {
        int value = -1;
        socklen_t length = sizeof value;
        ISocket* socket = mService->Newest();
        if (!socket || getsockopt(socket->GetHandle(), IPPROTO_TCP, TCP_NODELAY, &value, &length) != 0)
            value = -1;
        std::lock_guard<std::mutex> lock(mGuard);
        mSeen.push_back(value);
        return true;
    }
};

// A request goes out in several small writes (request line, each header, the empty line, the
// body). On a kept-alive connection with the system's small-packet coalescing on, the later
// writes wait for the server's delayed acknowledgement of the first, about 40 ms a request;
// the client's connections therefore turn it off.
TEST(HTTPClient, KeptAliveRequestsWithABodyAreNotHeldBack)
{
    cDocTestServer server;
    ASSERT_NE(server.Start(), 0);
    server.Route("/up", Literal(Respond(200, "OK", "k")));
    tKeepingNetworkService service;
    struct tInstalled
    {
        NetworkService* mBefore;
        ~tInstalled() { SetNetworkService(mBefore); }
    } installed{SetNetworkService(&service)};
    constexpr int kRequests = 6;
    tClient c;
    auto* probe = new tNoDelayProbe();
    probe->mService = &service;
    ASSERT_TRUE(c.mClient->AddFilter(probe));
    cStringStream bodies[kRequests], uploads[kRequests];
    for (int i = 0; i < kRequests; ++i)
    {
        uploads[i].mData = "part=" + std::to_string(i);
        c.Get(server.Base() + "/up", &bodies[i], kHTTPMethodPost, {{"Content-Type", "text/plain"}}, &uploads[i]);
    }
    ASSERT_TRUE(c.Wait(kRequests));
    for (int i = 0; i < kRequests; ++i)
        EXPECT_EQ(bodies[i].mData, "k") << i;
    EXPECT_EQ(c.mClient->GetConnectCount(), 1u);
    EXPECT_EQ(server.Connections(), 1);
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), size_t(kRequests));
    for (int i = 0; i < kRequests; ++i)
    {
        EXPECT_EQ(seen[i].mMethod, "POST") << i;
        EXPECT_EQ(seen[i].mBody, "part=" + std::to_string(i)) << i;
    }
    std::lock_guard<std::mutex> lock(probe->mGuard);
    EXPECT_EQ(probe->mSeen, std::vector<int>(kRequests, 1));
}

// The server drops a kept-alive connection right after its answer, without saying so. The
// next queued request either sees the close before it reuses the connection or fails on it
// before any answer and is sent once more on a fresh one: it succeeds either way.
TEST(HTTPClient, AConnectionClosedByTheServerIsNotTrustedAgain)
{
    cDocTestServer server;
    ASSERT_NE(server.Start(), 0);
    server.Route("/drop", Literal(Respond(200, "OK", "d"), true));
    tClient c;
    auto* gate = new tGateFilter();
    gate->mHold = true;
    c.mClient->AddFilter(gate);
    cStringStream a, b;
    c.Get(server.Base() + "/drop", &a);
    c.Get(server.Base() + "/drop", &b);
    gate->mOpen.set_value();
    ASSERT_TRUE(c.Wait(2));
    std::lock_guard<std::mutex> lock(c.mRecorder.mGuard);
    EXPECT_EQ(c.mRecorder.mDone[0].mResult, kHTTPResultOK);
    EXPECT_EQ(c.mRecorder.mDone[1].mResult, kHTTPResultOK);
    EXPECT_EQ(a.mData + b.mData, "dd");
    EXPECT_EQ(server.Connections(), 2);
}

TEST(HTTPClient, AnHTTP10PeerGetsAConnectionPerRequest)
{
    const Zo::Test::ScratchDirectory scratch; // the server's page, removed however the test ends
    const std::string& folder = scratch.Path();
    ASSERT_FALSE(folder.empty());
    scratch.WriteFile("a.txt", "from python");
    AxlTest::cPeerProcess python;
    ASSERT_TRUE(python.StartHttpServer(folder)) << "python3 -m http.server did not start";
    const std::string base = "http://127.0.0.1:" + std::to_string(python.Port());
    tClient c;
    auto* gate = new tGateFilter();
    gate->mHold = true;
    c.mClient->AddFilter(gate);
    cStringStream a, b;
    c.Get(base + "/a.txt", &a);
    c.Get(base + "/a.txt", &b);
    gate->mOpen.set_value();
    ASSERT_TRUE(c.Wait(2));
    EXPECT_EQ(c.mRecorder.Last().mResult, kHTTPResultOK);
    EXPECT_EQ(a.mData, "from python");
    EXPECT_EQ(b.mData, "from python");
    EXPECT_EQ(c.mClient->GetConnectCount(), 2u);
}

TEST(HTTPClient, FilterRefusalsEndAsRejected)
{
    cDocTestServer server;
    ASSERT_NE(server.Start(), 0);
    server.Route("/doc", Literal(Respond(200, "OK", "x")));
    {
        tClient c;
        auto* gate = new tGateFilter();
        gate->mRefuseRequest = true;
        c.mClient->AddFilter(gate);
        EXPECT_FALSE(c.mClient->AddFilter(gate)) << "a filter is added once";
        EXPECT_FALSE(c.mClient->AddFilter(nullptr));
        cStringStream body;
        c.Get(server.Base() + "/doc", &body);
        ASSERT_TRUE(c.Wait(1));
        EXPECT_EQ(c.mRecorder.Last().mResult, kHTTPResultRejected);
        EXPECT_EQ(c.mClient->GetConnectCount(), 0u) << "nothing is connected after a refusal";
        EXPECT_EQ(server.Connections(), 0);
    }
    {
        tClient c;
        auto* gate = new tGateFilter();
        gate->mRefuseResponse = true;
        c.mClient->AddFilter(gate);
        cStringStream body;
        c.Get(server.Base() + "/doc", &body);
        ASSERT_TRUE(c.Wait(1));
        EXPECT_EQ(c.mRecorder.Last().mResult, kHTTPResultRejected);
    }
}

TEST(HTTPClient, ProgressInStepsOnAFixedLengthDownloadOnly)
{
    cDocTestServer server;
    ASSERT_NE(server.Start(), 0);
    tDocRoute fixed, chunked;
    fixed.mBodySize = chunked.mBodySize = 100 * 1024;
    chunked.mChunked = true;
    server.Route("/fixed", fixed);
    server.Route("/chunked", chunked);
    tClient c;
    cStringStream a, b;
    c.Get(server.Base() + "/fixed", &a);
    ASSERT_TRUE(c.Wait(1));
    EXPECT_EQ(c.mRecorder.Last().mResult, kHTTPResultOK);
    EXPECT_EQ(a.mData.size(), 100u * 1024);
    std::vector<HTTPProgress> progress;
    {
        std::lock_guard<std::mutex> lock(c.mRecorder.mGuard);
        progress = c.mRecorder.mProgress;
        c.mRecorder.mProgress.clear();
    }
    ASSERT_FALSE(progress.empty());
    uint64_t last = 0;
    for (const HTTPProgress& p : progress)
    {
        EXPECT_EQ(p.mTotal, 100u * 1024);
        EXPECT_GE(p.mPercent, last + 5);
        EXPECT_EQ(p.mPercent, p.mDone * 100 / p.mTotal);
        last = p.mPercent;
    }
    EXPECT_EQ(last, 100u);
    EXPECT_GE(progress.size(), 2u);
    EXPECT_LE(progress.size(), 20u);

    c.Get(server.Base() + "/chunked", &b);
    ASSERT_TRUE(c.Wait(2));
    EXPECT_EQ(b.mData.size(), 100u * 1024);
    std::lock_guard<std::mutex> lock(c.mRecorder.mGuard);
    EXPECT_TRUE(c.mRecorder.mProgress.empty());
}

TEST(HTTPClient, ResponsesThatEndEarlyOrComeInterim)
{
    cDocTestServer server;
    ASSERT_NE(server.Start(), 0);
    server.Route("/short", Literal("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(60, 's'), true));
    server.Route("/interim", Literal("HTTP/1.1 100 Continue\r\n\r\n" + Respond(200, "OK", "ok")));
    server.Route("/bad", Literal("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!"));
    // A 304 may give the resource's length but never sends it: nothing to wait for.
    server.Route("/notmodified", Literal("HTTP/1.1 304 Not Modified\r\nContent-Length: 5\r\n\r\n"));
    struct Case
    {
        const char* mPath;
        int32_t mResult;
        const char* mBody;
    };
    tClient c;
    size_t n = 0;
    for (const Case& k : {Case{"/short", kHTTPResultNoConnection, nullptr}, Case{"/interim", kHTTPResultOK, "ok"},
                          Case{"/bad", kHTTPResultBadResponse, ""}, Case{"/notmodified", kHTTPResultHTTPError, ""}})
    {
        cStringStream body, upload;
        upload.mData = "payload";
        c.Get(server.Base() + k.mPath, &body, kHTTPMethodPost, {}, &upload);
        ASSERT_TRUE(c.Wait(++n));
        EXPECT_EQ(c.mRecorder.Last().mResult, k.mResult) << k.mPath;
        if (k.mBody)
        {
            EXPECT_EQ(body.mData, k.mBody) << k.mPath;
        }
    }
}

TEST(HTTPClient, ConnectionFailures)
{
    tClient c;
    cStringStream a, b;
    c.Get("http://no-such-host.invalid/x", &a);
    ASSERT_TRUE(c.Wait(1));
    EXPECT_EQ(c.mRecorder.Last().mResult, kHTTPResultHostNotFound);
    c.Get("http://127.0.0.1:1/x", &b);
    ASSERT_TRUE(c.Wait(2));
    EXPECT_EQ(c.mRecorder.Last().mResult, kHTTPResultConnectFailed);
}

TEST(HTTPClient, SettingsAndSubmissionChecks)
{
    tRecorder other;
    HTTPClient* client = new HTTPClient();
    client->AddRef();
    EXPECT_FALSE(client->SetBufferSize(10));
    EXPECT_TRUE(client->SetBufferSize(11));
    HTTPRequest* request = nullptr;
    CreateHTTPRequest("http://127.0.0.1:1/", nullptr, &request);
    EXPECT_EQ(client->Submit(request, nullptr, false, 0), 0u) << "not initialized";
    client->Init();
    EXPECT_FALSE(client->SetBufferSize(2048)) << "after Init";
    EXPECT_EQ(client->Submit(nullptr, nullptr, false, 0), 0u);

    tRecorder recorder;
    client->SetListener(&tRecorder::Listener, &recorder);
    client->SetListener(&tRecorder::Listener, &other); // same function: only the context changes
    EXPECT_EQ(recorder.mEvents, std::vector<uint32_t>{kHTTPEventListenerAttached});
    EXPECT_TRUE(other.mEvents.empty());
    client->SetListener(nullptr, nullptr);
    EXPECT_EQ(other.mEvents, std::vector<uint32_t>{kHTTPEventListenerDetached});
    EXPECT_EQ(client->QueryInterface(HTTPClient::kInterfaceId), client);
    EXPECT_EQ(client->QueryInterface(1), nullptr);
    request->Release();
    client->Shutdown();
    client->Release();
}

// A listener that accepts connections into its queue and never answers.
struct tMuteServer
{
    int mFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    uint16_t mPort = 0;
    tMuteServer()
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(a);
        bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        listen(mFd, 8);
        getsockname(mFd, reinterpret_cast<sockaddr*>(&a), &length);
        mPort = ntohs(a.sin_port);
    }
    ~tMuteServer() { close(mFd); }
};

TEST(HTTPClient, CancelQueuedAndRunningJobs)
{
    tMuteServer mute;
    const std::string url = "http://127.0.0.1:" + std::to_string(mute.mPort) + "/stall";
    tClient c;
    auto* gate = new tGateFilter();
    gate->mHold = true;
    c.mClient->AddFilter(gate);
    cStringStream a, b, d;
    const uint32_t running = c.Get(url, &a);
    const uint32_t queued = c.Get(url, &b);
    EXPECT_TRUE(c.mClient->Cancel(queued));
    {
        // The listener ran inside Cancel.
        std::lock_guard<std::mutex> lock(c.mRecorder.mGuard);
        ASSERT_EQ(c.mRecorder.mDone.size(), 1u);
        EXPECT_EQ(c.mRecorder.mDone[0].mId, queued);
        EXPECT_EQ(c.mRecorder.mDone[0].mResult, kHTTPResultCancelled);
    }
    EXPECT_FALSE(c.mClient->Cancel(9999));
    gate->mOpen.set_value();
    EXPECT_TRUE(c.mClient->Cancel(running) || c.Wait(2));
    ASSERT_TRUE(c.Wait(2));
    EXPECT_EQ(c.mRecorder.Last().mId, running);
    EXPECT_EQ(c.mRecorder.Last().mResult, kHTTPResultCancelled);

    // CancelAll with wait ends a stalled job and the worker.
    c.Get(url, &d);
    EXPECT_TRUE(c.mClient->CancelAll(true, 0));
    ASSERT_TRUE(c.Wait(3));
    EXPECT_EQ(c.mRecorder.Last().mResult, kHTTPResultCancelled);
    EXPECT_TRUE(c.mClient->WaitForWorker(0));
}

TEST(HTTPClient, ShutdownWhileAJobStalls)
{
    tMuteServer mute;
    HTTPClient* client = new HTTPClient();
    client->AddRef();
    client->Init();
    tRecorder recorder;
    client->SetListener(&tRecorder::Listener, &recorder);
    cStringStream body;
    HTTPRequest* request = nullptr;
    CreateHTTPRequest(("http://127.0.0.1:" + std::to_string(mute.mPort) + "/").c_str(), &body, &request);
    client->Submit(request, nullptr, false, 0);
    request->Release();
    client->Shutdown(); // returns once the worker has noticed
    EXPECT_TRUE(client->WaitForWorker(0));
    EXPECT_EQ(client->Submit(request, nullptr, false, 0), 0u);
    client->Release();
}

TEST(HTTPClient, TracesShowNoURLPasswordOrSecretParameter)
{
    cDocTestServer server;
    const uint16_t port = server.Start();
    ASSERT_NE(port, 0);
    server.Route("/p?token=T0K3N&x=1", Literal(Respond(200, "OK", "fine")));
    cStringStream both, read, write;
    tClient c;
    c.mClient->SetTraceLevel(1);
    c.mClient->SetTraceStreams(&both, &read, &write);
    cStringStream body;
    c.Get("http://alice:PA55W0RD@127.0.0.1:" + std::to_string(port) + "/p?token=T0K3N&x=1", &body);
    ASSERT_TRUE(c.Wait(1));
    EXPECT_EQ(body.mData, "fine");
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].mHead.find("token=T0K3N"), std::string::npos) << "the peer gets the real URL";
    EXPECT_NE(both.mData.find("/p?token=<redacted>&x=1"), std::string::npos) << both.mData;
    for (const std::string* trace : {&both.mData, &read.mData, &write.mData})
        for (const char* secret : {"PA55W0RD", "T0K3N", "alice"})
            EXPECT_EQ(trace->find(secret), std::string::npos) << secret << " in " << *trace;
    c.mClient->SetTraceStreams(nullptr, nullptr, nullptr);
}

// Ends after a pause in the destructor of a thread-local object: the worker's thread is
// over only once it has run.
std::atomic<bool> gWorkerThreadStateGone{false};
struct tSlowThreadState
{
    ~tSlowThreadState()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        gWorkerThreadStateGone = true;
    }
};

void TouchThreadState(void* context, HTTPClient* client, uint32_t event, HTTPJob* job, HTTPProgress* progress)
{
    thread_local tSlowThreadState state;
    (void)state;
    tRecorder::Listener(context, client, event, job, progress);
}

TEST(HTTPClient, WaitingForTheWorkerJoinsItsThread)
{
    cDocTestServer server;
    const uint16_t port = server.Start();
    ASSERT_NE(port, 0);
    server.Route("/", Literal(Respond(200, "OK", "x")));
    for (bool shutdown : {false, true})
    {
        gWorkerThreadStateGone = false;
        tClient c;
        c.mClient->SetListener(&TouchThreadState, &c.mRecorder);
        cStringStream body;
        c.Get(server.Base() + "/", &body);
        ASSERT_TRUE(c.mRecorder.Wait(1));
        if (shutdown)
            c.mClient->Shutdown();
        else
            EXPECT_TRUE(c.mClient->WaitForWorker(0));
        // The thread's own clean-up (OpenSSL's per-thread state among it) has run.
        EXPECT_TRUE(gWorkerThreadStateGone) << (shutdown ? "Shutdown" : "WaitForWorker");
    }
}

} // namespace
