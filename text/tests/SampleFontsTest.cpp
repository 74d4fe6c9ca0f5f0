// The sample fonts that tools/make_sample_fonts.py renders with Pillow: the glyph images read
// back through the font against the alpha Pillow reads from the same texture, and the
// generated polygon font's meshes.
#include "testing/paths/TestPaths.h"
#include "text/fonts/BmpFont.h"
#include "text/fonts/FontServer.h"
#include "text/fonts/PolygonFont.h"
#include "text/layout/StyleManager.h"
#include "text/layout/StyleSheetParser.h"

#include <gtest/gtest.h>
#include <png.h>

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

using namespace ZoText;

namespace {

// The trailing slash lets the tests append a bare file name.
std::string FontsFolder() { return QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Fonts/"; }

// Each byte becomes one UTF-16 unit without decoding, so only an ASCII path comes through
// unchanged.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A size x size PNG written by libpng: RGBA of 8 bits a channel, or RGB of 16 (48 bits a pixel).
std::string WritePng(uint32_t size, bool sixteenBit)
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands the finished bytes to this callback piece by piece. It takes a plain function
    // pointer, so the lambda captures nothing and reaches the string through the io pointer.
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, size, size, sixteenBit ? 16 : 8, sixteenBit ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row serves for the whole image: 6 bytes a pixel for three 16-bit channels, 4 for four
    // 8-bit ones, so a width of 64 gives 384 or 256 bytes. Both bytes of a 16-bit sample are
    // equal, so their order does not matter.
    const std::vector<uint8_t> row(size_t(size) * (sixteenBit ? 6 : 4), 0x80);
    for (uint32_t y = 0; y < size; ++y)
        png_write_row(png, row.data());
    // Writes the closing chunk; the PNG is complete in bytes only after this call.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace

TEST(SampleFonts, BitmapGlyphsMatchTheTexturePillowWrote)
{
    FontServer server;
    ASSERT_EQ(server.AddFontFile(Wide(FontsFolder() + "SampleSans.bmpFont").c_str(), 0), 1u);
    TextStyle request;
    request.SetFamily("Sample Sans");
    request.mSize = 16.0f;
    Font* font = server.GetFont(&request, nullptr, 0, u'A', 30, false);
    ASSERT_NE(font, nullptr);
    // The downcast below is valid only for this kind, so another kind must end the test here.
    ASSERT_EQ(font->GetKind(), kFontKindBmp);
    auto* bmp = static_cast<BmpFont*>(font);
    ASSERT_NE(bmp->GetTexture(0), nullptr);
    // 65,536 entries for 256 x 256: the size counts pixels, not bytes.
    EXPECT_EQ(bmp->GetTexture(0)->mPixels.size(), 256u * 256u); // the texture was loaded from its file

    std::ifstream check(FontsFolder() + "SampleSans.check");
    std::string line;
    int pixels = 0, pairs = 0;
    // A line is either "kern", two character codes and the expected kerning, or a character code,
    // a position x y within its glyph image and the alpha expected there.
    while (std::getline(check, line)) {
        std::istringstream in(line);
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (line.rfind("kern", 0) == 0) {
            std::string word;
            uint32_t first, second;
            float expected;
            in >> word >> first >> second >> expected;
            uint16_t glyphs[2];
            const char16_t text[2] = {char16_t(first), char16_t(second)};
            ASSERT_EQ(font->GetGlyphIds(text, 2, glyphs, false, 2, true), 2u);
            float k[2];
            EXPECT_TRUE(font->GetKerning(glyphs[0], glyphs[1], k, 0, 0));
            // The expected value was read from decimal text, hence a tolerance instead of
            // equality.
            EXPECT_NEAR(k[0], expected, 1e-3) << line;
            ++pairs;
            continue;
        }
        uint32_t character, x, y, alpha;
        in >> character >> x >> y >> alpha;
        uint16_t glyph = 0;
        const char16_t c = char16_t(character);
        ASSERT_EQ(font->GetGlyphIds(&c, 1, &glyph, false, 2, true), 1u);
        GlyphImage* image = nullptr;
        ASSERT_TRUE(font->LockGlyph(&image, glyph, 0, 0, 0)) << line;
        // The position comes from the check file, so both bounds are asserted before it is used to
        // read the image's memory.
        ASSERT_LT(int32_t(x), image->mWidth);
        ASSERT_LT(int32_t(y), image->mHeight);
        // The stride is in bytes and a pixel takes 4, so x 3, y 2 lies at 2 * stride + 12.
        const auto* row = static_cast<const uint8_t*>(image->mPixels) + size_t(y) * size_t(image->mStride);
        uint32_t pixel;
        // Copying the four bytes avoids reading a uint32_t through a byte pointer that may not be
        // aligned for it.
        std::memcpy(&pixel, row + size_t(x) * 4, 4);
        // Alpha is the top byte of the 32-bit pixel: 0x80FFFFFF gives 128.
        EXPECT_EQ(pixel >> 24, alpha) << line;
        font->UnlockGlyph();
        ++pixels;
    }
    // A check file that cannot be opened ends the loop at once with both counts at zero; these
    // minimums turn that into a failure.
    EXPECT_GT(pixels, 10);
    EXPECT_GT(pairs, 3);
    font->Release();
}

TEST(SampleFonts, ATextureOfAnotherShapeIsRefused)
{
    // The texture line says 128, the image is 256 x 256: its rows would not fit.
    std::ifstream png(FontsFolder() + "SampleSans_0.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    std::string text = "Family: Small\nTexture0: 0 128 128 x.png\nGlyphMetricsMap: 1 65 0 0 0 1 1 0 0 1\n"
                       "CharMapSet: 1 65 65\n";
    auto* description = new Zo::IO::MemoryStream(text.data(), uint32_t(text.size()), true, false);
    auto* image = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), true, false);
    // The test keeps its own reference on each stream, because the same streams are opened by
    // several fonts. The Release calls at the end give them back.
    description->AddRef();
    image->AddRef();
    Zo::IO::IStream* streams[2] = {description, image};
    BmpFont font;
    EXPECT_FALSE(font.Open(streams, 2));
    // Seven characters replace seven, so the text keeps its buffer and the length already given to
    // the description stream, which is opened again below.
    text.replace(text.find("128 128"), 7, "256 256");
    BmpFont fitting;
    EXPECT_TRUE(fitting.Open(streams, 2));
    GlyphImage* glyphImage = nullptr;
    EXPECT_TRUE(fitting.LockGlyph(&glyphImage, 65, 0, 0, 0));
    BmpFont::TexCoords coords;
    EXPECT_TRUE(fitting.GetGlyphTexCoords(65, &coords));
    fitting.UnlockGlyph();

    // A glyph whose rectangle passes the decoded texture's edge gets no image and no coordinates.
    std::string outside = text;
    // The glyph now starts at x 250 and is 8 wide, so it would end at 258 in a texture of 256. The
    // new text is three characters longer, so it needs a stream with its own length.
    outside.replace(outside.find("65 0 0 0 1 1 0 0 1"), 18, "65 0 250 20 8 1 0 0 1");
    auto* third = new Zo::IO::MemoryStream(outside.data(), uint32_t(outside.size()), true, false);
    third->AddRef();
    Zo::IO::IStream* outsideStreams[2] = {third, streams[1]};
    BmpFont past;
    // Opening still succeeds: the bad rectangle costs only its own glyph, not the font.
    ASSERT_TRUE(past.Open(outsideStreams, 2));
    EXPECT_FALSE(past.LockGlyph(&glyphImage, 65, 0, 0, 0));
    EXPECT_FALSE(past.GetGlyphTexCoords(65, &coords));
    third->Release();
    description->Release();
    image->Release();
}

TEST(SampleFonts, ATextureOfWiderPixelsIsRefused)
{
    // 64 x 64 as the texture line says, but 48 bits a pixel: its rows of 6 x 64 bytes would not
    // fit the 64 x 64 32-bit pixels. The same image in 8-bit RGBA is read.
    std::string text = "Family: Deep\nTexture0: 0 64 64 x.png\nGlyphMetricsMap: 1 65 0 0 0 1 1 0 0 1\n"
                             "CharMapSet: 1 65 65\n";
    // The 8-bit pass is the control: description and dimensions are the same in both passes, so
    // only the pixel format can explain the refusal.
    for (bool sixteenBit : {false, true}) {
        std::string png = WritePng(64, sixteenBit);
        // A PNG signature alone is 8 bytes, so more than that shows that chunks were written too.
        ASSERT_GT(png.size(), 8u);
        auto* description = new Zo::IO::MemoryStream(text.data(), uint32_t(text.size()), true, false);
        auto* image = new Zo::IO::MemoryStream(png.data(), uint32_t(png.size()), true, false);
        description->AddRef();
        image->AddRef();
        Zo::IO::IStream* streams[2] = {description, image};
        BmpFont font;
        EXPECT_EQ(font.Open(streams, 2), !sixteenBit) << sixteenBit;
        if (!sixteenBit) {
            GlyphImage* glyphImage = nullptr;
            EXPECT_TRUE(font.LockGlyph(&glyphImage, 65, 0, 0, 0));
            font.UnlockGlyph();
        }
        description->Release();
        image->Release();
    }
}

TEST(SampleFonts, PolygonMeshesOfTheSample)
{
    PolygonFont font;
    std::ifstream file(FontsFolder() + "SamplePolygon.polygonFont", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(font.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())));
    EXPECT_EQ(font.GetDefaultGlyph(), 2); // the glyph of "_"
    const PolygonGlyph* quad = font.GetGlyphMesh(2);
    ASSERT_NE(quad, nullptr);
    ASSERT_EQ(quad->mVertices.size(), 4u);
    EXPECT_EQ(quad->mVertices[2][0], 18.0f);
    EXPECT_EQ(quad->mVertices[2][1], -4.0f);
    // Two triangles over four shared vertices; the size is asserted before index 5 is read.
    ASSERT_EQ(quad->mIndices.size(), 6u);
    EXPECT_EQ(quad->mIndices[5], 3);
    FontMetrics m;
    ASSERT_TRUE(font.GetFontMetrics(&m));
    EXPECT_EQ(m.mLineThroughThickness, 2.0f);
    EXPECT_EQ(m.mFixedPitch, 0);
}

TEST(SampleFonts, TheSampleStyleSheet)
{
    std::ifstream file(FontsFolder() + "Sample.styles", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    StyleManager manager;
    StyleSheetParser parser(&manager, text.data(), text.data() + text.size());
    std::vector<std::u16string> fonts;
    // Context and callback must be in place before Parse, which reports the at-rules through them.
    parser.mAtRuleContext = &fonts;
    parser.mAtRuleCallback = [](uint32_t count, const char16_t* const* words, void* context) {
        // Only at-rules of two words are collected, and the second word is kept.
        if (count == 2)
            static_cast<std::vector<std::u16string>*>(context)->push_back(words[1]);
    };
    ASSERT_TRUE(parser.Parse());
    EXPECT_EQ(parser.mLastError, 0u);
    // Comparing the whole vector also fails on a second or repeated entry.
    EXPECT_EQ(fonts, std::vector<std::u16string>{u"Fonts/SampleSans.bmpFont"});
    EXPECT_EQ(manager.Count(), 4u);
    TextStyle body, title, warning, password;
    ASSERT_TRUE(manager.GetStyle(0x07E36400, &body));
    // Styles are looked up by the id the parser recorded for their name; at() throws if the sheet
    // did not define it, which fails the test.
    ASSERT_TRUE(manager.GetStyle(parser.mStyleIds.at("Title"), &title));
    ASSERT_TRUE(manager.GetStyle(parser.mStyleIds.at("Warning"), &warning));
    ASSERT_TRUE(manager.GetStyle(42, &password));
    EXPECT_EQ(body.mColor, 0xFFE0E0E0u);
    // Index 1 is the second family name, so this covers the list beyond its first entry.
    EXPECT_EQ(std::u16string(body.mFamilyNames[1]), u"Arial");
    EXPECT_EQ(title.mSize, 108.0f);
    EXPECT_EQ(title.mWeight, 700.0f);
    EXPECT_EQ(title.mColor, 0xFFFFCC33u); // 80% of 255 is 204, 20% is 51
    EXPECT_EQ(title.mEffect, 2u);
    EXPECT_EQ(title.mWrap, 1u); // from Body
    EXPECT_EQ(warning.mColor, 0xFFFFCC00u);
    EXPECT_EQ(warning.mSize, 16.0f); // from Body by id
    EXPECT_EQ(warning.mEffectColor2, 0u);
    EXPECT_EQ(password.mPasswordMode, 1u);
    EXPECT_EQ(password.mOverflow, 2);
}
