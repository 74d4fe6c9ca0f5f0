/*
 * Exercises the debug console: running and recalling lines, help, history, listeners, cheat files,
 * the terminal and the log echo. Most tests register an EchoCommand, run lines through a
 * CheatManager and compare the text a RecordingListener received. A command prints through its
 * parser and reports failure by throwing; the manager turns that into a false result and a printed
 * message. Objects are reference counted, so the tests take an extra reference where they need one
 * after the manager has let go.
 */
#include "app/script/console/CheatFile.h"
#include "app/script/console/CheatManager.h"
#include "app/script/console/ConsoleLogEcho.h"
#include "app/kernel/AppLog.h"
#include "app/script/console/TerminalConsole.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "app/script/tests/support/ConsoleTestSupport.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using testsupport::RecordingListener;

// A command that records its arguments, or throws when told to.
class EchoCommand : public LineScript::Command
{
public:
    // Keeps the pointers without copying the text, so pass literals. A null means the command has
    // no help of that kind.
    explicit EchoCommand(const char* full = nullptr, const char* brief = nullptr, const char* usage = nullptr)
        : mpFull(full), mpBrief(brief), mpUsage(usage)
    {
    }
    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 0, 4);
        // Counted before the failure check, so a run that throws still counts.
        ++mRuns;
        if (count > 0 && std::string(args[0]) == "fail")
            throw Zo::LineScript::cError("echo failed");
        // Prints the number of arguments, not their text: "echo 2 3" answers "echo 2".
        LineScript::PrintToConsoleOutput(mpParser, "echo %d\n", count);
    }
    const char* GetDescription(int32_t mode) override
    {
        switch (mode)
        {
        case LineScript::kHelpDescription: return mpBrief;
        case LineScript::kHelpFull: return mpFull;
        case LineScript::kHelpUsageLine: return mpUsage;
        default: return nullptr;
        }
    }
    int32_t mRuns = 0;

private:
    const char* mpFull;
    const char* mpBrief;
    const char* mpUsage;
};

struct ConsoleFixture : ::testing::Test
{
    void SetUp() override
    {
        manager = new CheatManager;
        ASSERT_TRUE(manager->Init());
        manager->AddListener(&listener);
    }
    void TearDown() override { manager->Release(); }

    // Runs the line and returns what the listeners received meanwhile.
    std::string Run(const char* line, bool* result = nullptr)
    {
        // Cleared first, so the result holds the output of this line alone.
        listener.mText.clear();
        const bool ok = manager->ExecuteLine(line);
        if (result)
            *result = ok;
        return listener.mText;
    }

    RecordingListener listener;
    CheatManager* manager = nullptr;
};

TEST_F(ConsoleFixture, HistoryRecallTakesNewestMatchAndRunsIt)
{
    for (const char* name : {"time", "Tick", "give"})
        manager->RegisterCommand(name, new EchoCommand, false);
    manager->ExecuteLine("time 3");
    manager->ExecuteLine("Tick");
    manager->ExecuteLine("give 1");
    bool ok = false;
    // The search starts at the newest line and ignores case: "give 1" does not match, "Tick" does,
    // and the older "time 3" is not reached. The recalled line is printed without a newline, so
    // the command's answer follows it directly.
    EXPECT_EQ(Run("!ti", &ok), "Tickecho 0\n");
    EXPECT_TRUE(ok);
    // The history gains the recalled line itself and not "!ti", so three lines become four. A
    // recall that finds nothing adds no line.
    ASSERT_EQ(manager->GetHistory().size(), 4u);
    EXPECT_EQ(manager->GetHistory().back(), "Tick");

    EXPECT_EQ(Run("!zz", &ok), "Not found.\n");
    EXPECT_FALSE(ok);
    EXPECT_EQ(manager->GetHistory().size(), 4u);
}

TEST_F(ConsoleFixture, CheatSendsMessageOnlyWhenItRan)
{
    testsupport::ScopedMessageServer messages;
    messages.Listen(CheatManager::kMsgCheatUsed);
    auto* god = new EchoCommand;
    manager->RegisterCommand("GodMode", god, true);
    // Leading blanks and the case of the name do not matter.
    EXPECT_TRUE(manager->ExecuteLine("  \tGODMODE 1"));
    EXPECT_EQ(messages.Recorder().Count(CheatManager::kMsgCheatUsed), 1u);
    // A cheat that throws is not announced, but its line still enters the history.
    EXPECT_FALSE(manager->ExecuteLine("godmode fail"));
    EXPECT_EQ(messages.Recorder().Count(CheatManager::kMsgCheatUsed), 1u);
    EXPECT_EQ(manager->GetHistory().back(), "godmode fail");
    // Not a cheat: nothing sent.
    manager->RegisterCommand("plain", new EchoCommand, false);
    manager->ExecuteLine("plain");
    EXPECT_EQ(messages.Recorder().Count(CheatManager::kMsgCheatUsed), 1u);
}

TEST_F(ConsoleFixture, ErrorsArePrintedAndTheConsoleStaysUsable)
{
    bool ok = true;
    const std::string text = Run("noSuchCommand 1", &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(text.find("Unknown command"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    // "clear" takes no argument.
    EXPECT_NE(Run("clear now", &ok).find("Expecting at most 0 arguments"), std::string::npos);
    EXPECT_FALSE(ok);
    // The refused call did not reach the listeners; just the valid "clear" below does.
    EXPECT_EQ(listener.mClears, 0);
    Run("clear", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(listener.mClears, 1);
    // Lines that failed are kept as well: one unknown command, one bad call and one good one.
    EXPECT_EQ(manager->GetHistory().size(), 3u);
}

TEST_F(ConsoleFixture, HelpListsBriefFullAndArgspec)
{
    // One command has a full and a brief text, the other a brief text and an argument line, so the
    // fallbacks can be told apart.
    manager->RegisterCommand("zeta", new EchoCommand("zeta full", "zeta brief", nullptr), false);
    manager->RegisterCommand("Alpha", new EchoCommand(nullptr, "alpha brief", "<a:int>"), false);
    // Every command, case-insensitive name order, brief form.
    const std::string all = Run("help");
    // The commands clear, help and history come from the manager itself. A case-sensitive order
    // would put them in the same places here except for a capital name later in the alphabet.
    const std::string expected = std::string("Alpha               : alpha brief\n") +
                                 "clear               : Clears the debug console\n" +
                                 "help                : Show help for all cheats, or full help for given cheat\n" +
                                 "history             : [<items:int>] Lists the last n commands in the command history\n" +
                                 "zeta                : zeta brief\n";
    EXPECT_EQ(all, expected);
    // One match: full help, falling back to the brief text.
    EXPECT_EQ(Run("help zeta"), "=== zeta\nzeta full\n");
    EXPECT_EQ(Run("help alpha"), "=== Alpha\nalpha brief\n");
    // -argspec has no fallback.
    EXPECT_EQ(Run("help a* -argspec"), "Alpha               : <a:int>\n");
    EXPECT_NE(Run("help zeta -argspec").find("zeta                : no description\n"), std::string::npos);
    EXPECT_EQ(Run("help nothing*"), "command not found\n");
}

TEST_F(ConsoleFixture, HistoryPrintsNewestLinesOldestFirst)
{
    manager->RegisterCommand("n", new EchoCommand, false);
    // Runs 70 lines, n 0 to n 69. Without an argument "history" prints the newest 50, so the
    // output begins at n 20.
    for (int i = 0; i < 70; ++i)
        manager->ExecuteLine(("n " + std::to_string(i)).c_str());
    const std::string fifty = Run("history");
    EXPECT_EQ(fifty.find("n 20\n"), 0u);
    EXPECT_EQ(fifty.find("n 19\n"), std::string::npos);
    EXPECT_NE(fifty.find("n 69\n"), std::string::npos);
    // A line is recorded after it has run: the earlier "history" is listed, but "history 3" does
    // not list itself.
    EXPECT_EQ(Run("history 3"), "n 68\nn 69\nhistory\n");
}

TEST(CheatManager, LifecycleAndListeners)
{
    auto* manager = new CheatManager;
    // Before Init neither shutting down nor running a line succeeds.
    EXPECT_FALSE(manager->Shutdown());
    EXPECT_FALSE(manager->ExecuteLine("help"));
    // Registered before Init: the table only.
    manager->RegisterCommand("early", new EchoCommand, false);
    ASSERT_TRUE(manager->Init());
    EXPECT_FALSE(manager->Init());
    EXPECT_NE(manager->FindCommand("EARLY"), nullptr);
    // The table knows the command, whatever the case of the name, but the parser does not.
    EXPECT_FALSE(manager->GetParser()->CommandExists("early"));

    RecordingListener a, b;
    manager->AddListener(&a);
    // Adding the same listener again is ignored, so there are two listeners and one reference to
    // a.
    manager->AddListener(&a);
    manager->AddListener(&b);
    EXPECT_EQ(manager->GetListenerCount(), 2u);
    EXPECT_EQ(a.mRefCount, 1);
    manager->Print("x");
    EXPECT_EQ(a.mText, "x");
    EXPECT_EQ(b.mText, "x");
    manager->ShowConsole(2);
    manager->HideConsole(1);
    manager->ToggleConsole(0);
    EXPECT_EQ(a.mCalls, (std::vector<std::string>{"show 2", "hide 1", "toggle 0"}));
    manager->RemoveListener(&b);
    // The second removal finds nothing and must not release again; the count stays at 0.
    manager->RemoveListener(&b);
    EXPECT_EQ(b.mRefCount, 0);

    manager->UnregisterCommand("early");
    EXPECT_EQ(manager->FindCommand("early"), nullptr);
    // Gives back the reference to a, which is a local and must not be used by the manager
    // afterwards.
    EXPECT_TRUE(manager->Shutdown());
    EXPECT_EQ(a.mRefCount, 0);
    EXPECT_EQ(manager->GetParser(), nullptr);
    manager->Release();
}

TEST(CheatManager, ReplacingACommandReleasesTheOldOne)
{
    auto* manager = new CheatManager;
    manager->Init();
    auto* first = new EchoCommand;
    // The test's own reference keeps the command alive after it is replaced, so its run count can
    // still be read.
    first->AddRef();
    manager->RegisterCommand("cmd", first, false);
    EXPECT_GE(first->GetRefCount(), 2);
    auto* second = new EchoCommand;
    // Names are compared without case, so this replaces "cmd" and does not add a second command.
    manager->RegisterCommand("CMD", second, false);
    EXPECT_EQ(manager->FindCommand("cmd"), second);
    manager->ExecuteLine("cmd");
    EXPECT_EQ(second->mRuns, 1);
    EXPECT_EQ(first->mRuns, 0);
    std::vector<std::string> names;
    EXPECT_EQ(manager->FindCommands("c*", names), 2);
    // The pattern also matches the built-in clear. The replaced command appears once.
    EXPECT_EQ(names, (std::vector<std::string>{"clear", "cmd"}));
    first->Release();
    manager->Release();
}

TEST(CheatManager, QueuedLineFailurePrintedByUpdate)
{
    auto* manager = new CheatManager;
    manager->Init();
    RecordingListener listener;
    manager->AddListener(&listener);
    // Queuing does not run the line. Update does, returns false because the command is unknown,
    // and prints the error.
    manager->GetParser()->QueueLine("unknownThing");
    EXPECT_FALSE(manager->Update(0.0f, 0.1f));
    EXPECT_NE(listener.mText.find("Unknown command"), std::string::npos);
    EXPECT_EQ(listener.mText.back(), '\n');
    manager->Release();
}

TEST(CheatFile, RunsLinesSkipsBlanksAndRefusesLongLines)
{
    auto* manager = new CheatManager;
    manager->Init();
    RecordingListener listener;
    manager->AddListener(&listener);
    auto* echo = new EchoCommand;
    manager->RegisterCommand("echo", echo, false);
    struct Case
    {
        std::string text;
        int32_t run, failed, echoes;
    };
    // Blank and comment lines count neither as run nor as failed, and a last line without a
    // newline still runs. In the second case all three lines run and two fail, but "bogus" never
    // reaches the command, which leaves two echoes. The line of 3000 letters and the line with a
    // null character are refused: they count as failed but not as run. The explicit length of 10
    // keeps the text after the null character in the string.
    const Case cases[] = {
        {"echo 1\r\n\n   \n# comment\necho 2", 2, 0, 2},
        {"echo fail\nbogus\necho", 3, 2, 2},
        {"echo " + std::string(3000, 'a') + "\necho 1\n", 1, 1, 1},
        {std::string("echo 1\0 2\n", 10), 0, 1, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // One command serves all cases, so its runs are counted as a difference.
        const int32_t before = echo->mRuns;
        const CheatFileResult result = RunCheatText(*manager, c.text);
        EXPECT_EQ(result.mLinesRun, c.run) << c.text.substr(0, 40);
        EXPECT_EQ(result.mLinesFailed, c.failed) << c.text.substr(0, 40);
        EXPECT_EQ(echo->mRuns - before, c.echoes) << c.text.substr(0, 40);
    }

    const std::filesystem::path dir = Zo::Test::ProcessScratchDirectory() / "qm_cheats";
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "localCheats.txt") << "echo a\necho b c\n";
    }
    CheatFileResult result;
    // Found without regard to case.
    EXPECT_TRUE(RunCheatFile(*manager, (dir / "LOCALCHEATS.TXT").c_str(), &result));
    EXPECT_EQ(result.mLinesRun, 2);
    EXPECT_FALSE(RunCheatFile(*manager, (dir / "missing.txt").c_str(), &result));
    std::filesystem::remove_all(dir);
    manager->Release();
}

TEST(TerminalConsole, RunsTypedLinesAndEndsWithTheInput)
{
    int input[2], output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    // Lets the read at the end return at once if the terminal wrote nothing, instead of hanging
    // the test.
    fcntl(output[0], F_SETFL, O_NONBLOCK);
    auto* manager = new CheatManager;
    manager->Init();
    auto* echo = new EchoCommand;
    manager->RegisterCommand("echo", echo, false);
    // The test takes no reference of its own, so the terminal may be used just as long as the
    // manager holds it as a listener.
    auto* terminal = new TerminalConsole(input[0], output[1]);
    terminal->SetInteractive(true);
    manager->AddListener(terminal);

    EXPECT_EQ(terminal->Poll(*manager), 0); // nothing typed: does not block
    // One complete line and the start of another. Poll runs the first and keeps "ech" for the next
    // call.
    const std::string typed = "echo 1\r\nech";
    ASSERT_EQ(write(input[1], typed.data(), typed.size()), ssize_t(typed.size()));
    EXPECT_EQ(terminal->Poll(*manager), 1);
    // Completes "echo 2 3" and adds a line that is too long. The latter is reported but not
    // counted, so Poll returns 1.
    const std::string rest = "o 2 3\n" + std::string(5000, 'x') + "\n";
    ASSERT_EQ(write(input[1], rest.data(), rest.size()), ssize_t(rest.size()));
    EXPECT_EQ(terminal->Poll(*manager), 1);
    EXPECT_EQ(echo->mRuns, 2);
    // With the writing end closed the terminal meets the end of its input, which Poll reports as
    // -1.
    close(input[1]);
    EXPECT_EQ(terminal->Poll(*manager), -1);
    EXPECT_TRUE(terminal->IsInputClosed());

    char buffer[256] = {};
    // One byte is left unread so that the zeroed buffer stays terminated.
    const ssize_t got = read(output[0], buffer, sizeof buffer - 1);
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(buffer), "echo 1\n> echo 2\n> Line too long; ignored.\n> ");
    EXPECT_EQ(manager->GetHistory(), (std::vector<std::string>{"echo 1", "echo 2 3"}));
    // Released before the descriptors are closed, as the terminal works on two of them.
    manager->Release();
    close(input[0]);
    close(output[0]);
    close(output[1]);
}

} // namespace

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/trace/ILogReporter.h"
#include "Core/AxlKernel/trace/LogFilterGroupLevels.h"
#include "Core/AxlKernel/trace/LogFormatterSimple.h"
#include "Core/AxlKernel/trace/Server.h"
#include "Core/AxlKernel/trace/Trace.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

namespace {

TEST(CheatManager, TraceOutputReachesTheListeners)
{
    using namespace Zo::Trace;
    ITracer* saved = GetCurrentTracer();
    // Keeps the previous tracer alive while the test's server takes its place; it is put back at
    // the end.
    if (saved)
        saved->AddRef();
    zostl::intrusive_ptr<Server> server(new Server);
    server->SetDefaultFormatter(new LogFormatterSimple("F"));
    server->SetDefaultFilter(new LogFilterGroupLevels("Filter"));
    SetServer(server.get());

    auto* manager = new CheatManager;
    // Comes after SetServer, because Init adds the console's reporter to the current trace server.
    ASSERT_TRUE(manager->Init());
    RecordingListener listener;
    manager->AddListener(&listener);
    ILogReporter* output = nullptr;
    ASSERT_TRUE(server->GetReporter(CheatManager::kTraceOutputName, &output));
    // GetReporter hands out a reference. The test needs to know just that the reporter exists.
    output->Release();
    const SourceLocation here{"C.cpp", 3, "Fn"};
    // Three cases for the filter: the Console group passes at level 5, another group is held back
    // at level 50 and passes at 150.
    TraceHelper console(4, "Console", 5, here), other(4, "Other", 50, here), loud(4, "Other", 150, here);
    // Called once the filter and the console's reporter are in place, so that the helpers are
    // evaluated against them.
    server->UpdateHelpers();
    console.Trace("to the console %d", 1);
    other.Trace("filtered");
    loud.Trace("loud");
    // The formatter may add the source location to loud messages.
    EXPECT_EQ(listener.mText.rfind("to the console 1\nloud\n", 0), 0u) << listener.mText;
    EXPECT_EQ(listener.mText.find("filtered"), std::string::npos);

    EXPECT_TRUE(manager->Shutdown());
    // Shutdown must have taken the reporter off the server, so the lookup now fails.
    output = nullptr;
    EXPECT_FALSE(server->GetReporter(CheatManager::kTraceOutputName, &output));
    manager->Release();
    SetCurrentTracer(saved);
    if (saved)
        saved->Release();
}

} // namespace

// Without a terminal or a console window the answers of commands reach the log line by line;
// once a console window listens too, the log is left alone.
TEST(ConsoleLogEcho, AnswersReachTheLogWhileNoOtherConsoleListens)
{
    auto* manager = new CheatManager;
    ASSERT_TRUE(manager->Init());
    manager->RegisterCommand("echo", new EchoCommand, false);
    auto* echo = new cConsoleLogEcho(manager);
    // Keeps the echo usable until the Release below, after the manager has dropped it as a
    // listener.
    echo->AddRef();
    manager->AddListener(echo);
    AppLogCapture(true);
    manager->ExecuteLine("echo a b");
    // Has no newline, so it is held back until Flush.
    echo->Write("half a line");
    echo->Flush();
    std::vector<std::string> alone = AppLogLines();

    RecordingListener window;
    manager->AddListener(&window);
    manager->ExecuteLine("echo c");
    // Capturing went on without a reset, so an unchanged number of lines means that "echo c" added
    // none to the log.
    const std::vector<std::string> withWindow = AppLogLines();
    AppLogCapture(false);
    manager->RemoveListener(&window);
    manager->RemoveListener(echo);
    echo->Release();
    manager->Release();

    // Searches within the lines, so other text around the answer does not matter.
    const auto has = [](const std::vector<std::string>& lines, const std::string& text) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
                   return l.find(text) != std::string::npos;
               }) != lines.end();
    };
    EXPECT_TRUE(has(alone, "console> echo 2")) << "the command's answer";
    EXPECT_TRUE(has(alone, "console> half a line")) << "a line begun is written by the flush";
    EXPECT_EQ(withWindow.size(), alone.size()) << "a console window shows the answers instead";
    EXPECT_EQ(window.mText, "echo 1\n");
}
