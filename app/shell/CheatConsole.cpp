/*
 * Forwards the shell's console calls to the cheat manager and wraps a plain handler function as a
 * command object the manager can run. The manager pointer is used unchecked, so it must be valid
 * for as long as the console is used.
 */
#include "app/shell/CheatConsole.h"

#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/Line.h"

#include <string>

namespace {

// A console command that hands the text of its arguments to a shell handler.
class ShellCommand final : public LineScript::Command
{
public:
    // Null would be undefined for std::string, hence the empty text. The handler is not checked
    // and must not be null.
    ShellCommand(const char* description, IShellConsole::CommandHandler handler, void* context)
        : mDescription(description ? description : ""), mHandler(handler), mContext(context)
    {
    }
    void ParseLine(LineScript::Line& line) override
    {
        std::string arguments;
        int32_t count = 0;
        const char* const* values = line.GetArgumentsRange(&count, 0, 64);
        for (int32_t i = 0; i < count; ++i) {
            // One space goes between values, so a and b arrive as "a b" whatever separated them on
            // the line.
            if (i)
                arguments += ' ';
            arguments += values[i];
        }
        mHandler(arguments.c_str(), mContext);
    }
    const char* GetDescription(int32_t mode) override
    {
        return mode == LineScript::kHelpUsageLine ? "" : mDescription.c_str();
    }

private:
    std::string mDescription;
    IShellConsole::CommandHandler mHandler;
    // Not owned; it must stay valid while the command can run.
    void* mContext;
};

} // namespace

bool cCheatConsole::ExecuteLine(const char* line)
{
    return mManager->ExecuteLine(line);
}

bool cCheatConsole::RegisterCommand(const char* name, const char* description, CommandHandler handler, void* context)
{
    // No pointer to the new command is kept here; it is left to the manager.
    mManager->RegisterCommand(name, new ShellCommand(description, handler, context), false);
    return true;
}

void cCheatConsole::UnregisterCommand(const char* name)
{
    mManager->UnregisterCommand(name);
}

void cCheatConsole::Update(float gameSeconds, float realSeconds)
{
    mManager->Update(gameSeconds, realSeconds);
}
