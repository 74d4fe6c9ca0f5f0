#pragma once
// What the shell needs of the developer console: run one console line (the start-up runs
// "sinclude" of "localCheats.txt" through it) and register the "quit" command. The console
// module publishes an implementation; while there is none the shell skips these steps.

class IShellConsole
{
public:
    // The command's handler: receives the text after the command name.
    using CommandHandler = bool (*)(const char* arguments, void* context);

    virtual ~IShellConsole() = default;
    virtual bool ExecuteLine(const char* line) = 0;
    virtual bool RegisterCommand(const char* name, const char* description, CommandHandler handler, void* context) = 0;
    virtual void UnregisterCommand(const char* name) = 0;
    // Runs queued console lines; once per frame.
    virtual void Update(float gameSeconds, float realSeconds) = 0;
};

// The console in force, or null.
IShellConsole* GetShellConsole();
void SetShellConsole(IShellConsole* console);
