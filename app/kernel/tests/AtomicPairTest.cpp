#include "app/kernel/AtomicPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(AtomicPairTest, LoadAndExchangeKeepBothWords)
{
    std::atomic<uint64_t> pair{AtomicPairWord(7, 0xFFFFFFFFu)};
    EXPECT_EQ(AtomicLoad64(pair), 0xFFFFFFFF00000007ull);
    EXPECT_EQ(AtomicExchange64(pair, 0x12345678u, 3), 0xFFFFFFFF00000007ull);
    EXPECT_EQ(AtomicPairIndex(AtomicLoad64(pair)), 0x12345678u);
    EXPECT_EQ(AtomicPairCounter(AtomicLoad64(pair)), 3u);
}

TEST(AtomicPairTest, ExchangeReturnsTheValueFromJustBeforeItUnderContention)
{
    // Each thread stores distinct values; every stored value is returned by exactly one
    // later exchange (or is the final value), so the values seen form one chain.
    constexpr uint32_t kThreads = 4, kRounds = 20000;
    std::atomic<uint64_t> pair{AtomicPairWord(0, 0)};
    std::vector<std::vector<uint64_t>> seen(kThreads);
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (uint32_t i = 1; i <= kRounds; ++i)
                seen[t].push_back(AtomicExchange64(pair, t + 1, i));
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<uint64_t> all{AtomicLoad64(pair)};
    for (const auto& s : seen)
        all.insert(all.end(), s.begin(), s.end());
    std::sort(all.begin(), all.end());
    std::vector<uint64_t> expected{AtomicPairWord(0, 0)};
    for (uint32_t t = 0; t < kThreads; ++t)
        for (uint32_t i = 1; i <= kRounds; ++i)
            expected.push_back(AtomicPairWord(t + 1, i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

struct Tracked : cDeferredDeletable
{
    explicit Tracked(int* deleted) : mDeleted(deleted) {}
    ~Tracked() override { ++*mDeleted; }
    int* mDeleted;
};

TEST(AtomicPairTest, DeleteObjectCallbackDeletesThroughTheVirtualDestructor)
{
    DeleteObjectCallback(nullptr);
    int deleted = 0;
    DeleteObjectCallback(new Tracked(&deleted));
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(IsDeferredDeletionOn());
    SetDeferredDeletion(true);
    EXPECT_TRUE(IsDeferredDeletionOn());
    SetDeferredDeletion(false);
}

} // namespace
