/*
 * Takes the Flash host through start, rendering, device messages and stop, with a movie store, a
 * kit system and a stock renderer standing behind the host. The fixture registers an in-memory
 * database with a real resource manager and fills one start record; a test then adds a container
 * written as text, changes the record where it needs to, and starts a host from it. Results are
 * read back as call lists, reference counts and log texts kept by those helpers. A test that
 * starts a second host gives it a movie store of its own, so that what the first start left behind
 * cannot affect it.
 */
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashFileOpener.h"
#include "ui/flash/host/FlashImageLoader.h"
#include "ui/flash/host/SwfFactory.h"
#include "ui/flash/host/SwfResource.h"
#include "ui/flash/host/tests/support/AppBool.h"
#include "ui/flash/host/tests/support/MovieDatabase.h"

#include "compat/flashkit/KitRenderer.h"
#include "compat/flashkit/tests/support/RecordingRenderer.h"
#include "compat/win32/Win32Layer.h"

#include "app/kernel/AppDirectories.h"
#include "app/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace FlashKit;

namespace {

constexpr uint32_t kContainer = kContainerInstance;

class FlashUIStartTest : public ::testing::Test
{
protected:
    // The start record holds plain pointers to the other members, so they have to outlive a
    // started host. A host local to a test body satisfies this, because it is destroyed before the
    // fixture. The message server and the texture source are left unset here; the tests that need
    // them fill them in.
    void SetUp() override
    {
        // The write end of the pipe becomes the console output, which keeps that output apart from
        // the test program's own. No test here reads the other end.
        ASSERT_EQ(::pipe(mOutput), 0);
        Win32Layer::SetConsoleOutput(mOutput[1]);
        ClearAppDirectories();
        SetAppDirectory(kAppDirData, u"/game/Data");
        ASSERT_TRUE(mManager.Initialize());
        // The database is registered by address, so TearDown has to take it out again before the
        // member is destroyed.
        ASSERT_TRUE(mManager.RegisterDatabase(true, &mDatabase, 0));
        mStart.mpKit = &mKit;
        mStart.mpSystem = &mSystem;
        mStart.mpResources = &mManager;
        mStart.mpRenderer = &mRenderer;
        mStart.mWidth = 1024;
        mStart.mHeight = 768;
    }
    void TearDown() override
    {
        // Undoes SetUp from the inside out: the database leaves the manager before the manager
        // shuts down, and both happen while the console output is still connected.
        mManager.RegisterDatabase(false, &mDatabase, 0);
        mManager.Shutdown();
        ClearAppDirectories();
        // Disconnected before the two ends are closed, so that no later console output goes to a
        // closed descriptor or to a reused number.
        Win32Layer::SetConsoleOutput(-1);
        ::close(mOutput[0]);
        ::close(mOutput[1]);
    }

    int mOutput[2] = {-1, -1};
    ResourceManager mManager;
    cMovieDatabase mDatabase;
    cMovieStore mKit;
    cKitSystem mSystem;
    cStockRenderer mRenderer;
    // Tests change this record before they call Start; a second Start in the same test sees the
    // earlier changes as well.
    cFlashStart mStart;
};

// The order matters to the tests, not just the set of names. RenderConfig has to stay last,
// because the test without a renderer expects this list minus its final entry.
const std::vector<std::string> kAttachOrder = {
    "Attach(Log)",         "Attach(ImageCreator)", "Attach(Parameter)",         "Attach(FileOpener)",
    "Attach(ImageLoader)", "Attach(Translator)",   "Attach(FontMap)",           "Attach(FontLibrary)",
    "Attach(ExternalInterface)", "Attach(RenderConfig)",
};

TEST_F(FlashUIStartTest, StartAttachesTheStatesInOrderAndLoadsTheContainer)
{
    mDatabase.AddText(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, kContainerMovieText);
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    EXPECT_TRUE(mSystem.IsRunning());
    // Compared as a whole, so a change to one field of the heap that the host asks for fails here.
    EXPECT_EQ(mSystem.Heap(), (cHeapDescription{0, 16, 0x4000, 0x4000, 0x40000, 0, 1, 0}));
    ASSERT_NE(ui.GetLoader(), nullptr);
    EXPECT_EQ(ui.GetLoader()->Calls(), kAttachOrder);
    EXPECT_TRUE(ui.IsAdvancing());
    EXPECT_EQ(mKit.View().GetViewport(), (cViewport{0, 0, 1024, 768}));
    // The cast gives null both when no factory is registered and when one of another kind is, so
    // one check covers both cases.
    EXPECT_NE(dynamic_cast<cSwfFactory*>(mManager.FindFactory(kFlashTypeGfx, kFlashTypeGfx)), nullptr);
    EXPECT_NE(dynamic_cast<cSwfFactory*>(mManager.FindFactory(kFlashTypeSwf, kFlashTypeSwf)), nullptr);

    ASSERT_TRUE(ui.Stop());
    EXPECT_EQ(ui.GetLoader(), nullptr);
    // The loader is gone after Stop, so its calls are read from the copy the host keeps. That copy
    // holds the ten attach calls followed by ten detach calls.
    std::vector<std::string> expected = kAttachOrder;
    // Detaching runs in the same order as attaching, Log first, and not in reverse.
    for (const char* state : {"Log", "ImageCreator", "Parameter", "FileOpener", "ImageLoader", "Translator", "FontMap",
                              "FontLibrary", "ExternalInterface", "RenderConfig"})
        expected.push_back(std::string("Detach(") + state + ")");
    EXPECT_EQ(ui.GetStoppedLoaderCalls(), expected);
    EXPECT_FALSE(mSystem.IsRunning());
    EXPECT_FALSE(ui.IsAdvancing());
    EXPECT_EQ(mManager.FindFactory(kFlashTypeGfx, kFlashTypeGfx), nullptr);
}

TEST_F(FlashUIStartTest, RenderPrunesTheImageCacheEvery122ndFrame)
{
    struct cTexture : IFlashTextureSource
    {
        // Its address serves as the device texture; nothing reads the value.
        int mDevice = 0;
        // Answers every request, so the image path used below resolves whatever its two numbers
        // are.
        bool FindTexture(uint32_t, uint32_t, cFlashGameTexture& out) override
        {
            out = cFlashGameTexture{&mDevice, 8, 8};
            return true;
        }
    } textures;
    mStart.mpTextures = &textures;
    mDatabase.AddText(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, kContainerMovieText);
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    ASSERT_NE(ui.GetImageLoader(), nullptr);
    cKitImage* image = ui.GetImageLoader()->LoadImage("img://0x00000001!0x00000002.dds");
    ASSERT_NE(image, nullptr);
    // The test gives up its own reference here, so the entry counted below is there on the
    // loader's account alone.
    image->Release();
    // 121 renders have to leave the entry in place, and the next one, the 122nd, has to drop it.
    // Testing both sides of the limit catches a count that is off by one.
    for (int32_t frame = 1; frame <= 121; ++frame)
        ui.Render(float(frame));
    EXPECT_EQ(ui.GetImageLoader()->EntryCount(), 1u);
    ui.Render(122.0f);
    EXPECT_EQ(ui.GetImageLoader()->EntryCount(), 0u);
}

TEST_F(FlashUIStartTest, DeviceLossReleasesTheRenderersResourcesAndResetRebindsIt)
{
    // Declared before the host, so it is destroyed after it and the host can still sign off from
    // it.
    Zo::Messaging::MessageServer server;
    ASSERT_TRUE(server.Init());
    mStart.mpMessages = &server;
    mDatabase.AddText(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, kContainerMovieText);
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    // Sent through the server and not handed to the host directly, which shows that Start signed
    // the host up for these messages.
    server.Send(cFlashUI::kMsgDeviceLost, nullptr);
    server.Send(cFlashUI::kMsgDeviceReset, nullptr);
    // The first Bind comes from Start; the release answers the loss and the second Bind answers
    // the reset. The size is the one in the start record.
    EXPECT_EQ(mRenderer.Calls(), (std::vector<std::string>{"Bind(1024x768)", "ReleaseResources", "Bind(1024x768)"}));
    // An id the host does not handle gives false, while a handled one gives true.
    EXPECT_FALSE(ui.HandleMessage(0x12345, nullptr));
    EXPECT_TRUE(ui.HandleMessage(cFlashUI::kMsgDeviceLost, nullptr));
    ui.Stop();
    // Stopped: the server no longer reaches the host.
    server.Send(cFlashUI::kMsgDeviceLost, nullptr);
    // Three calls from above and one release from the direct HandleMessage make four. Neither Stop
    // nor the message sent after it adds another.
    EXPECT_EQ(mRenderer.Calls().size(), 4u);
}

TEST_F(FlashUIStartTest, UnpackedMoviesAreTriedFirstWhenPreferred)
{
    // Both forms exist; only the unpacked one has a shape at (5, 5).
    mDatabase.AddText(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, kContainerMovieText);
    // The extra shape covers 0 to 10 on both axes, so a hit at (5, 5) tells which of the two forms
    // was loaded.
    mDatabase.AddText(Zo::ResourceKey{kContainer, kFlashTypeSwf, 0},
                      std::string(kContainerMovieText) + "shape 0 0 10 10 v unpacked\n");
    {
        cFlashUI packed;
        ASSERT_TRUE(packed.Start(mStart));
        EXPECT_FALSE(packed.HitTest(5.0f, 5.0f));
        packed.Stop();
    }
    // Declared before the second host so that it outlives it.
    cMovieStore kit;
    mStart.mpKit = &kit;
    // Has to be set before Start, since that is where the container is loaded and the form chosen.
    cAppBool unpacked(cFlashUI::kPropertyPreferUnpacked, true);
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    EXPECT_TRUE(ui.IsAdvancing());
    EXPECT_TRUE(ui.HitTest(5.0f, 5.0f));
}

TEST_F(FlashUIStartTest, TheFontLibraryHoldsTheFontsOfTheLanguagesFontMovie)
{
    mDatabase.AddText(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, kContainerMovieText);
    // A font's name is the rest of its line, spaces included. The fixture leaves the language at
    // its default, which leads to this movie.
    mDatabase.AddText(Zo::ResourceKey{kFontsEnInstance, kFlashTypeSwf, 0},
                      "QMFX 1\nfont Zo Pirulen Rg DS\nfont ZoHelveticaNeueLT Com 57 Cn DS\n");
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    EXPECT_EQ(ui.GetFontLibrary().Fonts(),
              (std::vector<std::string>{"Zo Pirulen Rg DS", "ZoHelveticaNeueLT Com 57 Cn DS"}));
    ASSERT_NE(ui.GetLoader()->Get(eLoaderState::kFontLibrary), nullptr);
    ui.Stop();

    // Russian has no font movie here: the library stays empty and the start goes on.
    mStart.mLanguage = u"ru";
    cMovieStore kit;
    mStart.mpKit = &kit;
    cFlashUI russian;
    ASSERT_TRUE(russian.Start(mStart));
    EXPECT_TRUE(russian.GetFontLibrary().Fonts().empty());
}

// Two different failures: text that cannot be read as a movie at all, and a readable movie without
// the variable the host looks for.
TEST_F(FlashUIStartTest, AContainerThatIsNoMovieOrLacksItsRootVariableMakesStartFalse)
{
    mDatabase.AddText(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, "CFX");
    cFlashUI notAMovie;
    EXPECT_FALSE(notAMovie.Start(mStart));
    // The problem text joins the path of the container with the reader's own reason, including the
    // line at which reading stopped.
    EXPECT_EQ(notAMovie.GetStartProblem(), "the container data:\\UI\\Scaleform\\Packed\\Container.gfx cannot be loaded "
                                           "(line 1: the first line is not \"QMFX 1\" or \"QMFX 2\")");
    EXPECT_FALSE(notAMovie.IsAdvancing());
    notAMovie.Stop();

    // The first line is valid and LoadMovie is there, but no line declares gContainer, so Start
    // fails at a later point than above.
    mDatabase.AddText(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, "QMFX 1\nfunction LoadMovie\n");
    cMovieStore kit;
    mStart.mpKit = &kit;
    cFlashUI noRoot;
    EXPECT_FALSE(noRoot.Start(mStart));
    // Advancing cannot be switched on by hand when the start failed.
    EXPECT_FALSE(noRoot.EnableAdvance());
}

TEST_F(FlashUIStartTest, TheContainersSlotsReachItsResourcesEntitiesAndObjects)
{
    struct cTexture : IFlashTextureSource
    {
        int mDevice = 0;
        bool FindTexture(uint32_t instance, uint32_t group, cFlashGameTexture& out) override
        {
            // Knows a single pair of numbers, so a request with another pair, or with the two
            // swapped, makes the replacement fail.
            if (instance != 0x1234 || group != 0x56)
                return false;
            out = cFlashGameTexture{&mDevice, 16, 8};
            return true;
        }
    } textures;
    mStart.mpTextures = &textures;
    // Both shapes cover (15, 15), but close carries the extra letter b and is the one found as a
    // button. Of the three exports, portrait is an image of 64 by 64, while font and sound give
    // the image call something it has to refuse.
    mDatabase.AddText(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0},
                      std::string(kContainerMovieText) +
                          "shape 0 0 100 100 v backdrop\nshape 10 10 20 20 vb close\n"
                          "export 256 1 64 64 portrait\nexport 7 32768 0 0 font\nexport 7 32 0 0 sound\n");
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));

    // The portrait's image now shows the texture, with its size.
    EXPECT_TRUE(ui.ReplaceImage("portrait", 0x1234, 0x56));
    ASSERT_NE(mKit.GetExportImage("portrait"), nullptr);
    ASSERT_NE(mKit.GetExportImage("portrait")->GetTexture(), nullptr);
    EXPECT_EQ(mKit.GetExportImage("portrait")->GetTexture()->GetDeviceTexture(), &textures.mDevice);
    // The width is now the texture's 16 and no longer the 64 of the export line.
    EXPECT_EQ(mKit.GetExportImage("portrait")->GetWidth(), 16u);
    EXPECT_FALSE(ui.ReplaceImage("portrait", 0x9999, 0x56)) << "no such texture";
    EXPECT_FALSE(ui.ReplaceImage("sound", 0x1234, 0x56)) << "not an image";
    EXPECT_FALSE(ui.ReplaceImage("missing", 0x1234, 0x56));

    EXPECT_TRUE(ui.VisitResources());
    EXPECT_EQ(mKit.ResourceTouches("portrait"), 1u);
    EXPECT_EQ(mKit.ResourceTouches("sound"), 1u);

    // (15, 15) lies on the close button; (50, 50) only on the backdrop.
    cFlashUI::cObjectsAt at;
    at.mX = 15.0f;
    at.mY = 15.0f;
    EXPECT_TRUE(ui.FindObjectsAt(at));
    EXPECT_TRUE(at.mAny.IsObject());
    EXPECT_TRUE(at.mButton.IsObject());
    // mAny and mButton both refer to the close clip, and each holds a reference of its own.
    EXPECT_EQ(mKit.References("gContainer/close"), 2);
    at.mX = 50.0f;
    at.mY = 50.0f;
    // The result follows the button, not the hit: it is false here although mAny is filled with
    // the backdrop.
    EXPECT_FALSE(ui.FindObjectsAt(at));
    EXPECT_TRUE(at.mAny.IsObject());
    EXPECT_FALSE(at.mButton.IsObject());
    EXPECT_EQ(mKit.References("gContainer/close"), 0) << "the record's old values were released";

    FlashValue point;
    const FlashValue arguments[2] = {FlashValue(1.0), FlashValue(2.0)};
    EXPECT_TRUE(ui.CreateObject(point, "flash.geom.Point", arguments, 2));
    // The log shows which class was created and that both arguments arrived in order.
    EXPECT_EQ(mKit.LogTexts().back(), "gContainer/object1 = new flash.geom.Point(1, 2)");
    // These values hold references into the movie, so they are dropped before Stop takes the movie
    // away.
    at.mAny.Clear();
    point.Clear();
    ui.Stop();
    // After Stop all four calls report failure and do not touch a movie that is gone.
    EXPECT_FALSE(ui.ReplaceImage("portrait", 0x1234, 0x56));
    EXPECT_FALSE(ui.VisitResources());
    EXPECT_FALSE(ui.FindObjectsAt(at));
    EXPECT_FALSE(ui.CreateObject(point, "flash.geom.Point", nullptr, 0));
}

TEST_F(FlashUIStartTest, NoRendererOrNoContainerLeavesTheHostWithoutAContainer)
{
    mDatabase.AddText(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, kContainerMovieText);
    mStart.mpRenderer = nullptr;
    cFlashUI noRenderer;
    EXPECT_FALSE(noRenderer.Start(mStart));
    // The states attached so far stay attached.
    ASSERT_NE(noRenderer.GetLoader(), nullptr);
    // Nine of the ten states are attached; RenderConfig, the last, is the one missing when there
    // is no renderer.
    EXPECT_EQ(noRenderer.GetLoader()->Calls(), std::vector<std::string>(kAttachOrder.begin(), kAttachOrder.end() - 1));
    EXPECT_FALSE(noRenderer.IsAdvancing());
    EXPECT_FALSE(noRenderer.OnMouseDown(1000, 1.0f, 1.0f, 0));
    // Stop also succeeds after a start that ended halfway.
    EXPECT_TRUE(noRenderer.Stop());
}

// The database stays empty here, so the resource lookup itself finds nothing, unlike the tests
// whose container text is faulty.
TEST_F(FlashUIStartTest, AMissingContainerMakesStartFalse)
{
    cFlashUI ui;
    EXPECT_FALSE(ui.Start(mStart));
    EXPECT_FALSE(ui.IsAdvancing());
    EXPECT_FALSE(ui.EnableAdvance());
}

TEST_F(FlashUIStartTest, AnotherFactoryRegisteredForTheMoviesStaysRegistered)
{
    mDatabase.AddText(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, kContainerMovieText);
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    auto* other = new cSwfFactory; // the same kind, registered by someone else in front
    // The test keeps a reference of its own, so the pointer stays valid for the comparison after
    // Stop and until the Release at the end.
    other->AddRef();
    // The 100 puts this factory ahead of the host's own, so a lookup finds it first.
    ASSERT_TRUE(mManager.RegisterFactory(true, other, 100));
    ui.Stop();
    // The first factory for "gfx" is the other one, so nothing is unregistered.
    EXPECT_EQ(mManager.FindFactory(kFlashTypeGfx, kFlashTypeGfx), other);
    mManager.RegisterFactory(false, other, 0);
    // With the other factory removed, the lookup reaches the one the host registered, which Stop
    // left in place.
    EXPECT_NE(mManager.FindFactory(kFlashTypeGfx, kFlashTypeGfx), nullptr);
    other->Release();
}

} // namespace

namespace {

TEST_F(FlashUIStartTest, AStartThatMakesItsRendererTakesTheOneTheAppPropertyChooses)
{
    mDatabase.AddText(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, kContainerMovieText);
    mStart.mpRenderer = nullptr;
    mStart.mMakeRenderer = true;
    // False selects the kit's renderer, so there is a draw renderer but no game renderer.
    cAppBool stock(cFlashUI::kPropertyGameRenderer, false);
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart));
    ASSERT_NE(ui.GetDrawRenderer(), nullptr);
    EXPECT_STREQ(ui.GetDrawRenderer()->GetName(), "the kit's");
    EXPECT_EQ(ui.GetGameRenderer(), nullptr);
    ASSERT_NE(ui.GetRenderConfig(), nullptr);
    // The cast brings both sides to the same interface type, so the comparison is between like
    // pointers.
    EXPECT_EQ(ui.GetRenderConfig()->GetRenderer(), static_cast<IKitRenderer*>(ui.GetDrawRenderer()));
    EXPECT_EQ(ui.GetImageLoader()->GetRenderer(), ui.GetRenderConfig()->GetRenderer());
    EXPECT_STREQ(ui.GetContainerFile(), "Container.gfx");
    EXPECT_TRUE(ui.GetStartProblem().empty());
}

// ReplaceImage on a playing container: the game texture the image loader wraps is what the
// container's exported bitmap is drawn from from then on.
TEST_F(FlashUIStartTest, AReplacedImageIsWhatTheContainersExportedBitmapDraws)
{
    struct cTexture : IFlashTextureSource
    {
        int mDevice = 0;
        bool FindTexture(uint32_t instance, uint32_t group, cFlashGameTexture& out) override
        {
            if (instance != 0x1234 || group != 0x56)
                return false;
            // 32 by 32 differs from the exported bitmap's 2 by 2, so the texture cannot be
            // mistaken for the bitmap by its size.
            out = cFlashGameTexture{&mDevice, 32, 32};
            return true;
        }
    } textures;
    mStart.mpTextures = &textures;
    // The graphic is filled with the bitmap and placed once in the root sprite, which gives
    // exactly one draw. The export line makes the same bitmap reachable by name for ReplaceImage.
    mDatabase.AddText(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0},
                      "QMFX 2\nstage 1024 768 30\nfunction LoadMovie\nfunction UnloadMovie\nvariable gContainer\n"
                      "bitmap portrait 2 2 pixels FF808080 FF808080 FF808080 FF808080\n"
                      "graphic frame\nfill bitmap portrait 0 0 32 32\nrect 0 0 64 64\nend\n"
                      "sprite root 1\nplace 1 frame portraitMC\nend\nexport 256 1 2 2 portrait\n");
    cFlashUI ui;
    ASSERT_TRUE(ui.Start(mStart)) << ui.GetStartProblem();
    Testing::cRecordingRenderer before;
    mKit.DrawPlayers(before, 1024, 768);
    ASSERT_EQ(before.mDraws.size(), 1u);
    ASSERT_NE(before.mDraws[0].texture.texture, nullptr);
    EXPECT_EQ(before.mDraws[0].texture.texture->GetDeviceTexture(), nullptr) << "the bitmap's own texture";
    // Textures from the first pass are let go before another renderer draws the same players.
    mKit.ReleasePlayerTextures();

    ASSERT_TRUE(ui.ReplaceImage("portrait", 0x1234, 0x56));
    // A new recorder, so its list holds the draws of the second pass alone.
    Testing::cRecordingRenderer after;
    mKit.DrawPlayers(after, 1024, 768);
    ASSERT_EQ(after.mDraws.size(), 1u);
    ASSERT_NE(after.mDraws[0].texture.texture, nullptr);
    EXPECT_EQ(after.mDraws[0].texture.texture->GetDeviceTexture(), &textures.mDevice);
    mKit.ReleasePlayerTextures();
    ui.Stop();
}

} // namespace
