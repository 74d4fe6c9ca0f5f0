/*
 * Shows a message above a row of buttons and reports which button was pressed. The setters store a
 * value and mark the layout as needed; UpdateLayout later turns the stored values into child
 * windows, then measures and places them. That pass also leaves the row width and button height
 * behind, from which SizeToContent works out the client size. A click goes from HandleMessage to
 * Choose, which ends the modal run or sends a notification. The box holds its own reference on its
 * buttons, its text window and the shared drawable, and gives them back in Dispose or the
 * destructor.
 */
#include "ui/controls/dialog/WinMessageBox.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "ui/controls/button/ButtonDrawables.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/text/WinText.h"

namespace Zo::AxlWin {

namespace {

constexpr uint32_t kTextClass = 0x0F170DC1u;

// The property code is handed the address of a WinMessageBoxFields, not of the window, so the way
// back to the box is the owner pointer its constructor stores there. A null address gives null,
// which the accessors below answer with false.
WinMessageBox* OwnerOf(const ValueRef& object)
{
    return object.mpAddress ? static_cast<WinMessageBoxFields*>(object.mpAddress)->mpOwner : nullptr;
}

// Resolves the base link of the property table to the dialog's own field block, so the inherited
// properties are reached through the same object.
bool LocateDialog(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinMessageBox* box = OwnerOf(object);
    if (!box)
        return false;
    ClassValueRef base;
    // The qualified call is needed: a virtual call would land in WinMessageBox::GetClassDescriptor
    // and link the record to itself instead of to its base.
    box->WinDialog::GetClassDescriptor(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}

// The value is an array of object pointers, of which the first is used. An empty value clears the
// drawable. Going through the setter keeps the reference count right and marks the layout.
bool SetButtonDrawable(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinMessageBox* box = OwnerOf(object);
    if (!box)
        return false;
    auto* objects = static_cast<IClassObject* const*>(value.mpAddress);
    box->SetSharedButtonDrawable(objects && value.mCount ? objects[0] : nullptr);
    return true;
}

bool LocateObject(ValueRef& out, const ValueRef&, const PropertyDescriptor&, LayoutDeserializer*)
{
    // Only the type is described here and the address stays null, since the drawable is stored
    // through SetButtonDrawable and not written in place.
    out = {BuiltInTypeRecord(kTypeObject), nullptr, 1};
    return out.mpType != nullptr;
}

void PostLoad(ISerializable* object)
{
    // OnLoaded is not virtual, so the pointer must have the message box type for its version to
    // run; that one calls the dialog's in turn.
    if (auto* box = static_cast<WinMessageBox*>(object->AsInterface(kIID_IWinMessageBox)))
        box->OnLoaded();
}

const PropertyAccessor kBaseAccessor{nullptr, nullptr, &LocateDialog};
const PropertyAccessor kButtonDrawableAccessor{&SetButtonDrawable, nullptr, &LocateObject};

// Offsets count from the start of WinMessageBoxFields and therefore fit only the address
// GetClassDescriptor hands out. The first entry links to the dialog's properties. The text color
// has no entry because it is kept outside that struct.
const PropertyDescriptor kWinMessageBoxProperties[] = {
    {nullptr, &kBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {"ButtonSet", nullptr, 0xEEC2C000u, kTypeUInt32, offsetof(WinMessageBoxFields, mButtonSet), 1},
    {"Text", nullptr, 0xEEC2C001u, kTypeString, offsetof(WinMessageBoxFields, mText), 1},
    {"TextStyle", nullptr, 0xEEC2C002u, kTypeUInt32, offsetof(WinMessageBoxFields, mTextStyleId), 1},
    {"TextMargins", &MarginsAccessor().mAccessor, 0xEEC2C003u, kTypeStruct, offsetof(WinMessageBoxFields, mTextMargins),
     1},
    {"ButtonMargins", &MarginsAccessor().mAccessor, 0xEEC2C007u, kTypeStruct,
     offsetof(WinMessageBoxFields, mButtonMargins), 1},
    {"ButtonTextStyle", nullptr, 0xEEC2C00Bu, kTypeUInt32, offsetof(WinMessageBoxFields, mButtonTextStyleId), 1},
    {"MinButtonWidth", nullptr, 0xEEC2C00Cu, kTypeFloat, offsetof(WinMessageBoxFields, mMinButtonWidth), 1},
    {"MinButtonHeight", nullptr, 0xEEC2C00Du, kTypeFloat, offsetof(WinMessageBoxFields, mMinButtonHeight), 1},
    {"ButtonSpacing", nullptr, 0xEEC2C00Eu, kTypeFloat, offsetof(WinMessageBoxFields, mButtonSpacing), 1},
    {"ButtonAlignment", nullptr, 0xEEC2C00Fu, kTypeUInt32, offsetof(WinMessageBoxFields, mButtonAlignment), 1},
    {"ButtonDrawable", &kButtonDrawableAccessor, 0xEEC2C010u, kTypeObject, 0, 1},
    {"Margin", nullptr, 0xEEC2C011u, kTypeFloat, offsetof(WinMessageBoxFields, mMargin), 1},
};

const TypeRecord kWinMessageBoxRecord{kRecordClass, kCID_WinMessageBox, sizeof(WinMessageBoxFields),
                                      kWinMessageBoxProperties, uint32_t(std::size(kWinMessageBoxProperties)),
                                      nullptr, nullptr, &PostLoad};

IClassObject* CreateWinMessageBoxObject(ICoreAllocator* allocator)
{
    WinMessageBox* box = NewAllocated<WinMessageBox>("AxlWin/Zo::AxlWinControls::WinMessageBox", allocator);
    return box ? static_cast<IWindow*>(box) : nullptr;
}

cWinClassFactory gWinMessageBoxFactory(kCID_WinMessageBox, "WinMessageBox", &CreateWinMessageBoxObject);

} // namespace

bool RegisterWinMessageBox()
{
    return RegisterWinFactory(gWinMessageBoxFactory);
}

const TypeRecord& WinMessageBox::Record()
{
    return kWinMessageBoxRecord;
}

WinMessageBox::WinMessageBox()
{
    // OwnerOf depends on this pointer; without it the base link and the drawable property would
    // fail.
    mM.mpOwner = this;
}

// Releases whatever Dispose has not. Dispose empties the list and clears the pointers, so after it
// nothing here is released a second time.
WinMessageBox::~WinMessageBox()
{
    for (WinButton* button : mButtons)
        button->Release();
    mButtons.clear();
    if (mpText)
        mpText->Release();
    if (mM.mpButtonDrawable)
        mM.mpButtonDrawable->Release();
}

void* WinMessageBox::AsInterface(uint32_t id)
{
    if (id == kIID_IWinMessageBox)
        return this;
    return WinDialog::AsInterface(id);
}

void WinMessageBox::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mM;
    out.mCount = 1;
    out.mClassId = kCID_WinMessageBox;
}

// Gives up the box's own references before the dialog part is disposed, and leaves an empty list
// and null pointers so that the destructor finds nothing to do.
bool WinMessageBox::Dispose()
{
    for (WinButton* button : mButtons)
        button->Release();
    mButtons.clear();
    if (mpText)
    {
        mpText->Release();
        mpText = nullptr;
    }
    SetSharedButtonDrawable(nullptr);
    return WinDialog::Dispose();
}

void WinMessageBox::OnLoaded()
{
    // Buttons present at this point are dropped, so the next layout builds the row from the button
    // set that was just loaded.
    RemoveAllButtons();
    WinDialog::OnLoaded();
}

// ---- settings -------------------------------------------------------------------------------

void WinMessageBox::SetButtonSet(uint32_t set)
{
    // Setting the same set again keeps the present buttons. A different one removes all of them,
    // including those added through AddButton by the application, and the next layout builds the
    // new set.
    if (set == mM.mButtonSet)
        return;
    mM.mButtonSet = set;
    RemoveAllButtons();
}

void WinMessageBox::SetText(std::u16string_view text)
{
    // The text ends at the first null character, if there is one: a view of five characters with a
    // null at index 2 is stored as its first two.
    const size_t end = text.find(u'\0');
    mM.mText.Assign(end == std::u16string_view::npos ? text : text.substr(0, end));
    SetNeedsLayout(true);
}

void WinMessageBox::SetMessageStyleID(uint32_t id)
{
    mM.mTextStyleId = id;
    SetNeedsLayout(true);
}

// The color is only stored here; UpdateLayout passes it to the text window, which may not exist
// yet.
void WinMessageBox::SetTextColor(uint32_t argb)
{
    mTextColor = argb;
    SetNeedsLayout(true);
}

void WinMessageBox::SetTextMargins(const Margins& margins)
{
    mM.mTextMargins = margins;
    SetNeedsLayout(true);
}

void WinMessageBox::SetButtonMargins(const Margins& margins)
{
    mM.mButtonMargins = margins;
    SetNeedsLayout(true);
}

void WinMessageBox::SetButtonTextStyleID(uint32_t id)
{
    mM.mButtonTextStyleId = id;
    SetNeedsLayout(true);
}

void WinMessageBox::GetMinButtonSize(float& w, float& h) const
{
    w = mM.mMinButtonWidth;
    h = mM.mMinButtonHeight;
}

void WinMessageBox::SetMinButtonSize(float w, float h)
{
    mM.mMinButtonWidth = w;
    mM.mMinButtonHeight = h;
    SetNeedsLayout(true);
}

void WinMessageBox::SetButtonSpacing(float spacing)
{
    mM.mButtonSpacing = spacing;
    SetNeedsLayout(true);
}

void WinMessageBox::SetButtonAlignment(uint32_t alignment)
{
    mM.mButtonAlignment = alignment;
    SetNeedsLayout(true);
}

void WinMessageBox::SetSharedButtonDrawable(IClassObject* drawable)
{
    zostl::IntrusivePtrAssign(mM.mpButtonDrawable, drawable);
    SetNeedsLayout(true);
}

void WinMessageBox::SetMargin(float margin)
{
    mM.mMargin = margin;
    SetNeedsLayout(true);
}

// ---- buttons --------------------------------------------------------------------------------

bool WinMessageBox::AddButton(std::u16string_view caption, uint32_t result)
{
    WinButton* button = WinButton::CreateButton(kButtonPush, 0, 0);
    if (!button)
        return false;
    // This reference belongs to mButtons and is separate from the parent's hold on its child. It
    // is released when the child cannot be added, in RemoveAllButtons, in Dispose or in the
    // destructor.
    button->AddRef();
    // The control id carries the result: HandleMessage reads it back and passes it to Choose.
    button->SetControlID(result);
    button->SetCaption(caption);
    button->SetFlags(kWinKeptOnLoad, true);
    if (!AddChild(button))
    {
        button->Release();
        return false;
    }
    mButtons.push_back(button);
    SetNeedsLayout(true);
    return true;
}

void WinMessageBox::RemoveAllButtons()
{
    std::vector<WinButton*> buttons;
    // The list is emptied before any child is destroyed, so code that runs during the destruction
    // does not find half-removed buttons in mButtons.
    buttons.swap(mButtons);
    for (WinButton* button : buttons)
    {
        // The list's reference is released after DestroyChild, which keeps the pointer valid
        // during that call.
        DestroyChild(button);
        button->Release();
    }
    SetNeedsLayout(true);
}

bool WinMessageBox::TextShown() const
{
    return mpText && (mpText->GetFlags() & kWinVisible);
}

// ---- layout ---------------------------------------------------------------------------------

bool WinMessageBox::UpdateLayout()
{
    if (!WinDialog::UpdateLayout())
        return false;
    // The standard set is made only for an empty row, so buttons added by the application take its
    // place. A set value outside the four cases leaves the row empty.
    if (mButtons.empty())
        switch (mM.mButtonSet)
        {
        case kButtonsOk:
            AddButton(u"OK", kResultOk);
            break;
        case kButtonsOkCancel:
            AddButton(u"OK", kResultOk);
            AddButton(u"Cancel", kResultCancel);
            break;
        case kButtonsYesNo:
            AddButton(u"Yes", kResultYes);
            AddButton(u"No", kResultNo);
            break;
        case kButtonsYesNoCancel:
            AddButton(u"Yes", kResultYes);
            AddButton(u"No", kResultNo);
            AddButton(u"Cancel", kResultCancel);
            break;
        default:
            break;
        }

    // A text needs both characters and a nonzero style. If either is missing, an existing text
    // window is hidden and kept, and setting the visible flag brings it back later.
    if (!mM.mText.Empty() && mM.mTextStyleId != 0)
    {
        if (!mpText)
            if (WinText* text = WinText::CreateWinText(0xFFFFFFFFu, kTextClass))
            {
                text->AddRef();
                if (AddChild(text))
                    mpText = text;
                else
                    text->Release();
            }
        if (mpText)
        {
            mpText->SetCaption(mM.mText.View());
            mpText->SetTextStyleID(mM.mTextStyleId);
            mpText->SetFlags(kWinVisible | kWinKeptOnLoad | kWinIgnoresMouse, true);
            mpText->SetTextColor(mTextColor);
            mpText->SetMargins(mM.mTextMargins.mLeft, mM.mTextMargins.mTop, mM.mTextMargins.mRight,
                               mM.mTextMargins.mBottom);
        }
    }
    else if (mpText)
        mpText->SetFlags(kWinVisible, false);

    // All buttons get one common size, which starts at the minimum and can only grow in the loop.
    // With a minimum width of 70 and preferred widths of 60 and 95, the first button is set to 70
    // and the second to 95.
    float width = mM.mMinButtonWidth, height = mM.mMinButtonHeight;
    auto* look = mM.mpButtonDrawable ? static_cast<ButtonDrawable*>(mM.mpButtonDrawable->AsInterface(kIID_IButtonDrawable))
                                     : nullptr;
    for (WinButton* button : mButtons)
    {
        const Margins& m = mM.mButtonMargins;
        button->SetCaptionMargins(m.mLeft, m.mTop, m.mRight, m.mBottom);
        button->SetTextStyleID(mM.mButtonTextStyleId);
        if (look)
            button->SetButtonDrawable(look);
        float size[2] = {button->GetArea().Width(), button->GetArea().Height()};
        float preferred[2] = {0.0f, 0.0f};
        WinMessage request = MakeMessage(kMsgPreferredSize, button);
        request.SetUInt(0, 0).SetPointer(3, preferred);
        if (button->RunMessage(request))
            size[0] = preferred[0];
        width = std::max(width, size[0]);
        height = std::max(height, size[1]);
        button->SetArea({0.0f, 0.0f, width, height});
    }
    // The second pass is needed because earlier buttons were sized before the largest was known;
    // in the example above it brings both to 95.
    for (WinButton* button : mButtons)
        button->SetArea({0.0f, 0.0f, width, height});
    const float n = float(mButtons.size());
    // There is one gap fewer than there are buttons: two of width 95 with spacing 10 make a row of
    // 200. The empty case is separate, as the formula would give a negative spacing.
    mRowWidth = mButtons.empty() ? 0.0f : n * width + (n - 1.0f) * mM.mButtonSpacing;
    mButtonHeight = mButtons.empty() ? 0.0f : height;

    const WinRect& client = GetClientArea();
    const float margin = mM.mMargin;
    // Keeps one margin between text and buttons and one below the buttons. In a client area from 0
    // to 150 with button height 30 and margin 5, the text ends at 110.
    if (TextShown())
        mpText->SetArea({client.mLeft + margin, client.mTop + margin, client.mRight - margin,
                         client.mBottom - mButtonHeight - 2.0f * margin});
    if (!mButtons.empty())
    {
        const float top = TextShown() ? mpText->GetArea().mBottom + margin : client.mTop + margin;
        // Centers the row in the height left over. With the text ending at 110 the top is 115 and
        // nothing is left, so y is 115. Without a text the top is 5, leaving 110, and y is 60.
        const float y = top + (client.mBottom - top - mButtonHeight - margin) / 2.0f;
        float x = client.mLeft;
        // 1 is left, 2 is right and 3 is centered; other values start at the client edge without a
        // margin. Centered, a row of 200 in a client area from 0 to 300 with margin 5 starts at
        // 50.
        switch (mM.mButtonAlignment)
        {
        case 1:
            x = client.mLeft + margin;
            break;
        case 2:
            x = client.mRight - mRowWidth - margin;
            break;
        case 3:
            x = client.mLeft + margin + (client.Width() - mRowWidth - 2.0f * margin) / 2.0f;
            break;
        default:
            break;
        }
        for (WinButton* button : mButtons)
        {
            const float w = button->GetArea().Width(), h = button->GetArea().Height();
            button->SetArea({x, y, x + w, y + h});
            x += w + mM.mButtonSpacing;
        }
    }
    return true;
}

void WinMessageBox::SizeToContent()
{
    // The layout must come first: it creates the children and sets the row width and button height
    // read below.
    UpdateLayout();
    float minW = 0.0f, minH = 0.0f, maxW = 0.0f, maxH = 0.0f;
    GetMinClientSize(minW, minH);
    GetMaxClientSize(maxW, maxH);
    const float margin = mM.mMargin;
    float W = mRowWidth, H = mButtonHeight;
    if (minW > 2.0f * margin + W)
        W = minW;
    if (minH > 2.0f * margin + H)
        H = minH;
    if (TextShown())
    {
        mpText->SizeToTextNoRedraw(false);
        float tw = mpText->GetArea().Width(), th = mpText->GetArea().Height();
        // Narrows a text that is wider than the row until it is at most four times as wide as
        // high. Each step takes 10 off, but not below W, and measures the height again. At 600 by
        // 20 it goes on; at 240 by 60 it stops.
        while (W < tw && tw > 4.0f * th)
        {
            const float before = tw;
            tw = tw > maxW ? maxW : std::max(tw - 10.0f, W);
            // Ends the loop when a step no longer makes the width smaller, as with a float so
            // large that taking 10 away changes nothing.
            if (!(tw < before))
                break;
            mpText->SetSize(tw, th);
            mpText->SizeToTextNoRedraw(true);
            th = mpText->GetArea().Height();
        }
        // Adds the text and the gap above the buttons; the outer margins follow in SetClientSize.
        // Text height 40, buttons 30 and margin 5 give 75, then 85, and UpdateLayout leaves the
        // text exactly 40 in that height.
        H = margin + th + H;
        W = std::max(W, tw);
    }
    SetClientSize(W + 2.0f * margin, H + 2.0f * margin);
}

// ---- results --------------------------------------------------------------------------------

void WinMessageBox::Choose(uint32_t result)
{
    auto* manager = dynamic_cast<WindowManager*>(GetWindowManager());
    if (manager && manager->IsModal(this))
    {
        manager->PopModal(this, int32_t(result));
        return;
    }
    WinMessage note = MakeMessage(kMsgMessageBoxResult);
    note.SetUInt(0, GetCommandID() ? GetCommandID() : GetControlID()).SetUInt(1, result);
    SendNotification(note);
}

bool WinMessageBox::HandleMessage(WinMessage& message)
{
    if (message.mType != kMsgButtonClick)
        return WinDialog::HandleMessage(message);
    // Clicks are matched by source window and not by id, so another child that shares an id with a
    // result is not taken for a button of the row.
    for (WinButton* button : mButtons)
        if (message.mpSource == static_cast<IWindow*>(button))
        {
            Choose(button->GetControlID());
            return true;
        }
    // The title bar's close button counts as Cancel. It is answered here and not passed on to the
    // dialog's handler, while clicks from other sources still go there.
    if (message.GetUInt(0) != kDialogCloseButtonId)
        return WinDialog::HandleMessage(message);
    Choose(kResultCancel);
    return true;
}

} // namespace Zo::AxlWin
