/*
 * Checks the startup helpers for text conversion, punctuation, lower case, crash handler settings
 * and dropped files. Each test builds its own input and shares nothing with the others. The crash
 * handler test changes the environment and the disk, and the drop test installs a process-wide
 * message manager, so both put things back before they end.
 */
#include "app/resources/StartupHelpers.h"
#include "web/ICrashReporter.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/FileDropTarget.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

TEST(StartupHelpers, WideToUtf8)
{
    char buffer[16];
    // The filler makes a write beyond the given capacity visible: with capacity 1 only the
    // terminator fits and the second byte must stay 'x'.
    std::memset(buffer, 'x', sizeof buffer);
    size_t capacity = 1;
    EXPECT_EQ(WideToUtf8(u"abc", buffer, capacity), 0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');
    capacity = 0;
    EXPECT_EQ(WideToUtf8(u"abc", buffer, capacity), 0u);
    EXPECT_EQ(buffer[1], 'x');
    const struct
    {
        const char16_t* mText;
        size_t mCapacity;
        const char* mExpected;
    } cases[] = {
        {u"abc", 16, "abc"},
        {u"\u00e9t\u00e9", 16, "\xc3\xa9t\xc3\xa9"},                 // two-byte sequences
        {u"\u20ac", 16, "\xe2\x82\xac"},                             // three bytes
        {u"\xd83d\xde00", 16, "\xf0\x9f\x98\x80"},                   // a surrogate pair: four bytes
        {u"a\u20ac", 3, "a"},                                       // no partial sequence at the end
        {u"abcdef", 4, "abc"},
    };
    for (const auto& c : cases)
    {
        capacity = c.mCapacity;
        size_t length = WideToUtf8(c.mText, buffer, capacity);
        EXPECT_EQ(std::string(buffer), c.mExpected);
        EXPECT_EQ(length, std::strlen(c.mExpected));
        EXPECT_EQ(capacity, length);
    }
}

TEST(StartupHelpers, NormalisePunctuationTable)
{
    std::u16string text = u"\u201cQuoted\u201d \u2018single\u2019 en\u2013dash em\u2014dash \u00a0nbsp \u0092 \u3003 \u2043x";
    // The result is the last character after replacement, or 0 for empty text. Each character is
    // replaced by exactly one other, so the em dash becomes a single hyphen, and the space
    // followed by a no-break space becomes two spaces.
    EXPECT_EQ(NormalisePunctuation(text), u'x');
    EXPECT_EQ(text, u"\"Quoted\" 'single' en-dash em-dash  nbsp ' \" -x");
    std::u16string last = u"a\u2019";
    EXPECT_EQ(NormalisePunctuation(last), u'\'');
    std::u16string empty;
    EXPECT_EQ(NormalisePunctuation(empty), 0);
}

TEST(StartupHelpers, CommandLineArgumentsAfterTheFirst)
{
    CommandLine line;
    // The literals are split after \x9c because the b of "bin" is a hex digit and would otherwise
    // be read as part of the escape.
    const char* argv[] = {"/opt/game/\xe2\x80\x9c" "bin\xe2\x80\x9d", "-name:\xe2\x80\x9cMy Town\xe2\x80\x9d",
                          "\xe2\x80\x93" "safe"};
    line.SetArguments(3, argv);
    NormaliseCommandLinePunctuation(line);
    EXPECT_EQ(line.GetArgument(0), u"/opt/game/\u201cbin\u201d"); // the program path is left alone
    EXPECT_EQ(line.GetArgument(1), u"-name:\"My Town\"");
    EXPECT_EQ(line.GetArgument(2), u"-safe");
    EXPECT_GE(line.FindSwitch(u"safe"), 0);
}

TEST(StartupHelpers, LowerCaseForLocale)
{
    std::u16string text = u"ABC \u00c9\u00c0\u00d7 \u0141\u00d3D\u0179 \u0410\u0401\u042f \u0391\u03a9 \u0130";
    LowerCaseForLocale(text);
    EXPECT_EQ(text, u"abc \u00e9\u00e0\u00d7 \u0142\u00f3d\u017a \u0430\u0451\u044f \u03b1\u03c9 i");
}

TEST(StartupHelpers, CrashHandlerSettings)
{
    CommandLine line;
    const char* argv[] = {"/opt/quillmoor/bin/quillmoor", "-safe"};
    line.SetArguments(2, argv);
    std::filesystem::path state = Zo::Test::ProcessScratchDirectory() / "state";
    // Sends the report folder to the scratch directory instead of the user's own state folder. It
    // has to be set before the handler is created.
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    CrashHandlerSettings settings = CreateCrashHandler(line, "Tarn", false);
    unsetenv("XDG_STATE_HOME");
    EXPECT_TRUE(settings.mInstalled);
    EXPECT_EQ(settings.mProgramName, "Tarn");
    EXPECT_EQ(settings.mReportFolder, std::filesystem::path(state.string() + "/quillmoor/crashes/").u16string());
    EXPECT_TRUE(std::filesystem::is_directory(state / "quillmoor" / "crashes"));
    EXPECT_EQ(settings.mAction, 2);
    EXPECT_EQ(settings.mExitCode, -1);
    ASSERT_NE(settings.mReporter, nullptr);
    EXPECT_STREQ(settings.mReporter->GetApplicationName(), "Tarn");
    EXPECT_EQ(std::string(settings.mReporter->GetReportFolder()), state.string() + "/quillmoor/crashes/");
    std::filesystem::remove_all(state);
}

// Receives the vector through the untyped pointer given at registration. The cast of the message
// relies on the handler being registered for kMsgFilesDropped alone.
bool NoteDrop(uint32_t, Zo::Messaging::IMessageRC* message, void* out)
{
    *static_cast<std::vector<std::u16string>*>(out) = static_cast<FilesDroppedMessage*>(message)->GetPaths();
    return true;
}

TEST(StartupHelpers, SendDroppedFiles)
{
    Zo::Messaging::MessageServer messages;
    std::vector<std::u16string> received;
    messages.AddHandlerFunction(&NoteDrop, &received, kMsgFilesDropped, false, 0);
    SetMessageManager(&messages);
    // A default DropData is not sent, and the caller learns this from the false result.
    EXPECT_FALSE(SendDroppedFiles(DropData{}));
    EXPECT_TRUE(SendDroppedFiles(DropData{true, {u"/a", u"/b"}}));
    // The manager is a local object, so the global pointer is cleared before it goes out of scope.
    SetMessageManager(nullptr);
    EXPECT_EQ(received, (std::vector<std::u16string>{u"/a", u"/b"}));
}

} // namespace
