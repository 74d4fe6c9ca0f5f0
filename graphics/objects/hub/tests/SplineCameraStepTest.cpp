// The hub's spline-camera step before the frame: the playing camera's pose reaches the game
// camera; nothing moves without a playing camera or without the game camera.

#include "graphics/objects/hub/tests/HubTestSupport.h"

#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeGameClient.h"
#include "simulator/components/SplineCamera.h"

#include <gtest/gtest.h>

using namespace HubTest;

namespace {

struct SplineCameraStepTest : HubFixture
{
    void SetUp() override
    {
        HubFixture::SetUp();
        MakeHub();
        mClient.mpCamera = &mCameraController;
        gNeighbourServices.mGameClient = &mClient;
        // A camera without nodes of its own pose: at (1, 2, 3), half a turn about z, so it
        // looks along -y.
        mCamera.mFlags = 0;
        mCamera.mTime = 0.0f;
        mCamera.mNextMessage = 0;
        mCamera.mWaitSum = 0.0f;
        mNode.mFov = 40.0f;
        mNode.mNear = 2.0f;
        mNode.mFar = 300.0f;
        mCamera.mEntries[0] = {nullptr, &mNode, 0.0f, 0.0f};
        mCamera.mCount = 1;
        mCamera.mPosition[0] = 1, mCamera.mPosition[1] = 2, mCamera.mPosition[2] = 3;
        mCamera.mOrientation[0] = 0, mCamera.mOrientation[1] = 0;
        mCamera.mOrientation[2] = 1, mCamera.mOrientation[3] = 0;
    }
    void TearDown() override
    {
        OV::cSplineCamera::SetActive(nullptr);
        gNeighbourServices.mGameClient = nullptr;
        HubFixture::TearDown();
    }
    size_t Placed() const
    {
        size_t count = 0;
        for (const std::string& line : mCalls.Lines())
            count += line.rfind("camera.place", 0) == 0 ? 1 : 0;
        return count;
    }

    cCallLog mCalls;
    cFakeGameClient mClient{mCalls};
    cFakeCameraController mCameraController{mCalls};
    OV::cSplineCameraNodeBaseData mNode = {};
    OV::cSplineCamera mCamera;
};

} // namespace

TEST_F(SplineCameraStepTest, ThePlayingCamerasPoseReachesTheGameCamera)
{
    OV::cSplineCamera::Play(&mCamera);
    mHub->PreFrame();
    ASSERT_EQ(Placed(), 1u);
    EXPECT_EQ(mCalls.Lines().back(), "camera.place 1 2 3 / 1 1 3 / 40 2 300");
}

TEST_F(SplineCameraStepTest, NothingMovesWithoutAPlayingCameraOrTheGameCamera)
{
    mHub->PreFrame(); // none active
    OV::cSplineCamera::SetActive(&mCamera);
    mHub->PreFrame(); // active, not playing
    OV::cSplineCamera::Play(&mCamera);
    mClient.mpCamera = nullptr;
    mHub->PreFrame(); // no game camera
    EXPECT_EQ(Placed(), 0u);
}
