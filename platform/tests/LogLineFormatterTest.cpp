/*
 * Formats log lines through the LogLineFormatter singleton, which the fixture creates before each
 * test and destroys after it. Line wraps one call, returning the text and leaving the success flag
 * in mOk, so mOk describes the latest call only.
 */
#include "platform/src/core/Allocator.h"
#include "platform/src/core/LogLineFormatter.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

using namespace tz::core;

class LogLineFormatterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected date and time are UTC; tzset makes the C library take up the changed
        // variable.
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_NE(LogLineFormatter::Create(tz::core::GetAllocator()), nullptr);
    }
    void TearDown() override { LogLineFormatter::Destroy(); }
    std::string Line(size_t size, const LogMessageSource& s, const char* message)
    {
        // The filler shows a missing or misplaced terminator, since the result is read up to the
        // first zero byte.
        std::string buffer(size, '#');
        mOk = LogLineFormatter::Get()->FormatLineV(buffer.data(), size, s, "%s", message);
        return buffer.c_str();
    }
    bool mOk = false;
};

TEST_F(LogLineFormatterTest, OptionsSelectTheFields)
{
    LogMessageSource s;
    EXPECT_EQ(Line(64, s, "bare"), "bare");
    EXPECT_TRUE(mOk);

    Zo::Time::cManualClock clock(0, int64_t(1'700'000'000) * 1'000'000); // 2023-11-14 22:13:20 UTC
    Zo::Time::cScopedClock scope(clock);
    s.optionDate = s.optionTime = 1;
    EXPECT_EQ(Line(64, s, "msg"), "11/14/23,22:13:20,msg");

    LogMessageSource all;
    std::strcpy(all.prefix, "AUD");
    all.name = "mixer";
    all.number = -7;
    all.enableNameAndNumber = 1;
    all.optionPrefix = all.optionName = all.optionNumber = all.optionLineEnd = 1;
    EXPECT_EQ(Line(64, all, "x"), "AUD,mixer,-7,x\n");
    // The name and number options are still set, but this switch overrides both.
    all.enableNameAndNumber = 0;
    EXPECT_EQ(Line(64, all, "x"), "AUD,x\n");
}

TEST_F(LogLineFormatterTest, LongMessagesAreCutAndPrefixesBounded)
{
    LogMessageSource s;
    s.optionLineEnd = 1;
    // Eight bytes hold seven characters and the terminator. The cut message leaves no room for the
    // line end, and the call still succeeds.
    EXPECT_EQ(Line(8, s, "0123456789"), "0123456");
    EXPECT_TRUE(mOk);
    std::strcpy(s.prefix, "a prefix longer than the line");
    s.optionPrefix = 1;
    // The 29-character prefix cannot fit in 16 bytes; unlike a long message, it fails the call and
    // leaves an empty line.
    EXPECT_EQ(Line(16, s, "m"), "");
    EXPECT_FALSE(mOk);
}
