#include "AxlNetwork/AxlInternet/HostAddressCache.h"
#include "AxlNetwork/AxlInternet/IPv4.h"

#include "Core/AxlKernel/thread/Semaphore.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace {

uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return htonl((uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | d);
}

// A scripted system look-up: known names answer at once, "slow.test" waits for its gate.
struct FakeLookUp
{
    std::atomic<int> mCalls{0};
    Zo::Thread::Semaphore mSlowStarted;
    Zo::Thread::Semaphore mSlowGate;
    Zo::Thread::Semaphore mSlowReturned;

    static uint32_t Call(const char* name, void* context)
    {
        auto* self = static_cast<FakeLookUp*>(context);
        ++self->mCalls;
        if (std::strcmp(name, "slow.test") == 0) {
            self->mSlowStarted.Post();
            self->mSlowGate.Wait();
            self->mSlowReturned.Post(); // the last touch of the fake
            return Address(10, 0, 0, 9);
        }
        if (std::strcmp(name, "example.test") == 0 || std::strcmp(name, "Example.TEST") == 0)
            return Address(10, 0, 0, 1);
        if (std::strcmp(name, "fast.test") == 0)
            return Address(10, 0, 0, 2);
        return kNoAddress;
    }
};

} // namespace

TEST(HostAddressCacheTest, DottedAddressBypassesCache)
{
    HostAddressCache cache;
    FakeLookUp fake;
    cache.SetLookUpFunction(&FakeLookUp::Call, &fake);
    EXPECT_EQ(cache.Resolve("1.2.3.4"), Address(1, 2, 3, 4));
    uint32_t address = 0;
    EXPECT_FALSE(cache.Find("1.2.3.4", address));
    EXPECT_EQ(fake.mCalls.load(), 0);
}

TEST(HostAddressCacheTest, OneLookUpPerNameWhateverTheCase)
{
    HostAddressCache cache;
    FakeLookUp fake;
    cache.SetLookUpFunction(&FakeLookUp::Call, &fake);
    EXPECT_EQ(cache.Resolve("Example.TEST"), Address(10, 0, 0, 1));
    EXPECT_EQ(cache.Resolve("example.test"), Address(10, 0, 0, 1));
    EXPECT_EQ(fake.mCalls.load(), 1);

    // A failed look-up stores nothing and is asked again next time.
    EXPECT_EQ(cache.Resolve("nowhere.test"), kNoAddress);
    EXPECT_EQ(cache.Resolve("nowhere.test"), kNoAddress);
    EXPECT_EQ(fake.mCalls.load(), 3);
}

TEST(HostAddressCacheTest, ExpiredEntryIsLookedUpAgain)
{
    Zo::Time::cManualClock clock;
    // Past 2^32 milliseconds of uptime, where a 32-bit tick count would have wrapped.
    clock.AdvanceMilliseconds(uint64_t(1) << 32);
    Zo::Time::cScopedClock scoped(clock);

    HostAddressCache cache;
    FakeLookUp fake;
    cache.SetLookUpFunction(&FakeLookUp::Call, &fake);
    EXPECT_EQ(cache.Resolve("example.test"), Address(10, 0, 0, 1));
    clock.AdvanceMilliseconds(HostAddressCache::kDefaultLifetimeMs - 1);
    EXPECT_EQ(cache.Resolve("example.test"), Address(10, 0, 0, 1));
    EXPECT_EQ(fake.mCalls.load(), 1);
    clock.AdvanceMilliseconds(1);
    uint32_t address = 0;
    EXPECT_FALSE(cache.Find("EXAMPLE.test", address)); // dropped at its expiry
    EXPECT_EQ(cache.Resolve("example.test"), Address(10, 0, 0, 1));
    EXPECT_EQ(fake.mCalls.load(), 2);

    cache.Store("stored.test", Address(5, 6, 7, 8), 10);
    EXPECT_TRUE(cache.Find("Stored.Test", address));
    EXPECT_EQ(address, Address(5, 6, 7, 8));
    clock.AdvanceMilliseconds(10);
    EXPECT_FALSE(cache.Find("stored.test", address));
}

TEST(HostAddressCacheTest, HangingLookUpTimesOutWhileOthersResolve)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scoped(clock);
    HostAddressCache cache;
    FakeLookUp fake;
    cache.SetLookUpFunction(&FakeLookUp::Call, &fake);

    std::atomic<bool> slowDone{false};
    uint32_t slowAddress = 0;
    std::thread slow([&] {
        slowAddress = cache.Resolve("slow.test");
        slowDone = true;
    });
    fake.mSlowStarted.Wait();
    // The hanging name holds no lock: another name resolves at once.
    EXPECT_EQ(cache.Resolve("fast.test"), Address(10, 0, 0, 2));
    EXPECT_FALSE(slowDone.load());

    clock.AdvanceMilliseconds(HostAddressCache::kDefaultLookUpTimeoutMs);
    slow.join();
    EXPECT_EQ(slowAddress, kNoAddress);

    // The late answer is dropped.
    fake.mSlowGate.Post();
    fake.mSlowReturned.Wait();
    uint32_t address = 0;
    EXPECT_FALSE(cache.Find("slow.test", address));
}

TEST(IPv4Test, ParseIPv4)
{
    EXPECT_EQ(ParseIPv4("16909060"), Address(1, 2, 3, 4));
    EXPECT_EQ(ParseIPv4("0"), Address(0, 0, 0, 0));
    EXPECT_EQ(ParseIPv4("4294967294"), Address(255, 255, 255, 254));
    // Digit texts past 32 bits are refused instead of wrapping onto another host.
    EXPECT_EQ(ParseIPv4("4294967296"), kNoAddress);
    EXPECT_EQ(ParseIPv4("99999999999"), kNoAddress);
    EXPECT_EQ(ParseIPv4("10.1.2.3"), Address(10, 1, 2, 3));
    EXPECT_EQ(ParseIPv4("1.2.3.x"), inet_addr("1.2.3.x"));
    EXPECT_EQ(ParseIPv4("abc"), kNoAddress);
    EXPECT_EQ(ParseIPv4("12a"), kNoAddress);
    EXPECT_EQ(ParseIPv4(""), kNoAddress);
    EXPECT_EQ(ParseIPv4(nullptr), kNoAddress);

    EXPECT_TRUE(IsDottedIPv4("127.0.0.1"));
    EXPECT_FALSE(IsDottedIPv4("example.test"));
    EXPECT_FALSE(IsDottedIPv4(nullptr));
}

TEST(IPv4Test, FormatIPv4)
{
    char buffer[32];
    EXPECT_EQ(FormatIPv4(Address(1, 2, 3, 4), buffer, sizeof(buffer), true), 7u);
    EXPECT_STREQ(buffer, "1.2.3.4");
    // The address word as it lies in memory, read as a signed number.
    EXPECT_EQ(FormatIPv4(Address(1, 2, 3, 4), buffer, sizeof(buffer), false), 8u);
    EXPECT_STREQ(buffer, "67305985");
    EXPECT_EQ(FormatIPv4(Address(255, 255, 255, 254), buffer, sizeof(buffer), false), 9u);
    EXPECT_STREQ(buffer, "-16777217");
    EXPECT_EQ(FormatIPv4(Address(10, 20, 30, 40), buffer, 11, true), 0u);
    EXPECT_STREQ(buffer, "");
}

TEST(IPv4Test, InterfaceAddressesAndSystemLookUp)
{
    bool loopback = false;
    uint32_t address = 0;
    uint32_t index = 0;
    for (; GetInterfaceAddress(address, index); ++index)
        loopback = loopback || address == Address(127, 0, 0, 1);
    EXPECT_TRUE(loopback);
    EXPECT_FALSE(GetInterfaceAddress(address, index));

    EXPECT_EQ(LookUpHost("localhost", 10000), Address(127, 0, 0, 1));
    EXPECT_EQ(LookUpHost("", 10000), kNoAddress);
    EXPECT_EQ(LookUpHost("no-such-host.invalid", 3000), kNoAddress);
}
