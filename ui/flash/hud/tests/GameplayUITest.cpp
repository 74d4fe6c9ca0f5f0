#include "ui/flash/hud/GameplayUI.h"

#include "ui/flash/hud/HUDElement.h"
#include "ui/flash/hud/tests/HudFixture.h"

#include <gtest/gtest.h>

namespace {

class cGameplayUITest : public cHudFixture
{
protected:
    cGameplayUI* Make()
    {
        cGameplayUI::cServices services;
        services.mpUI = &mUI;
        services.mpState = &mState;
        services.mpWorld = &mWorld;
        services.mpManager = &mManager;
        return cGameplayUI::Create(services);
    }
};

TEST_F(cGameplayUITest, WidgetsLoadAtTheirCatalogueDepthsAndRegister)
{
    cGameplayUI* hud = Make();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->FindWidget("HarloHUDBase"), nullptr);
    EXPECT_EQ(hud->FindWidget("HarloHUDBase")->GetDepth(), 150);
    EXPECT_EQ(mManager.mScreens.size(), hud->GetWidgets().size());
    cGameplayUI::Destroy(hud);
    EXPECT_TRUE(mManager.mScreens.empty());
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloHUDBase"));
}

TEST_F(cGameplayUITest, ShutdownSwitchesRedTingeAndGrayScaleOff)
{
    cGameplayUI::Destroy(Make());
    EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"RedTinge off", "GrayScale off"}));
}

TEST_F(cGameplayUITest, WithoutTheFlashUIOrTheStateThereIsNoHud)
{
    cGameplayUI::cServices services;
    services.mpState = &mState;
    EXPECT_EQ(cGameplayUI::Create(services), nullptr);
    services.mpState = nullptr;
    services.mpUI = &mUI;
    EXPECT_EQ(cGameplayUI::Create(services), nullptr);
}

TEST_F(cGameplayUITest, ABlinkSetWhileNoHudExistsIsClearedWhenTheHudIsMade)
{
    mState.mBlinks.mHealthBlink = 1;
    mState.mBlinks.mCreatureBlink[2] = 1;
    mState.mScoreboardHeld = 1;
    mState.mShowCreatureSwap = 1;
    cGameplayUI* hud = Make();
    EXPECT_EQ(mState.mBlinks.mHealthBlink, 0);
    EXPECT_EQ(mState.mBlinks.mCreatureBlink[2], 0);
    EXPECT_EQ(mState.mScoreboardHeld, 0);
    EXPECT_EQ(mState.mShowCreatureSwap, 0);
    // One set after a frame lives until the end of the next frame.
    hud->Update();
    mState.mBlinks.mAbilityBlink[3] = 1;
    hud->Update();
    EXPECT_EQ(mState.mBlinks.mAbilityBlink[3], 0);
    cGameplayUI::Destroy(hud);
}

TEST_F(cGameplayUITest, TheTargetIsKeptWhileHoveredOutsideTheEdgeBandAndDroppedOnceNoneIs)
{
    cGameplayUI* hud = Make();
    mWorld.mFrameSeconds = 0.25f;
    hud->SetHoverObject(7);
    EXPECT_EQ(hud->GetTargetId(), 7u);
    hud->SetHoverObject(9);
    EXPECT_EQ(hud->GetTargetId(), 9u);
    // In the edge band the object counts as none: the timer (at 0) drops the target.
    mWorld.mInEdgeBand = true;
    hud->SetHoverObject(9);
    EXPECT_EQ(hud->GetTargetId(), 0u);
    mWorld.mInEdgeBand = false;
    hud->SetHoverObject(5);
    hud->SetHoverObject(0);
    EXPECT_EQ(hud->GetTargetId(), 0u);
    cGameplayUI::Destroy(hud);
}

TEST_F(cGameplayUITest, MovingBetweenLootHidesAndShowsInOneFrameAndBareGroundOnlyHides)
{
    cGameplayUI* hud = Make();
    mWorld.mLoot = {11, 12};
    hud->SetHoverObject(11);
    hud->Update();
    mWorld.mCalls.clear();
    hud->SetHoverObject(12);
    hud->Update();
    EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"Hide InGameLoot", "Show 12"}));
    mWorld.mCalls.clear();
    hud->Update();
    EXPECT_TRUE(mWorld.mCalls.empty());
    hud->SetHoverObject(0);
    hud->Update();
    EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"Hide InGameLoot"}));
    // An object without loot is no loot under the cursor.
    mWorld.mCalls.clear();
    hud->SetHoverObject(40);
    EXPECT_EQ(hud->GetHoverLootId(), 0u);
    hud->Update();
    EXPECT_TRUE(mWorld.mCalls.empty());
    cGameplayUI::Destroy(hud);
}

} // namespace
