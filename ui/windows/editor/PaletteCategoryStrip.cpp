/*
 * Builds a column of radio buttons in a host window, one per category, with a content area below
 * each that opens for the selected one. Init creates the windows and pages, and a click only
 * changes the selection and the target alphas. Update then moves buttons, content and pages
 * towards that state step by step. The per-category lists share one index, which is also the
 * button's control ID, so they must grow and be cleared together.
 */
#include "ui/windows/editor/PaletteCategoryStrip.h"

#include "editor/model/placement/PartEvents.h"
#include "editor/tools/EditorSounds.h"
#include "editor/ui/IPaletteView.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/core/WindowTransform.h"
#include "ui/windows/render/UIImageHandler.h"
#include "ui/windows/render/UIWindowImages.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/IWindow.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/Window.h"

#include <algorithm>

namespace OV::Editor {

using namespace Zo::AxlWin;

namespace {

// The caller gets a reference and must release it; null means the image could not be loaded.
Image* LoadImage(uint32_t instance, uint32_t group)
{
    Image* image = nullptr;
    return OV::UI::LoadUIImage({instance, cPaletteCategoryStrip::kImageType, group}, image) ? image : nullptr;
}

// Shows the image in every state; the window takes the image's size when asked. Returns the
// image's size (0, 0 without an image).
void ShowImage(IWindow* window, Image* image, bool takeSize, float size[2])
{
    // Zeroed before the null check, because Init calculates positions and sizes from these values
    // even when no image was loaded.
    size[0] = size[1] = 0.0f;
    if (!image)
        return;
    int32_t width = 0, height = 0;
    image->GetPixelSize(width, height);
    size[0] = float(width);
    size[1] = float(height);
    OV::UI::SetWindowImage(window, image, 0);
    if (takeSize)
        window->SetSize(size[0], size[1]);
    image->Release();
}

// A child that draws but takes no input.
void MakeDecoration(IWindow* window)
{
    // Captions, indicators and icons lie over a button, so they must leave the mouse to it.
    window->SetFlags(kWinEnabled, false);
    window->SetFlags(kWinIgnoresMouse, true);
}

} // namespace

cPaletteCategoryStrip::~cPaletteCategoryStrip()
{
    Detach();
}

void* cPaletteCategoryStrip::AsInterface(uint32_t id)
{
    // The void pointer holds the IWinProc address and must be read back as that type. No reference
    // is added here.
    if (id == kIID_RefCounted || id == kIID_IWinProc || id == kCast)
        return static_cast<IWinProc*>(this);
    return nullptr;
}

float cPaletteCategoryStrip::TargetY(int32_t index) const
{
    const int32_t n = mCount;
    const float height = mHostArea[3] - mHostArea[1];
    // Buttons up to the selected one stack from the top, the others from the bottom. With height
    // 500, four buttons of 40 and index 1 selected, the tops are 0, 40, 420 and 460, which leaves
    // 340 open below button 1.
    return index <= mSelected ? float(index) * mButtonHeight : height - float(n - index) * mButtonHeight;
}

// Does nothing without a host or palette. A repeated call first lets go of the previous host,
// pages and palette.
void cPaletteCategoryStrip::Init(IWindow* host, IPaletteView* palette, uint32_t option)
{
    if (!host || !palette)
        return;
    Detach();
    mpHost = host;
    mpHost->AddRef();
    mpHost->AddWinProc(this);
    mpPalette = palette;
    mpPalette->AddRef();
    // TargetY and Update work from this copy, not from the host's current area.
    const WinRect area = host->GetArea();
    mHostArea[0] = area.mLeft, mHostArea[1] = area.mTop, mHostArea[2] = area.mRight, mHostArea[3] = area.mBottom;
    const float width = area.mRight - area.mLeft;
    const float height = area.mBottom - area.mTop;
    const int32_t n = palette->GetCategoryCount();
    // Must be set before the loop, because TargetY counts the lower buttons from it.
    mCount = n;

    for (int32_t i = 0; i < n; ++i) {
        const sPaletteCategoryView category = palette->GetCategory(i);
        WinButton* button = WinButton::CreateButton(kButtonRadio, 0, 0);
        button->SetControlID(uint32_t(i));
        host->AddChild(button);
        float size[2];
        for (uint32_t state = 0; state < 8; ++state)
            if (Image* image = LoadImage(kButtonImages[state], kButtonImageGroup)) {
                int32_t w = 0, h = 0;
                image->GetPixelSize(w, h);
                OV::UI::SetWindowImage(button, image, state);
                // The image of state 0 sets the button's size, and the first button's height is
                // then used for all of them.
                if (state == 0)
                    button->SetSize(float(w), float(h));
                image->Release();
            }
        if (i == 0) {
            const WinRect first = button->GetArea();
            mButtonHeight = first.mBottom - first.mTop;
            // The height left for the open content: 500 with four buttons of 40 leaves 340.
            mFreeHeight = height - float(n) * mButtonHeight;
            button->SetButtonStateFlag(kButtonChecked, true);
        }
        // Kept without an extra reference, unlike the content areas and indicators, so Detach only
        // clears this list.
        mButtons.push_back(button);
        mCategoryIds.push_back(category.mId);
        button->SetArea({0, 0, width, mButtonHeight});
        button->SetPosition(0, TargetY(i));

        IWindow* content = CreateUIWindow(host);
        MakeDecoration(content);
        content->SetSize(width, mFreeHeight);
        content->AddRef();
        mContentAreas.push_back(content);
        mTargetAlpha.push_back(i == 0 ? 1.0f : 0.0f);

        IPaletteCategoryPage* page = palette->CreateCategoryPage();
        if (page) {
            page->Init(category, content, option);
            page->Show(true);
        }
        // A null page is stored too, so that the index still matches the button; users of the list
        // must check for null.
        mPages.push_back(page);

        IWindow* text = CreateUITextWindow(button);
        text->SetTextStyleID(kTextStyle);
        if (category.mHasName)
            text->SetCaption(category.mName);
        MakeDecoration(text);
        text->Invalidate();

        IWindow* indicator = CreateUIWindow(button);
        ShowImage(indicator, LoadImage(kIndicatorImages[0][0], kIndicatorGroup), true, size);
        MakeDecoration(indicator);
        // Right-aligned and centred in height: a 16 by 20 image in a 200 by 40 button goes to
        // (184, 10).
        indicator->SetPosition(width - size[0], (mButtonHeight - size[1]) * 0.5f);
        indicator->AddRef();
        mIndicators.push_back(indicator);

        if (category.mIcon.mInstance != 0) {
            IWindow* icon = CreateUIWindow(button);
            ShowImage(icon, LoadImage(category.mIcon.mInstance, category.mIcon.mGroup), false, size);
            // Fits the icon to the button's height and keeps its proportions: 64 by 32 becomes 80
            // by 40 for a height of 40. The check avoids dividing by zero when no image was
            // loaded.
            if (size[1] > 0.0f)
                icon->SetSize(size[0] * mButtonHeight / size[1], mButtonHeight);
            MakeDecoration(icon);
        }
    }
}

void cPaletteCategoryStrip::SetVisible(bool visible)
{
    if (mpHost)
        mpHost->SetFlags(kWinVisible, visible);
}

IPaletteCategoryPage* cPaletteCategoryStrip::GetSelectedPage() const
{
    // Null also when the palette created no page for the selected category.
    return mSelected >= 0 && mSelected < int32_t(mPages.size()) ? mPages[size_t(mSelected)] : nullptr;
}

IWindow* cPaletteCategoryStrip::GetButton(int32_t index) const
{
    return index >= 0 && index < int32_t(mButtons.size()) ? mButtons[size_t(index)] : nullptr;
}

IWindow* cPaletteCategoryStrip::GetContentArea(int32_t index) const
{
    return index >= 0 && index < int32_t(mContentAreas.size()) ? mContentAreas[size_t(index)] : nullptr;
}

IWindow* cPaletteCategoryStrip::GetIndicator(int32_t index) const
{
    return index >= 0 && index < int32_t(mIndicators.size()) ? mIndicators[size_t(index)] : nullptr;
}

void cPaletteCategoryStrip::Update(float percent)
{
    // The share of the remaining way to cover in this step. At 25, a button at 420 heading for 80
    // moves by 85 to 335, so steps shrink as it gets closer; 100 puts it on its target.
    const float t = std::clamp(percent * 0.01f, 0.0f, 1.0f);
    if (mButtons.size() != mContentAreas.size())
        return;
    const int32_t n = int32_t(mButtons.size());
    const float width = mHostArea[2] - mHostArea[0];
    const float height = mHostArea[3] - mHostArea[1];
    for (int32_t i = 0; i < n; ++i) {
        const WinRect area = mButtons[size_t(i)]->GetArea();
        const float x = area.mLeft, y = area.mTop;
        mButtons[size_t(i)]->SetPosition(x - x * t, y + t * (TargetY(i) - y));
    }
    // Needs a loop of its own: each content area reaches down to the next button, which must
    // already have moved.
    for (int32_t i = 0; i < n; ++i) {
        IWindow* content = mContentAreas[size_t(i)];
        const float below = mButtons[size_t(i)]->GetArea().mBottom;
        const float next = i + 1 < n ? mButtons[size_t(i + 1)]->GetArea().mTop : height;
        const float gap = next - below;
        CenterWindowAt(content, width * 0.5f, (below + next) * 0.5f);
        // The content keeps its full size and is squeezed into the gap: 170 of 340 gives a scale
        // of 0.5. A closed gap uses 0.001, so the scale does not become exactly 0.
        SetWindowScale(content, 1.0f, gap != 0.0f && mFreeHeight != 0.0f ? gap / mFreeHeight : 0.001f);
        const float target = mTargetAlpha[size_t(i)];
        const float alpha = GetWindowAlpha(content);
        // The selected content is opaque at once, while the others fade by half the step. Even at
        // 100 percent alpha goes 1, 0.5, 0.25 and so on, so the page is hidden on the seventh
        // update, at about 0.008.
        const float next_alpha = target != 1.0f ? (target - alpha) * t * 0.5f + alpha : 1.0f;
        SetWindowAlpha(content, next_alpha);
        if (IPaletteCategoryPage* page = mPages[size_t(i)])
            page->Show(next_alpha > 0.01f);
    }
    for (IPaletteCategoryPage* page : mPages)
        if (page)
            page->Update(percent);
    for (int32_t i = 0; i < n && i < int32_t(mIndicators.size()); ++i) {
        const uint32_t state = mButtons[size_t(i)]->GetButtonState();
        const int32_t column = (state & kButtonChecked) ? 1 : 0;
        // Bit 0x2 takes precedence over 0x8 when both are set.
        const int32_t row = (state & 0x2u) ? 1 : (state & 0x8u) ? 2 : 0;
        if (Image* image = LoadImage(kIndicatorImages[column][row], kIndicatorGroup)) {
            OV::UI::SetWindowImage(mIndicators[size_t(i)], image, 0);
            image->Release();
        }
    }
}

bool cPaletteCategoryStrip::HandleMessage(WinMessage& message)
{
    if (message.mType == kMsgWinProcAdded || message.mType == kMsgWinProcRemoved)
        return WinProcBase::HandleMessage(message);
    if (message.mType != kMsgButtonClick)
        return false;
    const uint32_t command = message.GetUInt(0);
    // The value is unsigned, so this one comparison covers every index that has no button.
    if (command >= mButtons.size())
        return false;
    const int32_t b = int32_t(command);
    // The old target is cleared before the new one is set, so a click on the selected button still
    // ends with 1.
    if (mSelected >= 0 && mSelected < int32_t(mTargetAlpha.size()))
        mTargetAlpha[size_t(mSelected)] = 0.0f;
    mSelected = b;
    mTargetAlpha[size_t(b)] = 1.0f;
    PostEditorAudioEvent(kSelectAudioEvent);
    PostSoundValue(kSelectSound, kSelectSoundParameter, float(b + 100));
    for (size_t i = 0; i < mButtons.size(); ++i)
        mButtons[i]->SetButtonStateFlag(kButtonChecked, int32_t(i) == b);
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer()) {
        // Carries the category's ID, not its index. The selection is already updated, so a
        // receiver that asks for the selected page gets the new one. The extra reference keeps the
        // message alive until Send returns.
        auto* selected = new MessageBasicRC(kMsgCategorySelected);
        selected->AddRef();
        selected->SetUInt32(0, mCategoryIds[size_t(b)]);
        server->Send(kMsgCategorySelected, selected);
        selected->Release();
    }
    return false;
}

void cPaletteCategoryStrip::Shutdown()
{
    AddRef(); // the host may hold the last reference
    Detach();
    Release();
}

void cPaletteCategoryStrip::Detach()
{
    if (mpHost) {
        IWindow* host = mpHost;
        // Cleared before the calls below, so that a nested Detach would not remove the handler a
        // second time.
        mpHost = nullptr;
        host->RemoveWinProc(this);
        host->Release();
    }
    for (IWindow* window : mIndicators)
        window->Release();
    for (IWindow* window : mContentAreas)
        window->Release();
    mButtons.clear();
    mIndicators.clear();
    mContentAreas.clear();
    mCategoryIds.clear();
    mTargetAlpha.clear();
    // The strip holds the reference from CreateCategoryPage, so each page is shut down and then
    // released here, before the palette that made it. Everything released is also cleared, which
    // lets the destructor run Detach again after Shutdown.
    for (IPaletteCategoryPage* page : mPages)
        if (page) {
            page->Shutdown();
            page->Release();
        }
    mPages.clear();
    if (mpPalette) {
        mpPalette->Release();
        mpPalette = nullptr;
    }
}

} // namespace OV::Editor
