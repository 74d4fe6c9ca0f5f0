/*
 * Registers the class factories of the standard controls, with their drawables, layouts,
 * navigators and effects, in one pass over the installed class registry. The calls run in a fixed
 * order that ControlClassesTest checks name by name, so a new class needs its place in both lists.
 * Each step reports success on its own, and the results are gathered into one flag without
 * stopping the pass. The general drawables are the one conditional step, as RegisterCoreClasses
 * may have registered them already.
 */
#include "ui/controls/text/ControlClasses.h"

#include "ui/controls/button/ButtonDrawables.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/combobox/ComboBoxDrawable.h"
#include "ui/controls/combobox/WinComboBox.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/console/ConsoleWindow.h"
#include "ui/controls/dialog/DialogDrawable.h"
#include "ui/controls/dialog/FrameDrawable.h"
#include "ui/controls/dialog/WinDialog.h"
#include "ui/controls/dialog/WinMessageBox.h"
#include "ui/controls/framework/CascadeEffect.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/ImageCursorProvider.h"
#include "ui/controls/framework/Layouts.h"
#include "ui/controls/framework/Navigators.h"
#include "ui/controls/framework/TransformEffects.h"
#include "ui/controls/grid/WinGrid.h"
#include "ui/controls/scrollbar/WinScrollbar.h"
#include "ui/controls/slider/SliderDrawable.h"
#include "ui/controls/slider/WinSlider.h"
#include "ui/controls/spinner/SpinnerDrawable.h"
#include "ui/controls/spinner/WinSpinner.h"
#include "ui/controls/text/WinText.h"
#include "ui/controls/textedit/WinTextEdit.h"
#include "ui/controls/tree/TreeExpanderDrawable.h"
#include "ui/controls/tree/TreeNode.h"
#include "ui/controls/tree/WinTreeView.h"
#include "ui/controls/watch/WatchGraph.h"
#include "ui/controls/watch/WatchWindow.h"

namespace Zo::AxlWin {

bool RegisterControlClasses()
{
    // With no registry installed the function leaves before the first registration, so nothing has
    // been tried when this false is returned.
    ClassFactoryRegistry* registry = GetClassFactoryRegistry();
    if (!registry)
        return false;
    // The general drawables also come with the core classes; they are registered here, at
    // their place, only when those have not brought them.
    auto drawables = [registry] {
        // The image drawable's id stands for the whole group: when a factory is found for it,
        // RegisterDrawableClasses is skipped and the step counts as a success.
        return registry->FindFactoryById(kCID_ImageDrawable) || RegisterDrawableClasses();
    };
    bool ok = RegisterFadeEffect();
    // The call stands to the left of && so that it runs even after an earlier failure. With ok
    // first, one failure would skip every later registration. If this one fails, ok stays false to
    // the end, yet the buttons, the grid and the rest still get their turn.
    ok = RegisterWinText() && ok;
    ok = RegisterInflateEffect() && ok;
    ok = RegisterWinButton() && ok;
    ok = RegisterButtonDrawableStandard() && ok;
    ok = RegisterButtonDrawableRadio() && ok;
    ok = drawables() && ok;
    ok = RegisterWinTextEdit() && ok;
    ok = RegisterWinGrid() && ok;
    ok = RegisterConsoleWindow() && ok;
    ok = RegisterRotateEffect() && ok;
    ok = RegisterSimpleLayout() && ok;
    ok = RegisterProportionalLayout() && ok;
    ok = RegisterWinScrollbar() && ok;
    ok = RegisterScrollbarDrawable() && ok;
    ok = RegisterExplicitNavigator() && ok;
    ok = RegisterRelativeNavigator() && ok;
    ok = RegisterPerspectiveEffect() && ok;
    ok = RegisterCascadeEffect() && ok;
    ok = RegisterModulateEffect() && ok;
    ok = RegisterGlideEffect() && ok;
    ok = RegisterFrameDrawable() && ok;
    ok = RegisterWinComboBox() && ok;
    ok = RegisterComboBoxDrawable() && ok;
    ok = RegisterWinDialog() && ok;
    ok = RegisterDialogDrawable() && ok;
    ok = RegisterWinSpinner() && ok;
    ok = RegisterSpinnerDrawable() && ok;
    ok = RegisterWinSlider() && ok;
    ok = RegisterSliderDrawable() && ok;
    ok = RegisterWinTreeView() && ok;
    ok = RegisterTreeNode() && ok;
    ok = RegisterTreeExpanderDrawable() && ok;
    ok = RegisterWatchGraph() && ok;
    ok = RegisterWatchWindow() && ok;
    ok = RegisterWinMessageBox() && ok;
    ok = RegisterImageCursorProvider() && ok;
    // A false here does not undo the steps that succeeded, so the registry may be partly filled.
    return ok;
}

} // namespace Zo::AxlWin
