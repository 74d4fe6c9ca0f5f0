// Runs the crash probe in processes of its own and reads the reports it leaves.

#include "web/crash/tests/CrashTestTools.h"
#include "testing/paths/TestPaths.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace {

// What one run of the probe left behind. If the probe could not be started, the texts stay empty
// and mStatus stays 0, which reads as a normal exit with code 0, so a test that expects a signal
// fails instead of passing by accident.
struct sProbeRun
{
    int mStatus = 0;
    std::string mReportName; // the text report
    std::string mReport;
    std::map<std::string, std::string> mFiles; // every file left in the report folder, by name
    std::string mFolder;                       // kept when asked for, else removed
};

// prepare, when given, fills the empty report folder before the probe runs.
sProbeRun RunProbe(const std::string& mode, int action, const char* reportProgram = nullptr, bool keepFolder = false,
                   void (*prepare)(const std::filesystem::path& folder) = nullptr)
{
    // The folder is named after the mode alone, so two runs of one mode share a path. Clearing it
    // first keeps the files of an earlier run, or of one that kept its folder, out of this result.
    std::filesystem::path folder = Zo::Test::ProcessScratchDirectory() / ("crashprobe-" + mode);
    std::filesystem::remove_all(folder);
    if (prepare) {
        std::filesystem::create_directories(folder);
        prepare(folder);
    }
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0)
            environment.emplace_back(*e);
    // The sanitizer's own handlers would take the signals before the crash handler.
    environment.emplace_back("ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                             "handle_abort=0:use_sigaltstack=0:detect_leaks=0");
    // The pointers lead into the strings of environment, so they are taken only once that vector
    // is complete: a later emplace_back could move the strings and leave the pointers dangling.
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    // posix_spawn finds the end of the list by its null pointer.
    envp.push_back(nullptr);
    std::string actionText = std::to_string(action), folderText = folder.string();
    // The probe gets the mode, the folder, the action and perhaps the report program. Without a
    // report program its null pointer already ends the list, so the probe sees one argument less.
    char* argv[] = {const_cast<char*>(QmTest::TestPathText("QM_CRASH_PROBE")), const_cast<char*>(mode.c_str()), folderText.data(),
                    actionText.data(), const_cast<char*>(reportProgram), nullptr};
    sProbeRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, QmTest::TestPathText("QM_CRASH_PROBE"), nullptr, nullptr, argv, envp.data()) != 0)
        return run;
    // The folder is read only after the probe has ended, so its files are no longer being written
    // by it.
    waitpid(pid, &run.mStatus, 0);
    std::error_code error;
    // With the error code a missing folder gives an empty loop; the other form of the iterator
    // would throw.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        std::string text = crashtest::ReadFile(entry.path().string());
        // With more than one .txt file in the folder, the one visited last becomes mReport, and
        // the order of a directory is not defined. A test that puts a .txt file of its own there
        // has to look at mFiles instead.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) {
            run.mReportName = name;
            run.mReport = text;
        }
        // The move comes last, since mReport above still needs a copy of the text.
        run.mFiles[name] = std::move(text);
    }
    if (keepFolder)
        run.mFolder = folder.string();
    else
        std::filesystem::remove_all(folder);
    return run;
}

// Returns the body of a section, from the line after its header up to the line break before the
// next line that starts with "[". A section that is not there gives an empty string, so searches
// in it fail in the test's own expectation.
std::string Section(const std::string& report, const std::string& name)
{
    size_t start = report.find("[" + name + "]\r\n");
    if (start == std::string::npos)
        return {};
    // The 4 stands for the two brackets and the CR LF: for "Extra" the body starts 9 characters
    // after the opening bracket.
    start += name.size() + 4;
    size_t end = report.find("\r\n[", start);
    // The CR LF just before the next header is left out. "Tarn", a blank line and a header
    // therefore give "Tarn\r\n", while the last section runs to the end of the report and keeps
    // its blank line.
    return report.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string ShortHostName()
{
    char host[256] = {};
    // The last byte is held back and stays zero, because a name that had to be cut may come
    // without a terminator.
    gethostname(host, sizeof host - 1);
    std::string name = host;
    // "box.lan" gives "box"; a name without a dot is returned whole, as substr accepts npos for
    // the length.
    return name.substr(0, name.find('.'));
}

} // namespace

TEST(CrashHandler, WriteToAddressZeroThreeCallsDeep)
{
    // Action 0 lets the process end by the signal of the crash, so the wait status shows SIGSEGV
    // and not an exit code.
    sProbeRun run = RunProbe("write0", 0);
    ASSERT_TRUE(WIFSIGNALED(run.mStatus)) << run.mStatus;
    EXPECT_EQ(WTERMSIG(run.mStatus), SIGSEGV);
    // An rfind that may only start at 0 is a test for a prefix. The blank after the host name
    // makes sure that the name was not cut or extended.
    EXPECT_EQ(run.mReportName.rfind("Exception Report " + ShortHostName() + " ", 0), 0u) << run.mReportName;
    // The date and time letters only hold the place of two-digit numbers, and the two blanks in a
    // row are where the host name goes. The length check thus covers the time stamp without
    // knowing the time of the crash.
    EXPECT_EQ(run.mReportName.size(), std::string("Exception Report  MM-DD-YY HH.MM.SS exception.txt").size() +
                                          ShortHostName().size());
    const char* sections[] = {"Build info", "System info", "Application info", "Exception info", "Call stack",
                              "Stack data", "Instruction data", "Registers", "Modules", "Register memory", "Extra"};
    // Each search starts where the previous header was found, so the headers have to be present in
    // this order and not merely somewhere in the report.
    size_t at = 0;
    for (const char* name : sections) {
        size_t found = run.mReport.find(std::string("[") + name + "]\r\n", at);
        ASSERT_NE(found, std::string::npos) << name << "\n" << run.mReport;
        at = found;
    }
    EXPECT_EQ(Section(run.mReport, "Build info"), "Tarn\r\n");
    EXPECT_NE(Section(run.mReport, "System info").find("ZO_PLATFORM: Linux on x86-64\r\n"), std::string::npos);
    EXPECT_NE(Section(run.mReport, "System info").find("Debugger present: no\r\n"), std::string::npos);
    EXPECT_NE(run.mReport.find("type: ACCESS_VIOLATION writing address 0x0000000000000000\r\n"), std::string::npos);
    std::string stack = Section(run.mReport, "Call stack");
    // The innermost call is listed first, so the function that crashed has the smallest position
    // and its callers follow.
    size_t three = stack.find("ProbeCrashThree"), two = stack.find("ProbeCrashTwo"), one = stack.find("ProbeCrashOne");
    EXPECT_NE(three, std::string::npos) << stack;
    EXPECT_LT(three, two);
    EXPECT_LT(two, one);
    EXPECT_NE(stack.find("\":0x"), std::string::npos) << "address texts name the section";
    std::string modules = Section(run.mReport, "Modules");
    EXPECT_NE(modules.find("\"CrashProbe\""), std::string::npos) << modules;
    EXPECT_NE(modules.find("\"libc.so.6\""), std::string::npos) << modules;
    // Extra is the last section, which is why its blank line is part of the expected text here and
    // is not for Build info.
    EXPECT_EQ(Section(run.mReport, "Extra"), "<none>\r\n\r\n");
    std::string registers = Section(run.mReport, "Registers");
    // The instruction pointer has to be the first register listed.
    EXPECT_EQ(registers.rfind("rip: ", 0), 0u);
    EXPECT_NE(registers.find("eflags: "), std::string::npos);
    EXPECT_NE(Section(run.mReport, "Stack data").find("<"), std::string::npos);
}

TEST(CrashHandler, KindsOfCrash)
{
    // action is passed on to the probe and also decides below how the process is expected to end;
    // type is the complete line that the report must hold.
    struct Case { const char* mode; int action; const char* type; };
    // The division is the one row with action 1. The two overflow rows need a handler that runs on
    // a stack other than the exhausted one.
    const Case cases[] = {
        {"read0", 0, "type: ACCESS_VIOLATION reading address 0x0000000000000000\r\n"},
        {"div0", 1, "type: INT_DIVIDE_BY_ZERO\r\n"},
        {"abort", 0, "type: ABORT\r\n"},
        {"trap", 0, "type: BREAKPOINT\r\n"},
        {"recurse", 0, "type: STACK_OVERFLOW\r\n"},
        {"corethread", 0, "type: STACK_OVERFLOW\r\n"}, // a core thread gets its alternate stack
        {"thread", 0, "type: ACCESS_VIOLATION writing address 0x0000000000000000\r\n"},
    };
    for (const Case& c : cases) {
        sProbeRun run = RunProbe(c.mode, c.action);
        EXPECT_NE(run.mReport.find(c.type), std::string::npos) << c.mode << "\n" << run.mReport;
        // With action 1 the process exits with code 3 after the report. In the other rows it must
        // be ended by a signal, whose number is not compared here.
        if (c.action == 1) {
            EXPECT_TRUE(WIFEXITED(run.mStatus) && WEXITSTATUS(run.mStatus) == 3) << c.mode;
        } else {
            EXPECT_TRUE(WIFSIGNALED(run.mStatus)) << c.mode;
        }
    }
}

TEST(CrashHandler, ASignalSentByAnotherProcessNamesTheSignalAndTheSender)
{
    // kill -SEGV from another process: no access violation at an address that is the sender's
    // process id, but the signal and who sent it; the process still ends with the signal.
    sProbeRun run = RunProbe("sent", 0);
    ASSERT_TRUE(WIFSIGNALED(run.mStatus)) << run.mStatus;
    EXPECT_EQ(WTERMSIG(run.mStatus), SIGSEGV);
    const std::string extra = Section(run.mReport, "Extra");
    // The Extra section starts with "sender " and a process id, which gives the test the number it
    // needs to compare with the type line.
    ASSERT_EQ(extra.rfind("sender ", 0), 0u) << run.mReport;
    // The 7 is the length of "sender ". For "sender 4242" the CR is at 11, so 11 - 7 = 4 digits
    // are taken.
    const std::string sender = extra.substr(7, extra.find('\r') - 7);
    // The sender is expected to run under the same user as this test, hence getuid.
    EXPECT_NE(run.mReport.find("type: SIGSEGV sent by process " + sender + " (user " + std::to_string(getuid()) + ")\r\n"),
              std::string::npos)
        << run.mReport;
    EXPECT_EQ(run.mReport.find("ACCESS_VIOLATION"), std::string::npos);
}

// Two files for each crash, the older crash first. The test below relies on this layout: index / 2
// is the crash, and entries 2 and 3 are the ones that must survive.
constexpr const char* kOldCrashFiles[] = {
    "Exception Report BOX 01-01-20 10.00.00 exception.txt", "Exception Report BOX 01-01-20 10.00.00 minidump.core",
    "Exception Report BOX 01-02-20 10.00.00 exception.txt", "Exception Report BOX 01-02-20 10.00.00 minidump.core"};

TEST(CrashHandler, TheReportFolderKeepsTheNewestCrashes)
{
    // Two crashes of other days (a report and a core each) and another program's file are there
    // when a third crash comes to a handler that keeps two: the oldest crash's files go.
    sProbeRun run = RunProbe("pruned", 0, nullptr, false, [](const std::filesystem::path& folder) {
        for (size_t i = 0; i < std::size(kOldCrashFiles); ++i) {
            // The temporary stream is closed at the end of this statement, so its write is over
            // before the time is set below and cannot replace that time.
            std::ofstream(folder / kOldCrashFiles[i]) << "old";
            // i / 2 gives 0, 0, 1, 1, so a report and its core get the same day and the two
            // crashes are 86400 seconds apart. The hour matches the 10.00.00 in the names when
            // read as UTC.
            const time_t day = 1577872800 + static_cast<time_t>(i / 2) * 86400; // 1 and 2 January 2020
            const timespec times[2] = {{day, 0}, {day, 0}};
            utimensat(AT_FDCWD, (folder / kOldCrashFiles[i]).c_str(), times, 0);
        }
        // Ends in .txt but does not have a report's name, so the pruning must leave it alone.
        std::ofstream(folder / "readme.txt") << "old";
    });
    ASSERT_TRUE(WIFSIGNALED(run.mStatus)) << run.mStatus;
    // Files are told apart by content: those put there beforehand hold just "old", and whatever
    // the probe wrote holds something else.
    std::vector<std::string> kept, added;
    for (const auto& file : run.mFiles)
        (file.second == "old" ? kept : added).push_back(file.first);
    // The map hands out names in sorted order, so the lists have a fixed order whatever the
    // directory gave. The new crash and the one of 2 January make up the two that are kept.
    EXPECT_EQ(kept, (std::vector<std::string>{kOldCrashFiles[2], kOldCrashFiles[3], "readme.txt"}));
    ASSERT_EQ(added.size(), 2u);
    // Both new names begin alike, so "exception.txt" sorts before "minidump.core" and the report
    // comes first.
    EXPECT_NE(added[0].find(" exception.txt"), std::string::npos) << added[0];
    EXPECT_NE(added[1].find(" minidump.core"), std::string::npos) << added[1];
}

TEST(CrashHandler, WorkerThreadStack)
{
    // The crash happens on a second thread, so the walk has to start from that thread's stack and
    // end in its own start function.
    sProbeRun run = RunProbe("thread", 0);
    std::string stack = Section(run.mReport, "Call stack");
    EXPECT_NE(stack.find("ProbeCrashThree"), std::string::npos) << stack;
    EXPECT_NE(stack.find("Worker"), std::string::npos) << stack;
    // No frame of the main thread's entry (module paths may well hold "main").
    EXPECT_EQ(stack.find("\nmain + "), std::string::npos) << stack;
}

TEST(CrashHandler, ThroughTheCrashReporter)
{
    sProbeRun run = RunProbe("reporter", 0);
    // Although the action is 0, this mode ends with exit code 3 and not with a signal.
    EXPECT_TRUE(WIFEXITED(run.mStatus) && WEXITSTATUS(run.mStatus) == 3) << run.mStatus;
    EXPECT_EQ(Section(run.mReport, "Build info"), "Tarn\r\n");
    EXPECT_EQ(Section(run.mReport, "Extra"), "lua stack: main chunk line 12\r\n\r\n");
}

TEST(CrashHandler, Listeners)
{
    // The first two runs differ in how the listener hands over its text; in both it has to arrive
    // in Extra unchanged.
    sProbeRun note = RunProbe("listener", 0);
    EXPECT_EQ(Section(note.mReport, "Extra"), "lua stack: main chunk line 12\r\n\r\n");
    sProbeRun section = RunProbe("sectionlistener", 0);
    EXPECT_EQ(Section(section.mReport, "Extra"), "lua stack: through the section writer\r\n\r\n");
    // Here the listener itself faults while the report is being made. The report must carry the
    // notice in place of the listener's text, and the process must still end with SIGSEGV.
    sProbeRun faulting = RunProbe("faultlistener", 0);
    EXPECT_EQ(Section(faulting.mReport, "Extra"),
              "Extra data is not complete due to an exception generated by some client.\r\n\r\n");
    EXPECT_TRUE(WIFSIGNALED(faulting.mStatus) && WTERMSIG(faulting.mStatus) == SIGSEGV);
}

TEST(CrashHandler, ReportProgramAddsSourcesAndDisassembly)
{
    // The crash line of the probe, found in its source.
    std::ifstream source(QmTest::TestPathText("QM_CRASH_PROBE_SOURCE"));
    std::string row, crashLine;
    // Rows are counted from 1, as debug information counts them, so 0 can stand for "not found".
    int number = 0, crashNumber = 0;
    // The line number is read from the source at run time, so the probe can be edited without
    // touching this test. If several rows matched, the last would count, so the pattern has to
    // stay unique in that file.
    while (std::getline(source, row)) {
        ++number;
        if (row.find("nullptr) = 42;") != std::string::npos) {
            crashNumber = number;
            crashLine = row;
        }
    }
    // Also catches a source file that could not be opened, as the loop then never runs.
    ASSERT_NE(crashNumber, 0);
    sProbeRun run = RunProbe("write0", 0, QmTest::TestPathText("QM_CRASH_REPORT_PROGRAM"));
    std::string stack = Section(run.mReport, "Call stack");
    // With the report program the stack names source files and lines, and functions appear with
    // their namespace and parentheses.
    EXPECT_NE(stack.find("probe/CrashProbe.cc: " + std::to_string(crashNumber) + "\r\n"), std::string::npos) << stack;
    EXPECT_NE(stack.find("(anonymous namespace)::ProbeCrashThree() + "), std::string::npos) << stack;
    // The source row itself has to be quoted behind the mark, with its indentation, since
    // crashLine is the row as read.
    EXPECT_NE(stack.find("> => " + crashLine + "\r\n"), std::string::npos) << stack;
    EXPECT_LT(stack.find("ProbeCrashThree()"), stack.find("ProbeCrashTwo()"));
    EXPECT_LT(stack.find("ProbeCrashTwo()"), stack.find("ProbeCrashOne()"));
    std::string code = Section(run.mReport, "Instruction data");
    // The crash is a store through a null pointer, so the marked instruction is expected to be a
    // mov.
    EXPECT_NE(code.find(" => mov "), std::string::npos) << code;
    EXPECT_NE(Section(run.mReport, "Registers").find("rip: "), std::string::npos);
}

TEST(CrashHandler, XmlReportBesideTheText)
{
    if (!crashtest::HaveProgram("xmllint"))
        GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils)";
    // The folder is kept because xmllint reads the file from disk; the test removes it at its end.
    sProbeRun run = RunProbe("xml", 0, QmTest::TestPathText("QM_CRASH_REPORT_PROGRAM"), true);
    ASSERT_FALSE(run.mReportName.empty());
    // Cuts the 4 characters of ".txt": the XML report has the same name up to the extension.
    std::string xmlName = run.mReportName.substr(0, run.mReportName.size() - 4) + ".xml";
    ASSERT_EQ(run.mFiles.count(xmlName), 1u) << run.mReportName;
    std::string path = run.mFolder + "/" + xmlName;
    // With --noout xmllint prints nothing for a well-formed file, and 2>&1 brings its complaints
    // into the compared text.
    EXPECT_EQ(crashtest::RunCommand("xmllint --noout '" + path + "' 2>&1"), "");
    // Both reports hold memory of the crashed program: owner-only, also after the report program.
    namespace fs = std::filesystem;
    for (const std::string& name : {run.mReportName, xmlName})
        EXPECT_EQ(fs::status(run.mFolder + "/" + name).permissions() & (fs::perms::group_all | fs::perms::others_all),
                  fs::perms::none) << name;
    // Evaluates an expression on the report and drops the line ends after the result. For empty
    // output find_last_not_of gives npos, and npos + 1 is 0, so the result is empty too. The
    // expression stands in double quotes for the shell and must not contain any itself.
    auto xpath = [&](const std::string& expression) {
        std::string out = crashtest::RunCommand("xmllint --xpath \"" + expression + "\" '" + path + "' 2>&1");
        return out.substr(0, out.find_last_not_of('\n') + 1);
    };
    EXPECT_EQ(xpath("string(/Report_info/@type)"), "exception");
    EXPECT_EQ(xpath("string(/Report_info/@schemaVersion)"), "1.1");
    // Section names appear with "_" for each blank, so "System info" is looked up as System_info.
    EXPECT_EQ(xpath("string(/Report_info/System_info/ZO_PLATFORM)"), "Linux on x86-64");
    EXPECT_EQ(xpath("string(/Report_info/Exception_info/type)"), "ACCESS_VIOLATION writing address 0x0000000000000000");
    // XPath counts from 1, so this is the innermost frame.
    EXPECT_NE(xpath("string(/Report_info/Call_stack/Callstack_entry[1])").find("ProbeCrashThree()"), std::string::npos);
    // The section's text also holds line breaks, which normalize-space removes at both ends.
    EXPECT_EQ(xpath("normalize-space(/Report_info/Extra)"), "<none>");
    std::filesystem::remove_all(run.mFolder);
}

TEST(CrashHandler, CoreFileForGdb)
{
    if (!crashtest::HaveProgram("gdb"))
        GTEST_SKIP() << "gdb is not installed (Debian package gdb): the core file is not checked";
    // One crash on the main thread and one on a worker, so the core must describe the thread that
    // crashed in either case.
    for (const char* mode : {"write0", "thread"}) {
        sProbeRun run = RunProbe(mode, 0, nullptr, true);
        ASSERT_FALSE(run.mReportName.empty()) << mode;
        // Report and core share the name up to the last word: "... 14.05.33 exception.txt" goes
        // with "... 14.05.33 minidump.core".
        std::string coreName = run.mReportName.substr(0, run.mReportName.size() - std::string("exception.txt").size()) +
                               "minidump.core";
        ASSERT_EQ(run.mFiles.count(coreName), 1u) << mode << ": " << run.mReportName;
        // -batch makes gdb quit after the backtrace, and -nx keeps the user's start-up files from
        // changing its output.
        std::string bt = crashtest::RunCommand("gdb -batch -nx -ex bt '" + QmTest::TestPath("QM_CRASH_PROBE") + "' '" +
                                               run.mFolder + "/" + coreName + "' 2>&1");
        // gdb prints a blank between a function's name and its arguments, and the "::" comes from
        // the namespace around the probe's functions.
        size_t three = bt.find("::ProbeCrashThree ("), two = bt.find("::ProbeCrashTwo ("), one = bt.find("::ProbeCrashOne (");
        EXPECT_NE(three, std::string::npos) << mode << "\n" << bt;
        EXPECT_NE(two, std::string::npos) << bt;
        EXPECT_NE(one, std::string::npos) << bt;
        EXPECT_LT(three, two);
        EXPECT_LT(two, one);
        EXPECT_NE(bt.find("#0 "), std::string::npos);
        EXPECT_NE(bt.find("terminated with signal SIGSEGV"), std::string::npos) << bt;
        EXPECT_NE(bt.find("CrashProbe.cc:"), std::string::npos) << "gdb places the program by the core's auxv";
        // The outer frame depends on the thread: Worker for the "thread" run, main for the other.
        EXPECT_NE(bt.find(std::string() + (std::string(mode) == "thread" ? "::Worker" : " main") + " ("),
                  std::string::npos) << bt;
        std::filesystem::remove_all(run.mFolder);
    }
}

TEST(CrashHandler, ReportsOffLeavesTheCoreOnly)
{
    sProbeRun run = RunProbe("coreonly", 0);
    EXPECT_TRUE(WIFSIGNALED(run.mStatus) && WTERMSIG(run.mStatus) == SIGSEGV);
    // A single file means that neither a text nor an XML report was written beside the core.
    ASSERT_EQ(run.mFiles.size(), 1u);
    const std::string name = run.mFiles.begin()->first;
    EXPECT_EQ(name.substr(name.size() - std::string(" minidump.core").size()), " minidump.core");
    // The four bytes that begin an ELF file. The literal is in two pieces because the E would
    // otherwise be read as another hex digit of \x7f.
    EXPECT_EQ(run.mFiles.begin()->second.substr(0, 4), "\x7f" "ELF");
}

TEST(CrashHandler, MarkedInstructionAsObjdumpReadsIt)
{
    sProbeRun run = RunProbe("write0", 0, QmTest::TestPathText("QM_CRASH_REPORT_PROGRAM"));
    std::string code = Section(run.mReport, "Instruction data");
    size_t mark = code.find(" => ");
    ASSERT_NE(mark, std::string::npos) << code;
    // Goes back to the start of the marked line. If that is the first line, rfind gives npos and
    // the + 1 turns it into 0.
    size_t lineStart = code.rfind('\n', mark) + 1;
    // The line starts with the address as 16 hex digits.
    uint64_t address = std::stoull(code.substr(lineStart, 16), nullptr, 16);
    // The mnemonic runs from behind the 4 characters of the mark to the next blank.
    std::string mnemonic = code.substr(mark + 4, code.find(' ', mark + 4) - mark - 4);
    // The probe's base from the module list (it is position independent: image address = address - base).
    std::string modules = Section(run.mReport, "Modules");
    size_t probe = modules.find("\"CrashProbe\"");
    ASSERT_NE(probe, std::string::npos) << modules;
    // In a module's line the base stands before the name, so the search goes backwards from the
    // name. The 7 below skips "base 0x", after which 16 digits follow.
    size_t base = modules.rfind("base 0x", probe);
    // For example, address 0x555555555139 with base 0x555555554000 gives 0x1139, which is where
    // objdump lists the instruction.
    uint64_t image = address - std::stoull(modules.substr(base + 7, 16), nullptr, 16);
    char range[80];
    // An x86 instruction is at most 15 bytes long, so this range holds the whole marked
    // instruction and little beyond it.
    std::snprintf(range, sizeof range, "--start-address=0x%llx --stop-address=0x%llx",
                  static_cast<unsigned long long>(image), static_cast<unsigned long long>(image + 15));
    std::string listing = crashtest::RunCommand("objdump -d -M intel --no-show-raw-insn " + std::string(range) + " '" +
                                                QmTest::TestPathText("QM_CRASH_PROBE") + "'");
    char label[32];
    // objdump starts a line with the address in hex without leading zeros, followed by a colon, as
    // in "1139:".
    std::snprintf(label, sizeof label, "%llx:", static_cast<unsigned long long>(image));
    size_t at = listing.find(label);
    ASSERT_NE(at, std::string::npos) << listing;
    at += std::strlen(label);
    at = listing.find_first_not_of(" \t", at);
    // Only the mnemonic is compared, since the two disassemblies may write operands differently.
    EXPECT_EQ(listing.substr(at, listing.find_first_of(" \t\n", at) - at), mnemonic) << listing;
}

TEST(CrashHandler, CallStackAgreesWithAddr2line)
{
    sProbeRun run = RunProbe("write0", 0, QmTest::TestPathText("QM_CRASH_REPORT_PROGRAM"));
    std::string modules = Section(run.mReport, "Modules");
    size_t probe = modules.find("\"CrashProbe\"");
    ASSERT_NE(probe, std::string::npos) << modules;
    size_t baseAt = modules.rfind("base 0x", probe);
    const uint64_t base = std::stoull(modules.substr(baseAt + 7, 16), nullptr, 16);
    // Entries are blocks of lines; the probe's three functions, innermost first.
    std::string stack = Section(run.mReport, "Call stack");
    const char* functions[] = {"ProbeCrashThree", "ProbeCrashTwo", "ProbeCrashOne"};
    size_t at = 0;
    for (int frame = 0; frame < 3; ++frame) {
        // Searching on from the previous match makes the frames appear in the order of the array.
        size_t name = stack.find(std::string("::") + functions[frame] + "() + ", at);
        ASSERT_NE(name, std::string::npos) << functions[frame] << "\n" << stack;
        // Entries are separated by a blank line. The start is 4 characters behind that separator,
        // or 0 for the first entry, which has none before it.
        size_t entry = stack.rfind("\r\n\r\n", name);
        entry = entry == std::string::npos ? 0 : entry + 4;
        // The + 4 skips the CR LF and the "0x", so that exactly the 16 digits of the address are
        // read.
        size_t addressLine = stack.find("\r\n0x", entry) + 4;
        uint64_t address = std::stoull(stack.substr(addressLine, 16), nullptr, 16);
        // The source position is the line above the function's. The first rfind finds the end of
        // that line, the second the end of the line before it, and 2 more characters lead to its
        // start.
        size_t positionEnd = stack.rfind("\r\n", name - 1);
        size_t positionStart = stack.rfind("\r\n", positionEnd - 1) + 2;
        std::string position = stack.substr(positionStart, positionEnd - positionStart);
        // Return addresses (every frame but the crash's) point after their call.
        char hex[24];
        // Subtracting 1 moves a return address back into its call instruction; otherwise addr2line
        // could name the line after the call. The crash address in frame 0 already is the
        // instruction itself.
        std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(address - base - (frame ? 1 : 0)));
        // With -f the function comes on the first line and file:line on the second; -C gives the
        // readable C++ name.
        std::string expected = crashtest::RunCommand("addr2line -f -C -e '" + QmTest::TestPath("QM_CRASH_PROBE") + "' " + hex);
        std::string function = expected.substr(0, expected.find('\n'));
        std::string line = expected.substr(expected.find('\n') + 1);
        // addr2line may add a remark such as "(discriminator 2)" after a blank, which is no part
        // of the position.
        line = line.substr(0, line.find_first_of(" \n"));
        // The report writes "file: 42" where addr2line writes "file:42". The split is at the last
        // colon, so a colon in the path does no harm.
        EXPECT_EQ(position, line.substr(0, line.rfind(':')) + ": " + line.substr(line.rfind(':') + 1)) << functions[frame];
        EXPECT_NE(stack.find(function + " + ", entry), std::string::npos) << function;
        at = name + 1;
    }
}
