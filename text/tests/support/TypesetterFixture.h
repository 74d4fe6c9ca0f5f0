#pragma once
// The typesetter's test bench: a font server with the bitmap test fonts registered and a
// typesetter on it, with helpers that lay a paragraph out line by line.

#include "support/FontTestData.h"
#include "support/LayoutTestFonts.h"
#include "text/fonts/Font.h"
#include "text/fonts/FontServer.h"
#include "text/layout/Typesetter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoTextTest {

using namespace ZoText;


// "Lay": printable ASCII advancing 10 (space 5), U+2026 6, U+25CF 7, U+25CC 8, U+200B 0,
// Hebrew letters 9 with points of advance 0. "Bare": ASCII only. "Heb": Hebrew letters only. "ThaiA",
// "ThaiB" and "ThaiC": ASCII, the Thai block advancing 8 and the variants U+F700-U+F71A of
// advance 0, with U+25CC (and kerning pairs of KO KAI with the lowered MAI EK, -15, and MAI THO,
// -3), with U+25CB only, and with neither. "Hangul": ASCII and U+AC00-U+AC10
// advancing 12 (and two more). "Arab": ASCII, Arabic letters and their presentation forms advancing 7.
inline std::vector<TestGlyph> LayGlyphs()
{
    std::vector<TestGlyph> g{{0x20, 5}};
    AddRange(g, 0x21, 0x7E, 10);
    g.push_back({0x2026, 6});
    g.push_back({0x25CF, 7});
    g.push_back({0x25CC, 8});
    g.push_back({0x200B, 0});
    AddRange(g, 0x05D0, 0x05EA, 9);
    AddRange(g, 0x05B0, 0x05BC, 0);
    return g;
}

inline std::vector<TestGlyph> BareGlyphs()
{
    std::vector<TestGlyph> g{{0x20, 5}};
    AddRange(g, 0x21, 0x7E, 10);
    return g;
}

inline std::vector<TestGlyph> ThaiGlyphs(char16_t circle)
{
    std::vector<TestGlyph> g = BareGlyphs();
    AddRange(g, 0x0E01, 0x0E5B, 8);
    AddRange(g, 0xF700, 0xF71A, 0);
    g.push_back({0x200B, 0});
    if (circle)
        g.push_back({circle, 8});
    return g;
}

class TypesetterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Add(MakeBmpFontText("Lay", LayGlyphs()));
        Add(MakeBmpFontText("Bare", BareGlyphs()));
        std::vector<TestGlyph> heb;
        AddRange(heb, 0x05D0, 0x05EA, 9);
        Add(MakeBmpFontText("Heb", heb));
        Add(MakeBmpFontText("ThaiA", ThaiGlyphs(0x25CC), {{0x0E01, 0xF70A, -15}, {0x0E01, 0xF70B, -3}}));
        Add(MakeBmpFontText("ThaiB", ThaiGlyphs(0x25CB)));
        Add(MakeBmpFontText("ThaiC", ThaiGlyphs(0)));
        std::vector<TestGlyph> hangul = BareGlyphs();
        AddRange(hangul, 0xAC00, 0xAC10, 12);
        hangul.push_back({0xC2B9, 12}); // the two syllables that tell a font covers Hangul
        hangul.push_back({0xC9D1, 12});
        Add(MakeBmpFontText("Hangul", hangul));
        std::vector<TestGlyph> arab = BareGlyphs();
        AddRange(arab, 0x0621, 0x064A, 7);
        AddRange(arab, 0xFE70, 0xFEFC, 7);
        Add(MakeBmpFontText("Arab", arab));
        mStyle.SetFamily("Lay");
        mTypesetter.SetFontServer(&mServer);
    }
    void Add(const std::string& text) { ASSERT_EQ(mServer.AddFontStream(mStreams.Make(text), kFontKindBmp), 1u); }
    Font* FontOf(const char* family)
    {
        TextStyle style;
        style.SetFamily(family);
        Font* font = mServer.GetFont(&style, nullptr, 0, 0xFFFF, -1, true);
        if (font)
            font->Release();
        return font;
    }
    uint16_t Glyph(const char* family, char16_t c)
    {
        uint16_t g = 0xFFFF;
        FontOf(family)->GetGlyphIds(&c, 1, &g, false, 2, true);
        return g;
    }
    std::vector<uint16_t> Ids(const char* family, const std::u16string& chars)
    {
        std::vector<uint16_t> ids;
        for (char16_t c : chars)
            ids.push_back(Glyph(family, c));
        return ids;
    }
    std::vector<uint16_t> LineIds()
    {
        const LineLayout& line = mTypesetter.GetLineLayout();
        return {line.mGlyphIds.begin(), line.mGlyphIds.end()};
    }
    // Starts a paragraph of one text item.
    void Start(const std::u16string& text, float width)
    {
        mText = text;
        mTypesetter.Reset(true);
        mTypesetter.SetStyle(&mStyle);
        mTypesetter.AddText(mText.data(), uint32_t(mText.size()));
        mTypesetter.SetBounds(width, 0.0f, 0.0f);
    }
    // Every line's characters, driving the controls' loop.
    std::vector<std::u16string> Lines(const std::u16string& text, float width, size_t limit = 1000)
    {
        Start(text, width);
        std::vector<std::u16string> lines;
        while (mTypesetter.GetState() != Typesetter::kStateFinished && lines.size() < limit) {
            mTypesetter.ProcessLine();
            LineLayout& line = mTypesetter.GetLineLayout();
            lines.emplace_back(line.Text(), line.TextLength());
            mTypesetter.NextLine(true);
        }
        return lines;
    }
    LineLayout& First(const std::u16string& text, float width = 1000.0f)
    {
        Start(text, width);
        mTypesetter.ProcessLine();
        return mTypesetter.GetLineLayout();
    }

    ZoTextTest::Streams mStreams;
    FontServer mServer;
    TextStyle mStyle;
    Typesetter mTypesetter;
    std::u16string mText;
};


} // namespace ZoTextTest
