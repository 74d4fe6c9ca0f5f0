/*
 * Lays out, paints and drags a dialog window with an optional title bar, caption, close button and
 * resize frame. Changes to style, sizes, margins or caption mark the layout as pending; the next
 * update runs UpdateLayout, which asks the drawable for its part sizes, places the parts, creates
 * or destroys the two decorating children and settles the client rect and size limits. Painting
 * and the client size getters read the results of that last pass. A mouse press records the part
 * and the pointer's distance from its edges, and later moves turn these into a new area until the
 * button goes up.
 */
#include "ui/controls/dialog/WinDialog.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "ui/controls/button/ButtonDrawables.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/dialog/DialogDrawable.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/text/WinText.h"

namespace Zo::AxlWin {

namespace {

constexpr uint32_t kCaptionTextClass = 0x0F170DC1u;

// Property callbacks receive the address of the WinDialogFields, not of the dialog; mpOwner, set
// first thing in the constructor, leads back to it.
WinDialog* OwnerOf(const ValueRef& object)
{
    return object.mpAddress ? static_cast<WinDialogFields*>(object.mpAddress)->mpOwner : nullptr;
}

bool LocateDialogBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinDialog* dialog = OwnerOf(object);
    if (!dialog)
        return false;
    ClassValueRef base;
    // The qualified call fetches the description of the Window part. A virtual call would return
    // the dialog's own record again, and the base link would point at itself.
    dialog->Window::GetClassDescriptor(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}

// Only an object with the button drawable view is kept.
bool SetCloseDrawable(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinDialog* dialog = OwnerOf(object);
    if (!dialog)
        return false;
    auto* objects = static_cast<IClassObject* const*>(value.mpAddress);
    IClassObject* given = objects && value.mCount ? objects[0] : nullptr;
    // An object without the button view is passed over and still reported as handled, leaving the
    // present drawable in place. An empty value goes on and clears it.
    if (given && !given->AsInterface(kIID_IButtonDrawable))
        return true;
    dialog->SetCloseButtonDrawable(given ? static_cast<IDrawable*>(given->AsInterface(kIID_IDrawable)) : nullptr);
    return true;
}

bool LocateObject(ValueRef& out, const ValueRef&, const PropertyDescriptor&, LayoutDeserializer*)
{
    // There is no field to point at, so the address stays null and just the type is given; the
    // value itself arrives through SetCloseDrawable.
    out = {BuiltInTypeRecord(kTypeObject), nullptr, 1};
    return out.mpType != nullptr;
}

void PostLoad(ISerializable* object)
{
    // Loading writes most properties straight into the fields, past the setters that would mark
    // the layout, so the dialog is told here once the values are in.
    if (auto* dialog = static_cast<WinDialog*>(object->AsInterface(kIID_IWinDialog)))
        dialog->OnLoaded();
}

const PropertyAccessor kBaseAccessor{nullptr, nullptr, &LocateDialogBase};
const PropertyAccessor kCloseDrawableAccessor{&SetCloseDrawable, nullptr, &LocateObject};

// Entries without an accessor are reached by their offset in WinDialogFields. The first entry
// links to the Window properties, and the close button drawable has no offset of its own because
// its accessor does the storing.
const PropertyDescriptor kWinDialogProperties[] = {
    {nullptr, &kBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {"Style", nullptr, 0xEEC2A002u, kTypeUInt32, offsetof(WinDialogFields, mStyle), 1},
    {"CaptionMargins", &MarginsAccessor().mAccessor, 0xEEC2A003u, kTypeStruct,
     offsetof(WinDialogFields, mCaptionMargins), 1},
    {"ClientMargins", &MarginsAccessor().mAccessor, 0xEEC2A004u, kTypeStruct, offsetof(WinDialogFields, mClientMargins),
     1},
    {"Title", nullptr, 0xEEC2A005u, kTypeString, offsetof(WinDialogFields, mTitle), 1},
    {"CaptionStyle", nullptr, 0xEEC2A006u, kTypeUInt32, offsetof(WinDialogFields, mCaptionStyle), 1},
    {"CaptionColor", nullptr, 0xEEC2A007u, kTypeUInt32, offsetof(WinDialogFields, mCaptionColor), 1},
    {"CloseButtonMargins", &MarginsAccessor().mAccessor, 0xEEC2A008u, kTypeStruct,
     offsetof(WinDialogFields, mCloseMargins), 1},
    {"MaxWidth", nullptr, 0xEEC2A009u, kTypeFloat, offsetof(WinDialogFields, mMaxWidth), 1},
    {"MaxHeight", nullptr, 0xEEC2A00Au, kTypeFloat, offsetof(WinDialogFields, mMaxHeight), 1},
    {"MinWidth", nullptr, 0xEEC2A00Bu, kTypeFloat, offsetof(WinDialogFields, mMinWidth), 1},
    {"MinHeight", nullptr, 0xEEC2A00Cu, kTypeFloat, offsetof(WinDialogFields, mMinHeight), 1},
    {"CloseButtonDrawable", &kCloseDrawableAccessor, 0xEEC2A001u, kTypeObject, 0, 1},
};

const TypeRecord kWinDialogRecord{kRecordClass, kCID_WinDialog, sizeof(WinDialogFields), kWinDialogProperties,
                                  uint32_t(std::size(kWinDialogProperties)), nullptr, nullptr, &PostLoad};

IClassObject* CreateWinDialogObject(ICoreAllocator* allocator)
{
    WinDialog* dialog = NewAllocated<WinDialog>("AxlWin/Zo::AxlWinControls::WinDialog", allocator);
    return dialog ? static_cast<IWindow*>(dialog) : nullptr;
}

cWinClassFactory gWinDialogFactory(kCID_WinDialog, "WinDialog", &CreateWinDialogObject);

bool Inside(const WinRect& r, float x, float y)
{
    // Left and top edges belong to the rectangle, right and bottom do not, so a point on the
    // border of two adjoining parts falls in one of them.
    return r.mLeft <= x && x < r.mRight && r.mTop <= y && y < r.mBottom;
}

// Keeps a length within [minimum, maximum] by moving the edge that moved.
float Limit(float length, float minimum, float maximum)
{
    // The maximum is applied last and wins when the limits cross: 50 with minimum 80 and maximum
    // 60 gives 60.
    return std::min(std::max(length, minimum), maximum);
}

} // namespace

bool RegisterWinDialog()
{
    return RegisterWinFactory(gWinDialogFactory);
}

const TypeRecord& WinDialog::Record()
{
    return kWinDialogRecord;
}

WinDialog::WinDialog()
{
    // The property callbacks find the dialog through this pointer, so it must be set before
    // anything is loaded.
    mD.mpOwner = this;
    if (auto* look = NewAllocated<DialogDrawable>("AxlWin/Zo::AxlWinControls::DialogDrawable", GetAllocator()))
    {
        // The constructor holds its own reference just for the hand-over to SetDrawable. If the
        // allocation fails, the dialog starts without a drawable and its layout stays pending
        // until one is set.
        look->AddRef();
        SetDrawable(look);
        look->Release();
    }
    SetNeedsLayout(true);
}

WinDialog::~WinDialog()
{
    // Finds nothing to release if Dispose has run before, since DropChildren clears both pointers.
    DropChildren();
    if (mD.mpCloseDrawable)
        mD.mpCloseDrawable->Release();
}

void* WinDialog::AsInterface(uint32_t id)
{
    if (id == kIID_IWinDialog)
        return this;
    return Window::AsInterface(id);
}

void WinDialog::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mD;
    out.mCount = 1;
    out.mClassId = kCID_WinDialog;
}

// Gives up the dialog's own references to its close button and caption. It does not take them out
// of the child list; that is done with DestroyChild in UpdateLayout.
void WinDialog::DropChildren()
{
    if (mpCloseButton)
    {
        mpCloseButton->Release();
        mpCloseButton = nullptr;
    }
    if (mpCaption)
    {
        mpCaption->Release();
        mpCaption = nullptr;
    }
}

bool WinDialog::Dispose()
{
    // The extra references go first, so that the dialog no longer keeps the two children alive
    // when the base class disposes of the window.
    DropChildren();
    return Window::Dispose();
}

bool WinDialog::OnAttach()
{
    SetNeedsLayout(true);
    return Window::OnAttach();
}

void WinDialog::OnLoaded()
{
    // Runs after the fields have been filled by the loader, and so is the point where loaded
    // values first take effect on the layout.
    Refresh();
    SetNeedsLayout(true);
}

void WinDialog::RecalcArea()
{
    Window::RecalcArea();
    SetNeedsLayout(true);
}

// Ties the pending mark to kWinUpdates, so the dialog asks for updates just while there is layout
// work to do. Both have to change together: the mark alone would wait for an OnUpdate that nobody
// asked for.
void WinDialog::SetNeedsLayout(bool on)
{
    mbNeedsLayout = on;
    Window::SetFlags(kWinUpdates, on);
}

bool WinDialog::OnUpdate()
{
    UpdateLayout();
    return true;
}

// ---- settings -------------------------------------------------------------------------------

void WinDialog::SetStyle(uint32_t flags)
{
    mD.mStyle = flags;
    SetNeedsLayout(true);
}

void WinDialog::SetStyleFlag(uint32_t mask, bool on)
{
    // The mask may hold several bits. With style 5, switching mask 4 off leaves 1.
    SetStyle(on ? mD.mStyle | mask : mD.mStyle & ~mask);
}

void WinDialog::GetMinSize(float& w, float& h) const
{
    // These may be larger than the values last given to SetMinSize, because UpdateLayout raises
    // the minimum to the size of the decorations.
    w = mD.mMinWidth;
    h = mD.mMinHeight;
}

void WinDialog::SetMinSize(float w, float h)
{
    mD.mMinWidth = w;
    mD.mMinHeight = h;
    SetNeedsLayout(true);
}

void WinDialog::GetMaxSize(float& w, float& h) const
{
    w = mD.mMaxWidth;
    h = mD.mMaxHeight;
}

void WinDialog::SetMaxSize(float w, float h)
{
    mD.mMaxWidth = w;
    mD.mMaxHeight = h;
    SetNeedsLayout(true);
}

void WinDialog::SetClientMargins(const Margins& margins)
{
    mD.mClientMargins = margins;
    SetNeedsLayout(true);
}

void WinDialog::SetTitle(std::u16string_view title)
{
    mD.mTitle.Assign(title);
    SetNeedsLayout(true);
}

void WinDialog::SetCaptionStyle(uint32_t styleId)
{
    mD.mCaptionStyle = styleId;
    SetNeedsLayout(true);
}

void WinDialog::SetCaptionColor(uint32_t argb)
{
    mD.mCaptionColor = argb;
    SetNeedsLayout(true);
}

void WinDialog::SetCaptionMargins(const Margins& margins)
{
    mD.mCaptionMargins = margins;
    SetNeedsLayout(true);
}

void WinDialog::SetCloseButtonMargins(const Margins& margins)
{
    mD.mCloseMargins = margins;
    SetNeedsLayout(true);
}

IDrawable* WinDialog::GetCloseButtonDrawable() const
{
    // A live button answers with the drawable it really uses, which can differ from the stored
    // one; the stored one is returned while there is no button.
    return mpCloseButton ? mpCloseButton->GetDrawable() : mD.mpCloseDrawable;
}

void WinDialog::SetCloseButtonDrawable(IDrawable* drawable)
{
    // The drawable is kept even while no close button exists, and UpdateLayout applies it once
    // there is one. Passing null clears the stored drawable but leaves a live button with its
    // current look.
    zostl::IntrusivePtrAssign(mD.mpCloseDrawable, drawable);
    if (mpCloseButton && drawable)
        if (auto* look = static_cast<ButtonDrawable*>(drawable->AsInterface(kIID_IButtonDrawable)))
            mpCloseButton->SetButtonDrawable(look);
}

// ---- layout ---------------------------------------------------------------------------------

bool WinDialog::UpdateLayout()
{
    IDrawable* drawable = GetDrawable();
    // Without a drawable the mark is left set, so the work is done on a later update. A call with
    // nothing pending costs little, which lets other methods call this just to be up to date.
    if (!mbNeedsLayout || !drawable)
        return false;
    // Cleared before the work and not after it, so that a request raised during the pass, for
    // example through RecalcArea, is kept for the next update.
    SetNeedsLayout(false);
    const bool d = drawable->AsInterface(kIID_IDialogDrawable) != nullptr;
    const float W = GetRealArea().Width(), H = GetRealArea().Height();
    // These defaults stand for a drawable without the dialog view: no borders, but still a title
    // bar of height 20. GetDimensions overwrites the values it knows and leaves the others.
    float sizes[10][2] = {};
    sizes[0][0] = W;
    sizes[0][1] = H;
    sizes[1][1] = 20.0f;
    if (d)
        for (uint32_t part = 0; part < 10; ++part)
            drawable->GetDimensions(sizes[part], 0, part);
    const float L = sizes[2][0], R = sizes[3][0], T = sizes[4][1], B = sizes[5][1], th = sizes[1][1];
    mBorder[0] = L;
    mBorder[1] = R;
    mBorder[2] = T;
    mBorder[3] = B;
    mTitleHeight = th;
    mbStandardLook = d;
    const uint32_t style = mD.mStyle;
    // Frame parts need both the style bit and a drawable that can report border sizes; with any
    // other drawable their rects stay empty.
    const bool frame = (style & kDialogResizeFrame) && d;
    const bool title = (style & kDialogTitleBar) != 0;
    for (WinRect& r : mParts)
        r = {};
    if (frame)
    {
        mParts[kDialogLeft] = {0.0f, 0.0f, L, H};
        mParts[kDialogRight] = {W - R, 0.0f, W, H};
        mParts[kDialogTop] = {0.0f, 0.0f, W, T};
        mParts[kDialogBottom] = {0.0f, H - B, W, H};
        mParts[kDialogTopLeft] = {0.0f, 0.0f, sizes[6][0], sizes[6][1]};
        mParts[kDialogTopRight] = {W - sizes[7][0], 0.0f, W, sizes[7][1]};
        mParts[kDialogBottomLeft] = {0.0f, H - sizes[8][1], sizes[8][0], H};
        mParts[kDialogBottomRight] = {W - sizes[9][0], H - sizes[9][1], W, H};
        if (title)
            mParts[kDialogTitle] = {L, T, W - R, T + th};
        // With borders of 3, a title of 20 and a 200 by 100 dialog, the title is 3, 3 to 197, 23.
        // The body runs from 3, 3 to 197, 97 and so lies under the title, which is painted after
        // it.
        mParts[kDialogBody] = {L, T, W - R, H - B};
    }
    else
    {
        if (title)
            mParts[kDialogTitle] = {0.0f, 0.0f, W, th};
        mParts[kDialogBody] = {0.0f, title && d ? mParts[kDialogTitle].mBottom : 0.0f, W, H};
    }

    // The decorating children.
    const bool wantClose = (style & (kDialogCloseButton | kDialogTitleBar)) == (kDialogCloseButton | kDialogTitleBar);
    if (wantClose && !mpCloseButton)
    {
        if (WinButton* button = WinButton::CreateButton(kButtonPush, 0, 0))
        {
            // The dialog takes its own reference before the button joins the child list, because
            // mpCloseButton is used on later passes. If AddChild refuses, that reference is
            // dropped and the pointer stays null, so a later pass tries again.
            button->AddRef();
            button->SetControlID(kDialogCloseButtonId);
            button->SetFlags(kWinKeptOnLoad, true);
            button->SetArea({0.0f, 0.0f, 14.0f, 14.0f});
            if (AddChild(button))
                mpCloseButton = button;
            else
                button->Release();
        }
    }
    else if (!wantClose && mpCloseButton)
    {
        WinButton* button = mpCloseButton;
        // The member is cleared before the child is destroyed, so code that runs during the
        // destruction does not find a button on its way out. The local pointer and the dialog's
        // reference keep it valid until the Release.
        mpCloseButton = nullptr;
        DestroyChild(button);
        button->Release();
    }
    const bool wantCaption = (style & (kDialogCaption | kDialogTitleBar)) == (kDialogCaption | kDialogTitleBar);
    if (wantCaption && !mpCaption)
    {
        if (WinText* caption = WinText::CreateWinText(0xFFFFFFFFu, kCaptionTextClass))
        {
            caption->AddRef();
            caption->SetControlID(kDialogCaptionId);
            // The caption is laid over the title bar by which the dialog is dragged, hence the
            // mouse flag that the close button does not get.
            caption->SetFlags(kWinKeptOnLoad | kWinIgnoresMouse, true);
            if (AddChild(caption))
                mpCaption = caption;
            else
                caption->Release();
        }
    }
    else if (!wantCaption && mpCaption)
    {
        WinText* caption = mpCaption;
        mpCaption = nullptr;
        DestroyChild(caption);
        caption->Release();
    }

    const WinRect& bar = mParts[kDialogTitle];
    if (mpCloseButton)
    {
        if (mD.mpCloseDrawable)
            if (auto* look = static_cast<ButtonDrawable*>(mD.mpCloseDrawable->AsInterface(kIID_IButtonDrawable)))
                mpCloseButton->SetButtonDrawable(look);
        // The present size, 14 by 14 for a new button, is used unless the button answers the
        // request with a preferred one.
        float measured[2] = {mpCloseButton->GetArea().Width(), mpCloseButton->GetArea().Height()};
        float preferred[2] = {0.0f, 0.0f};
        WinMessage request = MakeMessage(kMsgPreferredSize, mpCloseButton);
        request.SetUInt(0, 0).SetPointer(3, preferred);
        if (mpCloseButton->RunMessage(request))
        {
            measured[0] = preferred[0];
            measured[1] = preferred[1];
        }
        // The button is set against the right end of the bar and centred in its height. In a bar
        // from 0, 0 to 200, 20 with a right margin of 4, a 14 by 14 button lands at 182, 3 to 196,
        // 17.
        const float right = bar.mRight - mD.mCloseMargins.mRight;
        const float top = bar.mTop + (bar.Height() - measured[1]) / 2.0f;
        mpCloseButton->SetArea({right - measured[0], top, right, top + measured[1]});
    }
    if (mpCaption)
    {
        // Caption settings are pushed down on each pass, which is why the setters need do no more
        // than mark the layout.
        mpCaption->SetCaption(mD.mTitle.View());
        mpCaption->SetTextStyleID(mD.mCaptionStyle);
        mpCaption->SetTextColor(mD.mCaptionColor);
        mpCaption->SetMargins(mD.mCaptionMargins.mLeft, mD.mCaptionMargins.mTop, mD.mCaptionMargins.mRight,
                              mD.mCaptionMargins.mBottom);
        WinRect area = bar;
        // Reads the area the button was given just above, so the button must be placed before the
        // caption.
        if (mpCloseButton)
            area.mRight = mpCloseButton->GetArea().mLeft - mD.mCloseMargins.mLeft;
        mpCaption->SetArea(area);
    }

    // The client rect.
    const float top = title && d ? bar.mBottom : frame ? T : 0.0f;
    mClient = frame ? WinRect{L, top, W - R, H - B} : WinRect{0.0f, top, W, H};
    mClient.mLeft += mD.mClientMargins.mLeft;
    mClient.mTop += mD.mClientMargins.mTop;
    mClient.mRight -= mD.mClientMargins.mRight;
    mClient.mBottom -= mD.mClientMargins.mBottom;

    // The size limits.
    float decorationW = frame ? L + R : 0.0f;
    if (mpCloseButton && d)
        decorationW += mpCloseButton->GetArea().Width() + mD.mCloseMargins.mLeft + mD.mCloseMargins.mRight;
    const float decorationH = (frame ? T + B : 0.0f) + (title && d ? th : 0.0f);
    // The minimum is written back and is only raised here, never lowered, so it stays up when a
    // style bit is later taken away. Borders of 3 and 3, a button of 14 and margins of 2 and 4 ask
    // for a width of at least 26.
    mD.mMinWidth = std::max(mD.mMinWidth, decorationW);
    mD.mMinHeight = std::max(mD.mMinHeight, decorationH);
    // The maximum is applied last and so wins over a larger minimum.
    const float w = std::min(std::max(W, mD.mMinWidth), mD.mMaxWidth);
    const float h = std::min(std::max(H, mD.mMinHeight), mD.mMaxHeight);
    SetSize(w, h);
    Invalidate();
    return true;
}

// Gives the difference between the dialog's size and its client size from the borders and title
// height cached by the last layout pass, but from the present style and margins. Borders of 3 and
// margins of 5 on both sides give a width of 16.
void WinDialog::Decorations(float& w, float& h) const
{
    const bool frame = (mD.mStyle & kDialogResizeFrame) && mbStandardLook;
    const bool title = (mD.mStyle & kDialogTitleBar) && mbStandardLook;
    w = (frame ? mBorder[0] + mBorder[1] : 0.0f) + mD.mClientMargins.mLeft + mD.mClientMargins.mRight;
    h = (frame ? mBorder[2] + mBorder[3] : 0.0f) + (title ? mTitleHeight : 0.0f) + mD.mClientMargins.mTop +
        mD.mClientMargins.mBottom;
}

void WinDialog::SetClientSize(float w, float h)
{
    // Brings the cached borders up to date first, since Decorations would otherwise work with
    // those of an earlier pass. The size limits are not applied here but in UpdateLayout.
    UpdateLayout();
    float dw = 0.0f, dh = 0.0f;
    Decorations(dw, dh);
    SetSize(w + dw, h + dh);
}

void WinDialog::GetMinClientSize(float& w, float& h) const
{
    float dw = 0.0f, dh = 0.0f;
    // Being const, this cannot run the pending layout, so after a change of drawable it answers
    // from the previous pass until the next update.
    Decorations(dw, dh);
    w = mD.mMinWidth - dw;
    h = mD.mMinHeight - dh;
}

void WinDialog::GetMaxClientSize(float& w, float& h) const
{
    float dw = 0.0f, dh = 0.0f;
    Decorations(dw, dh);
    w = mD.mMaxWidth - dw;
    h = mD.mMaxHeight - dh;
}

void WinDialog::FitToChildren()
{
    UpdateLayout();
    bool any = false;
    WinRect u;
    for (Window* child : GetChildren())
    {
        const uint32_t id = child->GetControlID();
        // The decorating children are known by their control ids and left out, as they belong to
        // the title bar and not to the contents. Other children must not use these two ids.
        if (id == kDialogCloseButtonId || id == kDialogCaptionId)
            continue;
        const WinRect& r = child->GetRealArea();
        u = any ? WinRect{std::min(u.mLeft, r.mLeft), std::min(u.mTop, r.mTop), std::max(u.mRight, r.mRight),
                          std::max(u.mBottom, r.mBottom)}
                : r;
        any = true;
    }
    const bool frame = (mD.mStyle & kDialogResizeFrame) != 0;
    const bool title = (mD.mStyle & kDialogTitleBar) != 0;
    const Margins& m = mD.mClientMargins;
    // Children spanning 10, 40 to 110, 90 with margins of 5, borders of 3 and a title of 20 give a
    // dialog of 116 by 86. The contents should then start at 8, 28, so each child is shifted by
    // -2, -12.
    const float width = u.Width() + m.mLeft + m.mRight + (frame ? mBorder[0] + mBorder[1] : 0.0f);
    const float height = u.Height() + m.mTop + m.mBottom + (frame ? mBorder[2] + mBorder[3] : 0.0f) +
                         (title ? mTitleHeight : 0.0f);
    const float ox = m.mLeft + (frame ? mBorder[0] : 0.0f);
    const float oy = m.mTop + (frame ? mBorder[2] : 0.0f) + (title ? mTitleHeight : 0.0f);
    for (Window* child : GetChildren())
    {
        const uint32_t id = child->GetControlID();
        if (id == kDialogCloseButtonId || id == kDialogCaptionId)
            continue;
        const WinRect& a = child->GetArea();
        // One common shift for all contents, so their positions relative to each other are kept.
        const float dx = ox - u.mLeft, dy = oy - u.mTop;
        child->SetArea({a.mLeft + dx, a.mTop + dy, a.mRight + dx, a.mBottom + dy});
    }
    SetSize(width, height);
}

// Takes a point in the dialog's own coordinates. With a resize frame the grips are as wide as the
// client margins, not as the drawn borders: in a dialog 200 wide with margins of 5, x 3 is the
// left grip and x 195 the first of the right one. The corners come from testing top and bottom
// within the side bands.
int32_t WinDialog::HitTestPart(float x, float y) const
{
    const float W = GetRealArea().Width(), H = GetRealArea().Height();
    if (mD.mStyle & kDialogResizeFrame)
    {
        const Margins& m = mD.mClientMargins;
        if (x < m.mLeft)
            return y < m.mTop ? kDialogTopLeft : y >= H - m.mBottom ? kDialogBottomLeft : kDialogLeft;
        if (x >= W - m.mRight)
            return y < m.mTop ? kDialogTopRight : y >= H - m.mBottom ? kDialogBottomRight : kDialogRight;
        if (y < m.mTop)
            return kDialogTop;
        if (y >= H - m.mBottom)
            return kDialogBottom;
    }
    if (!(mD.mStyle & kDialogTitleBar))
        return kDialogBody;
    // With a title bar the contents are no handle and give kDialogNone; without one the whole
    // inside counts as the body and can be used to drag.
    return Inside(mParts[kDialogTitle], x, y) ? kDialogTitle : kDialogNone;
}

// ---- input ----------------------------------------------------------------------------------

void WinDialog::PointerInParent(float out[2])
{
    // A drag is measured in the parent's coordinates, the space of the dialog's area, because the
    // dialog's own coordinates move along with it. With no parent the screen position is used as
    // it is.
    float screen[2] = {0.0f, 0.0f};
    if (auto* manager = dynamic_cast<WindowManager*>(GetWindowManager()))
        manager->GetMousePosition(screen);
    if (IWindow* parent = GetParent())
        parent->ScreenToLocal(screen[0], screen[1], out);
    else
    {
        out[0] = screen[0];
        out[1] = screen[1];
    }
}

bool WinDialog::OnMouseDown(float x, float y, uint32_t, uint32_t held)
{
    if (!(held & kHeldPrimary))
        return false;
    const int32_t part = HitTestPart(x, y);
    if (part == kDialogNone)
        return false;
    // Body and title move the dialog and the parts numbered after them resize it, so each group
    // needs its own style bit. This relies on the order of the part values.
    if (part <= kDialogTitle ? !(mD.mStyle & kDialogMovable) : !(mD.mStyle & kDialogResizable))
        return false;
    float p[2];
    PointerInParent(p);
    const WinRect& a = GetRealArea();
    // Stores how far the pointer is from the edges it will drag, measured inwards. OnMouseMove
    // applies the same signs in reverse, so the edge does not jump to the pointer on the first
    // move. The two have to be changed together.
    switch (part)
    {
    case kDialogRight:
    case kDialogBottom:
    case kDialogBottomRight:
        mGrab[0] = a.mRight - p[0];
        mGrab[1] = a.mBottom - p[1];
        break;
    case kDialogTopRight:
        mGrab[0] = a.mRight - p[0];
        mGrab[1] = p[1] - a.mTop;
        break;
    case kDialogBottomLeft:
        mGrab[0] = p[0] - a.mLeft;
        mGrab[1] = a.mBottom - p[1];
        break;
    default:
        mGrab[0] = p[0] - a.mLeft;
        mGrab[1] = p[1] - a.mTop;
        break;
    }
    mDragPart = part;
    if (IWindowHost* host = GetWindowManager(); host && !HasCapture(1))
        host->SetCapture(1, this);
    Invalidate();
    return true;
}

bool WinDialog::OnMouseUp(float, float, uint32_t, uint32_t held)
{
    // The primary button is still down, so another button was released and the drag goes on.
    if (held & kHeldPrimary)
        return false;
    if (IWindowHost* host = GetWindowManager(); host && HasCapture(1))
        host->ReleaseCapture(1, this);
    mDragPart = kDialogNone;
    Invalidate();
    return true;
}

bool WinDialog::OnMouseMove(float x, float y, uint32_t)
{
    // Without the capture no drag is running, and the move just picks the cursor for the part
    // under the pointer.
    if (!HasCapture(1))
    {
        uint32_t cursor = kCursorArrow;
        switch (HitTestPart(x, y))
        {
        case kDialogLeft:
        case kDialogRight:
            cursor = kCursorSizeWE;
            break;
        case kDialogTop:
        case kDialogBottom:
            cursor = kCursorSizeNS;
            break;
        case kDialogTopLeft:
        case kDialogBottomRight:
            cursor = kCursorSizeNWSE;
            break;
        case kDialogTopRight:
        case kDialogBottomLeft:
            cursor = kCursorSizeNESW;
            break;
        default:
            break;
        }
        SetCursorID(cursor);
        Invalidate();
        return true;
    }
    float p[2];
    PointerInParent(p);
    WinRect a = GetRealArea();
    const int32_t part = mDragPart;
    const float gx = mGrab[0], gy = mGrab[1];
    if (part == kDialogBody || part == kDialogTitle)
    {
        const float w = a.Width(), h = a.Height();
        a = {p[0] - gx, p[1] - gy, p[0] - gx + w, p[1] - gy + h};
    }
    else if (part != kDialogNone)
    {
        const float minW = mD.mMinWidth, maxW = mD.mMaxWidth, minH = mD.mMinHeight, maxH = mD.mMaxHeight;
        // The opposite edge stays fixed and the length is limited, not the position. With the
        // right edge at 300, a wanted left edge at 118 means a width of 182; a minimum of 200 puts
        // the left edge at 100. A corner passes one horizontal and one vertical test.
        if (part == kDialogLeft || part == kDialogTopLeft || part == kDialogBottomLeft)
            a.mLeft = a.mRight - Limit(a.mRight - (p[0] - gx), minW, maxW);
        if (part == kDialogRight || part == kDialogTopRight || part == kDialogBottomRight)
            a.mRight = a.mLeft + Limit(p[0] + gx - a.mLeft, minW, maxW);
        if (part == kDialogTop || part == kDialogTopLeft || part == kDialogTopRight)
            a.mTop = a.mBottom - Limit(a.mBottom - (p[1] - gy), minH, maxH);
        if (part == kDialogBottom || part == kDialogBottomLeft || part == kDialogBottomRight)
            a.mBottom = a.mTop + Limit(p[1] + gy - a.mTop, minH, maxH);
    }
    SetArea(a);
    Invalidate();
    return true;
}

bool WinDialog::HandleMessage(WinMessage& message)
{
    if (message.mType == kMsgButtonClick && message.GetUInt(0) == kDialogCloseButtonId)
    {
        if (GetParent())
        {
            // The dialog does not close itself; it sends a notification and leaves the decision to
            // the receiver. The sender is named by its command id, or by its control id when that
            // is 0. Without a parent the click is used up silently.
            WinMessage note = MakeMessage(kMsgDialogClose);
            note.SetUInt(0, GetCommandID() ? GetCommandID() : GetControlID()).SetUInt(1, kDialogCloseButtonId);
            SendNotification(note);
        }
        return true;
    }
    return WinHandlerBase::HandleMessage(message);
}

// ---- painting -------------------------------------------------------------------------------

bool WinDialog::Paint(PaintContext* context)
{
    IDrawable* drawable = GetDrawable();
    // Another kind of drawable does not know the part numbers, so the base class paints the window
    // as a whole.
    if (!drawable || !drawable->AsInterface(kIID_IDialogDrawable))
        return Window::Paint(context);
    auto paint = [&](int32_t part) {
        // The part number travels in the second member of the draw state, which tells the drawable
        // what to draw in the given rect.
        drawable->Paint(context, mParts[part], DrawState{0, uint32_t(part), GetFillColor(), GetShadeColor()});
    };
    paint(kDialogBody);
    if (mD.mStyle & kDialogTitleBar)
        paint(kDialogTitle);
    // The style is read as it is now while the rects come from the last pass, so a frame just
    // switched on still has empty rects and is skipped until the layout has run.
    if (mD.mStyle & kDialogResizeFrame)
        for (int32_t part = kDialogLeft; part <= kDialogBottomRight; ++part)
            if (mParts[part].Width() > 0.0f && mParts[part].Height() > 0.0f)
                paint(part);
    return true;
}

} // namespace Zo::AxlWin
