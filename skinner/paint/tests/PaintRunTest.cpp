// A whole paint run over renderer frames: the real scheduler, its jobs on the renderer's
// before-layers operations, the read-backs and replies through the message server.
#include "skinner/paint/PaintScheduler.h"

#include "skinner/paint/SkinPainter.h"
#include "skinner/paint/tests/PaintMeshes.h"
#include "skinner/paint/tests/PaintTestSupport.h"

#include "graphics/core/renderer/tests/support/TestViewer.h"

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

constexpr uint32_t kFormatDXT5 = 0x35545844, kFormatDXT1 = 0x31545844;

class PaintRunTest : public PaintGraphicsTest
{
protected:
    void SetUp() override
    {
        PaintGraphicsTest::SetUp();
        mPainter = std::make_unique<cSkinPainter>(&mContext);
        mPainter->CreateTargets(16);
        mContext.mPainter = mPainter.get();
        MakeGrid(mMesh, 2, 2);
        mContext.mMesh = &mMesh;
        mContext.mRecords.push_back(SkinPartRecord{});
        mContext.mRectangles.push_back({0.0f, 0.0f, 0.5f, 0.5f});
    }
    void TearDown() override
    {
        mPainter.reset();
        PaintGraphicsTest::TearDown();
    }
    // One frame: the renderer's operations, then the posted messages.
    void Frame()
    {
        cRenderer* renderer = mSystem->GetRenderer();
        renderer->EndScene();
        renderer->SetViewer(0, &mViewer);
        renderer->Render(0);
        renderer->SetViewer(0, nullptr);
        mServer.ProcessQueue();
        renderer->BeginScene();
    }

    cFakePaintContext mContext;
    std::unique_ptr<cSkinPainter> mPainter;
    cSkinMesh mMesh;
    cTestViewer mViewer;
};

TEST_F(PaintRunTest, ARunDrawsItsStagesOverFramesAndCapturesTheOutputs)
{
    // Two stamps built into the drawing mesh.
    PaintBrush brush;
    brush.Reset(0);
    brush.mSize = 1.5f;
    const float n[3] = {0, 0, 1}, tu[3] = {1, 0, 0}, tv[3] = {0, 1, 0};
    for (float x : {0.5f, 1.5f})
    {
        const float p[3] = {x, 1.0f, 0.0f};
        mPainter->AddStamp(brush, p, n, tu, tv, 0);
    }
    cPaintStampMesh& building = mPainter->GetBuildingMesh();
    while (!building.mStamps.empty())
    {
        building.BuildStamp(mMesh, building.mStamps.front());
        building.mStamps.pop_front();
    }
    cPaintStampMesh& drawing = mPainter->GetDrawingMesh();
    drawing.SwapContents(building);
    ASSERT_FALSE(drawing.mBatches.empty());

    cPaintScheduler scheduler(&mContext);
    // Code 550 (bit 0 clear, bit 1 set): every output DXT5 at quality 50.
    scheduler.Start(&drawing, true, true, 0x5000, 0x1000, 0x1001, 0x1002, 550, 0, false);
    int32_t frames = 0;
    for (; frames < 200 && scheduler.GetStage() != -1; ++frames)
    {
        scheduler.Step();
        Frame();
    }
    ASSERT_EQ(scheduler.GetStage(), -1) << "idle after " << frames << " frames";
    EXPECT_GT(frames, 10) << "a stage per frame at most";
    ASSERT_NE(mContext.mOutputs[0], nullptr);
    ASSERT_NE(mContext.mOutputs[1], nullptr);
    EXPECT_EQ(mContext.mOutputs[0]->GetRaster()->format, kFormatDXT5);
    EXPECT_EQ(mContext.mOutputs[1]->GetRaster()->format, kFormatDXT5);
    EXPECT_TRUE(Textures()->TextureExists(0x5000, 0x1002)) << "the masks output";
    EXPECT_FALSE(mContext.mOutputs.count(2));

    // A second run with DXT1 replaces the request's textures.
    mContext.mOutputs.clear();
    scheduler.Start(&drawing, false, false, 0x5001, 0x1000, 0, 0, 100, 0, false);
    for (frames = 0; frames < 100 && scheduler.GetStage() != -1; ++frames)
    {
        scheduler.Step();
        Frame();
    }
    ASSERT_EQ(scheduler.GetStage(), -1);
    ASSERT_NE(mContext.mOutputs[0], nullptr);
    EXPECT_EQ(mContext.mOutputs[0]->GetRaster()->format, kFormatDXT1);
}

} // namespace

namespace {

// Paint targets of sizes that are not a power of two capture a texture of their own size (one
// level: the mip chain halves from powers of two only), compressed or not.
TEST_F(PaintRunTest, TargetsOfSizesThatAreNotAPowerOfTwoCaptureTexturesOfTheirSize)
{
    struct Case
    {
        int32_t size, code;
        uint32_t format;
    } cases[] = {{24, 550, kFormatDXT5}, {30, 150, kFormatDXT1}, {40, -1, 21}};
    for (const Case& c : cases)
    {
        mContext.mOutputs.clear();
        mPainter->CreateTargets(c.size);
        cPaintScheduler scheduler(&mContext);
        scheduler.Start(&mPainter->GetDrawingMesh(), true, true, 0x5100 + c.size, 0x1000, 0x1001, 0x1002, c.code, 0,
                        false);
        for (int32_t frames = 0; frames < 200 && scheduler.GetStage() != -1; ++frames)
        {
            scheduler.Step();
            Frame();
        }
        ASSERT_EQ(scheduler.GetStage(), -1) << c.size;
        for (int32_t output : {0, 1})
        {
            ASSERT_NE(mContext.mOutputs[output], nullptr) << c.size << " output " << output;
            const tz::graphics::Raster* raster = mContext.mOutputs[output]->GetRaster();
            ASSERT_NE(raster, nullptr);
            EXPECT_EQ(raster->width, uint32_t(c.size));
            EXPECT_EQ(raster->height, uint32_t(c.size));
            EXPECT_EQ(raster->format, c.format) << c.size;
        }
    }
}

} // namespace
