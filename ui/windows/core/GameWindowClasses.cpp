/*
 * Registers a table of class factories once, skipping null entries.
 */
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
    // Set only after the registry was found, so a call made too early can be repeated later.
    done = true;
    uint32_t registered = 0;
    for (size_t i = 0; i < count; ++i)
        if (factories[i] && registry->RegisterFactory(factories[i], 0))
            ++registered;
    return registered;
}

} // namespace Zo::AxlWin
