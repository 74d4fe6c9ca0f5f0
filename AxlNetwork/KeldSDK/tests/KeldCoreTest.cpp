/*
 * Tests the small building blocks under the network code: memory groups and host allocation hooks,
 * the recursive lock, the tick, the two idle tables, and the text and address helpers. The memory
 * groups and idle tables are process-wide, so their tests start from a known state and clean up
 * behind them. Time comes from a manual clock where spacing or wrap-around matters; only the
 * idle-thread test waits in real time.
 */
#include "AxlNetwork/KeldSDK/KeldIdle.h"
#include "AxlNetwork/KeldSDK/KeldInet.h"
#include "AxlNetwork/KeldSDK/KeldLock.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldText.h"
#include "AxlNetwork/KeldSDK/KeldTick.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(KeldCore, FourCharacterCodes)
{
    // The first character lands in the highest byte: 'o' is 0x6F.
    EXPECT_EQ(KeldFourCC("open"), 0x6F70656Eu);
    EXPECT_EQ(kKeldGroupDefault, 0x64666C74u);
}

TEST(KeldCore, MemoryGroupStackHolds16PushesAndKeepsItsBase)
{
    uint32_t id = 0;
    void* data = &id;
    // A pop with nothing pushed must leave the default group current.
    KeldMemGroupPop();
    KeldMemGroupCurrent(&id, &data);
    EXPECT_EQ(id, kKeldGroupDefault);
    EXPECT_EQ(data, nullptr);
    for (uint32_t i = 1; i <= 16; ++i)
        KeldMemGroupPush(i, nullptr);
    KeldMemGroupPush(17, nullptr); // the 17th is ignored
    KeldMemGroupCurrent(&id, nullptr);
    EXPECT_EQ(id, 16u);
    // Four more pops than pushes held: the surplus must stop at the base entry.
    for (int i = 0; i < 20; ++i)
        KeldMemGroupPop();
    KeldMemGroupCurrent(&id, &data);
    EXPECT_EQ(id, kKeldGroupDefault);
    EXPECT_EQ(data, nullptr);
}

// Stands in for the SDK's allocator and records name, flags and call counts, so a test can tell
// whether a hook went through it.
class cRecordingAllocator final : public Zo::ICoreAllocator
{
public:
    // Forwards to the other overload, so an allocation is counted once whichever one the hook
    // calls.
    void* Alloc(size_t size, const char* name, int flags, size_t, size_t) override { return Alloc(size, name, flags); }
    void* Alloc(size_t size, const char* name, int flags) override
    {
        mLastName = name ? name : "";
        mLastFlags = flags;
        ++mAllocs;
        return ::operator new(size);
    }
    void Free(void* block, size_t) override
    {
        ++mFrees;
        ::operator delete(block);
    }
    std::string mLastName;
    int mLastFlags = -1;
    int mAllocs = 0;
    int mFrees = 0;
};

TEST(KeldCore, HostHooksUseTheSdkAllocatorOnlyForItsGroup)
{
    cRecordingAllocator sdk;
    void* p = KeldHostAlloc(64, kKeldTagSsl, kKeldGroupVardaSdk, &sdk);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sdk.mLastName, "VardaSDK");
    EXPECT_EQ(sdk.mLastFlags, 1);
    KeldHostFree(p, kKeldTagSsl, kKeldGroupVardaSdk, &sdk);
    EXPECT_EQ(sdk.mFrees, 1);

    // With the default group the hook gets its memory elsewhere although the same allocator is
    // passed, so the counts below stay at 1. Writing all 64 bytes shows that the block is usable.
    void* q = KeldHostAlloc(64, kKeldTagSsl, kKeldGroupDefault, &sdk);
    ASSERT_NE(q, nullptr);
    std::memset(q, 0xAB, 64);
    KeldHostFree(q, kKeldTagSsl, kKeldGroupDefault, &sdk);
    EXPECT_EQ(sdk.mAllocs, 1);
    EXPECT_EQ(sdk.mFrees, 1);
    // A null block must not reach the allocator.
    KeldHostFree(nullptr, kKeldTagSsl, kKeldGroupVardaSdk, &sdk);
    EXPECT_EQ(sdk.mFrees, 1);
}

TEST(KeldLock, EnteredTwiceNeedsTwoLeavesBeforeAnotherThreadGetsIt)
{
    KeldLock lock;
    KeldLockInit(&lock, "test");
    KeldLockEnter(&lock);
    KeldLockEnter(&lock);
    // A successful try adds a level like an enter, making three; the leave below brings it back to
    // two.
    EXPECT_EQ(KeldLockTry(&lock), 1); // the owner re-enters
    KeldLockLeave(&lock);
    // Tries from a new thread, because the owner's own try would succeed at any depth. On success
    // that thread releases the lock again, so it does not end while holding it.
    auto tryFromOther = [&] {
        int result = -1;
        std::thread other([&] {
            result = KeldLockTry(&lock);
            if (result)
                KeldLockLeave(&lock);
        });
        other.join();
        return result;
    };
    EXPECT_EQ(tryFromOther(), 0);
    KeldLockLeave(&lock);
    EXPECT_EQ(tryFromOther(), 0);
    KeldLockLeave(&lock);
    EXPECT_EQ(tryFromOther(), 1);
    KeldLockDestroy(&lock);
}

TEST(KeldLock, SerialisesThreads)
{
    KeldLock lock;
    KeldLockInit(&lock, "count");
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                KeldLockEnter(&lock);
                KeldLockEnter(&lock);
                // A plain int, so only the lock prevents lost increments: 4 threads times 2000
                // rounds must give exactly 8000. The nested enter checks that the first leave does
                // not let another thread in.
                ++counter;
                KeldLockLeave(&lock);
                KeldLockLeave(&lock);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 8000);
    KeldLockDestroy(&lock);
}

TEST(KeldTick, FollowsTheClockAcrossTheWrap)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope(clock);
    // Two ticks below the 32-bit wrap: adding 5 gives 3, and the unsigned difference is still 5.
    clock.SetTickCount(0xFFFFFFFEu);
    const uint32_t before = KeldTick();
    clock.AdvanceMilliseconds(5);
    EXPECT_EQ(KeldTick(), 3u);
    EXPECT_EQ(uint32_t(KeldTick() - before), 5u);
}

struct tCalls
{
    std::vector<uint32_t> mTicks;
};

void RecordTick(void* data, uint32_t tick) { static_cast<tCalls*>(data)->mTicks.push_back(tick); }
void OtherTick(void*, uint32_t) {}

// The gate function takes no argument, so the state it reports has to be a global.
bool gOpen = false;
bool IsOpen() { return gOpen; }

class KeldIdleTable : public ::testing::Test
{
protected:
    void SetUp() override { KeldIdleClear(); }
    void TearDown() override
    {
        KeldIdleClear();
        // Without a gate the pump calls nothing, which is the state the next test expects.
        KeldIdleSetGate(nullptr);
    }
};

TEST_F(KeldIdleTable, RefusesDuplicatesAndA33rdPair)
{
    tCalls calls;
    EXPECT_EQ(KeldIdleAdd(RecordTick, &calls), 0);
    EXPECT_EQ(KeldIdleAdd(RecordTick, &calls), -1);
    // Together with the RecordTick entry these 31 fill the table's 32 places.
    int data[31];
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(KeldIdleAdd(OtherTick, &data[i]), 0);
    // Function and data are each already in the table, but not as this pair, so the answer is -2
    // for a full table and not -1 for a duplicate. Once a place is free, the same pair is
    // accepted.
    EXPECT_EQ(KeldIdleAdd(OtherTick, &calls), -2);
    EXPECT_EQ(KeldIdleRemove(OtherTick, &data[3]), 0);
    EXPECT_EQ(KeldIdleRemove(OtherTick, &data[3]), -1);
    EXPECT_EQ(KeldIdleAdd(OtherTick, &calls), 0);
}

TEST_F(KeldIdleTable, PumpRunsOnlyWhileOpenAndAtMostEvery5Ms)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope(clock);
    clock.SetTickCount(0xFFFFFFFDu); // the 5 ms spacing holds across the wrap
    tCalls calls;
    ASSERT_EQ(KeldIdleAdd(RecordTick, &calls), 0);
    KeldIdlePump(); // no gate: the network connection does not exist
    gOpen = false;
    KeldIdleSetGate(IsOpen);
    KeldIdlePump();
    EXPECT_TRUE(calls.mTicks.empty());
    gOpen = true;
    // Runs at the same tick as the two blocked pumps above, so a blocked pump must not start the 5
    // ms spacing.
    KeldIdlePump();
    ASSERT_EQ(calls.mTicks.size(), 1u);
    EXPECT_EQ(calls.mTicks[0], 0xFFFFFFFDu);
    // 0xFFFFFFFD plus 4 wraps to 1, which is too early; one more millisecond gives tick 2 and the
    // second call.
    clock.AdvanceMilliseconds(4);
    KeldIdlePump();
    EXPECT_EQ(calls.mTicks.size(), 1u);
    clock.AdvanceMilliseconds(1);
    KeldIdlePump();
    ASSERT_EQ(calls.mTicks.size(), 2u);
    EXPECT_EQ(calls.mTicks[1], 2u);
}

struct tThreadIdleEntry
{
    int mCalls = 0;
    tThreadIdleEntry* mVictim = nullptr; // removed by this entry's call
};

// Removes its victim from inside the pass, which changes the table while KeldThreadIdleRun is
// walking it.
void ThreadIdleCall(void* data)
{
    auto* entry = static_cast<tThreadIdleEntry*>(data);
    ++entry->mCalls;
    if (entry->mVictim)
        KeldThreadIdleRemove(ThreadIdleCall, entry->mVictim);
}

TEST(KeldThreadIdle, RemovalDuringAPassStillCallsEveryRemainingEntryOnce)
{
    KeldThreadIdleReset();
    tThreadIdleEntry a, b, c, d;
    // If removal moved later entries down while the pass went on to the next index, c would slip
    // into b's place and be skipped.
    a.mVictim = &b; // b sits right after a and is removed before its turn
    for (auto* e : {&a, &b, &c, &d})
        ASSERT_EQ(KeldThreadIdleAdd(ThreadIdleCall, e), 0);
    KeldThreadIdleRun();
    EXPECT_EQ(a.mCalls, 1);
    EXPECT_EQ(b.mCalls, 0);
    EXPECT_EQ(c.mCalls, 1);
    EXPECT_EQ(d.mCalls, 1);
    a.mVictim = nullptr;
    KeldThreadIdleRun();
    // The three remaining entries have each run twice, 3 times 2.
    EXPECT_EQ(a.mCalls + c.mCalls + d.mCalls, 6);
    KeldThreadIdleReset();
}

TEST(KeldThreadIdle, TableHolds32AndIgnoresNullFunctions)
{
    KeldThreadIdleReset();
    tThreadIdleEntry entries[33];
    // A null function reports success but takes no place, or the 32 adds below would not all fit.
    EXPECT_EQ(KeldThreadIdleAdd(nullptr, &entries[0]), 0);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(KeldThreadIdleAdd(ThreadIdleCall, &entries[i]), 0);
    EXPECT_EQ(KeldThreadIdleAdd(ThreadIdleCall, &entries[32]), -1);
    KeldThreadIdleRun();
    EXPECT_EQ(entries[0].mCalls, 1);
    EXPECT_EQ(entries[31].mCalls, 1);
    KeldThreadIdleReset();
}

// Atomic because the idle thread increments the counter while the test thread reads it.
void CountOnIdleThread(void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); }

TEST(KeldThreadIdle, IdleThreadRunsTheTableUntilShutdown)
{
    std::atomic<int> calls{0};
    KeldSysStartup(0);
    ASSERT_EQ(KeldThreadIdleAdd(CountOnIdleThread, &calls), 0);
    // Waits for two calls, but no longer than about 2 seconds (400 times 5 ms), so a dead thread
    // fails the test instead of hanging it.
    for (int i = 0; i < 400 && calls.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The table holds a pointer to the local counter, so the entry has to go before the counter
    // does.
    KeldThreadIdleRemove(CountOnIdleThread, &calls);
    KeldThreadIdleSync();
    KeldSysShutdown();
    EXPECT_GE(calls.load(), 2);
    const int after = calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(calls.load(), after);
}

TEST(KeldText, FormatNeverLeavesACutText)
{
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(KeldFormat(buffer, 8, "%s", "1234567"), 7);
    EXPECT_STREQ(buffer, "1234567");
    // Eight characters need nine bytes with the terminator, so the result is empty text and 0, not
    // seven characters.
    EXPECT_EQ(KeldFormat(buffer, 8, "%s", "12345678"), 0);
    EXPECT_STREQ(buffer, "");
    buffer[0] = 'q';
    // With size 0 not even the terminator may be written, which the 'q' proves.
    EXPECT_EQ(KeldFormat(buffer, 0, "%d", 1), 0);
    EXPECT_EQ(buffer[0], 'q');
}

TEST(KeldText, CopyCatAndCompare)
{
    char buffer[6];
    KeldStrCopy(buffer, "abcdefgh", 6);
    EXPECT_STREQ(buffer, "abcde");
    KeldStrCopy(buffer, "ab", 6);
    // Returns the length of the resulting text, 5, not the three characters that still fitted.
    EXPECT_EQ(KeldStrCat(buffer, "cdefg", 6), 5);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(KeldStrCopyN(buffer, 6, "xyz", 2), 2);
    EXPECT_STREQ(buffer, "xy");
    EXPECT_EQ(KeldStrCopyN(buffer, 6, "x", 4), 1);
    EXPECT_EQ(KeldStrNCaseCmp("HeLLo", "hello", 5), 0);
    EXPECT_EQ(KeldStrNCaseCmp("abc", "abd", 2), 0);
    // The result is the difference of the first unequal characters, here -1, and not just a sign.
    EXPECT_EQ(KeldStrNCaseCmp("abc", "abd", 3), 'c' - 'd');
    EXPECT_EQ(KeldStrNCaseCmp("x", "y", 0), 0);
    const char* text = "Host: Example.COM";
    EXPECT_EQ(KeldStrCaseFind(text, "example.com"), text + 6);
    EXPECT_EQ(KeldStrCaseFind(text, "missing"), nullptr);
    EXPECT_EQ(KeldStrCaseFind(text, ""), nullptr);
    EXPECT_EQ(KeldStrCaseFind(nullptr, "a"), nullptr);
    // Written as a subtraction because 2147483648 does not fit an int, so its negation is no int
    // literal.
    EXPECT_STREQ(KeldIntText(-2147483647 - 1), "-2147483648");
}

TEST(KeldInet, AddressTextBothWays)
{
    uint8_t address[4] = {9, 9, 9, 9};
    EXPECT_EQ(KeldInetAddr(address, "192.168.1.20"), 0);
    EXPECT_EQ(address[0], 192);
    EXPECT_EQ(address[3], 20);
    EXPECT_EQ(KeldInetAddr(address, "10.0.0.7:80"), 0); // the fourth field ends at any non-digit
    EXPECT_EQ(address[3], 7);
    EXPECT_EQ(KeldInetAddr(address, "300.0.0.1"), 0); // a field is one byte and wraps
    // 300 - 256 = 44 remains of the field.
    EXPECT_EQ(address[0], 300 % 256);
    EXPECT_EQ(KeldInetAddr(address, "10.1.2"), -1);
    // A failed parse clears the address left by the call before; the OR is zero only if all four
    // bytes are.
    EXPECT_EQ(address[0] | address[1] | address[2] | address[3], 0);

    char text[16];
    const uint8_t ip[4] = {255, 0, 10, 1};
    EXPECT_EQ(KeldInetText(ip, text, 16), text);
    EXPECT_STREQ(text, "255.0.10.1");
    // This text needs only 11 bytes, yet 15 are refused: the function asks for room for the
    // longest address, 15 characters and the terminator.
    EXPECT_EQ(KeldInetText(ip, text, 15), nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(KeldInetText(ip, text, 0), nullptr);
    EXPECT_STREQ(KeldInetTextU32(0x7F000001u, text, 16), "127.0.0.1");
    // The swapped values are those of a little-endian host.
    EXPECT_EQ(KeldHton16(0x1234), 0x3412);
    EXPECT_EQ(KeldNtoh32(0x11223344u), 0x44332211u);
}

} // namespace
