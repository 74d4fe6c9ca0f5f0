#include "Core/AxlKernel/trace/LogReporterFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/tests/TraceTestSupport.h"
#include "Core/AxlKernel/trace/LogFilterGroupLevels.h"
#include "Core/AxlKernel/trace/LogFormatterSimple.h"
#include "Core/AxlKernel/trace/LogRecord.h"
#include "Core/AxlKernel/trace/LogReporterDebugger.h"

using namespace Zo::Trace;

using LogReporterFileTest = Zo::Test::TraceFixture;

namespace {

const SourceLocation kHere{"R.cpp", 9, "R"};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::u16string Utf16(const std::string& text)
{
    return std::u16string(text.begin(), text.end()); // the scratch paths are ASCII
}

} // namespace

TEST_F(LogReporterFileTest, TruncatesOnTheFirstReportNotAtConstruction)
{
    Zo::Test::ScratchDirectory scratch;
    const std::string path = scratch.Path() + "/PatchLog.txt";
    std::ofstream(path) << "old run\n";
    const std::u16string path16 = Utf16(path);

    zostl::intrusive_ptr<LogReporterFile> reporter(new LogReporterFile("Patching", path16.c_str()));
    reporter->SetFilter(new LogFilterGroupLevels("x"));
    reporter->SetFormatter(new LogFormatterSimple("x"));
    EXPECT_STREQ(reporter->GetFilter()->GetName(), "x");
    reporter->SetName("Patching"); // renames filter and formatter too
    EXPECT_STREQ(reporter->GetFormatter()->GetName(), "Patching");
    EXPECT_EQ(ReadFile(path), "old run\n");

    TraceHelper helper(4, "Patching", 50, kHere);
    const LogRecord first(0, &helper, "first", "Info"), second(1, &helper, "second\n", "Info");
    EXPECT_FALSE(reporter->IsFiltered(&first));
    EXPECT_EQ(reporter->Report(&first), 0u);
    reporter->Report(&second);
    reporter->GetStream()->Flush();
    EXPECT_EQ(ReadFile(path), "first\nsecond\n");
}

TEST_F(LogReporterFileTest, FilteredUnlessFlagEnabledFilterAndFormatterAllAgree)
{
    zostl::intrusive_ptr<LogReporterDebugger> reporter(new LogReporterDebugger("D"));
    TraceHelper log(4, "G", 50, kHere);
    EXPECT_TRUE(reporter->IsFiltered(&log)); // no filter, no formatter
    reporter->SetFilter(new LogFilterGroupLevels("D"));
    EXPECT_TRUE(reporter->IsFiltered(&log)); // still no formatter
    reporter->SetFormatter(new LogFormatterSimple("D"));
    EXPECT_FALSE(reporter->IsFiltered(&log));
    reporter->SetEnabled(false);
    EXPECT_TRUE(reporter->IsFiltered(&log));
    reporter->SetEnabled(true);
    static_cast<LogFilterGroupLevels*>(reporter->GetFilter())->SetGroupLevel(nullptr, 251);
    EXPECT_TRUE(reporter->IsFiltered(&log));

    const LogRecord record(0, &log, "to debugger", "Info");
    reporter->Report(&record);
    EXPECT_EQ(mOutput, "to debugger\n");
}

TEST_F(LogReporterFileTest, UnopenableFileFailsSilently)
{
    const std::u16string path = u"/nonexistent-folder-qm/sub/log.txt";
    zostl::intrusive_ptr<LogReporterFile> reporter(new LogReporterFile("F", path.c_str()));
    reporter->SetFormatter(new LogFormatterSimple("F"));
    TraceHelper helper(4, "G", 50, kHere);
    const LogRecord record(0, &helper, "lost", "Info");
    EXPECT_EQ(reporter->Report(&record), 0u);
    EXPECT_EQ(reporter->Report(&record), 0u);
    EXPECT_FALSE(reporter->GetStream()->IsOpen());
}
