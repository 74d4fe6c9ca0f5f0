// The gameplay rules over the sample asset data compiled at build time: the loot preferences,
// parts, suffixes and prefixes, and a class with its attribute record.

#include "data/descriptors/LootPartHooks.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/LootAffixes.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/LootParts.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/LootCurves.h"
#include "gameplay/rules/LootGeneration.h"
#include "gameplay/rules/LootDrops.h"
#include "gameplay/rules/LootItem.h"
#include "data/descriptors/tables/TriggerVolumes.h"
#include "gameplay/GameplayTuning.h"
#include "simulator/components/NamedHandlers.h"
#include "gameplay/rules/tests/RulesFixture.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/assets/tests/AssetTestSupport.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "testing/paths/TestPaths.h"

#include <filesystem>

namespace {

using namespace Gameplay;

// Runs the rules against a real catalog: the base fixture comes up first on an empty one, which is
// then swapped for a catalog over a private copy of the built sample data.
class RulesSampleDataTest : public RulesFixture
{
protected:
    // This has to happen in the constructor, because the base SetUp reads mClientMode when it
    // creates the simulator.
    RulesSampleDataTest() { mClientMode = false; }
    void SetUp() override
    {
        RulesFixture::SetUp();
        const std::filesystem::path from = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/AssetData";
        // A fatal failure here leaves SetUp and skips the test body, but TearDown still runs. That
        // works because the base SetUp has already finished and mSim exists.
        ASSERT_TRUE(std::filesystem::exists(from / "Binary/catalog_131.bin"));
        // The recursive option is needed to bring the contents of Binary along. The path is joined
        // without a separator, so mRoot.Path() has to end in one.
        std::filesystem::copy(from, mRoot.Path() + "AssetData",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // Closes the empty catalog that the base SetUp opened, before the one over the copied
        // files starts.
        OV::AssetCatalog::Shutdown();
        OV::testing::StartCatalog(mRoot, true, true);
        // The loot references are globals that outlive a single test. They are joined only once
        // the new catalog is up, and before a test body reads them.
        for (OV::cAssetRef& reference : OV::gLootRefs)
            reference.JoinPending();
        ResetPartSlotChances();
    }
    void TearDown() override
    {
        // The base goes first because it destroys the simulator while the catalog is still open.
        // mRoot is a member, so it outlasts both steps.
        RulesFixture::TearDown();
        OV::AssetCatalog::Shutdown();
    }
    // The name includes the type extension, as in "Sturdy.LootSuffix".
    OV::cAsset* Asset(const char* name) { return OV::AssetCatalog::FindAssetByName(name); }

    OV::testing::ScratchRoot mRoot;
};

TEST_F(RulesSampleDataTest, ThePreferencesLoadWithTheirCurveRowsAndSlots)
{
    OV::tAssetReader<OV::LootPreferences> preferences(OV::gLootRefs[2]);
    ASSERT_NE(preferences.Get(), nullptr);
    // The table is flat with 19 floats to a row: index 19 + 4 is column 4 of row 1, and 3 * 19 + 4
    // = 61 is column 4 of row 3.
    const float* rows = preferences.Get()->mDropRarityChances;
    EXPECT_EQ(rows[0], 80.0f);
    EXPECT_EQ(rows[19 + 4], 30.0f);
    EXPECT_EQ(rows[3 * 19 + 4], 10.0f);
    EXPECT_EQ(rows[3 * 19 + 5], 0.0f);
    EXPECT_FLOAT_EQ(PointValueForLevel(12), 2.859601422335614f); // 1.1^10 x 1.05^2 in float bases
    // Starts at -1 so that the expected 0 can only come from the call writing it. A point value of
    // 1 is 1.1^0, hence level 0.
    float level = -1.0f;
    LevelForPointValue(1.0f, level);
    EXPECT_EQ(level, 0.0f);
    const OV::cLootPartKind* slots = OV::LootPartKinds(*preferences.Get());
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots[3].mWeight, 3.0f); // weapon
    EXPECT_EQ(slots[5].mMinDropLevel, 3); // grasper
    // Level 8: major 2, minor 4; unique rare earns the last minor level bonus.
    EXPECT_EQ(ComputeItemLevel(8, kRarityUniqueRare, false, 1), 2 * 4 + 4 * 1 + 2 + 1);
    // The totals are 15 for unique rare and 13 for rare. All other arguments are equal, so the
    // difference of 2 comes from the rarity alone.
    EXPECT_EQ(ComputeItemLevel(8, kRarityRare, false, 1), 2 * 4 + 4 * 1 + 1);
}

TEST_F(RulesSampleDataTest, TheAffixesCarryTheirMasksIdsAndStats)
{
    OV::tAssetReader<OV::LootSuffix> sturdy(Asset("Sturdy.LootSuffix"));
    ASSERT_NE(sturdy.Get(), nullptr);
    // Bits 4, 5 and 6 make 16 + 32 + 64 = 112. Bit 6 is also the part bit of the Cleaver below, so
    // this suffix covers that part.
    EXPECT_EQ(sturdy.Get()->mPartMask, (1u << 6) | (1u << 5) | (1u << 4));
    const uint32_t ids[3] = {Zo::StdC::FNV1HashString8NoCase("cleave"), Zo::StdC::FNV1HashString8NoCase("charge"),
                             Zo::StdC::FNV1HashString8NoCase("stomp")};
    // Ids and amounts pair up by index. The middle ability keeps its id although its amount is 0,
    // so a zero amount does not mark an empty slot.
    const int32_t amounts[3] = {2, 0, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sturdy.Get()->mAbilityIds[i], ids[i]) << i;
        EXPECT_EQ(sturdy.Get()->mAbilityAmounts[i], amounts[i]) << i;
    }
    OV::tAssetReader<OV::LootSuffix> eternal(Asset("Eternal.LootSuffix"));
    ASSERT_NE(eternal.Get(), nullptr);
    EXPECT_EQ(eternal.Get()->mModifierIds[2], Zo::StdC::FNV1HashString8NoCase("thorns"));
    EXPECT_TRUE(eternal.Get()->mIsUnique);
    OV::tAssetReader<OV::LootRigblock> cleaver(Asset("Cleaver.LootRigblock"));
    ASSERT_NE(cleaver.Get(), nullptr);
    EXPECT_EQ(cleaver.Get()->mPartBit, 1u << 6) << "WEAPON in capitals";
    EXPECT_EQ(cleaver.Get()->mScienceMask, (1u << 2) | (1u << 4));
}

TEST_F(RulesSampleDataTest, AFootItemIsDescribed)
{
    LootItem item{};
    item.id = 5;
    item.itemLevel = 10;
    item.rarity = kRarityBasic;
    // The rigblock is referred to by its catalog slot, while the suffix is referred to by its
    // asset id; the two are not interchangeable.
    item.rigblockAsset.SetOffset(OV::AssetCatalog::SlotOf(Asset("Strider.LootRigblock")));
    item.suffixAssetId = Asset("Sturdy.LootSuffix")->mId;
    cLootItemInfo info;
    ASSERT_TRUE(BuildLootItemInfo(info, item));
    EXPECT_EQ(info.mId, 5u);
    EXPECT_EQ(info.mStats[48], 5.0f); // 10 x 0.5, a plain sum
    // Two suffix stats: points = (2 x 0.25 + 1) x 100 x 1.1^10 (float base) = 389.06...
    // strength: 60% x 40% x points / 2 = 46.69 -> 46; health: 60% x 60% x points / 1 = 140.06 -> 140.
    EXPECT_EQ(info.mStats[0], 46.0f);
    // Fractions are dropped rather than rounded: the strength of 46.69 computed above gives 46,
    // where rounding would give 47.
    EXPECT_EQ(info.mStats[4], 140.0f);
    EXPECT_EQ(info.mPartType, "foot");
    EXPECT_EQ(info.mClassTypes, "sentinel,tempest");
    // 10 x 1.1^10 = 25.9 -> 25, rest 0.
    EXPECT_EQ(info.mPrice, 25);
    std::string text;
    AppendStatListText(info, text);
    // Entries follow the stat index (0, 4, 48), and each one ends in a semicolon, including the
    // last.
    EXPECT_EQ(text, "STR,46,0;HLTH,140,0;MOV,5,0;");
}

TEST_F(RulesSampleDataTest, RolledItemsComeFromTheSampleAssets)
{
    // The outcome can differ from roll to roll, so the loop checks what must hold for any item
    // produced instead of expecting a particular part.
    for (int i = 0; i < 20; ++i) {
        LootItem item{};
        cLootItemInfo info;
        int32_t roll = 0;
        if (!RollLootItem(8, false, 50, 20, 5, info, item, roll, false, 1))
            continue; // a utility, offense or defense slot has no sample part
        // The item holds only a slot offset, so it is turned back into a catalog entry to reach
        // the asset's name.
        OV::cAsset* part = OV::AssetCatalog::AssetAt(item.rigblockAsset.Offset());
        ASSERT_NE(part, nullptr);
        EXPECT_NE(std::string(part->mName.c_str()).find(".LootRigblock"), std::string::npos);
        EXPECT_EQ(item.suffixAssetId, Asset("Sturdy.LootSuffix")->mId) << "the one suffix that is not unique";
        EXPECT_FALSE(info.mPartType.empty());
    }
}

TEST_F(RulesSampleDataTest, AClassShowsItsAttributesAtALevel)
{
    cAttributeData data{};
    // The modifier list points into the struct's own inline array and is set before the attributes
    // are filled in. A plain copy of the struct would still point at the original's array.
    data.mModifiers = data.mInlineModifiers;
    data.mModifierCapacity = cAttributeData::kInlineModifiers;
    InitAttributesFromClass(data, Asset("SampleHero.PlayerClass"), 0);
    EXPECT_EQ(GetAttributeValue(data, kAttribute_Strength), 10.0f);
    EXPECT_EQ(GetAttributeValue(data, kAttribute_CombatSpeed), 6.0f);
    EXPECT_EQ(GetLevelScaledMaximum(data, kAttribute_MaxHealth), 400.0f);
    // The second class gets a fresh struct with its own inline storage, so nothing from the hero
    // carries over.
    cAttributeData npc{};
    npc.mModifiers = npc.mInlineModifiers;
    npc.mModifierCapacity = cAttributeData::kInlineModifiers;
    InitAttributesFromClass(npc, Asset("SampleGrunt.NonPlayerClass"), 0);
    EXPECT_EQ(GetAttributeValue(npc, kAttribute_MaxMana), 50.0f);
}

TEST_F(RulesSampleDataTest, ThePickupNounsNameTheirCallbacksAndADnaDropFlies)
{
    // Each row ties a noun to its type and to the callback its trigger volume must enter. Both
    // orbs share one callback, so only the noun type tells them apart here.
    struct Case
    {
        const char* noun;
        int32_t type;
        const char* callback;
    } cases[] = {{"HealthOrb.Noun", OV::kNounType_HealthOrb, "Orb_Pickup"},
                 {"ManaOrb.Noun", OV::kNounType_ManaOrb, "Orb_Pickup"},
                 {"DNA.Noun", OV::kNounType_Loot, "DNA_Pickup"}};
    for (const Case& c : cases) {
        OV::tAssetReader<OV::Noun> noun(Asset(c.noun));
        ASSERT_NE(noun.Get(), nullptr) << c.noun;
        EXPECT_EQ(noun.Get()->mNounType, c.type) << c.noun;
        const OV::TriggerVolumeDef* trigger = noun.Get()->mTriggerVolume.Get();
        ASSERT_NE(trigger, nullptr) << c.noun;
        // The handler is looked up by the case-insensitive hash of its name, and the noun's
        // trigger must hold that same registry entry.
        EXPECT_EQ(trigger->mEnterHandler, OV::TriggerHandlers().Find(Zo::StdC::FNV1HashString8NoCase(c.callback)))
            << c.noun;
    }
    // Only the presence of these events in the catalog is checked, not their contents.
    for (const char* event : {"health_orb_drop.ServerEventDef", "loot_spawn.ServerEventDef", "dna_pickup.ServerEventDef"})
        EXPECT_NE(Asset(event), nullptr) << event;
    mSim->SetDifficultyLevel(5);
    // Set before the drops that follow. The fixture resets the tuning in SetUp, so the next test
    // does not inherit this value.
    Gameplay::SetTuningFloat(45, 1.0f);
    cGameObject* dna = Gameplay::DropDNA(5, 10, 1, 0.0f, {1.0f, 0.0f, 0.0f});
    ASSERT_NE(dna, nullptr);
    // Checked as a lower bound, so the test does not depend on the exact amount dropped.
    EXPECT_GE(static_cast<OV::cLootData*>(dna->mLootData)->mDNAAmount, 1.0f);
    cGameObject* container = Gameplay::DropLootItem(5, {2.0f, 0.0f, 0.0f}, true, false);
    ASSERT_NE(container, nullptr) << "a container of the rolled item's rarity";
    EXPECT_NE(container->mLocomotionData, nullptr);
}

} // namespace
