/*
 * Drives the engine through the interfaces it hands out: glyph caches, font servers, style
 * managers and layouts. MemoryPages stands in for the renderer, so the tests can read the bytes
 * written to a page and count locks and releases. Fonts enter a server from a stream, a file or a
 * resource key; a layout then names a font and glyph, and the cache finds its page and texture
 * coordinates. Objects made by the engine are given back with Release, and the pages must outlive
 * the cache that uses them.
 */
#include "text/TextEngineService.h"

#include "testing/paths/TestPaths.h"
#include "text/fonts/FontServer.h"

#include <gtest/gtest.h>

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/io/PathUtil.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace ZoText;

namespace {

// Pages in memory with a count of open locks.
class MemoryPages final : public IGlyphPageOwner
{
public:
    void* CreateGlyphPage(uint32_t size) override
    {
        // DXT3 stores a 4 by 4 block in 16 bytes, one byte per texel, so a page needs size * size
        // bytes. The fill of 0xAB makes bytes that were never written easy to tell apart.
        mPages.emplace_back(size_t(size) * size, 0xAB);
        mSizes.push_back(size);
        return &mPages.back();
    }
    bool LockGlyphPage(void* page, void** pixels, uint32_t* pitch) override
    {
        // Counting up here and down in UnlockGlyphPage shows a test whether a page is still open:
        // 0 means that locks and unlocks balance.
        ++mLocked;
        *pixels = static_cast<std::vector<uint8_t>*>(page)->data();
        *pitch = mSizes.back() * 4; // a row of DXT3 blocks
        return true;
    }
    bool UnlockGlyphPage(void*) override
    {
        --mLocked;
        return true;
    }
    void ReleaseGlyphPage(void*) override { ++mReleased; }

    std::vector<std::vector<uint8_t>> mPages;
    std::vector<uint32_t> mSizes;
    int mLocked = 0, mReleased = 0;

    // CreateGlyphPage returns addresses of elements in mPages. The reserve keeps them valid, since
    // a vector moves its elements when it outgrows its capacity; this holds for up to 8 pages.
    MemoryPages() { mPages.reserve(8); }
};

} // namespace

TEST(TextEngineService, RendererCachePagesAreDxt3AndMadeOnDemand)
{
    MemoryPages pages;
    TextEngineService engine;
    IGlyphCache* cache = engine.CreateGlyphCache(&pages, 1024, 8);
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(pages.mPages.empty()); // Init (1, 0): no page until a glyph needs one
    // The rows alternate between alpha 0xF0 and 0. DXT3 keeps 4 bits of alpha per texel, so 0xF0
    // becomes 15 and a row of four fills two bytes: bytes 0 and 1 of the block are 0xFF, bytes 2
    // and 3 are 0.
    const uint8_t alpha[16] = {0xF0, 0xF0, 0xF0, 0xF0, 0, 0, 0, 0, 0xF0, 0xF0, 0xF0, 0xF0, 0, 0, 0, 0};
    CachedGlyph out;
    ASSERT_TRUE(cache->AddGlyph(1, 65, alpha, 4, 4, 4, 8, out));
    ASSERT_EQ(pages.mSizes.size(), 1u);
    EXPECT_EQ(pages.mSizes[0], 512u);
    EXPECT_EQ(out.mTexture->Format(), 3u);
    EXPECT_EQ(pages.mLocked, 1); // open for writing until the owner ends the update
    EXPECT_TRUE(cache->EndUpdate(out.mTexture));
    EXPECT_EQ(pages.mLocked, 0);
    // The glyph at (4, 0) of the second column: block 1 of row 0, nibbles 15 and 0 by rows.
    const uint8_t* block = pages.mPages[0].data() + 4 / 4 * 16;
    EXPECT_EQ(block[0], 0xFF);
    EXPECT_EQ(block[2], 0x00);
    // The first 8 bytes of a DXT3 block hold alpha, so the colours begin at byte 8.
    EXPECT_EQ(block[8], 0xFF); // colour 0 of a cleared block: white
    // Shutdown gives the pages back to their owner; the cache object itself lives on until
    // Release.
    cache->Shutdown();
    EXPECT_EQ(pages.mReleased, 1);
    cache->Release();
}

// The first server made becomes the current one and a second doesn't replace it. When the first
// goes, nothing is current: the role does not pass to the second.
TEST(TextEngineService, FontServerIsTheLibrarysCurrentOneWhileItLives)
{
    TextEngineService engine;
    EXPECT_EQ(engine.GetCurrentFontServer(), nullptr);
    IFontServer* fonts = engine.CreateFontServer();
    ASSERT_NE(GetFontServer(false), nullptr);
    EXPECT_EQ(engine.GetCurrentFontServer(), fonts);
    // A file that can't be opened adds no fonts, so the answer is 0.
    EXPECT_EQ(fonts->AddFontFile(u"/nonexistent/arial.ttf", 0), 0u);
    FontServer* current = GetFontServer(false);
    IFontServer* second = engine.CreateFontServer(); // a web view's own: the first stays current
    EXPECT_EQ(GetFontServer(false), current);
    EXPECT_EQ(engine.GetCurrentFontServer(), fonts);
    fonts->Shutdown();
    fonts->Release();
    EXPECT_EQ(GetFontServer(false), nullptr);
    EXPECT_EQ(engine.GetCurrentFontServer(), nullptr);
    second->Release();
    EXPECT_EQ(GetFontServer(false), nullptr);

    // A server current by other means is not one of the engine's.
    FontServer own;
    SetFontServer(&own);
    EXPECT_EQ(engine.GetCurrentFontServer(), nullptr);
    // Unset before own goes out of scope, or the library would keep a pointer to a destroyed
    // object.
    SetFontServer(nullptr);

    IStyleManager* styles = engine.CreateStyleManager();
    TextStyle style;
    style.mSize = 31.0f;
    EXPECT_TRUE(styles->AddStyle(0x07E363F4, style));
    TextStyle out;
    ASSERT_TRUE(styles->GetStyle(0x07E363F4, out));
    EXPECT_EQ(out.mSize, 31.0f);
    EXPECT_TRUE(styles->RemoveStyle(0x07E363F4));
    EXPECT_FALSE(styles->GetStyle(0x07E363F4, out));
    styles->Release();
}

TEST(TextEngineService, WebViewsReachTheFontsOfTheServer)
{
    const std::string text = "Family: Web\nSize: 14\nGlyphMetricsMap: 1 65 0 0 0 8 10 1 9 10\nCharMapSet: 1 65 65\n";
    auto* stream = new Zo::IO::MemoryStream(const_cast<char*>(text.data()), uint32_t(text.size()), true, false);
    // The test holds this reference for itself and gives it up at the end, after the server has
    // been released.
    stream->AddRef();
    TextEngineService engine;
    IFontServer* fonts = engine.CreateFontServer();
    EXPECT_EQ(fonts->AddFontStream(stream, 1), 1u);
    TextStyle request;
    // The font calls itself "Web", so this also shows that families are found regardless of letter
    // case.
    request.SetFamily("web");
    IFont* out[2] = {};
    IFont* font = fonts->GetFont(&request, out, 2, u'A', -1, false);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(out[0], font);
    FontDescription description;
    ASSERT_TRUE(font->GetDescription(description));
    EXPECT_EQ(description.mSize, 14.0f);
    GlyphMetrics metrics;
    ASSERT_TRUE(font->GetGlyphMetrics(65, metrics));
    EXPECT_EQ(metrics.mAdvance, 10.0f);
    // The font is returned and also stored in out[0], but that is one reference: a single Release
    // brings the count to 0.
    EXPECT_EQ(font->Release(), 0);
    IFont* made = fonts->CreateFont(4);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Release(), 0);
    // Some kinds can't be created this way; the answer is then null and there is nothing to
    // release.
    EXPECT_EQ(fonts->CreateFont(3), nullptr);
    fonts->Release();
    stream->Release();
}

TEST(TextEngineService, LaidOutGlyphsOfABitmapFontAreDrawnFromItsPage)
{
    MemoryPages pages;
    TextEngineService engine;
    IFontServer* fonts = engine.CreateFontServer();
    IGlyphCache* cache = engine.CreateGlyphCache(&pages, 1024, 8);
    // The cache has to be set before the font is added, because the font's texture becomes a page
    // of this cache while the font loads.
    fonts->SetGlyphCache(cache);
    const std::string path = QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Fonts/SampleSans.bmpFont";
    std::u16string wide;
    ASSERT_EQ(fonts->AddFontFile(AssignUtf8ToWide(wide, path.c_str()).c_str(), 0), 1u);
    ITextLayout* layout = engine.CreateLayout();
    TextStyle style;
    style.SetFamily("Sample Sans");
    style.mSize = 16.0f;
    layout->SetStyle(style);
    PageGlyph out[4];
    ASSERT_EQ(layout->Layout(u"AV", 2, out, 4), 2u);
    ASSERT_NE(out[0].mFont, nullptr);
    EXPECT_EQ(out[0].mGlyph, 65u);
    EXPECT_LT(out[0].mAdvance, 11.0f); // "A" "V" kerns

    // The layout filled in the font and glyph; this call adds the page and the texture
    // coordinates, which it can do only for a record that names a font.
    ASSERT_TRUE(cache->PlaceGlyph(out[0]));
    ASSERT_EQ(pages.mSizes.size(), 1u); // the font's texture, made into a page when it loaded
    EXPECT_EQ(pages.mSizes[0], 256u);
    EXPECT_EQ(out[0].mPage, &pages.mPages[0]);
    EXPECT_GT(out[0].mU1, out[0].mU0);
    EXPECT_EQ(pages.mLocked, 0);
    // The page holds the decoded texture as DXT3: its first block (the texture's transparent
    // corner) is cleared to alpha 0, not the page's fill.
    EXPECT_EQ(pages.mPages[0][0], 0x00);

    PageGlyph none{};
    EXPECT_FALSE(cache->PlaceGlyph(none));
    layout->Release();
    fonts->Release();
    cache->Shutdown();
    cache->Release();
}

namespace {

// The opener is a plain function without a context argument, so the key it was asked for is passed
// to the test through this global.
Zo::ResourceKey gOpenedKey{};

// Opens DejaVu Sans for any key (null for the key it is told to refuse).
Zo::IO::IStream* OpenDejaVu(const Zo::ResourceKey& key)
{
    gOpenedKey = key;
    if (key.mInstance == 1)
        return nullptr;
    // The test needs the font at this path. If the file is not there, the stream is made with no
    // bytes.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto* stream = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), false);
    // The reference taken here goes along with the returned pointer.
    stream->AddRef();
    return stream;
}

} // namespace

TEST(TextEngineService, PackagedFontsAreReadThroughTheResourceOpener)
{
    TextEngineService engine;
    IFontServer* fonts = engine.CreateFontServer();
    const Zo::ResourceKey key{0x7EC39112, 0x027C5CEF, 0x0248E873};
    EXPECT_FALSE(fonts->AddFontResource(key)); // no opener yet
    engine.SetResourceStreamOpener(&OpenDejaVu);
    EXPECT_TRUE(fonts->AddFontResource(key));
    EXPECT_EQ(gOpenedKey, key);
    // The opener returns null for instance 1, and the server reports that as a failure.
    EXPECT_FALSE(fonts->AddFontResource(Zo::ResourceKey{1, 0x027C5CEF, 0x0248E873}));
    FontDescription faces[4];
    // Only the one successful call added a face; the attempt without an opener and the refused key
    // left nothing behind.
    ASSERT_EQ(fonts->EnumerateFaces(faces, 4), 2u); // with the built-in font
    EXPECT_TRUE(engine.HasGlyphRasteriser()); // the engine's scan converter
    engine.SetResourceStreamOpener(nullptr);
    fonts->Shutdown();
    fonts->Release();
}
