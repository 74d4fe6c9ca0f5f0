// The capture passes the program draws: through the snapshot viewer copied from the main
// viewer, or a cube face's own viewer, into the pass's target, with the renderer's layers in
// their three lists.
#include "graphics/core/renderer/capture/system/ViewerCaptureServices.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

using namespace OV::Graphics;

namespace {

// A layer that paints its viewer's colour target in one colour and records each call.
class cPaintLayer final : public IRenderLayer
{
public:
    struct Call
    {
        uint32_t flags, order;
        IViewer* viewer;
        tz::graphics::Raster* target;
    };
    cPaintLayer(std::vector<Call>& calls, float red, float green, float blue)
        : mCalls(calls), mColour{red, green, blue, 1.0f}
    {
    }
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics*) override
    {
        auto* viewer = static_cast<cViewer*>(viewers[0]);
        mCalls.push_back({flags, order, viewer, viewer->GetColorTarget()});
        if (viewer->BeginUpdate()) {
            viewer->SetClearColor(mColour[0], mColour[1], mColour[2], mColour[3]);
            viewer->ClearTargets(IViewer::kClearColour);
            viewer->EndUpdate();
        }
    }

private:
    std::vector<Call>& mCalls;
    float mColour[4];
    std::atomic<int32_t> mRefs{0};
};

class ViewerCaptureServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        ASSERT_TRUE(mServer.Init());
        mPreviousJobs = SetJobManager(nullptr);
        cGraphicsSystem::Settings settings;
        settings.messageServer = &mServer;
        mSystem = new cGraphicsSystem(settings);
        mSystem->AddRef();
        ASSERT_TRUE(mSystem->CreateRenderer(320, 180, false));
        ASSERT_TRUE(mSystem->Initialize());
        ASSERT_TRUE(mMain.Initialize(false));
        Matrix4 camera; // rows right, forward, up, eye
        const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, -7, 2, 1};
        std::memcpy(camera.m, rows, sizeof rows);
        mMain.SetCameraMatrix(camera);
        Renderer()->SetViewer(0, &mMain);
        // Scene (2), order 10, overlay (20), a skipped order (3) and a disabled scene layer (5).
        Renderer()->SetLayer(&mScene, 2, 0x20);
        Renderer()->SetLayer(&mTen, 10, 0x100);
        Renderer()->SetLayer(&mOverlay, 20, 0x200);
        Renderer()->SetLayer(&mSkipped, 3, 0);
        Renderer()->SetLayer(&mDisabled, 5, 0);
        Renderer()->ClearLayerFlags(5, kLayerEnabled);
        mServices = std::make_unique<ViewerCaptureServices>(mSystem, &mServer);
        mCapture = std::make_unique<SceneCapture>(mServices.get());
        mServices->SetCapture(mCapture.get());
        mCapture->Start(&mServer);
    }
    void TearDown() override
    {
        mCapture->Shutdown();
        mCapture.reset();
        mServices.reset();
        Renderer()->ClearLayers();
        Renderer()->SetViewer(0, nullptr);
        mMain.Shutdown();
        mSystem->Shutdown();
        mSystem->Release();
        SetJobManager(mPreviousJobs);
        mServer.Shutdown();
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
    }
    cRenderer* Renderer() { return mSystem->GetRenderer(); }
    // The calls made through viewer, as layer orders.
    std::vector<uint32_t> OrdersThrough(const cViewer* viewer) const
    {
        std::vector<uint32_t> orders;
        for (const cPaintLayer::Call& c : mCalls)
            if (c.viewer == viewer)
                orders.push_back(c.order);
        return orders;
    }

    Zo::Messaging::MessageServer mServer;
    IJobManager* mPreviousJobs = nullptr;
    cGraphicsSystem* mSystem = nullptr;
    cViewer mMain;
    std::vector<cPaintLayer::Call> mCalls;
    cPaintLayer mScene{mCalls, 1, 0, 0}, mTen{mCalls, 0, 1, 0}, mOverlay{mCalls, 0, 0, 1}, mSkipped{mCalls, 1, 1, 1},
        mDisabled{mCalls, 1, 1, 1};
    std::unique_ptr<ViewerCaptureServices> mServices;
    std::unique_ptr<SceneCapture> mCapture;
};

TEST_F(ViewerCaptureServicesTest, ASnapshotDrawsTheLayerListsThroughACopyOfTheMainViewer)
{
    SnapshotParams params;
    params.mWidth = 320;
    ASSERT_TRUE(mCapture->TakeSnapshot(params));
    Renderer()->Render(0);
    ASSERT_FALSE(mCapture->IsSnapshotRunning());
    const cViewer* viewer = mServices->GetPassViewer(-1);
    ASSERT_NE(viewer, nullptr);
    // Scene, order 10, overlay; not the skipped order 3 or the disabled layer.
    EXPECT_EQ(OrdersThrough(viewer), (std::vector<uint32_t>{2, 10, 20}));
    for (const cPaintLayer::Call& c : mCalls)
        if (c.viewer == viewer) {
            EXPECT_EQ(c.flags, c.order == 2 ? 0x20u : c.order == 10 ? 0x100u : 0x200u);
            int32_t width = 0, height = 0;
            const CaptureTarget target = mServices->GetCameraSnapshotTarget(width, height);
            int32_t rect[4];
            EXPECT_EQ(c.target, mServices->GetTargetRaster(target, rect));
        }
    // The camera of the main viewer, the overlay's blue in every pixel of the image.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(viewer->GetCameraMatrix().m[i], mMain.GetCameraMatrix().m[i]) << i;
    ASSERT_EQ(mCapture->GetImageWidth(), 320);
    ASSERT_EQ(mCapture->GetImageHeight(), 180);
    const std::vector<uint32_t>& image = *mCapture->GetImage();
    for (size_t p : {size_t(0), size_t(320 * 90 + 160), image.size() - 1})
        EXPECT_EQ(image[p], 0xFF0000FFu) << p;
}

TEST_F(ViewerCaptureServicesTest, CubeFacesLookAlongTheirAxesFromThePositionWithASquareRightAngleView)
{
    ASSERT_TRUE(mCapture->CaptureCubeMap({16, {1, 2, 3}, false, 0}));
    Renderer()->Render(0);
    const float looks[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
    for (int32_t face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const cViewer* viewer = mServices->GetPassViewer(face);
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(OrdersThrough(viewer), (std::vector<uint32_t>{2, 10, 20}));
        float eye[3], forward[3], up[3], right[3];
        viewer->GetAxes(eye, forward, up, right);
        EXPECT_EQ(std::vector<float>(forward, forward + 3), std::vector<float>(looks[face], looks[face] + 3));
        EXPECT_EQ(std::vector<float>(eye, eye + 3), (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(forward[0] * up[0] + forward[1] * up[1] + forward[2] * up[2], 0.0f);
        // 90 degrees high and square: both scales 1 / tan(45 degrees) (rows of view-space x,
        // forward y and up z: the up scale is in row 2).
        EXPECT_NEAR(viewer->GetProjection().m[0], 1.0f, 1e-5f);
        EXPECT_NEAR(viewer->GetProjection().m[9], 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(viewer->GetNearClip(), 0.1f);
        EXPECT_FLOAT_EQ(viewer->GetFarClip(), 10000.0f);
    }
    // The finished cube texture went to the graphics system.
    EXPECT_NE(mSystem->GetCallerValue(0), 0u);
}

TEST_F(ViewerCaptureServicesTest, APassShiftsTheProjectionByItsFractionOfAPixel)
{
    // Half a pixel right and a quarter down on a 320 x 180 pass: the scene moves 2 x 0.5 / 320
    // of the device width left and 2 x 0.25 / 180 of its height up, terms of the forward
    // distance (row 1, which the device divides by).
    ASSERT_TRUE(mServices->PrepareSnapshotViewer(320.0f / 180.0f));
    CapturePass pass;
    pass.mTarget = mServices->GetCameraSnapshotTarget(pass.mWidth, pass.mHeight);
    ASSERT_TRUE(pass.mTarget.IsValid());
    ASSERT_EQ(pass.mWidth, 320);
    pass.mShiftX = 0.5f;
    pass.mShiftY = 0.25f;
    mServices->DrawPass(pass);
    const Matrix4& projection = mServices->GetPassViewer(-1)->GetProjection();
    EXPECT_NEAR(projection.m[4], -1.0f / 320.0f, 1e-6f);
    EXPECT_NEAR(projection.m[5], 0.5f / 180.0f, 1e-6f);
    EXPECT_TRUE(OrdersThrough(mServices->GetPassViewer(-1)).empty()) << "no layer lists: a clear only";
}

TEST_F(ViewerCaptureServicesTest, WithoutAMainViewerThereIsNoSnapshotOrCameraPosition)
{
    Renderer()->SetViewer(0, nullptr);
    float position[3];
    EXPECT_FALSE(mServices->PrepareSnapshotViewer(1.0f));
    EXPECT_FALSE(mServices->GetCameraPosition(position));
    Renderer()->SetViewer(0, &mMain);
    ASSERT_TRUE(mServices->GetCameraPosition(position));
    EXPECT_EQ(std::vector<float>(position, position + 3), (std::vector<float>{5, -7, 2}));
}

} // namespace
