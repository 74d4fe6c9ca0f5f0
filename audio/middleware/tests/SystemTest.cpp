/*
 * Drives a System through its command queue, timer lists and scratch stack, with memory supplied
 * by a recording allocator. Commands are posted between Lock and Unlock and run later, when
 * ExecuteCommandBuffer is called or the system is released. The callbacks append to a shared log,
 * so the order of its entries shows the order of execution. The fixture clears that log, creates a
 * system with a 4096-byte command buffer and, once the system is released, checks that no block is
 * left, no free was wrong and the global pointer is null again.
 */
#include "audio/middleware/core/System.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tz::audio::core;
using tz::audio::test::RecordingAllocator;

namespace {

std::vector<std::string> gLog;
RecordingAllocator* gAllocator = nullptr;
// LogCommand writes this only while gAllocator is set, which the release test does.
size_t gFreesSeenByCommand = 0;

// A handler returns the byte size of the record it handled. That is fixed here, but TextCommand
// has to return mSize because its text makes the length vary.
uint32_t LogCommand(void* record)
{
    gLog.push_back(static_cast<const char*>(static_cast<CommandRecord*>(record)->mpObject));
    if (gAllocator)
        gFreesSeenByCommand = gAllocator->FreeCount();
    return sizeof(CommandRecord);
}

uint32_t TextCommand(void* record)
{
    auto* r = static_cast<CommandRecordText*>(record);
    gLog.push_back(r->Text());
    return r->mSize;
}

void LogCallback(void* userData, float) { gLog.push_back(static_cast<const char*>(userData)); }

// State for a client that unregisters itself from its own callback. A null other means that no
// second client is removed.
struct SelfRemover
{
    TimerClient client;
    System* system = nullptr;
    TimerClient* other = nullptr;
    int calls = 0;
};

void RemoveSelf(void* userData, float)
{
    auto* s = static_cast<SelfRemover*>(userData);
    ++s->calls;
    // This runs while the system is walking the list, so the removal has to leave that walk
    // intact.
    s->system->RemoveTimerClient(&s->client);
    if (s->other)
        s->system->RemoveTimerClient(s->other);
}

void CountCall(void* userData, float) { ++*static_cast<int*>(userData); }

class SystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLog.clear();
        mSystem = System::Create(&mAllocator, 4096);
        ASSERT_NE(mSystem, nullptr);
    }
    void TearDown() override
    {
        // Null when creation failed in SetUp or when the test has already released the system
        // itself.
        if (mSystem)
            mSystem->Release();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
        EXPECT_EQ(mAllocator.BadFrees(), 0u);
        EXPECT_EQ(System::Get(), nullptr);
    }

    RecordingAllocator mAllocator;
    System* mSystem = nullptr;
};

// The third request is the command buffer. Failed requests are recorded too, so three calls are
// listed while only the first two blocks exist to be freed.
TEST(SystemCreateTest, AFailingThirdAllocationFreesTheFirstTwoAndLeavesNoGlobalSystem)
{
    RecordingAllocator allocator;
    allocator.FailNth(3);
    EXPECT_EQ(System::Create(&allocator, 1024), nullptr);
    EXPECT_EQ(System::Get(), nullptr);
    const auto calls = allocator.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, "tz::audio::core::System");
    EXPECT_EQ(calls[0].alignment, 16u);
    EXPECT_EQ(calls[0].flags, 1u);
    EXPECT_EQ(calls[1].name, "tz::audio::core::System::mpVoiceListNodes");
    EXPECT_EQ(calls[2].name, "tz::audio::core::CommandBuffer");
    EXPECT_EQ(calls[2].size, 1024u);
    EXPECT_EQ(allocator.LiveCount(), 0u);
    EXPECT_EQ(allocator.FreeCount(), 2u);
}

// Success at any n would mean that creation makes fewer than n allocations, so the loop also pins
// at least four. A fresh allocator per round keeps the counts separate.
TEST(SystemCreateTest, EachFailingAllocationReturnsNull)
{
    for (uint32_t n = 1; n <= 4; ++n) {
        RecordingAllocator allocator;
        allocator.FailNth(n);
        EXPECT_EQ(System::Create(&allocator, 256), nullptr) << n;
        EXPECT_EQ(allocator.LiveCount(), 0u) << n;
        EXPECT_EQ(System::Get(), nullptr) << n;
    }
}

TEST_F(SystemTest, CreationStateAndGlobalPointer)
{
    EXPECT_EQ(System::Get(), mSystem);
    EXPECT_EQ(mSystem->GetTime(), 0.0);
    EXPECT_EQ(mSystem->GetSampleRate(), 0.0f);
    EXPECT_EQ(mSystem->GetCommandBatch(), 1u);
    EXPECT_EQ(mSystem->GetCollection().GetBlockDuration(), -1.0f);
    EXPECT_EQ(mSystem->GetMixingThreadPriority(), 15);
    EXPECT_EQ(mSystem->GetMixingThreadProcessor(), System::GetProcessorCount() - 1);
    EXPECT_EQ(mSystem->GetChannelFlag(2), 1);
    // Until a rate is set the collection reports -1. Setting 48000 gives both objects a block of
    // 256 / 48000, about 0.00533 seconds.
    mSystem->SetSampleRate(48000.0f);
    EXPECT_FLOAT_EQ(mSystem->GetBlockDuration(), 256.0f / 48000.0f);
    EXPECT_FLOAT_EQ(mSystem->GetCollection().GetBlockDuration(), 256.0f / 48000.0f);
}

TEST_F(SystemTest, CommandCompletesOnlyAfterTheUpdateOfItsBatch)
{
    mSystem->Lock();
    ASSERT_TRUE(mSystem->AddCommand(&LogCommand, const_cast<char*>("first")));
    // Read before Unlock, so this is the number of the batch that the command joined.
    const uint32_t batch = mSystem->GetCommandBatch();
    mSystem->Unlock();
    EXPECT_FALSE(mSystem->IsCommandComplete(batch));
    mSystem->ExecuteCommandBuffer();
    EXPECT_TRUE(mSystem->IsCommandComplete(batch));
    EXPECT_FALSE(mSystem->IsCommandComplete(batch + 1));
    EXPECT_EQ(gLog, (std::vector<std::string>{"first"}));
    EXPECT_EQ(mSystem->GetCommandBytesUsed(), 0u);
    // The peak keeps the highest fill, so it stays at one record although the queue is empty
    // again.
    EXPECT_EQ(mSystem->GetCommandPeak(), sizeof(CommandRecord));
}

TEST_F(SystemTest, TimerListZeroRunsBeforeTheCommandsAndListOneAfter)
{
    TimerClient before, after;
    // The list 1 client is registered first, so the logged order cannot come from the order of
    // registration.
    ASSERT_EQ(mSystem->AddTimerClient(&after, &LogCallback, const_cast<char*>("list1"), "after", 1, 7), 0);
    ASSERT_EQ(mSystem->AddTimerClient(&before, &LogCallback, const_cast<char*>("list0"), "before", 0, 0), 0);
    EXPECT_EQ(after.mListIndex, 1);
    EXPECT_EQ(after.mFlagByte, 7);
    EXPECT_STREQ(after.mpName, "after");
    mSystem->Lock();
    mSystem->AddCommand(&LogCommand, const_cast<char*>("command"));
    mSystem->Unlock();
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(gLog, (std::vector<std::string>{"list0", "command", "list1"}));
    // The clients are locals, so they leave the lists before they go out of scope.
    mSystem->RemoveTimerClient(&before);
    mSystem->RemoveTimerClient(&after);
    EXPECT_EQ(before.mListIndex, TimerClient::kNotRegistered);
    EXPECT_EQ(before.mpNode, nullptr);
}

// The remover is added last and therefore runs first. It takes out itself and other during the
// first update, so after two updates the counts are 1 and 0 rather than 2 and 2.
TEST_F(SystemTest, ClientsRunNewestFirstAndOneRemovingItselfIsNotCalledAgain)
{
    int otherCalls = 0;
    TimerClient other;
    SelfRemover remover;
    remover.system = mSystem;
    ASSERT_EQ(mSystem->AddTimerClient(&other, &CountCall, &otherCalls, "other", 0, 0), 0);
    ASSERT_EQ(mSystem->AddTimerClient(&remover.client, &RemoveSelf, &remover, "remover", 0, 0), 0);
    remover.other = &other; // removed from inside the callback before its turn: never called
    mSystem->ExecuteCommandBuffer();
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(otherCalls, 0);
    EXPECT_EQ(mSystem->GetCollection().GetList(0).mActiveCount, 0u);
    EXPECT_EQ(remover.client.mListIndex, TimerClient::kNotRegistered);
}

// Once the first 74 nodes are full, a new block holds active + 1 + capacity nodes. The 75th client
// adds 149 for a total of 223, and the 224th adds 223 + 1 + 223 = 447 for a total of 670.
TEST_F(SystemTest, NodeBlocksGrowAndCompactionFreesOneBlockPerUpdate)
{
    // Sized up front because the system is given the address of each element, which must not move.
    std::vector<TimerClient> clients(224);
    int calls = 0;
    ASSERT_EQ(mSystem->AddTimerClient(&clients[0], &CountCall, &calls, "c", 1, 0), 0);
    const Collection::List& list = mSystem->GetCollection().GetList(1);
    EXPECT_EQ(list.mCapacity, 74u);
    for (size_t i = 1; i < 74; ++i)
        ASSERT_EQ(mSystem->AddTimerClient(&clients[i], &CountCall, &calls, "c", 1, 0), 0);
    EXPECT_EQ(list.mBlockCount, 1u);
    ASSERT_EQ(mSystem->AddTimerClient(&clients[74], &CountCall, &calls, "c", 1, 0), 0);
    EXPECT_EQ(list.mCapacity, 74u + 149u); // active 74 + 1 + capacity 74
    for (size_t i = 75; i < 224; ++i)
        ASSERT_EQ(mSystem->AddTimerClient(&clients[i], &CountCall, &calls, "c", 1, 0), 0);
    EXPECT_EQ(list.mBlockCount, 3u);
    EXPECT_EQ(list.mCapacity, 74u + 149u + 447u);
    size_t blocks = 0;
    for (const auto& a : mAllocator.Live())
        if (a.name == "tz::audio::core::Collection: NodeBlock") {
            EXPECT_EQ(a.alignment, 16u);
            ++blocks;
        }
    EXPECT_EQ(blocks, 3u);
    // Leaves 24 clients. Each update calls them once and frees at most one block: 3 blocks become
    // 2, then 1, and the last one stays. The call count goes 24, 48, 72.
    for (size_t i = 0; i < 200; ++i)
        mSystem->RemoveTimerClient(&clients[i]);
    mSystem->ExecuteCommandBuffer(); // 24 clients called, then the first block goes
    EXPECT_EQ(calls, 24);
    EXPECT_EQ(list.mBlockCount, 2u);
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(list.mBlockCount, 1u);
    EXPECT_EQ(list.mCapacity, 447u);
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(list.mBlockCount, 1u);
    EXPECT_EQ(calls, 72); // the moved clients are still called, once per update
    for (size_t i = 200; i < 224; ++i)
        mSystem->RemoveTimerClient(&clients[i]);
}

TEST_F(SystemTest, AClientWithoutANodeBlockStaysUnregistered)
{
    TimerClient client;
    int calls = 0;
    // Armed after the fixture's system exists, so it hits the node block that the list needs for
    // its first client. AddTimerClient then returns 1 instead of 0.
    mAllocator.FailNth(1);
    EXPECT_EQ(mSystem->AddTimerClient(&client, &CountCall, &calls, "c", 0, 0), 1);
    EXPECT_EQ(client.mListIndex, TimerClient::kNotRegistered);
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(calls, 0);
}

TEST_F(SystemTest, ACommandThatDoesNotFitIsRefusedAndCounted)
{
    mSystem->Release();
    // Room for exactly three records: the third post fills the buffer to its last byte and is
    // accepted, the fourth is refused. A refused post leaves the bytes in use unchanged and raises
    // the refusal count.
    mSystem = System::Create(&mAllocator, 3 * sizeof(CommandRecord));
    ASSERT_NE(mSystem, nullptr);
    mSystem->Lock();
    EXPECT_TRUE(mSystem->AddCommand(&LogCommand, const_cast<char*>("a")));
    EXPECT_TRUE(mSystem->AddCommand(&LogCommand, const_cast<char*>("b")));
    EXPECT_TRUE(mSystem->AddCommand(&LogCommand, const_cast<char*>("c")));
    EXPECT_FALSE(mSystem->AddCommand(&LogCommand, const_cast<char*>("d")));
    EXPECT_FALSE(mSystem->AddCommand(&TextCommand, nullptr, "long enough not to fit"));
    mSystem->Unlock();
    EXPECT_EQ(mSystem->GetRefusedPosts(), 2u);
    EXPECT_EQ(mSystem->GetCommandBytesUsed(), 3 * sizeof(CommandRecord));
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(gLog, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(mSystem->GetCommandPeak(), 3 * sizeof(CommandRecord));
}

// The sizes sit on both sides of a rounding step: "abc" needs 20 + 3 + 1 = 24 bytes exactly, while
// "abcd" needs 25 and takes 32. In the same way 11 characters fill 32 and 12 take 40.
TEST_F(SystemTest, TextCommandsCarryTheirTextPaddedToThePointerSize)
{
    const struct
    {
        const char* text;
        uint32_t size;
    } cases[] = {{"", 24}, {"abc", 24}, {"abcd", 32}, {"abcdefghijk", 32}, {"abcdefghijkl", 40}, {"abcdefghijklm", 40}};
    // 8-byte handler, 8-byte object, 4-byte size, the text and its NUL, rounded up to 8.
    for (const auto& c : cases) {
        mSystem->Lock();
        // Earlier records are still queued, so the size of one record is the growth in bytes used.
        const uint32_t before = mSystem->GetCommandBytesUsed();
        ASSERT_TRUE(mSystem->AddCommand(&TextCommand, nullptr, c.text));
        EXPECT_EQ(mSystem->GetCommandBytesUsed() - before, c.size) << c.text;
        mSystem->Unlock();
    }
    mSystem->ExecuteCommandBuffer();
    ASSERT_EQ(gLog.size(), std::size(cases));
    EXPECT_EQ(gLog[5], "abcdefghijklm");
}

TEST_F(SystemTest, ReleaseRunsQueuedCommandsBeforeFreeingAnything)
{
    gAllocator = &mAllocator;
    // A marker that the command has to overwrite; if it never ran, the comparison at the end would
    // see 99.
    gFreesSeenByCommand = 99;
    const size_t freesBefore = mAllocator.FreeCount();
    mSystem->Lock();
    mSystem->AddCommand(&LogCommand, const_cast<char*>("queued"));
    mSystem->Unlock();
    mSystem->Release();
    // Keeps TearDown from releasing the system a second time. gAllocator is cleared as well
    // because it points into the fixture, which is gone when later tests run.
    mSystem = nullptr;
    gAllocator = nullptr;
    EXPECT_EQ(gLog, (std::vector<std::string>{"queued"}));
    EXPECT_EQ(gFreesSeenByCommand, freesBefore);
}

// Sizes are rounded up to 128: 100 takes 128 bytes, while 2816 is already 22 * 128. That puts b
// 128 bytes after a.
TEST_F(SystemTest, ScratchStackIsLastInFirstOutAndAligned)
{
    ScratchStack& scratch = mSystem->GetScratch();
    EXPECT_EQ(scratch.GetCapacity(), System::kScratchStackBytes);
    auto* a = static_cast<uint8_t*>(scratch.Reserve(100));
    auto* b = static_cast<uint8_t*>(scratch.Reserve(2816));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 128, 0u);
    EXPECT_EQ(b - a, 128);
    EXPECT_EQ(scratch.GetUsed(), 128u + 2816u);
    scratch.Return(b);
    EXPECT_EQ(scratch.GetUsed(), 128u);
    EXPECT_EQ(scratch.Reserve(System::kScratchStackBytes), nullptr); // does not fit on top of a
    scratch.Return(a);
    // An empty stack can hand out its full capacity. That block starts at the base, which is why
    // GetBase can stand in for its pointer below.
    EXPECT_NE(scratch.Reserve(System::kScratchStackBytes), nullptr);
    scratch.Return(scratch.GetBase());
    EXPECT_EQ(scratch.GetUsed(), 0u);
}

} // namespace
