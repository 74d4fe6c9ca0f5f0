#include "ui/windows/core/GameWindowClasses.h"

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/windows/render/UIMaterialWinProcs.h"
#include "ui/windows/render/UIStdDrawable.h"
#include "ui/windows/widgets/PopupMenu.h"
#include "ui/windows/widgets/Tooltips.h"

#include <iterator>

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
    static IClassFactory* const kTable[] = {
        OV::UI::UIMaterialWinProcFactory(),
        OV::UI::UILayerIdWinProcFactory(),
        OV::UI::UIStdDrawableFactory(),
        OV::UI::UIStdDrawableImageInfoFactory(),
        OV::UI::TooltipWinProcFactory(),
        OV::UI::PopupMenuItemWinFactory(),
        OV::UI::PopupMenuWinFactory(),
    };
    static bool sDone = false;
    return RegisterClassTable(kTable, std::size(kTable), sDone);
}

} // namespace Zo::AxlWin
