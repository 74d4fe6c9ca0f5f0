#pragma once
// IAppMode: one application mode (loading, game, editors) as the mode manager drives it.
// Reference counted; the manager holds one reference per registered mode.

#include <cstdint>

class AppModeManager;

class IAppMode
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual bool Initialize() = 0;
    virtual bool PostInitialize(AppModeManager* manager) = 0;
    virtual bool Shutdown() = 0;
    virtual bool Enter() = 0;
    virtual void Exit() = 0;

protected:
    virtual ~IAppMode() = default;
};
