#pragma once
// The editable text field: the window's caption is the text (positions count UTF-16 units),
// shown in one or several lines, with a caret and a selection, keyboard and mouse editing,
// clipboard copy, cut and paste, overwrite mode, password masking, an undo and redo history
// (one entry per change), optional scroll bars, and notifications:
//   0x9B1552DA to the edit itself before a change is kept: p3 -> {text, length, allow}
//     (allow = false reverts it without a trace);
//   0x9B1552D8 {id, -, new length, text} then 23 {command id, control id, new length, text}
//     after every change made with notify set once the edit is attached, an undo or a redo;
//   22 {command id, -, length, text} for Return without flag 0x2;
//   0x9B1552DB {id, code}: 3 over the maximum length, 4 nothing to move or delete, 5 nothing
//     to undo or redo, 6 the clipboard refused the text.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Core/AxlKernel/time/Stopwatch.h"
#include "text/layout/LineLayout.h"
#include "text/layout/TextStyle.h"
#include "ui/controls/framework/ShadowParams.h"
#include "ui/controls/framework/WinHandlerBase.h"

namespace ZoText {
class Typesetter;
}

namespace Zo::AxlWin {

class WinScrollbar;

inline constexpr uint32_t kCID_WinTextEdit = 0x6F42B4F0u;
// What an edit without a maximum length of its own takes, so that typing or pasting cannot
// grow it without end; each keystroke lays out its paragraph again.
inline constexpr uint32_t kTextEditDefaultMaxLength = 8192;
inline constexpr uint32_t kIID_IWinTextEdit = 0xCF428691u;
inline constexpr uint32_t kMsgEditValidate = 0x9B1552DAu;
inline constexpr uint32_t kMsgEditChanged = 0x9B1552D8u;
inline constexpr uint32_t kMsgEditEvent = 0x9B1552DBu;

// Edit flags.
enum : uint32_t
{
    kEditReadOnly = 0x1,
    kEditReturnBreaks = 0x2,
    kEditInsertToggles = 0x4,
    kEditOverwrite = 0x8,
    kEditSelectionNeedsFocus = 0x10,
    kEditNoCaret = 0x20,
    kEditSelection = 0x40,
    kEditPassword = 0x80,
};

// Event codes of 0x9B1552DB.
enum : uint32_t
{
    kEditTooLong = 3,
    kEditCannotMove = 4,
    kEditNothingToUndo = 5,
    kEditClipboardRefused = 6,
};

// Units of Move.
enum : uint32_t
{
    kMoveCharacter = 0,
    kMoveWord = 1,
    kMoveLine = 2,
    kMoveSentence = 3,
    kMoveParagraph = 4,
    kMovePage = 5,
    kMoveLineStart = 6,
    kMoveLineEnd = 7,
    kMoveTextStart = 8,
    kMoveTextEnd = 9,
};

// What 0x9B1552DA points at.
struct EditValidation
{
    const char16_t* mpText = nullptr;
    uint32_t mLength = 0;
    bool mAllow = true;
};

// The process-wide character filter: (in/out character, text, length, insert position);
// false refuses the character. Null: none.
using TextEditCharFilter = bool (*)(char16_t& c, const char16_t* text, uint32_t length, uint32_t position);
void SetTextEditCharFilter(TextEditCharFilter filter);

struct UndoAction
{
    uint32_t mPosition = 0;
    std::u16string mRemoved;
    std::u16string mInserted;
    uint32_t mCaretBefore = 0, mCaretAfter = 0, mAnchorBefore = 0, mAnchorAfter = 0;
};

struct WinTextEditFields
{
    ShadowParams mShadow;
    uint32_t mEditFlags = 0x54;
    uint32_t mColors[8] = {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFFFFFFFFu,
                           0xFF0080FFu, 0xFFC0C0FFu, 0xFF00FF00u, 0xFF000000u};
    Margins mMargins{4.0f, 4.0f, 4.0f, 4.0f};
    float mBlinkPeriod = 0.25f;
    uint32_t mLineMode = 0;
    uint32_t mMaxLength = 0xFFFFFFFFu;
    uint32_t mCaret = 0;
    uint32_t mAnchor = 0;
    uint32_t mUndoLimit = 10;
    uint32_t mScrollbarMode[2] = {0, 0};
    IDrawable* mpScrollbarDrawables[2] = {};
    class WinTextEdit* mpOwner = nullptr;
};

class WinTextEdit : public WinHandlerBase
{
public:
    struct Paragraph
    {
        uint32_t mStart = 0;
        uint32_t mLength = 0; // without its line break
        uint32_t mLineCount = 1;
        float mWidest = 0.0f;
        float mHeight = 0.0f;
        float mTop = 0.0f;
    };

    static const TypeRecord& Record();

    WinTextEdit();
    ~WinTextEdit() override;

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_WinTextEdit; }
    bool OnAttach() override;
    bool Dispose() override;
    bool HandleMessage(WinMessage& message) override;
    bool Paint(PaintContext* context) override;
    void SetTextStyleID(uint32_t id) override;
    const char* GetDebugTypeName() const override { return "WinTextEdit"; }

    bool OnKeyDown(uint32_t source, uint32_t code, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t source, uint32_t code, uint32_t modifiers) override;
    bool OnChar(uint32_t source, char16_t c) override;
    bool OnMouseDown(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseUp(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseMove(float x, float y, uint32_t held) override;
    bool OnMouseWheel(float x, float y, uint32_t held, int32_t delta) override;
    bool OnFocusChanged(uint32_t index, IWindow* owner) override;
    bool GetPreferredSize(uint32_t what, float* size) override;
    bool OnUpdate() override;
    bool OnComputeArea(WinRect* area) override;

    void OnLoaded();

    // IWinTextEdit
    IWindow* GetWindow() { return this; }
    uint32_t GetColor(uint32_t index) const { return index < 8 ? mE.mColors[index] : 0u; }
    void SetColor(uint32_t index, uint32_t argb);
    const Margins& GetMargins() const { return mE.mMargins; }
    void SetMargins(float left, float top, float right, float bottom);
    float GetCaretBlinkPeriod() const { return mE.mBlinkPeriod; }
    void SetCaretBlinkPeriod(float seconds) { mE.mBlinkPeriod = seconds; }
    float GetDoubleClickTime() const { return mDoubleClickTime; }
    void SetDoubleClickTime(float seconds) { mDoubleClickTime = seconds; }
    uint32_t GetLineMode() const { return mE.mLineMode; }
    void SetLineMode(uint32_t mode);
    void SetEditFlags(uint32_t mask, bool on);
    bool TestFlags(uint32_t mask) const { return (mE.mEditFlags & mask) != 0; }
    uint32_t GetEditFlags() const { return mE.mEditFlags; }
    uint32_t GetLength() const { return uint32_t(GetCaption().size()); }
    std::u16string_view GetText() const { return GetCaption(); }
    uint32_t CopyText(std::u16string& out, uint32_t start, uint32_t count) const;
    uint32_t CopyText(char16_t* out, uint32_t start, uint32_t count) const;
    void SetText(std::u16string_view text, bool notify);
    uint32_t GetMaximumLength() const { return mE.mMaxLength; }
    void SetMaximumLength(uint32_t length);
    bool InsertAtCaret(const char16_t* text, uint32_t length, bool notify);
    bool DeleteAtCaret(uint32_t count, bool notify);
    bool ReplaceSelection(const char16_t* text, uint32_t length, bool notify);
    bool Replace(uint32_t position, uint32_t count, const char16_t* text, uint32_t length, bool notify);
    bool Clear(bool notify);
    void BeginUpdate() { ++mSuppress; }
    void EndUpdate() { --mSuppress; }
    uint32_t GetCaret() const { return mE.mCaret; }
    void SetCaret(uint32_t position, bool extend);
    uint32_t GetAnchor() const { return mE.mAnchor; }
    void SetSelection(uint32_t caret, uint32_t anchor);
    bool GetSelection(uint32_t& start, uint32_t& end) const;
    bool Move(uint32_t unit, int32_t count, bool extend);
    uint32_t GetParagraphCount();
    float GetParagraphTop(uint32_t index);
    int32_t GetParagraphStart(uint32_t index);
    int32_t GetParagraphLength(uint32_t index);
    uint32_t ParagraphAtPosition(uint32_t position);
    uint32_t ParagraphAtY(float y);
    int32_t Reserved(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
    uint32_t GetUndoLimit() const { return mE.mUndoLimit; }
    void SetUndoLimit(uint32_t limit);
    bool CanUndo() const { return !mUndo.empty(); }
    bool CanRedo() const { return !mRedo.empty(); }
    bool Undo();
    bool Redo();
    void GetScrollPosition(float& x, float& y) const
    {
        x = mScroll[0];
        y = mScroll[1];
    }
    void SetScrollPosition(float x, float y);
    void EnsureCaretVisible();
    void GetContentSize(float& width, float& height);
    IDrawable* GetScrollbarDrawable(uint32_t index) const
    {
        return index < 2 ? mE.mpScrollbarDrawables[index] : nullptr;
    }
    void SetScrollbarDrawable(uint32_t index, IDrawable* drawable);
    uint32_t GetScrollbarMode(uint32_t index) const { return index < 2 ? mE.mScrollbarMode[index] : 0u; }
    void SetScrollbarMode(uint32_t index, uint32_t mode);
    bool IsScrollbarVisible(uint32_t index) const;
    WinScrollbar* GetScrollbar(uint32_t index) const { return index < 2 ? mpBars[index] : nullptr; }

    // The x and top of the character at the position among the lines in view.
    void GetCharacterPosition(float out[2], uint32_t position);
    // The position under (x, y) in the window; clamp: 0 above and the length below the text,
    // else -1 there.
    int32_t PositionAt(float x, float y, bool clamp);
    void SelectWordAt(uint32_t position);

    bool IsInitialised() const { return mbInitialised; }
    const WinRect& GetTextRect() const { return mTextRect; }
    float GetLineHeight() const { return mLineHeight; }
    bool IsCaretShown() const { return mbCaretShown; }
    size_t UndoCount() const { return mUndo.size(); }
    size_t RedoCount() const { return mRedo.size(); }
    void SetUseCharFilter(bool on) { mbUseFilter = on; }
    void SetExtraLineHeight(uint32_t pixels) { mExtraLineHeight = pixels; }

private:
    enum : uint32_t
    {
        kRefreshCaret = 0x1,
        kRefreshColumn = 0x2,
        kRefreshLayout = 0x4,
    };
    using ActionList = std::deque<std::unique_ptr<UndoAction>>;
    // The lines of a paragraph as last laid out, reused while its text and the box stay.
    struct LaidParagraph
    {
        std::u16string mText;
        float mWidth = 0.0f;
        std::vector<uint32_t> mStarts;
        float mWidest = 0.0f;
    };

    void Apply(const UndoAction& action, bool forwards);
    void Changed();
    void Announce();
    void SendEvent(uint32_t code);
    uint32_t Id() const { return GetCommandID() ? GetCommandID() : GetControlID(); }
    bool Editable() const { return !TestFlags(kEditReadOnly); }
    bool Blocked() const { return TestFlags(kEditReadOnly) && !TestFlags(kEditSelection); }
    bool CopySelection(bool cut);
    void Paste();
    void ApplyTextStyle();
    void LayOut();
    void LayOutIfStale();
    // The visual lines of the paragraph (their starts relative to it) and, when lines is
    // given, their layouts.
    void LayParagraph(const Paragraph& paragraph, std::vector<uint32_t>& starts,
                      std::vector<ZoText::LineLayout>* lines, float* widest);
    void LocateCaret(uint32_t position, uint32_t& paragraph, uint32_t& line, std::vector<uint32_t>& starts);
    float XInLine(const ZoText::LineLayout& line, uint32_t column) const;
    uint32_t ColumnAtX(const ZoText::LineLayout& line, float x) const;
    void UpdateCaretGeometry();
    void ShowCaret(bool shown);
    bool CaretMayShow() const;
    void RestartBlink();
    uint32_t NextCluster(uint32_t position) const;
    uint32_t PrevCluster(uint32_t position) const;
    uint32_t WordForward(uint32_t position) const;
    uint32_t WordBackward(uint32_t position) const;
    uint32_t SentenceForward(uint32_t position) const;
    uint32_t SentenceBackward(uint32_t position) const;
    uint32_t ParagraphForward(uint32_t position) const;
    uint32_t ParagraphBackward(uint32_t position) const;
    uint32_t LineMove(int32_t count);
    float VerticalAlignOffset() const;
    void BuildScrollbars();
    void UpdateScrollbars();
    void ComputeTextRect();
    float CaretWidth() const;
    ZoText::Typesetter& Typesetter();

    WinTextEditFields mE;
    bool mbInitialised = false;
    uint32_t mRefresh = kRefreshCaret | kRefreshLayout;
    WinRect mTextRect;
    int32_t mSuppress = 0;
    uint32_t mCaretLine = 0;
    uint32_t mCaretColumn = 0;
    float mRememberedX = 0.0f;
    std::vector<Paragraph> mParagraphs;
    ZoText::TextStyle mStyle;
    float mLineHeight = 0.0f;
    std::vector<uint32_t> mLineStarts;
    std::vector<LaidParagraph> mLaid;
    ActionList mUndo;
    ActionList mRedo;
    WinScrollbar* mpBars[2] = {};
    float mThickness[2][2] = {{20.0f, 20.0f}, {20.0f, 20.0f}};
    float mScroll[2] = {0.0f, 0.0f};
    float mContent[2] = {0.0f, 0.0f};
    Zo::StdC::Stopwatch mBlink{Zo::StdC::Stopwatch::kUnitsSeconds, false};
    WinRect mCaretRect;
    bool mbCaretShown = true;
    Zo::StdC::Stopwatch mClick{Zo::StdC::Stopwatch::kUnitsSeconds, false};
    float mDoubleClickTime = 0.5f;
    bool mbUseFilter = true;
    uint32_t mExtraLineHeight = 0;
    std::unique_ptr<ZoText::Typesetter> mpOwnTypesetter;
};

// The factory (RegisterControlClasses registers it).
bool RegisterWinTextEdit();

} // namespace Zo::AxlWin
