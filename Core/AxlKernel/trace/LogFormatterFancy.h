#pragma once
// LogFormatterFancy: a line with optional prefixes (elapsed time, date and time, group, level
// name) and, from the location level up, a "file(line): function" line.

#include <cstdint>
#include <string>

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/time/Stopwatch.h"
#include "Core/AxlKernel/trace/ILogFormatter.h"

namespace Zo::Trace {

class LogFormatterFancy : public tPlainCounted<ILogFormatter>
{
public:
    enum Flags : uint16_t
    {
        kFlagElapsed = 0x01,        // the stopwatch's elapsed time, "%H:%M:%S "
        kFlagElapsedRestart = 0x02, // as 0x01, restarting after each line
        kFlagMilliseconds = 0x04,   // with 0x01 or 0x02: "%H:%M:%S:mmm "
        kFlagDateTime = 0x08,       // local date and time, "%b %d %H:%M:%S "
        kFlagGroup = 0x10,
        kFlagLevelName = 0x20,
    };

    explicit LogFormatterFancy(const char* name = nullptr);

    void* AsInterface(uint32_t id) override;
    // With flags 0 and a level below the location level, the record's own text.
    const char* Format(const ILogRecord* record) override;
    void SetName(const char* name) override { mName = name ? name : ""; }
    const char* GetName() const override { return mName.c_str(); }
    ILogFormatter* Clone() const override;

    virtual void SetFlags(uint16_t flags) { mFlags = flags; }
    uint16_t GetFlags() const { return mFlags; }
    void SetLocationLevel(int32_t level) { mLocationLevel = level; }

private:
    std::string mName;
    uint16_t mFlags = 0;
    int32_t mLocationLevel = 100;
    Zo::StdC::Stopwatch mStopwatch{Zo::StdC::Stopwatch::kUnitsMilliseconds, true};
    std::string mLine;
};

} // namespace Zo::Trace
