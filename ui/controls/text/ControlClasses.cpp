#include "ui/controls/text/ControlClasses.h"

#include "ui/controls/button/ButtonDrawables.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/combobox/ComboBoxDrawable.h"
#include "ui/controls/combobox/WinComboBox.h"
#include "ui/controls/console/ConsoleWindow.h"
#include "ui/controls/framework/CascadeEffect.h"
#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/ImageCursorProvider.h"
#include "ui/controls/framework/Layouts.h"
#include "ui/controls/framework/Navigators.h"
#include "ui/controls/framework/TransformEffects.h"
#include "ui/controls/grid/WinGrid.h"
#include "ui/controls/scrollbar/WinScrollbar.h"
#include "ui/controls/text/WinText.h"
#include "ui/controls/textedit/WinTextEdit.h"

namespace Zo::AxlWin {

bool RegisterControlClasses()
{
    // The order of the full control set, skipping the classes other libraries register
    // (the general drawables come with the core classes).
    bool ok = RegisterFadeEffect();
    ok = RegisterWinText() && ok;
    ok = RegisterInflateEffect() && ok;
    ok = RegisterWinButton() && ok;
    ok = RegisterButtonDrawableStandard() && ok;
    ok = RegisterButtonDrawableRadio() && ok;
    ok = RegisterWinTextEdit() && ok;
    ok = RegisterWinGrid() && ok;
    ok = RegisterConsoleWindow() && ok;
    ok = RegisterRotateEffect() && ok;
    ok = RegisterSimpleLayout() && ok;
    ok = RegisterProportionalLayout() && ok;
    ok = RegisterWinScrollbar() && ok;
    ok = RegisterScrollbarDrawable() && ok;
    ok = RegisterWinComboBox() && ok;
    ok = RegisterComboBoxDrawable() && ok;
    ok = RegisterExplicitNavigator() && ok;
    ok = RegisterRelativeNavigator() && ok;
    ok = RegisterPerspectiveEffect() && ok;
    ok = RegisterCascadeEffect() && ok;
    ok = RegisterModulateEffect() && ok;
    ok = RegisterGlideEffect() && ok;
    ok = RegisterImageCursorProvider() && ok;
    return ok;
}

} // namespace Zo::AxlWin
