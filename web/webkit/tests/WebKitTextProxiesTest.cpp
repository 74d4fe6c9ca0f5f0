/*
 * Checks the proxies that put a ZoText font server, its fonts and a glyph cache behind the IWeb
 * text interfaces. A test sets up the fakes in the installed engine, drives them through a proxy,
 * then reads the fakes' fields, their shared call log and the allocator's block counts. The
 * proxies translate codes, copy records and pair up reference counts, so most expectations concern
 * what reaches the fake rather than what comes back. Fonts, styles and texture info objects
 * obtained in a test have to be released or destroyed in it, because the fixture ends by counting
 * the blocks still live.
 */
#include "web/webkit/WebKitFontProxy.h"
#include "web/webkit/WebKitFontServerProxy.h"
#include "web/webkit/WebKitGlyphCacheProxy.h"
#include "web/webkit/WebKitTextureInfoProxy.h"
#include "web/webkit/tests/support/FakeTextEngine.h"
#include "web/webkit/tests/support/RecordingAllocators.h"

#include <gtest/gtest.h>

using namespace ZoWebKit;
using namespace WebTextTest;

namespace {

class WebKitTextProxiesTest : public ::testing::Test
{
protected:
    // Installed after the members are built, so blocks taken while mText was constructed do not
    // pass through mMemory by way of this call.
    void SetUp() override { ZoText::SetAllocator(&mMemory); }
    void TearDown() override
    {
        // Runs after the test body's locals are gone, so proxies on the stack have already given
        // back their memory. What is left here was handed to the test and not released.
        EXPECT_TRUE(mMemory.blocks.live.empty()) << "blocks left: " << mMemory.blocks.live.size();
    }

    // Declared before mText so that it is destroyed after it: the engine still has its allocator
    // while it is taken down.
    RecordingCoreAllocator mMemory;
    InstalledTextEngine mText;
    FakeFontServer& Fonts() { return mText.engine.mServer; }
    FakeGlyphCache& Cache() { return mText.engine.mCache; }
    Log& Calls() { return mText.engine.mLog; }
};

// The proxy counts from 1 and also passes each AddRef and Release to the font, and the first of
// the two counts to reach 0 ends the proxy. In the first row the font goes 5, 6, 5, 4 while the
// proxy goes 1, 2, 1, 0. In the last row the font goes 0, 1, 0 while the proxy is only back at 1.
TEST_F(WebKitTextProxiesTest, FontProxyEndsWhenEitherCountReachesZero)
{
    struct Case
    {
        int32_t fontStarts; // the font's count when the server hands it out
        int addRefs;
        int releasesUntilEnd;
        int32_t fontAtEnd;
    } cases[] = {
        {5, 1, 2, 4}, // the proxy reaches 0 while the font still answers 4
        {1, 0, 1, 0}, // both reach 0 together
        {0, 1, 1, 0}, // the font answers 0 while the proxy still counts 1
    };
    for (const Case& c : cases)
    {
        // Set before CreateFont, since a fake font takes its starting count when the server hands
        // it out.
        Fonts().mFontReferences = c.fontStarts;
        cWebKitFontServerProxy proxy(&Fonts());
        IWebFont* font = static_cast<IWebFontServer&>(proxy).CreateFont(2);
        ASSERT_NE(font, nullptr);
        // The fake stays in the server's list, so its count can still be read once the proxy, and
        // with it the font pointer, is gone.
        FakeFont& fake = *Fonts().mFonts.back();
        for (int i = 0; i < c.addRefs; ++i)
            font->AddRef();
        for (int i = 0; i < c.releasesUntilEnd; ++i)
        {
            // Checked before each release, the last one included, so a proxy that ended one
            // release early would show up here.
            EXPECT_EQ(mMemory.blocks.Live("TextWrapper: FontProxy"), 1) << c.fontStarts << " release " << i;
            font->Release();
        }
        EXPECT_EQ(mMemory.blocks.Live("TextWrapper: FontProxy"), 0) << c.fontStarts;
        // The proxy's end does not release the font once more.
        EXPECT_EQ(fake.mCount, c.fontAtEnd) << c.fontStarts;
    }
}

// Codes in range reach the server as they are and others are replaced: by 0 for a font kind, by -1
// for a script. Kind 3 shows the difference between the two outcomes, as it is passed on unchanged
// and it is the server that makes no font for it.
TEST_F(WebKitTextProxiesTest, FontKindsAndScriptCodesOutsideTheirRangesAskForNone)
{
    cWebKitFontServerProxy proxy(&Fonts());
    IWebFontServer& server = proxy;
    const struct
    {
        int32_t kind;
        const char* call;
        bool made;
    } kinds[] = {{1, "CreateFont(1)", true},  {2, "CreateFont(2)", true},   {4, "CreateFont(4)", true},
                 {3, "CreateFont(3)", false}, {5, "CreateFont(0)", false},  {-1, "CreateFont(0)", false},
                 {0, "CreateFont(0)", false}};
    for (const auto& k : kinds)
    {
        // The checks read the first logged line, so lines from the round before must go first.
        Calls().lines.clear();
        IWebFont* font = server.CreateFont(k.kind);
        EXPECT_EQ(font != nullptr, k.made) << k.kind;
        EXPECT_EQ(Calls().lines.front(), k.call) << k.kind;
        if (font)
            font->Release();
    }

    IWebFontStyle* style = server.CreateFontStyle();
    ASSERT_NE(style, nullptr);
    const struct
    {
        // 0 and 53 are the two ends of the accepted range; 54 and -2 lie outside it and both turn
        // into -1.
        int32_t script;
        const char* call;
    } scripts[] = {{0, "GetFont(4,65,0,1)"}, {53, "GetFont(4,65,53,1)"}, {54, "GetFont(4,65,-1,1)"},
                   {-2, "GetFont(4,65,-1,1)"}};
    for (const auto& s : scripts)
    {
        Calls().lines.clear();
        // In the logged call 65 is the character u'A' and the closing 1 is the true passed last.
        IWebFont* font = server.GetFont(style, 4, nullptr, u'A', s.script, true);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(Calls().lines.front(), s.call) << s.script;
        Calls().lines.clear();
        // The font proxy applies the same script range as the server proxy, so 54 is logged as
        // Font.HasGlyph(66,-1).
        font->HasGlyph(u'B', s.script);
        EXPECT_EQ(Calls().lines.front(),
                  "Font.HasGlyph(66," + std::to_string(s.script >= 0 && s.script <= 53 ? s.script : -1) + ")");
        font->Release();
    }
    // Destroyed only after the loop, because each round asks for its font with the same style.
    style->Destroy();

    static const char kFont[] = "not really a font";
    Calls().lines.clear();
    // The third argument, 7, does not appear in the logged call, which carries 0 in its place. The
    // size includes the string's terminating zero.
    EXPECT_EQ(server.AddFontData(kFont, sizeof kFont, 7), 1u);
    EXPECT_EQ(Calls().lines, std::vector<std::string>{"AddFontStream(stream,0)"});
}

// Style kinds 1 and 2 pass through and the others tried become 0. For the small caps and fixed
// pitch switches only the value 1 counts as on, so 2 is stored as 0 just like 0 and -1.
TEST_F(WebKitTextProxiesTest, StyleProxyFillsTheRequestWithItsKindsAndSwitches)
{
    cWebKitFontServerProxy proxy(&Fonts());
    const struct
    {
        int32_t kind, switchValue;
        int32_t option;
        int32_t switchOn;
    } cases[] = {{1, 1, 1, 1}, {2, 2, 2, 0}, {3, 0, 0, 0}, {-1, -1, 0, 0}};
    for (const auto& c : cases)
    {
        IWebFontStyle* style = proxy.CreateFontStyle();
        ASSERT_NE(style, nullptr);
        std::u16string family = u"Verdana";
        // Copies the letters without a terminator. The comparison further down reads up to a zero,
        // so it relies on the rest of a new style's name buffer being zero.
        std::copy(family.begin(), family.end(), style->Family(1));
        // Index 8 is past the family names a style holds, and the answer is null rather than a
        // pointer beyond them.
        EXPECT_EQ(style->Family(8), nullptr);
        style->SetSize(14.5f);
        style->SetStyle(c.kind);
        style->SetWeight(700.0f);
        style->SetSmallCaps(c.switchValue);
        style->SetFixedPitch(c.switchValue);
        IWebFont* font = proxy.GetFont(style, 1, nullptr, 0xFFFF, -1, false);
        ASSERT_NE(font, nullptr);
        font->Release();
        style->Destroy();
        // The fake keeps the last request it was given, which is why it can be examined after the
        // style proxy has been destroyed.
        const ZoText::TextStyle& request = Fonts().mLastRequest;
        EXPECT_EQ(std::u16string(request.mFamilyNames[1]), u"Verdana");
        EXPECT_EQ(request.mSize, 14.5f);
        EXPECT_EQ(request.mStyle, c.option) << c.kind;
        EXPECT_EQ(request.mWeight, 700.0f);
        EXPECT_EQ(request.mVariant, c.switchOn) << c.switchValue;
        EXPECT_EQ(request.mPitch, c.switchOn) << c.switchValue;
    }
    // One style for each of the four rows: GetFont works with the style it is given and makes no
    // further one from this allocator.
    EXPECT_EQ(mMemory.blocks.Made("TextWrapper: TextStyle"), 4);
}

// Creation takes two blocks, first the TextStyle and then the proxy around it. Refusing each in
// turn shows that a failure at the second step returns the first block, and that a failure at the
// first step ends the attempt.
TEST_F(WebKitTextProxiesTest, StyleProxyGivesItsStyleBackWhenThereIsNoRoomForItself)
{
    cWebKitFontServerProxy proxy(&Fonts());
    mMemory.blocks.refuse = "TextWrapper: FontStyleProxy";
    EXPECT_EQ(proxy.CreateFontStyle(), nullptr);
    EXPECT_EQ(mMemory.blocks.Made("TextWrapper: TextStyle"), 1);
    EXPECT_EQ(mMemory.blocks.Live("TextWrapper: TextStyle"), 0);
    mMemory.blocks.refuse = "TextWrapper: TextStyle";
    EXPECT_EQ(proxy.CreateFontStyle(), nullptr);
    // Covers both attempts: the refused proxy block of the first one is not counted as made
    // either.
    EXPECT_EQ(mMemory.blocks.Made("TextWrapper: FontStyleProxy"), 0);
}

// The server has already handed out a font when the proxy's block is refused. The count of 0 shows
// that the reference was given up instead of being left with nobody to release it.
TEST_F(WebKitTextProxiesTest, FontWithoutRoomForItsProxyIsReleased)
{
    cWebKitFontServerProxy proxy(&Fonts());
    mMemory.blocks.refuse = "TextWrapper: FontProxy";
    EXPECT_EQ(proxy.CreateFont(2), nullptr);
    EXPECT_EQ(Fonts().mFonts.back()->mCount, 0);
}

// On the way out a switch is true only for the value 1, and a style kind of 3 becomes 0. So a's
// mSmallCaps of 2 and b's mSmooth of 7 both arrive as false, while the effect values are copied
// bit for bit.
TEST_F(WebKitTextProxiesTest, FontDescriptionsFollowTheCopyRules)
{
    ZoText::FontDescription a;
    std::u16string name = u"Embedded";
    std::copy(name.begin(), name.end(), a.mFamily);
    a.mSize = 0.0f;
    a.mStyle = 2;
    a.mWeight = 700.0f;
    a.mStretch = 1.5f;
    a.mFixedPitch = 1;
    a.mSmallCaps = 2;
    a.mSmooth = 1;
    a.mEffect = 0x76543299u;
    a.mEffectParam1 = 3.0f;
    a.mEffectColour3 = 0x11223344u;
    ZoText::FontDescription b = a;
    b.mStyle = 3;
    b.mFixedPitch = 0;
    b.mSmooth = 7;
    Fonts().mFaces = {a, b, a};

    // Declared before the proxy so that it outlives the proxy that is told to use it.
    RecordingEngineAllocator engineMemory;
    cWebKitFontServerProxy proxy(&Fonts());
    proxy.SetEngineAllocator(&engineMemory);

    // Count 0 only asks for the number of faces.
    EXPECT_EQ(proxy.FontDescriptions(nullptr, 0), 3u);
    // With no room to fill, the face count is answered without taking a temporary array.
    EXPECT_EQ(engineMemory.blocks.made.size(), 0u);

    WebFontDescription out[2];
    // The return value is the number of faces, 3, even though there is room for two; a caller
    // learns from it that the list was cut short.
    EXPECT_EQ(proxy.FontDescriptions(out, 2), 3u);
    // The faces pass through one temporary array from the engine's allocator, and it is given back
    // before the call returns.
    EXPECT_EQ(engineMemory.blocks.Made("Util: Font Description Array"), 1);
    EXPECT_TRUE(engineMemory.blocks.live.empty());
    EXPECT_EQ(engineMemory.wrongSizes, 0);
    EXPECT_EQ(std::u16string(out[0].family), u"Embedded");
    EXPECT_EQ(out[0].style, 2);
    EXPECT_EQ(out[0].weight, 700.0f);
    EXPECT_EQ(out[0].stretch, 1.5f);
    EXPECT_TRUE(out[0].fixedPitch);
    EXPECT_FALSE(out[0].smallCaps);
    EXPECT_TRUE(out[0].smooth);
    EXPECT_EQ(out[0].effect, 0x76543299u);
    EXPECT_EQ(out[0].effectParam1, 3.0f);
    EXPECT_EQ(out[0].effectColour3, 0x11223344u);
    EXPECT_EQ(out[1].style, 0);
    EXPECT_FALSE(out[1].fixedPitch);
    EXPECT_FALSE(out[1].smooth);

    // More room than faces: only the faces the server wrote are copied.
    WebFontDescription many[5];
    // Index 3 is the first entry past the three faces, so this mark survives only if the copy
    // stops at what the server wrote.
    many[3].weight = 1.0f;
    EXPECT_EQ(proxy.FontDescriptions(many, 5), 3u);
    EXPECT_EQ(many[3].weight, 1.0f);
}

TEST_F(WebKitTextProxiesTest, FontMetricsAndGlyphMetricsOfASizelessFont)
{
    cWebKitFontServerProxy proxy(&Fonts());
    IWebFont* font = proxy.CreateFont(2);
    ASSERT_NE(font, nullptr);
    FakeFont& fake = *Fonts().mFonts.back();
    fake.mMetrics.mFixedPitch = 2;
    fake.mMetrics.mAscent = 11.0f;
    fake.mMetrics.mOverlineThickness = 0.5f;
    WebFontMetrics metrics;
    // Preset to the opposite of the expected answer: the 2 in the fake must be written out as
    // false, not merely leave the field alone.
    metrics.fixedPitch = true;
    ASSERT_TRUE(font->GetMetrics(metrics));
    EXPECT_FALSE(metrics.fixedPitch);
    EXPECT_EQ(metrics.ascent, 11.0f);
    EXPECT_EQ(metrics.overlineThickness, 0.5f);
    fake.mMetrics.mFixedPitch = 1;
    ASSERT_TRUE(font->GetMetrics(metrics));
    EXPECT_TRUE(metrics.fixedPitch);

    // A font of size 0 is given size 100 before its glyphs are measured. That size stays with the
    // font, so the second call below logs the measuring alone.
    fake.mSize = 0.0f;
    WebGlyphMetrics glyph;
    Calls().lines.clear();
    ASSERT_TRUE(font->GetGlyphMetrics(9, glyph));
    EXPECT_EQ(Calls().lines, (std::vector<std::string>{"Font.SetSize(100,0,0)", "Font.GetGlyphMetrics(9)"}));
    EXPECT_EQ(glyph.advance, 4.0f);
    Calls().lines.clear();
    ASSERT_TRUE(font->GetGlyphMetrics(9, glyph));
    EXPECT_EQ(Calls().lines, std::vector<std::string>{"Font.GetGlyphMetrics(9)"});
    font->Release();
}

// A glyph record owns one texture info object, which is made when the record has none and is
// pointed at another texture when the record is filled again. Whoever holds the record must
// destroy that object.
TEST_F(WebKitTextProxiesTest, GlyphRecordKeepsItsTextureInfoObject)
{
    cWebKitGlyphCacheProxy cacheProxy(&Cache());
    cWebKitFontServerProxy proxy(&Fonts());
    IWebFont* font = proxy.CreateFont(2);
    ASSERT_NE(font, nullptr);
    const uint8_t pixels[2 * 3] = {1, 2, 3, 4, 5, 6};

    WebCachedGlyph out;
    // The image is 3 wide and 2 high, which gives uMax 3/64 and vMax 2/64 on a texture of 64 by
    // 64.
    ASSERT_TRUE(cacheProxy.AddGlyph(font, 7, pixels, 3, 2, 3, 8, out));
    ASSERT_NE(out.texture, nullptr);
    IWebTextureInfo* info = out.texture;
    EXPECT_EQ(info->Data(), Cache().mTextures[0].Data());
    // A texture row is 64 bytes, an image row 3, so the image's byte 1 * 3 + 2 = 5, the value 6,
    // lands at 64 + 2.
    EXPECT_EQ(info->Data()[64 + 2], 6); // row 1, column 2 of the texture
    EXPECT_EQ(out.uMax, 3.0f / 64.0f);
    EXPECT_EQ(out.vMax, 2.0f / 64.0f);

    // The next glyph lands on the other texture: the same info object now shows it.
    Cache().mUseSecond = true;
    ASSERT_TRUE(cacheProxy.AddGlyph(font, 8, pixels, 3, 2, 3, 8, out));
    EXPECT_EQ(out.texture, info);
    EXPECT_EQ(info->Data(), Cache().mTextures[1].Data());
    EXPECT_EQ(out.uMin, 4.0f / 64.0f);
    // Two glyphs were added, but the record was reused, so a single info object was made for both.
    EXPECT_EQ(mMemory.blocks.Made("TextWrapper: TextureInfo Proxy"), 1);

    // Found again from the cache, into a fresh record: a new info object.
    WebCachedGlyph again;
    ASSERT_TRUE(cacheProxy.FindGlyph(font, 7, again));
    ASSERT_NE(again.texture, nullptr);
    EXPECT_NE(again.texture, info);
    EXPECT_EQ(again.texture->Data(), Cache().mTextures[0].Data());
    EXPECT_EQ(again.uMax, 3.0f / 64.0f);
    // A glyph that was not added and a null font both count as not found.
    EXPECT_FALSE(cacheProxy.FindGlyph(font, 99, again));
    EXPECT_FALSE(cacheProxy.FindGlyph(nullptr, 7, again));

    // The engine counts uses of the texture through its info object.
    const int32_t uses = Cache().mTextures[0].mCount;
    // AddRef and Release act on the texture's own count and leave the info object alive; ending
    // that object takes Destroy.
    EXPECT_EQ(again.texture->AddRef(), uses + 1);
    EXPECT_EQ(again.texture->Release(), uses);
    EXPECT_TRUE(cacheProxy.EndUpdate(again.texture));
    EXPECT_EQ(Calls().lines.back(), "Cache.EndUpdate(0)");

    // Each texture obtained this way comes with an info object of its own for the caller to
    // destroy. There are two textures, so index 2 gives null.
    IWebTextureInfo* second = cacheProxy.GlyphTexture(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Size(), 64u);
    EXPECT_EQ(cacheProxy.GlyphTexture(2), nullptr);
    second->Destroy();
    // The two records hold different info objects. The one in out is the same as info and is
    // therefore destroyed once.
    again.texture->Destroy();
    info->Destroy();
    font->Release();
}

// The font proxy is not told which cache to use: it takes the glyph cache proxy that is current at
// the time of the call. Constructing a cache proxy makes it current, and its end leaves none.
TEST_F(WebKitTextProxiesTest, RenderedGlyphGoesToTheCurrentCache)
{
    cWebKitFontServerProxy proxy(&Fonts());
    IWebFont* font = proxy.CreateFont(2);
    ASSERT_NE(font, nullptr);
    FakeFont& fake = *Fonts().mFonts.back();
    WebCachedGlyph out;
    out.uMin = out.vMin = out.uMax = out.vMax = 0.5f;
    // No glyph cache proxy yet.
    EXPECT_FALSE(font->RenderGlyph(0x41, out));
    {
        cWebKitGlyphCacheProxy cacheProxy(&Cache());
        EXPECT_EQ(cWebKitGlyphCacheProxy::Current(), &cacheProxy);
        out.uMin = out.vMin = out.uMax = out.vMax = 0.5f;
        ASSERT_TRUE(font->RenderGlyph(0x41, out));
        // The glyph's bitmap is unlocked again after the copy; the same is checked below for the
        // case where the cache has no room.
        EXPECT_EQ(fake.mLocked, 0);
        ASSERT_NE(out.texture, nullptr);
        EXPECT_EQ(out.texture->Data()[0], 0x41);
        EXPECT_EQ(out.uMax, 3.0f / 64.0f);
        EXPECT_EQ(out.vMax, 4.0f / 64.0f);
        EXPECT_EQ(Calls().lines.back(), "Cache.AddGlyph(65,3x4,8)");

        // A glyph that fits nowhere: the record's u range is cleared, the rest kept.
        Cache().mFull = true;
        IWebTextureInfo* info = out.texture;
        // Given a value of its own so that a kept vMin can be told from a cleared one.
        out.vMin = 0.25f;
        EXPECT_FALSE(font->RenderGlyph(0x42, out));
        EXPECT_EQ(out.uMin, 0.0f);
        EXPECT_EQ(out.uMax, 0.0f);
        EXPECT_EQ(out.vMin, 0.25f);
        EXPECT_EQ(out.vMax, 4.0f / 64.0f);
        EXPECT_EQ(out.texture, info);
        EXPECT_EQ(fake.mLocked, 0);
        // The failed call left the record its info object, so the test still has to destroy it.
        info->Destroy();
    }
    EXPECT_EQ(cWebKitGlyphCacheProxy::Current(), nullptr);
    font->Release();
}

// Covers ownership both ways. A proxy built without an object makes one and shuts it down at its
// end; a proxy built around a given object leaves it alone.
TEST_F(WebKitTextProxiesTest, ProxiesMadeWithoutTheirObjectsMakeAndEndThemThemselves)
{
    {
        // Built before the server proxy so that it ends after it: the server uses this cache, and
        // the log below shows the server gone before the cache is shut down.
        cWebKitGlyphCacheProxy cacheProxy;
        ASSERT_EQ(cacheProxy.Cache(), &Cache());
        EXPECT_TRUE(cacheProxy.OwnsCache());
        // The cache was made while the fixture's allocator was still installed; the server proxy
        // made next puts the default allocator in its place.
        EXPECT_EQ(mText.engine.mCacheAllocator, &mMemory);
        cWebKitFontServerProxy proxy;
        ASSERT_EQ(proxy.Server(), &Fonts());
        EXPECT_EQ(mText.engine.GetCurrentFontServer(), nullptr); // the engine's choice, not the proxy's
        EXPECT_EQ(ZoText::GetAllocator(), Zo::GetDefaultCoreAllocator());
        EXPECT_EQ(Fonts().mCache, &Cache());
        EXPECT_TRUE(Calls().Has("Cache.SetOption(0,1024)"));
        EXPECT_TRUE(Calls().Has("Cache.SetOption(1,8)"));
        EXPECT_TRUE(Calls().Has("Cache.SetOption(2,1)"));
        // Registers an effect so that the proxy has something to remove before it shuts the server
        // down.
        proxy.EffectId({1, 1, 0, 0xFF000000u, 0xFFFFFFFFu});
        // Cleared as the last step of the block, so the five lines checked below come from the two
        // destructors alone.
        Calls().lines.clear();
    }
    ASSERT_EQ(Calls().lines.size(), 5u);
    EXPECT_EQ(Calls().lines[0].rfind("RemoveEffect(", 0), 0u);
    EXPECT_EQ(Calls().lines[1], "Server.Shutdown");
    EXPECT_EQ(Calls().lines[2], "Server.Release");
    EXPECT_EQ(Calls().lines[3], "Cache.Shutdown");
    EXPECT_EQ(Calls().lines[4], "Cache.Release");
    // Puts the fixture's allocator back, because making the server proxy replaced it.
    ZoText::SetAllocator(&mMemory);

    // Given objects stay their giver's.
    Calls().lines.clear();
    {
        cWebKitGlyphCacheProxy cacheProxy(&Cache());
        cWebKitFontServerProxy proxy(&Fonts());
        EXPECT_FALSE(cacheProxy.OwnsCache());
        EXPECT_FALSE(proxy.OwnsServer());
    }
    // Neither building nor ending these proxies calls the given objects, so not even the cache
    // options are set.
    EXPECT_TRUE(Calls().lines.empty());
}

} // namespace
