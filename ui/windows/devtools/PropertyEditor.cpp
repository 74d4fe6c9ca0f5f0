/*
 * Shows one property list as a column of editable rows and writes the changes back to it. An owner
 * object creates the window object, shows or hides it on a toggle message and takes it down again;
 * the window's procedure sends the UI messages to a single handler. Picking a group fills the list
 * grid, and picking a list there rebuilds the rows together with the maps that later messages use
 * to get from a command number to a window. Edits, check boxes and spinners change the list object
 * held by the property manager, while the save command hands that list to the resource manager.
 * The layout must be bound before rows can be built, and the maps hold bare window pointers, so
 * they have to be emptied whenever the rows are destroyed.
 */
#include "ui/windows/devtools/PropertyEditor.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyListResource.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/IDatabase.h"
#include "app/resources/package/RecordInfo.h"
#include "app/resources/ResourceManager.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/dialog/WinDialog.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/grid/GridTypes.h"
#include "ui/controls/grid/WinGrid.h"
#include "ui/controls/scrollbar/WinScrollbar.h"
#include "ui/controls/text/WinText.h"
#include "ui/controls/textedit/WinTextEdit.h"
#include "ui/windows/core/CallbackWinProc.h"
#include "ui/windows/root/MainWin.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/HexDigit.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

constexpr uint32_t kMsgButton = 0x287259F6;
// These types are stored as consecutive floats and get a group window with one number editor per
// component. A type that has neither its own case in AddRow nor an entry here gets no row.
constexpr uint16_t kVectorTypes[] = {kVariantTypeVector2, kVariantTypeVector3, kVariantTypeVector4,
                                     kVariantTypeColorRGB, kVariantTypeColorRGBA};

// The context pointer is the object that Bind passed when it made the procedure, so the cast holds
// as long as the procedure is removed before that object goes.
bool OnEditorMessage(IWindow* window, WinMessage& message, void* editor)
{
    return static_cast<PropertyEditorUI*>(editor)->HandleUIMessage(window, message);
}

template <typename... A>
std::u16string Format(const char* format, A... values)
{
    // snprintf cuts the result at 63 characters. The longest text asked for here is "%f" of the
    // largest negative float: a sign, 39 digits, the point and 6 decimals, 47 characters in all.
    char text[64];
    std::snprintf(text, sizeof text, format, values...);
    return ConvertToString16FromString8(text);
}

bool IsVector(uint16_t type)
{
    for (uint16_t t : kVectorTypes)
        if (t == type)
            return true;
    return false;
}

// Meaningful only for types that IsVector accepts; whatever is not named here counts as 4.
uint32_t ComponentCount(uint16_t type)
{
    return type == kVariantTypeVector2 ? 2 : (type == kVariantTypeVector3 || type == kVariantTypeColorRGB) ? 3 : 4;
}

// The text goes in once the edit is in its row (an edit takes text while it is in a tree).
void SetEditText(IWindow* window, const std::u16string& text)
{
    if (auto* edit = static_cast<WinTextEdit*>(window->AsInterface(kIID_IWinTextEdit)))
        edit->SetText(text, false);
}

// A null window and a window that is not a text edit both give an empty string, so callers need no
// check of their own.
std::u16string EditText(IWindow* window)
{
    auto* edit = window ? static_cast<WinTextEdit*>(window->AsInterface(kIID_IWinTextEdit)) : nullptr;
    return edit ? std::u16string(edit->GetText()) : std::u16string();
}

// The text through the value's own conversion into the fixed type (9, 10 or 13).
ZoVariant Converted(uint16_t type, const std::u16string& text)
{
    ZoVariant target;
    const uint64_t zero = 0;
    // The target gets its type, locked, before the text is assigned, so the assignment has to
    // convert instead of turning the target into a string. The eight zero bytes cover the 4-byte
    // types this is called with.
    target.Assign(type, kVariantFlagTypeLocked, &zero, GetVariantScalarSize(type), 1);
    ZoVariant source;
    source.SetString16(&text);
    target = source;
    return target;
}

float ParseFloat(const std::u16string& text)
{
    ZoVariant value = Converted(kVariantTypeFloat, text);
    const float* f = value.GetFloatPtr();
    // Text that leaves no float behind counts as 0.
    return f ? *f : 0.0f;
}

// A C-style integer: optional sign, "0x" hexadecimal, a leading "0" octal, else decimal;
// parsing stops at the first character that does not fit the base.
uint32_t ParseAutoBase(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    uint32_t base = 10;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    } else if (i < text.size() && text[i] == u'0') {
        // The leading zero is not skipped but read as the first digit, so "0" alone still gives 0,
        // "010" gives 8, and "08" gives 0 because 8 ends the loop.
        base = 8;
    }
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        // HexDigitValue also knows letters, so the base check is what stops a decimal number at
        // "a" (10 is not below 10). "12.5" ends at the point and gives 12.
        const int digit = Zo::HexDigitValue(text[i]);
        if (digit < 0 || uint32_t(digit) >= base)
            break;
        // Unsigned arithmetic wraps modulo 2^32 on overflow. "-1" comes out as 0xFFFFFFFF, which
        // StepValue turns back into -1 by its cast to int32_t.
        value = value * base + uint32_t(digit);
    }
    return negative ? 0u - value : value;
}

} // namespace

// ---- the owner ----------------------------------------------------------------------------------

OVUIPropertyEditor::~OVUIPropertyEditor()
{
    // Covers an owner that is destroyed without a Shutdown; after one, both pointers are null and
    // the call does nothing.
    Shutdown();
}

int32_t OVUIPropertyEditor::Release()
{
    // The count is copied because the member is gone once the object has deleted itself.
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

void OVUIPropertyEditor::Initialize()
{
    // mMade is set only after the layout has been bound, so a failed attempt can be repeated by a
    // later call, while a successful one is not repeated.
    if (mMade)
        return;
    mpUI = new PropertyEditorUI;
    mpUI->AddRef();
    // On failure the pointer is cleared along with the reference, because HandleMessage and
    // Shutdown take a non-null mpUI for a window that is bound.
    if (!mpUI->BindLayout(u"PropertyEditor", 0x40464100)) {
        mpUI->Release();
        mpUI = nullptr;
        return;
    }
    mMade = true;
    // The server is remembered so that Shutdown removes the handlers from the same one they were
    // added to.
    mpServer = MainWin::Server();
    if (mpServer) {
        mpServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), PropertyEditorUI::kMsgToggle);
        mpServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgListChanged);
    }
}

bool OVUIPropertyEditor::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    // The message object is ignored because the window's own close button sends this id with a
    // null message. Showing makes the window first if that has not succeeded yet, and does nothing
    // if it fails again.
    if (messageId == PropertyEditorUI::kMsgToggle) {
        if (mpUI && mpUI->GetLayout().IsVisible()) {
            mpUI->GetLayout().SetVisible(false);
        } else {
            if (!mMade)
                Initialize();
            if (mpUI)
                mpUI->GetLayout().SetVisible(true);
        }
        return true;
    }
    // Nothing is reloaded here; the result only tells whether a list is chosen, that is, whether
    // group and instance are both non-zero.
    if (messageId == kMsgListChanged)
        return mpUI && mpUI->GetGroup() != 0 && mpUI->GetInstance() != 0;
    return false;
}

void OVUIPropertyEditor::Shutdown()
{
    // Unload comes before Release because the window procedure holds a bare pointer to the UI
    // object and must be off the frame before that object can go.
    if (mpUI) {
        mpUI->Unload();
        mpUI->Release();
        mpUI = nullptr;
    }
    if (mpServer) {
        mpServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), PropertyEditorUI::kMsgToggle,
                                Zo::Messaging::kPriorityAny);
        mpServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgListChanged,
                                Zo::Messaging::kPriorityAny);
        mpServer = nullptr;
    }
}

// ---- the window object --------------------------------------------------------------------------

PropertyEditorUI::PropertyEditorUI() = default;

PropertyEditorUI::~PropertyEditorUI()
{
    Unload();
}

// The order matters: the procedure comes off while the frame pointer is still valid, then the
// borrowed window pointers and the maps are cleared, and the layout that supplied the windows goes
// last. The pointers were taken without a reference, so none is released here.
void PropertyEditorUI::Unload()
{
    if (mpFrame && mpProcedure)
        mpFrame->RemoveWinProc(mpProcedure);
    if (mpProcedure)
        mpProcedure->Release();
    mpProcedure = nullptr;
    mpFrame = mpMainPanel = mpChooser = mpRows = mpTitle = nullptr;
    mpScrollbar = nullptr;
    mpGroupGrid = mpListGrid = nullptr;
    mEditByProperty.clear();
    mEditBySpinner.clear();
    mCheckBoxByProperty.clear();
    mBuiltTexts.clear();
    mLayout.Unload(true);
}

int32_t PropertyEditorUI::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

// The reference added here is the one Unload releases. If the procedure cannot be made, the window
// stays without a message handler and BindLayout still goes on.
void PropertyEditorUI::Bind(IWindow* window)
{
    mpProcedure = NewAllocated<cCallbackWinProc>("OV_UI/OVUIPropertyEditor/mPropUI", GetAllocator(), &OnEditorMessage,
                                                 0x81u, 0, this);
    if (!mpProcedure)
        return;
    mpProcedure->AddRef();
    window->AddWinProc(mpProcedure);
}

bool PropertyEditorUI::BindLayout(const char16_t* name, uint32_t group)
{
    if (!mLayout.LoadByName(name, group, true, 0x05B598FA))
        return false;
    // The layout's window list is tried first, with the last match winning; the search by id is
    // the fallback.
    for (IWindow* window : mLayout.GetWindows())
        if (window && window->GetControlID() == kFrame)
            mpFrame = window;
    if (!mpFrame)
        mpFrame = mLayout.FindWindowByID(kFrame, true);
    // The frame is the one window that has to exist. The other controls may be missing from the
    // layout, so code that uses them has to check for null.
    if (!mpFrame)
        return false;
    Bind(mpFrame);
    mpFrame->SetFlags(kWinVisible, false);
    mLayout.SetVisible(false);
    mpMainPanel = mLayout.FindWindowByID(kMainPanel, true);
    mpChooser = mLayout.FindWindowByID(kChooserPanel, true);
    for (auto [id, grid] : {std::pair{kGroupGrid, &mpGroupGrid}, std::pair{kListGrid, &mpListGrid}})
        if (IWindow* window = mLayout.FindWindowByID(id, true)) {
            *grid = static_cast<WinGrid*>(window->AsInterface(kIID_IWinGrid));
            if (*grid)
                (*grid)->SetSelectionMode(1, 1);
        }
    mpRows = mLayout.FindWindowByID(kRows, true);
    if (IWindow* bar = mLayout.FindWindowByID(kScrollbar, true))
        mpScrollbar = static_cast<WinScrollbar*>(bar->AsInterface(kIID_IWinScrollbar));
    if (mpScrollbar) {
        // A range of 0 or less counts as 1, so that the ratio below stays finite.
        mScrollRange = float(std::max(mpScrollbar->GetMaximum(), 1));
        // The page is the share of the rows that one view covers: a range of 100 and a ratio of 2
        // give a page of 50. LoadPropertyList works the ratio out anew for each list.
        mpScrollbar->SetPageSize(int32_t(std::lround(mScrollRange / mScrollRatio)), true);
    }
    mpTitle = mLayout.FindWindowByID(kTitle, true);
    // The title stays hidden until a list is picked, since it shows that list's name.
    if (mpTitle)
        mpTitle->SetFlags(kWinVisible, false);
    return true;
}

// For a vector property this is the editor of the last component built, because the components
// share one key in the map.
IWindow* PropertyEditorUI::GetEdit(uint32_t property) const
{
    const auto found = mEditByProperty.find(property);
    return found != mEditByProperty.end() ? found->second : nullptr;
}

IWindow* PropertyEditorUI::GetCheckBox(uint32_t property) const
{
    const auto found = mCheckBoxByProperty.find(property);
    return found != mCheckBoxByProperty.end() ? found->second : nullptr;
}

// Gives the command of the property's first "+" button, for a vector that of its first component,
// or 0xFFFFFFFF if there is none.
uint32_t PropertyEditorUI::GetSpinnerCommand(uint32_t property) const
{
    const auto found = mFirstSpinner.find(property);
    return found != mFirstSpinner.end() ? found->second : 0xFFFFFFFFu;
}

bool PropertyEditorUI::HandleUIMessage(IWindow*, WinMessage& message)
{
    // A hidden editor handles nothing and leaves the message to others.
    if (!mLayout.IsVisible())
        return false;
    switch (message.mType) {
    case kMsgDialogClose:
        if (message.GetUInt(0) == kChooserPanel) {
            if (mpChooser)
                mpChooser->SetFlags(kWinVisible, false);
            return true;
        }
        // The window does not hide itself: the toggle goes to the owner, which finds the layout
        // visible and hides it. The chooser panel is merely switched off.
        if (message.GetUInt(0) == kMainPanel) {
            if (Zo::Messaging::MessageServer* server = MainWin::Server())
                server->Send(kMsgToggle, nullptr);
            return true;
        }
        return false;
    case kMsgEditChanged:
        // The number in the message is the editor's command id, which is the property id even for
        // a vector component. Finding just the last component is enough, since ApplyEditedValue
        // moves on to the group and reads every component editor in it.
        if (IWindow* edit = GetEdit(message.GetUInt(0))) {
            ApplyEditedValue(edit);
            return true;
        }
        return false;
    // The order decides what a command means: the fixed commands first, then a property that has a
    // check box, and the rest is tried as a spinner. StepValue ignores numbers it does not know.
    case kMsgButton: {
        const uint32_t command = message.GetUInt(0);
        if (command == kSaveCommand)
            SaveAll();
        else if (command == kShowChooserCommand || command == kHideChooserCommand) {
            if (mpChooser)
                mpChooser->SetFlags(kWinVisible, command == kShowChooserCommand);
        } else if (IWindow* box = GetCheckBox(command))
            ApplyCheckBox(box);
        else
            StepValue(command);
        return true;
    }
    case kMsgScrollbarValue: {
        // Messages from other scrollbars are passed on.
        if (!mpScrollbar || message.mpSource != static_cast<IWindow*>(mpScrollbar))
            return false;
        const int32_t value = mpScrollbar->GetValue();
        const int32_t delta = value - mScrollValue;
        mScrollValue = value;
        // Rows move against the scroll direction by the change since the last message. With a
        // ratio of 2.5, going from 10 to 14 is a delta of 4 and takes the top from 60 to 50.
        mRowsTop -= mScrollRatio * float(delta);
        if (mpRows)
            mpRows->SetPosition(mRowsLeft, mRowsTop);
        UpdateRowVisibility();
        return true;
    }
    case kGridMsgCellPressed: {
        int32_t column = 0, row = 0;
        if (message.GetUInt(0) == kGroupGrid && mpGroupGrid) {
            // The group is stored in passing, because a later press in the list grid supplies only
            // the instance.
            if (mpGroupGrid->GetFirstSelected(column, row))
                FillListGrid(mGroup = mpGroupGrid->GetCellData(column, row));
            return true;
        }
        if (message.GetUInt(0) == kListGrid && mpListGrid) {
            // A cell whose data is 0 stands for no list and is ignored.
            if (mpListGrid->GetFirstSelected(column, row))
                if (const uint32_t instance = mpListGrid->GetCellData(column, row)) {
                    std::u16string text;
                    mpListGrid->GetCellText(column, row, text);
                    if (mpTitle) {
                        mpTitle->SetFlags(kWinVisible, true);
                        mpTitle->SetCaption(text);
                        mpTitle->Invalidate();
                    }
                    LoadPropertyList(mGroup, instance);
                }
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

namespace {

// Accepts the property lists of one group. FillListGrid gives it to the query and then applies it
// again to the result.
class cListKeyFilter final : public IDatabaseKeyFilter
{
public:
    explicit cListKeyFilter(uint32_t group) : mGroup(group) {}
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override
    {
        return key.mType == PropertyEditorUI::kPropertyListType && key.mGroup == mGroup;
    }

private:
    uint32_t mGroup;
};

} // namespace

void PropertyEditorUI::FillListGrid(uint32_t group)
{
    if (!mpListGrid)
        return;
    mpListGrid->RemoveAllCells();
    ResourceManager* resources = ResourceManager::Get();
    if (!resources)
        return;
    std::vector<Zo::ResourceKey> found;
    cListKeyFilter filter(group);
    resources->GetUniqueKeys(&found, &filter, nullptr);
    // A database may hand over more than its filter lets through.
    std::vector<Zo::ResourceKey> keys;
    // Accept does not look at the record info, so a blank one will do.
    RecordInfo info{};
    for (const Zo::ResourceKey& key : found)
        if (filter.Accept(key, info))
            keys.push_back(key);
    mpListGrid->SetCounts(1, int32_t(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) {
        std::u16string text;
        resources->GetKeyName(keys[i], text);
        // A list without a name is shown by the text of its key.
        if (text.empty())
            ResourceKeyToWideString(keys[i], text);
        mpListGrid->SetCellText(0, int32_t(i), text.c_str(), uint32_t(text.size()), 0, false);
        // The instance is enough to find the list again on a press, since the filter has fixed the
        // type and mGroup holds the group.
        mpListGrid->SetCellData(0, int32_t(i), keys[i].mInstance);
    }
}

// A non-null result carries a reference that the caller must release. Null means there is no
// property manager or it has no list for the current group and instance.
cPropertyList* PropertyEditorUI::GetList()
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(mInstance, mGroup, list))
        return nullptr;
    return list;
}

void PropertyEditorUI::ClearRows()
{
    mCursorX = 0;
    mCursorY = 10;
    mRowsLeft = 8;
    mRowsTop = 60;
    if (mpRows) {
        mpRows->SetPosition(mRowsLeft, mRowsTop);
        // This destroys the windows that the edit, spinner and check box maps point to, so the
        // caller has to empty those maps before they are used again.
        mpRows->DestroyAllChildren();
    }
    // Set before the scrollbar is reset, so that a value message caused by the reset yields a
    // delta of 0 and does not move the rows.
    mScrollValue = 0;
    if (mpScrollbar)
        mpScrollbar->SetValue(0, true);
    // The built texts are keyed by window address, which a new window could be given again, so old
    // entries must not stay.
    mBuiltTexts.clear();
}

void PropertyEditorUI::LoadPropertyList(uint32_t group, uint32_t instance)
{
    mGroup = group;
    mInstance = instance;
    ClearRows();
    mEditByProperty.clear();
    mEditBySpinner.clear();
    mCheckBoxByProperty.clear();
    mFirstSpinner.clear();
    cPropertyList* list = GetList();
    if (!list)
        return;
    std::vector<uint32_t> ids;
    list->GetPropertyIds(ids);
    IPropertyManager* properties = GetPropertyManager();
    for (uint32_t id : ids) {
        // A property without a known name still gets its row, with an empty label.
        const char* name = properties ? properties->GetPropertyName(id) : nullptr;
        const ZoVariant* value = nullptr;
        if (list->GetProperty(id, value) && value)
            AddRow(id, name ? name : "", *value);
    }
    list->Release();
    // Pixels of content per scrollbar unit. Twenty plain rows end at 10 + 20 * 30 = 610; with a
    // range of 100 the ratio is 6.1 and the page size 100 / 6.1, rounded to 16.
    mScrollRatio = mCursorY / mScrollRange;
    if (mScrollRatio > 1.0f && mpScrollbar)
        mpScrollbar->SetPageSize(
            int32_t(std::lround(float(std::max(mpScrollbar->GetMaximum(), 1)) / mScrollRatio)), true);
    UpdateRowVisibility();
}

void PropertyEditorUI::UpdateRowVisibility()
{
    if (!mpRows || !mpMainPanel)
        return;
    // Rows are shown only while they touch the band from 80 below the panel's top to 45 above its
    // bottom. For a panel from 0 to 400 that is 80 to 355: a row 20 high centred at 75 reaches
    // down to 85 and is shown, one centred at 69 ends at 79 and is hidden.
    const WinRect& panel = mpMainPanel->GetArea();
    const float top = panel.mTop + 80.0f;
    const float bottom = panel.mBottom - 45.0f;
    for (auto it = mpRows->ChildrenBegin(); it != mpRows->ChildrenEnd(); ++it) {
        const WinRect& area = (*it)->GetArea();
        float centre[2] = {};
        mpRows->LocalToScreen((area.mLeft + area.mRight) / 2, (area.mTop + area.mBottom) / 2, centre);
        const float half = area.Height() / 2;
        (*it)->SetFlags(kWinVisible, centre[1] + half >= top && centre[1] - half <= bottom);
    }
}

// Callers drop their own reference right after this and go on using the pointer, so from here on
// it is the parent that keeps the window alive.
void PropertyEditorUI::Place(IWindow* window, IWindow* parent, float x, float y)
{
    parent->AddChild(window);
    window->SetPosition(x, y);
}

void PropertyEditorUI::AddLabel(const char* name)
{
    WinText* label = WinText::CreateWinText(0xFFFFFFFFu, kLabelStyle);
    if (!label)
        return;
    label->AddRef();
    label->SetArea({0, 0, 200, 50});
    label->SetFillColor(0xFFBAC1B3u);
    label->SetShadeColor(0xFFFFFFFFu);
    label->SetCaption(ConvertToString16FromString8(name));
    Place(label, mpRows, mCursorX, mCursorY);
    label->Release();
    // The label's width of 200 and a gap of 10.
    mCursorX += 210;
}

void PropertyEditorUI::AddCheckBox(uint32_t id, bool on, IWindow* parent)
{
    WinButton* box = WinButton::CreateButton(kButtonToggle, 0, 0);
    if (!box)
        return;
    box->AddRef();
    if (on)
        box->SetState(box->GetState() | kButtonChecked);
    box->SetArea({0, 0, 20, 20});
    // A control placed straight in the rows carries the property id itself; inside a group it
    // takes over the group's id. The command id is the property id in the rows, and
    // HandleUIMessage looks the box up by it.
    const bool direct = parent == mpRows;
    box->SetControlID(direct ? id : parent->GetControlID());
    box->SetCommandID(id);
    Place(box, parent, mCursorX, direct ? mCursorY : 0);
    mCheckBoxByProperty[id] = box;
    // The state as built, written as text so that IsUnchanged can keep boxes and edits in one map.
    mBuiltTexts[box] = on ? u"1" : u"0";
    box->Release();
    mCursorX += 30;
}

// The group's control id is the property id, which PropertyOf reads for the editors inside. The
// returned pointer is borrowed: the local reference is already released and the rows hold the
// window.
IWindow* PropertyEditorUI::AddGroupWindow(uint32_t id)
{
    Window* group = Window::Create(GetAllocator());
    if (!group)
        return nullptr;
    group->AddRef();
    group->SetArea({0, 0, 20, 20});
    group->SetFillColor(0);
    group->SetControlID(id);
    Place(group, mpRows, mCursorX, mCursorY);
    group->Release();
    return group;
}

IWindow* PropertyEditorUI::MakeEdit(const std::u16string& text, float width)
{
    auto* edit = NewAllocated<WinTextEdit>("OV_UI/UI/WinTextEdit", GetAllocator());
    if (!edit)
        return nullptr;
    // The editors' common look and behaviour: black text on white, a blue selection, a caret
    // blinking every quarter second, one line, ten steps of undo.
    static constexpr uint32_t kColors[8] = {0xFF000000u, 0xFFFFFFFFu, 0xFF777777u, 0xFFFFFFFFu,
                                            0xFFFFFFFFu, 0xFF43A2FFu, 0xFF000000u, 0xFF000000u};
    for (uint32_t i = 0; i < 8; ++i)
        edit->SetColor(i, kColors[i]);
    edit->SetTextStyleID(kEditStyle);
    edit->SetCaretBlinkPeriod(0.25f);
    edit->SetSelection(0, 0);
    edit->SetEditFlags(0x54, true);
    edit->SetLineMode(0);
    edit->SetUndoLimit(10);
    edit->SetArea({0, 0, width, 20});
    // The baseline for IsUnchanged. The edit itself is still empty here and has no parent; the
    // caller takes the reference, places it and puts the text in.
    mBuiltTexts[edit] = text;
    return edit;
}

void PropertyEditorUI::AddNumberEditor(uint32_t id, const std::u16string& text, IWindow* parent)
{
    IWindow* edit = MakeEdit(text, 60);
    if (!edit)
        return;
    edit->AddRef();
    const bool direct = parent == mpRows;
    // In a group, id is the component number from 1 to 4, so the property id has to come from the
    // group. The command id is therefore the property in both cases, while the control id set
    // below tells the components apart.
    const uint32_t command = direct ? id : parent->GetControlID();
    edit->SetCommandID(command);
    Place(edit, parent, mCursorX, direct ? mCursorY : 0);
    SetEditText(edit, text);
    mEditByProperty[command] = edit;
    edit->Invalidate();
    edit->SetControlID(id);
    mCursorX += 80;
    for (const char16_t* caption : {u"+", u"-"}) {
        WinButton* button = WinButton::CreateButton(kButtonPush, 0, 0);
        if (!button)
            continue;
        button->AddRef();
        button->SetArea({0, 0, 20, 10});
        button->SetTextStyleID(kSpinnerStyle);
        button->SetCaption(caption);
        button->SetControlID(0);
        // Both buttons lead to the same edit. StepValue reads the direction from the lowest bit,
        // so "+" has to get an even number and "-" the odd one after it. The counter runs on from
        // list to list.
        button->SetCommandID(mNextSpinnerCommand);
        mEditBySpinner[mNextSpinnerCommand] = edit;
        if (caption[0] == u'+' && !mFirstSpinner.count(command))
            mFirstSpinner[command] = mNextSpinnerCommand;
        ++mNextSpinnerCommand;
        // The buttons are children of the edit, stacked beside it at 0 to 10 and 11 to 21. With
        // the advances of 80 and 30, the components of a vector start at 0, 110, 220 and 330.
        Place(button, edit, 80, caption[0] == u'+' ? 0 : 11);
        button->Release();
    }
    mCursorX += 30;
    edit->Release();
}

void PropertyEditorUI::AddTextEditor(uint32_t id, const std::u16string& text, IWindow* parent)
{
    IWindow* edit = MakeEdit(text, 200);
    if (!edit)
        return;
    edit->AddRef();
    const bool direct = parent == mpRows;
    edit->SetControlID(direct ? id : parent->GetControlID());
    Place(edit, parent, mCursorX, direct ? mCursorY : 0);
    SetEditText(edit, text);
    edit->SetCommandID(id);
    mEditByProperty[id] = edit;
    edit->Release();
    mCursorX += 210;
}

void PropertyEditorUI::AddRow(uint32_t id, const char* name, const ZoVariant& value)
{
    if (!mpRows)
        return;
    const uint16_t type = value.GetType();
    const void* data = value.GetDataPtr();
    // A string without data is shown as an empty field; other types would be read through the null
    // pointer below, so they get no row.
    if (!data && type != kVariantTypeString8 && type != kVariantTypeString16)
        return;
    switch (type) {
    case kVariantTypeBool:
        AddCheckBox(id, *static_cast<const bool*>(data), mpRows);
        AddLabel(name);
        break;
    case kVariantTypeInt32:
        AddLabel(name);
        AddNumberEditor(id, Format("%d", *static_cast<const int32_t*>(data)), mpRows);
        break;
    case kVariantTypeUInt32:
        AddLabel(name);
        AddNumberEditor(id, Format("%u", *static_cast<const uint32_t*>(data)), mpRows);
        break;
    case kVariantTypeFloat:
        AddLabel(name);
        // Six decimals may lose part of the value: 0.00000012 shows as 0.000000. SaveAll leaves
        // untouched rows alone so that such a value is not overwritten by its rounded text.
        AddNumberEditor(id, Format("%f", double(*static_cast<const float*>(data))), mpRows);
        break;
    case kVariantTypeString8:
        AddLabel(name);
        AddTextEditor(id, data ? ConvertToString16FromString8(*static_cast<const std::string*>(data)) : u"", mpRows);
        break;
    case kVariantTypeString16:
        AddLabel(name);
        AddTextEditor(id, data ? *static_cast<const std::u16string*>(data) : u"", mpRows);
        break;
    case kVariantTypeKey: {
        AddLabel(name);
        // The stored order is instance, type, group, and WriteRow puts the key back in the same
        // order.
        const auto* ids = static_cast<const uint32_t*>(data);
        const Zo::ResourceKey key{ids[0], ids[1], ids[2]};
        std::u16string text;
        if (ResourceManager* resources = ResourceManager::Get())
            resources->GetKeyName(key, text);
        if (text.empty())
            ResourceKeyToWideString(key, text);
        AddTextEditor(id, text, mpRows);
        break;
    }
    default:
        // Leaves before the label is made and the cursor moved, so an unsupported type takes up no
        // space.
        if (!IsVector(type))
            return;
        AddLabel(name);
        // The editors go on a line of their own below the label, so a vector takes 60 in height
        // instead of 30. The cursor restarts at 0 because it also places the editors inside the
        // group.
        mCursorX = 0;
        mCursorY += 30;
        if (IWindow* group = AddGroupWindow(id)) {
            const auto* components = static_cast<const float*>(data);
            for (uint32_t c = 0; c < ComponentCount(type); ++c) {
                const size_t before = mEditByProperty.size();
                (void)before;
                // Components count from 1 because a control id of 0 marks windows that hold no
                // value.
                AddNumberEditor(c + 1, Format("%f", double(components[c])), group);
            }
        }
        break;
    }
    mCursorX = 0;
    mCursorY += 30;
}

// A window directly in the rows, or one without a parent, answers with its own id, a vector
// component with that of its group. Null gives 0, the id that SaveAll skips.
uint32_t PropertyEditorUI::PropertyOf(IWindow* window) const
{
    if (!window)
        return 0;
    return window->GetParent() == mpRows || !window->GetParent() ? window->GetControlID()
                                                                 : window->GetParent()->GetControlID();
}

uint16_t PropertyEditorUI::TypeOf(uint32_t property)
{
    cPropertyList* list = GetList();
    uint16_t type = 0;
    const ZoVariant* value = nullptr;
    // The value belongs to the list, so its type is read before the list is released. A result of
    // 0 means no list or no such property.
    if (list && list->GetProperty(property, value) && value)
        type = value->GetType();
    if (list)
        list->Release();
    return type;
}

bool PropertyEditorUI::IsArray(uint32_t property)
{
    cPropertyList* list = GetList();
    bool array = false;
    const ZoVariant* value = nullptr;
    if (list && list->GetProperty(property, value) && value)
        array = (value->GetFlags() & kVariantFlagArray) != 0;
    if (list)
        list->Release();
    return array;
}

// The type to write comes from the value now in the list, not from the window. For a vector the
// window must be the group, because its children are read as components. Types without an editor
// return before anything is written.
void PropertyEditorUI::WriteRow(uint32_t property, IWindow* window, cPropertyList& list)
{
    const ZoVariant* current = nullptr;
    if (!window || !list.GetProperty(property, current) || !current)
        return;
    // An array is shown by its first element; writing that back would drop the others.
    if (current->GetFlags() & kVariantFlagArray)
        return;
    const uint16_t type = current->GetType();
    ZoVariant value;
    switch (type) {
    case kVariantTypeBool:
        value.SetBool((window->GetState() & kButtonChecked) != 0);
        break;
    case kVariantTypeInt32:
    case kVariantTypeUInt32:
    case kVariantTypeFloat:
        value = Converted(type, EditText(window));
        break;
    case kVariantTypeString8: {
        const std::string text = ConvertToString8FromString16(EditText(window));
        value.SetString8(&text);
        break;
    }
    case kVariantTypeString16: {
        const std::u16string text = EditText(window);
        value.SetString16(&text);
        break;
    }
    case kVariantTypeKey: {
        Zo::ResourceKey key;
        ResourceKeyFromString(key, EditText(window).c_str(), 0, 0);
        value.SetKey({{key.mInstance, key.mType, key.mGroup}});
        break;
    }
    default: {
        if (!IsVector(type))
            return;
        // Starts from the stored components, so one without an editor keeps its value.
        float components[4] = {};
        const void* data = current->GetDataPtr();
        if (data)
            std::memcpy(components, data, sizeof(float) * ComponentCount(type));
        for (auto it = window->ChildrenBegin(); it != window->ChildrenEnd(); ++it) {
            // The control id is the component number plus one: id 3 writes components[2]. Ids
            // outside the range are ignored.
            const uint32_t c = (*it)->GetControlID();
            if (c >= 1 && c <= ComponentCount(type))
                components[c - 1] = ParseFloat(EditText(*it));
        }
        value.Assign(type, 0, components, sizeof(float) * ComponentCount(type), 1);
        break;
    }
    }
    list.SetProperty(property, value);
}

// Changes the list object and announces it; storing it in a database is left to SaveAll. A
// component editor is swapped for its group, so the whole vector is written at once.
void PropertyEditorUI::ApplyEditedValue(IWindow* edit)
{
    const uint32_t property = PropertyOf(edit);
    cPropertyList* list = GetList();
    if (!list)
        return;
    const ZoVariant* current = nullptr;
    if (list->GetProperty(property, current) && current) {
        const bool vector = IsVector(current->GetType());
        WriteRow(property, vector ? edit->GetParent() : edit, *list);
    }
    list->Release();
    NotifyListChanged();
}

void PropertyEditorUI::ApplyCheckBox(IWindow* box)
{
    const uint32_t property = PropertyOf(box);
    // The list may hold another type under this id, or nothing, and then the box must not write to
    // it.
    if (TypeOf(property) != kVariantTypeBool)
        return;
    if (cPropertyList* list = GetList()) {
        WriteRow(property, box, *list);
        list->Release();
        NotifyListChanged();
    }
}

void PropertyEditorUI::StepValue(uint32_t command)
{
    const auto found = mEditBySpinner.find(command);
    if (found == mEditBySpinner.end())
        return;
    IWindow* edit = found->second;
    const uint32_t property = PropertyOf(edit);
    const uint16_t type = TypeOf(property);
    const bool down = (command & 1) != 0;
    const std::u16string text = EditText(edit);
    std::u16string stepped;
    // The text is read as a C-style integer and written back in decimal, so "0x10" stepped up by 1
    // shows 17. The sum is unsigned and wraps: a uint32 of 0 stepped down by 1 becomes 4294967295.
    if (type == kVariantTypeInt32)
        stepped = Format("%d", int32_t(ParseAutoBase(text) + uint32_t(down ? -mIntStep : mIntStep)));
    else if (type == kVariantTypeUInt32)
        stepped = Format("%u", ParseAutoBase(text) + uint32_t(down ? -mIntStep : mIntStep));
    else if (type == kVariantTypeFloat || IsVector(type))
        stepped = Format("%f", double(ParseFloat(text) + (down ? -mFloatStep : mFloatStep)));
    else
        return;
    // The new text must be in the edit first, because WriteRow takes the value from there. For a
    // vector just this component steps, but the whole group is written.
    if (auto* box = static_cast<WinTextEdit*>(edit->AsInterface(kIID_IWinTextEdit)))
        box->SetText(stepped, false);
    ApplyEditedValue(edit);
}

// Compares with the text the row was built with, not with the last save, so an edited row is
// written again by each later save until the list is reloaded.
bool PropertyEditorUI::IsUnchanged(IWindow* window) const
{
    auto same = [this](IWindow* w) {
        const auto found = mBuiltTexts.find(w);
        // A window with no recorded text counts as changed.
        if (found == mBuiltTexts.end())
            return false;
        if (w->AsInterface(kIID_IWinTextEdit))
            return EditText(w) == found->second;
        return found->second == ((w->GetState() & kButtonChecked) ? u"1" : u"0");
    };
    if (mBuiltTexts.count(window))
        return same(window);
    // A group window: every component as built.
    bool any = false;
    for (auto it = window->ChildrenBegin(); it != window->ChildrenEnd(); ++it) {
        if ((*it)->GetControlID() == 0)
            continue;
        any = true;
        if (!same(*it))
            return false;
    }
    // A group in which no component was found counts as changed rather than as untouched.
    return any;
}

void PropertyEditorUI::SaveAll()
{
    if (cPropertyList* list = GetList()) {
        if (mpRows)
            for (auto it = mpRows->ChildrenBegin(); it != mpRows->ChildrenEnd(); ++it) {
                const uint32_t property = (*it)->GetControlID();
                // Labels have no id; a row as it was built keeps the stored value exactly.
                if (property == 0 || IsUnchanged(*it))
                    continue;
                WriteRow(property, *it, *list);
            }
        if (ResourceManager* resources = ResourceManager::Get()) {
            const Zo::ResourceKey key{mInstance, kPropertyListType, mGroup};
            Zo::ResourceKey found;
            // The lookup yields the database that holds the list's record, and the save below is
            // directed there.
            IDatabase* database = resources->FindRecordKey(key, &found, nullptr);
            list->SetResourceKey(key);
            auto* resource = new cPropertyListResource(list);
            resources->SaveResource(resource, nullptr, database, nullptr, &key);
            resource->Release();
        }
        list->Release();
    }
    // Sent even if no list could be found and nothing was saved.
    NotifyListChanged();
}

void PropertyEditorUI::NotifyListChanged()
{
    Zo::Messaging::MessageServer* server = MainWin::Server();
    if (!server)
        return;
    auto* message = new OV::MessageBasicRC(kMsgResourceFileChanged, 4);
    // The sender keeps its own reference until Send has returned. The fields run type, group,
    // instance, unlike the instance, type, group order of a resource key.
    message->AddRef();
    message->SetUInt32(0, kPropertyListType);
    message->SetUInt32(1, mGroup);
    message->SetUInt32(2, mInstance);
    message->SetUInt32(3, 0);
    server->Send(kMsgResourceFileChanged, message);
    message->Release();
}

} // namespace OV::UI
