#pragma once
// LineScript::Parser: reads LineScript from files, streams or single lines and runs it.
//
// Each line: comments are removed (LineScript::StripComments, block comments spanning lines);
// an open meta command (if, define) may absorb it; variables are expanded ($name becomes
// "(value)", ${name} the value as it is); the line is tokenized (LineScript::Line) and the
// command named by its first token runs (open blocks are searched before the global table).
// Errors throw Zo::LineScript::cError; the parser records the text as the last error, adds
// "in command '...'" lines while unwinding and, for files, the prefix "path(line): error: ".
// With option kOptionContinueOnError a failing line of a file is reported on the output
// stream and skipped; otherwise the first error ends the file.
//
// Lines run through Update (once per frame) come from the command queue; while it runs them,
// ParseLine defers every line (the lines of included files too) to the queue, and the wait
// command pauses the queue.
//
// Reference counting: CreateParser gives a parser with count 0; the owner AddRefs; the last
// Release deletes it. Typical use: CreateParser, AddRef, RegisterCommands, AddCommand for
// the owner's keywords, ParseFile / ParseLine / Update, Shutdown, Release.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/script/linescript/CommandContext.h"

namespace Zo::IO {
class IStream;
}

namespace LineScript {

class Command;
class CommandBlock;
class Evaluator;
class Line;
class MetaCommand;
class ParserDefinition;
class VariableProvider;

class Parser : public CommandContext
{
public:
    // Option numbers of SetOption.
    static constexpr int32_t kOptionContinueOnError = 0;
    // Longest line read from a file or stream.
    static constexpr int32_t kMaxLineLength = 2047;
    // Deepest nesting of lines run from lines (include, create, eval).
    static constexpr int32_t kMaxNesting = 64;
    // Longest text that variable expansion takes or makes.
    static constexpr size_t kMaxExpandedLength = 2048;

    Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    ~Parser() override;

    virtual int32_t AddRef();
    virtual int32_t Release();

    // Once: registers the built-in commands and script functions; false when already done.
    virtual bool RegisterCommands();
    // Releases commands, functions, streams, definitions and variables; false when not
    // initialized.
    virtual bool Shutdown();
    // The context handed to commands registered from now on (null: the parser's own).
    virtual void SetCommandContext(void* context);
    virtual void AddCommand(const char* name, Command* command);
    virtual bool RemoveCommand(const char* name);
    virtual bool RemoveCommandObject(Command* command);
    // The global command of that name (any case), or null.
    virtual Command* GetCommand(const char* name);
    virtual void SetOption(int32_t option, bool on);
    virtual void SetVersionRange(int32_t minimum, int32_t maximum);
    virtual int32_t GetVersion();

    // Clears the per-run state (definitions, open blocks and meta commands, variables but
    // the persistent ones, scopes, last error, position, version) and sets the variables
    // "build" and "platform".
    virtual void Reset();
    // With abandon, ends open meta commands and blocks (EndMeta(true), EndBlock(true)); always
    // clears the scopes and the block-comment depth. Returns the number of lines executed.
    virtual int32_t EndParse(bool abandon);

    // The Try forms return false instead of throwing.
    virtual bool TryParseFile(const char* path);
    virtual bool TryParseStream(Zo::IO::IStream* stream, const char* name);
    virtual bool TryParseLine(const char* text);
    virtual bool TryExecuteCommand(Line& line);
    virtual bool TryInstantiate(const char* name, Line& arguments);

    // Runs every line of the file (a UTF-8 path; '\' and '/' both separate, case is
    // resolved). Throws "File not found: '%s'", line errors (stop mode) and the unbalanced
    // block and meta command messages.
    virtual void ParseFile(const char* path);
    // The same for a readable stream; name defaults to "stream".
    virtual void ParseStream(Zo::IO::IStream* stream, const char* name);
    // Runs one line, or queues it while Update runs the queue.
    virtual void ParseLine(const char* text);
    // Runs the command named by the line's next positional token ("Unknown command").
    virtual void ExecuteCommand(Line& line);
    // Replays the named definition with the arguments.
    virtual void Instantiate(const char* name, Line& arguments);
    // Puts include "fileName" at the front of the queue.
    virtual void QueueInclude(const char* fileName);
    // Appends the line to the queue (empty texts are ignored).
    virtual void QueueLine(const char* text);
    // Runs at most maximumLines queued lines unless a wait is pending; false when a line
    // failed (its error is the last error).
    virtual bool Update(float elapsedSeconds, int32_t maximumLines);

    virtual const char* GetLastError();
    // "file:line" of the line being run.
    virtual const char* GetPositionText();
    virtual void GetPosition(const char** file, int32_t* line);
    virtual bool CommandExists(const char* name);
    virtual bool DefinitionExists(const char* name);

    // Variables. SetVariable expands the value first, then stores it under the scope prefix.
    virtual void SetVariable(const char* name, const char* value);
    // The innermost scope's variable of that name, then the outer scopes', then the root's
    // (":name" reads the root only); then the persistent variables; then the provider.
    virtual const char* GetVariable(const char* name);
    // A variable that survives Reset; null removes it.
    virtual void SetPersistentVariable(const char* name, const char* value);
    virtual void SetVariableProvider(VariableProvider* provider);
    // Replaces $name and ${name} in the text; parenthesize puts a plain reference's value in
    // parentheses.
    virtual void ExpandVariables(std::string& text, bool parenthesize);
    virtual void PushScope(const char* name);
    virtual void PopScope();
    // Removes every variable whose name begins with the prefix.
    virtual void PurgeVariables(const char* prefix);
    virtual const char* GetScope();

    virtual void PushBlock(CommandBlock* block);
    virtual void PushMeta(MetaCommand* meta, const char* terminator);

    // Expressions through the evaluator.
    virtual bool ParseBool(const char* text);
    virtual float ParseFloat(const char* text);
    virtual int32_t ParseInt(const char* text);
    virtual uint32_t ParseUInt(const char* text);
    // "x" (every component x) or "x,y[,z[,w]]"; "Expected ','" otherwise.
    virtual void ParseVector2(float out[2], const char* text);
    virtual void ParseVector3(float out[3], const char* text);
    virtual void ParseVector4(float out[4], const char* text);
    virtual void ParseColorRGB(float out[3], const char* text);
    // "r,g,b" with alpha 1, or "r,g,b,a".
    virtual void ParseColorRGBA(float out[4], const char* text);
    virtual Evaluator& GetEvaluator();

    virtual void SetOutputStream(Zo::IO::IStream* stream);
    virtual void SetAuxStream(Zo::IO::IStream* stream);
    Zo::IO::IStream* GetOutputStream() override;
    virtual Zo::IO::IStream* GetAuxStream();

    // Stores the value under the scope prefix and the name, without expansion.
    void SetScopedVariable(const char* name, const char* value);
    // The command of that name in the open blocks (innermost first), then the global table.
    Command* FindCommand(const char* name);

    // ---- state the built-in commands reach ----
    // Removes and returns the innermost open block, or null.
    CommandBlock* PopBlock();
    // Directory of the file being parsed ("" outside files).
    const std::string& GetCurrentDirectory() const;
    bool IsQueueing() const;
    void SetWaitTime(float seconds);
    int32_t GetMinimumVersion() const;
    int32_t GetMaximumVersion() const;
    void SetVersion(int32_t version);
    // The definition of that name (any case), or null.
    ParserDefinition* FindDefinition(const char* name);
    // Stores (one reference) under the lower-cased name, replacing another.
    void StoreDefinition(ParserDefinition* definition);
    bool RemoveDefinition(const char* name);
    // The global commands, in table order.
    void ListCommands(std::vector<std::pair<std::string, Command*>>& out) const;

private:
    struct State;

    void ExecuteLine(const char* text);
    void ParseLines(Zo::IO::IStream* stream, const std::string& name, bool isFile);
    void ReadVector(float* out, int32_t count, const char* text);

    std::unique_ptr<State> mpState;
};

} // namespace LineScript
