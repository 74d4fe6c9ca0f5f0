// The client's queue against the loopback document server: enabling, the exclusive job, the
// limits, cancelling by type, the 401 credentials, progress, the idle message, the per-type
// results and the script status, the upload ids, the id check and the shutdown message.

#include "support/SeedvaultTestSupport.h"

#include "AxlNetwork/AxlInternet/HTTPClient.h"
#include "AxlNetwork/Axlssl/source/AppSSLServices.h"
#include "AxlNetwork/tests/support/AxlDocTestServer.h"
#include "AxlNetwork/tests/support/AxlTlsTestPki.h"
#include "app/kernel/CommandParameterSet.h"
#include "app/kernel/MessageCommandDispatcher.h"
#include "app/kernel/assets/WebAddressRegistry.h"

#include <gtest/gtest.h>

using namespace SeedvaultTest;

namespace {

class SeedvaultQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last id is a job type, so the catcher also sees the message sent when a script job
        // of that type completes.
        mServer.Catch(mCatcher, {SeedvaultMsg::kIdle, SeedvaultMsg::kDownloadProgress, 0x0ABC0001u});
        ASSERT_NE(mDocs.Start(), 0);
        ASSERT_TRUE(mClient.Init());
    }
    // Stops the client while the document server, the log and the message server it reports to
    // still exist.
    void TearDown() override { mClient.Shutdown(); }

    cScriptJob* Job(const std::string& name, const std::string& path)
    {
        // An empty path gives an empty address, which makes the job's build fail. The job also
        // gets the client, so that it can note the running and waiting counts when it completes.
        return new cScriptJob(name, path.empty() ? "" : mDocs.Base() + path, &mLog, &mClient);
    }
    void Route(const std::string& path, const std::string& response)
    {
        AxlTest::tDocRoute route;
        route.mResponse = response;
        mDocs.Route(path, route);
    }

    cServerScope mServer;
    cCatcher mCatcher;
    AxlTest::cDocTestServer mDocs;
    std::vector<tCompletion> mLog;
    cSeedvaultClient mClient;
};

TEST_F(SeedvaultQueueTest, DisabledClientKeepsNothingButTheExclusiveJobRuns)
{
    cSeedvaultClient idle; // not started: jobs wait
    idle.SetMode(kSeedvaultModeOffline);
    cScriptJob* refused = Job("refused", "/x");
    // Held by the test so that the count of 1 below can show that the refused job was not kept.
    refused->AddRef();
    EXPECT_FALSE(idle.AddJob(refused));
    EXPECT_EQ(idle.WaitingCount(), 0u);
    EXPECT_EQ(refused->RefCount(), 1);
    refused->Release();

    idle.SetMode(kSeedvaultModeConnected);
    cScriptJob* kept = Job("kept", "/x");
    kept->mCancellable = false;
    // The job that may not be cancelled stands between the other two, so the cancelling must step
    // over it and still reach b.
    for (cScriptJob* job : {Job("a", "/x"), kept, Job("b", "/x")}) {
        ASSERT_TRUE(idle.AddJob(job));
    }
    // Going offline leaves the queue as it is. The three jobs are cancelled, or kept, only by the
    // exclusive job, which is accepted although AddJob would refuse in this mode.
    idle.SetMode(kSeedvaultModeOffline);
    EXPECT_TRUE(idle.AddExclusiveJob(Job("sign-in", "/x")));
    ASSERT_EQ(mLog.size(), 2u);
    for (const tCompletion& done : mLog) {
        EXPECT_EQ(done.mStatus, kSeedvaultResultCancelled) << done.mName;
        // The jobs never started, so their completion comes without a worker.
        EXPECT_FALSE(done.mHadWorker) << done.mName;
    }
    EXPECT_EQ(mLog[0].mName, "a");
    EXPECT_EQ(mLog[1].mName, "b");
    EXPECT_EQ(idle.WaitingCount(), 2u); // the one that may not be cancelled, and the sign-in
}

TEST_F(SeedvaultQueueTest, InFlightLimitStartsOneMorePerCompletion)
{
    Route("/r", Respond(200, "ok"));
    // The first limit is left open; the second allows two requests in flight.
    mClient.SetLimits(cSeedvaultClient::kNoLimit, 2);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(mClient.AddJob(Job(std::to_string(i), "/r")));
    }
    EXPECT_EQ(mClient.RunningCount(), 2u);
    EXPECT_EQ(mClient.WaitingCount(), 3u);
    ASSERT_TRUE(TickUntil(mClient, [&] { return mLog.size() == 5; }));
    // Running and waiting as seen inside each completion, where the finished job is still counted.
    // The first sees 2 and 3. It then leaves and one waiting job starts, so the next sees 2 and 2.
    // Once the queue is empty nothing refills the place, and the last job sees itself alone: 1 and
    // 0.
    const std::vector<std::pair<size_t, size_t>> expected = {{2, 3}, {2, 2}, {2, 1}, {2, 0}, {1, 0}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(std::make_pair(mLog[i].mRunning, mLog[i].mWaiting), expected[i]) << i;
        EXPECT_EQ(mLog[i].mStatus, 0);
        EXPECT_EQ(mLog[i].mHttpStatus, 200);
    }
    EXPECT_EQ(mDocs.Requests().size(), 5u);
    // Each completion sent the job's type with its success, as a value and through the pointer.
    ASSERT_EQ(mCatcher.Count(0x0ABC0001u), 5u);
    EXPECT_EQ(mCatcher.Last(0x0ABC0001u)->mSlots[kSeedvaultJobDoneSlotSuccess], 1u);
}

TEST_F(SeedvaultQueueTest, CompletionOfACancelledRequestIsIgnored)
{
    Route("/stall", Stalled());
    cCatcher results;
    results.mBasic = false;
    mServer.Catch(results, {SeedvaultMsg::kJobResult});
    // One at a time, so the second job is certain to be waiting when both are cancelled.
    mClient.SetLimits(cSeedvaultClient::kNoLimit, 1);
    cScriptJob* running = Job("running", "/stall");
    running->mType = 0x0ABC0002;
    cScriptJob* waiting = Job("waiting", "/stall");
    waiting->mType = 0x0ABC0002;
    ASSERT_TRUE(mClient.AddJob(running));
    ASSERT_TRUE(mClient.AddJob(waiting));
    // Cancelling only after the server has the request makes sure that a transfer really is in
    // flight.
    ASSERT_TRUE(TickUntil(mClient, [&] { return mDocs.Requests().size() == 1; }));
    mClient.CancelJobsOfType(0x0ABC0002);
    // The running job leaves the count at once and gets no completion. The waiting one is
    // completed as cancelled, which is the single log entry.
    EXPECT_EQ(mClient.RunningCount(), 0u);
    ASSERT_EQ(mLog.size(), 1u);
    EXPECT_EQ(mLog[0].mName, "waiting");
    EXPECT_EQ(mLog[0].mStatus, kSeedvaultResultCancelled);
    // The transfer's own end (cancelled) still arrives, finds no entry and completes nothing.
    ASSERT_TRUE(TickUntil(mClient, [&] { return results.Count(SeedvaultMsg::kJobResult) == 1; }));
    EXPECT_EQ(mLog.size(), 1u);
}

TEST_F(SeedvaultQueueTest, ProgressMessagesOnlyWhileAskedFor)
{
    AxlTest::tDocRoute big;
    // Large enough to arrive in several reads, so progress has something to report.
    big.mBodySize = 300000;
    mDocs.Route("/big", big);
    ASSERT_TRUE(mClient.AddJob(Job("quiet", "/big")));
    ASSERT_TRUE(TickUntil(mClient, [&] { return mLog.size() == 1; }));
    EXPECT_EQ(mCatcher.Count(SeedvaultMsg::kDownloadProgress), 0u);

    // Progress is sent only while patching is set; the same download before it was silent.
    mClient.SetPatching(true);
    ASSERT_TRUE(mClient.AddJob(Job("patch", "/big")));
    ASSERT_TRUE(TickUntil(mClient, [&] { return mLog.size() == 2; }));
    mClient.SetPatching(false);
    mClient.Update();
    const size_t reports = mCatcher.Count(SeedvaultMsg::kDownloadProgress);
    // 300,000 bytes need at least ten reads of 32,000, so two is a loose lower limit that does not
    // depend on how the reads are grouped.
    EXPECT_GE(reports, 2u); // a 300,000-byte body in 32,000-byte reads reports more than once
    const cCatcher::Seen* last = mCatcher.Last(SeedvaultMsg::kDownloadProgress);
    ASSERT_NE(last, nullptr);
    // The last report stands at 100 percent, with both byte counts equal to the body's size.
    EXPECT_EQ(last->mSlots[0], 100u);
    EXPECT_EQ(last->mSlots[1], 300000u);
    EXPECT_EQ(last->mSlots[2], 300000u);
}

TEST_F(SeedvaultQueueTest, IdleOncePerBusyPeriod)
{
    Route("/r", Respond(200, "ok"));
    ASSERT_TRUE(mClient.AddJob(Job("1", "/r")));
    ASSERT_TRUE(mClient.AddJob(Job("2", "/r")));
    // With two jobs added and none finished, the client is busy and must not announce itself idle.
    EXPECT_EQ(mCatcher.Count(SeedvaultMsg::kIdle), 0u);
    ASSERT_TRUE(TickUntil(mClient, [&] { return mLog.size() == 2; }));
    EXPECT_EQ(mCatcher.Count(SeedvaultMsg::kIdle), 1u);
    mClient.HandleMessage(SeedvaultMsg::kFetchFeeds, nullptr); // any message runs the pump
    mClient.Pump();
    // Pumping an empty queue again must not repeat the message. It takes a new job, such as the
    // third one below, to make the next idle message due.
    EXPECT_EQ(mCatcher.Count(SeedvaultMsg::kIdle), 1u);
    ASSERT_TRUE(mClient.AddJob(Job("3", "/r")));
    ASSERT_TRUE(TickUntil(mClient, [&] { return mLog.size() == 3; }));
    EXPECT_EQ(mCatcher.Count(SeedvaultMsg::kIdle), 2u);
}

// Runs one script command through its message and gives the reply code.
int32_t RunScript(cSeedvaultClient& client, uint32_t id, const ZoVariant& argument)
{
    auto* input = new cCommandParameterSet();
    input->AddRef();
    auto* output = new cCommandParameterSet();
    output->AddRef();
    // The argument goes in as parameter 0, and the reply comes back in the output set under
    // kCommandResultParameter.
    input->Set(0, argument);
    // The message lives on the stack, so the command must be finished with it when HandleMessage
    // returns.
    cCommandMessage message(id, input, output);
    client.HandleMessage(id, &message);
    // Stays -1 when the command leaves no result, or one that is not a 32-bit integer.
    int32_t reply = -1;
    if (ZoVariant* value = output->Find(kCommandResultParameter)) {
        if (int32_t* number = value->GetInt32Ptr()) {
            reply = *number;
        }
    }
    input->Release();
    output->Release();
    return reply;
}

TEST_F(SeedvaultQueueTest, StatusByTypeInEveryBase)
{
    Route("/ok", Respond(200, "ok"));
    Route("/missing", Respond(404, "no"));
    cScriptJob* upload = Job("upload", "/ok");
    // The types are set before the jobs are added; the results looked up below are stored by type.
    upload->mType = kAssetUploadJobType;
    cScriptJob* other = Job("other", "/missing");
    other->mType = 0x0ABC0003;
    ASSERT_TRUE(mClient.AddJob(upload));
    ASSERT_TRUE(mClient.AddJob(other));
    ASSERT_TRUE(TickUntil(mClient, [&] { return mLog.size() == 2; }));
    // 0x0165FEA3 = 23461539 = 0131377243 (Python: int("0x0165FEA3", 16), oct()).
    for (const char* text : {"0x0165FEA3", "23461539", "0131377243", "0X165fea3"}) {
        const std::string value = text;
        EXPECT_EQ(RunScript(mClient, SeedvaultMsg::kScriptStatus, ZoVariant().SetString8(&value)), 0) << text;
    }
    const std::string failed = "0x0ABC0003";
    const std::string never = "12345";
    EXPECT_EQ(RunScript(mClient, SeedvaultMsg::kScriptStatus, ZoVariant().SetString8(&failed)), 2);
    // A type that never ran gives the same 2 as one that failed, so a script cannot tell them
    // apart.
    EXPECT_EQ(RunScript(mClient, SeedvaultMsg::kScriptStatus, ZoVariant().SetString8(&never)), 2);

    EXPECT_EQ(RunScript(mClient, SeedvaultMsg::kScriptTestMode, ZoVariant(int32_t(1))), 0);
    EXPECT_TRUE(mClient.IsTestMode());
    EXPECT_EQ(RunScript(mClient, SeedvaultMsg::kScriptEnable, ZoVariant(int32_t(0))), 0);
    EXPECT_FALSE(mClient.IsEnabled());
    // Disabling through the script also ends the test mode set just before.
    EXPECT_FALSE(mClient.IsTestMode());
    EXPECT_EQ(RunScript(mClient, SeedvaultMsg::kScriptEnable, ZoVariant(int32_t(1))), 0);
    EXPECT_TRUE(mClient.IsEnabled());
}

cAssetKeyMessage* KeyMessage(uint32_t instance)
{
    auto* message = new cAssetKeyMessage();
    message->AddRef();
    // Only the instance varies, so two messages with the same number carry equal keys.
    message->mKey = Zo::ResourceKey{instance, 0x2B978C46, 0x40620100};
    return message;
}

TEST_F(SeedvaultQueueTest, UploadRequestsWaitForAnIdAndAreKeptOnce)
{
    cRecordingMaker maker;
    maker.mLog = &mLog;
    // The maker notes what it is asked to make, which lets the test see the upload's key, flag and
    // reserved id.
    mClient.SetJobMaker(&maker);
    ASSERT_EQ(mClient.GetReservedAssetId(), kNoAssetId);
    cAssetKeyMessage* first = KeyMessage(7);
    cAssetKeyMessage* again = KeyMessage(7);
    mClient.HandleMessage(SeedvaultMsg::kUploadRequest, first);
    // The same key under the other message id. It finds the first request still waiting and adds
    // no second one.
    mClient.HandleMessage(SeedvaultMsg::kUploadRequestFlag, again);
    EXPECT_EQ(mClient.GetPendingUploadCount(), 1u);
    EXPECT_TRUE(maker.mUploads.empty());

    // An upload whose build fails hands its asset id on as the reserved id, which starts the
    // waiting request (its own job, made without a server id, fails to build in turn).
    cScriptJob* failing = Job("failing", "");
    failing->mType = kAssetUploadJobType;
    failing->mAssetId = 500;
    ASSERT_TRUE(mClient.AddJob(failing));
    // Checked without a tick: the failed build, the freed id and the start of the waiting request
    // all happen inside AddJob.
    ASSERT_EQ(maker.mUploads.size(), 1u);
    EXPECT_EQ(maker.mUploads[0].mKey.mInstance, 7u);
    // The flag is that of the first message; the repeated request did not change the one already
    // kept.
    EXPECT_FALSE(maker.mUploads[0].mFlag);
    EXPECT_EQ(maker.mUploads[0].mReservedId, 500u);
    EXPECT_EQ(mClient.GetPendingUploadCount(), 0u);
    EXPECT_EQ(mClient.GetReservedAssetId(), kNoAssetId);

    // In test mode requests are ignored.
    mClient.SetMode(kSeedvaultModeConnectedOther);
    // An id is put in reserve, so the lack of one cannot be the reason that nothing starts.
    mClient.SetReservedAssetId(600);
    cAssetKeyMessage* test = KeyMessage(8);
    mClient.HandleMessage(SeedvaultMsg::kUploadRequest, test);
    EXPECT_EQ(maker.mUploads.size(), 1u);
    for (cAssetKeyMessage* message : {first, again, test}) {
        message->Release();
    }
    // The maker is a local while the client belongs to the fixture and outlives it, so the pointer
    // must be taken back here.
    mClient.SetJobMaker(nullptr);
}

TEST_F(SeedvaultQueueTest, OnlyACompletedFailedIdCheckDisablesTheClient)
{
    Route("/stall", Stalled());
    Route("/missing", Respond(404, "no"));
    cScriptJob* check = Job("check", "/stall");
    check->mType = kAssetIdCheckJobType;
    check->mAssetId = 42;
    ASSERT_TRUE(mClient.AddJob(check));
    // The check must be in flight, or the shutdown would cancel it from the queue and the case
    // would not be tested.
    ASSERT_TRUE(TickUntil(mClient, [&] { return mDocs.Requests().size() == 1; }));
    // The shutdown cancels the check in flight: the client stays enabled.
    mClient.HandleMessage(SeedvaultMsg::kAppShutdown, nullptr);
    ASSERT_TRUE(TickUntil(mClient, [&] { return mLog.size() == 1; }));
    EXPECT_EQ(mLog[0].mStatus, kSeedvaultResultCancelled);
    EXPECT_TRUE(mClient.IsEnabled());
    // The cancelled check gives its asset id back as the reserved one instead of losing it.
    EXPECT_EQ(mClient.GetReservedAssetId(), 42u);

    // A fresh client, because the fixture's is already shutting down. Both write to the same log,
    // so the second check is entry 1.
    cSeedvaultClient second;
    ASSERT_TRUE(second.Init());
    cScriptJob* failed = new cScriptJob("failed", mDocs.Base() + "/missing", &mLog, &second);
    failed->mType = kAssetIdCheckJobType;
    ASSERT_TRUE(second.AddJob(failed));
    ASSERT_TRUE(TickUntil(second, [&] { return mLog.size() == 2; }));
    EXPECT_EQ(mLog[1].mStatus, kHTTPResultHTTPError);
    // Here the server did answer, with a 404, and that completed failure turns the client off.
    EXPECT_FALSE(second.IsEnabled());
    second.Shutdown();
}

TEST_F(SeedvaultQueueTest, ShutdownMessageCancelsWhatWaits)
{
    Route("/stall", Stalled());
    // Three of the four jobs start and the fourth, named 3, waits.
    mClient.SetLimits(cSeedvaultClient::kNoLimit, 3);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(mClient.AddJob(Job(std::to_string(i), "/stall")));
    }
    ASSERT_TRUE(TickUntil(mClient, [&] { return mDocs.Requests().size() == 1; }));
    ASSERT_EQ(mClient.WaitingCount(), 1u);
    const auto start = std::chrono::steady_clock::now();
    mClient.HandleMessage(SeedvaultMsg::kAppShutdown, nullptr);
    // The requests are stalled, so a handler that waited for them to end would take far longer.
    // Ten seconds is a wide margin, not a measured time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(mClient.IsShuttingDown());
    ASSERT_EQ(mLog.size(), 1u); // the one in the queue at once
    EXPECT_EQ(mLog[0].mName, "3");
    // The three in flight end over later ticks, likewise as cancelled.
    ASSERT_TRUE(TickUntil(mClient, [&] { return mLog.size() == 4; }));
    for (const tCompletion& done : mLog) {
        EXPECT_EQ(done.mStatus, kSeedvaultResultCancelled) << done.mName;
    }
    // After the shutdown every handled message first cancels what is queued.
    cScriptJob* late = Job("late", "/stall");
    // Keeps the job readable after the client has let go of it, for the check of mBuilds.
    late->AddRef();
    // Put straight into the queue instead of through AddJob, so that there is something to cancel
    // during the shutdown.
    mClient.PushJobBack(late);
    mClient.HandleMessage(SeedvaultMsg::kFetchFeeds, nullptr);
    ASSERT_EQ(mLog.size(), 5u);
    EXPECT_EQ(mLog[4].mName, "late");
    // It was cancelled before a request was built for it.
    EXPECT_EQ(late->mBuilds, 0);
    late->Release();
}

// The account headers after a 401: only for https addresses of the registered hosts, and never
// for the exclusive job.
TEST(SeedvaultCredentials, OnlyRegisteredHttpsHostsGetThem)
{
    const AxlTest::tTlsPki& pki = AxlTest::TlsPki();
    ASSERT_TRUE(pki.mReady) << pki.mError;
    bool loaded = false;
    InitAppSSLManager(nullptr, pki.Pem("ca").c_str(), &loaded);
    ASSERT_TRUE(loaded);
    cServerScope scope;
    AxlTest::cDocTestServer tls;
    const uint16_t tlsPort = tls.Start(pki.Pem("good"), pki.Key());
    ASSERT_NE(tlsPort, 0);
    AxlTest::cDocTestServer plain;
    const uint16_t plainPort = plain.Start();
    ASSERT_NE(plainPort, 0);
    AxlTest::tDocRoute denied;
    // Both servers answer 401 whatever is sent, so a request repeated with credentials is denied
    // again.
    denied.mResponse = Respond(401, "who?");
    tls.Route("/a", denied);
    plain.Route("/a", denied);
    ASSERT_TRUE(SetWebHost(0x7E570001, ("localhost:" + std::to_string(tlsPort)).c_str()));
    ASSERT_TRUE(SetWebHost(0x7E570002, ("127.0.0.1:" + std::to_string(plainPort)).c_str()));

    std::vector<tCompletion> log;
    cSeedvaultClient client;
    ASSERT_TRUE(client.Init());
    client.SetAccount("player@example.test", "s3cret");
    const std::string httpsUrl = "https://localhost:" + std::to_string(tlsPort) + "/a";
    // Each of the next three differs from the full case in one point: this one meets both
    // conditions, the second lacks https and the third lacks a registered host.
    ASSERT_TRUE(client.AddJob(new cScriptJob("registered https", httpsUrl, &log)));
    ASSERT_TRUE(client.AddJob(new cScriptJob("plain http", "http://127.0.0.1:" + std::to_string(plainPort) + "/a", &log)));
    ASSERT_TRUE(client.AddJob(new cScriptJob("other https host", "https://127.0.0.1:" + std::to_string(tlsPort) + "/a", &log)));
    // Uses the same address as the first job, so being exclusive is all that can keep the
    // credentials from it. The jobs before it are not cancelled, as they have already left the
    // queue.
    ASSERT_TRUE(client.AddExclusiveJob(new cScriptJob("exclusive", httpsUrl, &log)));
    ASSERT_TRUE(TickUntil(client, [&] { return log.size() == 4; }));
    for (const tCompletion& done : log) {
        EXPECT_EQ(done.mStatus, kHTTPResultUnauthorized) << done.mName;
        // Both sides are bools: the first job must have been given credentials and the other three
        // must not.
        EXPECT_EQ(done.mGotCredentials, done.mName == "registered https") << done.mName;
    }
    client.Shutdown();
    ClearWebAddresses();
    ShutdownAppSSLManager();
}

} // namespace
