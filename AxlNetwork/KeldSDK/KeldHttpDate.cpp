/*
 * Converts between 32-bit seconds and calendar parts, and reads HTTP date texts into seconds. Only
 * the direction from seconds to parts is computed directly; the reverse searches for the second
 * whose parts match. The parser therefore gathers fields with few range checks and leaves it to
 * that search to reject impossible dates, which come back as 0.
 */
#include "AxlNetwork/KeldSDK/KeldHttpDate.h"

#include "Core/AxlKernel/text/CString.h"

#include <cstring>

namespace {

const int32_t kLeapDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int32_t kCommonDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const char* const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsLeap(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Index of the three-letter name at p within names, or -1.
int NameIndex(const char* p, const char* const* names, int count)
{
    // Testing the letters in order stops at the terminator, so a text shorter than three
    // characters is not read past its end.
    if (!IsLetter(p[0]) || !IsLetter(p[1]) || !IsLetter(p[2]))
        return -1;
    for (int i = 0; i < count; ++i)
        if (Zo::StdC::ToLowerAscii(p[0]) == Zo::StdC::ToLowerAscii(names[i][0]) && Zo::StdC::ToLowerAscii(p[1]) == Zo::StdC::ToLowerAscii(names[i][1]) &&
            Zo::StdC::ToLowerAscii(p[2]) == Zo::StdC::ToLowerAscii(names[i][2]))
            return i;
    return -1;
}

const char* SkipLetters(const char* p)
{
    while (IsLetter(*p))
        ++p;
    return p;
}

const char* SkipSeparators(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == ',' || *p == '-' || *p == '/' || *p == '.')
        ++p;
    return p;
}

// Reads a decimal number (saturating far above any date field) and its digit count.
const char* Number(const char* p, int32_t* value, int* digits)
{
    int32_t v = 0;
    int n = 0;
    // Further digits are counted but no longer added once the value reaches 100000000, which keeps
    // it below 2^31 for input of any length.
    for (; IsDigit(*p); ++p, ++n)
        if (v < 100000000)
            v = v * 10 + (*p - '0');
    *value = v;
    *digits = n;
    return p;
}

// Orders by year first and second last, the order the binary search relies on. The day of the year
// and the daylight field take no part.
int Compare(const KeldTimeParts& a, const KeldTimeParts& b)
{
    const int32_t left[6] = {a.mYear, a.mMonth, a.mDay, a.mHour, a.mMinute, a.mSecond};
    const int32_t right[6] = {b.mYear, b.mMonth, b.mDay, b.mHour, b.mMinute, b.mSecond};
    for (int i = 0; i < 6; ++i)
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    return 0;
}

} // namespace

// Peels off whole years, then whole months. For 784111777 there are 9075 days and 31777 seconds
// left, which is 08:49:37; the years 1970 to 1993 take 8766 days, leaving day 309 of 1994, and the
// months to October take 304, so the result is 6 November.
void KeldTimeToParts(KeldTimeParts* parts, uint32_t seconds)
{
    uint32_t days = seconds / 86400u;
    const uint32_t rest = seconds % 86400u;
    parts->mSecond = int32_t(rest % 60);
    parts->mMinute = int32_t(rest / 60 % 60);
    parts->mHour = int32_t(rest / 3600);
    int32_t year = 1970;
    for (;;) {
        const uint32_t length = IsLeap(year) ? 366u : 365u;
        if (days < length)
            break;
        days -= length;
        ++year;
    }
    parts->mYear = year - 1900;
    parts->mYearDay = int32_t(days);
    const int32_t* table = IsLeap(year) ? kLeapDays : kCommonDays;
    int32_t month = 0;
    while (days >= uint32_t(table[month])) {
        days -= uint32_t(table[month]);
        ++month;
    }
    parts->mMonth = month;
    parts->mDay = int32_t(days) + 1;
    parts->mDaylight = 0;
}

// Binary search over the whole 32-bit range, at most about 32 conversions, which works because
// parts grow with the seconds. 30 February or hour 25 equals no candidate and gives 0. The bounds
// are 64-bit so that low can step past 0xFFFFFFFF.
uint32_t KeldTimeFromParts(const KeldTimeParts& parts)
{
    uint64_t low = 0;
    uint64_t high = 0xFFFFFFFFull;
    while (low <= high) {
        const uint64_t middle = low + (high - low) / 2;
        KeldTimeParts candidate;
        KeldTimeToParts(&candidate, uint32_t(middle));
        const int order = Compare(candidate, parts);
        if (order == 0)
            return uint32_t(middle);
        if (order < 0) {
            low = middle + 1;
        } else {
            // Zero is the lowest candidate, and stepping below it would wrap high round to a huge
            // value.
            if (middle == 0)
                break;
            high = middle - 1;
        }
    }
    return 0;
}

uint32_t KeldHttpDateParse(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (NameIndex(p, kDayNames, 7) >= 0) {
        // Skips the rest of the day name, so "Sun," and "Sunday," both work. The name is not
        // checked against the date.
        while (*p && *p != ',' && *p != ' ')
            ++p;
    }
    p = SkipSeparators(p);

    KeldTimeParts parts;
    int32_t month = -1, day = -1, year = -1;
    int32_t value = 0;
    int digits = 0;
    if (const int m = NameIndex(p, kMonthNames, 12); m >= 0) {
        month = m; // asctime: "Nov  6 08:49:37 1994"
        p = SkipSeparators(SkipLetters(p));
        p = Number(p, &day, &digits);
        if (digits == 0)
            return 0;
    } else {
        p = Number(p, &value, &digits);
        if (digits == 0)
            return 0;
        p = SkipSeparators(p);
        if (const int m2 = NameIndex(p, kMonthNames, 12); m2 >= 0) {
            day = value;
            month = m2;
            p = SkipLetters(p);
        } else {
            // Numeric dates put the month first: "11/06/1994" is 6 November. A month of 0 or 13
            // falls outside 0 to 11 and fails in the final search.
            month = value - 1;
            p = Number(p, &day, &digits);
            if (digits == 0)
                return 0;
        }
    }
    // Time and year are accepted in either order, since asctime puts the year last. A number
    // followed by ':' is an hour, the first other number is the year, and anything else, such as
    // "GMT", ends the loop. Without a time the parts stay at midnight.
    bool haveTime = false;
    for (;;) {
        p = SkipSeparators(p);
        if (!IsDigit(*p))
            break;
        p = Number(p, &value, &digits);
        if (*p == ':') {
            if (haveTime)
                return 0;
            int32_t minute = 0, second = 0;
            p = Number(p + 1, &minute, &digits);
            if (digits == 0)
                return 0;
            if (*p == ':') {
                p = Number(p + 1, &second, &digits);
                if (digits == 0)
                    return 0;
            }
            parts.mHour = value;
            parts.mMinute = minute;
            parts.mSecond = second;
            haveTime = true;
        } else if (year < 0) {
            year = value;
        } else {
            break;
        }
    }
    if (year < 0)
        return 0;
    // Short years pivot at 50: 49 becomes 2049, 94 becomes 1994, and the three-digit 100 becomes
    // 2000.
    if (year < 50)
        year += 2000;
    else if (year < 1000)
        year += 1900;
    parts.mDay = day;
    parts.mMonth = month;
    parts.mYear = year - 1900;
    return KeldTimeFromParts(parts);
}
