/*
 * Runs the job scheduler and the RPC jobs built on it under a manual clock, so that due times are
 * exact. The first tests schedule plain functions and methods and read the order of execution from
 * gLog. The RPC tests send through a ComponentProxy into FakeConnection, which schedules each job
 * with its timeout as the delay; a reply, a timeout or a cancel then ends the job and reports to
 * Caller. The last test covers the component registry and its error names.
 */
#include "AxlNetwork/KeldSDK/KeldTick.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentProxy.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/JobScheduler.h"
#include "TestTdfs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Varda;
using namespace VardaTest;

namespace {

// Global because LogArgument is a free function with no object to write to; SetUp empties it for
// each test.
std::vector<std::string> gLog;

void LogArgument(uint32_t value) { gLog.push_back("f" + std::to_string(value)); }

struct Target
{
    void First() { gLog.push_back("first"); }
    void Second() { gLog.push_back("second"); }
    // Logs first and then schedules First without a delay; mScheduler must have been set before
    // this runs.
    void Nested() { gLog.push_back("nested"), mScheduler->scheduleMethod(this, &Target::First, nullptr, 0); }
    JobScheduler* mScheduler = nullptr;
};

class SchedulerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gLog.clear();
        // Job due times are counted from this tick, so a delay of 100 means 5100.
        mClock.SetTickCount(5000);
    }
    Zo::Time::cManualClock mClock;
    // Takes the clock by reference, so mClock has to stay declared above it.
    Zo::Time::cScopedClock mScope{mClock};
    JobScheduler mScheduler;
};

TEST_F(SchedulerTest, EqualDueTimesRunInOrderAndNotBeforeTheTickAfter)
{
    Target target;
    mScheduler.scheduleMethod(&target, &Target::First, nullptr, 100);
    mScheduler.scheduleMethod(&target, &Target::Second, nullptr, 100);
    // A delayed job is not run at its due tick of 5100 but from 5101 on.
    mScheduler.run(5100);
    EXPECT_TRUE(gLog.empty());
    mScheduler.run(5101);
    EXPECT_EQ(gLog, (std::vector<std::string>{"first", "second"}));
}

TEST_F(SchedulerTest, JobsScheduledByARunningJobWaitForTheNextRun)
{
    Target target;
    target.mScheduler = &mScheduler;
    mScheduler.scheduleMethod(&target, &Target::Nested, nullptr, 0);
    // A job without a delay does run at the current tick. The one it schedules has no delay
    // either, yet waits for the next run, so jobs that reschedule themselves cannot keep one run
    // going for ever.
    mScheduler.run(KeldTick());
    EXPECT_EQ(gLog, (std::vector<std::string>{"nested"}));
    mScheduler.run(KeldTick());
    EXPECT_EQ(gLog, (std::vector<std::string>{"nested", "first"}));
}

TEST_F(SchedulerTest, JobNumbersWrapFrom0x7FFFFFFTo1AndDelayedIdsCarryBit27)
{
    // Uses up the numbers so that the next one is the highest, 0x7FFFFFF; this takes over a
    // hundred million calls. The loop bound ends it even if the expected number is never returned.
    for (uint32_t i = 1; i < 0x7FFFFFFu; ++i)
        if (mScheduler.reserveId() == 0x7FFFFFEu)
            break;
    EXPECT_EQ(mScheduler.scheduleFunction(&LogArgument, 1, nullptr, 0), 0x7FFFFFFu);
    const JobId delayed = mScheduler.scheduleFunction(&LogArgument, 2, nullptr, 10);
    // The number after the highest is 1, not 0. The delayed bit lies just above the number range,
    // and getJob and removeJob below accept the number without it.
    EXPECT_EQ(delayed, 1u | kJobDelayedBit);
    EXPECT_NE(mScheduler.getJob(1), nullptr);
    EXPECT_TRUE(mScheduler.removeJob(1));
    EXPECT_FALSE(mScheduler.removeJob(1));
    mScheduler.run(KeldTick() + 100);
    EXPECT_EQ(gLog, (std::vector<std::string>{"f1"}));
}

// A connection that schedules each request with its timeout and answers on demand.
class FakeConnection final : public IRpcConnection
{
public:
    JobId sendRequest(uint32_t, uint16_t, uint16_t, const Tdf*, RpcJobBase* job, JobId id, uint32_t timeoutMs) override
    {
        // The message id has to be set on the job, because Reply finds it by connection and
        // message id. Ids start at 1, so a test's first request is answered with 1.
        job->setSent(this, ++mMessageId);
        return mScheduler.scheduleJob(job, nullptr, timeoutMs, id);
    }
    JobScheduler& getScheduler() override { return mScheduler; }
    // The reply path: false when no job waits for the message id.
    bool Reply(uint32_t messageId, uint32_t error, const std::vector<uint8_t>& payload)
    {
        RpcJobBase* job = mScheduler.findRpcJob(this, messageId);
        if (!job)
            return false;
        Heat2Decoder decoder(true);
        // Has to come before the job is run: a job that runs without having been completed reports
        // a timeout. The payload must stay alive until runJobNow returns.
        job->complete(error, decoder, payload.data(), payload.size());
        return mScheduler.runJobNow(job);
    }
    JobScheduler mScheduler;
    uint32_t mMessageId = 0;
};

struct Caller
{
    void OnInner(const TestInner* reply, uint32_t error, JobId)
    {
        ++mCalls;
        mError = error;
        // The reply is null when the call failed, so this is recorded before the value is read.
        mHadReply = reply != nullptr;
        if (reply)
            mValue = reply->mValue;
    }
    void OnVoid(uint32_t error, JobId)
    {
        ++mCalls;
        mError = error;
    }
    int mCalls = 0;
    uint32_t mError = 0;
    bool mHadReply = false;
    int32_t mValue = 0;
};

// Requests are scheduled on mConnection.mScheduler; the mScheduler inherited from SchedulerTest
// plays no part here.
class RpcJobTest : public SchedulerTest
{
protected:
    void SetUp() override
    {
        SchedulerTest::SetUp();
        mManager.bind(&mConnection, 0);
    }
    FakeConnection mConnection;
    ComponentManager mManager;
    ComponentProxy mProxy{mManager, 9};
    Caller mCaller;
};

TEST_F(RpcJobTest, SilenceEndsWithTimeoutOnceAndALateReplyIsDropped)
{
    mProxy.sendRequest<TestInner>(1, nullptr, RpcJob<TestInner>::Callback::make(&mCaller, &Caller::OnInner));
    const uint32_t start = KeldTick();
    // Only the tick given to run() moves, not the clock. The last step is exactly 10000, the due
    // tick, at which the job must still wait; one tick later it times out.
    for (uint32_t t = 0; t <= 10000; t += 500)
        mConnection.mScheduler.run(start + t);
    EXPECT_EQ(mCaller.mCalls, 0);
    mConnection.mScheduler.run(start + 10001);
    EXPECT_EQ(mCaller.mCalls, 1);
    EXPECT_EQ(mCaller.mError, 0x80040000u);
    // The job is gone after the timeout, so the late reply finds nothing and the caller is not
    // called again.
    EXPECT_FALSE(mConnection.Reply(1, 0, {}));
    EXPECT_EQ(mCaller.mCalls, 1);
}

TEST_F(RpcJobTest, ReplyIsDecodedAndAComponentErrorCarriesNoResponse)
{
    mProxy.sendRequest<TestInner>(1, nullptr, RpcJob<TestInner>::Callback::make(&mCaller, &Caller::OnInner));
    ASSERT_TRUE(mConnection.Reply(1, 0, {0x86, 0x00, 0x00, 0x00, 0x05}));
    EXPECT_EQ(mCaller.mError, 0u);
    EXPECT_TRUE(mCaller.mHadReply);
    EXPECT_EQ(mCaller.mValue, 5);

    mProxy.sendRequest<TestInner>(1, nullptr, RpcJob<TestInner>::Callback::make(&mCaller, &Caller::OnInner));
    // The second request carries message id 2. Error 3 from component 4 becomes 0x00030004, and
    // the caller gets a null reply with it.
    ASSERT_TRUE(mConnection.Reply(2, MakeReplyError(3, 4), {}));
    EXPECT_EQ(mCaller.mError, 0x00030004u);
    EXPECT_FALSE(mCaller.mHadReply);
    // With bit 0x4000 set the component is dropped from the code.
    EXPECT_EQ(MakeReplyError(0x4005, 4), 0x40050000u);
}

TEST_F(RpcJobTest, AReplyThatDoesNotDecodeEndsWithErrSystemAndNoReply)
{
    mProxy.sendRequest<TestInner>(1, nullptr, RpcJob<TestInner>::Callback::make(&mCaller, &Caller::OnInner));
    // The int32 is followed by a string whose length runs past the payload.
    ASSERT_TRUE(mConnection.Reply(1, 0, {0x86, 0x00, 0x00, 0x00, 0x05, 0x92, 0x00, 0x00, 0x01, 0x09, 'a'}));
    EXPECT_EQ(mCaller.mCalls, 1);
    EXPECT_EQ(mCaller.mError, 0x40010000u);
    EXPECT_FALSE(mCaller.mHadReply);
}

TEST_F(RpcJobTest, CallerResponseOutlivesTheJobWithItsStringsRelocated)
{
    TestInner response;
    mProxy.sendRequest<TestInner>(1, nullptr, RpcJob<TestInner>::Callback::make(&mCaller, &Caller::OnInner), &response);
    {
        std::vector<uint8_t> payload = {0x92, 0x00, 0x00, 0x01, 0x03, 'o', 'k', 0x00};
        ASSERT_TRUE(mConnection.Reply(1, 0, payload));
        // Overwrites the payload, so a string still pointing into it would no longer read "ok".
        payload.assign(payload.size(), 0xEE);
    }
    EXPECT_STREQ(response.mText.c_str(), "ok");
    EXPECT_TRUE(mCaller.mHadReply);
}

TEST_F(RpcJobTest, DisconnectCancelsEachPendingJobOnce)
{
    mProxy.sendRequest<void>(1, nullptr, RpcJob<void>::Callback::make(&mCaller, &Caller::OnVoid));
    mProxy.sendRequest<void>(2, nullptr, RpcJob<void>::Callback::make(&mCaller, &Caller::OnVoid));
    mConnection.mScheduler.cancelJobsOfConnection(&mConnection, SDK_ERR_SERVER_DISCONNECT);
    EXPECT_EQ(mCaller.mCalls, 2);
    EXPECT_EQ(mCaller.mError, 0x800E0000u);
    // Runs far past both timeouts to show that cancelled jobs are removed and do not report a
    // second time.
    mConnection.mScheduler.run(KeldTick() + 20000);
    EXPECT_EQ(mCaller.mCalls, 2);
    EXPECT_EQ(mConnection.mScheduler.countJobs(), 0u);
}

TEST_F(RpcJobTest, CancelByTheCallersObject)
{
    const JobId id = mProxy.sendRequest<void>(1, nullptr, RpcJob<void>::Callback::make(&mCaller, &Caller::OnVoid));
    int other = 0;
    // The address serves only as a key to find the job again, so an int is enough.
    EXPECT_TRUE(mConnection.mScheduler.associateJob(id, &other));
    mConnection.mScheduler.cancelByAssociation(&other, SDK_ERR_RPC_CANCELED);
    EXPECT_EQ(mCaller.mCalls, 1);
    EXPECT_EQ(mCaller.mError, 0x80050000u);
}

// Passes 5 to its base whatever id it is registered under, so the order checked below comes from
// the ids given to addComponent. sMade counts constructions.
struct NamedComponent final : Component
{
    explicit NamedComponent(ComponentManager& manager) : Component(manager, 5) { ++sMade; }
    const char* getComponentName() const override { return "RedirectorComponent"; }
    const char* getErrorName(uint32_t code) const override { return code == 0x00060005u ? "REDIRECTOR_CLIENT_UNKNOWN" : ""; }
    static int sMade;
};
int NamedComponent::sMade = 0;

TEST(ComponentManager, KeepsComponentsSortedOnceEachAndNamesErrors)
{
    ComponentManager manager;
    manager.addComponent(0x7802, &MakeComponent<NamedComponent>);
    manager.addComponent(9, &MakeComponent<NamedComponent>);
    manager.addComponent(5, &MakeComponent<NamedComponent>);
    ASSERT_EQ(manager.getComponentCount(), 3u);
    EXPECT_EQ(manager.getComponentIdAt(0), 5);
    EXPECT_EQ(manager.getComponentIdAt(1), 9);
    EXPECT_EQ(manager.getComponentIdAt(2), 0x7802);
    NamedComponent::sMade = 0;
    // Id 9 is taken, so the creating function must not even be called.
    manager.addComponent(9, &MakeComponent<NamedComponent>);
    EXPECT_EQ(NamedComponent::sMade, 0);
    // The low half of the code, 5, selects the component that is asked for the name. SDK errors
    // such as 0x80040000 are named without any component, as the empty manager below shows.
    EXPECT_STREQ(manager.getErrorName(0x00060005u), "REDIRECTOR_CLIENT_UNKNOWN");
    EXPECT_STREQ(manager.getErrorName(0x80040000u), "SDK_ERR_RPC_TIMEOUT");
    // No component has this id; the notification has to be dropped quietly.
    manager.routeNotification(0x816, 1, nullptr, 0);

    ComponentManager empty;
    EXPECT_STREQ(empty.getErrorName(0x00060005u), "");
    EXPECT_STREQ(empty.getErrorName(0x80040000u), "SDK_ERR_RPC_TIMEOUT");
    EXPECT_EQ(empty.getComponent(5), nullptr);
}

} // namespace
