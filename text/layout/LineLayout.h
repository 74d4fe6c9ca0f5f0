#pragma once
// The result of laying text out: the characters of one line (or of several lines after
// appending), the glyphs that show them with their pen positions and boxes, and the maps
// between characters and glyphs. The typesetter fills one per line and the window controls
// draw it, place the caret, hit-test the mouse and draw selections from it. Coordinates are
// floats in pixels, x to the right; the typesetter's y factor sets the vertical direction.
// An index at or past the end of a map stands for the end: the glyph count for characters,
// the text length for glyphs.

#include "text/layout/CharInfo.h"
#include "text/layout/TextVector.h"

#include <cstdint>
#include <set>

namespace ZoText {

class Font;
class TextContext;
struct GlyphMetrics;

// One glyph's cluster: the glyph's index in it (0 the first glyph), how many glyphs and how
// many characters it has. The counts are kept whole, so a long cluster or a ligature of many
// components never reads as an empty one.
struct GlyphInfo
{
    static constexpr uint32_t kSpreadCarets = 1u << 11; // caret stops spread over the advance (ligatures)
    static constexpr uint32_t kRightToLeft = 1u << 14;  // the glyph belongs to a right-to-left run

    uint32_t mFlags = 0;
    uint32_t mData = 0; // carried and copied; the Arabic shaper keeps a form mask and a class here
    uint32_t mIndex = 0;
    uint32_t mGlyphCount = 1;
    uint32_t mCharCount = 1;

    bool IsClusterStart() const { return mIndex == 0; }
    bool IsRightToLeft() const { return (mFlags & kRightToLeft) != 0; }
};

struct GlyphPosition
{
    Font* mFont = nullptr; // not owned
    float mX = 0.0f;       // pen position on the line
    float mY = 0.0f;       // baseline
    float mAdvance = 0.0f; // negative once a right-to-left run is mirrored
    float mLeft = 0.0f, mTop = 0.0f, mRight = 0.0f, mBottom = 0.0f;
};

// A selection rectangle; sets of them are ordered by left, top, right, bottom.
struct LayoutRect
{
    float mLeft = 0.0f, mTop = 0.0f, mRight = 0.0f, mBottom = 0.0f;
    bool operator<(const LayoutRect& o) const;
    bool operator==(const LayoutRect& o) const = default;
};
using LayoutRectSet = std::set<LayoutRect>;

class LineLayout
{
public:
    // Parts of Append.
    static constexpr uint32_t kAppendText = 1u << 0;
    static constexpr uint32_t kAppendChars = 1u << 1;
    static constexpr uint32_t kAppendGlyphIds = 1u << 2;
    static constexpr uint32_t kAppendGlyphInfo = 1u << 3;
    static constexpr uint32_t kAppendPositions = 1u << 4;
    static constexpr uint32_t kAppendCharToGlyph = 1u << 5;
    static constexpr uint32_t kAppendGlyphToChar = 1u << 6;
    static constexpr uint32_t kAppendAll = 127;
    // GetCaretPosition's mode for the trailing edge.
    static constexpr int32_t kCaretTrailing = 1;

    // null: the default core allocator.
    explicit LineLayout(Zo::ICoreAllocator* allocator = nullptr);

    // Empties the glyph arrays and both maps and zeroes the counters; text and chars stay.
    void Clear();
    // Empties the text and every array and zeroes the counters; lineCount and charOffset stay.
    void ClearText();
    // ClearText with lineCount and charOffset zeroed.
    void Reset();

    // The characters, NUL-terminated (a shared empty string when there are none).
    const char16_t* Text() const;
    uint32_t TextLength() const { return mText.empty() ? 0 : uint32_t(mText.size() - 1); }
    void AppendChar(char16_t c);
    // Keeps the first length characters.
    void CutText(uint32_t length);
    uint32_t GlyphCount() const { return uint32_t(mGlyphIds.size()); }

    float LineHeight() const;
    // The first glyph of the character; the glyph count past the map's end.
    uint32_t CharToGlyph(uint32_t index) const;
    // The first character of the glyph; the text length past the map's end.
    uint32_t GlyphToChar(uint32_t index) const;
    // The glyphs of characters [first, last): *firstGlyph = CharToGlyph(first), *lastGlyph =
    // CharToGlyph(last).
    void CharRangeToGlyphs(uint32_t first, uint32_t last, uint32_t* firstGlyph, uint32_t* lastGlyph) const;
    // Moves glyphs [first, end); nothing when both |dx| and |dy| are at most 0.1.
    void OffsetGlyphs(float dx, float dy, uint32_t first = 0, uint32_t end = 0xFFFFFFFFu);
    // visibleCount and visibleWidth: the line without its trailing spaces.
    void ComputeVisibleExtent();
    // The character under x, or -1 (exactOnly, no glyph hit). y is not used.
    int32_t HitTest(float x, float y, bool exactOnly, bool keepTrailing, int32_t* trailing, bool rightToLeftLine) const;
    // The leading edge of the character, or with mode 1 its trailing edge; (0, 0) without glyphs.
    void GetCaretPosition(uint32_t index, int32_t mode, float* x, float* y) const;
    float GetCaretX(uint32_t index, int32_t mode) const;
    // Inserts the selection rectangles of characters [first, end) into out; the rectangles
    // of the call (at most 16).
    uint32_t GetSelectionRects(uint32_t first, uint32_t end, LayoutRectSet* out, const TextContext* context,
                               float y) const;
    // Appends other's arrays named by parts (kAppend...); the counters combine.
    void Append(const LineLayout& other, uint32_t parts);
    // Places glyph index from its metrics at pen x on the baseline 0.
    void PlaceGlyph(uint32_t index, const GlyphMetrics& metrics, float penX, float yFactor);

    Zo::ICoreAllocator* mAllocator;
    tTextVector<char16_t> mText; // with its terminator, or empty
    tTextVector<CharInfo> mChars;
    tTextVector<uint16_t> mGlyphIds;
    tTextVector<GlyphInfo> mGlyphInfo;
    tTextVector<GlyphPosition> mPositions;
    tTextVector<uint32_t> mCharToGlyph;
    tTextVector<uint32_t> mGlyphToChar;
    uint32_t mCharCount = 0;
    uint32_t mVisibleCount = 0;
    float mWidth = 0.0f;
    float mVisibleWidth = 0.0f;
    float mAscent = 0.0f;
    float mDescent = 0.0f;
    uint32_t mLineCount = 0;
    uint32_t mCharOffset = 0;
    uint32_t mReserved = 0;

private:
    void ZeroCounters();
};

} // namespace ZoText
