#pragma once
// What the property manager needs of the developer console, when there is one: the stream its
// script output goes to, and the property console commands ("prop" and "listProps"), which
// the console side creates for the manager and registers with its cheat manager. The App
// start-up hands the manager its hook (cPropertyManager::SetConsoleHook) once the console
// exists; without one the manager writes its script output to the trace.

namespace Zo::IO {
class IStream;
}
class cPropertyManager;

class IPropertyConsoleHook
{
public:
    // The console's output stream (borrowed), or null.
    virtual Zo::IO::IStream* GetConsoleOutput() = 0;
    // Creates the property console commands for the manager (again, replacing earlier ones)
    // and registers them with the console.
    virtual void RegisterPropertyCommands(cPropertyManager* manager) = 0;
    // Removes "listProps" and "prop" from the console.
    virtual void RemovePropertyCommands() = 0;

protected:
    ~IPropertyConsoleHook() = default;
};
