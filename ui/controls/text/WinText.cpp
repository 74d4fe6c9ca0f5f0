/*
 * Lays out, measures and paints the caption of a text control, and makes the control known to the
 * class registry and the property system. Painting and measuring both fetch the style, go through
 * LayOut and leave their glyphs in the shared mLayoutResult, so each replaces what the other left
 * there. The sizing methods all rest on ComputeTextFit, which only works out a rectangle; its
 * callers apply it. Properties are reached through the mT block, whose mpOwner leads back to the
 * control.
 */
#include "ui/controls/text/WinText.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "text/layout/TextStyle.h"
#include "text/layout/Typesetter.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WindowManager.h"

namespace Zo::AxlWin {

namespace {

constexpr float kFarAway = 100000.0f;
constexpr float kMinimumSide = 14.0f;

WinText* OwnerOf(const ValueRef& object)
{
    return object.mpAddress ? static_cast<WinTextFields*>(object.mpAddress)->mpOwner : nullptr;
}

// Carries a property walk on from the text's own fields to those of the window. The qualified call
// matters: the virtual one would hand back WinText's descriptor again.
bool LocateWindowBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinText* text = OwnerOf(object);
    if (!text)
        return false;
    ClassValueRef base;
    text->Window::GetClassDescriptor(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}

void PostLoad(ISerializable* object)
{
    if (auto* text = static_cast<WinText*>(static_cast<Window*>(object)))
        text->OnLoaded();
}

const PropertyAccessor kBaseAccessor{nullptr, nullptr, &LocateWindowBase};

// Offsets count from the start of WinTextFields, which is the address GetClassDescriptor hands
// out, not from the control itself. The unnamed first row is the link to the window's fields.
const PropertyDescriptor kWinTextProperties[] = {
    {nullptr, &kBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {"TextColor", nullptr, kPropWinTextColor, kTypeUInt32, offsetof(WinTextFields, mTextColor), 1},
    {"Margins", &MarginsAccessor().mAccessor, kPropWinTextMargins, kTypeStruct, offsetof(WinTextFields, mMargins), 1},
    {"Shadow", &ShadowParamsAccessor().mAccessor, kPropShadow, kTypeStruct, offsetof(WinTextFields, mShadow), 1},
};

const TypeRecord kWinTextRecord{kRecordClass, kCID_WinText, sizeof(WinTextFields), kWinTextProperties,
                                uint32_t(std::size(kWinTextProperties)), nullptr, nullptr, &PostLoad};

IClassObject* CreateWinTextObject(ICoreAllocator* allocator)
{
    WinText* text = NewAllocated<WinText>("AxlWin/Zo::AxlWinControls::WinText", allocator);
    return text ? static_cast<IWindow*>(text) : nullptr;
}

cWinClassFactory gWinTextFactory(kCID_WinText, "WinText", &CreateWinTextObject);

} // namespace

bool RegisterWinText()
{
    return RegisterWinFactory(gWinTextFactory);
}

const TypeRecord& WinText::Record()
{
    return kWinTextRecord;
}

WinText* WinText::CreateWinText(uint32_t textColor, uint32_t textStyleId)
{
    WinText* text = NewAllocated<WinText>("AxlWin/WinText", GetAllocator());
    if (!text)
        return nullptr;
    text->SetTextColor(textColor);
    text->SetTextStyleID(textStyleId);
    return text;
}

WinText::WinText()
{
    // OwnerOf depends on this pointer to get from the bare field block to the control.
    mT.mpOwner = this;
    mT.mShadow.SetStrengthLevel(2);
}

WinText::~WinText() = default;

void* WinText::AsInterface(uint32_t id)
{
    if (id == kIID_IWinText)
        return this;
    return Window::AsInterface(id);
}

void WinText::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mT;
    out.mCount = 1;
    out.mClassId = kCID_WinText;
}

void WinText::OnLoaded()
{
    Refresh();
    mT.mShadow.SetSpreadLevel(mT.mShadow.mSpreadLevel);
    mT.mShadow.SetStrengthLevel(mT.mShadow.mStrengthLevel);
}

bool WinText::GetStyle(ZoText::TextStyle& out) const
{
    ZoText::StyleManager* styles = ZoText::GetStyleManager(true);
    return styles && styles->GetStyle(GetTextStyleID(), &out) != nullptr;
}

ZoText::Typesetter& WinText::Layout()
{
    return ManagerOrOwnTextLayout(mpOwnLayout);
}

// Edges are relative to the control's own top left corner. The result is emptied first so that it
// describes this layout alone.
void WinText::LayOut(const ZoText::TextStyle& style, float left, float top, float right, float bottom)
{
    mLayoutResult.Reset();
    const std::u16string_view caption = GetCaption();
    Layout().LayoutInRect(caption.data(), uint32_t(caption.size()), left, top, right, bottom, &style, &mLayoutResult,
                          ZoText::LineLayout::kAppendAll);
}

bool WinText::Paint(PaintContext* context)
{
    // The window paints first so that its fill lies beneath the text.
    Window::Paint(context);
    PaintText(context);
    return true;
}

void WinText::PaintText(PaintContext* context)
{
    const std::u16string_view caption = GetCaption();
    ZoText::TextStyle style;
    // The empty check also protects the read of caption[0] further down.
    if (!context || caption.empty() || !GetStyle(style))
        return;
    // Zero means the style's own size. Only the local copy is changed, so the override affects
    // painting and not the measurements, which fetch the style anew.
    if (mFontSize != 0.0f)
        style.mSize = mFontSize;
    const WinRect& area = GetRealArea();
    LayOut(style, mT.mMargins.mLeft, mT.mMargins.mTop, area.Width() - mT.mMargins.mRight,
           area.Height() - mT.mMargins.mBottom);
    IDrawContext2D* draw = context->GetDrawContext(nullptr);
    DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr;
    if (!dc)
        return;
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    DrawTextRunWithShadow(mT.mShadow, *dc, mLayoutResult.mGlyphIds.data(), mLayoutResult.mPositions.data(),
                          mLayoutResult.GlyphCount(), mT.mTextColor, caption[0],
                          manager ? manager->GetDebugByte() : 0u);
}

bool WinText::HandleMessage(WinMessage& message)
{
    if (message.mType != kMsgPreferredSize)
        return Window::HandleMessage(message);
    float* size = message.Get<float>(3);
    ZoText::TextStyle style;
    if (GetCaption().empty() || !GetStyle(style))
    {
        // With no text or no style the answer is 0 by 0: neither the margins nor the minimum side
        // are applied.
        if (size)
            size[0] = size[1] = 0.0f;
        return true;
    }
    // Long text wraps at thirty times the style's size, so a size of 10 gives lines of up to 300,
    // while the height is practically unlimited.
    LayOut(style, 0.0f, 0.0f, 30.0f * style.mSize, kFarAway);
    // One glyph 10 wide on a line of 13, with margins 3, 2, 5, 1, gives 10 + 3 + 5 = 18 by 13 + 2
    // + 1 = 16. Without margins both sides are raised to 14.
    const float width = mLayoutResult.mWidth + mT.mMargins.mLeft + mT.mMargins.mRight;
    const float height = mLayoutResult.LineHeight() * float(mLayoutResult.mLineCount) + mT.mMargins.mTop +
                         mT.mMargins.mBottom;
    if (size)
    {
        size[0] = std::max(width, kMinimumSide);
        size[1] = std::max(height, kMinimumSide);
    }
    Invalidate();
    return true;
}

// Works out the area that fits the text, without applying it. With fitHeight the width stays and
// the height follows the wrapped lines; otherwise the text is measured without wrapping and the
// width follows. False, with out untouched, means the style is missing where it is needed.
bool WinText::ComputeTextFit(WinRect& out, bool fitHeight, bool anchorRight)
{
    const WinRect& area = GetRealArea();
    ZoText::TextStyle style;
    const bool haveStyle = GetStyle(style);
    if (GetCaption().empty())
    {
        if (fitHeight)
        {
            // An empty caption folds to zero height at the top edge, for which no style is needed.
            out = {area.mLeft, area.mTop, area.mRight, area.mTop};
            return true;
        }
        if (!haveStyle)
            return false;
        // An empty caption has no width to keep, so the area collapses onto the edge the text is
        // aligned to, the right one for alignment 2, whatever anchorRight says.
        const float x = style.mTextAlign == 2 ? area.mRight : area.mLeft;
        out = {x, area.mTop, x, area.mTop};
        return true;
    }
    if (!haveStyle)
        return false;
    if (fitHeight)
    {
        // The present width less the margins sets the wrapping. With the top at 20, no margins and
        // two lines of 13, the bottom becomes 20 + 26 = 46. The anchor plays no part here.
        LayOut(style, mT.mMargins.mLeft, mT.mMargins.mTop, area.Width() - mT.mMargins.mRight, kFarAway);
        out = {area.mLeft, area.mTop, area.mRight,
               area.mTop + mT.mMargins.mTop + mT.mMargins.mBottom +
                   mLayoutResult.LineHeight() * float(mLayoutResult.mLineCount)};
        return true;
    }
    LayOut(style, mT.mMargins.mLeft, mT.mMargins.mTop, kFarAway, kFarAway);
    const float w = mLayoutResult.mWidth + mT.mMargins.mRight + mT.mMargins.mLeft;
    // For text 30 wide in an area from 100 to 300, the anchored right-aligned case gives 270 to
    // 300 and every other case 100 to 130. Top and bottom are kept.
    if (anchorRight && style.mTextAlign == 2)
        out = {area.mRight - w, area.mTop, area.mRight, area.mBottom};
    else
        out = {area.mLeft, area.mTop, area.mLeft + w, area.mBottom};
    return true;
}

void WinText::SizeToText(bool fitHeight)
{
    WinRect r;
    // When no fit can be computed the area stays as it is, though a repaint is still requested.
    if (ComputeTextFit(r, fitHeight, false))
        SetLayoutArea(r);
    Invalidate();
}

void WinText::Refit()
{
    if (mFitToText && GetHost())
        SizeToText(true);
}

void WinText::SetFitToText(bool on)
{
    // Switching off leaves the area at its last fitted size, since Refit then does nothing.
    mFitToText = on;
    Refit();
}

void WinText::SetCaption(std::u16string_view caption)
{
    // Compared before the base class stores the new caption; afterwards the two would be equal and
    // Refit would never run.
    const bool changed = caption != GetCaption();
    Window::SetCaption(caption);
    if (changed)
        Refit();
}

void WinText::SetTextStyleID(uint32_t id)
{
    const bool changed = id != GetTextStyleID();
    Window::SetTextStyleID(id);
    if (changed)
        Refit();
}

bool WinText::OnAttach()
{
    // The base class goes first and may refuse; Refit needs the host to be in place, or it returns
    // without measuring.
    if (!Window::OnAttach())
        return false;
    Refit();
    return true;
}

void WinText::SizeToTextAnchored(bool fitHeight)
{
    WinRect r;
    if (ComputeTextFit(r, fitHeight, true))
        SetLayoutArea(r);
    Invalidate();
}

void WinText::SizeToTextNoRedraw(bool fitHeight)
{
    WinRect r;
    if (ComputeTextFit(r, fitHeight, false))
        SetLayoutArea(r);
}

void WinText::SetTextColor(uint32_t argb)
{
    if (argb == mT.mTextColor)
        return;
    mT.mTextColor = argb;
    Invalidate();
}

void WinText::SetFontSize(float size)
{
    if (size == mFontSize)
        return;
    // No refit follows, because the fitting measures with the style's size and not with this one.
    mFontSize = size;
    Invalidate();
}

void WinText::GetMargins(float& left, float& top, float& right, float& bottom) const
{
    left = mT.mMargins.mLeft;
    top = mT.mMargins.mTop;
    right = mT.mMargins.mRight;
    bottom = mT.mMargins.mBottom;
}

void WinText::SetMargins(float left, float top, float right, float bottom)
{
    if (left == mT.mMargins.mLeft && top == mT.mMargins.mTop && right == mT.mMargins.mRight &&
        bottom == mT.mMargins.mBottom)
        return;
    mT.mMargins = {left, top, right, bottom};
    Invalidate();
}

} // namespace Zo::AxlWin
