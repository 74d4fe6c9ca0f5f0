#pragma once
// The developer console as the shell reaches it: the cheat manager's lines and commands.

#include "app/shell/IShellConsole.h"

class CheatManager;

class cCheatConsole final : public IShellConsole
{
public:
    explicit cCheatConsole(CheatManager* manager) : mManager(manager) {}
    bool ExecuteLine(const char* line) override;
    bool RegisterCommand(const char* name, const char* description, CommandHandler handler, void* context) override;
    void UnregisterCommand(const char* name) override;
    void Update(float gameSeconds, float realSeconds) override;

private:
    CheatManager* mManager;
};
