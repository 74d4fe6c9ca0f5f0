/*
 * Collects the factories of the game's own UI classes in one static array and hands them to the
 * class registry. The registration function fetches the table and its size from the getter, then
 * passes both to the shared table routine with a flag that lives as long as the program. MainWin
 * calls it during set-up after the core and control classes, and before any layout is loaded.
 */
#include "ui/windows/root/GameWindowClassTable.h"

#include "ui/windows/core/GameWindowClasses.h"
#include "ui/windows/behaviours/AnimatedIcon.h"
#include "ui/windows/behaviours/BehaviorActions.h"
#include "ui/windows/behaviours/BehaviorEvents.h"
#include "ui/windows/behaviours/BehaviorPredicates.h"
#include "ui/windows/behaviours/BehaviorTimeFunctions.h"
#include "ui/windows/behaviours/FrameSequencer.h"
#include "ui/windows/behaviours/GameWindowEffects.h"
#include "ui/windows/behaviours/GameWindowProcs.h"
#include "ui/windows/behaviours/GameWindows.h"
#include "ui/windows/render/UIMaterialWinProcs.h"
#include "ui/windows/render/UIStdDrawable.h"
#include "ui/windows/widgets/PopupMenu.h"
#include "ui/windows/widgets/Tooltips.h"

#include <iterator>

namespace Zo::AxlWin {

// The array is a function-local static, so the factory functions run at the first call and later
// calls return the same pointers. The caller must not free it.
IClassFactory* const* GetGameWindowClassTable(size_t& count)
{
    // The game's classes in registration order; each enters with the part of the UI that
    // builds it (UI rendering, widgets, behaviours).
    static IClassFactory* const kTable[] = {
        OV::UI::FrameSequencerFactory(),
        OV::UI::LaunchScreenWinProcFactory(),
        OV::UI::AnimatedIconWinFactory(),
        OV::UI::LayoutContainerWinFactory(),
        OV::UI::ProgressBarWinFactory(),
        OV::UI::VariableWidthDrawableFactory(),
        OV::UI::UIStdDrawableFactory(),
        OV::UI::UIStdDrawableImageInfoFactory(),
        OV::UI::ProgressBarGradientWinFactory(),
        OV::UI::PopupMenuItemWinFactory(),
        OV::UI::PopupMenuWinFactory(),
        OV::UI::UIRotateEffectFactory(),
        OV::UI::UITransformEffectFactory(),
        OV::UI::UIPlexaEffectFactory(),
        OV::UI::UIMaterialEffectFactory(),
        OV::UI::UISoundEffectFactory(),
        OV::UI::UIMaterialWinProcFactory(),
        OV::UI::UILayerIdWinProcFactory(),
        OV::UI::TooltipWinProcFactory(),
        OV::UI::UITextWinFactory(),
        OV::UI::LayoutZoomFactory(),
        OV::UI::BehaviorEventBaseFactory(),
        OV::UI::BehaviorWinEventBaseFactory(),
        OV::UI::BehaviorWinBoolStateEventFactory(),
        OV::UI::BehaviorPredicateWinStateFactory(),
        OV::UI::BehaviorActionWinInterpolatorFactory(),
        OV::UI::BehaviorActionWinStateFactory(),
        OV::UI::TimeFunctionRampFactory(),
        OV::UI::TimeFunctionSmoothRampFactory(),
        OV::UI::TimeFunctionDampedPeriodicFactory(),
        OV::UI::InterpolatorShadeColorFactory(),
        OV::UI::InterpolatorScaleFactory(),
    };
    // Taken from the array itself, so a factory added above is counted without another edit; the
    // present list gives 32.
    count = std::size(kTable);
    return kTable;
}

uint32_t RegisterGameWindowClasses()
{
    size_t count = 0;
    IClassFactory* const* table = GetGameWindowClassTable(count);
    // Static, so the flag keeps its value between calls and RegisterClassTable can tell a repeated
    // registration from the first.
    static bool sDone = false;
    return RegisterClassTable(table, count, sDone);
}

} // namespace Zo::AxlWin
