#include "Core/VardaSDK/include/VardaSDK/TimeValue.h"

bool TimeValue::parse(const char* text, TimeValue& out)
{
    if (!text || !*text)
        return false;
    // days, hours, minutes, seconds, milliseconds; a unit given twice keeps the last number.
    uint64_t parts[5] = {};
    const char* p = text;
    while (*p) {
        if (*p < '0' || *p > '9')
            return false;
        uint64_t number = 0;
        while (*p >= '0' && *p <= '9') {
            number = number * 10 + uint64_t(*p - '0');
            if (number > 4294967295u)
                return false;
            ++p;
        }
        int unit;
        if (*p == 'd')
            unit = 0, ++p;
        else if (*p == 'h')
            unit = 1, ++p;
        else if (p[0] == 'm' && p[1] == 's')
            unit = 4, p += 2;
        else if (*p == 'm')
            unit = 2, ++p;
        else if (*p == 's')
            unit = 3, ++p;
        else
            return false;
        parts[unit] = number;
        if (*p == ':') {
            ++p;
            if (!*p)
                return false;
        }
    }
    int64_t total = int64_t(parts[0]);
    static const int64_t kScale[] = {24, 60, 60, 1000};
    for (int i = 0; i < 4; ++i)
        if (__builtin_mul_overflow(total, kScale[i], &total) || __builtin_add_overflow(total, int64_t(parts[i + 1]), &total))
            return false;
    if (__builtin_mul_overflow(total, int64_t(1000), &total))
        return false;
    out.mMicroseconds = total;
    return true;
}
