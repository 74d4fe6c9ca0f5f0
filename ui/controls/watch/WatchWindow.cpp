/*
 * Lists labelled values in two columns and fits its own size to them. The first Update, and each
 * one after SetNeedsMeasuring, runs Measure, which copies the shared styles into the window and
 * derives the row height, label width and area; Paint then relies on those stored results and
 * hands each entry a rectangle for its value. AddEntry does not ask for measuring itself, so
 * entries added later need SetNeedsMeasuring. A count of live windows decides when the shared
 * styles go.
 */
#include "ui/controls/watch/WatchWindow.h"

#include <algorithm>
#include <cmath>

#include "text/fonts/FontServer.h"
#include "text/layout/LineLayout.h"
#include "text/layout/StyleManager.h"
#include "text/layout/Typesetter.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

namespace {

// Side of the layout rectangle used for measuring, chosen far larger than a label so that the text
// sets the measured width.
constexpr float kFarAway = 100000.0f;

IClassObject* CreateWatchWindowObject(ICoreAllocator* allocator)
{
    WatchWindow* window = NewAllocated<WatchWindow>("AxlWin/Zo::AxlWinControls::WatchWindow", allocator);
    return window ? static_cast<IWindow*>(window) : nullptr;
}

cWinClassFactory gWatchWindowFactory(kCID_WatchWindow, "WatchWindow", &CreateWatchWindowObject);

// The windows drawing with the shared styles (UI thread).
uint32_t gInstances = 0;

void AddStyleIfMissing(ZoText::StyleManager& styles, uint32_t id, uint32_t colour, int32_t align)
{
    // A style already registered under this id is kept, so an application can supply its own look
    // before creating the first window.
    if (styles.GetStyle(id, nullptr))
        return;
    ZoText::TextStyle style;
    style.SetFamily("Trebuchet MS");
    style.mSize = 9.0f;
    style.mWeight = 700.0f;
    style.mWrap = 0;
    style.mSmooth = 1;
    style.mColor = colour;
    style.mTextAlign = align;
    styles.AddStyle(id, style);
}

} // namespace

bool RegisterWatchWindow()
{
    return RegisterWinFactory(gWatchWindowFactory);
}

uint32_t WatchWindow::InstanceCount()
{
    return gInstances;
}

WatchWindow::WatchWindow()
{
    Window::SetFlags(kWinIgnoresMouse | kWinUpdates, true);
    ++gInstances;
    if (ZoText::StyleManager* styles = ZoText::GetStyleManager(false))
    {
        AddStyleIfMissing(*styles, kWatchLabelStyle, 0xFFA7B8FFu, 2);
        AddStyleIfMissing(*styles, kWatchValueStyle, 0xFFFFFFFFu, 0);
    }
}

WatchWindow::~WatchWindow()
{
    while (WatchEntry* entry = mpFirst)
    {
        mpFirst = entry->mpNext;
        entry->mpNext = entry->mpPrevious = nullptr;
        delete entry;
    }
    mpLast = nullptr;
    // Another watch window still draws with the shared styles.
    if (--gInstances == 0)
        if (ZoText::StyleManager* styles = ZoText::GetStyleManager(false))
        {
            styles->RemoveStyle(kWatchLabelStyle);
            styles->RemoveStyle(kWatchValueStyle);
        }
}

void* WatchWindow::AsInterface(uint32_t id)
{
    if (id == kIID_WatchWindow)
        return this;
    return Window::AsInterface(id);
}

void WatchWindow::GetClassDescriptor(ClassValueRef& out)
{
    Window::GetClassDescriptor(out);
    out.mClassId = kCID_WatchWindow;
}

void WatchWindow::AddEntry(WatchEntry* entry)
{
    // A sole entry has null links on both sides, so the comparison with mpFirst is what stops it
    // from being linked twice.
    if (!entry || entry->mpNext || entry->mpPrevious || entry == mpFirst)
        return;
    entry->mpPrevious = mpLast;
    (mpLast ? mpLast->mpNext : mpFirst) = entry;
    mpLast = entry;
}

ZoText::Typesetter& WatchWindow::Layout()
{
    return ManagerOrOwnTextLayout(mpOwnLayout);
}

void WatchWindow::Measure()
{
    ZoText::StyleManager* styles = ZoText::GetStyleManager(false);
    // Without the label style the earlier measurements and the area stay as they are. The lookup
    // also fills mLabelOptions, which Paint uses later.
    if (!styles || !styles->GetStyle(kWatchLabelStyle, &mLabelOptions))
        return;
    styles->GetStyle(kWatchValueStyle, &mValueOptions);
    ZoText::LineLayout line;
    // A single space is enough to get the font's ascent and descent, so the row height is known
    // even with no entries or only empty labels.
    Layout().LayoutInRect(u" ", 1, 0.0f, 0.0f, kFarAway, kFarAway, &mLabelOptions, &line,
                          ZoText::LineLayout::kAppendAll);
    const float a = line.mAscent, b = line.mDescent;
    // The descent is negative below the baseline: an ascent of 10 and a descent of -3 give a row
    // of 13.
    mRowHeight = a - b;
    // Starts again from 0 so that the column can shrink when labels become shorter.
    mLabelWidth = 0.0f;
    uint32_t entries = 0;
    for (WatchEntry* e = mpFirst; e; e = e->mpNext)
    {
        ++entries;
        if (e->mLabel.empty())
            continue;
        ZoText::LineLayout label;
        Layout().LayoutInRect(e->mLabel.data(), uint32_t(e->mLabel.size()), 0.0f, 0.0f, kFarAway, kFarAway,
                              &mLabelOptions, &label, ZoText::LineLayout::kAppendAll);
        mLabelWidth = std::max(mLabelWidth, label.mWidth);
    }
    const WinRect& area = GetArea();
    // The 15 covers the margins of 5 at the left, between the columns and at the right. Label
    // width 40 and value width 90 give 145; two rows of 13 with b = -3 give 26 - 3 + 10 = 33. The
    // top left corner stays put.
    SetArea({area.mLeft, area.mTop, area.mLeft + std::ceil(mValueWidth) + std::ceil(mLabelWidth) + 15.0f,
             area.mTop + std::ceil(float(entries) * mRowHeight + b + 10.0f)});
}

bool WatchWindow::HandleMessage(WinMessage& message)
{
    if (message.mType != kMsgUpdate)
        return Window::HandleMessage(message);
    // Measuring comes before Invalidate, so the repaint works with the new row height and widths.
    if (mbNeedsMeasuring)
    {
        Measure();
        mbNeedsMeasuring = false;
    }
    Invalidate();
    return true;
}

bool WatchWindow::Paint(PaintContext* context)
{
    IDrawContext2D* draw = context ? context->GetDrawContext(nullptr) : nullptr;
    DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr;
    if (!dc)
        return true;
    const float W = GetRealArea().Width(), H = GetRealArea().Height();
    dc->SetColor(mBackground);
    dc->FillRect(0.0f, 0.0f, W, H);
    dc->SetColor(mFrame);
    dc->DrawFrame(0.0f, 0.0f, W, H, 2.0f);
    dc->SetColor(0xFFFFFFFFu);
    // Without a style manager only the background and frame are drawn.
    if (!ZoText::GetStyleManager(false))
        return true;
    float y = 5.0f;
    for (WatchEntry* e = mpFirst; e; e = e->mpNext)
    {
        dc->DrawTextInRect(5.0f, y, mLabelWidth + 5.0f, y + mRowHeight, e->mLabel.data(), int32_t(e->mLabel.size()),
                           &mLabelOptions);
        // The value column starts 5 past the label's right edge; with a label width of 40 and a
        // value width of 90 it runs from 50 to 140.
        e->DrawValue(*dc, kWatchValueStyle, mValueOptions,
                     {mLabelWidth + 10.0f, y, mLabelWidth + 10.0f + mValueWidth, y + mRowHeight});
        y += mRowHeight;
    }
    return true;
}

} // namespace Zo::AxlWin
