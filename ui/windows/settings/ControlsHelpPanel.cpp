/*
 * Shows one help page for a context and lets the pointer explore it. SetupForContext must come
 * first: it picks the page and its option, remembers the option's value for Revert and binds the
 * diagram areas to the owner, which is how their messages get to HandleUIMessage. Entering a
 * window leads to ShowArea, which asks ViewForArea what to light up and applies it. The check box
 * writes its option at once, so cancelling relies on Revert.
 */
#include "ui/windows/settings/ControlsHelpPanel.h"

#include "app/kernel/LocalizedAssetString.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/Window.h"

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

struct ContextPage
{
    uint32_t mContext;
    uint32_t mOption;
    uint32_t mPage;
};

// One row for each context with a page: the context, the config option behind the page's check
// box, and the page's window. A context not listed makes SetupForContext return false.
constexpr ContextPage kPages[] = {
    {0x01654C00, 0x0679B833, 0x0679BEBD}, {0x01654C01, 0x0679B85E, 0x0679BED6}, {0x01654C02, 0x0679B868, 0x0679BEE7},
    {0x01654C04, 0x0679B873, 0x0679BEF7}, {0x01654C05, 0x0679B880, 0x0679BF0B},
};

// A list must hold at most four ids, the size of mOverlays; nothing here checks it, and the
// longest lists below use all four.
cControlsHelpPanel::AreaView View(std::initializer_list<uint32_t> overlays, uint32_t string)
{
    cControlsHelpPanel::AreaView view;
    for (uint32_t id : overlays)
        view.mOverlays[view.mCount++] = id;
    view.mString = string;
    return view;
}

} // namespace

bool cControlsHelpPanel::SetupForContext(uint32_t context)
{
    for (const ContextPage& page : kPages) {
        if (page.mContext != context)
            continue;
        mOption = page.mOption;
        mPage = page.mPage;
        // Kept as a bool, so any nonzero option value is restored as 1.
        mCaptured = GetConfigOption(mOption) != 0;
        if (IWindow* window = Find(mPage)) {
            window->SetFlags(kWinVisible | kWinEnabled, true);
            window->SetFlags(kWinIgnoresMouse, false);
        }
        // The area ids are consecutive, so the loop covers the whole range; ids without a window
        // are passed over.
        if (mpOwner)
            for (uint32_t area = kFirstArea; area <= kLastArea; ++area)
                if (IWindow* window = Find(area))
                    mpOwner->BindWindow(window);
        SetChecked(Find(kPageBox), mCaptured);
        return true;
    }
    return false;
}

// A pure lookup from area and state to view. The alternate flag matters for one area only, and
// only while c is false: 0x067A0A74 then lights three overlays with string 0x090A50AB instead of
// 0x090A50A7. Unknown areas get the overlay 0x067A0AB3 and no string.
cControlsHelpPanel::AreaView cControlsHelpPanel::ViewForArea(uint32_t area, bool c, bool alternate)
{
    switch (area) {
    case 0x067A0A6D: return View({0x067A0AB4, 0x067A0ABE, 0x067A0AB6, 0x067A0ABB}, 0x090A50AA);
    case 0x067A0A6E: return View({0x067A0AB3, 0x067A0AB9}, 0x090A50A6);
    case 0x067A0A6F: return View({0x067A0AB3, 0x067A0AB8}, 0x090A50A5);
    case 0x067A0A70: return View({0x067A0AB3, 0x067A0AB7}, 0x090A50A2);
    case 0x067A0A71: return View({0x067A0AB3, 0x067A0AB7}, 0x090A50A3);
    case 0x067A0A72: return View({0x067A0AB3, 0x067A0AB8}, 0x090A50A4);
    case 0x067A0A73:
    case 0x067A0A76:
        return c ? View({0x067A0AB5, 0x067A0ABA}, 0x090A50A1)
                 : View({0x067A0AB4, 0x067A0ABC, 0x067A0AB6, 0x067A0ABB}, 0x090A50A8);
    case 0x067A0A74:
        return c ? View({0x067A0AB3, 0x067A0AB8}, 0x090A50A5)
                 : View({0x067A0AB3, 0x067A0AB7, 0x067A0AB8}, alternate ? 0x090A50AB : 0x090A50A7);
    case 0x067A0A75: return View({0x067A0AB3, 0x067A0AB7}, 0x090A50A3);
    case 0x067A0A77:
        return c ? View({0x067A0AB3, 0x067A0AB8}, 0x090A50A5) : View({0x067A0AB3, 0x067A0AB9}, 0x090A50AC);
    default: return View({0x067A0AB3}, 0);
    }
}

void cControlsHelpPanel::ShowArea(uint32_t area)
{
    // kDescription (0x067A0ABD) lies inside this id range, so the loop hides the description too.
    // That is why it is shown again below, and why a view without a string can simply return.
    for (uint32_t id = kFirstOverlay; id <= kLastOverlay; ++id)
        SetWindowFlags(Find(id), kWinVisible, false);
    const AreaView view = ViewForArea(area, GetConfigOption(mOption) != 0, GetAppBool(0x061B67B6));
    for (uint32_t i = 0; i < view.mCount; ++i)
        SetWindowFlags(Find(view.mOverlays[i]), kWinVisible, true);
    if (view.mString == 0)
        return;
    if (IWindow* description = Find(kDescription)) {
        cLocalizedAssetString text(kStringTable, view.mString);
        if (const char16_t* shown = text.GetText())
            description->SetCaption(shown);
        description->SetFlags(kWinVisible, true);
    }
}

bool cControlsHelpPanel::HandleUIMessage(IWindow*, WinMessage& message)
{
    if (message.mType == kMsgButtonClick && message.mpSource && message.mpSource->GetControlID() == kPageBox) {
        SetConfigOption(mOption, IsChecked(message.mpSource) ? 1 : 0);
        SendSettingsMessage(kMsgPageOptionChanged);
        return true;
    }
    // The framework's pointer-enter: the focus index 1 message naming the entered window.
    if (message.mType == kMsgFocusChanged && message.GetUInt(0) == 1) {
        // Any entered window is passed on, not just areas; one that is no area falls to the
        // default view and so clears the previous overlays and description.
        if (IWindow* entered = WindowParam(message, 3))
            ShowArea(entered->GetControlID());
        return false;
    }
    return false;
}

void cControlsHelpPanel::Revert()
{
    // No page was set up for the context, so there is no option to restore.
    if (mOption == 0)
        return;
    SetConfigOption(mOption, mCaptured ? 1 : 0);
    SendSettingsMessage(kMsgPageOptionChanged);
}

} // namespace OV::UI
