#pragma once
// DateTime: calendar time as one signed 64-bit count of seconds on the proleptic Gregorian
// calendar, in which 1 January of year 1, 00:00:00 is the value 86,400 (day numbers start
// at 1; 1 January 1970 is 62,135,683,200). The value carries no time zone. Fields past
// their natural range run on (31 February is 3 March, or 2 March in a leap year).

#include <cstdint>

class DateTime
{
public:
    enum Field : uint32_t
    {
        kFieldYear = 1,
        kFieldMonth = 2,       // 1 to 12
        kFieldWeekOfYear = 3,  // 1 to 53
        kFieldWeekOfMonth = 4, // 1 to 5
        kFieldDayOfYear = 5,   // 1 to 366
        kFieldDayOfMonth = 6,  // 1 to 31
        kFieldDayOfWeek = 7,   // 1 Sunday to 7 Saturday
        kFieldHour = 8,
        kFieldMinute = 9,
        kFieldSecond = 10,
    };
    enum TimeKind : int32_t
    {
        kTimeKindUTC = 1,
        kTimeKindLocal = 2,
    };
    // In SetFields: keep the current value of the field.
    static constexpr uint32_t kKeepField = 0xFFFFFFFFu;
    static constexpr int64_t kSecondsPerDay = 86'400;

    explicit DateTime(int64_t seconds = 0) : mSeconds(seconds) {}

    static bool IsLeapYear(uint32_t year);

    // The field's value; 0 for a code outside 1 to 10, and for every field of a value
    // before 1 January of year 1.
    uint32_t GetField(uint32_t code) const;
    // A year, month or day of 0 or kKeepField, and an hour, minute or second of kKeepField,
    // keep the current one. A month above 12 carries into the year; a day or time past its
    // range runs on.
    void SetFields(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second);
    // The current wall-clock time as UTC (kTimeKindUTC) or as local time (any other kind).
    void SetToNow(int32_t kind);
    // Adds count years, months, weeks (codes 3 and 4), days (5 to 7), hours, minutes or
    // seconds; years and months keep the day and the time of day. Other codes do nothing.
    void Add(uint32_t code, int32_t count);

    int64_t GetSeconds() const { return mSeconds; }
    void SetSeconds(int64_t seconds) { mSeconds = seconds; }

private:
    int64_t mSeconds;
};
