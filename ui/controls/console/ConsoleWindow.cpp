#include "ui/controls/console/ConsoleWindow.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "text/layout/TextStyle.h"
#include "text/layout/Typesetter.h"
#include "ui/controls/console/ConsoleScrollbarDrawable.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/scrollbar/WinScrollbar.h"
#include "ui/controls/text/WhiteSpace.h"

namespace Zo::AxlWin {

namespace {

float gConsoleOpacity = 0.0f;
// The console windows alive: the console style they share goes with the last of them.
std::atomic<int32_t> gLiveConsoles{0};
constexpr float kFarAway = 100000.0f;

IClassObject* CreateConsoleObject(ICoreAllocator* allocator)
{
    ConsoleWindow* console = NewAllocated<ConsoleWindow>("AxlWin/Zo::AxlWinControls::ConsoleWindow",
                                                         allocator ? allocator : GetAllocator(), true);
    return console ? static_cast<IWindow*>(console) : nullptr;
}

cWinClassFactory gConsoleFactory(kCID_ConsoleWindow, "ConsoleWindow", &CreateConsoleObject);

uint32_t PanelColour(float scale, float base, uint32_t rgb)
{
    return (uint32_t(int32_t(scale * gConsoleOpacity + base)) << 24) | (rgb & 0xFFFFFFu);
}

} // namespace

void SetConsoleOpacity(float opacity)
{
    if (opacity >= 0.0f && opacity <= 1.0f)
        gConsoleOpacity = opacity;
}

float GetConsoleOpacity()
{
    return gConsoleOpacity;
}

bool RegisterConsoleWindow()
{
    return RegisterWinFactory(gConsoleFactory);
}

uint32_t ConsoleWindow::CategoryKey(const char* name)
{
    return Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseAsIs);
}

ConsoleWindow::ConsoleWindow(bool withScrollbar) : mBuffer(kDefaultBufferSize), mbHasScrollbar(withScrollbar)
{
    Window::SetFlags(kWinIgnoresMouse, true);
    ++gLiveConsoles;
    if (ZoText::StyleManager* styles = ZoText::GetStyleManager(true))
        if (!styles->GetStyle(kConsoleStyleId, nullptr))
        {
            ZoText::TextStyle style;
            style.SetFamily("Trebuchet MS");
            style.mSize = 9.0f;
            style.mWeight = 700.0f;
            style.mSmooth = 1;
            styles->AddStyle(kConsoleStyleId, style);
        }
}

ConsoleWindow::~ConsoleWindow()
{
    ClearLines();
    if (--gLiveConsoles == 0)
        if (ZoText::StyleManager* styles = ZoText::GetStyleManager(false))
            styles->RemoveStyle(kConsoleStyleId);
    if (mpScrollbar)
    {
        mpScrollbar->Release();
        mpScrollbar = nullptr;
    }
}

ZoText::Typesetter& ConsoleWindow::Layout()
{
    return ManagerOrOwnTextLayout(mpOwnLayout);
}

// ---- life ---------------------------------------------------------------------------------

bool ConsoleWindow::OnAttach()
{
    if (mbHasScrollbar && !mpScrollbar)
    {
        WinScrollbar* bar = NewAllocated<WinScrollbar>("AxlWin/ConsoleWindow/Scrollbar", GetAllocator());
        if (bar)
        {
            bar->AddRef();
            bar->SetOrientation(kScrollVertical);
            bar->SetFlags(kWinVisible, true);
            if (auto* look = NewAllocated<ConsoleScrollbarDrawable>("AxlWin/ConsoleWindow/ScrollbarDrawable",
                                                                    GetAllocator()))
            {
                look->AddRef();
                bar->SetScrollbarDrawable(look);
                look->Release();
            }
            bar->SetStyleFlag(kScrollSmooth, true);
            bar->SetLineStep(150);
            if (AddChild(bar))
            {
                mpScrollbar = bar;
                PlaceScrollbar();
            }
            else
                bar->Release();
        }
    }
    mbInitialised = true;
    mbNeedsMeasure = true;
    return true;
}

bool ConsoleWindow::Dispose()
{
    if (WinScrollbar* bar = mpScrollbar)
    {
        mpScrollbar = nullptr;
        RemoveChild(bar);
        bar->Release();
    }
    mbInitialised = false;
    return Window::Dispose();
}

void ConsoleWindow::RecalcArea()
{
    Window::RecalcArea();
    PlaceScrollbar();
    UpdateScrollbar();
    mbNeedsMeasure = true;
}

float ConsoleWindow::ScrollbarWidth() const
{
    return mpScrollbar ? mpScrollbar->GetRealArea().Width() : 0.0f;
}

void ConsoleWindow::PlaceScrollbar()
{
    if (!mpScrollbar)
        return;
    float size[2] = {20.0f, 20.0f};
    WinMessage natural = MakeMessage(kMsgPreferredSize, mpScrollbar, this);
    natural.SetPointer(3, size);
    mpScrollbar->DeliverMessage(natural);
    const float w = GetRealArea().Width(), h = GetRealArea().Height();
    mpScrollbar->SetArea({w - size[0], 0.0f, w, h});
}

int32_t ConsoleWindow::PageSize() const
{
    return int32_t(GetRealArea().Height() - mMargins[1] - mMargins[3]);
}

void ConsoleWindow::UpdateScrollbar()
{
    if (!mpScrollbar)
        return;
    const int32_t total = int32_t(mTotalHeight), page = PageSize();
    mpScrollbar->SetMaximum(total, false);
    mpScrollbar->SetPageSize(page, false);
    mpScrollbar->SetValue(total - page - mScrollOffset, false);
}

// ---- lines --------------------------------------------------------------------------------

uint32_t ConsoleWindow::RecordSize(uint32_t length) const
{
    return uint32_t(sizeof(ConsoleLine)) + 2 * length;
}

const char* ConsoleWindow::Intern(const char* category)
{
    if (!category)
        return nullptr;
    // One copy of each distinct name for the console's life: the caller's text may go.
    return mCategories.emplace(category).first->c_str();
}

const ConsoleLine* ConsoleWindow::GetLine(uint32_t index) const
{
    const ConsoleLine* line = mpOldest;
    for (uint32_t i = 0; line && i < index; ++i)
        line = line->mpNext;
    return line;
}

void ConsoleWindow::RemoveOldest()
{
    ConsoleLine* line = mpOldest;
    if (!line)
        return;
    mpOldest = line->mpNext;
    if (mpOldest)
        mpOldest->mpPrevious = nullptr;
    else
        mpNewest = nullptr;
    mTotalHeight -= std::min(mTotalHeight, line->mHeight);
    --mLineCount;
    if (mLineCount == 0)
        mBuffer.Reset();
    else
        mBuffer.Free(line); // the line and everything allocated before it
}

void ConsoleWindow::AddLine(std::u16string_view text, const char* category)
{
    size_t n = text.size();
    while (n > 0 && IsWhiteSpace(text[n - 1]))
        --n;
    if (n > (0xFFFFFFFFu - sizeof(ConsoleLine)) / 2)
        return;
    const uint32_t need = RecordSize(uint32_t(n));
    if (need > mBuffer.GetCapacity(8))
        return; // it would not fit even an empty buffer: the history stays
    while (mLineCount > 0 && (mLineCount >= mMaxLines || mBuffer.GetLargestFree(8) < need))
        RemoveOldest();
    void* memory = mBuffer.GetLargestFree(8) >= need ? mBuffer.Allocate(need, 8) : nullptr;
    if (!memory)
        return; // longer than the whole buffer
    auto* line = new (memory) ConsoleLine{nullptr, mpNewest, Intern(category), 0, uint32_t(n)};
    std::copy_n(text.data(), n, line->Text());
    if (mpNewest)
        mpNewest->mpNext = line;
    else
        mpOldest = line;
    mpNewest = line;
    ++mLineCount;
    if (mbInitialised)
    {
        Measure(*line);
        mTotalHeight += line->mHeight;
    }
    else
        mbNeedsMeasure = true;
    mScrollOffset = 0;
    UpdateScrollbar();
    Invalidate();
}

void ConsoleWindow::AddLineUtf8(std::string_view text, const char* category)
{
    size_t n = text.size();
    while (n > 0 && static_cast<unsigned char>(text[n - 1]) < 0x80 && IsWhiteSpace(char16_t(text[n - 1])))
        --n;
    if (n >= 0x7FFFFFFF)
        return;
    // UTF-16 never needs more units than UTF-8 has bytes; conversion stops at a malformed
    // sequence.
    std::u16string converted(n + 1, u'\0');
    const int32_t units =
        Zo::TextEncoding::ConvertToUTF16(converted.data(), int32_t(n + 1), text.data(), int32_t(n), nullptr);
    converted.resize(size_t(std::max(units, 0)));
    AddLine(converted, category);
}

void ConsoleWindow::ClearLines()
{
    mpOldest = mpNewest = nullptr;
    mLineCount = 0;
    mBuffer.Reset();
    mTotalHeight = 0;
    mScrollOffset = 0;
    UpdateScrollbar();
    Invalidate();
}

void ConsoleWindow::SetBufferSize(uint32_t bytes)
{
    ClearLines();
    mBufferSize = bytes;
    mBuffer.SetSize(bytes);
}

float ConsoleWindow::LineBoxLeft() const
{
    return mMargins[0];
}

float ConsoleWindow::LineBoxRight() const
{
    const float panelRight = GetRealArea().Width() - (mpScrollbar ? ScrollbarWidth() + 3.0f : 0.0f);
    return panelRight - mMargins[2];
}

void ConsoleWindow::Measure(ConsoleLine& line)
{
    if (!mbInitialised)
    {
        mbNeedsMeasure = true;
        return;
    }
    ZoText::TextStyle style;
    ZoText::StyleManager* styles = ZoText::GetStyleManager(true);
    if (!styles || !styles->GetStyle(kConsoleStyleId, &style))
        return;
    // Measured in the box it is drawn in, so that drawn lines never overlap.
    mLayout.Reset();
    Layout().LayoutInRect(line.Text(), line.mLength, LineBoxLeft(), mMargins[1], LineBoxRight(), kFarAway, &style,
                          &mLayout, ZoText::LineLayout::kAppendAll);
    line.mHeight = uint32_t(std::lround((mLayout.mAscent - mLayout.mDescent) * float(mLayout.mLineCount)));
}

void ConsoleWindow::Remeasure()
{
    mbNeedsMeasure = false;
    mTotalHeight = 0;
    for (ConsoleLine* line = mpOldest; line; line = line->mpNext)
    {
        Measure(*line);
        mTotalHeight += line->mHeight;
    }
    UpdateScrollbar();
    Invalidate();
}

// ---- messages -----------------------------------------------------------------------------

bool ConsoleWindow::HandleMessage(WinMessage& message)
{
    if (message.mType != kMsgScrollbarValue)
        return WinHandlerBase::HandleMessage(message);
    if (mpScrollbar)
    {
        mScrollOffset = std::max(0, mpScrollbar->GetMaximum() - mpScrollbar->GetValue() - mpScrollbar->GetPageSize());
        Invalidate();
    }
    return true;
}

bool ConsoleWindow::OnMouseWheel(float, float, uint32_t held, int32_t delta)
{
    const int32_t maximum = int32_t(mTotalHeight), page = PageSize();
    if (page >= maximum || mLineCount == 0)
        return true;
    int64_t d = delta;
    if (held & 0x1)
        d *= 2;
    if (held & 0x2)
        d *= 2;
    if (held & 0x4)
        d *= 2;
    const int64_t average = int64_t(mTotalHeight / mLineCount);
    const int64_t offset = int64_t(mScrollOffset) + int64_t(double(average) * double(d) * 0.01);
    mScrollOffset = int32_t(std::clamp<int64_t>(offset, 0, maximum - page));
    UpdateScrollbar();
    Invalidate();
    return true;
}

bool ConsoleWindow::Paint(PaintContext* context)
{
    IDrawContext2D* draw = context ? context->GetDrawContext(nullptr) : nullptr;
    DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr;
    if (!dc)
        return Window::Paint(context);
    const float w = GetRealArea().Width(), h = GetRealArea().Height();
    WinRect panel{0.0f, 0.0f, w, h};
    if (mpScrollbar)
        panel.mRight -= ScrollbarWidth() + 3.0f;
    dc->SetColor(PanelColour(169.0f, 86.0f, 0x3D517F) & mPanelMask);
    dc->FillRect(panel.mLeft, panel.mTop, panel.mRight, panel.mBottom);
    dc->SetColor(PanelColour(145.0f, 110.0f, 0x8A9DC4) & mPanelMask);
    dc->DrawFrame(panel.mLeft, panel.mTop, panel.mRight, panel.mBottom, 2.0f);
    const WinRect inner{panel.mLeft + mMargins[0], panel.mTop + mMargins[1], panel.mRight - mMargins[2],
                        panel.mBottom - mMargins[3]};
    WinRect oldClip;
    const bool clipped = dc->GetClipRect(oldClip);
    dc->IntersectClipRect(inner);
    if (mbNeedsMeasure)
        Remeasure();
    ZoText::TextStyle style;
    ZoText::StyleManager* styles = ZoText::GetStyleManager(true);
    const bool haveStyle = styles && styles->GetStyle(kConsoleStyleId, &style);
    const float bottom = h - mMargins[3];
    float y = bottom + float(mScrollOffset);
    if (haveStyle && y > mMargins[1])
        for (ConsoleLine* line = mpNewest; line; line = line->mpPrevious)
        {
            y -= float(line->mHeight);
            if (y < bottom)
            {
                uint32_t colour = 0xFFFFFFFFu;
                if (line->mpCategory)
                {
                    auto found = mCategoryColors.find(CategoryKey(line->mpCategory));
                    colour = found != mCategoryColors.end() ? found->second : 0xFFA7B8FFu;
                }
                mLayout.Reset();
                Layout().LayoutInRect(line->Text(), line->mLength, LineBoxLeft(), y, LineBoxRight(),
                                      y + float(line->mHeight), &style, &mLayout, ZoText::LineLayout::kAppendAll);
                dc->SetColor(colour);
                dc->DrawTextLine(mLayout);
            }
            if (y <= mMargins[1])
                break;
        }
    dc->SetClipRect(clipped, oldClip);
    return Window::Paint(context);
}

} // namespace Zo::AxlWin
