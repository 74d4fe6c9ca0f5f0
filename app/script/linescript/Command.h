#pragma once
// LineScript::Command: the reference-counted handler of one script keyword. The parser calls
// ParseLine with the tokenized line, the command name already skipped; a handler reads its
// arguments through the line's accessors and throws Zo::LineScript::cError on bad input.
//
// Reference counting: a command starts at 0; tables that hold it AddRef. Release of the last
// reference (count 1) deletes the command and returns 0.

#include <cstdint>

namespace LineScript {

class Line;
class Parser;

// Help modes of Description and GetDescription.
enum HelpMode : int32_t
{
    kHelpDescription = 0, // one-line description
    kHelpFull = 1,        // full help text
    kHelpHtml = 2,        // HTML help
    kHelpUsage = 3,       // argument usage only
    kHelpUsageLine = 4,   // argument usage on one line
};

class Command
{
public:
    Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    virtual ~Command() = default;

    // Executes the command for one line.
    virtual void ParseLine(Line& line);
    // The help text of the mode (GetDescription by default), or null.
    virtual const char* Description(const char* name, int32_t mode);
    // Called when the command is registered; context is the owner's opaque pointer.
    virtual void SetParser(Parser* parser, void* context);
    virtual int32_t AddRef();
    virtual int32_t Release();
    // Null unless the command describes itself.
    virtual const char* GetDescription(int32_t mode);

    Parser* GetParser() const { return mpParser; }
    int32_t GetRefCount() const { return mRefCount; }

protected:
    Parser* mpParser = nullptr;
    int32_t mRefCount = 0;
};

// A command that takes over the raw lines that follow it until its terminator line; the
// parser offers each line (comments removed, variables not yet expanded) to ConsumeLine.
class MetaCommand : public Command
{
public:
    // True when the line was absorbed and must not run.
    virtual bool ConsumeLine(const char* text) = 0;
    // Once: at the terminator line (false) or when parsing is abandoned (true).
    virtual void EndMeta(bool abandoned) = 0;
};

} // namespace LineScript
