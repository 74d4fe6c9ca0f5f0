// The gameplay rules the Flash screens ask for, answered from the loaded gameplay data: an
// experience table of 100, 250 and 600 gives level 1 up to 100, 2 from 101 to 250, 3 from 251
// to 600 and 1 past every entry; levels start at 0, 101 and 251 and end at 100, 250 and 600.
// Values by hand.

#include "gameplay/rules/GameplayRulesData.h"

#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/tests/LootFixture.h"

namespace {

using namespace Gameplay;

class GameplayRulesDataTest : public LootFixture
{
protected:
    void TearDown() override
    {
        ResetGameplayTuning();
        LootFixture::TearDown();
    }
};

TEST_F(GameplayRulesDataTest, ExperienceLevelsAndTheirBoundsComeFromTheTuningsTable)
{
    IGameplayData& rules = GameplayRulesData();
    // Without a table (as the shipped tuning has it) every value is level 1 and the bounds are 0.
    for (int32_t experience : {0, 1, 5000}) {
        EXPECT_EQ(rules.GetExperienceLevel(experience), 1) << experience;
    }
    EXPECT_EQ(rules.GetLevelFirstExperience(1), 0);
    EXPECT_EQ(rules.GetLevelLastExperience(1), 0);

    ASSERT_TRUE(SetTuningIntArray(Tuning::kExperienceThresholds, {100, 250, 600}));
    struct Case
    {
        int32_t experience, level;
    } levels[] = {{0, 1}, {100, 1}, {101, 2}, {250, 2}, {251, 3}, {600, 3}, {601, 1}};
    for (const Case& c : levels) {
        EXPECT_EQ(rules.GetExperienceLevel(c.experience), c.level) << c.experience;
    }
    struct Bounds
    {
        int32_t level, first, last;
    } bounds[] = {{0, 0, 0}, {1, 0, 100}, {2, 101, 250}, {3, 251, 600}, {4, 601, 0}, {5, 0, 0}};
    for (const Bounds& b : bounds) {
        EXPECT_EQ(rules.GetLevelFirstExperience(b.level), b.first) << b.level;
        EXPECT_EQ(rules.GetLevelLastExperience(b.level), b.last) << b.level;
    }
}

TEST_F(GameplayRulesDataTest, AChainStepsLevelsAreTheTuningsAndARatingsLevelFollowsTheLootCurve)
{
    IGameplayData& rules = GameplayRulesData();
    EXPECT_EQ(rules.GetLevelsPerChainStep(), 4u) << "the tuning's default";
    ASSERT_TRUE(SetTuningInt(Tuning::kMinorLevelsPerMajor, 6));
    EXPECT_EQ(rules.GetLevelsPerChainStep(), 6u);
    ASSERT_TRUE(SetTuningInt(Tuning::kMinorLevelsPerMajor, 0));
    EXPECT_EQ(rules.GetLevelsPerChainStep(), kDefaultLevelsPerChainStep);

    // Without loot preferences no rating has a level.
    EXPECT_EQ(rules.RatingToLevel(3.0f), 0.0f);
    // Curve 1.1 over 10 levels, then 1.05: 3 / 1.1^10 = 1.1566, and log(1.1566) / log(1.05) =
    // 2.98, rounded up: 10 + 3.
    WritePreferences("<pointValue_ExponentBasesPerItemLevel>1.1,10,1.05,20</pointValue_ExponentBasesPerItemLevel>");
    StartCatalog();
    EXPECT_EQ(rules.RatingToLevel(3.0f), 13.0f);
    EXPECT_EQ(rules.RatingToLevel(2.0f), 8.0f) << "log 2 / log 1.1 = 7.27, rounded up";

    cLootItemInfo info;
    EXPECT_FALSE(rules.BuildLootItemInfo(cLootDescription(), info));
}

} // namespace
