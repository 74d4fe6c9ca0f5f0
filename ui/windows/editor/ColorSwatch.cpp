/*
 * Draws one colour tile and lets the user pick it or open a grid of related shades. Mouse messages
 * only set flags and press times; Update turns these into animation clocks and decides when a long
 * hold or a double click opens the grid. Grid cells are objects of this same class, with a parent
 * swatch instead of a row and no popup of their own. A picked cell hands its colour to the parent,
 * which reports to the row, while the cell's window glides onto the parent's place. Init must come
 * before other use, and Dispose gives up the windows.
 */
#include "ui/windows/editor/ColorSwatch.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include "ui/windows/editor/ColorSwatchRow.h"

#include "editor/model/placement/PartEvents.h"
#include "editor/model/EditorStringTable.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/render/UIImageHandler.h"
#include "ui/windows/render/UILayerManager.h"
#include "ui/windows/render/UIWindowImages.h"
#include "ui/windows/widgets/Tooltips.h"

#include "app/kernel/LocalizedAssetString.h"

#include "app/kernel/PropertyList.h"
#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/IWindow.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include <algorithm>
#include <cmath>

namespace OV::Editor {

using namespace Zo::AxlWin;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kNoFill = 0x00FFFFFFu;

// White with a variable alpha, used to fade an image without changing its hue. The product is
// truncated, so 0.5 gives 127 and the result 0x7FFFFFFF.
uint32_t Shade(float alpha)
{
    const uint32_t a = uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    return (a << 24) | 0x00FFFFFFu;
}

void ShowImage(IWindow* window, const cPropertyList* properties, uint32_t instanceProperty, uint32_t groupProperty)
{
    uint32_t instance = 0, group = 0;
    cPropertyList::GetKeyInstance(properties, instanceProperty, instance);
    cPropertyList::GetKeyInstance(properties, groupProperty, group);
    Image* image = nullptr;
    if (instance && OV::UI::LoadUIImage({instance, cColorSwatch::kImageType, group}, image)) {
        OV::UI::SetWindowImage(window, image, 0);
        image->Release();
    }
}

// The tolerance of one unit per edge lets the flight in Update end: each step covers only a
// fraction of the remaining distance, so exact equality might come very late or not at all.
bool Near(const WinRect& a, const WinRect& b)
{
    return std::fabs(a.mLeft - b.mLeft) <= 1.0f && std::fabs(a.mTop - b.mTop) <= 1.0f &&
           std::fabs(a.mRight - b.mRight) <= 1.0f && std::fabs(a.mBottom - b.mBottom) <= 1.0f;
}

} // namespace

// Nothing is cached: Init, PositionPopup, OpenGrid and each Update read the list again.
cColorSwatch::sTuning cColorSwatch::ReadTuning(const cPropertyList* p)
{
    sTuning t;
    cPropertyList::GetInt32(p, kPropDoubleClick, t.mDoubleClickMs);
    cPropertyList::GetInt32(p, kPropGridSize, t.mGridSize);
    cPropertyList::GetFloat(p, kPropHoverTime, t.mHoverTime);
    cPropertyList::GetFloat(p, kPropPressTime, t.mPressTime);
    cPropertyList::GetFloat(p, kPropHighlightTime, t.mHighlightTime);
    cPropertyList::GetFloat(p, kPropGrowth, t.mGrowth);
    cPropertyList::GetFloat(p, kPropFlySpeed, t.mFlySpeed);
    cPropertyList::GetFloat(p, kPropGap, t.mGap);
    cPropertyList::GetFloat(p, kPropPopupSize, t.mPopupSize);
    cPropertyList::GetFloat(p, kPropValueScale, t.mValueScale);
    cPropertyList::GetFloat(p, kPropValueExponent, t.mValueExponent);
    cPropertyList::GetFloat(p, kPropSaturationScale, t.mSaturationScale);
    cPropertyList::GetFloat(p, kPropSaturationExponent, t.mSaturationExponent);
    cPropertyList::GetBool(p, kPropExpandable, t.mExpandable);
    return t;
}

// A grey base yields a ramp from black to white across all cells. Any other base keeps its hue,
// while saturation rises with i and brightness falls with j.
void cColorSwatch::GridColour(const float base[3], int32_t i, int32_t j, const sTuning& tuning, float out[3])
{
    const int32_t n = std::max(1, tuning.mGridSize);
    if (base[0] == base[1] && base[1] == base[2]) {
        // Cells are numbered n * i + j, so the last one reaches exactly 1. With n = 3, cell (1, 2)
        // is number 5 and gets 5 / 8 = 0.625. A single cell would divide by zero, hence the test.
        const float level = n * n > 1 ? float(n * i + j) / float(n * n - 1) : 0.0f;
        out[0] = out[1] = out[2] = level;
        return;
    }
    // The hue of the channels as bytes (HSL and HSV share it).
    const float r = float(int32_t(base[0] * 255.0f)) / 255.0f;
    const float g = float(int32_t(base[1] * 255.0f)) / 255.0f;
    const float b = float(int32_t(base[2] * 255.0f)) / 255.0f;
    const float high = std::max({r, g, b}), low = std::min({r, g, b});
    float hue = 0.0f;
    // The channels can still be equal here, because floats that differ slightly may truncate to
    // the same byte. Hue then stays 0 and the division by zero is avoided.
    if (high > low) {
        const float rc = (high - r) / (high - low), gc = (high - g) / (high - low), bc = (high - b) / (high - low);
        hue = r == high ? bc - gc : g == high ? 2.0f + rc - bc : 4.0f + gc - rc;
        // Adding 1 before the remainder wraps negative hues. For base (1, 0, 0.5) the bytes are
        // 255, 0, 127, so bc - gc is about -0.498, a sixth of that is -0.083, and the hue becomes
        // 0.917.
        hue = std::fmod(hue / 6.0f + 1.0f, 1.0f);
    }
    // i + 1 keeps the first column from having zero saturation, and j stops at n - 1, so the last
    // row is not black. With n = 4 and scales and exponents of 1, s runs from 0.25 to 1 and v from
    // 1 to 0.25. Neither is clamped here; PackColour clamps when the colour is drawn.
    const float s = std::pow(tuning.mSaturationScale * float(i + 1) / float(n), tuning.mSaturationExponent);
    const float v = std::pow(tuning.mValueScale * (1.0f - float(j) / float(n)), tuning.mValueExponent);
    // Standard HSV to RGB: the sector picks the table row and f is the position inside it. Hue
    // 0.917 gives sector 5 and f of about 0.5; with s = v = 1 the row {v, p, q} is about (1, 0,
    // 0.5), the base it came from.
    const int32_t sector = int32_t(hue * 6.0f) % 6;
    const float f = hue * 6.0f - float(int32_t(hue * 6.0f));
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    const float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    for (int c = 0; c < 3; ++c)
        out[c] = table[sector][c];
}

// Channels 0, 1 and 2 land in bits 16, 8 and 0 below an opaque alpha. Values are clamped and
// rounded, so (1, 0.5, 0) becomes 0xFFFF8000.
uint32_t cColorSwatch::PackColour(const float colour[3])
{
    uint32_t packed = 0xFF000000u;
    for (int c = 0; c < 3; ++c)
        packed |= uint32_t(std::lround(std::clamp(colour[c], 0.0f, 1.0f) * 255.0f)) << (16 - 8 * c);
    return packed;
}

// Only the property list is released here. The window references are given up in Dispose, which
// has to run first.
cColorSwatch::~cColorSwatch()
{
    if (mpProperties)
        mpProperties->Release();
}

// The pointer is returned without adding a reference.
void* cColorSwatch::AsInterface(uint32_t id)
{
    if (id == kIID_RefCounted || id == kIID_IWinProc || id == kCast)
        return static_cast<IWinProc*>(this);
    return nullptr;
}

uint32_t cColorSwatch::Now() const
{
    return uint32_t(mClock.GetElapsedTime()) + 1; // 0 stands for no press
}

// Row swatches pass a row; grid cells pass a null row and their parentSwatch. The area is relative
// to the parent window. Both indices are reset to -1, so a caller must set them after this call,
// as OpenGrid does.
void cColorSwatch::Init(cPropertyList* properties, const float base[3], const WinRect& area, IWindow* parent,
                        cColorSwatchRow* row, cColorSwatch* parentSwatch, bool custom)
{
    if (!mClock.IsRunning())
        mClock.Start();
    for (int c = 0; c < 3; ++c)
        mBase[c] = mCurrent[c] = base[c];
    mRest = area;
    mpRow = row;
    mpParentSwatch = parentSwatch;
    mCustom = custom;
    zostl::IntrusivePtrAssign(mpProperties, properties);
    mRowIndex = mCellIndex = -1;
    const sTuning tuning = ReadTuning(properties);

    mpWindow = NewAllocated<Window>("OV_UI/Window", nullptr);
    // This reference is separate from the parent's hold on its child, so the pointer stays valid
    // when Dispose detaches the window.
    mpWindow->AddRef();
    if (parent) {
        parent->AddChild(mpWindow);
        parent->BringToFront(mpWindow);
    }
    mpWindow->SetShadeColor(kWhite);
    mpWindow->SetFillColor(kNoFill);
    mpWindow->AddWinProc(this);
    // Four stacked layers: Update fades layer 1 as the highlight and press overlay, and Tint
    // colours layer 3. They ignore the mouse so that the window reported under the pointer is
    // mpWindow itself, which HandleMessage compares against.
    for (int k = 0; k < 4; ++k) {
        IWindow* image = CreateUIWindow(mpWindow);
        image->AddRef();
        ShowImage(image, properties, custom ? kPropCustomImages[k] : kPropImages[k], kPropImageGroup);
        image->SetFlags(kWinEnabled, false);
        image->SetFlags(kWinIgnoresMouse, true);
        mpImages[k] = image;
    }
    mpImages[1]->SetShadeColor(0);
    Tint();
    SetArea(area, false);

    // Cells have no row and so never get a popup, which keeps grids from nesting. The popup lives
    // in a layout layer rather than under the swatch, so its position has to be converted from
    // root coordinates.
    if (tuning.mExpandable && row) {
        UILayoutManager* layouts = GetLayoutManager();
        IWindow* layer = layouts ? layouts->GetLayerWindow(kLayerGeneric) : nullptr;
        mpPopup = CreateUIWindow(layer);
        mpPopup->AddRef();
        ShowImage(mpPopup, properties, kPropPopupImage, kPropImageGroup);
        // This also hides the popup, so it is invisible before the effects are attached.
        PositionPopup(false);
        auto* inflate = NewAllocated<InflateEffect>("OV_UI/InflateEffect", nullptr);
        inflate->SetPeriod(0.3f);
        inflate->SetEase(0.5f, 0.5f);
        inflate->SetTriggerType(1);
        inflate->SetInterpolationType(1);
        inflate->SetScale(0.0001f);
        mpPopup->AddWinProc(inflate);
        auto* fade = NewAllocated<FadeEffect>("OV_UI/FadeEffect", nullptr);
        fade->SetPeriod(0.3f);
        fade->SetEase(0.0f, 0.0f);
        fade->SetTriggerType(1);
        fade->SetInterpolationType(0);
        mpPopup->AddWinProc(fade);
    }
    // Set last, since HandleMessage ignores input until the swatch is fully built.
    mActive = true;
}

// mRest is the area without hover growth. Temporary changes pass false for storeAsRest; storing a
// grown area would make the next frame grow from it again. The images use coordinates local to the
// window, so they start at 0, 0.
void cColorSwatch::SetArea(const WinRect& area, bool storeAsRest)
{
    if (!mpWindow)
        return;
    mpWindow->SetArea(area);
    if (storeAsRest)
        mRest = area;
    const WinRect inner{0, 0, area.mRight - area.mLeft, area.mBottom - area.mTop};
    for (IWindow* image : mpImages)
        if (image)
            image->SetArea(inner);
}

void cColorSwatch::Tint()
{
    if (mpImages[3])
        mpImages[3]->SetShadeColor(PackColour(mCurrent));
}

void cColorSwatch::SetColor(const float colour[3])
{
    for (int c = 0; c < 3; ++c) {
        mCurrent[c] = colour[c];
        // With mFollowsColour set, the next grid is built around the new colour; otherwise it
        // keeps the shades of the earlier base.
        if (mFollowsColour)
            mBase[c] = colour[c];
    }
    Tint();
}

void cColorSwatch::AttachTooltip(uint32_t stringId)
{
    if (!mpWindow)
        return;
    cLocalizedAssetString text;
    const char16_t* found = text.Set(kEditorStringTable, stringId) ? text.GetText() : nullptr;
    // The placeholder is shown when the table lookup fails or yields no text.
    const std::u16string shown = found ? found : u"Color swatch Placeholder";
    const float offset[2] = {5.0f, -15.0f};
    auto* tooltip = NewAllocated<OV::UI::cOVUITooltipWinProc>("OV_UI/Tooltip", nullptr, std::u16string(u"Tooltips"),
                                                              OV::UI::kTooltipTextWindow, shown, offset, 0u,
                                                              std::u16string(), 0u);
    mpWindow->AddWinProc(tooltip);
}

// Centres the popup on the swatch and leaves it hidden, so the caller must show it afterwards. The
// side scales with the main window: a popup size of 100 in a window 1600 wide gives 200.
void cColorSwatch::PositionPopup(bool clamp)
{
    if (!mpPopup || !mpWindow)
        return;
    const sTuning tuning = ReadTuning(mpProperties);
    const WinRect main = GetMainWindowArea();
    const float side = tuning.mPopupSize * ((main.mRight - main.mLeft) / 800.0f);
    const WinRect swatch = GetWindowRootRect(mpWindow, false);
    const float cx = (swatch.mLeft + swatch.mRight) * 0.5f, cy = (swatch.mTop + swatch.mBottom) * 0.5f;
    WinRect popup{cx - side * 0.5f, cy - side * 0.5f, cx + side * 0.5f, cy + side * 0.5f};
    if (clamp) {
        // Shifts both edges by the same amount, so the width is kept. A right edge at 1620 in a
        // window ending at 1600 gives dx = 1599 - 1620 = -21.
        float dx = 0.0f;
        if (popup.mRight > main.mRight)
            dx = main.mRight - 1.0f - popup.mRight;
        else if (popup.mLeft < main.mLeft)
            dx = main.mLeft + 1.0f - popup.mLeft;
        popup.mLeft += dx;
        popup.mRight += dx;
    }
    // From root coordinates into the popup's parent.
    if (IWindow* parent = mpPopup->GetParent()) {
        const WinRect origin = GetWindowRootRect(parent, false);
        popup = {popup.mLeft - origin.mLeft, popup.mTop - origin.mTop, popup.mRight - origin.mLeft,
                 popup.mBottom - origin.mTop};
    }
    mpPopup->SetFlags(kWinVisible, false);
    mpPopup->SetArea(popup);
}

void cColorSwatch::Update(float milliseconds, bool selected)
{
    const float dt = milliseconds * 0.001f;
    const sTuning tuning = ReadTuning(mpProperties);
    // Clocks count in seconds and move up or down from where they stand, so an interrupted
    // animation reverses smoothly instead of jumping.
    const auto step = [dt](float& clock, bool up, float limit) {
        clock = std::clamp(clock + (up ? dt : -dt), 0.0f, std::max(0.0f, limit));
    };
    step(mHighlightClock, selected, tuning.mHighlightTime);
    step(mHoverClock, mHovered, tuning.mHoverTime);
    step(mPressClock, mPressed, tuning.mPressTime);
    step(mExpandClock, mExpanded, 0.5f);

    // A flying swatch is skipped because the flight below sets its area. With a hover time of 0.2,
    // a clock of 0.1 and a growth of 4, each edge moves out by 2. The expand clock stops at 0.5,
    // where the shade reaches alpha 0 and the swatch has faded out behind its grid.
    if (mpWindow && mActive && !mFlying) {
        const float grow = tuning.mHoverTime > 0.0f ? mHoverClock / tuning.mHoverTime * tuning.mGrowth : 0.0f;
        SetArea({mRest.mLeft - grow, mRest.mTop - grow, mRest.mRight + grow, mRest.mBottom + grow}, false);
        mpWindow->SetShadeColor(Shade(1.0f - 2.0f * mExpandClock));
    }
    if (mpImages[1]) {
        // The selection highlight takes precedence; the press overlay shows only once the
        // highlight clock is back at 0.
        const float overlay = mHighlightClock > 0.0f
                                  ? (tuning.mHighlightTime > 0.0f ? mHighlightClock / tuning.mHighlightTime : 0.0f)
                                  : (tuning.mPressTime > 0.0f ? mPressClock / tuning.mPressTime : 0.0f);
        mpImages[1]->SetShadeColor(Shade(overlay));
    }
    const bool doubleClick = mLastPress != 0 && mPreviousPress != 0 &&
                             mLastPress - mPreviousPress < uint32_t(std::max(0, tuning.mDoubleClickMs));
    // The press clock is clamped at mPressTime, so a long hold is detected when it reaches that
    // limit. For a double click, presses at 1000 and 1200 with a limit of 300 qualify, as 200 <
    // 300.
    if (!mCustom && ((mPressed && mPressClock >= tuning.mPressTime) || (doubleClick && !mExpanded)))
        OpenGrid();
    for (cColorSwatch* cell : mCells)
        cell->Update(milliseconds, false);

    if (mFlying && mpWindow && mpParentSwatch && mpParentSwatch->mpWindow) {
        // Each frame covers a share of what is left, so the flight slows near its end. With dt =
        // 0.02 and a speed of 10 the share is 0.2, and a distance of 100 shrinks to 80, then 64.
        // FlyToParent has already put both windows under one parent, so their areas compare
        // directly.
        const float t = std::min(1.0f, dt * tuning.mFlySpeed);
        const WinRect target = mpParentSwatch->mpWindow->GetArea();
        mRest = {mRest.mLeft + (target.mLeft - mRest.mLeft) * t, mRest.mTop + (target.mTop - mRest.mTop) * t,
                 mRest.mRight + (target.mRight - mRest.mRight) * t,
                 mRest.mBottom + (target.mBottom - mRest.mBottom) * t};
        SetArea(mRest, false);
        if (Near(mRest, target)) {
            mFlying = false;
            mpWindow->SetFlags(kWinVisible, false);
            mpParentSwatch->mpWindow->SetFlags(kWinVisible, true);
            // Restores full opacity on the parent at once instead of letting it fade back in under
            // the landed cell.
            mpParentSwatch->mExpandClock = 0.0f;
        }
    }
}

void cColorSwatch::OpenGrid()
{
    // The press state is cleared first, or the same hold or double click would open the grid again
    // on the next Update.
    mPressClock = 0.0f;
    mHovered = mPressed = false;
    mLastPress = mPreviousPress = 0;
    if (!mpPopup)
        return;
    // Cells of the previous grid are freed here rather than in Collapse, because a picked cell
    // still needs its object for the flight and for the message it is handling.
    for (cColorSwatch* cell : mCells) {
        cell->Dispose();
        cell->Release();
    }
    mCells.clear();
    PositionPopup(true);
    PostEditorAudioEvent(kOpenAudioEvent);
    mpPopup->SetFlags(kWinVisible, true);
    if (IWindow* parent = mpPopup->GetParent())
        parent->BringToFront(mpPopup);
    const sTuning tuning = ReadTuning(mpProperties);
    const int32_t n = std::max(0, tuning.mGridSize);
    const WinRect popup = mpPopup->GetArea();
    // Cells sit centred in equal slots, in popup coordinates. A popup 200 wide with n = 4 and a
    // gap of 0.1 has a pitch of 50, a size of 45 and an inset of 2.5, so column 1 starts at 52.5.
    const float pitch = n > 0 ? (popup.mRight - popup.mLeft) / float(n) : 0.0f;
    const float size = pitch * (1.0f - tuning.mGap);
    const float inset = pitch * tuning.mGap * 0.5f;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            float colour[3];
            GridColour(mBase, i, j, tuning, colour);
            auto* cell = NewAllocated<cColorSwatch>("OV_UI/cColorSwatch", nullptr);
            // This reference belongs to mCells and is released when the grid is rebuilt or
            // disposed.
            cell->AddRef();
            const float left = float(i) * pitch + inset, top = float(j) * pitch + inset;
            cell->Init(mpProperties, colour, {left, top, left + size, top + size}, mpPopup, nullptr, this);
            cell->mCellIndex = i * n + j;
            cell->mRowIndex = mRowIndex;
            mCells.push_back(cell);
        }
    mExpanded = true;
    if (mpRow && mpRow->GetWindow())
        if (IWindow* parent = mpRow->GetWindow()->GetParent())
            parent->BringToFront(mpRow->GetWindow());
    // While open, the swatch also listens on the popup, which is how it learns that the pointer
    // has left the grid. Collapse removes it again.
    mpPopup->AddWinProc(this);
    OV::UI::SetWindowLayer(mpPopup, kUILayerPopup, true);
}

// Cells are only deactivated and stay in mCells, so Update can go on moving the one that was
// picked.
void cColorSwatch::Collapse()
{
    for (cColorSwatch* cell : mCells)
        cell->mActive = false;
    if (mpPopup) {
        mpPopup->RemoveWinProc(this);
        mpPopup->SetFlags(kWinVisible, false);
    }
    mExpanded = false;
}

// The row's selection is updated before the pick is reported. Cells have no row and return at
// once; their colour travels through TakeColourFrom.
void cColorSwatch::Pick()
{
    if (!mpRow)
        return;
    if (mCustom)
        mpRow->SelectLast();
    else
        mpRow->SelectNearest(mCurrent);
    mpRow->SendPicked(*this);
}

void cColorSwatch::TakeColourFrom(const cColorSwatch& cell)
{
    SetColor(cell.mBase);
    Collapse();
    Pick();
}

// Moves the window from the popup to the parent swatch's container without a visible jump. The
// position is taken in root coordinates before detaching, then made relative to the new container:
// a left edge at 300 with the container at 120 becomes 180. It is stored as mRest because the
// flight in Update starts from there.
void cColorSwatch::FlyToParent()
{
    mFlying = true;
    IWindow* target = mpParentSwatch && mpParentSwatch->mpWindow ? mpParentSwatch->mpWindow->GetParent() : nullptr;
    if (!target || !mpWindow || !mpWindow->GetParent())
        return;
    const WinRect screen = GetWindowRootRect(mpWindow, false);
    const WinRect origin = GetWindowRootRect(target, false);
    // Removing the child may drop its last other reference, so one is held until the window is
    // attached again.
    mpWindow->AddRef();
    mpWindow->GetParent()->RemoveChild(mpWindow);
    target->AddChild(mpWindow);
    mpWindow->Release();
    SetArea({screen.mLeft - origin.mLeft, screen.mTop - origin.mTop, screen.mRight - origin.mLeft,
             screen.mBottom - origin.mTop},
            true);
}

void cColorSwatch::Dispose()
{
    AddRef(); // the windows may hold the last reference
    // Cells go first, while the popup that holds their windows still exists.
    for (cColorSwatch* cell : mCells) {
        cell->Dispose();
        cell->Release();
    }
    mCells.clear();
    if (mpPopup)
        mpPopup->RemoveWinProc(this);
    if (mpWindow) {
        // The swatch stops listening before its windows are torn down, so teardown does not send
        // messages back into it through this link.
        mpWindow->RemoveWinProc(this);
        mpWindow->DestroyAllChildren();
        if (IWindow* parent = mpWindow->GetParent())
            parent->RemoveChild(mpWindow);
    }
    if (mpPopup)
        if (IWindow* parent = mpPopup->GetParent())
            parent->RemoveChild(mpPopup);
    // Pointers are cleared after release, so a second call finds nothing left to release.
    for (IWindow*& image : mpImages)
        if (image) {
            image->Release();
            image = nullptr;
        }
    if (mpWindow) {
        mpWindow->Release();
        mpWindow = nullptr;
    }
    if (mpPopup) {
        mpPopup->Release();
        mpPopup = nullptr;
    }
    mActive = false;
    Release();
}

bool cColorSwatch::HandleMessage(WinMessage& message)
{
    // Attach and detach notices go to the base class even when the swatch is inactive.
    if (message.mType == kMsgWinProcAdded || message.mType == kMsgWinProcRemoved)
        return WinProcBase::HandleMessage(message);
    if (!mActive)
        return false;
    const bool pointerOver = message.mType == kMsgFocusChanged && message.GetUInt(0) == 1;
    IWindow* under = pointerOver ? message.Get<IWindow>(3) : nullptr;
    // With the grid open, only pointer changes count. Moving onto the popup or one of its cells
    // keeps it open; any other window closes it without a pick.
    if (mExpanded) {
        if (!pointerOver)
            return false;
        const bool inGrid = under == mpPopup || std::any_of(mCells.begin(), mCells.end(), [under](cColorSwatch* c) {
                                return c->mpWindow == under;
                            });
        if (!inGrid) {
            if (mpWindow)
                mpWindow->SetFlags(kWinVisible, true);
            Collapse();
        }
        return true;
    }
    switch (message.mType) {
    case kMsgMouseDown:
        if (message.GetInt(3) != kMouseButtonPrimary)
            return false;
        // Without a popup there is nothing to hold or double-click for, so the press is consumed
        // but not recorded. Otherwise the last two press times are kept for Update to compare.
        if (mpPopup) {
            mPressed = true;
            mPreviousPress = mLastPress;
            mLastPress = Now();
        }
        return true;
    case kMsgMouseUp:
        // A release counts only if the hover clock has started, which takes at least one Update
        // with the pointer over the swatch.
        if (message.GetInt(3) != kMouseButtonPrimary || mHoverClock <= 0.0f)
            return false;
        mPressed = false;
        if (mpRow) {
            Pick();
        } else if (mpParentSwatch) {
            AddRef(); // the parent's grid holds this cell
            // The cell leaves the popup before TakeColourFrom collapses it; otherwise its window
            // would be hidden along with the popup.
            FlyToParent();
            mpParentSwatch->TakeColourFrom(*this);
            Release();
        }
        return true;
    case kMsgFocusChanged:
        if (!pointerOver)
            return false;
        mHovered = under != nullptr && under == mpWindow;
        if (mHovered) {
            if (IWindow* parent = mpWindow->GetParent())
                parent->BringToFront(mpWindow);
        } else {
            // Leaving the swatch cancels a hold and forgets earlier presses, so two clicks with an
            // exit between them are not a double click.
            mPressed = false;
            mLastPress = mPreviousPress = 0;
        }
        // The parent listens on its popup, not on the cells, so a cell passes pointer changes on.
        // They are sent as a copy with a new target, leaving the original message as it was, and
        // let the parent close the grid when the pointer goes outside.
        if (mpParentSwatch && mpParentSwatch->mExpanded && mpParentSwatch->mpPopup)
            if (WindowManager* manager = Zo::AxlWin::GetWindowManager()) {
                WinMessage forwarded = message;
                forwarded.mpTarget = mpParentSwatch->mpPopup;
                manager->SendMessage(forwarded, false);
            }
        return true;
    default:
        return false;
    }
}

} // namespace OV::Editor
