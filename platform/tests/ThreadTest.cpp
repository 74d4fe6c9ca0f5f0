/*
 * Runs real threads through Begin and WaitForEnd and checks their exit codes, the pooling of
 * thread records, the tracking of handles and the automatic choice of a processor. Park threads
 * loop until gRelease turns true, so each test that uses them sets that shared flag before Begin:
 * false to keep them alive, true to let them end at once. Quick threads report back through the
 * context pointer.
 */
#include "platform/src/core/Thread.h"

#include "Core/AxlKernel/thread/ThreadHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using tz::core::Thread;
using namespace tz::core;
using namespace Zo::Thread;

namespace {
std::atomic<bool> gRelease{false};
uint32_t Park(void*)
{
    while (!gRelease.load())
        AlertableSleep(1);
    return 7;
}
uint32_t Quick(void* context)
{
    *static_cast<int*>(context) += 1;
    return 3;
}
} // namespace

TEST(TzThreadTest, RunsAndReturns)
{
    int value = 0;
    tz::core::Thread t;
    ASSERT_NE(t.Begin(Quick, &value, nullptr, nullptr), 0u);
    uint32_t result = 0;
    EXPECT_EQ(t.WaitForEnd(kThreadTimeInfinite, &result), kThreadStatusEnded);
    EXPECT_EQ(result, 3u);
    EXPECT_EQ(value, 1);
}

TEST(TzThreadTest, ThirtyThirdLiveThreadTakesAHeapRecord)
{
    gRelease = false;
    std::vector<std::unique_ptr<tz::core::Thread>> threads;
    for (int i = 0; i < 33; ++i) {
        threads.push_back(std::make_unique<tz::core::Thread>());
        ASSERT_NE(threads.back()->Begin(Park, nullptr, nullptr, nullptr), 0u);
    }
    size_t pooled = 0;
    for (auto& t : threads)
        pooled += IsPooledThreadRecord(t->GetDynamicData());
    EXPECT_EQ(pooled, kThreadPoolSize);
    // This thread began while the other 32 were still parked, so it is the one expected to have
    // found no pooled record left.
    EXPECT_FALSE(IsPooledThreadRecord(threads.back()->GetDynamicData()));

    // With 32 tracked live threads, another handle is closed instead of tracked.
    SweepThreadHandles(true);
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(TrackThreadHandle(DuplicateThreadHandle(threads[size_t(i)]->GetId())));
    const ThreadHandle extra = DuplicateThreadHandle(threads[32]->GetId());
    EXPECT_FALSE(TrackThreadHandle(extra));
    uint32_t code = 0;
    EXPECT_FALSE(GetThreadExitCode(extra, &code)); // closed

    // This store has to come before the waits, because no Park thread returns until it sees the
    // flag.
    gRelease = true;
    for (auto& t : threads)
        EXPECT_EQ(t->WaitForEnd(), kThreadStatusEnded);
    // Ended threads make room again.
    const ThreadHandle again = DuplicateThreadHandle(threads[0]->GetId());
    EXPECT_TRUE(TrackThreadHandle(again));
    SweepThreadHandles(false);
    EXPECT_EQ(TrackedThreadHandleCount(), 0u);
}

TEST(TzThreadTest, AutomaticProcessorIsTheNextCounterValueFolded)
{
    gRelease = true;
    ThreadParameters p;
    p.mPriority = kThreadPriorityHighest;
    p.mProcessor = -1;
    const int32_t before = GetThreadProcessorCounter().load();
    tz::core::Thread t;
    ASSERT_NE(t.Begin(Park, nullptr, &p, nullptr), 0u);
    // The counter was read before Begin, so Begin is expected to advance it once and fold the new
    // value.
    EXPECT_EQ(t.GetProcessor(), FoldIdealProcessor(before + 1));
    t.WaitForEnd();
}
