// Fuzz target of the typesetter. Input: byte 0 the wrap mode (mod 5), byte 1 the text
// alignment (mod 5) and the vertical alignment (bits 4-5), byte 2 flags (1 password, 2 single
// line, 4 right-to-left paragraph, 8 justification word, 16 the Arabic tables, 32 letter
// spacing), byte 3 the box width in quarter pixels (0: 0.1), then UTF-16 text, two bytes a unit,
// little-endian; U+FDD0 starts a new item and U+FDD1 adds a paragraph end. The fonts are fixed
// bitmap fonts with Latin, Hebrew, Arabic, Thai and Hangul glyphs and fixed substitution
// tables. Every line loop ends within one line per character, and every map and glyph array
// of each line stays within its arrays. Each line of a text longer than the first buffer (up
// to 384 characters) is the line the whole buffer makes from its start (the same characters,
// flags, glyphs and places).
#include "Core/AxlKernel/io/MemoryStream.h"
#include "text/fonts/Font.h"
#include "text/fonts/FontServer.h"
#include "text/layout/Typesetter.h"
#include "text/tests/support/LayoutTestFonts.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ZoText;
using namespace ZoTextTest;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// What a line holds that its buffer decides.
std::vector<uint32_t> LineRecord(const LineLayout& line)
{
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    std::vector<uint32_t> record{line.mCharOffset, line.mCharCount, bits(line.mWidth)};
    for (size_t i = 0; i < line.TextLength(); ++i)
        record.insert(record.end(), {uint32_t(line.Text()[i]), line.mChars[i].mFlags});
    for (size_t g = 0; g < line.GlyphCount(); ++g)
        record.insert(record.end(), {uint32_t(line.mGlyphIds[g]), bits(line.mPositions[g].mX),
                                     bits(line.mPositions[g].mAdvance)});
    return record;
}

void CheckLine(const LineLayout& line)
{
    const size_t length = line.TextLength(), glyphs = line.GlyphCount();
    Check(line.mChars.size() == length);
    Check(line.mCharToGlyph.size() <= length);
    Check(line.mGlyphInfo.size() == glyphs && line.mPositions.size() == glyphs && line.mGlyphToChar.size() == glyphs);
    for (uint32_t g : line.mCharToGlyph)
        Check(g <= glyphs);
    for (uint32_t c : line.mGlyphToChar)
        Check(c < length || length == 0);
    for (const GlyphInfo& info : line.mGlyphInfo)
        Check(info.mCharCount > 0 && info.mGlyphCount > 0 && info.mIndex < info.mGlyphCount);
    int32_t trailing = 0;
    const int32_t hit = line.HitTest(line.mWidth * 0.5f, 0, false, false, &trailing, false);
    Check(hit >= 0 && uint32_t(hit) <= length);
    float x = 0, y = 0;
    line.GetCaretPosition(uint32_t(length), 1, &x, &y);
    Check(!std::isnan(x));
    LayoutRectSet rects;
    line.GetSelectionRects(0, uint32_t(length), &rects, nullptr, 0);
    for (const LayoutRect& r : rects)
        Check(std::isfinite(r.mLeft) && std::isfinite(r.mRight));
}

struct Bench
{
    Bench()
    {
        std::vector<TestGlyph> glyphs{{0x20, 5}};
        AddRange(glyphs, 0x21, 0x7E, 10);
        AddRange(glyphs, 0x0590, 0x05FF, 9);
        AddRange(glyphs, 0x0621, 0x064A, 7);
        AddRange(glyphs, 0x0E01, 0x0E5B, 8);
        AddRange(glyphs, 0xF700, 0xF71A, 0);
        AddRange(glyphs, 0xAC00, 0xAC10, 12);
        for (char16_t c : {u'\u2026', u'\u25CC', u'\u200B', u'\u2029'})
            glyphs.push_back({c, 6});
        mText = MakeBmpFontText("Fuzz", glyphs, {{u'A', u'V', -3}, {0x0E01, 0xF70A, -12}});
        auto* stream = new Zo::IO::MemoryStream(mText.data(), uint32_t(mText.size()), true, false);
        stream->AddRef();
        mServer.AddFontStream(stream, kFontKindBmp);
        stream->Release();
        // Tables over the font's own ids: a final form, a ligature of three and a multiple
        // substitution of nine, and one of none.
        Font* font = Resolve();
        auto id = [&](char16_t c) {
            uint16_t g = 0;
            font->GetGlyphIds(&c, 1, &g, true, 2, false);
            return g;
        };
        mTables.mScripts.insert(MakeTag("arab"));
        mTables.mClasses[id(0x064B)] = 3;
        FakeSubstitution::Lookup single, lig, multiple;
        single.mSubtables.emplace_back();
        FakeSubstitution::CoverageSlot(single.mSubtables[0], id(0x0628));
        single.mSubtables[0].mSubstitutes[0] = {id(0x062A)};
        lig.mType = IGlyphSubstitution::kLigature;
        lig.mFlag = IGlyphSubstitution::kIgnoreMarks;
        lig.mSubtables.emplace_back();
        FakeSubstitution::CoverageSlot(lig.mSubtables[0], id(0x0644));
        lig.mSubtables[0].mLigatures[0].push_back({id(0x0645), {id(0x0627), id(0x0644)}});
        multiple.mType = IGlyphSubstitution::kMultiple;
        multiple.mSubtables.emplace_back();
        FakeSubstitution::CoverageSlot(multiple.mSubtables[0], id(0x0633));
        multiple.mSubtables[0].mSubstitutes[0] = std::vector<uint16_t>(9, id(0x0634));
        FakeSubstitution::CoverageSlot(multiple.mSubtables[0], id(0x0635));
        mTables.mLookups = {single, lig, multiple};
        mTables.mFeatures[MakeTag("fina")] = {0};
        mTables.mFeatures[MakeTag("rlig")] = {1};
        mTables.mFeatures[MakeTag("ccmp")] = {2};
    }
    Font* Resolve()
    {
        TextStyle style;
        style.SetFamily("Fuzz");
        Font* font = mServer.GetFont(&style, nullptr, 0, 0xFFFF, -1, true);
        if (font)
            font->Release();
        return font;
    }

    std::string mText;
    FontServer mServer;
    FakeSubstitution mTables;
};

Bench& GetBench()
{
    static Bench bench;
    return bench;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    Bench& bench = GetBench();
    const uint32_t flags = data[2];
    TextStyle style;
    style.SetFamily("Fuzz");
    style.mWrap = data[0] % 5;
    style.mTextAlign = int32_t(data[1] % 5);
    style.mVAlign = int32_t((data[1] >> 4) & 3);
    style.mPasswordMode = flags & 1;
    style.mJustify = (flags >> 3) & 1;
    style.mLetterSpacing = (flags & 32) ? 2.0f : 0.0f;
    const float width = data[3] ? float(data[3]) * 0.25f : 0.1f;
    std::u16string text;
    for (size_t i = 4; i + 1 < size; i += 2)
        text.push_back(char16_t(data[i] | data[i + 1] << 8));

    Typesetter typesetter, whole;
    whole.SetWholeBuffers(true);
    std::vector<std::vector<uint32_t>> records;
    for (Typesetter* t : {&typesetter, &whole}) {
        // One first buffer holds a text of up to 128 characters; a whole buffer a line makes
        // longer texts slow to set, so only those of a few buffers are set again.
        if (t == &whole && (text.size() <= 128 || text.size() > 384))
            break;
        t->SetFontServer(&bench.mServer);
        if (flags & 16)
            t->SetSubstitutionSource([](Font*, void* tables) -> IGlyphSubstitution* {
                return static_cast<FakeSubstitution*>(tables);
            }, &bench.mTables);
        t->GetContext().mDirection = (flags & 4) ? 1 : 0;

        // The controls' loop over items split at U+FDD0 with paragraph ends at U+FDD1.
        t->Reset(true);
        t->SetStyle(&style);
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == 0xFDD0 || text[i] == 0xFDD1) {
                t->AddText(text.data() + start, uint32_t(i - start));
                if (i < text.size() && text[i] == 0xFDD1)
                    t->AddParagraphEnd();
                start = i + 1;
            }
        t->SetBounds(width, 1.0f, 2.0f);
        size_t lines = 0;
        while (t->GetState() != Typesetter::kStateFinished) {
            Check(++lines <= text.size() + 2);
            if (flags & 2)
                t->SetSingleLine(true);
            t->ProcessLine();
            if (t == &typesetter) {
                CheckLine(t->GetLineLayout());
                records.push_back(LineRecord(t->GetLineLayout()));
            } else {
                Check(lines <= records.size() && LineRecord(t->GetLineLayout()) == records[lines - 1]);
            }
            t->NextLine(true);
        }
        Check(t->GetLaidOutCount() <= text.size() + text.size() + 1);
        Check(t == &typesetter || lines == records.size());
    }

    // The whole text in a rectangle.
    LineLayout out;
    typesetter.LayoutInRect(text.data(), uint32_t(text.size()), 0, 0, width, 100, &style, &out,
                            LineLayout::kAppendAll);
    Check(out.mGlyphInfo.size() == out.GlyphCount() && out.mPositions.size() == out.GlyphCount());
    Check(out.mChars.size() == out.TextLength() && out.mLineCount <= text.size() + 2);
    for (uint32_t g : out.mCharToGlyph)
        Check(g <= out.GlyphCount());
    return 0;
}
