// Outline fonts over the font engine's test faces (fixtures made by fontTools) and the Debian
// faces, and the font server registering them.

#include "text/fonts/OutlineFont.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "text/engine/GlyphEffectRenderer.h"
#include "text/engine/GlyphScaler.h"
#include "text/fonts/FaceData.h"
#include "text/fonts/FontServer.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace ZoText;

namespace {

std::string Fixture(const std::string& name) { return ZoTextEngineTest::FixturePath(name); }

// A stream over a copy of the file's bytes (null when it cannot be read).
Zo::IO::IStream* FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return nullptr;
    auto* stream = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), false);
    stream->AddRef();
    return stream;
}

std::u16string Family(const FontDescription& d) { return std::u16string(d.mFamily); }

// An outline font opened on the file at face index, at 72 dots per inch (a point a pixel).
struct OpenedFont
{
    explicit OpenedFont(const std::string& path, int32_t face = 0)
    {
        font.SetOption(Font::kOptionResolution, 72);
        stream = FileBytes(path);
        opened = stream && font.Open(stream, face);
    }
    ~OpenedFont()
    {
        font.Close();
        if (stream)
            stream->Release();
    }
    Zo::IO::IStream* stream = nullptr;
    OutlineFont font;
    bool opened = false;
};

} // namespace

TEST(OutlineFont, CollectionFaceAndStyleFromTheFullName)
{
    OpenedFont second(Fixture("collection.ttc"), 1);
    ASSERT_TRUE(second.opened);
    FontDescription d;
    ASSERT_TRUE(second.font.GetDescription(&d));
    EXPECT_EQ(Family(d), u"FixtureSix");
    EXPECT_EQ(second.font.GetKind(), kFontKindOutline);

    OpenedFont named(Fixture("names.ttf"));
    ASSERT_TRUE(named.opened);
    ASSERT_TRUE(named.font.GetDescription(&d));
    EXPECT_EQ(d.mStyle, 2);
    EXPECT_EQ(d.mWeight, 700.0f);
    EXPECT_EQ(Family(d), u"FixtureNames");
    OpenedFont plain(Fixture("cmap4.ttf"));
    ASSERT_TRUE(plain.font.GetDescription(&d));
    EXPECT_EQ(d.mStyle, 0);
    EXPECT_EQ(d.mWeight, 400.0f);
    EXPECT_EQ(d.mFixedPitch, 0);

    OutlineFont notAFont;
    const uint8_t junk[64] = {1, 2, 3};
    EXPECT_FALSE(notAFont.OpenMemory(junk, sizeof junk, 0));
    EXPECT_EQ(notAFont.GetKind(), 0);
}

TEST(OutlineFont, SizeAndLineMetrics)
{
    // Ascender 800, descender -200, line gap 90, underline thickness 55 at 1,000 units per em.
    OpenedFont opened(Fixture("cmap4.ttf"));
    ASSERT_TRUE(opened.opened);
    OutlineFont& font = opened.font;
    ASSERT_TRUE(font.SetSize(16, 0, 0));
    EXPECT_EQ(font.GetSize(), 16.0f);
    FontMetrics m;
    ASSERT_TRUE(font.GetFontMetrics(&m));
    EXPECT_EQ(m.mSize, 16.0f);
    // Pixels per unit in 16.16: 16 / 1000 truncates to 1048 / 65536, so 800 units are
    // 838400 / 65536 pixels.
    EXPECT_EQ(m.mAscent, 800 * 1048 / 65536.0f);
    EXPECT_EQ(m.mDescent, -200 * 1048 / 65536.0f);
    EXPECT_EQ(m.mLeading, 90 * 1048 / 65536.0f);
    EXPECT_FLOAT_EQ(m.mLineHeight, m.mLeading + m.mAscent - m.mDescent);
    EXPECT_EQ(m.mUnderlineThickness, 1.0f); // 0.88 pixel raised to 1
    EXPECT_EQ(m.mLineThroughThickness, 1.0f);

    // At the default 96 dots per inch 16 points are 21.33 pixels.
    OpenedFont dpi96(Fixture("cmap4.ttf"));
    dpi96.font.SetOption(Font::kOptionResolution, 96);
    ASSERT_TRUE(dpi96.font.SetSize(16, 0, 0));
    ASSERT_TRUE(dpi96.font.GetFontMetrics(&m));
    EXPECT_NEAR(m.mAscent, 800 * 16 * 96 / 72 / 1000.0f, 2e-3);
}

TEST(OutlineFont, GlyphsMetricsAndTheIgnorableGlyph)
{
    OpenedFont opened(Fixture("cmap4.ttf"));
    ASSERT_TRUE(opened.opened);
    OutlineFont& font = opened.font;
    ASSERT_TRUE(font.SetSize(16, 0, 0));
    uint16_t ids[2] = {};
    ASSERT_EQ(font.GetGlyphIds(u"AB", 2, ids, false, 2, false), 2u);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], 3);
    GlyphMetrics metrics;
    ASSERT_TRUE(font.GetGlyphMetrics(2, &metrics));
    EXPECT_EQ(metrics.mAdvance, 8.0f); // 520 units at 16 pixels: 8.32, a whole 8 fitted
    GlyphImage* image = nullptr;
    ASSERT_TRUE(font.LockGlyph(&image, kGlyphIgnorable, 0, 0, 0));
    EXPECT_EQ(image->mPixels, nullptr);
    EXPECT_EQ(image->mWidth, 0);
    EXPECT_EQ(image->mFormat, 1);
    EXPECT_EQ(image->mMetrics.mAdvance, 0.0f);
    font.UnlockGlyph();
    ASSERT_TRUE(font.LockGlyph(&image, 2, 0, 0, 0));
    EXPECT_EQ(image->mMetrics.mAdvance, 8.0f);
    font.UnlockGlyph();
    EXPECT_EQ(font.GetRenderedGlyphs(), 1);
}

TEST(OutlineFont, EffectKindThreeRendersWithoutAProgram)
{
    OpenedFont opened(Fixture("cmap4.ttf"));
    ASSERT_TRUE(opened.opened);
    OutlineFont& font = opened.font;
    font.SetEffect(3, 1, 1, 0xFFFFFFFF, 0xFF000000, 0);
    ASSERT_TRUE(font.SetSize(16, 0, 0));
    EXPECT_EQ(font.GetGlyphImageFormat(), 32);
    GlyphImage* image = nullptr;
    ASSERT_TRUE(font.LockGlyph(&image, 2, 0, 0, 0));
    EXPECT_EQ(image->mFormat, 32);
    ASSERT_NE(font.GetEffectRenderer(), nullptr);
    EXPECT_EQ(font.GetEffectRenderer()->GetProgramLength(), 0);
    font.UnlockGlyph();
}

TEST(OutlineFont, OutlineAndShadowPrograms)
{
    const auto words = [](uint32_t kind, float p1, float p2) {
        OpenedFont opened(Fixture("cmap4.ttf"));
        opened.font.SetEffect(kind, p1, p2, 0xFF0000FF, 0xFF00FF00, 0);
        opened.font.SetSize(16, 0, 0);
        FontMetrics m;
        opened.font.GetFontMetrics(&m); // builds the effect
        const GlyphEffectRenderer* r = opened.font.GetEffectRenderer();
        return std::vector<uint32_t>(r->GetProgram(), r->GetProgram() + r->GetProgramLength());
    };
    const uint32_t half = 0x3F000000u, one = 0x3F800000u, two = 0x40000000u, blur = 0x3F8CCCCDu;
    EXPECT_EQ(words(1, 2.7f, 0),
              (std::vector<uint32_t>{3, 0xFF00FF00, 8, 0, 5, half, one, 11, 17, 14, 3, 0xFF0000FF, 13, 17, 5, 1, 0}));
    EXPECT_EQ(words(2, 2.0f, -1.0f),
              (std::vector<uint32_t>{3, 0xFF00FF00, 4, 2, uint32_t(-1), 13, 16, two, blur, 2, 17, 14, 3, 0xFF0000FF, 4,
                                     0, 0, 13, 17, 5, 1, 0}));
}

TEST(OutlineFont, KerningOnlyForProportionalFaces)
{
    float out[2] = {9, 9};
    OpenedFont fixed(Fixture("fixedkern.ttf"));
    ASSERT_TRUE(fixed.opened);
    ASSERT_TRUE(fixed.font.SetSize(16, 0, 0));
    EXPECT_FALSE(fixed.font.GetKerning(2, 3, out, 0, 0));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    OpenedFont kerned(Fixture("kerned.ttf"));
    ASSERT_TRUE(kerned.font.SetSize(16, 0, 0));
    ASSERT_TRUE(kerned.font.GetKerning(2, 3, out, 0, 0));
    EXPECT_EQ(out[0], -40 * 1048 / 65536.0f); // -40 units at 16 pixels
    EXPECT_FALSE(kerned.font.GetKerning(2, 3, out, 1, 0)); // reversed: (B, A) has none
}

TEST(OutlineFont, AFailedRenderFailsOnlyThatGlyph)
{
    // Glyph 6 is a composite that holds itself: its render fails and takes the font's engine
    // context; the font sets the face up again and the next glyph renders.
    OpenedFont opened(Fixture("selfref.ttf"));
    ASSERT_TRUE(opened.opened);
    OutlineFont& font = opened.font;
    ASSERT_TRUE(font.SetSize(16, 0, 0));
    GlyphMetrics metrics;
    EXPECT_FALSE(font.GetGlyphMetrics(6, &metrics));
    EXPECT_EQ(font.GetError(), 10005);
    EXPECT_EQ(font.GetScaler(), nullptr);
    GlyphImage* image = nullptr;
    EXPECT_FALSE(font.LockGlyph(&image, 6, 0, 0, 0));
    ASSERT_TRUE(font.LockGlyph(&image, 2, 0, 0, 0));
    EXPECT_EQ(image->mMetrics.mAdvance, 8.0f);
    font.UnlockGlyph();
    ASSERT_TRUE(font.GetGlyphMetrics(3, &metrics));
    FontMetrics m;
    ASSERT_TRUE(font.GetFontMetrics(&m));
    EXPECT_EQ(m.mAscent, 800 * 1048 / 65536.0f); // the size came back with the new scaler
}

TEST(OutlineFont, LayoutTablesWithTheOption)
{
    OpenedFont without("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!without.opened)
        GTEST_SKIP() << "fonts-dejavu-core not installed";
    EXPECT_FALSE(without.font.GetLayoutTables()->IsLoaded());
    Zo::IO::IStream* stream = FileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    OutlineFont font;
    font.SetOption(Font::kOptionLayoutTables, 1);
    ASSERT_TRUE(font.Open(stream, 0));
    EXPECT_TRUE(font.GetLayoutTables()->SupportsScript("arab", nullptr));
    font.Close();
    stream->Release();
}

TEST(OutlineFontServer, CollectionsRegisterEachFaceUpToThirtyTwo)
{
    FontServer server;
    for (const auto& [file, expected] : {std::pair<const char*, uint32_t>{"three.ttc", 3}, {"forty.ttc", 32}}) {
        Zo::IO::IStream* stream = FileBytes(Fixture(file));
        ASSERT_NE(stream, nullptr) << file;
        EXPECT_EQ(server.AddFontStream(stream, kFontKindOutline), expected) << file;
        stream->Release();
    }
    EXPECT_EQ(server.EnumerateFaces(nullptr, 0), 35u);
    ZoText::TextStyle request;
    request.SetFamily("FixtureThree02");
    request.mSize = 20;
    Font* font = server.GetFont(&request, nullptr, 0, 0x41, -1, false);
    ASSERT_NE(font, nullptr);
    FontDescription d;
    ASSERT_TRUE(font->GetDescription(&d));
    EXPECT_EQ(Family(d), u"FixtureThree02");
    EXPECT_EQ(d.mSize, 20.0f);
    font->Release();
}

TEST(OutlineFontServer, FontsOfOneFaceShareItsFaceData)
{
    FontServer server;
    Zo::IO::IStream* stream = FileBytes(Fixture("cmap4.ttf"));
    ASSERT_EQ(server.AddFontStream(stream, kFontKindOutline), 1u);
    stream->Release();
    ZoText::TextStyle request;
    request.SetFamily("Fixture");
    request.mSize = 10;
    Font* small = server.GetFont(&request, nullptr, 0, 0x41, -1, true);
    request.mSize = 30;
    Font* large = server.GetFont(&request, nullptr, 0, 0x41, -1, true);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, large);
    FaceData* face = static_cast<OutlineFont*>(small)->GetFaceData();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(static_cast<OutlineFont*>(large)->GetFaceData(), face);
    // The entry, both fonts (and the entry's references to them) hold the face data.
    EXPECT_GE(face->mRefCount.load(), 3);
    EXPECT_EQ(small->GetSize(), 10.0f);
    EXPECT_EQ(large->GetSize(), 30.0f);
    small->Release();
    large->Release();
    EXPECT_EQ(server.RemoveFamily(u"Fixture"), 1u);
}

// Kept fonts of one face and size with the same effect kind but other effect colours or widths
// are fonts of their own: each draws the effect it was asked for (an outline white round white
// glyphs is not the black one), and the same request again gets its own font back.
TEST(OutlineFontServer, AKeptFontIsReusedOnlyForTheSameEffect)
{
    FontServer server;
    Zo::IO::IStream* stream = FileBytes(Fixture("cmap4.ttf"));
    ASSERT_EQ(server.AddFontStream(stream, kFontKindOutline), 1u);
    stream->Release();
    ZoText::TextStyle request;
    request.SetFamily("Fixture");
    request.mSize = 12;
    request.mEffect = 1;
    request.mEffectParam1 = 1;
    request.mEffectColor1 = request.mEffectColor2 = 0xFFFFFFFFu;
    Font* white = server.GetFont(&request, nullptr, 0, 0x41, -1, true);
    request.mEffectColor2 = 0xFF000000u;
    Font* black = server.GetFont(&request, nullptr, 0, 0x41, -1, true);
    request.mEffectParam1 = 2;
    Font* wider = server.GetFont(&request, nullptr, 0, 0x41, -1, true);
    request.mEffectParam1 = 1;
    Font* again = server.GetFont(&request, nullptr, 0, 0x41, -1, true);
    ASSERT_NE(white, nullptr);
    ASSERT_NE(black, nullptr);
    ASSERT_NE(wider, nullptr);
    EXPECT_NE(white, black);
    EXPECT_NE(black, wider);
    EXPECT_EQ(again, black);
    FontDescription d;
    ASSERT_TRUE(black->GetDescription(&d));
    EXPECT_EQ(d.mEffect, 1u);
    EXPECT_EQ(d.mEffectColour2, 0xFF000000u);
    ASSERT_TRUE(white->GetDescription(&d));
    EXPECT_EQ(d.mEffectColour2, 0xFFFFFFFFu);
    ASSERT_TRUE(wider->GetDescription(&d));
    EXPECT_EQ(d.mEffectParam1, 2.0f);
    for (Font* font : {white, black, wider, again})
        font->Release();
}

TEST(OutlineFontServer, InitRegistersTheBuiltInFont)
{
    FontServer server;
    server.Init();
    server.AddFontFile(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0);
    server.Clear();
    server.Init();
    FontDescription faces[4];
    ASSERT_EQ(server.EnumerateFaces(faces, 4), 1u);
    EXPECT_EQ(Family(faces[0]), u"Embedded");
    EXPECT_EQ(faces[0].mStyle, 0);
    EXPECT_EQ(faces[0].mWeight, 400.0f);
    ZoText::TextStyle request;
    request.SetFamily("Embedded");
    Font* font = server.GetFont(&request, nullptr, 0, 0x41, -1, false);
    ASSERT_NE(font, nullptr);
    uint16_t glyph = 0;
    EXPECT_EQ(font->GetGlyphIds(u"~", 1, &glyph, false, 2, true), 1u);
    EXPECT_NE(glyph, kGlyphMissing);
    EXPECT_TRUE(font->HasGlyph(0xA0, -1));
    font->Release();
}

// The packaged fonts' CFF stand-in and a Type 1 text font open through the font server's outline
// fonts and render images (the Type 1 glyph fitted by its stem hints).
TEST(OutlineFont, CffAndType1FacesRender)
{
    for (const char* path : {"/usr/share/fonts/opentype/urw-base35/NimbusSansNarrow-Bold.otf",
                             "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"}) {
        OpenedFont opened(path);
        ASSERT_TRUE(opened.opened) << path;
        OutlineFont& font = opened.font;
        ASSERT_TRUE(font.SetSize(16, 0, 0));
        uint16_t id = 0;
        ASSERT_EQ(font.GetGlyphIds(u"H", 1, &id, false, 1, false), 1u);
        EXPECT_NE(id, 0);
        GlyphImage* image = nullptr;
        ASSERT_TRUE(font.LockGlyph(&image, id, 0, 0, 0)) << path;
        ASSERT_NE(image->mPixels, nullptr) << path;
        EXPECT_GT(image->mWidth, 5) << path;
        // A 16-pixel capital stands about 11 to 12 pixels tall (cap height 0.72 em).
        EXPECT_GE(image->mHeight, 11) << path;
        EXPECT_LE(image->mHeight, 13) << path;
        int32_t ink = 0;
        for (int32_t i = 0; i < image->mStride * image->mHeight; ++i)
            ink += static_cast<const uint8_t*>(image->mPixels)[i] != 0;
        EXPECT_GT(ink, 10) << path;
        font.UnlockGlyph();
    }
}

// The text system's outline fonts are grid fitted by the font's TrueType programs: the 12-pixel
// "a" of Liberation Sans is the engine's hinted image, not its unhinted one.
TEST(OutlineFont, TrueTypeGlyphsAreHintedByTheirPrograms)
{
    const std::string path = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
    OpenedFont opened(path);
    if (!opened.opened)
        GTEST_SKIP() << path << " is not installed";
    OutlineFont& font = opened.font;
    ASSERT_TRUE(font.SetSize(12, 0, 0));
    uint16_t id = 0;
    ASSERT_EQ(font.GetGlyphIds(u"a", 1, &id, false, 1, false), 1u);
    GlyphImage* image = nullptr;
    ASSERT_TRUE(font.LockGlyph(&image, id, 0, 0, 0));
    ASSERT_EQ(image->mFormat, 1);
    const std::vector<uint8_t> text(static_cast<const uint8_t*>(image->mPixels),
                                    static_cast<const uint8_t*>(image->mPixels) + image->mStride * image->mHeight);
    const int32_t width = image->mWidth, height = image->mHeight, stride = image->mStride;
    font.UnlockGlyph();

    // The engine's own renders of the glyph, with and without grid fitting.
    const ZoTextEngineTest::Bytes bytes = ZoTextEngineTest::ReadFile(path);
    int error = -1;
    FontMemory* mem = FontMemory_Create(&error, 501);
    ASSERT_EQ(error, 0);
    FontStream* stream = FontStream_NewMemory(mem, bytes.data(), uint32_t(bytes.size()), nullptr);
    FontObject* face = FontObject_Open(mem, kFontKindTrueType, 0, stream, nullptr, nullptr, &error);
    ASSERT_EQ(error, 0);
    GlyphScaler* scaler = GlyphScaler_New(mem, face, &error);
    const int32_t matrix[4] = {12 << 16, 0, 0, 12 << 16};
    GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 1, &error);
    ASSERT_EQ(error, 0);
    const auto render = [&](uint16_t flags) {
        GlyphScaler_RenderGlyph(scaler, id, 0, 0, 0, flags, &error);
        EXPECT_EQ(error, 0);
        return std::vector<uint8_t>(scaler->image, scaler->image + scaler->rowBytes * scaler->height);
    };
    const std::vector<uint8_t> hinted = render(kRenderDefault);
    EXPECT_EQ(scaler->width, width);
    EXPECT_EQ(scaler->height, height);
    EXPECT_EQ(scaler->rowBytes, stride);
    EXPECT_EQ(hinted, text);
    const std::vector<uint8_t> unhinted = render(uint16_t(kRenderDefault & ~kRenderGridFit));
    EXPECT_NE(unhinted, text);
    GlyphScaler_Delete(scaler, &error);
    FontObject_Delete(face, nullptr);
    FontStream_Release(stream, nullptr);
    FontMemory_Destroy(mem);
}

// The hinted advances of the game's faces (and Liberation Sans) at the sizes the screens use,
// as FreeType 2.12 gives them for hinted glyphs with its classic TrueType interpreter
// (interpreter version 35; the CFF face through its own hinter): "NEXT:Amw" for each face and
// size. The fonts' programs may move the advance phantom point, and the advance is the fitted
// one: DejaVu Sans Bold at 15 pixels has N 12, X 13 and A 11, where the rounded unhinted
// advances (FreeType's default interpreter, which leaves advances alone) are 13, 12 and 12.
TEST(OutlineFont, HintedAdvancesEqualFreeTypeClassicInterpreter)
{
    struct Row
    {
        const char* face;
        int size;
        int advances[8];
    };
    const Row rows[] = {
        {"dejavu/DejaVuSans-Bold.ttf", 7, {6, 5, 5, 5, 3, 5, 7, 6}},
        {"dejavu/DejaVuSans-Bold.ttf", 12, {10, 8, 9, 8, 5, 9, 12, 12}},
        {"dejavu/DejaVuSans-Bold.ttf", 15, {12, 10, 13, 10, 6, 11, 16, 14}},
        {"dejavu/DejaVuSans-Bold.ttf", 20, {17, 14, 15, 14, 8, 15, 21, 18}},
        {"dejavu/DejaVuSans-Bold.ttf", 30, {25, 21, 23, 20, 12, 23, 31, 28}},
        {"dejavu/DejaVuSansCondensed-Bold.ttf", 7, {5, 4, 5, 4, 3, 5, 7, 6}},
        {"dejavu/DejaVuSansCondensed-Bold.ttf", 12, {9, 7, 8, 7, 4, 8, 11, 10}},
        {"dejavu/DejaVuSansCondensed-Bold.ttf", 15, {11, 9, 10, 9, 5, 10, 14, 12}},
        {"dejavu/DejaVuSansCondensed-Bold.ttf", 20, {15, 12, 14, 12, 7, 14, 19, 17}},
        {"dejavu/DejaVuSansCondensed-Bold.ttf", 30, {23, 18, 21, 18, 11, 21, 28, 25}},
        {"urw-base35/NimbusSansNarrow-Bold.otf", 7, {4, 4, 4, 4, 2, 4, 5, 4}},
        {"urw-base35/NimbusSansNarrow-Bold.otf", 12, {7, 7, 7, 6, 3, 7, 9, 8}},
        {"urw-base35/NimbusSansNarrow-Bold.otf", 15, {9, 8, 8, 8, 4, 9, 11, 10}},
        {"urw-base35/NimbusSansNarrow-Bold.otf", 20, {12, 11, 11, 10, 5, 12, 15, 13}},
        {"urw-base35/NimbusSansNarrow-Bold.otf", 30, {18, 16, 16, 15, 8, 18, 22, 19}},
        {"liberation/LiberationSans-Regular.ttf", 7, {5, 5, 5, 5, 2, 5, 6, 5}},
        {"liberation/LiberationSans-Regular.ttf", 12, {9, 8, 7, 7, 3, 7, 11, 9}},
        {"liberation/LiberationSans-Regular.ttf", 15, {10, 10, 9, 9, 4, 9, 13, 11}},
        {"liberation/LiberationSans-Regular.ttf", 20, {13, 13, 13, 12, 6, 13, 16, 15}},
        {"liberation/LiberationSans-Regular.ttf", 30, {22, 20, 19, 19, 8, 19, 25, 21}},
    };
    const char16_t text[] = u"NEXT:Amw";
    for (const Row& row : rows) {
        const std::string face = row.face;
        const std::string path =
            (face.ends_with(".otf") ? "/usr/share/fonts/opentype/" : "/usr/share/fonts/truetype/") + face;
        OpenedFont opened(path);
        if (!opened.opened) {
            ADD_FAILURE() << path << " is not installed";
            continue;
        }
        OutlineFont& font = opened.font;
        font.SetSmooth(1); // the screens' anti-aliased glyphs
        ASSERT_TRUE(font.SetSize(float(row.size), 0, 0));
        for (size_t i = 0; i < 8; ++i) {
            uint16_t id = 0;
            ASSERT_EQ(font.GetGlyphIds(&text[i], 1, &id, false, 1, false), 1u);
            GlyphMetrics metrics;
            ASSERT_TRUE(font.GetGlyphMetrics(id, &metrics));
            EXPECT_EQ(metrics.mAdvance, float(row.advances[i]))
                << face << " at " << row.size << " px, '" << char(text[i]) << "'";
        }
    }
}

// The screens ask for pixel sizes, which reach the font as points at 96 dots per inch: 15
// pixels are 11.25 points and fit 15 pixels per em, with the advances of the table above. A
// size fits whole pixels per em, and 7.5 pixels (5.625 points) fit 7: 96/72 kept in 16.16
// (87381/65536) makes the size 7.49997 pixels before it is rounded to the nearest whole one.
TEST(OutlineFont, ScreenSizesInPointsAtNinetySixDotsPerInch)
{
    struct Row
    {
        float points;
        int advances[5];
    };
    const Row rows[] = {
        {11.25f, {12, 10, 13, 10, 6}},
        {5.625f, {6, 5, 5, 5, 3}},
    };
    const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const char16_t text[] = u"NEXT:";
    for (const Row& row : rows) {
        OpenedFont opened(path);
        ASSERT_TRUE(opened.opened) << path << " is not installed";
        OutlineFont& font = opened.font;
        font.SetOption(Font::kOptionResolution, 96);
        font.SetSmooth(1);
        ASSERT_TRUE(font.SetSize(row.points, 0, 0));
        for (size_t i = 0; i < 5; ++i) {
            uint16_t id = 0;
            ASSERT_EQ(font.GetGlyphIds(&text[i], 1, &id, false, 1, false), 1u);
            GlyphMetrics metrics;
            ASSERT_TRUE(font.GetGlyphMetrics(id, &metrics));
            EXPECT_EQ(metrics.mAdvance, float(row.advances[i])) << row.points << " points, '" << char(text[i]) << "'";
        }
    }
}
