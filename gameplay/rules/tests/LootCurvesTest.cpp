// The loot curves over a loot preferences asset: levels, item levels, point values and their
// inverse, weapon damage and the tuning-list lookups.

#include "gameplay/rules/LootCurves.h"

#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/LootItem.h"
#include "gameplay/rules/tests/LootFixture.h"
#include "simulator/core/SimPlayer.h"

#include <limits>

namespace {

using namespace Gameplay;

class LootCurvesTest : public LootFixture
{
protected:
    // The preferences have to be written before StartCatalog, which loads them. A test that needs
    // further assets writes those before calling this.
    void StartWithCurve()
    {
        // The curve is a list of pairs, a base and the number of levels it covers: 1.1 for the
        // first 10 levels, then 1.05 for the 20 after them. Level 12 therefore takes ten steps of
        // 1.1 and two of 1.05.
        WritePreferences("<pointValue_ExponentBasesPerItemLevel>1.1,10,1.05,20</pointValue_ExponentBasesPerItemLevel>"
                         "<majorLevelMultiplier>10</majorLevelMultiplier>"
                         "<minorLevelMultiplier>2</minorLevelMultiplier>"
                         "<lastMinorLevelBonus>3</lastMinorLevelBonus>"
                         "<rarityLevelMultiplier>1</rarityLevelMultiplier>"
                         "<weaponDamage_Scaler>2</weaponDamage_Scaler>");
        StartCatalog();
    }
};

TEST_F(LootCurvesTest, LevelsSplitIntoMajorAndMinor)
{
    struct Case
    {
        // With 4 minor levels per major, level = (major - 1) x 4 + minor, both counted from 1:
        // level 8 is 1 x 4 + 4, so it is still major 2, and level 5 is the first of that major.
        int32_t level, major, minor;
    } cases[] = {{4, 1, 4}, {5, 2, 1}, {8, 2, 4}, {1, 1, 1}};
    for (const Case& c : cases) {
        const cLootLevel split = SplitLootLevel(c.level);
        EXPECT_EQ(split.mMajor, c.major) << c.level;
        EXPECT_EQ(split.mMinor, c.minor) << c.level;
    }
}

TEST_F(LootCurvesTest, ItemLevels)
{
    StartWithCurve();
    // major x 10 + minor x 2 + flag bonus + last bonus + party extra + rarity step.
    struct Case
    {
        // Terms that are zero are left out of the sums. Level 5 is major 2, minor 1, which gives
        // 20 + 2; level 8 is major 2, minor 4, which gives 20 + 8. Rarity 1 adds no step, 0 takes
        // one away, 2 and 5 add one and 6 adds two. The flag grants the bonus of 3 even at minor
        // 1.
        int32_t level, rarity;
        bool bonus;
        int32_t party, expected;
    } cases[] = {
        {8, 5, false, 1, 20 + 8 + 3 + 1},  // unique rare at minor 4 earns the last bonus
        {8, 2, false, 1, 20 + 8 + 1},      // rare does not
        {5, 1, false, 5, 20 + 2 + 3},      // party 5 adds 3
        {5, 1, false, 2, 20 + 2 + 1},      // party 2 adds 1
        {8, 1, false, 5, 20 + 8},          // nothing at minor 4
        {5, 0, true, 1, 20 + 2 + 3 - 1},   // the flag bonus; basic steps one down
        {5, 6, false, 9, 20 + 2 + 3 + 2},  // at most 3 extra
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeItemLevel(c.level, c.rarity, c.bonus, c.party), c.expected)
            << c.level << " " << c.rarity << " " << c.party;
}

TEST_F(LootCurvesTest, PointValuesAndTheirInverse)
{
    StartWithCurve();
    // Level 0 takes no step along the curve, so the product stays at 1.
    EXPECT_EQ(PointValueForLevel(0), 1.0f);
    // 1.1^10 x 1.05^2, and every pair in full, with the bases as the record holds them (floats).
    EXPECT_FLOAT_EQ(PointValueForLevel(12), 2.859601422335614f);
    // Past the 30 levels of both pairs the value stops growing: level 100 gives 1.1^10 x 1.05^20.
    EXPECT_FLOAT_EQ(PointValueForLevel(100), 6.881966158119953f);
    // The start value of -1 is no valid answer, so a call that left the output untouched would
    // fail the check.
    float level = -1.0f;
    LevelForPointValue(1.0f, level);
    EXPECT_EQ(level, 0.0f);
    LevelForPointValue(1.5f, level);
    EXPECT_EQ(level, 5.0f); // ln 1.5 / ln 1.1 = 4.25, rounded up
    LevelForPointValue(3.0f, level);
    EXPECT_EQ(level, 13.0f); // past the first pair: 10 + ceil(ln(3 / 1.1^10) / ln 1.05)
    LevelForPointValue(1000.0f, level);
    EXPECT_EQ(level, 20.0f); // the pairs used up: the last pair's levels
    // No points, fewer than none or no number: level 0 (the logarithms would give -inf or NaN).
    for (float value : {0.0f, -0.0f, -1.0f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        // Reset for each value, or the 0 from the round before would pass for an answer.
        level = -1.0f;
        LevelForPointValue(value, level);
        EXPECT_EQ(level, 0.0f) << value;
    }

    // The third entry is 750, worked back from a point value of 1.5: (750 + 600) / 900 = 1.5,
    // which is level 5 as above.
    const float three[3] = {0.0f, 0.0f, 900.0f * 1.5f - 600.0f};
    EXPECT_EQ(LevelForThreeValues(three), 5.0f);
    const float six[6] = {0, 0, 0, 0, 0, 0};
    float sum = 0.0f;
    // Parts of level 0 still count towards the sum, so six of them give 300 and not 0, while the
    // resulting level is 0.
    LevelForSixPartLevels(six, level, sum);
    EXPECT_EQ(sum, 300.0f);
    EXPECT_EQ(level, 0.0f);
}

TEST_F(LootCurvesTest, WithoutPreferencesTheDefaults)
{
    // These overloads take the preferences record as an argument, and null stands for having none.
    // The item level is then 1 whatever the level, rarity, flag and party size.
    EXPECT_EQ(PointValueForLevel(nullptr, 12), 1.0f);
    EXPECT_EQ(LevelForPointValue(nullptr, 5.0f), 0.0f);
    EXPECT_EQ(ComputeItemLevel(nullptr, 8, 5, true, 4), 1);
    // A preferences record without a curve: no pairs, point value 1.
    WritePreferences("<majorLevelMultiplier>10</majorLevelMultiplier>");
    StartCatalog();
    EXPECT_EQ(PointValueForLevel(12), 1.0f);
}

TEST_F(LootCurvesTest, WeaponDamageOfAWeaponPartOnly)
{
    // Both parts are written before StartWithCurve because that call starts the catalog.
    Write("Gun.LootRigblock.xml", "<LootRigblock><rigblockPartType>WEAPON</rigblockPartType></LootRigblock>");
    Write("Boot.LootRigblock.xml", "<LootRigblock><rigblockPartType>foot</rigblockPartType></LootRigblock>");
    StartWithCurve();
    LootItem item{};
    item.itemLevel = 12;
    ASSERT_NE(Asset("Gun.LootRigblock"), nullptr);
    // The item names its part by catalog slot, held as the reference's offset. Offset 0 means no
    // part, which is the last case below.
    item.rigblockAsset.SetOffset(OV::AssetCatalog::SlotOf(Asset("Gun.LootRigblock")));
    float damage = -1.0f;
    ASSERT_TRUE(GetLootWeaponDamage(item, damage));
    // The scaler 2 times the point value of item level 12, about 5.72.
    EXPECT_FLOAT_EQ(damage, 2.0f * 2.859601422335614f);
    item.rigblockAsset.SetOffset(OV::AssetCatalog::SlotOf(Asset("Boot.LootRigblock")));
    damage = -1.0f;
    EXPECT_FALSE(GetLootWeaponDamage(item, damage));
    // On failure the output keeps what the caller had in it.
    EXPECT_EQ(damage, -1.0f);
    item.rigblockAsset.SetOffset(0);
    EXPECT_FALSE(GetLootWeaponDamage(item, damage));
}

TEST_F(LootCurvesTest, PartyLevelsThatDifferRaiseTheItemLevel)
{
    StartWithCurve();
    LootItem item{};
    item.rarity = kRarityUncommon;
    item.itemLevel = 3;
    RaiseItemLevelForParty(item, 12);
    EXPECT_EQ(item.itemLevel, 3) << "not a chain game";
    // From here on it is a chain game, the condition for raising anything. The two players below
    // differ in progression, 4 and 9.
    cGameSimulator::SetGameType(mSim, 2);
    mSim->AddPlayer(1, 0)->mChainProgression = 4;
    mSim->AddPlayer(2, 0)->mChainProgression = 9;
    RaiseItemLevelForParty(item, 12); // level 8: 20 + 8
    EXPECT_EQ(item.itemLevel, 28);
    // The party's level gives 28 again, which is below 40, so the item keeps its own level.
    item.itemLevel = 40;
    RaiseItemLevelForParty(item, 12);
    EXPECT_EQ(item.itemLevel, 40) << "never lowered";
}

TEST_F(LootCurvesTest, LootGivenToAPlayerIsRaisedForThePartyAndKeptForThatPlayer)
{
    StartWithCurve();
    cGameSimulator::SetGameType(mSim, 2);
    cSimPlayer* first = mSim->AddPlayer(1, 0);
    first->mChainProgression = 4;
    // AddLoot takes no level argument, so the 12 that the test above passes by hand is set on the
    // player here.
    first->mAvatarLevel = 12;
    mSim->AddPlayer(2, 0)->mChainProgression = 9;
    LootItem item{};
    item.rarity = kRarityUncommon;
    item.itemLevel = 3;
    item.suffixAssetId = 77;
    first->AddLoot(item);
    // The same local item is changed and added again. The first entry still reads 28 afterwards,
    // so the list holds copies.
    item.itemLevel = 40;
    first->AddLoot(item);
    const std::vector<LootItem> kept = mManager->GetPlayerLoot(1);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].itemLevel, 28) << "a roll at level 12 - 4 = 8: 20 + 8";
    EXPECT_EQ(kept[0].suffixAssetId, 77u);
    EXPECT_EQ(kept[1].itemLevel, 40) << "never lowered";
    // The other player is in the same party but gets no copy of the loot.
    EXPECT_TRUE(mManager->GetPlayerLoot(2).empty());
}

TEST_F(LootCurvesTest, TuningListLookups)
{
    EXPECT_EQ(GetLevelScale(0), 1.0f) << "empty list";
    ASSERT_TRUE(SetTuningFloatArray(190, {0.5f, 0.75f}));
    // The level is used directly as an index from 0, so 1 reads the second entry. An index on
    // either side of the list gives the neutral scale 1.
    EXPECT_EQ(GetLevelScale(-1), 1.0f);
    EXPECT_EQ(GetLevelScale(1), 0.75f);
    EXPECT_EQ(GetLevelScale(2), 1.0f);

    // Each threshold is the last experience of its level: 250 is still level 2 and 251 starts
    // level 3. The first experience of a level is the threshold before it plus 1, and 0 for level
    // 1.
    ASSERT_TRUE(SetTuningIntArray(27, {100, 250, 600}));
    EXPECT_EQ(LevelForExperience(0), 1);
    EXPECT_EQ(LevelForExperience(250), 2);
    EXPECT_EQ(LevelForExperience(251), 3);
    EXPECT_EQ(LevelForExperience(601), 1) << "past every threshold";
    EXPECT_EQ(ExperienceForLevel(1), 0);
    EXPECT_EQ(ExperienceForLevel(3), 251);
    EXPECT_EQ(ExperienceForLevel(5), 0) << "past the list";
    EXPECT_EQ(LastExperienceForLevel(0), 0);
    EXPECT_EQ(LastExperienceForLevel(1), 100);
    EXPECT_EQ(LastExperienceForLevel(3), 600);
    EXPECT_EQ(LastExperienceForLevel(4), 0) << "past the list";

    // Health bonus by player count: one simulation player gives entry 0; the override wins.
    ASSERT_TRUE(SetTuningFloatArray(32, {0.0f, 0.25f, 0.5f}));
    // This list is one entry shorter than the health list, which matters for the override of 3
    // below.
    ASSERT_TRUE(SetTuningFloatArray(33, {1.0f, 1.5f}));
    EXPECT_EQ(GetPlayerCountHealthBonus(), 0.0f) << "no players";
    EXPECT_EQ(GetPlayerCountDamageScale(), 1.0f);
    // Two players read entry 1 of each list: 0.25 for health and 1.5 for damage.
    mSim->AddPlayer(0, 0);
    mSim->AddPlayer(1, 0);
    EXPECT_EQ(GetPlayerCountHealthBonus(), 0.25f);
    EXPECT_EQ(GetPlayerCountDamageScale(), 1.5f);
    // An override of 3 reads entry 2. The health list has one, 0.5, but the damage list ends at
    // entry 1, so damage goes back to the real count of two players.
    ASSERT_TRUE(SetTuningInt(37, 3));
    EXPECT_EQ(GetPlayerCountHealthBonus(), 0.5f);
    EXPECT_EQ(GetPlayerCountDamageScale(), 1.5f) << "the override is past the list: the player count";
}

} // namespace
