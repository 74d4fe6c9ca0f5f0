#include "Core/AxlKernel/thread/Thread.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace Zo::Thread;
using namespace std::chrono_literals;

// A gate that worker threads wait at until the test opens it.
struct cGate
{
    std::atomic<bool> mOpen{false};
    void Wait() const
    {
        while (!mOpen)
            std::this_thread::sleep_for(1ms);
    }
};

uint32_t WaitAtGate(void* context)
{
    static_cast<cGate*>(context)->Wait();
    return 42;
}

TEST(ThreadTest, CreatedThreadWaitsUntilResumed)
{
    std::atomic<bool> ran{false};
    uint32_t id = 0;
    const ThreadHandle handle = CreateSuspendedThread(
        [](void* flag) -> uint32_t {
            static_cast<std::atomic<bool>*>(flag)->store(true);
            return 7;
        },
        &ran, 0, &id);
    ASSERT_NE(handle, 0u);
    EXPECT_NE(id, 0u);
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(ran);
    uint32_t code = 0;
    EXPECT_TRUE(GetThreadExitCode(handle, &code));
    EXPECT_EQ(code, kThreadStillActive);
    EXPECT_TRUE(ResumeSuspendedThread(handle));
    EXPECT_EQ(WaitForThread(handle, kThreadTimeInfinite), 0);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(GetThreadExitCode(handle, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(CloseThreadHandle(handle));
    EXPECT_FALSE(CloseThreadHandle(handle));
    EXPECT_EQ(WaitForThread(handle, 0), kWaitFailed);
}

thread_local int tHookRuns = 0;
std::atomic<int> gHookRuns{0};

TEST(ThreadTest, StartHookRunsOnEachNewThreadBeforeItsEntry)
{
    SetThreadStartHook([] {
        ++tHookRuns;
        ++gHookRuns;
    });
    gHookRuns = 0;
    uint32_t id = 0;
    std::atomic<int> seen{-1};
    const ThreadHandle handle = CreateSuspendedThread(
        [](void* out) -> uint32_t {
            static_cast<std::atomic<int>*>(out)->store(tHookRuns);
            return 0;
        },
        &seen, 0, &id);
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(ResumeSuspendedThread(handle));
    EXPECT_EQ(WaitForThread(handle, kThreadTimeInfinite), 0);
    CloseThreadHandle(handle);
    SetThreadStartHook(nullptr);
    EXPECT_EQ(seen, 1) << "the hook ran once, on the new thread, before the entry";
    EXPECT_EQ(tHookRuns, 0) << "not on the creating thread";
    // Cleared: the next thread runs without it.
    const ThreadHandle after = CreateSuspendedThread([](void*) -> uint32_t { return 0; }, nullptr, 0, &id);
    ASSERT_NE(after, 0u);
    ASSERT_TRUE(ResumeSuspendedThread(after));
    EXPECT_EQ(WaitForThread(after, kThreadTimeInfinite), 0);
    CloseThreadHandle(after);
    EXPECT_EQ(gHookRuns, 1);
}

struct cNameProbe
{
    char mSystemName[32] = {};
    int32_t mPriority = 0;
};

uint32_t ReadOwnName(void* context)
{
    cNameProbe* probe = static_cast<cNameProbe*>(context);
    pthread_getname_np(pthread_self(), probe->mSystemName, sizeof(probe->mSystemName));
    probe->mPriority = GetCurrentThreadPriority();
    return 0;
}

TEST(ThreadTest, NameIsKeptWholeAndTheSystemSeesFifteenBytes)
{
    cNameProbe probe;
    ThreadParameters parameters;
    parameters.mName = "QmWorkerWithAVeryLongName";
    parameters.mPriority = kThreadPriorityBelowNormal;
    Thread thread;
    ASSERT_NE(thread.Begin(&ReadOwnName, &probe, &parameters), 0u);
    EXPECT_STREQ(thread.GetName(), "QmWorkerWithAVeryLongName");
    EXPECT_EQ(thread.WaitForEnd(), kThreadStatusEnded);
    EXPECT_STREQ(probe.mSystemName, "QmWorkerWithAVe");
    EXPECT_EQ(probe.mPriority, kThreadPriorityBelowNormal);
}

TEST(ThreadTest, SystemNameIsCutOnACharacterBoundary)
{
    char out[kSystemThreadNameLength + 1];
    MakeSystemThreadName("Worker-\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", out); // é is two bytes
    EXPECT_STREQ(out, "Worker-\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    MakeSystemThreadName("Worker-\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9x", out);
    EXPECT_STREQ(out, "Worker-\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    MakeSystemThreadName("Worker--\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", out);
    EXPECT_STREQ(out, "Worker--\xC3\xA9\xC3\xA9\xC3\xA9");
    MakeSystemThreadName(nullptr, out);
    EXPECT_STREQ(out, "");
}

TEST(ThreadTest, ThreadWithoutParametersHasDefaults)
{
    cGate gate;
    Thread thread;
    ASSERT_NE(thread.Begin(&WaitAtGate, &gate), 0u);
    EXPECT_STREQ(thread.GetName(), "");
    EXPECT_EQ(thread.GetPriority(), kThreadPriorityNormal);
    EXPECT_GE(thread.GetProcessor(), 0);
    EXPECT_LT(thread.GetProcessor(), int32_t(GetProcessorCount()));
    EXPECT_EQ(thread.GetStatus(), kThreadStatusRunning);
    gate.mOpen = true;
    uint32_t result = 0;
    EXPECT_EQ(thread.WaitForEnd(kThreadTimeInfinite, &result), kThreadStatusEnded);
    EXPECT_EQ(result, 42u);
}

TEST(ThreadTest, WaitForEndWithDeadlines)
{
    cGate gate;
    Thread thread;
    ASSERT_NE(thread.Begin(&WaitAtGate, &gate), 0u);
    uint32_t result = 0;
    EXPECT_EQ(thread.WaitForEnd(kThreadTimeNoWait, &result), kThreadStatusRunning);
    EXPECT_EQ(thread.WaitForEnd(GetThreadTime(20), &result), kThreadStatusRunning);
    EXPECT_EQ(result, 0u);
    gate.mOpen = true;
    EXPECT_EQ(thread.WaitForEnd(GetThreadTime(10'000), &result), kThreadStatusEnded);
    EXPECT_EQ(result, 42u);
    EXPECT_EQ(thread.GetId(), 0u); // the handle is closed once the end was seen
    result = 0;
    EXPECT_EQ(thread.WaitForEnd(kThreadTimeNoWait, &result), kThreadStatusEnded);
    EXPECT_EQ(result, 42u);
    EXPECT_EQ(thread.GetStatus(&result), kThreadStatusEnded);
}

TEST(ThreadTest, ObjectNeverStarted)
{
    Thread thread;
    EXPECT_EQ(thread.WaitForEnd(kThreadTimeNoWait), kThreadStatusNone);
    EXPECT_EQ(thread.WaitForEnd(GetThreadTime(5)), kThreadStatusNone);
    EXPECT_EQ(thread.GetStatus(), kThreadStatusNone);
    EXPECT_EQ(thread.GetId(), 0u);
    EXPECT_EQ(thread.GetPriority(), kThreadPriorityError);
    EXPECT_FALSE(thread.SetPriority(1));
    EXPECT_EQ(thread.Begin(static_cast<ThreadFunction>(nullptr)), 0u);
    EXPECT_EQ(thread.GetDynamicData(), nullptr);
}

TEST(ThreadTest, WaitForEndAcrossTheTickCountWrap)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope(clock);
    clock.SetTickCount(0xFFFFFFF0u);
    cGate gate;
    Thread thread;
    ASSERT_NE(thread.Begin(&WaitAtGate, &gate), 0u);
    // Virtual time stands still: the wait ends once its real budget is spent.
    EXPECT_EQ(thread.WaitForEnd(GetThreadTime(20)), kThreadStatusRunning);
    std::thread opener([&] {
        std::this_thread::sleep_for(20ms);
        gate.mOpen = true;
    });
    // The deadline wraps to a small number; an unsigned comparison would call it passed.
    uint32_t result = 0;
    EXPECT_EQ(thread.WaitForEnd(GetThreadTime(10'000), &result), kThreadStatusEnded);
    EXPECT_EQ(result, 42u);
    opener.join();
}

TEST(ThreadTest, PriorityFallsBackToNeighbouringValues)
{
    cGate gate;
    Thread thread;
    ASSERT_NE(thread.Begin(&WaitAtGate, &gate), 0u);
    const struct
    {
        int32_t requested;
        int32_t applied;
    } cases[] = {
        {1, 1}, {2, 2}, {-1, -1}, {20, 15}, {-20, -15}, {5, 15}, {14, 15}, {-5, -2}, {-14, -2}, {0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(thread.SetPriority(c.requested));
        EXPECT_EQ(thread.GetPriority(), c.applied) << c.requested;
    }
    gate.mOpen = true;
    thread.WaitForEnd();
}

// The nice value a thread runs at once its gate opens.
struct cNiceGate
{
    cGate mGate;
    std::atomic<int> mNice{-100};
};

uint32_t NoteNiceAtGate(void* context)
{
    auto* gate = static_cast<cNiceGate*>(context);
    gate->mGate.Wait();
    gate->mNice = getpriority(PRIO_PROCESS, id_t(gettid()));
    return 0;
}

// A thread's priority is relative to the process's own nice value, as a thread priority is
// relative to its process's class: a process started with "nice -n 5" (the CTest entry
// AxlKernelTests.niced) runs its lowest threads at 9, not 4.
TEST(ThreadTest, APriorityIsTakenRelativeToTheProcesssNice)
{
    const int processNice = getpriority(PRIO_PROCESS, id_t(getpid()));
    cNiceGate gate;
    Thread thread;
    ASSERT_NE(thread.Begin(&NoteNiceAtGate, &gate), 0u);
    ASSERT_TRUE(thread.SetPriority(kThreadPriorityLowest));
    gate.mGate.mOpen = true;
    thread.WaitForEnd();
    EXPECT_EQ(gate.mNice.load(), std::min(processNice + 4, 19));
}

TEST(ThreadTest, ProcessorsAreFoldedAndChosenRoundRobin)
{
    const int32_t count = int32_t(GetProcessorCount());
    EXPECT_EQ(FoldIdealProcessor(-1), kThreadNoIdealProcessor);
    EXPECT_EQ(FoldIdealProcessor(count), 0);
    EXPECT_EQ(FoldIdealProcessor(count + 1), 1 % count);
    EXPECT_EQ(FoldIdealProcessor(0), 0);

    std::atomic<int32_t>& counter = GetThreadProcessorCounter();
    const int32_t savedCounter = counter.load();
    const uint64_t savedMask = GetThreadAffinityMask();
    cGate gate;
    gate.mOpen = true;
    const struct
    {
        int32_t counterBefore;
        uint64_t mask;
        int32_t chosen;
        int32_t counterAfter;
    } cases[] = {
        {5, ~uint64_t(0), 6, 6},
        {31, ~uint64_t(0), 0, 0},  // the counter wraps at 32
        {0, uint64_t(1) << 3, 3, 3}, // values outside the mask are skipped
    };
    for (const auto& c : cases) {
        counter.store(c.counterBefore);
        SetThreadAffinityMask(c.mask);
        Thread thread;
        ASSERT_NE(thread.Begin(&WaitAtGate, &gate), 0u);
        EXPECT_EQ(thread.GetProcessor(), FoldIdealProcessor(c.chosen));
        EXPECT_EQ(counter.load(), c.counterAfter);
        thread.WaitForEnd();
    }
    // An explicit processor equal to the counter moves the counter on.
    counter.store(2);
    ThreadParameters parameters;
    parameters.mProcessor = 2;
    Thread thread;
    ASSERT_NE(thread.Begin(&WaitAtGate, &gate, &parameters), 0u);
    EXPECT_EQ(thread.GetProcessor(), FoldIdealProcessor(2));
    EXPECT_EQ(counter.load(), 3);
    thread.WaitForEnd();

    counter.store(savedCounter);
    SetThreadAffinityMask(savedMask);
}

TEST(ThreadTest, CurrentThreadHandle)
{
    const ThreadHandle mine = GetCurrentThreadHandle();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadHandle(), mine);
    EXPECT_FALSE(HasThreadEnded(mine));

    std::atomic<ThreadHandle> seen{0};
    Thread thread;
    const ThreadHandle started = thread.Begin(
        [](void* context) -> uint32_t {
            static_cast<std::atomic<ThreadHandle>*>(context)->store(GetCurrentThreadHandle());
            return 0;
        },
        &seen);
    ASSERT_NE(started, 0u);
    thread.WaitForEnd();
    EXPECT_EQ(seen.load(), started);

    // A thread the program did not start gets a handle that ends with it.
    ThreadHandle foreign = 0;
    std::thread other([&] { foreign = DuplicateThreadHandle(GetCurrentThreadHandle()); });
    other.join();
    ASSERT_NE(foreign, 0u);
    EXPECT_EQ(WaitForThread(foreign, GetThreadTime(10'000)), 0);
    EXPECT_TRUE(CloseThreadHandle(foreign));
}

struct cRunnable : IRunnable
{
    uint32_t Run(void* context) override { return 100 + uint32_t(reinterpret_cast<uintptr_t>(context)); }
};

TEST(ThreadTest, RunnableAndWrapper)
{
    cRunnable runnable;
    Thread thread;
    ASSERT_NE(thread.Begin(&runnable, reinterpret_cast<void*>(uintptr_t(5))), 0u);
    uint32_t result = 0;
    EXPECT_EQ(thread.WaitForEnd(kThreadTimeInfinite, &result), kThreadStatusEnded);
    EXPECT_EQ(result, 105u);

    ASSERT_NE(thread.Begin(&runnable, reinterpret_cast<void*>(uintptr_t(5)), nullptr,
                           [](IRunnable* r, void* context) { return r->Run(context) * 2; }),
              0u);
    EXPECT_EQ(thread.WaitForEnd(kThreadTimeInfinite, &result), kThreadStatusEnded);
    EXPECT_EQ(result, 210u);

    cGate gate;
    gate.mOpen = true;
    ASSERT_NE(thread.Begin(&WaitAtGate, &gate, nullptr, [](ThreadFunction f, void* context) { return f(context) + 1; }), 0u);
    EXPECT_EQ(thread.WaitForEnd(kThreadTimeInfinite, &result), kThreadStatusEnded);
    EXPECT_EQ(result, 43u);
}

TEST(ThreadTest, CopiesShareTheThread)
{
    cGate gate;
    Thread original;
    ASSERT_NE(original.Begin(&WaitAtGate, &gate), 0u);
    Thread copy(original);
    EXPECT_EQ(copy.GetId(), original.GetId());
    EXPECT_EQ(copy.GetDynamicData(), original.GetDynamicData());
    gate.mOpen = true;
    uint32_t result = 0;
    EXPECT_EQ(copy.WaitForEnd(kThreadTimeInfinite, &result), kThreadStatusEnded);
    EXPECT_EQ(result, 42u);
    EXPECT_EQ(original.GetStatus(&result), kThreadStatusEnded);
}

TEST(ThreadTest, WakeEndsAnAlertableSleep)
{
    Thread thread;
    ASSERT_NE(thread.Begin([](void*) -> uint32_t {
        ThreadSleep(60'000);
        return 1;
    }),
              0u);
    thread.Wake();
    EXPECT_EQ(thread.WaitForEnd(GetThreadTime(10'000)), kThreadStatusEnded);
}

TEST(ThreadTest, RecordsBeyondThePoolComeFromTheHeap)
{
    constexpr int kThreads = 129;
    cGate gate;
    std::vector<std::unique_ptr<Thread>> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.push_back(std::make_unique<Thread>());
        ASSERT_NE(threads.back()->Begin(&WaitAtGate, &gate), 0u);
    }
    EXPECT_FALSE(IsPooledThreadData(threads.back()->GetDynamicData()));
    EXPECT_TRUE(IsPooledThreadData(threads.front()->GetDynamicData()));
    gate.mOpen = true;
    for (auto& thread : threads)
        EXPECT_EQ(thread->WaitForEnd(), kThreadStatusEnded);
}

} // namespace
