/*
 * Builds a log line by appending the prefixes chosen in the flags, then the message, a newline if
 * missing, and a location line for high levels. Each call reuses one string member, so a returned
 * line lasts only until the next Format call. The stopwatch is also kept between calls, which
 * makes the elapsed time run on from line to line. Nothing here locks, so calls on one formatter
 * must not overlap.
 */
#include "Core/AxlKernel/trace/LogFormatterFancy.h"

#include <ctime>
#include <new>

#include "Core/AxlKernel/text/Sprintf.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/trace/ILogRecord.h"
#include "Core/AxlKernel/trace/LogFormatterSimple.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

namespace Zo::Trace {

namespace {
// Month abbreviations of "%b", independent of the C library's locale.
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
} // namespace

LogFormatterFancy::LogFormatterFancy(const char* name)
{
    SetName(name);
}

void* LogFormatterFancy::AsInterface(uint32_t id)
{
    if (id == kIIdTraceObject || id == kIIdLogFormatter || id == kIIdLogFormatterFancy)
        return this;
    return nullptr;
}

const char* LogFormatterFancy::Format(const ILogRecord* record)
{
    if (!record)
    {
        mLine.clear();
        return mLine.c_str();
    }
    const TraceHelper* helper = record->GetHelper();
    const int32_t level = helper ? helper->GetLevel() : 0;
    const char* text = record->GetText() ? record->GetText() : "";
    // The pass-through hands back the record's own pointer, without adding a newline; the result
    // must not outlive the record's text.
    if (mFlags == 0 && level < mLocationLevel)
        return text;

    mLine.clear();
    char buffer[64];
    if (mFlags & (kFlagElapsed | kFlagElapsedRestart))
    {
        const uint64_t elapsed = mStopwatch.GetElapsedTime();
        const uint64_t seconds = elapsed / 1000;
        const uint32_t milliseconds = uint32_t(elapsed % 1000);
        // As a UTC time of day: hours wrap at 24.
        const uint32_t daySeconds = uint32_t(seconds % 86400);
        // For example, 3725042 ms gives 3725 seconds and 42 ms, printed as "01:02:05:042 "; 90000
        // seconds (25 hours) wraps to 3600 and prints as "01:00:00 ".
        if (mFlags & kFlagMilliseconds)
            Zo::StdC::Snprintf(buffer, sizeof buffer, "%02u:%02u:%02u:%03u ", daySeconds / 3600, daySeconds / 60 % 60,
                               daySeconds % 60, milliseconds);
        else
            Zo::StdC::Snprintf(buffer, sizeof buffer, "%02u:%02u:%02u ", daySeconds / 3600, daySeconds / 60 % 60,
                               daySeconds % 60);
        mLine += buffer;
        // Restarted only after the value has been printed, so the next line shows the time since
        // this one.
        if (mFlags & kFlagElapsedRestart)
            mStopwatch.Restart();
    }
    if (mFlags & kFlagDateTime)
    {
        const std::time_t now = std::time_t(Zo::Time::Clock().WallTimeMicroseconds() / 1000000);
        // localtime_r fills a caller-owned struct, where localtime would share a static one
        // between threads.
        std::tm local{};
        localtime_r(&now, &local);
        Zo::StdC::Snprintf(buffer, sizeof buffer, "%s %02d %02d:%02d:%02d ", kMonths[local.tm_mon % 12], local.tm_mday,
                           local.tm_hour, local.tm_min, local.tm_sec);
        mLine += buffer;
    }
    if ((mFlags & kFlagGroup) && helper)
    {
        mLine += helper->GetGroup() ? helper->GetGroup() : "";
        mLine += ' ';
    }
    if (mFlags & kFlagLevelName)
    {
        mLine += record->GetLevelName() ? record->GetLevelName() : "";
        mLine += ' ';
    }
    mLine += text;
    // The location must start on its own line, and a message that already ends in a newline gets
    // no second one.
    if (mLine.empty() || mLine.back() != '\n')
        mLine += '\n';
    if (helper && level >= mLocationLevel)
        AppendLocationLine(mLine, helper);
    return mLine.c_str();
}

ILogFormatter* LogFormatterFancy::Clone() const
{
    auto* clone = new (std::nothrow) LogFormatterFancy(mName.c_str()); // "ZoTrace/LogFormatterFancy/LogFormatterFancy"
    if (!clone)
        return nullptr;
    // The stopwatch is not copied: the clone measures from its own construction.
    clone->mFlags = mFlags;
    clone->mLocationLevel = mLocationLevel;
    return clone;
}

} // namespace Zo::Trace
