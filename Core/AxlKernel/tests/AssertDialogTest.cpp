#include "Core/AxlKernel/trace/AssertDialog.h"

#include <cstring>

#include "Core/AxlKernel/tests/TraceTestSupport.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

using namespace Zo::Trace;

using AssertDialogTest = Zo::Test::TraceFixture;

TEST_F(AssertDialogTest, AnswersMapToResultFlags)
{
    const std::pair<AlertAnswer, uint32_t> cases[] = {
        {AlertAnswer::kAbort, kTraceResultBreak},
        {AlertAnswer::kRetry, kTraceResultContinue},
        {AlertAnswer::kIgnore, kTraceResultDisable},
    };
    for (const auto& [answer, flags] : cases)
    {
        mAnswer = answer;
        EXPECT_EQ(ShowAssertDialog("Caption", "message"), flags);
    }
    EXPECT_EQ(mAlerts.size(), 3u);
    EXPECT_EQ(mAlerts[0], std::string("Caption|message") + kAlertHelpSentence);
}

TEST_F(AssertDialogTest, HelpSentenceOnlyWhileItFitsAndLongMessagesAreCut)
{
    EXPECT_EQ(std::strlen(kAlertHelpSentence), 68u);
    const std::pair<size_t, size_t> cases[] = {{443, 443 + 68}, {444, 444}, {511, 511}, {900, 511}};
    for (const auto& [length, shown] : cases)
    {
        mAlerts.clear();
        ShowAssertDialog("C", std::string(length, 'm').c_str());
        ASSERT_EQ(mAlerts.size(), 1u);
        EXPECT_EQ(mAlerts[0].size(), 2 + shown) << length;
    }
}

TEST_F(AssertDialogTest, SwitchOffShowsNothingButTheDebuggerStillGetsTheText)
{
    SetAssertDialogEnabled(false);
    EXPECT_FALSE(IsAssertDialogEnabled());
    mAnswer = AlertAnswer::kAbort;
    EXPECT_EQ(ShowAssertDialog("C", "m"), 0u);
    TraceHelper assertion(0, nullptr, 0, SourceLocation{"F.cpp", 3, "Fn"});
    EXPECT_EQ(assertion.Trace("failed"), 0u);
    EXPECT_TRUE(mAlerts.empty());
    EXPECT_EQ(mOutput, "failed\nF.cpp(3): Fn\n");
    SetAssertDialogEnabled(true);
    EXPECT_TRUE(IsAssertDialogEnabled());
}

TEST_F(AssertDialogTest, DefaultHandlerAnswersRetryWithoutBlocking)
{
    SetAlertHandler(nullptr, nullptr);
    EXPECT_EQ(ShowAssertDialog("Cap", "text"), 0u);
    EXPECT_EQ(mOutput.rfind("Cap: text", 0), 0u);
}
