#pragma once
// What the libraries below the shell ask of the application framework, the object of the App
// service table's framework slot (GetAppFramework()). The shell's framework has this
// interface as its first and only base, so the slot's object is one of these.

#include "app/kernel/AppServiceTables.h"

#include <string>

class IAppFramework
{
public:
    // Queues a web address; the framework's next frame hands it to the desktop's opener,
    // which takes only http and https.
    virtual void OpenURL(const char* address) = 0;
    // The folder of the game data (empty while the folders are not set up).
    virtual const std::u16string& DataFolder() const = 0;
    // True while a busy section of the framework is open (its counter is above zero).
    virtual bool IsBusy() const = 0;
    // Asks the main window to switch between full screen and windowed mode (the request
    // Alt+Enter makes; a framework without a main window ignores it).
    virtual void RequestFullScreenToggle() {}

protected:
    ~IAppFramework() = default;
};

// The framework of the service table, or null while there is none.
inline IAppFramework* AppFrameworkInterface() { return static_cast<IAppFramework*>(GetAppFramework()); }
// The framework's busy query; false without a framework.
inline bool AppFrameworkIsBusy()
{
    const IAppFramework* framework = AppFrameworkInterface();
    return framework && framework->IsBusy();
}
