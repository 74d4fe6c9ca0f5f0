// The compact-outline face written byte by byte by tests/support/make_compact_face.py (glyph
// data format 2000): its glyphs, loaded through the font object, against the outlines the
// script encoded (every code range in every quadrant, a contour length of two base-128 bytes,
// and a composite's component records).
#include "text/engine/FontObject.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// One line of compact.expected. A simple glyph fills ends, points, xMin and yMax; a composite
// fills words instead and leaves those at their defaults, so the test compares a different set for
// each.
struct ExpectedOutline
{
    bool composite = false;
    int glyph = 0, advance = 0, xMin = 0, yMax = 0;
    // Index of the last point of each contour, inclusive: contours of three and two points give 2
    // and 4.
    std::vector<int> ends;
    std::vector<int> points; // x, y, on-curve for each point
    std::vector<int> words;  // a composite's component words
};

// Reads one record per line, each list preceded by its count. A file that can't be opened gives an
// empty vector, which the caller has to reject.
std::vector<ExpectedOutline> ReadExpected()
{
    std::vector<ExpectedOutline> out;
    std::ifstream in(FixturePath("compact.expected"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        ExpectedOutline e;
        int count = 0;
        if (kind == "glyph") {
            words >> e.glyph >> e.advance >> e.xMin >> e.yMax >> count;
            e.ends.resize(size_t(count));
            for (int& end : e.ends)
                words >> end;
            words >> count;
            // The count is of points, not numbers: 4 points take 12 values.
            e.points.resize(size_t(count) * 3);
            for (int& v : e.points)
                words >> v;
        } else if (kind == "composite") {
            e.composite = true;
            words >> e.glyph >> e.advance >> count;
            e.words.resize(size_t(count));
            for (int& w : e.words)
                words >> w;
        } else {
            // Blank lines and lines of another kind add no record.
            continue;
        }
        out.push_back(e);
    }
    return out;
}

class CompactFaceTest : public EngineTest
{
};

} // namespace

TEST_F(CompactFaceTest, GlyphsMatchTheEncodedOutlines)
{
    const Bytes face = ReadFile(FixturePath("compact.ttf"));
    ASSERT_FALSE(face.empty()) << FixturePath("compact.ttf");
    const std::vector<ExpectedOutline> expected = ReadExpected();
    // Without this an empty list would skip the loop below and pass with nothing compared.
    ASSERT_EQ(expected.size(), 3u);
    int error = -1;
    FontObject* font = Open(face, kFontKindTrueType, &error);
    ASSERT_EQ(error, 0);
    for (const ExpectedOutline& e : expected) {
        const std::string where = "glyph " + std::to_string(e.glyph);
        // Declared afresh for each glyph, so an advance left from the previous one can't match by
        // chance.
        int16_t advance = 0;
        GlyphRecord* g = FontObject_GetGlyph(font, e.glyph, 0, &advance, nullptr, &error);
        ASSERT_EQ(error, 0) << where;
        ASSERT_NE(g, nullptr) << where;
        EXPECT_EQ(advance, e.advance) << where;
        if (e.composite) {
            EXPECT_LT(g->contourCount, 0) << where;
            EXPECT_EQ(g->pointCount, 0) << where;
            // Counts 16-bit words, not components or bytes, and bounds the indexing below.
            ASSERT_EQ(g->componentLength, int32_t(e.words.size())) << where;
            // The cast lets a word listed as 65520 match a stored -16.
            for (size_t i = 0; i < e.words.size(); ++i)
                EXPECT_EQ(g->components[i], int16_t(e.words[i])) << where << " word " << i;
        } else {
            // These two counts must match before the loops index both sides by them.
            ASSERT_EQ(g->contourCount, int32_t(e.ends.size())) << where;
            ASSERT_EQ(g->pointCount, int32_t(e.points.size() / 3)) << where;
            EXPECT_EQ(g->curveOrder, 2) << where;
            for (size_t c = 0; c < e.ends.size(); ++c)
                EXPECT_EQ(g->endPoints[c], e.ends[c]) << where << " contour " << c;
            // Stops at pointCount because the four phantom points are stored after the outline's
            // own.
            for (int32_t p = 0; p < g->pointCount; ++p) {
                EXPECT_EQ(g->fontX[p], e.points[size_t(p) * 3]) << where << " point " << p;
                EXPECT_EQ(g->fontY[p], e.points[size_t(p) * 3 + 1]) << where << " point " << p;
                EXPECT_EQ(g->onCurve[p] != 0, e.points[size_t(p) * 3 + 2] != 0) << where << " point " << p;
            }
            // The phantom points are derived from these two bounds.
            EXPECT_EQ(g->xMin, e.xMin) << where;
            EXPECT_EQ(g->yMax, e.yMax) << where;
        }
        Glyph_Release(g);
    }
    Close(font);
}
