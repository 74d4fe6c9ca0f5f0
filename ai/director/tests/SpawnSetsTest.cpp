// Spawn sets at level start: which configurations give the candidates, and how the section
// buckets of the major difficulty fill rows 0 to 2.

#include "ai/director/SpawnSets.h"

#include "ai/director/tests/DirectorFixture.h"
#include "simulator/core/SimPlayer.h"

#include <algorithm>
#include <set>

namespace {

// Starts the level under different configurations and buckets and checks which classes end up in
// the four spawn rows. SetUp makes separate classes for each source, so a class found in a row
// tells which configuration it came from. Tests fill the configurations and buckets first and then
// call StartLevel, which builds the rows; a change made afterwards needs another start. Row 3
// holds the candidates chosen from the configurations, and rows 0 to 2 draw from them as the
// buckets ask.
class SpawnSetsTest : public DirectorFixture
{
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        mSim->SetDifficultyLevel(5); // major 2 of 4 minor levels
        for (int i = 0; i < 4; ++i) {
            mOwn.push_back(Class("Own" + std::to_string(i), 1));
            mPlanetMinions.push_back(Class("PlanetMinion" + std::to_string(i), 1));
            mPlanetSpecials.push_back(Class("PlanetSpecial" + std::to_string(i), 1));
            mThemeMinions.push_back(Class("ThemeMinion" + std::to_string(i), 1));
            mThemeSpecials.push_back(Class("ThemeSpecial" + std::to_string(i), 1));
        }
        mOutOfWindow = Class("Late", 1);
    }
    std::vector<Entry> Entries(const std::vector<OV::cAsset*>& classes, bool withLate = true)
    {
        std::vector<Entry> entries;
        for (OV::cAsset* c : classes)
            entries.push_back({c});
        // The late entry's window starts at 6, one above the difficulty set in SetUp, so at 5 it
        // must not be drawn. At 25 it is in window like the others.
        if (withLate)
            entries.push_back({mOutOfWindow, 6, 100});
        return entries;
    }
    void FillLevel()
    {
        SetEntries(OwnConfig().mMinion, OwnConfig().mMinionCount, Entries(mOwn));
        SetEntries(PlanetConfig().mMinion, PlanetConfig().mMinionCount, Entries(mPlanetMinions));
        SetEntries(PlanetConfig().mSpecial, PlanetConfig().mSpecialCount, Entries(mPlanetSpecials));
    }
    void FillTheme()
    {
        // The first ThemeConfig() call also sets the level's theme to 0, so a test that wants
        // another theme has to set mSecondaryType after FillTheme.
        SetEntries(ThemeConfig().mMinion, ThemeConfig().mMinionCount, Entries(mThemeMinions));
        SetEntries(ThemeConfig().mSpecial, ThemeConfig().mSpecialCount, Entries(mThemeSpecials));
    }
    const Director::cSpawnRow& Row(int r) { return mLevelDirector.SpawnSets().mRows[r]; }
    static size_t CountFrom(const std::vector<OV::DirectorClass>& row, const std::vector<OV::cAsset*>& from)
    {
        // Compares assets by identity, after turning each entry's noun offset back into its
        // catalog asset.
        return size_t(std::count_if(row.begin(), row.end(), [&](const OV::DirectorClass& c) {
            return std::find(from.begin(), from.end(), OV::AssetCatalog::AssetAt(c.mpNoun.Offset())) != from.end();
        }));
    }
    static bool AllInWindow(const Director::cSpawnRow& row)
    {
        for (const auto* list : {&row.mMinions, &row.mSpecials})
            for (const OV::DirectorClass& c : *list)
                if (!Director::InWindow(c, 5))
                    return false;
        return true;
    }

    std::vector<OV::cAsset*> mOwn, mPlanetMinions, mPlanetSpecials, mThemeMinions, mThemeSpecials;
    OV::cAsset* mOutOfWindow = nullptr;
};

// The planet has minions in window and there are three buckets for major 2, yet all rows stay
// empty. OwnConfig() creates the level's configuration when it is first called, so this test must
// not call it.
TEST_F(SpawnSetsTest, ALevelWithoutItsOwnConfigurationLeavesTheRowsEmpty)
{
    SetEntries(PlanetConfig().mMinion, PlanetConfig().mMinionCount, Entries(mPlanetMinions));
    SetBuckets({{1, 1, 2, 1.0f}, {1, 1, 2, 1.0f}, {1, 1, 2, 1.0f}});
    mLevelDirector.StartLevel(mLevelAsset, true);
    for (int r = 0; r < Director::kSpawnRowCount; ++r) {
        EXPECT_TRUE(Row(r).mMinions.empty()) << r;
        EXPECT_TRUE(Row(r).mSpecials.empty()) << r;
    }
    EXPECT_EQ(Director::GetThemeLevelConfig(6), nullptr);
    EXPECT_EQ(Director::GetThemeLevelConfig(-1), nullptr);
}

TEST_F(SpawnSetsTest, MinionsComeOneFromTheLevelOneMaybeFromTheThemeAndTheRestFromThePlanet)
{
    FillLevel();
    FillTheme();
    // The three sources add up to 3 minions in each case. When the theme gives none, through a
    // failed draw or a missing configuration, the planet supplies two instead of one.
    struct Case
    {
        float themeChance;
        int32_t theme;
        size_t own, theme_, planet;
    } cases[] = {
        {0.0f, 0, 1, 0, 2}, // the theme's draw fails
        {1.0f, 0, 1, 1, 1}, // one theme minion joins
        {1.0f, 6, 1, 0, 2}, // theme 6 has no configuration
    };
    for (const Case& c : cases) {
        // This tuning value is the chance that a theme minion joins; 0 and 1 make the draw
        // certain, so exact counts can be expected.
        Gameplay::SetTuningFloat(89, c.themeChance);
        mLevel->mSecondaryType = c.theme;
        for (int run = 0; run < 20; ++run) {
            mLevelDirector.StartLevel(mLevelAsset, true);
            const Director::cSpawnRow& row = Row(3);
            ASSERT_EQ(row.mMinions.size(), 3u);
            EXPECT_EQ(CountFrom(row.mMinions, mOwn), c.own) << c.themeChance << " theme " << c.theme;
            EXPECT_EQ(CountFrom(row.mMinions, mThemeMinions), c.theme_) << c.themeChance << " theme " << c.theme;
            EXPECT_EQ(CountFrom(row.mMinions, mPlanetMinions), c.planet) << c.themeChance << " theme " << c.theme;
            // Specials: one or two of the planet's, then the theme's up to three.
            const size_t planet = CountFrom(row.mSpecials, mPlanetSpecials);
            EXPECT_TRUE(planet == 1 || planet == 2) << planet;
            // The chance doesn't apply to specials: theme 0 fills up to three even when it is 0.
            // One planet special leaves room for two of the theme's, two leave room for one.
            EXPECT_EQ(CountFrom(row.mSpecials, mThemeSpecials), c.theme == 0 ? 3 - planet : 0);
            EXPECT_TRUE(AllInWindow(row));
        }
    }
}

TEST_F(SpawnSetsTest, APlayerNewToTheDifficultyGetsTheFirstTimeClasses)
{
    FillLevel();
    std::vector<OV::cAsset*> firstMinions = {Class("FirstMinion", 1)};
    std::vector<OV::cAsset*> firstSpecials = {Class("FirstSpecial", 1)};
    SetEntries(FirstTimeConfig().mMinion, FirstTimeConfig().mMinionCount, Entries(firstMinions));
    SetEntries(FirstTimeConfig().mSpecial, FirstTimeConfig().mSpecialCount, Entries(firstSpecials));
    cSimPlayer* player = mSim->AddPlayer(0, 0);
    struct Case
    {
        uint32_t progress;
        uint32_t difficulty;
        bool firstTime;
    } cases[] = {{4, 5, true}, {5, 5, false}, {24, 25, false}};
    // Progress 4 is below difficulty 5, so the first-time lists are used; progress 5 has reached
    // it. At 25 they are not used although 24 is below 25. At 5 the late entry is out of window,
    // which leaves one first-time candidate per list and makes the count exactly 1.
    for (const Case& c : cases) {
        player->mChainProgression = c.progress;
        mSim->SetDifficultyLevel(c.difficulty);
        mLevelDirector.StartLevel(mLevelAsset, true);
        EXPECT_EQ(CountFrom(Row(3).mMinions, firstMinions), c.firstTime ? 1u : 0u) << c.progress;
        EXPECT_EQ(CountFrom(Row(3).mSpecials, firstSpecials), c.firstTime ? 1u : 0u) << c.progress;
    }
}

TEST_F(SpawnSetsTest, FewerThanThreeBucketsAtTheMajorDifficultyLeaveRowsZeroToTwoEmpty)
{
    FillLevel();
    // The third value is the major difficulty: two buckets match major 2 and one belongs to major
    // 3, so one is lacking. Row 3 doesn't depend on buckets and is still filled.
    SetBuckets({{2, 1, 2, 1.0f}, {2, 1, 2, 1.0f}, {2, 1, 3, 1.0f}});
    mLevelDirector.StartLevel(mLevelAsset, true);
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(Row(r).mMinions.empty()) << r;
        EXPECT_TRUE(Row(r).mSpecials.empty()) << r;
    }
    EXPECT_EQ(Row(3).mMinions.size(), 3u);
}

TEST_F(SpawnSetsTest, RowsZeroToTwoDrawTheirBucketsCountsAndRowTwoAlwaysHasASpecial)
{
    FillLevel();
    struct Case
    {
        int32_t minions, specials;
        size_t row2Minions;
    } cases[] = {{1, 0, 0}, {0, 0, 0}, {4, 0, 3}, {2, 1, 2}};
    for (const Case& c : cases) {
        // The three buckets are equal, so it doesn't matter which one a row gets. In row 2 a
        // bucket without specials trades a minion for one: (4, 0) gives 3 minions and 1 special,
        // (1, 0) gives 0 and 1. (0, 0) has no minion to give up and still gets the special, while
        // (2, 1) stays unchanged.
        SetBuckets({{c.minions, c.specials, 2, 1.0f}, {c.minions, c.specials, 2, 1.0f}, {c.minions, c.specials, 2, 1.0f}});
        mLevelDirector.StartLevel(mLevelAsset, true);
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(Row(r).mMinions.size(), size_t(c.minions)) << r;
            EXPECT_EQ(Row(r).mSpecials.size(), size_t(c.specials)) << r;
        }
        EXPECT_EQ(Row(2).mMinions.size(), c.row2Minions) << c.minions << "/" << c.specials;
        EXPECT_EQ(Row(2).mSpecials.size(), size_t(std::max(c.specials, 1)));
    }
}

TEST_F(SpawnSetsTest, ACandidateRepeatsOnlyAfterAllOthersWereDrawn)
{
    FillLevel();
    // The buckets ask for 2 + 2 + 3 = 7 minions. None has a special, so whichever falls to row 2
    // gives up one minion, and the total is 6 in any order.
    SetBuckets({{2, 0, 2, 1.0f}, {2, 0, 2, 1.0f}, {3, 0, 2, 1.0f}});
    for (int run = 0; run < 10; ++run) {
        mLevelDirector.StartLevel(mLevelAsset, true);
        // Six draws from three candidates in bucket order: each candidate twice.
        std::multiset<uint32_t> drawn;
        for (int r = 0; r < 3; ++r)
            for (const OV::DirectorClass& c : Row(r).mMinions)
                drawn.insert(c.mpNoun.Offset());
        ASSERT_EQ(drawn.size(), 6u);
        // Row 3 lists the three candidates, and 6 draws over 3 candidates make two full rounds.
        for (const OV::DirectorClass& c : Row(3).mMinions)
            EXPECT_EQ(drawn.count(c.mpNoun.Offset()), 2u);
    }
}

// Neither the level nor the planet lists specials here. Buckets that ask for two get none, and row
// 2 goes without the special it otherwise receives, while minions are still drawn.
TEST_F(SpawnSetsTest, NoSpecialCandidatesDrawNoSpecials)
{
    SetEntries(OwnConfig().mMinion, OwnConfig().mMinionCount, Entries(mOwn));
    SetEntries(PlanetConfig().mMinion, PlanetConfig().mMinionCount, Entries(mPlanetMinions));
    SetBuckets({{1, 2, 2, 1.0f}, {1, 2, 2, 1.0f}, {1, 0, 2, 1.0f}});
    mLevelDirector.StartLevel(mLevelAsset, true);
    for (int r = 0; r < Director::kSpawnRowCount; ++r)
        EXPECT_TRUE(Row(r).mSpecials.empty()) << r;
    EXPECT_EQ(Row(0).mMinions.size(), 1u);
}

} // namespace
