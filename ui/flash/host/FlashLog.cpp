/*
 * Prints formatted messages to the console, or to a given FILE when standard output is no console,
 * and folds repeated script errors and warnings. LogMessageVarg picks the colour, formats the text
 * and hands it to PrintFolded or PrintOther. A finished folded line is held open: its line feed is
 * withheld until other output needs a new line, which is why both printers and the destructor look
 * at mPending, mAtLineStart and mRepeat.
 */
#include "ui/flash/host/FlashLog.h"

#include "compat/win32/windows.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdio>

namespace {

constexpr uint16_t kTraceAttribute = 0x0E;   // yellow
constexpr uint16_t kScriptAttribute = 0x0F;  // bright white
constexpr uint16_t kGeneralAttribute = 0x0B; // bright cyan

std::string Format(const char* format, va_list arguments)
{
    if (!format)
        return {};
    char buffer[cFlashLog::kMaxMessage + 1];
    va_list copy;
    va_copy(copy, arguments);
    // vsnprintf returns the length the whole text would need, even when it cuts: a text of 3000
    // characters returns 3000, and the min below brings that back to the 2046 in the buffer.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (length <= 0)
        return {};
    return std::string(buffer, std::min(size_t(length), cFlashLog::kMaxMessage));
}

} // namespace

cFlashLog::cFlashLog(FILE* output) : mpOutput(output ? output : stdout)
{
    mConsole = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails on a handle that is no console, such as a file or a pipe, and that
    // failure selects the plain output path.
    mNoConsole = !GetConsoleMode(mConsole, &mode);
}

cFlashLog::~cFlashLog()
{
    if (mPending && mAtLineStart)
    {
        if (mNoConsole && mRepeat > 1)
            WriteRepeatSuffix();
        Write("\n");
    }
    mWantedAttribute = kPlainAttribute;
    ApplyAttribute();
    std::fflush(mpOutput);
}

void cFlashLog::Write(const std::string& text)
{
    if (text.empty())
        return;
    if (mNoConsole)
    {
        std::fputs(text.c_str(), mpOutput);
        return;
    }
    const std::u16string wide = ConvertToString16FromString8(text);
    DWORD written = 0;
    WriteConsoleW(mConsole, wide.data(), DWORD(wide.size()), &written, nullptr);
}

void cFlashLog::WriteRepeatSuffix()
{
    // The previous suffix is taken back with backspaces, so a terminal shows the latest alone.
    const std::string count = " (x" + std::to_string(mRepeat) + ")";
    // Within a run the count only grows, so the new suffix covers the old one: five backspaces
    // step back over " (x9)" before " (x10)" is written. On a fresh line the width is 0.
    Write(std::string(mSuffixWidth, '\b') + count);
    mSuffixWidth = count.size();
}

void cFlashLog::ApplyAttribute()
{
    if (mNoConsole || mWantedAttribute == mCurrentAttribute)
        return;
    SetConsoleTextAttribute(mConsole, mWantedAttribute);
    mCurrentAttribute = mWantedAttribute;
}

void cFlashLog::LogMessageVarg(uint32_t type, const char* format, va_list arguments)
{
    const bool coloured = (type & FlashKit::kLogScriptChannel) != 0 || type == FlashKit::kLogMessage;
    if (type & FlashKit::kLogScriptChannel)
        mWantedAttribute = type == FlashKit::kLogScriptMessage ? kTraceAttribute : kScriptAttribute;
    else if (type == FlashKit::kLogMessage)
        mWantedAttribute = kGeneralAttribute;
    ApplyAttribute();
    const std::string text = Format(format, arguments);
    if (type == FlashKit::kLogScriptError || type == FlashKit::kLogScriptWarning)
        PrintFolded(text);
    else
        PrintOther(text);
    // Only the wanted colour changes here; the console keeps the old one until the next
    // ApplyAttribute.
    if (coloured)
        mWantedAttribute = kPlainAttribute;
}

void cFlashLog::PrintFolded(const std::string& formatted)
{
    if (formatted.empty())
        return;
    // The cursor stands in an unfinished line, so this text merely continues it and is not
    // compared with the last line.
    if (!mAtLineStart)
    {
        Write(formatted);
        if (formatted.back() == '\n')
        {
            mAtLineStart = true;
            mPending = 0;
        }
        return;
    }
    std::string text = formatted;
    const bool endsLine = text.back() == '\n';
    if (endsLine)
        text.pop_back();
    if (mPending && endsLine)
    {
        if (text == mLastLine)
        {
            ++mRepeat;
            if (!mNoConsole)
                WriteRepeatSuffix();
            return;
        }
        if (mNoConsole && mRepeat > 1)
            WriteRepeatSuffix();
        Write("\n");
        Write(text);
        mLastLine = text;
        mAtLineStart = true;
    }
    else
    {
        Write(text);
        mLastLine = text;
        mAtLineStart = endsLine;
    }
    mSuffixWidth = 0;
    mRepeat = 1;
    mPending = formatted.size();
}

void cFlashLog::PrintOther(const std::string& text)
{
    if (mPending && mAtLineStart)
    {
        // Without a console the count of the run would be lost with this line feed.
        if (mNoConsole && mRepeat > 1)
            WriteRepeatSuffix();
        Write("\n");
        mPending = 0;
    }
    if (text.empty())
        return;
    Write(text);
    mAtLineStart = text.back() == '\n';
}
