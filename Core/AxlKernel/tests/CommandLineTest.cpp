/*
 * Tests how a command line is split into UTF-16 arguments, searched for switches and edited. Input
 * is either one narrow string, split at whitespace outside quotes, or an argv array decoded as
 * UTF-8. InsertArgument and RemoveArgument change the list, and GetCommandLineText reflects its
 * current state. An index out of range reads as an empty string, so the count is needed to tell a
 * missing argument from an empty one.
 */
#include "Core/AxlKernel/system/CommandLine.h"

#include <gtest/gtest.h>

#include <string>

TEST(CommandLineTest, SplitsAtWhitespaceOutsideQuotes)
{
    CommandLine line;
    // Runs of blanks, tabs and line ends count as one separator, and those at either end produce
    // no empty arguments.
    line.SetCommandLine("  game.exe\t-a  \"-b:x y\"\r\n c \n");
    ASSERT_EQ(line.GetArgumentCount(), 4u);
    EXPECT_EQ(line.GetArgument(0), u"game.exe");
    EXPECT_EQ(line.GetArgument(1), u"-a");
    EXPECT_EQ(line.GetArgument(2), u"-b:x y");
    EXPECT_EQ(line.GetArgument(3), u"c");
    EXPECT_EQ(line.GetArgument(100), u"");
    EXPECT_EQ(line.GetArgument(-1), u"");

    // Each quote toggles the quoted state: it closes after b, opens again after c and so protects
    // the blank before d. Only then are the first and last quote of the argument removed.
    line.SetCommandLine("a \"b\"c\" d\" \"");
    ASSERT_EQ(line.GetArgumentCount(), 3u);
    EXPECT_EQ(line.GetArgument(1), u"b\"c\" d"); // outer quotes only
    EXPECT_EQ(line.GetArgument(2), u"");      // a lone quote becomes empty

    line.SetCommandLine("caf\xE9"); // bytes are widened, not decoded
    EXPECT_EQ(line.GetArgument(0), u"caf\u00e9");

    line.SetCommandLine(nullptr);
    EXPECT_EQ(line.GetArgumentCount(), 0u);
    line.SetCommandLine(" \t ");
    EXPECT_EQ(line.GetArgumentCount(), 0u);
}

namespace {

// One search: start is the first index looked at, and expectedIndex is -1 when nothing matches.
// expectedValue is empty both for a miss and for a switch without a value.
struct SwitchCase
{
    const char16_t* name;
    bool caseSensitive;
    int32_t start;
    int32_t expectedIndex;
    const char16_t* expectedValue;
};

} // namespace

TEST(CommandLineTest, FindSwitch)
{
    CommandLine line;
    // The expected indexes below count from prog at 0: the data folder is 5, the lone dash 9 and
    // the last switch 11.
    line.SetCommandLine("prog -nosound -noSoundX -noSound:1 /JOBTHREADS:2 \"-dataDir:\"\"/home/me/my data\"\"\" "
                        "-patchfile /usr/lib/x -r:800x600 - -w: -q:\"");
    // The quoted dataDir argument keeps its inner quotes around the value.
    ASSERT_EQ(line.GetArgument(5), u"-dataDir:\"\"/home/me/my data\"\"");
    // Passing true closes the gap, so inserting at 5 again leaves arguments 6 to 11 where they
    // were.
    line.RemoveArgument(5, true);
    line.InsertArgument(u"-dataDir:\"/home/me/my data\"", 5);

    const SwitchCase cases[] = {
        {u"noSound", false, 0, 1, u""},
        {u"noSound", true, 0, 3, u"1"}, // -nosound differs in case, -noSoundX goes on
        {u"nosound", false, 2, 3, u"1"},
        {u"jobThreads", false, 0, 4, u"2"},
        {u"-jobThreads", false, 0, 4, u"2"}, // the name's own switch character is ignored
        {u"/jobThreads", false, 0, 4, u"2"},
        {u"dataDir", false, 0, 5, u"/home/me/my data"},
        {u"patch", false, 0, -1, u""}, // the name must end at the end or at ':'
        {u"usr", false, 0, -1, u""},   // a path is not a switch
        {u"r", false, 0, 8, u"800x600"},
        {u"w", false, 0, 10, u""},
        {u"q", false, 0, 11, u""},
        {u"", false, 0, -1, u""},
        {u"-", false, 0, -1, u""},
        {u"nosound", false, 50, -1, u""},
        {u"nosound", false, -5, 1, u""},
    };
    for (const SwitchCase& c : cases) {
        // The old content shows that FindSwitch clears the value, even when it finds nothing.
        std::u16string value = u"stale";
        EXPECT_EQ(line.FindSwitch(c.name, c.caseSensitive, &value, c.start), c.expectedIndex)
            << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        EXPECT_EQ(value, c.expectedValue);
    }
    EXPECT_EQ(line.FindSwitch(u"r"), 8);
    EXPECT_EQ(line.FindSwitch(nullptr), -1);
}

TEST(CommandLineTest, CommandLineTextQuotesAndSkips)
{
    CommandLine line;
    line.InsertArgument(u"a", 0);
    // An index past the end appends, so each 5 here simply means "last".
    line.InsertArgument(u"b c", 5);
    line.InsertArgument(u"", 5);
    line.InsertArgument(u" \t", 5);
    line.InsertArgument(u"d", 5);
    EXPECT_EQ(line.GetCommandLineText(), u"a \"b c\" d");

    // The text follows changes of the arguments.
    EXPECT_TRUE(line.RemoveArgument(1, false));
    // Passing false blanks the argument but keeps its slot, so later indexes do not shift; the
    // text leaves the empty slot out.
    EXPECT_EQ(line.GetArgument(1), u"");
    EXPECT_EQ(line.GetCommandLineText(), u"a d");
    EXPECT_TRUE(line.RemoveArgument(0, true));
    EXPECT_EQ(line.GetCommandLineText(), u"d");
    EXPECT_FALSE(line.RemoveArgument(4, true));
    EXPECT_FALSE(line.RemoveArgument(-1, true));
    line.InsertArgument(u"first", 0);
    EXPECT_EQ(line.GetCommandLineText(), u"first d");
}

TEST(CommandLineTest, SetProgramPath)
{
    struct Case
    {
        const char* text;
        const char16_t* path;
        std::u16string expected0;
        std::u16string expected1;
        uint32_t count;
    };
    // The path replaces argument 0 when the file names agree without regard to case, folder or a
    // missing extension. Otherwise it is inserted in front: "other arg" grows to three arguments,
    // while "GAME arg" stays at two.
    const Case cases[] = {
        {"GAME arg", u"D:\\x\\game.exe", u"D:\\x\\game.exe", u"arg", 2},
        {"other arg", u"D:\\x\\game.exe", u"D:\\x\\game.exe", u"other", 3},
        {"./quillmoor -headless", u"/opt/quillmoor/quillmoor", u"/opt/quillmoor/quillmoor", u"-headless", 2},
        {"bin/Quillmoor.bin", u"/opt/q/quillmoor.bin", u"/opt/q/quillmoor.bin", u"", 1},
        {"", u"/opt/q/quillmoor", u"/opt/q/quillmoor", u"", 1},
        {"prog", u"", u"prog", u"", 1}, // an empty path changes nothing
    };
    for (const Case& c : cases) {
        CommandLine line;
        line.SetCommandLine(c.text);
        line.SetProgramPath(c.path);
        EXPECT_EQ(line.GetArgumentCount(), c.count) << c.text;
        EXPECT_EQ(line.GetArgument(0), c.expected0) << c.text;
        EXPECT_EQ(line.GetArgument(1), c.expected1) << c.text;
    }
}

TEST(CommandLineTest, ArgvIsDecodedAndArgumentZeroBecomesTheProgramPath)
{
    std::u16string exe;
    ASSERT_GT(CommandLine::GetProgramFilePath(exe), 0u);
    const std::string exe8(exe.begin(), exe.end()); // the test binary's path is ASCII
    // Only the file name agrees with the real path, so argument 0 has to be replaced by the full
    // path for the check below to hold.
    const std::string name = "./" + exe8.substr(exe8.rfind('/') + 1);

    const char* argv[] = {name.c_str(), "-title:caf\xC3\xA9", "two words"};
    CommandLine line(3, argv);
    ASSERT_EQ(line.GetArgumentCount(), 3u);
    EXPECT_EQ(line.GetArgument(0), exe);
    std::u16string value;
    EXPECT_EQ(line.FindSwitch(u"TITLE", false, &value), 1);
    EXPECT_EQ(value, u"caf\u00e9");
    EXPECT_EQ(line.GetCommandLineText(), exe + u" -title:caf\u00e9 \"two words\"");

    // A first argument that does not name the program is kept and moves to index 1.
    const char* other[] = {"something-else"};
    CommandLine inserted(1, other);
    ASSERT_EQ(inserted.GetArgumentCount(), 2u);
    EXPECT_EQ(inserted.GetArgument(0), exe);
    EXPECT_EQ(inserted.GetArgument(1), u"something-else");
}
