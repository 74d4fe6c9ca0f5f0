/*
 * Feeds hand-built glyph data to the TrueType reader and checks the decoded record. SimpleGlyph or
 * the test itself writes the big-endian bytes, and Read passes them through a stream to
 * TrueType_ReadGlyph, lets a callback inspect the record, then releases record and stream. Run's
 * result is the engine's error code, so the bad-data tests compare that instead of a record. Some
 * tests also look into the memory's scratch blocks, which hold records and instructions, so those
 * depend on where the reader places its data.
 */
#include "text/engine/GlyphRecord.h"
#include "text/engine/TrueTypeGlyph.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// A simple glyph's bytes: header, end points, instructions, then flags and coordinates.
Bytes SimpleGlyph(const std::vector<uint16_t>& ends, const Bytes& body, int16_t xMin = 0, int16_t yMax = 0,
                  uint32_t instructions = 0)
{
    // Of the bounding box just xMin and yMax can be set, as the phantom points are worked out from
    // these two; the other two words are zero.
    Bytes t;
    Put16(t, uint32_t(ends.size()));
    Put16(t, uint16_t(xMin));
    Put16(t, 0);
    Put16(t, 0);
    Put16(t, uint16_t(yMax));
    for (uint16_t e : ends)
        Put16(t, e);
    Put16(t, instructions);
    // The filler byte is never run; it gives the instruction area a length and a value to look
    // for.
    for (uint32_t i = 0; i < instructions; ++i)
        Put8(t, 0xB0);
    t.insert(t.end(), body.begin(), body.end());
    return t;
}

class TrueTypeGlyphTest : public EngineTest
{
protected:
    // The metrics default to 0 for tests that ignore the phantom points. The check runs before the
    // release, so it must not keep the record or pointers into it.
    template <class tCheck>
    int Read(const Bytes& bytes, uint8_t instructions, tCheck check, int16_t lsb = 0, int16_t advance = 0, int16_t tsb = 0,
             int16_t advanceHeight = 0)
    {
        return Run([&] {
            FontStream* s = Stream(bytes);
            GlyphRecord* g = TrueType_ReadGlyph(s, mMem, instructions, lsb, advance, tsb, advanceHeight);
            check(g);
            Glyph_Release(g);
            FontStream_Release(s, nullptr);
        });
    }
};

} // namespace

TEST_F(TrueTypeGlyphTest, ShortAndSameCoordinateFlags)
{
    // Flags 0x37, 0x07, 0x31; x bytes 5, 5; y bytes 7, 7.
    const Bytes glyph = SimpleGlyph({2}, {0x37, 0x07, 0x31, 5, 5, 7, 7});
    EXPECT_EQ(Read(glyph, 1,
                   [](GlyphRecord* g) {
                       ASSERT_EQ(g->pointCount, 3);
                       EXPECT_EQ(g->fontX[0], 5);
                       EXPECT_EQ(g->fontY[0], 7);
                       EXPECT_EQ(g->fontX[1], 0); // moved by (-5, -7)
                       EXPECT_EQ(g->fontY[1], 0);
                       EXPECT_EQ(g->fontX[2], 0); // repeats the previous position
                       EXPECT_EQ(g->fontY[2], 0);
                       for (int p = 0; p < 3; ++p)
                           EXPECT_EQ(g->onCurve[p], 1);
                   }),
              0);
}

TEST_F(TrueTypeGlyphTest, RepeatedFlagAndWordCoordinates)
{
    // 0x09 with the count 3: four on-curve points with 16-bit deltas.
    Bytes body = {0x09, 3};
    for (uint32_t dx : {100u, 0xFFCEu, 0u, 10u})
        Put16(body, dx);
    for (uint32_t dy : {1u, 2u, 3u, 0xFFFFu})
        Put16(body, dy);
    EXPECT_EQ(Read(SimpleGlyph({3}, body), 1,
                   [](GlyphRecord* g) {
                       ASSERT_EQ(g->pointCount, 4);
                       const int16_t xs[4] = {100, 50, 50, 60};
                       const int16_t ys[4] = {1, 3, 6, 5};
                       for (int p = 0; p < 4; ++p) {
                           EXPECT_EQ(g->fontX[p], xs[p]);
                           EXPECT_EQ(g->fontY[p], ys[p]);
                           EXPECT_EQ(g->onCurve[p], 1);
                       }
                   }),
              0);
}

TEST_F(TrueTypeGlyphTest, RepeatStopsAtTheLastPoint)
{
    // Two points; the repeat count asks for 200 more: the coordinates follow at once.
    const Bytes body = {0x3F, 200, 1, 2, 3, 4};
    EXPECT_EQ(Read(SimpleGlyph({1}, body), 1,
                   [](GlyphRecord* g) {
                       ASSERT_EQ(g->pointCount, 2);
                       EXPECT_EQ(g->fontX[1], 3);
                       EXPECT_EQ(g->fontY[1], 7);
                   }),
              0);
}

TEST_F(TrueTypeGlyphTest, SkippedInstructionsStillReadTheCoordinates)
{
    // Twenty instruction bytes lie ahead of the flags. If skipping them moved the stream by the
    // wrong amount, a filler byte would be read as the flag and 9 and 11 would not come out.
    const Bytes glyph = SimpleGlyph({0}, {0x37, 9, 11}, 0, 0, 20);
    EXPECT_EQ(Read(glyph, 0,
                   [](GlyphRecord* g) {
                       EXPECT_EQ(g->instructionLength, 0);
                       EXPECT_EQ(g->instructions, nullptr);
                       EXPECT_EQ(g->fontX[0], 9);
                       EXPECT_EQ(g->fontY[0], 11);
                   }),
              0);
    EXPECT_EQ(Read(glyph, 1,
                   [&](GlyphRecord* g) {
                       EXPECT_EQ(g->instructionLength, 20);
                       ASSERT_NE(g->instructions, nullptr);
                       EXPECT_EQ(g->instructions[19], 0xB0);
                       // Kept instructions live in the memory's scratch block 3, not in an
                       // allocation of the record's own.
                       EXPECT_EQ(static_cast<void*>(g->instructions), mMem->scratchBlock[3]);
                       EXPECT_EQ(g->fontX[0], 9);
                   }),
              0);
}

TEST_F(TrueTypeGlyphTest, PhantomPointsFromTheMetrics)
{
    // The left origin is xMin - lsb = 30 - 10 = 20 and the right one 20 + 500 = 520. The vertical
    // pair stands at x 20 + 500 / 2 = 270, with the top at yMax + tsb = 780 and the bottom 1,000
    // below at -220.
    const Bytes glyph = SimpleGlyph({0}, {0x37, 30, 40}, 30, 700);
    EXPECT_EQ(Read(
                  glyph, 1,
                  [](GlyphRecord* g) {
                      const int16_t xs[4] = {20, 520, 270, 270};
                      const int16_t ys[4] = {0, 0, 700 + 80, 700 + 80 - 1000};
                      for (int k = 0; k < 4; ++k) {
                          // The glyph has one real point, so its phantom points start at index 1.
                          EXPECT_EQ(g->fontX[1 + k], xs[k]) << k;
                          EXPECT_EQ(g->fontY[1 + k], ys[k]) << k;
                      }
                  },
                  10, 500, 80, 1000),
              0);
}

TEST_F(TrueTypeGlyphTest, NineContoursTakeTheirOwnArraysEightTheInlineStorage)
{
    // Eight and nine lie on either side of the inline limit. Every contour has one point, so
    // start, end and contour number are the same.
    for (uint16_t contours : {8, 9}) {
        std::vector<uint16_t> ends;
        for (uint16_t c = 0; c < contours; ++c)
            ends.push_back(c);
        Bytes body(contours, 0x37);
        body.insert(body.end(), size_t(contours) * 2, 1);
        EXPECT_EQ(Read(SimpleGlyph(ends, body), 1,
                       [&](GlyphRecord* g) {
                           ASSERT_EQ(g->contourCount, contours);
                           EXPECT_EQ(g->startPoints == g->inlineContours, contours == 8);
                           EXPECT_EQ(g->startPoints[contours - 1], contours - 1);
                           EXPECT_EQ(g->endPoints[contours - 1], contours - 1);
                           EXPECT_EQ(g->contoursAllocated, contours);
                           EXPECT_EQ(g->pointsAllocated, contours);
                       }),
                  0);
    }
}

TEST_F(TrueTypeGlyphTest, TwoComponentCompositeStoresEightValues)
{
    // A contour count of -1 marks a composite, and four zero words stand for its bounding box.
    Bytes glyph;
    Put16(glyph, 0xFFFF);
    for (int i = 0; i < 4; ++i)
        Put16(glyph, 0);
    Put16(glyph, 0x0029); // MORE_COMPONENTS | ARG_1_AND_2_ARE_WORDS | WE_HAVE_A_SCALE
    Put16(glyph, 5);
    Put16(glyph, 0xFFF6); // -10
    Put16(glyph, 20);
    Put16(glyph, 0x2000); // 0.5
    Put16(glyph, 0x0002); // ARGS_ARE_XY_VALUES, byte arguments
    Put16(glyph, 6);
    // Both byte arguments, 3 and 4, stay packed in one stored word. The first component thus takes
    // five values and this one three, eight in total.
    Put16(glyph, 0x0304);
    EXPECT_EQ(Read(glyph, 1,
                   [](GlyphRecord* g) {
                       EXPECT_EQ(g->contourCount, -1);
                       ASSERT_EQ(g->componentLength, 8);
                       const int16_t values[8] = {0x0029, 5, -10, 20, 0x2000, 0x0002, 6, 0x0304};
                       for (int i = 0; i < 8; ++i)
                           EXPECT_EQ(g->components[i], values[i]) << i;
                       EXPECT_EQ(g->pointCount, 0);
                       EXPECT_NE(g->fontX, nullptr); // the phantom points only
                   }),
              0);
}

TEST_F(TrueTypeGlyphTest, CompositeGrowsItsComponentArray)
{
    // 400 components of four values each (1,600 values) grow the array past 1,024.
    Bytes glyph;
    Put16(glyph, 0xFFFF);
    for (int i = 0; i < 4; ++i)
        Put16(glyph, 0);
    for (int c = 0; c < 400; ++c) {
        // Bit 0x20 says another component follows, so the last one leaves it out to end the list.
        Put16(glyph, c < 399 ? 0x0021 : 0x0001);
        Put16(glyph, uint32_t(c));
        Put16(glyph, 1);
        Put16(glyph, 2);
    }
    EXPECT_EQ(Read(glyph, 1,
                   [](GlyphRecord* g) {
                       ASSERT_EQ(g->componentLength, 1600);
                       EXPECT_EQ(g->componentCapacity, 2304);
                       // The last component starts at 399 x 4 = 1,596, and its glyph index is the
                       // value after its flags. Finding 399 there shows that the earlier values
                       // survived the growth.
                       EXPECT_EQ(g->components[1597], 399);
                   }),
              0);
}

TEST_F(TrueTypeGlyphTest, EndPointsThatDoNotIncreaseFail)
{
    // An equal pair, a falling pair, and a lone 0xFFFF, which is -1 as a signed word and fails
    // without an earlier end point to compare. The 64 zero bytes give the first two enough data,
    // so their failure comes from the end points.
    for (const std::vector<uint16_t>& ends : {std::vector<uint16_t>{3, 3}, std::vector<uint16_t>{5, 2}, std::vector<uint16_t>{0xFFFF}}) {
        Fresh();
        EXPECT_EQ(Read(SimpleGlyph(ends, Bytes(64, 0)), 1, [](GlyphRecord*) {}), 10025);
    }
}

TEST_F(TrueTypeGlyphTest, TruncatedGlyphFails)
{
    // An end point of 3 promises four points, but the data stops after two flags. It gives the
    // same error code as bad end points.
    EXPECT_EQ(Read(SimpleGlyph({3}, {0x37, 0x37}), 1, [](GlyphRecord*) {}), 10025);
}

TEST_F(TrueTypeGlyphTest, EmptyGlyphHasOnlyPhantomPoints)
{
    EXPECT_EQ(Run([&] {
                  GlyphRecord* g = Glyph_NewEmpty(mMem, 7, 500, 800, 1000);
                  EXPECT_EQ(g->pointCount, 0);
                  EXPECT_EQ(g->curveOrder, 2);
                  // With no outline to measure, both vertical phantom points stay at x 0, not at
                  // half the advance. The top is 800 and the bottom 800 - 1,000 = -200.
                  const int16_t xs[4] = {0, 500, 0, 0};
                  const int16_t ys[4] = {0, 0, 800, -200};
                  for (int k = 0; k < 4; ++k) {
                      EXPECT_EQ(g->fontX[k], xs[k]);
                      EXPECT_EQ(g->fontY[k], ys[k]);
                  }
                  // The record itself sits in scratch block 0, and its release must mark blocks 0
                  // and 1 as free again so that a later glyph can take them.
                  EXPECT_EQ(static_cast<void*>(g), mMem->scratchBlock[0]);
                  Glyph_Release(g);
                  EXPECT_EQ(mMem->scratchFree[0], 1);
                  EXPECT_EQ(mMem->scratchFree[1], 1);
              }),
              0);
}
