/*
 * Converts between a signed second count and calendar fields. GetField splits the count into a day
 * number and a time of day, then finds the year, the day within it and the month in turn.
 * SetFields does the reverse, filling kept fields from GetField before it overwrites mSeconds.
 * SetToNow and the year and month cases of Add go through SetFields, while the fixed-length units
 * are added straight to the count.
 */
#include "Core/AxlKernel/time/DateTime.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <ctime>

namespace {

// Days before each month, and at index 13 the length of the year.
constexpr uint32_t kDaysBeforeMonth[2][14] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// The largest year a uint32_t can return. It has the same bits as kKeepField, which is why Add
// stops one year earlier.
constexpr int64_t kLastYear = 0xFFFFFFFFll;

bool IsLeap(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days before 1 January of year (in 64 bits, so that no year wraps).
int64_t DaysBeforeYear(int64_t year)
{
    // Counts the leap days of the years already finished. For 1970, y is 1969: 718,685 + 492 - 19
    // + 4 = 719,162, so 1 January 1970 is day 719,163.
    const int64_t y = year - 1;
    return 365 * y + y / 4 - y / 100 + y / 400;
}

// The year of day number d (d >= 1), exact for every year.
int64_t YearOfDay(int64_t d)
{
    // Counting from zero puts the last day of a 400-year cycle at 146,096, inside its own cycle.
    int64_t n = d - 1;
    const int64_t cycles400 = n / 146097;
    n %= 146097;
    int64_t cycles100 = n / 36524;
    // The fourth century of a cycle has one extra day, so the division can give 4. Day 146,097 has
    // n = 146,096 and 146,096 / 36,524 = 4; capped to 3, it ends as 300 + 96 + 3 + 1 = year 400,
    // not 401.
    if (cycles100 > 3)
        cycles100 = 3;
    n -= cycles100 * 36524;
    const int64_t cycles4 = n / 1461;
    n %= 1461;
    int64_t years = n / 365;
    // The same cap for 31 December of a leap year, where n is 1,460 and 1,460 / 365 is 4.
    if (years > 3)
        years = 3;
    return 400 * cycles400 + 100 * cycles100 + 4 * cycles4 + years + 1;
}

} // namespace

bool DateTime::IsLeapYear(uint32_t year)
{
    return IsLeap(year);
}

uint32_t DateTime::GetField(uint32_t code) const
{
    // Past this check mSeconds is at least one day, so the divisions and remainders below never
    // meet a negative value.
    if (code < kFieldYear || code > kFieldSecond || mSeconds < kSecondsPerDay)
        return 0;
    switch (code) {
    case kFieldHour: return uint32_t((mSeconds / 3600) % 24);
    case kFieldMinute: return uint32_t((mSeconds / 60) % 60);
    case kFieldSecond: return uint32_t(mSeconds % 60);
    default: break;
    }
    // Day 1 is a Monday: 1 % 7 + 1 = 2. The weekday and the time of day need no year, so they are
    // still given for years beyond kLastYear.
    const int64_t day = mSeconds / kSecondsPerDay;
    if (code == kFieldDayOfWeek)
        return uint32_t(day % 7 + 1);
    const int64_t year = YearOfDay(day);
    if (year > kLastYear)
        return 0;
    if (code == kFieldYear)
        return uint32_t(year);
    uint32_t dayOfYear = uint32_t(day - DaysBeforeYear(year));
    if (dayOfYear == 0)
        dayOfYear = 1;
    if (code == kFieldDayOfYear)
        return dayOfYear;
    if (code == kFieldWeekOfYear)
        return (dayOfYear - 1) / 7 + 1;
    const uint32_t* row = kDaysBeforeMonth[IsLeap(year) ? 1 : 0];
    uint32_t month = 0;
    // Takes the first month whose last day is not before dayOfYear. Day 60 is 29 February in a
    // leap year (60 <= 60, then 60 - 31), but 1 March otherwise (60 > 59, then 60 - 59).
    for (uint32_t m = 1; m <= 12; ++m) {
        if (dayOfYear <= row[m + 1]) {
            month = m;
            break;
        }
    }
    if (code == kFieldMonth)
        return month;
    const uint32_t dayOfMonth = dayOfYear - row[month];
    if (code == kFieldDayOfMonth)
        return dayOfMonth;
    return (dayOfMonth - 1) / 7 + 1; // week of the month
}

void DateTime::SetFields(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second)
{
    // All current fields must be read before mSeconds is assigned at the end, since GetField works
    // from it.
    const uint32_t currentYear = GetField(kFieldYear);
    const uint32_t currentMonth = GetField(kFieldMonth);
    const uint32_t currentDay = GetField(kFieldDayOfMonth);
    if (year == 0 || year == kKeepField)
        year = currentYear;
    if (month == 0 || month == kKeepField)
        month = currentMonth;
    if (day == 0 || day == kKeepField)
        day = currentDay;
    if (hour == kKeepField)
        hour = GetField(kFieldHour);
    if (minute == kKeepField)
        minute = GetField(kFieldMinute);
    if (second == kKeepField)
        second = GetField(kFieldSecond);

    // A value before year 1 has no current date: its fields start at 1 January of year 1.
    int64_t fullYear = year ? year : 1;
    if (month == 0)
        month = 1;
    if (day == 0)
        day = 1;
    // Subtracting 1 first keeps December in its own year: month 24 gives one year and month 12,
    // and month 14 of 2023 gives February 2024.
    if (month > 12) {
        fullYear += (month - 1) / 12;
        month = (month - 1) % 12 + 1;
    }
    // The day is added without a limit, which is how it runs on: 31 February 2023 is day 31 + 31 =
    // 62 of the year, or 3 March.
    const int64_t days = DaysBeforeYear(fullYear) + kDaysBeforeMonth[IsLeap(fullYear) ? 1 : 0][month] + day;
    mSeconds = days * kSecondsPerDay + int64_t(uint32_t(hour * 3600u)) + int64_t(uint32_t(minute * 60u)) + int64_t(second);
}

void DateTime::SetToNow(int32_t kind)
{
    const int64_t micro = Zo::Time::Clock().WallTimeMicroseconds();
    // Rounds down for times before 1970 too, where plain division would round towards zero: -1
    // microsecond belongs to second -1, not 0.
    const time_t now = time_t(micro >= 0 ? micro / 1'000'000 : -((-micro + 999'999) / 1'000'000));
    tm broken{};
    // If the conversion fails, the value stays as it was.
    if (!(kind == kTimeKindUTC ? gmtime_r(&now, &broken) : localtime_r(&now, &broken)))
        return;
    SetFields(uint32_t(broken.tm_year + 1900), uint32_t(broken.tm_mon + 1), uint32_t(broken.tm_mday),
              uint32_t(broken.tm_hour), uint32_t(broken.tm_min), uint32_t(broken.tm_sec));
}

void DateTime::Add(uint32_t code, int32_t count)
{
    int64_t unit = 0;
    switch (code) {
    case kFieldYear: {
        int64_t year = int64_t(GetField(kFieldYear)) + count;
        if (year < 1)
            year = 1;
        // Year 0xFFFFFFFF would read as kKeepField in SetFields and leave the year unchanged, so
        // the limit lies one below it.
        if (year > kLastYear - 1)
            year = kLastYear - 1;
        // The day number is kept as it is, so 29 February 2024 plus one year becomes 1 March 2025.
        SetFields(uint32_t(year), kKeepField, kKeepField, kKeepField, kKeepField, kKeepField);
        return;
    }
    case kFieldMonth: {
        // Division and remainder both round towards zero, so a negative count gives a month that
        // may need one borrow. January 2024 minus 14 months: year 2024 - 1, month 1 - 2 = -1,
        // corrected to November 2022.
        int64_t year = int64_t(GetField(kFieldYear)) + count / 12;
        int64_t month = int64_t(GetField(kFieldMonth)) + count % 12;
        if (month <= 0) {
            month += 12;
            --year;
        } else if (month > 12) {
            month -= 12;
            ++year;
        }
        if (year < 1)
            year = 1;
        if (year > kLastYear - 1)
            year = kLastYear - 1;
        SetFields(uint32_t(year), uint32_t(month), kKeepField, kKeepField, kKeepField, kKeepField);
        return;
    }
    case kFieldWeekOfYear:
    case kFieldWeekOfMonth: unit = 604'800; break;
    case kFieldDayOfYear:
    case kFieldDayOfMonth:
    case kFieldDayOfWeek: unit = kSecondsPerDay; break;
    case kFieldHour: unit = 3'600; break;
    case kFieldMinute: unit = 60; break;
    case kFieldSecond: unit = 1; break;
    default: return;
    }
    // In 64 bits: every count of every unit stays in range.
    mSeconds += unit * count;
}
