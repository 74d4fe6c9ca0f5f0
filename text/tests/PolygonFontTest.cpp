/*
 * Checks PolygonFont, whose glyphs are triangle meshes, on font texts put together in memory. A
 * text is a run of "Name: value" lines, and a mesh travels in a binary line that states its own
 * length. The helpers write such lines, and each test adds them to kHeader or opens the header
 * alone, then asks the font for metrics, meshes or images.
 */
#include "text/fonts/PolygonFont.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ZoText;

namespace {

void PutFloat(std::string& out, float value)
{
    // Most significant byte first: 1.0 is written as 3F 80 00 00.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char(bits >> shift));
}

// A binary line: TAB, eight digits, the bytes.
std::string BinaryLine(const std::string& bytes)
{
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08u", unsigned(bytes.size()));
    // No line end follows the bytes; the length alone tells where the next line begins.
    return "\t" + std::string(digits) + bytes;
}

// Glyph65 with three vertices (x = 1, 2, 3, the rest 0.5) and the indices given.
std::string TriangleLine(const std::string& counts, const std::vector<uint16_t>& indices, size_t vertices = 3)
{
    // counts is written as given and need not match the vertices and indices that follow, which
    // lets a test promise more data than the line holds.
    std::string value = "Glyph65: " + counts + ",";
    for (size_t v = 0; v < vertices; ++v) {
        PutFloat(value, float(v + 1));
        for (int k = 0; k < 5; ++k)
            PutFloat(value, 0.5f);
    }
    for (uint16_t i : indices) {
        value.push_back(char(i >> 8));
        value.push_back(char(i & 0xFF));
    }
    return BinaryLine(value);
}

// Character 66 has metrics and a mapping here but no mesh.
const std::string kHeader = "Family: Poly\nSize: 20\nFixedPitch: Enabled\nStrikethroughPosition: 4\n"
                            "GlyphMetricsMap: 2 65 10 12 1 11 9, 66 8 12 1 11 8\nCharMapSet: 2 65 65, 66 66\n";

} // namespace

TEST(PolygonFont, ABinaryLineKeepsItsBytesWhateverTheyAre)
{
    // The ten bytes after the length hold CR and LF: read as one line, the ascent is 7.
    const std::string text = kHeader + BinaryLine("Ascent:\r\n7") + "Weight: 700\n";
    ASSERT_EQ(BinaryLine("Ascent:\r\n7"), std::string("\t00000010Ascent:\r\n7"));
    PolygonFont font;
    ASSERT_TRUE(font.OpenBytes(text));
    FontDescription d;
    ASSERT_TRUE(font.GetDescription(&d));
    EXPECT_EQ(d.mWeight, 700.0f);
    EXPECT_EQ(d.mFixedPitch, 0);
    EXPECT_EQ(d.mSize, 20.0f);
    FontMetrics m;
    ASSERT_TRUE(font.GetFontMetrics(&m));
    EXPECT_EQ(m.mLineThroughPosition, 4.0f);
    EXPECT_EQ(m.mAscent, 7.0f);
}

TEST(PolygonFont, Glyph65HasThreeVerticesAndOneTriangle)
{
    PolygonFont font;
    ASSERT_TRUE(font.OpenBytes(kHeader + TriangleLine("3 3 0 0", {0, 1, 2})));
    const PolygonGlyph* mesh = font.GetGlyphMesh(65);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->mVertices.size(), 3u);
    EXPECT_EQ(mesh->mVertices[2][0], 3.0f);
    EXPECT_EQ(mesh->mVertices[2][5], 0.5f);
    ASSERT_EQ(mesh->mIndices.size(), 3u);
    EXPECT_EQ(mesh->mIndices[2], 2);
    GlyphImage* image = nullptr;
    ASSERT_TRUE(font.LockGlyph(&image, 65, 0, 0, 0));
    // The image has no pixels: mPixels points to a pointer to the mesh. The width of 10 comes from
    // the metrics map.
    EXPECT_EQ(*static_cast<PolygonGlyph* const*>(image->mPixels), mesh);
    EXPECT_EQ(image->mWidth, 10);
    EXPECT_EQ(image->mFormat, 0);
    EXPECT_FALSE(font.LockGlyph(&image, 66, 0, 0, 0));
    float k[2];
    EXPECT_FALSE(font.GetKerning(65, 66, k, 0, 0));
}

TEST(PolygonFont, MeshesThatDoNotFitTheirLineOrNameNoVertexAreDropped)
{
    // A vertex takes 24 bytes and an index 2, so three of each fill 78 bytes. The first case would
    // need 84 and the second 102.
    const std::string cases[] = {
        TriangleLine("3 6 0 0", {0, 1, 2}),    // six indices promised, three there
        TriangleLine("4 3 0 0", {0, 1, 2}),    // a fourth vertex promised
        TriangleLine("3 3 0 0", {0, 1, 3}),    // index 3 names no vertex
        TriangleLine("99999999999 3 0 0", {}), // a count past every line
    };
    for (const std::string& line : cases) {
        PolygonFont font;
        // A bad mesh costs only its glyph; the font still opens.
        ASSERT_TRUE(font.OpenBytes(kHeader + line));
        EXPECT_EQ(font.GetGlyphMesh(65), nullptr);
    }
}

TEST(PolygonFont, DefaultGlyphAndMetricsOnly)
{
    PolygonFont first;
    ASSERT_TRUE(first.OpenBytes(kHeader));
    EXPECT_EQ(first.GetDefaultGlyph(), 65);
    PolygonFont underscore;
    // Character 95 is the underscore. Once it is mapped, its glyph becomes the default in place of
    // 65.
    ASSERT_TRUE(underscore.OpenBytes(kHeader + "CharMapSet: 1 95 7\n"));
    EXPECT_EQ(underscore.GetDefaultGlyph(), 7);

    PolygonFont metrics;
    // Set before opening. The font then refuses to lock a glyph even though the text holds its
    // mesh, while metrics are still answered, also with a null output.
    metrics.SetOption(Font::kOptionMetricsOnly, 1);
    ASSERT_TRUE(metrics.OpenBytes(kHeader + TriangleLine("3 3 0 0", {0, 1, 2})));
    GlyphImage* image = nullptr;
    EXPECT_FALSE(metrics.LockGlyph(&image, 65, 0, 0, 0));
    EXPECT_TRUE(metrics.GetGlyphMetrics(65, nullptr));

    PolygonFont empty;
    // Unlike kHeader, this text has no size and no metrics map, and it is refused.
    EXPECT_FALSE(empty.OpenBytes("Family: X\nCharMapSet: 1 65 65\n"));
}
