#pragma once
// cCommandManager: the App's registry of named commands. A command is a 32-bit id (also the
// id of the message that runs it), a name and a help text. Commands run from a text line
// (through the string command generator) or from code with parameter sets (through the
// current dispatcher, by default a cMessageCommandDispatcher). Listeners hear of every
// command registered or removed. A process-wide singleton that counts no references.

#include "app/kernel/ICommandListener.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class cCommandParameterSet;
class cMessageCommandDispatcher;
class cStringCommandGenerator;
class ICommandDispatcher;

// One entry of RegisterCommands / UnregisterCommands.
struct CommandEntry
{
    uint32_t mId;
    const char16_t* mName;
    const char16_t* mHelp;
};

class cCommandManager
{
public:
    static constexpr uint32_t kTypeId = 0xCB90253A;

    cCommandManager() = default;
    virtual ~cCommandManager();
    cCommandManager(const cCommandManager&) = delete;
    cCommandManager& operator=(const cCommandManager&) = delete;

    int32_t AddRef() { return 1; }
    int32_t Release() { return 1; }
    void* Cast(uint32_t typeId);

    // Makes a message dispatcher the dispatcher unless one is set, and a generator a listener.
    bool Initialize();
    // Forgets every command, the dispatcher, the generator and every listener.
    void Shutdown();

    // A new empty set with one reference.
    bool CreateParameterSet(cCommandParameterSet*& set);
    // False for id 0, a null name or an id already registered.
    bool RegisterCommand(uint32_t id, const char16_t* name, const char16_t* help);
    // Stops at the first entry with id 0 or an empty name.
    bool RegisterCommands(const CommandEntry* entries, uint32_t count);
    // An empty help text becomes "Format: <name>\nOutput: <none>" when default help is on.
    bool SetCommandHelp(uint32_t id, const char16_t* help);
    bool UnregisterCommand(uint32_t id);
    bool UnregisterCommands(const CommandEntry* entries, uint32_t count);
    bool GetCommandInfo(uint32_t id, std::u16string* name, std::u16string* help) const;
    // The first command, in id order, whose name equals name without regard to case; 0 if none.
    uint32_t FindCommandByName(const char16_t* name) const;
    // The command named by the first word of the text; 0 if none.
    uint32_t FindCommandByText(const char16_t* text, int32_t length) const;
    void GetCommandIds(std::vector<uint32_t>& ids) const;
    // Adds the listener once and tells it every registered command, in id order.
    bool AddListener(ICommandListener* listener);
    bool RemoveListener(ICommandListener* listener);
    ICommandDispatcher* GetDispatcher() const { return mDispatcher; }
    void SetDispatcher(ICommandDispatcher* dispatcher);
    void SetDefaultHelp(bool on) { mDefaultHelp = on; }

    // Result codes: 2 when the command could not be run, else the command's int32 result.
    int32_t ExecuteText(const char16_t* text, cCommandParameterSet* output);
    int32_t Dispatch(uint32_t id, cCommandParameterSet* input, cCommandParameterSet* output);
    // Formats the line (16-bit printf format) and runs it; 2 for an empty line.
    int32_t ExecuteFormatted(const char16_t* format, cCommandParameterSet* output, ...);

    bool ParseText(const char16_t* text, uint32_t& id, cCommandParameterSet*& set);
    bool BuildCommandText(uint32_t id, const cCommandParameterSet* set, std::u16string& text);
    bool BuildParametersText(const cCommandParameterSet* set, std::u16string& text);

private:
    struct Command
    {
        std::u16string mName;
        std::u16string mHelp;
    };

    std::map<uint32_t, Command> mCommands;
    ICommandDispatcher* mDispatcher = nullptr;
    cMessageCommandDispatcher* mMessageDispatcher = nullptr;
    cStringCommandGenerator* mGenerator = nullptr;
    std::set<ICommandListener*> mListeners;
    bool mDefaultHelp = false;
};

// The process-wide command manager (null when none); the setter returns the previous one.
cCommandManager* GetCommandManager();
cCommandManager* SetCommandManager(cCommandManager* manager);
