#pragma once
// The editor host as the App drives it: made by the factory the program installs, created
// right after, initialised once the main window and the content-sharing client exist, updated
// every tick after the UI root, and at exit prepared, shut down before the other frame objects
// and released. Each step answers false on a failure.

#include <cstdint>

class IEditorHost
{
public:
    virtual bool Create() = 0;
    virtual bool Initialize() = 0;
    virtual void Update(uint32_t elapsedMs) = 0;
    virtual bool PreShutdown() = 0;
    virtual bool Shutdown() = 0;
    virtual int32_t Release() = 0;

protected:
    ~IEditorHost() = default;
};
