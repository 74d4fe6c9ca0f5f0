#include "app/resources/StartupHelpers.h"

#include "app/kernel/FileDropTarget.h"
#include "web/crash/CrashReporter.h"

#include "Core/AxlKernel/io/PathUtil.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/Locale.h"

void RelaxExceptionPolicy() {}

CrashHandlerSettings CreateCrashHandler(const CommandLine& commandLine, const char* programName,
                                        bool withReportWriters)
{
    (void)commandLine; // the report folder no longer follows the program's folder
    RelaxExceptionPolicy();
    CrashHandlerSettings settings;
    settings.mProgramName = programName ? programName : "";
    settings.mWithReportWriters = withReportWriters;
    ICrashReporter* reporter = CreateCrashReporter(settings.mProgramName.c_str(), withReportWriters);
    settings.mInstalled = reporter != nullptr;
    settings.mReporter = reporter;
    if (reporter) {
        AssignUtf8ToWide(settings.mReportFolder, reporter->GetReportFolder());
        reporter->SetSettings(settings.mAction, settings.mExitCode);
    }
    return settings;
}

size_t WideToUtf8(const char16_t* text, char* buffer, size_t& capacity)
{
    if (capacity == 0)
        return 0;
    size_t room = capacity - 1;
    size_t length = 0;
    for (size_t i = 0; text && text[i]; ++i)
    {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD; // a lone surrogate
        char bytes[4];
        size_t n;
        if (c < 0x80)
        {
            bytes[0] = char(c);
            n = 1;
        }
        else if (c < 0x800)
        {
            bytes[0] = char(0xC0 | (c >> 6));
            bytes[1] = char(0x80 | (c & 0x3F));
            n = 2;
        }
        else if (c < 0x10000)
        {
            bytes[0] = char(0xE0 | (c >> 12));
            bytes[1] = char(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = char(0x80 | (c & 0x3F));
            n = 3;
        }
        else
        {
            bytes[0] = char(0xF0 | (c >> 18));
            bytes[1] = char(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = char(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = char(0x80 | (c & 0x3F));
            n = 4;
        }
        if (length + n > room)
            break;
        for (size_t k = 0; k < n; ++k)
            buffer[length++] = bytes[k];
    }
    buffer[length] = 0;
    capacity = length;
    return length;
}

namespace {

char16_t PlainPunctuation(char16_t c)
{
    switch (c)
    {
    case 0x0091: case 0x0092: case 0x2018: case 0x2019: case 0x2032:
        return u'\'';
    case 0x0093: case 0x0094: case 0x201C: case 0x201D: case 0x2033: case 0x3003:
        return u'"';
    case 0x0096: case 0x0097: case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2043:
        return u'-';
    case 0x00A0: case 0x2002: case 0x2003:
        return u' ';
    default:
        return c;
    }
}

char16_t LowerLetter(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 32);
    if ((c >= 0x00C0 && c <= 0x00DE && c != 0x00D7))
        return char16_t(c + 32);
    if (c >= 0x0100 && c <= 0x017F)
    {
        // Latin Extended-A: pairs, upper case first, except the runs that start odd.
        if (c == 0x0130)
            return u'i';
        if ((c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E))
            return (c & 1) ? char16_t(c + 1) : c;
        if (c == 0x0178)
            return 0x00FF;
        if (c == 0x0131 || c == 0x0138 || c == 0x0149 || c == 0x017F)
            return c;
        return (c & 1) ? c : char16_t(c + 1);
    }
    if (c >= 0x0391 && c <= 0x03AB && c != 0x03A2)
        return char16_t(c + 32);
    if (c >= 0x0410 && c <= 0x042F)
        return char16_t(c + 32);
    if (c >= 0x0400 && c <= 0x040F)
        return char16_t(c + 80);
    return c;
}

} // namespace

char16_t NormalisePunctuation(char16_t* text, size_t count)
{
    char16_t last = 0;
    for (size_t i = 0; text && i < count; ++i)
        last = text[i] = PlainPunctuation(text[i]);
    return last;
}

char16_t NormalisePunctuation(std::u16string& text) { return NormalisePunctuation(text.data(), text.size()); }

void NormaliseCommandLinePunctuation(CommandLine& commandLine)
{
    for (uint32_t i = 1; i < commandLine.GetArgumentCount(); ++i)
    {
        std::u16string argument = commandLine.GetArgument(int32_t(i));
        std::u16string plain = argument;
        NormalisePunctuation(plain);
        if (plain != argument)
        {
            commandLine.RemoveArgument(int32_t(i), true);
            commandLine.InsertArgument(plain.c_str(), int32_t(i));
        }
    }
}

void LowerCaseForLocale(std::u16string& text)
{
    for (char16_t& c : text)
        c = LowerLetter(c);
}

bool SendDroppedFiles(const DropData& drop)
{
    if (!drop.mHasFiles)
        return false;
    return SendFilesDroppedMessage(drop.mPaths);
}
