/*
 * Checks what the rewards screen hands its movie through the Rewards.GetData callback, and how the
 * screen closes. The fixture fills the account catalogs, then creates and shows the screen, so
 * both tests begin with the movie loaded. The tests play the movie's part through
 * mKit.CallFromMovie and check the returned value, the catalogs, the logged invokes and the kit's
 * state.
 */
#include "ui/flash/screens/RewardsUI.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include "client/account/TarnAccountCatalogs.h"

namespace {

using FlashKit::cLoggedValue;

class RewardsUITest : public cScreenFixture
{
protected:
    void SetUp() override
    {
        cScreenFixture::SetUp();
        FlashKit::cMovieFixture movie;
        movie.mFile = "rewardDialog.swf";
        mKit.RegisterMovie(movie);
        cTarnAccountCatalogs& catalogs = mNeighbours.mClient.mCatalogs;
        catalogs.mAccount.mLevel = 6;
        // With the account at level 6, a mark of 4 makes levels 5 and 6 new. The level 7 hero lies
        // above the account and must stay out of both lists.
        catalogs.mLastRewardsLevel = 4;
        // Heroes by unlock level: 5, 6, 6, 7.
        const struct
        {
            uint32_t mKey;
            int32_t mLevel;
            int32_t mType;
            int32_t mClass;
            const char16_t* mName;
        } kHeroes[] = {{11, 5, 1, 21, u"Ada"}, {12, 6, 2, 22, u"Bo"}, {13, 6, 3, 23, u"Cy"}, {14, 7, 4, 24, u"Di"}};
        for (const auto& hero : kHeroes)
        {
            AccountCreature& entry = catalogs.FindCachedEntry(hero.mKey);
            entry.mSortKey = hero.mLevel;
            entry.mCreatureType = hero.mType;
            entry.mCreatureClass = hero.mClass;
            entry.mDisplayName = hero.mName;
            catalogs.mHeroList.push_back(hero.mKey);
        }
        UpgradeEntry upgrade;
        upgrade.mLevel = 6;
        // The expected text prints the third field before the first, 00000099:00000077.
        upgrade.mTitle = Zo::ResourceKey{0x77, 0, 0x99};
        catalogs.mUnlocks.push_back(upgrade);
        WeaponEntry weapon;
        weapon.mItemLevel = 5;
        weapon.mName = u"Axe";
        catalogs.mWeapons.push_back(weapon);
        mScreen = cRewardsUI::Create();
        ASSERT_NE(mScreen, nullptr);
        mScreen->SetVisible(true);
        ASSERT_TRUE(mScreen->IsLoaded());
    }
    void TearDown() override
    {
        cRewardsUI::Destroy(mScreen);
        EXPECT_TRUE(mManager.mScreens.empty());
        cScreenFixture::TearDown();
    }
    // Starts null because gtest runs TearDown even when an ASSERT in SetUp fails.
    cRewardsUI* mScreen = nullptr;
};

TEST_F(RewardsUITest, NewLevelsComeNewestFirstAndASecondRequestListsTheHistoryFromLevelThree)
{
    // Within a level the order is the level entry, heroes, upgrades, weapons. A hero's type is its
    // mType plus 5, so Bo's 2 gives 7.
    const cLoggedValue first = mKit.CallFromMovie("Rewards.GetData", {});
    EXPECT_EQ(first.Text(), "[{description: u\"d50570e7:0b5d3eb0 6\", type: 10}, "
                            "{description: u\"d50570e7:0aea2fbd Bo\", type: 7, creatureClass: 22}, "
                            "{description: u\"d50570e7:0aea2fbd Cy\", type: 8, creatureClass: 23}, "
                            "{description: u\"d50570e7:0b5d3eb2 00000099:00000077\", type: 2}, "
                            "{description: u\"d50570e7:0b5d3eb0 5\", type: 10}, "
                            "{description: u\"d50570e7:0aea2fbd Ada\", type: 6, creatureClass: 21}, "
                            "{description: u\"d50570e7:0b5d3eb1 Axe\", type: 4}]");
    // The request itself moves the mark up to the account level, which is why the next one finds
    // nothing new.
    EXPECT_EQ(mNeighbours.mClient.mCatalogs.mLastRewardsLevel, 6);

    // Nothing new: levels 6 down to 3; levels 4 and 3 have no unlocks but their level entry.
    const cLoggedValue second = mKit.CallFromMovie("Rewards.GetData", {});
    std::vector<std::string> levels;
    for (const cLoggedValue& entry : second.mElements)
        if (entry.Member("type").Text() == "10")
            levels.push_back(entry.Member("description").Text());
    EXPECT_EQ(levels, (std::vector<std::string>{"u\"d50570e7:0b5d3eb0 6\"", "u\"d50570e7:0b5d3eb0 5\"",
                                                "u\"d50570e7:0b5d3eb0 4\"", "u\"d50570e7:0b5d3eb0 3\""}));
    // The seven entries from before plus the bare level entries for 4 and 3.
    EXPECT_EQ(second.mElements.size(), 9u);
}

TEST_F(RewardsUITest, AnOutsideHideBeginsTheCloseOnceAndWaitsForTheMovie)
{
    // Drops what showing the screen logged, so the counts below cover the close alone.
    mKit.ClearLog();
    mScreen->SetVisible(false);
    EXPECT_EQ(Invokes("BeginClose").size(), 1u);
    EXPECT_TRUE(mScreen->IsClosing());
    EXPECT_TRUE(mKit.IsMovieLoaded(cRewardsUI::kMovieName));
    // The movie's report that it has finished is what unloads it and unregisters the callbacks; it
    // must not start a second close.
    mKit.CallFromMovie("Rewards.Closed", {});
    EXPECT_FALSE(mKit.IsMovieLoaded(cRewardsUI::kMovieName));
    EXPECT_FALSE(mUI.IsRegistered("Rewards.GetData"));
    EXPECT_EQ(Invokes("BeginClose").size(), 1u);
}

} // namespace
