// The loot tooltip objects, their lines and HTML fragments, over a catalog of loot assets
// written as XML. Expected numbers follow Python's printf-style formatting ("%+.0f", "%.0f",
// "%d"); every fragment is checked with xmllint (libxml2-utils).
#include "ui/flash/manager/texts/AbilityTokenTranslator.h"
#include "ui/flash/manager/texts/CashOutLootTexts.h"
#include "ui/flash/manager/texts/InventoryLootTexts.h"
#include "ui/flash/manager/texts/LootTooltips.h"
#include "ui/flash/manager/texts/UITextHelpers.h"
#include "ui/flash/manager/texts/tests/support/TextsFakes.h"

#include "client/account/TarnAccountCatalogs.h"
#include "compat/flashkit/MovieStore.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "data/descriptors/AssetRef.h"
#include "data/descriptors/tables/LootComponent.h"
#include "editor/mode/tests/support/ScriptedInventoryManager.h"
#include "gameplay/rules/LootGeneration.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "ui/flash/host/FlashUI.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Checks the text, colours and pictures that loot items give the Flash UI. The fixture writes loot
// assets as XML, starts the global asset catalog over them, fills two text tables and opens a
// Flash host on a movie store that logs its calls. Tests then follow one of three paths: they call
// a formatter and compare its string or lines, fill a FlashValue and read its members back, or
// trigger a movie function and look for it in the log. The order matters: the XML must exist
// before the catalog starts, and the catalog must be running before Loot() can look up asset ids
// by name.
constexpr uint32_t kNameTable = 0x3AE82678;
// A power of two, so the cast to float in the stat line test is exact and hits the threshold
// itself, not a neighbour of it.
constexpr double kEpsilon = 1.52587890625e-05; // 2^-16

// "signcfitaldc", "valueslerbdci" and "plusecgbajat" are names whose lower-case FNV-1 hashes
// are the stat line's tokens 0xd5f130ca, 0x658bd41e and 0x1f2752d4 (found by a script).
constexpr const char* kItemTexts = "0x08d0c4d0 ~signcfitaldc~ Health (~valueslerbdci~, ~plusecgbajat~)\n"
                                   "0x0a9726ef ~signcfitaldc~ Pet Bond\n"
                                   "0x09d32436 Level ~valueslerbdci~\n0x0ac4453a Flair level\n"
                                   "0x0a2f3a3c Defense\n0x0a2f3a3d Offense\n0x0a2f3a3f Flair and Eyes\n"
                                   "0x0a2f3a42 Weapon\n0x0b21c56e Bio\n0x0b270763 All sciences\n"
                                   "0x097aa9a1 Buy: ~valueslerbdci~\n0x0b638b18 Sell: ~valueslerbdci~\n";

std::string Text8(const FlashValue& object, const char* member)
{
    FlashValue value;
    if (!object.GetMember(member, &value) || !value.IsStringW())
        return "<none>";
    return ConvertToString8(value.GetStringW());
}

// A member that exists but is undefined counts as absent, so the tests need not care which way a
// tooltip leaves it out.
bool HasMember(const FlashValue& object, const char* member)
{
    FlashValue value;
    return object.GetMember(member, &value) && !value.IsUndefined();
}

class LootTooltipsTest : public TextsFixture
{
protected:
    void SetUp() override
    {
        TextsFixture::SetUp();
        // The name is a table!id pair: table 0x3ae82678 is kNameTable and id 1 is its "Sword"
        // line. The part type, science and picture key feed the slot, restriction and image tests.
        mRoot.WriteXml("Sword.LootRigblock.xml",
                       "<LootRigblock><rigblockName>0x3ae82678!0x00000001</rigblockName>"
                       "<rigblockPartType>offense</rigblockPartType><scienceTypes><name>bio</name></scienceTypes>"
                       "<rigblockPngKey>0x011c0c59!sword.png</rigblockPngKey></LootRigblock>");
        // Id 3 in the same name table is "of Keenness", which follows the part's name in the full
        // form "Sword of Keenness".
        mRoot.WriteXml("Keen.LootSuffix.xml", "<LootSuffix><suffixName>0x3ae82678!0x00000003</suffixName></LootSuffix>");
        // The Buy price of 100 and the Sell price of 50 in TooltipObjectsByKind are expected with
        // these preferences in the catalog; recheck both when changing a number here.
        mRoot.WriteXml("_generated/lootpreferences1.lootpreferences.xml",
                       "<LootPreferences><itemCost_Multiplier>100</itemCost_Multiplier>"
                       "<itemCost_LevelPower>1</itemCost_LevelPower></LootPreferences>");
        OV::testing::StartCatalog(mRoot, true, true);
        // The references are global, so their pending work is joined here, before a test body can
        // depend on them.
        for (OV::cAssetRef& reference : OV::gLootRefs)
            reference.JoinPending();
        mTables.Add(kNameTable, "0x1 Sword\n0x3 of Keenness\n");
        mTables.Add(kItemTextTable, kItemTexts);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // host that did not start.
        ASSERT_TRUE(mFlash.Init(mKit, 800, 600));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the Flash host first, then the catalog, then the base fixture.
        // The catalog is global, so leaving it running would carry these assets into the next
        // test.
        mFlash.Shutdown();
        OV::AssetCatalog::Shutdown();
        TextsFixture::TearDown();
    }
    // Builds the record that most tests share: loot id 77, the Sword part, the Keen suffix and
    // level 4. The ids come from lookups by name, so the catalog must be running and hold both
    // assets.
    cLootRecord Loot(int32_t rarity, bool flair = false)
    {
        cLootRecord loot;
        loot.mLootId = 77;
        loot.mPartAssetId = OV::AssetCatalog::FindAssetByName("Sword.LootRigblock")->mId;
        // Index 0 is the suffix's place. The cash-out test puts the same asset in mParameters[0]
        // and expects the same name from it.
        loot.mModifierAssetIds[0] = OV::AssetCatalog::FindAssetByName("Keen.LootSuffix")->mId;
        loot.mLevel = 4;
        loot.mRarity = rarity;
        loot.mFlair = flair ? 1 : 0;
        return loot;
    }
    // Every fragment is written to a file and checked by xmllint.
    void ExpectWellFormed(const std::u16string& fragment)
    {
        // Empty text is a valid answer, as for slot mask 0, but an empty file is not an XML
        // document and xmllint would reject it.
        if (fragment.empty())
            return;
        const std::string path = mRoot.Path() + "fragment.xml";
        OV::testing::ScratchRoot::Write(path, ConvertToString8FromString16(fragment));
        // The pipe carries standard output alone, so 2>&1 is needed to bring xmllint's error
        // messages into the failure text.
        FILE* pipe = popen(("xmllint --noout " + path + " 2>&1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[256];
        // Reads until fread returns 0, the end of the stream, so the whole output is collected
        // before pclose waits for the process.
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        // The status is 0 just when the command ran and accepted the file; a machine without
        // xmllint fails here too, with the shell's message as output. The next check also catches
        // warnings that leave the status at 0.
        EXPECT_EQ(pclose(pipe), 0) << output;
        EXPECT_EQ(output, "") << ConvertToString8FromString16(fragment);
    }

    OV::testing::ScratchRoot mRoot;
    // Declared before mFlash, which is initialised with it, so the store is destroyed after the
    // host.
    FlashKit::cMovieStore mKit;
    cFlashUI mFlash;
    // The translator is given back through Release() rather than delete, hence the custom deleter.
    // It is created with the fixture object, before SetUp, and lives until after TearDown.
    std::unique_ptr<cAbilityTokenTranslator, void (*)(cAbilityTokenTranslator*)> mTranslator{
        cAbilityTokenTranslator::Create(), [](cAbilityTokenTranslator* t) { t->Release(); }};
};

TEST_F(LootTooltipsTest, StatLinesStartAboveTheSmallestValue)
{
    Gameplay::cLootItemInfo info;
    // The comparison is strict: a stat equal to the threshold gives no line, a larger one does.
    info.mStats[4] = float(kEpsilon);
    std::vector<cTooltipLine> lines;
    AppendStatLines(info, lines);
    EXPECT_TRUE(lines.empty()) << "exactly 2^-16 is no stat";
    // Rounding is half to even, as in printf, so 0.5 prints as 0. The stat still gets its line,
    // because the threshold looks at the value and not at the rounded text.
    info.mStats[4] = 0.5f;
    info.mStats[66] = 3.0f;
    info.mStats[111] = 4.0f;
    AppendStatLines(info, lines);
    // Three stats are set and three lines come back, so the stats left at zero add none.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].mColour, 0x72D521u);
    EXPECT_EQ(lines[0].mText, u"+0 Health (0, +0)");
    EXPECT_EQ(lines[1].mText, u"+3 Pet Bond") << "stats 66 and 111 share a text";
    EXPECT_EQ(lines[2].mText, u"+4 Pet Bond");
}

TEST_F(LootTooltipsTest, DeltaLinesShowTheChangeWithItsSign)
{
    Gameplay::cLootItemInfo compared;
    Gameplay::cLootItemInfo shown;
    compared.mStats[4] = 10.0f;
    shown.mStats[4] = 10.0f;
    std::vector<cTooltipLine> lines;
    AppendDeltaLines(compared, shown, lines);
    EXPECT_TRUE(lines.empty()) << "equal values";
    // The change is shown minus compared: 8.0 - 20.4 = -12.4, which prints as -12. A loss is red
    // (FF0000).
    compared.mStats[4] = 20.4f;
    shown.mStats[4] = 8.0f;
    AppendDeltaLines(compared, shown, lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].mColour, 0xFF0000u);
    EXPECT_EQ(lines[0].mText, u"-12 Health (-12, -12)");
    // The function appends, so the earlier line has to go before the count is checked again.
    lines.clear();
    // Swapping the arguments turns the change into +12.4 and the colour to green. The second token
    // prints a plain 12, while the first and third carry the plus sign.
    AppendDeltaLines(shown, compared, lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].mColour, 0x72D521u);
    EXPECT_EQ(lines[0].mText, u"+12 Health (12, +12)");
}

TEST_F(LootTooltipsTest, StatRowsNameEveryAttributeOnce)
{
    const auto& rows = GetTooltipStatRows();
    ASSERT_EQ(rows.size(), 77u);
    std::vector<int32_t> seen;
    for (const cTooltipStatRow& row : rows)
    {
        // Searches the attributes collected so far, so a repeated row fails at its second
        // appearance and prints its attribute number.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), row.mAttribute), 0) << row.mAttribute;
        seen.push_back(row.mAttribute);
        // Stat 111 is the highest index these tests use, so 112 is the exclusive upper bound.
        EXPECT_LT(row.mAttribute, 112);
    }
    EXPECT_EQ(rows.front().mAttribute, 4);
    EXPECT_EQ(rows.back().mAttribute, 84);
}

TEST_F(LootTooltipsTest, SlotAndRestrictionRows)
{
    const char16_t* kFlairIcon = u"<img vspace='-5' src='img://0x011c0c59!icon_editor_flair_20x20.png'/>";
    struct Case
    {
        uint32_t mMask;
        bool mFlair;
        std::u16string mExpected;
    };
    // Mask 0x3 gives the same single row as 0x2, so bit 0 adds nothing beside offense. Eyes and
    // flair share a text but not an icon: bit 7 brings the eyes icon, the flair flag its own. No
    // bit and no flair gives an empty string, without even the body tags.
    const Case kCases[] = {
        {0x2, false, u"<body>Offense<img vspace='-5' src='img://0x011c0c59!icon_editor_offense_20x20.png'/></body>"},
        {0x3, false, u"<body>Offense<img vspace='-5' src='img://0x011c0c59!icon_editor_offense_20x20.png'/></body>"},
        {0x80, false, u"<body>Flair and Eyes<img vspace='-5' src='img://0x011c0c59!icon_editor_eyes_20x20.png'/></body>"},
        {0x1, true, std::u16string(u"<body>Flair and Eyes") + kFlairIcon + u"</body>"},
        {0x0, false, u""},
    };
    for (const Case& c : kCases)
    {
        const std::u16string text = FormatSlotText(c.mMask, c.mFlair);
        EXPECT_EQ(text, c.mExpected) << c.mMask;
        ExpectWellFormed(text);
    }
    const uint32_t sword = OV::AssetCatalog::FindAssetByName("Sword.LootRigblock")->mId;
    const std::u16string bio = FormatRestrictionText(sword, false);
    EXPECT_EQ(bio, u"<body><img vspace='-5' src='img://0x011c0c59!icon_bio_20x20.png'/>Bio</body>");
    // With the flag set the same bio part answers "All sciences", so the flag overrides what the
    // asset lists.
    const std::u16string all = FormatRestrictionText(sword, true);
    EXPECT_EQ(all, u"<body><img vspace='-5' src='img://0x011c0c59!icon_all_20x20.png'/>All sciences</body>");
    ExpectWellFormed(bio);
    ExpectWellFormed(all);
}

TEST_F(LootTooltipsTest, FiveSciencesShowTheAllRow)
{
    // SetUp has already loaded the first Sword file, so the catalog must be stopped, the file
    // replaced and the catalog started again for the new sciences to be read. TearDown then stops
    // this second run.
    OV::AssetCatalog::Shutdown();
    mRoot.WriteXml("Sword.LootRigblock.xml",
                   "<LootRigblock><scienceTypes><name>cyber</name></scienceTypes><scienceTypes><name>chrono</name></scienceTypes>"
                   "<scienceTypes><name>bio</name></scienceTypes><scienceTypes><name>plasma</name></scienceTypes>"
                   "<scienceTypes><name>necro</name></scienceTypes></LootRigblock>");
    OV::testing::StartCatalog(mRoot, true, true);
    const uint32_t sword = OV::AssetCatalog::FindAssetByName("Sword.LootRigblock")->mId;
    // The flag is false here, so the row comes from the part listing all five sciences.
    EXPECT_EQ(FormatRestrictionText(sword, false),
              u"<body><img vspace='-5' src='img://0x011c0c59!icon_all_20x20.png'/>All sciences</body>");
}

TEST_F(LootTooltipsTest, TooltipObjectsByKind)
{
    FlashValue full;
    // The number after the two flags picks the price: 1 gives a Buy line, 2 a Sell line, and with
    // 0 no cost member is expected.
    ASSERT_TRUE(FillLootTooltip(mFlash, mTranslator.get(), full, Loot(1), false, false, 1, nullptr));
    EXPECT_EQ(Text8(full, "name"), "Sword of Keenness");
    FlashValue colour;
    ASSERT_TRUE(full.GetMember("rarityColor", &colour));
    EXPECT_EQ(colour.GetNumber(), double(0x3BE50D));
    EXPECT_EQ(Text8(full, "level"), "Level 4");
    EXPECT_TRUE(HasMember(full, "stats"));
    EXPECT_EQ(Text8(full, "cost"), "<body>Buy: <img src='img://0x011c0c59!icon_dna_tooltip.png'/>100</body>");
    ExpectWellFormed(ConvertToString16(Text8(full, "cost").c_str()));
    ExpectWellFormed(ConvertToString16(Text8(full, "slot").c_str()));

    FlashValue flair;
    ASSERT_TRUE(FillLootTooltip(mFlash, mTranslator.get(), flair, Loot(1, true), false, true, 2, nullptr));
    // The record still has level 4; it is being flair that drops the level member.
    EXPECT_FALSE(HasMember(flair, "level"));
    EXPECT_EQ(Text8(flair, "slot"),
              "<body>Flair and Eyes<img vspace='-5' src='img://0x011c0c59!icon_editor_flair_20x20.png'/></body>");
    EXPECT_EQ(Text8(flair, "restriction"),
              "<body><img vspace='-5' src='img://0x011c0c59!icon_all_20x20.png'/>All sciences</body>");
    EXPECT_EQ(Text8(flair, "cost"), "<body>Sell: <img src='img://0x011c0c59!icon_dna_tooltip.png'/>50</body>");
    EXPECT_EQ(Text8(flair, "name"), "Sword") << "plain name";

    // Clears the log so that the count covers this one call.
    mKit.ClearLog();
    ShowInGameLootTooltip(mFlash, mTranslator.get(), Loot(2));
    ASSERT_EQ(mKit.LogTextsOf("ShowInGameLootTooltip").size(), 1u);
    FlashValue brief;
    ASSERT_TRUE(FillLootTooltip(mFlash, mTranslator.get(), brief, Loot(2), true, false, 0, nullptr));
    EXPECT_EQ(Text8(brief, "name"), "Rarified Sword") << "short name";
    EXPECT_FALSE(HasMember(brief, "stats"));
    EXPECT_FALSE(HasMember(brief, "cost"));

    cLootRecord missing = Loot(1);
    // With a part id the catalog does not know, the fill fails and leaves the output value
    // undefined.
    missing.mPartAssetId = 0x12345678;
    FlashValue untouched;
    EXPECT_FALSE(FillLootTooltip(mFlash, mTranslator.get(), untouched, missing, false, false, 0, nullptr));
    EXPECT_TRUE(untouched.IsUndefined());
}

// A cash-out roll names its part and then the suffix, the two prefixes and the level as a loot
// item holds them: Sword with the suffix Keen at level 4, rarity 1, is "Sword of Keenness" with
// the full tooltip (no cost) and the part's picture, "0x011c0c59!sword.png" (the instance is the
// FNV-1 hash of "sword", 0x924e78c4, by Python).
TEST_F(LootTooltipsTest, TheCashOutsRollsGetTheirPartsNameTooltipAndPicture)
{
    cCashOutLootTexts texts(mFlash, mTranslator.get());
    cLootItemDescription roll;
    roll.mAssetId = OV::AssetCatalog::FindAssetByName("Sword.LootRigblock")->mId;
    roll.mParameters[0] = OV::AssetCatalog::FindAssetByName("Keen.LootSuffix")->mId;
    roll.mParameters[3] = 4;
    roll.mRarity = 1;
    std::u16string name;
    ASSERT_TRUE(texts.BuildLootItemName(roll, name));
    EXPECT_EQ(name, u"Sword of Keenness");
    FlashValue tooltip;
    ASSERT_TRUE(texts.BuildLootTooltip(roll, tooltip));
    EXPECT_EQ(Text8(tooltip, "name"), "Sword of Keenness");
    EXPECT_EQ(Text8(tooltip, "level"), "Level 4");
    EXPECT_TRUE(HasMember(tooltip, "stats"));
    EXPECT_FALSE(HasMember(tooltip, "cost"));
    std::string key;
    ASSERT_TRUE(texts.GetLootImageKey(roll, key));
    // Group and instance are ten characters each plus the "!", which makes 21. What follows may be
    // nothing or an extension starting with a dot.
    EXPECT_EQ(key.substr(0, 21), "0x011c0c59!0x924e78c4") << key;
    EXPECT_TRUE(key.size() == 21 || key[21] == '.') << key;

    // No item, an id the catalog does not know, and an asset that is no part: nothing.
    for (const uint32_t id : {0u, 0x12345678u, roll.mParameters[0]}) {
        // Copies the valid roll and changes the asset id alone, so a refusal can come from nothing
        // else. The third id is the suffix: known to the catalog, yet no part.
        cLootItemDescription other = roll;
        other.mAssetId = id;
        std::u16string otherName = u"left";
        FlashValue otherTooltip;
        std::string otherKey = "left";
        EXPECT_FALSE(texts.BuildLootItemName(other, otherName)) << id;
        EXPECT_FALSE(texts.BuildLootTooltip(other, otherTooltip)) << id;
        EXPECT_TRUE(otherTooltip.IsUndefined()) << id;
        EXPECT_FALSE(texts.GetLootImageKey(other, otherKey)) << id;
        EXPECT_EQ(otherKey, "left") << id;
    }
}

TEST_F(LootTooltipsTest, InventoryCallbacksAnswerTheirThreeLists)
{
    cScriptedInventoryManager inventory;
    // The three lists hold one entry each, so index 0 is valid while 1 and -1 fall just outside
    // either end.
    inventory.mEntries.push_back({Loot(1), 0, 0, 0, 0});
    cTarnAccountCatalogs catalogs;
    UpgradeEntry upgrade;
    upgrade.mImage.mInstance = 0xBEEF;
    catalogs.mUnlocks.push_back(upgrade);
    WeaponEntry weapon;
    weapon.mRigblockKey = Loot(1).mPartAssetId;
    weapon.mIcon = {0x12, 0x2F7D0004, 0x011C0C59};
    catalogs.mWeapons.push_back(weapon);
    FlashValue tooltip;
    ASSERT_TRUE(mFlash.CreateObject(tooltip));
    const char* kFunctions[] = {"addDataToTooltip", "addUpgradeDataToTooltip", "addWeaponDataToTooltip"};
    for (int32_t list = 0; list < 3; ++list)
    {
        // List 0 is the inventory, 1 the upgrades and 2 the weapons, in the order of kFunctions. A
        // valid index must reach that list's movie function exactly once, a bad one not at all.
        mKit.ClearLog();
        EXPECT_TRUE(InventoryBuildLootTooltip(mFlash, mTranslator.get(), &inventory, &catalogs, 0, tooltip, list));
        EXPECT_EQ(mKit.LogTextsOf(kFunctions[list]).size(), 1u) << list;
        mKit.ClearLog();
        EXPECT_FALSE(InventoryBuildLootTooltip(mFlash, mTranslator.get(), &inventory, &catalogs, 1, tooltip, list));
        EXPECT_FALSE(InventoryBuildLootTooltip(mFlash, mTranslator.get(), &inventory, &catalogs, -1, tooltip, list));
        EXPECT_TRUE(mKit.LogTextsOf(kFunctions[list]).empty()) << list;
        FlashValue image;
        EXPECT_FALSE(InventoryGetLootImage(&inventory, &catalogs, 1, list, image));
        EXPECT_TRUE(image.IsUndefined());
    }
    FlashValue image;
    ASSERT_TRUE(InventoryGetLootImage(&inventory, &catalogs, 0, 0, image));
    // The inventory hands out the picture key as the asset spells it, whereas the cash-out key has
    // the name hashed.
    EXPECT_STREQ(image.GetString(), "0x011c0c59!sword.png");
    ASSERT_TRUE(InventoryGetLootImage(&inventory, &catalogs, 0, 1, image));
    // An upgrade's image is the bare instance number, not a key string.
    EXPECT_EQ(image.GetNumber(), double(0xBEEF));
    ASSERT_TRUE(InventoryGetLootImage(&inventory, &catalogs, 0, 2, image));
    EXPECT_TRUE(image.IsString());
}

} // namespace

namespace {

TEST_F(LootTooltipsTest, ShownTooltipsCarryTheirExtras)
{
    cLootRecord better = Loot(1);
    // The compared item differs from the shown one in its id alone, so deltaStats is expected in
    // the call even though the stats are equal.
    better.mLootId = 78;
    const std::u16string status = u"New!";
    const float position[2] = {12.0f, 34.0f};
    FlashValue parent;
    ASSERT_TRUE(mFlash.CreateObject(parent));
    // The request holds pointers to the locals above, so they must stay alive until the show calls
    // are done.
    cLootTooltipShow show;
    show.mFunction = "ShowIt";
    show.mCompared = &better;
    show.mStatusText = &status;
    show.mStatusCode = 3;
    show.mParent = &parent;
    show.mPosition = position;
    show.mIdentifier = "slot7";
    mKit.ClearLog();
    ASSERT_TRUE(ShowLootTooltip(mFlash, mTranslator.get(), Loot(1), show));
    ASSERT_EQ(mKit.LogTextsOf("ShowIt").size(), 1u);
    const std::string call = mKit.LogTextsOf("ShowIt")[0];
    // Looks for the member names in the logged text of the call; their values are not compared.
    for (const char* member : {"parent", "status", "deltaStats", "screenX", "screenY", "identifier", "name"})
        EXPECT_NE(call.find(member), std::string::npos) << member << " in " << call;

    cLootRecord missing = Loot(1);
    missing.mPartAssetId = 0x12345678;
    mKit.ClearLog();
    // An unknown part stops the call before the movie is reached, which the empty logs below
    // confirm.
    EXPECT_FALSE(ShowLootTooltip(mFlash, mTranslator.get(), missing, show));
    EXPECT_FALSE(ShowEditorComparisonLootTooltip(mFlash, mTranslator.get(), missing, nullptr, "x", nullptr, 0, nullptr));
    EXPECT_TRUE(mKit.LogTextsOf("ShowIt").empty());
    EXPECT_TRUE(mKit.LogTextsOf("ShowEditorComparisonLootTooltip").empty());
    // A default request has no extras and no function name; the call still goes out under the
    // editor's own function.
    EXPECT_TRUE(ShowEditorLootTooltip(mFlash, mTranslator.get(), Loot(1), cLootTooltipShow{}, true));
    EXPECT_EQ(mKit.LogTextsOf("ShowEditorLootTooltip").size(), 1u);
}

TEST_F(LootTooltipsTest, TheInventorysLootDataReadsThePartAssetAndTheItemDescription)
{
    cInventoryLootTexts texts(mFlash, mTranslator.get());
    EXPECT_EQ(texts.GetInventory(), nullptr);
    const cLootRecord loot = Loot(2);
    // An offense part (bit 2) of the bio science (bit 4).
    uint32_t slots = 0;
    uint32_t sciences = 0;
    ASSERT_TRUE(texts.GetPartMasks(loot.mPartAssetId, slots, sciences));
    EXPECT_EQ(slots, 2u);
    EXPECT_EQ(sciences, 4u);
    EXPECT_FALSE(texts.GetPartMasks(0x12345678, slots, sciences));
    std::u16string name;
    ASSERT_TRUE(texts.GetLootName(loot, false, false, name));
    // Searches for the part's name instead of comparing the whole text, because rarity 2 adds a
    // word, as in "Rarified Sword".
    EXPECT_NE(name.find(u"Sword"), std::u16string::npos);
    uint64_t lootId = 0;
    int32_t value = 0;
    // Returns the record's own loot id together with the value; the amount itself is not pinned
    // here.
    ASSERT_TRUE(texts.GetPartValue(loot, false, true, lootId, value));
    EXPECT_EQ(lootId, 77u);
    cLootRecord unknown = loot;
    unknown.mPartAssetId = 0x12345678;
    EXPECT_FALSE(texts.GetPartValue(unknown, false, true, lootId, value));
    EXPECT_FALSE(texts.GetLootName(unknown, false, false, name));
    // Flair draws white.
    EXPECT_EQ(texts.GetRarityColour(2, true), 0xFFFFFFu);
}

} // namespace
