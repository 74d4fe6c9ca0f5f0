/*
 * Supplies the Lua call stack as a text section of a crash report. AttachCrashReporter hands a
 * static listener to the reporter; when the section is written, lines arrive one by one in
 * AppendLine and collect in the listener's fixed buffer.
 */
#include "lua/LuaCrashSection.h"

#include "lua/LuaSystem.h"

#include "web/ICrashReporter.h"

#include <cstring>

namespace {

struct sBuffer
{
    char* mText;
    size_t mCapacity;
    size_t mLength;
};

// A line goes in whole with its line break or not at all: with 6 bytes left, four letters fit and
// five are dropped. No closing zero is added, so readers must use mLength.
void AppendLine(const char* line, void* context)
{
    sBuffer& buffer = *static_cast<sBuffer*>(context);
    size_t length = std::strlen(line);
    if (buffer.mLength + length + 2 > buffer.mCapacity)
        return;
    std::memcpy(buffer.mText + buffer.mLength, line, length);
    std::memcpy(buffer.mText + buffer.mLength + length, "\r\n", 2);
    buffer.mLength += length + 2;
}

// Written inside the crash handler: the text goes through a buffer set aside beforehand.
class cLuaCrashSection final : public ICrashListener
{
public:
    void OnCrashEvent(cExceptionHandler&, int) override {}
    void WriteCrashSection(ICrashSectionWriter& writer) override
    {
        const size_t length = FormatLuaCrashSection(mText, sizeof mText);
        writer.WriteRaw(mText, length);
    }

private:
    char mText[16 * 1024];
};

cLuaCrashSection gSection;

} // namespace

size_t FormatLuaCrashSection(char* text, size_t capacity)
{
    sBuffer buffer{text, capacity, 0};
    if (text && capacity > 0)
        WriteLuaCallstackSection(&AppendLine, &buffer);
    return buffer.mLength;
}

void AttachCrashReporter(ICrashReporter* reporter)
{
    if (!reporter)
        return;
    reporter->AddSection(&gSection);
}
