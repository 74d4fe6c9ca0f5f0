// The bake renderer's model requests on the headless device: the bake mode names the targets
// baked (one splatter step each) before the reply, the side becomes the bake size, another
// mode draws nothing, and the kept request draws again into the final colour target.
#include "graphics/lighting/bake/tests/BakeTestSupport.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/lighting/bake/BakeMessages.h"
#include "graphics/lighting/bake/SplatterJob.h"

namespace {

using namespace BakeTest;
using namespace Bake;

// Sends model requests to the bake manager and judges them by the messages counted while frames
// run. Drawing happens in a frame's renderer jobs and replies arrive when the queue is processed
// after them, so each accepted request is followed by FramesUntil on its reply id. A request to
// the bake targets is also kept by the manager, with references to its meshes, and can be drawn
// again until shutdown.
constexpr uint32_t kSplatterDone = 0x2458018u;
constexpr uint32_t kDrawn = 0x245801Eu;

// The references a mesh has.
int32_t References(cMeshData* mesh)
{
    // AddRef returns the raised count: a mesh with one owner gives 2 here, and 1 is returned.
    const int32_t count = mesh->AddRef();
    mesh->Release();
    return count - 1;
}

class BakeModelRequestsTest : public BakeFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: Count needs its message server and Targets its graphics system.
        BakeFixture::SetUp();
        Count(kSplatterDone);
        Count(kDrawn);
        Count(kMsgBakeSplatterStepDone);
        for (auto& target : mTargets)
            target = Targets()->Acquire(16, 16, 21, 0, -1, 0);
        mFinal = Targets()->Acquire(16, 16, 21, 0, -1, 0);
        mModel.meshes = {cMeshData::Create(), cMeshData::Create()};
        mModel.transforms.resize(2);
    }
    void TearDown() override
    {
        // Targets go back while the graphics system still exists; the meshes wait until the
        // manager has let go of them.
        for (const RenderTargetHandle& t : mTargets)
            Targets()->ReleaseTarget(t.mPage, t.mSlot);
        Targets()->ReleaseTarget(mFinal.mPage, mFinal.mSlot);
        BakeFixture::TearDown();
        for (cMeshData* mesh : mModel.meshes)
            mesh->Release();
    }
    RenderTargetHandle mTargets[3];
    RenderTargetHandle mFinal;
    SplatterRequest mModel;
};

TEST_F(BakeModelRequestsTest, TheModeNamesTheTargetsBakedBeforeTheReply)
{
    for (int32_t mode : {0, 1, 2})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        // FramesUntil runs no frame if the id is already counted, so without this modes 1 and 2
        // would pass on mode 0's reply.
        mCounter.mCounts.clear();
        ASSERT_TRUE(mManager->RenderModelToBakeTargets(64, mTargets, mModel, kSplatterDone, mode));
        EXPECT_EQ(mSystem->GetBakeSize(), 64u);
        FramesUntil(kSplatterDone);
        EXPECT_EQ(mCounter.Count(kSplatterDone), 1);
        // Mode 0 bakes one target, mode 2 all three.
        EXPECT_EQ(mCounter.Count(kMsgBakeSplatterStepDone), mode + 1);
        EXPECT_EQ(mManager->GetSplatterJob(0)->GetLastDrawn(), 2u);
    }
    mCounter.mCounts.clear();
    EXPECT_FALSE(mManager->RenderModelToBakeTargets(128, mTargets, mModel, kSplatterDone, 3));
    // A fixed number of frames, since there is no reply to wait for and a late one must still
    // show.
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(mCounter.Count(kSplatterDone), 0);
    EXPECT_EQ(mCounter.Count(kMsgBakeSplatterStepDone), 0);
}

TEST_F(BakeModelRequestsTest, TheFinalTargetAndTheKeptRequestAnswerTheirReply)
{
    EXPECT_FALSE(mManager->RenderQueuedRequest(mFinal, kDrawn)); // nothing kept yet
    ASSERT_TRUE(mManager->RenderModelToFinalTarget(mFinal, mModel, kDrawn));
    FramesUntil(kDrawn);
    EXPECT_EQ(mCounter.Count(kDrawn), 1);
    EXPECT_EQ(mCounter.Count(kMsgBakeSplatterStepDone), 1);
    EXPECT_FALSE(mManager->HasQueuedRequest());
    // Taken after the first draw, so the job's own hold is already in the baseline and the next
    // request can add just the kept one.
    const int32_t held = References(mModel.meshes[0]); // ours and the splatter job's

    ASSERT_TRUE(mManager->RenderModelToBakeTargets(32, mTargets, mModel, kSplatterDone, 0));
    FramesUntil(kSplatterDone);
    EXPECT_EQ(References(mModel.meshes[0]), held + 1); // and by the kept request
    // The first draw already counted kDrawn, which would end the wait below at once.
    mCounter.mCounts.clear();
    ASSERT_TRUE(mManager->RenderQueuedRequest(mFinal, kDrawn));
    FramesUntil(kDrawn);
    EXPECT_EQ(mCounter.Count(kDrawn), 1);
    EXPECT_EQ(mManager->GetSplatterJob(0)->GetLastDrawn(), 2u);
    // Called ahead of TearDown so that the fixture's own reference can be seen to be the last.
    mManager->Shutdown();
    EXPECT_EQ(References(mModel.meshes[0]), 1); // let go at shutdown
}

TEST_F(BakeModelRequestsTest, AnOrthographicSheetAnswersItsReplyOnceAfterItsFrame)
{
    constexpr uint32_t kSheetDone = 0x0BADF00Du;
    Count(kSheetDone);
    OrthoViewsRequest request;
    EXPECT_FALSE(mManager->RenderOrthoViews(nullptr, mFinal, request, kSheetDone)); // no views
    request.mViews.resize(4);
    // Lays out four 4x4 viewports two by two: view 1 starts at (4, 0), view 2 at (0, 4), view 3 at
    // (4, 4).
    for (int32_t i = 0; i < 4; ++i)
        request.mViews[size_t(i)].mViewport[0] = 4 * (i % 2), request.mViews[size_t(i)].mViewport[1] = 4 * (i / 2),
        request.mViews[size_t(i)].mViewport[2] = request.mViews[size_t(i)].mViewport[3] = 4;
    ASSERT_TRUE(mManager->RenderOrthoViews(nullptr, mFinal, request, kSheetDone));
    EXPECT_EQ(mCounter.Count(kSheetDone), 0); // drawn in the next frame, before its layers
    EXPECT_EQ(FramesUntil(kSheetDone), 1);
    // More frames, to catch a reply that is sent again.
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(mCounter.Count(kSheetDone), 1);
}

} // namespace
