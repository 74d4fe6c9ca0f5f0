// The last steps of a typeset line: trailing white space takes the paragraph's direction, an
// overflowing single line ends in an ellipsis, the line is aligned or justified in its box and
// moved to its baseline, and right-to-left runs are put into visual order.

#include "text/fonts/Font.h"
#include "text/layout/TextStyle.h"
#include "text/layout/Typesetter.h"

#include <algorithm>
#include <cmath>

namespace ZoText {

namespace {

// Unlike the trailing space test in LineLayout.cpp, this one takes tab, CR and LF but not U+00A0
// or U+3000.
bool IsWhiteSpace(char16_t c) { return c == 0x0020 || c == 0x000D || c == 0x000A || c == 0x0009; }
// CR is not listed; a CR LF pair still qualifies through its LF.
bool EndsParagraphOrLine(char16_t c) { return c == 0x000A || c == 0x2029 || c == 0x0085 || c == 0x2028; }

} // namespace

// Must run before ReorderRuns, which places the white space by the level set here. Example: in a
// left-to-right paragraph of level 0, a level 1 run [0, 6) ending in two spaces becomes [0, 4) at
// level 1 and [4, 6) at level 0.
void Typesetter::TrailingWhitespace()
{
    if (mRuns.empty())
        return;
    const int32_t direction = mContext.mDirection & 1;
    if ((mRuns.back().mLevel & 1) == direction)
        return;
    const uint32_t length = std::min(mLine.mCharCount, mLine.TextLength());
    uint32_t white = length;
    while (white > 0 && IsWhiteSpace(mLine.mText[white - 1]))
        --white;
    if (white == length)
        return;
    // The runs end where the white space starts; the white space gets a run of its own.
    while (!mRuns.empty() && mRuns.back().mStart >= white)
        mRuns.pop_back();
    if (!mRuns.empty())
        mRuns.back().mEnd = std::min(mRuns.back().mEnd, white);
    mRuns.push_back({-1, mContext.mDirection, white, length});
}

// Works on pens that start at 0 and grow with the glyph index, so it has to come before Align and
// ApplyVisualOrder move them.
void Typesetter::Ellipsis()
{
    const uint32_t count = mLine.GlyphCount();
    if (count == 0 || mLine.mChars.empty())
        return;
    const CharInfo& info = mLine.mChars[0];
    const char16_t ellipsis = 0x2026, fallback = u'_';
    const uint16_t glyph = MapOne(ellipsis, info, &fallback, 1);
    GlyphMetrics metrics;
    if (!info.mFont || !info.mFont->GetGlyphMetrics(glyph, &metrics))
        metrics = GlyphMetrics{};
    uint32_t at = 0;
    float x = 0.0f;
    // The search goes backwards for the last cluster that leaves room, and only cluster starts
    // count so that no cluster is split. With mWidth 100 and an ellipsis 12 wide, the pen may be
    // at most 88. If nothing fits, the ellipsis replaces glyph 0 at pen 0.
    for (uint32_t i = count; i-- > 0;)
        if (mLine.mGlyphInfo[i].IsClusterStart() && mLine.mPositions[i].mX <= mWidth - metrics.mAdvance) {
            at = i;
            x = mLine.mPositions[i].mX;
            break;
        }
    GlyphInfo& replaced = mLine.mGlyphInfo[at];
    GlyphInfo ellipsisInfo;
    // Only the direction flag survives; the other fields return to a cluster of one glyph and one
    // character.
    ellipsisInfo.mFlags = replaced.mFlags & GlyphInfo::kRightToLeft;
    replaced = ellipsisInfo;
    mLine.mGlyphIds[at] = glyph;
    mLine.mPositions[at].mFont = info.mFont;
    mLine.PlaceGlyph(at, metrics, x, mContext.mYFactor);
    mLine.mGlyphIds.resize(at + 1);
    mLine.mGlyphInfo.resize(at + 1);
    mLine.mPositions.resize(at + 1);
    // The minimum keeps a shorter map from growing, since added entries would be zero and point at
    // character 0.
    mLine.mGlyphToChar.resize(std::min<size_t>(at + 1, mLine.mGlyphToChar.size()));
    // Characters whose glyphs were cut off now lead to the ellipsis, so no entry points past the
    // shortened arrays.
    for (uint32_t& g : mLine.mCharToGlyph)
        g = std::min(g, at);
    // The line now ends after the ellipsis, so alignment sees its real width.
    mLine.mWidth = x + metrics.mAdvance - mLine.mPositions[0].mX;
    mLine.mVisibleWidth = std::min(mLine.mVisibleWidth, mLine.mWidth);
}

void Typesetter::Align()
{
    float ascent = 0.0f, descent = 0.0f;
    bool any = false;
    Font* last = nullptr;
    for (const GlyphPosition& p : mLine.mPositions) {
        if (!p.mFont || (any && p.mFont == last))
            continue;
        last = p.mFont;
        FontMetrics m;
        if (!p.mFont->GetFontMetrics(&m))
            continue;
        // The first font sets both values instead of being compared with the initial 0. Descents
        // are taken by minimum because they count downwards from the baseline as negative numbers.
        ascent = any ? std::max(ascent, m.mBaseline) : m.mBaseline;
        descent = any ? std::min(descent, m.mDescent) : m.mDescent;
        any = true;
    }
    mLine.mAscent = ascent;
    mLine.mDescent = descent;

    float x = mX, y = mY;
    int32_t align = mContext.mStyle.mTextAlign;
    const uint32_t length = std::min(mLine.mCharCount, mLine.TextLength());
    // A line that ends in a break is not stretched but falls back to alignment at the paragraph's
    // start.
    if (align == 3 && length > 0 && EndsParagraphOrLine(mLine.mText[length - 1]))
        align = 0;
    const bool rightToLeft = (mContext.mDirection & 1) != 0;
    const float right = mX + mWidth - mLine.mWidth;
    switch (align) {
    case 0:
    case 4:
        if (rightToLeft)
            x = right;
        break;
    case 1:
        x = mX + std::floor((mWidth - mLine.mWidth) * 0.5f);
        break;
    // This is the paragraph's far end: the right edge for left-to-right text, while right-to-left
    // text stays at mX.
    case 2:
        if (!rightToLeft)
            x = right;
        break;
    case 3:
        Justify();
        break;
    default:
        break;
    }
    if (mContext.mBaselineFromTop)
        y = mY + std::floor(ascent * mContext.mYFactor);
    mLine.OffsetGlyphs(x, y);
}

void Typesetter::Justify()
{
    const float extra = mWidth - mLine.mVisibleWidth;
    const uint32_t visible = std::min(mLine.mVisibleCount, mLine.TextLength());
    std::vector<uint32_t> candidates;
    candidates.reserve(64);
    // Only characters before the trailing spaces are candidates, so no width is spent on a gap at
    // the end of the line.
    for (uint32_t i = 0; i < visible; ++i) {
        const char16_t c = mLine.mText[i];
        // A zero width space counts only after a character of the Thai block, where it marks a
        // word boundary.
        if (c == 0x0020 || c == 0x00A0 || c == 0x3000 ||
            (c == 0x200B && i > 0 && mLine.mText[i - 1] >= 0x0E00 && mLine.mText[i - 1] <= 0x0E7F))
            candidates.push_back(i);
    }
    if (candidates.empty())
        return;
    const float share = extra / float(candidates.size());
    // Each gap moves everything behind it, so the shifts add up. With 20 pixels over four gaps the
    // share is 5, and glyphs after the second gap have moved by 10. Advances stay as they were.
    for (uint32_t i : candidates)
        for (uint32_t g = mLine.CharToGlyph(i + 1); g < mLine.mPositions.size(); ++g) {
            GlyphPosition& p = mLine.mPositions[g];
            p.mX += share;
            p.mLeft += share;
            p.mRight += share;
        }
}

std::vector<BidiRun> Typesetter::ReorderRuns() const
{
    std::vector<BidiRun> runs = mRuns;
    int32_t lowestOdd = -1, highest = 0;
    for (const BidiRun& run : runs) {
        highest = std::max(highest, run.mLevel);
        if ((run.mLevel & 1) && (lowestOdd < 0 || run.mLevel < lowestOdd))
            lowestOdd = run.mLevel;
    }
    if (lowestOdd < 0)
        lowestOdd = 1;
    // Every stretch of runs at or above the level is reversed as a block. Levels 0, 1, 2, 1 for
    // runs A, B, C, D give one pass at level 1, which turns them into A, D, C, B.
    for (int32_t level = highest - 1; level >= lowestOdd; --level)
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].mLevel < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j].mLevel >= level)
                ++j;
            std::reverse(runs.begin() + std::ptrdiff_t(i), runs.begin() + std::ptrdiff_t(j));
            i = j;
        }
    return runs;
}

void Typesetter::ApplyVisualOrder()
{
    if (!mComplex || mLine.mPositions.empty() ||
        std::none_of(mRuns.begin(), mRuns.end(), [](const BidiRun& r) { return (r.mLevel & 1) != 0; }))
        return;
    const std::vector<BidiRun> visual = ReorderRuns();
    // The runs are laid out again from the first glyph's present pen, so alignment has to be done
    // by now.
    float x = mLine.mPositions[0].mX;
    const uint32_t count = uint32_t(mLine.mPositions.size());
    for (const BidiRun& run : visual) {
        if (run.mStart >= run.mEnd)
            continue;
        const uint32_t g0 = std::min(mLine.CharToGlyph(run.mStart), count);
        const uint32_t g1 = std::min(mLine.CharToGlyph(run.mEnd), count);
        // A run can own no glyph, for instance when its characters share a glyph with a neighbour.
        if (g0 >= g1)
            continue;
        const GlyphPosition& first = mLine.mPositions[g0];
        const GlyphPosition& last = mLine.mPositions[g1 - 1];
        // A negative advance means that the pen stands at the glyph's right edge, so the left edge
        // is pen plus advance. Both edges are read before the loop below moves the glyphs.
        const float begin = first.mAdvance > 0.0f ? first.mX : first.mX + first.mAdvance;
        const float finish = last.mAdvance > 0.0f ? last.mX + last.mAdvance : last.mX;
        const float width = finish - begin;
        const float dx = x - begin;
        for (uint32_t g = g0; g < g1; ++g) {
            GlyphPosition& p = mLine.mPositions[g];
            p.mX += dx;
            p.mLeft += dx;
            p.mRight += dx;
        }
        if (run.mLevel & 1)
            MirrorRun(g0, g1, x, x + width);
        x += width;
    }
}

void Typesetter::MirrorRun(uint32_t firstGlyph, uint32_t endGlyph, float start, float end)
{
    endGlyph = std::min<uint32_t>(endGlyph, uint32_t(mLine.mPositions.size()));
    for (uint32_t g = firstGlyph; g < endGlyph; ++g) {
        GlyphPosition& p = mLine.mPositions[g];
        // The box is shifted, not flipped, so the glyph's image stays readable. Between 100 and
        // 130, a glyph at pen 100 with advance 10 gets pen 130 and advance -10, and its box moves
        // by 20. The move must be computed before the pen and advance change.
        const float move = start + end - 2.0f * p.mX - p.mAdvance;
        p.mLeft += move;
        p.mRight += move;
        p.mX = start + end - p.mX;
        p.mAdvance = -p.mAdvance;
    }
}

} // namespace ZoText
