#pragma once
// CheatManager: the back end of the developer console (App service slot 6). It owns a
// LineScript parser whose commands are the console commands, a table of the named command
// objects other subsystems register (a name may be marked as a cheat), the history of the
// lines run, and the listeners (console windows) that receive all console output. Lines run
// through ExecuteLine: "!prefix" recalls the newest history line that begins with prefix
// (case ignored); a line whose first token names a cheat sends kMsgCheatUsed once it ran.
// The built-in commands are "help", "history" and "clear". The trace output "AppConsole"
// prints to the listeners as well.
//
// Main thread only; nothing is locked. Reference counted, not atomically: created with one
// reference, the last Release deletes the manager.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class ConsoleListener;

namespace LineScript {
class Command;
class Parser;
}
namespace Zo::IO {
class IStream;
}

class CheatManager
{
public:
    static constexpr uint32_t kMsgCheatUsed = 0x04BEF1E3;
    static constexpr const char* kTraceOutputName = "AppConsole";
    static constexpr int32_t kDefaultHistoryLines = 50;

    CheatManager();
    CheatManager(const CheatManager&) = delete;
    CheatManager& operator=(const CheatManager&) = delete;

    virtual int32_t AddRef();
    virtual int32_t Release();

    // Makes the parser with the built-in LineScript vocabulary, the property functions and
    // the three console commands, and adds the "AppConsole" trace output; false when the
    // parser exists already.
    virtual bool Init();
    // Removes the trace output, shuts the parser down and releases the listeners; false
    // without a parser. Table, cheat names and history stay until the manager goes.
    virtual bool Shutdown();
    // Runs at most one queued line; a failed line prints its error. The parser's result.
    virtual bool Update(float unused, float elapsedSeconds);

    // Adds the command to the parser (when there is one) and to the table (one reference);
    // isCheat adds the name to the cheat names. A command registered while no parser exists
    // reaches the table only.
    virtual void RegisterCommand(const char* name, LineScript::Command* command, bool isCheat);
    virtual void UnregisterCommand(const char* name);
    // Runs one console line; false without a parser, for an unknown "!" prefix and for a line
    // that failed (its error is printed). Every line run is appended to the history.
    virtual bool ExecuteLine(const char* text);
    virtual const char* GetLastError();
    // The table's command of the name (case ignored), or null.
    virtual LineScript::Command* FindCommand(const char* name);
    // Appends the table names matching the wildcard pattern (case ignored), in table order;
    // returns how many were appended.
    virtual int32_t FindCommands(const char* pattern, std::vector<std::string>& names);
    virtual void AddListener(ConsoleListener* listener);
    virtual void RemoveListener(ConsoleListener* listener);
    virtual LineScript::Parser* GetParser() { return mpParser; }
    virtual void ShowConsole(int32_t channel);
    virtual void HideConsole(int32_t channel);
    virtual void ToggleConsole(int32_t channel);
    // Tells every listener the value (1: a modal window opened).
    void NotifyConsoles(int32_t value);

    // Writes the text to every listener, in order.
    void Print(const char* text);
    // The newest history line that matches prefix + "*" (case ignored), or null.
    const char* FindInHistory(const char* prefix) const;
    // The newest count lines, oldest first, each with a line feed.
    void PrintHistory(int32_t count);

    const std::vector<std::string>& GetHistory() const { return mHistory; }
    bool IsCheat(const char* name) const;
    // The stream that console commands print to (the parser's output), or null.
    Zo::IO::IStream* GetOutputStream() const { return mpOutputStream; }
    size_t GetListenerCount() const { return mListeners.size(); }

protected:
    virtual ~CheatManager();

private:
    struct NoCaseLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    int32_t mRefCount = 1;
    std::map<std::string, LineScript::Command*, NoCaseLess> mCommands;
    std::set<std::string, NoCaseLess> mCheatNames;
    LineScript::Parser* mpParser = nullptr;
    // Attached listeners in the order they came; each at most once.
    std::vector<ConsoleListener*> mListeners;
    std::vector<std::string> mHistory;
    Zo::IO::IStream* mpOutputStream = nullptr;
};
