/*
 * Checks two counters that start with the year 2005, one in seconds from local midnight and one in
 * microseconds from UTC midnight. Each test fixes the wall clock through a scoped manual clock,
 * and the local one fixes the time zone too. Results therefore do not depend on the machine's
 * settings.
 */
#include "Core/AxlKernel/io/TimeSince2005.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr int64_t k2005Utc = 1104537600; // seconds since 1970

// Runs with the TZ variable set, restoring it afterwards.
class cTimeZone
{
public:
    explicit cTimeZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        mHad = old != nullptr;
        // The text is copied because setenv may invalidate the pointer from getenv.
        if (old)
            mOld = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~cTimeZone()
    {
        if (mHad)
            setenv("TZ", mOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool mHad;
    std::string mOld;
};

} // namespace

TEST(TimeSince2005Test, SecondsCountFromLocalMidnight)
{
    cTimeZone zone("EST5"); // five hours behind UTC, no summer time
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope(clock);
    uint32_t record = 0xFFFFFFFF;
    clock.SetWallTimeMicroseconds((k2005Utc + 5 * 3600 + 1) * 1'000'000);
    SecondsSince2005(&record);
    EXPECT_EQ(record, 1u);
    // This is 1.000001 s before local midnight; rounding down gives -2, and -2 masked to 31 bits
    // is 0x7FFFFFFE.
    clock.SetWallTimeMicroseconds((k2005Utc + 5 * 3600 - 1) * 1'000'000 - 1); // before it: masked to 31 bits
    SecondsSince2005(&record);
    EXPECT_EQ(record, 0x7FFFFFFEu);
    clock.SetWallTimeMicroseconds((k2005Utc + 5 * 3600 + 86400) * 1'000'000 + 999'999);
    SecondsSince2005(&record);
    EXPECT_EQ(record, 86400u);
}

TEST(TimeSince2005Test, MicrosecondsCountFromUtcMidnight)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope(clock);
    clock.SetWallTimeMicroseconds((k2005Utc + 1) * 1'000'000);
    uint64_t value = 0;
    EXPECT_EQ(MicrosecondsSince2005(&value), 1'000'000u);
    EXPECT_EQ(value, 1'000'000u);
    // The return value is the low 32 bits: 2^33 + 5 leaves 5, while the full count goes through
    // the pointer.
    clock.SetWallTimeMicroseconds(k2005Utc * 1'000'000 + (int64_t(1) << 33) + 5);
    EXPECT_EQ(MicrosecondsSince2005(&value), 5u);
    EXPECT_EQ(value, (uint64_t(1) << 33) + 5);
    EXPECT_EQ(MicrosecondsSince2005(nullptr), 5u);
    clock.SetWallTimeMicroseconds(k2005Utc * 1'000'000 - 1); // before 2005: a 60-bit count
    MicrosecondsSince2005(&value);
    EXPECT_EQ(value >> 60, 0u);
}
