/*
 * Exercises the helper object that stands between a trace call and the current tracer. A helper
 * caches whether its tracer wants the message, and the helper table can make helpers ask again or
 * switch ignored ones back on. Some tests install a counting tracer to see how often that question
 * is asked; others use the tracer that is already current, with output, alerts and breaks captured
 * by the fixture. The last test goes through the macros.
 */
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <cstdio>

#include "Core/AxlKernel/memory/CoreAllocatorNew.h"

#include "Core/AxlKernel/tests/TraceTestSupport.h"
#include "Core/AxlKernel/trace/TraceHelperTable.h"
#include "Core/AxlKernel/trace/Tracer.h"

using namespace Zo::Trace;

namespace {

// A tracer that counts how often it is asked and what it receives.
class CountingTracer : public ITracer
{
public:
    // The count starts at 0 and reaching 0 again deletes nothing, so the tracer can live on a
    // test's stack.
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void* AsInterface(uint32_t id) override { return id == kIIdTracer ? this : nullptr; }
    uint32_t Trace(TraceHelper*, const char* text) override
    {
        mTexts.push_back(text);
        return mResult;
    }
    uint32_t TraceFormatted(TraceHelper* helper, const char* format, va_list args) override
    {
        char buffer[256];
        vsnprintf(buffer, sizeof buffer, format, args);
        return Trace(helper, buffer);
    }
    bool IsFiltered(const TraceHelper*) override
    {
        ++mAsked;
        return mFiltered;
    }

    int32_t mCount = 0;
    int mAsked = 0;
    bool mFiltered = false;
    uint32_t mResult = 0;
    std::vector<std::string> mTexts;
};

const SourceLocation kHere{"Here.cpp", 12, "Function"};

} // namespace

using TraceHelperTest = Zo::Test::TraceFixture;

TEST_F(TraceHelperTest, KindsSetOutputFlagsAndLevels)
{
    struct Case
    {
        uint32_t kind;
        int32_t level;
        uint32_t flags;
        int32_t expectedLevel;
    };
    // Level 0 picks the kind's default, 150 for kind 0 and 25 for kind 2, while a given level is
    // kept, as 40 is for kind 1. Kind 3 gives 150 even when 10 is passed. Kind 9 has no default,
    // so 0 stays 0.
    const Case cases[] = {
        {0, 0, 3, 150}, {1, 40, 3, 40}, {2, 0, 1, 25}, {2, 60, 1, 60}, {3, 10, 3, 150}, {4, 50, 1, 50}, {9, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        TraceHelper helper(c.kind, nullptr, c.level, kHere);
        EXPECT_EQ(helper.GetOutputFlags(), c.flags) << c.kind;
        EXPECT_EQ(helper.GetLevel(), c.expectedLevel) << c.kind;
        EXPECT_STREQ(helper.GetGroup(), "Assert");
    }
}

TEST_F(TraceHelperTest, LevelNames)
{
    // The upper end of a range still belongs to its name: 25 is Debug and 26 is Info.
    const std::pair<int32_t, const char*> cases[] = {{-5, "Private"}, {10, "Private"}, {11, "Debug"}, {25, "Debug"},
                                                     {26, "Info"},    {50, "Info"},    {100, "Warn"}, {101, "Error"},
                                                     {150, "Error"},  {151, "Fatal"}};
    for (const auto& [level, name] : cases)
        EXPECT_STREQ(GetLevelName(level), name) << level;
}

TEST_F(TraceHelperTest, CachesTheDecisionUntilTheTracerChanges)
{
    CountingTracer tracer;
    SetCurrentTracer(&tracer);
    EXPECT_EQ(tracer.mCount, 1);
    TraceHelper helper(4, "Group", 50, kHere);
    EXPECT_TRUE(helper.IsTracing());
    EXPECT_TRUE(helper.IsTracing());
    EXPECT_EQ(tracer.mAsked, 1);

    tracer.mFiltered = true;
    EXPECT_TRUE(helper.IsTracing()); // stale until the helpers are updated
    GetHelperTable()->UpdateHelpers();
    EXPECT_FALSE(helper.IsTracing());
    EXPECT_EQ(tracer.mAsked, 2);

    SetCurrentTracer(nullptr); // silences everyone
    EXPECT_EQ(tracer.mCount, 0);
    // Cleared so that the next false can come only from having no tracer, not from the filter.
    tracer.mFiltered = false;
    EXPECT_FALSE(helper.IsTracing());
    EXPECT_EQ(helper.Trace("x"), 0u);
}

TEST_F(TraceHelperTest, IgnoreSilencesOnlyThatCallSite)
{
    CountingTracer tracer;
    SetCurrentTracer(&tracer);
    // Both helpers have the same kind, group and location, so a difference between them shows that
    // the ignore belongs to the object.
    TraceHelper ignored(4, "G", 50, kHere), other(4, "G", 50, kHere);
    tracer.mResult = kTraceResultDisable;
    EXPECT_EQ(ignored.Trace("first %d", 1), kTraceResultDisable);
    EXPECT_FALSE(ignored.IsTracing());
    // An update makes helpers ask again but does not revive an ignored one; EnableHelpers does
    // that in the macro test.
    GetHelperTable()->UpdateHelpers();
    EXPECT_FALSE(ignored.IsTracing());
    tracer.mResult = 0;
    EXPECT_TRUE(other.IsTracing());
    EXPECT_EQ(other.Trace("second %s", "x"), 0u);
    EXPECT_EQ(tracer.mTexts, (std::vector<std::string>{"first 1", "second x"}));
    SetCurrentTracer(nullptr); // before the tracer goes out of scope
}

TEST_F(TraceHelperTest, TableTracksHelpers)
{
    TraceHelperTable* table = GetHelperTable();
    ASSERT_NE(table, nullptr);
    // Counts are compared with this start value because helpers of macro call sites may already be
    // registered.
    const size_t before = table->GetHelperCount();
    {
        TraceHelper helper(4, "G", 50, kHere);
        EXPECT_EQ(table->GetHelperCount(), before + 1);
        EXPECT_EQ(helper.GetTracer(), GetCurrentTracer());
        TraceHelper* made = table->CreateHelper(2, "H", 0, kHere);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(table->GetHelperCount(), before + 2);
        // The caller has to destroy a helper made by the table, and doing so also takes it out of
        // the count.
        Zo::DeleteObjectWithCoreAllocator(made);
    }
    EXPECT_EQ(table->GetHelperCount(), before);
    EXPECT_EQ(table->AsInterface(kIIdTraceHelperTable), table);
    EXPECT_EQ(table->AsInterface(kIIdServer), nullptr);
}

TEST_F(TraceHelperTest, BuiltInTracerWritesDebugOutputAndShowsTheAlert)
{
    ASSERT_NE(GetCurrentTracer(), nullptr);
    EXPECT_EQ(GetServer(), nullptr); // the built-in tracer is no server
    TraceHelper line(4, "G", 50, kHere);
    EXPECT_TRUE(line.IsTracing());
    EXPECT_EQ(line.Trace("hello %d", 5), 0u);
    line.Trace("ends\n");
    // A newline is added only where the text lacks one, so the second message does not end in two.
    EXPECT_EQ(mOutput, "hello 5\nends\n");
    EXPECT_TRUE(mAlerts.empty());

    mOutput.clear();
    mAnswer = AlertAnswer::kAbort;
    TraceHelper assertion(0, nullptr, 0, kHere);
    EXPECT_EQ(assertion.Trace("broken"), kTraceResultBreak);
    EXPECT_EQ(mOutput, "broken\nHere.cpp(12): Function\n");
    ASSERT_EQ(mAlerts.size(), 1u);
    EXPECT_EQ(mAlerts[0].rfind("Alert|broken\n\nSelect Abort", 0), 0u);

    // Too long for the built-in tracer's buffer: dropped.
    mOutput.clear();
    EXPECT_EQ(line.Trace("%s", std::string(2048, 'a').c_str()), 0u);
    EXPECT_EQ(mOutput, "");
    // A text of 2047 characters still gets through, and the added newline makes the output 2048.
    line.Trace("%s", std::string(2047, 'a').c_str());
    EXPECT_EQ(mOutput.size(), 2048u);
}

TEST_F(TraceHelperTest, CallSiteMacrosBreakAndIgnore)
{
    // The site's helper lives for the whole run: switch back on what an earlier run ignored.
    TraceHelperTable* table = GetHelperTable();
    ASSERT_NE(table, nullptr);
    table->EnableHelpers();
    // One lambda means one call site, so all calls to it share a helper, and ignoring the alert
    // for 6 also silences 7.
    auto site = [](int value) { ZO_ASSERT_MSG(value < 3, "value %d too large", value); };
    mAnswer = AlertAnswer::kAbort;
    site(5);
    EXPECT_EQ(mBreaks, 1);
    mAnswer = AlertAnswer::kIgnore;
    site(6);
    site(7); // ignored from now on
    EXPECT_EQ(mAlerts.size(), 2u);
    EXPECT_EQ(mBreaks, 1);
    site(1);
    EXPECT_EQ(mAlerts.size(), 2u);

    mAnswer = AlertAnswer::kRetry;
    ZO_ASSERT(1 + 1 == 3);
    ASSERT_EQ(mAlerts.size(), 3u);
    EXPECT_EQ(mAlerts[2].rfind("Alert|1 + 1 == 3", 0), 0u);
    ZO_TRACE("Patching", 50, "patched %d files", 3);
    EXPECT_NE(mOutput.find("patched 3 files\n"), std::string::npos);

    table->EnableHelpers(); // the ignored site reports again
    site(8);
    ASSERT_EQ(mAlerts.size(), 4u);
    EXPECT_NE(mAlerts[3].find("value 8 too large"), std::string::npos);
}
