// The loot palettes of the game's editor: which items each palette offers, the layouts a
// creature's class and flags choose, and the new items reported back once.

#include "editor/mode/game/tests/support/GameEditorModeFixture.h"

#include "editor/mode/game/EditorCreatureData.h"
#include "editor/mode/game/GamePartBudget.h"
#include "editor/mode/game/LootPaletteCategory.h"
#include "editor/mode/game/LootPaletteMessages.h"
#include "editor/mode/game/LootPaletteModel.h"
#include "editor/mode/game/LootRecords.h"
#include "editor/model/placement/PlacementMessages.h"
#include "gameplay/rules/LootGeneration.h"
#include "editor/mode/game/LootPalettePage.h"
#include "editor/mode/game/LootPaletteItemData.h"
#include "editor/ui/tests/EditorUIFixture.h"

#include "app/kernel/DirectPropertyList.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include "data/descriptors/level/AttributeRecords.h"

#include <gtest/gtest.h>

namespace {

using namespace gameeditortest;
using loot_test::Entry;
using loot_test::kClawAsset;
using loot_test::kHatAsset;
using loot_test::kHornAsset;

TEST(CreatureLayouts, TheSlotAndPaletteKeysFollowClassAndFlags)
{
    struct Case
    {
        int32_t creatureClass;
        uint8_t flagA;
        uint8_t flagB;
        uint32_t slots;
        uint32_t palette;
    };
    // With flag A the slot property is 0x0B5FE953 plus the class, with flag B alone 0x0B5FE958
    // plus the class: class 2 gives 0x0B5FE955 and 0x0B5FE95A. Flag A wins when both are set, as
    // the row {0, 1, 1} shows. Without a flag, or for class 5, it is 0x0AF4F4D6. The palette
    // property looks at the flags and not at the class, so class 5 with flag A still gets
    // 0x0B67BE1E.
    const Case cases[] = {
        {2, 1, 0, 0x0B5FE955u, 0x0B67BE1Eu}, {2, 0, 0, 0x0AF4F4D6u, 0xF5CBE065u},
        {2, 0, 1, 0x0B5FE95Au, 0x0B67BE1Du}, {0, 1, 1, 0x0B5FE953u, 0x0B67BE1Eu},
        {0, 0, 1, 0x0B5FE958u, 0x0B67BE1Du}, {1, 1, 0, 0x0B5FE954u, 0x0B67BE1Eu},
        {1, 0, 1, 0x0B5FE959u, 0x0B67BE1Du}, {5, 1, 0, 0x0AF4F4D6u, 0x0B67BE1Eu},
    };
    for (const Case& c : cases)
    {
        cEditorCreatureData data;
        data.mClass = c.creatureClass;
        data.mbFlagA = c.flagA;
        data.mbFlagB = c.flagB;
        EXPECT_EQ(CreatureSlotKeyProperty(data), c.slots) << c.creatureClass << int(c.flagA) << int(c.flagB);
        EXPECT_EQ(CreaturePaletteKeyProperty(data), c.palette) << c.creatureClass << int(c.flagA) << int(c.flagB);
    }
    Zo::ResourceKey key;
    EXPECT_FALSE(FindCreatureSlotKey(nullptr, nullptr, key)); // no creature data
}

TEST(CreatureLayouts, WhichItemsAPaletteOffers)
{
    OV::cAsset asset("Claw.LootRigblock", 1, 0x77, 0);
    cLootItemAssetData open;
    // The masks have one bit per class and per kind: bit 2 lets in class 2 and bit 3 lets in kind
    // 3.
    open.mAllowedClasses = 1u << 2;
    open.mAllowedKinds = 1u << 3;
    // Copied from the open data, so the restricted rows pass both masks and the named creature
    // alone decides.
    cLootItemAssetData restricted = open;
    restricted.mbRestricted = 1;
    restricted.mAllowedCreatures[2] = 0x4444;

    struct Case
    {
        const char* what;
        uint64_t owner;
        uint64_t creature;
        uint32_t flags;
        uint8_t flair;
        bool paletteFlair;
        const cLootItemAssetData* data;
        int32_t creatureClass;
        uint32_t creatureAsset;
        bool offered;
    };
    // A part needs asset data and has to pass its masks; flair is offered with null data and in
    // class 1, but must be free or fitted to this creature like a part. Flag 1 hides an item, flag
    // 4 does not. A restricted part is checked against the creature asset when there is one:
    // 0x5555 is refused, 0 is let through.
    const Case cases[] = {
        {"free part", 1, 0, 0, 0, false, &open, 2, 0x4444, true},
        {"fitted here", 1, 77, 0, 0, false, &open, 2, 0x4444, true},
        {"fitted elsewhere", 1, 88, 0, 0, false, &open, 2, 0x4444, false},
        {"another player's", 2, 0, 0, 0, false, &open, 2, 0x4444, false},
        {"hidden", 1, 0, 1, 0, false, &open, 2, 0x4444, false},
        {"new", 1, 0, 4, 0, false, &open, 2, 0x4444, true},
        {"flair in parts", 1, 0, 0, 1, false, &open, 2, 0x4444, false},
        {"class not allowed", 1, 0, 0, 0, false, &open, 1, 0x4444, false},
        {"no asset data", 1, 0, 0, 0, false, nullptr, 2, 0x4444, false},
        {"restricted, named", 1, 0, 0, 0, false, &restricted, 2, 0x4444, true},
        {"restricted, not named", 1, 0, 0, 0, false, &restricted, 2, 0x5555, false},
        {"restricted, no creature asset", 1, 0, 0, 0, false, &restricted, 2, 0, true},
        {"flair", 1, 0, 0, 1, true, nullptr, 1, 0, true},
        {"flair elsewhere", 1, 88, 0, 1, true, nullptr, 1, 0, false},
        {"part in flair", 1, 0, 0, 0, true, &open, 2, 0, false},
    };
    for (const Case& c : cases)
    {
        cLootItem item;
        item.mOwnerId = c.owner;
        item.mCreatureId = c.creature;
        item.mFlags = c.flags;
        item.mFlair = c.flair;
        item.mpAsset = &asset;
        // The fixed arguments are owner 1, creature 77 and kind 3. That makes owner 2 another
        // player and creature 88 another creature, while creature 0 in a row means an item fitted
        // to none.
        EXPECT_EQ(IsPaletteItemOffered(item, c.paletteFlair, 1, 77, c.data, c.creatureClass, 3, c.creatureAsset),
                  c.offered)
            << c.what;
    }
}

constexpr uint32_t kPartsCategory = 0x0F0F;

// Part reader that puts any asset into one category, so the tests can compare a palette's contents
// without regard to the kind of part.
bool PartsInOneCategory(OV::cAsset* asset, cLootPartData& out)
{
    if (!asset)
        return false;
    out.mPartKey.mInstance = asset->mId;
    out.mCategoryId = kPartsCategory;
    return true;
}

// Prepares a game mode whose two palettes, parts and flair, load from lists made here. SetUp does
// not enter the mode: a test first sends its items and changes its settings, then calls Enter,
// because the palettes are made and filled on entry.
struct LootPalettes : GameEditorFixture
{
    void SetUp() override
    {
        GameEditorFixture::SetUp();
        using namespace EditorUITest;
        // Comes before the first Make and before the mode is entered, so that the lists made below
        // are the ones the mode finds.
        SetPropertyManager(&listing);
        cPropertyList* config = listing.Make(kGameCreatureModelType, kConfigGroup);
        mpConfig = config;
        SetKey(config, CreatureLayoutKeys::kPalette, {0x0A11E001, kListType, 0x40000000});
        SetKey(config, CreatureLayoutKeys::kFlairPalette, {0x0A11E002, kListType, 0x40000000});
        // The definitions can stay empty, but they must exist for the palettes to load. The low
        // byte of their instances, 1 and 2, picks the category lists in groups 0x406B6B01 and
        // 0x406B6B02 below.
        listing.Make(0x0A11E001, 0x40000000);
        listing.Make(0x0A11E002, 0x40000000);
        // One category in each palette: the parts' and the flair category.
        SetKeys(listing.Make(1, 0x406B6B01), 0x09E965FC, {{kPartsCategory, kListType, 0x40600000}});
        SetKeys(listing.Make(1, 0x406B6B02), 0x09E965FC, {{kFlairPaletteCategory, kListType, 0x40600000}});
        SetUInt32(listing.Make(kPartsCategory, 0x40600000), 0x09ED100E, 12);
        SetUInt32(listing.Make(kFlairPaletteCategory, 0x40600000), 0x09ED100E, 12);

        AppPropertyList().SetBool(kAppLootOwnershipRule, true);
        mode->mPartReader = &PartsInOneCategory;
        mode->mbHasCreatureData = true;
        mode->mCreatureData.mClass = 0;
        mode->mCreatureData.mKind = 0;
        cLootItemAssetData any;
        // All bits set lets in any class and kind, so in these tests owner, creature, flags and
        // flair decide what is offered.
        any.mAllowedClasses = any.mAllowedKinds = ~0u;
        for (uint32_t id : {kClawAsset, kHornAsset, kHatAsset})
            mode->mItemAssets[id] = any;
    }
    void TearDown() override
    {
        // The property belongs to the application and outlives the fixture; left on, it would
        // change what later tests see.
        AppPropertyList().SetBool(kAppLootOwnershipRule, false);
        GameEditorFixture::TearDown();
    }
    // Enters the game mode with creature 77, the id that marks an item as fitted here in the
    // entries. The creature info goes in before the mode change, since entering reads it to fill
    // the palettes. A failed assertion ends Enter and not the calling test.
    void Enter()
    {
        auto* info = new cGameCreatureInfo;
        info->AddRef();
        info->mCreatureId = 77;
        info->mpCreatureAsset = catalogue.Get(kClawAsset);
        info->SetInventoryOwner(inventory);
        mode->SetCreatureInfo(info);
        // The mode holds the info from SetCreatureInfo on, so the local reference can go.
        info->Release();
        ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    }
    // The entries' item ids (for flair, whose entries stand for any free item, the templates).
    static std::vector<uint64_t> Items(const LootPaletteModel* palette, bool templates = false)
    {
        std::vector<uint64_t> ids;
        // A null palette reads as an empty list. A test for whether a palette exists has to look
        // at the pointer.
        if (!palette)
            return ids;
        for (uint32_t c = 0; c < palette->GetCategoryObjects().size(); ++c)
        {
            const LootPaletteCategory* category = palette->GetLootCategory(c);
            for (uint32_t p = 0; p < category->GetPages().size(); ++p)
                for (uint32_t i = 0; i < category->GetLootPage(p)->GetItemCount(); ++i)
                {
                    const cLootPaletteItemData* item = category->GetLootPage(p)->GetItem(i);
                    ids.push_back(templates ? item->mTemplateId : item->mItemId);
                }
        }
        // Sorted so that expectations do not depend on the palette's display order. Duplicates are
        // kept, which lets a test see an item or template listed twice.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    EditorUITest::ListingPropertyManager listing;
    cPropertyList* mpConfig = nullptr; // the listing's
};

TEST_F(LootPalettes, FlairShowsATemplateOnceAndPartsEveryItem)
{
    loot_test::SendUpdate(messages.mServer, 1, 0,
                          {Entry(10, 100, kClawAsset), Entry(11, 100, kClawAsset), Entry(20, 200, kHatAsset, 0, 1),
                           Entry(21, 200, kHatAsset, 0, 1), Entry(22, 201, kHatAsset, 0, 1)});
    Enter();
    EXPECT_EQ(Items(mode->GetPartsPalette()), (std::vector<uint64_t>{10, 11}));
    // Items 20 and 21 share template 200 and give one entry; a second one would show here as {200,
    // 200, 201}.
    EXPECT_EQ(Items(mode->GetFlairPalette(), true), (std::vector<uint64_t>{200, 201}));
}

TEST_F(LootPalettes, ItemsFittedToAnotherCreatureAreLeftOut)
{
    loot_test::SendUpdate(messages.mServer, 1, 0,
                          {Entry(10, 100, kClawAsset, 77), Entry(11, 100, kClawAsset, 88),
                           Entry(20, 200, kHatAsset, 88, 1), Entry(21, 201, kHatAsset, 77, 1)});
    Enter();
    // Item 10 is fitted to creature 77, the one being edited, and stays; item 11 is on creature 88
    // and is left out.
    EXPECT_EQ(Items(mode->GetPartsPalette()), (std::vector<uint64_t>{10}));
    EXPECT_EQ(Items(mode->GetFlairPalette(), true), (std::vector<uint64_t>{201}));
}

TEST_F(LootPalettes, WithoutTheOwnershipRuleNoLootPaletteIsMade)
{
    // Has to come before Enter, as the rule is read when the palettes are made; SetUp had turned
    // it on.
    AppPropertyList().SetBool(kAppLootOwnershipRule, false);
    loot_test::SendUpdate(messages.mServer, 1, 0, {Entry(10, 100, kClawAsset)});
    Enter();
    EXPECT_EQ(mode->GetPartsPalette(), nullptr);
    EXPECT_EQ(mode->GetFlairPalette(), nullptr);
}

TEST_F(LootPalettes, NewItemsAreReportedOnceWithTheirNewFlagCleared)
{
    loot_test::SendUpdate(messages.mServer, 1, 0,
                          {Entry(10, 100, kClawAsset, 0, 0, kLootItemNew | 8), Entry(11, 100, kClawAsset),
                           Entry(20, 200, kHatAsset, 0, 1, kLootItemNew)});
    Enter();
    EXPECT_EQ(mode->GetNewItemCount(), 2u);
    mode->ReleasePalettes();
    // The second call finds the palettes already released and must not add another report.
    mode->ReleasePalettes();
    ASSERT_EQ(mode->mReports.size(), 1u);
    // One report covers both palettes as pairs of item id and remaining flags: kLootItemNew | 8
    // becomes 8, kLootItemNew alone becomes 0. Item 11 was not new and is not in it.
    EXPECT_EQ(mode->mReports[0], (std::vector<std::pair<uint64_t, uint64_t>>{{10, 8}, {20, 0}}));
    EXPECT_EQ(mode->GetPartsPalette(), nullptr);
}

} // namespace

namespace {

// A description whose attribute 4 is the template's word 4.
bool LevelAsAttribute4(const cLootTemplate& record, Gameplay::cLootItemInfo& info)
{
    // Word 4 is the level of the sent entry, so a test chooses what an item adds to attribute 4 by
    // setting mLevel.
    info.mStats[4] = float(record.mWord4);
    return true;
}

// A creature wearing items 10 and 13, with items 11 and 12 to hover over. The base SetUp comes
// first because it prepares the mode; the info builder is set before any statistics are worked
// out.
struct LootHover : LootPalettes
{
    void SetUp() override
    {
        LootPalettes::SetUp();
        mode->mInfoBuilder = &LevelAsAttribute4;
        std::vector<cWebPartRecord> entries = {Entry(10, 100, kClawAsset, 77), Entry(11, 101, kHornAsset),
                                                 Entry(12, 102, kClawAsset, 0, 0, 1), Entry(13, 103, kHornAsset)};
        // Levels of items 10, 11, 12 and 13. Their sums tell which items were counted: 14 is 10
        // and 13, 16 is 11 and 13, 19 is all three of 10, 11 and 13.
        const uint32_t words[] = {3, 5, 7, 11};
        for (size_t i = 0; i < entries.size(); ++i)
            entries[i].mLevel = words[i];
        loot_test::SendUpdate(messages.mServer, 1, 0, entries);
        Enter();
        // The creature wears item 10 (3) and item 13 (11) in its newest step.
        for (uint64_t id : {10u, 13u})
        {
            auto* part = new cEditorRigblock;
            part->SetLootItemId(id);
            mode->GetModel()->AddRigblock(part);
        }
        // Records the step that holds the two parts. Statistics follow the newest step, so the
        // parts have to be in the model before this call.
        mode->PushUndo(false, nullptr);
    }
    void Hover(uint64_t templateId, uint64_t itemId)
    {
        cLootPaletteItemMessage message;
        message.mTemplateId = templateId;
        message.mItemId = itemId;
        mode->HandleMessage(kMsgLootPaletteItemHovered, &message);
    }
};

TEST_F(LootHover, TheHoveredItemReplacesTheHighlightedOneInThePreview)
{
    EXPECT_FLOAT_EQ(mode->GetCurrentStatistics()[4], 3.0f + 11.0f);
    // The highlighted parts are item ids. Item 10 gives up its 3 to the hovered item's 5, while
    // item 13 keeps its 11.
    mode->mHighlightedParts = {10};
    Hover(101, 11);
    EXPECT_FLOAT_EQ(mode->GetPreviewStatistics()[4], 5.0f + 11.0f);
    // Without a highlighted slot the item adds to what the creature wears.
    mode->mHighlightedParts.clear();
    Hover(101, 11);
    EXPECT_FLOAT_EQ(mode->GetPreviewStatistics()[4], 3.0f + 11.0f + 5.0f);
    // The highlighted item's template is the one to show on the creature.
    mode->mHighlightedParts = {10};
    Hover(101, 11);
    // Template 100 belongs to the highlighted item 10; the hovered item's own template, 101, is
    // not the one matched.
    EXPECT_EQ(mode->GetMatchingTemplates(), (std::vector<uint64_t>{100}));
}

// A creature whose class record gives 100 health at most 120: the statistics start from the
// class and the loot adds to them, within the class's limit.
struct ClassStatistics : LootPalettes
{
    void SetUp() override
    {
        LootPalettes::SetUp();
        // The class record names its attributes record by asset name, so both files are written
        // before the catalogue starts and can be found together.
        mRoot.WriteXml("Hero.PlayerClass.xml", "<PlayerClass><mpClassAttributes>Hero.ClassAttributes"
                                               "</mpClassAttributes><weaponMinDamage>10</weaponMinDamage>"
                                               "<weaponMaxDamage>20</weaponMaxDamage></PlayerClass>");
        mRoot.WriteXml("Hero.ClassAttributes.xml", "<ClassAttributes><baseHealth>100</baseHealth>"
                                                   "<maxHealth>120</maxHealth><baseStrength>7</baseStrength>"
                                                   "</ClassAttributes>");
        OV::testing::StartCatalog(mRoot, true, true);
        mode->mpClassRecord = OV::AssetCatalog::FindAssetByName("Hero.PlayerClass");
        ASSERT_NE(mode->mpClassRecord, nullptr);
        mode->mInfoBuilder = &LevelAsAttribute4;
    }
    void TearDown() override
    {
        // The mode points to a record of the catalogue, so the fixture goes down first and the
        // catalogue after it.
        LootPalettes::TearDown();
        OV::AssetCatalog::Shutdown();
    }
    // Adds parts to those already worn and records one step for the whole call. Wear({10})
    // followed by Wear({11}) leaves both items on the creature.
    void Wear(std::initializer_list<uint64_t> ids)
    {
        for (uint64_t id : ids)
        {
            auto* part = new cEditorRigblock;
            part->SetLootItemId(id);
            mode->GetModel()->AddRigblock(part);
        }
        mode->PushUndo(false, nullptr);
    }
    OV::testing::ScratchRoot mRoot;
};

TEST_F(ClassStatistics, TheClassValuesStartTheStatisticsAndTheLootAddsWithinTheLimit)
{
    std::vector<cWebPartRecord> entries = {Entry(10, 100, kClawAsset, 77), Entry(11, 101, kHornAsset, 77)};
    entries[0].mLevel = 15;
    entries[1].mLevel = 30;
    loot_test::SendUpdate(messages.mServer, 1, 0, entries);
    Enter();
    EXPECT_FLOAT_EQ(mode->GetCurrentStatistics()[0], 7.0f);   // strength
    EXPECT_FLOAT_EQ(mode->GetCurrentStatistics()[4], 100.0f); // health, nothing worn yet
    Wear({10});
    // The class's 100 and the 15 from item 10.
    EXPECT_FLOAT_EQ(mode->GetCurrentStatistics()[4], 115.0f);
    // The changes hold the full 115 here, not the 15 by which the item raised the value.
    EXPECT_FLOAT_EQ(mode->GetStatisticChanges()[4], 115.0f);
    Wear({11});
    EXPECT_FLOAT_EQ(mode->GetCurrentStatistics()[4], 120.0f); // 145 held to the class's 120
    EXPECT_FLOAT_EQ(mode->GetCurrentStatistics()[0], 7.0f);
}

// A weapon part of level 4: flat weapon damage 4 and 8, 50 and 10 percent more, and twice and a
// half the class's own damage.
bool LevelFourWeapon(const cLootTemplate& record, Gameplay::cLootItemInfo& info)
{
    info.mStats[4] = float(record.mWord4);
    if (record.mWord4 == 4)
    {
        info.mStats[104] = 4.0f;
        info.mStats[105] = 8.0f;
        info.mStats[106] = 50.0f;
        info.mStats[107] = 10.0f;
    }
    return true;
}
bool LevelFourMultiplier(const cLootTemplate& record, float& multiplier)
{
    // False leaves the multiplier as it was. With the level 15 item worn, the weapon damage
    // therefore stays at the class's 10 to 20.
    if (record.mWord4 != 4)
        return false;
    multiplier = 2.5f;
    return true;
}

TEST_F(ClassStatistics, TheWeaponDamageWithTheLootFollowsInTheStatisticsAndThePreview)
{
    // Replaces the builder from SetUp, and is set with the multiplier rule before Enter so that
    // both take part from the first statistics on.
    mode->mInfoBuilder = &LevelFourWeapon;
    mode->mMultiplierRule = &LevelFourMultiplier;
    std::vector<cWebPartRecord> entries = {Entry(10, 100, kClawAsset, 77), Entry(11, 101, kHornAsset)};
    entries[0].mLevel = 15;
    entries[1].mLevel = 4;
    loot_test::SendUpdate(messages.mServer, 1, 0, entries);
    Enter();
    // Nothing worn: the class's own 10 to 20.
    EXPECT_FLOAT_EQ(mode->GetCurrentWeaponDamage()[0], 10.0f);
    EXPECT_FLOAT_EQ(mode->GetCurrentWeaponDamage()[1], 20.0f);
    Wear({10});
    // Previewing the weapon in place of item 10: (4 + 10 x 2.5) x 1.5 = 43.5 and
    // (8 + 20 x 2.5) x 1.1 = 63.8.
    mode->PreviewStatistics(11, 10);
    EXPECT_FLOAT_EQ(mode->GetPreviewWeaponDamage()[0], 43.5f);
    EXPECT_FLOAT_EQ(mode->GetPreviewWeaponDamage()[1], 63.8f);
    // Health follows the same swap: the class's 100 plus the weapon's level 4, without the 15 of
    // item 10.
    EXPECT_FLOAT_EQ(mode->GetPreviewStatistics()[4], 104.0f);
    // The record stays the current statistics' (item 10 worn, no weapon).
    ASSERT_NE(mode->GetStatisticsRecord(), nullptr);
    EXPECT_FLOAT_EQ(mode->GetStatisticsRecord()->mCachedWeaponMinDamage, 10.0f);
    EXPECT_FLOAT_EQ(mode->GetStatisticsRecord()->GetValue(4), 115.0f);
    // Worn together with item 10, the weapon gives the same damage as in the preview, because the
    // level 15 item brings no damage attributes.
    Wear({11});
    EXPECT_FLOAT_EQ(mode->GetCurrentWeaponDamage()[0], 43.5f);
    EXPECT_FLOAT_EQ(mode->GetCurrentWeaponDamage()[1], 63.8f);
}

TEST_F(ClassStatistics, ThePreviewStartsFromTheClassToo)
{
    std::vector<cWebPartRecord> entries = {Entry(10, 100, kClawAsset, 77), Entry(11, 101, kHornAsset)};
    entries[0].mLevel = 15;
    entries[1].mLevel = 5;
    loot_test::SendUpdate(messages.mServer, 1, 0, entries);
    Enter();
    Wear({10});
    mode->PreviewStatistics(11, 10);
    // 100 from the class and 5 from item 11. Item 10, named as the one to replace, no longer
    // counts its 15; adding instead of replacing would give 120.
    EXPECT_FLOAT_EQ(mode->GetPreviewStatistics()[4], 105.0f);
    EXPECT_FLOAT_EQ(mode->GetPreviewStatistics()[0], 7.0f);
}

TEST_F(LootHover, AnItemWithFlagBit0PreviewsNothing)
{
    mode->mHighlightedParts = {10};
    Hover(101, 11);
    // Item 12 was sent with flags 1. Hovering over it leaves the preview of item 11 in place, 5 +
    // 11 = 16, where its own level would give 7 + 11 = 18.
    Hover(102, 12);
    EXPECT_FLOAT_EQ(mode->GetPreviewStatistics()[4], 5.0f + 11.0f);
}

TEST_F(LootPalettes, ARemovedLootPartsItemReappearsInItsPaletteOnce)
{
    loot_test::SendUpdate(messages.mServer, 1, 0, {Entry(10, 100, kClawAsset), Entry(11, 100, kClawAsset)});
    Enter();
    cEditorRigblock* part = nullptr;
    // Names the template and item for the part made next, so it has to come before CreatePart; the
    // removal below finds its way back to item 10 through that part.
    mode->SetPendingPaletteItem(100, 10, 0);
    ASSERT_TRUE(mode->CreatePart(part, Zo::ResourceKey{1, 2, 3}, 0, 0, false));
    // The palette shows the item as taken: it leaves its category.
    LootPaletteCategory* category = mode->GetPartsPalette()->FindCategoryForItem(*inventory->FindItem(10));
    ASSERT_NE(category, nullptr);
    ASSERT_TRUE(category->RemoveItem(*inventory->FindItem(10)));
    // The same removal is announced twice. The first puts item 10 back, and the second must find
    // it there and not list it again.
    for (int i = 0; i < 2; ++i)
    {
        cEditorPartRemovedMessage removed(part, 0, 0, true);
        mode->HandleMessage(kMsgEditorPartRemoved, &removed);
    }
    EXPECT_EQ(Items(mode->GetPartsPalette()), (std::vector<uint64_t>{10, 11}));
    // The test's own reference is given back last, since both removal messages point to the part.
    part->Release();
}

TEST_F(LootPalettes, AnItemFittedElsewhereLeavesThePaletteWhenNoneOfItsTemplateIsFree)
{
    loot_test::SendUpdate(messages.mServer, 1, 0,
                          {Entry(10, 100, kClawAsset), Entry(11, 100, kClawAsset), Entry(12, 101, kHornAsset)});
    Enter();
    for (uint64_t id : {10u, 12u})
    {
        // Changes the inventory and returns the item; the mode hears of it through the message,
        // which carries that item. Both steps are needed for the palette to follow.
        cLootItem* item = inventory->SetItemCreature(id, 88);
        cLootItemChangedMessage changed(item);
        mode->HandleMessage(kMsgLootItemCreatureChanged, &changed);
    }
    // Template 100 still has item 11 free, so item 10 stays; template 101 has none left.
    EXPECT_EQ(Items(mode->GetPartsPalette()), (std::vector<uint64_t>{10, 11}));
    // Freed again, the item comes back.
    cLootItem* item = inventory->SetItemCreature(12, 0);
    cLootItemChangedMessage changed(item);
    mode->HandleMessage(kMsgLootItemCreatureChanged, &changed);
    EXPECT_EQ(Items(mode->GetPartsPalette()), (std::vector<uint64_t>{10, 11, 12}));
}

} // namespace

namespace {

TEST_F(LootPalettes, SlotPanelsAreMadeFromTheLayoutKeysOnTheScreensElements)
{
    using namespace EditorUITest;
    // The keys are set before Enter, which reads them when it makes the panels.
    SetKey(mpConfig, CreatureLayoutKeys::kSlots, {0x0A11F001, kListType, 0x40600000});
    SetKey(mpConfig, CreatureLayoutKeys::kFlairSlots, {0x0A11F002, kListType, 0x40600000});

    // Without the game screen there is nowhere to show them.
    Enter();
    EXPECT_EQ(mode->GetPartsSlotPanel(), nullptr);
    EXPECT_EQ(mode->GetFlairSlotPanel(), nullptr);
    // Leaves the game mode so that the next Enter is a real entry, this time with the screen
    // present.
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));

    mode->mbScreen = true;
    Enter();
    EXPECT_NE(mode->GetPartsSlotPanel(), nullptr);
    EXPECT_NE(mode->GetFlairSlotPanel(), nullptr);
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    // The panels live as long as the mode is active: leaving it clears both.
    EXPECT_EQ(mode->GetPartsSlotPanel(), nullptr);
    EXPECT_EQ(mode->GetFlairSlotPanel(), nullptr);
}

TEST_F(LootPalettes, APalettePageShownHighlightsItsCategoryInItsOwnSlotPanel)
{
    using namespace EditorUITest;
    SetKey(mpConfig, CreatureLayoutKeys::kSlots, {0x0A11F001, kListType, 0x40600000});
    SetKey(mpConfig, CreatureLayoutKeys::kFlairSlots, {0x0A11F002, kListType, 0x40600000});
    // Stores a one-element array of window ids in a property. The variant gets the address of a
    // parameter, so the copy flag matters: the window variable is gone once the lambda returns.
    const auto windows = [](cPropertyList* list, uint32_t property, uint32_t window) {
        ZoVariant array;
        array.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, &window, 4, 1);
        list->SetProperty(property, array);
    };
    windows(listing.Make(0x0A11F001, 0x40600000), 0x9AA49D9Au, 0x51u); // one utility slot
    windows(listing.Make(0x0A11F002, 0x40600000), 0xC4A8DC10u, 0x52u); // one flair slot
    mode->mbScreen = true;
    Enter();
    LootSlotPanel* parts = mode->GetPartsSlotPanel();
    LootSlotPanel* flair = mode->GetFlairSlotPanel();
    ASSERT_NE(parts, nullptr);
    ASSERT_NE(flair, nullptr);
    ASSERT_NE(mode->GetPartsPalette(), nullptr);
    ASSERT_NE(mode->GetFlairPalette(), nullptr);
    EXPECT_EQ(mode->GetPartsPalette()->mKey.mInstance, 0x0A11E001u);
    EXPECT_EQ(mode->GetFlairPalette()->mKey.mInstance, 0x0A11E002u);
    // Plays the message sent when a palette page is shown. Its first value is the palette id, the
    // instance of the palette's key.
    const auto shown = [this](uint32_t paletteId) {
        OV::MessageBasicRC message(0x044EF2B8u);
        message.SetUInt32(0, paletteId);
        mode->HandleMessage(0x044EF2B8u, &message);
    };
    // Both panels start with a highlight, so a change in the wrong one would show as well.
    parts->HighlightSlot(0x51);
    flair->HighlightSlot(0x52);
    // A palette of neither panel changes no highlight.
    shown(0x0BADu);
    EXPECT_NE(parts->FindHighlighted(), nullptr);
    EXPECT_NE(flair->FindHighlighted(), nullptr);
    // The parts page's category has no slot: the parts panel highlights none, flair keeps its.
    shown(mode->GetPartsPalette()->mKey.mInstance);
    EXPECT_EQ(parts->FindHighlighted(), nullptr);
    EXPECT_NE(flair->FindHighlighted(), nullptr);
    shown(mode->GetFlairPalette()->mKey.mInstance);
    EXPECT_EQ(flair->FindHighlighted(), nullptr);
}

// Claws are weapons for the slot panels.
bool ClawsAreWeapons(OV::cAsset* asset, cLootPartData& out)
{
    if (!PartsInOneCategory(asset, out))
        return false;
    out.mCategoryName = "Weapon";
    out.mPictureKey = {asset->mId, 0x2F7D0004, 0x41};
    return true;
}

TEST_F(LootPalettes, ADroppedItemGoesIntoTheHighlightedSlotSwitchingOffThePartItReplaces)
{
    using namespace EditorUITest;
    SetKey(mpConfig, CreatureLayoutKeys::kSlots, {0x0A11F001, kListType, 0x40600000});
    const uint32_t weaponWindow = 0xA1;
    ZoVariant array;
    array.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, &weaponWindow, 4, 1);
    listing.Make(0x0A11F001, 0x40600000)->SetProperty(0x92133818u, array); // one weapon slot
    loot_test::SendUpdate(messages.mServer, 1, 0, {Entry(10, 100, kClawAsset, 77), Entry(11, 101, kClawAsset)});
    mode->mbScreen = true;
    Enter();
    // Swapped in after Enter: the palettes were filled with the plain reader, while placing an
    // item into a slot uses this one.
    mode->mPartReader = &ClawsAreWeapons;
    mode->mbPlaceInSlots = true;
    LootSlotPanel* parts = mode->GetPartsSlotPanel();
    ASSERT_NE(parts, nullptr);
    // The slots are looked up by the hash of the lower-case name, although the reader writes
    // "Weapon" with a capital.
    constexpr uint32_t kWeapon = 0xE810D505; // FNV-1 of "weapon"
    ASSERT_EQ(parts->GetSlots(kWeapon).size(), 1u);

    auto* first = new cEditorRigblock;
    first->SetLootItemId(10);
    // The part has to be in the model with its item id, because that id is how the replaced item
    // leads back to a part.
    mode->GetModel()->AddRigblock(first);
    parts->HighlightSlot(weaponWindow);
    // Goes into the slot highlighted just before. The second placement below relies on the same
    // highlight, as nothing sets it again.
    mode->PlaceInHighlightedSlot(false, *inventory->FindItem(10));
    EXPECT_EQ(parts->GetSlots(kWeapon)[0].mItems, (std::vector<uint64_t>{10}));
    EXPECT_FALSE(first->HasFlag(2));

    // The slot holds one claw: the next one takes its place and the part of the first goes off.
    mode->PlaceInHighlightedSlot(false, *inventory->FindItem(11));
    EXPECT_EQ(parts->GetSlots(kWeapon)[0].mItems, (std::vector<uint64_t>{11}));
    // Flag 2 marks the part as switched off. The part itself remains, so the pointer can still be
    // asked.
    EXPECT_TRUE(first->HasFlag(2));
}

} // namespace
