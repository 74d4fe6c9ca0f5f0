/*
 * Runs the console: it takes typed lines, passes them to a line script parser and sends what is
 * printed to the attached listeners. Parser output arrives through a stream object and trace
 * records through a reporter, and both end in Print. Commands are kept in a table of the manager's
 * own as well as in the parser, which lets help search them by pattern. Init must succeed before
 * lines can run, and Shutdown drops the parser and listeners but leaves the command table and the
 * stream to the destructor.
 */
#include "app/script/console/CheatManager.h"

#include "app/kernel/PropertyFunctions.h"
#include "app/script/console/ConsoleListener.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/io/WriteOnlyStream.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/TextUtil.h"
#include "Core/AxlKernel/trace/ILogFormatter.h"
#include "Core/AxlKernel/trace/IServer.h"
#include "Core/AxlKernel/trace/LogReporter.h"
#include "Core/AxlKernel/trace/Trace.h"

#include <algorithm>
#include <cstring>

namespace {

// The parser's output stream: everything console commands print reaches the listeners.
class ConsoleOutputStream final : public Zo::IO::WriteOnlyStream
{
public:
    static constexpr uint32_t kType = 0xCF567332;

    explicit ConsoleOutputStream(CheatManager* manager) : mpManager(manager) {}

    uint32_t GetType() override { return kType; }
    // The bytes are always copied: a writer need not end its data with a zero, and the byte
    // after the data is never read.
    bool Write(const void* data, uint32_t size) override
    {
        // The copy also supplies the ending zero that Print relies on. Reusing one string saves an
        // allocation for most writes.
        mScratch.assign(static_cast<const char*>(data), size);
        mpManager->Print(mScratch.c_str());
        return true;
    }

private:
    CheatManager* mpManager; // the manager owns the stream
    std::string mScratch;
};

// The trace output "AppConsole".
class ConsoleTraceOutput final : public Zo::Trace::LogReporter
{
public:
    explicit ConsoleTraceOutput(CheatManager* manager) : LogReporter(CheatManager::kTraceOutputName), mpManager(manager) {}

    // Without a formatter, or when it yields no text, the record is dropped silently.
    uint32_t Report(const Zo::Trace::ILogRecord* record) override
    {
        if (Zo::Trace::ILogFormatter* formatter = GetFormatter())
        {
            if (const char* text = formatter->Format(record))
                mpManager->Print(text);
        }
        return 0;
    }

protected:
    uint32_t GetOutputFlag() const override { return Zo::Trace::kOutputLog; }

private:
    CheatManager* mpManager;
};

// The built-in commands hold the manager without a reference: the manager's table owns them,
// so no cycle keeps either alive.
class HelpCommand final : public LineScript::Command
{
public:
    HelpCommand(CheatManager* manager, LineScript::Command* parserHelp) : mpManager(manager), mpParserHelp(parserHelp)
    {
        if (mpParserHelp)
            mpParserHelp->AddRef();
    }
    ~HelpCommand() override
    {
        if (mpParserHelp)
            mpParserHelp->Release();
    }

    // Looks up the names matching the pattern, picks one level of detail for the whole list and
    // prints each entry. The names come from the manager's table, so commands known to the parser
    // alone are not listed.
    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 0, 1);
        // No argument means all commands.
        const char* pattern = count > 0 ? args[0] : "*";
        std::vector<std::string> names;
        mpManager->FindCommands(pattern, names);
        if (names.empty())
        {
            LineScript::PrintToConsoleOutput(mpParser, "command not found\n");
            return;
        }
        // An explicit option decides first, in the order html, full, argspec. Otherwise a single
        // match gets the full text and several matches get one line each, so "help" lists briefly
        // while "help clear" explains.
        int32_t mode = LineScript::kHelpDescription;
        if (line.HasOption("html"))
            mode = LineScript::kHelpHtml;
        else if (line.HasOption("full"))
            mode = LineScript::kHelpFull;
        else if (line.HasOption("argspec"))
            mode = LineScript::kHelpUsageLine;
        else if (names.size() == 1)
            mode = LineScript::kHelpFull;
        // Options that this command did not look at are marked too, so they do not count as
        // unused.
        line.MarkAllOptionsUsed();
        for (const std::string& name : names)
        {
            LineScript::Command* command = mpManager->FindCommand(name.c_str());
            const char* text = command ? command->Description(name.c_str(), mode) : nullptr;
            // A command may lack text for the chosen mode: the full text is tried next, then the
            // short one. The usage line has no such fallback, since a longer text would not be an
            // argument list.
            if (command && !text && mode != LineScript::kHelpUsageLine)
            {
                text = command->Description(name.c_str(), LineScript::kHelpFull);
                if (!text)
                    text = command->Description(name.c_str(), LineScript::kHelpDescription);
            }
            if (!text)
                text = "no description";
            // Full and html texts can span lines and get a heading of their own; the short forms
            // are aligned in a 20-character name column.
            if (mode == LineScript::kHelpFull || mode == LineScript::kHelpHtml)
                LineScript::PrintToConsoleOutput(mpParser, "=== %s\n%s\n", name.c_str(), text);
            else
                LineScript::PrintToConsoleOutput(mpParser, "%-20s: %s\n", name.c_str(), text);
        }
    }

    const char* GetDescription(int32_t mode) override
    {
        switch (mode)
        {
        case LineScript::kHelpDescription: return "Show help for all cheats, or full help for given cheat";
        case LineScript::kHelpFull:
            return "help [<nameOrPattern:string>]\n"
                   "   Returns brief help for all cheats, or all cheats matching the given pattern,\n"
                   "   or full help for the cheat with the given name. Options:\n"
                   "   -full\n"
                   "      Show full help for all cheats.\n";
        case LineScript::kHelpUsageLine: return "[<nameOrPattern:string>] -full";
        default: return nullptr;
        }
    }

private:
    CheatManager* mpManager;
    LineScript::Command* mpParserHelp;
};

class HistoryCommand final : public LineScript::Command
{
public:
    explicit HistoryCommand(CheatManager* manager) : mpManager(manager) {}

    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 0, 1);
        // The count is optional; PrintHistory turns a negative one into 0.
        const int32_t items = count > 0 ? mpParser->ParseInt(args[0]) : CheatManager::kDefaultHistoryLines;
        mpManager->PrintHistory(items);
    }
    const char* GetDescription(int32_t mode) override
    {
        return mode == LineScript::kHelpDescription || mode == LineScript::kHelpFull
                   ? "[<items:int>] Lists the last n commands in the command history"
                   : nullptr;
    }

private:
    CheatManager* mpManager;
};

class ClearCommand final : public LineScript::Command
{
public:
    // Points at the manager's live list, not a copy, so listeners attached after this command was
    // created are cleared too.
    explicit ClearCommand(std::vector<ConsoleListener*>* listeners) : mpListeners(listeners) {}

    void ParseLine(LineScript::Line& line) override
    {
        // Called for its check alone: the command takes no arguments.
        line.GetArgumentsRange(nullptr, 0, 0);
        for (ConsoleListener* listener : *mpListeners)
            listener->Clear();
    }
    const char* GetDescription(int32_t mode) override
    {
        return mode == LineScript::kHelpDescription || mode == LineScript::kHelpFull ? "Clears the debug console"
                                                                                       : nullptr;
    }

private:
    std::vector<ConsoleListener*>* mpListeners;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

// Orders names without regard to the case of the letters A to Z; other bytes compare by their
// unsigned value. When one name begins the other, the shorter comes first: "help" before "helper".
// Names differing in case alone are equal, as the map needs to treat them as one key.
bool CheatManager::NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return (unsigned char)x < (unsigned char)y;
    }
    return a.size() < b.size();
}

CheatManager::CheatManager() = default;

// Shutdown goes first so that the parser and the trace output let go before the commands and the
// stream they use are released.
CheatManager::~CheatManager()
{
    Shutdown();
    for (auto& entry : mCommands)
        entry.second->Release();
    mCommands.clear();
    if (mpOutputStream)
        mpOutputStream->Release();
}

int32_t CheatManager::AddRef()
{
    return ++mRefCount;
}

// The object deletes itself with the last reference, so nothing may touch it after a Release that
// returns 0.
int32_t CheatManager::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    delete this;
    return 0;
}

// Builds the parser, replaces its help command, adds the built-in commands and connects both
// output paths. A second call while a parser exists returns false and changes nothing.
bool CheatManager::Init()
{
    if (mpParser)
        return false;
    mpParser = LineScript::CreateParser();
    if (!mpParser)
        return false;
    mpParser->AddRef();
    mpParser->RegisterCommands();
    RegisterPropertyFunctions(mpParser);

    // The parser's own help is held by an extra reference while it is taken out, because the
    // removal could otherwise free it before the new command receives it. The replacement takes
    // its own reference, so this one is given back afterwards.
    LineScript::Command* parserHelp = mpParser->GetCommand("help");
    if (parserHelp)
        parserHelp->AddRef();
    mpParser->RemoveCommandObject(parserHelp);
    RegisterCommand("help", new HelpCommand(this, parserHelp), false);
    if (parserHelp)
        parserHelp->Release();
    RegisterCommand("history", new HistoryCommand(this), false);
    RegisterCommand("clear", new ClearCommand(&mListeners), false);

    // The stream outlives Shutdown, so a later Init finds it and uses it again.
    if (!mpOutputStream)
    {
        mpOutputStream = new ConsoleOutputStream(this);
        mpOutputStream->AddRef();
    }
    mpParser->SetOutputStream(mpOutputStream);
    mpParser->Reset();

    if (Zo::Trace::IServer* server = Zo::Trace::GetServer())
    {
        auto* output = new ConsoleTraceOutput(this);
        // The local reference keeps the output alive during the hand-over; after Release the trace
        // server's reference is the one that counts.
        output->AddRef();
        server->AddReporter(output);
        output->Release();
        server->SetGroupLevel(kTraceOutputName, nullptr, 100);
        server->SetGroupLevel(kTraceOutputName, "Console", 1);
    }
    return true;
}

// Undoes Init in an order that stops output first: the trace reporter goes, then the parser, then
// the listeners. Returns false when there is no parser, which makes a repeated call harmless.
bool CheatManager::Shutdown()
{
    if (!mpParser)
        return false;
    if (Zo::Trace::IServer* server = Zo::Trace::GetServer())
    {
        Zo::Trace::ILogReporter* output = nullptr;
        if (server->GetReporter(kTraceOutputName, &output) && output)
        {
            server->RemoveReporter(output);
            // Gives back the reference received from GetReporter.
            output->Release();
        }
    }
    mpParser->Shutdown();
    mpParser->Release();
    mpParser = nullptr;
    // The member list is emptied before any Release, so a listener that calls RemoveListener on
    // its way out finds nothing and is not released twice.
    std::vector<ConsoleListener*> listeners;
    listeners.swap(mListeners);
    for (ConsoleListener* listener : listeners)
        listener->Release();
    return true;
}

// The first argument is ignored; the parser advances by the elapsed seconds. A failure is printed
// with the parser's last error and also returned.
bool CheatManager::Update(float, float elapsedSeconds)
{
    if (!mpParser)
        return false;
    const bool result = mpParser->Update(elapsedSeconds, 1);
    if (!result)
    {
        Print(mpParser->GetLastError());
        Print("\n");
    }
    return result;
}

// Enters the command in the parser, when there is one, and in the manager's table, which holds a
// reference of its own. Registering a name again replaces the earlier command.
void CheatManager::RegisterCommand(const char* name, LineScript::Command* command, bool isCheat)
{
    if (!name || !command)
        return;
    if (mpParser)
        mpParser->AddCommand(name, command);
    LineScript::Command*& slot = mCommands[name];
    // Registering the same object again must not add a second reference, because the table
    // releases one per name. For a different object the new reference is taken before the old one
    // is dropped.
    if (slot != command)
    {
        command->AddRef();
        if (slot)
            slot->Release();
        slot = command;
    }
    if (isCheat)
        mCheatNames.insert(name);
}

void CheatManager::UnregisterCommand(const char* name)
{
    if (!name)
        return;
    if (mpParser)
        mpParser->RemoveCommand(name);
    auto it = mCommands.find(name);
    if (it != mCommands.end())
    {
        // The pointer is saved before the erase, which invalidates the iterator, and released
        // after it, so the table no longer names the command if it is destroyed.
        LineScript::Command* command = it->second;
        mCommands.erase(it);
        command->Release();
    }
}

// Runs one line, after replacing a leading '!' by the history line it recalls. Errors thrown by
// the parser are caught here, printed and turned into false. Null text runs as an empty line.
bool CheatManager::ExecuteLine(const char* text)
{
    if (!mpParser)
        return false;
    std::string line = text ? text : "";
    if (!line.empty() && line[0] == '!')
    {
        // "!mon" recalls the newest line beginning with "mon", and "!" alone the newest line of
        // all. A search without a match ends here and is not added to the history.
        const char* found = FindInHistory(line.c_str() + 1);
        if (!found)
        {
            Print("Not found.\n");
            return false;
        }
        // A copy is needed, as found points into the history, which grows below. The recalled line
        // is printed to show what is about to run.
        line = found;
        Print(line.c_str());
    }
    bool result = true;
    try
    {
        mpParser->ParseLine(line.c_str());
    }
    catch (const Zo::LineScript::cError& error)
    {
        Print(error.GetMessage());
        Print("\n");
        result = false;
    }
    // Reports cheat use for lines that succeeded. The command name is the first word: in "  money
    // 500" start is 2 and end is 7, giving "money". A blank line has end equal to start and is not
    // looked up.
    if (result)
    {
        size_t start = 0;
        while (start < line.size() && IsBlank(line[start]))
            ++start;
        size_t end = start;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        if (end > start && mCheatNames.count(line.substr(start, end - start)))
        {
            if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
                server->Send(kMsgCheatUsed, nullptr);
        }
    }
    // Failed lines are stored as well, so they can be recalled. Storing comes after the run, which
    // is why "history" does not list itself.
    mHistory.push_back(std::move(line));
    return result;
}

const char* CheatManager::GetLastError()
{
    return mpParser ? mpParser->GetLastError() : "";
}

// The pointer comes without a reference of its own; a caller that keeps it past an unregistration
// must add one.
LineScript::Command* CheatManager::FindCommand(const char* name)
{
    if (!name)
        return nullptr;
    auto it = mCommands.find(name);
    return it == mCommands.end() ? nullptr : it->second;
}

// Matches are appended to names, which is not cleared first, and the return value counts this
// call's matches alone. A null pattern matches everything.
int32_t CheatManager::FindCommands(const char* pattern, std::vector<std::string>& names)
{
    int32_t count = 0;
    for (const auto& entry : mCommands)
    {
        if (Zo::TextUtil::WildcardMatch(entry.first.c_str(), pattern ? pattern : "*", false))
        {
            names.push_back(entry.first);
            ++count;
        }
    }
    return count;
}

void CheatManager::AddListener(ConsoleListener* listener)
{
    // A listener already in the list is ignored; otherwise it would get each text twice and hold
    // two references.
    if (!listener || std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
        return;
    listener->AddRef();
    mListeners.push_back(listener);
}

void CheatManager::RemoveListener(ConsoleListener* listener)
{
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it == mListeners.end())
        return;
    // Taken off the list before the Release, which may destroy the listener.
    mListeners.erase(it);
    listener->Release();
}

void CheatManager::ShowConsole(int32_t channel)
{
    for (ConsoleListener* listener : mListeners)
        listener->SetVisible(true, channel);
}

void CheatManager::HideConsole(int32_t channel)
{
    for (ConsoleListener* listener : mListeners)
        listener->SetVisible(false, channel);
}

void CheatManager::ToggleConsole(int32_t channel)
{
    for (ConsoleListener* listener : mListeners)
        listener->ToggleVisible(channel);
}

void CheatManager::NotifyConsoles(int32_t value)
{
    for (ConsoleListener* listener : mListeners)
        listener->Notify(value);
}

void CheatManager::Print(const char* text)
{
    if (!text)
        return;
    // A listener may detach itself while it writes.
    const std::vector<ConsoleListener*> listeners = mListeners;
    for (ConsoleListener* listener : listeners)
        listener->Write(text);
}

// Searches from the newest line back, ignoring case. The prefix goes into a wildcard pattern, so
// wildcards typed in it take effect too. The result points into the history and is good until the
// next line is stored.
const char* CheatManager::FindInHistory(const char* prefix) const
{
    const std::string pattern = std::string(prefix ? prefix : "") + "*";
    for (auto it = mHistory.rbegin(); it != mHistory.rend(); ++it)
    {
        if (Zo::TextUtil::WildcardMatch(it->c_str(), pattern.c_str(), false))
            return it->c_str();
    }
    return nullptr;
}

void CheatManager::PrintHistory(int32_t count)
{
    if (count < 0)
        count = 0;
    // Limits the count to what exists: with 12 lines stored and 5 asked for, i runs from 7 to 11,
    // oldest first.
    const size_t n = std::min(mHistory.size(), size_t(count));
    for (size_t i = mHistory.size() - n; i < mHistory.size(); ++i)
    {
        Print(mHistory[i].c_str());
        Print("\n");
    }
}

bool CheatManager::IsCheat(const char* name) const
{
    return name && mCheatNames.count(name) != 0;
}
