/*
 * Shows a message by writing it into two text windows, then sizing the frame and root to the
 * larger extent of the two. The layout is loaded on the first SetText, and again on the first one
 * after Unload; Hide only makes the root invisible, so the next SetText can reuse the loaded
 * windows.
 */
#include "editor/ui/MessageRollover.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"

#include <algorithm>

cMessageRollover::~cMessageRollover()
{
    if (mpLayout)
    {
        mpLayout->Unload();
        mpLayout->Release();
    }
}

// The layout object is made once and kept through Unload, so loading again reuses it. mHidden
// turns false only after the load succeeds.
bool cMessageRollover::Load()
{
    if (!mpLayout && mpLayouts)
        mpLayout = mpLayouts->CreateLayout("OV_UI/Rollover");
    if (!mpLayout ||
        !mpLayout->Load(Zo::StdC::FNV1HashString8NoCase(kLayoutName), kLayoutType, kLayoutGroup, false, 0))
        return false;
    mpRoot = mpLayout->FindWindowByID(kRoot, true);
    mpFrame = mpLayout->FindWindowByID(kFrame, true);
    mpText = mpLayout->FindWindowByID(kText, true);
    mpText2 = mpLayout->FindWindowByID(kText2, true);
    mHidden = false;
    return true;
}

// The window pointers belong to the unloaded layout, so they are cleared here and Hide, IsShown
// and SetText find null.
void cMessageRollover::Unload()
{
    mHidden = true;
    if (mpLayout)
        mpLayout->Unload();
    mpRoot = mpFrame = mpText = mpText2 = nullptr;
}

void cMessageRollover::Hide()
{
    if (!mHidden && mpRoot)
        mpRoot->SetFlag(kWindowFlagVisible, false);
}

bool cMessageRollover::IsShown()
{
    return !mHidden && mpRoot && (mpRoot->GetWindowFlags() & kWindowFlagVisible) != 0;
}

void cMessageRollover::SetText(const std::u16string& text)
{
    if (mHidden)
        Load();
    if (!mpRoot || !mpFrame || !mpText || !mpText2)
        return;
    float right = 0.0f;
    float bottom = 0.0f;
    // Both windows get the same text, and the larger of each edge wins: areas ending at (120, 18)
    // and (116, 20) give a size of (120, 20).
    for (IUIWindow* window : {mpText, mpText2})
    {
        window->SetCaption(text);
        window->SetTextDrawableSetting(0);
        window->FitToText(0);
        float area[4];
        window->GetArea(area);
        right = std::max(right, area[2]);
        bottom = std::max(bottom, area[3]);
    }
    for (IUIWindow* window : {mpFrame, mpRoot})
    {
        window->SetSize(right, bottom);
        window->SetFlag(kWindowFlagVisible, true);
    }
    mpText->RequestRedraw();
    mpText2->RequestRedraw();
}
