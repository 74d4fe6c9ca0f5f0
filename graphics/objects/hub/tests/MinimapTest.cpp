// The hub's minimap: transparency, visibility with and without a player, markers, the bounded
// one-frame lists, the rim arrow and the arrow stage. Expected values are worked by hand.

#include "graphics/objects/hub/tests/HubTestSupport.h"

#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeGameClient.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/tests/support/TestNavigation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace HubTest;

namespace {

constexpr uint32_t kPipelineId = 0xA6CA81CD;
constexpr uint32_t kShownOption = 0xbf9455a7;

class MinimapTest : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        Materials::ScriptRendererEnvironment() = {};
        Materials::ScriptRendererEnvironment().mMaterials = mMaterials;
        MakeHub();
        cGameGraphics::SetCurrent(mHub);
        mMinimap = static_cast<cRecordingMiniMap*>(mHub->GetMiniMapRenderer());
        mPipeline = AddStoredPipeline(*mMaterials, kPipelineId, {{"DrawMinimap", true}, {"DrawArrow", true}});
        mHub->SetPipeline(kPipelineId);
        mPrevious = gNeighbourServices.mGameClient;
        gNeighbourServices.mGameClient = &mClient;
    }
    void TearDown() override
    {
        gNeighbourServices.mGameClient = mPrevious;
        cGameGraphics::SetCurrent(nullptr);
        for (uint32_t id : {NameId("minimapAlpha"), kShownOption})
            AppPropertyList().RemoveProperty(id);
        HubFixture::TearDown();
        Materials::ScriptRendererEnvironment() = {};
    }
    bool StageOn(const char* name) { return mPipeline->IsStageEnabled(NameId(name)); }
    cRecordingMiniMap* mMinimap = nullptr;
    Materials::cScriptRenderer* mPipeline = nullptr;
    cCallLog mCalls;
    cFakeGameClient mClient{mCalls};
    IGameClient* mPrevious = nullptr;
    cGameObject mPlayer;
};

TEST_F(MinimapTest, AlphaFollowsTheProperty)
{
    for (auto [value, alpha] : {std::pair{100, 0.7f}, std::pair{0, 0.2f}})
    {
        AppPropertyList().SetProperty(NameId("minimapAlpha"), ZoVariant(int32_t(value)));
        mHub->UpdateMinimap();
        EXPECT_FLOAT_EQ(mMinimap->mAlpha, alpha) << value;
    }
}

TEST_F(MinimapTest, WithoutAPlayerTheMinimapIsOffAndTheListsStay)
{
    AppPropertyList().SetProperty(kShownOption, ZoVariant(true));
    mHub->SetMinimapFlag(true);
    cGameGraphics::AddMinimapMarker(5, true);
    cGameGraphics::AddMinimapMarker(6, false);
    mHub->UpdateMinimap();
    EXPECT_FALSE(mMinimap->mShown);
    EXPECT_FALSE(StageOn("DrawMinimap"));
    EXPECT_EQ(mHub->GetMinimapMarkers(true).size(), 1u);
    EXPECT_EQ(mHub->GetMinimapMarkers(false).size(), 1u);
    // With a player it shows: the player's marker; handles that resolve to nothing are skipped,
    // the tracked one kept, the one-frame lists emptied.
    mPlayer.mPosition = {1, 2, 3};
    mClient.mpLocalObject = &mPlayer;
    cGameGraphics::TrackOnMinimap(77, true);
    mHub->UpdateMinimap();
    EXPECT_TRUE(mMinimap->mShown);
    EXPECT_TRUE(StageOn("DrawMinimap"));
    EXPECT_EQ(mMinimap->mPlayer, &mPlayer);
    ASSERT_EQ(mMinimap->mMarkers.size(), 1u);
    EXPECT_EQ(mMinimap->mMarkers[0].mPosition[2], 3.0f);
    EXPECT_TRUE(mMinimap->mMarkers[0].mFacing);
    EXPECT_EQ(mMinimap->mMarkers[0].mColour, 0xFF00FF00u);
    EXPECT_EQ(mHub->GetTrackedObjects(), std::vector<uint32_t>{77});
    EXPECT_TRUE(mHub->GetMinimapMarkers(true).empty());
    EXPECT_TRUE(mHub->GetMinimapMarkers(false).empty());
    // The minimap flag alone hides it.
    mHub->SetMinimapFlag(false);
    mHub->UpdateMinimap();
    EXPECT_FALSE(StageOn("DrawMinimap"));
}

TEST_F(MinimapTest, HiddenMarkerListsStopAtTheObjectLimit)
{
    for (uint32_t i = 0; i < cGameGraphics::kMaxObjects + 10; ++i)
        cGameGraphics::AddMinimapMarker(i, i % 2 == 0);
    // 8202 values alternate between the lists: 4101 each, capped at 8192 only past the limit.
    EXPECT_EQ(mHub->GetMinimapMarkers(true).size(), 4101u);
    for (uint32_t i = 0; i < cGameGraphics::kMaxObjects; ++i)
        cGameGraphics::AddMinimapMarker(i, true);
    EXPECT_EQ(mHub->GetMinimapMarkers(true).size(), size_t(cGameGraphics::kMaxObjects));
    EXPECT_EQ(mHub->GetMinimapMarkers(true).back(), cGameGraphics::kMaxObjects - 4101 - 1);
}

TEST_F(MinimapTest, APathInsideTheCircleEndsTheArrowAtItsLastPoint)
{
    float arrow[3];
    // No path: the origin.
    mHub->UpdatePathArrow(0.1f, arrow);
    EXPECT_EQ(arrow[0], 0.0f);
    mMinimap->mHasView = true;
    mMinimap->mSize = 100.0f; // radius 20
    const float points[6] = {1, 1, 0, 5, 3, 0};
    mHub->SetPathPoints(points, 2);
    mHub->UpdatePathArrow(0.1f, arrow);
    EXPECT_EQ(arrow[0], 5.0f);
    EXPECT_EQ(arrow[1], 3.0f);
    ASSERT_EQ(mMinimap->mMarkers.size(), 1u);
    EXPECT_EQ(mMinimap->mMarkers[0].mColour, 0xFFFFFF00u);
    EXPECT_EQ(mMinimap->mMarkers[0].mArguments[0], 0); // at the end of the path
    // A far point: the arrow meets the circle on the step back towards the previous point.
    mMinimap->ClearMarkers();
    const float far[6] = {0, 0, 0, 40, 0, 0};
    mHub->SetPathPoints(far, 2);
    // A frame of 0 s keeps the last bearing, at the circle's distance.
    mHub->UpdatePathArrow(0.0f, arrow);
    EXPECT_NEAR(std::hypot(arrow[0], arrow[1]), 20.0f, 1e-4);
}

TEST_F(MinimapTest, WithAPlayerTheNavigationCorrectsTheRimPoint)
{
    mMinimap->mHasView = true;
    mMinimap->mSize = 100.0f; // radius 20 about the origin
    // The path leaves the circle at (10, 17.3205); the step back runs along -y.
    const float points[6] = {10, 0, 0, 10, 40, 0};
    mHub->SetPathPoints(points, 2);
    SimTest::cFlatPlaneNavigation navigation;
    mHub->SetNavigation(&navigation);
    float arrow[3];
    // Without a player the navigation is not asked: the arrow at the crossing (60 degrees).
    mHub->UpdatePathArrow(1.0f, arrow);
    EXPECT_TRUE(navigation.mLog.empty());
    EXPECT_NEAR(arrow[0], 10.0f, 1e-4);
    EXPECT_NEAR(arrow[1], 17.3205f, 1e-4);
    // With one the ray of length 8 moves it to (10, 9.3205); the arrow takes that bearing on
    // the rim (a frame of 1 s turns it all the way from the last bearing).
    mClient.mpLocalObject = &mPlayer;
    mHub->UpdatePathArrow(1.0f, arrow);
    ASSERT_FALSE(navigation.mLog.empty());
    EXPECT_EQ(navigation.mLog.back(), "ray 10 17.3205 -> 8");
    EXPECT_NEAR(arrow[0], 14.6305f, 1e-3);
    EXPECT_NEAR(arrow[1], 13.6363f, 1e-3);
    mHub->SetNavigation(nullptr);
}

TEST_F(MinimapTest, AnEmptyArrowQueueSwitchesTheArrowStageOff)
{
    mHub->UpdateArrowStage();
    EXPECT_FALSE(StageOn("DrawArrow"));
    cArrowRecord arrow;
    arrow.mPlacement[0] = 3.0f;
    mHub->QueueArrow(arrow);
    mHub->UpdateArrowStage();
    EXPECT_TRUE(StageOn("DrawArrow"));
    mHub->RenderArrows();
    EXPECT_TRUE(mHub->GetArrowQueue().empty());
    mHub->UpdateArrowStage();
    EXPECT_FALSE(StageOn("DrawArrow"));
}

} // namespace
