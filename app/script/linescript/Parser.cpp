/*
 * Runs line scripts: each line is stripped of comments, expanded, tokenized and handed to a
 * command. ParseFile and ParseStream feed ParseLines, which sends its lines through ParseLine to
 * ExecuteLine and on to ExecuteCommand; a command may call back in to run further lines one
 * nesting level deeper. While Update drains the queue, ParseLine stores lines instead of running
 * them. The working data sits in one State, so open blocks, metas and comment depth carry over
 * from line to line. Errors travel as cError, which the Try calls turn into false.
 */
#include "app/script/linescript/Parser.h"

#include <cstring>

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/StreamBuffer.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/BuiltinCommands.h"
#include "app/script/linescript/CharClass.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/ParserDefinition.h"
#include "app/script/linescript/ParserState.h"
#include "app/script/linescript/ScriptPath.h"
#include "app/script/linescript/VariableProvider.h"

namespace LineScript {

using Zo::LineScript::cError;

namespace {

constexpr uint32_t kFileReadBufferSize = 65536;

// Restores a string when the scope ends, however it ends.
class RestoreString
{
public:
    explicit RestoreString(std::string& target) : mTarget(target), mSaved(target) {}
    ~RestoreString() { mTarget.swap(mSaved); }
    RestoreString(const RestoreString&) = delete;
    RestoreString& operator=(const RestoreString&) = delete;

private:
    std::string& mTarget;
    std::string mSaved;
};

} // namespace

// The map is emptied before the first Release, so code run by a dying definition that reaches back
// into the parser finds no half-released entries.
void Parser::State::ClearDefinitions()
{
    DefinitionMap map;
    map.swap(mDefinitions);
    for (auto& entry : map)
        entry.second->Release();
}

Parser::Parser() : mpState(std::make_unique<State>())
{
}

// Shutdown runs only for a parser that RegisterCommands has initialized; the releases after it
// also cover one that was given commands or streams without that call.
Parser::~Parser()
{
    if (mpState->mbInitialized)
        Shutdown();
    State& s = *mpState;
    s.ClearDefinitions();
    s.mCommands.Clear();
    s.mEvaluator.ClearFunctions();
    zostl::IntrusivePtrReset(s.mpOutput);
    zostl::IntrusivePtrReset(s.mpAux);
    zostl::IntrusivePtrReset(s.mpProvider);
}

int32_t Parser::AddRef()
{
    return Zo::IncrementCount(mpState->mRefCount);
}

int32_t Parser::Release()
{
    const int32_t left = Zo::DecrementCount(mpState->mRefCount);
    // The count lives in the State, which goes away with the parser, so the result is returned
    // from the local copy.
    if (left == 0)
        delete this;
    return left;
}

bool Parser::RegisterCommands()
{
    State& s = *mpState;
    if (s.mbInitialized)
        return false;
    s.mbInitialized = true;
    SetOutputStream(nullptr);
    RegisterBuiltinCommands(*this);
    return true;
}

// Open blocks and metas are dropped without EndBlock or EndMeta; a caller that needs those calls
// must use EndParse(true) first. Unlike Reset, this also clears the persistent variables.
bool Parser::Shutdown()
{
    State& s = *mpState;
    if (!s.mbInitialized)
        return false;
    s.mbInitialized = false;
    s.mCommands.Clear();
    s.mEvaluator.ClearFunctions();
    zostl::IntrusivePtrReset(s.mpOutput);
    zostl::IntrusivePtrReset(s.mpAux);
    s.mBlocks.clear();
    s.mMetas.clear();
    s.mScopePrefix.clear();
    s.mScopeStack.clear();
    s.ClearDefinitions();
    s.mVariables.clear();
    s.mPersistentVariables.clear();
    zostl::IntrusivePtrReset(s.mpProvider);
    return true;
}

// Takes effect for later AddCommand calls; commands already added are not told. While the context
// is null, AddCommand passes the parser itself.
void Parser::SetCommandContext(void* context)
{
    mpState->mpCommandContext = context;
}

void Parser::AddCommand(const char* name, Command* command)
{
    if (!name)
        return;
    State& s = *mpState;
    s.mCommands.Add(name, command);
    if (command)
        command->SetParser(this, s.mpCommandContext ? s.mpCommandContext : static_cast<void*>(this));
}

bool Parser::RemoveCommand(const char* name)
{
    return name && mpState->mCommands.Remove(name);
}

bool Parser::RemoveCommandObject(Command* command)
{
    return mpState->mCommands.RemoveObject(command);
}

// Searches only the parser's own table, not the open blocks that FindCommand tries first, so
// CommandExists is false for a command that only a block offers.
Command* Parser::GetCommand(const char* name)
{
    if (!name)
        return nullptr;
    State& s = *mpState;
    AssignLowercase(name, s.mNameScratch);
    return s.mCommands.Find(s.mNameScratch);
}

void Parser::SetOption(int32_t option, bool on)
{
    if (option == kOptionContinueOnError)
    {
        if (on)
            mpState->mOptions |= 1u;
        else
            mpState->mOptions &= ~1u;
    }
}

void Parser::SetVersionRange(int32_t minimum, int32_t maximum)
{
    mpState->mMinimumVersion = minimum;
    mpState->mMaximumVersion = maximum;
}

int32_t Parser::GetVersion()
{
    return mpState->mVersion;
}

// Prepares for a fresh run. Commands, options, queued lines, the wait time and the persistent
// variables stay. The two built-in variables are set last because clearing mVariables would remove
// them.
void Parser::Reset()
{
    State& s = *mpState;
    s.mCommentDepth = 0;
    s.ClearDefinitions();
    s.mBlocks.clear();
    s.mMetas.clear();
    s.mVariables.clear();
    s.mScopePrefix.clear();
    s.mScopeStack.clear();
    s.mLastError.clear();
    s.mbErrorReported = false;
    s.mCurrentFile.clear();
    s.mCurrentLine = 0;
    s.mVersion = -1;
    s.mExecutedLines = 0;
    SetVariable("build", "Release");
    SetVariable("platform", "Windows");
}

// Without abandon, open metas and blocks stay on their stacks. The result counts the lines run
// since the last Reset, including blank, comment and failed ones.
int32_t Parser::EndParse(bool abandon)
{
    State& s = *mpState;
    if (abandon)
    {
        // Innermost first, and each entry leaves the stack before its end call, so that call sees
        // only what is still open around it.
        while (!s.mMetas.empty())
        {
            MetaCommand* meta = s.mMetas.back().mpCommand;
            s.mMetas.pop_back();
            meta->EndMeta(true);
        }
        while (!s.mBlocks.empty())
        {
            CommandBlock* block = s.mBlocks.back();
            s.mBlocks.pop_back();
            block->EndBlock(true);
        }
    }
    s.mScopePrefix.clear();
    s.mScopeStack.clear();
    s.mCommentDepth = 0;
    return s.mExecutedLines;
}

bool Parser::TryParseFile(const char* path)
{
    try
    {
        ParseFile(path);
        return true;
    }
    catch (const cError&)
    {
        return false;
    }
}

bool Parser::TryParseStream(Zo::IO::IStream* stream, const char* name)
{
    try
    {
        ParseStream(stream, name);
        return true;
    }
    catch (const cError&)
    {
        return false;
    }
}

bool Parser::TryParseLine(const char* text)
{
    try
    {
        ParseLine(text);
        return true;
    }
    catch (const cError&)
    {
        return false;
    }
}

bool Parser::TryExecuteCommand(Line& line)
{
    try
    {
        ExecuteCommand(line);
        return true;
    }
    catch (const cError& error)
    {
        // ExecuteCommand throws without recording the message, unlike ExecuteLine, so it is stored
        // here for GetLastError.
        mpState->mLastError = error.GetMessage();
        return false;
    }
}

bool Parser::TryInstantiate(const char* name, Line& arguments)
{
    try
    {
        Instantiate(name, arguments);
        return true;
    }
    catch (const cError&)
    {
        return false;
    }
}

void Parser::ParseFile(const char* path)
{
    State& s = *mpState;
    if (!path)
        path = "";
    Zo::IO::FileStream* file = new Zo::IO::FileStream(path);
    file->AddRef();
    if (!file->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionOpenExisting))
    {
        file->Release();
        LineScript::StringFormat(s.mLastError, "File not found: '%s'", path);
        throw cError("%s", s.mLastError.c_str());
    }
    Zo::IO::StreamBuffer buffer(kFileReadBufferSize, 0, file);
    file->Release(); // the buffer holds it now
    // A script included from this one sets its own directory; the restore, which also happens on
    // an exception, lets later relative paths in the outer script resolve from the outer folder
    // again.
    RestoreString directory(s.mCurrentDirectory);
    s.mCurrentDirectory = DirectoryOfPath(path);
    ParseLines(&buffer, path, true);
}

void Parser::ParseStream(Zo::IO::IStream* stream, const char* name)
{
    State& s = *mpState;
    if (!stream || (stream->GetAccessFlags() & Zo::IO::kAccessFlagRead) == 0)
    {
        s.mLastError = "Bad input stream";
        throw cError("%s", s.mLastError.c_str());
    }
    if (!name)
    {
        ParseLines(stream, "stream", false);
        return;
    }
    RestoreString directory(s.mCurrentDirectory);
    s.mCurrentDirectory = DirectoryOfPath(name);
    ParseLines(stream, name, false);
}

// Lines run one by one, or are only queued while Update is active. By default the first error ends
// the loop; with the continue option it is written to the output stream and the next line follows.
void Parser::ParseLines(Zo::IO::IStream* stream, const std::string& name, bool isFile)
{
    State& s = *mpState;
    const size_t blockDepth = s.mBlocks.size();
    const size_t metaDepth = s.mMetas.size();
    char line[kMaxLineLength + 1];
    int32_t number = 0;
    for (;;)
    {
        if (!isFile && (stream->GetState() != 0 || stream->GetAvailable() == 0))
            break;
        const int64_t length = Zo::IO::ReadLine(stream, line, sizeof line);
        if (length < 0)
            break;
        ++number;
        // Set again for each line, because an include in the previous line leaves its own file
        // name and line number behind.
        s.mCurrentFile = name;
        s.mCurrentLine = number;
        try
        {
            if (length > kMaxLineLength)
            {
                // This line never reaches ExecuteLine, which does the counting otherwise.
                ++s.mExecutedLines;
                LineScript::StringFormat(s.mLastError, "Line too long: %lld characters, at most %d",
                                         static_cast<long long>(length), kMaxLineLength);
                throw cError("%s", s.mLastError.c_str());
            }
            ParseLine(line);
        }
        catch (const cError&)
        {
            if (!s.mbErrorReported)
            {
                std::string prefix;
                LineScript::StringFormat(prefix, "%s(%d): error: ", name.c_str(), number);
                s.mLastError.insert(0, prefix);
            }
            if ((s.mOptions & 1u) == 0)
            {
                s.mbErrorReported = true;
                throw cError("%s", s.mLastError.c_str());
            }
            if (s.mpOutput)
            {
                s.mpOutput->Write("\n", 1);
                s.mpOutput->Write(s.mLastError.data(), uint32_t(s.mLastError.size()));
                s.mpOutput->Write("\n", 1);
            }
        }
    }
    // Depths are compared with those at entry, so a file included inside an open block is fine as
    // long as it closes what it opens: entering at 1 and leaving at 2 throws. This lies outside
    // the loop's try, so the continue option of this level does not suppress it.
    if (s.mBlocks.size() != blockDepth)
    {
        LineScript::StringFormat(s.mLastError,
                                 "Unbalanced block command in '%s': too many or two few 'end's.\n", name.c_str());
        throw cError("%s", s.mLastError.c_str());
    }
    if (s.mMetas.size() != metaDepth)
    {
        LineScript::StringFormat(s.mLastError,
                                 "Unbalanced meta command in '%s': look for missing close tag (e.g. endif/enddef)\n",
                                 name.c_str());
        throw cError("%s", s.mLastError.c_str());
    }
}

// While queueing, null and empty lines are dropped; otherwise they run as empty lines and are
// counted.
void Parser::ParseLine(const char* text)
{
    if (mpState->mbQueueing)
        QueueLine(text);
    else
        ExecuteLine(text ? text : "");
}

void Parser::ExecuteLine(const char* raw)
{
    State& s = *mpState;
    ++s.mExecutedLines;
    std::string text;
    try
    {
        if (!StripComments(raw, text, s.mCommentDepth))
            return;
        if (!s.mMetas.empty())
        {
            State::OpenMeta& meta = s.mMetas.back();
            // The terminator must equal the whole stripped line, and is compared before variables
            // are expanded. The command pointer is copied out because pop_back ends the life of
            // meta; popping first also keeps lines run by EndMeta from being fed to the same meta.
            if (text == meta.mTerminator)
            {
                MetaCommand* command = meta.mpCommand;
                s.mMetas.pop_back();
                command->EndMeta(false);
                return;
            }
            // A meta gets the line with its variables unexpanded. When it declines the line, the
            // line runs normally.
            if (meta.mpCommand->ConsumeLine(text.c_str()))
                return;
        }
        ExpandVariables(text, true);

        if (s.mLines.size() <= size_t(s.mNesting))
            s.mLines.push_back(std::make_unique<Line>());
        // Each nesting level has its own Line: an include run from mLines[0] has its lines
        // tokenized into mLines[1], so the include's own tokens survive. The Line objects keep
        // their addresses when mLines grows.
        Line& line = *s.mLines[size_t(s.mNesting)];
        line.Tokenize(text.c_str());
        ExecuteCommand(line);
    }
    catch (const cError& error)
    {
        // Each level of nesting wraps the message again, so the result reads as a trace from the
        // failing command outwards.
        LineScript::StringFormat(s.mLastError, "%s\n      in command '%s'", error.GetMessage(), text.c_str());
        throw cError("%s", s.mLastError.c_str());
    }
}

void Parser::ExecuteCommand(Line& line)
{
    const char* name = line.PeekArgument();
    if (!name)
        return;
    Command* command = FindCommand(name);
    if (!command)
        throw cError("Unknown command");
    // Moves past the name, so handlers count only real arguments: for box 1 2 the remaining count
    // drops from 3 to 2.
    line.SkipArgument();
    // Lines that run lines (include, create, eval) nest: a script that reaches itself ends
    // with an error instead of exhausting the stack.
    State& s = *mpState;
    if (s.mNesting >= kMaxNesting)
        throw cError("Nesting too deep: more than %d levels of include, create or eval", kMaxNesting);
    // The destructor lowers the level on a throw as well; otherwise each failed command would use
    // up one level for good.
    struct Level
    {
        int32_t& mNesting;
        ~Level() { --mNesting; }
    } level{++s.mNesting};
    command->ParseLine(line);
}

// Blocks are asked from the innermost outwards, then the parser's table, so a block can override a
// command of the same name while it is open.
Command* Parser::FindCommand(const char* name)
{
    State& s = *mpState;
    AssignLowercase(name, s.mNameScratch);
    for (auto it = s.mBlocks.rbegin(); it != s.mBlocks.rend(); ++it)
    {
        if (Command* command = (*it)->FindCommand(s.mNameScratch.c_str()))
            return command;
    }
    return s.mCommands.Find(s.mNameScratch);
}

// Goes to the front, ahead of lines already waiting; the quotes keep a path with spaces in one
// token.
void Parser::QueueInclude(const char* fileName)
{
    std::string line = "include \"";
    line += fileName ? fileName : "";
    line += '"';
    mpState->mQueue.push_front(std::move(line));
}

void Parser::QueueLine(const char* text)
{
    if (!text || *text == '\0')
        return;
    mpState->mQueue.emplace_back(text);
}

// Runs at most maximumLines queued lines and keeps the rest for the next call. A wait of 0.5 with
// 0.2 elapsed leaves 0.3 and returns true without running anything; false means that a line
// failed.
bool Parser::Update(float elapsedSeconds, int32_t maximumLines)
{
    State& s = *mpState;
    if (s.mWaitTime > 0.0f)
    {
        s.mWaitTime -= elapsedSeconds;
        if (s.mWaitTime > 0.0f)
            return true;
    }
    std::deque<std::string> local;
    local.swap(s.mQueue);
    // From here on, lines that a command passes to ParseLine land in the emptied mQueue instead of
    // running inside that command.
    s.mbQueueing = true;
    bool result = true;
    int32_t run = 0;
    while (!local.empty() && run < maximumLines)
    {
        const std::string line = std::move(local.front());
        local.pop_front();
        ++run;
        try
        {
            ExecuteLine(line.c_str());
        }
        catch (const cError&)
        {
            // Discards what the failing line had queued; the lines behind it remain in local and
            // go back to the queue.
            s.mQueue.clear();
            result = false;
            break;
        }
        // New lines go ahead of the older ones, moved back to front to keep their order: with B
        // waiting, a command that queues x and y leaves x, y, B.
        while (!s.mQueue.empty())
        {
            local.push_front(std::move(s.mQueue.back()));
            s.mQueue.pop_back();
        }
    }
    while (!s.mQueue.empty())
    {
        local.push_front(std::move(s.mQueue.back()));
        s.mQueue.pop_back();
    }
    s.mQueue.swap(local);
    s.mbQueueing = false;
    return result;
}

const char* Parser::GetLastError()
{
    return mpState->mLastError.c_str();
}

// The text sits in a member, so the pointer outlives the call, but the next call overwrites it.
const char* Parser::GetPositionText()
{
    State& s = *mpState;
    LineScript::StringFormat(s.mPositionText, "%s:%d", s.mCurrentFile.c_str(), s.mCurrentLine);
    return s.mPositionText.c_str();
}

void Parser::GetPosition(const char** file, int32_t* line)
{
    if (file)
        *file = mpState->mCurrentFile.c_str();
    if (line)
        *line = mpState->mCurrentLine;
}

bool Parser::CommandExists(const char* name)
{
    return GetCommand(name) != nullptr;
}

void Parser::PushBlock(CommandBlock* block)
{
    if (block)
        mpState->mBlocks.push_back(block);
}

void Parser::PushMeta(MetaCommand* meta, const char* terminator)
{
    if (meta)
        mpState->mMetas.push_back({meta, terminator ? terminator : ""});
}

bool Parser::ParseBool(const char* text)
{
    return mpState->mEvaluator.ParseBool(text);
}

float Parser::ParseFloat(const char* text)
{
    return mpState->mEvaluator.ParseReal(text);
}

int32_t Parser::ParseInt(const char* text)
{
    return mpState->mEvaluator.ParseInt(text);
}

// Negative results wrap around: -1 becomes 4294967295.
uint32_t Parser::ParseUInt(const char* text)
{
    return uint32_t(mpState->mEvaluator.ParseInt(text));
}

// Reads either one value for all components or exactly count values: with count 3, "2" gives 2, 2,
// 2 and "1,2,3" gives 1, 2, 3. A fourth value throws. Components read before an error stay written
// in out.
void Parser::ReadVector(float* out, int32_t count, const char* text)
{
    Evaluator& evaluator = mpState->mEvaluator;
    if (!text || *text == '\0')
        throw cError("empty expression");
    const char* cursor = text;
    out[0] = evaluator.ReadReal(cursor);
    if (!evaluator.ExpectOrEnd(cursor, ','))
    {
        for (int32_t i = 1; i < count; ++i)
            out[i] = out[0];
        return;
    }
    for (int32_t i = 1; i < count; ++i)
    {
        // The comma before the second component was already consumed by ExpectOrEnd.
        if (i > 1)
            evaluator.Expect(cursor, ',');
        out[i] = evaluator.ReadReal(cursor);
    }
    if (*SkipScriptSpace(cursor) != '\0')
        throw cError("Garbage at end of real expression");
}

void Parser::ParseVector2(float out[2], const char* text)
{
    ReadVector(out, 2, text);
}

void Parser::ParseVector3(float out[3], const char* text)
{
    ReadVector(out, 3, text);
}

void Parser::ParseVector4(float out[4], const char* text)
{
    ReadVector(out, 4, text);
}

void Parser::ParseColorRGB(float out[3], const char* text)
{
    ReadVector(out, 3, text);
}

// Unlike ParseVector4, a single value is not spread: red, green and blue are required and only
// alpha may be missing, so "1,0,0" gives 1, 0, 0, 1.
void Parser::ParseColorRGBA(float out[4], const char* text)
{
    Evaluator& evaluator = mpState->mEvaluator;
    if (!text || *text == '\0')
        throw cError("empty expression");
    const char* cursor = text;
    out[0] = evaluator.ReadReal(cursor);
    evaluator.Expect(cursor, ',');
    out[1] = evaluator.ReadReal(cursor);
    evaluator.Expect(cursor, ',');
    out[2] = evaluator.ReadReal(cursor);
    if (!evaluator.ExpectOrEnd(cursor, ','))
    {
        out[3] = 1.0f;
        return;
    }
    out[3] = evaluator.ReadReal(cursor);
    if (*SkipScriptSpace(cursor) != '\0')
        throw cError("Garbage at end of real expression");
}

Evaluator& Parser::GetEvaluator()
{
    return mpState->mEvaluator;
}

void Parser::SetOutputStream(Zo::IO::IStream* stream)
{
    zostl::IntrusivePtrAssign(mpState->mpOutput, stream);
}

void Parser::SetAuxStream(Zo::IO::IStream* stream)
{
    zostl::IntrusivePtrAssign(mpState->mpAux, stream);
}

Zo::IO::IStream* Parser::GetOutputStream()
{
    return mpState->mpOutput;
}

Zo::IO::IStream* Parser::GetAuxStream()
{
    return mpState->mpAux;
}

// Only removes the block; calling EndBlock is left to the caller, whereas EndParse(true) does
// both.
CommandBlock* Parser::PopBlock()
{
    State& s = *mpState;
    if (s.mBlocks.empty())
        return nullptr;
    CommandBlock* block = s.mBlocks.back();
    s.mBlocks.pop_back();
    return block;
}

const std::string& Parser::GetCurrentDirectory() const
{
    return mpState->mCurrentDirectory;
}

bool Parser::IsQueueing() const
{
    return mpState->mbQueueing;
}

// Replaces any wait still running; Update counts it down, and zero or less means no wait.
void Parser::SetWaitTime(float seconds)
{
    mpState->mWaitTime = seconds;
}

int32_t Parser::GetMinimumVersion() const
{
    return mpState->mMinimumVersion;
}

int32_t Parser::GetMaximumVersion() const
{
    return mpState->mMaximumVersion;
}

void Parser::SetVersion(int32_t version)
{
    mpState->mVersion = version;
}

// Replaces the contents of out with the parser's own table; commands offered by open blocks are
// not listed.
void Parser::ListCommands(std::vector<std::pair<std::string, Command*>>& out) const
{
    out.clear();
    for (const auto& entry : mpState->mCommands.Entries())
        out.emplace_back(entry.first, entry.second);
}

} // namespace LineScript
