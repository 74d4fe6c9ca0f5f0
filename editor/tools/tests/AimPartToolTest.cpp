// The aim tool: the part looks away from the pointer, snaps straight up within cosine 0.97, turns
// within the symmetry plane on a mirrored model, and its release posts nothing.

#include "editor/tools/AimPartTool.h"

#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/tests/support/RecordingMessageServer.h"
#include "editor/tools/tests/support/RecordingPartOperations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class AimPartToolTest : public ::testing::Test
{
protected:
    AimPartToolTest()
    {
        mPart = mTree.Make({cEditorRigblock::kFlagSegment});
        mChild = mTree.Make();
        mPart->AddChild(mChild);
        mPart->SetAttachPoint(0, 1, 0, true); // the link record 1 away: the aim sphere
    }
    ~AimPartToolTest() override
    {
        if (mTool)
            mTool->Release();
    }
    // The ray from the origin point along the direction, whatever the screen point.
    cAimPartTool* Make()
    {
        mTool = new cAimPartTool(&mOps, [this](float, float, float o[3], float d[3]) {
            for (int i = 0; i < 3; ++i)
                o[i] = mOrigin[i], d[i] = mDirection[i];
            return true;
        });
        mTool->AddRef();
        mTool->Setup(mPart, 0, 0, 0);
        EXPECT_TRUE(mTool->MouseDown(kEditorButtonLeft, 0, 0, 0));
        return mTool;
    }
    void Ray(float ox, float oy, float oz, float dx, float dy, float dz)
    {
        const float o[3] = {ox, oy, oz}, d[3] = {dx, dy, dz};
        std::copy(o, o + 3, mOrigin);
        std::copy(d, d + 3, mDirection);
    }

    PartTestTree mTree;
    RecordingPartOperations mOps;
    cEditorRigblock* mPart = nullptr;
    cEditorRigblock* mChild = nullptr;
    cAimPartTool* mTool = nullptr;
    float mOrigin[3] = {0, 0, 0};
    float mDirection[3] = {0, 0, -1};
};

TEST_F(AimPartToolTest, APointerNearlyStraightUpPointsThePartExactlyUp)
{
    struct Case
    {
        float mX; // where the downward ray passes: the sphere is met at (x, 0, sqrt(1 - x^2))
        bool mUp;
    };
    // cos = sqrt(1 - x^2): 0.2 gives 0.9798 (snapped), 0.3 gives 0.9539 (not).
    const Case cases[] = {{0.0f, true}, {0.2f, true}, {0.3f, false}};
    for (const Case& c : cases)
    {
        const float at[3] = {0, 0, 0};
        mPart->SetPosition(at);
        mPart->mOrientation = Matrix3{};
        Ray(c.mX, 0, 5, 0, 0, -1);
        cAimPartTool* tool = Make();
        mTool->SetDragThresholdEnabled(false);
        ASSERT_TRUE(tool->MouseMove(10, 10, 0));
        const float z = std::sqrt(1.0f - c.mX * c.mX);
        // Row 1 looks away from the aim point: -(x, 0, z), or exactly down when snapped.
        EXPECT_NEAR(mPart->mOrientation[3], c.mUp ? 0.0f : -c.mX, 1e-6f) << c.mX;
        EXPECT_NEAR(mPart->mOrientation[5], c.mUp ? -1.0f : -z, 1e-6f) << c.mX;
        if (c.mUp)
        {
            EXPECT_EQ(mPart->mOrientation[3], 0.0f);
            EXPECT_EQ(mPart->mOrientation[5], -1.0f);
        }
        EXPECT_TRUE(tool->HasChanged());
        tool->Release();
        mTool = nullptr;
    }
}

TEST_F(AimPartToolTest, OnAMirroredModelAPartOnThePlaneTurnsOnlyWithinIt)
{
    mTree.Mirror(true);
    const float at[3] = {0, 0, 1};
    mPart->SetPosition(at);
    for (int bit : {7, 8, 35})
    {
        mPart->SetFlag(bit, true);
        // A ray from the side that meets x = 0 at (0, 1, 2).
        Ray(3, 1, 2, -1, 0, 0);
        cAimPartTool* tool = Make();
        tool->SetDragThresholdEnabled(false);
        tool->MouseMove(10, 10, 0);
        // Row 1 = -(0, 1, 1) / sqrt 2: no x at all.
        EXPECT_EQ(mPart->mOrientation[3], 0.0f) << bit;
        EXPECT_NEAR(mPart->mOrientation[4], -std::sqrt(0.5f), 1e-6f);
        EXPECT_NEAR(mPart->mOrientation[5], -std::sqrt(0.5f), 1e-6f);
        EXPECT_EQ(std::fabs(mPart->mOrientation[0]), 1.0f); // the right axis stays along x
        mPart->SetFlag(bit, false);
        tool->Release();
        mTool = nullptr;
    }
}

TEST_F(AimPartToolTest, TheReleaseKeepsTheTransformsAndPostsNothing)
{
    RecordingMessageServer server({kMsgEditorEvent});
    Ray(0.3f, 0, 5, 0, 0, -1);
    cAimPartTool* tool = Make();
    tool->SetDragThresholdEnabled(false);
    tool->MouseMove(10, 10, 0);
    EXPECT_FALSE(tool->OnMouseUp(kEditorButtonLeft, 10, 10, 0));
    server.Dispatch();
    EXPECT_TRUE(server.mReceived.empty());
    EXPECT_EQ(tool->GetTouchedParts(), std::vector<cEditorRigblock*>{mChild});
    EXPECT_EQ(mOps.Count("SnapshotTransforms"), 1);
}

} // namespace
