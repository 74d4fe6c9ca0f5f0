// The hinter of a font over the faces of tools/make_hinting_fonts.py (their programs listed in
// the .asm files beside them): at 16 pixels per em one font unit is one 26.6 unit, so scaled
// points are the font-unit values.

#include "text/engine/FontObject.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/SfntTables.h"
#include "text/engine/TrueTypeHinter.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// Drives a hinter through its whole life: creating it runs the font program, setting a size runs
// the control value program, and running a glyph moves that record's points. Each step leaves its
// results in the hinter's global state, so the tests check storage, control values, default state
// and coordinates between calls. A size has to be set before a glyph is run. The constants are
// glyph indices in the fixture fonts, each picked for what its program does or lacks.
constexpr int kBox = 1, kSnap = 2, kChange = 3, kWide = 4;

class HintingSetupTest : public EngineTest
{
protected:
    // Returns null when the fixture can't be read, so callers assert on the result before using
    // it. A failed open is recorded as a test failure but doesn't stop the test here.
    FontObject* OpenFixture(const char* name)
    {
        mBytes = ReadFile(FixturePath(name));
        if (mBytes.empty())
            return nullptr;
        int error = -1;
        FontObject* font = Open(mBytes, kFontKindTrueType, &error);
        EXPECT_EQ(error, 0);
        return font;
    }

    // The glyph with its points scaled one to one.
    GlyphRecord* Glyph(FontObject* font, int index)
    {
        int16_t advance = 0;
        // Each call hands the caller a record to pass to Glyph_Release. Running the hinter changes
        // the record, so tests fetch a new one for each run.
        GlyphRecord* g = FontObject_GetGlyph(font, index, 1, &advance, nullptr);
        // The phantom points lie after the outline's points and need scaled values too, as the
        // hinter rounds them and tests read them at pointCount and pointCount + 1.
        for (int p = 0; p < g->pointCount + kGlyphPhantomPoints; ++p) {
            g->x[p] = g->fontX[p];
            g->y[p] = g->fontY[p];
        }
        return g;
    }

    // A member rather than a local of OpenFixture, so the bytes given to Open still exist while
    // the test uses the font.
    Bytes mBytes;
};

} // namespace

TEST_F(HintingSetupTest, TheSameSizeTwiceRunsTheControlValueProgramOnce)
{
    FontObject* font = OpenFixture("hinting.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Run([&] {
                  TrueTypeHinting* h = TrueTypeHinting_New(mMem, mStream, font);
                  EXPECT_EQ(h->fontProgramResult, 0);
                  // Function 0 is already defined before a size is set, because the font program
                  // runs during creation.
                  EXPECT_TRUE(h->global.functions[0].defined);
                  TrueTypeHinting_SetSize(h, 16, 16);
                  TrueTypeHinting_SetSize(h, 16, 16);
                  // The fixture's control value program counts its runs in storage[0]. The second
                  // call with 16 leaves it at 1.
                  EXPECT_EQ(h->global.storage[0], 1);
                  // A new size runs the program again, and the count goes on from 1 to 2, so
                  // storage outlives a size change. The control value below becomes 108800 / 1024
                  // = 106.25, rounded to 106.
                  TrueTypeHinting_SetSize(h, 17, 17);
                  EXPECT_EQ(h->global.storage[0], 2);
                  // The control values are scaled at each size: 100 units at 17 ppem.
                  EXPECT_EQ(h->global.cvt[1], (100 * 17 * 64 + 512) / 1024);
                  TrueTypeHinting_Delete(h);
              }),
              0);
    Close(font);
}

TEST_F(HintingSetupTest, StretchedSizesRunAtTheLargerPpemWithTheSmallerAxisRatio)
{
    FontObject* font = OpenFixture("hinting.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Run([&] {
                  TrueTypeHinting* h = TrueTypeHinting_New(mMem, mStream, font);
                  TrueTypeHinting_SetSize(h, 12, 24);
                  EXPECT_EQ(h->global.ppem, 24);
                  EXPECT_EQ(h->global.squareScaling, 0);
                  // The ratios are 16.16 fractions of the larger ppem: 12 / 24 is 0x8000 and 24 /
                  // 24 is 0x10000.
                  EXPECT_EQ(h->global.xRatio, 0x8000);
                  EXPECT_EQ(h->global.yRatio, 0x10000);
                  GlyphRecord* g = Glyph(font, kWide);
                  EXPECT_EQ(TrueTypeHinting_RunGlyph(h, g), 0);
                  // The run writes the stretched positions back into the record's font-unit
                  // coordinates. y has ratio one and stays at 700.
                  EXPECT_EQ(g->fontX[2], 225); // 450 halved
                  EXPECT_EQ(g->fontY[2], 700);
                  Glyph_Release(g);
                  TrueTypeHinting_Delete(h);
              }),
              0);
    Close(font);
}

TEST_F(HintingSetupTest, AGlyphWithoutInstructionsKeepsEvenItsPhantomPoints)
{
    FontObject* font = OpenFixture("hinting.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Run([&] {
                  TrueTypeHinting* h = TrueTypeHinting_New(mMem, mStream, font);
                  TrueTypeHinting_SetSize(h, 16, 16);
                  GlyphRecord* g = Glyph(font, kBox);
                  const int n = g->pointCount;
                  EXPECT_EQ(g->x[n + 1], 1000);
                  EXPECT_EQ(TrueTypeHinting_RunGlyph(h, g), 0);
                  EXPECT_EQ(g->x[n], 0);
                  EXPECT_EQ(g->x[n + 1], 1000); // not rounded to 1024
                  EXPECT_EQ(g->x[0], 50);
                  Glyph_Release(g);
                  // A glyph with instructions gets its phantom points rounded.
                  g = Glyph(font, kSnap);
                  EXPECT_EQ(TrueTypeHinting_RunGlyph(h, g), 0);
                  // 1000 rounds to 1024, which is 16 whole pixels. Rounding to half grid, the
                  // font's default state, would give 992.
                  EXPECT_EQ(g->x[g->pointCount + 1], 1024);
                  Glyph_Release(g);
                  TrueTypeHinting_Delete(h);
              }),
              0);
    Close(font);
}

TEST_F(HintingSetupTest, TheControlProgramsStatePersistsAndAGlyphProgramsDoesNot)
{
    FontObject* font = OpenFixture("hinting.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Run([&] {
                  TrueTypeHinting* h = TrueTypeHinting_New(mMem, mStream, font);
                  TrueTypeHinting_SetSize(h, 16, 16);
                  // 511 is 0x1FF, the low half of the scan word checked below.
                  EXPECT_EQ(h->global.defaultState.scanControl, 511);
                  EXPECT_EQ(h->global.defaultState.round, &TtRoundToHalfGrid);
                  // MDAP[1] of x 50 to half grid: 32 (to grid it would be 64).
                  GlyphRecord* g = Glyph(font, kSnap);
                  TrueTypeHinting_RunGlyph(h, g);
                  EXPECT_EQ(g->x[0], 32);
                  EXPECT_EQ(TrueTypeHinting_ScanWord(h), 0x000301FFu);
                  Glyph_Release(g);
                  // ROFF and SCANCTRL 0 for this glyph only.
                  g = Glyph(font, kChange);
                  TrueTypeHinting_RunGlyph(h, g);
                  EXPECT_EQ(g->x[0], 50);
                  // The glyph's SCANCTRL clears the low half, while the 3 in the upper half stays.
                  EXPECT_EQ(TrueTypeHinting_ScanWord(h), 0x00030000u);
                  Glyph_Release(g);
                  // Running the first glyph again after the one that changed the state is the real
                  // check: 32 and 0x1FF return only if each glyph starts from the default state.
                  g = Glyph(font, kSnap);
                  TrueTypeHinting_RunGlyph(h, g);
                  EXPECT_EQ(g->x[0], 32);
                  EXPECT_EQ(TrueTypeHinting_ScanWord(h), 0x000301FFu);
                  Glyph_Release(g);
                  TrueTypeHinting_Delete(h);
              }),
              0);
    Close(font);
}

TEST_F(HintingSetupTest, ArraysComeFromTheFontsLimitsEvenWhenTheyAreZero)
{
    FontObject* font = OpenFixture("hinting-zero.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Run([&] {
                  TrueTypeHinting* h = TrueTypeHinting_New(mMem, mStream, font);
                  EXPECT_EQ(h->global.stackSize, 0);
                  EXPECT_EQ(h->global.functionCount, 0);
                  // The control value count isn't among the limits in maxp, so it is 3 even though
                  // the stack and function limits are zero.
                  EXPECT_EQ(h->global.cvtSize, 3);
                  // Every program pushes: each ends through the error exit, nothing is moved.
                  EXPECT_EQ(h->fontProgramResult, kTtErrorFatal);
                  TrueTypeHinting_SetSize(h, 16, 16);
                  EXPECT_EQ(h->controlProgramResult, kTtErrorFatal);
                  GlyphRecord* g = Glyph(font, kSnap);
                  // A program's fatal error is returned or stored as a result and doesn't abort
                  // the call, so Run still gives 0. x stays at 50, where a working program would
                  // give 32.
                  EXPECT_EQ(TrueTypeHinting_RunGlyph(h, g), kTtErrorFatal);
                  EXPECT_EQ(g->x[0], 50);
                  Glyph_Release(g);
                  TrueTypeHinting_Delete(h);
              }),
              0);
    Close(font);
}

TEST_F(HintingSetupTest, AProgramOutsideTheFontsBytesFails)
{
    // Tags are four bytes, so "cvt " needs its trailing space to match.
    for (const char* tag : {"prep", "fpgm", "cvt "}) {
        Fresh();
        Bytes bytes = ReadFile(FixturePath("hinting.ttf"));
        ASSERT_FALSE(bytes.empty());
        // Move the table's directory entry past the end of the file.
        const uint32_t count = uint32_t(bytes[4] << 8 | bytes[5]);
        for (uint32_t i = 0; i < count; ++i) {
            // The table directory follows a 12-byte header in 16-byte entries, with the tag at
            // byte 0 and the big-endian offset at byte 8.
            uint8_t* e = &bytes[12 + 16 * i];
            if (std::string(reinterpret_cast<char*>(e), 4) == tag) {
                // The offset itself is still inside the file, two bytes before its end. The
                // table's length is what carries it past the end, so a check of the offset alone
                // would miss this.
                const uint32_t at = uint32_t(bytes.size()) - 2;
                e[8] = uint8_t(at >> 24);
                e[9] = uint8_t(at >> 16);
                e[10] = uint8_t(at >> 8);
                e[11] = uint8_t(at);
            }
        }
        int error = -1;
        FontObject* font = Open(bytes, kFontKindTrueType, &error);
        ASSERT_EQ(error, 0);
        FontStream* stream = mStream;
        // Here creation itself fails, and the error arrives as Run's result, unlike a fatal error
        // inside a program.
        EXPECT_EQ(Run([&] { TrueTypeHinting_New(mMem, stream, font); }), kFontErrorBadData) << tag;
    }
}

TEST_F(HintingSetupTest, DropoutControlFollowsTheScanControlWord)
{
    struct Case
    {
        // The low byte is a ppem threshold and the bits above it are conditions. 0xC0 is 192, so
        // 12 turns dropout control on and 200 does not, unless the glyph is rotated (bit 9). 0xFF
        // means every size, hence on at 2000. The word 0x100 | 20 is off at 12 ppem although 12 is
        // below 20: its upper half is 0, where the words that turn it on have 3.
        uint32_t word;
        int32_t ppem;
        bool rotated, stretched, on;
    } cases[] = {
        {0x000307C0, 12, false, false, true},  {0x000307C0, 200, false, false, false}, {0x000307C0, 200, true, false, true},
        {0x000301FF, 2000, false, false, true}, {0x00030000, 12, false, false, false},  {0x00000100 | 20, 12, false, false, false},
        {0x00030900 | 20, 12, false, false, true}, {0x00030900 | 20, 30, false, false, false},
        {0x00032400 | 0xFF, 12, false, false, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(TrueTypeHinting_DropoutOn(k.word, k.ppem, k.rotated, k.stretched), k.on) << std::hex << k.word << " " << k.ppem;
}
