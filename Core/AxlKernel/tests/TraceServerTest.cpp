/*
 * Tests the server, a tracer that passes messages on to a list of named reporters, each with a
 * filter and a formatter. A helper first asks the server whether its messages are wanted; a traced
 * text then becomes a record that the reporters format and answer. The reporters defined here
 * write into vectors, so a test can compare who received what. Reporters are reference counted:
 * the list holds one reference, and a lookup hands out another that the caller releases.
 */
#include "Core/AxlKernel/trace/Server.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/tests/TraceTestSupport.h"
#include "Core/AxlKernel/trace/ILogRecord.h"
#include "Core/AxlKernel/trace/LogFilterGroupLevels.h"
#include "Core/AxlKernel/trace/LogFormatterFancy.h"
#include "Core/AxlKernel/trace/LogFormatterSimple.h"
#include "Core/AxlKernel/trace/LogReporter.h"
#include "Core/AxlKernel/trace/TraceHelperTable.h"

#include <functional>
#include <string>
#include <vector>

using namespace Zo::Trace;

namespace {

// Collects what it is given; may trace from inside its report.
class CollectingReporter : public LogReporter
{
public:
    explicit CollectingReporter(const char* name, std::vector<std::string>* lines) : LogReporter(name), mpLines(lines) {}
    uint32_t Report(const ILogRecord* record) override
    {
        // The reporter needs a formatter by the time a message arrives, either its own or the
        // server's default.
        mpLines->push_back(GetFormatter()->Format(record));
        mSequences.push_back(record->GetSequence());
        if (mpNested)
            mpNested->Trace("nested");
        return mResult;
    }
    uint32_t GetOutputFlag() const override { return kOutputLog; }

    std::vector<std::string>* mpLines;
    std::vector<uint32_t> mSequences;
    TraceHelper* mpNested = nullptr;
    uint32_t mResult = 0;
};

const SourceLocation kHere{"S.cpp", 7, "Fn"};

class TraceServerTest : public Zo::Test::TraceFixture
{
protected:
    void SetUp() override
    {
        TraceFixture::SetUp();
        mServer = new Server;
    }
    // Released when the test object is destroyed, which is after TearDown has put the saved tracer
    // back.
    zostl::intrusive_ptr<Server> mServer;
};

} // namespace

TEST_F(TraceServerTest, InitBuildsDefaultsAndInstallingReachesTheReporters)
{
    mServer->Init();
    // Zeroed so that the release loop can skip the two slots that are not filled.
    ILogReporter* reporters[4] = {};
    ASSERT_EQ(mServer->GetReporters(reporters, 4), 2u);
    EXPECT_STREQ(reporters[0]->GetName(), "AppDebugger");
    EXPECT_STREQ(reporters[1]->GetName(), "AppAlertDialog");
    EXPECT_STREQ(reporters[0]->GetFormatter()->GetName(), "AppDebugger"); // a renamed clone
    EXPECT_NE(reporters[0]->GetFilter(), mServer->GetDefaultFilter());
    for (ILogReporter* reporter : reporters)
        if (reporter)
            reporter->Release();
    EXPECT_EQ(mServer->GetReporters(nullptr, 4), 0u);

    SetServer(mServer.get());
    EXPECT_EQ(GetServer(), static_cast<IServer*>(mServer.get()));
    mAnswer = AlertAnswer::kIgnore;
    // Kind 4 has output flags 1 and reaches only the debugger reporter; kind 0 has flags 3 and
    // reaches the dialog as well. That is why both messages show up in the output but only one
    // raises an alert.
    TraceHelper warning(4, "G", 50, kHere), assertion(0, nullptr, 0, kHere);
    EXPECT_TRUE(warning.IsTracing());
    EXPECT_EQ(warning.Trace("note %d", 1), 0u);
    EXPECT_EQ(assertion.Trace("bad"), kTraceResultDisable); // the dialog reporter's answer
    EXPECT_FALSE(assertion.IsTracing());
    EXPECT_EQ(mOutput, "note 1\nbad\nS.cpp(7): Fn\n");
    ASSERT_EQ(mAlerts.size(), 1u);
    EXPECT_EQ(mAlerts[0].rfind("Error|bad\nS.cpp(7): Fn\n", 0), 0u);

    SetServer(nullptr);
    EXPECT_FALSE(warning.IsTracing());
}

TEST_F(TraceServerTest, NoReportersFiltersEverything)
{
    TraceHelper helper(4, "G", 200, kHere);
    EXPECT_TRUE(mServer->IsFiltered(&helper));
    SetServer(mServer.get());
    EXPECT_FALSE(helper.IsTracing());
}

TEST_F(TraceServerTest, GroupLevelsSelectTheMessagesOfAReporter)
{
    std::vector<std::string> lines;
    // The defaults go in before AddReporter, because this reporter brings neither a formatter nor
    // a filter.
    mServer->SetDefaultFormatter(new LogFormatterSimple("F"));
    mServer->SetDefaultFilter(new LogFilterGroupLevels("Filter"));
    auto* patching = new CollectingReporter("Patching", &lines);
    ASSERT_TRUE(mServer->AddReporter(patching));
    // With both names null, the level applies to groups without one of their own, so 251 holds
    // back "Other" at 150. The next call picks the reporter by name, ignoring case, and gives its
    // Patching group level 1, which lets 25 through.
    EXPECT_TRUE(mServer->SetGroupLevel(nullptr, nullptr, 251));
    EXPECT_TRUE(mServer->SetGroupLevel("PATCHING", "Patching", 1));
    EXPECT_FALSE(mServer->SetGroupLevel("missing", "Patching", 1));
    SetServer(mServer.get());

    TraceHelper patch(4, "Patching", 25, kHere), other(4, "Other", 150, kHere);
    EXPECT_TRUE(patch.IsTracing());
    EXPECT_FALSE(other.IsTracing());
    patch.Trace("one");
    patch.Trace("two");
    EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n"}));
    EXPECT_EQ(patching->mSequences, (std::vector<uint32_t>{0, 1}));

    // Level 0 removes the group again; the helpers ask again after an update.
    EXPECT_TRUE(mServer->SetGroupLevel("Patching", "Patching", 0));
    // The group now falls back to 251, which blocks 25, but the helper keeps its cached yes until
    // the update.
    EXPECT_TRUE(patch.IsTracing());
    mServer->UpdateHelpers();
    EXPECT_FALSE(patch.IsTracing());
}

TEST_F(TraceServerTest, ReportersAreReplacedByNameIgnoringCase)
{
    std::vector<std::string> lines;
    auto* first = new CollectingReporter("Console", &lines);
    // A new reporter starts with a count of 0: this pointer makes it 1 and the server 2. It also
    // keeps the first reporter alive for the count check after it is replaced.
    zostl::intrusive_ptr<CollectingReporter> keep(first);
    EXPECT_TRUE(mServer->AddReporter(first));
    EXPECT_TRUE(mServer->AddReporter(first)); // the same object: nothing changes
    EXPECT_EQ(first->GetRefCount(), 2);
    auto* second = new CollectingReporter("CONSOLE", &lines);
    EXPECT_TRUE(mServer->AddReporter(second));
    EXPECT_EQ(first->GetRefCount(), 1);

    ILogReporter* found = nullptr;
    ASSERT_TRUE(mServer->GetReporter("console", &found));
    EXPECT_EQ(found, second);
    found->Release();
    EXPECT_FALSE(mServer->GetReporter("nothing", &found));
    EXPECT_EQ(found, nullptr);
    // The listed reporter has the same name but is another object, so removing the first one
    // fails.
    EXPECT_FALSE(mServer->RemoveReporter(first));
    EXPECT_TRUE(mServer->RemoveReporter(second));
    EXPECT_FALSE(mServer->AddReporter(nullptr));
}

TEST_F(TraceServerTest, NestedReportsAreDroppedAndLongMessagesGrowTheHeapBuffer)
{
    std::vector<std::string> lines;
    auto* reporter = new CollectingReporter("R", &lines);
    reporter->SetFilter(new LogFilterGroupLevels("R"));
    reporter->SetFormatter(new LogFormatterFancy("R")); // flags 0: the text itself
    mServer->AddReporter(reporter);
    SetServer(mServer.get());
    TraceHelper helper(4, "G", 50, kHere);
    // The reporter now traces through the same helper while its own report is running. The server
    // drops that inner message; otherwise reporting would recurse without end.
    reporter->mpNested = &helper;
    EXPECT_EQ(helper.Trace("outer"), 0u);
    EXPECT_EQ(lines, (std::vector<std::string>{"outer"}));
    reporter->mpNested = nullptr;

    // A text of 10,000 characters needs 10,001 bytes with its terminator; 8192 is too small, and
    // the size reported is 16384. Lengths 255 and 256 both give 4096.
    const std::pair<size_t, uint32_t> cases[] = {{255, 4096}, {256, 4096}, {10000, 16384}};
    for (const auto& [length, bufferSize] : cases)
    {
        lines.clear();
        const std::string text(length, 'x');
        helper.Trace("%s", text.c_str());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], text);
        EXPECT_EQ(mServer->GetHeapBufferSize(), bufferSize);
    }
    EXPECT_EQ(mServer->Trace(&helper, nullptr), 0u);
    va_list none{};
    EXPECT_EQ(mServer->TraceFormatted(&helper, nullptr, none), 0u);
}

TEST_F(TraceServerTest, InterfaceQueries)
{
    Server* server = mServer.get();
    EXPECT_EQ(server->AsInterface(kIIdServer), static_cast<IServer*>(server));
    EXPECT_EQ(server->AsInterface(kIIdTracer), static_cast<ITracer*>(server));
    EXPECT_NE(server->AsInterface(kIIdTraceObject), nullptr);
    EXPECT_EQ(server->AsInterface(kIIdLogFilter), nullptr);
    EXPECT_EQ(server->GetTracer(), static_cast<ITracer*>(server));
}

namespace {

// Records which reporters saw a message, and runs an action from inside its report.
class ActingReporter : public LogReporter
{
public:
    ActingReporter(const char* name, std::vector<std::string>* seen) : LogReporter(name), mpSeen(seen)
    {
        // Brings its own filter and formatter, so it works on a bare server without defaults.
        SetFilter(new LogFilterGroupLevels(name));
        SetFormatter(new LogFormatterSimple(name));
    }
    uint32_t Report(const ILogRecord*) override
    {
        // The name is copied out before the action runs, since the action may remove this reporter
        // from the server.
        mpSeen->push_back(GetName());
        if (mAction)
            mAction();
        return 0;
    }
    uint32_t GetOutputFlag() const override { return kOutputLog; }

    std::vector<std::string>* mpSeen;
    std::function<void()> mAction;
};

} // namespace

// A reporter may change the reporter list from inside its report: the message still reaches
// every reporter that was listed when it was sent, and nothing is freed while in use.
TEST_F(TraceServerTest, ReportersMayChangeTheListFromInsideAReport)
{
    enum class Action { kRemoveItself, kRemoveTheNext, kAddTwenty, kRemoveAll };
    struct Case
    {
        Action action;
        std::vector<std::string> firstSends;  // who saw the first message
        std::vector<std::string> secondSends; // who saw the next one
        uint32_t reportersAfter;
    };
    const std::vector<std::string> both{"A", "B"};
    const Case cases[] = {
        {Action::kRemoveItself, both, {"B"}, 1},
        {Action::kRemoveTheNext, both, {"A"}, 1},
        {Action::kAddTwenty, both, {"A", "B"}, 22}, // the added ones are not given messages here
        {Action::kRemoveAll, both, {}, 0},
    };
    for (const Case& c : cases)
    {
        zostl::intrusive_ptr<Server> server(new Server);
        std::vector<std::string> seen;
        auto* a = new ActingReporter("A", &seen);
        auto* b = new ActingReporter("B", &seen);
        ASSERT_TRUE(server->AddReporter(a));
        ASSERT_TRUE(server->AddReporter(b));
        bool once = true;
        // Everything is captured by reference; a counted copy of the server held by its own
        // reporter would form a cycle, and neither would be freed.
        a->mAction = [&] {
            if (!once)
                return;
            once = false;
            switch (c.action)
            {
            // The running function is a member of a, so the server must keep a alive until the
            // report returns.
            case Action::kRemoveItself: server->RemoveReporter(a); break; // a's last reference
            case Action::kRemoveTheNext: server->RemoveReporter(b); break;
            case Action::kAddTwenty:
                // Distinct names are needed because a reporter with a listed name replaces that
                // one instead of being added: 2 + 20 gives 22.
                for (int i = 0; i < 20; ++i)
                    server->AddReporter(new ActingReporter(("N" + std::to_string(i)).c_str(), &seen));
                break;
            case Action::kRemoveAll: server->RemoveAllReporters(); break;
            }
        };
        // The server is not installed; Trace is called on it directly, so the helper's cached
        // decision plays no part.
        TraceHelper helper(4, "G", 50, kHere);
        server->Trace(&helper, "first");
        EXPECT_EQ(seen, c.firstSends) << int(c.action);
        seen.clear();
        // Only the named reporters from the first round count: the added ones say their names too.
        server->Trace(&helper, "second");
        std::vector<std::string> named;
        for (const std::string& name : seen)
            if (name == "A" || name == "B")
                named.push_back(name);
        EXPECT_EQ(named, c.secondSends) << int(c.action);
        ILogReporter* listed[32] = {};
        const uint32_t count = server->GetReporters(listed, 32);
        EXPECT_EQ(count, c.reportersAfter) << int(c.action);
        for (uint32_t i = 0; i < count; ++i)
            listed[i]->Release();
    }
}
