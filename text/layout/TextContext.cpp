/*
 * Resolves a style to a set of fonts and turns plain text into positioned glyph records. The line
 * and rectangle layouts share one path: MakeGlyphRecords fills gRecords with boxes relative to a
 * pen at 0, RecordsExtent takes the height from the fonts used, BreakLines picks line ends for a
 * rectangle, and Emit copies the records out at their final positions. These helpers do not lock,
 * so LayoutTextLine and LayoutTextInRect hold gLayoutLock throughout. LayoutGlyphRun writes
 * straight into the caller's records and uses no shared array.
 */
#include "text/layout/TextContext.h"

#include "text/fonts/Font.h"
#include "text/fonts/FontServer.h"
#include "text/layout/TextRun.h"
#include "text/unicode/CharProperties.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace ZoText {

namespace {

// The quick layout's shared working storage.
std::recursive_mutex gLayoutLock;
// Valid only while gLayoutLock is held: the next layout, from whichever context, overwrites it
// from the start.
GlyphRecord gRecords[TextContext::kMaxChars];
uint32_t gCharToGlyph[TextContext::kMaxChars + 1];
uint32_t gGlyphToChar[TextContext::kMaxChars];

float Baseline(Font* font)
{
    FontMetrics m;
    return font && font->GetFontMetrics(&m) ? m.mBaseline : 0.0f;
}

float Descent(Font* font)
{
    FontMetrics m;
    return font && font->GetFontMetrics(&m) ? m.mDescent : 0.0f;
}

} // namespace

TextContext::TextContext(const TextContext& other) { *this = other; }

TextContext& TextContext::operator=(const TextContext& other)
{
    // Without this test ClearFonts would empty the very set that is about to be copied.
    if (this == &other)
        return *this;
    ClearFonts();
    std::copy(std::begin(other.mWords), std::end(other.mWords), mWords);
    mScript = other.mScript;
    mDirection = other.mDirection;
    for (Font* font : other.mFontSet) {
        font->AddRef();
        mFontSet.insert(font);
    }
    mBestFont = other.mBestFont;
    mUseFontServer = other.mUseFontServer;
    mStyle = other.mStyle;
    mOptionByte = other.mOptionByte;
    mBaselineFromTop = other.mBaselineFromTop;
    mYFactor = other.mYFactor;
    mHideControls = other.mHideControls;
    mShowIgnorables = other.mShowIgnorables;
    return *this;
}

TextContext::~TextContext() { ClearFonts(); }

void TextContext::ClearFonts()
{
    for (Font* font : mFontSet)
        font->Release();
    mFontSet.clear();
    // The best font has no reference of its own; it is one of the set and must not outlive it
    // here.
    mBestFont = nullptr;
}

void TextContext::SetFontsFromStyle(const TextStyle* style, TextContext* target, FontServer* server)
{
    if (!target)
        target = this;
    target->ClearFonts();
    const TextStyle request = style ? *style : target->mStyle;
    if (!server)
        server = GetFontServer(true);
    if (server)
        target->mBestFont = server->GetFontSet(&request, &target->mFontSet, 30, 0x0001, -1, true);
}

Font* TextContext::FirstFont() const
{
    // The best match comes first; the set itself is ordered by address.
    if (mBestFont && mFontSet.count(mBestFont))
        return mBestFont;
    return mFontSet.empty() ? nullptr : *mFontSet.begin();
}

float TextContext::GetLineAscent(const TextStyle* style)
{
    // The style's fonts go into a temporary whose destructor releases them, so this context's own
    // set stays as it was.
    TextContext temporary;
    if (style)
        SetFontsFromStyle(style, &temporary);
    const std::set<Font*>& fonts = style ? temporary.mFontSet : mFontSet;
    float ascent = 0.0f;
    bool any = false;
    for (Font* font : fonts) {
        ascent = any ? std::max(ascent, Baseline(font)) : Baseline(font);
        any = true;
    }
    return ascent;
}

float TextContext::GetLineDescent(const TextStyle* style)
{
    TextContext temporary;
    if (style)
        SetFontsFromStyle(style, &temporary);
    const std::set<Font*>& fonts = style ? temporary.mFontSet : mFontSet;
    float descent = 0.0f;
    bool any = false;
    for (Font* font : fonts) {
        // Descents below the baseline are negative, so the floor rounds away from it: -3.2 and
        // -4.5 become -4 and -5, and the line gets -5.
        const float d = std::floor(Descent(font));
        descent = any ? std::min(descent, d) : d;
        any = true;
    }
    return descent;
}

// Widens the values the caller passes in instead of starting over, so they must be initialised
// before the call.
void TextContext::GetFontSetExtent(float* ascent, float* descent)
{
    for (Font* font : mFontSet) {
        if (ascent)
            *ascent = std::max(*ascent, Baseline(font));
        if (descent)
            *descent = std::min(*descent, Descent(font));
    }
}

uint32_t TextContext::LayoutGlyphRun(const char16_t* chars, uint32_t count, float x, float y, Font* font,
                                     GlyphRecord* out)
{
    if (!font)
        font = FirstFont();
    if (!font || !chars || !out)
        return 0;
    if (mBaselineFromTop)
        y += mYFactor * Baseline(font);
    // The glyph ids go straight into the mGlyph fields, one record apart, and the loop fills in
    // the rest. The caller must provide room for count records.
    font->GetGlyphIds(chars, count, &out[0].mGlyph, true, int32_t(sizeof(GlyphRecord)), false);
    for (uint32_t i = 0; i < count; ++i) {
        GlyphMetrics m;
        font->GetGlyphMetrics(out[i].mGlyph, &m);
        GlyphRecord& r = out[i];
        r.mFont = font;
        r.mX = x;
        r.mY = y;
        r.mLeft = x + m.mBearingX;
        r.mTop = y - m.mBearingY * mYFactor;
        r.mRight = r.mLeft + m.mWidth;
        r.mBottom = r.mTop + m.mHeight * mYFactor;
        r.mAdvance = m.mAdvance;
        r.mFlags = 0;
        x += m.mAdvance;
    }
    return count;
}

// Returns the number of characters counted, which may exceed capacity, so the callers can tell
// that the text did not fit. The capacity must be at most kMaxChars, because it is the only bound
// on the index into gRecords. U+FFFF ends the text early.
uint32_t TextContext::MakeGlyphRecords(const char16_t* text, uint32_t length, uint32_t capacity,
                                       const TextStyle& style)
{
    Font* font = FirstFont(); // the callers make sure there is one
    uint32_t n = 0;
    for (; n < length && text[n] != 0xFFFF; ++n) {
        // The mask also replaces spaces, which then lose kFlagSpace; line breaking still reads the
        // real text.
        const char16_t c = style.mPasswordMode ? char16_t(0x25CF) : text[n];
        // Entries exist for the first 1024 characters (and the end entry); past them the text
        // is only counted.
        if (n < kMaxChars) {
            gCharToGlyph[n] = n;
            gGlyphToChar[n] = n;
        }
        if (n >= capacity)
            continue;
        uint16_t glyph = 0;
        font->GetGlyphIds(&c, 1, &glyph, true, 2, false);
        GlyphMetrics m;
        font->GetGlyphMetrics(glyph, &m);
        GlyphRecord& r = gRecords[n];
        r.mFont = font;
        r.mGlyph = glyph;
        r.mX = r.mY = 0.0f;
        r.mLeft = m.mBearingX;
        r.mTop = -(mYFactor * m.mBearingY);
        r.mRight = m.mBearingX + m.mWidth;
        r.mBottom = -(mYFactor * (m.mBearingY - m.mHeight));
        r.mAdvance = m.mAdvance;
        r.mFlags = GlyphRecord::kFlagGlyph | (c == 0x0020 ? GlyphRecord::kFlagSpace : 0u);
    }
    const uint32_t made = std::min(n, capacity);
    // Kerning is charged to the left glyph of a pair: an advance of 10 with kerning of -1.5
    // becomes 8.5. The bound is written as i + 1 because made - 1 would wrap round when made is 0.
    for (uint32_t i = 0; i + 1 < made; ++i) {
        float k[2] = {};
        if (font->GetKerning(gRecords[i].mGlyph, gRecords[i + 1].mGlyph, k, 0, 1))
            gRecords[i].mAdvance += k[0];
    }
    if (n <= kMaxChars)
        gCharToGlyph[n] = n;
    return n;
}

void TextContext::RecordsExtent(uint32_t count, float* ascent, float* descent)
{
    *ascent = 0.0f;
    *descent = 0.0f;
    Font* last = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        if (gRecords[i].mFont == last)
            continue;
        last = gRecords[i].mFont;
        *ascent = std::max(*ascent, Baseline(last));
        *descent = std::min(*descent, Descent(last));
    }
}

uint32_t TextContext::Emit(uint32_t first, uint32_t end, float x, float y, GlyphRecord* out)
{
    uint32_t written = 0;
    for (uint32_t g = first; g < end; ++g) {
        GlyphRecord r = gRecords[g];
        r.mX = x;
        r.mY = y;
        r.mLeft += x;
        r.mRight += x;
        r.mTop += y;
        r.mBottom += y;
        out[written++] = r;
        // The pen moves by the stored advance, so kerning and the widening for justification take
        // effect here.
        x += r.mAdvance;
    }
    return written;
}

uint32_t TextContext::LayoutTextLine(const char16_t* text, uint32_t length, float x, float y, const TextStyle* style,
                                     GlyphRecord* out, uint32_t capacity, TextMetrics* metrics)
{
    std::lock_guard lock(gLayoutLock);
    const TextStyle& s = style ? *style : mStyle;
    TextMetrics result;
    result.lineCount = 1;
    if (!text || length == 0) {
        result.ascent = 1.0f;
        if (metrics)
            *metrics = result;
        return 0;
    }
    // A filled set is kept whatever the style asks for; the style chooses fonts only when the set
    // is empty.
    if (mFontSet.empty())
        SetFontsFromStyle(&s);
    if (!FirstFont()) {
        // Without a font no character has a glyph.
        result.charCount = length;
        if (metrics)
            *metrics = result;
        return 0;
    }
    capacity = std::min(capacity, kMaxChars);
    const uint32_t n = MakeGlyphRecords(text, length, capacity, s);
    RecordsExtent(std::min(n, capacity), &result.ascent, &result.descent);
    uint32_t written = 0;
    // All or nothing: text that does not fit writes no records, though its count and ascent are
    // still reported.
    if (n <= capacity && out) {
        if (mBaselineFromTop)
            y += result.ascent * mYFactor;
        written = Emit(0, n, x, y, out);
    }
    result.charCount = length;
    result.extent = written ? out[written - 1].mX + out[written - 1].mAdvance - x : 0.0f;
    uint32_t visible = written;
    // Record i belongs to text[i], so the text can be tested by record index. Two letters and two
    // trailing spaces take visible from 4 to 2.
    while (visible > 0 && TestSpaceClass(text[visible - 1], 0xFF, false))
        --visible;
    result.visibleCount = length - (written - visible);
    if (visible > 0) {
        const GlyphRecord& r = out[visible - 1];
        result.visibleExtent = s.mVertical ? r.mY + r.mAdvance - y : r.mRight - x;
    }
    if (metrics)
        *metrics = result;
    return written;
}

// Finds the line ends from the advances in gRecords, which must already be filled for this text. A
// line takes whole segments while they fit: with advances of 10 and a width of 35, segments of 30
// and 20 make two lines. Each end is exclusive and is the start of the next line.
uint32_t TextContext::BreakLines(const char16_t* text, uint32_t length, float width, const TextStyle& style,
                                 uint32_t* ends, float* widths)
{
    width = std::max(width, 0.1f);
    const TextRun run{text, length};
    const auto positive = [](float advance) { return advance > 0.0f ? advance : 0.0f; };
    uint32_t lines = 0;
    uint32_t lineStart = 0;
    while (lines < kMaxLines && lineStart < length) {
        TextRunIterator it;
        it.Init(&run, 1, lineStart);
        float lineWidth = 0.0f;
        uint32_t lineEnd = lineStart;
        bool fitted = false;
        uint32_t firstEnd = lineStart;
        float firstWidth = 0.0f;
        for (;;) {
            const uint32_t segmentStart = it.Position();
            char16_t last = 0;
            if (it.AdvanceToBreak(last) == 0)
                break;
            const uint32_t segmentEnd = std::min(it.Position(), length);
            float sum = 0.0f;
            for (uint32_t g = segmentStart; g < segmentEnd; ++g)
                sum += positive(gRecords[g].mAdvance);
            if (!fitted && segmentStart == lineStart) {
                firstEnd = segmentEnd;
                firstWidth = sum;
            }
            if (lineWidth + sum > width)
                break;
            lineWidth += sum;
            lineEnd = segmentEnd;
            fitted = true;
            if (last == 0x000A || last == 0x2029)
                break;
        }
        if (!fitted) {
            // Emergency wrapping splits the segment between characters. The test is strict, so
            // with advances of 10 and a width of 30 only two characters are taken. Other modes let
            // the whole segment run past the box.
            if (style.mWrap == 4) {
                lineWidth = 0.0f;
                while (lineEnd < length && lineWidth + positive(gRecords[lineEnd].mAdvance) < width)
                    lineWidth += positive(gRecords[lineEnd++].mAdvance);
            } else {
                lineEnd = firstEnd;
                lineWidth = firstWidth;
            }
        }
        // One space right after the break stays on this line instead of opening the next one; its
        // advance is not added to the width.
        if (lineEnd < length && text[lineEnd] == 0x0020 && (lineEnd == lineStart || text[lineEnd - 1] != 0x0020))
            ++lineEnd;
        // A line that took nothing would repeat from the same start until the table is full.
        if (lineEnd == lineStart)
            break;
        ends[lines] = lineEnd;
        widths[lines] = std::max(lineWidth, 0.1f);
        ++lines;
        lineStart = lineEnd;
    }
    return lines;
}

uint32_t TextContext::LayoutTextInRect(const char16_t* text, uint32_t length, float left, float top, float right,
                                       float bottom, const TextStyle* style, GlyphRecord* out, uint32_t capacity,
                                       TextMetrics* metrics)
{
    std::lock_guard lock(gLayoutLock);
    const TextStyle& s = style ? *style : mStyle;
    TextMetrics result;
    result.ascent = 1.0f;
    if (!text || length == 0) {
        result.lineCount = 1;
        if (metrics)
            *metrics = result;
        return 0;
    }
    if (mFontSet.empty())
        SetFontsFromStyle(&s);
    capacity = std::min(capacity, kMaxChars);
    // A missing font gives a count above any capacity, so it leaves through the same exit as text
    // that is too long.
    const uint32_t n = FirstFont() ? MakeGlyphRecords(text, length, capacity, s) : 0xFFFFFFFFu;
    if (n > capacity || !out) {
        if (metrics)
            *metrics = result;
        return 0;
    }
    RecordsExtent(n, &result.ascent, &result.descent);
    const float lineHeight = result.ascent - result.descent;
    const float width = right - left;
    uint32_t ends[kMaxLines];
    float widths[kMaxLines];
    const uint32_t lines = BreakLines(text, n, width, s, ends, widths);
    // With a box from 0 to 100, two lines of 20 and a factor of 1, middle starts at 30 and bottom
    // at 60.
    float start = top;
    if (s.mVAlign == 1)
        start = top + (bottom - top - float(lines) * lineHeight) * 0.5f * mYFactor;
    else if (s.mVAlign == 2)
        start = bottom - float(lines) * lineHeight * mYFactor;
    float baseline = start + result.ascent * mYFactor;
    uint32_t written = 0;
    uint32_t lineStart = 0;
    for (uint32_t line = 0; line < lines; ++line) {
        const uint32_t lineEnd = ends[line];
        float x = left;
        if (s.mTextAlign == 1)
            x = left + (width - widths[line]) * 0.5f;
        else if (s.mTextAlign == 2)
            x = right - widths[line];
        else if (s.mTextAlign == 3) {
            uint32_t spaces[kMaxLines];
            uint32_t count = 0;
            for (uint32_t i = lineStart; i < lineEnd && count < kMaxLines; ++i)
                if (text[i] == 0x0020)
                    spaces[count++] = i;
            // The slack is shared equally by the spaces: 20 over 4 spaces adds 5 to each. This
            // must come before Emit, which reads the advances. A line without spaces never reaches
            // the division.
            for (uint32_t i = 0; i < count; ++i)
                gRecords[spaces[i]].mAdvance += (width - widths[line]) / float(count);
        }
        written += Emit(lineStart, lineEnd, x, baseline, out + written);
        baseline += lineHeight * mYFactor;
        lineStart = lineEnd;
    }
    result.charCount = result.visibleCount = length;
    result.extent = result.visibleExtent = lineHeight * float(lines);
    result.lineCount = lines;
    if (metrics)
        *metrics = result;
    return written;
}

// Lays the text out at the origin into scratch records and returns the extent. The lock guards
// that scratch array and is taken again in LayoutTextLine, so it has to be recursive. Text over
// kMaxChars measures 0.
float TextContext::MeasureText(const char16_t* text, uint32_t length, const TextStyle* style, TextMetrics* metrics)
{
    std::lock_guard lock(gLayoutLock);
    static GlyphRecord records[kMaxChars];
    TextMetrics local;
    TextMetrics* m = metrics ? metrics : &local;
    LayoutTextLine(text, length, 0.0f, 0.0f, style, records, kMaxChars, m);
    return m->extent;
}

// The context is built on the first call with create and returned from then on for either value.
// It has static storage, so callers must not delete it.
TextContext* GetDefaultTextContext(bool create)
{
    static TextContext* context = nullptr;
    if (!context && create) {
        static TextContext storage;
        context = &storage;
    }
    return context;
}

} // namespace ZoText
