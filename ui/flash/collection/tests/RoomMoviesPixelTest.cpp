// The collection room's flat panels on the data folder's movies, drawn by the game's Flash
// renderer on the Vulkan back end as the room's logic drives them: the controls' filter marks,
// a filter press, the arrows of an end disabled and an arrow press; the agent's rollover of a
// creature.

#include "ui/flash/collection/RoomControlsMovie.h"
#include "ui/flash/host/tests/support/MoviePixelFixture.h"
#include "ui/flash/tests/support/ScreenFakes.h"

#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "client/account/TarnAccountCatalogs.h"
#include "ui/flash/FlashScreenServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace MoviePixels;

class cRoomMoviesPixelTest : public cMoviePixelFixture
{
protected:
    void SetUp() override
    {
        cMoviePixelFixture::SetUp();
        mManager.mpUI = &mUI;
        mSaved = gFlashScreenServices;
        gFlashScreenServices.mGameUI = &mManager;
    }
    void TearDown() override
    {
        gFlashScreenServices = mSaved;
        cMoviePixelFixture::TearDown();
    }
    cFakeNeighbours mNeighbours;
    cRecordingGameUIManager mManager;
    cFlashScreenServices mSaved;
};

TEST_F(cRoomMoviesPixelTest, TheRoomControlsFilterAndScrollAndTheAgentShowsTheCreatureUnderTheMouse)
{
    Collection::cRoomControlsMovie controls;
    controls.Load();
    ASSERT_TRUE(controls.mValues.mLoaded);
    std::vector<uint32_t> shown;
    for (int frame = 0; frame < 10; ++frame)
        shown = Frame("room_controls.ppm");
    // The bar at (62, 700): the filter marks 16 x 16 at (84 + 48 k, 720) in their kinds'
    // colours of white: all (0.72, 0.77, 0.85) and the first type (0.88, 0.38, 0.25), of 255.
    EXPECT_TRUE(Near(At(shown, 92, 728), 0xB8C4D9)) << std::hex << At(shown, 92, 728);
    EXPECT_TRUE(Near(At(shown, 140, 728), 0xE06140)) << std::hex << At(shown, 140, 728);
    // The filter of kind 3 (its key at x 216-256, y 710-746).
    Click(236, 740);
    EXPECT_EQ(controls.mRequestedFilterKind, 3);
    // At the list's start the back arrows (x 492-532 and 538-578) are disabled: faded to 0.4,
    // the key's 203048 over the bar's E0101620-on-303030 (20, 25, 34) gives (25, 34, 49); a
    // press asks nothing. The page-forward arrow (x 798-838) asks for a page on, once.
    controls.UpdateArrows(true, false);
    shown = Frame("room_controls_start.ppm");
    EXPECT_TRUE(Near(At(shown, 496, 742), 0x192231)) << std::hex << At(shown, 496, 742);
    Click(496, 742);
    EXPECT_EQ(controls.mArrowRequest, 0);
    Click(802, 742);
    EXPECT_EQ(controls.mArrowRequest, 4);
    EXPECT_TRUE(controls.mArrowOneShot);
    controls.Unload();

    Collection::cAgentMovie agent;
    agent.Load();
    ASSERT_TRUE(agent.mValues.mLoaded);
    mNeighbours.mClient.mCatalogs.mAccount.mLevel = 5;
    AccountCreature creature;
    creature.mCreatureType = 2;
    creature.mSortKey = 3;
    creature.mDisplayName = u"Grazer";
    agent.UpdateRollover(&creature, 12);
    for (int frame = 0; frame < 10; ++frame)
        shown = Frame("room_agent.ppm");
    // The rollover under the agent at (712, 120): its type mark 14 x 14 at (720, 130) in the
    // second type's (0.25, 0.56, 0.94); not owned, and the player's level 5 reaches its 3.
    EXPECT_TRUE(Near(At(shown, 727, 137), 0x408FF0)) << std::hex << At(shown, 727, 137);
    const FlashKit::cMoviePlayer* movie = mKit.FindPlayer(Collection::cAgentMovie::kMovieName);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->Text("agentMC/rolloverMC/nameText"), "Grazer");
    EXPECT_EQ(movie->Text("agentMC/rolloverMC/numberText"), "No. 12");
    EXPECT_EQ(movie->Text("agentMC/rolloverMC/stateText"), "COLLECTABLE NOW");
    agent.UpdateRollover(nullptr, 0);
    EXPECT_FALSE(movie->GetProperty("agentMC/rolloverMC", "visible").mBool);
    agent.Unload();
}

} // namespace
