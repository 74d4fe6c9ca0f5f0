/*
 * Drives the web engine host with a headless engine loaded from a library path, and checks what
 * the engine receives: mapped folders, start-up values, text proxies, transport handlers and an
 * allocator. The fixture points the application folders into a scratch directory and supplies one
 * property list. Loading reads that list, so a test sets its properties before LoadWebEngine and
 * must unload before a changed property can count. Host, services and folders are shared by the
 * whole process, so each test's teardown resets them.
 */
#include "web/webkit/WebKitHost.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "app/kernel/AppDirectories.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "compat/webengine/HeadlessWebEngine.h"
#include "web/webkit/tests/support/FakeTextEngine.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

using namespace ZoWebKit;

namespace {

// In the test process's scratch folder, made when first asked for and removed when the process ends.
const std::string& Root()
{
    static const std::string root = Zo::Test::ProcessScratchDirectory() / "host";
    return root;
}

class WebKitHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starting without the folder makes the directory checks meaningful: a folder found after
        // loading was made by that load, not left by an earlier test.
        std::filesystem::remove_all(Root());
        // The iterator pair widens each byte to one code unit, which keeps the path intact as long
        // as it is ASCII. The folder ends in a slash, yet "user:/x" must map to "/User/x" with a
        // single one.
        SetAppDirectory(kAppDirUserData, std::u16string(Root().begin(), Root().end()).append(u"/User/").c_str());
        SetAppDirectory(kAppDirUserAppData, std::u16string(Root().begin(), Root().end()).append(u"/AppData/").c_str());
        SetAppDirectory(kAppDirData, std::u16string(Root().begin(), Root().end()).append(u"/Data/").c_str());
        SetWebEngineLibraryPath(QmTest::TestPath("QM_WEB_ENGINE_LIBRARY"));
        mList->SetResourceKey({kWebEnginePropertyList, 0, 0});
        mProperties.Add(mList.get());
    }
    void TearDown() override
    {
        // The engine goes first, while the services and folders it was loaded with are still in
        // place.
        UnloadWebEngine();
        SetWebKitHostServices({});
        ClearAppDirectories();
        std::filesystem::remove_all(Root());
    }
    void SetText(uint32_t id, const std::string& text) { mList->SetProperty(id, ZoVariant().SetString8(&text)); }

    KernelTest::FakePropertyManager mProperties;
    KernelTest::Held<cPropertyList> mList;
};

// Reports success at each step and moves no data; the resource handler test needs just an object
// to register under a scheme.
struct NullTransport : IWebTransportHandler
{
    bool Init(WebTransportJob&) override { return true; }
    bool Connect(WebTransportJob&) override { return true; }
    WebTransferState Transfer(WebTransportJob&) override { return WebTransferState::kDone; }
    void Shutdown(WebTransportJob&) override {}
};

TEST_F(WebKitHostTest, MapsThePrefixesAndKeepsTheRestInsideTheFolder)
{
    // Prefixes are matched case-sensitively. A ".." counts only as a whole path segment, so "a..b"
    // passes, while "user:/a/.." is refused although it would resolve to the user folder itself.
    // Backslashes separate segments too, and a second slash right after the prefix is refused.
    struct Case
    {
        const char* path;
        const char* expected; // after Root(); null: refused
    } cases[] = {
        {"user:/x/y.html", "/User/x/y.html"},
        {"user:", "/User/"},
        {"appData:/cache", "/AppData/cache"},
        {"data:/UI/a.html", "/Data/UI/a.html"},
        {"user:/a..b/c", "/User/a..b/c"},
        {"file:///x.html", nullptr},
        {"USER:/x", nullptr},
        {"user:/../../x", nullptr},
        {"user:/a/../../b", nullptr},
        {"user:/a/..", nullptr},
        {"user:/a\\..\\b", nullptr},
        {"user://etc/passwd", nullptr},
    };
    for (const Case& c : cases)
    {
        char buffer[260] = "untouched";
        const bool mapped = MapWebPath(buffer, sizeof buffer, c.path);
        ASSERT_EQ(mapped, c.expected != nullptr) << c.path;
        if (c.expected) {
            EXPECT_EQ(std::string(buffer), Root() + c.expected) << c.path;
        }
    }
}

TEST_F(WebKitHostTest, MapWebPathRefusesWhatDoesNotFitAndUnknownFolders)
{
    const std::string expected = Root() + "/User/ab";
    // Room for the expected path and its terminating null, nothing more: "user:/ab" fills the
    // buffer exactly and "user:/abc" is one character too long.
    std::vector<char> buffer(expected.size() + 1);
    EXPECT_TRUE(MapWebPath(buffer.data(), buffer.size(), "user:/ab"));
    EXPECT_FALSE(MapWebPath(buffer.data(), buffer.size(), "user:/abc"));
    // The same path fitted a moment ago, so the refusal that follows can only come from the folder
    // being unknown.
    ClearAppDirectories();
    EXPECT_FALSE(MapWebPath(buffer.data(), buffer.size(), "user:/ab"));
}

TEST_F(WebKitHostTest, MissingLibraryMakesLoadFail)
{
    SetWebEngineLibraryPath(Root() + "/nowhere/libZoWebKit.so");
    EXPECT_FALSE(LoadWebEngine());
    EXPECT_FALSE(IsWebEngineLoaded());
    // With no engine to ask, creating a view must end in a null pointer.
    EXPECT_EQ(GetWebKitHost().CreateView({8, 8, false}), nullptr);
}

TEST_F(WebKitHostTest, LoadConfiguresTheEngineFromProperties)
{
    SetText(kPropWebCookieFolder, "user:/web");
    SetText(kPropWebDiskCacheFolder, "appData:/cache/pages");
    // The units differ by property: 2 kilobytes must arrive as 2048 bytes, and 3 megabytes below
    // as 3 * 1048576.
    mList->SetProperty(kPropWebCookieMaxKilobytes, ZoVariant(uint32_t(2)));
    mList->SetProperty(kPropWebDiskCacheMegabytes, ZoVariant(uint32_t(3)));
    mList->SetProperty(kPropWebRamCacheKilobytes, ZoVariant(int32_t(9))); // wrong type: ignored
    mList->SetProperty(kPropWebChangedRectUpload, ZoVariant(true));
    ASSERT_TRUE(LoadWebEngine());

    // The downcast relies on the library named in SetUp providing a HeadlessWebEngine, which
    // exposes what it was given.
    auto& engine = static_cast<HeadlessWebEngine&>(*GetWebKitHost().Engine());
    // The property names a folder; the host creates it and adds the file name itself.
    EXPECT_EQ(engine.Cookies().path, Root() + "/User/web/cookie.txt");
    EXPECT_TRUE(std::filesystem::is_directory(Root() + "/User/web"));
    EXPECT_EQ(engine.Cookies().maxBytes, 2048u);
    EXPECT_EQ(engine.Cookies().maxCookies, 4096u);
    EXPECT_EQ(engine.DiskCache().bytes, 3u * 1048576u);
    EXPECT_EQ(engine.DiskCache().folder, Root() + "/AppData/cache/pages");
    EXPECT_TRUE(std::filesystem::is_directory(Root() + "/AppData/cache/pages"));
    // The int32_t value 9 was ignored, so the default of 4 megabytes stands. The cookie count and
    // the accepted languages are likewise defaults, as no property was set for them.
    EXPECT_EQ(engine.RamCache().bytes, 4194304u);
    EXPECT_EQ(engine.StartupParameters().acceptLanguage, "en-us, en;q=0.5");
    EXPECT_TRUE(GetWebKitSwitches().changedRectUpload);
    EXPECT_FALSE(GetWebKitSwitches().mouseMovesPerTick);
    // Without the program allocator property the engine is given no allocator.
    EXPECT_EQ(engine.GetAllocator(), nullptr);
}

TEST_F(WebKitHostTest, TheBooleanStartUpPropertiesReachTheEnginesStartUpFlags)
{
    // Flags in the order of the engine's record: 0xD4BAA2FE, 0x2E3DC7A1, 0xA2652CD1,
    // 0xD8D42C59, 0x283D4540, 0x803FA151. Three set, one cleared, one of the wrong type
    // (ignored), one absent; the other start-up values beside them.
    mList->SetProperty(0xD8D42C59u, ZoVariant(true));
    mList->SetProperty(0x2E3DC7A1u, ZoVariant(false));
    mList->SetProperty(0x283D4540u, ZoVariant(true));
    mList->SetProperty(0xA2652CD1u, ZoVariant(uint32_t(1)));
    mList->SetProperty(0x803FA151u, ZoVariant(true));
    mList->SetProperty(kPropWebScale, ZoVariant(1.5f));
    mList->SetProperty(kPropWebMaxKilobytes, ZoVariant(uint32_t(3)));
    SetText(kPropWebUserAgent, "Quill/1");
    ASSERT_TRUE(LoadWebEngine());
    const WebStartupParameters& startup = static_cast<HeadlessWebEngine&>(*GetWebKitHost().Engine()).StartupParameters();
    // Entry 0 has no property, 1 was set to false and 2 holds a uint32_t, so all three stay false;
    // 3 to 5 were set. Nothing is set here for the last two entries.
    const bool expected[8] = {false, false, false, true, true, true, false, false};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(startup.flags[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(startup.scale, 1.5f);
    EXPECT_EQ(startup.maxBytes, 3072u);
    EXPECT_EQ(startup.userAgent, "Quill/1");
}

TEST_F(WebKitHostTest, TheEngineMeasuresTextWithTheHostsFontServer)
{
    WebTextTest::InstalledTextEngine text;
    // Set before loading, because the host takes up the text library's current server while it
    // loads the engine.
    text.engine.mCurrent = &text.engine.mServer;
    ASSERT_TRUE(LoadWebEngine());
    auto& engine = static_cast<HeadlessWebEngine&>(*GetWebKitHost().Engine());
    ASSERT_NE(engine.GetFontServer(), nullptr);
    EXPECT_EQ(engine.GetFontServer(), GetWebKitHost().FontServer());
    // The text library's current server serves the views: the host makes none of its own.
    EXPECT_FALSE(text.engine.mLog.Has("Engine.CreateFontServer"));
    const std::u16string text16 = u"\u00C7a va? Oui.";
    // Kind 3 gives line breaks and kind 2 word boundaries, both with 0 in front. As words, the 11
    // units split after the first word (2), space (3), "va" (5), "?" (6), space (7), "Oui" (10)
    // and "." (11).
    EXPECT_EQ(engine.TextBoundaries(3, text16), (std::vector<int32_t>{0, 3, 7, 11}));
    EXPECT_EQ(engine.TextBoundaries(2, text16), (std::vector<int32_t>{0, 2, 3, 5, 6, 7, 10, 11}));
    UnloadWebEngine(); // before the text library's fakes end
}

TEST_F(WebKitHostTest, TheEngineGetsBothTextProxiesAndDrawsThroughThem)
{
    WebTextTest::InstalledTextEngine text;
    WebTextTest::Log& calls = text.engine.mLog;
    text.engine.mCurrent = &text.engine.mServer;
    ASSERT_TRUE(LoadWebEngine());
    auto& engine = static_cast<HeadlessWebEngine&>(*GetWebKitHost().Engine());
    ASSERT_NE(GetWebKitHost().GlyphCache(), nullptr);
    EXPECT_EQ(engine.GetGlyphCache(), GetWebKitHost().GlyphCache());
    EXPECT_EQ(engine.GetFontServer(), GetWebKitHost().FontServer());
    // The engine's own glyph cache: 1024-pixel 8-bit textures, growing.
    EXPECT_TRUE(calls.Has("Cache.SetOption(0,1024)"));
    EXPECT_TRUE(calls.Has("Cache.SetOption(1,8)"));
    EXPECT_TRUE(calls.Has("Cache.SetOption(2,1)"));

    // A and B: glyphs 165 and 166 (the fake maps c to c + 100), advances 165 % 7 + 2 = 6 and
    // 166 % 7 + 2 = 7.
    const std::vector<HeadlessDrawnGlyph> drawn = engine.DrawText(u"ABA", 20.0f);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].glyph, 165);
    EXPECT_EQ(drawn[1].glyph, 166);
    EXPECT_EQ(drawn[1].x, 6.0f);
    // The second A starts after both advances: 6 + 7 = 13.
    EXPECT_EQ(drawn[2].x, 13.0f);
    EXPECT_EQ(drawn[0].texture, text.engine.mCache.mTextures[0].Data());
    EXPECT_EQ(drawn[0].texture[0], 165);
    EXPECT_EQ(drawn[1].uMin, 4.0f / 64.0f);
    // Equal texture coordinates show that both A glyphs use the same place in the cache texture.
    EXPECT_EQ(drawn[2].uMin, drawn[0].uMin);
    EXPECT_EQ(text.engine.mServer.mLastRequest.mSize, 20.0f);
    int added = 0;
    // Searching backward from position 0 can match only at the start of the line, so this is a
    // prefix test, and its result adds 0 or 1.
    for (const std::string& line : calls.lines)
        added += line.rfind("Cache.AddGlyph(", 0) == 0;
    EXPECT_EQ(added, 2); // the second A comes from the cache
    EXPECT_EQ(engine.CallLog().back(), "DrawText(3)");
    // Every font handed out was released again.
    for (const WebTextTest::FakeFont* font : text.engine.mServer.mFonts)
        EXPECT_EQ(font->mCount, 0);

    // A loaded page draws its address as its text.
    const std::string page = Root() + "/User/t.html";
    // The fixture leaves no folder behind, so this one must be made. The inner block then closes
    // the stream, which writes the file out before the view loads it.
    std::filesystem::create_directories(Root() + "/User");
    { std::ofstream(page) << "<p>"; }
    IWebEngineView* view = GetWebKitHost().CreateView({8, 8, false});
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->LoadURL(("file://" + page).c_str()));
    EXPECT_NE(std::find(engine.CallLog().begin(), engine.CallLog().end(),
                        "DrawText(" + std::to_string(page.size() + 7) + ")"),
              engine.CallLog().end());
    GetWebKitHost().DestroyView(view);

    // With the log emptied here, the shutdown and release found below must come from the unload.
    calls.lines.clear();
    UnloadWebEngine();
    EXPECT_TRUE(calls.Has("Cache.Shutdown"));
    EXPECT_TRUE(calls.Has("Cache.Release"));
    EXPECT_FALSE(calls.Has("Server.Release")); // the text library's server is not the host's
}

TEST_F(WebKitHostTest, WithoutTheTextLibraryTheEngineHasCharacterServicesButNoFonts)
{
    ASSERT_TRUE(LoadWebEngine());
    auto& engine = static_cast<HeadlessWebEngine&>(*GetWebKitHost().Engine());
    EXPECT_EQ(engine.GetGlyphCache(), nullptr);
    // Without a glyph cache, drawing yields an empty list instead of failing.
    EXPECT_TRUE(engine.DrawText(u"A").empty());
    // Character services need no fonts: the engine still gets them.
    ASSERT_NE(engine.GetFontServer(), nullptr);
    EXPECT_EQ(GetWebKitHost().FontServer()->CreateFont(1), nullptr);
    EXPECT_EQ(engine.TextBoundaries(3, u"Oui. Non."), (std::vector<int32_t>{0, 5, 9}));
}

TEST_F(WebKitHostTest, ResourceHandlerOnlyWithItsSchemeProperty)
{
    int made = 0;
    WebKitHostServices services;
    // The count shows when the host asks for a handler: not at a load without the scheme property,
    // and once at a load with it.
    services.makeResourceHandler = [&made]() {
        ++made;
        return std::make_unique<NullTransport>();
    };
    SetWebKitHostServices(services);
    ASSERT_TRUE(LoadWebEngine());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(static_cast<HeadlessWebEngine&>(*GetWebKitHost().Engine()).HandlerFor("game"), nullptr);
    UnloadWebEngine();

    // The scheme is set as a 16-bit string, yet the engine must find the handler under the narrow
    // name.
    const std::u16string scheme = u"game";
    mList->SetProperty(kPropWebResourceScheme, ZoVariant().SetString16(&scheme));
    ASSERT_TRUE(LoadWebEngine());
    EXPECT_EQ(made, 1);
    EXPECT_NE(static_cast<HeadlessWebEngine&>(*GetWebKitHost().Engine()).HandlerFor("game"), nullptr);
}

TEST_F(WebKitHostTest, TheProgramAllocatorServesTheEngine)
{
    mList->SetProperty(kPropWebProgramAllocator, ZoVariant(true));
    ASSERT_TRUE(LoadWebEngine());
    IWebEngine& engine = *GetWebKitHost().Engine();
    void* block = engine.Allocator().Allocate(100, 0, "test");
    ASSERT_NE(block, nullptr);
    // Writing all 100 bytes checks that the block really has the requested size; the same size is
    // handed back when it is freed.
    std::memset(block, 0xAB, 100);
    engine.Allocator().Free(block, 100);
    EXPECT_NE(static_cast<HeadlessWebEngine&>(engine).GetAllocator(), nullptr);
}

TEST_F(WebKitHostTest, TheLastViewUnloadsAndTheNextLoadsAgain)
{
    ASSERT_TRUE(LoadWebEngine());
    cWebKitHost& host = GetWebKitHost();
    IWebEngineView* a = host.CreateView({4, 4, false});
    IWebEngineView* b = host.CreateView({4, 4, true});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Surface().Width(), 4);
    // Running views are counted apart from their creation, and both argument values count: after
    // these two calls the first stop leaves one view, so the engine stays loaded, and the second
    // reaches zero and unloads it.
    WebViewStarted(true);
    WebViewStarted(false);
    host.DestroyView(a);
    WebViewStopped();
    EXPECT_TRUE(IsWebEngineLoaded());
    EXPECT_EQ(host.Views().size(), 1u);
    // The view is destroyed before the stop is reported, because that last stop unloads the engine
    // that made it.
    host.DestroyView(b);
    WebViewStopped();
    EXPECT_FALSE(IsWebEngineLoaded());
    EXPECT_EQ(GetLiveWebViewCount(), 0);
    ASSERT_TRUE(LoadWebEngine());
    EXPECT_NE(host.CreateView({2, 2, false}), nullptr);
}

} // namespace
