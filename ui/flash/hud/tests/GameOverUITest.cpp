/*
 * Checks the game-over screen through its whole life: Create loads its movie and registers it with
 * the manager, a click reported by the movie starts the outro and the match's fade, and Destroy
 * takes the movie, the registration and the callback away again. The kit plays the movie's part,
 * so a click is a CallFromMovie, and the scripted match logs what it is asked in mCalls.
 */
#include "ui/flash/hud/GameOverUI.h"

#include "ui/flash/hud/tests/support/HudFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class cGameOverUITest : public cHudFixture
{
protected:
    bool Registered(IFlashScreen* screen) const
    {
        // Compares addresses without reading the screen, so it can also be asked about one already
        // destroyed.
        return std::find(mManager.mScreens.begin(), mManager.mScreens.end(), screen) != mManager.mScreens.end();
    }
};

TEST_F(cGameOverUITest, ExitPressedTwiceRestartsTheOutroAndTheFadeAndStaysRequested)
{
    cGameOverUI* screen = cGameOverUI::Create(&mUI, &mManager, &mMatch);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsLoaded());
    EXPECT_TRUE(Registered(screen));
    EXPECT_TRUE(mKit.IsMovieLoaded("HarloGameOver"));
    EXPECT_FALSE(screen->IsExitRequested());
    mKit.CallFromMovie(cGameOverUI::kExitClicked, {});
    mKit.CallFromMovie(cGameOverUI::kExitClicked, {});
    EXPECT_TRUE(screen->IsExitRequested());
    EXPECT_EQ(mKit.FramesPlayed("HarloGameOver"), (std::vector<std::string>{"outro", "outro"}));
    EXPECT_EQ(mMatch.mCalls, (std::vector<std::string>{"fade 1.000000", "fade 1.000000"}));
    cGameOverUI::Destroy(screen);
    EXPECT_FALSE(Registered(screen));
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloGameOver"));
    EXPECT_FALSE(mUI.IsRegistered(cGameOverUI::kExitClicked));
}

TEST_F(cGameOverUITest, WithoutTheExitNothingIsAskedAndDestroyingDuringTheFadeOnlyUnloads)
{
    cGameOverUI* screen = cGameOverUI::Create(&mUI, &mManager, &mMatch);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->IsExitRequested());
    EXPECT_TRUE(mMatch.mCalls.empty());
    mKit.CallFromMovie(cGameOverUI::kExitClicked, {});
    // With the fade still running, Destroy must add no further call to the match: the log keeps
    // the one fade from the click.
    mMatch.mFadeFinished = false;
    cGameOverUI::Destroy(screen);
    EXPECT_EQ(mMatch.mCalls, (std::vector<std::string>{"fade 1.000000"}));
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloGameOver"));
    cGameOverUI::Destroy(nullptr);
    EXPECT_EQ(cGameOverUI::Create(nullptr, &mManager, &mMatch), nullptr);
}

TEST_F(cGameOverUITest, ALoadThatHasNotCompletedIsNotAskedTwice)
{
    mMovies["HUD_Death.swf"].mCompletion = FlashKit::eLoadCompletion::kNextAdvance;
    RegisterMovies();
    cGameOverUI* screen = cGameOverUI::Create(&mUI, &mManager, &mMatch);
    ASSERT_NE(screen, nullptr);
    // The load has been asked for but completes only in Advance, so showing the screen here must
    // not send a second LoadMovie.
    screen->SetShown(true);
    mKit.Advance();
    EXPECT_TRUE(screen->IsLoaded());
    EXPECT_EQ(mKit.LogTextsOf("LoadMovie").size(), 1u);
    screen->SetShown(false);
    EXPECT_FALSE(screen->IsLoaded());
    cGameOverUI::Destroy(screen);
}

} // namespace
