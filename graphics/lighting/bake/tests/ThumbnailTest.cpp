// Thumbnails: requests in flight with their own targets, the style chains, the silhouette
// zoom, the read-back and the scripted path.
#include "graphics/lighting/bake/tests/BakeTestSupport.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/lighting/bake/ThumbnailLayers.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <cmath>

namespace {

using namespace BakeTest;
using namespace Bake;

// A render script that records what the thumbnail asks of it and calls its callbacks.
class cFakeScript final : public RenderPipeline::IGameRenderPipeline
{
public:
    int32_t AddRef() override { return ++mRefs; }
    // Only counts and never deletes, because the script is a local variable of the test.
    int32_t Release() override { return --mRefs; }
    Materials::IRenderPipeline* Merge(Materials::IRenderPipeline* newer) override { return newer; }
    bool Write(Zo::IO::IStream*) override { return false; }
    void Render(uint32_t, uint32_t, IViewer* const* viewers, FrameStatistics* statistics) override
    {
        mLog.push_back("render");
        // Calls the registered functions in name order, as the map is sorted, handing each its own
        // context and the viewers and statistics of this render.
        for (auto& [name, f] : mFunctions)
            f.first(f.second, 0, 0, viewers, statistics);
    }
    void Activate(cRenderer* renderer, int32_t width, int32_t height) override
    {
        // A null renderer is logged as "off screen", so the log also shows which kind of
        // activation was asked for.
        mLog.push_back("activate " + std::string(renderer ? "screen" : "off screen") + " " + std::to_string(width) +
                       "x" + std::to_string(height));
    }
    void Deactivate() override { mLog.push_back("deactivate"); }
    void SetCustomLayer(const char*, IRenderLayer*) override {}
    // Kept by name: registering a name again replaces its function and context.
    void SetCustomFunction(const char* name, RenderPipeline::tCustomFunction function, void* context) override
    {
        mFunctions[name] = {function, context};
    }
    // Erasing lets a test check that whatever was registered for a thumbnail has been taken back,
    // by finding the map empty.
    void ClearCustom(const char* name) override { mFunctions.erase(name); }
    bool IsActive() override { return false; }
    bool GetOptionFlag(uint32_t) override { return false; }
    bool GetOption(uint32_t) override { return false; }
    void SetOption(uint32_t, bool) override {}
    void ListOptions(std::vector<std::string>&, std::vector<uint32_t>&) override {}
    bool GetAddOn(uint32_t&, uint32_t) override { return false; }
    const char* GetName() override { return "editorThumbnail"; }

    int32_t mRefs = 1;
    // Calls as text in the order they came, so one comparison checks activate, render and
    // deactivate together with their order.
    std::vector<std::string> mLog;
    // The function and the context to call it with, by custom name.
    std::map<std::string, std::pair<RenderPipeline::tCustomFunction, void*>> mFunctions;
};

class ThumbnailTest : public BakeFixture
{
protected:
    void SetUp() override
    {
        BakeFixture::SetUp();
        auto* models = static_cast<cModelWorldManager*>(GetModelManager());
        mWorld = models->CreateWorld(0x61, "creature", true);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the world goes while the base fixture still stands.
        static_cast<cModelWorldManager*>(GetModelManager())->DestroyWorld(0x61);
        BakeFixture::TearDown();
    }
    // doneId is also the second texture id, so requests with different done ids get results of
    // their own, found later with GetTexture(doneId, 0x40001234, 0).
    ThumbnailRequest Request(uint32_t doneId, int32_t style)
    {
        ThumbnailRequest r;
        r.size = 32;
        r.doneId = doneId;
        r.textureIds[0] = 0x40001234;
        r.textureIds[1] = doneId;
        r.style = style;
        // Mode 2 leaves the camera alone, which keeps camera calls out of the tests that are not
        // about framing.
        r.framing = 2;
        Box b;
        // A cube of side 2 around the origin.
        b.min[0] = b.min[1] = b.min[2] = -1;
        b.max[0] = b.max[1] = b.max[2] = 1;
        r.boxes.push_back(b);
        return r;
    }
    std::vector<uint32_t> Pixels(tz::graphics::Raster* raster)
    {
        // One 32-bit word for each pixel, so the raster's format must be 4 bytes a pixel.
        std::vector<uint32_t> out(size_t(raster->width) * raster->height);
        raster->GetPixels(out.data(), 0);
        return out;
    }
    cTextureManager* Textures() { return mSystem->GetTextureManager(); }
    cModelWorld* mWorld = nullptr;
};

TEST_F(ThumbnailTest, TwoRequestsInOneFrameEachKeepTheirTargetsAndGetTheirMessage)
{
    Count(0xA1);
    Count(0xA2);
    mManager->RenderThumbnail(mWorld, Request(0xA1, 7));
    // Read before the next request, because GetThumbnailTarget then answers with the newer one's
    // target.
    const RenderTargetHandle first = mManager->GetThumbnailTarget();
    mManager->RenderThumbnail(mWorld, Request(0xA2, 2));
    const RenderTargetHandle second = mManager->GetThumbnailTarget();
    ASSERT_NE(first.mPage, -1);
    EXPECT_NE(first, second);
    // Both still hold their targets before they draw.
    EXPECT_NE(Targets()->GetTargetRaster(first.mPage, first.mSlot), nullptr);
    Frame();
    EXPECT_EQ(mCounter.Count(0xA1), 1);
    EXPECT_EQ(mCounter.Count(0xA2), 1);
    // {-1, -1} is the handle for no target. The old handles must also find no raster, which shows
    // that both requests gave their targets back.
    EXPECT_EQ(mManager->GetThumbnailTarget(), (RenderTargetHandle{-1, -1}));
    EXPECT_EQ(Targets()->GetTargetRaster(first.mPage, first.mSlot), nullptr);
    EXPECT_EQ(Targets()->GetTargetRaster(second.mPage, second.mSlot), nullptr);
    // A further frame shows that the finished request is not run or reported again.
    Frame();
    EXPECT_EQ(mCounter.Count(0xA1), 1);
}

TEST_F(ThumbnailTest, StyleChainsWriteTheirFirstPassWhereTheStyleSays)
{
    ThumbnailTargets targets = mManager->AllocateThumbnailTargets(32, true);
    struct Case
    {
        int32_t style;
        size_t passes;
        RenderTargetHandle firstDestination;
    };
    // Styles 7 and 2 write straight to key 0, while 8, 9 and 6 begin in key 1. Style 3 builds no
    // pass, so its empty handle is never compared.
    for (const Case& c : {Case{7, 1, targets.keys[0]}, Case{8, 3, targets.keys[1]}, Case{9, 1, targets.keys[1]},
                          Case{6, 4, targets.keys[1]}, Case{2, 1, targets.keys[0]}, Case{3, 0, {}}}) {
        auto* list = new cQuadPassList;
        list->AddRef();
        list->Start();
        mManager->BuildStyleChain(c.style, list, true, 0.5f, 0.25f, 0.1f, targets);
        // Stops the test on a wrong count, before the passes are indexed below.
        ASSERT_EQ(list->GetPasses().size(), c.passes) << c.style;
        if (c.passes) {
            EXPECT_EQ(list->GetPasses()[0]->GetDestination(), c.firstDestination) << c.style;
        }
        if (c.style == 7) {
            EXPECT_EQ(list->GetPasses()[0]->GetMaterial(), 0x88549F64u);
        }
        list->Reset();
        list->Release();
    }
    // Style 5: its panels' edges become corner and size; its three targets are its own.
    auto* list = new cQuadPassList;
    list->AddRef();
    list->Start();
    // The chain adds targets of its own to the struct: key 3 is checked below and released with
    // the others at the end.
    mManager->BuildStyleChain(5, list, false, 0, 0, 0, targets);
    ASSERT_EQ(list->GetPasses().size(), 7u);
    // The viewport reads x, y, width, height. For the 32-pixel thumbnail this panel starts at x =
    // 16 and is 16 wide, so a right edge of 32 in the third value would be wrong.
    const cQuadPass* panel2 = list->GetPasses()[3];
    EXPECT_EQ(panel2->GetViewport()[0], 16);
    EXPECT_EQ(panel2->GetViewport()[1], 0);
    EXPECT_EQ(panel2->GetViewport()[2], 16);
    EXPECT_EQ(panel2->GetViewport()[3], 16);
    EXPECT_EQ(panel2->GetQuadrantMode(), 2);
    // Pass 2 clears and pass 3 does not, so what is already drawn when the second panel comes is
    // kept.
    EXPECT_TRUE(list->GetPasses()[2]->Clears());
    EXPECT_FALSE(panel2->Clears());
    EXPECT_NE(targets.keys[3].mPage, -1);
    list->Reset();
    list->Release();
    // Covers the targets allocated at the start and those style 5 added; a page of -1 marks a key
    // that holds none.
    for (const RenderTargetHandle& key : targets.keys)
        if (key.mPage != -1)
            Targets()->ReleaseTarget(key.mPage, key.mSlot);
}

TEST_F(ThumbnailTest, TheSilhouetteZoom)
{
    struct Case
    {
        std::vector<std::pair<int, int>> pixels; // (row i, column j) with alpha
        // zoom is expected in constant 1's first value and c0 in the four values of constant 0.
        float zoom, c0[4];
    };
    // Worked by hand on a 64 x 64 bounds image: none keeps the scan's start (extents 64);
    // one pixel has no extent and counts as 1 x 1 (zoom 0.8 x 64 = 51.2).
    const Case cases[] = {
        {{}, 0.8f, {1.0f, 1.0f, 0.075f, 0.075f}},
        {{{10, 5}}, 51.2f, {5.0f / 64, 10.0f / 64, 0.075f, 0.075f}},
        {{{10, 5}, {10, 20}}, 0.8f * 64 / 15, {5.0f / 64, 10.0f / 64, 0.075f, 0.355f}},
    };
    // In the third case the pixels span columns 5 to 20 of one row. The extent is 15, which sets
    // the zoom to 0.8 x 64 / 15, about 3.41, and the smallest column and row give 5/64 and 10/64.
    for (const Case& c : cases) {
        auto output = std::make_unique<ThumbnailOutput>();
        output->list = new cQuadPassList;
        output->list->AddRef();
        output->list->Start();
        // AutoFit writes its result into the constants of this pass, so the list needs one even
        // though nothing is drawn.
        auto* pass = new cQuadPass;
        pass->AddRef();
        pass->SetUp();
        output->list->Add(pass);
        pass->Release();
        auto* layer = new cThumbnailLayer;
        layer->AddRef();
        // The output now belongs to the layer. The test gave up its own reference to the pass, so
        // the list keeps it alive, and its constants must be read before the layer is released.
        layer->SetUp(nullptr, nullptr, std::move(output));
        layer->SetBoundsSize(64, 64);
        layer->GetBoundsBuffer().assign(64 * 64 * 4, 0);
        // Four bytes a pixel with alpha last: row 10, column 5 is byte (10 x 64 + 5) x 4 + 3 =
        // 2583. The rest stays 0, which counts as empty.
        for (auto [i, j] : c.pixels)
            layer->GetBoundsBuffer()[(size_t(i) * 64 + size_t(j)) * 4 + 3] = 255;
        layer->AutoFit();
        const float* c0 = pass->GetConstant(0);
        const float* c1 = pass->GetConstant(1);
        EXPECT_NEAR(c1[0], c.zoom, 1e-4f);
        // An empty image or a single pixel has no real extent to divide by, so infinity and NaN
        // are ruled out explicitly.
        EXPECT_TRUE(std::isfinite(c0[2]) && std::isfinite(c0[3]));
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(c0[k], c.c0[k], 1e-4f) << k;
        EXPECT_EQ(c1[1], 1.2f);
        layer->Release();
    }
}

TEST_F(ThumbnailTest, TheResultGetsTheThumbnailsPixelsWithoutPasses)
{
    Count(0xB1);
    mManager->RenderThumbnail(mWorld, Request(0xB1, 0));
    const RenderTargetHandle thumbnail = mManager->GetThumbnailTarget();
    // The thumbnail target painted red before the layer runs; no pass touches it.
    cViewer painter;
    painter.Initialize(false);
    painter.SetDepthTarget(nullptr);
    // Painted after the request has allocated the target and before the frame in which the layer
    // copies it; at any other time the red would not reach the result.
    BindTarget(&painter, thumbnail, true);
    painter.SetClearColor(1, 0, 0, 1);
    ASSERT_TRUE(painter.BeginUpdate());
    painter.ClearTargets(IViewer::kClearColour);
    painter.EndUpdate();
    painter.Shutdown();
    // The result texture must already exist once the request is made, before anything has drawn.
    cTexture* result = Textures()->GetTexture(0xB1, 0x40001234, 0);
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result->GetRaster(), nullptr);
    Frame();
    EXPECT_EQ(mCounter.Count(0xB1), 1);
    const std::vector<uint32_t> pixels = Pixels(result->GetRaster());
    // Opaque red with alpha in the top byte. The first and the last pixel are both checked, so a
    // copy that covers only part of the image fails.
    EXPECT_EQ(pixels.front(), 0xFFFF0000u);
    EXPECT_EQ(pixels.back(), 0xFFFF0000u);
}

TEST_F(ThumbnailTest, AnEditorThumbnailFillsTheRequestersTextureAndLetsItGo)
{
    Count(0xB2);
    cTexture* texture = Textures()->CreateTexture(0xB2, 0x40001234, 32, 32, 1, 520, 21, 8);
    ASSERT_NE(texture, nullptr);
    // Taken as a base, since the texture may already have uses of its own; only the change is
    // checked.
    const int32_t uses = texture->GetUseCount();
    EditorThumbnailRequest r;
    r.size = 32;
    r.doneId = 0xB2;
    r.texture = texture;
    r.style = 8;
    r.p[0] = 0.5f, r.p[1] = 0.25f, r.p[2] = 0.1f;
    r.fitScale = 0.9f;
    Box b;
    b.min[0] = b.min[1] = b.min[2] = -1;
    b.max[0] = b.max[1] = b.max[2] = 1;
    r.boxes.push_back(b);
    mManager->RenderEditorThumbnail(mWorld, r);
    EXPECT_EQ(texture->GetUseCount(), uses + 1); // held while the layer is in flight
    // The editor's path always fits the camera to the boxes.
    EXPECT_EQ(mCameras.mLog, (std::vector<std::string>{"set up 0", "refresh"}));
    Frame();
    EXPECT_EQ(mCounter.Count(0xB2), 1);
    // The extra use is gone by the end of the frame that posts the message, so the requester alone
    // decides the texture's lifetime again.
    EXPECT_EQ(texture->GetUseCount(), uses);
    EXPECT_EQ(mManager->GetThumbnailTarget(), (RenderTargetHandle{-1, -1}));
}

TEST_F(ThumbnailTest, FramingModeTwoLeavesTheCameraAndModeZeroAsksIt)
{
    mManager->RenderThumbnail(mWorld, Request(0xC1, 0));
    EXPECT_TRUE(mCameras.mLog.empty());
    ThumbnailRequest framed = Request(0xC2, 0);
    // Mode 0 must add exactly one set-up to the log, which the first request left empty, and no
    // refresh, unlike the editor's path.
    framed.framing = 0;
    mManager->RenderThumbnail(mWorld, framed);
    EXPECT_EQ(mCameras.mLog, std::vector<std::string>{"set up 0"});
    // Lets both requests draw, so that no layer is waiting when TearDown destroys the world.
    Frame();
}

TEST_F(ThumbnailTest, TheScriptDrawsWhenItExistsAndExportsOnlyAMatchingTexture)
{
    cFakeScript script;
    // The id is a hash of the name that ignores case; the thumbnail code must arrive at the same
    // one to find the script.
    const uint32_t scriptId = Zo::StdC::FNV1HashString8NoCase("editorThumbnail");
    Materials()->SetPipeline(scriptId, &script);
    const uint32_t exportId = Zo::StdC::FNV1HashString8NoCase("editorThumb");
    cTexture* source = Textures()->CreateTexture(exportId, kExportTextureGroup, 32, 32, 1, 520, 21, 8);
    ASSERT_NE(source, nullptr);
    // Opaque green. The fake script draws nothing, so green in the result can only have come from
    // this export texture.
    std::vector<uint32_t> green(32 * 32, 0xFF00FF00u);
    source->GetRaster()->SetPixels(green.data(), 0);
    Count(0xD1);
    Count(0xD2);
    mManager->RenderThumbnail(mWorld, Request(0xD1, 7));
    EXPECT_EQ(mManager->GetThumbnailTarget(), (RenderTargetHandle{-1, -1})); // not the fixed path
    Frame();
    EXPECT_EQ(mCounter.Count(0xD1), 1);
    EXPECT_EQ(script.mLog, (std::vector<std::string>{"activate off screen 32x32", "render", "deactivate"}));
    // What the thumbnail registered on the script must be taken back after drawing, or the script
    // would keep the context of a finished request.
    EXPECT_TRUE(script.mFunctions.empty());
    cTexture* result = Textures()->GetTexture(0xD1, 0x40001234, 0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Pixels(result->GetRaster()).front(), 0xFF00FF00u);

    // Another size: nothing is copied.
    ThumbnailRequest larger = Request(0xD2, 7);
    // 16 no longer matches the 32 x 32 export texture. The request must still complete and post
    // its message, only without the green pixels.
    larger.size = 16;
    mManager->RenderThumbnail(mWorld, larger);
    Frame();
    EXPECT_EQ(mCounter.Count(0xD2), 1);
    cTexture* other = Textures()->GetTexture(0xD2, 0x40001234, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(Pixels(other->GetRaster()).front(), 0xFF00FF00u);
    // The script is a local, so the manager must let go of its pointer before the test returns.
    Materials()->SetPipeline(scriptId, nullptr);
}

} // namespace
