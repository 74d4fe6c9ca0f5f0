// Loot items: slot chances, rarity rolls, rolling items over loot assets written as XML, and
// item descriptions (stat points, base stats, price, texts).

#include "gameplay/rules/LootGeneration.h"

#include "data/descriptors/LootPartHooks.h"
#include "data/descriptors/tables/LootAffixes.h"
#include "data/descriptors/tables/LootParts.h"
#include "gameplay/rules/LootItem.h"
#include "gameplay/rules/tests/LootFixture.h"

#include <cstring>
#include <string>

namespace {

using namespace Gameplay;

// Gives each name its own element of the field, so {"weapon", "foot"} under partTypes yields two
// partTypes elements with one name inside each. An empty list yields an empty string.
std::string Names(const char* field, std::initializer_list<const char*> names)
{
    std::string xml;
    for (const char* name : names)
        xml += std::string("<") + field + "><name>" + name + "</name></" + field + ">";
    return xml;
}

class LootGenerationTest : public LootFixture
{
protected:
    void SetUp() override
    {
        LootFixture::SetUp();
        // Slot chances are remembered for the level they were last computed at, so a level left by
        // an earlier test could keep the next one from recomputing.
        ResetPartSlotChances();
    }
    // Weapons only; item level = major level (level 5: 2); every item basic-suffixed.
    void WriteWeaponLoot(bool prefixForWeapons)
    {
        WritePreferences("<partChance_Weapon>1</partChance_Weapon><majorLevelMultiplier>1</majorLevelMultiplier>"
                         "<basic_SuffixDist>100</basic_SuffixDist><epic_SuffixDist>100</epic_SuffixDist>"
                         "<pointValue_BasePoints>10</pointValue_BasePoints>");
        Write("Gun.LootRigblock.xml", "<LootRigblock><rigblockPartType>weapon</rigblockPartType><minLevel>1</minLevel>"
                                      "<maxLevel>10</maxLevel>" + Names("classTypes", {"ravager", "tempest"}) +
                                          "</LootRigblock>");
        Write("Sharp.LootSuffix.xml", "<LootSuffix>" + Names("partTypes", {"weapon"}) +
                                          "<minLevel>1</minLevel><maxLevel>10</maxLevel><isBasic>true</isBasic>"
                                          "<strength>10</strength></LootSuffix>");
        // With false, the only prefix fits feet while the only part is a weapon, which leaves a
        // weapon roll without a prefix candidate.
        Write("Heavy.LootPrefix.xml",
              "<LootPrefix>" + Names("partTypes", {prefixForWeapons ? "weapon" : "foot"}) + "</LootPrefix>");
    }
    // Marks both outputs so a failed roll can be shown to leave them alone. The item is filled as
    // raw bytes to allow a memcmp of the whole object; the info has a text member, so marker
    // values are assigned to two fields instead.
    static void FillSentinel(LootItem& item, cLootItemInfo& info)
    {
        std::memset(static_cast<void*>(&item), 0x5A, sizeof item);
        info.mPrice = 12345;
        info.mPartType = "untouched";
    }
};

TEST_F(LootGenerationTest, SlotChancesAccumulateByAscendingShare)
{
    // At level 5 the rows with 10 as their fourth value take no share, leaving weights 2, 1 and 1
    // out of 4. Sorted by share and summed, these give 0.25, 0.5 and 1, behind the shareless rows
    // at 0.
    OV::cLootPartKind table[6] = {
        {0, 2, 0, 1, 1u << 1}, {0, 1, 0, 1, 1u << 0},  {0, 1, 0, 1, 1u << 2},
        {0, 5, 0, 10, 1u << 6}, {0, 5, 0, 10, 1u << 5}, {0, 5, 0, 10, 1u << 4},
    };
    // The update reorders the table in place, so later indexes mean sorted rows: index 3 now holds
    // bit 0, which started in second place. Rows with equal shares are expected in their starting
    // order.
    UpdatePartSlotChances(table, 6, 5);
    const float expected[6] = {0.0f, 0.0f, 0.0f, 0.25f, 0.5f, 1.0f};
    const uint32_t bits[6] = {1u << 6, 1u << 5, 1u << 4, 1u << 0, 1u << 2, 1u << 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(table[i].mChance, expected[i]) << i;
        EXPECT_EQ(table[i].mPartTypeBit, bits[i]) << i;
    }
    // A roll equal to a row's running sum still picks that row, so 0.5 gives bit 2 and not the
    // last row. A roll above the final sum of 1 returns 0, no slot.
    EXPECT_EQ(PickPartSlot(table, 6, 0.5f), 1u << 2) << "the second of the shares";
    EXPECT_EQ(PickPartSlot(table, 6, 0.9f), 1u << 1);
    EXPECT_EQ(PickPartSlot(table, 6, 1.5f), 0u);

    table[3].mWeight = 100.0f;
    UpdatePartSlotChances(table, 6, 5);
    EXPECT_EQ(table[3].mChance, 0.25f) << "the same level: nothing recomputed";
    UpdatePartSlotChances(table, 6, 20); // a new level: recomputed from the weights
    EXPECT_EQ(table[5].mChance, 1.0f);

    // One row has no weight and the other has 9 as its fourth value against level 4, so the shares
    // total 0 and the chances must stay 0 instead of coming from a division by that total.
    OV::cLootPartKind none[2] = {{0, 0, 0, 1, 1}, {0, 3, 0, 9, 2}};
    UpdatePartSlotChances(none, 2, 4);
    EXPECT_EQ(none[0].mChance + none[1].mChance, 0.0f) << "no weight: all 0";
}

TEST_F(LootGenerationTest, RarityByRoll)
{
    // The three percentages are steps checked in turn against the same roll, and a failed step
    // ends the climb: after a leading 0, a later 100 has no effect. A step passes when the roll
    // exceeds 100 minus its percentage, so at 30 the bound is 70: roll 60 stays rare, 71 becomes
    // epic. A unique roll starts at unique uncommon and ignores the first percentage.
    struct Case
    {
        int32_t roll;
        bool unique;
        int32_t c, d, e, rarity;
    } cases[] = {
        {100, false, 0, 0, 0, kRarityBasic},          {1, false, 100, 100, 100, kRarityEpic},
        {1, false, 0, 0, 100, kRarityBasic},          {1, false, 100, 0, 100, kRarityUncommon},
        {60, false, 100, 100, 30, kRarityRare},       {71, false, 100, 100, 30, kRarityEpic},
        {100, true, 100, 0, 0, kRarityUniqueUncommon}, {50, true, 0, 60, 40, kRarityUniqueRare},
        {1, true, 0, 100, 100, kRarityUniqueEpic},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RarityForRoll(c.roll, c.unique, c.c, c.d, c.e), c.rarity) << c.roll << " " << c.c << c.d << c.e;
}

TEST_F(LootGenerationTest, AnEpicWithOnePrefixCandidateUsesItTwice)
{
    WriteWeaponLoot(true);
    StartCatalog();
    LootItem item{};
    item.id = 77;
    cLootItemInfo info;
    int32_t roll = -1;
    // With all three percentages at 100, every roll from 1 to 100 ends as epic, so the outcome
    // does not depend on the random number.
    ASSERT_TRUE(RollLootItem(5, false, 100, 100, 100, info, item, roll, false, 1));
    EXPECT_GE(roll, 1);
    EXPECT_LE(roll, 100);
    EXPECT_EQ(item.rarity, kRarityEpic);
    EXPECT_EQ(item.itemLevel, 2);
    EXPECT_EQ(item.id, 77u) << "the caller's id";
    EXPECT_EQ(OV::AssetCatalog::AssetAt(item.rigblockAsset.Offset()), Asset("Gun.LootRigblock"));
    EXPECT_EQ(item.suffixAssetId, Asset("Sharp.LootSuffix")->mId);
    EXPECT_EQ(item.prefixAssetId1, Asset("Heavy.LootPrefix")->mId);
    EXPECT_EQ(item.prefixAssetId2, item.prefixAssetId1);
    EXPECT_EQ(info.mId, 77u);
    EXPECT_EQ(info.mPartType, "weapon");
    EXPECT_EQ(info.mClassTypes, "ravager,tempest");
    EXPECT_EQ(info.mScienceTypes, "");
    EXPECT_GT(info.mStats[0], 0.0f) << "the suffix's strength bought with points";
}

TEST_F(LootGenerationTest, ARareItemWithoutPrefixCandidatesIsNotMade)
{
    WriteWeaponLoot(false);
    StartCatalog();
    LootItem item;
    cLootItemInfo info;
    FillSentinel(item, info);
    const LootItem before = item;
    int32_t roll = -1;
    // The two values of 100 make rare certain and the last 0 rules out epic. The missing prefix
    // then fails the whole roll instead of lowering the rarity, and only the roll output is
    // written.
    EXPECT_FALSE(RollLootItem(5, false, 100, 100, 0, info, item, roll, false, 1));
    EXPECT_NE(roll, -1) << "the roll is written";
    EXPECT_EQ(std::memcmp(&item, &before, sizeof item), 0);
    EXPECT_EQ(info.mPrice, 12345);
    EXPECT_EQ(info.mPartType, "untouched");

    // A basic item needs no prefix.
    item = LootItem{};
    EXPECT_TRUE(RollLootItem(5, false, 0, 0, 0, info, item, roll, false, 1));
    EXPECT_EQ(item.rarity, kRarityBasic);
    EXPECT_EQ(item.prefixAssetId1, 0u);
    // A unique roll finds no unique part.
    EXPECT_FALSE(RollLootItem(5, true, 0, 0, 0, info, item, roll, false, 1));
}

TEST_F(LootGenerationTest, CandidatesFitPartLevelAndRarity)
{
    // The capital in Weapon checks that part names match regardless of case, since the gun is
    // still found under bit 6. Relic and the suffixes give no level range and are still offered at
    // level 4.
    Write("Gun.LootRigblock.xml", "<LootRigblock><rigblockPartType>Weapon</rigblockPartType><minLevel>3</minLevel>"
                                  "<maxLevel>5</maxLevel></LootRigblock>");
    Write("Relic.LootRigblock.xml", "<LootRigblock><rigblockPartType>weapon</rigblockPartType>"
                                    "<isUnique>true</isUnique></LootRigblock>");
    Write("Plain.LootSuffix.xml", "<LootSuffix>" + Names("partTypes", {"weapon", "foot"}) +
                                      "<isBasic>true</isBasic></LootSuffix>");
    Write("Fine.LootSuffix.xml", "<LootSuffix>" + Names("partTypes", {"weapon"}) + "</LootSuffix>");
    Write("Fabled.LootSuffix.xml", "<LootSuffix>" + Names("partTypes", {"weapon"}) + "<isUnique>true</isUnique>"
                                                                                     "</LootSuffix>");
    StartCatalog();
    std::vector<OV::cAsset*> found;
    // A call replaces the contents of found, which is why one vector can serve all the queries
    // here and come back empty.
    ListLootParts(1u << 6, 4, false, found);
    EXPECT_EQ(found, std::vector<OV::cAsset*>{Asset("Gun.LootRigblock")});
    ListLootParts(1u << 6, 6, false, found);
    EXPECT_TRUE(found.empty()) << "above the level range";
    ListLootParts(1u << 5, 4, false, found);
    EXPECT_TRUE(found.empty()) << "another part";
    ListLootParts(1u << 6, 4, true, found);
    EXPECT_EQ(found, std::vector<OV::cAsset*>{Asset("Relic.LootRigblock")});

    // Takes the rarity before the mask, the reverse of ListLootSuffixes, and fixes the level at 4.
    auto names = [&](int32_t rarity, uint32_t mask) {
        ListLootSuffixes(mask, 4, rarity, found);
        std::string text;
        for (OV::cAsset* asset : found)
            text += std::string(asset->mName.c_str()) + " ";
        return text;
    };
    EXPECT_EQ(names(kRarityBasic, 1u << 6), "Plain.LootSuffix ");
    // Only lengths are compared, so the check holds in whichever order the two suffixes are
    // listed. A rare item accepts basic and ordinary suffixes but no unique one.
    EXPECT_EQ(names(kRarityRare, 1u << 6).size(), std::string("Plain.LootSuffix Fine.LootSuffix ").size());
    EXPECT_EQ(names(kRarityUniqueRare, 1u << 6), "Fabled.LootSuffix ");
    EXPECT_EQ(names(kRarityRare, 1u << 5), "Plain.LootSuffix ");
}

// Holds hand-filled records that the tests pass straight to the composing and pricing functions.
// Only the last test starts the catalog, and it leaves these records unused.
class LootDescriptionTest : public LootFixture
{
protected:
    LootDescriptionTest()
    {
        // Zeroing first makes a preference that is not set below contribute nothing to the
        // expected numbers.
        std::memset(static_cast<void*>(&mPrefs), 0, sizeof mPrefs);
        std::memset(static_cast<void*>(&mPart), 0, sizeof mPart);
        std::memset(static_cast<void*>(&mSuffix), 0, sizeof mSuffix);
        mPrefs.mBasic_SuffixDist = 60.0f;
        mPrefs.mBasic_StandardDist = 40.0f;
        mPrefs.mPointValue_BasePoints = 100.0f;
        mPrefs.mPointValue_ExtraStatsBonusFactor = 0.5f;
        mPrefs.mPointCost_Strength = 4;
        mPrefs.mPointCost_Health = 1;
        mPrefs.mBaseStatScale_Other = 7.0f;
        mPrefs.mBaseStatScale_Feet = 0.5f;
        mPrefs.mBaseStatScale_Hand = 0.25f;
        mPrefs.mItemCost_Multiplier = 10.0f;
        mPrefs.mItemCost_LevelPower = 1.1f;
        mPrefs.mItemCost_RoundingVal = 25;
        mSuffix.mStrength = 50.0f;
        mSuffix.mAttackSpeed = 3.0f;
    }
    OV::LootPreferences mPrefs;
    OV::LootRigblock mPart;
    OV::LootSuffix mSuffix;
};

TEST_F(LootDescriptionTest, PointsAreSharedByTheRarityDistribution)
{
    mPart.mPartBit = 1u << 0; // defense: base stat health 7
    LootItem item{};
    item.rarity = kRarityBasic;
    cLootItemInfo info;
    ComposeLootItemInfo(info, item, mPrefs, mPart, &mSuffix, nullptr, nullptr);
    // Two stats (strength, attack speed): points = (2 x 0.5 + 1) x 100 x 1 = 200.
    EXPECT_EQ(info.mStats[0], 15.0f);  // 60% x 50% x 200 / 4
    EXPECT_EQ(info.mStats[4], 5.0f);   // 40% x 7% x 200 / 1 = 5.6, cut
    EXPECT_EQ(info.mStats[23], 3.0f);  // not point-bought: the plain sum
    // Item level 0 makes the unrounded price 10 x 1.1^0 = 10, which rounds down to 0 and is then
    // raised to the rounding value 25.
    EXPECT_EQ(info.mPrice, 25);
}

TEST_F(LootDescriptionTest, BaseStatsByPartKind)
{
    struct Case
    {
        uint8_t bit;
        uint32_t slot;
        float value;
    } cases[] = {
        {1u << 5, 48, 5.0f},   // foot of item level 10 with scale 0.5
        {1u << 4, 26, 2.5f},   // grasper: level x 0.25
        {1u << 6, 4, 0.0f},    // weapon: none
    };
    for (const Case& c : cases) {
        mPart.mPartBit = c.bit;
        LootItem item{};
        item.itemLevel = 10;
        item.rarity = 7; // no distribution: only the plain sums
        cLootItemInfo info;
        ComposeLootItemInfo(info, item, mPrefs, mPart, nullptr, nullptr, nullptr);
        EXPECT_EQ(info.mStats[c.slot], c.value) << int(c.bit);
        // The sum over all slots catches a base stat that also lands in a second slot.
        float sum = 0.0f;
        for (float v : info.mStats)
            sum += v;
        EXPECT_EQ(sum, c.value) << "nothing else";
    }
}

TEST_F(LootDescriptionTest, Prices)
{
    // The price is multiplier x power^level, rounded to a multiple of the rounding value by its
    // integer half, 25 / 2 = 12. For 102.5 x 2^3 = 820 the rest above 800 is 20, so it goes up to
    // 825. These multipliers are exact in binary, which keeps 810 and 820 exact too.
    struct Case
    {
        float multiplier, power;
        int32_t level, rounding, price;
    } cases[] = {
        {10.0f, 1.1f, 0, 25, 25},     // 10: rounds down to 0, at least 25
        {100.0f, 2.0f, 3, 25, 800},   // 800
        {101.25f, 2.0f, 3, 25, 800},  // 810: rest 10 < 12
        {102.5f, 2.0f, 3, 25, 825},   // 820: rest 20 >= 12
        {10.0f, 1.1f, 0, 0, 10},      // no rounding value: the plain price
        {-10.0f, 1.0f, 0, -5, 0},     // never below 0
    };
    for (const Case& c : cases) {
        mPrefs.mItemCost_Multiplier = c.multiplier;
        mPrefs.mItemCost_LevelPower = c.power;
        mPrefs.mItemCost_RoundingVal = c.rounding;
        EXPECT_EQ(LootItemPrice(mPrefs, c.level), c.price) << c.multiplier << " " << c.rounding;
    }
}

TEST_F(LootDescriptionTest, StatListText)
{
    cLootItemInfo info;
    info.mStats[4] = 25.0f;
    std::string text;
    AppendStatListText(info, text);
    EXPECT_EQ(text, "HLTH,25,0;");
    info.mStats[0] = 2.0f;
    info.mStats[3] = 9.0f; // no code
    text = "x;";
    // The list is appended behind what the string already holds, in slot order and not in order of
    // assignment. Slots at 0 are left out, as strength was in the first text.
    AppendStatListText(info, text);
    EXPECT_EQ(text, "x;STR,2,0;HLTH,25,0;");
}

TEST_F(LootDescriptionTest, BuildingNeedsThePreferencesAndThePart)
{
    Write("Boot.LootRigblock.xml", "<LootRigblock><rigblockPartType>foot</rigblockPartType></LootRigblock>");
    Write("Sharp.LootSuffix.xml", "<LootSuffix><strength>4</strength></LootSuffix>");
    WritePreferences("<baseStatScale_Feet>2</baseStatScale_Feet><itemCost_RoundingVal>5</itemCost_RoundingVal>");
    StartCatalog();
    LootItem item{};
    item.itemLevel = 3;
    cLootItemInfo info;
    info.mPrice = -7;
    EXPECT_FALSE(BuildLootItemInfo(info, item)) << "no part";
    EXPECT_EQ(info.mPrice, -7);
    item.rigblockAsset.SetOffset(OV::AssetCatalog::SlotOf(Asset("Boot.LootRigblock")));
    item.suffixAssetId = Asset("Sharp.LootSuffix")->mId;
    item.prefixAssetId1 = Asset("Boot.LootRigblock")->mId; // not a prefix: no source
    item.prefixAssetId2 = 0x12345678;                      // unknown: no source
    ASSERT_TRUE(BuildLootItemInfo(info, item));
    // Item level 3 times the foot scale 2 from the written preferences, not the 0.5 in the
    // fixture's mPrefs.
    EXPECT_EQ(info.mStats[48], 6.0f);
    EXPECT_EQ(info.mPartType, "foot");
    EXPECT_EQ(info.mPrice, 5);

    // The item still names its part, but the catalog that held the preferences is gone. The price
    // is marked again because the successful build overwrote it.
    OV::AssetCatalog::Shutdown();
    info.mPrice = -7;
    EXPECT_FALSE(BuildLootItemInfo(info, item)) << "no preferences";
    EXPECT_EQ(info.mPrice, -7);
}

} // namespace
