/*
 * Shows, navigates, hides and closes web windows while keeping a count of those that suppress the
 * scene. Show raises the count and hide lowers it, each only on a real change of visibility, and
 * only the steps between 0 and 1 reach the render switch. Close and the close button both go
 * through the same hide, which keeps the count balanced.
 */
#include "ui/flash/screens/WebWindowScreens.h"

#include "app/kernel/AppServiceTables.h"
#include "graphics/core/materials/MaterialManager.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/manager/UITimeTelemetry.h"
#include "ui/windows/IUILayouts.h"
#include "web/api/WebApiMessages.h"
#include "web/ui/UIWebWindow.h"
#include "web/ui/WebBrowserUI.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"

namespace {

uint16_t sRenderUIOnlyCount = 0;

uint32_t NameHash(const char* name)
{
    return Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

void SetRenderSwitch(bool on)
{
    auto* materials = static_cast<Materials::cMaterialManager*>(GetMaterialManager());
    if (Materials::cParameterSet* set = materials ? materials->FindParameterSet(NameHash("Tarn")) : nullptr)
        set->SetBool(NameHash("RenderUIOnly"), on);
}

} // namespace

void SetRenderUIOnly(bool on)
{
    if (on)
    {
        // One more raise at 65535 would wrap the count to 0 while windows are still shown.
        if (sRenderUIOnlyCount == UINT16_MAX)
            return;
        if (sRenderUIOnlyCount++ == 0)
            SetRenderSwitch(true);
        return;
    }
    if (sRenderUIOnlyCount == 0)
        return;
    // With two windows the count goes 2, 1, 0, and only the second hide clears the switch.
    if (sRenderUIOnlyCount-- == 1)
        SetRenderSwitch(false);
}

uint16_t GetRenderUIOnlyCount() { return sRenderUIOnlyCount; }

void cWebWindowScreens::ShowAndNavigate(cWebBrowserUI& panel, const char* url, const char16_t* caption)
{
    if (!panel.GetLayout())
        return;
    if (caption && panel.GetCaption())
        panel.GetCaption()->SetCaption(caption);
    if (!panel.IsShown())
    {
        // Counted only when going from hidden to shown, so navigating an already shown window does
        // not need a second hide.
        if (!panel.GetKeepScene())
            SetRenderUIOnly(true);
        panel.SetShown(true);
    }
    if (url && panel.GetWebWindow())
        panel.GetWebWindow()->LoadPage(url);
}

void cWebWindowScreens::Hide(cWebBrowserUI& panel)
{
    if (!panel.GetLayout() || !panel.IsShown())
        return;
    // The panel must give the same answer here as when it was shown, or the count no longer
    // matches the windows.
    if (!panel.GetKeepScene())
        SetRenderUIOnly(false);
    panel.SetShown(false);
}

void cWebWindowScreens::Close(cWebBrowserUI& panel)
{
    // A shown window would leave the count raised, and the scene undrawn, for good.
    Hide(panel);
    panel.ReleaseWindows();
}

bool cWebWindowScreens::HandleEvent(cWebBrowserUI& panel, uint32_t messageClass, uint32_t control)
{
    if (messageClass != kWindowMessageCommand || control != kWebWindowCloseButton)
        return false;
    if (panel.IsShown())
    {
        Hide(panel);
        LogScreenTelemetry(kUITimeStopEvent, nullptr);
    }
    // This does not depend on the window still being shown: the survey's close button sends the
    // message even when there was nothing to hide.
    if (panel.GetLayoutInstance() == NameHash("Survey"))
    {
        auto* message = new OV::MessageBasicRC(kMsgSurveyPageClosed, 2);
        message->SetUInt32(0, kWebWindowLayoutType);
        message->SetUInt32(1, kWebWindowLayoutGroup);
        SendWebApiMessage(message);
    }
    return false;
}
