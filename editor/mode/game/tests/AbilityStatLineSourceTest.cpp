// The game's ability data behind the editor's stat lines and key/value lists: abilities of the
// global game data, the ability script's numbers through the UI's token translator, the
// descriptions from the ability text table, and the class's abilities from its record.

#include "editor/mode/game/AbilityStatLineSource.h"
#include "editor/mode/game/LootCreatureStats.h"
#include "editor/mode/game/AppModeEditor.h"
#include "editor/mode/game/GameEditorScreen.h"

#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "ui/flash/manager/texts/tests/support/TextsFakes.h"

#include <gtest/gtest.h>

namespace {

// This id is used twice: as the localized group of each ability and as the key the text table is
// registered under. A description is found only when both agree.
constexpr uint32_t kAbilityTable = 0x46A91A19;
constexpr uint32_t kBite = 0x0B170001;   // 186056705
constexpr uint32_t kShield = 0x0B170002; // 186056706

class AbilityStatLineSourceTest : public TextsFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below fill the abilities, text tables and
        // script answers it provides.
        TextsFixture::SetUp();
        OV::ability& bite = AddAbility("bite", kBite);
        bite.mLocalizedGroup = kAbilityTable;
        // This number picks the line of the ability's text table that starts with the same id, so
        // 0x10 gives the bite's text and 0x11 the shield's.
        bite.mLocalizedDescription[0] = 0x10;
        bite.mPrimaryAttributeStat = 2; // a radius line
        OV::ability& shield = AddAbility("shield", kShield);
        shield.mLocalizedGroup = kAbilityTable;
        shield.mLocalizedDescription[0] = 0x11;
        // The shield is given no stat kind of its own and points at the bite instead. Its stat
        // line therefore shows the bite's numbers, while its description still expands the
        // shield's own tokens.
        shield.mPrimaryAttributeStatDelegate = kBite;
        mTables.Add(kAbilityTable, "0x10 Bites all within ~radius~ m, ~stacks~ times~br~now\n"
                                   "0x11 Blocks ~stacks~ hits\n");
        // The script answers with doubles. The tests expect 12.0 to be written as "12" and 2.5 as
        // "2.5", so whole numbers lose their decimals and fractions keep theirs.
        mWorld.mScript.mAnswers["radius"] = 12.0;
        mWorld.mScript.mAnswers["stacks"] = 2.5;
    }
};

TEST_F(AbilityStatLineSourceTest, AbilitiesComeFromTheGameDataWithTheirStatKindAndDisplay)
{
    // The second argument is the attribute snapshot. With null there, script values are written as
    // they are, without scaling.
    cGameAbilityStatSource source(nullptr, nullptr);
    const cAbilityDisplay* shield = source.FindAbility(kShield);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->mId, kShield);
    EXPECT_EQ(shield->mName, "shield");
    EXPECT_EQ(shield->mDisplayAs, kBite);
    EXPECT_EQ(source.FindAbility(0x0B17FFFF), nullptr);

    // The shield shows the bite's radius, read at rank 1 without a caster.
    std::u16string line;
    std::u16string keys;
    FormatAbilityStatLine(line, kShield, source, &keys, nullptr);
    EXPECT_EQ(line, u"12 RAD");
    // The key carries the bite's name as a prefix because the line was asked for under the
    // shield's id but shows another ability's value.
    EXPECT_EQ(keys, u"bite.radius");
    // This has to be an ASSERT: back() on an empty call list would be undefined behaviour in the
    // checks that follow.
    ASSERT_FALSE(mWorld.mScript.mCalls.empty());
    EXPECT_EQ(mWorld.mScript.mCalls.back().mAbility, "bite");
    EXPECT_EQ(mWorld.mScript.mCalls.back().mRank, 1);
    EXPECT_EQ(mWorld.mScript.mCalls.back().mSecond, 0);
}

TEST_F(AbilityStatLineSourceTest, TheValuesScaleByTheSnapshotsAttributes)
{
    OV::ability& focus = AddAbility("focus", 0x0B170004);
    focus.mPrimaryAttributeStat = 7; // a channel time line
    mWorld.mScript.mAnswers["channelDuration"] = 4.0;
    cAttributeData snapshot{};
    // A snapshot built by hand needs its modifier pointer aimed at its own inline storage and the
    // capacity set to match. Zero initialisation alone would leave the pointer null.
    snapshot.mModifiers = snapshot.mInlineModifiers;
    snapshot.mModifierCapacity = cAttributeData::kInlineModifiers;
    snapshot.mCachedAttributeValues[92] = 0.5f; // ChannelTimeDecrease
    std::u16string line;
    // The same ability is formatted with and without the snapshot, so the change from 4 to 2 can
    // only come from the cached attribute value.
    cGameAbilityStatSource plain(nullptr, nullptr);
    FormatAbilityStatLine(line, 0x0B170004, plain, nullptr, nullptr);
    EXPECT_EQ(line, u"4 SEC");
    cGameAbilityStatSource scaled(nullptr, &snapshot);
    FormatAbilityStatLine(line, 0x0B170004, scaled, nullptr, nullptr);
    EXPECT_EQ(line, u"2 SEC"); // (1 - 0.5) x 4
}

TEST_F(AbilityStatLineSourceTest, TheKeyValuesAreTheTokensEachDescriptionExpands)
{
    cGameAbilityStatSource source(nullptr, nullptr);
    // The old text is missing from the expected result: despite its name, the call replaces the
    // string and does not add to it.
    std::string out = "old";
    // Basic, passive, three specials: an empty slot and an unknown ability give nothing; the
    // line break is the detokenizer's own and is not listed.
    const uint32_t slots[kClassAbilitySlots] = {kBite, 0, kShield, 0x0B17FFFF, 0};
    AppendAbilityKeyValues(slots, source, out);
    // Entries are "id!token,value" joined by semicolons, in slot order and then token order. The
    // shield lists only stacks, because key/values come from its own description and don't follow
    // the delegate to the bite's radius.
    EXPECT_EQ(out, "186056705!radius,12;186056705!stacks,2.5;186056706!stacks,2.5");
}

TEST_F(AbilityStatLineSourceTest, TheClassRecordOfTheCreaturesNounNamesItsFiveAbilities)
{
    OV::testing::ScratchRoot root;
    root.WriteXml("Hero.Noun.xml", "<Noun><playerClassData>Hero.PlayerClass</playerClassData></Noun>");
    // The ids read back match the part after the exclamation mark. The passive ability 0x0B170003
    // is named here but never added to the game data, so its id is read from the record yet gives
    // no key/value entry below.
    root.WriteXml("Hero.PlayerClass.xml",
                  "<PlayerClass><basicAbility>0x00000000!0x0B170001</basicAbility>"
                  "<passiveAbility>0x00000000!0x0B170003</passiveAbility>"
                  "<specialAbility1>0x00000000!0x0B170002</specialAbility1></PlayerClass>");
    root.WriteXml("Rock.Noun.xml", "<Noun><isFixed>true</isFixed></Noun>");
    OV::testing::StartCatalog(root, true, true);
    OV::cAsset* hero = OV::AssetCatalog::FindAssetByName("Hero.Noun");
    ASSERT_NE(hero, nullptr);
    uint32_t ids[kClassAbilitySlots] = {};
    ASSERT_TRUE(ReadCreatureClassAbilities(hero, ids));
    EXPECT_EQ(ids[0], kBite);
    EXPECT_EQ(ids[1], 0x0B170003u);
    EXPECT_EQ(ids[2], kShield);
    // The record has no second or third special ability, and such slots come back as 0, which the
    // key/value code treats as empty.
    EXPECT_EQ(ids[3], 0u);
    EXPECT_EQ(ids[4], 0u);
    // An empty loot list differs from a null one: with the empty list the class's abilities are
    // written, with null the text is left alone.
    const std::vector<uint64_t> noLoot;
    std::string out;
    AppendCreatureAbilityKeyValues(nullptr, &noLoot, hero, out);
    EXPECT_EQ(out, "186056705!radius,12;186056705!stacks,2.5;186056706!stacks,2.5");

    // No model, or no class record: nothing read, the text left as it is.
    std::string kept = "kept";
    AppendCreatureAbilityKeyValues(nullptr, nullptr, hero, kept);
    EXPECT_FALSE(ReadCreatureClassAbilities(OV::AssetCatalog::FindAssetByName("Rock.Noun"), ids));
    AppendCreatureAbilityKeyValues(nullptr, &noLoot, OV::AssetCatalog::FindAssetByName("Rock.Noun"), kept);
    AppendCreatureAbilityKeyValues(nullptr, &noLoot, nullptr, kept);
    EXPECT_EQ(kept, "kept");
    OV::AssetCatalog::Shutdown();
}

TEST_F(AbilityStatLineSourceTest, TheStatListShowsTheClassesValuesByName)
{
    OV::testing::ScratchRoot root;
    root.WriteXml("Hero.Noun.xml", "<Noun><playerClassData>Hero.PlayerClass</playerClassData></Noun>");
    root.WriteXml("Hero.PlayerClass.xml", "<PlayerClass><mpClassAttributes>Hero.ClassAttributes</mpClassAttributes>"
                                          "</PlayerClass>");
    root.WriteXml("Hero.ClassAttributes.xml",
                  "<ClassAttributes><baseStrength>10</baseStrength><baseCombatSpeed>6</baseCombatSpeed>"
                  "</ClassAttributes>");
    root.WriteXml("Rock.Noun.xml", "<Noun><isFixed>true</isFixed></Noun>");
    OV::testing::StartCatalog(root, true, true);
    OV::cAsset* hero = OV::AssetCatalog::FindAssetByName("Hero.Noun");
    ASSERT_NE(hero, nullptr);
    // Both loot ids are 0, so they add no bonus and the last number of each entry stays 0.
    const std::vector<uint64_t> noLoot = {0, 0};
    // The prefix must survive, because the stat list is appended, unlike the ability key/values,
    // which replace the text.
    std::string out = "x;";
    AppendCreatureStatList(nullptr, &noLoot, hero, out);
    // Appended; the class's values without loot bonuses, numbers without decimals.
    EXPECT_EQ(out.rfind("x;", 0), 0u) << out;
    EXPECT_NE(out.find("Strength,10,0"), std::string::npos) << out;
    EXPECT_NE(out.find("CombatSpeed,6,0"), std::string::npos) << out;
    // Searching for "CombatSpeed,6,0" would also succeed inside "NonCombatSpeed,6,0". This check
    // rules that out and shows that an attribute the class does not set is left out.
    EXPECT_EQ(out.find("NonCombatSpeed"), std::string::npos) << out;

    std::string kept = "kept";
    AppendCreatureStatList(nullptr, nullptr, hero, kept);
    AppendCreatureStatList(nullptr, &noLoot, OV::AssetCatalog::FindAssetByName("Rock.Noun"), kept);
    EXPECT_EQ(kept, "kept");
    std::string name;
    EXPECT_TRUE(GameAttributeName(4, name));
    // Not every attribute index has a name, so callers must check the answer before using the
    // string.
    EXPECT_FALSE(GameAttributeName(74, name));
    OV::AssetCatalog::Shutdown();
}

TEST_F(AbilityStatLineSourceTest, TheGameEditorScreenShowsTheClassesAbilitiesWithTheirStatLines)
{
    OV::testing::ScratchRoot root;
    root.WriteXml("Hero.Noun.xml", "<Noun><playerClassData>Hero.PlayerClass</playerClassData></Noun>");
    root.WriteXml("Hero.PlayerClass.xml",
                  "<PlayerClass><basicAbility>0x00000000!0x0B170001</basicAbility>"
                  "<specialAbility1>0x00000000!0x0B170002</specialAbility1></PlayerClass>");
    OV::testing::StartCatalog(root, true, true);
    auto* mode = new cAppModeEditor;
    mode->AddRef();
    cGameEditorScreenSource screen(*mode);
    uint32_t slots[5] = {};
    EXPECT_FALSE(screen.GetAbilitySlots(slots)); // no creature yet
    auto* info = new cGameCreatureInfo;
    info->AddRef();
    info->mpCreatureAsset = OV::AssetCatalog::FindAssetByName("Hero.Noun");
    mode->SetCreatureInfo(info);
    // The test gives up its own reference once the mode has the information. The slot and stat
    // line checks below reach it through the mode.
    info->Release();
    ASSERT_TRUE(screen.GetAbilitySlots(slots));
    EXPECT_EQ(slots[0], kBite);
    EXPECT_EQ(slots[2], kShield);
    // The shield's line is the bite's radius; an unknown ability has none.
    EXPECT_EQ(screen.FormatAbilityStatLine(kShield), u"12 RAD");
    EXPECT_EQ(screen.FormatAbilityStatLine(0x0B17FFFF), u"");
    mode->Release();
    OV::AssetCatalog::Shutdown();
}

} // namespace
