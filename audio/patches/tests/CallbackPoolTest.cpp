/*
 * Checks how a pool of deferred callbacks treats its entries from one run to the next. The
 * callbacks append to one shared log, and some reach back into the running pool through a global
 * pointer. So the fixture clears that state and sets the pointer before a test fills the pool,
 * runs it and compares the log.
 */
#include "PatchTestSupport.h"

#include "audio/patches/CallbackPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoPd {
namespace {

std::vector<std::string> gCalls;
int gAgain = 0;
CallbackPool* gPool = nullptr;

int32_t Done(CallbackEntry* e)
{
    gCalls.push_back(static_cast<const char*>(e->owner));
    return kCallbackDone;
}

int32_t Keep(CallbackEntry* e)
{
    gCalls.push_back(std::string("keep ") + static_cast<const char*>(e->owner));
    return kCallbackKeep;
}

// Answers again twice and then done: gAgain becomes 1, 2 and 3, and 3 < 3 fails. The pool repeats
// the entry within the same run, so a single run logs it three times.
int32_t ThreeTimes(CallbackEntry* e)
{
    gCalls.push_back(static_cast<const char*>(e->owner));
    return ++gAgain < 3 ? kCallbackAgain : kCallbackDone;
}

int32_t AddsAnother(CallbackEntry* e)
{
    gCalls.push_back(static_cast<const char*>(e->owner));
    gPool->Add(const_cast<char*>("added"), Done);
    return kCallbackDone;
}

int32_t RemovesOwner(CallbackEntry*)
{
    gCalls.push_back("remover");
    gPool->RemoveOf("victim");
    return kCallbackDone;
}

class CallbackPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gCalls.clear();
        gAgain = 0;
        // Both allocators are the same recorder, so a block left over from either one shows up in
        // the count taken after Release.
        ASSERT_TRUE(pool.Init(2, &allocator, &allocator));
        gPool = &pool;
    }
    void TearDown() override
    {
        pool.Release();
        EXPECT_EQ(allocator.LiveBlocks(), 0u);
    }

    PdTest::cRecordingAllocator allocator;
    CallbackPool pool;
};

TEST_F(CallbackPoolTest, ResultsDecideWhatHappensToAnEntry)
{
    pool.Add(const_cast<char*>("a"), Done);
    pool.Add(const_cast<char*>("b"), Keep);
    pool.Add(const_cast<char*>("c"), ThreeTimes);
    EXPECT_TRUE(gCalls.empty()); // nothing runs when added
    pool.Run();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a", "keep b", "c", "c", "c"}));
    EXPECT_EQ(pool.GetCount(), 1u);
    gCalls.clear();
    pool.Run();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"keep b"}));
    // One kept entry is still there, and the first call answers false; only the second answers
    // true.
    EXPECT_FALSE(pool.DiscardPending());
    EXPECT_TRUE(pool.DiscardPending());
    EXPECT_EQ(pool.GetCount(), 0u);
    EXPECT_EQ(pool.GetPeak(), 3u); // the third came from the overflow allocator
}

TEST_F(CallbackPoolTest, EntriesAddedDuringARunWaitForTheNext)
{
    pool.Add(const_cast<char*>("first"), AddsAnother);
    pool.Run();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"first"}));
    pool.Run();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"first", "added"}));
}

TEST_F(CallbackPoolTest, RemovingAnOwnerDuringARunDropsItsLaterEntries)
{
    pool.Add(nullptr, RemovesOwner);
    pool.Add(const_cast<char*>("victim"), Done);
    pool.Add(const_cast<char*>("other"), Done);
    pool.Add(const_cast<char*>("victim"), Keep);
    pool.Run();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"remover", "other"}));
    EXPECT_EQ(pool.GetCount(), 0u);
}

// The removal outweighs the returned keep: a second run must not log the entry again.
int32_t RemovesItself(CallbackEntry* e)
{
    gCalls.push_back("self");
    gPool->Remove(e);
    return kCallbackKeep;
}

TEST_F(CallbackPoolTest, AnEntryMayRemoveItself)
{
    pool.Add(nullptr, RemovesItself);
    pool.Run();
    pool.Run();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"self"}));
    EXPECT_EQ(pool.GetCount(), 0u);
}

} // namespace
} // namespace ZoPd
