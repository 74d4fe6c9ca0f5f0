/*
 * Implements an editable text control whose text is the window's caption, while caret, anchor,
 * colours, limits and flags sit in the mE block that the property table describes. Edits pass
 * through Replace, which builds an UndoAction, applies it, lets message handlers veto it and files
 * it for Undo and Redo, both of which reuse Apply. Changes and caret moves set bits in mRefresh;
 * OnUpdate and the query methods later rebuild paragraphs, caret rectangle and scroll bars from
 * them. LayOut splits the text into paragraphs and caches their line starts in mLaid, and
 * LayParagraph produces glyph lines anew for hit testing, caret geometry and Paint. Key and mouse
 * handlers turn input into Move, SetCaret and Replace calls.
 */
#include "ui/controls/textedit/WinTextEdit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Core/AxlKernel/input/VirtualKeys.h"
#include "Core/AxlKernel/system/Clipboard.h"
#include "Core/AxlKernel/system/ClipboardData.h"
#include "app/shell/window/clipboard/ClipboardOperations.h"
#include "compat/win32/windows.h"
#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "text/layout/TextRun.h"
#include "text/layout/Typesetter.h"
#include "text/unicode/BreakIterator.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/scrollbar/WinScrollbar.h"
#include "ui/controls/text/WhiteSpace.h"

namespace Zo::AxlWin {

namespace {

namespace VK = Zo::Input;

// Bits of the modifiers argument in OnKeyDown; kShift is also tested in the held argument of
// OnMouseDown.
constexpr uint32_t kShift = 0x1;
constexpr uint32_t kCtrl = 0x2;
constexpr uint32_t kAlt = 0x4;
// Stands for "no limit" as a layout width. LayOut stores the same value as the cached width of
// unwrapped paragraphs, so resizing the window does not make them stale.
constexpr float kFarAway = 1000000.0f;

// Shared by all edits in the process. Null means no filtering, and OnChar consults it only for an
// edit whose mbUseFilter is set.
TextEditCharFilter gCharFilter = nullptr;

// These characters separate paragraphs throughout this code. Tab, vertical tab and form feed are
// not among them, and a CR LF pair is two breaks here, so callers that step over a break must join
// the pair themselves.
bool IsLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

// The first line break at or after from, or n. Eight characters at a time where none of them
// can be one (each above U+000D and neither U+0085 nor U+2028/2029), the rest one by one.
uint32_t NextLineBreak(const char16_t* t, uint32_t from, uint32_t n)
{
    uint32_t i = from;
#if defined(__SSE2__)
    const __m128i sign = _mm_set1_epi16(int16_t(-0x8000));
    // Flipping the sign bit maps unsigned order onto signed order: U+000A becomes -32758, which is
    // below the limit of -32754, while 'A' (U+0041) becomes -32703 and is not.
    const __m128i belowLimit = _mm_set1_epi16(int16_t(0x000E - 0x8000)); // U+000E, sign flipped
    const __m128i nextLine = _mm_set1_epi16(0x0085);
    const __m128i separators = _mm_set1_epi16(0x2028);
    // Clearing bit 0 turns U+2029 into U+2028, so one compare finds both separators.
    const __m128i lowBit = _mm_set1_epi16(int16_t(0xFFFE));
    // The bound is tested before the load, so a block never reads past n; up to seven characters
    // are left for the loop below.
    for (; i + 8 <= n; i += 8)
    {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        // c <= U+000D unsigned, as a signed compare with the sign bits flipped
        const __m128i low = _mm_cmpgt_epi16(belowLimit, _mm_xor_si128(c, sign));
        const __m128i any = _mm_or_si128(_mm_or_si128(low, _mm_cmpeq_epi16(c, nextLine)),
                                         _mm_cmpeq_epi16(_mm_and_si128(c, lowBit), separators));
        // A hit says only that the block may hold a break, since a tab also lies below U+000E. The
        // scalar loop therefore starts again at the block's first character and decides with
        // IsLineBreak.
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
#endif
    for (; i < n; ++i)
        if (IsLineBreak(t[i]))
            return i;
    return n;
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Colon and semicolon count as sentence ends too. SentenceForward also demands white space after
// the mark, so the point in "1.5" does not split a sentence.
bool IsSentenceEnd(char16_t c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == u':' || c == u';';
}

// Property code is handed the address of the mE block, not of the edit. The constructor stores the
// way back in mpOwner, which must stay valid for as long as the block is described to anyone.
WinTextEdit* OwnerOf(const ValueRef& object)
{
    return object.mpAddress ? static_cast<WinTextEditFields*>(object.mpAddress)->mpOwner : nullptr;
}

// Leads property access from this class's fields on to those of Window.
bool LocateWindowBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinTextEdit* edit = OwnerOf(object);
    if (!edit)
        return false;
    ClassValueRef base;
    // The call is qualified on purpose: the override in WinTextEdit would return this class's own
    // descriptor again instead of the base's.
    edit->Window::GetClassDescriptor(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}

// Hooked into kWinTextEditRecord. AsInterface hands out a void pointer, so the cast is right only
// because WinTextEdit::AsInterface returns this unadjusted for kIID_IWinTextEdit.
void PostLoad(ISerializable* object)
{
    if (auto* edit = static_cast<WinTextEdit*>(object->AsInterface(kIID_IWinTextEdit)))
        edit->OnLoaded();
}

const PropertyAccessor kBaseAccessor{nullptr, nullptr, &LocateWindowBase};

// The entries address WinTextEditFields by offset, so a change to a field's type or array size
// must be repeated here. The two scroll bar pairs are arrays: the horizontal entry is element 0
// and the vertical one is element 1, one element size further on.
const PropertyDescriptor kWinTextEditProperties[] = {
    {nullptr, &kBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {"Shadow", &ShadowParamsAccessor().mAccessor, kPropShadow, kTypeStruct, offsetof(WinTextEditFields, mShadow), 1},
    {"EditFlags", nullptr, 0x0FF11730u, kTypeUInt32, offsetof(WinTextEditFields, mEditFlags), 1},
    {"Colors", nullptr, 0x0FF11731u, kTypeUInt32, offsetof(WinTextEditFields, mColors), 8},
    {"Margins", &MarginsAccessor().mAccessor, 0x0FF11732u, kTypeStruct, offsetof(WinTextEditFields, mMargins), 1},
    {"CaretBlinkPeriod", nullptr, 0x0FF11733u, kTypeFloat, offsetof(WinTextEditFields, mBlinkPeriod), 1},
    {"LineMode", nullptr, 0x0FF11734u, kTypeUInt32, offsetof(WinTextEditFields, mLineMode), 1},
    {"MaximumLength", nullptr, 0x0FF11735u, kTypeUInt32, offsetof(WinTextEditFields, mMaxLength), 1},
    {"Caret", nullptr, 0x0FF11736u, kTypeUInt32, offsetof(WinTextEditFields, mCaret), 1},
    {"Anchor", nullptr, 0x0FF11737u, kTypeUInt32, offsetof(WinTextEditFields, mAnchor), 1},
    {"UndoLimit", nullptr, 0x0FF11738u, kTypeUInt32, offsetof(WinTextEditFields, mUndoLimit), 1},
    {"HorizontalScrollbarMode", nullptr, 0x0FF11739u, kTypeUInt32, offsetof(WinTextEditFields, mScrollbarMode), 1},
    {"VerticalScrollbarMode", nullptr, 0x0FF1173Au, kTypeUInt32,
     offsetof(WinTextEditFields, mScrollbarMode) + sizeof(uint32_t), 1},
    {"HorizontalScrollbarDrawable", &kDrawablePropertyAccessor, 0x0FF1173Bu, kTypeObject,
     offsetof(WinTextEditFields, mpScrollbarDrawables), 1},
    {"VerticalScrollbarDrawable", &kDrawablePropertyAccessor, 0x0FF1173Cu, kTypeObject,
     offsetof(WinTextEditFields, mpScrollbarDrawables) + sizeof(IDrawable*), 1},
};

const TypeRecord kWinTextEditRecord{kRecordClass, kCID_WinTextEdit, sizeof(WinTextEditFields),
                                    kWinTextEditProperties, uint32_t(std::size(kWinTextEditProperties)),
                                    nullptr, nullptr, &PostLoad};

IClassObject* CreateWinTextEditObject(ICoreAllocator* allocator)
{
    WinTextEdit* edit = NewAllocated<WinTextEdit>("AxlWin/Zo::AxlWinControls::WinTextEdit", allocator);
    return edit ? static_cast<IWindow*>(edit) : nullptr;
}

cWinClassFactory gWinTextEditFactory(kCID_WinTextEdit, "WinTextEdit", &CreateWinTextEditObject);

// Keys whose characters arrive as Char messages.
bool IsCharacterKey(uint32_t key)
{
    return key == uint32_t(VK::VK_SPACE) || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') ||
           key == uint32_t(VK::VK_MULTIPLY) || key == uint32_t(VK::VK_ADD) || key == uint32_t(VK::VK_SUBTRACT) ||
           key == uint32_t(VK::VK_DECIMAL) || key == uint32_t(VK::VK_DIVIDE) || (key >= 186 && key <= 192) ||
           key == 219 || key == 220 || key == 222;
}

// The product is formed in double, since a large tick count would lose its low digits if it were
// converted to float first.
float SecondsOf(const Zo::StdC::Stopwatch& watch)
{
    return float(double(watch.GetElapsedTicks()) * double(watch.GetMultiplier()));
}

} // namespace

void SetTextEditCharFilter(TextEditCharFilter filter)
{
    gCharFilter = filter;
}

bool RegisterWinTextEdit()
{
    return RegisterWinFactory(gWinTextEditFactory);
}

const TypeRecord& WinTextEdit::Record()
{
    return kWinTextEditRecord;
}

WinTextEdit::WinTextEdit()
{
    // OwnerOf reads this pointer to get from the field block back to the edit, so it is set before
    // the block can be described through GetClassDescriptor.
    mE.mpOwner = this;
    mE.mShadow.SetStrengthLevel(2);
    // GetDoubleClickTime reports milliseconds while SecondsOf gives seconds, so 500 becomes 0.5.
    mDoubleClickTime = float(::GetDoubleClickTime()) / 1000.0f;
    Window::SetFlags(kWinUpdates, true);
    SetCursorID(0x1004);
}

// Dispose clears mbInitialised, so an edit already disposed of is not torn down twice. The call
// names the class because a derived override can no longer run here.
WinTextEdit::~WinTextEdit()
{
    if (mbInitialised)
        WinTextEdit::Dispose();
}

void* WinTextEdit::AsInterface(uint32_t id)
{
    if (id == kIID_IWinTextEdit)
        return this;
    return Window::AsInterface(id);
}

// The address is that of mE, not of the object; the offsets in kWinTextEditProperties and the cast
// in OwnerOf both depend on that.
void WinTextEdit::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mE;
    out.mCount = 1;
    out.mClassId = kCID_WinTextEdit;
}

ZoText::Typesetter& WinTextEdit::Typesetter()
{
    return ManagerOrOwnTextLayout(mpOwnTypesetter);
}

// ---- life ---------------------------------------------------------------------------------

bool WinTextEdit::OnAttach()
{
    // A second attach changes nothing, so text, caret and scroll bars survive it.
    if (mbInitialised)
        return true;
    mParagraphs.reserve(16);
    mParagraphs.assign(1, Paragraph{});
    ApplyTextStyle();
    mRefresh |= kRefreshCaret | kRefreshLayout;
    // Set before BuildScrollbars, which returns at once while it is false; in the other order the
    // edit would start without bars.
    mbInitialised = true;
    BuildScrollbars();
    ShowCaret(true);
    RestartBlink();
    return true;
}

// Drops the history, then gives back the references the edit holds on its bars and their
// drawables. OnAttach can build the bars again afterwards, since mbInitialised ends up false.
bool WinTextEdit::Dispose()
{
    mUndo.clear();
    mRedo.clear();
    for (uint32_t i = 0; i < 2; ++i)
    {
        if (WinScrollbar* bar = mpBars[i])
        {
            // The member is emptied before the bar is destroyed, so code reached from DestroyChild
            // finds no bar rather than a dying one.
            mpBars[i] = nullptr;
            // The bar may have left the tree already. The edit's own reference is still released
            // below in either case.
            if (bar->GetParent() == this)
                DestroyChild(bar);
            bar->Release();
        }
        if (IDrawable* d = mE.mpScrollbarDrawables[i])
        {
            mE.mpScrollbarDrawables[i] = nullptr;
            d->Release();
        }
    }
    mbInitialised = false;
    return Window::Dispose();
}

void WinTextEdit::OnLoaded()
{
    // The recorded positions and texts belong to the content before loading; applied to the loaded
    // text they would change the wrong characters.
    mUndo.clear();
    mRedo.clear();
    Refresh();
    BuildScrollbars();
    ApplyTextStyle();
    mRefresh |= kRefreshLayout;
    mE.mShadow.SetSpreadLevel(mE.mShadow.mSpreadLevel);
    mE.mShadow.SetStrengthLevel(mE.mShadow.mStrengthLevel);
    RecalcArea();
}

void WinTextEdit::SetTextStyleID(uint32_t id)
{
    // The base class stores the id first, because ApplyTextStyle reads it back through
    // GetTextStyleID.
    Window::SetTextStyleID(id);
    mRefresh |= kRefreshCaret | kRefreshLayout;
    ApplyTextStyle();
    if (mbInitialised)
        Invalidate();
}

void WinTextEdit::ApplyTextStyle()
{
    // The cache in mLaid is keyed by text and width and knows nothing of the style, so it has to
    // be emptied whenever the style changes.
    mLaid.clear();
    ZoText::StyleManager* styles = ZoText::GetStyleManager(true);
    if (!styles || !styles->GetStyle(GetTextStyleID(), &mStyle))
        mStyle = ZoText::TextStyle();
    // Password display belongs to the edit's flags and not to the shared style, so it must be
    // written into the private copy again after the style is fetched.
    mStyle.mPasswordMode = TestFlags(kEditPassword) ? 1u : 0u;
    // The line height is measured with the manager's typesetter; an edit outside a tree
    // measures when it is attached.
    if (!GetWindowManager())
        return;
    // One letter laid out without limits yields the height that is then used for all lines: tops,
    // caret height and hit testing multiply or divide by mLineHeight.
    ZoText::LineLayout probe;
    Typesetter().LayoutInRect(u"X", 1, 0.0f, 0.0f, kFarAway, kFarAway, &mStyle, &probe,
                              ZoText::LineLayout::kAppendAll);
    mLineHeight = probe.LineHeight();
}

// ---- settings -----------------------------------------------------------------------------

void WinTextEdit::SetColor(uint32_t index, uint32_t argb)
{
    if (index > 7 || mE.mColors[index] == argb)
        return;
    mE.mColors[index] = argb;
    Invalidate();
}

void WinTextEdit::SetMargins(float left, float top, float right, float bottom)
{
    mE.mMargins = {left, top, right, bottom};
    BuildScrollbars();
    ComputeTextRect();
    mRefresh |= kRefreshLayout;
}

// Mode 0 is single line: Paste cuts at the first break, and Up and Down do nothing. Mode 2 wraps
// at the text rectangle. Other values keep paragraphs on one line each, however wide.
void WinTextEdit::SetLineMode(uint32_t mode)
{
    mE.mLineMode = mode;
    mLaid.clear();
    mRefresh |= kRefreshLayout;
}

void WinTextEdit::SetEditFlags(uint32_t mask, bool on)
{
    const uint32_t old = mE.mEditFlags;
    mE.mEditFlags = on ? old | mask : old & ~mask;
    // Only bits that really flip count, so setting a flag that is already on causes no new layout
    // or repaint.
    const uint32_t changed = old ^ mE.mEditFlags;
    if ((changed & (kEditReadOnly | kEditNoCaret)) && !TestFlags(kEditReadOnly | kEditNoCaret))
        RestartBlink();
    mStyle.mPasswordMode = TestFlags(kEditPassword) ? 1u : 0u;
    // Password display changes the laid out result without changing text or width, the two things
    // LayOut compares, so the cached paragraphs must be thrown away.
    if (changed & kEditPassword)
    {
        mLaid.clear();
        mRefresh |= kRefreshLayout;
    }
    if (changed & (kEditOverwrite | kEditSelectionNeedsFocus | kEditNoCaret | kEditPassword))
        Invalidate();
}

// Returns the number of units copied. A range that runs past the end is shortened: start 8 and
// count 10 on a text of 12 gives 4. A start at or past the end leaves out empty.
uint32_t WinTextEdit::CopyText(std::u16string& out, uint32_t start, uint32_t count) const
{
    const std::u16string_view text = GetCaption();
    out.clear();
    if (start >= text.size())
        return 0;
    const uint32_t n = std::min<uint32_t>(count, uint32_t(text.size()) - start);
    out.assign(text.substr(start, n));
    return n;
}

uint32_t WinTextEdit::CopyText(char16_t* out, uint32_t start, uint32_t count) const
{
    const std::u16string_view text = GetCaption();
    if (!out || start >= text.size())
        return 0;
    const uint32_t n = std::min<uint32_t>(count, uint32_t(text.size()) - start);
    // No terminator is written, so the caller has to use the returned count. The buffer must hold
    // count units, or as many as remain after start if that is fewer.
    std::copy_n(text.data() + start, n, out);
    return n;
}

// Goes through Replace, so the length limit, the validation message and the undo history apply to
// text set by code as well as to typed text.
void WinTextEdit::SetText(std::u16string_view text, bool notify)
{
    if (text == GetCaption())
        return;
    Replace(0, GetLength(), text.data(), uint32_t(text.size()), notify);
    // Replacing the whole text leaves the caret at its end. An edit the user cannot change goes
    // back to the start, so that long text shows its beginning.
    if (!Editable())
        SetCaret(0, false);
    Invalidate();
}

void WinTextEdit::SetMaximumLength(uint32_t length)
{
    if (length == mE.mMaxLength)
        return;
    // Stored before the cut below. Replace never refuses a change that shortens the text, so the
    // cut is not stopped by the new limit.
    mE.mMaxLength = length;
    if (length < GetLength())
        Replace(length, GetLength(), nullptr, 0, true);
}

// ---- changes ------------------------------------------------------------------------------

bool WinTextEdit::InsertAtCaret(const char16_t* text, uint32_t length, bool notify)
{
    // A count of 0 means a selection is not removed; the text goes in at the caret, and the caret
    // ends up behind it.
    return Replace(mE.mCaret, 0, text, length, notify);
}

// Deletes forward from the caret and pays no regard to the selection; ReplaceSelection is the call
// that does.
bool WinTextEdit::DeleteAtCaret(uint32_t count, bool notify)
{
    return Replace(mE.mCaret, count, nullptr, 0, notify);
}

bool WinTextEdit::ReplaceSelection(const char16_t* text, uint32_t length, bool notify)
{
    const uint32_t start = std::min(mE.mCaret, mE.mAnchor);
    const uint32_t count = std::max(mE.mCaret, mE.mAnchor) - start;
    return Replace(start, count, text, length, notify);
}

bool WinTextEdit::Clear(bool notify)
{
    return Replace(0, GetLength(), nullptr, 0, notify);
}

// Runs one action in either direction by swapping which text goes out and which comes in. With
// position 1, removed "bc" and inserted "X", forwards turns "abcd" into "aXd" and backwards
// restores "abcd". It neither notifies nor marks the layout stale; callers follow up with Changed.
void WinTextEdit::Apply(const UndoAction& action, bool forwards)
{
    // A copy is needed: GetCaption gives a view of the text that SetCaption is about to replace.
    std::u16string text(GetCaption());
    // Position, length and caret are clamped to the present text, so an action that no longer fits
    // shortens its effect instead of reaching past the end.
    const size_t position = std::min<size_t>(action.mPosition, text.size());
    const std::u16string& out = forwards ? action.mRemoved : action.mInserted;
    const std::u16string& in = forwards ? action.mInserted : action.mRemoved;
    text.replace(position, std::min(out.size(), text.size() - position), in);
    SetCaption(text);
    mE.mCaret = std::min<uint32_t>(forwards ? action.mCaretAfter : action.mCaretBefore, uint32_t(text.size()));
    mE.mAnchor = std::min<uint32_t>(forwards ? action.mAnchorAfter : action.mAnchorBefore, uint32_t(text.size()));
}

// kRefreshColumn makes the next caret update take a new x for Up and Down, because the remembered
// one belonged to the old text.
void WinTextEdit::Changed()
{
    mRefresh |= kRefreshCaret | kRefreshColumn | kRefreshLayout;
    Invalidate();
}

void WinTextEdit::Announce()
{
    const std::u16string_view text = GetCaption();
    WinMessage changed = MakeMessage(kMsgEditChanged, nullptr, this);
    changed.SetUInt(0, Id()).SetUInt(2, uint32_t(text.size())).SetPointer(3, text.data());
    SendNotification(changed);
    WinMessage toggle = MakeMessage(kMsgToggleCommand, nullptr, this);
    toggle.SetUInt(0, GetCommandID()).SetUInt(1, GetControlID()).SetUInt(2, uint32_t(text.size()));
    toggle.SetPointer(3, GetCaption().data());
    SendNotification(toggle);
}

void WinTextEdit::SendEvent(uint32_t code)
{
    WinMessage message = MakeMessage(kMsgEditEvent, nullptr, this);
    message.SetUInt(0, Id()).SetUInt(1, code);
    SendNotification(message);
}

// The one way text is edited, apart from Undo and Redo. Returns false when nothing would change,
// when the text would be too long, or when a handler refuses the change; in those cases text,
// caret and selection are as before.
bool WinTextEdit::Replace(uint32_t position, uint32_t count, const char16_t* text, uint32_t length, bool notify)
{
    const uint32_t L = GetLength();
    // Position is clamped first because the room left for count depends on it. Later sums such as
    // position + count then cannot pass the text's length.
    position = std::min(position, L);
    count = std::min(count, L - position);
    if (!text)
        length = 0;
    if (count == 0 && length == 0)
        return false;
    // Worked out in 64 bits, since a large length added to the present text could wrap in 32 bits
    // and slip under the limit.
    const uint64_t newLength = uint64_t(L) - count + length;
    const uint32_t limit = mE.mMaxLength == 0xFFFFFFFFu ? kTextEditDefaultMaxLength : mE.mMaxLength;
    // A change that does not lengthen the text passes even when the text is over the limit: with a
    // limit of 10 and 12 characters present, replacing 3 by 2 is accepted.
    if (newLength > L && newLength > limit)
    {
        SendEvent(kEditTooLong);
        return false;
    }
    auto action = std::make_unique<UndoAction>();
    action->mPosition = position;
    action->mRemoved.assign(GetCaption().substr(position, count));
    action->mInserted.assign(text ? text : u"", length);
    action->mCaretBefore = mE.mCaret;
    action->mAnchorBefore = mE.mAnchor;
    // Maps a caret or anchor to its place after the change. With position 2, count 3 and length 1,
    // an index of 8 becomes 6, an index of 3 inside the removed part becomes 3, just behind the
    // new text, and an index of 1 stays.
    auto after = [&](uint32_t p) {
        if (p >= position + count)
            return uint32_t(int64_t(p) + int64_t(length) - int64_t(count));
        if (p >= position)
            return position + length;
        return p;
    };
    action->mCaretAfter = after(mE.mCaret);
    action->mAnchorAfter = after(mE.mAnchor);
    // The change is made before validation, so handlers judge the finished text. A refusal is
    // carried out by running the same action backwards.
    Apply(*action, true);
    if (mSuppress == 0)
    {
        const std::u16string_view now = GetCaption();
        EditValidation validation{now.data(), uint32_t(now.size()), true};
        WinMessage message = MakeMessage(kMsgEditValidate, this, this);
        message.SetPointer(3, &validation);
        // A fresh walk: the edit's procedures, then its handler, also while one of them runs.
        RunMessage(message);
        if (!validation.mAllow)
        {
            Apply(*action, false);
            Changed();
            return false;
        }
    }
    if (mbInitialised && mE.mUndoLimit > 0)
    {
        // Redo entries hold positions in the text as it was before this edit, so they must not
        // outlive it.
        mRedo.clear();
        mUndo.push_front(std::move(action));
        // The newest entry is at the front, so the oldest ones fall off the back.
        while (mUndo.size() > mE.mUndoLimit)
            mUndo.pop_back();
    }
    // Owners hear of every change made with notify once the edit is attached, also when the
    // history keeps no entry of it.
    if (notify && mbInitialised)
        Announce();
    Changed();
    return true;
}

// A limit of 0 empties the undo list and also stops Replace from recording.
void WinTextEdit::SetUndoLimit(uint32_t limit)
{
    mE.mUndoLimit = limit;
    while (mUndo.size() > limit)
        mUndo.pop_back();
}

// The action moves from one list to the other, so Redo can run the same object forwards. Apply is
// called directly, without the validation message that Replace sends, and owners are notified
// without a flag to prevent it.
bool WinTextEdit::Undo()
{
    if (mUndo.empty())
        return false;
    std::unique_ptr<UndoAction> action = std::move(mUndo.front());
    mUndo.pop_front();
    Apply(*action, false);
    mRedo.push_front(std::move(action));
    Changed();
    Announce();
    return true;
}

bool WinTextEdit::Redo()
{
    if (mRedo.empty())
        return false;
    std::unique_ptr<UndoAction> action = std::move(mRedo.front());
    mRedo.pop_front();
    Apply(*action, true);
    mUndo.push_front(std::move(action));
    Changed();
    Announce();
    return true;
}

// ---- caret and selection ------------------------------------------------------------------

void WinTextEdit::SetCaret(uint32_t position, bool extend)
{
    // Extending keeps the anchor where it is; otherwise the anchor joins the caret and the
    // selection disappears.
    SetSelection(position, extend ? mE.mAnchor : position);
}

// Caret and anchor may come in either order; GetSelection sorts them. Both are clamped to the
// text, and an unchanged pair causes no repaint.
void WinTextEdit::SetSelection(uint32_t caret, uint32_t anchor)
{
    const uint32_t L = GetLength();
    caret = std::min(caret, L);
    anchor = std::min(anchor, L);
    if (caret == mE.mCaret && anchor == mE.mAnchor)
        return;
    mE.mCaret = caret;
    mE.mAnchor = anchor;
    // A caret move asks for a new remembered x; Move takes the kRefreshColumn bit back for line
    // moves.
    mRefresh |= kRefreshCaret | kRefreshColumn;
    Invalidate();
}

bool WinTextEdit::GetSelection(uint32_t& start, uint32_t& end) const
{
    start = std::min(mE.mCaret, mE.mAnchor);
    end = std::max(mE.mCaret, mE.mAnchor);
    return start != end;
}

// ---- moves --------------------------------------------------------------------------------

uint32_t WinTextEdit::NextCluster(uint32_t position) const
{
    const std::u16string_view text = GetCaption();
    if (position >= text.size())
        return uint32_t(text.size());
    const ZoText::TextRun run{text.data(), uint32_t(text.size())};
    ZoText::BreakIterator it;
    // The iterator is given the whole text and the position, so it can take the characters on both
    // sides into account.
    it.Init(&run, 1, position);
    uint32_t next = it.NextCharacter();
    // Guarantees progress: should the iterator not advance, the step is one unit. Loops that call
    // this repeatedly rely on it.
    next = next > position ? std::min<uint32_t>(next, uint32_t(text.size())) : position + 1;
    // Never between the two units of a surrogate pair.
    if (next < text.size() && IsLowSurrogate(text[next]) && IsHighSurrogate(text[next - 1]))
        ++next;
    return next;
}

uint32_t WinTextEdit::PrevCluster(uint32_t position) const
{
    const std::u16string_view text = GetCaption();
    position = std::min<uint32_t>(position, uint32_t(text.size()));
    if (position == 0)
        return 0;
    const ZoText::TextRun run{text.data(), uint32_t(text.size())};
    ZoText::BreakIterator it;
    it.Init(&run, 1, position);
    uint32_t previous = it.PrevCharacter();
    // The mirror of NextCluster: the result is below position even if the iterator does not move
    // back.
    previous = previous < position ? previous : position - 1;
    if (previous > 0 && IsLowSurrogate(text[previous]) && IsHighSurrogate(text[previous - 1]))
        --previous;
    return previous;
}

// Skips the rest of the word and then the white space, so it lands on the start of the next word:
// in "ab  cd" it goes from 0 to 4. Punctuation counts as part of a word, as only white space
// separates.
uint32_t WinTextEdit::WordForward(uint32_t p) const
{
    const std::u16string_view t = GetCaption();
    const uint32_t n = uint32_t(t.size());
    while (p < n && !IsWhiteSpace(t[p]))
        ++p;
    while (p < n && IsWhiteSpace(t[p]))
        ++p;
    return p;
}

// Takes the two steps in the opposite order, first white space and then the word, so from 4 in "ab
// cd" it reaches 0.
uint32_t WinTextEdit::WordBackward(uint32_t p) const
{
    const std::u16string_view t = GetCaption();
    p = std::min<uint32_t>(p, uint32_t(t.size()));
    while (p > 0 && IsWhiteSpace(t[p - 1]))
        --p;
    while (p > 0 && !IsWhiteSpace(t[p - 1]))
        --p;
    return p;
}

// Finds the start of the next sentence. A line break ends a sentence by itself, and a closing mark
// does so when white space follows: in "Hi. Yo" the result from 0 is 4. Without a further sentence
// the result is the text's length.
uint32_t WinTextEdit::SentenceForward(uint32_t p) const
{
    const std::u16string_view t = GetCaption();
    const uint32_t n = uint32_t(t.size());
    for (uint32_t i = p; i < n; ++i)
    {
        if (IsLineBreak(t[i]))
        {
            uint32_t next = i + 1;
            if (t[i] == u'\r' && next < n && t[next] == u'\n')
                ++next;
            if (next > p)
                return next;
        }
        else if (IsSentenceEnd(t[i]) && i + 1 < n && IsWhiteSpace(t[i + 1]) && !IsLineBreak(t[i + 1]))
        {
            uint32_t next = i + 1;
            while (next < n && IsWhiteSpace(t[next]) && !IsLineBreak(t[next]))
                ++next;
            // If a break or the end of the text follows the blanks, the scan goes on and the break
            // itself decides. In "Hi. \nYo" the result is 5, after the break, and not 4 in front
            // of it.
            if (next > p && next < n && !IsLineBreak(t[next]))
                return next;
        }
    }
    return n;
}

uint32_t WinTextEdit::SentenceBackward(uint32_t p) const
{
    // The start of the sentence the position is in: the last sentence start before it.
    uint32_t start = 0;
    // Sentence starts are found by scanning forwards, so the walk begins at the top of the text.
    // In "Hi. Yo. Me" position 9 leads to 8, and position 8, being a start itself, leads to 4.
    for (uint32_t s = SentenceForward(0); s < p; s = SentenceForward(s))
    {
        start = s;
        if (s >= GetLength())
            break;
    }
    return start;
}

uint32_t WinTextEdit::ParagraphForward(uint32_t p) const
{
    const std::u16string_view t = GetCaption();
    const uint32_t n = uint32_t(t.size());
    // Gives the position just after the next break, taking CR LF as one, or the end of the text in
    // the last paragraph.
    for (uint32_t i = p; i < n; ++i)
        if (IsLineBreak(t[i]))
            return (t[i] == u'\r' && i + 1 < n && t[i + 1] == u'\n') ? i + 2 : i + 1;
    return n;
}

uint32_t WinTextEdit::ParagraphBackward(uint32_t p) const
{
    const std::u16string_view t = GetCaption();
    p = std::min<uint32_t>(p, uint32_t(t.size()));
    // A caret right after a break moves to the start of the paragraph before.
    uint32_t i = p;
    if (i > 0 && IsLineBreak(t[i - 1]))
    {
        --i;
        if (i > 0 && t[i] == u'\n' && t[i - 1] == u'\r')
            --i;
    }
    while (i > 0 && !IsLineBreak(t[i - 1]))
        --i;
    return i;
}

// Works out the target for the unit and leaves storing it to SetCaret. False means the unit is not
// handled here and the caret has not moved; OnKeyDown reports that with kEditCannotMove.
bool WinTextEdit::Move(uint32_t unit, int32_t count, bool extend)
{
    uint32_t p = mE.mCaret;
    // Negated in 64 bits, as the smallest int32_t has no positive counterpart.
    const uint32_t steps = uint32_t(count < 0 ? -int64_t(count) : int64_t(count));
    switch (unit)
    {
    case kMoveCharacter:
        for (uint32_t i = 0; i < steps; ++i)
            p = count > 0 ? NextCluster(p) : PrevCluster(p);
        break;
    case kMoveWord:
        for (uint32_t i = 0; i < steps; ++i)
            p = count > 0 ? WordForward(p) : WordBackward(p);
        break;
    case kMoveLine:
        p = LineMove(count);
        break;
    case kMoveSentence:
        // At least one step is made even for a count of 0, and a count of 0 goes backwards, as
        // only a positive count goes forwards.
        for (uint32_t i = 0; i < std::max<uint32_t>(steps, 1); ++i)
            p = count > 0 ? SentenceForward(p) : SentenceBackward(p);
        break;
    case kMoveParagraph:
        for (uint32_t i = 0; i < std::max<uint32_t>(steps, 1); ++i)
            p = count > 0 ? ParagraphForward(p) : ParagraphBackward(p);
        break;
    case kMoveLineStart:
    case kMoveLineEnd:
    {
        uint32_t paragraph = 0, line = 0;
        std::vector<uint32_t> starts;
        LocateCaret(p, paragraph, line, starts);
        const Paragraph& para = mParagraphs[paragraph];
        if (unit == kMoveLineStart)
            p = para.mStart + starts[line];
        else if (line + 1 < starts.size())
            p = para.mStart + starts[line + 1] - 1;
        else
            p = para.mStart + para.mLength;
        break;
    }
    case kMoveTextStart:
        p = 0;
        break;
    case kMoveTextEnd:
        p = GetLength();
        break;
    default:
        return false;
    }
    const bool keepColumn = unit == kMoveLine;
    SetCaret(p, extend);
    // SetCaret has just asked for a new remembered x. Taking that back lets a run of Up and Down
    // keep aiming at the x it began with, even across short lines.
    if (keepColumn)
        mRefresh &= ~kRefreshColumn;
    return true;
}

// Selects a word with one following blank, or a run of white space when blanks lie on both sides
// of the position. In "ab cd", position 1 selects "ab " and position 5, the end, selects "cd".
void WinTextEdit::SelectWordAt(uint32_t position)
{
    const std::u16string_view t = GetCaption();
    const uint32_t n = uint32_t(t.size());
    if (n < 2)
    {
        SetSelection(0, 0);
        return;
    }
    position = std::min(position, n);
    uint32_t start = position, end = position;
    const bool here = position < n && IsWhiteSpace(t[position]);
    const bool before = position > 0 && IsWhiteSpace(t[position - 1]);
    if (here && before)
    {
        while (start > 0 && IsWhiteSpace(t[start - 1]))
            --start;
        while (end < n && IsWhiteSpace(t[end]))
            ++end;
    }
    else
    {
        // At the end of the text, or on a blank next to a word, the character before decides, so
        // position 2 in "ab cd" also selects "ab ".
        if (position == n || IsWhiteSpace(t[position]))
            start = end = position > 0 ? position - 1 : 0;
        while (start > 0 && !IsWhiteSpace(t[start - 1]))
            --start;
        while (end < n && !IsWhiteSpace(t[end]))
            ++end;
        if (end < n && IsWhiteSpace(t[end]))
            ++end;
    }
    // Both ends on cluster boundaries.
    const uint32_t s = start == 0 ? 0 : NextCluster(PrevCluster(start)) == start ? start : PrevCluster(start);
    const uint32_t e = end >= n ? n : PrevCluster(NextCluster(end)) == end ? end : NextCluster(end);
    // The caret goes to the end and the anchor to the start, so a later extension moves the end.
    SetSelection(e, s);
}

// ---- layout -------------------------------------------------------------------------------

float WinTextEdit::CaretWidth() const
{
    const float size = mStyle.mSize;
    // One unit below size 20, two below 40, then a twentieth of the size: 60 gives 3.
    return size < 20.0f ? 1.0f : size < 40.0f ? 2.0f : 0.05f * size;
}

void WinTextEdit::ComputeTextRect()
{
    const float w = GetRealArea().Width(), h = GetRealArea().Height();
    // Margins are taken off first, then the room of the bars that are visible. In mThickness the
    // first index is the bar (0 horizontal, 1 vertical) and the second is width or height.
    WinRect r{mE.mMargins.mLeft, mE.mMargins.mTop, w - mE.mMargins.mRight, h - mE.mMargins.mBottom};
    if (IsScrollbarVisible(1))
        r.mRight -= mThickness[1][0];
    if (IsScrollbarVisible(0))
        r.mBottom -= mThickness[0][1];
    // Margins larger than the window would give a negative width or height; the rectangle shrinks
    // to nothing instead.
    r.mRight = std::max(r.mRight, r.mLeft);
    r.mBottom = std::max(r.mBottom, r.mTop);
    mTextRect = r;
}

// Breaks one paragraph into lines. starts receives offsets from the paragraph's own start, and
// lines, when wanted, the matching glyph layouts. Both end up with the same number of entries and
// never empty, so callers may index the last line without a check.
void WinTextEdit::LayParagraph(const Paragraph& paragraph, std::vector<uint32_t>& starts,
                               std::vector<ZoText::LineLayout>* lines, float* widest)
{
    starts.clear();
    if (lines)
        lines->clear();
    float wide = 0.0f;
    if (paragraph.mLength == 0)
    {
        starts.push_back(0);
        if (lines)
            lines->emplace_back();
        if (widest)
            *widest = 0.0f;
        return;
    }
    const bool wraps = mE.mLineMode == 2;
    ZoText::TextStyle style = mStyle;
    style.mWrap = wraps ? 4u : 0u;
    // Room for the caret is kept free when wrapping, so a caret at the end of a full line still
    // fits in the text rectangle. LayOut computes the same width as its cache key; the two must
    // stay alike.
    const float width = wraps ? std::max(1.0f, mTextRect.Width() - CaretWidth()) : kFarAway;
    ZoText::Typesetter& ts = Typesetter();
    // The typesetter can be the window manager's shared one, so state left by an earlier user has
    // to be cleared and bounds and style set again.
    ts.Reset(true);
    ts.SetBounds(width, 0.0f, 0.0f);
    ts.SetStyle(&style);
    ts.AddText(GetCaption().data() + paragraph.mStart, paragraph.mLength);
    while (ts.GetState() != ZoText::Typesetter::kStateFinished)
    {
        const uint32_t before = ts.GetLaidOutCount();
        ts.ProcessLine();
        const ZoText::LineLayout& line = ts.GetLineLayout();
        const uint32_t start = std::min(line.mCharOffset, paragraph.mLength);
        // Only a line that begins further on is taken, which keeps starts strictly increasing, as
        // the caret searches expect.
        if (starts.empty() || start > starts.back())
        {
            starts.push_back(start);
            if (lines)
                lines->push_back(line);
            wide = std::max(wide, line.mWidth);
        }
        ts.NextLine(false);
        // Stops when a pass used up no characters and the typesetter is not finished; otherwise
        // the loop would not end.
        if (ts.GetLaidOutCount() == before && ts.GetState() != ZoText::Typesetter::kStateFinished)
            break;
    }
    if (starts.empty())
    {
        starts.push_back(0);
        if (lines)
            lines->emplace_back();
    }
    if (widest)
        *widest = wide;
}

// Rebuilds mParagraphs with tops, heights and widths. After it there is at least one paragraph,
// also for empty text, and mTextRect matches the visible scroll bars.
void WinTextEdit::LayOut()
{
    mRefresh &= ~kRefreshLayout;
    ComputeTextRect();
    const std::u16string_view t = GetCaption();
    const uint32_t n = uint32_t(t.size());
    mParagraphs.clear();
    uint32_t start = 0;
    // The loop runs once more at the end of the text, so a trailing break yields a last, empty
    // paragraph: "a\n" gives {0, 1} and {2, 0}. In "ab\r\ncd" the pair is skipped as one break,
    // giving starts 0 and 4. The break characters are not part of a paragraph's length.
    for (uint32_t i = NextLineBreak(t.data(), 0, n);; i = NextLineBreak(t.data(), i + 1, n))
    {
        mParagraphs.push_back(Paragraph{start, i - start, 1, 0.0f, 0.0f, 0.0f});
        if (i >= n)
            break;
        if (t[i] == u'\r' && i + 1 < n && t[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    float top = 0.0f, widest = 0.0f;
    const float width = mE.mLineMode == 2 ? std::max(1.0f, mTextRect.Width() - CaretWidth()) : kFarAway;
    if (mLaid.size() > mParagraphs.size())
        mLaid.resize(mParagraphs.size());
    // Cache entries go by index and are trusted only if text and width agree. Typing in one
    // paragraph lays out that one again; inserting a paragraph shifts the later ones, which are
    // then laid out again where their texts differ.
    for (size_t index = 0; index < mParagraphs.size(); ++index)
    {
        Paragraph& p = mParagraphs[index];
        const std::u16string_view text = t.substr(p.mStart, p.mLength);
        if (index >= mLaid.size())
            mLaid.emplace_back();
        LaidParagraph& laid = mLaid[index];
        // (the texts compared as bytes: a character-by-character compare cost more than the rest)
        if (laid.mStarts.empty() || laid.mWidth != width || laid.mText.size() != text.size() ||
            std::memcmp(laid.mText.data(), text.data(), text.size() * sizeof(char16_t)) != 0)
        {
            LayParagraph(p, laid.mStarts, nullptr, &laid.mWidest);
            laid.mText.assign(text);
            laid.mWidth = width;
        }
        const float wide = laid.mWidest;
        p.mLineCount = uint32_t(laid.mStarts.size());
        p.mWidest = wide;
        p.mHeight = float(p.mLineCount) * mLineHeight;
        p.mTop = top;
        top += p.mHeight;
        widest = std::max(widest, wide);
    }
    mContent[0] = widest;
    mContent[1] = top;
}

void WinTextEdit::LayOutIfStale()
{
    if ((mRefresh & kRefreshLayout) || mParagraphs.empty())
        LayOut();
}

// Finds paragraph and line of a position and returns that paragraph's line starts as well.
// ParagraphAtPosition brings the layout up to date first, which is why the reference into
// mParagraphs is taken after it.
void WinTextEdit::LocateCaret(uint32_t position, uint32_t& paragraph, uint32_t& line, std::vector<uint32_t>& starts)
{
    paragraph = ParagraphAtPosition(position);
    const Paragraph& p = mParagraphs[paragraph];
    LayParagraph(p, starts, nullptr, nullptr);
    // The inner min keeps the subtraction from going below zero, and the outer one moves a
    // position inside the break, such as between CR and LF, to the paragraph's end.
    const uint32_t column = std::min(position - std::min(position, p.mStart), p.mLength);
    line = 0;
    while (line + 1 < starts.size() && starts[line + 1] <= column)
        ++line;
}

float WinTextEdit::XInLine(const ZoText::LineLayout& line, uint32_t column) const
{
    // An empty paragraph has a line without glyphs, where the caret stands at its left edge.
    if (line.GlyphCount() == 0 || column == 0)
        return 0.0f;
    return line.GetCaretX(column, 0);
}

uint32_t WinTextEdit::ColumnAtX(const ZoText::LineLayout& line, float x) const
{
    if (line.GlyphCount() == 0)
        return 0;
    int32_t trailing = 0;
    const int32_t index = line.HitTest(x, 0.0f, false, true, &trailing, false);
    // trailing moves the result past the character when the hit was on its far half: index 3 with
    // trailing 1 gives column 4. A negative index is taken as 0.
    return uint32_t(std::max(index, 0) + trailing);
}

// Returns the position count lines away without moving the caret. Past the first or last line the
// walk stops there, and the column is still taken from the remembered x.
uint32_t WinTextEdit::LineMove(int32_t count)
{
    LayOutIfStale();
    // mRememberedX is out of date after a sideways move or an edit, so it has to be measured
    // before it is used to aim.
    if (mRefresh & kRefreshColumn)
        UpdateCaretGeometry();
    uint32_t paragraph = 0, line = 0;
    std::vector<uint32_t> starts;
    LocateCaret(mE.mCaret, paragraph, line, starts);
    // Walk count lines through the paragraphs, stopping at the first and the last.
    int64_t remaining = count;
    while (remaining > 0)
    {
        if (line + 1 < mParagraphs[paragraph].mLineCount)
            ++line;
        else if (paragraph + 1 < mParagraphs.size())
        {
            ++paragraph;
            line = 0;
        }
        else
            break;
        --remaining;
    }
    while (remaining < 0)
    {
        if (line > 0)
            --line;
        else if (paragraph > 0)
        {
            --paragraph;
            line = mParagraphs[paragraph].mLineCount - 1;
        }
        else
            break;
        ++remaining;
    }
    const Paragraph& p = mParagraphs[paragraph];
    std::vector<ZoText::LineLayout> lines;
    LayParagraph(p, starts, &lines, nullptr);
    line = std::min<uint32_t>(line, uint32_t(starts.size()) - 1);
    // On a wrapped line the last column is one before the next line's start, since that start
    // would already put the caret a line lower.
    const uint32_t lineEnd = line + 1 < starts.size() ? starts[line + 1] - 1 : p.mLength;
    // Aims at the remembered x and not at the caret's present one, so passing through a short line
    // does not lose the original column.
    uint32_t column = starts[line] + ColumnAtX(lines[line], mRememberedX);
    column = std::min(column, lineEnd);
    uint32_t position = p.mStart + column;
    // On a cluster boundary.
    if (position > 0 && NextCluster(PrevCluster(position)) != position)
        position = PrevCluster(position);
    return position;
}

// Computes the caret rectangle in content coordinates, without margins, scroll or vertical
// alignment; Paint adds those. It lays out first if necessary, so the paragraph tops it reads are
// current.
void WinTextEdit::UpdateCaretGeometry()
{
    LayOutIfStale();
    mRefresh &= ~kRefreshCaret;
    uint32_t paragraph = 0, line = 0;
    std::vector<uint32_t> starts;
    std::vector<ZoText::LineLayout> lines;
    paragraph = ParagraphAtPosition(mE.mCaret);
    const Paragraph& p = mParagraphs[paragraph];
    LayParagraph(p, starts, &lines, nullptr);
    const uint32_t column = std::min(mE.mCaret - std::min(mE.mCaret, p.mStart), p.mLength);
    while (line + 1 < starts.size() && starts[line + 1] <= column)
        ++line;
    mLineStarts = starts;
    mCaretLine = line;
    mCaretColumn = column - starts[line];
    const float x = std::max(0.0f, XInLine(lines[line], mCaretColumn));
    const float top = p.mTop + float(line) * mLineHeight;
    mCaretRect = {x, top, x + CaretWidth(), top + mLineHeight};
    // Without this bit the remembered x stays as it was, which is what a line move needs.
    if (mRefresh & kRefreshColumn)
    {
        mRememberedX = x;
        mRefresh &= ~kRefreshColumn;
    }
    // A caret that has just moved is shown at once and for a full period, so it does not blink
    // away while the user types.
    ShowCaret(true);
    RestartBlink();
}

uint32_t WinTextEdit::GetParagraphCount()
{
    LayOutIfStale();
    return uint32_t(mParagraphs.size());
}

float WinTextEdit::GetParagraphTop(uint32_t index)
{
    LayOutIfStale();
    return index < mParagraphs.size() ? mParagraphs[index].mTop : 0.0f;
}

int32_t WinTextEdit::GetParagraphStart(uint32_t index)
{
    LayOutIfStale();
    // An index without a paragraph gives -1, which cannot be mistaken for the valid start 0.
    return index < mParagraphs.size() ? int32_t(mParagraphs[index].mStart) : -1;
}

int32_t WinTextEdit::GetParagraphLength(uint32_t index)
{
    LayOutIfStale();
    return index < mParagraphs.size() ? int32_t(mParagraphs[index].mLength) : -1;
}

uint32_t WinTextEdit::ParagraphAtPosition(uint32_t position)
{
    LayOutIfStale();
    // Finds the first paragraph starting after the position and steps back one. With starts 0, 4
    // and 9, position 4 finds the third and yields index 1. A position inside a break belongs to
    // the paragraph before it.
    auto it = std::upper_bound(mParagraphs.begin(), mParagraphs.end(), position,
                               [](uint32_t p, const Paragraph& para) { return p < para.mStart; });
    return it == mParagraphs.begin() ? 0u : uint32_t(it - mParagraphs.begin() - 1);
}

uint32_t WinTextEdit::ParagraphAtY(float y)
{
    LayOutIfStale();
    auto it = std::upper_bound(mParagraphs.begin(), mParagraphs.end(), y,
                               [](float v, const Paragraph& para) { return v < para.mTop; });
    return it == mParagraphs.begin() ? 0u : uint32_t(it - mParagraphs.begin() - 1);
}

void WinTextEdit::GetContentSize(float& width, float& height)
{
    LayOutIfStale();
    width = mContent[0];
    height = mContent[1];
}

// Shifts text down to centre it (1) or place it at the bottom (2) when it fits. With a height of
// 100 and text of 31 the results are 34 and 69. A lone line is aligned even when it is taller than
// the rectangle, and the shift is then negative.
float WinTextEdit::VerticalAlignOffset() const
{
    const float textHeight = mContent[1];
    const float rect = mTextRect.Height();
    const bool single = mParagraphs.size() == 1 && mParagraphs[0].mLineCount == 1;
    if (!(textHeight <= rect || single))
        return 0.0f;
    if (mStyle.mVAlign == 1)
        return std::floor((rect - textHeight) / 2.0f);
    if (mStyle.mVAlign == 2)
        return std::floor(rect - textHeight);
    return 0.0f;
}

// Turns a point in the window into a text position by undoing the shifts that Paint applies. Above
// or below the text the result is -1, or with clamp the start or the end of the text; sideways the
// nearest column on the line is used.
int32_t WinTextEdit::PositionAt(float x, float y, bool clamp)
{
    LayOutIfStale();
    const float cx = x - mTextRect.mLeft + mScroll[0];
    const float cy = y - mTextRect.mTop + mScroll[1] - VerticalAlignOffset() - float(mExtraLineHeight);
    if (cy < 0.0f)
        return clamp ? 0 : -1;
    if (cy >= mContent[1])
        return clamp ? int32_t(GetLength()) : -1;
    const uint32_t index = ParagraphAtY(cy);
    const Paragraph& p = mParagraphs[index];
    std::vector<uint32_t> starts;
    std::vector<ZoText::LineLayout> lines;
    LayParagraph(p, starts, &lines, nullptr);
    uint32_t line = mLineHeight > 0.0f ? uint32_t(std::max(0.0f, (cy - p.mTop) / mLineHeight)) : 0u;
    line = std::min<uint32_t>(line, uint32_t(starts.size()) - 1);
    const uint32_t lineEnd = line + 1 < starts.size() ? starts[line + 1] - 1 : p.mLength;
    const uint32_t column = std::min(starts[line] + ColumnAtX(lines[line], cx), lineEnd);
    uint32_t position = p.mStart + column;
    if (position > 0 && NextCluster(PrevCluster(position)) != position)
        position = PrevCluster(position);
    return int32_t(position);
}

void WinTextEdit::GetCharacterPosition(float out[2], uint32_t position)
{
    out[0] = out[1] = 0.0f;
    LayOutIfStale();
    if (mParagraphs.empty())
        return;
    // The position is limited to the text, so one past the end is looked up in the last paragraph.
    const uint32_t index = ParagraphAtPosition(std::min(position, GetLength()));
    const Paragraph& p = mParagraphs[index];
    std::vector<uint32_t> starts;
    std::vector<ZoText::LineLayout> lines;
    LayParagraph(p, starts, &lines, nullptr);
    const uint32_t column = std::min(position - std::min(position, p.mStart), p.mLength);
    uint32_t line = 0;
    while (line + 1 < starts.size() && starts[line + 1] <= column)
        ++line;
    out[0] = mTextRect.mLeft - mScroll[0] + XInLine(lines[line], column - starts[line]);
    out[1] = mTextRect.mTop - mScroll[1] + p.mTop + float(line) * mLineHeight + float(mExtraLineHeight);
}

void WinTextEdit::SetScrollPosition(float x, float y)
{
    if (x == mScroll[0] && y == mScroll[1])
        return;
    mScroll[0] = x;
    mScroll[1] = y;
    if (mpBars[0])
        mpBars[0]->SetValue(int32_t(x), false);
    if (mpBars[1])
        mpBars[1]->SetValue(int32_t(y), false);
    Invalidate();
}

void WinTextEdit::EnsureCaretVisible()
{
    if (mRefresh & (kRefreshCaret | kRefreshLayout))
        UpdateCaretGeometry();
    float p[2];
    const float size[2] = {mTextRect.Width(), mTextRect.Height()};
    const float nearEdge[2] = {mCaretRect.mLeft, mCaretRect.mTop};
    const float farEdge[2] = {mCaretRect.mRight, mCaretRect.mBottom};
    for (int axis = 0; axis < 2; ++axis)
    {
        // The order of the clamps decides who wins. First no scrolling past the content, then the
        // caret's far edge is brought in, then its near edge, then nothing below 0. With size 100,
        // content 500, scroll 0 and a caret from 180 to 200 the result is 100. If the caret is
        // larger than the view, its near edge is the one kept visible.
        float v = std::min(mScroll[axis], mContent[axis] - size[axis]);
        v = std::max(v, farEdge[axis] - size[axis]);
        v = std::min(v, nearEdge[axis]);
        p[axis] = std::max(v, 0.0f);
    }
    SetScrollPosition(p[0], p[1]);
}

// ---- scroll bars --------------------------------------------------------------------------

bool WinTextEdit::IsScrollbarVisible(uint32_t index) const
{
    return index < 2 && mpBars[index] && (mpBars[index]->GetFlags() & kWinVisible);
}

void WinTextEdit::SetScrollbarDrawable(uint32_t index, IDrawable* drawable)
{
    if (index > 1 || mE.mpScrollbarDrawables[index] == drawable)
        return;
    // The new drawable is referenced before the old one is let go, so the member never holds a
    // pointer without a reference.
    if (drawable)
        drawable->AddRef();
    IDrawable* old = mE.mpScrollbarDrawables[index];
    mE.mpScrollbarDrawables[index] = drawable;
    if (old)
        old->Release();
    // Hands the new drawable to the bar. If null was given, a bar in use gets a default one made
    // for it.
    BuildScrollbars();
}

void WinTextEdit::SetScrollbarMode(uint32_t index, uint32_t mode)
{
    if (index > 1)
        return;
    mE.mScrollbarMode[index] = mode;
    BuildScrollbars();
}

// Brings the two bars in line with their modes: mode 0 removes a bar, other modes create it if it
// is missing. It may be called repeatedly, as existing bars and drawables are kept.
// UpdateScrollbars decides whether a bar is visible.
void WinTextEdit::BuildScrollbars()
{
    if (!mbInitialised)
        return;
    for (uint32_t i = 0; i < 2; ++i)
    {
        if (mE.mScrollbarMode[i] == 0)
        {
            if (WinScrollbar* bar = mpBars[i])
            {
                mpBars[i] = nullptr;
                DestroyChild(bar);
                bar->Release();
            }
            continue;
        }
        if (!mpBars[i])
        {
            WinScrollbar* bar = NewAllocated<WinScrollbar>("AxlWin/WinTextEdit/Scrollbar", GetAllocator());
            if (!bar)
                continue;
            // This reference is the edit's own and keeps mpBars valid apart from the child list;
            // it is released on removal, in Dispose, and just below if the bar cannot be added.
            bar->AddRef();
            bar->SetFlags(kWinKeptOnLoad, true);
            bar->SetOrientation(i == 1 ? kScrollVertical : kScrollHorizontal);
            if (!AddChild(bar))
            {
                bar->Release();
                continue;
            }
            bar->SetCursorID(0x1002);
            mpBars[i] = bar;
        }
        if (!mE.mpScrollbarDrawables[i])
        {
            auto* drawable = NewAllocated<ScrollbarDrawable>("AxlWin/WinTextEdit/ScrollbarDrawable", GetAllocator());
            if (drawable)
            {
                drawable->AddRef();
                mE.mpScrollbarDrawables[i] = drawable;
            }
        }
        mpBars[i]->SetScrollbarDrawable(mE.mpScrollbarDrawables[i]);
        // 20 is the fallback. The bar is asked for its preferred size and given this array to
        // write to, so the values stay if it does not answer.
        mThickness[i][0] = mThickness[i][1] = 20.0f;
        WinMessage natural = MakeMessage(kMsgPreferredSize, mpBars[i], this);
        natural.SetPointer(3, mThickness[i]);
        mpBars[i]->DeliverMessage(natural);
    }
}

// In mode 2 a bar is shown regardless, in mode 1 only when the content is larger than the text
// rectangle.
void WinTextEdit::UpdateScrollbars()
{
    const bool show[2] = {
        mpBars[0] && (mE.mScrollbarMode[0] == 2 || (mE.mScrollbarMode[0] == 1 && mContent[0] > mTextRect.Width())),
        mpBars[1] && (mE.mScrollbarMode[1] == 2 || (mE.mScrollbarMode[1] == 1 && mContent[1] > mTextRect.Height())),
    };
    for (uint32_t i = 0; i < 2; ++i)
        if (mpBars[i])
            mpBars[i]->SetFlags(kWinVisible, show[i]);
    const WinRect before = mTextRect;
    ComputeTextRect();
    // Showing or hiding a bar changes the room for text, and wrapped lines with it. One further
    // layout is made and visibility is not decided again, so a bar cannot flip on and off
    // endlessly.
    if (!(before == mTextRect))
        LayOut();
    const float w = GetRealArea().Width(), h = GetRealArea().Height();
    if (WinScrollbar* v = mpBars[1])
    {
        // Where both bars are shown, each stops short of the corner by the other's thickness, so
        // they do not overlap.
        v->SetArea({w - mThickness[1][0], 0.0f, w, h - (show[0] ? mThickness[0][1] : 0.0f)});
        v->SetMaximum(int32_t(mContent[1]), false);
        v->SetPageSize(int32_t(mTextRect.Height()), false);
        v->SetLineStep(int32_t(mLineHeight));
        // While the thumb is held, the bar's value drives the scroll position through
        // HandleMessage; writing the value back would work against the drag.
        if (v->GetPressedPart() != kPartThumb)
            v->SetValue(int32_t(mScroll[1]), false);
    }
    if (WinScrollbar* hb = mpBars[0])
    {
        hb->SetArea({0.0f, h - mThickness[0][1], w - (show[1] ? mThickness[1][0] : 0.0f), h});
        hb->SetMaximum(int32_t(mContent[0]), false);
        hb->SetPageSize(int32_t(mTextRect.Width()), false);
        hb->SetLineStep(16);
        if (hb->GetPressedPart() != kPartThumb)
            hb->SetValue(int32_t(mScroll[0]), false);
    }
}

bool WinTextEdit::OnComputeArea(WinRect*)
{
    BuildScrollbars();
    // A new size moves the wrap width and the view, so both layout and caret are marked stale; the
    // work itself waits for the next update.
    mRefresh |= kRefreshLayout | kRefreshCaret;
    return false;
}

// ---- caret --------------------------------------------------------------------------------

bool WinTextEdit::CaretMayShow() const
{
    // Needs a visible window, neither of the two flags, and focus 0. ShowCaret applies this to
    // requests to show, so callers may ask without checking first.
    return (GetFlags() & kWinVisible) && !TestFlags(kEditReadOnly | kEditNoCaret) && HasFocus(0);
}

void WinTextEdit::ShowCaret(bool shown)
{
    shown = shown && CaretMayShow();
    if (shown == mbCaretShown)
        return;
    mbCaretShown = shown;
    Invalidate();
}

void WinTextEdit::RestartBlink()
{
    mBlink.Restart();
}

// ---- messages -----------------------------------------------------------------------------

bool WinTextEdit::HandleMessage(WinMessage& message)
{
    if (message.mType == kMsgScrollbarValue)
    {
        // The message does not have to say which bar moved: both values are read, and the one that
        // did not change gives what it had.
        if (mpBars[0])
            mScroll[0] = float(mpBars[0]->GetValue());
        if (mpBars[1])
            mScroll[1] = float(mpBars[1]->GetValue());
        Invalidate();
        return true;
    }
    return WinHandlerBase::HandleMessage(message);
}

bool WinTextEdit::OnUpdate()
{
    // While mSuppress is not zero the bits stay set, so the work is done at the first update after
    // it returns to zero.
    if ((mRefresh & (kRefreshCaret | kRefreshLayout)) && mSuppress == 0)
    {
        LayOutIfStale();
        // The order matters: the caret may scroll the view, and the bars then take over the
        // resulting scroll position and content size.
        EnsureCaretVisible();
        UpdateScrollbars();
    }
    if (TestFlags(kEditReadOnly | kEditNoCaret))
        ShowCaret(false);
    else if (SecondsOf(mBlink) >= mE.mBlinkPeriod)
    {
        // Toggles once a period has passed. Without focus the request to show fails in ShowCaret,
        // so the caret stays hidden.
        ShowCaret(!mbCaretShown);
        RestartBlink();
    }
    if (!CaretMayShow())
        ShowCaret(false);
    return false;
}

bool WinTextEdit::OnFocusChanged(uint32_t index, IWindow* owner)
{
    if (index != 0)
        return false;
    if (owner == static_cast<IWindow*>(this))
    {
        ShowCaret(true);
        RestartBlink();
    }
    else
        ShowCaret(false);
    // Repaints even if the caret did not change, since the frame's state and a selection with
    // kEditSelectionNeedsFocus depend on focus.
    Invalidate();
    return false;
}

bool WinTextEdit::GetPreferredSize(uint32_t what, float* size)
{
    if (what != 0 || !size)
        return false;
    LayOutIfStale();
    // Without a maximum length a width of 200 is asked for, otherwise 10 per permitted character:
    // a maximum of 12 gives 120. The height is for one line plus the vertical margins.
    size[0] = mE.mMaxLength == 0xFFFFFFFFu ? 200.0f : 10.0f * float(mE.mMaxLength);
    size[1] = float(mExtraLineHeight) + mLineHeight + mE.mMargins.mTop + mE.mMargins.mBottom;
    return true;
}

bool WinTextEdit::CopySelection(bool cut)
{
    uint32_t start = 0, end = 0;
    // With nothing selected the call counts as done, and the clipboard keeps its content.
    if (!GetSelection(start, end))
        return true;
    const std::u16string_view text = GetCaption();
    ClipboardData* data = CreateClipboardText(text.data() + start, int32_t(end - start));
    const bool copied = data && ClipboardSetData(GetClipboard(), data, true);
    if (data)
        data->Release();
    if (!copied)
    {
        // The selection stays in the text: nothing is lost when the copy fails.
        SendEvent(kEditClipboardRefused);
        return false;
    }
    // The text is removed only after the clipboard has accepted it. In an edit that cannot be
    // changed, cutting therefore acts as copying.
    if (cut && Editable())
        ReplaceSelection(nullptr, 0, true);
    return true;
}

void WinTextEdit::Paste()
{
    ClipboardData* data = nullptr;
    if (!GetClipboard().GetData(kClipboardFormatText, &data) || !data)
        return;
    const auto* chars = static_cast<const char16_t*>(data->GetData());
    const uint32_t units = data->GetSize() / 2;
    uint32_t length = 0;
    // Ends at a zero character or at the end of the data, whichever comes first, so a block
    // without a terminator is not read past its size.
    while (chars && length < units && chars[length] != 0)
        ++length;
    if (mE.mLineMode == 0)
    {
        uint32_t cut = 0;
        while (cut < length && !IsLineBreak(chars[cut]))
            ++cut;
        length = cut;
    }
    // The characters belong to the clipboard object, so they are copied before it is released.
    const std::u16string text(chars ? chars : u"", length);
    data->Release();
    ReplaceSelection(text.data(), uint32_t(text.size()), true);
}

// Returns true for keys the edit uses up, including those it ignores because of its state, such as
// Backspace in an edit that is not editable. False leaves the key to others, for instance Escape
// without a selection.
bool WinTextEdit::OnKeyDown(uint32_t, uint32_t key, uint32_t modifiers)
{
    const bool shift = (modifiers & kShift) != 0;
    const bool ctrl = (modifiers & kCtrl) != 0;
    const bool alt = (modifiers & kAlt) != 0;
    const bool ctrlAlone = (modifiers & (kShift | kCtrl | kAlt)) == kCtrl;
    uint32_t start = 0, end = 0;
    const bool selected = GetSelection(start, end);
    // Holding Shift keeps the anchor, so the navigation keys below double as selection keys.
    auto move = [&](uint32_t unit, int32_t count) {
        if (!Move(unit, count, shift))
            SendEvent(kEditCannotMove);
        return true;
    };
    switch (int32_t(key))
    {
    case VK::VK_BACK:
        if (!Editable())
            return true;
        if (selected)
            ReplaceSelection(nullptr, 0, true);
        else if (mE.mCaret > 0)
        {
            // A whole code point: both units of a surrogate pair go together.
            const std::u16string_view t = GetCaption();
            uint32_t from = mE.mCaret - 1;
            if (from > 0 && IsLowSurrogate(t[from]) && IsHighSurrogate(t[from - 1]))
                --from;
            // Backspace takes one code point while Delete takes a whole cluster, so a combining
            // mark can be removed without its base letter.
            Replace(from, mE.mCaret - from, nullptr, 0, true);
        }
        else
            SendEvent(kEditCannotMove);
        return true;
    case VK::VK_RETURN:
    {
        // Here the break comes in as a character through OnChar, so the key is merely used up.
        // Otherwise Return sends a command with the text and its length.
        if (TestFlags(kEditReturnBreaks))
            return true;
        WinMessage command = MakeMessage(kMsgCommand, nullptr, this);
        command.SetUInt(0, GetCommandID()).SetUInt(2, GetLength()).SetPointer(3, GetCaption().data());
        return SendNotification(command);
    }
    case VK::VK_ESCAPE:
        if (!selected)
            return false;
        // Collapses the selection onto the caret; the text is unchanged.
        SetCaret(mE.mCaret, false);
        return true;
    case VK::VK_PRIOR:
    case VK::VK_NEXT:
        if (Blocked())
            return true;
        return move(kMovePage, key == uint32_t(VK::VK_PRIOR) ? -1 : 1);
    case VK::VK_END:
        return move((ctrl || alt) ? kMoveTextEnd : kMoveLineEnd, 0);
    case VK::VK_HOME:
        return move((ctrl || alt) ? kMoveTextStart : kMoveLineStart, 0);
    case VK::VK_LEFT:
    case VK::VK_RIGHT:
    {
        if (Blocked())
            return true;
        const uint32_t unit = ctrl && alt ? kMoveSentence : ctrl ? kMoveWord : alt ? kMoveParagraph : kMoveCharacter;
        return move(unit, key == uint32_t(VK::VK_LEFT) ? -1 : 1);
    }
    case VK::VK_UP:
    case VK::VK_DOWN:
        if (mE.mLineMode == 0 || Blocked())
            return true;
        return move(kMoveLine, key == uint32_t(VK::VK_UP) ? -1 : 1);
    case VK::VK_INSERT:
        if (!TestFlags(kEditInsertToggles))
            return false;
        SetEditFlags(kEditOverwrite, !TestFlags(kEditOverwrite));
        return true;
    case VK::VK_DELETE:
        if (!Editable())
            return true;
        if (selected)
            ReplaceSelection(nullptr, 0, true);
        else if (mE.mCaret >= GetLength())
            SendEvent(kEditCannotMove);
        else
            Replace(mE.mCaret, NextCluster(mE.mCaret) - mE.mCaret, nullptr, 0, true);
        return true;
    default:
        break;
    }
    // Requires Ctrl without Shift or Alt. In a password edit the key is still used up but nothing
    // reaches the clipboard, and while the mouse is captured copying is skipped as well.
    if (ctrlAlone && (key == 'C' || key == 'X') && TestFlags(kEditSelection))
    {
        if (!TestFlags(kEditPassword) && !HasCapture(1))
            CopySelection(key == 'X');
        return true;
    }
    if (ctrlAlone && key == 'V' && !HasCapture(1) && TestFlags(kEditSelection) && Editable())
    {
        Paste();
        return true;
    }
    // Shift is not tested, so Ctrl+Shift+Z undoes just as Ctrl+Z does.
    if (ctrl && !alt && (key == 'Z' || key == 'Y'))
    {
        if (!(key == 'Z' ? Undo() : Redo()))
            SendEvent(kEditNothingToUndo);
        return true;
    }
    // Character keys are reported as used although nothing has been inserted; the text follows in
    // OnChar.
    return IsCharacterKey(key);
}

// Answers for the same keys as OnKeyDown, so that a release goes where the press went. Insert
// depends on the same flag in both.
bool WinTextEdit::OnKeyUp(uint32_t, uint32_t key, uint32_t)
{
    switch (int32_t(key))
    {
    case VK::VK_BACK:
    case VK::VK_RETURN:
    case VK::VK_ESCAPE:
    case VK::VK_PRIOR:
    case VK::VK_NEXT:
    case VK::VK_END:
    case VK::VK_HOME:
    case VK::VK_LEFT:
    case VK::VK_RIGHT:
    case VK::VK_UP:
    case VK::VK_DOWN:
    case VK::VK_DELETE:
        return true;
    case VK::VK_INSERT:
        return TestFlags(kEditInsertToggles);
    default:
        return IsCharacterKey(key);
    }
}

bool WinTextEdit::OnChar(uint32_t, char16_t c)
{
    if (!Editable())
        return true;
    // Control characters are refused, except a break in an edit with kEditReturnBreaks; CR and LF
    // are both stored as LF there, so typed text holds no CR LF pairs.
    if (c < 32)
    {
        if ((c == u'\n' || c == u'\r') && TestFlags(kEditReturnBreaks))
            c = u'\n';
        else
            return false;
    }
    if (mbUseFilter && gCharFilter)
    {
        const std::u16string_view t = GetCaption();
        // The filter is given the place where the character would go, the start of the selection
        // and not the caret. A rejected character is used up silently.
        if (!gCharFilter(c, t.data(), uint32_t(t.size()), std::min(mE.mCaret, mE.mAnchor)))
            return true;
    }
    if (TestFlags(kEditOverwrite) && mE.mCaret == mE.mAnchor)
        Replace(mE.mCaret, 1, &c, 1, true);
    else
        ReplaceSelection(&c, 1, true);
    return true;
}

bool WinTextEdit::OnMouseDown(float x, float y, uint32_t, uint32_t held)
{
    // With neither selection nor editing possible the click is left to others; in other cases the
    // edit takes it.
    if (!TestFlags(kEditSelection) && !Editable())
        return false;
    const uint32_t position = uint32_t(PositionAt(x, y, true));
    const bool doubleClick = mClick.IsRunning() && SecondsOf(mClick) < mDoubleClickTime;
    mClick.Restart();
    // Time alone is not enough: the second press must hit the position where the first one put the
    // caret, so two quick clicks at different places stay single clicks.
    if (doubleClick && position == mE.mCaret)
    {
        SelectWordAt(position);
        return true;
    }
    SetCaret(position, (held & kShift) != 0);
    if (IWindowHost* host = GetWindowManager(); host && !HasCapture(1))
        host->SetCapture(1, this);
    return true;
}

bool WinTextEdit::OnMouseMove(float x, float y, uint32_t)
{
    if (!HasCapture(1) || (!TestFlags(kEditSelection) && !Editable()))
        return false;
    // Clamping keeps a drag beyond the text selecting up to its start or end, and rules out the -1
    // that the cast could not represent.
    SetCaret(uint32_t(PositionAt(x, y, true)), true);
    return true;
}

bool WinTextEdit::OnMouseUp(float, float, uint32_t, uint32_t)
{
    if (IWindowHost* host = GetWindowManager(); host && HasCapture(1))
        host->ReleaseCapture(1, this);
    return true;
}

bool WinTextEdit::OnMouseWheel(float, float, uint32_t, int32_t delta)
{
    if (HasCapture(1))
        return false;
    LayOutIfStale();
    // A positive delta scrolls towards the top: 120 moves the view by 30. The fraction of the
    // division is dropped, so deltas from -3 to 3 have no effect.
    float y = mScroll[1] - float(delta / 4);
    y = std::min(y, mContent[1] - mTextRect.Height() + 3.0f);
    // Applied last, so content shorter than the view, where the upper bound may be negative, stays
    // at 0.
    y = std::max(y, 0.0f);
    if (y != mScroll[1])
        SetScrollPosition(mScroll[0], y);
    return false;
}

// ---- painting -----------------------------------------------------------------------------

bool WinTextEdit::Paint(PaintContext* context)
{
    LayOutIfStale();
    // A call without a context still brings the layout up to date.
    if (!context)
        return true;
    IDrawContext2D* draw = context->GetDrawContext(nullptr);
    DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr;
    const float w = GetRealArea().Width(), h = GetRealArea().Height();
    const bool enabled = (GetFlags() & kWinEnabled) != 0;
    if (IDrawable* drawable = GetDrawable())
    {
        // The drawable is told 1 for disabled, 3 for focused and 0 otherwise, disabled taking
        // precedence. Without a drawable a plain background is filled, where colour 0 means none.
        const uint32_t state = !enabled ? 1u : HasFocus(0) ? 3u : 0u;
        drawable->Paint(context, {0.0f, 0.0f, w, h}, DrawState{state, 0, GetFillColor(), GetShadeColor()});
    }
    else if (draw)
    {
        const uint32_t background = mE.mColors[enabled ? 1 : 3];
        if (background != 0)
        {
            draw->SetColor(background);
            draw->FillRect(0.0f, 0.0f, w, h);
        }
    }
    if (!dc)
        return true;
    WinRect oldClip;
    const bool clipped = dc->GetClipRect(oldClip);
    dc->IntersectClipRect(mTextRect);
    uint32_t selStart = 0, selEnd = 0;
    bool selection = GetSelection(selStart, selEnd);
    if (selection && TestFlags(kEditSelectionNeedsFocus) && !HasFocus(0))
        selection = false;
    // In overwrite mode the cluster behind the caret is drawn like a selection, showing what the
    // next character will replace. This stands in for the caret bar, which is not painted in that
    // mode.
    const bool overwrite = TestFlags(kEditOverwrite) && !selection && mE.mCaret < GetLength();
    if (overwrite)
    {
        selStart = mE.mCaret;
        selEnd = NextCluster(mE.mCaret);
    }
    const float offset = VerticalAlignOffset();
    const float bandTop = mScroll[1], bandBottom = mScroll[1] + mTextRect.Height();
    std::vector<uint32_t> starts;
    std::vector<ZoText::LineLayout> lines;
    for (const Paragraph& p : mParagraphs)
    {
        // Paragraphs outside the visible band are skipped before any glyph layout, so painting a
        // long text costs about as much as its visible part.
        if (p.mTop + p.mHeight < bandTop || p.mTop > bandBottom)
            continue;
        LayParagraph(p, starts, &lines, nullptr);
        for (uint32_t i = 0; i < lines.size(); ++i)
        {
            const float x = mTextRect.mLeft - mScroll[0];
            const float y = float(mExtraLineHeight) + p.mTop + float(i) * mLineHeight + mTextRect.mTop - mScroll[1] +
                            offset;
            ZoText::LineLayout& line = lines[i];
            const uint32_t lineStart = p.mStart + starts[i];
            const uint32_t lineEnd = i + 1 < starts.size() ? p.mStart + starts[i + 1] : p.mStart + p.mLength;
            // The highlight is cut to the line. For a selection from 4 to 9 and a line from 6 to
            // 12, the fill runs from column 0 to column 3.
            if ((selection || overwrite) && selStart < lineEnd && selEnd > lineStart)
            {
                const float x0 = XInLine(line, std::max(selStart, lineStart) - lineStart);
                const float x1 = XInLine(line, std::min(selEnd, lineEnd) - lineStart);
                dc->SetColor(mE.mColors[5]);
                dc->FillRect(x + x0, y, x + x1, y + mLineHeight);
            }
            // The lines are this call's own copies from LayParagraph, so moving their glyphs to
            // window coordinates leaves the cached layout untouched. The highlight above is
            // measured first, while the line is still unshifted.
            line.OffsetGlyphs(x, y);
            const uint32_t glyphs = line.GlyphCount();
            // Glyphs are drawn singly because the colour can change within a line: 0 for plain
            // text, 4 inside a selection and 6 under the overwrite block.
            for (uint32_t g = 0; g < glyphs; ++g)
            {
                const uint32_t c = lineStart + line.GlyphToChar(g);
                const bool inside = (selection || overwrite) && c >= selStart && c < selEnd;
                dc->SetColor(inside ? mE.mColors[overwrite ? 6 : 4] : mE.mColors[0]);
                dc->DrawGlyphRun(&line.mGlyphIds[g], &line.mPositions[g], 1);
            }
        }
    }
    if (mbCaretShown && !selection && !TestFlags(kEditOverwrite) && !TestFlags(kEditReadOnly | kEditNoCaret))
    {
        // Adds to the content coordinates in mCaretRect the shifts used for the text. Past the
        // first column the bar sits one unit further left.
        const float x = mTextRect.mLeft - mScroll[0] + mCaretRect.mLeft - (mCaretColumn > 0 ? 1.0f : 0.0f);
        const float y = mTextRect.mTop - mScroll[1] + mCaretRect.mTop + offset + float(mExtraLineHeight);
        dc->SetColor(mE.mColors[7]);
        dc->FillRect(x, y, x + mCaretRect.Width(), y + mCaretRect.Height());
    }
    // Restores what GetClipRect reported, including the case that no clip was set, so drawing
    // after this edit is not cut to its text rectangle.
    dc->SetClipRect(clipped, oldClip);
    return true;
}

} // namespace Zo::AxlWin
