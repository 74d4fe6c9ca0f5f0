// The free move tool (the jump onto the centre line, the snap distance, the reach limit) and
// the slide tool (the vertical variant, coming off and back onto the start parent).

#include "editor/tools/FreeMovePartTool.h"
#include "editor/tools/SlidePartTool.h"

#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/tests/support/RecordingMessageServer.h"
#include "editor/tools/tests/support/RecordingPartOperations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class FreeMoveToolTest : public ::testing::Test
{
protected:
    FreeMoveToolTest()
    {
        mPart = mTree.Make();
        mTree.mModel->AddRigblock(mPart);
        const float at[3] = {0.4f, 0.2f, 0.5f};
        mPart->SetPosition(at);
        mTree.mModel->SetBoundsWidth(2.0f); // reach 3, snap distance 0.2
    }
    ~FreeMoveToolTest() override
    {
        if (mTool)
            mTool->Release();
    }
    // The camera at the origin point looking along the direction; the screen point moves the
    // origin in x and z.
    cFreeMovePartTool* Press(const float origin[3], const float direction[3])
    {
        std::copy(origin, origin + 3, mOrigin);
        std::copy(direction, direction + 3, mDirection);
        mTool = new cFreeMovePartTool(&mOps, [this](float x, float y, float o[3], float d[3]) {
            o[0] = mOrigin[0] + x, o[1] = mOrigin[1], o[2] = mOrigin[2] + y;
            for (int i = 0; i < 3; ++i)
                d[i] = mDirection[i];
            return true;
        });
        mTool->AddRef();
        mTool->Setup(mPart, 0, 0, 0, false, false);
        mTool->SetDragThresholdEnabled(false); // world-sized pointer steps

        mTool->MouseDown(kEditorButtonLeft, 0, 0, 0);
        return mTool;
    }

    PartTestTree mTree;
    RecordingPartOperations mOps;
    cEditorRigblock* mPart = nullptr;
    cFreeMovePartTool* mTool = nullptr;
    float mOrigin[3] = {0, 0, 0};
    float mDirection[3] = {0, 0, 0};
};

TEST_F(FreeMoveToolTest, SeenFromTheSideAPartJumpsOntoTheCentreLineAtThePress)
{
    struct Case
    {
        float mOrigin[3];
        float mDirection[3];
        bool mFlag0;
        float mX;
    };
    const Case cases[] = {
        {{5, 0.3f, 0.5f}, {-1, 0, 0}, false, 0.0f},  // along x: e near 1
        {{5, 0.3f, 0.5f}, {-1, 0, 0}, true, 0.4f},   // flag bit 0 keeps it
        {{0, -5, 0.5f}, {0, 1, 0}, false, 0.4f},     // from the front: e = 0
    };
    for (const Case& c : cases)
    {
        const float at[3] = {0.4f, 0.2f, 0.5f};
        mPart->SetPosition(at);
        mPart->SetFlag(0, c.mFlag0);
        Press(c.mOrigin, c.mDirection);
        EXPECT_EQ(mPart->mPosition[0], c.mX) << c.mOrigin[0] << " " << c.mFlag0;
        EXPECT_EQ(mPart->mPosition[1], 0.2f);
        mTool->Release();
        mTool = nullptr;
    }
}

TEST_F(FreeMoveToolTest, CameraFacingNormals)
{
    struct Case
    {
        float mOrigin[3];
        float mNormal[3];
    };
    // h = (-O.x, -O.y) normalised, e = |h.x|: below 0.5 the normal is (2e, s (1 - 2e), 0).
    const Case cases[] = {
        {{0, -5, 1}, {0, -1, 0}},            // opposite signs (0 counts as positive)
        {{3, 4, 0}, {1, 0, 0}},              // e = 0.6
        {{1, 3, 0}, {0.632456f, 0.367544f, 0}}, // e = 1 / sqrt(10)
        {{-1, 3, 0}, {0.632456f, -0.367544f, 0}},
    };
    for (const Case& c : cases)
    {
        float normal[3];
        cFreeMovePartTool::CameraFacingNormal(c.mOrigin, normal);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(normal[i], c.mNormal[i], 1e-5f) << c.mOrigin[0] << ", " << c.mOrigin[1];
    }
}

TEST_F(FreeMoveToolTest, NearTheCentreLineItSnapsFartherOutItKeepsItsDepthAndTheReachIsLimited)
{
    const float origin[3] = {0, -10, 0}, direction[3] = {0, 1, 0};
    cFreeMovePartTool* tool = Press(origin, direction);
    // The plane through the part faces the camera at the ray's origin (its x moves with the
    // pointer, so the plane turns a little); values from free_move_reference.py beside this test.
    struct Step
    {
        float mX, mZ;
        float mExpected[3];
        bool mOnPlane;
    };
    const Step steps[] = {
        {0.15f, 0.5f, {0.0f, 0.1922689f, 0.5f}, true}, // within 0.2 of the centre line
        {0.25f, 0.5f, {0.25f, 0.1922689f, 0.5f}, false},
        {-0.2f, 0.7f, {0.0f, 0.2110150f, 0.7f}, true},
        {4.0f, 0.5f, {2.9727635f, 0.1568244f, 0.3715954f}, false}, // onto the sphere of 3
    };
    for (const Step& s : steps)
    {
        tool->MouseMove(s.mX, s.mZ, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(mPart->mPosition[i], s.mExpected[i], 1e-5f) << s.mX << " " << i;
        EXPECT_EQ(mPart->HasFlag(cEditorRigblock::kFlagOnPlane), s.mOnPlane) << s.mX;
    }
    const float length = std::sqrt(mPart->mPosition[0] * mPart->mPosition[0] + mPart->mPosition[1] * mPart->mPosition[1] +
                                   mPart->mPosition[2] * mPart->mPosition[2]);
    EXPECT_NEAR(length, 3.0f, 1e-5f);
}

TEST_F(FreeMoveToolTest, ThePartNeverSinksBelowTheFloor)
{
    mTree.mModel->SetBoundsFloor(0.0f);
    const float origin[3] = {0, -10, 0}, direction[3] = {0, 1, 0};
    cFreeMovePartTool* tool = Press(origin, direction);
    tool->MouseMove(0.1f, -1.0f, 0);
    // Its box reaches 0.1 below its position: lifted so that the box stands on the floor.
    EXPECT_NEAR(mPart->mPosition[2], 0.1f, 1e-5f);
    RecordingMessageServer server({kMsgEditorEvent});
    tool->OnMouseUp(kEditorButtonLeft, 0.1f, -1.0f, 0);
    server.Dispatch();
    ASSERT_EQ(server.mReceived.size(), 1u);
    EXPECT_EQ(server.Message<cEditorEventMessage>(0)->GetKind(), kEditorEventPartReattached);
}

class SlideToolTest : public ::testing::Test
{
protected:
    SlideToolTest()
    {
        mParent = mTree.Make();
        mPart = mTree.Make();
        mParent->AddChild(mPart);
        const float at[3] = {0, 0, 0.15f};
        mPart->SetPosition(at);
    }
    ~SlideToolTest() override
    {
        if (mTool)
            mTool->Release();
    }
    cSlidePartTool* Press(bool vertical)
    {
        mTool = new cSlidePartTool(&mOps, [this](float x, float y, float o[3], float d[3]) {
            o[0] = x, o[1] = y, o[2] = 10.0f;
            for (int i = 0; i < 3; ++i)
                d[i] = mDirection[i];
            return true;
        });
        mTool->AddRef();
        mTool->Setup(mPart, 0, 0, 0, vertical);
        mTool->SetDragThresholdEnabled(false); // world-sized pointer steps

        EXPECT_FALSE(mTool->MouseDown(kEditorButtonLeft, 0, 0, 0));
        return mTool;
    }

    PartTestTree mTree;
    RecordingPartOperations mOps;
    cEditorRigblock* mParent = nullptr;
    cEditorRigblock* mPart = nullptr;
    cSlidePartTool* mTool = nullptr;
    float mDirection[3] = {0, 0, -1};
};

TEST_F(SlideToolTest, TheVerticalSlideNeverChangesXOrY)
{
    mDirection[0] = 0.6f;
    mDirection[2] = -0.8f;
    const float at[3] = {0.3f, 0.4f, 0.15f};
    mPart->SetPosition(at);
    cSlidePartTool* tool = Press(true);
    for (float x : {-0.5f, 0.0f, 0.2f})
    {
        tool->MouseMove(x, 0.4f, 0);
        EXPECT_EQ(mPart->mPosition[0], 0.3f);
        EXPECT_EQ(mPart->mPosition[1], 0.4f);
    }
    // The plane x = 0.3 (normal (1, 0, 0)) from (0.2, 0.4, 10): 0.1 / 0.6 along, z = 10 - 0.8 / 6.
    EXPECT_NEAR(mPart->mPosition[2], 10.0f - 0.8f / 6.0f, 1e-5f);
}

TEST_F(SlideToolTest, APartSlidOutOfItsStartParentsGrownBoxComesOffAndBackOn)
{
    RecordingMessageServer server({kMsgEditorEvent});
    cSlidePartTool* tool = Press(false);
    // The boxes reach 0.1 either side; the parent's grows to 0.11: apart beyond 0.21.
    struct Step
    {
        float mX;
        bool mAttached;
    };
    const Step steps[] = {{0.2f, true}, {0.22f, false}, {0.5f, false}, {0.1f, true}};
    for (const Step& s : steps)
    {
        tool->MouseMove(s.mX, 0, 0);
        EXPECT_FLOAT_EQ(mPart->mPosition[0], s.mX);
        EXPECT_NEAR(mPart->mPosition[2], 0.15f, 1e-6f); // the horizontal plane through the part
        EXPECT_EQ(mPart->GetParent() == mParent, s.mAttached) << s.mX;
        if (!s.mAttached) {
            EXPECT_TRUE(mPart->HasFlag(cEditorRigblock::kFlagRoot));
        }
    }
    EXPECT_EQ(mOps.Count("ReattachPart"), 1);
    tool->OnMouseUp(kEditorButtonLeft, 0.1f, 0, 0);
    server.Dispatch();
    ASSERT_EQ(server.mReceived.size(), 1u);
    EXPECT_EQ(server.Message<cEditorEventMessage>(0)->GetKind(), kEditorEventPartReattached);
}

} // namespace
