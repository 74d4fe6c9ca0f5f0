#include "Core/AxlKernel/trace/LogFormatterFancy.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/tests/TraceTestSupport.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/TimerCalibration.h"
#include "Core/AxlKernel/trace/LogFormatterSimple.h"
#include "Core/AxlKernel/trace/LogRecord.h"

using namespace Zo::Trace;

// The stopwatch's calibration follows the manual clock while a test runs.
class LogFormatterFancyTest : public Zo::Test::TraceFixture
{
protected:
    LogFormatterFancyTest() : mScope(mClock) { Zo::StdC::ResetTimerCalibration(); }
    ~LogFormatterFancyTest() override { Zo::StdC::ResetTimerCalibration(); }

    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope;
};

namespace {
const SourceLocation kHere{"Fmt.cpp", 42, "Go"};
}

TEST_F(LogFormatterFancyTest, ElapsedTimePrefixes)
{
    Zo::Time::cManualClock& clock = mClock;
    zostl::intrusive_ptr<LogFormatterFancy> formatter(new LogFormatterFancy("Patching"));
    TraceHelper helper(4, "Patching", 50, kHere);
    const LogRecord record(0, &helper, "text", "Info");

    struct Case
    {
        uint16_t flags;
        uint64_t advanceMs;
        const char* line;
    };
    const Case cases[] = {
        {0x05, 3'723'456, "01:02:03:456 text\n"},
        {0x01, 0, "01:02:03 text\n"},
        {0x01, 86'400'000, "01:02:03 text\n"}, // hours wrap at 24
        {0x31, 0, "01:02:03 Patching Info text\n"},
    };
    for (const Case& c : cases)
    {
        clock.AdvanceMilliseconds(c.advanceMs);
        formatter->SetFlags(c.flags);
        EXPECT_STREQ(formatter->Format(&record), c.line) << c.flags;
    }

    // 0x02: the time since the previous line.
    zostl::intrusive_ptr<LogFormatterFancy> restarting(new LogFormatterFancy("R"));
    restarting->SetFlags(0x06);
    clock.AdvanceMilliseconds(61'250);
    EXPECT_STREQ(restarting->Format(&record), "00:01:01:250 text\n");
    clock.AdvanceMilliseconds(2'500);
    EXPECT_STREQ(restarting->Format(&record), "00:00:02:500 text\n");
}

TEST_F(LogFormatterFancyTest, PassThroughLocationAndDate)
{
    // 2021-03-04 05:06:07 UTC; the local zone of the test run shifts only the hour.
    mClock.SetWallTimeMicroseconds(int64_t(1614834367) * 1'000'000);
    zostl::intrusive_ptr<LogFormatterFancy> formatter(new LogFormatterFancy("N"));
    TraceHelper info(4, "G", 50, kHere), warn(4, "G", 100, kHere);
    const LogRecord infoRecord(0, &info, "plain", "Info");
    const LogRecord warnRecord(1, &warn, "loud\n", "Warn");

    EXPECT_EQ(formatter->Format(&infoRecord), infoRecord.GetText()); // its own text, no newline
    EXPECT_STREQ(formatter->Format(&warnRecord), "loud\nFmt.cpp(42): Go\n");

    formatter->SetFlags(0x08);
    const std::string dated = formatter->Format(&infoRecord);
    EXPECT_EQ(dated.substr(0, 4), "Mar ");
    EXPECT_EQ(dated.size(), std::string("Mar 04 05:06:07 plain\n").size());

    zostl::intrusive_ptr<ILogFormatter> clone(formatter->Clone());
    EXPECT_STREQ(clone->GetName(), "N");
    EXPECT_EQ(static_cast<LogFormatterFancy*>(clone->AsInterface(kIIdLogFormatterFancy))->GetFlags(), 0x08);
}

TEST_F(LogFormatterFancyTest, SimpleFormatterAddsNewlineAndLocationFromLevel100)
{
    zostl::intrusive_ptr<LogFormatterSimple> formatter(new LogFormatterSimple("S"));
    struct Case
    {
        int32_t level;
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {99, "a", "a\n"},
        {99, "b\n", "b\n"},
        {99, "", "\n"},
        {100, "c", "c\nFmt.cpp(42): Go\n"},
    };
    for (const Case& c : cases)
    {
        TraceHelper helper(4, "G", c.level, kHere);
        const LogRecord record(0, &helper, c.text, "Warn");
        EXPECT_STREQ(formatter->Format(&record), c.line) << c.level;
    }
    zostl::intrusive_ptr<ILogFormatter> clone(formatter->Clone());
    EXPECT_STREQ(clone->GetName(), "S");
    EXPECT_NE(clone->AsInterface(kIIdLogFormatterSimple), nullptr);
}
