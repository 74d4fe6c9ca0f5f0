/*
 * Runs an HTTP pool against a local test server and checks how its requests are batched, resent
 * and limited. Start allocates a slot and queues a request, and a pump then sends the queued GETs.
 * Body pumps and reads until the answer ends. The state numbers asserted along the way are 1 for
 * queued, 2 for sent behind another request, 3 for the one being served and 4 once the body is
 * read.
 */
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldHttpPool.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"

#include "AxlNetwork/tests/support/KeldHttpTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using KeldTest::Answer;
using KeldTest::HttpResponse;
using KeldTest::tHttpRoute;

class KeldHttpPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(KeldSockStartup(0), 0);
        ASSERT_NE(mServer.Start(), 0);
        mPool = KeldHttpPoolNew(4096, 4);
        ASSERT_NE(mPool, nullptr);
    }
    void TearDown() override
    {
        // The pool goes first, while the server and the socket layer it uses are still up.
        KeldHttpPoolFree(mPool);
        mServer.Stop();
        EXPECT_EQ(KeldSockShutdown(0), 0);
    }

    std::string Url(const std::string& path) const { return mServer.Base() + path; }

    // The checks here are EXPECT because ASSERT returns without a value and would not compile in a
    // function that returns a handle.
    int32_t Start(const std::string& path, int kind = 1, const char* body = nullptr)
    {
        const int32_t handle = KeldHttpPoolAlloc(mPool);
        EXPECT_GT(handle, 0);
        EXPECT_EQ(KeldHttpPoolStart(mPool, handle, Url(path).c_str(), body, 0, kind), 0);
        return handle;
    }

    // The whole body, or "<result>" for a failure.
    std::string Body(int32_t handle)
    {
        std::string body;
        // A pass sleeps 1 ms only when nothing was read, so a silent server gives "<timeout>"
        // after 3000 passes, about 3 seconds or more. Both -1 and -4 end the body and return what
        // was gathered; other negative results come back as text such as "<-3>".
        for (int i = 0; i < 3000; ++i) {
            KeldHttpPoolPump(mPool);
            char buffer[256];
            const int got = KeldHttpPoolRead(mPool, handle, buffer, 1, sizeof buffer);
            if (got > 0)
                body.append(buffer, size_t(got));
            else if (got == -1 || got == -4)
                return body;
            else if (got < 0)
                return "<" + std::to_string(got) + ">";
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return "<timeout>";
    }

    KeldTest::cHttpTestServer mServer;
    KeldHttpPool* mPool = nullptr;
};

TEST_F(KeldHttpPoolTest, TwoGetsShareOneBatchAndAPostGoesApartAtOnce)
{
    mServer.Route("GET", "/g1", Answer(HttpResponse(200, "OK", "one")));
    mServer.Route("GET", "/g2", Answer(HttpResponse(200, "OK", "two")));
    mServer.Route("POST", "/post", Answer(HttpResponse(200, "OK", "posted")));
    const int32_t g1 = Start("/g1");
    // Started between the two GETs to show that a POST neither waits for a pump nor splits their
    // batch.
    const int32_t post = Start("/post", 2, "x=1");
    const int32_t g2 = Start("/g2");
    EXPECT_EQ(KeldHttpPoolRequestState(mPool, g1), 1);
    EXPECT_EQ(KeldHttpPoolRequestState(mPool, post), 3);
    EXPECT_EQ(KeldHttpPoolRequestState(mPool, g2), 1);
    KeldHttpPoolPump(mPool);
    EXPECT_EQ(KeldHttpPoolRequestState(mPool, g1), 3);
    EXPECT_EQ(KeldHttpPoolRequestState(mPool, g2), 2); // sent with g1, waiting its turn
    // Reading a request that waits behind another gives 0, which means no data yet and not an
    // error.
    EXPECT_EQ(KeldHttpPoolRead(mPool, g2, nullptr, 1, 10), 0);
    EXPECT_EQ(Body(g1), "one");
    EXPECT_EQ(KeldHttpPoolRequestState(mPool, g1), 4);
    KeldHttpPoolRelease(mPool, g1);
    // There is no pump between the release of g1 and this check.
    EXPECT_EQ(KeldHttpPoolRequestState(mPool, g2), 3);
    EXPECT_EQ(Body(g2), "two");
    EXPECT_EQ(Body(post), "posted");
    EXPECT_EQ(KeldHttpPoolQuery(mPool, post, KeldFourCC("code"), nullptr, 0), 200);
    KeldHttpPoolRelease(mPool, g2);
    KeldHttpPoolRelease(mPool, post);
    const auto seen = mServer.Requests();
    ASSERT_EQ(seen.size(), 3u);
    // A set of connection numbers: two GETs that leave one element must have shared a connection.
    std::set<int> getConnections;
    int postConnection = 0;
    for (const auto& request : seen) {
        if (request.mMethod == "POST")
            postConnection = request.mConnection;
        else
            getConnections.insert(request.mConnection);
    }
    EXPECT_EQ(getConnections.size(), 1u); // both GETs on one connection
    EXPECT_EQ(getConnections.count(postConnection), 0u);
}

TEST_F(KeldHttpPoolTest, LimitsOfSlotsAndQueues)
{
    std::vector<int32_t> handles;
    for (int i = 0; i < 256; ++i)
        handles.push_back(KeldHttpPoolAlloc(mPool));
    EXPECT_GT(handles.back(), 0);
    // All 256 slots are taken, so the 257th allocation fails.
    EXPECT_EQ(KeldHttpPoolAlloc(mPool), -1);
    const std::string url = Url("/q");
    // No pump runs in this test, so the 16 started requests stay queued and the 17th gets -3.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(KeldHttpPoolStart(mPool, handles[size_t(i)], url.c_str(), nullptr, 0, 1), 0);
    EXPECT_EQ(KeldHttpPoolStart(mPool, handles[16], url.c_str(), nullptr, 0, 1), -3);
    EXPECT_EQ(KeldHttpPoolStart(mPool, 99999, url.c_str(), nullptr, 0, 1), -1);
    EXPECT_EQ(KeldHttpPoolRead(mPool, 99999, nullptr, 1, 1), -1);
    EXPECT_EQ(KeldHttpPoolQuery(mPool, 0, KeldFourCC("done"), nullptr, 0), -1);
    // This slot is allocated but never started: it is not done, and it has no response code.
    EXPECT_EQ(KeldHttpPoolQuery(mPool, handles[20], KeldFourCC("done"), nullptr, 0), 0);
    EXPECT_EQ(KeldHttpPoolQuery(mPool, handles[20], KeldFourCC("code"), nullptr, 0), -1);
    KeldHttpPoolRelease(mPool, handles[0]);
    EXPECT_GT(KeldHttpPoolAlloc(mPool), 0);
}

void RecordCode(ProtoHttp* client, const char*, int, void* data)
{
    static_cast<std::vector<int>*>(data)->push_back(ProtoHttpQuery(client, KeldFourCC("code"), nullptr, 0));
}

TEST_F(KeldHttpPoolTest, A408IsResentWithoutTheOwnerSeeingIt)
{
    tHttpRoute route;
    route.mSequence = {"HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\n\r\n", HttpResponse(200, "OK", "fine")};
    mServer.Route("GET", "/t", route);
    std::vector<int> codes;
    KeldHttpPoolSetHooks(mPool, nullptr, RecordCode);
    const int32_t handle = KeldHttpPoolAlloc(mPool);
    // The hook gets this pointer back as its data argument, so RecordCode can cast it to the
    // vector.
    ASSERT_EQ(KeldHttpPoolSet(mPool, handle, KeldFourCC("cbup"), 0, 0, reinterpret_cast<const char*>(&codes)), 0);
    ASSERT_EQ(KeldHttpPoolStart(mPool, handle, Url("/t").c_str(), nullptr, 0, 1), 0);
    EXPECT_EQ(Body(handle), "fine");
    // One entry for two requests at the server: the hook never ran for the 408.
    EXPECT_EQ(codes, std::vector<int>{200});
    EXPECT_EQ(mServer.Requests().size(), 2u);
}

TEST_F(KeldHttpPoolTest, ACloseInsideAPipelineResendsTheRestUnpipelined)
{
    mServer.Route("GET", "/m1", Answer(HttpResponse(200, "OK", "first", "Connection: close\r\n"), true));
    mServer.Route("GET", "/m2", Answer(HttpResponse(200, "OK", "second")));
    const int32_t m1 = Start("/m1");
    const int32_t m2 = Start("/m2");
    KeldHttpPoolPump(mPool);
    EXPECT_EQ(KeldHttpPoolRequestState(mPool, m2), 2);
    EXPECT_EQ(Body(m1), "first");
    EXPECT_EQ(KeldHttpPoolRequestState(mPool, m2), 1); // back in the queue
    KeldHttpPoolRelease(mPool, m1);
    KeldHttpPoolPump(mPool);
    EXPECT_EQ(KeldHttpPoolRequestState(mPool, m2), 3);
    EXPECT_EQ(Body(m2), "second");
    const auto seen = mServer.Requests();
    // Though m2 was sent twice, the server recorded it once, on the second connection.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].mPath, "/m2");
    EXPECT_EQ(seen[1].mConnection, 2);
    // Keep-alive not proved: two new GETs to a fresh server are not batched.
    const int32_t a = Start("/m2");
    const int32_t b = Start("/m2");
    KeldHttpPoolPump(mPool);
    // Only state 2 is ruled out, since b may be still queued or already on its own connection.
    EXPECT_NE(KeldHttpPoolRequestState(mPool, b), 2);
    KeldHttpPoolRelease(mPool, a);
    KeldHttpPoolRelease(mPool, b);
    KeldHttpPoolRelease(mPool, m2);
}

} // namespace
