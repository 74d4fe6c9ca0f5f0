#pragma once
// Turns a paragraph of styled text into lines of positioned glyphs. The caller adds text
// items, sets the line box and pen origin and asks for one line at a time:
//
//   Reset(true); SetStyle(&style); AddText(text, n); SetBounds(width, x, y);
//   while (GetState() != kStateFinished) { ProcessLine(); draw GetLineLayout(); NextLine(true); }
//
// A line is made by copying characters from the items into a buffer of about 16384, resolving
// bidirectional levels, picking a font per character (through the font server, with fallback),
// shaping runs of one script and level (Arabic through the font's substitution tables, Hebrew
// and Thai clusters, Hangul, everything else one glyph per character), finding the line break
// and finishing the line: trailing white space, ellipsis, alignment or justification and the
// visual order of right-to-left runs. Items keep pointers to the caller's text, which must
// outlive the paragraph. One thread at a time.
//
// Plain text (no right-to-left letters, complex scripts, marks, joiners or surrogates within
// the buffer's reach) lays out the same from any buffer that holds the line and a little past
// it, so such a line is made from a small buffer, grown only until it holds the line's end:
// a paragraph costs time in proportion to its length, not to its length times its lines.

#include "text/layout/GlyphSubstitution.h"
#include "text/layout/LayoutTablesSubstitution.h"
#include "text/layout/LineLayout.h"
#include "text/layout/TextContext.h"

#include <cstdint>
#include <vector>

namespace ZoText {

class Font;
class FontServer;
struct TextStyle;

struct LayoutItem
{
    static constexpr uint32_t kText = 0;
    static constexpr uint32_t kParagraphEnd = 3; // one U+2029

    uint32_t mKind = kText;
    uint32_t mStart = 0;  // paragraph index of the item's first character
    uint32_t mLength = 0; // 1 for a paragraph end
    const TextStyle* mStyle = nullptr;
    const char16_t* mText = nullptr; // not copied
};

// Characters [mStart, mEnd) of the line buffer in one script and embedding level.
struct BidiRun
{
    int32_t mScript = 0;
    int32_t mLevel = 0;
    uint32_t mStart = 0;
    uint32_t mEnd = 0;
};

// A place in the items: the item, its first paragraph index and the offset inside it.
struct ItemPosition
{
    uint32_t mItem = 0;
    uint32_t mItemStart = 0;
    uint32_t mOffset = 0;
};

class Typesetter
{
public:
    static constexpr uint32_t kBufferLimit = 0x4000;
    static constexpr int32_t kStateMore = 0;
    static constexpr int32_t kStateLineReady = 1;
    static constexpr int32_t kStateFinished = 2;

    // null: the text library's allocator.
    explicit Typesetter(Zo::ICoreAllocator* allocator = nullptr);
    ~Typesetter();
    Typesetter(const Typesetter&) = delete;
    Typesetter& operator=(const Typesetter&) = delete;

    // With clearItems every item goes. The next line starts where the current one did.
    void Reset(bool clearItems);
    // Copies style (null: nothing) into the working style, which new items refer to.
    void SetStyle(const TextStyle* style);
    TextStyle& GetStyle() { return mContext.mStyle; }
    void AddText(const char16_t* text, uint32_t length);
    void AddParagraphEnd();
    void SetBounds(float width, float x, float y);

    // Lays the next line out into the line layout; the state becomes kStateLineReady.
    void ProcessLine();
    LineLayout& GetLineLayout() { return mLine; }
    int32_t GetState() const { return mState; }
    // Moves past the line; with advanceY the pen origin moves down a line.
    void NextLine(bool advanceY);
    // The pen x after the glyphs before the character's first glyph (0 for index 0).
    float GetCharEndX(uint32_t index) const;
    // The item holding a paragraph index (relativeToLine: an index of the current line); past
    // the end: (item count, total length, 0).
    ItemPosition FindItem(uint32_t index, bool relativeToLine) const;
    const LayoutItem* GetItemAt(uint32_t index, bool relativeToLine) const;

    // One line of text at (x, y) with alignment 0; the glyph count.
    uint32_t LayoutSingleLine(const char16_t* text, uint32_t length, float x, float y, const TextStyle* style);
    // Every line of the text in the rectangle, appended to output with parts (LineLayout's
    // kAppend bits); the output's glyph count.
    uint32_t LayoutInRect(const char16_t* text, uint32_t length, float left, float top, float right, float bottom,
                          const TextStyle* style, LineLayout* output, uint32_t parts);

    // Maps chars[0] through its character's font, trying the fallback characters in turn when
    // the font lacks it; 0xFFFF when nothing maps. *glyphCount grows by one; returns 1.
    uint32_t MapCharToGlyph(const char16_t* chars, uint32_t count, const CharInfo& info, uint16_t* glyphs,
                            uint32_t* glyphCount, const char16_t* fallback, uint32_t fallbackCount);

    // null: the library's current font server (made when needed).
    void SetFontServer(FontServer* server) { mFontServer = server; }
    // The server set, else the library's (made when needed).
    FontServer* UsedFontServer() { return Server(); }
    // Where Arabic runs find their font's substitution tables; null: the font's own OpenType
    // layout tables (outline fonts that read them), which is where a typesetter starts.
    void SetSubstitutionSource(SubstitutionSource source, void* context);
    // An overflowing single line ends in an ellipsis; NextLine and the resets clear it.
    void SetSingleLine(bool singleLine) { mSingleLine = singleLine ? 1 : 0; }
    bool IsSingleLine() const { return mSingleLine != 0; }
    void SetMaskChar(char16_t c) { mMaskChar = c; }
    char16_t GetMaskChar() const { return mMaskChar; }
    TextContext& GetContext() { return mContext; }
    const std::vector<BidiRun>& GetRuns() const { return mRuns; }
    uint32_t GetLaidOutCount() const { return mLaidOutCount; }
    // Makes every line from a buffer of the whole limit, as lines near right-to-left text were
    // once made; the same lines, slower. The reference the shorter buffers are tested against.
    void SetWholeBuffers(bool whole) { mWholeBuffers = whole; }
    float GetY() const { return mY; }

private:
    // Line making.
    void PrepareLine();
    // True when no character from paragraph index start to past the buffer's reach needs the
    // whole buffer to be laid out as it would be: right-to-left letters, complex scripts,
    // combining marks, joiners and surrogates.
    bool PlainFrom(uint32_t start);
    // Notes where the paragraph's items hold the characters PlainFrom and ReachHolds ask for.
    void ScanItems();
    // Whether a whole buffer from paragraph index start would hold a right-to-left letter and
    // a character of a complex script; false when that cannot be told without filling it.
    bool ReachHolds(uint32_t start, bool& rightToLeft, bool& complex);
    // A line out of buffers that hold only the start of the whole one, made longer until the
    // line is what the whole buffer makes of it (at the limit, the whole buffer itself).
    void PrepareFromPartBuffers(bool rightToLeft, bool complex);
    // Appends characters up to the limit (then to the end of a cluster) and resolves the
    // buffer's levels (rightToLeftAfter: the whole buffer holds a right-to-left letter); how
    // many of its first characters have the levels the whole buffer gives them.
    uint32_t FillCharacters(uint32_t limit, bool rightToLeftAfter = false);
    void AppendChar(char16_t c, const TextStyle* style, bool fromText);
    // Shapes the buffer up to the end of the line; the number of characters looked at.
    uint32_t Itemize();
    void AssignFonts(uint32_t start, uint32_t end);
    void FitLine();
    // 0 no wrap (the single-line flag), 2 soft, 3 hard, 4 emergency (also for normal).
    uint32_t WrapMode() const;
    FontServer* Server();
    void EndLineState();

    // Shaping.
    void ShapeRun(int32_t script, uint32_t start, uint32_t end);
    void ShapeDefault(uint32_t start, uint32_t end);
    void ShapeHangul(uint32_t start, uint32_t end);
    void ShapeHebrew(uint32_t start, uint32_t end);
    void ShapeThai(uint32_t start, uint32_t end);
    void ShapeArabic(uint32_t start, uint32_t end);
    char16_t GetDisplayChar(uint32_t index) const;
    void AppendClusterGlyphs(uint32_t first, uint32_t charCount, const uint16_t* glyphs, uint32_t glyphCount,
                             uint32_t level);
    void PlaceGlyphs(uint32_t first, uint32_t count);
    uint32_t Level(uint32_t index) const;
    uint16_t MapOne(char16_t c, const CharInfo& info, const char16_t* fallback = nullptr, uint32_t fallbackCount = 0);

    // Line finishing.
    void TrailingWhitespace();
    void Ellipsis();
    void Align();
    void Justify();
    void ApplyVisualOrder();
    std::vector<BidiRun> ReorderRuns() const;
    void MirrorRun(uint32_t firstGlyph, uint32_t endGlyph, float start, float end);

    Zo::ICoreAllocator* mAllocator;
    TextContext mContext;
    FontServer* mFontServer = nullptr;
    std::vector<const TextStyle*> mStyleStack;
    const TextStyle* mCurrentStyle = nullptr;
    float mWidth = 0.0f;
    float mX = 0.0f, mY = 0.0f;
    uint8_t mSingleLine = 0;
    char16_t mMaskChar = 0x25CF;
    std::vector<LayoutItem> mItems;
    std::vector<uint32_t> mNotPlain; // paragraph indices PlainFrom stops at, in order
    std::vector<uint32_t> mRightToLeftAt; // paragraph indices of right-to-left letters
    std::vector<uint32_t> mComplexAt;     // and of characters of complex scripts
    std::vector<uint32_t> mDictionaryAt;  // and of those broken by dictionary
    bool mWholeBuffers = false;
    uint32_t mScannedItems = 0;
    uint32_t mLastLineLength = 0; // what the next line's first part buffer is sized from
    ItemPosition mLineStart;
    ItemPosition mNext;
    ItemPosition mCursor;
    uint32_t mItemCount = 0;
    uint32_t mTotalLength = 0;
    int32_t mState = kStateFinished;
    LineLayout mLine;
    uint32_t mLaidOutCount = 0;
    std::vector<BidiRun> mRuns;
    uint8_t mComplex = 0;
    float mPenX = 0.0f, mMaxX = 0.0f;
    uint32_t mRunGlyphStart = 0; // the first glyph of the run being shaped
    LayoutTablesSubstitution mFontTables;
    SubstitutionSource mSubstitutionSource = &FontLayoutTables;
    void* mSubstitutionContext = &mFontTables;
};

} // namespace ZoText
