/*
 * Exercises the client's job queue with a small home-made job instead of the production ones. Each
 * job asks for one address, gathers the reply body in a counted sink and, when it ends, adds one
 * line of text to a log the test owns, so the tests can compare whole outcomes as strings. Started
 * clients move on through Update, while unstarted ones show what happens at once inside the adding
 * call. Tests that listen for messages install their own message server first and put the old one
 * back at the end.
 */
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/tests/support/AxlDocTestServer.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "sharing/client/SeedvaultClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// A counted sink that keeps the body in text (the HTTP worker may hold it past the job).
class cBodySink final : public Zo::IO::IStream
{
public:
    std::string mData;

    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        // The new count is kept in a local because mCount no longer exists after delete this.
        const int32_t count = --mCount;
        if (count <= 0) {
            delete this;
        }
        return count;
    }
    uint32_t GetType() override { return 1; }
    int32_t GetAccessFlags() override { return Zo::IO::kAccessFlagWrite; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return static_cast<uint32_t>(mData.size()); }
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t) override { return static_cast<int32_t>(mData.size()); }
    bool SetPosition(int32_t, int32_t) override { return false; }
    uint32_t GetAvailable() override { return 0; }
    uint32_t Read(void*, uint32_t) override { return Zo::IO::kSizeTypeError; }
    bool Flush() override { return true; }
    bool Write(const void* data, uint32_t size) override
    {
        // Appends by size, so zero bytes in a body are kept.
        mData.append(static_cast<const char*>(data), size);
        return true;
    }

private:
    // Starts at zero, so the creator must take a reference before handing the sink on. It is
    // atomic because the HTTP worker may drop its reference on another thread.
    std::atomic<int32_t> mCount{0};
};

// A job that asks for url and records how it ended.
class cUrlJob final : public ISeedvaultJob
{
public:
    cUrlJob(std::string url, std::vector<std::string>* log) : mUrl(std::move(url)), mLog(log) { mBody->AddRef(); }
    // Gives up the job's own reference; the sink lives on while the HTTP worker still holds one.
    ~cUrlJob() override { mBody->Release(); }

    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        if (--mCount <= 0) {
            delete this;
            return 0;
        }
        return mCount;
    }
    uint32_t GetType() override { return 0x0ABC0001; }
    bool CreateRequest(HTTPRequest** out) override
    {
        // An empty address stands for a job that has no request to make.
        if (mUrl.empty()) {
            return false;
        }
        return CreateHTTPRequest(mUrl.c_str(), mBody, out);
    }
    using ISeedvaultJob::OnComplete;
    bool OnComplete(int32_t resultCode, HTTPRequest*, HTTPResponse* response) override
    {
        // Fields are parted by spaces: address, result code, HTTP status, body. Without a response
        // the status is -1, and an empty body leaves a trailing space.
        mLog->push_back(mUrl + " " + std::to_string(resultCode) + " " +
                        std::to_string(response != nullptr ? response->GetStatus() : -1) + " " + mBody->mData);
        return true;
    }

private:
    int32_t mCount = 0;
    cBodySink* mBody = new cBodySink();
    std::string mUrl;
    std::vector<std::string>* mLog;
};

std::string Respond(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Ticks the client until n jobs ended (a guard against a hang, not a measured time).
bool TickUntil(cSeedvaultClient& client, const std::vector<std::string>& log, size_t n)
{
    // At most 6000 rounds of 10 ms, so about a minute before giving up. If the log already holds n
    // entries, Update is not called.
    for (int i = 0; i < 6000 && log.size() < n; ++i) {
        client.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return log.size() >= n;
}

TEST(SeedvaultClient, RunsJobsAgainstALoopbackServerAndCompletesThemOnUpdate)
{
    AxlTest::cDocTestServer server;
    const uint16_t port = server.Start();
    ASSERT_NE(port, 0);
    AxlTest::tDocRoute route;
    route.mResponse = Respond("hello");
    server.Route("/a", route);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    // Results are posted to the message server and completed at its next dispatch (Update).
    Zo::Messaging::MessageServer messages;
    ASSERT_TRUE(messages.Init());
    // Installed before the client starts, since finished jobs report through the current message
    // server.
    Zo::Messaging::MessageServer* old = Zo::Messaging::SetMessageServer(&messages);
    std::vector<std::string> log;
    cSeedvaultClient client;
    ASSERT_TRUE(client.Init());
    client.SetAcceptLanguage("de, en;q=0.5");
    EXPECT_TRUE(client.AddJob(new cUrlJob(base + "/a", &log)));
    EXPECT_TRUE(client.AddJob(new cUrlJob(base + "/missing", &log)));
    // A job without a request is dropped without a callback.
    EXPECT_TRUE(client.AddJob(new cUrlJob("", &log)));
    // Nothing completes before the main thread's tick.
    EXPECT_TRUE(log.empty());
    // Waits for two entries, not three, because the job with the empty address never logs.
    ASSERT_TRUE(TickUntil(client, log, 2));
    // The two transfers may end in either order.
    std::sort(log.begin(), log.end());
    // The 404 arrives as result code 9 with its response still present and no body text.
    EXPECT_EQ(log, (std::vector<std::string>{base + "/a 0 200 hello", base + "/missing 9 404 "}));
    EXPECT_EQ(client.RunningCount(), 0u);
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests[0].mHead.find("Accept-Language: de, en;q=0.5\r\n"), std::string::npos) << requests[0].mHead;
    // The client stops while its message server is still installed and running.
    client.Shutdown();
    Zo::Messaging::SetMessageServer(old);
    messages.Shutdown();
}

TEST(SeedvaultClient, SignInCancelsTheWaitingJobsFirst)
{
    std::vector<std::string> log;
    cSeedvaultClient client; // not started: jobs wait
    for (const char* url : {"http://127.0.0.1:1/1", "http://127.0.0.1:1/2", "http://127.0.0.1:1/3"}) {
        EXPECT_TRUE(client.AddJob(new cUrlJob(url, &log)));
    }
    EXPECT_EQ(client.WaitingCount(), 3u);
    EXPECT_TRUE(client.AddExclusiveJob(new cUrlJob("http://127.0.0.1:1/signin", &log)));
    // Checked without a tick: the waiting jobs are cancelled inside AddExclusiveJob, in the order
    // they were added, with result 8 and no response.
    EXPECT_EQ(log, (std::vector<std::string>{"http://127.0.0.1:1/1 8 -1 ", "http://127.0.0.1:1/2 8 -1 ",
                                             "http://127.0.0.1:1/3 8 -1 "}));
    // What is left is the sign-in job itself.
    EXPECT_EQ(client.WaitingCount(), 1u);
}

TEST(SeedvaultClient, DisabledClientRefusesJobs)
{
    std::vector<std::string> log;
    cSeedvaultClient client;
    client.SetMode(kSeedvaultModeOffline);
    auto* job = new cUrlJob("http://127.0.0.1:1/x", &log);
    // This reference keeps the job alive through the refusal. The later Release returning 0 shows
    // that the client kept none.
    job->AddRef();
    EXPECT_FALSE(client.AddJob(job));
    EXPECT_FALSE(client.AddJob(nullptr));
    EXPECT_EQ(job->Release(), 0);
    client.SetMode(kSeedvaultModeConnected);
    EXPECT_TRUE(client.IsEnabled());
}

struct cConnectedCounter final : Zo::Messaging::IHandler
{
    int mCount = 0;
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override
    {
        ++mCount;
        return true;
    }
};

TEST(SeedvaultClient, BecomingConnectedIsAnnouncedOnce)
{
    Zo::Messaging::MessageServer server;
    ASSERT_TRUE(server.Init());
    Zo::Messaging::MessageServer* old = Zo::Messaging::SetMessageServer(&server);
    cConnectedCounter counter;
    server.AddHandler(&counter, 0x03743E04u);
    cSeedvaultClient client;
    std::vector<int> counts;
    for (uint32_t mode : {kSeedvaultModeConnected, kSeedvaultModeConnectedOther, kSeedvaultModeOffline,
                          kSeedvaultModeConnectedOther, kSeedvaultModeConnected}) {
        client.SetMode(mode);
        EXPECT_EQ(client.GetMode(), mode);
        counts.push_back(counter.mCount);
    }
    // Counted straight after each SetMode. Going from one connected mode to the other adds
    // nothing, going offline adds nothing, and coming back from offline announces again: 1, 1, 1,
    // 2, 2.
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 2, 2}));
    Zo::Messaging::SetMessageServer(old);
    server.Shutdown();
}

} // namespace
