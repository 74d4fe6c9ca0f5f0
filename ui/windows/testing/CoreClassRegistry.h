#pragma once
// One process-wide class registry holding the framework's classes, installed on first use, for
// the fuzz targets and benchmarks that read layouts.

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/WindowManager.h"

namespace UIWindowsTesting {

inline void InstallCoreClassRegistry()
{
    static Zo::ClassFactoryRegistry registry;
    static const bool registered = [] {
        Zo::SetClassFactoryRegistry(&registry);
        return Zo::AxlWin::RegisterCoreClasses();
    }();
    (void)registered;
}

} // namespace UIWindowsTesting
