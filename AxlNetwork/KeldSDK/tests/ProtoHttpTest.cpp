/*
 * Runs the HTTP client against a plain test server, an SSL 3.0 test server and a Python server in
 * a child process, and checks the URL helpers on their own. A request is started, pumped until the
 * done query turns nonzero, and then judged by its code, its body and the requests the server
 * recorded. Routes must be set before the request that uses them. The client's time-out is far
 * longer than the pumping limit, so a request that hangs shows up as done 0 and not as a failure
 * the client reported.
 */
#include "AxlNetwork/KeldSDK/KeldCertAuthority.h"
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/KeldSDK/ProtoHttp.h"

#include "AxlNetwork/tests/support/KeldHttpTestServer.h"
#include "AxlNetwork/tests/support/KeldSsl3TestServer.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>
#include <string>
#include <thread>

// POSIX leaves this declaration to the program; the child process below gets its environment
// through it.
extern char** environ;

namespace {

using KeldTest::Answer;
using KeldTest::HttpResponse;
using KeldTest::tHttpRoute;

constexpr uint32_t kDone = KeldFourCC("done");
constexpr uint32_t kCode = KeldFourCC("code");
// Used in two ways: setting it gives the time-out in milliseconds, and querying it tells whether
// the time-out ended the request.
constexpr uint32_t kTime = KeldFourCC("time");

// Pumps until the request completes or fails (at most about limit ms); 'done'.
int RunUntilDone(ProtoHttp* client, int limit = 3000)
{
    // 1 means complete and -1 failed; 0 is left for a request still running after the last round.
    // The sleep comes on top of the pumping, so the limit is a minimum in real time.
    for (int i = 0; i < limit; ++i) {
        ProtoHttpPump(client);
        if (const int done = ProtoHttpQuery(client, kDone, nullptr, 0); done != 0)
            return done;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

// A test gets a running server without routes and a client with a 4096-byte buffer. Some cases are
// built around that size.
class ProtoHttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(KeldSockStartup(0), 0);
        ASSERT_NE(mServer.Start(), 0);
        mClient = ProtoHttpNew(4096);
        ASSERT_NE(mClient, nullptr);
        // Long enough that no case below can end by its time-out.
        ProtoHttpSet(mClient, KeldFourCC("time"), 60000, 0, nullptr);
    }
    void TearDown() override
    {
        // The client goes before the server, and the socket layer is shut down after both.
        ProtoHttpFree(mClient);
        mServer.Stop();
        EXPECT_EQ(KeldSockShutdown(0), 0);
    }

    std::string Url(const std::string& path) const { return mServer.Base() + path; }

    int Run() { return RunUntilDone(mClient); }

    // The whole body through ProtoHttpReadAll, or "<result>" for a negative result.
    std::string ReadAll(int size = 8192)
    {
        std::string buffer(size_t(size), '\0');
        // -3 means that the body is not complete yet, and it also lets the loop start. Because the
        // loop pumps, this can be called straight after starting a request. If the body never
        // completes, the text is <-3>.
        int result = -3;
        for (int i = 0; i < 3000 && result == -3; ++i) {
            result = ProtoHttpReadAll(mClient, buffer.data(), size);
            if (result == -3) {
                ProtoHttpPump(mClient);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (result < 0)
            return "<" + std::to_string(result) + ">";
        return buffer.substr(0, size_t(result));
    }

    int Get(const std::string& path, bool head = false)
    {
        // The last argument turns the GET into a HEAD.
        EXPECT_EQ(ProtoHttpStartGet(mClient, Url(path).c_str(), head ? 1 : 0), 0);
        return Run();
    }

    KeldTest::cHttpTestServer mServer;
    ProtoHttp* mClient = nullptr;
};

TEST_F(ProtoHttpTest, GetSendsTheHeaderAndReturnsBodyAndDate)
{
    mServer.Route("GET", "/doc",
                  Answer(HttpResponse(200, "OK", "hello world", "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n")));
    ASSERT_EQ(Get("/doc"), 1);
    EXPECT_EQ(ProtoHttpQuery(mClient, kCode, nullptr, 0), 200);
    EXPECT_EQ(ProtoHttpQuery(mClient, KeldFourCC("body"), nullptr, 0), 11);
    // The Last-Modified value in seconds since 1970.
    EXPECT_EQ(uint32_t(ProtoHttpQuery(mClient, KeldFourCC("date"), nullptr, 0)), 784111777u);
    EXPECT_EQ(ReadAll(), "hello world");
    const auto seen = mServer.Requests();
    ASSERT_EQ(seen.size(), 1u);
    // Cuts the fixed start off the base address, leaving the port the server got.
    const std::string port = Url("").substr(std::string("http://127.0.0.1:").size());
    // The request header is compared byte by byte, so the order and spelling of its fields count.
    // Even a GET carries a Content-Length.
    EXPECT_EQ(seen[0].mHeader, "GET /doc HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                   "\r\nContent-Length: 0\r\nConnection: Close\r\n"
                                   "User-Agent: ProtoHttp 1.3/KS 8.8.2.0\r\nAccept: */*\r\n\r\n");
    char text[1024];
    ProtoHttpQuery(mClient, KeldFourCC("rtxt"), text, sizeof text);
    EXPECT_EQ(seen[0].mHeader, text);
}

TEST_F(ProtoHttpTest, AppendTextReplacesAcceptAndMayCarryTheUserAgent)
{
    mServer.Route("GET", "/a", Answer(HttpResponse(200, "OK", "")));
    // The lower-case name is enough to suppress the client's own User-Agent. The text brings its
    // own line ends, and just the blank line is added behind it.
    ProtoHttpSet(mClient, KeldFourCC("apnd"), 0, 0, "user-agent: me\r\nContent-Type: text/plain\r\n");
    ASSERT_EQ(Get("/a"), 1);
    const std::string header = mServer.Requests().at(0).mHeader;
    EXPECT_EQ(header.find("ProtoHttp 1.3"), std::string::npos);
    EXPECT_EQ(header.find("Accept:"), std::string::npos);
    EXPECT_NE(header.find("\r\nuser-agent: me\r\nContent-Type: text/plain\r\n\r\n"), std::string::npos);
}

// A whole response shorter than the first 64 bytes, on a connection the server keeps open,
// is parsed as soon as its header end is in, not when the time-out ends the wait.
TEST_F(ProtoHttpTest, AWholeFortyByteResponseIsParsedAtOnce)
{
    tHttpRoute route = Answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi");
    // The parts are 17 bytes of status line, 19 of Content-Length, 2 of blank line and 2 of body.
    ASSERT_EQ(route.mResponse.size(), 40u);
    route.mHold = true;
    mServer.Route("GET", "/short", route);
    ASSERT_EQ(Get("/short"), 1);
    EXPECT_EQ(ProtoHttpQuery(mClient, kTime, nullptr, 0), 0);
    EXPECT_EQ(ReadAll(), "hi");
}

// Answers that must fail at once (the server holds the connection open, so only the
// client's own check can end the wait before the time-out).
TEST_F(ProtoHttpTest, MalformedAnswersFailAtOnce)
{
    struct tCase
    {
        const char* mName;
        std::string mResponse;
    };
    // The sizes lie beyond the limits: 5000 characters without a header end against the 4096-byte
    // buffer, a value of 128 where 127 is the longest accepted, and nine chunk digits where eight
    // are read. In the row without a line end, XY stands where the five bytes of the chunk should
    // be followed by one.
    const tCase cases[] = {
        {"header filling the buffer", "HTTP/1.1 200 OK\r\nX-Fill: " + std::string(5000, 'a')},
        {"field value of 128", "HTTP/1.1 200 OK\r\nLast-Modified: " + std::string(128, 't') + "\r\n\r\n"},
        {"location of 150", "HTTP/1.1 302 Found\r\nLocation: /" + std::string(149, 'l') + "\r\n\r\n"},
        {"content length not a number", "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\nxyz"},
        {"negative content length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nxyz"},
        {"nine-digit chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n000000005\r\nhello\r\n"},
        {"chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhelloXY0\r\n\r\n"},
        {"not HTTP", "SPAM/1.1 200 OK\r\n\r\n"},
    };
    for (const tCase& c : cases) {
        tHttpRoute route = Answer(c.mResponse);
        route.mHold = true;
        mServer.Route("GET", "/bad", route);
        EXPECT_EQ(Get("/bad"), -1) << c.mName;
        EXPECT_EQ(ProtoHttpQuery(mClient, kTime, nullptr, 0), 0) << c.mName;
        // After a failed request, reading gives -2 and none of the bytes that had arrived.
        EXPECT_EQ(ReadAll(), "<-2>") << c.mName;
        // Restarting ends the connection that the route holds open. Url() asks for the base
        // address on each call, so a changed port does no harm.
        mServer.Stop();
        ASSERT_NE(mServer.Start(), 0);
    }
}

TEST_F(ProtoHttpTest, LimitsAreInclusive)
{
    // A 127-character Location is followed; an 8-digit chunk size is read.
    const std::string target = "/" + std::string(126, 'l');
    mServer.Route("GET", "/long", Answer("HTTP/1.1 302 Found\r\nLocation: " + target + "\r\nContent-Length: 0\r\n\r\n"));
    mServer.Route("GET", target,
                  Answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n00000005\r\nhello\r\n0\r\n\r\n"));
    ASSERT_EQ(Get("/long"), 1);
    EXPECT_EQ(ReadAll(), "hello");
    // The path arrived at its full length, so the location was not cut on the way.
    EXPECT_EQ(mServer.Requests().back().mPath, target);
}

TEST_F(ProtoHttpTest, ChunkedBodySplitAcrossReadsIsIntact)
{
    tHttpRoute route = Answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                              "5\r\nhello\r\n7;ext=1\r\n, world\r\n0\r\nX-Trailer: 1\r\n\r\n");
    // The response has 94 bytes, so pieces of 3 put breaks inside the chunk sizes, the line ends
    // and the data. 40 pieces cover 120 bytes, more than enough.
    route.mPieces = std::vector<size_t>(40, 3);
    route.mPieceDelayMs = 2;
    mServer.Route("GET", "/chunks", route);
    ASSERT_EQ(ProtoHttpStartGet(mClient, Url("/chunks").c_str(), 0), 0);
    EXPECT_EQ(ReadAll(), "hello, world");
    EXPECT_EQ(ProtoHttpQuery(mClient, kDone, nullptr, 0), 1);
    // Counts the 5 + 7 data bytes; the chunk extension and the trailer are not part of the body.
    EXPECT_EQ(ProtoHttpQuery(mClient, KeldFourCC("body"), nullptr, 0), 12);
}

TEST_F(ProtoHttpTest, BodiesEndByLengthOrClose)
{
    mServer.Route("GET", "/empty", Answer(HttpResponse(200, "OK", "")));
    mServer.Route("HEAD", "/doc", Answer("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n"));
    mServer.Route("GET", "/old", Answer("HTTP/1.0 200 OK\r\n\r\nuntil close", true));
    // Promises 20 bytes, sends 5 and closes. With a length given, an early close is a failure;
    // without one, as in the route above, it is the normal end.
    tHttpRoute lying = Answer("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\nshort", true);
    mServer.Route("GET", "/lying", lying);

    ASSERT_EQ(Get("/empty"), 1);
    EXPECT_EQ(ReadAll(), "");
    ASSERT_EQ(Get("/doc", true), 1);
    EXPECT_EQ(ProtoHttpQuery(mClient, KeldFourCC("body"), nullptr, 0), 11);
    // -4 says that there is no body left to read. The length of 11 reported for a HEAD describes
    // the document and not bytes that will come.
    EXPECT_EQ(ProtoHttpRead(mClient, nullptr, 1, 10), -4);
    ASSERT_EQ(Get("/old"), 1);
    EXPECT_EQ(ReadAll(), "until close");
    EXPECT_EQ(Get("/lying"), -1);
}

TEST_F(ProtoHttpTest, ReadAllIntoASmallerBufferGivesMinusFive)
{
    mServer.Route("GET", "/big", Answer(HttpResponse(200, "OK", std::string(100, 'b'))));
    ASSERT_EQ(Get("/big"), 1);
    EXPECT_EQ(ReadAll(50), "<-5>");
}

TEST_F(ProtoHttpTest, LargeBodyPassesThroughTheBuffer)
{
    std::string body;
    for (int i = 0; i < 3000; ++i)
        body += char('a' + i % 26) + std::to_string(i);
    // The body has 13890 bytes, more than three times the client's buffer, so it can only arrive
    // while the reader keeps emptying it. That is why the request is started without Get(), which
    // pumps but does not read.
    mServer.Route("GET", "/large", Answer(HttpResponse(200, "OK", body)));
    ASSERT_EQ(ProtoHttpStartGet(mClient, Url("/large").c_str(), 0), 0);
    // One byte more than the body leaves room for the terminating zero.
    EXPECT_EQ(ReadAll(int(body.size()) + 1), body);
}

TEST_F(ProtoHttpTest, KeepAliveReusesAndReplacesAStaleConnection)
{
    ProtoHttpSet(mClient, KeldFourCC("keep"), 1, 0, nullptr);
    mServer.Route("GET", "/a", Answer(HttpResponse(200, "OK", "a")));
    mServer.Route("GET", "/b", Answer(HttpResponse(200, "OK", "b"), true)); // closes without a word
    mServer.Route("GET", "/c", Answer(HttpResponse(200, "OK", "c")));
    ASSERT_EQ(Get("/a"), 1);
    EXPECT_EQ(ReadAll(), "a");
    // The path plays no part in this, but the server does: the other address below gives 0.
    EXPECT_EQ(ProtoHttpCanReuse(mClient, Url("/x").c_str()), 1);
    EXPECT_EQ(ProtoHttpCanReuse(mClient, "http://127.0.0.2:1/x"), 0);
    ASSERT_EQ(Get("/b"), 1);
    EXPECT_EQ(ReadAll(), "b");
    // The server has closed the kept connection before the next request goes.
    ASSERT_TRUE(mServer.WaitForClosedConnections(1));
    ASSERT_EQ(Get("/c"), 1);
    EXPECT_EQ(ReadAll(), "c");
    const auto seen = mServer.Requests();
    ASSERT_EQ(seen.size(), 3u);
    // The second request goes out on the first connection. The third finds that one closed and
    // must open another without reporting an error.
    EXPECT_EQ(seen[0].mConnection, 1);
    EXPECT_EQ(seen[1].mConnection, 1);
    EXPECT_EQ(seen[2].mConnection, 2);
    EXPECT_EQ(seen[0].mHeader.find("Connection: Close"), std::string::npos);
}

TEST_F(ProtoHttpTest, PipelinedRequestsShareOneConnection)
{
    ProtoHttpSet(mClient, KeldFourCC("keep"), 1, 0, nullptr);
    ProtoHttpSet(mClient, KeldFourCC("pipe"), 1, 0, nullptr);
    mServer.Route("GET", "/p1", Answer(HttpResponse(200, "OK", "first")));
    // The answer names 7 bytes but sends none. The client has to remember that the second request
    // was a HEAD, or it would take the start of the third answer for this body.
    mServer.Route("HEAD", "/p2", Answer("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n"));
    mServer.Route("GET", "/p3",
                  Answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nthird\r\n0\r\n\r\n"));
    ASSERT_EQ(ProtoHttpStartGet(mClient, Url("/p1").c_str(), 0), 0);
    ASSERT_EQ(ProtoHttpStartGet(mClient, Url("/p2").c_str(), 1), 0);
    ASSERT_EQ(ProtoHttpStartGet(mClient, Url("/p3").c_str(), 0), 0);
    EXPECT_EQ(ProtoHttpStartGet(mClient, "http://127.0.0.2:1/other", 0), -1); // one server per pipeline
    EXPECT_TRUE(mServer.Requests().empty());                                  // nothing sent yet
    // A null address ends the queueing and sends the collected requests.
    ASSERT_EQ(ProtoHttpStartGet(mClient, nullptr, 0), 0);
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(ReadAll(), "first");
    // Moves on to the next answer of the pipeline; done, code and body then refer to that one.
    ProtoHttpSet(mClient, KeldFourCC("pnxt"), 0, 0, nullptr);
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(ProtoHttpQuery(mClient, KeldFourCC("body"), nullptr, 0), 7);
    EXPECT_EQ(ProtoHttpRead(mClient, nullptr, 1, 10), -4);
    ProtoHttpSet(mClient, KeldFourCC("pnxt"), 0, 0, nullptr);
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(ReadAll(), "third");
    const auto seen = mServer.Requests();
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& request : seen)
        EXPECT_EQ(request.mConnection, 1);
    EXPECT_EQ(ProtoHttpQuery(mClient, KeldFourCC("plst"), nullptr, 0), 0);
}

TEST_F(ProtoHttpTest, ACloseInsideAPipelineIsReported)
{
    ProtoHttpSet(mClient, KeldFourCC("keep"), 1, 0, nullptr);
    ProtoHttpSet(mClient, KeldFourCC("pipe"), 1, 0, nullptr);
    mServer.Route("GET", "/q1", Answer(HttpResponse(200, "OK", "only", "Connection: close\r\n"), true));
    mServer.Route("GET", "/q2", Answer(HttpResponse(200, "OK", "never")));
    ASSERT_EQ(ProtoHttpStartGet(mClient, Url("/q1").c_str(), 0), 0);
    ASSERT_EQ(ProtoHttpStartGet(mClient, Url("/q2").c_str(), 0), 0);
    ASSERT_EQ(ProtoHttpStartGet(mClient, nullptr, 0), 0);
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(ReadAll(), "only");
    // 0 after the complete pipeline above, 1 here, where the close leaves the second request
    // without an answer.
    EXPECT_EQ(ProtoHttpQuery(mClient, KeldFourCC("plst"), nullptr, 0), 1);
}

TEST_F(ProtoHttpTest, RelativeRedirectsAreFollowedUpToTheLimit)
{
    // A chain from /c0 to /c4. From /c1 it takes three redirects to reach the end, which is
    // allowed; from /c0 it would take four.
    for (int i = 0; i < 4; ++i)
        mServer.Route("GET", "/c" + std::to_string(i),
                      Answer("HTTP/1.1 302 Found\r\nLocation: /c" + std::to_string(i + 1) + "\r\nContent-Length: 0\r\n\r\n"));
    mServer.Route("GET", "/c4", Answer(HttpResponse(200, "OK", "end")));
    ASSERT_EQ(Get("/c1"), 1);
    EXPECT_EQ(ReadAll(), "end");
    const std::string port = Url("").substr(std::string("http://127.0.0.1:").size());
    // A location without a host keeps the host and the port of the request before it.
    EXPECT_EQ(mServer.Requests().back().mHeader.find("GET /c4 HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n"), 0u);
    EXPECT_EQ(Get("/c0"), -1); // the fourth redirect
    // The fourth redirect is refused before a request is sent, so /c3 is the last path seen.
    EXPECT_EQ(mServer.Requests().back().mPath, "/c3");
}

TEST_F(ProtoHttpTest, PostRedirects)
{
    mServer.Route("POST", "/form", Answer("HTTP/1.1 303 See Other\r\nLocation: /result\r\nContent-Length: 0\r\n\r\n"));
    mServer.Route("GET", "/result", Answer(HttpResponse(200, "OK", "ok")));
    mServer.Route("POST", "/keep", Answer("HTTP/1.1 307 Temporary\r\nLocation: /result\r\nContent-Length: 0\r\n\r\n"));
    // A size of 0 lets the client measure the text itself; the result is the number of body bytes
    // taken. The call below passes the 3 explicitly.
    EXPECT_EQ(ProtoHttpStartPost(mClient, Url("/form").c_str(), "a=1", 0, 0), 3);
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(ReadAll(), "ok");
    auto seen = mServer.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].mBody, "a=1");
    // A 303 is followed with a GET that has no body.
    EXPECT_EQ(seen[1].mMethod, "GET");
    EXPECT_EQ(seen[1].mBody, "");
    EXPECT_EQ(ProtoHttpStartPost(mClient, Url("/keep").c_str(), "b=2", 3, 0), 3);
    ASSERT_EQ(Run(), 1);
    // A 307 after a POST is not followed: the caller gets the 307 itself, and the request count
    // grows by one and not by two.
    EXPECT_EQ(ProtoHttpQuery(mClient, kCode, nullptr, 0), 307);
    EXPECT_EQ(mServer.Requests().size(), 3u);
}

TEST_F(ProtoHttpTest, RedirectsLeaveOnlyForHttpAndNeverDownFromHttps)
{
    mServer.Route("GET", "/ftp", Answer("HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\n\r\n"));
    EXPECT_EQ(Get("/ftp"), -1);
    // The refused target caused no second request.
    EXPECT_EQ(mServer.Requests().size(), 1u);
    struct tCase
    {
        int mSecure;
        const char* mLocation;
        bool mAllowed;
    };
    const tCase cases[] = {
        {0, "/path", true},           {1, "/path", true},         {0, "http://h/", true},
        {0, "https://h/", true},      {1, "https://h:8443/", true}, {1, "http://h/", false},
        {0, "ftp://h/", false},       {0, "javascript:x", false},  {0, "file:///etc/passwd", false},
        {0, "//other/", false},       {0, "", false},              {0, "http:///", false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(ProtoHttpRedirectAllowed(c.mSecure, c.mLocation), c.mAllowed) << c.mLocation;
}

TEST_F(ProtoHttpTest, InformationalResponseIsSkippedAndKept)
{
    // Two responses in one go: the first has no body and must not be taken for the answer to the
    // request.
    mServer.Route("GET", "/info", Answer("HTTP/1.1 100 Continue\r\n\r\n" + HttpResponse(200, "OK", "after")));
    ASSERT_EQ(Get("/info"), 1);
    EXPECT_EQ(ProtoHttpQuery(mClient, kCode, nullptr, 0), 200);
    char header[64];
    EXPECT_EQ(ProtoHttpQuery(mClient, KeldFourCC("info"), header, sizeof header), 100);
    EXPECT_STREQ(header, "HTTP/1.1 100 Continue\r\n\r\n");
    // Reading the informational header above also cleared it.
    EXPECT_EQ(ProtoHttpQuery(mClient, KeldFourCC("info"), nullptr, 0), 0);
    EXPECT_EQ(ReadAll(), "after");
}

TEST_F(ProtoHttpTest, RefusedConnectionAndTimeOutFail)
{
    // Taken while the server still runs, since the port is needed after it has stopped.
    const std::string url = Url("/x");
    mServer.Stop();
    ASSERT_EQ(ProtoHttpStartGet(mClient, url.c_str(), 0), 0);
    EXPECT_EQ(Run(), -1);
    // The connection was refused, which is a failure but not a time-out.
    EXPECT_EQ(ProtoHttpQuery(mClient, kTime, nullptr, 0), 0);
    ASSERT_NE(mServer.Start(), 0);
    tHttpRoute silent = Answer("");
    // The connection is accepted and stays open without an answer, so nothing but the 100 ms
    // time-out can end this request.
    silent.mHold = true;
    mServer.Route("GET", "/silent", silent);
    ProtoHttpSet(mClient, KeldFourCC("time"), 100, 0, nullptr);
    EXPECT_EQ(Get("/silent"), -1);
    EXPECT_EQ(ProtoHttpQuery(mClient, kTime, nullptr, 0), 1);
}

// The same client over SSL 3.0: the SSL test server answers each request from a table of
// paths (one connection per server start).
class ProtoHttpSecureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the test certificates no handshake is possible, so the test stops here with the
        // reason.
        if (!KeldTest::Pki().mReady)
            GTEST_FAIL() << KeldTest::Pki().mError;
        ASSERT_EQ(KeldSockStartup(0), 0);
        // The authorities are set through free functions and not through the client, so one loaded
        // here would stay for later tests. They are reset before and after each test for that
        // reason.
        KeldCertAuthorityReset();
        ASSERT_EQ(KeldCertAuthorityLoad(KeldTest::Pki().mCa1Der.data(), int(KeldTest::Pki().mCa1Der.size())), 0);
        mClient = ProtoHttpNew(4096);
        ASSERT_NE(mClient, nullptr);
        ProtoHttpSet(mClient, KeldFourCC("time"), 60000, 0, nullptr);
    }
    void TearDown() override
    {
        ProtoHttpFree(mClient);
        mServer.Stop();
        KeldCertAuthorityReset();
        EXPECT_EQ(KeldSockShutdown(0), 0);
    }

    // Serves one connection: each complete request header gets the answer of its path.
    std::string Serve(std::map<std::string, std::string> answers)
    {
        KeldTest::tSsl3Script script;
        script.mChain = {KeldTest::Pki().mLocal};
        script.mKey = KeldTest::Pki().mLeaf;
        // Lives across calls of the handler, because a request header may arrive in several
        // pieces. The captures of this lambda are const, so changing state sits behind shared
        // pointers.
        auto pending = std::make_shared<std::string>();
        auto paths = mPaths;
        script.mApplication = [pending, paths, answers](const uint8_t* data, size_t length) {
            pending->append(reinterpret_cast<const char*>(data), length);
            KeldTest::Bytes reply;
            size_t end;
            // Answers whatever complete headers have gathered and leaves an unfinished one for the
            // next call. Just the header is removed, so this serves requests without a body.
            while ((end = pending->find("\r\n\r\n")) != std::string::npos) {
                const size_t space = pending->find(' ');
                // Takes what lies between the first two blanks. For GET /doc HTTP/1.1 they are at
                // 3 and 8, which gives four characters from position 4.
                const std::string path = pending->substr(space + 1, pending->find(' ', space + 1) - space - 1);
                paths->push_back(path);
                pending->erase(0, end + 4);
                const auto found = answers.find(path);
                const std::string answer = found != answers.end() ? found->second : HttpResponse(404, "Not Found", "");
                reply.insert(reply.end(), answer.begin(), answer.end());
            }
            return reply;
        };
        const uint16_t port = mServer.Start(script);
        EXPECT_NE(port, 0);
        return "https://127.0.0.1:" + std::to_string(port);
    }

    // Allows more rounds than the plain tests, since a handshake comes before the first request.
    int Run() { return RunUntilDone(mClient, 5000); }

    KeldTest::cSsl3TestServer mServer;
    ProtoHttp* mClient = nullptr;
    // Shared with the handler in Serve() and filled in the order of the requests.
    std::shared_ptr<std::vector<std::string>> mPaths = std::make_shared<std::vector<std::string>>();
};

TEST_F(ProtoHttpSecureTest, GetChunkedAndShortAnswers)
{
    const std::string base = Serve({
        {"/doc", HttpResponse(200, "OK", "secure body")},
        {"/chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nsecure\r\n5\r\n body\r\n0\r\n\r\n"},
        {"/short", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi"},
    });
    // The server takes one connection per start, so without keep-alive the second request would
    // find nobody to connect to.
    ProtoHttpSet(mClient, KeldFourCC("keep"), 1, 0, nullptr);
    char body[64];
    for (const char* path : {"/doc", "/chunks"}) {
        ASSERT_EQ(ProtoHttpStartGet(mClient, (base + path).c_str(), 0), 0);
        ASSERT_EQ(Run(), 1) << path << " " << ProtoHttpQuery(mClient, KeldFourCC("essl"), nullptr, 0);
        EXPECT_EQ(ProtoHttpReadAll(mClient, body, sizeof body), 11) << path;
        EXPECT_STREQ(body, "secure body") << path;
    }
    ASSERT_EQ(ProtoHttpStartGet(mClient, (base + "/short").c_str(), 0), 0);
    ASSERT_EQ(Run(), 1);
    // The 40-byte answer is recognised at once over SSL as well, with no wait for the time-out.
    EXPECT_EQ(ProtoHttpQuery(mClient, kTime, nullptr, 0), 0);
    EXPECT_EQ(ProtoHttpReadAll(mClient, body, sizeof body), 2);
    EXPECT_EQ(*mPaths, (std::vector<std::string>{"/doc", "/chunks", "/short"})); // one connection
}

TEST_F(ProtoHttpSecureTest, ARedirectDownToHttpIsRefused)
{
    const std::string base = Serve({
        {"/down", "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:9/x\r\nContent-Length: 0\r\n\r\n"},
    });
    ASSERT_EQ(ProtoHttpStartGet(mClient, (base + "/down").c_str(), 0), 0);
    // The refusal fails the request, yet the code of the redirect can still be read.
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(ProtoHttpQuery(mClient, kCode, nullptr, 0), 302);
    EXPECT_EQ(*mPaths, std::vector<std::string>{"/down"});
}

// A real peer: Python's http.server (HTTP/1.0 answers, bodies ended by the close).
TEST(ProtoHttpPeer, PythonServerAnswersGetAndHead)
{
    namespace fs = std::filesystem;
    std::string folder = Zo::Test::MakeTemporaryFolder("protohttp-");
    ASSERT_FALSE(folder.empty());
    std::ofstream(fs::path(folder) / "doc.txt") << "python document\n";
    // The child's standard output goes into this pipe, which is the way to learn its port.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // The server's log of requests goes to standard error and would otherwise mix with the test
    // output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Port 0 lets the system pick a free one. The -u option matters: into a pipe Python would
    // otherwise hold back its first line, and the loop below would wait for it in vain.
    char* const argv[] = {const_cast<char*>("python3"), const_cast<char*>("-u"), const_cast<char*>("-m"),
                          const_cast<char*>("http.server"), const_cast<char*>("--bind"),
                          const_cast<char*>("127.0.0.1"), const_cast<char*>("--directory"), folder.data(),
                          const_cast<char*>("0"), nullptr};
    // Ends the server (the one process this test started) however the test ends.
    struct tChild
    {
        pid_t mPid = 0;
        std::string mFolder;
        int mOutput = -1; // kept open while the server runs: it must never write to a closed pipe
        ~tChild()
        {
            // The check keeps a failed spawn from calling kill() with 0, which would signal the
            // whole process group of the test.
            if (mPid > 0) {
                kill(mPid, SIGTERM);
                waitpid(mPid, nullptr, 0);
            }
            if (mOutput >= 0)
                close(mOutput);
            std::filesystem::remove_all(mFolder);
        }
    } child{0, folder, pipeFds[0]};
    // A reference, so that the spawn writes the process number where the destructor looks for it.
    pid_t& pid = child.mPid;
    const int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the writing end must go, or the read below would never see the end of
    // the output if the child dies.
    close(pipeFds[1]);
    ASSERT_EQ(spawned, 0);
    // "Serving HTTP on 127.0.0.1 port N (...)"
    std::string said;
    int port = 0;
    for (int i = 0; i < 600 && port == 0; ++i) { // up to a minute on a loaded machine
        pollfd p = {pipeFds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char chunk[256];
            const ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
            if (n <= 0)
                break;
            said.append(chunk, size_t(n));
        }
        // Waits for the blank after the number, because a read can end in the middle of it: of
        // port 43215 just 43 may be there at first. The 6 is the length of the word with its two
        // blanks.
        if (const size_t at = said.find(" port "); at != std::string::npos && said.find(' ', at + 6) != std::string::npos)
            port = std::atoi(said.c_str() + at + 6);
    }
    ASSERT_GT(port, 0) << said;
    ASSERT_EQ(KeldSockStartup(0), 0);
    ProtoHttp* client = ProtoHttpNew(4096);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/doc.txt";
    auto run = [&] { return RunUntilDone(client, 30000); };
    ASSERT_EQ(ProtoHttpStartGet(client, url.c_str(), 0), 0);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(ProtoHttpQuery(client, kCode, nullptr, 0), 200);
    char body[64] = {};
    EXPECT_EQ(ProtoHttpReadAll(client, body, sizeof body), 16);
    EXPECT_STREQ(body, "python document\n");
    EXPECT_NE(ProtoHttpQuery(client, KeldFourCC("date"), nullptr, 0), 0); // its Last-Modified
    ASSERT_EQ(ProtoHttpStartGet(client, url.c_str(), 1), 0);
    EXPECT_EQ(run(), 1) << "code " << ProtoHttpQuery(client, kCode, nullptr, 0) << " essl "
                        << ProtoHttpQuery(client, KeldFourCC("essl"), nullptr, 0) << " time "
                        << ProtoHttpQuery(client, kTime, nullptr, 0);
    // The HEAD reports the 16 bytes of the document, and the read below finds none of them.
    EXPECT_EQ(ProtoHttpQuery(client, KeldFourCC("body"), nullptr, 0), 16);
    EXPECT_EQ(ProtoHttpRead(client, body, 1, 10), -4);
    ProtoHttpFree(client);
    EXPECT_EQ(KeldSockShutdown(0), 0);
}

TEST(ProtoHttpUrl, SplitAndAppend)
{
    struct tCase
    {
        const char* mUrl;
        const char* mScheme;
        const char* mHost;
        int mPort;
        int mSecure;
        const char* mRest;
    };
    // Port 0 and a port beyond the range fall back to the default of the scheme, 443 or 80. An
    // address without a scheme counts as plain HTTP, and a leading blank is skipped. The rest
    // keeps its slash or question mark.
    const tCase cases[] = {
        {"http://example.com/a?b", "http", "example.com", 80, 0, "/a?b"},
        {" https://h:8443/p", "https", "h", 8443, 1, "/p"},
        {"https://h:0", "https", "h", 443, 1, ""},
        {"h?q", "", "h", 80, 0, "?q"},
        {"http://h:99999/x", "http", "h", 80, 0, "/x"},
    };
    for (const tCase& c : cases) {
        char scheme[8], host[256];
        int port = 0, secure = 0;
        const char* rest = ProtoHttpSplitUrl(c.mUrl, scheme, host, &port, &secure);
        EXPECT_STREQ(scheme, c.mScheme) << c.mUrl;
        EXPECT_STREQ(host, c.mHost) << c.mUrl;
        EXPECT_EQ(port, c.mPort) << c.mUrl;
        EXPECT_EQ(secure, c.mSecure) << c.mUrl;
        EXPECT_STREQ(rest, c.mRest) << c.mUrl;
    }
    char url[16] = "/q?a=";
    // 5 + 3 + 3 characters make 11, which fits into 16 bytes together with the terminator.
    EXPECT_EQ(KeldUrlAppendInt(url, sizeof url, "&n=", -12), 11);
    EXPECT_STREQ(url, "/q?a=&n=-12");
    // Seven more characters would make 18. The call fails as a whole and leaves the text as it
    // was, without a half-written parameter.
    EXPECT_EQ(KeldUrlAppendInt(url, sizeof url, "&m=", 1234), -1);
    EXPECT_STREQ(url, "/q?a=&n=-12");
}

} // namespace
