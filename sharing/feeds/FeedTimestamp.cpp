#include "sharing/feeds/FeedTimestamp.h"

#include <climits>

namespace {

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// One "%d": white space, an optional sign, at least one digit (saturated to the int range).
bool ReadInt(const char16_t*& at, int32_t& out)
{
    const char16_t* p = at;
    while (IsSpace(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == u'+' || *p == u'-') {
        negative = *p == u'-';
        ++p;
    }
    if (*p < u'0' || *p > u'9') {
        return false;
    }
    int64_t value = 0;
    while (*p >= u'0' && *p <= u'9') {
        if (value < INT_MAX) {
            value = value * 10 + (*p - u'0');
        }
        ++p;
    }
    if (value > INT_MAX) {
        value = INT_MAX;
    }
    out = static_cast<int32_t>(negative ? -value : value);
    at = p;
    return true;
}

// "%d<sep>%d<sep>%d" (or two numbers when c is null).
bool ReadGroup(const char16_t*& at, char16_t separator, int32_t* values, int count)
{
    const char16_t* p = at;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (*p != separator) {
                return false;
            }
            ++p;
        }
        if (!ReadInt(p, values[i])) {
            return false;
        }
    }
    at = p;
    return true;
}

const char16_t* FindAny(const char16_t* text, char16_t a, char16_t b)
{
    for (; *text != 0; ++text) {
        if (*text == a || *text == b) {
            return text;
        }
    }
    return nullptr;
}

// A field as the calendar takes it: negative values would wrap into huge ones.
uint32_t Field(int32_t value)
{
    return value < 0 ? 0u : static_cast<uint32_t>(value);
}

// Hours and minutes of an offset stay within a day of minutes, so the sum cannot wrap.
int32_t Bound(int32_t value)
{
    return value > 100000 ? 100000 : (value < -100000 ? -100000 : value);
}

} // namespace

bool ParseFeedTimestamp(const char16_t* text, DateTime& out)
{
    DateTime result;
    result.SetToNow(DateTime::kTimeKindUTC);
    bool understood = false;
    [&] {
        if (text == nullptr) {
            return;
        }
        const char16_t* at = text;
        int32_t date[3] = {};
        if (!ReadGroup(at, u'-', date, 3)) {
            return;
        }
        const char16_t* t = FindAny(text, u'T', u't');
        if (t == nullptr) {
            return;
        }
        const char16_t* p = t + 1;
        int32_t time[3] = {};
        if (!ReadGroup(p, u':', time, 3)) {
            return;
        }
        // Years past the calendar's range would overflow its day count.
        const uint32_t year = Field(date[0]) > 200000u ? 200000u : Field(date[0]);
        result.SetFields(year, Field(date[1]) > 1000u ? 1000u : Field(date[1]),
                         Field(date[2]) > 100000u ? 100000u : Field(date[2]), Field(Bound(time[0])),
                         Field(Bound(time[1])), Field(Bound(time[2])));
        if (FindAny(t, u'Z', u'z') != nullptr) {
            understood = true;
            return;
        }
        const char16_t* sign = FindAny(t, u'+', u'-');
        if (sign == nullptr) {
            understood = true; // no zone given: UTC
            return;
        }
        const char16_t* q = sign + 1;
        int32_t offset[2] = {};
        int32_t hours = 0;
        int32_t minutes = 0;
        if (ReadGroup(q, u':', offset, 2)) {
            hours = offset[0];
            minutes = offset[1];
        } else if (q = sign + 1; ReadInt(q, offset[0])) {
            hours = offset[0] / 100;
            minutes = offset[0] % 100;
        } else {
            return;
        }
        const int32_t direction = *sign == u'-' ? 1 : -1;
        result.Add(DateTime::kFieldHour, direction * Bound(hours));
        result.Add(DateTime::kFieldMinute, direction * Bound(minutes));
        understood = true;
    }();
    out = result;
    return understood;
}
