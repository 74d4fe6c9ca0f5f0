/*
 * Turns a count of seconds into the fixed English date text of HTTP headers, reading the wall
 * clock when the caller passes 0.
 */
#include "AxlNetwork/AxlInternet/HTTPDate.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include "Core/AxlKernel/text/Sprintf.h"

#include <ctime>

int64_t CurrentTimeSeconds()
{
    const int64_t us = Zo::Time::Clock().WallTimeMicroseconds();
    // Rounds toward minus infinity, since plain division would round toward zero: -1 microsecond
    // gives -(1000000 / 1000000) = -1, not 0.
    return us >= 0 ? us / 1000000 : -((-us + 999999) / 1000000);
}

void FormatHTTPDate(std::string& out, int64_t time)
{
    // The names come from tables so that the locale cannot alter the text.
    static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t seconds = time_t(time != 0 ? time : CurrentTimeSeconds());
    struct tm parts = {};
    // A time whose year does not fit struct tm yields an empty string.
    if (!gmtime_r(&seconds, &parts)) {
        out.clear();
        return;
    }
    const char* weekday = parts.tm_wday >= 0 && parts.tm_wday < 7 ? kWeekdays[parts.tm_wday] : "";
    const char* month = parts.tm_mon >= 0 && parts.tm_mon < 12 ? kMonths[parts.tm_mon] : "";
    char text[64];
    Zo::StdC::Snprintf(text, sizeof(text), "%s, %.2u %s %.4u %.2u:%.2u:%.2u GMT", weekday, unsigned(parts.tm_mday), month,
                  unsigned(parts.tm_year + 1900), unsigned(parts.tm_hour), unsigned(parts.tm_min),
                  unsigned(parts.tm_sec));
    out = text;
}
