// The place part tool: the glide towards the target pose, the pointer warp onto the part and
// back, the symmetry snap sounds, and a drop over empty space.

#include "editor/tools/PlacePartTool.h"

#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/tests/support/RecordingMessageServer.h"
#include "editor/tools/tests/support/RecordingPartOperations.h"
#include "editor/tools/tests/support/RecordingSoundSystem.h"
#include "ui/windows/IUIWindowManager.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// FNV-1 (lower case) of "editor_sym_snap" and "editor_sym_unsnap", worked out by a short script.
constexpr uint32_t kSnapSound = 0x5AA050E9u;
constexpr uint32_t kUnsnapSound = 0x25BAF398u;

bool DownRay(float x, float y, float origin[3], float direction[3])
{
    origin[0] = x, origin[1] = y, origin[2] = 10.0f;
    direction[0] = 0, direction[1] = 0, direction[2] = -1.0f;
    return true;
}

// 100 pixels a unit of x and y.
bool Project(const float point[3], float& x, float& y)
{
    x = point[0] * 100.0f;
    y = point[1] * 100.0f;
    return true;
}

class RecordingWindows final : public IUIWindowManager
{
public:
    void GetMainWindowArea(float area[4]) override { area[0] = area[1] = 0, area[2] = area[3] = 1000; }
    void GetCursorPosition(float& x, float& y) override { x = y = 0; }
    bool IsFocusOnRootWindow() override { return true; }
    void WarpCursor(int x, int y) override { mWarps.emplace_back(x, y); }
    std::vector<std::pair<int, int>> mWarps;
};

class PlacePartToolTest : public ::testing::Test
{
protected:
    PlacePartToolTest()
    {
        mParent = mTree.Make();
        mSurface = mTree.Make();
        mPart = mTree.Make();
        mParent->AddChild(mPart);
        const float at[3] = {0.5f, 0.25f, 0.0f};
        mPart->SetPosition(at);
    }
    ~PlacePartToolTest() override { Drop(); }
    cPlacePartTool* Press(bool warp, float x = 10, float y = 5)
    {
        Drop();
        mTool = new cPlacePartTool(&mOps, DownRay, Project, &mWindows);
        mTool->AddRef();
        mTool->Setup(mPart, 0, 0, 0, nullptr, warp);
        mTool->MouseDown(kEditorButtonLeft, x, y, 0);
        return mTool;
    }
    void Drop()
    {
        if (mTool)
            mTool->Release();
        mTool = nullptr;
    }

    PartTestTree mTree;
    RecordingPartOperations mOps;
    RecordingSound mSound;
    RecordingWindows mWindows;
    cEditorRigblock* mParent = nullptr;
    cEditorRigblock* mSurface = nullptr;
    cEditorRigblock* mPart = nullptr;
    cPlacePartTool* mTool = nullptr;
};

TEST_F(PlacePartToolTest, ALongFrameMovesAtMostSixtyPercentOfTheWay)
{
    mOps.mpSurfacePart = mSurface;
    mOps.mSurfacePoint[0] = 1.5f;
    mOps.mSurfacePoint[1] = 0.25f;
    cPlacePartTool* tool = Press(false);
    tool->MouseMove(40, 5, 0);
    EXPECT_EQ(tool->GetTargetPosition()[0], 1.5f);
    EXPECT_EQ(mPart->mPosition[0], 0.5f); // the visible pose stays until the frame
    // 0.5 + 1.0 x 0.6, then 1.1 + 0.4 x 0.6.
    tool->Update(500.0f);
    EXPECT_NEAR(mPart->mPosition[0], 1.1f, 1e-5f);
    tool->Update(100.0f);
    EXPECT_NEAR(mPart->mPosition[0], 1.34f, 1e-5f);
    EXPECT_EQ(mPart->mPosition[1], 0.25f);
    EXPECT_EQ(mOps.mScaledTolerance, 1.0f);
}

TEST_F(PlacePartToolTest, ThePointerWarpsOntoThePartAtTheFirstMoveOnlyAndOnlyWithTheFlag)
{
    // The part is seen at (50, 25), the press is at (10, 5): the offset is (40, 20).
    cPlacePartTool* tool = Press(true);
    tool->MouseMove(12.7f, 6.0f, 0);
    ASSERT_EQ(mWindows.mWarps.size(), 1u);
    EXPECT_EQ(mWindows.mWarps[0], std::make_pair(52, 26));
    EXPECT_EQ(tool->GetPressX(), 50.0f);
    EXPECT_EQ(tool->GetPressY(), 25.0f);
    tool->MouseMove(30, 30, 0);
    EXPECT_EQ(mWindows.mWarps.size(), 1u);

    mWindows.mWarps.clear();
    tool = Press(false);
    tool->MouseMove(12, 6, 0);
    tool->OnMouseUp(kEditorButtonLeft, 300, 300, 0);
    EXPECT_TRUE(mWindows.mWarps.empty());
}

TEST_F(PlacePartToolTest, AReleaseWarpsBackOnlyFromFarAndWithinASecond)
{
    struct Case
    {
        float mReleaseX, mReleaseY;
        float mFrames[4]; // milliseconds
        bool mWarps;
    };
    const Case cases[] = {
        {100, 100, {0, 0, 0, 0}, true},       // far, at once
        {60, 25, {0, 0, 0, 0}, false},        // 10 pixels from the grab point
        {50, 46, {0, 0, 0, 0}, true},         // 21 pixels
        {100, 100, {300, 300, 300, 0}, true}, // 0.9 s
        {100, 100, {300, 300, 300, 150}, false}, // 1.05 s
        {100, 100, {5000, 0, 0, 0}, false},   // one long frame ends the check too
    };
    for (const Case& c : cases)
    {
        mWindows.mWarps.clear();
        cPlacePartTool* tool = Press(true);
        for (float ms : c.mFrames)
            tool->Update(ms);
        tool->OnMouseUp(kEditorButtonLeft, c.mReleaseX, c.mReleaseY, 0);
        if (c.mWarps)
        {
            ASSERT_EQ(mWindows.mWarps.size(), 1u) << c.mReleaseX << ", " << c.mReleaseY;
            EXPECT_EQ(mWindows.mWarps[0], std::make_pair(50, 25));
        }
        else
            EXPECT_TRUE(mWindows.mWarps.empty()) << c.mReleaseX << ", " << c.mReleaseY << " " << c.mFrames[3];
    }
}

TEST_F(PlacePartToolTest, LeavingAndReenteringTheSymmetrySnapPlayEachSoundOnce)
{
    mOps.mpSurfacePart = mSurface;
    mOps.mSymmetryAnswers = {-1.0f, 0.5f, 0.5f, -1.0f, -1.0f, 0.5f};
    cPlacePartTool* tool = Press(false);
    const int snaps[] = {1, 1, 1, 1, 2};
    const int unsnaps[] = {0, 0, 1, 1, 1};
    for (int i = 0; i < 5; ++i)
    {
        tool->MouseMove(float(20 + i), 5, 0);
        EXPECT_EQ(mSound.Played(kSnapSound), snaps[i]) << "move " << i;
        EXPECT_EQ(mSound.Played(kUnsnapSound), unsnaps[i]) << "move " << i;
    }
}

// A part seated in a socket before the press: a fresh gesture that drags it off lets it out of
// the socket at the first move over no socket, so that dropping it back in seats it anew (the
// operations then play the socket effect again); over empty space it is let out as well.
TEST_F(PlacePartToolTest, DraggingASeatedPartOffItsSocketLetsItOut)
{
    cEditorRigblock* socket = mTree.Make({44});
    mOps.mpSurfacePart = mSurface;
    mOps.mpSocket = socket;
    cPlacePartTool* tool = Press(false);
    tool->MouseMove(20, 5, 0);
    tool->OnMouseUp(kEditorButtonLeft, 20, 5, 0);
    ASSERT_EQ(mOps.mSnaps, std::vector<cEditorRigblock*>{socket});

    mOps.mSnaps.clear();
    tool = Press(false);
    mOps.mpSocket = nullptr;
    tool->MouseMove(30, 5, 0);
    mOps.mpSocket = socket;
    tool->MouseMove(20, 5, 0);
    EXPECT_EQ(mOps.mSnaps, (std::vector<cEditorRigblock*>{nullptr, socket}));
    EXPECT_EQ(mOps.Count("PlayCentreEffect"), 1); // only while no socket had been found

    mOps.mSnaps.clear();
    mOps.mpSurfacePart = nullptr;
    tool->MouseMove(30, 5, 0);
    EXPECT_EQ(mPart->GetParent(), nullptr);
    EXPECT_EQ(mOps.mSnaps, std::vector<cEditorRigblock*>{nullptr});
}

TEST_F(PlacePartToolTest, ADropOverEmptySpaceEndsOnTheSupportPlaneWithoutAParent)
{
    RecordingMessageServer server({kMsgEditorEvent});
    mOps.mSupportPoint[1] = 2.0f;
    mParent->SetDisplayModeTree(5, true, true);
    cPlacePartTool* tool = Press(false);
    EXPECT_EQ(mParent->mDisplayMode, 2u);
    tool->MouseMove(30, 5, 0);
    EXPECT_EQ(mPart->GetParent(), nullptr);
    EXPECT_EQ(mParent->mDisplayMode, 5u); // the old parent is no longer the target
    EXPECT_EQ(mOps.Count("PlaceOnSupportPlane"), 1);
    EXPECT_EQ(tool->GetTargetPosition()[1], 2.0f);
    tool->OnMouseUp(kEditorButtonLeft, 30, 5, 0);
    EXPECT_EQ(mPart->mPosition[1], 2.0f);
    server.Dispatch();
    ASSERT_EQ(server.mReceived.size(), 1u);
    EXPECT_EQ(server.Message<cEditorEventMessage>(0)->GetKind(), kEditorEventPartDetached);
    EXPECT_EQ(mOps.mCalls.back(), "EndPartEdit");
}

TEST_F(PlacePartToolTest, APartUnderThePointerTakesItOver)
{
    RecordingMessageServer server({kMsgEditorEvent});
    cEditorRigblock* other = mTree.Make();
    mOps.mpHitPart = other;
    mOps.mHit[0] = 3.0f;
    cPlacePartTool* tool = Press(false);
    tool->MouseMove(30, 5, 0);
    EXPECT_EQ(mOps.mReattachedTo, std::vector<cEditorRigblock*>{other});
    EXPECT_EQ(mPart->mPosition[0], 3.0f); // re-parented: left at the target pose
    EXPECT_EQ(mOps.mFloatingFactor, 1.0f);
    tool->OnMouseUp(kEditorButtonLeft, 30, 5, 0);
    server.Dispatch();
    ASSERT_EQ(server.mReceived.size(), 1u);
    EXPECT_EQ(server.Message<cEditorEventMessage>(0)->GetKind(), kEditorEventPartReattached);
}

} // namespace

namespace {

// A part made under the pointer and carried in one frame (a loaded machine): its press, the
// moves and the release come without a frame's update between them. With the drag threshold
// off, as the mode has it for a part it has just made, the press point is the first move; the
// release lets the part go at the last move's target, attached to the surface under it. With
// the threshold on, a press and release at one point leave the part as it was.
TEST_F(PlacePartToolTest, AWholeDragInOneFrameLetsANewPartGoWhereTheLastMoveTookIt)
{
    struct Point
    {
        float x, y;
    };
    struct Case
    {
        const char* mName;
        bool mbThreshold;
        Point mPress;
        std::vector<Point> mMoves; // after the press's own move at the press point
        Point mRelease;
        bool mbAttached;
        float mX, mY; // 100 pixels a unit, the surface at the last point
    };
    const Case cases[] = {
        {"moves after the press", false, {200, 180}, {{260, 190}, {330, 205}}, {330, 205}, true, 3.30f, 2.05f},
        {"every move before the press", false, {330, 205}, {}, {330, 205}, true, 3.30f, 2.05f},
        {"a still press on a placed part", true, {330, 205}, {}, {330, 205}, false, 3.30f, 2.05f},
    };
    mOps.mpSurfacePart = mSurface;
    mOps.mbSurfaceUnderRay = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        if (cEditorRigblock* parent = mPart->GetParent())
            parent->RemoveChild(mPart);
        // Made under the pointer: seen at the press point.
        const float made[3] = {c.mPress.x / 100.0f, c.mPress.y / 100.0f, 0.0f};
        mPart->SetPosition(made);
        cPlacePartTool* tool = Press(false, c.mPress.x, c.mPress.y);
        tool->SetDragThresholdEnabled(c.mbThreshold);
        tool->MouseMove(c.mPress.x, c.mPress.y, 0);
        tool->Update(0);
        for (const Point& p : c.mMoves)
            tool->MouseMove(p.x, p.y, 0);
        tool->OnMouseUp(kEditorButtonLeft, c.mRelease.x, c.mRelease.y, 0);
        EXPECT_EQ(mPart->GetParent(), c.mbAttached ? mSurface : nullptr);
        EXPECT_NEAR(mPart->mPosition[0], c.mX, 1e-5f);
        EXPECT_NEAR(mPart->mPosition[1], c.mY, 1e-5f);
        EXPECT_EQ(mOps.mCalls.back(), "EndPartEdit");
        Drop();
    }
}

} // namespace
