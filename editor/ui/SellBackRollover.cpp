/*
 * Fills a small pop-up layout with a caption and a price and sizes its frames around them. Load
 * creates the layout object once and looks up its windows, Unload drops the windows, and the
 * object itself stays until the destructor. SetPrice loads on demand, so it can be the first call
 * after SetLayouts. Hide only clears the root's visible flag and keeps the windows for the next
 * SetPrice.
 */
#include "editor/ui/SellBackRollover.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/NumberFormat.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"

#include <algorithm>

cSellBackRolloverBase::~cSellBackRolloverBase()
{
    if (mpLayout)
    {
        mpLayout->Unload();
        mpLayout->Release();
    }
}

bool cSellBackRolloverBase::Load(char16_t currencyChar)
{
    if (!mpLayout && mpLayouts)
        mpLayout = mpLayouts->CreateLayout("OV_UI/Rollover");
    if (!mpLayout ||
        !mpLayout->Load(Zo::StdC::FNV1HashString8NoCase(kLayoutName), kLayoutType, kLayoutGroup, false, 0))
        return false;
    mpRoot = mpLayout->FindWindowByID(kRoot, true);
    mpFrame = mpLayout->FindWindowByID(kFrame, true);
    mpAltFrame = mpLayout->FindWindowByID(kAltFrame, true);
    mpPrice = mpLayout->FindWindowByID(kPrice, true);
    mpPrice2 = mpLayout->FindWindowByID(kPrice2, true);
    mpCaption = mpLayout->FindWindowByID(kCaption, true);
    mpCaption2 = mpLayout->FindWindowByID(kCaption2, true);
    if (mpRoot)
        mpRoot->SetShadeColor(0x00FFFFFF);
    mCurrencyChar = currencyChar;
    if (mbAttachToLayer && mpRoot && !mpRoot->GetParent())
        mpLayout->AttachToParent(nullptr, true, kLayerWindow);
    mHidden = false;
    return true;
}

void cSellBackRolloverBase::Unload()
{
    mHidden = true;
    if (mpLayout)
        mpLayout->Unload();
    // These windows come from the layout just unloaded, and the null checks in the other methods
    // rely on the pointers being cleared.
    mpRoot = mpFrame = mpAltFrame = mpPrice = mpPrice2 = mpCaption = mpCaption2 = nullptr;
}

void cSellBackRolloverBase::Hide()
{
    if (!mHidden && mpRoot)
        mpRoot->SetFlag(kWindowFlagVisible, false);
}

bool cSellBackRolloverBase::IsShown()
{
    return !mHidden && mpRoot && (mpRoot->GetWindowFlags() & kWindowFlagVisible) != 0;
}

void cSellBackRolloverBase::SetPrice(const std::u16string& caption, int32_t price, bool affordable)
{
    // Stored before the early return below, so GetValue reports the price even when the layout
    // fails to load.
    mValue = price;
    if (mHidden)
        Load(mCurrencyChar);
    if (!mpRoot || !mpFrame || !mpAltFrame || !mpPrice || !mpPrice2 || !mpCaption || !mpCaption2)
        return;
    for (IUIWindow* window : {mpCaption, mpCaption2})
    {
        window->SetCaption(caption);
        for (int32_t pass = 0; pass < mFitPasses; ++pass)
            window->FitToText(0);
    }
    // The price as the number template gives it, the currency sign after it.
    char16_t text[40];
    // A failed format leaves an empty number, and only the currency sign, if there is one, is
    // shown.
    if (Zo::StdC::FormatNumber16(double(price), text, 40, nullptr) < 0)
        text[0] = 0;
    std::u16string priceText = text;
    if (mCurrencyChar != 0)
        priceText.push_back(mCurrencyChar);
    for (IUIWindow* window : {mpPrice, mpPrice2})
    {
        window->SetCaption(priceText);
        window->FitToText(0);
    }
    float area[4];
    mpCaption->GetArea(area);
    const float captionRight = area[2];
    const float captionBottom = area[3];
    mpPrice->SetPositionInParent(captionRight + mPriceOffset, 5.0f);
    mpPrice2->SetPositionInParent(captionRight + mPrice2Offset, 7.0f);
    // Read after the move, so area[2] includes the new position. With a caption ending at 80, an
    // offset of 5 and a price 30 wide, the price ends at 115 and the frames become 120 wide.
    mpPrice->GetArea(area);
    const float width = std::max(captionRight, area[2]) + mPriceOffset;
    const float height = std::max(captionBottom, area[3]) + mPriceOffset;
    for (IUIWindow* window : {mpFrame, mpAltFrame, mpRoot})
        window->SetSize(width, height);

    mpPrice->SetTextColor(affordable ? 0xFFFFFFFF : 0xFFFF0000);
    mpFrame->SetFlag(kWindowFlagVisible, affordable);
    mpAltFrame->SetFlag(kWindowFlagVisible, !affordable);
    for (IUIWindow* window : {mpCaption, mpCaption2, mpPrice, mpPrice2, mpRoot})
        window->SetFlag(kWindowFlagVisible, true);
}
