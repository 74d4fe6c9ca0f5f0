#include "ui/windows/core/GameWindowClasses.h"

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"

namespace Zo::AxlWin {

uint32_t RegisterClassTable(IClassFactory* const* factories, size_t count, bool& done)
{
    if (done)
        return 0;
    ClassFactoryRegistry* registry = GetClassFactoryRegistry();
    if (!registry)
        return 0;
    done = true;
    uint32_t registered = 0;
    for (size_t i = 0; i < count; ++i)
        if (factories[i] && registry->RegisterFactory(factories[i], 0))
            ++registered;
    return registered;
}

uint32_t RegisterGameWindowClasses()
{
    // The game's classes in registration order; each enters with the part of the UI that
    // builds it (UI rendering, widgets, behaviours).
    static IClassFactory* const* const kTable = nullptr;
    static bool sDone = false;
    return RegisterClassTable(kTable, 0, sDone);
}

} // namespace Zo::AxlWin
