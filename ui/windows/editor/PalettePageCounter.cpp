/*
 * Shows a palette's page position as text and turns its pages on arrow clicks. Init looks up the
 * child windows, takes references on them and on the palette, and registers this object as window
 * procedure, through which HandleMessage receives the clicks. UpdateText polls the palette for its
 * page. Detach undoes Init and serves re-initialisation, Shutdown and the destructor alike.
 */
#include "ui/windows/editor/PalettePageCounter.h"

#include "editor/ui/IPaletteView.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/IWindow.h"

#include <cstdio>

namespace OV::Editor {

using namespace Zo::AxlWin;

cPalettePageCounter::~cPalettePageCounter()
{
    Detach();
}

void* cPalettePageCounter::AsInterface(uint32_t id)
{
    if (id == kIID_RefCounted || id == kIID_IWinProc || id == kCast)
        return static_cast<IWinProc*>(this);
    return nullptr;
}

void cPalettePageCounter::Init(IWindow* counter, IPaletteView* palette)
{
    if (!counter || !palette)
        return;
    // Drops what an earlier Init took, so a second call neither leaks references nor leaves the
    // procedure on the old window.
    Detach();
    mpCounter = counter->FindChildByControlID(kCounterChild, true);
    if (mpCounter) {
        mpCounter->AddRef();
        mpCounter->AddWinProc(this);
    }
    mpPalette = palette;
    mpPalette->AddRef();
    mpText = counter->FindChildByControlID(kTextWindow, true);
    if (mpText)
        mpText->AddRef();
    // No page has index -1, so the next UpdateText writes the caption even for page 0.
    mShownPage = -1;
}

void cPalettePageCounter::SetVisible(bool visible)
{
    if (mpCounter)
        mpCounter->SetFlags(kWinVisible, visible);
}

void cPalettePageCounter::UpdateText()
{
    if (!mpPalette || !mpText)
        return;
    const int32_t page = mpPalette->GetCurrentPage();
    if (page == mShownPage)
        return;
    char text[32];
    // Pages count from 0 but read from 1: page 0 of 3 shows "1/3".
    std::snprintf(text, sizeof text, "%i/%i", page + 1, mpPalette->GetPageCount());
    mpText->SetCaption(ConvertToString16(text));
    mShownPage = page;
}

void cPalettePageCounter::Shutdown()
{
    AddRef(); // the counter window may hold the last reference
    Detach();
    Release();
}

void cPalettePageCounter::Detach()
{
    // The member is cleared before the calls, so a nested Detach cannot remove and release the
    // window twice.
    if (mpCounter) {
        IWindow* counter = mpCounter;
        mpCounter = nullptr;
        counter->RemoveWinProc(this);
        counter->Release();
    }
    if (mpPalette) {
        mpPalette->Release();
        mpPalette = nullptr;
    }
    if (mpText) {
        mpText->Release();
        mpText = nullptr;
    }
}

bool cPalettePageCounter::HandleMessage(WinMessage& message)
{
    if (message.mType == kMsgWinProcAdded || message.mType == kMsgWinProcRemoved)
        return WinProcBase::HandleMessage(message);
    if (message.mType == kMsgButtonClick && mpPalette) {
        const uint32_t command = message.GetUInt(0);
        if (command == kNextPage)
            mpPalette->TurnPage(1);
        else if (command == kPreviousPage)
            mpPalette->TurnPage(-1);
    }
    return false;
}

} // namespace OV::Editor
