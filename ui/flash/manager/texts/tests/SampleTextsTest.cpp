// The default data's string tables and sample loot assets: the texts the UI builds from them.
// The expected texts are read off the data files by hand.
#include "ui/flash/manager/texts/LootTexts.h"
#include "ui/flash/manager/texts/LootTooltips.h"
#include "ui/flash/manager/texts/UITextHelpers.h"
#include "ui/flash/manager/texts/tests/support/TextsFakes.h"

#include "app/kernel/FrontEndText.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "editor/mode/IInventoryManager.h"
#include "gameplay/rules/LootGeneration.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "testing/paths/TestPaths.h"

#include <filesystem>

namespace {

// Copies three loot parts and one suffix from the source tree into a scratch root, starts the
// asset catalog on it and serves three of the default string tables through mTables. The expected
// names therefore depend on that data: an edit to those XML or locale files can change a result
// here without any code change.
class SampleTextsTest : public TextsFixture
{
protected:
    void SetUp() override
    {
        TextsFixture::SetUp();
        const std::filesystem::path source(QmTest::TestPath("QM_SOURCE_DIR"));
        // The files have to be in the scratch root before StartCatalog runs below. A new case that
        // names another part needs its XML added to this list.
        for (const char* asset : {"Blade3.LootRigblock.xml", "Cleaver.LootRigblock.xml", "Clasp.LootRigblock.xml",
                                  "Keen.LootSuffix.xml"})
            mRoot.WriteXml(asset, OV::testing::ScratchRoot::Read((source / "data/default/AssetData/Xml" / asset).string()));
        OV::testing::StartCatalog(mRoot, true, true);
        const std::filesystem::path locale = source / "data/default/Locale/en-us";
        // The locale files are named by hexadecimal ids while the lookups use the table constants,
        // so each pair ties a file to the id its texts are asked under.
        for (const auto& [file, table] : {std::pair{"0x068BDBB3.txt", kItemTextTable},
                                          std::pair{"0x077B4CC2.txt", kRarityWordTable},
                                          std::pair{"0x46A91A19.txt", kAbilityTextTable}})
            mTables.Add(table, OV::testing::ScratchRoot::Read((locale / file).string()));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the catalog goes before the base fixture takes down the string
        // tables and the texts world.
        OV::AssetCatalog::Shutdown();
        TextsFixture::TearDown();
    }
    // The lookup result is dereferenced at once, so part has to be the full name of an asset that
    // SetUp copied in, such as "Clasp.LootRigblock", without the ".xml" of its file.
    cLootRecord Loot(const char* part, int32_t rarity)
    {
        cLootRecord loot;
        loot.mPartAssetId = OV::AssetCatalog::FindAssetByName(part)->mId;
        // Each record gets the same suffix in its first modifier slot, so the names differ by part
        // and rarity alone.
        loot.mModifierAssetIds[0] = OV::AssetCatalog::FindAssetByName("Keen.LootSuffix")->mId;
        loot.mRarity = rarity;
        loot.mLevel = 7;
        return loot;
    }

    OV::testing::ScratchRoot mRoot;
};

TEST_F(SampleTextsTest, SampleLootNamesComeFromTheItemTable)
{
    struct Case
    {
        const char* mPart;
        int32_t mRarity;
        const char16_t* mName;
    };
    // Rarities 3 and 2 put a word in front of the part name and rarity 0 adds none. At rarity 4
    // the order itself changes: the suffix text leads, so "Clasp of Keenness" becomes "of Keenness
    // Clasp".
    const Case kCases[] = {
        {"Blade3.LootRigblock", 3, u"Purified Blade of Keenness"},
        {"Cleaver.LootRigblock", 2, u"Rarified Cleaver of Keenness"},
        {"Clasp.LootRigblock", 0, u"Clasp of Keenness"},
        {"Clasp.LootRigblock", 4, u"of Keenness Clasp"},
    };
    for (const Case& c : kCases)
    {
        std::u16string name;
        ASSERT_TRUE(ComposeLootName(name, Loot(c.mPart, c.mRarity), false, false));
        EXPECT_EQ(name, c.mName) << c.mPart;
    }
}

TEST_F(SampleTextsTest, TooltipAndAbilityTextsAreInTheTables)
{
    std::u16string level;
    FormatLevelText(level, 7, false);
    EXPECT_EQ(level, u"Level 7");
    Gameplay::cLootItemInfo info;
    info.mPrice = 120;
    // The second argument picks both wording and price: 1 buys at the full 120, 2 sells at half of
    // it, 120 / 2 = 60.
    EXPECT_EQ(FormatCostText(info, 1, nullptr), u"Buy for <img src='img://0x011c0c59!icon_dna_tooltip.png'/>120");
    EXPECT_EQ(FormatCostText(info, 2, nullptr), u"Sell for <img src='img://0x011c0c59!icon_dna_tooltip.png'/>60");
    // 12.4 loses its fraction and gains a plus sign; the id selects the word after the number.
    EXPECT_EQ(FormatStatLine(12.4, 0x08D0C4D0), u"+12 Health");
    EXPECT_EQ(FormatSlotText(0x40, false),
              u"<body>Weapon<img vspace='-5' src='img://0x011c0c59!inventory_icon_weapon_20x20.png'/></body>");
    std::u16string time;
    // Read as milliseconds, 90000 is one and a half minutes. The expected text keeps the whole
    // minute, and its wording stays plural even for 1.
    FormatRemainingTime(0, 90000, 0, time);
    EXPECT_EQ(time, u"1 minutes left");
    // The default basic attack's display name, by the ids its script registers it with.
    OV::ability basicAttack{};
    // The group equals the file name of the ability table in SetUp, so the name resolves from the
    // table loaded there.
    basicAttack.mLocalizedGroup = 0x46A91A19u;
    basicAttack.mLocalizedName = 0x08916320u;
    std::u16string name;
    GetAbilityName(basicAttack, name);
    EXPECT_EQ(name, u"Basic Attack");
}

TEST_F(SampleTextsTest, InventoryTextsFillTheScreensTokens)
{
    const std::filesystem::path locale =
        std::filesystem::path(QmTest::TestPath("QM_SOURCE_DIR")) / "data/default/Locale/en-us";
    // SetUp does not add these two tables. They are registered under the same ids that the
    // LoadFrontEndText calls below pass.
    mTables.Add(0x0C1DD59B, OV::testing::ScratchRoot::Read((locale / "Inventory.txt").string()));
    mTables.Add(0x22307350, OV::testing::ScratchRoot::Read((locale / "0x22307350.txt").string()));
    // The tokens by the ids the inventory screen fills.
    std::u16string text;
    std::u16string out;
    ASSERT_TRUE(LoadFrontEndText(0x0C1DD59B, 0x0B4D53E7, text));
    // Each token id is paired with its replacement, and numbers are handed over as finished
    // strings.
    DetokenizeFrontEndText(text, {{0xE6F16F8D, u"5"}, {0x27B5445A, u"40"}, {0x5DFF57C8, u"2"}}, out);
    EXPECT_EQ(out, u"5 / 40 slots filled (2 equipped)");
    ASSERT_TRUE(LoadFrontEndText(0x22307350, 0x0AE24E74, text));
    DetokenizeFrontEndText(text, {{0x974CBF5A, u"Deck Slot"}}, out);
    EXPECT_EQ(out, u"Buy Deck Slot for the DNA shown?");
    // For these ids only the presence of a text is checked, not its wording; a failure prints the
    // id.
    for (uint32_t id : {0x0A9DD553u, 0x0A9DD554u, 0x0A9DD555u})
        EXPECT_TRUE(LoadFrontEndText(0x0C1DD59B, id, text)) << id;
    for (uint32_t id : {0x0AE24E73u, 0x0AE24E75u, 0x0AE24E76u, 0x0B691D76u})
        EXPECT_TRUE(LoadFrontEndText(0x22307350, id, text)) << id;
}

TEST_F(SampleTextsTest, TheQuitConfirmationHasItsTitleAndQuestion)
{
    const std::filesystem::path locale =
        std::filesystem::path(QmTest::TestPath("QM_SOURCE_DIR")) / "data/default/Locale/en-us";
    // The fixture is built anew for each test, so a table added by the inventory test is gone and
    // has to be added again.
    mTables.Add(0x22307350, OV::testing::ScratchRoot::Read((locale / "0x22307350.txt").string()));
    std::u16string text;
    ASSERT_TRUE(LoadFrontEndText(0x22307350, 0x0AE24E7D, text));
    EXPECT_EQ(text, u"Quit Game");
    ASSERT_TRUE(LoadFrontEndText(0x22307350, 0x0AE24E7E, text));
    EXPECT_EQ(text, u"Are you sure you want to quit the game?");
}

} // namespace
