// The glyph scaler and glyph rendering over faces the tests spell out (boxes and composites at
// 2,048 units per em), with a scripted scan converter that answers what each test asks for.

#include "text/engine/FixedPoint.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/ScanConverter.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// The step through uint16_t keeps the sign from spreading into the upper half: -1 is written as
// 0xFFFF.
void PutS16(Bytes& out, int32_t v) { Put16(out, uint32_t(uint16_t(int16_t(v)))); }

// A one-contour box, with optional instruction bytes.
Bytes Box(int x0, int y0, int x1, int y1, const Bytes& instructions = {})
{
    // The order is fixed by the 'glyf' format: contour count, bounding box, last point of the
    // contour, instruction length and bytes, flags, then all x steps and all y steps.
    Bytes g;
    PutS16(g, 1);
    PutS16(g, x0);
    PutS16(g, y0);
    PutS16(g, x1);
    PutS16(g, y1);
    Put16(g, 3);
    Put16(g, uint32_t(instructions.size()));
    g.insert(g.end(), instructions.begin(), instructions.end());
    // Flag 0x01 is on-curve and nothing else. With the short and repeat bits clear, each
    // coordinate below is a full signed 16-bit step.
    for (int i = 0; i < 4; ++i)
        Put8(g, 0x01);
    // Coordinates are steps from the point before, starting at (0, 0). The points come out as (x0,
    // y0), (x0, y1), (x1, y1), (x1, y0), so point 1 is the top left corner and point 2 the top
    // right, which the converter below samples.
    for (int dx : {x0, 0, x1 - x0, 0})
        PutS16(g, dx);
    for (int dy : {y0, y1 - y0, 0, y0 - y1})
        PutS16(g, dy);
    return g;
}

// With flag 0x0002, a and b are an offset in font units. Without it they are point numbers: a in
// the outline built so far, b in the component.
struct Component
{
    uint16_t glyph;
    int16_t a, b;
    uint16_t flags; // besides ARG_1_AND_2_ARE_WORDS and MORE_COMPONENTS
};

Bytes Composite(const std::vector<Component>& parts)
{
    Bytes g;
    // A contour count of -1 marks a composite. The bounding box that follows is left at zero.
    PutS16(g, -1);
    for (int i = 0; i < 4; ++i)
        PutS16(g, 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        // 0x0001 makes both arguments 16-bit words, and 0x0020 says that another component
        // follows. The last part must not carry 0x0020, or a reader would go on past the end of
        // the glyph.
        Put16(g, uint32_t(parts[i].flags | 0x0001 | (i + 1 < parts.size() ? 0x0020 : 0)));
        Put16(g, parts[i].glyph);
        PutS16(g, parts[i].a);
        PutS16(g, parts[i].b);
    }
    return g;
}

// A face of the glyphs (each with its advance) at unitsPerEm, long 'loca' offsets.
Bytes GlyphFace(const std::vector<std::pair<Bytes, uint16_t>>& glyphs, uint16_t unitsPerEm = 2048,
                uint16_t lowestRecPPEM = 8)
{
    Bytes glyf, loca, hmtx;
    for (const auto& [bytes, advance] : glyphs) {
        // The offset is taken before the bytes are added, so an empty glyph has the same offset as
        // its successor, which is how 'loca' expresses a glyph without an outline.
        Put32(loca, uint32_t(glyf.size()));
        glyf.insert(glyf.end(), bytes.begin(), bytes.end());
        while (glyf.size() % 4)
            glyf.push_back(0);
        // Each entry is the advance followed by a left side bearing of 0, whatever the xMin of the
        // box.
        Put16(hmtx, advance);
        Put16(hmtx, 0);
    }
    // 'loca' holds one entry more than there are glyphs, because the length of the last glyph is
    // the difference to this end offset.
    Put32(loca, uint32_t(glyf.size()));
    Bytes head = HeadTable(unitsPerEm, 1);
    // lowestRecPPEM is the big-endian 16-bit field at offset 46 of 'head'. It is set here because
    // HeadTable is given only the units per em and the offset format.
    head[46] = uint8_t(lowestRecPPEM >> 8);
    head[47] = uint8_t(lowestRecPPEM);
    return BuildSfnt({{"head", head},
                      {"maxp", MaxpTable(uint32_t(glyphs.size()))},
                      {"hhea", HheaTable(1600, -400, 100, uint16_t(glyphs.size()))},
                      {"hmtx", hmtx},
                      {"loca", loca},
                      {"glyf", glyf}});
}

// Answers with a 3 x 2 image at (1, 2) pixels from slot 5 and the drop-out use it is told;
// keeps what it was asked.
class cScriptedConverter : public IScanConverter
{
public:
    void Render(FontMemory* mem, const ScanConverterInput& in, ScanConverterOutput* out) override
    {
        mCalls.push_back(in);
        // Taken during the call, so a test can compare the coordinates as they stood at
        // conversion, after any tripling for sub-pixel sampling.
        mSeenX.push_back(in.x[2]);
        mSeenY.push_back(in.y[1]);
        // The last contour's end index plus one is the number of points. This needs at least one
        // contour, which holds because a glyph without an outline does not reach the converter.
        mPoints = in.endPoints[in.contourCount - 1] + 1;
        out->width = 3;
        out->height = 2;
        // At level 0 a row of 3 pixels fits into one byte, at the other levels each pixel takes
        // its own byte. Six bytes are enough for both.
        out->rowBytes = in.level == 0 ? 1 : 3;
        out->image = static_cast<uint8_t*>(FontMemory_GetScratch(mem, 6, kScratchImage));
        for (int i = 0; i < 6; ++i)
            out->image[i] = uint8_t(0x80 + i);
        out->imageOwned = true;
        // Positions are in 26.6, so 64 is one pixel and 128 is two.
        out->left26 = 64;
        out->top26 = 128;
        // The scaler remembers a glyph that needed no drop-out control and asks for none next
        // time, so the default of false is what fills the cache in the drop-out test.
        out->usedDropoutA = mUseDropout;
        out->usedDropoutB = mUseDropout;
    }
    std::vector<ScanConverterInput> mCalls;
    std::vector<int32_t> mSeenX, mSeenY; // x of point 2 and y of point 1 as the converter saw them
    int32_t mPoints = 0;
    bool mUseDropout = false;
};

constexpr int32_t kOne = 0x10000;

class GlyphScalerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The base comes first, as it sets up the engine the tests run in. The converter that was
        // installed before is kept so that TearDown can put it back.
        mPrevious = SetScanConverter(&mConverter);
    }
    void TearDown() override
    {
        // The converter is a member of this fixture, so the engine must stop pointing at it before
        // the fixture goes away.
        SetScanConverter(mPrevious);
        EngineTest::TearDown();
    }
    // Opens the face with a scaler at pixels per em (72 dots per inch, identity).
    GlyphScaler* Scaler(const Bytes& face, int32_t pixels)
    {
        // Starting from -1 shows that the calls really write 0 on success and do not just leave
        // the variable alone.
        int error = -1;
        mFont = Open(face, kFontKindTrueType, &error);
        EXPECT_EQ(error, 0);
        if (!mFont)
            return nullptr;
        GlyphScaler* scaler = GlyphScaler_New(mMem, mFont, &error);
        EXPECT_EQ(error, 0);
        // At size 1 and 72 dots per inch the matrix alone sets the pixels per em, in 16.16: pixels
        // = 16 gives 16 * 0x10000 on the diagonal.
        const int32_t matrix[4] = {pixels * kOne, 0, 0, pixels * kOne};
        GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 1, &error);
        EXPECT_EQ(error, 0);
        return scaler;
    }
    void Done(GlyphScaler* scaler)
    {
        int error = -1;
        // The scaler goes before the font it was made from.
        GlyphScaler_Delete(scaler, &error);
        EXPECT_EQ(error, 0);
        Close(mFont);
    }
    // A render that fails: the code, the context gone.
    int Fails(GlyphScaler* scaler, uint16_t glyph, uint8_t level = 0, uint16_t flags = 0x0A)
    {
        int error = 0;
        GlyphScaler_RenderGlyph(scaler, glyph, 0, 0, level, flags, &error);
        // A failed render destroys the memory context, and the stream with it. Clearing both
        // pointers keeps the fixture from using them again, and for the same reason a scaler that
        // failed is not given to Done. A test that goes on calls Fresh first.
        if (error) {
            mMem = nullptr;
            mStream = nullptr;
        }
        return error;
    }

    cScriptedConverter mConverter;
    IScanConverter* mPrevious = nullptr;
    FontObject* mFont = nullptr;
};

// Glyph 0 is empty, glyph 1 is a box and glyph 2 is a space of 600 units. At 16 pixels per em one
// unit is half a 26.6 step, so the advance of 1024 units is 8 pixels.
const Bytes kBoxFace = GlyphFace({{Bytes(), 1024}, {Box(100, 0, 900, 1400), 1024}, {Bytes(), 600}});

} // namespace

TEST(GlyphScaling, RecordsReduceByTheirCommonPowersOfTwo)
{
    // 16 pixels are 1024 steps of 26.6, and 1024 / 2048 reduces to 1 / 2. A denominator that is a
    // power of two gives kind 0, which rounds by adding half and shifting: (2048 + 1) >> 1 = 1024.
    const ScalingRecord sixteen = GlyphScaler_MakeScaling(16, 2048);
    EXPECT_EQ(sixteen.kind, 0);
    EXPECT_EQ(sixteen.numerator, 1);
    EXPECT_EQ(sixteen.denominator, 2);
    EXPECT_EQ(sixteen.shift, 1);
    EXPECT_EQ(sixteen.half, 1);
    EXPECT_EQ(GlyphScaler_Apply(sixteen, 2048), 1024);
    EXPECT_EQ(GlyphScaler_Apply(sixteen, -3), -1); // (1 - 3) >> 1
    // 12 x 64 / 1000 is 768 / 1000, and dividing both by 8 gives 96 / 125. The odd denominator
    // rules out a shift, so kind 1 divides, with half = 125 / 2 = 62.
    const ScalingRecord twelve = GlyphScaler_MakeScaling(12, 1000);
    EXPECT_EQ(twelve.kind, 1);
    EXPECT_EQ(twelve.numerator, 96);
    EXPECT_EQ(twelve.denominator, 125);
    EXPECT_EQ(twelve.half, 62);
    EXPECT_EQ(GlyphScaler_Apply(twelve, 1000), 768);
    // Negative values round as the mirror of positive ones. Adding 62 to -96000 and dividing by
    // 125 would give -767 instead.
    EXPECT_EQ(GlyphScaler_Apply(twelve, -1000), -768);
    EXPECT_EQ(GlyphScaler_Apply(twelve, 1), 1); // (62 + 96) / 125
    EXPECT_EQ(GlyphScaler_MakeScaling(1000, 1).kind, 2); // 64,000 does not fit 16 bits
}

TEST_F(GlyphScalerTest, NewScalerClearsTheWantedCharacterMap)
{
    // A null error pointer is accepted. The next call shows the code that is reported when there
    // is somewhere to put it.
    EXPECT_EQ(GlyphScaler_New(nullptr, nullptr, nullptr), nullptr);
    int error = 0;
    EXPECT_EQ(GlyphScaler_New(nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(error, 10000);
    GlyphScaler* scaler = Scaler(kBoxFace, 16);
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(mFont->mapPlatform, -1);
    EXPECT_EQ(mFont->mapEncoding, -1);
    EXPECT_EQ(scaler->hintedSizeX, 16);
    EXPECT_EQ(scaler->pixelsPerEmX, 16);
    EXPECT_EQ(scaler->isIdentity, 1);
    // This is an integer division, 1024 / 4096, so the expected value is 0.
    EXPECT_EQ(scaler->minOversampling, 16 * 64 / 4096);
    // Ascender 1600 units at 16 pixels: 12.5 pixels up.
    EXPECT_EQ(scaler->horizontalLine.ascender.y, 12 * kOne + kOne / 2);
    EXPECT_EQ(scaler->horizontalLine.ascender.x, 0);
    // The face has glyphs 0 to 2, so index 3 is the first that does not exist.
    EXPECT_EQ(GlyphScaler_GlyphExists(scaler, 3, kRenderGlyphIndex, &error), 0); // the glyph count
    EXPECT_EQ(GlyphScaler_GlyphExists(scaler, 2, kRenderGlyphIndex, &error), 1);
    // The existence check also leaves the index it was asked about in the scaler.
    EXPECT_EQ(scaler->glyphIndex, 2);
    Done(scaler);
}

TEST_F(GlyphScalerTest, TransformationErrorsDestroyTheContext)
{
    struct Case
    {
        int32_t resolution;
        bool matrix;
        int expected;
    };
    // Each case has one bad input and one good one, so the two codes can be told apart: a
    // resolution of 0 gives 10002, a null matrix 10001.
    for (const Case& c : {Case{0, true, 10002}, Case{72, false, 10001}}) {
        Fresh();
        GlyphScaler* scaler = Scaler(kBoxFace, 16);
        ASSERT_NE(scaler, nullptr);
        const int32_t matrix[4] = {kOne, 0, 0, kOne};
        int error = 0;
        GlyphScaler_SetTransform(scaler, 1, c.resolution, c.resolution, c.matrix ? matrix : nullptr, 0, &error);
        EXPECT_EQ(error, c.expected);
        // The failure came from SetTransform and not from Fails, so the pointers to the lost
        // context are cleared by hand.
        mMem = nullptr;
        mStream = nullptr;
    }
}

TEST_F(GlyphScalerTest, ShearKeepsTheAxisLengths)
{
    GlyphScaler* scaler = Scaler(kBoxFace, 16);
    // The sizes are divided out of the matrix and the rest is kept: 3 / 12 leaves a quarter in xy.
    // sizeY stays 12, although the vector (3, 12) is about 12.37 long. The shear left over is why
    // isIdentity is 0.
    const int32_t matrix[4] = {12 * kOne, 3 * kOne, 0, 12 * kOne};
    int error = -1;
    GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 0, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(scaler->sizeX, 12 * kOne);
    EXPECT_EQ(scaler->sizeY, 12 * kOne);
    EXPECT_EQ(scaler->xx, kOne);
    EXPECT_EQ(scaler->xy, kOne / 4);
    EXPECT_EQ(scaler->yy, kOne);
    EXPECT_EQ(scaler->isIdentity, 0);
    Done(scaler);
}

TEST_F(GlyphScalerTest, PurgeAtLevelHundredFreesOnlyLargeImages)
{
    for (uint32_t size : {300u, 200u}) {
        Fresh();
        GlyphScaler* scaler = Scaler(kBoxFace, 16);
        scaler->image = static_cast<uint8_t*>(FontMemory_GetScratch(mMem, size, kScratchImage));
        // The image is planted by hand and marked as owned, so the purge deals with it as it would
        // with a rendered one.
        scaler->imageOwned = 1;
        int error = -1;
        GlyphScaler_Purge(scaler, 100, &error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(scaler->image, nullptr);
        // The scaler lets go of its image in both cases. Only the scratch block differs: 300 bytes
        // are freed, 200 stay in the slot for the next image.
        EXPECT_EQ(mMem->scratchBlock[kScratchImage] != nullptr, size == 200) << size;
        Done(scaler);
    }
}

TEST_F(GlyphScalerTest, LevelAboveFiveFails)
{
    GlyphScaler* scaler = Scaler(kBoxFace, 16);
    EXPECT_EQ(Fails(scaler, 1, 6), 10003);
}

// A sub-pixel request samples three times across the stripes and hands the grey image to the
// colour filter; a grey request keeps its image. The scripted image rows are 128 129 130 and
// 131 132 133: worked by hand, each row spreads to work entries 3 4 8 | 8 8 4 | 1 0 0, which
// the renderer's cube (levels 0..12 to 0..5, 36 R + 6 G + B) turns into 51, 128 and 0.
TEST_F(GlyphScalerTest, SubpixelRequestsGoThroughTheColourFilter)
{
    struct Case
    {
        // Added to kRenderDefault: nothing for plain grey, 0x0100 for sampling along x, 0x4000 for
        // sampling along y.
        uint16_t extra;
        int32_t seenX, seenY;
        int32_t width, height, left;
        uint8_t bitsPerPixel;
        // Left empty where the pixels are not compared.
        std::vector<uint8_t> image;
    };
    const Case cases[] = {
        {0, 400, 700, 3, 2, 64, 7, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85}},
        // Default filter: d = 3, m = (9 - 3 - 4) x 32 = 64, left (64 - 128 + 64 - 127) / 3 = -42.
        {0x0100, 1200, 700, 3, 2, -42, 8, {51, 128, 0, 51, 128, 0}},
        // Vertical: y tripled, (2 + 6) / 3 = 2 rows, the left edge untouched.
        {0x4000, 400, 2100, 3, 2, 64, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        // The converter belongs to the fixture and outlives each case, so its records are cleared
        // for the size check below to count this render alone.
        mConverter.mSeenX.clear();
        mConverter.mSeenY.clear();
        GlyphScaler* scaler = Scaler(kBoxFace, 16);
        int error = -1;
        GlyphScaler_RenderGlyph(scaler, 1, 0, 0, 3, uint16_t(kRenderDefault | c.extra), &error);
        ASSERT_EQ(error, 0);
        ASSERT_EQ(mConverter.mSeenX.size(), 1u);
        // Unsampled, point 2 is at x 400 and point 1 at y 700 in 26.6. Sub-pixel sampling triples
        // just one of them: 1200 along x, or 2100 along y.
        EXPECT_EQ(mConverter.mSeenX[0], c.seenX);
        EXPECT_EQ(mConverter.mSeenY[0], c.seenY);
        EXPECT_EQ(scaler->width, c.width);
        EXPECT_EQ(scaler->height, c.height);
        EXPECT_EQ(scaler->left, c.left);
        EXPECT_EQ(scaler->bitsPerPixel, c.bitsPerPixel);
        // The advances are the same 8 pixels in each case: the tripled sampling must not leak into
        // the metrics.
        EXPECT_EQ(scaler->advanceX, 8 * kOne);
        EXPECT_EQ(scaler->linearAdvanceX, 8 * kOne);
        if (!c.image.empty()) {
            ASSERT_NE(scaler->image, nullptr);
            EXPECT_EQ(std::vector<uint8_t>(scaler->image, scaler->image + 6), c.image);
        }
        Done(scaler);
    }
}

TEST_F(GlyphScalerTest, SimpleGlyphScaledWithAdvancesAndImage)
{
    GlyphScaler* scaler = Scaler(kBoxFace, 16);
    int error = -1;
    GlyphScaler_RenderGlyph(scaler, 1, 0, 0, 3, kRenderDefault, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(scaler->advanceX, 8 * kOne);
    EXPECT_EQ(scaler->linearAdvanceX, 8 * kOne);
    EXPECT_EQ(scaler->hasHorizontalMetrics, 1);
    ASSERT_EQ(mConverter.mCalls.size(), 1u);
    EXPECT_EQ(mConverter.mCalls[0].level, 3);
    EXPECT_EQ(mConverter.mPoints, 4);
    // Left side bearing 0 puts the origin at xMin (100): x 900 is 800 units, 400 in 26.6.
    EXPECT_EQ(mConverter.mCalls[0].x[2], 400);
    // The top of the box is 1400 units: 1400 x 1024 / 2048 = 700.
    EXPECT_EQ(mConverter.mCalls[0].y[1], 700);
    EXPECT_EQ(scaler->width, 3);
    EXPECT_EQ(scaler->left, 64);
    EXPECT_EQ(scaler->top, 128);
    EXPECT_EQ(scaler->bitsPerPixel, 7);
    // The outline is let go after the render, because kRenderDefault does not ask to keep it.
    // Tests that look at the outline ask for it through the flags.
    EXPECT_EQ(scaler->glyph, nullptr);
    Done(scaler);
}

TEST_F(GlyphScalerTest, SpaceGivesAdvancesAndNoImage)
{
    GlyphScaler* scaler = Scaler(kBoxFace, 16);
    int error = -1;
    GlyphScaler_RenderGlyph(scaler, 2, 0, 0, 0, kRenderDefault, &error);
    ASSERT_EQ(error, 0);
    // With no outline there is nothing to convert, yet the render succeeds and the metrics are
    // filled in.
    EXPECT_TRUE(mConverter.mCalls.empty());
    EXPECT_EQ(scaler->width, 0);
    EXPECT_EQ(scaler->image, nullptr);
    EXPECT_EQ(scaler->advanceX, 5 * kOne); // 600 units: 4.69 pixels rounded to 5
    // The linear advance keeps the fraction, 600 x 16 / 2048 = 4.6875 pixels, while advanceX is a
    // whole number of pixels.
    EXPECT_EQ(scaler->linearAdvanceX, FixedMul(600 << 16, scaler->scaleX));
    Done(scaler);
}

TEST_F(GlyphScalerTest, QuarterTurnPutsTheAdvanceAlongY)
{
    GlyphScaler* scaler = Scaler(kBoxFace, 16);
    // Dividing out the size of 16 leaves xy = -1 and yx = 1. The advance (8, 0) then turns into
    // (0, 8).
    const int32_t matrix[4] = {0, -16 * kOne, 16 * kOne, 0};
    int error = -1;
    GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 0, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(scaler->yx, kOne);
    EXPECT_EQ(scaler->xy, -kOne);
    GlyphScaler_RenderGlyph(scaler, 1, 0, 0, 0, kRenderDefault, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(scaler->advanceX, 0);
    EXPECT_EQ(scaler->advanceY, 8 * kOne);
    EXPECT_EQ(scaler->linearAdvanceY, 8 * kOne);
    Done(scaler);
}

TEST_F(GlyphScalerTest, DropoutCacheSparesTheNextRender)
{
    GlyphScaler* scaler = Scaler(kBoxFace, 16);
    int error = -1;
    GlyphScaler_RenderGlyph(scaler, 1, 0, 0, 0, kRenderDefault, &error);
    GlyphScaler_RenderGlyph(scaler, 1, 0, 0, 0, kRenderDefault, &error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(mConverter.mCalls.size(), 2u);
    // On the first render nothing is known about the glyph, so both kinds of drop-out control are
    // asked for. The converter reports that it used neither.
    EXPECT_TRUE(mConverter.mCalls[0].dropoutA);
    EXPECT_TRUE(mConverter.mCalls[0].dropoutB);
    EXPECT_FALSE(mConverter.mCalls[1].dropoutA);
    EXPECT_FALSE(mConverter.mCalls[1].dropoutB);
    // 0x02 is 1 << 1, the bit for glyph 1 in the first byte.
    EXPECT_EQ(scaler->dropoutCache->bits[0][0], 0x02);
    // A new height alone clears the cache.
    const int32_t taller[4] = {16 * kOne, 0, 0, 20 * kOne};
    GlyphScaler_SetTransform(scaler, 1, 72, 72, taller, 0, &error);
    EXPECT_EQ(scaler->dropoutCache->bits[0][0], 0);
    GlyphScaler_RenderGlyph(scaler, 1, 0, 0, 0, kRenderDefault, &error);
    // With the cache empty, the third render asks for drop-out control again.
    EXPECT_TRUE(mConverter.mCalls[2].dropoutA);
    Done(scaler);
}

TEST_F(GlyphScalerTest, CompositeOffsetsAndItsOwnAdvance)
{
    // Glyph 2: glyph 1 at (0, 0) and again 100 units right, advance 1500 of its own.
    const Bytes face = GlyphFace({{Bytes(), 1024},
                                  {Box(100, 0, 900, 1400), 1024},
                                  {Composite({{1, 0, 0, 0x0002}, {1, 100, 0, 0x0002}}), 1500}});
    GlyphScaler* scaler = Scaler(face, 16);
    int error = -1;
    GlyphScaler_RenderGlyph(scaler, 2, 0, 0, 0, 0x000E, &error); // no fitting, keep the glyph
    ASSERT_EQ(error, 0);
    ASSERT_NE(scaler->glyph, nullptr);
    // Two boxes of four points each. Point 4 is the first point of the second box, so the distance
    // to point 0 is the component offset: 100 units, or 50 in 26.6.
    ASSERT_EQ(scaler->glyph->pointCount, 8);
    EXPECT_EQ(scaler->glyph->contourCount, 2);
    EXPECT_EQ(scaler->glyph->x[4] - scaler->glyph->x[0], 50);
    EXPECT_EQ(scaler->glyph->endPoints[1], 7);
    // Without USE_MY_METRICS: 1500 units is 11.72 pixels, a whole 12 once rounded.
    EXPECT_EQ(scaler->advanceX, 12 * kOne);
    EXPECT_EQ(scaler->linearAdvanceX, FixedMul(1500 << 16, scaler->scaleX));
    GlyphScaler_RenderGlyph(scaler, 2, 0, 0, 0, kRenderDefault, &error);
    ASSERT_EQ(error, 0);
    // The same composite with the default flags reaches the converter as one outline of both
    // boxes.
    EXPECT_EQ(mConverter.mPoints, 8);
    Done(scaler);
}

TEST_F(GlyphScalerTest, ComponentChainsThatDoNotEndFail)
{
    // Glyphs 2..18 each hold the next, glyph 19 a box: seventeen levels. Glyph 20 holds itself.
    std::vector<std::pair<Bytes, uint16_t>> glyphs{{Bytes(), 1024}, {Box(100, 0, 900, 1400), 1024}};
    // Each glyph names the one after it, and glyph 18 names the box at index 19. Glyph 3 thus
    // passes through the sixteen composites 3 to 18, and glyph 2 through one more.
    for (uint16_t g = 2; g <= 18; ++g)
        glyphs.push_back({Composite({{uint16_t(g + 1), 0, 0, 0x0002}}), 1024});
    glyphs.push_back({Box(0, 0, 10, 10), 1024});
    // A harmless component comes before the reference to itself, so the failure is met partway
    // through a composite that had begun to load.
    glyphs.push_back({Composite({{1, 0, 0, 0x0002}, {20, 0, 0, 0x0002}}), 1024});
    const Bytes face = GlyphFace(glyphs);
    GlyphScaler* scaler = Scaler(face, 16);
    int error = -1;
    GlyphScaler_RenderGlyph(scaler, 3, 0, 0, 0, kRenderDefault, &error); // sixteen levels
    ASSERT_EQ(error, 0);
    EXPECT_EQ(Fails(scaler, 2), 10005);
    // The failure above took the context, so the face is opened again for the second one.
    Fresh();
    scaler = Scaler(face, 16);
    EXPECT_EQ(Fails(scaler, 20), 10005);
}

TEST_F(GlyphScalerTest, CompositeFanOutsPastTheLoadBudgetFail)
{
    // fanout.ttf: glyph k is eight copies of glyph k + 1, glyph 13 empty. Glyph 8 loads
    // 8 + 64 + ... + 8^5 = 37,448 components, glyph 7 already 299,592, glyph 1 8^12 and more.
    const Bytes face = ReadFile(FixturePath("fanout.ttf"));
    ASSERT_FALSE(face.empty()) << FixturePath("fanout.ttf");
    GlyphScaler* scaler = Scaler(face, 16);
    int error = -1;
    GlyphScaler_RenderGlyph(scaler, 8, 0, 0, 0, 0x000E, &error);
    EXPECT_EQ(error, 0);
    // Glyph 1 nests twelve levels, fewer than the sixteen that the chain test renders, so it is
    // the number of loads that fails here and not the depth. Both limits report 10005.
    for (uint16_t glyph : {7, 1}) {
        Fresh();
        scaler = Scaler(face, 16);
        EXPECT_EQ(Fails(scaler, glyph), 10005) << glyph;
    }
}

TEST_F(GlyphScalerTest, PointNumbersOutsideEitherGlyphFail)
{
    // Point matching: point 3 of the first box with point 0 of the second is sound; point 9 of
    // the first does not exist, nor point 4 of the second.
    const Bytes face = GlyphFace({{Bytes(), 1024},
                                  {Box(100, 0, 900, 1400), 1024},
                                  {Composite({{1, 0, 0, 0x0002}, {1, 3, 0, 0x0000}}), 1024},
                                  {Composite({{1, 0, 0, 0x0002}, {1, 9, 0, 0x0000}}), 1024},
                                  {Composite({{1, 0, 0, 0x0002}, {1, 0, 4, 0x0000}}), 1024}});
    GlyphScaler* scaler = Scaler(face, 16);
    int error = -1;
    GlyphScaler_RenderGlyph(scaler, 2, 0, 0, 0, 0x000E, &error);
    ASSERT_EQ(error, 0);
    // Point 3 of the first box is its lower right corner, and point 0 of the second, its lower
    // left corner, is moved onto it.
    EXPECT_EQ(scaler->glyph->x[4], scaler->glyph->x[3]); // the second box starts where point 3 is
    // Glyph 3 has the bad number on the side of the accumulated outline, glyph 4 on the side of
    // the component, whose points are 0 to 3.
    for (uint16_t glyph : {3, 4}) {
        Fresh();
        scaler = Scaler(face, 16);
        EXPECT_EQ(Fails(scaler, glyph), 10025) << glyph;
    }
}

TEST_F(GlyphScalerTest, SizesBelowTheLowestRecommendedAreNotFitted)
{
    // Fitting reads the glyph's instructions (to run them); an unfitted render does not.
    const Bytes face = GlyphFace({{Bytes(), 1024}, {Box(100, 0, 900, 1400, {0xB0, 0x00}), 1024}}, 2048, 9);
    // The face gives 9 as its lowest recommended size. 8 lies below it, and 9 shows that the bound
    // itself is still fitted.
    for (int32_t pixels : {8, 9}) {
        Fresh();
        GlyphScaler* scaler = Scaler(face, pixels);
        int error = -1;
        GlyphScaler_RenderGlyph(scaler, 1, 0, 0, 0, kRenderDefault | kRenderKeepGlyph, &error);
        ASSERT_EQ(error, 0);
        ASSERT_NE(scaler->glyph, nullptr);
        // The length tells which way the render went: 0 when the instructions were not read, 2 for
        // the two bytes given to the box.
        EXPECT_EQ(scaler->glyph->instructionLength, pixels == 8 ? 0 : 2) << pixels;
        Done(scaler);
    }
}

// Glyph effect bitmaps and programs over the same scripted glyph (3 x 2 grey at (1, 2)).

#include "text/engine/GlyphBitmap.h"
#include "text/engine/GlyphEffectRenderer.h"
#include "text/fonts/FontDescription.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Effect programs are lists of 32-bit words, so a float argument is stored as its bit pattern.
// Copying the bytes gives that pattern without converting the value.
uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

} // namespace

TEST(GlyphBitmaps, ResizeKeepsTheBufferAndPixelsClamp)
{
    GlyphBitmap8 coverage(nullptr, 10, 10);
    uint8_t* buffer = coverage.mPixels;
    ASSERT_NE(buffer, nullptr);
    // 25 pixels fit into the 100 already there, so width and pitch change while the pointer and
    // the capacity stay.
    EXPECT_TRUE(coverage.Resize(5, 5));
    EXPECT_EQ(coverage.mPixels, buffer);
    EXPECT_EQ(coverage.mWidth, 5);
    EXPECT_EQ(coverage.mPitch, 5u);
    EXPECT_EQ(coverage.mCapacity, 100);
    GlyphBitmap32 image(nullptr, 4, 3);
    for (int i = 0; i < 12; ++i)
        image.mPixels[i] = uint32_t(i + 1);
    // Coordinates outside are pulled to the nearest edge. With value y * 4 + x + 1, (-3, -1) reads
    // (0, 0) = 1, (9, 3) reads (3, 2) = 12, and (1, 7) reads (1, 2) = 10.
    EXPECT_EQ(image.GetPixel(-3, -1), 1u);
    EXPECT_EQ(image.GetPixel(4 + 5, 3), 12u);
    EXPECT_EQ(image.GetPixel(1, 7), 10u);
    // A bitmap of no size can be released although there is nothing to free.
    GlyphBitmap32 never(nullptr, 0, 0);
    never.Release();
    EXPECT_EQ(never.mPixels, nullptr);
    EXPECT_EQ(never.mCapacity, 0);
}

TEST(GlyphEffects, ProgramHashAndBuilderWords)
{
    const uint32_t three = 3;
    // The hash goes byte by byte, low byte first, multiplying by 65599 before adding the next. The
    // word 3 is the byte 3 and three zeros, hence three multiplications, taken modulo 2 to the
    // 32nd.
    EXPECT_EQ(GlyphEffect_HashProgram(&three, 1), uint32_t(3ull * 65599 * 65599 * 65599 % (1ull << 32)));
    GlyphEffectRenderer outline;
    outline.SetColour(0xFF112233);
    outline.SetKernel(0, 3, 0.5f, 1.0f);
    outline.Stamp();
    outline.Colourise();
    outline.Clear();
    outline.SetColour(0xFF445566);
    outline.Draw();
    outline.Colourise();
    outline.SetMargins(1, 0);
    // Each builder call appends its operation word and then its arguments, in call order: 3 takes
    // a colour, 8 takes four kernel words, 5 takes two margins, while 11, 13, 14 and 17 stand
    // alone.
    const std::vector<uint32_t> expected{3, 0xFF112233, 8, 0, 3, Bits(0.5f), Bits(1.0f), 11, 17, 14, 3, 0xFF445566,
                                         13, 17, 5, 1, 0};
    EXPECT_EQ(std::vector<uint32_t>(outline.GetProgram(), outline.GetProgram() + outline.GetProgramLength()), expected);
    GlyphEffectRenderer shadow;
    shadow.SetOffset(2, 3);
    shadow.Blur(2.0f, 1.1f, 2);
    const std::vector<uint32_t> words{4, 2, 3, 16, Bits(2.0f), Bits(1.1f), 2};
    EXPECT_EQ(std::vector<uint32_t>(shadow.GetProgram(), shadow.GetProgram() + shadow.GetProgramLength()), words);
    // Appending stops at the program's 40 words.
    std::vector<uint32_t> many(50, 13);
    GlyphEffectRenderer full;
    // Of the 50 words 40 are taken, and the second call finds no room and changes nothing.
    full.AppendProgram(many.data(), 50);
    full.AppendProgram(many.data(), 5);
    EXPECT_EQ(full.GetProgramLength(), 40);
}

TEST(GlyphEffects, MetricsGrowByTheMargins)
{
    GlyphEffectRenderer renderer;
    // Operation 5 sets margins and 6 adds 3 above and 4 below: the ascent goes from 12 to 15, the
    // descent from -3 to -7 and the baseline from 13 to 16.
    const uint32_t program[] = {5, 1, 2, 6, 3, 4, 5, 2, 0};
    renderer.AppendProgram(program, 9);
    FontMetrics m;
    m.mMaxHorizontalAdvance = 10;
    m.mAscent = 12;
    m.mDescent = -3;
    m.mBaseline = 13;
    renderer.ApplyToFontMetrics(&m);
    EXPECT_EQ(m.mMaxHorizontalAdvance, 12.0f); // the later margins (2, 0) win
    EXPECT_EQ(m.mAscent, 15.0f);
    EXPECT_EQ(m.mDescent, -7.0f);
    EXPECT_EQ(m.mBaseline, 16.0f);
    EXPECT_EQ(m.mLineHeight, 23.0f);
}

TEST_F(GlyphScalerTest, EffectKernelColourAndBlur)
{
    GlyphScaler* scaler = Scaler(kBoxFace, 16);
    scaler->greyDepth8 = 1;
    GlyphEffectRenderer renderer;
    renderer.SetColour(0x00FF0000);
    renderer.SetKernel(0, 3, 0.5f, 1.0f);
    renderer.Stamp();
    renderer.Colourise();
    ASSERT_TRUE(renderer.Run(scaler, 1));
    // A colour given with zero alpha runs as fully opaque.
    EXPECT_EQ(renderer.GetState().colour, 0xFFFF0000u);
    const EffectKernelEntry* k = renderer.GetKernel();
    // The weights are scaled to 255 and cut off: 0.5 gives 127 for the corner, 1.0 gives 255 for
    // its neighbour. Nine entries make up the 3 x 3 kernel, and the tenth ends the list with dx =
    // 127.
    EXPECT_EQ(k[0].weight, 127);
    EXPECT_EQ(k[0].dx, -1);
    EXPECT_EQ(k[1].weight, 255);
    EXPECT_EQ(k[9].dx, 127);
    // Canvas 27 x 26, origin (13 - 1 - 1, 13 + 2 - 1) = (11, 14); the image at (12, 12).
    EXPECT_EQ(renderer.mOriginX, 11);
    EXPECT_EQ(renderer.mOriginY, 14);
    EXPECT_EQ(renderer.mResultWidth, 3.0f + 3.0f);
    EXPECT_EQ(renderer.mResultAdvance, 8.0f);
    // Pixel (11, 11) is reached only by the corner (-1, -1) with the first image pixel 0x80:
    // c = (16256 + 1 + 63) >> 8 = 63 by the shifted division by 255; the screen over 0 gives
    // 255 - ((48960 + 1 + 191) >> 8) = 63.
    EXPECT_EQ(renderer.mCoverage.mPixels[11 * renderer.mCoverage.mPitch + 11], 63);
    // The coloured pixel takes its alpha from the coverage, 63, and its red from the colour set
    // above.
    EXPECT_EQ(renderer.mColour.mPixels[11 * 27 + 11], 63u << 24 | 0xFF0000u);

    GlyphEffectRenderer heavy;
    // Operation 2 sets the least weight that is stamped. At 128 the corners with 127 fall out and
    // the edges with 255 stay, so the pixel that only a corner reaches is 0.
    const uint32_t program[] = {2, 128, 8, 0, 3, Bits(0.5f), Bits(1.0f), 11};
    heavy.AppendProgram(program, 8);
    ASSERT_TRUE(heavy.Run(scaler, 1));
    EXPECT_EQ(heavy.mCoverage.mPixels[11 * heavy.mCoverage.mPitch + 11], 0); // corners skipped

    GlyphEffectRenderer blurred;
    blurred.Draw();
    blurred.Blur(2.0f, 1.1f, 2);
    ASSERT_TRUE(blurred.Run(scaler, 1));
    EXPECT_EQ(blurred.mSpread, 2);
    // A spread of 2 pixels on each side adds 4 to both the width and the height.
    EXPECT_EQ(blurred.mResultWidth, 3.0f + 4.0f);
    EXPECT_EQ(blurred.mResultHeight, 2.0f + 4.0f);
    Done(scaler);
}

TEST_F(GlyphScalerTest, EffectOfASpaceHasNoBoxAndNoMargins)
{
    GlyphScaler* scaler = Scaler(kBoxFace, 16);
    GlyphEffectRenderer renderer;
    renderer.Draw();
    renderer.SetMargins(1, 0);
    ASSERT_TRUE(renderer.Run(scaler, 2));
    // The margin of 1 is not added, because there is no image for it to surround. The advance
    // still comes through.
    EXPECT_EQ(renderer.mResultWidth, 0.0f);
    EXPECT_EQ(renderer.mResultHeight, 0.0f);
    EXPECT_EQ(renderer.mResultAdvance, 5.0f);
    Done(scaler);
}

TEST_F(GlyphScalerTest, EffectRunStopsWhenTheRenderFails)
{
    // A component chain that names itself fails the render and takes the context with it: the
    // run ends at once with an empty result and never reads the scaler again.
    const Bytes face = GlyphFace({{Bytes(), 1024}, {Composite({{1, 0, 0, 0x0002}}), 1024}});
    GlyphScaler* scaler = Scaler(face, 16);
    GlyphEffectRenderer renderer;
    renderer.Draw();
    renderer.Draw();
    renderer.Colourise();
    // The first Draw already fails, so the second Draw and the colouring must not run on the lost
    // context.
    EXPECT_FALSE(renderer.Run(scaler, 1));
    EXPECT_EQ(renderer.mResultWidth, 0.0f);
    EXPECT_EQ(renderer.mResultAdvance, 0.0f);
    mMem = nullptr;
    mStream = nullptr;
}

namespace {

// The effect model's glyph: 5 x 4 grey pixels at left 1, top 3.
class cFixtureImageConverter : public IScanConverter
{
public:
    void Render(FontMemory* mem, const ScanConverterInput&, ScanConverterOutput* out) override
    {
        static const uint8_t kImage[20] = {0, 64, 255, 64, 0, 32, 200, 255, 200, 32, 0, 128, 255, 128, 0, 10, 0, 90, 0, 250};
        out->width = 5;
        out->height = 4;
        out->rowBytes = 5;
        out->image = static_cast<uint8_t*>(FontMemory_GetScratch(mem, 20, kScratchImage));
        // The pixels go into the context's scratch block because the image is handed over as
        // owned, which a static table cannot be.
        std::memcpy(out->image, kImage, 20);
        out->imageOwned = true;
        out->left26 = 64;
        out->top26 = 192;
    }
};

} // namespace

TEST_F(GlyphScalerTest, EffectCanvasesAgreeWithTheModel)
{
    std::ifstream expected(FixturePath("effects.expected"));
    // A missing file ends the test here, rather than letting the loop find no cases.
    ASSERT_TRUE(expected) << "the effect model's output is missing";
    cFixtureImageConverter converter;
    SetScanConverter(&converter);
    GlyphScaler* scaler = Scaler(kBoxFace, 16);
    scaler->greyDepth8 = 1;
    int cases = 0;
    // Each case takes four lines: the name with the program's words, the result box with the
    // advance, the coverage, and the colours. Reading all four in step keeps the next pass on a
    // "case" line.
    for (std::string line; std::getline(expected, line);) {
        std::istringstream caseLine(line);
        std::string key, name;
        caseLine >> key >> name;
        ASSERT_EQ(key, "case");
        std::vector<uint32_t> program;
        for (uint32_t word; caseLine >> word;)
            program.push_back(word);
        GlyphEffectRenderer renderer;
        renderer.AppendProgram(program.data(), int32_t(program.size()));
        ASSERT_TRUE(renderer.Run(scaler, 1)) << name;

        std::string resultLine, coverageLine, colourLine;
        std::getline(expected, resultLine);
        std::getline(expected, coverageLine);
        std::getline(expected, colourLine);
        std::istringstream result(resultLine);
        float width, height, left, top, advance;
        result >> key >> width >> height >> left >> top >> advance;
        EXPECT_EQ(renderer.mResultWidth, width) << name;
        EXPECT_EQ(renderer.mResultHeight, height) << name;
        EXPECT_EQ(renderer.mResultLeft, left) << name;
        EXPECT_EQ(renderer.mResultTop, top) << name;
        EXPECT_EQ(renderer.mResultAdvance, advance) << name;

        std::istringstream coverage(coverageLine);
        int32_t w, h;
        coverage >> key >> w >> h;
        // The sizes must agree before the pixels are compared, since the loops index both canvases
        // by w and h from the file.
        ASSERT_EQ(renderer.mCoverage.mWidth, w) << name;
        ASSERT_EQ(renderer.mCoverage.mHeight, h) << name;
        // Differences are counted and checked once, so a wrong canvas gives one message and not
        // one per pixel.
        int mismatches = 0;
        for (int32_t i = 0; i < w * h; ++i) {
            // Read as an int, because extracting into a uint8_t would take a single character and
            // not a number.
            int value;
            coverage >> value;
            mismatches += renderer.mCoverage.mPixels[i] != value;
        }
        EXPECT_EQ(mismatches, 0) << name << " coverage";
        std::istringstream colour(colourLine);
        // The line's key is read first, and the words after it are hexadecimal.
        colour >> key >> std::hex;
        mismatches = 0;
        for (int32_t i = 0; i < w * h; ++i) {
            uint32_t value;
            colour >> value;
            mismatches += renderer.mColour.mPixels[i] != value;
        }
        EXPECT_EQ(mismatches, 0) << name << " colour";
        ++cases;
    }
    // A file cut short would otherwise pass with fewer comparisons.
    EXPECT_EQ(cases, 5);
    // The other converter is local to this test, so the fixture's own is put back before it goes
    // out of scope.
    SetScanConverter(&mConverter);
    Done(scaler);
}
