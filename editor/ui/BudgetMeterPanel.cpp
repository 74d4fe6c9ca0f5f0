/*
 * Shows budget use as a bar width and an icon value, and fades the icon in and out while a hovered
 * item is over a limit. Init references the budget and the windows and registers the panel with
 * the message server and the icon; Shutdown undoes this and is also run by the destructor.
 * HandleMessage only sets mPulseWanted; the pulse itself advances in Update, which also passes the
 * fraction stored by SetProgress to the icon.
 */
#include "editor/ui/BudgetMeterPanel.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/LocalizedAssetString.h"
#include "editor/ui/EditorBudget.h"
#include "editor/ui/PaletteItemHoverMessage.h"
#include "ui/windows/IUILayouts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr uint32_t kMessages[] = {kMsgPaletteItemEntered, kMsgPaletteItemLeft};
constexpr uint32_t kTitleField = 0x0331CC0Eu;
constexpr uint32_t kEmptyField = 0x04D97708u;
constexpr uint32_t kBodyField = 0x0331CC0Fu;
constexpr uint32_t kRolloverMode = 0x04D97710u;
constexpr uint32_t kTitleText = 0x05F110B3u;
constexpr uint32_t kBodyText = 0x05F110B4u;

// Puts the alpha in the top byte over white: 0.5 gives 127.5, which rounds to 128, so the result
// is 0x80FFFFFF.
uint32_t WhiteWithAlpha(float alpha)
{
    return uint32_t(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f)) << 24 | 0x00FFFFFFu;
}

template <class T>
void Drop(T*& pointer)
{
    if (pointer)
        pointer->Release();
    pointer = nullptr;
}

} // namespace

cBudgetMeterPanel::~cBudgetMeterPanel()
{
    Shutdown();
}

int32_t cBudgetMeterPanel::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

bool cBudgetMeterPanel::Init(IUILayouts* layouts, IUIWindow* parent, cBudgetCounters* budget)
{
    // The new budget is referenced before the old one is dropped, so passing the budget already
    // held cannot delete it in between.
    if (budget)
        budget->AddRef();
    Drop(mpBudget);
    mpBudget = budget;
    mpLayouts = layouts;
    mpLayout = layouts ? layouts->CreateLayout("OV_Editor") : nullptr;
    if (mpLayout && mpLayout->Load(kLayoutInstance, kLayoutType, kLayoutGroup, true, kLayerWindow))
    {
        mpLayout->AttachToParent(parent, false, kLayerWindow);
        auto find = [this](uint32_t id) {
            IUIWindow* window = mpLayout->FindWindowByID(id, true);
            if (window)
                window->AddRef();
            return window;
        };
        mpBar = find(kBarWindow);
        mpIcon = find(kIconWindow);
        mpFrame = find(kFrameWindow);
        if (mpFrame)
            mpFrame->SetFlag(1, true);
        if (mpBar)
            mpBar->GetArea(mBarArea);
    }
    mpRollover = layouts ? layouts->CreateVerbIconRollover("OV_Editor") : nullptr;
    if (mpRollover)
        mpRollover->LoadAndLayout();
    if (mpIcon)
        mpIcon->AddWindowProcedure(this);
    mpServer = GetMessageManager();
    if (mpServer)
        for (uint32_t id : kMessages)
            mpServer->AddHandler(this, id);
    // Only the layout and the bar are required; the icon, frame and rollover are tested for null
    // where they are used. After a false result the registrations above are still in place until
    // Shutdown.
    return mpLayout != nullptr && mpBar != nullptr;
}

void cBudgetMeterPanel::SetProgress(float fraction)
{
    // NaN is tested first because std::clamp would pass it through.
    mProgress = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    if (mpBar)
    {
        // Scales the width measured in Init, not the present one, so repeated calls do not
        // compound. With the left edge at 10 and the right at 210, a fraction of 0.25 puts the
        // right edge at 60.
        const float area[4] = {mBarArea[0], mBarArea[1], mBarArea[0] + (mBarArea[2] - mBarArea[0]) * mProgress,
                               mBarArea[3]};
        mpBar->SetArea(area);
    }
}

void cBudgetMeterPanel::Update(int32_t ms)
{
    if (mpBar && mpIcon)
        if (auto* display = static_cast<IUIValueDisplay*>(mpIcon->CastInterface(kUIValueDisplayInterface)))
            display->SetDisplayValue(std::clamp(mProgress * 100.0f, 0.0f, 100.0f));
    if (mPulseWanted && !mPulsing)
    {
        mPulseTime = 0;
        mPulsing = 1;
    }
    if (!mPulsing)
        return;
    const int32_t period = mPulsePeriod < 2 ? 2 : mPulsePeriod;
    const int32_t half = period / 2;
    // With a period of 1000 the alpha is 1 at time 0, falls to 0 at 500 and is back at 1 at 1000.
    if (mpIcon)
        mpIcon->SetShadeColor(WhiteWithAlpha(float(std::abs(half - mPulseTime)) / float(half)));
    mPulseTime += ms;
    // A pulse no longer wanted still runs to the end of its cycle, so the icon does not jump from
    // half faded to opaque. A wanted one carries the overshoot on: 1016 becomes 16.
    if (mPulseTime > period)
    {
        if (mPulseWanted)
            mPulseTime %= period;
        else
        {
            if (mpIcon)
                mpIcon->SetShadeColor(0xFFFFFFFFu);
            mPulsing = 0;
        }
    }
}

void cBudgetMeterPanel::Shutdown()
{
    if (mpServer)
        for (uint32_t id : kMessages)
            mpServer->RemoveHandler(this, id, -9999);
    mpServer = nullptr;
    // Must come before the Drop below, which clears mpIcon.
    if (mpIcon)
        mpIcon->RemoveWindowProcedure(this);
    Drop(mpFrame);
    Drop(mpIcon);
    Drop(mpBar);
    if (mpLayout)
    {
        mpLayout->Unload();
        Drop(mpLayout);
    }
    if (mpRollover)
    {
        mpRollover->Unload();
        Drop(mpRollover);
    }
    Drop(mpBudget);
}

// The hover notices are observed, never consumed, so that the counter display sees them too.
bool cBudgetMeterPanel::HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message)
{
    if (id == kMsgPaletteItemEntered)
    {
        // A message that yields no swatch leaves the pulse as it was.
        if (ISwatchItemKey* swatch = SwatchOfHoverMessage(message))
            mPulseWanted =
                mpBudget && mpBudget->CheckItemState(swatch->GetItemKey()) == cEditorBudget::kItemOverLimit;
    }
    else if (id == kMsgPaletteItemLeft)
        mPulseWanted = 0;
    return false;
}

bool cBudgetMeterPanel::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    if (message.mType != kUIMessageHoverChange || message.mValue != 1)
        return false;
    if (window != mpIcon)
    {
        if (mpRollover)
            mpRollover->Hide();
        return false;
    }
    if (!mpRollover)
        return false;
    cLocalizedAssetString title(kRolloverTable, kTitleText);
    cLocalizedAssetString body(kRolloverTable, kBodyText);
    mpRollover->SetFieldText(kTitleField, title.GetText());
    mpRollover->SetFieldText(kEmptyField, u"");
    mpRollover->SetFieldText(kBodyField, body.GetText());
    mpRollover->SelectMode(kRolloverMode);
    mpRollover->LoadAndLayout();
    float area[4] = {0, 0, 0, 0};
    mpIcon->GetArea(area);
    float width = 0, height = 0;
    if (mpLayouts)
        mpLayouts->GetMainWindowSize(width, height);
    // On a 1920 by 1080 window the offsets are 48 and 36. A rollover 300 wide then turns 48 into
    // -348; its width is asked for after LoadAndLayout, when the new texts are in place.
    float offsetX = 0.025f * width;
    const float offsetY = 0.033333335f * height;
    float rolloverWidth = 0;
    if (mpRollover->GetWindowWidth(rolloverWidth))
        offsetX = -rolloverWidth - offsetX;
    mpRollover->ShowAt((area[0] + area[2]) * 0.5f, (area[1] + area[3]) * 0.5f, offsetX, offsetY);
    return false;
}
