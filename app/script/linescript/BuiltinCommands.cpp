/*
 * Supplies the commands and expression functions that RegisterBuiltinCommands gives to a parser
 * and its evaluator. The parser calls ParseLine on a command with the tokenized line, and the
 * evaluator calls a function with a cursor into the expression; much of the work goes back to the
 * parser, and bad input ends in a thrown cError. One object serves every use of its name, nested
 * uses included, so if and namespace keep a stack of levels in their members. Commands that govern
 * later lines push themselves on the parser, which calls them back for those lines or at the end.
 */
#include "app/script/linescript/BuiltinCommands.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/TextUtil.h"
#include "app/script/linescript/CharClass.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Evaluator.h"
#include "app/script/linescript/Function.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "app/script/linescript/ParserDefinition.h"
#include "app/script/linescript/ScriptPath.h"

namespace LineScript {

using Zo::LineScript::cError;

namespace {

// ---- commands ---------------------------------------------------------------------------------

// A command with a fixed one-line description (mode 0 only).
class DescribedCommand : public Command
{
public:
    // Keeps the pointer, not a copy, so the text must outlive the command; the classes below pass
    // string literals.
    explicit DescribedCommand(const char* description) : mpDescription(description) {}
    const char* GetDescription(int32_t mode) override { return mode == kHelpDescription ? mpDescription : nullptr; }

private:
    const char* mpDescription;
};

// A relative path is appended to the current directory as it stands, with no separator put between
// them: "scripts/" and "a.txt" give "scripts/a.txt", so the directory has to bring its own slash.
std::string ResolveIncludePath(Parser& parser, const char* path)
{
    if (IsAbsoluteScriptPath(path))
        return path;
    return parser.GetCurrentDirectory() + path;
}

// Runs another script file through the same parser. An included file may hold include lines that
// come back to this same object, which works because the path is a local of ParseLine and not a
// member.
class IncludeCommand final : public DescribedCommand
{
public:
    explicit IncludeCommand(bool silent)
        : DescribedCommand(silent ? "Includes the given file, with no error if the file does not exist"
                                  : "Includes the given file"),
          mbSilent(silent)
    {
    }
    void ParseLine(Line& line) override
    {
        const std::string path = ResolveIncludePath(*mpParser, line.GetArguments(1)[0]);
        // Only a missing file is passed over in silence. A file that exists is parsed just as
        // include does it, and errors raised in it still come out.
        if (mbSilent && !Zo::IO::FileExists(path.c_str()))
            return;
        mpParser->ParseFile(path.c_str());
    }

private:
    bool mbSilent;
};

class EndCommand final : public DescribedCommand
{
public:
    EndCommand() : DescribedCommand("end a block") {}
    void ParseLine(Line& line) override
    {
        line.GetArguments(0);
        // The block leaves the parser's stack before its EndBlock runs. With no open block
        // PopBlock gives null, and the stray end is reported as an error.
        CommandBlock* block = mpParser->PopBlock();
        if (!block)
            throw cError("Not inside a block");
        block->EndBlock(false);
    }
};

// Lists the registered commands whose names match a wildcard pattern. The matches are collected
// before anything is printed, because their number helps to choose the help mode.
class HelpCommand final : public Command
{
public:
    void ParseLine(Line& line) override
    {
        const bool full = line.HasFlag("full");
        const bool html = line.HasFlag("html");
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 0, 1);
        const char* pattern = count > 0 ? args[0] : "*";
        std::vector<std::pair<std::string, Command*>> commands;
        mpParser->ListCommands(commands);
        std::vector<std::pair<std::string, Command*>> matches;
        for (auto& entry : commands)
        {
            if (Zo::TextUtil::WildcardMatch(entry.first.c_str(), pattern, false))
                matches.push_back(entry);
        }
        if (matches.empty())
        {
            PrintToConsoleOutput(mpParser, "No matches! You may want to include wildcards. (*, ?, etc.)\n");
            return;
        }
        // html wins over full, and a single match gets the full mode without asking. With several
        // matches, "help se*" uses the one-line descriptions and "help -full se*" the full texts.
        const int32_t mode = html ? kHelpHtml : (full || matches.size() == 1) ? kHelpFull : kHelpDescription;
        for (auto& entry : matches)
        {
            // A command may return null for a mode it has no text for, and a null must not reach
            // the %s below.
            const char* text = entry.second->Description(entry.first.c_str(), mode);
            PrintToConsoleOutput(mpParser, "%-20s: %s\n", entry.first.c_str(), text ? text : "no description");
        }
    }
    const char* GetDescription(int32_t mode) override
    {
        switch (mode)
        {
        case kHelpDescription: return "[wildcard] [-all]  Logs this help output.";
        case kHelpFull:
            return "help [<nameOrPattern:string>]\n"
                   "   Return help for all cheats, or all cheats matching the given pattern, or the\n"
                   "   cheat with the given name. Options:\n"
                   "   -all\n"
                   "      Include the base parser commands as well as cheats.\n";
        case kHelpUsageLine: return "[<nameOrPattern:string>] -all";
        default: return nullptr;
        }
    }
};

class EvalCommand final : public DescribedCommand
{
public:
    EvalCommand() : DescribedCommand("Parse the given argument as a command") {}
    void ParseLine(Line& line) override
    {
        // Copied first, so that the nested ParseLine does not depend on the storage of the line it
        // came from.
        const std::string text = line.GetArguments(1)[0];
        mpParser->ParseLine(text.c_str());
    }
};

class WaitCommand final : public DescribedCommand
{
public:
    WaitCommand() : DescribedCommand("wait for the given number of seconds") {}
    void ParseLine(Line& line) override
    {
        const char* seconds = line.GetArguments(1)[0];
        // Waiting has an effect only while the parser is queueing. Otherwise the command does
        // nothing, and the number is not even parsed.
        if (mpParser->IsQueueing())
            mpParser->SetWaitTime(mpParser->ParseFloat(seconds));
    }
};

// set, setb, seti, setf, setc, setv2, setv3, setv4.
class SetCommand final : public DescribedCommand
{
public:
    enum Kind
    {
        kText,
        kBool,
        kInt,
        kFloat,
        kColor,
        kVector2,
        kVector3,
        kVector4,
    };
    SetCommand(Kind kind, const char* description) : DescribedCommand(description), mKind(kind) {}
    // Turns the text into the chosen type and back into text, so that the stored value has one
    // plain form: setb stores "1" or "0", and setv2 with the components 1 and 2.5 stores
    // "1.000000,2.500000". Plain set stores the text unchanged. The variable is set last, so a
    // parse that throws leaves it as it was.
    void ParseLine(Line& line) override
    {
        const char* const* args = line.GetArguments(2);
        const std::string name = args[0];
        const char* text = args[1];
        std::string value;
        float v[4] = {};
        switch (mKind)
        {
        case kText: value = text; break;
        case kBool: value = mpParser->ParseBool(text) ? "1" : "0"; break;
        case kInt: StringFormat(value, "%d", mpParser->ParseInt(text)); break;
        case kFloat: StringFormat(value, "%f", double(mpParser->ParseFloat(text))); break;
        case kColor:
            mpParser->ParseColorRGBA(v, text);
            StringFormat(value, "%f,%f,%f,%f", double(v[0]), double(v[1]), double(v[2]), double(v[3]));
            break;
        case kVector2:
            mpParser->ParseVector2(v, text);
            StringFormat(value, "%f,%f", double(v[0]), double(v[1]));
            break;
        case kVector3:
            mpParser->ParseVector3(v, text);
            StringFormat(value, "%f,%f,%f", double(v[0]), double(v[1]), double(v[2]));
            break;
        case kVector4:
            mpParser->ParseVector4(v, text);
            StringFormat(value, "%f,%f,%f,%f", double(v[0]), double(v[1]), double(v[2]), double(v[3]));
            break;
        }
        mpParser->SetScopedVariable(name.c_str(), value.c_str());
    }

private:
    Kind mKind;
};

// Takes a variable name, a value and a list of allowed values, and sets the variable only when the
// value is in the list. With the list "low mid high", "mid" is stored while "Mid" throws, as
// strcmp tells letter cases apart.
class SetECommand final : public DescribedCommand
{
public:
    SetECommand() : DescribedCommand("Sets a variable with a value restricted to a set of enumerations") {}
    void ParseLine(Line& line) override
    {
        const char* const* args = line.GetArguments(3);
        mList.Tokenize(args[2]);
        int32_t count = 0;
        const char* const* allowed = mList.GetArgumentsRange(&count, 1, INT32_MAX);
        for (int32_t i = 0; i < count; ++i)
        {
            if (std::strcmp(allowed[i], args[1]) == 0)
            {
                mpParser->SetScopedVariable(args[0], args[1]);
                return;
            }
        }
        throw cError("Unknown enum");
    }

private:
    Line mList;
};

// Opens a scope that lasts until the matching end. One object serves all nested namespaces, and
// EndBlock closes them from the innermost outwards.
class NamespaceCommand final : public CommandBlock
{
public:
    void ParseLine(Line& line) override
    {
        // The block is pushed before the name is read. If reading the name or PushScope throws,
        // the matching end still finds its block, and the false on top of mEntered keeps EndBlock
        // from popping a scope that was not entered.
        mpParser->PushBlock(this);
        mEntered.push_back(false);
        const char* name = line.GetArguments(1)[0];
        mpParser->PushScope(name);
        mEntered.back() = true;
    }
    void EndBlock(bool) override
    {
        if (mEntered.empty())
            return;
        const bool entered = mEntered.back();
        mEntered.pop_back();
        if (entered)
            mpParser->PopScope();
    }
    const char* GetDescription(int32_t mode) override
    {
        return mode == kHelpDescription ? "Begins a new namespace scope" : nullptr;
    }

private:
    // Per open namespace block: whether it entered a scope.
    std::vector<bool> mEntered;
};

class PurgeCommand final : public DescribedCommand
{
public:
    PurgeCommand() : DescribedCommand("Purge variable definitions from the given namespace scope") {}
    void ParseLine(Line& line) override
    {
        const char* scope = line.GetArguments(1)[0];
        const size_t length = std::strlen(scope);
        // The scope has to end with a colon and have something before it: "ui:" passes, while "ui"
        // and ":" are refused.
        if (length < 2 || scope[length - 1] != ':')
            throw cError("Bad scope '%s' specified", scope);
        mpParser->PurgeVariables(scope);
    }
};

// The first token of a raw line (up to white space, '(' or '"').
std::string FirstToken(const char* text)
{
    // For "  if(x)" the leading blanks are skipped and the token ends at the bracket, giving "if".
    // A blank line gives an empty string.
    const char* p = SkipScriptSpace(text);
    const char* start = p;
    while (*p && !IsScriptSpace(*p) && *p != '(' && *p != '"')
        ++p;
    return std::string(start, p);
}

// Handles conditional blocks by deciding for each raw line whether it is absorbed. For every open
// level, mActive says whether the current branch runs, and mDone whether the later branches are
// ruled out. The two vectors grow and shrink together, and their last entries belong to the
// innermost if.
class IfCommand final : public MetaCommand
{
public:
    void ParseLine(Line& line) override
    {
        // Evaluated before anything is pushed, so a condition that throws leaves no half-open
        // level. This happens in an inactive branch as well, since nested ifs run there too.
        const bool condition = mpParser->ParseBool(line.GetArguments(1)[0]);
        const bool enclosingActive = mActive.empty() || mActive.back();
        mActive.push_back(condition && enclosingActive);
        // Inside an inactive branch the new level starts as done, so neither its elseif nor its
        // else can turn it on. Otherwise a true condition sets both flags, and a false one sets
        // neither, which leaves the next branch its chance.
        mDone.push_back(condition || !enclosingActive);
        mpParser->PushMeta(this, "endif");
    }
    bool ConsumeLine(const char* text) override
    {
        if (mActive.empty())
            return false;
        const std::string first = FirstToken(text);
        // A nested if runs (it opens its own level), in an inactive branch too; only the
        // command named exactly "if" counts, whatever its letter case.
        if (Zo::StdC::Stricmp(first.c_str(), "if") == 0)
            return false;
        // The whole line must be "else", in lower case. mDone ends up set in either case, so a
        // further else or elseif of the same level stays off.
        if (std::strcmp(text, "else") == 0)
        {
            if (mDone.back())
                mActive.back() = false;
            else
                mActive.back() = mDone.back() = true;
            return true;
        }
        if (first == "elseif")
        {
            // An earlier branch has run, or the whole if lies in an inactive branch, so the
            // condition is not evaluated and cannot raise an error.
            if (mDone.back())
            {
                mActive.back() = false;
                return true;
            }
            // ConsumeLine gets the line before expansion, so variables have to be expanded here.
            // SkipArgument then drops the word elseif, which leaves the condition as the first
            // argument.
            std::string expanded = text;
            mpParser->ExpandVariables(expanded, true);
            mCondition.Tokenize(expanded.c_str());
            mCondition.SkipArgument();
            const bool condition = mpParser->ParseBool(mCondition.GetArguments(1)[0]);
            // For a false if, a true elseif and an else, both flags go from false to true here;
            // the else then finds mDone set and switches mActive off.
            mActive.back() = mDone.back() = condition;
            return true;
        }
        return !mActive.back();
    }
    void EndMeta(bool) override
    {
        if (!mActive.empty())
        {
            mActive.pop_back();
            mDone.pop_back();
        }
    }
    const char* GetDescription(int32_t mode) override
    {
        return mode == kHelpDescription ? "Start a conditional block" : nullptr;
    }

private:
    std::vector<bool> mActive;
    std::vector<bool> mDone;
    Line mCondition;
};

// Collects the lines up to enddef into a ParserDefinition and hands it to the parser. define and
// redefine are two objects of this class, each with its own definition in progress, held by one
// reference until Drop gives it back.
class DefineCommand final : public MetaCommand
{
public:
    explicit DefineCommand(bool replace) : mbReplace(replace) {}
    ~DefineCommand() override { Drop(); }
    void ParseLine(Line& line) override
    {
        const char* const* args = line.GetArguments(2);
        // redefine skips this test. It comes before the allocation and before PushMeta, so a
        // refused define does not start to collect lines.
        if (!mbReplace && mpParser->DefinitionExists(args[0]))
            throw cError("Already defined");
        ParserDefinition* definition = new ParserDefinition;
        // This reference is the command's own. The catch block below or Drop releases it, so a
        // parameter list that throws leaves nothing allocated.
        definition->AddRef();
        definition->mName = args[0];
        try
        {
            definition->mParameters.Tokenize(args[1]);
        }
        catch (...)
        {
            definition->Release();
            throw;
        }
        const char* file = nullptr;
        mpParser->GetPosition(&file, &definition->mStartLine);
        definition->mSourceFile = file ? file : "";
        // Comes after the steps above that can fail, so a throw there leaves the previous
        // mpDefinition as it was.
        Drop();
        mpDefinition = definition;
        mpParser->PushMeta(this, "enddef");
    }
    bool ConsumeLine(const char* text) override
    {
        if (mpDefinition)
        {
            int32_t lineNumber = 0;
            mpParser->GetPosition(nullptr, &lineNumber);
            mpDefinition->AddLine(text, lineNumber);
        }
        // Each line is absorbed as raw text, so commands and variables in the body are kept for
        // later and do not run now.
        return true;
    }
    void EndMeta(bool abandoned) override
    {
        // An abandoned definition is incomplete and is not stored. Drop follows in both cases, so
        // a stored definition lives on through references other than this command's.
        if (mpDefinition && !abandoned)
            mpParser->StoreDefinition(mpDefinition);
        Drop();
    }
    const char* GetDescription(int32_t mode) override
    {
        if (mode != kHelpDescription)
            return nullptr;
        return mbReplace ? "As per define, but will replace any existing definition"
                         : "Create a definition, must be terminated with enddef";
    }

private:
    // Clearing the pointer lets this be called again with nothing to do, as the destructor does
    // after EndMeta.
    void Drop()
    {
        if (mpDefinition)
        {
            mpDefinition->Release();
            mpDefinition = nullptr;
        }
    }

    bool mbReplace;
    ParserDefinition* mpDefinition = nullptr;
};

class UndefineCommand final : public DescribedCommand
{
public:
    explicit UndefineCommand(bool quiet)
        : DescribedCommand(quiet ? "Undefine a previously defined macro if it exists"
                                 : "Undefine a previously defined macro"),
          mbQuiet(quiet)
    {
    }
    void ParseLine(Line& line) override
    {
        const char* name = line.GetArguments(1)[0];
        if (!mpParser->RemoveDefinition(name) && !mbQuiet)
            throw cError("Unknown definition %s", name);
    }

private:
    bool mbQuiet;
};

class CreateCommand final : public DescribedCommand
{
public:
    explicit CreateCommand(bool silent) : DescribedCommand("Instantiate the given definition"), mbSilent(silent) {}
    void ParseLine(Line& line) override
    {
        const char* const* args = line.GetArguments(2);
        // The name and the arguments are copied out of the line before the definition is
        // instantiated.
        const std::string name = args[0];
        Line arguments(args[1]);
        if (mbSilent)
            mpParser->TryInstantiate(name.c_str(), arguments);
        else
            mpParser->Instantiate(name.c_str(), arguments);
    }

private:
    bool mbSilent;
};

class ArrayCreateCommand final : public DescribedCommand
{
public:
    ArrayCreateCommand() : DescribedCommand("instantiate the named definition a given number of times") {}
    void ParseLine(Line& line) override
    {
        const char* const* args = line.GetArguments(2);
        const std::string name = args[0];
        const int32_t count = mpParser->ParseInt(args[1]);
        std::string text;
        // Each copy gets its index and the total as arguments: a count of 3 runs "create tree(0
        // 3)", "create tree(1 3)" and "create tree(2 3)". Zero or a negative count runs nothing.
        for (int32_t i = 0; i < count; ++i)
        {
            StringFormat(text, "create %s(%d %d)", name.c_str(), i, count);
            mpParser->ParseLine(text.c_str());
        }
    }
};

class ShowArgumentsCommand final : public DescribedCommand
{
public:
    ShowArgumentsCommand() : DescribedCommand("Output the arguments of this command") {}
    void ParseLine(Line& line) override
    {
        PrintToConsoleOutput(mpParser, "Arguments:\n");
        for (int32_t i = 0; i < line.GetArgumentCount(); ++i)
            PrintToConsoleOutput(mpParser, "%d: %s\n", i, line.GetArgument(i));
    }
};

class ErrorCommand final : public DescribedCommand
{
public:
    ErrorCommand() : DescribedCommand("Cause an error with the given description to be reported") {}
    // Passed through "%s", so a percent sign in the script's text is not taken as a format.
    void ParseLine(Line& line) override { throw cError("%s", line.GetArguments(1)[0]); }
};

class VersionCommand final : public DescribedCommand
{
public:
    VersionCommand() : DescribedCommand("Set version of the current script") {}
    void ParseLine(Line& line) override
    {
        const int32_t version = mpParser->ParseInt(line.GetArguments(1)[0]);
        // Recorded before the checks, so the parser has the new version even when one of them
        // throws. Both limits are allowed: with a range of 2 to 5, 2 and 5 pass, while 1 and 6 are
        // errors.
        mpParser->SetVersion(version);
        const int32_t minimum = mpParser->GetMinimumVersion();
        const int32_t maximum = mpParser->GetMaximumVersion();
        if (version < minimum)
            throw cError("Script version no longer supported: have %d, need at least %d", version, minimum);
        if (version > maximum)
            throw cError("Script version more recent than code: have %d, can only handle up to %d", version,
                         maximum);
    }
};

class OutputCommand final : public DescribedCommand
{
public:
    OutputCommand() : DescribedCommand("output the given string") {}
    void ParseLine(Line& line) override { PrintToConsoleOutput(mpParser, "%s\n", line.GetArguments(1)[0]); }
};

// ---- script functions -------------------------------------------------------------------------

class ScriptFunction : public Function
{
public:
    ScriptFunction(Parser& parser, const char* help) : mParser(parser), mpHelp(help) {}
    // Functions are boolean unless a derived class overrides these two, as VersionFunction does;
    // using the others where a number is needed is an error.
    float EvaluateReal(const char*&, Evaluator&) override { throw cError("boolean function"); }
    int32_t EvaluateInt(const char*&, Evaluator&) override { throw cError("boolean function"); }
    const char* GetHelp() override { return mpHelp; }

protected:
    Parser& mParser;
    const char* mpHelp;
};

// varExists, defExists, commandExists: one text argument.
class NameQueryFunction final : public ScriptFunction
{
public:
    enum Kind
    {
        kVariable,
        kDefinition,
        kCommand,
    };
    NameQueryFunction(Parser& parser, Kind kind, const char* help) : ScriptFunction(parser, help), mKind(kind) {}
    bool EvaluateBool(const char*& cursor, Evaluator& evaluator) override
    {
        std::string name;
        // Reading moves the cursor past the brackets and the name, so that the evaluator goes on
        // behind the call.
        evaluator.Expect(cursor, '(');
        evaluator.ReadString(cursor, name);
        evaluator.Expect(cursor, ')');
        switch (mKind)
        {
        case kVariable: return mParser.GetVariable(name.c_str()) != nullptr;
        case kDefinition: return mParser.DefinitionExists(name.c_str());
        default: return mParser.CommandExists(name.c_str());
        }
    }

private:
    Kind mKind;
};

// eq and match: two text arguments.
class TextCompareFunction final : public ScriptFunction
{
public:
    TextCompareFunction(Parser& parser, bool wildcard, const char* help)
        : ScriptFunction(parser, help), mbWildcard(wildcard)
    {
    }
    bool EvaluateBool(const char*& cursor, Evaluator& evaluator) override
    {
        std::string a, b;
        evaluator.Expect(cursor, '(');
        evaluator.ReadString(cursor, a);
        evaluator.Expect(cursor, ',');
        evaluator.ReadString(cursor, b);
        evaluator.Expect(cursor, ')');
        // The first text is tested against the second as the pattern, the same order HelpCommand
        // uses: match of foobar and foo* holds, and with the two swapped it does not.
        if (mbWildcard)
            return Zo::TextUtil::WildcardMatch(a.c_str(), b.c_str(), false);
        return a == b;
    }

private:
    bool mbWildcard;
};

class VersionFunction final : public ScriptFunction
{
public:
    VersionFunction(Parser& parser, bool maximum, const char* help)
        : ScriptFunction(parser, help), mbMaximum(maximum)
    {
    }
    float EvaluateReal(const char*& cursor, Evaluator& evaluator) override
    {
        return float(Read(cursor, evaluator));
    }
    int32_t EvaluateInt(const char*& cursor, Evaluator& evaluator) override { return Read(cursor, evaluator); }
    bool EvaluateBool(const char*& cursor, Evaluator& evaluator) override { return Read(cursor, evaluator) != 0; }

private:
    int32_t Read(const char*& cursor, Evaluator& evaluator)
    {
        evaluator.Expect(cursor, '(');
        evaluator.Expect(cursor, ')');
        return mbMaximum ? mParser.GetMaximumVersion() : mParser.GetMinimumVersion();
    }

    bool mbMaximum;
};

} // namespace

// Creates every command and function anew, so parsers do not share the state kept in these
// objects. Commands start without a reference, and the parser's table is what keeps them alive.
// The functions hold a reference to the parser and must not be called after it is gone.
void RegisterBuiltinCommands(Parser& parser)
{
    struct Entry
    {
        const char* mpName;
        Command* mpCommand;
    };
    const Entry commands[] = {
        {"include", new IncludeCommand(false)},
        {"sinclude", new IncludeCommand(true)},
        {"end", new EndCommand},
        {"help", new HelpCommand},
        {"eval", new EvalCommand},
        {"wait", new WaitCommand},
        {"set", new SetCommand(SetCommand::kText, "Set the value of a variable")},
        {"sete", new SetECommand},
        {"setb", new SetCommand(SetCommand::kBool, "Sets a variable with a boolean value")},
        {"seti", new SetCommand(SetCommand::kInt, "Sets a variable with an integer value")},
        {"setf", new SetCommand(SetCommand::kFloat, "Sets a variable with a floating point value")},
        {"setc", new SetCommand(SetCommand::kColor, "Sets a variable with a RGB or ARGB color value")},
        {"setv2", new SetCommand(SetCommand::kVector2, "Sets a vector2 variable")},
        {"setv3", new SetCommand(SetCommand::kVector3, "Sets a vector3 variable")},
        {"setv4", new SetCommand(SetCommand::kVector4, "Sets a vector4 variable")},
        {"namespace", new NamespaceCommand},
        {"purge", new PurgeCommand},
        {"if", new IfCommand},
        {"define", new DefineCommand(false)},
        {"redefine", new DefineCommand(true)},
        {"undefine", new UndefineCommand(false)},
        {"sundefine", new UndefineCommand(true)},
        {"create", new CreateCommand(false)},
        {"screate", new CreateCommand(true)},
        {"arrayCreate", new ArrayCreateCommand},
        {"showArguments", new ShowArgumentsCommand},
        {"error", new ErrorCommand},
        {"version", new VersionCommand},
        {"output", new OutputCommand},
        {"trace", new OutputCommand},
    };
    // Variants of one class are separate objects because the difference is kept in a member:
    // include and sinclude differ in mbSilent. output and trace are the same command under two
    // names.
    for (const Entry& entry : commands)
        parser.AddCommand(entry.mpName, entry.mpCommand);

    Evaluator& evaluator = parser.GetEvaluator();
    const struct
    {
        const char* mpName;
        Function* mpFunction;
    } functions[] = {
        {"varExists", new NameQueryFunction(parser, NameQueryFunction::kVariable,
                                            "Returns true if the given variable exists (has a value)")},
        {"defExists",
         new NameQueryFunction(parser, NameQueryFunction::kDefinition, "returns true if the given definition exists")},
        {"commandExists",
         new NameQueryFunction(parser, NameQueryFunction::kCommand, "returns true if the given command exists")},
        {"eq", new TextCompareFunction(parser, false, "string comparison.")},
        {"match", new TextCompareFunction(parser, true, "returns true on a wildcard match.")},
        {"minVersion", new VersionFunction(parser, false, "returns minimum accepted script version.")},
        {"maxVersion", new VersionFunction(parser, true, "returns maximum accepted script version.")},
    };
    for (const auto& entry : functions)
        evaluator.RegisterFunction(entry.mpName, entry.mpFunction);
}

} // namespace LineScript
