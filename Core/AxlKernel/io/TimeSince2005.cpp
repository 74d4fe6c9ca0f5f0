/*
 * Subtracts the start of 2005 from the clock's wall time, with the start taken in local time for
 * the seconds and in UTC for the microseconds.
 */
#include "Core/AxlKernel/io/TimeSince2005.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <ctime>

namespace {

// 2005-01-01 00:00:00 UTC in seconds since 1970.
constexpr int64_t kEpoch2005Utc = 1104537600;

// Rounds down where plain division rounds toward zero: -7 / 2 gives -3, less 1 is -4.
int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

void SecondsSince2005(uint32_t* record)
{
    if (!record)
        return;
    // tm_year counts from 1900, so 105 is 2005; tm_isdst -1 leaves daylight saving to mktime.
    std::tm start{};
    start.tm_year = 105;
    start.tm_mon = 0;
    start.tm_mday = 1;
    start.tm_isdst = -1;
    const int64_t localStart = int64_t(std::mktime(&start));
    const int64_t now = FloorDiv(Zo::Time::Clock().WallTimeMicroseconds(), 1'000'000);
    *record = uint32_t(uint64_t(now - localStart) & 0x7FFFFFFFu);
}

uint32_t MicrosecondsSince2005(uint64_t* out)
{
    // The difference of two 100-nanosecond counts, taken unsigned, then in microseconds.
    const uint64_t now100ns = uint64_t(Zo::Time::Clock().WallTimeMicroseconds()) * 10;
    const uint64_t start100ns = uint64_t(kEpoch2005Utc) * 10'000'000;
    const uint64_t value = ((now100ns - start100ns) / 10) & 0x0FFFFFFFFFFFFFFFull;
    if (out)
        *out = value;
    return uint32_t(value);
}
