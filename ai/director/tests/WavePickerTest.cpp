// Wave picking: the budget rule, the size limit, the final score, the level-wide lists and the
// sources of a mixed wave.

#include "ai/director/WavePicker.h"

#include "ai/director/SpawnSets.h"
#include "ai/director/tests/DirectorFixture.h"

#include <algorithm>

namespace {

// Runs the wave picker against spawn rows and level configurations filled by hand. Picks are
// random, so the tests check counts, scores and membership of a source list, or repeat the pick,
// and don't expect a fixed sequence of classes.
class WavePickerTest : public DirectorFixture
{
protected:
    // The context points at mSets, so rows a test fills later are seen without building the
    // context again. The simulator and the context get the same difficulty, 5.
    void SetUp() override
    {
        DirectorFixture::SetUp();
        mSim->SetDifficultyLevel(5);
        mContext.mSets = &mSets;
        mContext.mLevel = mLevel;
        mContext.mDifficulty = 5;
    }
    // The default window of 0 to 100 contains the fixture's difficulty of 5, so an entry made
    // without a window is in range. The class is stored as its catalogue slot, not as a pointer.
    OV::DirectorClass Entry(OV::cAsset* c, int32_t min = 0, int32_t max = 100)
    {
        OV::DirectorClass entry{};
        entry.mpNoun.SetOffset(OV::AssetCatalog::SlotOf(c));
        entry.mMinDifficulty = min;
        entry.mMaxDifficulty = max;
        entry.mHordeLegal = true;
        return entry;
    }
    // The list keeps creation order, which the tests comparing whole lists rely on.
    std::vector<OV::cAsset*> Classes(const std::string& prefix, int n, int32_t cost)
    {
        std::vector<OV::cAsset*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(Class(prefix + std::to_string(i), cost));
        return out;
    }
    // Both lists are cleared first, so a second call replaces the row, and leaving out the
    // specials empties them.
    void SetRow(int r, const std::vector<OV::cAsset*>& minions, const std::vector<OV::cAsset*>& specials = {})
    {
        mSets.mRows[r].mMinions.clear();
        mSets.mRows[r].mSpecials.clear();
        for (OV::cAsset* c : minions)
            mSets.mRows[r].mMinions.push_back(Entry(c));
        for (OV::cAsset* c : specials)
            mSets.mRows[r].mSpecials.push_back(Entry(c));
    }
    static bool In(OV::cAsset* c, const std::vector<OV::cAsset*>& list)
    {
        return std::find(list.begin(), list.end(), c) != list.end();
    }

    Director::cSpawnSets mSets;
    Director::cWaveContext mContext;
    Director::cWave mWave;
};

TEST_F(WavePickerTest, ABudgetOfZeroAdmitsNothing)
{
    std::vector<OV::cAsset*> candidates = Classes("M", 3, 1);
    EXPECT_FALSE(Director::AddRandomClassToWave(candidates, mWave, 0.0f));
    EXPECT_EQ(candidates.size(), 2u) << "the failed candidate leaves";
    SetRow(0, Classes("R", 3, 1));
    // PickWave takes the budget by reference and writes to it, so it has to be a variable that is
    // set again before each pick.
    int32_t budget = 0;
    EXPECT_EQ(Director::PickWave(mContext, Director::kWaveMinions, budget, mWave, 0), 0);
    EXPECT_EQ(budget, 0);
    // With 100 to spend, only the empty candidate list can make this call fail.
    std::vector<OV::cAsset*> none;
    EXPECT_FALSE(Director::AddRandomClassToWave(none, mWave, 100.0f));
}

TEST_F(WavePickerTest, AWaveStopsAt15AndTheBudgetTakesTheFinalScore)
{
    // Four classes fill fifteen places, so a class can be picked more than once in a wave.
    SetRow(0, Classes("M", 4, 1));
    int32_t budget = 1000;
    EXPECT_EQ(Director::PickWave(mContext, Director::kWaveMinions, budget, mWave, 0), 15);
    // (14 x 0.1 + 1) x 15 = 36.
    EXPECT_EQ(budget, 36);
    // The cost is the plain sum, 15 x 1. The factor that grows with the wave's size goes into the
    // score, not here.
    EXPECT_EQ(mWave.mCost, 15);

    // Costs 3: (0.1 c + 1) x 3 (c + 1) stays within 20 for c = 0..3 (19.5), not for 4 (21).
    SetRow(0, Classes("H", 2, 3));
    // Four classes of cost 3 score 1.3 x 12 = 15.6, which the integer budget holds as 15. mWave
    // still held 15 classes from the pick before, so a result of 4 also shows that a pick starts a
    // new wave.
    budget = 20;
    EXPECT_EQ(Director::PickWave(mContext, Director::kWaveMinions, budget, mWave, 0), 4);
    EXPECT_EQ(budget, 15);
}

TEST_F(WavePickerTest, VictimsJoinWithoutTheBudgetTestWhileTheScoreIsBelowIt)
{
    Class("SpoffitVictim", 2);
    // The score is the cost sum times 1 + 0.1 for each class after the first: 1.1 x 4 = 4.4, 1.2 x
    // 6 = 7.2, 1.3 x 8 = 10.4. The fourth victim joins because 7.2 is still below 10, though it
    // takes the score past it.
    int32_t budget = 10;
    // Scores 2, 4.4, 7.2, then 10.4 ends the wave.
    EXPECT_EQ(Director::PickWave(mContext, Director::kWaveVictims, budget, mWave, 0), 4);
    EXPECT_EQ(budget, 10);
    EXPECT_EQ(mWave.mClasses[3], OV::AssetCatalog::FindAssetByName("SpoffitVictim.Noun"));
    budget = 5;
    EXPECT_EQ(Director::PickWave(mContext, 9, budget, mWave, 0), 0) << "an unknown kind";
}

TEST_F(WavePickerTest, EveryAgentAndCaptainInWindowIsOffered)
{
    std::vector<OV::cAsset*> agents = Classes("Agent", 3, 1);
    std::vector<OV::cAsset*> captains = Classes("Captain", 2, 1);
    OV::cAsset* late = Class("LateAgent", 1);
    // At difficulty 5 the window 6 to 9 shuts out the late agent. The second captain's window ends
    // at 5 and still counts, so the upper bound is inclusive; its last value makes it not
    // horde-legal.
    SetEntries(PlanetConfig().mAgent, PlanetConfig().mAgentCount,
               {{agents[0]}, {agents[1]}, {late, 6, 9}, {agents[2]}});
    SetEntries(OwnConfig().mCaptain, OwnConfig().mCaptainCount, {{captains[0]}, {captains[1], 0, 5, false}});
    std::vector<OV::cAsset*> list;
    Director::ListSpawnClasses(mContext, Director::kClassAgent, 5, list, -1, false);
    EXPECT_EQ(list, agents);
    Director::ListSpawnClasses(mContext, Director::kClassCaptain, 5, list, -1, false);
    EXPECT_EQ(list, captains);
    Director::ListSpawnClasses(mContext, Director::kClassCaptain, 5, list, -1, true);
    EXPECT_EQ(list, std::vector<OV::cAsset*>{captains[0]}) << "horde-legal only";
    // At 7 the late agent is in its window and appears third, where the configuration has it.
    Director::ListConfigClasses(Director::kClassAgent, 7, list, &PlanetConfig());
    EXPECT_EQ(list, (std::vector<OV::cAsset*>{agents[0], agents[1], late, agents[2]}));
    // The list still holds four agents from the call before, so an empty result means the call
    // clears it first.
    Director::ListConfigClasses(Director::kClassCaptain, 5, list, &OwnConfig());
    EXPECT_TRUE(list.empty()) << "a configuration lists no captains";
}

TEST_F(WavePickerTest, MixedWavesTakeTheRowThenTheNextRowsListThenRowThree)
{
    const std::vector<OV::cAsset*> a = Classes("A", 2, 1), next = Classes("N", 2, 1), b = Classes("B", 2, 1);
    SetRow(0, a);
    SetRow(1, next);
    SetRow(3, b);
    std::vector<OV::cAsset*> n = next;
    // The middle source holds row 1's classes and row 0's together, so membership alone can't show
    // that row 1 was used; nextSeen does that.
    n.insert(n.end(), a.begin(), a.end());
    bool nextSeen = false;
    for (int run = 0; run < 30; ++run) {
        int32_t budget = 1000;
        ASSERT_EQ(Director::PickWave(mContext, Director::kWaveMixed, budget, mWave, 0), 15);
        for (int i = 0; i < 15; ++i) {
            // Minions 1 to 4 come from row 0, 5 to 9 from the joined list and 10 to 15 from row 3.
            const std::vector<OV::cAsset*>& from = i < 4 ? a : i < 9 ? n : b;
            EXPECT_TRUE(In(mWave.mClasses[i], from)) << "minion " << i + 1;
            nextSeen |= i >= 4 && i < 9 && In(mWave.mClasses[i], next);
        }
    }
    EXPECT_TRUE(nextSeen);
}

TEST_F(WavePickerTest, MixedWavesAddSpecialsUpToTheirCap)
{
    const std::vector<OV::cAsset*> a = Classes("A", 2, 1), s = Classes("S", 2, 1);
    SetRow(0, a, s);
    SetRow(3, a);
    Gameplay::SetTuningFloat(114, 0.0f); // never unlimited
    Gameplay::SetTuningFloat(113, 1.0f); // always a cap of 2
    for (int run = 0; run < 10; ++run) {
        // Set again in each run, since the pick before has overwritten it with its score.
        int32_t budget = 1000;
        Director::PickWave(mContext, Director::kWaveMixed, budget, mWave, 0);
        // The two lists share no class, so membership of s alone tells a special from a minion.
        EXPECT_EQ(std::count_if(mWave.mClasses, mWave.mClasses + mWave.mCount, [&](OV::cAsset* c) { return In(c, s); }),
                  2);
    }
}

TEST_F(WavePickerTest, AnEliteWaveTakesRowThreesMinionsAndABossWaveOneBoss)
{
    const std::vector<OV::cAsset*> b = Classes("B", 2, 4);
    SetRow(3, b);
    int32_t budget = 20;
    // 4, then 1.1 x 8 = 8.8, 1.2 x 12 = 14.4, 1.3 x 16 = 20.8 fails.
    EXPECT_EQ(Director::PickWave(mContext, Director::kWaveElite, budget, mWave, 0), 3);
    EXPECT_EQ(budget, 14);

    OV::cAsset* boss = Class("Boss", 50);
    SetEntries(PlanetConfig().mBoss, PlanetConfig().mBossCount, {{boss}});
    // The boss costs 50 against a budget of 1 and still joins, so a boss wave isn't held to the
    // budget rule.
    budget = 1;
    EXPECT_EQ(Director::PickWave(mContext, Director::kWaveBoss, budget, mWave, 0), 1);
    EXPECT_EQ(mWave.mClasses[0], boss);
}

} // namespace
