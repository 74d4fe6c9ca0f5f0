/*
 * Exercises the render target manager together with a real renderer, texture manager and D3D9
 * compatibility device. The fixture brings up the renderer and textures, each test builds its
 * manager through Targets with a chosen number of first pages, and TearDown takes everything down
 * in reverse. The tests follow handles through packing, sharing, reuse, clearing, release and
 * listing, reading the manager's records through GetPages where a query would refuse.
 */
#include "graphics/core/renderer/targets/RenderTargetManager.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/script/console/CheatManager.h"
#include "app/script/console/ConsoleListener.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/renderer/tests/support/TestViewer.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t kPropPageCount = 0x011322A0;

class RenderTargetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        ASSERT_TRUE(mRenderer.Initialize());
        // The back buffer is 64 x 32, which the listing test later expects on its MainColor line.
        ASSERT_TRUE(mRenderer.CreateDevice(64, 32, false));
        ASSERT_TRUE(mTextures.Initialize());
    }
    void TearDown() override
    {
        // The manager lets go of its textures while the texture manager and renderer are still up.
        // A test that has already shut it down is fine, as a second Shutdown just returns false.
        if (mTargets)
            mTargets->Shutdown();
        mTargets.reset();
        mTextures.Shutdown();
        mRenderer.Shutdown();
        // The property list outlives the fixture; a count left behind would change the first pages
        // of the next test.
        AppPropertyList().RemoveProperty(kPropPageCount);
        // Device faults gathered during the test make it fail even when its own expectations held.
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
    }
    // A negative count leaves the property alone, giving the default two pages, while 0 starts
    // with an empty list. A second call in one test destroys the earlier manager, so references to
    // it must not be used afterwards.
    cRenderTargetManager& Targets(int32_t pages = -1)
    {
        if (pages >= 0)
            AppPropertyList().SetProperty(kPropPageCount, ZoVariant(uint32_t(pages)));
        mTargets = std::make_unique<cRenderTargetManager>(&mTextures, &mRenderer);
        EXPECT_TRUE(mTargets->Initialize());
        return *mTargets;
    }
    static std::vector<int32_t> XYWH(cRenderTargetManager& m, const RenderTargetHandle& h)
    {
        // Starting from -1 means a refused query, which writes nothing, yields a result that
        // matches no real rectangle.
        int32_t x = -1, y = -1, w = -1, hh = -1;
        EXPECT_TRUE(m.GetTargetRectXYWH(h.mPage, h.mSlot, x, y, w, hh));
        return {x, y, w, hh};
    }

    cRenderer mRenderer;
    cTextureManager mTextures;
    std::unique_ptr<cRenderTargetManager> mTargets;
};

TEST_F(RenderTargetManagerTest, SharedRectanglesPackIntoTheFirstPage)
{
    cRenderTargetManager& m = Targets();
    ASSERT_EQ(m.GetPages().size(), 2u);
    EXPECT_FALSE(m.Initialize());
    const RenderTargetHandle a = m.Acquire(256, 256, 21, cRenderTargetManager::kAcquireShare1024, -1, 0);
    const RenderTargetHandle b = m.Acquire(256, 256, 21, cRenderTargetManager::kAcquireShare1024, -1, 0);
    EXPECT_EQ(a.mPage, 0);
    EXPECT_EQ(b.mPage, 0);
    EXPECT_NE(a.mSlot, b.mSlot);
    // The first split keeps a full-width strip of 256 rows; both sit in it side by side.
    EXPECT_EQ(XYWH(m, a), (std::vector<int32_t>{0, 0, 256, 256}));
    EXPECT_EQ(XYWH(m, b), (std::vector<int32_t>{256, 0, 256, 256}));
    float uv0[2], uv1[2];
    ASSERT_TRUE(m.GetTargetUV(b.mPage, b.mSlot, uv0, uv1));
    // The second rectangle spans x 256 to 512 and y 0 to 256 of 1024, hence u 0.25 to 0.5 and a
    // lower v of 0.25.
    EXPECT_EQ(uv0[0], 0.25f);
    EXPECT_EQ(uv1[0], 0.5f);
    EXPECT_EQ(uv1[1], 0.25f);
    EXPECT_EQ(m.GetPages()[0].mUseCount, 2);
    EXPECT_NE(m.GetTargetRaster(a.mPage, a.mSlot), nullptr);
}

TEST_F(RenderTargetManagerTest, FormatsShareOneWayOnly)
{
    // With no first pages, the page made by the next Acquire is sure to have index 0.
    cRenderTargetManager& m = Targets(0);
    // An idle 1024 x 1024 page of format 22.
    const RenderTargetHandle big = m.Acquire(1024, 1024, 22, 0, -1, 0);
    ASSERT_EQ(big.mPage, 0);
    ASSERT_TRUE(m.ReleaseTarget(big.mPage, big.mSlot));
    // Format 21 does not share it: a page of its own.
    const RenderTargetHandle own = m.Acquire(64, 64, 21, cRenderTargetManager::kAcquireShare1024, -1, 0);
    EXPECT_EQ(own.mPage, 1);
    // A sharing request that finds no page falls back to one of its own exact size, 64 wide, not
    // to a new 1024 page.
    EXPECT_EQ(m.GetPages()[1].mWidth, 64);

    // Format 22 may share a format-21 page.
    cRenderTargetManager& n = Targets(1);
    const RenderTargetHandle shared = n.Acquire(64, 64, 22, cRenderTargetManager::kAcquireShare1024, -1, 0);
    EXPECT_EQ(shared.mPage, 0);
    EXPECT_EQ(n.GetPages()[0].mFormat, 21);
}

TEST_F(RenderTargetManagerTest, BordersApplyToSharedPagesOnly)
{
    cRenderTargetManager& m = Targets();
    const RenderTargetHandle shared = m.Acquire(100, 50, 21, cRenderTargetManager::kAcquireShare1024, -1, 2);
    // 100 + 2 * 2 = 104 and 50 + 2 * 2 = 54: the reported rectangle includes the border.
    EXPECT_EQ(XYWH(m, shared)[2], 104);
    EXPECT_EQ(XYWH(m, shared)[3], 54);
    const RenderTargetHandle own = m.Acquire(100, 50, 21, 0, -1, 2);
    // Pages 0 and 1 are idle but 1024 x 1024, so an exact-size request passes them over and
    // appends page 2.
    EXPECT_EQ(own.mPage, 2);
    EXPECT_EQ(XYWH(m, own), (std::vector<int32_t>{0, 0, 100, 50}));
}

TEST_F(RenderTargetManagerTest, ClearJobsOnlyForIdleOrNewPagesAndIdlePagesAreReused)
{
    cRenderTargetManager& m = Targets();
    const uint32_t clearShared = cRenderTargetManager::kAcquireClear | cRenderTargetManager::kAcquireShare1024;
    m.Acquire(32, 32, 21, clearShared, -1, 0);
    // The shared rectangle came from a page that may hold others' pixels, and no clear is queued
    // for it.
    EXPECT_EQ(m.GetClearJobsQueued(), 0u);

    const RenderTargetHandle first = m.Acquire(512, 512, 21, cRenderTargetManager::kAcquireClear, -1, 0);
    EXPECT_EQ(first.mPage, 2);
    EXPECT_EQ(m.GetClearJobsQueued(), 1u);
    ASSERT_TRUE(m.ReleaseTarget(first.mPage, first.mSlot));
    const RenderTargetHandle again = m.Acquire(512, 512, 21, cRenderTargetManager::kAcquireClear, -1, 0);
    EXPECT_EQ(again.mPage, 2) << "the idle page of that size is taken again";
    EXPECT_EQ(m.GetPages().size(), 3u);
    EXPECT_EQ(m.GetClearJobsQueued(), 2u);

    // With 0x8 a new page even so.
    ASSERT_TRUE(m.ReleaseTarget(again.mPage, again.mSlot));
    // Page 2 is idle and of the right size, yet the flag skips the search and the page is appended
    // as 3.
    EXPECT_EQ(m.Acquire(512, 512, 21, cRenderTargetManager::kAcquireNewPage, -1, 0).mPage, 3);
}

TEST_F(RenderTargetManagerTest, TheClearJobClearsItsRectangleBeforeTheLayers)
{
    cRenderTargetManager& m = Targets(0);
    const RenderTargetHandle h = m.Acquire(16, 8, 21, 0, -1, 0);
    // Releasing keeps the texture. The raster is then taken from the record itself, since
    // GetTargetRaster answers null for an idle page.
    ASSERT_TRUE(m.ReleaseTarget(h.mPage, h.mSlot));
    // Paint the idle page red, then take it again with a clear.
    tz::graphics::Raster* raster = m.GetPages()[0].mTexture->GetRaster();
    tz::graphics::Camera storage;
    tz::graphics::Camera* camera = tz::graphics::Camera::Init(&storage);
    camera->SetTarget(0, raster);
    camera->viewport = {0, 0, 16, 8, 0.0f, 1.0f};
    const float red[4] = {1, 0, 0, 1};
    camera->BeginUpdate();
    camera->Clear(red, tz::graphics::kClearColour);
    camera->EndUpdate();
    std::vector<uint32_t> pixels(16 * 8);
    ASSERT_TRUE(raster->GetPixels(pixels.data(), 0));
    // Opaque red with alpha in the top byte; the check proves the paint took, so the zeros found
    // later must come from the clear.
    EXPECT_EQ(pixels[5], 0xFFFF0000u);

    // Acquire merely queues the clear; the Render call below is what gives it a frame to run in.
    const RenderTargetHandle again = m.Acquire(16, 8, 21, cRenderTargetManager::kAcquireClear, -1, 0);
    ASSERT_EQ(again.mPage, 0);
    cTestViewer viewer;
    mRenderer.SetViewer(0, &viewer);
    mRenderer.Render(0);
    ASSERT_TRUE(m.ReadTargetPixels(again.mPage, again.mSlot, pixels.data()));
    // The clear colour has alpha 0 too, so the whole word is 0. Index 5 lies in the top row and
    // 127 is the opposite corner, (15, 7).
    EXPECT_EQ(pixels[5], 0u);
    EXPECT_EQ(pixels[16 * 8 - 1], 0u);
}

TEST_F(RenderTargetManagerTest, QueriesRefuseBadPagesSlotsAndSizes)
{
    cRenderTargetManager& m = Targets();
    EXPECT_EQ(m.Acquire(0, 10, 21, 0, -1, 0), RenderTargetHandle{});
    EXPECT_EQ(m.Acquire(10, -1, 21, cRenderTargetManager::kAcquireShare1024, -1, 0), RenderTargetHandle{});
    // Two rectangles on one page leave its root node split, which the check on slot 0 relies on.
    const RenderTargetHandle a = m.Acquire(64, 64, 21, cRenderTargetManager::kAcquireShare1024, -1, 0);
    const RenderTargetHandle b = m.Acquire(64, 64, 21, cRenderTargetManager::kAcquireShare1024, -1, 0);
    int32_t rect[4];
    EXPECT_FALSE(m.GetTargetRect(a.mPage, 0, rect)) << "node 0 is split, not handed out";
    EXPECT_FALSE(m.GetTargetRect(a.mPage, 999, rect));
    EXPECT_FALSE(m.GetTargetRect(7, a.mSlot, rect));
    EXPECT_FALSE(m.GetTargetRect(-1, a.mSlot, rect));
    EXPECT_EQ(m.GetTargetTexture(1, a.mSlot), nullptr) << "page 1 is idle";

    ASSERT_TRUE(m.ReleaseTarget(a.mPage, a.mSlot));
    EXPECT_FALSE(m.ReleaseTarget(a.mPage, a.mSlot)) << "a second release of one slot";
    // The refused second release must not lower the count, or the page would look idle while the
    // other rectangle is still held.
    EXPECT_EQ(m.GetPages()[0].mUseCount, 1);
    EXPECT_TRUE(m.GetTargetRect(b.mPage, b.mSlot, rect));
    ASSERT_TRUE(m.ReleaseTarget(b.mPage, b.mSlot));
    EXPECT_EQ(m.GetPages()[0].mUseCount, 0);
    int32_t w, h;
    // The record still has its texture and size, but GetPageSize answers just for pages in use.
    EXPECT_FALSE(m.GetPageSize(0, w, h)) << "idle";
}

TEST_F(RenderTargetManagerTest, ListingAndFreeingIdlePages)
{
    cRenderTargetManager& m = Targets(1);
    const std::string list = m.ListPages();
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(list.rfind("1 render target pages allocated:\n", 0), 0u) << list;
    // 64 x 32 at 4 bytes is 8192 bytes, or 8 K; the 1024 x 1024 page below comes to 4096 K, or 4.0
    // MB.
    EXPECT_NE(list.find("  MainColor, 64 x 32, type 21, allocs 1, used 1, size 8 K\n"), std::string::npos) << list;
    // The search starts at the comma because the page's name, made from its texture key, stands
    // before it.
    EXPECT_NE(list.find(", 1024 x 1024, type 21, allocs 0, used 0, size 4096 K\n"), std::string::npos) << list;
    EXPECT_NE(list.find(" freed: 4.0 MB\n"), std::string::npos) << list;

    m.FreeIdlePages();
    EXPECT_EQ(m.GetPages()[0].mTexture, nullptr);
    // A new page without 0x8 takes the vacant record.
    EXPECT_EQ(m.Acquire(32, 32, 21, 0, -1, 0).mPage, 0);
}

// Collects the console's output.
class cCollectingListener final : public ConsoleListener
{
public:
    // The listener lives on the test's stack, so the counts are fixed and it does not delete
    // itself.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void Write(const char* text) override { mText += text; }
    void Clear() override {}
    void SetVisible(bool, int32_t) override {}
    void ToggleVisible(int32_t) override {}
    std::string mText;
};

TEST_F(RenderTargetManagerTest, TheConsoleCommandListsThePages)
{
    auto* cheats = new CheatManager;
    ASSERT_TRUE(cheats->Init());
    cCollectingListener listener;
    cheats->AddListener(&listener);
    // The console must be set before Targets runs, because Initialize registers the command with
    // whatever console it finds then.
    SetCheatManager(cheats);
    cRenderTargetManager& m = Targets(1);
    EXPECT_TRUE(cheats->ExecuteLine("RTTDump -list"));
    EXPECT_NE(listener.mText.find("1 render target pages allocated:\n"), std::string::npos) << listener.mText;
    EXPECT_NE(listener.mText.find("freed: 4.0 MB"), std::string::npos) << listener.mText;
    // Asked by another system (the baker's "-rtts"), the manager prints the same list; the dump
    // option prints nothing.
    listener.mText.clear();
    EXPECT_TRUE(m.PrintTargetList());
    EXPECT_EQ(listener.mText.rfind("1 render target pages allocated:\n", 0), 0u) << listener.mText;
    EXPECT_NE(listener.mText.find(", 1024 x 1024, type 21, allocs 0, used 0, size 4096 K\n"), std::string::npos)
        << listener.mText;
    listener.mText.clear();
    EXPECT_TRUE(cheats->ExecuteLine("RTTDump -dump"));
    // DumpTargets just returns true, so the option is accepted and the console stays silent.
    EXPECT_EQ(listener.mText, "");
    listener.mText.clear();
    cheats->ExecuteLine("RTTDump -bogus");
    EXPECT_NE(listener.mText.find("bogus"), std::string::npos) << "the parser reports unknown options";
    // Done while the console is still set, so that the command is really unregistered and the next
    // line finds no handler for it.
    m.Shutdown();
    listener.mText.clear();
    cheats->ExecuteLine("RTTDump -list");
    EXPECT_EQ(listener.mText.find("allocated"), std::string::npos) << "unregistered at shutdown";
    // The global pointer is cleared before the object goes, so later lookups, TearDown's included,
    // find no console.
    SetCheatManager(nullptr);
    cheats->Shutdown();
    cheats->Release();
    // The fixture still owns the manager after its Shutdown, so it can be asked once more and
    // takes the path without a console.
    EXPECT_FALSE(m.PrintTargetList()) << "no console";
}

} // namespace
