#pragma once
// One process-wide class registry holding the framework's classes and the game's own, installed
// on first use, for the fuzz targets and benchmarks that read layouts.

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/windows/core/GameWindowClasses.h"
#include "ui/windows/root/GameWindowClassTable.h"

namespace UIWindowsTesting {

inline void InstallCoreClassRegistry()
{
    static Zo::ClassFactoryRegistry registry;
    static const bool registered = [] {
        Zo::SetClassFactoryRegistry(&registry);
        const bool core = Zo::AxlWin::RegisterCoreClasses();
        size_t count = 0;
        Zo::IClassFactory* const* table = Zo::AxlWin::GetGameWindowClassTable(count);
        bool done = false;
        Zo::AxlWin::RegisterClassTable(table, count, done);
        return core;
    }();
    (void)registered;
}

} // namespace UIWindowsTesting
