// The editor's loot tooltips from the editor's loot records through the game UI to the
// container movie: the item's tooltip with its identifier, label, position, price and the
// comparison lines, the comparison beside it, and the close by name.

#include "ui/flash/manager/GameUI.h"

#include "app/kernel/NeighbourServices.h"
#include "data/descriptors/AssetRef.h"
#include "data/descriptors/tables/LootComponent.h"
#include "editor/mode/game/LootRecords.h"
#include "editor/mode/game/LootTooltipView.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "ui/flash/manager/tests/support/GameUIFakes.h"
#include "ui/flash/manager/texts/tests/support/TextsFakes.h"
#include "ui/flash/tests/support/ScreenFakes.h"

#include "compat/flashkit/MovieStore.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kNameTable = 0x3AE82678;
constexpr uint32_t kItemTextTable = 0x068BDBB3;

// Runs a real game UI over a scratch asset catalog and scripted text tables. The tests read the
// tooltip calls back as text from the movie kit's log.
class EditorLootTooltipsTest : public TextsFixture
{
protected:
    void SetUp() override
    {
        TextsFixture::SetUp();
        mRoot.WriteXml("Sword.LootRigblock.xml",
                       "<LootRigblock><rigblockName>0x3ae82678!0x00000001</rigblockName>"
                       "<rigblockPartType>offense</rigblockPartType><scienceTypes><name>bio</name></scienceTypes>"
                       "<rigblockPngKey>0x011c0c59!sword.png</rigblockPngKey></LootRigblock>");
        mRoot.WriteXml("Keen.LootSuffix.xml", "<LootSuffix><suffixName>0x3ae82678!0x00000003</suffixName></LootSuffix>");
        mRoot.WriteXml("_generated/lootpreferences1.lootpreferences.xml",
                       "<LootPreferences><itemCost_Multiplier>100</itemCost_Multiplier>"
                       "<itemCost_LevelPower>1</itemCost_LevelPower></LootPreferences>");
        // The XML files have to be in the scratch root by now, as the tests look their assets up
        // by file name in this catalog.
        OV::testing::StartCatalog(mRoot, true, true);
        for (OV::cAssetRef& reference : OV::gLootRefs)
            reference.JoinPending();
        // The ids match the names in the XML above: the part's name is entry 1 and the suffix's is
        // entry 3, which together give "Sword of Keenness".
        mTables.Add(kNameTable, "0x1 Sword\n0x3 of Keenness\n");
        mTables.Add(kItemTextTable, "0x097aa9a1 Buy: ~valueslerbdci~\n");
        for (const auto& [file, movie] : ScreenMovies())
            mKit.RegisterMovie(movie);
        mServices.mpKit = &mKit;
        mServices.mpWorld = &mWorld;
        // The kit and the world have to be in the services by now, and the movies registered,
        // because creation already works with them.
        mUI = cGameUI::Create(mServices);
        ASSERT_NE(mUI, nullptr);
        ASSERT_NE(mUI->GetFlashUI(), nullptr);
    }
    void TearDown() override
    {
        // The game UI goes before the catalog and the text fixture that were set up ahead of it.
        cGameUI::Destroy(mUI);
        OV::AssetCatalog::Shutdown();
        TextsFixture::TearDown();
    }
    // Both templates in a test share the part and the suffix, so they differ only in id and level.
    cLootTemplate Template(uint64_t id, uint32_t level)
    {
        cLootTemplate record;
        record.mTemplateId = id;
        record.mpAsset = OV::AssetCatalog::FindAssetByName("Sword.LootRigblock");
        // The suffix is stored as an asset id, while the part is held by pointer. The lookup
        // result is used unchecked, so the suffix file must be in the catalog.
        record.mWords[0] = OV::AssetCatalog::FindAssetByName("Keen.LootSuffix")->mId;
        record.mWord4 = level;
        record.mQuality = 1;
        return record;
    }
    std::vector<std::string> Calls(const char* function) const { return mKit.LogTextsOf(function); }

    OV::testing::ScratchRoot mRoot;
    FlashKit::cMovieStore mKit;
    // The log is declared ahead of the world because the world is constructed from a reference to
    // it.
    cUILog mUILog;
    cScriptedGameUIWorld mWorld{mUILog};
    cGameUIServices mServices;
    cGameUI* mUI = nullptr;
};

bool Has(const std::string& call, const std::string& part)
{
    return call.find(part) != std::string::npos;
}

TEST_F(EditorLootTooltipsTest, TheItemsTooltipAndItsComparisonReachTheContainerUnderTheirNames)
{
    // The item refers to template 7, the one shown. Template 8 stands for the worn part, and the
    // levels 4 and 9 give the comparison a difference to report.
    const cLootTemplate shown = Template(7, 4);
    const cLootTemplate worn = Template(8, 9);
    cLootItem item;
    item.mItemId = 0x51;
    item.mTemplateId = 7;
    item.mpAsset = shown.mpAsset;
    cGameUILootTooltipView view(mUI);
    const float anchor[2] = {130.0f, 40.0f};
    float next[2] = {0.0f, 0.0f};
    const std::u16string label = u"Not for this creature";
    // The price flag is true here and the worn part is passed, so both the cost and the comparison
    // lines are expected in the call.
    view.ShowEditorLootTooltip(item, shown, &worn, anchor, "EditorLootTooltip1", &label, 0xFFFF0000u, true, next);
    view.ShowEditorComparisonLootTooltip(item, worn, "EditorLootTooltip1alt", next, u"Worn", 0xFFFFFF00u);
    view.CloseLootTooltip("EditorLootTooltip1");

    const std::vector<std::string> shownCalls = Calls("ShowEditorLootTooltip");
    ASSERT_EQ(shownCalls.size(), 1u);
    const std::string& call = shownCalls[0];
    // The name, the label with its colour as the status code, the anchor, the price (the
    // cost flag) and the lines against the worn part (its level differs).
    for (const char* part : {"identifier: \"EditorLootTooltip1\"", "status: [4294901760, u\"Not for this creature\"]",
                             "screenX: 130", "screenY: 40", "cost: ", "deltaStats: ", "Sword of Keenness"})
        EXPECT_TRUE(Has(call, part)) << part << " in " << call;
    EXPECT_FALSE(Has(call, "parent")) << call;

    const std::vector<std::string> comparisons = Calls("ShowEditorComparisonLootTooltip");
    ASSERT_EQ(comparisons.size(), 1u);
    for (const char* part : {"identifier: \"EditorLootTooltip1alt\"", "status: [4294967040, u\"Worn\"]"})
        EXPECT_TRUE(Has(comparisons[0], part)) << part << " in " << comparisons[0];
    // No comparison lines, price or position of its own.
    for (const char* part : {"deltaStats", "cost", "screenX"})
        EXPECT_FALSE(Has(comparisons[0], part)) << part << " in " << comparisons[0];

    const std::vector<std::string> closed = Calls("HideToolTip");
    ASSERT_EQ(closed.size(), 1u);
    // The closing quote is part of the match, so closing the item's tooltip under the longer name
    // "EditorLootTooltip1alt" would fail.
    EXPECT_TRUE(Has(closed[0], ".HideToolTip(\"EditorLootTooltip1\")")) << closed[0];
    // No offset for the neighbouring tooltip comes back, although the anchor was (130, 40).
    EXPECT_EQ(next[0], 0.0f);
    EXPECT_EQ(next[1], 0.0f);
}

TEST_F(EditorLootTooltipsTest, AnItemWithoutItsPartShowsNothingAndNoGameUIIsNoTooltip)
{
    cLootTemplate unknown = Template(7, 4);
    // The ids still match the item; only the missing part keeps the tooltip from being shown.
    unknown.mpAsset = nullptr;
    cLootItem item;
    item.mItemId = 0x51;
    item.mTemplateId = 7;
    const float anchor[2] = {0.0f, 0.0f};
    float next[2] = {0.0f, 0.0f};
    cGameUILootTooltipView view(mUI);
    view.ShowEditorLootTooltip(item, unknown, nullptr, anchor, "EditorLootTooltip2", nullptr, 0, false, next);
    EXPECT_TRUE(Calls("ShowEditorLootTooltip").empty());

    // The program's view reads the neighbour table: without a game UI, nothing is asked.
    IGameUI* saved = gNeighbourServices.mGameUI;
    // The table is global, so the saved pointer is put back before the checks and before TearDown
    // destroys the game UI.
    gNeighbourServices.mGameUI = nullptr;
    cGameUILootTooltipView program;
    program.ShowEditorLootTooltip(item, Template(7, 4), nullptr, anchor, "EditorLootTooltip3", nullptr, 0, false, next);
    program.CloseLootTooltip("EditorLootTooltip3");
    gNeighbourServices.mGameUI = saved;
    // The kit's log is not cleared in between, so this covers the first half of the test as well.
    EXPECT_TRUE(Calls("ShowEditorLootTooltip").empty());
    EXPECT_TRUE(Calls("HideToolTip").empty());
}

} // namespace
