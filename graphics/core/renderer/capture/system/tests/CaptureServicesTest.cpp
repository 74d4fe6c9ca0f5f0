/*
 * Runs SceneCapture against a real graphics system and renderer, replacing only the drawing of the
 * scene with a clear to a colour that depends on the pass's number. A capture is started, one
 * Render call draws its passes and sends the drawn messages, and the pixels read back show which
 * pass ended up where. The fixture owns the message server, the system and the viewer in slot 0,
 * and takes them down in an order that keeps each alive while another still uses it.
 */
#include "graphics/core/renderer/capture/system/CaptureServices.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/renderer/tests/support/TestViewer.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

using namespace OV::Graphics;

namespace {

// Pass k clears its target to colour k (channels 0 or 1, alpha 1): real target memory.
constexpr std::array<std::array<float, 3>, 9> kColours{
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}}};

// The colour as a read-back pixel, alpha in the top byte: k = 3 (red and green) gives 0xFFFFFF00.
uint32_t Argb(size_t k)
{
    return 0xFF000000u | uint32_t(kColours[k][0] * 255) << 16 | uint32_t(kColours[k][1] * 255) << 8 |
           uint32_t(kColours[k][2] * 255);
}

class SceneServices final : public GraphicsCaptureServices
{
public:
    using GraphicsCaptureServices::GraphicsCaptureServices;
    bool PrepareSnapshotViewer(float) override { return true; }
    bool GetCameraPosition(float (&position)[3]) override
    {
        position[0] = position[1] = position[2] = 0;
        return true;
    }
    void DrawPass(const CapturePass& pass) override
    {
        tz::graphics::Camera camera;
        tz::graphics::Camera::Init(&camera);
        // A failed ASSERT returns from DrawPass at once, so the pass is not counted and the
        // colours of later passes no longer match their numbers.
        ASSERT_TRUE(mSystem->GetRenderTargetManager()->BindTargetToCamera(pass.mTarget.mPage, pass.mTarget.mSlot,
                                                                          &camera, true));
        // The count picks the colour, so the passes must arrive in order; the modulo keeps the
        // index inside the table after nine passes.
        const auto& c = kColours[mPasses++ % kColours.size()];
        const float colour[4] = {c[0], c[1], c[2], 1.0f};
        camera.BeginUpdate();
        camera.Clear(colour, tz::graphics::kClearColour);
        camera.EndUpdate();
    }
    void StartEffect(uint32_t) override {}
    void StopEffect(uint32_t) override {}
    void SetCubeTexture(void* cube) override
    {
        // Kept before it is passed on, so that the test can lock the finished cube's faces itself.
        mCube = static_cast<cTexture*>(cube);
        GraphicsCaptureServices::SetCubeTexture(cube);
    }

    size_t mPasses = 0;
    cTexture* mCube = nullptr;
};

class Completions final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC*) override
    {
        mIds.push_back(id);
        return true;
    }
    std::vector<uint32_t> mIds;
};

class CaptureServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        // The server is set up before the system, which gets a pointer to it through the settings.
        ASSERT_TRUE(mServer.Init());
        mPreviousJobs = SetJobManager(nullptr); // the save runs at once
        cGraphicsSystem::Settings settings;
        settings.messageServer = &mServer;
        mSystem = new cGraphicsSystem(settings);
        mSystem->AddRef();
        ASSERT_TRUE(mSystem->CreateRenderer(320, 180, false));
        ASSERT_TRUE(mSystem->Initialize());
        mSystem->GetRenderer()->SetViewer(0, &mViewer);
        mServer.AddHandler(&mCompletions, 0x66);
        mServer.AddHandler(&mCompletions, 0x77);
    }
    void TearDown() override
    {
        mServer.RemoveHandler(&mCompletions, 0x66, Zo::Messaging::kPriorityAny);
        mServer.RemoveHandler(&mCompletions, 0x77, Zo::Messaging::kPriorityAny);
        // The viewer is a member of the fixture, so the renderer has to let go of it before the
        // system shuts down.
        mSystem->GetRenderer()->SetViewer(0, nullptr);
        mSystem->Shutdown();
        mSystem->Release();
        SetJobManager(mPreviousJobs);
        mServer.Shutdown();
        // Read last, so that device faults raised during the shutdown fail the test too.
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
    }

    Zo::Messaging::MessageServer mServer;
    IJobManager* mPreviousJobs = nullptr;
    cGraphicsSystem* mSystem = nullptr;
    cTestViewer mViewer{320, 180};
    Completions mCompletions;
};

TEST_F(CaptureServicesTest, SnapshotPassesAreDrawnByTheRendererAndReadBack)
{
    SceneServices services(mSystem, &mServer);
    SceneCapture capture(&services);
    services.SetCapture(&capture);
    capture.Start(&mServer);
    // Without job threads the file is written at once.
    const std::string base = Zo::Test::ProcessScratchDirectory() / "qm-capture-services";
    SnapshotParams params;
    params.mBaseName = base.c_str();
    // Twice the 320 wide back buffer: two tiles each way, hence four passes and an image of 640 x
    // 360.
    params.mWidth = 640;
    params.mCompletionMessage = 0x66;
    ASSERT_TRUE(capture.TakeSnapshot(params));
    EXPECT_TRUE(mSystem->GetSwitch(1));
    // This one call draws the four passes and also sends the drawn message that ends the snapshot.
    mSystem->GetRenderer()->Render(0);
    EXPECT_FALSE(capture.IsSnapshotRunning()) << "the renderer sent the drawn message";
    EXPECT_FALSE(mSystem->GetSwitch(1));
    EXPECT_EQ(mCompletions.mIds, (std::vector<uint32_t>{0x66}));
    ASSERT_EQ(services.mPasses, 4u);
    ASSERT_EQ(capture.GetImageWidth(), 640);
    ASSERT_EQ(capture.GetImageHeight(), 360);
    // Pixel (X, Y) comes from pass (Y % 2) x 2 + X % 2.
    const std::vector<uint32_t>& image = *capture.GetImage();
    // The first four points cover one pixel of each pass. (200, 101) has an even column and an odd
    // row, so it comes from pass 2 and must be blue; (639, 359) comes from pass 3.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {639, 359}, {200, 101}})
        EXPECT_EQ(image[size_t(y) * 640 + size_t(x)], Argb(size_t((y % 2) * 2 + x % 2))) << x << ", " << y;
    EXPECT_TRUE(std::filesystem::remove(base + ".png"));
    // The server outlives the local capture, so the capture has to unregister before it is
    // destroyed.
    capture.Shutdown();
}

TEST_F(CaptureServicesTest, CubeFacesAreCopiedIntoACubeTexture)
{
    SceneServices services(mSystem, &mServer);
    SceneCapture capture(&services);
    services.SetCapture(&capture);
    capture.Start(&mServer);
    ASSERT_TRUE(capture.CaptureCubeMap({16, {0, 0, 0}, true, 0x77}));
    EXPECT_TRUE(mSystem->GetSwitch(0));
    mSystem->GetRenderer()->Render(0);
    EXPECT_FALSE(mSystem->GetSwitch(0));
    EXPECT_EQ(mCompletions.mIds, (std::vector<uint32_t>{0x77}));
    ASSERT_NE(services.mCube, nullptr);
    tz::graphics::Raster* raster = services.mCube->GetRaster();
    ASSERT_NE(raster, nullptr);
    EXPECT_NE(raster->flags & tz::graphics::kRasterCube, 0u);
    EXPECT_NE(mSystem->GetCallerValue(0), 0u);
    for (uint8_t face = 0; face < 6; ++face)
    {
        // The face is chosen on the raster before the lock, which takes no face argument of its
        // own.
        raster->face = face;
        tz::graphics::RasterLock lock{};
        ASSERT_NE(raster->Lock(tz::graphics::kLockRead, 0, &lock), nullptr);
        uint32_t first = 0, last = 0;
        std::memcpy(&first, lock.pixels, 4);
        // The last pixel of a 16 x 16 face: row 15, and byte 15 x 4 = 60 within it. Rows are
        // stepped by rowPitch because they may be padded.
        std::memcpy(&last, lock.pixels + size_t(15) * lock.rowPitch + 60, 4);
        raster->Unlock(&lock);
        EXPECT_EQ(first, Argb(face)) << int(face);
        EXPECT_EQ(last, Argb(face)) << int(face);
    }
    capture.Shutdown();
}

} // namespace
