#include "text/layout/Typesetter.h"

#include "text/TextEngine.h"
#include "text/fonts/Font.h"
#include "text/fonts/FontServer.h"
#include "text/layout/TextStyle.h"
#include "text/unicode/BidiLevels.h"
#include "text/unicode/BreakIterator.h"
#include "text/unicode/CharProperties.h"

#include <algorithm>
#include <cmath>

namespace ZoText {

namespace {

bool IsJoiner(char16_t c) { return c == 0x200C || c == 0x200D; }

bool IsComplexScript(int32_t script)
{
    switch (script) {
    case 2: case 4: case 6: case 14: case 22: case 24: case 29: case 50:
        return true;
    default:
        return false;
    }
}

// Follows the line breaks of the buffer as far as it is shaped, the way FitLine will walk
// them, and tells when the line's end is known: at a mandatory break, or at the first break
// past the box width when the line wraps. Shaping stops there, since nothing after that break
// can be on the line.
class LineEndWatch
{
public:
    LineEndWatch(const Typesetter& typesetter, const char16_t* text, uint32_t length, uint32_t mode, float width)
        : mTypesetter(typesetter), mRun{text, length}, mLength(length), mMode(mode), mWidth(width)
    {
        mBreaks.Init(&mRun, 1);
    }
    bool Reached(uint32_t shaped)
    {
        while (mNext <= shaped && mNext < mLength) {
            if (mNext > 0) {
                if (mType == kBreakMandatory || (mMode != 0 && mTypesetter.GetCharEndX(mNext) > mWidth))
                    return true;
            }
            mNext = mBreaks.NextLineBreak(0xE);
            mType = mBreaks.mBreakType;
        }
        return false;
    }

private:
    const Typesetter& mTypesetter;
    TextRun mRun;
    BreakIterator mBreaks;
    uint32_t mLength;
    uint32_t mMode;
    float mWidth;
    uint32_t mNext = 0;
    uint32_t mType = 0;
};

// A line's first part buffer (at least twice the previous line and the look-ahead), grown
// fourfold while it does not hold the line's end; and how far past the line's end the buffer
// must reach, so that the line breaks, the kerning and the joiner flags of its characters see
// what follows them: near scripts broken by dictionary (Thai and its neighbours), whose line
// breaks read up to 512 characters ahead, further.
constexpr uint32_t kFirstPartBuffer = 128;
constexpr uint32_t kLookahead = 64;
constexpr uint32_t kDictionaryLookahead = 640;
// How far past the whole buffer's limit ReachHolds looks for characters that would make a
// cluster go on past it.
constexpr uint32_t kReachSlack = 64;

bool IsRightToLeftLetter(char16_t c)
{
    const BidiClass cls = GetBidiClass(c);
    return cls == kBidiR || cls == kBidiAL;
}

bool IsBrokenByDictionary(char16_t c) { return GetLineBreakClass(c) == kLineSA; }

// Characters whose line may depend on the whole buffer: its levels are resolved once a
// right-to-left letter is in it, a complex script changes how every run is shaped, marks,
// joiners and surrogates make clusters of any length, and dictionary breaks read far ahead.
bool NeedsWholeBuffer(char16_t c)
{
    if (c < 0x0300)
        return false;
    if ((c >= 0xD800 && c <= 0xDFFF) || IsJoiner(c) || IsGraphemeExtend(c) || IsBrokenByDictionary(c))
        return true;
    const BidiClass cls = GetBidiClass(c);
    if (cls == kBidiR || cls == kBidiAL || cls == kBidiNSM)
        return true;
    const int32_t script = GetScript(c);
    return script == kScriptInherited || IsComplexScript(script);
}

} // namespace

IGlyphSubstitution* NoSubstitutionTables(Font* /*font*/, void* /*context*/) { return nullptr; }

Typesetter::Typesetter(Zo::ICoreAllocator* allocator)
    : mAllocator(allocator ? allocator : ZoText::GetAllocator()), mLine(mAllocator)
{
    mStyleStack.reserve(8);
    mStyleStack.push_back(&mContext.mStyle);
    mCurrentStyle = &mContext.mStyle;
    mRuns.reserve(4);
}

Typesetter::~Typesetter() { mContext.ClearFonts(); }

void Typesetter::SetSubstitutionSource(SubstitutionSource source, void* context)
{
    mSubstitutionSource = source ? source : &FontLayoutTables;
    mSubstitutionContext = source ? context : &mFontTables;
}

FontServer* Typesetter::Server()
{
    if (!mFontServer)
        mFontServer = GetFontServer(true);
    return mFontServer;
}

void Typesetter::Reset(bool clearItems)
{
    if (clearItems) {
        mItems.clear();
        mLineStart = mNext = mCursor = ItemPosition{};
        mItemCount = 0;
        mTotalLength = 0;
        mLaidOutCount = 0;
        mNotPlain.clear();
        mRightToLeftAt.clear();
        mComplexAt.clear();
        mDictionaryAt.clear();
        mScannedItems = 0;
    }
    mNext = mCursor = mLineStart;
    mStyleStack.resize(1);
    mStyleStack[0] = &mContext.mStyle;
    mCurrentStyle = &mContext.mStyle;
    mComplex = 0;
    mSingleLine = 0;
    mRuns.clear();
    mPenX = mMaxX = 0.0f;
    mLine.ClearText();
    // The line's characters are counted from its start in the paragraph, so that a reset that
    // keeps the items goes on from where the line starts.
    mLine.mCharOffset = mLineStart.mItem < mItemCount ? mLineStart.mItemStart + mLineStart.mOffset : mTotalLength;
    mState = mCursor.mItem < mItemCount ? kStateMore : kStateFinished;
}

void Typesetter::SetStyle(const TextStyle* style)
{
    if (style)
        mContext.mStyle = *style;
    mStyleStack.back() = &mContext.mStyle;
    mCurrentStyle = &mContext.mStyle;
}

void Typesetter::AddText(const char16_t* text, uint32_t length)
{
    if (!text)
        length = 0;
    mItems.push_back({LayoutItem::kText, mTotalLength, length, mCurrentStyle, text});
    ++mItemCount;
    mTotalLength += length;
    if (mState == kStateFinished)
        mState = kStateMore;
}

void Typesetter::AddParagraphEnd()
{
    mItems.push_back({LayoutItem::kParagraphEnd, mTotalLength, 1, mCurrentStyle, nullptr});
    ++mItemCount;
    mTotalLength += 1;
    if (mState == kStateFinished)
        mState = kStateMore;
}

void Typesetter::SetBounds(float width, float x, float y)
{
    mWidth = width;
    mX = x;
    mY = y;
}

ItemPosition Typesetter::FindItem(uint32_t index, bool relativeToLine) const
{
    if (relativeToLine)
        index += mLine.mCharOffset;
    if (index >= mTotalLength)
        return {mItemCount, mTotalLength, 0};
    // The last item starting at or before index that holds it (empty items hold nothing).
    auto it = std::upper_bound(mItems.begin(), mItems.end(), index,
                               [](uint32_t i, const LayoutItem& item) { return i < item.mStart; });
    while (it != mItems.begin()) {
        --it;
        if (index < it->mStart + it->mLength)
            return {uint32_t(it - mItems.begin()), it->mStart, index - it->mStart};
    }
    return {mItemCount, mTotalLength, 0};
}

const LayoutItem* Typesetter::GetItemAt(uint32_t index, bool relativeToLine) const
{
    const ItemPosition p = FindItem(index, relativeToLine);
    return p.mItem < mItemCount ? &mItems[p.mItem] : nullptr;
}

float Typesetter::GetCharEndX(uint32_t index) const
{
    if (index == 0)
        return 0.0f;
    const uint32_t g = std::min(mLine.CharToGlyph(index), mLine.GlyphCount());
    if (g == 0)
        return 0.0f;
    const GlyphPosition& p = mLine.mPositions[g - 1];
    return p.mX + p.mAdvance;
}

void Typesetter::ProcessLine()
{
    if (mState == kStateLineReady)
        return; // the line is finished already
    if (mState == kStateMore && mCursor.mItem < mItemCount)
        PrepareLine();
    mLine.ComputeVisibleExtent();
    uint32_t k = mLine.mCharCount;
    if (mLine.TextLength() > k) {
        const uint32_t g = std::min(mLine.CharToGlyph(k), mLine.GlyphCount());
        mLine.mGlyphIds.resize(g);
        mLine.mGlyphInfo.resize(g);
        mLine.mPositions.resize(std::min<size_t>(g, mLine.mPositions.size()));
        mLine.mGlyphToChar.resize(std::min<size_t>(g, mLine.mGlyphToChar.size()));
        mLine.CutText(k);
        mLine.mChars.resize(k);
        mLine.mCharToGlyph.resize(std::min<size_t>(k, mLine.mCharToGlyph.size()));
        for (size_t r = 0; r < mRuns.size(); ++r)
            if (mRuns[r].mEnd >= k) {
                mRuns[r].mEnd = k;
                mRuns.resize(r + 1);
                break;
            }
    }
    mLine.mLineCount = 1;
    mLastLineLength = k;
    mNext = FindItem(k, true);
    mLaidOutCount += k;
    if (mSingleLine && mLine.mWidth > mWidth)
        Ellipsis();
    TrailingWhitespace();
    Align();
    ApplyVisualOrder();
    mState = kStateLineReady;
}

void Typesetter::EndLineState()
{
    mSingleLine = 0;
    mRuns.clear();
    mPenX = mMaxX = 0.0f;
}

void Typesetter::NextLine(bool advanceY)
{
    mLineStart = mCursor = mNext;
    mLine.mCharOffset = mNext.mItem < mItemCount ? mNext.mItemStart + mNext.mOffset : mTotalLength;
    mState = mNext.mItem >= mItemCount ? kStateFinished : kStateMore;
    EndLineState();
    if (advanceY) {
        const float spacing = mContext.mStyle.mLineSpacing;
        mY += spacing > 0.0f ? spacing : mContext.mYFactor * mLine.LineHeight();
    }
    mLine.ClearText();
}

void Typesetter::PrepareLine()
{
    if (mState == kStateLineReady)
        return;
    mRuns.clear();
    mPenX = mMaxX = 0.0f;
    const uint32_t start = mCursor.mItem < mItemCount ? mCursor.mItemStart + mCursor.mOffset : mTotalLength;
    bool rightToLeft = false, complex = false;
    if (mWholeBuffers) {
        FillCharacters(kBufferLimit);
        Itemize();
    } else if (!mComplex && PlainFrom(start)) {
        // Plain text: no right-to-left letter or complex script within the whole buffer's reach.
        PrepareFromPartBuffers(false, false);
    } else if (ReachHolds(start, rightToLeft, complex)) {
        PrepareFromPartBuffers(rightToLeft, complex);
    } else {
        FillCharacters(kBufferLimit);
        Itemize();
    }
    FitLine();
}

void Typesetter::PrepareFromPartBuffers(bool rightToLeft, bool complex)
{
    // A buffer that starts where the whole one does makes the same line when what decides the
    // line lies well inside it: the explicit levels, the scripts, the joiner flags and the
    // fonts look only back, the weak and neutral types settle where ResolveBidiLevelsOfPrefix
    // says, and shaping and line breaks read a bounded distance ahead. What the whole buffer
    // holds beyond this one is given from the paragraph's scan: whether its levels are
    // resolved at all, and whether it is shaped as complex text.
    const ItemPosition lineStart = mCursor;
    const uint32_t start = lineStart.mItem < mItemCount ? lineStart.mItemStart + lineStart.mOffset : mTotalLength;
    const auto dictionary = std::lower_bound(mDictionaryAt.begin(), mDictionaryAt.end(), start);
    const uint32_t lookahead =
        dictionary != mDictionaryAt.end() && *dictionary - start < kBufferLimit + kReachSlack ? kDictionaryLookahead
                                                                                             : kLookahead;
    const uint32_t first = std::max(kFirstPartBuffer, 2 * mLastLineLength + lookahead);
    for (uint32_t limit = first;; limit *= 4) {
        if (limit >= kBufferLimit) {
            FillCharacters(kBufferLimit);
            Itemize();
            return;
        }
        const uint32_t settled = FillCharacters(limit, rightToLeft);
        if (complex)
            mComplex = 1;
        const uint32_t looked = Itemize();
        const uint32_t n = mLine.TextLength();
        if (mCursor.mItem >= mItemCount)
            return; // the buffer holds the rest of the paragraph: it is the whole one
        // Marks at the buffer's start take the script of the first character after them.
        const bool leadKnown = n > 0 && (mLine.mChars[0].mFlags & CharInfo::kScriptMask) != uint32_t(kScriptInherited);
        if (leadKnown && looked + lookahead <= std::min(n, settled))
            return;
        // The line goes on past the buffer or too near its end: again with a larger one.
        mLine.ClearText();
        mRuns.clear();
        mPenX = mMaxX = 0.0f;
        mCursor = lineStart;
    }
}

void Typesetter::ScanItems()
{
    for (; mScannedItems < mItemCount; ++mScannedItems) {
        const LayoutItem& item = mItems[mScannedItems];
        if (item.mKind != LayoutItem::kText)
            continue;
        for (uint32_t i = 0; i < item.mLength; ++i) {
            // The buffer holds U+FFFD for U+FFFC (AppendChar); both are plain.
            const char16_t c = item.mText[i];
            if (!NeedsWholeBuffer(c))
                continue;
            mNotPlain.push_back(item.mStart + i);
            if (IsRightToLeftLetter(c))
                mRightToLeftAt.push_back(item.mStart + i);
            if (IsComplexScript(GetScript(c)))
                mComplexAt.push_back(item.mStart + i);
            if (IsBrokenByDictionary(c))
                mDictionaryAt.push_back(item.mStart + i);
        }
    }
}

bool Typesetter::PlainFrom(uint32_t start)
{
    ScanItems();
    // The full buffer reaches kBufferLimit characters and then to the end of a cluster, which
    // in plain text is at most a carriage return and line feed.
    const auto next = std::lower_bound(mNotPlain.begin(), mNotPlain.end(), start);
    return next == mNotPlain.end() || *next - start >= kBufferLimit + kReachSlack;
}

bool Typesetter::ReachHolds(uint32_t start, bool& rightToLeft, bool& complex)
{
    ScanItems();
    // Every character before reach is in the whole buffer; those after it only up to the end
    // of the cluster it cuts, which is reach or reach + 1 (a carriage return and line feed)
    // when the characters around reach are all below U+0300 or paragraph ends.
    const uint32_t reach = std::min(mTotalLength, start + kBufferLimit);
    bool clean = reach == mTotalLength;
    if (!clean) {
        clean = true;
        const uint32_t zoneEnd = std::min(mTotalLength, reach + kReachSlack);
        for (uint32_t p = reach - 1; p < zoneEnd && clean;) {
            const ItemPosition at = FindItem(p, false);
            const LayoutItem& item = mItems[at.mItem];
            if (item.mKind != LayoutItem::kText) {
                ++p;
                continue;
            }
            for (uint32_t i = at.mOffset; i < item.mLength && p < zoneEnd; ++i, ++p)
                if (item.mText[i] >= 0x0300) {
                    clean = false;
                    break;
                }
        }
    }
    auto within = [start, reach](const std::vector<uint32_t>& at) {
        const auto next = std::lower_bound(at.begin(), at.end(), start);
        return next != at.end() && *next < reach;
    };
    rightToLeft = within(mRightToLeftAt);
    complex = within(mComplexAt);
    // Without a clean cut, a letter past reach may still be in the whole buffer.
    return clean || (rightToLeft && complex);
}

uint32_t Typesetter::FillCharacters(uint32_t limit, bool rightToLeftAfter)
{
    const uint32_t before = mLine.TextLength();
    while (mLine.TextLength() < limit && mCursor.mItem < mItemCount) {
        const LayoutItem& item = mItems[mCursor.mItem];
        if (item.mKind == LayoutItem::kParagraphEnd) {
            AppendChar(0x2029, item.mStyle, false);
        } else if (mCursor.mOffset < item.mLength) {
            const uint32_t space = limit - mLine.TextLength();
            uint32_t end = item.mLength;
            if (item.mLength - mCursor.mOffset > space) {
                // Cut at the first cluster boundary at or after the limit.
                const TextRun run{item.mText, item.mLength};
                BreakIterator clusters;
                clusters.Init(&run, 1, mCursor.mOffset);
                const uint32_t limit = mCursor.mOffset + space;
                uint32_t p = mCursor.mOffset;
                while (p < limit && p < item.mLength)
                    p = clusters.NextCharacter();
                end = std::max(p, mCursor.mOffset + 1);
            }
            for (uint32_t i = mCursor.mOffset; i < end; ++i)
                AppendChar(item.mText[i], item.mStyle, true);
            if (end < item.mLength) {
                mCursor.mOffset = end;
                break;
            }
        }
        ++mCursor.mItem;
        mCursor.mItemStart = mCursor.mItem < mItemCount ? mItems[mCursor.mItem].mStart : mTotalLength;
        mCursor.mOffset = 0;
    }
    const uint32_t count = mLine.TextLength();
    if (count == before)
        return count;
    return ResolveBidiLevelsOfPrefix(uint32_t(mContext.mDirection), mLine.Text(), mLine.mChars.data(), count,
                                     rightToLeftAfter);
}

void Typesetter::AppendChar(char16_t c, const TextStyle* style, bool fromText)
{
    if (fromText && c == 0xFFFC)
        c = 0xFFFD;
    int32_t script = GetScript(c);
    const uint32_t n = mLine.TextLength();
    // A combining mark belongs to the script of the character it marks, so that it is shaped
    // in one cluster with it and drawn from its font.
    if (script == kScriptInherited && n > 0)
        script = int32_t(mLine.mChars[n - 1].mFlags & CharInfo::kScriptMask);
    CharInfo info;
    info.mStyle = style;
    info.mFlags = uint32_t(script) & CharInfo::kScriptMask;
    if (IsComplexScript(script))
        mComplex = 1;
    if (n > 0) {
        if (IsJoiner(mLine.mText[n - 1]))
            info.mFlags |= CharInfo::kJoinerBefore;
        if (IsJoiner(c))
            mLine.mChars[n - 1].mFlags |= CharInfo::kJoinerAfter;
        else
            mLine.mChars[n - 1].mFlags &= ~CharInfo::kJoinerAfter;
    }
    mLine.AppendChar(c);
    mLine.mChars.push_back(info);
}

uint32_t Typesetter::Itemize()
{
    const uint32_t n = mLine.TextLength();
    if (n == 0)
        return 0;
    mLine.Clear();
    // Marks at the start of the buffer take the script of the first character they precede.
    uint32_t lead = 0;
    while (lead < n && (mLine.mChars[lead].mFlags & CharInfo::kScriptMask) == uint32_t(kScriptInherited))
        ++lead;
    if (lead > 0 && lead < n)
        for (uint32_t i = 0; i < lead; ++i)
            mLine.mChars[i].mFlags = (mLine.mChars[i].mFlags & ~CharInfo::kScriptMask) |
                                     (mLine.mChars[lead].mFlags & CharInfo::kScriptMask);
    for (uint32_t start = 0; start < n;) {
        uint32_t end = start + 1;
        while (end < n && mLine.mChars[end].mStyle == mLine.mChars[start].mStyle)
            ++end;
        AssignFonts(start, end);
        start = end;
    }
    LineEndWatch watch(*this, mLine.Text(), n, WrapMode(), mWidth);
    if (!mComplex) {
        mRuns.push_back({kScriptLatin, 0, 0, n});
        mRunGlyphStart = mLine.GlyphCount();
        uint32_t i = 0;
        for (; i < n && !watch.Reached(i); ++i)
            ShapeDefault(i, i + 1);
        return i;
    }
    auto script = [this](uint32_t i) { return int32_t(mLine.mChars[i].mFlags & CharInfo::kScriptMask); };
    mRuns.push_back({script(0), int32_t(Level(0)), 0, 0});
    uint32_t segment = 0;
    for (uint32_t p = 1; p <= n; ++p) {
        const bool levelChange = p < n && Level(p) != Level(p - 1);
        mRuns.back().mEnd = p;
        if (p == n || levelChange || script(p) != script(p - 1)) {
            ShapeRun(script(segment), segment, p);
            segment = p;
            if (watch.Reached(p))
                return p;
            if (levelChange)
                mRuns.push_back({script(p), int32_t(Level(p)), p, p});
        }
    }
    return n;
}

uint32_t Typesetter::WrapMode() const
{
    const uint32_t mode = mSingleLine ? 0 : mContext.mStyle.mWrap;
    return mode == 1 ? 4 : mode;
}

void Typesetter::AssignFonts(uint32_t start, uint32_t end)
{
    if (mContext.mUseFontServer) {
        FontServer* server = Server();
        if (!server)
            return;
        if (mContext.mStyle.mPasswordMode == 1) {
            Font* font = server->GetFont(mStyleStack.back(), nullptr, 0, mMaskChar, -1, true);
            uint16_t glyph = 0;
            if (!font || font->GetGlyphIds(&mMaskChar, 1, &glyph, false, sizeof glyph, false) == 0)
                mMaskChar = u'*';
            for (uint32_t i = start; i < end; ++i)
                mLine.mChars[i].mFont = font;
            if (font)
                font->Release();
            return;
        }
        Font* font = nullptr;
        for (uint32_t i = start; i < end; ++i) {
            CharInfo& info = mLine.mChars[i];
            const char16_t c = mLine.mText[i];
            const int32_t script = int32_t(info.mFlags & CharInfo::kScriptMask);
            const bool newStyle = i == start || info.mStyle != mLine.mChars[i - 1].mStyle;
            if (newStyle || !font || !font->HasGlyph(c, script)) {
                Font* found = server->GetFont(info.mStyle, nullptr, 0, c, script, true);
                if (found) {
                    found->Release(); // the server keeps the fonts it opened
                    font = found;
                }
            }
            info.mFont = font;
        }
        return;
    }
    const std::set<Font*>& set = mContext.mFontSet;
    Font* first = mContext.FirstFont();
    for (uint32_t i = start; i < end; ++i) {
        const char16_t c = mLine.mText[i];
        Font* font = first;
        if (c >= 0x80 && set.size() > 1)
            for (Font* candidate : set)
                if (candidate->HasGlyph(c, -1)) {
                    font = candidate;
                    break;
                }
        mLine.mChars[i].mFont = font;
    }
}

void Typesetter::FitLine()
{
    const uint32_t n = mLine.TextLength();
    if (n == 0)
        return;
    const uint32_t mode = WrapMode();
    const TextRun run{mLine.Text(), n};
    BreakIterator breaks;
    breaks.Init(&run, 1);
    bool hasPrevious = false;
    uint32_t previous = 0;
    float previousWidth = 0.0f;
    uint32_t end = n;
    float width = 0.0f;
    for (;;) {
        const uint32_t f = breaks.NextLineBreak(0xE);
        const uint32_t type = breaks.mBreakType;
        const float w = GetCharEndX(f);
        if (w > mWidth && mode != 0) {
            if (mode == 3) {
                end = f;
                width = w;
            } else if (mode == 2 || !hasPrevious) {
                // Break inside the segment between grapheme clusters.
                BreakIterator clusters;
                clusters.Init(&run, 1, previous);
                uint32_t last = previous;
                float lastWidth = previousWidth;
                while (last < f) {
                    const uint32_t e = std::min(clusters.NextCharacter(), f);
                    const float we = GetCharEndX(e);
                    if (e <= last || we > mWidth)
                        break;
                    last = e;
                    lastWidth = we;
                }
                // Spaces after the last cluster that fits hang at the end of this line, past
                // the box, instead of starting the next line (which would hold only them).
                if (last > previous)
                    while (last < f && mLine.Text()[last] == 0x0020)
                        ++last;
                if (last > previous) {
                    end = last;
                    width = lastWidth;
                } else if (hasPrevious) {
                    // Nothing of the segment fits after an earlier break that does: the line
                    // ends at that break rather than running the whole segment past the box.
                    end = previous;
                    width = previousWidth;
                } else {
                    end = f;
                    width = lastWidth;
                }
            } else {
                end = previous;
                width = previousWidth;
            }
            break;
        }
        if (f < n && type == kBreakMandatory) {
            end = f;
            width = w;
            break;
        }
        hasPrevious = true;
        previous = f;
        previousWidth = w;
        if (f >= n) {
            end = n;
            width = w;
            break;
        }
    }
    // Every line takes at least one character, so a paragraph always ends.
    mLine.mCharCount = std::max<uint32_t>(end, 1);
    mLine.mWidth = width;
}

uint32_t Typesetter::LayoutSingleLine(const char16_t* text, uint32_t length, float x, float y, const TextStyle* style)
{
    Reset(true);
    SetBounds(100000.0f, x, y);
    if (style)
        SetStyle(style);
    mContext.mStyle.mTextAlign = 0;
    AddText(text, length);
    ProcessLine();
    return mLine.GlyphCount();
}

uint32_t Typesetter::LayoutInRect(const char16_t* text, uint32_t length, float left, float top, float right,
                                  float bottom, const TextStyle* style, LineLayout* output, uint32_t parts)
{
    const float width = right - left, height = bottom - top;
    mLine.Reset();
    Reset(true);
    SetBounds(width, left, 0.0f);
    SetStyle(style);
    AddText(text, length);
    if (mContext.mStyle.mTextAlign == 3 && text && length > 0 && text[length - 1] != 0x000A)
        AddParagraphEnd();
    LineLayout gathered(mAllocator);
    LineLayout* out = output == &mLine || !output ? &gathered : output;
    const uint32_t firstGlyph = out->GlyphCount();
    const float yFactor = mContext.mYFactor;
    float total = 0.0f;
    while (mState != kStateFinished) {
        const uint32_t laidOut = mLaidOutCount;
        ProcessLine();
        const float ascent = std::ceil(mLine.mAscent), descent = std::floor(mLine.mDescent);
        total += ascent - descent;
        mY = yFactor * total;
        out->Append(mLine, parts);
        NextLine(false);
        if (mLaidOutCount == laidOut && mState != kStateFinished)
            break; // nothing was placed: the rest cannot be laid out
    }
    float dy = top;
    if (mContext.mStyle.mVAlign == 1)
        dy = top + std::floor((height - total) * 0.5f * yFactor);
    else if (mContext.mStyle.mVAlign == 2)
        dy = top + yFactor * (height - total);
    out->OffsetGlyphs(0.0f, dy, firstGlyph);
    if (out == &gathered) {
        if (output == &mLine) {
            mLine.Reset();
            mLine.Append(gathered, LineLayout::kAppendAll);
        }
        return output ? output->GlyphCount() : gathered.GlyphCount();
    }
    return out->GlyphCount();
}

} // namespace ZoText
