/*
 * Checks when callbacks run, how they stop and how they hold their owner, on both the frame
 * processor and the threaded one. The fixture starts and shuts down the global CallbackSystem
 * around a manual clock; Frame moves that clock and runs one pass, and Record notes the calls in
 * mCalls. The threaded test does without the fixture, because it needs real time and a real
 * thread. User data is passed as a bare pointer, so it has to outlive the callback's registration.
 */
#include "app/shell/CallbackSystem.h"

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Counts references without deleting itself at 0, so it can live on the stack and its count can
// still be read after the last release.
class CountedOwner : public Zo::COM::IRefCount
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    int32_t mCount = 0;
};

// One recorded call. The unit of sinceLast follows the callback's time base: milliseconds, or
// passes for a pass-based callback.
struct Call
{
    int id;
    int32_t now;
    int32_t sinceLast;
};

class CallbackSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { CallbackSystem::Init(); }
    void TearDown() override { CallbackSystem::Shutdown(); }

    // The user data must be a pair of fixture and id. The cast is unchecked, so passing anything
    // else here is undefined behaviour.
    static void Record(void* userData, int32_t now, int32_t sinceLast)
    {
        auto* self = static_cast<std::pair<CallbackSystemTest*, int>*>(userData);
        self->first->mCalls.push_back(Call{self->second, now, sinceLast});
    }

    // Time moves before the pass, so a callback that falls due within these milliseconds runs in
    // this very frame. Frame(0) runs a pass with the clock standing still.
    void Frame(uint32_t ms)
    {
        mClock.AdvanceMilliseconds(ms);
        CallbackSystem::GetFrameProcessor()->Process();
    }

    // The clock scope is a member, so the manual clock is already installed when SetUp calls Init
    // and still there when TearDown calls Shutdown.
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    std::vector<Call> mCalls;
};

TEST_F(CallbackSystemTest, AFrameCallbackDue500msAfterStartRunsAtTheFirstFrameEndAtOrAfterIt)
{
    std::pair<CallbackSystemTest*, int> tag{this, 1};
    Callback callback(&Record, &tag, 500, 0, kCallbackProcessorFrame, kCallbackBaseMilliseconds, nullptr);
    callback.Start(false);
    Frame(300);
    Frame(180);
    EXPECT_TRUE(mCalls.empty());
    Frame(33); // 513 ms
    ASSERT_EQ(mCalls.size(), 1u);
    EXPECT_EQ(mCalls[0].sinceLast, 513);
    // The next call counts from the actual one at 513, not from the due time of 500: at 1003 it is
    // still waiting, and at 1013 it runs. A fixed grid of 500 ms would have run it at 1003.
    Frame(490);
    EXPECT_EQ(mCalls.size(), 1u);
    Frame(10);
    ASSERT_EQ(mCalls.size(), 2u);
    EXPECT_EQ(mCalls[1].sinceLast, 500);
}

TEST_F(CallbackSystemTest, OneShotWithTheDefaultFunctionStopsItselfAndReleasesItsOwner)
{
    CountedOwner owner;
    Callback callback;
    // Without jitter the due time is fixed, so one frame of 1000 ms is sure to reach it.
    callback.SetJitter(0);
    callback.SetCallback(nullptr, nullptr, &owner);
    EXPECT_EQ(owner.mCount, 1);
    callback.Start(true);
    EXPECT_TRUE(callback.IsRegistered());
    Frame(1000);
    EXPECT_FALSE(callback.IsRegistered());
    // The reference taken by SetCallback is given back when the one-shot ends, with no Stop call
    // from the test.
    EXPECT_EQ(owner.mCount, 0);
    EXPECT_EQ(CallbackSystem::GetFrameProcessor()->GetEntryCount(), 0u);
}

TEST_F(CallbackSystemTest, StartingARegisteredCallbackAddsNothing)
{
    std::pair<CallbackSystemTest*, int> tag{this, 1};
    Callback callback(&Record, &tag, 10, 0, kCallbackProcessorFrame, kCallbackBaseMilliseconds, nullptr);
    callback.Start(false);
    callback.Start(false);
    EXPECT_EQ(CallbackSystem::GetFrameProcessor()->GetEntryCount(), 1u);
}

TEST_F(CallbackSystemTest, PassBasedCallbacksCountPasses)
{
    std::pair<CallbackSystemTest*, int> tag{this, 1};
    Callback callback(&Record, &tag, 3, 0, kCallbackProcessorFrame, kCallbackBasePasses, nullptr);
    callback.Start(false);
    // The clock stands still here, so the six passes alone bring the two calls, one at every third
    // pass.
    for (int i = 0; i < 6; ++i)
        Frame(0);
    ASSERT_EQ(mCalls.size(), 2u);
    EXPECT_EQ(mCalls[0].sinceLast, 3);
    EXPECT_EQ(mCalls[1].sinceLast, 3);
}

TEST_F(CallbackSystemTest, JitterKeepsEveryTimeWithinItsRange)
{
    std::pair<CallbackSystemTest*, int> tag{this, 1};
    Callback callback(&Record, &tag, 100, 20, kCallbackProcessorFrame, kCallbackBaseMilliseconds, nullptr);
    callback.Start(false);
    // Frames of 1 ms add no lateness of their own to the intervals. An interval is at most 119 ms,
    // so three calls need no more than 357 of the 400 ms.
    for (int i = 0; i < 400; ++i)
        Frame(1);
    ASSERT_GE(mCalls.size(), 3u);
    for (const Call& call : mCalls) {
        EXPECT_GE(call.sinceLast, 80);
        EXPECT_LT(call.sinceLast, 120);
    }
}

// A function that stops another callback and itself during a pass: with a plain lock held
// around the functions this used to deadlock. The stopped callbacks are not called again and
// the others keep their order.
struct Stopper
{
    CallbackSystemTest* test = nullptr;
    Callback* self = nullptr;
    Callback* other = nullptr;
    std::vector<int>* order = nullptr;
};

// Stops the other callback first and then itself, both while the processor is still walking its
// entries.
void StopBoth(void* userData, int32_t, int32_t)
{
    auto* stopper = static_cast<Stopper*>(userData);
    stopper->order->push_back(1);
    stopper->other->Stop();
    stopper->self->Stop();
}

void Mark(void* userData, int32_t, int32_t)
{
    auto* pair = static_cast<std::pair<std::vector<int>*, int>*>(userData);
    pair->first->push_back(pair->second);
}

// Callbacks run in the order they were started. The first one stops the second before its turn, so
// the pass records 1 and 3, and both stopped entries are gone once the pass ends. The next pass
// adds one more 3.
TEST_F(CallbackSystemTest, StoppingCallbacksFromInsideAPassTakesEffectAtItsEnd)
{
    std::vector<int> order;
    Stopper stopper;
    Callback first(&StopBoth, &stopper, 10, 0, kCallbackProcessorFrame, kCallbackBaseMilliseconds, nullptr);
    std::pair<std::vector<int>*, int> secondTag{&order, 2};
    std::pair<std::vector<int>*, int> thirdTag{&order, 3};
    Callback second(&Mark, &secondTag, 10, 0, kCallbackProcessorFrame, kCallbackBaseMilliseconds, nullptr);
    Callback third(&Mark, &thirdTag, 10, 0, kCallbackProcessorFrame, kCallbackBaseMilliseconds, nullptr);
    // The pointers are filled in before the first Start, since StopBoth follows them without a
    // null check.
    stopper.self = &first;
    stopper.other = &second;
    stopper.order = &order;
    first.Start(false);
    second.Start(false);
    third.Start(false);
    Frame(10);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(CallbackSystem::GetFrameProcessor()->GetEntryCount(), 1u);
    Frame(10);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 3}));
}

TEST_F(CallbackSystemTest, MovingARegisteredCallbackReleasesItsOwnerAndKeepsItRegistered)
{
    CountedOwner owner;
    std::pair<CallbackSystemTest*, int> tag{this, 1};
    Callback callback(&Record, &tag, 1000, 0, kCallbackProcessorFrame, kCallbackBaseMilliseconds, &owner);
    callback.Start(false);
    // Moving drops the owner's reference at once, but the old entry is just cleared and keeps its
    // place in the frame processor until that processor's next pass.
    callback.SetProcessor(kCallbackProcessorThreaded);
    EXPECT_TRUE(callback.IsRegistered());
    EXPECT_EQ(owner.mCount, 0);
    Frame(0); // the cleared entry goes at the next pass
    EXPECT_EQ(CallbackSystem::GetFrameProcessor()->GetEntryCount(), 0u);
    EXPECT_EQ(CallbackSystem::GetThreadedProcessor()->GetEntryCount(), 1u);
    callback.Stop();
}

// Shared between the test and the processor's thread: lock guards sinceLast and thread, and called
// is signalled after each new entry.
struct ThreadedCalls
{
    std::mutex lock;
    std::condition_variable called;
    std::vector<int32_t> sinceLast;
    std::thread::id thread;
};

void RecordThreaded(void* userData, int32_t, int32_t sinceLast)
{
    auto* calls = static_cast<ThreadedCalls*>(userData);
    std::lock_guard<std::mutex> guard(calls->lock);
    calls->sinceLast.push_back(sinceLast);
    calls->thread = std::this_thread::get_id();
    calls->called.notify_all();
}

// The threaded processor runs on its own thread and on the system clock.
TEST(CallbackThreadedTest, APeriodicCallbackRunsOnItsThreadNoSoonerThanItsPeriod)
{
    CallbackSystem::Init();
    ThreadedCalls calls;
    Callback callback(&RecordThreaded, &calls, 25, 0, kCallbackProcessorThreaded, kCallbackBaseMilliseconds, nullptr);
    callback.Start(false);
    {
        // Waits for the third call (the limit only keeps a fault from hanging the run).
        std::unique_lock<std::mutex> guard(calls.lock);
        // The wait gives up the lock while it sleeps, which lets RecordThreaded add its entry. The
        // predicate also covers calls that came before the wait began.
        calls.called.wait_for(guard, std::chrono::seconds(60), [&] { return calls.sinceLast.size() >= 3; });
    }
    // The block above has ended, so calls.lock is free here. RecordThreaded needs that lock to
    // finish a call that is under way.
    callback.Stop();
    std::lock_guard<std::mutex> guard(calls.lock);
    ASSERT_GE(calls.sinceLast.size(), 3u);
    for (int32_t since : calls.sinceLast)
        EXPECT_GE(since, 25);
    EXPECT_NE(calls.thread, std::this_thread::get_id());
    CallbackSystem::Shutdown();
}

TEST_F(CallbackSystemTest, ShutdownStopsWhatIsStillRegistered)
{
    CountedOwner owner;
    auto* callback = new Callback(nullptr, nullptr, 1000, 0, kCallbackProcessorFrame, kCallbackBaseMilliseconds, &owner);
    callback->Start(false);
    // Shutdown unregisters the callback and releases its owner but does not delete it, so the test
    // still may ask it and must delete it. TearDown then calls Shutdown a second time.
    CallbackSystem::Shutdown();
    EXPECT_FALSE(callback->IsRegistered());
    EXPECT_EQ(owner.mCount, 0);
    delete callback;
}

} // namespace
