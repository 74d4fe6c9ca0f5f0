#include "app/kernel/AppAlert.h"
#include "app/kernel/RunProgram.h"
#include "app/kernel/StdoutStream.h"
#include "app/kernel/TraceRouting.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/trace/AssertDialog.h"
#include "Core/AxlKernel/trace/LogFilterGroupLevels.h"
#include "Core/AxlKernel/trace/LogReporterDebugger.h"
#include "Core/AxlKernel/trace/Server.h"
#include "Core/AxlKernel/trace/Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(StdoutStream, WritesTextUnchanged)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    auto* stream = new StdoutStream(fds[1]);
    stream->AddRef();
    EXPECT_EQ(stream->GetType(), 0x05B97A93u);
    EXPECT_EQ(stream->GetAccessFlags(), 2);
    const char text[] = "100%s and more";
    EXPECT_TRUE(stream->Write(text, 4)); // not terminated there: only the four bytes
    EXPECT_TRUE(stream->Write(text, 4));
    char buffer[16] = {};
    EXPECT_EQ(stream->Read(buffer, 4), 0u);
    EXPECT_EQ(stream->Release(), 0);
    ::close(fds[1]);
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer - 1);
    ::close(fds[0]);
    EXPECT_EQ(std::string(buffer, got > 0 ? size_t(got) : 0), "100%100%");
}

TEST(RunProgram, StartsOnlyProgramsFoundOnThePath)
{
    EXPECT_FALSE(RunProgram("no-such-program-quillmoor", nullptr));
    EXPECT_FALSE(RunProgram("/bin/true", nullptr)); // only bare names are searched
    EXPECT_FALSE(RunProgram(nullptr));
    ASSERT_FALSE(FindProgramOnPath("true").empty());
    EXPECT_TRUE(RunProgram("true", "ignored argument", nullptr));
}

struct Shown
{
    std::string caption, text;
};

Zo::Trace::AlertAnswer Record(const char* caption, const char* text, void* context)
{
    static_cast<std::vector<Shown>*>(context)->push_back({caption, text});
    return Zo::Trace::AlertAnswer::kRetry;
}

TEST(AppAlert, MessageAndIdWithoutATable)
{
    std::vector<Shown> shown;
    Zo::Trace::SetAlertHandler(&Record, &shown);
    ShowAlert("No data folder", 1004, kAlertError);
    ShowAlertW(u"Odd", -1, 7);
    Zo::Trace::SetAlertHandler(nullptr, nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Alert");
    EXPECT_EQ(shown[0].text, "No data folder [1004]");
    EXPECT_EQ(shown[1].text, "Odd [-1]");
}

class TraceRouting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServer = new Zo::Trace::Server();
        mServer->AddRef();
        mDebugger = new Zo::Trace::LogReporterDebugger("AppDebugger");
        mServer->AddReporter(mDebugger);
        mPrevious = Zo::Trace::GetServer();
        Zo::Trace::SetServer(mServer);
        mWasEnabled = Zo::Trace::IsAssertDialogEnabled();
        Zo::Trace::SetAssertDialogEnabled(true);
    }
    void TearDown() override
    {
        Zo::Trace::SetServer(mPrevious);
        Zo::Trace::SetAssertDialogEnabled(mWasEnabled);
        mServer->Release();
    }
    Zo::Trace::Server* mServer = nullptr;
    Zo::Trace::LogReporterDebugger* mDebugger = nullptr;
    Zo::Trace::IServer* mPrevious = nullptr;
    bool mWasEnabled = true;
};

TEST_F(TraceRouting, DebuggerOutputGetsTheAssertGroup)
{
    EXPECT_TRUE(RouteAssertsToOutputs(true, false));
    EXPECT_FALSE(Zo::Trace::IsAssertDialogEnabled());
    auto* levels = dynamic_cast<Zo::Trace::LogFilterGroupLevels*>(mDebugger->GetFilter());
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->GetGroupCount(), 1u);
    // A second routing keeps the filter the output already has.
    EXPECT_TRUE(RouteAssertsToOutputs(true, false));
    EXPECT_EQ(mDebugger->GetFilter(), levels);
}

TEST_F(TraceRouting, MissingConsoleFailsAfterTheDebugger)
{
    EXPECT_FALSE(RouteAssertsToOutputs(true, true));
    EXPECT_NE(mDebugger->GetFilter(), nullptr);
    EXPECT_FALSE(Zo::Trace::IsAssertDialogEnabled());
}

} // namespace
