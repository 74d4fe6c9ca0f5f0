/*
 * Checks the text system, its glyph pages and the text drawer on a real texture manager and
 * device, with a fake text engine in place of the real one. The fake records the fonts, styles and
 * shutdown calls it receives and hands out glyphs of a fixed size, so that widths, page changes
 * and quad corners can be worked out by hand. The fixture creates the device before the texture
 * manager and takes them down in the opposite order, after stopping the text system. Tests that
 * draw also create the buffer draw themselves, because the drawer draws nothing without it.
 */
#include "graphics/core/text/GlyphPages.h"
#include "graphics/core/text/TextDrawer.h"
#include "graphics/core/text/TextSystem.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "app/kernel/AppServiceTables.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

namespace {

// A text engine that records what it is given: every glyph is 10 wide and 16 high on a line
// of 16; the glyph cache puts four glyphs on each page it asks for.
class cFakeEngine final : public ZoText::ITextEngine
{
public:
    // Like the fake's other services, this deletes itself in Release and keeps what it records in
    // the engine, so the tests can still read it after Stop.
    struct Fonts final : ZoText::IFontServer
    {
        explicit Fonts(cFakeEngine* e) : engine(e) {}
        uint32_t AddFontFile(const char16_t* path, int32_t kind) override
        {
            // Narrows each UTF-16 unit to one char, which keeps ASCII paths intact.
            engine->mFontFiles.push_back(std::string(path, path + std::char_traits<char16_t>::length(path)));
            engine->mFontKinds.push_back(kind);
            // Any value but 0 counts as success for Start, which logs a font as missing on 0.
            return 1;
        }
        bool AddFontResource(const Zo::ResourceKey& key) override
        {
            engine->mFontKeys.push_back(key);
            return true;
        }
        void SetGlyphCache(ZoText::IGlyphCache* cache) override { engine->mCacheSet.push_back(cache); }
        void Shutdown() override { engine->mLog.push_back("fonts shutdown"); }
        void Release() override { delete this; }
        cFakeEngine* engine;
    };
    struct Styles final : ZoText::IStyleManager
    {
        explicit Styles(cFakeEngine* e) : engine(e) {}
        bool AddStyle(uint32_t id, const ZoText::TextStyle& style) override
        {
            engine->mStyles[id] = style;
            return true;
        }
        bool RemoveStyle(uint32_t id) override { return engine->mStyles.erase(id) == 1; }
        bool GetStyle(uint32_t id, ZoText::TextStyle& out) const override
        {
            auto found = engine->mStyles.find(id);
            if (found == engine->mStyles.end())
                return false;
            out = found->second;
            return true;
        }
        // Together with the font server's shutdown entry this shows the order in which Stop takes
        // the services down.
        void Release() override { engine->mLog.push_back("styles release"); delete this; }
        cFakeEngine* engine;
    };
    struct Cache final : ZoText::IGlyphCache
    {
        explicit Cache(ZoText::IGlyphPageOwner* o) : owner(o) {}
        bool PlaceGlyph(ZoText::PageGlyph& glyph) override
        {
            // Glyphs are keyed by their code, so a repeated letter takes no new place. A page is
            // requested when 0, 4, 8 and so on glyphs are placed: in "abcdef" the letters a to d
            // share the first page, and e and f go to the second.
            auto found = placed.find(glyph.mGlyph);
            if (found == placed.end()) {
                if (placed.size() % 4 == 0)
                    pages.push_back(owner->CreateGlyphPage(64));
                found = placed.emplace(glyph.mGlyph, pages.back()).first;
            }
            glyph.mPage = found->second;
            return glyph.mPage != nullptr;
        }
        // Gives no page back, so the pages stay with their owner until it is destroyed.
        void Shutdown() override {}
        void Release() override { delete this; }
        ZoText::IGlyphPageOwner* owner;
        std::map<uint32_t, void*> placed;
        std::vector<void*> pages;
    };
    struct Layouter final : ZoText::ITextLayout
    {
        void SetStyle(const ZoText::TextStyle& s) override { style = s; }
        uint32_t Layout(const char16_t* text, size_t length, ZoText::PageGlyph* out, uint32_t capacity) override
        {
            uint32_t n = 0;
            // Glyph n starts at x = 10 n with an advance of 10 and a line height of 16. The
            // character itself serves as the glyph code, and the page stays null until the cache
            // places the glyph.
            for (; n < length && n < capacity; ++n)
                out[n] = {10.0f * n, 0, 10, 16, 0, 0, 1, 1, 10, 16, uint32_t(text[n]), nullptr};
            return n;
        }
        void Release() override { delete this; }
        ZoText::TextStyle style;
    };

    ZoText::IFontServer* CreateFontServer() override { return new Fonts(this); }
    ZoText::IStyleManager* CreateStyleManager() override { return new Styles(this); }
    ZoText::IGlyphCache* CreateGlyphCache(ZoText::IGlyphPageOwner* owner, uint32_t, uint32_t) override
    {
        mCache = new Cache(owner);
        return mCache;
    }
    ZoText::ITextLayout* CreateLayout() override { return new Layouter; }

    std::vector<std::string> mFontFiles, mLog;
    std::vector<int32_t> mFontKinds;
    std::vector<Zo::ResourceKey> mFontKeys;
    std::vector<ZoText::IGlyphCache*> mCacheSet;
    std::map<uint32_t, ZoText::TextStyle> mStyles;
    // Not owned: the cache deletes itself when the system stops, so this may be read only while
    // the system runs.
    Cache* mCache = nullptr;
};

std::string Family(const ZoText::TextStyle& style)
{
    std::string out;
    for (const char16_t* c = style.mFamilyNames[0]; *c; ++c)
        out += char(*c);
    return out;
}

class TextSystemTest : public ::testing::Test
{
protected:
    // GoogleTest calls TearDown even when an assertion in here fails.
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
        mTextures = new cTextureManager;
        mTextures->AddRef();
        ASSERT_TRUE(mTextures->Initialize());
    }
    void TearDown() override
    {
        // Stopping comes first, since the glyph pages are textures of mTextures. It also has to
        // happen before the members are destroyed: mLog goes before mSystem, and the system's log
        // function writes to mLog.
        mSystem.Stop();
        mTextures->Shutdown();
        mTextures->Release();
        tz::graphics::Shutdown();
    }
    // With no table given, none of the system fonts is registered, and each of them is logged as
    // missing.
    void Start(const std::string& table = "")
    {
        cTextSystem::Settings settings;
        settings.textures = mTextures;
        settings.fontTable = table;
        settings.log = [this](const char* line) { mLog.push_back(line); };
        ASSERT_TRUE(mSystem.Start(&mEngine, settings));
    }

    cTextureManager* mTextures = nullptr;
    // Declared before mSystem and therefore destroyed after it, so the engine outlives the system
    // that points to it.
    cFakeEngine mEngine;
    cTextSystem mSystem;
    std::vector<std::string> mLog;
};

TEST_F(TextSystemTest, StartRegistersFontsStylesAndTheCache)
{
    // A table whose arial.ttf stands in with a file that exists (the table itself) and whose
    // times.ttf names one that does not.
    const Zo::Test::ScratchDirectory folder; // removed with the table however the test ends
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder / "fonts";
    const std::string table = "arial.ttf " + path + "\ntimes.ttf /nonexistent/times.ttf\n";
    folder.WriteFile("fonts", table);
    ASSERT_EQ(folder.ReadFile("fonts"), table);
    Start(path);
    // Only arial.ttf gets through. The fake does not open the file, so the table can pass for a
    // font; Start itself checks only that the path exists.
    EXPECT_EQ(mEngine.mFontFiles, std::vector<std::string>{path});
    EXPECT_EQ(mEngine.mFontKinds, std::vector<int32_t>{0}); // the kind comes from the extension
    int skipped = 0;
    for (const std::string& line : mLog)
        skipped += line.find("missing, skipped") != std::string::npos;
    // Of the 14 system fonts one is added: times.ttf fails because its file does not exist, and
    // the other twelve have no line in the table. The game fonts add no message, as the fake
    // accepts every key.
    EXPECT_EQ(skipped, 13);
    // The fake engine has no glyph rasteriser: said once.
    EXPECT_EQ(std::count(mLog.begin(), mLog.end(), "text system: glyph rasteriser absent, outline glyphs have metrics only"),
              1);
    ASSERT_EQ(mEngine.mFontKeys.size(), 3u);
    // FNV-1 of "zopirulen-rgds".
    EXPECT_EQ(mEngine.mFontKeys[0], (Zo::ResourceKey{0x7EC39112, 0x027C5CEF, 0x0248E873}));
    ASSERT_EQ(mEngine.mStyles.size(), 8u);
    EXPECT_EQ(Family(mEngine.mStyles[0x07E364B1]), "Impact");
    EXPECT_EQ(mEngine.mStyles[0x07E363F5].mPitch, 1);
    // Size and colour are the defaults of TextStyle, because Start sets only the family and the
    // pitch.
    EXPECT_EQ(mEngine.mStyles[0x07E363F7].mSize, 12.0f);
    EXPECT_EQ(mEngine.mStyles[0x07E363F7].mColor, 0xFFFFFFFFu);
    EXPECT_EQ(GetGlyphRenderer(), mSystem.GetGlyphCache());

    mSystem.Stop();
    // The map belongs to the engine and not to the style manager, so it is empty only because Stop
    // removed each style by its id.
    EXPECT_TRUE(mEngine.mStyles.empty());
    EXPECT_EQ(GetGlyphRenderer(), nullptr);
    EXPECT_EQ(mEngine.mLog, (std::vector<std::string>{"styles release", "fonts shutdown"}));
}

TEST_F(TextSystemTest, FontTablesSkipCommentsAndMalformedLines)
{
    const auto table = ParseFontTable("# comment\narial.ttf  /a/b.ttf # stand-in\n\nlonely\n  cour.ttf\t/c.ttf\r\n");
    // Two of the five lines survive: the first is all comment, the third is empty and "lonely" has
    // no path. The last pair also shows leading blanks, a tab as the gap and a carriage return
    // being dropped.
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], std::make_pair(std::string("arial.ttf"), std::string("/a/b.ttf")));
    EXPECT_EQ(table[1], std::make_pair(std::string("cour.ttf"), std::string("/c.ttf")));
}

TEST_F(TextSystemTest, GlyphPagesAreDxt3AndTheWrappedCounterSkipsKeysInUse)
{
    Start();
    // No glyph has been placed yet, so the system's cache has asked for no page and the counter
    // still stands at 0.
    cGlyphPages& pages = *mSystem.GetPages();
    std::vector<void*> made;
    for (int i = 0; i < 256; ++i)
        made.push_back(pages.CreateGlyphPage(4));
    ASSERT_NE(made[0], nullptr);
    auto* first = static_cast<cTexture*>(made[0]);
    EXPECT_EQ(first->GetRaster()->format, 0x33545844u); // "DXT3"
    EXPECT_EQ(first->GetRaster()->levelCount, 1);
    Zo::ResourceKey key;
    mTextures->GetTextureKey(key, first);
    EXPECT_EQ(key.mInstance, 0x2BFF0E81u); // FNV-1 of "glyphcache"
    EXPECT_EQ(key.mGroup, 0x40222900u);
    // The 256th page has counter value 255, and 0x40222900 + 0xFF = 0x402229FF. After it the
    // one-byte counter is back at 0.
    mTextures->GetTextureKey(key, static_cast<cTexture*>(made[255]));
    EXPECT_EQ(key.mGroup, 0x402229FFu);
    // Pages 2 to 256 go; page 1 stays and is still drawn.
    for (int i = 1; i < 256; ++i)
        pages.ReleaseGlyphPage(made[i]);
    // Kept for comparison: had the next page taken over the first one's key, the first texture's
    // raster could have changed.
    tz::graphics::Raster* kept = first->GetRaster();
    auto* next = static_cast<cTexture*>(pages.CreateGlyphPage(4));
    ASSERT_NE(next, nullptr);
    mTextures->GetTextureKey(key, next);
    // The counter offers 0 first, but the first page still holds that key, so the new page gets 1,
    // which was freed above.
    EXPECT_EQ(key.mGroup, 0x40222901u);
    EXPECT_EQ(first->GetRaster(), kept);
    void* pixels = nullptr;
    uint32_t pitch = 0;
    ASSERT_TRUE(pages.LockGlyphPage(next, &pixels, &pitch));
    EXPECT_NE(pixels, nullptr);
    // The refusal concerns another page than the locked one, so the limit holds for the whole page
    // list and not per page.
    EXPECT_FALSE(pages.LockGlyphPage(first, &pixels, &pitch)); // one lock at a time
    EXPECT_TRUE(pages.UnlockGlyphPage(next));
}

TEST_F(TextSystemTest, DrawerStylesColoursAndMeasures)
{
    Start();
    cTextDrawer drawer(&mSystem);
    drawer.SetTextStyle(0x07E364B1);
    EXPECT_EQ(Family(drawer.GetStyle()), "Impact");
    drawer.SetTextScale(2.0f);
    // The scale is set to 2.0 beforehand because a known id would put it back to 1.0; that it
    // stays shows that the unknown id returned early.
    drawer.SetTextStyle(0x12345678); // unknown: nothing changes
    EXPECT_EQ(Family(drawer.GetStyle()), "Impact");
    EXPECT_EQ(drawer.GetScale(), 2.0f);
    drawer.SetTextColor(1.0f, 0.5f, 0.0f); // 0.5 x 255 = 127.5 rounds to 128
    // The alpha byte is still the initial 0xFF, and 128 is 0x80.
    EXPECT_EQ(drawer.GetColor(), 0xFFFF8000u);
    drawer.SetTextAlpha(0.25f); // 63.75 rounds to 64
    EXPECT_EQ(drawer.GetColor(), 0x40FF8000u);

    // Starting from -1 shows that an empty text writes zeros and does not merely leave the
    // variables alone.
    float width = -1, height = -1;
    drawer.MeasureText(u"", width, height);
    EXPECT_EQ(width, 0.0f);
    EXPECT_EQ(height, 0.0f);
    drawer.MeasureText(u"abc", width, height);
    // The last glyph starts at 20 and advances by 10. The drawer's scale is 2.0 here, yet the
    // measured size is unscaled.
    EXPECT_EQ(width, 30.0f);
    EXPECT_EQ(height, 16.0f);
    // A hundred characters exceed the 64 glyphs kept on the stack, so this takes the heap path: 99
    // x 10 + 10 = 1000.
    std::u16string longText(100, u'x');
    drawer.MeasureText(longText.c_str(), width, height);
    EXPECT_EQ(width, 1000.0f);
}

TEST_F(TextSystemTest, DrawingGroupsGlyphsByPageAndBatchesUpTo2048)
{
    Start();
    ASSERT_NE(Materials::BufferDrawCreate(), nullptr);
    cTextDrawer drawer(&mSystem);
    drawer.DrawText(0, 0, u"abcdef"); // six glyphs on two pages
    // Two runs, four quads from the first page and two from the second.
    EXPECT_EQ(drawer.GetQuadsDrawn(), 6u);
    EXPECT_EQ(mEngine.mCache->pages.size(), 2u);

    drawer.BeginTextBatch();
    // One character over the limit: the text is dropped whole, and the open batch keeps its fill
    // of 0.
    std::u16string tooLong(2049, u'a');
    drawer.AddTextToBatch(tooLong.c_str(), 0, 0);
    EXPECT_EQ(drawer.GetBatchFill(), 0);
    std::u16string many(2045, u'a');
    drawer.AddTextToBatch(many.c_str(), 0, 0);
    drawer.DrawText(5, 5, u"abcdefghij"); // runs past 2048: the batch is drawn first
    // 2045 + 10 would make 2055, so the 2045 held glyphs are drawn and the ten new ones wait in
    // the restarted batch.
    EXPECT_EQ(drawer.GetQuadsDrawn(), 6u + 2045u);
    EXPECT_EQ(drawer.GetBatchFill(), 10);
    drawer.EndTextBatch();
    EXPECT_EQ(drawer.GetQuadsDrawn(), 6u + 2055u);
    // A fill of -1 means that no batch is open, so the next DrawText would draw at once.
    EXPECT_EQ(drawer.GetBatchFill(), -1);
    Materials::BufferDrawDestroy();
}

// A text drawn between pixels puts its glyphs' corners on whole pixels (the half-pixel setting
// off: no further offset), so that each pixel shows one texel: the fake's first glyph, 10 x 16
// at the pen, drawn at (10.4, 20.6), covers (10, 21) to (20, 37), its texture coordinates as the
// cache gave them. At a text scale of 1.5 the pen is at (15.6, 30.9) in pixels: the corner
// goes to (16, 31) and the glyph covers 15 x 24 pixels from there.
TEST_F(TextSystemTest, GlyphsLandOnWholePixels)
{
    Start();
    ASSERT_NE(Materials::BufferDrawCreate(), nullptr);
    struct Case
    {
        float scale;
        float corners[4][2];
    };
    // The corners are listed in the order DrawRun writes them: top left, top right, bottom right,
    // bottom left.
    const Case cases[] = {
        {1.0f, {{10, 21}, {20, 21}, {20, 37}, {10, 37}}},
        {1.5f, {{16, 31}, {31, 31}, {31, 55}, {16, 55}}},
    };
    for (const Case& c : cases) {
        // A new drawer for each case starts its quad count at 0, so the check for one quad holds
        // in the second round too.
        cTextDrawer drawer(&mSystem);
        drawer.SetTextScale(c.scale);
        drawer.DrawText(10.4f, 20.6f, u"a");
        ASSERT_EQ(drawer.GetQuadsDrawn(), 1u);
        Materials::cBufferDraw* draw = Materials::GetBufferDraw();
        const uint32_t stride = Materials::BufferDrawFormatStride(2);
        // The position counts vertices, and the buffer still holds the earlier case's quad, so the
        // quad just drawn is the four vertices before the end.
        const uint32_t end = draw->DrawnPosition(2);
        ASSERT_GE(end, 4u);
        void* data = nullptr;
        IDirect3DVertexBuffer9* buffer = draw->Buffer(2)->D3DBuffer();
        ASSERT_EQ(buffer->Lock(0, end * stride, &data, D3DLOCK_READONLY), D3D_OK);
        const auto* bytes = static_cast<const uint8_t*>(data) + size_t(end - 4) * stride;
        for (int v = 0; v < 4; ++v) {
            float xy[2];
            // Each vertex begins with its position, so the first two floats are x and y; the
            // stride leads past the remaining fields.
            std::memcpy(xy, bytes + size_t(v) * stride, sizeof xy);
            // Exact comparison works because the rounded corners are whole numbers and the sizes,
            // 10 x 1.5 = 15 and 16 x 1.5 = 24, have no rounding error.
            EXPECT_EQ(xy[0], c.corners[v][0]) << c.scale << " " << v;
            EXPECT_EQ(xy[1], c.corners[v][1]) << c.scale << " " << v;
        }
        buffer->Unlock();
    }
    Materials::BufferDrawDestroy();
}

} // namespace
