/*
 * Checks the order in which a deferred call queue hands back its calls, how many calls one
 * budgeted run takes, and that posts from several threads all arrive. Posted calls go through
 * Note, which appends its argument to the global gRan, so the tests can read order and count from
 * one vector. The fixture empties gRan before each test because it outlives any queue.
 */
#include "app/kernel/DeferredCallQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<uint32_t> gRan;

void Note(uint32_t argument)
{
    gRan.push_back(argument);
}

class DeferredCallQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { gRan.clear(); }
    // Posts the arguments first, first + 1 and so on; PostRange(1, 3) posts 1, 2, 3. A failed
    // ASSERT_TRUE leaves only this helper, not the test that called it.
    void PostRange(uint32_t first, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            ASSERT_TRUE(mQueue.Post({first + i, &Note}));
    }
    cDeferredCallQueue mQueue;
};

TEST_F(DeferredCallQueueTest, OneBudgetedRunTakesCallsInPostingOrder)
{
    PostRange(1, 3);
    mQueue.SetBudget(1, 1, 2, 50); // quota 2 + 3/1, cut to the 3 saved
    mQueue.RunBudgeted();
    EXPECT_EQ(gRan, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(DeferredCallQueueTest, RunAllRunsPostedCallsNewestFirst)
{
    PostRange(1, 3);
    mQueue.RunAll();
    EXPECT_EQ(gRan, (std::vector<uint32_t>{3, 2, 1}));
}

TEST_F(DeferredCallQueueTest, DefaultBudget)
{
    struct Case
    {
        uint32_t saved;
        size_t run;
    };
    // 100: the quota 2 + 100/5 = 22 would leave 78, more than 50, so 50 run.
    // 20: 2 + 20/5 = 6.  3: 2 + 0 = 2.  1: the quota 2 is cut to 1.
    for (const Case& c : {Case{100, 50}, Case{20, 6}, Case{3, 2}, Case{1, 1}})
    {
        cDeferredCallQueue queue;
        gRan.clear();
        for (uint32_t i = 0; i < c.saved; ++i)
            queue.Post({i, &Note});
        queue.RunBudgeted();
        EXPECT_EQ(gRan.size(), c.run) << c.saved << " saved";
        EXPECT_EQ(queue.GetSavedCount(), c.saved - c.run);
    }
}

TEST_F(DeferredCallQueueTest, LeftoversRunAfterTheCallsPostedBeforeTheNextRun)
{
    PostRange(1, 20);
    mQueue.RunBudgeted(); // runs 6: the posts 1 to 6
    EXPECT_EQ(gRan, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    gRan.clear();
    PostRange(100, 1);
    // With 0 as the first argument the share taken from the saved calls drops out, so just the
    // quota of 2 runs out of 15 waiting: the new 100, then 7, the oldest leftover.
    mQueue.SetBudget(0, 1, 2, 50);
    mQueue.RunBudgeted();
    EXPECT_EQ(gRan, (std::vector<uint32_t>{100, 7}));
}

TEST_F(DeferredCallQueueTest, DestroyingTheQueueRunsNothing)
{
    {
        cDeferredCallQueue queue;
        queue.Post({1, &Note});
    }
    EXPECT_TRUE(gRan.empty());
}

TEST_F(DeferredCallQueueTest, PostsFromManyThreadsAreAllDelivered)
{
    std::vector<std::thread> posters;
    for (uint32_t t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            // Each thread posts its own range, thread 3 for example 15000 to 19999, so an argument
            // seen twice means a call delivered twice.
            for (uint32_t i = 0; i < 5000; ++i)
                mQueue.Post({t * 5000 + i, &Note});
        });
    std::vector<bool> seen(20000, false);
    size_t count = 0;
    DeferredCall call;
    while (count < 20000)
    {
        // Pop runs while the threads still post, so false means only that nothing is there yet.
        if (mQueue.Pop(call))
        {
            ASSERT_LT(call.mArgument, 20000u);
            EXPECT_FALSE(seen[call.mArgument]);
            seen[call.mArgument] = true;
            ++count;
        }
    }
    for (auto& poster : posters)
        poster.join();
    EXPECT_FALSE(mQueue.Pop(call));
}

} // namespace
