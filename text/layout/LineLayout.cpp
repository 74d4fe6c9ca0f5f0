/*
 * Stores a laid out line as parallel arrays and answers caret, hit and selection questions from
 * them. Glyph arrays are indexed by glyph, and the two maps lead between characters and glyphs,
 * with an index past a map's end standing for the end. PlaceGlyph sets a glyph on baseline 0,
 * OffsetGlyphs later moves it into place, and ComputeVisibleExtent needs text, map and positions
 * filled first. A negative advance marks a mirrored glyph whose pen is at its right edge, so code
 * that measures extents handles both signs.
 */
#include "text/layout/LineLayout.h"

#include "text/fonts/FontDescription.h"
#include "text/layout/TextContext.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace ZoText {

namespace {

// Tabs and line breaks are not included, so one of them at the end of the text stops the trimming.
bool IsTrailingSpace(char16_t c) { return c == 0x0020 || c == 0x00A0 || c == 0x3000; }

// A horizontal stretch of selected glyphs, with mStart never right of mEnd whatever the sign of
// the advance.
struct Span
{
    float mStart, mEnd;
};

} // namespace

bool LayoutRect::operator<(const LayoutRect& o) const
{
    return std::tie(mLeft, mTop, mRight, mBottom) < std::tie(o.mLeft, o.mTop, o.mRight, o.mBottom);
}

// The arrays are built from mAllocator, so it must stay declared before them: members are
// initialized in declaration order.
LineLayout::LineLayout(Zo::ICoreAllocator* allocator)
    : mAllocator(allocator ? allocator : Zo::GetDefaultCoreAllocator()), mText(mAllocator), mChars(mAllocator),
      mGlyphIds(mAllocator), mGlyphInfo(mAllocator), mPositions(mAllocator), mCharToGlyph(mAllocator),
      mGlyphToChar(mAllocator)
{
}

void LineLayout::ZeroCounters()
{
    mCharCount = 0;
    mVisibleCount = 0;
    mWidth = 0.0f;
    mVisibleWidth = 0.0f;
    mAscent = 0.0f;
    mDescent = 0.0f;
    mReserved = 0;
}

void LineLayout::Clear()
{
    mGlyphIds.clear();
    mGlyphInfo.clear();
    mPositions.clear();
    mCharToGlyph.clear();
    mGlyphToChar.clear();
    ZeroCounters();
}

void LineLayout::ClearText()
{
    mText.clear();
    mChars.clear();
    Clear();
}

void LineLayout::Reset()
{
    mLineCount = 0;
    mCharOffset = 0;
    ClearText();
}

const char16_t* LineLayout::Text() const { return mText.empty() ? u"" : mText.data(); }

void LineLayout::AppendChar(char16_t c)
{
    if (mText.empty())
        mText.push_back(0);
    // The old terminator becomes the new character and a fresh one follows, so two characters
    // occupy three elements.
    mText.back() = c;
    mText.push_back(0);
}

void LineLayout::CutText(uint32_t length)
{
    if (length >= TextLength())
        return;
    // Only the text is cut. mChars, the maps and mCharCount keep their size, which is why readers
    // take the smaller of mCharCount and TextLength().
    mText.resize(length + 1);
    mText[length] = 0;
}

// Each side is rounded away from the baseline: ascent 10.2 and descent -2.3 give 11 + 3 = 14.
float LineLayout::LineHeight() const { return std::ceil(mAscent) - std::floor(mDescent); }

uint32_t LineLayout::CharToGlyph(uint32_t index) const
{
    return index < mCharToGlyph.size() ? mCharToGlyph[index] : GlyphCount();
}

uint32_t LineLayout::GlyphToChar(uint32_t index) const
{
    return index < mGlyphToChar.size() ? mGlyphToChar[index] : TextLength();
}

void LineLayout::CharRangeToGlyphs(uint32_t first, uint32_t last, uint32_t* firstGlyph, uint32_t* lastGlyph) const
{
    if (firstGlyph)
        *firstGlyph = CharToGlyph(first);
    if (lastGlyph)
        *lastGlyph = CharToGlyph(last);
}

void LineLayout::OffsetGlyphs(float dx, float dy, uint32_t first, uint32_t end)
{
    // Both distances must be small for the move to be skipped; a dx of 0.05 is still applied when
    // dy is 5.
    if (std::fabs(dx) <= 0.1f && std::fabs(dy) <= 0.1f)
        return;
    end = std::min<uint32_t>(end, uint32_t(mPositions.size()));
    for (uint32_t i = first; i < end; ++i) {
        GlyphPosition& p = mPositions[i];
        p.mX += dx;
        p.mLeft += dx;
        p.mRight += dx;
        p.mY += dy;
        p.mTop += dy;
        p.mBottom += dy;
    }
}

void LineLayout::ComputeVisibleExtent()
{
    uint32_t count = std::min(mCharCount, TextLength());
    while (count > 0 && IsTrailingSpace(mText[count - 1]))
        --count;
    mVisibleCount = count;
    const uint32_t g = std::min(CharToGlyph(count), uint32_t(mPositions.size()));
    if (g > 0) {
        const GlyphPosition& p = mPositions[g - 1];
        // Measured from the first pen to the right edge of the last visible glyph. A line of
        // nothing but spaces has g = 0 and gets width 0.
        mVisibleWidth = (p.mAdvance > 0.0f ? p.mX + p.mAdvance : p.mX) - mPositions[0].mX;
    } else {
        mVisibleWidth = 0.0f;
    }
}

int32_t LineLayout::HitTest(float x, float /*y*/, bool exactOnly, bool keepTrailing, int32_t* trailing,
                            bool rightToLeftLine) const
{
    int32_t localTrailing = 0;
    if (!trailing)
        trailing = &localTrailing;
    const uint32_t count = uint32_t(mPositions.size());
    bool leftOfAll = count > 0;
    for (uint32_t i = 0; i < count; ++i) {
        const float x0 = mPositions[i].mX, x1 = x0 + mPositions[i].mAdvance;
        leftOfAll = leftOfAll && x < std::min(x0, x1);
        // t is how far x lies into the glyph in reading direction, and a negative value means no
        // hit. A glyph of zero advance matches neither test and is passed over.
        float t = -1.0f;
        if (x1 > x0 && x0 <= x && x < x1)
            t = (x - x0) / (x1 - x0);
        else if (x1 < x0 && x1 <= x && x < x0)
            t = 1.0f - (x - x1) / (x0 - x1);
        if (t < 0.0f)
            continue;
        *trailing = t >= 0.5f ? 1 : 0;
        uint32_t glyph = i;
        // Without keepTrailing, a hit in the second half is reported as the leading edge of the
        // next glyph's character. After the last glyph, GlyphToChar turns this into the text
        // length.
        if (*trailing && !keepTrailing) {
            *trailing = 0;
            ++glyph;
        }
        return int32_t(GlyphToChar(glyph));
    }
    // This return leaves *trailing unwritten, so callers should look at it only for a result that
    // is not -1.
    if (exactOnly)
        return -1;
    const uint32_t length = TextLength();
    if (leftOfAll) {
        *trailing = rightToLeftLine ? 1 : 0;
        return rightToLeftLine ? int32_t(length) : 0;
    }
    *trailing = rightToLeftLine ? 0 : 1;
    return rightToLeftLine ? 0 : int32_t(length > 0 ? length - 1 : 0);
}

void LineLayout::GetCaretPosition(uint32_t index, int32_t mode, float* x, float* y) const
{
    float cx = 0.0f, cy = 0.0f;
    const uint32_t count = uint32_t(mPositions.size());
    if (count > 0) {
        const uint32_t g = CharToGlyph(index);
        // A character past the last glyph has no leading edge of its own, so the caret goes to the
        // trailing edge of the last glyph.
        const bool leading = g < count && mode != kCaretTrailing;
        const uint32_t k = std::min(g, count - 1);
        if (leading) {
            cx = mPositions[k].mX;
            cy = mPositions[k].mY;
        } else {
            uint32_t last = k;
            // The trailing edge belongs to the whole cluster, so its last glyph is sought. The
            // size test is needed because Append can add positions without glyph infos.
            while (last + 1 < count && last + 1 < mGlyphInfo.size() && !mGlyphInfo[last + 1].IsClusterStart())
                ++last;
            float e = mPositions[k].mAdvance;
            if (k < mGlyphInfo.size() && (mGlyphInfo[k].mFlags & GlyphInfo::kSpreadCarets) &&
                mGlyphInfo[k].mGlyphCount != 0)
                e /= float(mGlyphInfo[k].mGlyphCount);
            cx = mPositions[last].mX + e;
            cy = mPositions[last].mY;
        }
    }
    if (x)
        *x = cx;
    if (y)
        *y = cy;
}

float LineLayout::GetCaretX(uint32_t index, int32_t mode) const
{
    float x = 0.0f;
    GetCaretPosition(index, mode, &x, nullptr);
    return x;
}

uint32_t LineLayout::GetSelectionRects(uint32_t first, uint32_t end, LayoutRectSet* out, const TextContext* context,
                                       float y) const
{
    constexpr uint32_t kMaxSpans = 16;
    constexpr float kTolerance = 0.2f;
    Span spans[kMaxSpans];
    uint32_t spanCount = 0;
    const uint32_t g0 = CharToGlyph(first), g1 = std::min(CharToGlyph(end), uint32_t(mPositions.size()));
    for (uint32_t i = g0; i < g1; ++i) {
        const uint32_t chars = i < mGlyphInfo.size() ? std::max<uint32_t>(mGlyphInfo[i].mCharCount, 1) : 1;
        const float x = mPositions[i].mX, w = mPositions[i].mAdvance / float(chars);
        Span span{std::min(x, x + w), std::max(x, x + w)};
        // Merging repeats because a grown span can touch another one. With [0, 10] and [20, 30]
        // stored, a new [10, 20] absorbs the first, then the second, and is stored as [0, 30].
        for (;;) {
            uint32_t j = 0;
            while (j < spanCount &&
                   !(span.mStart < spans[j].mEnd + kTolerance && spans[j].mStart < span.mEnd + kTolerance))
                ++j;
            if (j == spanCount)
                break;
            span = {std::min(span.mStart, spans[j].mStart), std::max(span.mEnd, spans[j].mEnd)};
            // The last span fills the hole, so the array loses its order; the set sorts the
            // results anyway.
            spans[j] = spans[--spanCount];
        }
        if (spanCount < kMaxSpans)
            spans[spanCount++] = span;
    }
    // With this flag y already names the top edge: y 50, ascent 12 and descent -3 give a top of 50
    // and a bottom of 35. Otherwise y is the baseline.
    if (context && context->mBaselineFromTop)
        y -= mAscent;
    // Without a set to fill, the call still counts the spans.
    for (uint32_t i = 0; out && i < spanCount; ++i)
        out->insert({spans[i].mStart, y + mAscent, spans[i].mEnd, y + mDescent});
    return spanCount;
}

void LineLayout::Append(const LineLayout& other, uint32_t parts)
{
    // Taken before anything grows, because other's map entries are shifted by them: with 10 glyphs
    // here, its glyph 2 becomes 12. other must not be this same line, since the loops read its
    // arrays while these grow.
    const uint32_t glyphs = GlyphCount(), length = TextLength();
    mCharCount += other.mCharCount;
    mVisibleCount = 0;
    mWidth = std::max(mWidth, other.mWidth);
    mVisibleWidth = std::max(mVisibleWidth, other.mVisibleWidth);
    mAscent = std::max(mAscent, other.mAscent);
    mDescent = std::min(mDescent, other.mDescent);
    mLineCount += other.mLineCount;
    if (parts & kAppendCharToGlyph)
        for (uint32_t v : other.mCharToGlyph)
            mCharToGlyph.push_back(v + glyphs);
    if (parts & kAppendGlyphToChar)
        for (uint32_t v : other.mGlyphToChar)
            mGlyphToChar.push_back(v + length);
    if (parts & kAppendText)
        for (uint32_t i = 0; i < other.TextLength(); ++i)
            AppendChar(other.mText[i]);
    if (parts & kAppendChars)
        mChars.insert(mChars.end(), other.mChars.begin(), other.mChars.end());
    if (parts & kAppendGlyphIds)
        mGlyphIds.insert(mGlyphIds.end(), other.mGlyphIds.begin(), other.mGlyphIds.end());
    if (parts & kAppendGlyphInfo)
        mGlyphInfo.insert(mGlyphInfo.end(), other.mGlyphInfo.begin(), other.mGlyphInfo.end());
    // Positions are copied unshifted, so every line keeps the coordinates it was given.
    if (parts & kAppendPositions)
        mPositions.insert(mPositions.end(), other.mPositions.begin(), other.mPositions.end());
}

void LineLayout::PlaceGlyph(uint32_t index, const GlyphMetrics& m, float penX, float yFactor)
{
    if (index >= mPositions.size())
        return;
    // mFont is not touched here; Ellipsis, for one, sets it separately.
    GlyphPosition& p = mPositions[index];
    p.mX = penX;
    p.mY = 0.0f;
    p.mAdvance = m.mAdvance;
    p.mLeft = penX + m.mBearingX;
    p.mRight = penX + m.mBearingX + m.mWidth;
    // The factor decides which way is up. With bearing 8 and height 10, a factor of 1 gives top -8
    // and bottom 2, and -1 gives top 8 and bottom -2.
    p.mTop = -(yFactor * m.mBearingY);
    p.mBottom = -(yFactor * (m.mBearingY - m.mHeight));
}

} // namespace ZoText
