/*
 * Checks a calendar value that counts seconds, with day 1 being 1 January of year 1. Most tests
 * build a value through Make, which sets the six fields, and then read fields back or compare the
 * seconds. Setting and adding share the same rule for overflow: a field beyond its range carries
 * into the next larger one. The current time is read through a manual clock, so that test does not
 * depend on when it runs.
 */
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/DateTime.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Leaves a field as it is when passed to SetFields. Zero does the same for year, month and day,
// which have no zero value, but is a real value for hour, minute and second.
constexpr uint32_t kKeep = DateTime::kKeepField;

DateTime Make(uint32_t year, uint32_t month, uint32_t day, uint32_t hour = 0, uint32_t minute = 0, uint32_t second = 0)
{
    DateTime value;
    value.SetFields(year, month, day, hour, minute, second);
    return value;
}

void ExpectDate(const DateTime& value, uint32_t year, uint32_t month, uint32_t day)
{
    EXPECT_EQ(value.GetField(DateTime::kFieldYear), year);
    EXPECT_EQ(value.GetField(DateTime::kFieldMonth), month);
    EXPECT_EQ(value.GetField(DateTime::kFieldDayOfMonth), day);
}

TEST(DateTimeTest, EpochValues)
{
    // Day 1 starts at 86,400 and not at 0, so seconds equal the day number times 86,400 plus the
    // time of day. For 1970 that is 719,163 * 86,400 = 62,135,683,200.
    EXPECT_EQ(Make(1, 1, 1).GetSeconds(), 86'400);
    EXPECT_EQ(Make(1, 1, 1).GetField(DateTime::kFieldDayOfWeek), 2u); // Monday
    const DateTime unix = Make(1970, 1, 1);
    EXPECT_EQ(unix.GetSeconds(), 62'135'683'200);
    EXPECT_EQ(unix.GetField(DateTime::kFieldDayOfWeek), 5u); // Thursday
}

TEST(DateTimeTest, FieldsOfOneValue)
{
    const DateTime value = Make(2008, 12, 31, 23, 59, 58);
    // Indexed by field code; codes 0 and 11 lie outside the calendar fields and read as 0. Week 53
    // is not the ISO 8601 number, which is 1 for this date. Days of the week count from Sunday as
    // 1.
    const uint32_t expected[] = {0, 2008, 12, 53, 5, 366, 31, 4 /* Wednesday */, 23, 59, 58, 0};
    for (uint32_t code = 0; code <= 11; ++code)
        EXPECT_EQ(value.GetField(code), expected[code]) << code;
    EXPECT_EQ(value.GetSeconds(), Make(2008, 12, 31, 23, 59, 58).GetSeconds()); // reading changes nothing
}

// Noon is used, hence the 43,200 added to the day's seconds. The century ends pin down the leap
// rule: year 100 closes on day 36,500 + 24 = 36,524 because it has no leap day itself, and year
// 400 on 146,000 + 97 = 146,097 because it has one.
TEST(DateTimeTest, CalendarRoundTripsOverEveryEra)
{
    // Day numbers from the proleptic Gregorian calendar; some lie outside the years a
    // simple estimate of the year gets right.
    const struct
    {
        uint32_t year, month, day;
        int64_t dayNumber;
        uint32_t dayOfYear;
    } cases[] = {
        {1, 1, 1, 1, 1},
        {1, 12, 31, 365, 365},
        {100, 12, 31, 36'524, 365},
        {400, 12, 31, 146'097, 366},
        {1000, 3, 1, 364'937, 60},
        {1504, 12, 31, 549'324, 366},
        {1600, 2, 29, 584'082, 60},
        {1900, 3, 1, 693'655, 60},
        {2000, 2, 29, 730'179, 60},
        {3012, 1, 1, 1'099'745, 1},
        {4000, 12, 31, 1'460'970, 366},
        {9999, 12, 31, 3'652'059, 365},
    };
    for (const auto& c : cases) {
        const DateTime value = Make(c.year, c.month, c.day, 12, 0, 0);
        EXPECT_EQ(value.GetSeconds(), c.dayNumber * 86'400 + 43'200) << c.year;
        ExpectDate(value, c.year, c.month, c.day);
        EXPECT_EQ(value.GetField(DateTime::kFieldDayOfYear), c.dayOfYear) << c.year;
    }
}

TEST(DateTimeTest, SetFieldsKeepsAndCarries)
{
    DateTime value = Make(2010, 6, 15, 13, 45, 30);
    value.SetFields(kKeep, 0, kKeep, 0, kKeep, kKeep); // hour 0 is midnight
    ExpectDate(value, 2010, 6, 15);
    EXPECT_EQ(value.GetField(DateTime::kFieldHour), 0u);
    EXPECT_EQ(value.GetField(DateTime::kFieldMinute), 45u);
    // Zero keeps the year and the day here but sets the second to 0, so the two meanings of zero
    // meet in one call.
    value.SetFields(0, kKeep, 0, 7, kKeep, 0);
    ExpectDate(value, 2010, 6, 15);
    EXPECT_EQ(value.GetField(DateTime::kFieldHour), 7u);
    EXPECT_EQ(value.GetField(DateTime::kFieldSecond), 0u);

    // Month 14 is twelve months and two more, so February of the next year. Month 25 goes two
    // years on, to January.
    ExpectDate(Make(2011, 14, 1), 2012, 2, 1);
    ExpectDate(Make(2011, 25, 1), 2013, 1, 1);
    ExpectDate(Make(2009, 2, 31), 2009, 3, 3); // days run on
    // The carry runs from the smallest field up: 61 seconds give 1 and a minute, 62 minutes give 2
    // and an hour, and 26 hours give 2 and a day.
    const DateTime late = Make(2009, 1, 1, 25, 61, 61);
    ExpectDate(late, 2009, 1, 2);
    EXPECT_EQ(late.GetField(DateTime::kFieldHour), 2u);
    EXPECT_EQ(late.GetField(DateTime::kFieldMinute), 2u);
    EXPECT_EQ(late.GetField(DateTime::kFieldSecond), 1u);
}

// A default value lies before day 1, so its date fields read 0. With nothing to keep, zero date
// fields fall back to 1 January of year 1: 86,400 plus 3,600 + 120 + 3.
TEST(DateTimeTest, ValueBeforeYearOneHasNoFields)
{
    DateTime value;
    for (uint32_t code = 1; code <= 10; ++code)
        EXPECT_EQ(value.GetField(code), 0u) << code;
    value.SetFields(0, 0, 0, 1, 2, 3);
    EXPECT_EQ(value.GetSeconds(), 86'400 + 3'723);
}

// Adding months or years keeps the day number and lets it run over: 31 January 2009 plus a month
// is 31 February, which becomes 3 March. An unknown code such as 11 changes nothing. The last row
// needs 4,000 * 604,800 = 2,419,200,000 seconds, more than a signed 32-bit integer holds.
TEST(DateTimeTest, AddCalendarUnits)
{
    const struct
    {
        uint32_t year, month, day;
        uint32_t code;
        int32_t count;
        uint32_t toYear, toMonth, toDay;
    } cases[] = {
        {2009, 1, 31, DateTime::kFieldMonth, 1, 2009, 3, 3},
        {2008, 1, 31, DateTime::kFieldMonth, 1, 2008, 3, 2},
        {2008, 2, 29, DateTime::kFieldYear, 1, 2009, 3, 1},
        {2010, 1, 15, DateTime::kFieldMonth, -1, 2009, 12, 15},
        {2010, 1, 15, DateTime::kFieldMonth, -13, 2008, 12, 15},
        {2010, 11, 15, DateTime::kFieldMonth, 3, 2011, 2, 15},
        {2010, 11, 15, DateTime::kFieldMonth, 25, 2012, 12, 15},
        {2010, 1, 15, DateTime::kFieldYear, -10, 2000, 1, 15},
        {2010, 12, 31, DateTime::kFieldDayOfMonth, 1, 2011, 1, 1},
        {2010, 12, 31, DateTime::kFieldDayOfYear, -365, 2009, 12, 31},
        {2010, 12, 31, DateTime::kFieldWeekOfYear, 1, 2011, 1, 7},
        {2010, 12, 31, DateTime::kFieldWeekOfMonth, -1, 2010, 12, 24},
        {2010, 12, 31, DateTime::kFieldHour, 24, 2011, 1, 1},
        {2010, 12, 31, DateTime::kFieldMinute, -1440, 2010, 12, 30},
        {2010, 12, 31, DateTime::kFieldSecond, 86'400, 2011, 1, 1},
        {2010, 12, 31, 11, 5, 2010, 12, 31},
        {2000, 1, 1, DateTime::kFieldWeekOfYear, 4'000, 2076, 8, 29}, // beyond a 32-bit product
    };
    for (const auto& c : cases) {
        DateTime value = Make(c.year, c.month, c.day, 10, 20, 30);
        value.Add(c.code, c.count);
        ExpectDate(value, c.toYear, c.toMonth, c.toDay);
        // Hour and minute must survive in all rows, since even the hour, minute and second rows
        // add exactly one day.
        EXPECT_EQ(value.GetField(DateTime::kFieldHour), 10u) << c.code << " " << c.count;
        EXPECT_EQ(value.GetField(DateTime::kFieldMinute), 20u) << c.code << " " << c.count;
    }
}

TEST(DateTimeTest, NowComesFromTheClock)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope(clock);
    // The quarter second is there to be dropped: the value compared below has whole seconds.
    clock.SetWallTimeMicroseconds(1'234'567'890'250'000); // 2009-02-13 23:31:30.25 UTC
    DateTime value;
    value.SetToNow(DateTime::kTimeKindUTC);
    EXPECT_EQ(value.GetSeconds(), Make(2009, 2, 13, 23, 31, 30).GetSeconds());

    value.SetToNow(DateTime::kTimeKindLocal);
    // The expectation comes from the C library for the same instant, so the check holds in
    // whatever time zone the machine uses. Its years count from 1900 and its months from 0, hence
    // the adjustments.
    const time_t now = 1'234'567'890;
    tm local{};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    EXPECT_EQ(value.GetSeconds(), Make(uint32_t(local.tm_year + 1900), uint32_t(local.tm_mon + 1), uint32_t(local.tm_mday),
                                       uint32_t(local.tm_hour), uint32_t(local.tm_min), uint32_t(local.tm_sec))
                                      .GetSeconds());
}

// Years divisible by 100 are leap years only when 400 divides them too, which separates 1900 and
// 2100 from 2000 and 2400.
TEST(DateTimeTest, LeapYears)
{
    const struct
    {
        uint32_t year;
        bool leap;
    } cases[] = {{1900, false}, {2000, true}, {2008, true}, {2009, false}, {2100, false}, {2400, true}};
    for (const auto& c : cases)
        EXPECT_EQ(DateTime::IsLeapYear(c.year), c.leap) << c.year;
}

} // namespace
