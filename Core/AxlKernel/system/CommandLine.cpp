// The program's command line.
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/system/ExecutablePath.h"

#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <unistd.h>

namespace {

bool IsWhitespace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool IsSwitchCharacter(char16_t c)
{
    return c == u'-' || c == u'/';
}

// The file name without its folder and extension, lower-cased.
std::u16string BareName(const std::u16string& path, bool driveSeparator)
{
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i] == u'\\' || path[i] == u'/' || (driveSeparator && path[i] == u':'))
            start = i + 1;
    std::u16string name = path.substr(start);
    const size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos)
        name.erase(dot);
    zostl::WStringMakeLower(name);
    return name;
}

} // namespace

CommandLine::CommandLine(const char* text)
{
    SetCommandLine(text);
    SetProgramPath(nullptr);
}

CommandLine::CommandLine(int argc, const char* const* argv)
{
    SetArguments(argc, argv);
    SetProgramPath(nullptr);
}

CommandLine::~CommandLine() = default;

void CommandLine::SetCommandLine(const char* text)
{
    mArguments.clear();
    mCommandLineText.clear();
    if (!text)
        return;

    std::u16string line;
    for (const char* p = text; *p; ++p)
        line.push_back(char16_t(static_cast<unsigned char>(*p)));
    size_t end = line.size();
    while (end > 0 && IsWhitespace(line[end - 1]))
        --end;
    size_t begin = 0;
    while (begin < end && IsWhitespace(line[begin]))
        ++begin;
    if (begin == end)
        return;

    uint32_t quotes = 0;
    size_t argumentStart = begin;
    for (size_t i = begin; i < end;) {
        const char16_t c = line[i];
        if (c == u'"')
            ++quotes;
        if (IsWhitespace(c) && quotes % 2 == 0) {
            mArguments.emplace_back(line, argumentStart, i - argumentStart);
            while (i < end && IsWhitespace(line[i]))
                ++i;
            argumentStart = i;
            quotes = 0;
            continue;
        }
        ++i;
    }
    mArguments.emplace_back(line, argumentStart, end - argumentStart);

    for (std::u16string& argument : mArguments) {
        if (!argument.empty() && argument.front() == u'"' && argument.back() == u'"') {
            argument.pop_back();
            if (!argument.empty())
                argument.erase(argument.begin());
        }
    }
}

void CommandLine::SetArguments(int argc, const char* const* argv)
{
    mArguments.clear();
    mCommandLineText.clear();
    if (!argv)
        return;
    for (int i = 0; i < argc; ++i)
        mArguments.push_back(argv[i] ? ConvertToString16(argv[i]) : std::u16string());
}

const std::u16string& CommandLine::GetArgument(int32_t index) const
{
    if (index < 0 || size_t(index) >= mArguments.size())
        return mEmpty;
    return mArguments[size_t(index)];
}

int32_t CommandLine::FindSwitch(const char16_t* name, bool caseSensitive, std::u16string* value, int32_t start) const
{
    if (value)
        value->clear();
    if (start < 0)
        start = 0;
    if (!name)
        return -1;
    if (IsSwitchCharacter(*name))
        ++name;
    const size_t nameLength = Zo::StdC::Strlen16(name);
    if (nameLength == 0 || size_t(start) >= mArguments.size())
        return -1;

    for (size_t index = size_t(start); index < mArguments.size(); ++index) {
        const std::u16string& argument = mArguments[index];
        if (argument.size() < 2 || !IsSwitchCharacter(argument[0]))
            continue;
        if (argument.size() - 1 < nameLength)
            continue;
        const bool same = caseSensitive ? argument.compare(1, nameLength, name, nameLength) == 0
                                        : Zo::StdC::Strnicmp16(argument.c_str() + 1, name, nameLength) == 0;
        if (!same)
            continue;
        const size_t after = 1 + nameLength;
        if (after < argument.size() && argument[after] != u':')
            continue;
        if (value && after < argument.size()) {
            size_t valueBegin = after + 1;
            size_t valueEnd = argument.size();
            if (valueBegin < valueEnd && argument[valueBegin] == u'"' && argument.back() == u'"') {
                ++valueBegin;
                if (valueEnd > valueBegin)
                    --valueEnd;
            }
            value->assign(argument, valueBegin, valueEnd - valueBegin);
        }
        return int32_t(index);
    }
    return -1;
}

const std::u16string& CommandLine::GetCommandLineText()
{
    if (mCommandLineText.empty()) {
        for (const std::u16string& argument : mArguments) {
            bool anyWhitespace = false;
            bool allWhitespace = true;
            for (char16_t c : argument) {
                if (IsWhitespace(c))
                    anyWhitespace = true;
                else
                    allWhitespace = false;
            }
            if (argument.empty() || allWhitespace)
                continue;
            if (!mCommandLineText.empty())
                mCommandLineText.push_back(u' ');
            if (anyWhitespace) {
                mCommandLineText.push_back(u'"');
                mCommandLineText += argument;
                mCommandLineText.push_back(u'"');
            } else {
                mCommandLineText += argument;
            }
        }
    }
    return mCommandLineText;
}

void CommandLine::InsertArgument(const char16_t* text, int32_t index)
{
    std::u16string argument = text ? std::u16string(text) : std::u16string();
    if (index < 0 || size_t(index) >= mArguments.size())
        mArguments.push_back(std::move(argument));
    else
        mArguments.insert(mArguments.begin() + index, std::move(argument));
    mCommandLineText.clear();
}

bool CommandLine::RemoveArgument(int32_t index, bool erase)
{
    if (index < 0 || size_t(index) >= mArguments.size())
        return false;
    if (erase)
        mArguments.erase(mArguments.begin() + index);
    else
        mArguments[size_t(index)].clear();
    mCommandLineText.clear();
    return true;
}

void CommandLine::SetProgramPath(const char16_t* path)
{
    std::u16string programPath;
    if (path)
        programPath = path;
    else
        GetProgramFilePath(programPath);
    if (programPath.empty())
        return;

    if (!mArguments.empty()) {
        // Argument 0 is compared by its bare name: it may be written with a relative folder
        // ("./quillmoor") or none at all.
        if (BareName(programPath, true) == BareName(mArguments[0], false)) {
            mArguments[0] = programPath;
            mCommandLineText.clear();
            return;
        }
    }
    InsertArgument(programPath.c_str(), 0);
}

size_t CommandLine::GetProgramFilePath(std::u16string& path)
{
    const std::string native = Zo::System::ExecutablePath();
    if (!native.empty())
        path = ConvertToString16(native.c_str(), int32_t(native.size()));
    return path.size();
}
