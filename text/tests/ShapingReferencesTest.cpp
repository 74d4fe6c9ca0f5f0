// The script shapers against HarfBuzz on DejaVu Sans at 16 pixels. Our side reads the face
// through FreeType (glyph ids and metrics) and its GSUB and GDEF tables as fontTools reads them
// (support/gsub_dump.py); hb-shape shapes the same characters with only the features our
// Arabic shaper applies (kern, mark, mkmk, curs and locl off). Expected differences: no GPOS,
// so only glyph ids and clusters are compared; HarfBuzz puts a right-to-left line in visual
// order (reversed here), sorts Hebrew points by combining class (the inputs are given in that
// order), composes letters and points into presentation forms where the font has them, and
// draws no dotted circle under a leading point (neither is compared). The same words go also
// through the program's own path: DejaVu Sans as an outline font of the served font server,
// its GSUB and GDEF tables as the font read them, and the typesetter's own substitution source.

#include "support/FreeTypeTestFont.h"
#include "support/LayoutTestFonts.h"
#include "text/TextEngineService.h"
#include "text/engine/OpenTypeLayout.h"
#include "text/engine/tests/support/EngineTestSupport.h"
#include "text/fonts/FontServer.h"
#include "text/layout/Typesetter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ZoText;
using namespace ZoTextTest;

namespace {

const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

struct Shaped
{
    std::vector<uint16_t> mGlyphs;
    std::vector<uint32_t> mClusters;
};

// hb-shape's glyphs and clusters in logical order.
Shaped HarfBuzz(const std::u16string& text)
{
    std::ostringstream command;
    command << "hb-shape --no-glyph-names --no-positions --features=-kern,-mark,-mkmk,-curs,-locl --unicodes=";
    for (size_t i = 0; i < text.size(); ++i)
        command << (i ? "," : "") << "U+" << std::hex << uint32_t(text[i]);
    command << " " << kFace;
    std::string out = RunCommand(command.str());
    Shaped shaped;
    std::string item;
    std::istringstream items(out.substr(out.find('[') + 1, out.find(']') - out.find('[') - 1));
    while (std::getline(items, item, '|')) {
        const size_t eq = item.find('=');
        shaped.mGlyphs.insert(shaped.mGlyphs.begin(), uint16_t(std::stoul(item.substr(0, eq))));
        shaped.mClusters.insert(shaped.mClusters.begin(), uint32_t(std::stoul(item.substr(eq + 1))));
    }
    return shaped;
}

const std::u16string kArabicWords[] = {
    u"\u0628\u0628\u0628",             // BEH between BEHs: medial
    u"\u0628\u0627",                   // ALEF after BEH: final
    u"\u0644\u0627",                   // LAM ALEF: one glyph
    u"\u0628\u0644\u0627",             // the ligature at the end of the line
    u"\u0633\u0644\u0627\u0645",       // salaam
    u"\u0645\u0631\u062D\u0628\u0627", // marhaba
    u"\u0643\u062A\u0627\u0628 \u0639\u0631\u0628\u064A",
};

// The typesetter's glyphs and clusters of a single line, in logical order.
Shaped LaidOut(Typesetter& typesetter, const TextStyle& style, const std::u16string& text)
{
    typesetter.LayoutSingleLine(text.data(), uint32_t(text.size()), 0, 0, &style);
    const LineLayout& line = typesetter.GetLineLayout();
    return {{line.mGlyphIds.begin(), line.mGlyphIds.end()}, {line.mGlyphToChar.begin(), line.mGlyphToChar.end()}};
}

void ExpectArabicWordsAsHarfBuzz(Typesetter& typesetter, const TextStyle& style)
{
    for (const std::u16string& word : kArabicWords) {
        const Shaped ours = LaidOut(typesetter, style, word), theirs = HarfBuzz(word);
        ASSERT_FALSE(theirs.mGlyphs.empty());
        EXPECT_EQ(ours.mGlyphs, theirs.mGlyphs);
        EXPECT_EQ(ours.mClusters, theirs.mClusters);
    }
    // The lam-alef ligature covers two characters.
    const Shaped lamAlef = LaidOut(typesetter, style, u"\u0644\u0627");
    ASSERT_EQ(lamAlef.mGlyphs.size(), 1u);
    EXPECT_EQ(typesetter.GetLineLayout().mGlyphInfo[0].mCharCount, 2u);
}

class ShapingReferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFont.Open(kFace, "DejaVu Sans", 16.0f));
        mFont.AddRef();
        ASSERT_TRUE(mServer.AddFont(&mFont));
        ASSERT_TRUE(mTables.Read(RunCommand(std::string(QM_FONTTOOLS_PYTHON) + " " + QM_GSUB_DUMP + " " + kFace)));
        ASSERT_TRUE(mTables.HasScript(MakeTag("arab")));
        mStyle.SetFamily("DejaVu Sans");
        mStyle.mSize = 16.0f;
        mTypesetter.SetFontServer(&mServer);
        mTypesetter.SetSubstitutionSource([](Font*, void* tables) -> IGlyphSubstitution* {
            return static_cast<FakeSubstitution*>(tables);
        }, &mTables);
    }
    void TearDown() override { mServer.Clear(); }
    Shaped Ours(const std::u16string& text) { return LaidOut(mTypesetter, mStyle, text); }

    FreeTypeTestFont mFont;
    FontServer mServer;
    FakeSubstitution mTables;
    TextStyle mStyle;
    Typesetter mTypesetter;
};

} // namespace

TEST_F(ShapingReferencesTest, ArabicWordsAsHarfBuzzShapesThem)
{
    ExpectArabicWordsAsHarfBuzz(mTypesetter, mStyle);
}

TEST_F(ShapingReferencesTest, HebrewClustersAsHarfBuzzShapesThem)
{
    // Letters and points of no precomposed presentation form (HarfBuzz composes BET and DAGESH,
    // SHIN and its dot, into the font's U+FB1D-U+FB4F forms; we keep them apart).
    const std::u16string words[] = {u"\u05D1\u05B8\u05D0", u"\u05D2\u05B0\u05D3\u05B7",
                                    u"\u05DC\u05B8\u05DE\u05B5\u05D3"};
    for (const std::u16string& word : words) {
        const Shaped ours = Ours(word), theirs = HarfBuzz(word);
        ASSERT_FALSE(theirs.mGlyphs.empty());
        EXPECT_EQ(ours.mGlyphs, theirs.mGlyphs);
        EXPECT_EQ(ours.mClusters, theirs.mClusters);
    }
}

namespace {

// The program's text engine: its font server (made current) with DejaVu Sans added as an
// outline font file, and a typesetter left on its own font server and substitution source.
class OutlineShapingReferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFonts = mEngine.CreateFontServer();
        ASSERT_NE(mFonts, nullptr);
        ASSERT_EQ(mFonts->AddFontFile(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0), 1u);
        mStyle.SetFamily("DejaVu Sans");
        mStyle.mSize = 16.0f;
    }
    void TearDown() override
    {
        if (mFonts) {
            mFonts->Shutdown();
            mFonts->Release();
        }
    }
    Shaped Ours(const std::u16string& text) { return LaidOut(mTypesetter, mStyle, text); }

    TextEngineService mEngine;
    IFontServer* mFonts = nullptr;
    TextStyle mStyle;
    Typesetter mTypesetter;
};

} // namespace

TEST_F(OutlineShapingReferencesTest, TheServersOutlineFontReadsItsLayoutTables)
{
    FontServer* server = GetFontServer(false);
    ASSERT_NE(server, nullptr);
    Font* font = server->GetFont(&mStyle, nullptr, 0, 0x0628, -1, false);
    ASSERT_NE(font, nullptr);
    OpenTypeLayout* tables = font->GetLayoutTables();
    ASSERT_NE(tables, nullptr);
    EXPECT_TRUE(tables->IsLoaded());
    EXPECT_TRUE(tables->SupportsScript("arab", nullptr));
    font->Release();
}

// hb-shape's total advance of the text in pixels at size (its units: 2,048 an em).
float HarfBuzzWidth(const std::string& text, float size, bool kerning)
{
    const std::string out = RunCommand(std::string("hb-shape --no-glyph-names --font-size=2048 ") +
                                       (kerning ? "" : "--features=-kern ") + kFace + " " + text);
    long units = 0;
    for (size_t at = out.find('+'); at != std::string::npos; at = out.find('+', at + 1))
        units += std::stol(out.substr(at + 1));
    return float(units) * size / 2048.0f;
}

TEST_F(OutlineShapingReferencesTest, ClustersOfARunAreKernedAsHarfBuzzKernsThem)
{
    // Each letter is a cluster of its own: the pairs A-V, V-A, A-T and T-A kern. Our advances
    // are fitted to whole pixels, so the widths may differ by that rounding; the kerning itself
    // (the advances' sum less the width) is HarfBuzz's.
    mStyle.mSize = 18.0f; // points at the outline fonts' 96 dots an inch: 24 pixels
    Ours(u"AVATAR");
    const LineLayout& line = mTypesetter.GetLineLayout();
    ASSERT_EQ(line.mPositions.size(), 6u);
    float advances = 0.0f;
    for (const GlyphPosition& position : line.mPositions)
        advances += position.mAdvance;
    const float width = line.mPositions.back().mX + line.mPositions.back().mAdvance;
    const float theirs = HarfBuzzWidth("AVATAR", 24.0f, true);
    const float theirKerning = HarfBuzzWidth("AVATAR", 24.0f, false) - theirs;
    ASSERT_GT(theirKerning, 6.0f);
    EXPECT_NEAR(advances - width, theirKerning, 0.5f);
    EXPECT_NEAR(width, theirs, 1.5f);
}

TEST(OutlineShapingReferences, ACollectionFaceReadsItsOwnLayoutTables)
{
    // The engine's fixture collection: a face without layout tables, then DejaVu Sans.
    const std::string path = ZoTextEngineTest::FixturePath("dejavu-second.ttc");
    if (!std::ifstream(path))
        GTEST_SKIP() << "fonts-dejavu-core not installed";
    TextEngineService engine;
    IFontServer* fonts = engine.CreateFontServer();
    ASSERT_NE(fonts, nullptr);
    const std::u16string path16(path.begin(), path.end());
    EXPECT_EQ(fonts->AddFontFile(path16.c_str(), 0), 2u);
    TextStyle style;
    style.SetFamily("DejaVu Sans");
    style.mSize = 16.0f;
    FontServer* server = GetFontServer(false);
    ASSERT_NE(server, nullptr);
    Font* font = server->GetFont(&style, nullptr, 0, 0x0628, -1, false);
    ASSERT_NE(font, nullptr);
    FontDescription d;
    ASSERT_TRUE(font->GetDescription(&d));
    EXPECT_EQ(std::u16string(d.mFamily), u"DejaVu Sans");
    OpenTypeLayout* tables = font->GetLayoutTables();
    ASSERT_NE(tables, nullptr);
    EXPECT_TRUE(tables->IsLoaded());
    EXPECT_TRUE(tables->SupportsScript("arab", nullptr));
    font->Release();
    fonts->Shutdown();
    fonts->Release();
}

TEST_F(OutlineShapingReferencesTest, ArabicWordsAsHarfBuzzShapesThem)
{
    ExpectArabicWordsAsHarfBuzz(mTypesetter, mStyle);
}

TEST_F(OutlineShapingReferencesTest, WithoutTablesArabicKeepsItsIsolatedForms)
{
    // The same font shaped without its tables: BEH BEH BEH stays three isolated BEHs, which
    // hb-shape gives for each BEH alone.
    mTypesetter.SetSubstitutionSource(&NoSubstitutionTables, nullptr);
    const Shaped beh = HarfBuzz(u"\u0628");
    ASSERT_EQ(beh.mGlyphs.size(), 1u);
    EXPECT_EQ(Ours(u"\u0628\u0628\u0628").mGlyphs, std::vector<uint16_t>(3, beh.mGlyphs[0]));
    // Back on the typesetter's own source, the forms join again.
    mTypesetter.SetSubstitutionSource(nullptr, nullptr);
    EXPECT_EQ(Ours(u"\u0628\u0628\u0628").mGlyphs, HarfBuzz(u"\u0628\u0628\u0628").mGlyphs);
}
