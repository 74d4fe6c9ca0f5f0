#pragma once
// The program's command line as a list of 16-bit argument strings. Argument 0 is the program's
// full path. Subsystems look switches up in it: an argument written -name or /name, with an
// optional value after a colon (-dataDir:"/home/me/my data").
//
// Switches written with '/': no switch name holds a '/', and a switch name must be followed by
// the end of the argument or by ':', so a path of more than one component ("/usr/lib/x",
// "/home/me") never matches a switch. The one overlap is a path of a single component directly
// under the root whose name equals a switch ("/headless"); it is read as that switch, so such a
// path is passed as "//headless" or relative to the current folder instead. The rule is purely
// written form; nothing looks at the file system.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CommandLine
{
public:
    CommandLine() = default;
    // Splits the text (SetCommandLine), then puts the program path in place (SetProgramPath).
    explicit CommandLine(const char* text);
    // The arguments of main: each decoded from UTF-8, then SetProgramPath (the path of the
    // running program takes the place of argument 0).
    CommandLine(int argc, const char* const* argv);
    virtual ~CommandLine();

    // Stores the text widened byte by byte (no decoding) and splits it into arguments: runs of
    // blanks, tabs, line feeds and carriage returns separate arguments except inside double
    // quotes; an argument that begins and ends with a double quote loses both. Null: no arguments.
    void SetCommandLine(const char* text);
    // Takes argv[0] to argv[argc - 1] as the arguments, each decoded from UTF-8.
    void SetArguments(int argc, const char* const* argv);

    uint32_t GetArgumentCount() const { return uint32_t(mArguments.size()); }
    // The argument, or an empty string when the index is out of range.
    const std::u16string& GetArgument(int32_t index) const;

    // Index of the first argument from start on that is the switch name (the name's own
    // leading '-' or '/' is ignored): '-' or '/', the name, then the end of the argument or ':'
    // and a value. Without caseSensitive, characters below 256 compare through the ASCII
    // case-folding table. value (when given) receives the text after ':', without enclosing
    // double quotes. -1 when nothing matches.
    int32_t FindSwitch(const char16_t* name, bool caseSensitive = false, std::u16string* value = nullptr,
                       int32_t start = 0) const;

    // The arguments joined with single spaces; empty and all-whitespace arguments are left out,
    // arguments holding whitespace are enclosed in double quotes. Built on demand.
    const std::u16string& GetCommandLineText();

    // Inserts a copy at index (at the end when the index is not a position of the list).
    void InsertArgument(const char16_t* text, int32_t index);
    // false when the index is out of range; erase removes the argument, otherwise it is emptied.
    bool RemoveArgument(int32_t index, bool erase);

    // Puts the program's path (the given one, else GetProgramFilePath) in argument 0: when
    // argument 0 names the same program (compared by bare file name, without folder and
    // extension, ignoring case) it is replaced, otherwise the path is inserted before it.
    void SetProgramPath(const char16_t* path);

    // The path of the running program (/proc/self/exe) assigned to path; path is left as it
    // was when it cannot be read. Returns the length of path.
    static size_t GetProgramFilePath(std::u16string& path);

private:
    std::vector<std::u16string> mArguments;
    std::u16string mCommandLineText;
    std::u16string mEmpty;
};
