/*
 * Checks a loot palette's model from filling to sorting: items pass from an inventory into
 * categories, and from there into pages of limited length. In the fixture tests a server update
 * fills the inventory, AddAll hands its items to the model, and a part reader given to the model's
 * constructor names the category for an asset. The load tests at the end use no inventory and
 * build the model from property lists instead.
 */
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootPaletteCategory.h"
#include "editor/mode/game/LootPaletteItemData.h"
#include "editor/mode/game/LootPaletteModel.h"
#include "editor/mode/game/LootPalettePage.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"
#include "editor/ui/tests/EditorUIFixture.h"

#include "simulator/assets/Asset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace loot_test;

namespace {

constexpr uint32_t kOffenseCategory = 0x0A0A;
constexpr uint32_t kDefenseCategory = 0x0D0D;

// Claw and hat parts are listed under offense, horns under defense.
bool TestPartData(OV::cAsset* asset, cLootPartData& out)
{
    if (!asset)
        return false;
    out.mPartKey.mInstance = asset->mId;
    out.mCategoryId = asset->mId == kHornAsset ? kDefenseCategory : kOffenseCategory;
    return true;
}

// Offense, defense and flair stand at indices 0, 1 and 2. The usual course is Update, then AddAll,
// then a look at the pages; AddAll on an empty inventory adds nothing.
class LootPaletteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The inventory is a member and not on the heap, so this reference is kept for good: the
        // releases of other holders then cannot bring the count to zero.
        mInventory.AddRef(); // the fixture's own
        mInventory.RegisterMessages();
        mModel = new LootPaletteModel(&TestPartData);
        mModel->AddRef();
        mModel->SetInventory(&mInventory);
        for (uint32_t id : {kOffenseCategory, kDefenseCategory, kFlairPaletteCategory})
        {
            LootPaletteCategory* category = mModel->NewCategory();
            Zo::ResourceKey key;
            key.mInstance = id;
            category->SetKey(key);
            category->mOrder = id == kFlairPaletteCategory ? 3 : id == kOffenseCategory ? 1 : 2;
            category->mItemsPerPage = 12;
            mModel->InsertCategory(category);
            // The model keeps the inserted category, so the reference from NewCategory is given
            // back here.
            category->Release();
        }
    }
    void TearDown() override
    {
        mModel->ReleaseItems();
        mModel->Release();
    }

    // A later update with known item ids changes those items, which is how a test turns on the new
    // flag for an item already in the palette.
    void Update(const std::vector<cWebPartRecord>& entries) { SendUpdate(mMessages.mServer, 1, 0, entries); }
    void AddAll()
    {
        for (const cLootItem& item : mInventory.GetItems())
            ASSERT_TRUE(mModel->AddItem(item, false)) << item.mItemId;
    }
    // Walks the pages front to back, so the result is the order across page borders. Flair entries
    // carry item id 0 and cannot be told apart this way.
    std::vector<uint64_t> Order(uint32_t categoryIndex) const
    {
        std::vector<uint64_t> ids;
        const LootPaletteCategory* category = mModel->GetLootCategory(categoryIndex);
        for (uint32_t p = 0; p < category->GetPages().size(); ++p)
            for (uint32_t i = 0; i < category->GetLootPage(p)->GetItemCount(); ++i)
                ids.push_back(category->GetLootPage(p)->GetItem(i)->mItemId);
        return ids;
    }

    Catalogue mCatalogue;
    Messages mMessages;
    // Built with a pointer to mMessages.mServer, so it must stay declared after mMessages: members
    // are constructed in this order and destroyed in reverse.
    LootInventory mInventory{&mMessages.mServer, &Catalogue::Find};
    LootPaletteModel* mModel = nullptr;
};

TEST_F(LootPaletteTest, CategoriesAreKeptInOrderAndFoundAmongDescendants)
{
    ASSERT_EQ(mModel->GetCategoryObjects().size(), 3u);
    EXPECT_EQ(mModel->GetLootCategory(0)->mId, kOffenseCategory);
    EXPECT_EQ(mModel->GetLootCategory(1)->mId, kDefenseCategory);
    EXPECT_EQ(mModel->GetLootCategory(2)->mId, kFlairPaletteCategory);
    LootPaletteCategory* child = mModel->NewCategory();
    child->mId = 0x7777;
    mModel->GetLootCategory(1)->AddChild(child);
    child->Release();
    EXPECT_EQ(mModel->FindCategory(0x7777), child);
    EXPECT_EQ(mModel->FindCategory(0x8888), nullptr);
    // Equal orders go after the ones already there.
    LootPaletteCategory* same = mModel->NewCategory();
    same->mId = 0x9999;
    same->mOrder = 1;
    mModel->InsertCategory(same);
    same->Release();
    // Offense and the new category both have order 1: the newcomer lands behind offense at index 1
    // and moves defense, order 2, to index 2.
    EXPECT_EQ(mModel->GetLootCategory(1)->mId, 0x9999u);
}

TEST_F(LootPaletteTest, TheThirteenthItemOfACategoryMakesItsSecondPage)
{
    std::vector<cWebPartRecord> entries;
    for (uint64_t i = 1; i <= 13; ++i)
        entries.push_back(Entry(i, 100 + i, kClawAsset));
    Update(entries);
    AddAll();
    const LootPaletteCategory* offense = mModel->GetLootCategory(0);
    ASSERT_EQ(offense->GetPages().size(), 2u);
    EXPECT_EQ(offense->GetLootPage(0)->GetItemCount(), 12u);
    EXPECT_EQ(offense->GetLootPage(1)->GetItemCount(), 1u);
    EXPECT_TRUE(offense->mChanged);
    EXPECT_TRUE(mModel->GetLootCategory(1)->GetPages().empty());
    mModel->ClearChanged();
    EXPECT_FALSE(offense->mChanged);
}

TEST_F(LootPaletteTest, FlairItemsLandInTheFlairCategoryWithoutItemId)
{
    // Entry takes the item id, template id, asset, creature id and flair mark in this order. Items
    // 1 and 2 are flair of one template, items 3 and 4 plain parts of another.
    Update({Entry(1, 100, kHornAsset, 0, 1), Entry(2, 100, kHornAsset, 0, 1), Entry(3, 101, kClawAsset),
            Entry(4, 101, kClawAsset)});
    AddAll();
    const LootPaletteCategory* flair = mModel->GetLootCategory(2);
    ASSERT_EQ(flair->GetPages().size(), 1u);
    const LootPalettePage* page = flair->GetLootPage(0);
    ASSERT_EQ(page->GetItemCount(), 2u);
    EXPECT_EQ(page->GetItem(0)->mItemId, 0u);
    EXPECT_TRUE(page->GetItem(0)->mFlair);
    uint32_t index = 99;
    // With no item id to compare, item 2 matches the first entry of its kind, the one made from
    // item 1, hence index 0 and not 1.
    ASSERT_TRUE(page->FindItem(*mInventory.FindItem(2), index));
    EXPECT_EQ(index, 0u);
    // Items with ids match by id only.
    const LootPalettePage* offense = mModel->GetLootCategory(0)->GetLootPage(0);
    ASSERT_TRUE(offense->FindItem(*mInventory.FindItem(4), index));
    // Items 3 and 4 share template 101, so a match by template would stop at index 0.
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(mModel->ContainsItem(*mInventory.FindItem(3)));
    EXPECT_FALSE(mModel->GetLootCategory(0)->ContainsItem(*mInventory.FindItem(1)));
}

TEST_F(LootPaletteTest, AnItemWithoutAssetOrCategoryIsNotAdded)
{
    cLootItem noAsset;
    noAsset.mItemId = 5;
    EXPECT_FALSE(mModel->AddItem(noAsset, false));
    EXPECT_EQ(mModel->FindCategoryForItem(noAsset), nullptr);
    Update({Entry(1, 100, kHornAsset)});
    // Categories are compared by mId at the time of the call. TestPartData still answers
    // kDefenseCategory for the horn, which now matches none, and AddItem refuses the item rather
    // than putting it elsewhere.
    mModel->FindCategory(kDefenseCategory)->mId = 0x1234; // no category is listed for horns now
    EXPECT_FALSE(mModel->AddItem(*mInventory.FindItem(1), false));
}

TEST_F(LootPaletteTest, ModeZeroPutsNewItemsFirstThenTheTemplateKeys)
{
    struct Template
    {
        uint64_t item;
        uint32_t asset;
        uint32_t word4, quality, w1, w2, w3;
        uint32_t flags;
    };
    // Every claw-listed template; the hat asset's id (0x1003) is higher than the claw's (0x1001).
    const Template templates[] = {
        {1, kClawAsset, 1, 9, 0, 0, 0, 0},          // low word 4
        {2, kClawAsset, 5, 1, 0, 0, 0, 0},          // high word 4, low quality
        {3, kClawAsset, 5, 3, 0, 0, 0, 0},          // high word 4, higher quality
        {4, kClawAsset, 0, 0, 0, 0, 0, kLootItemNew}, // new: first whatever its keys
        {5, kClawAsset, 5, 3, 2, 0, 0, 0},          // word 1 breaks the tie
        {6, kClawAsset, 5, 3, 2, 0, 7, 0},          // then word 3
        {7, kHatAsset, 5, 3, 2, 0, 7, 0},           // then the asset id
        {8, kClawAsset, 0xFFFFFFFF, 50, 0, 0, 0, 0}, // word 4 is signed: -1 is low
    };
    std::vector<cWebPartRecord> entries;
    for (const Template& t : templates)
    {
        cWebPartRecord entry = Entry(t.item, 100 + t.item, t.asset, 0, 0, t.flags);
        // The template's words come from these record fields: word 4 from mLevel, quality from
        // mRarity, words 1, 2 and 3 from the two prefix fields and the suffix field.
        entry.mLevel = t.word4;
        entry.mRarity = t.quality;
        entry.mPrefixAssetId = t.w1;
        entry.mPrefixSecondaryAssetId = t.w2;
        entry.mSuffixAssetId = t.w3;
        entries.push_back(entry);
    }
    Update(entries);
    AddAll();
    mModel->GetLootCategory(0)->mItemsPerPage = 3; // no effect on pages already made
    mModel->SortCategory(-1, 0);
    // Item 4 leads because it is new. Items 7, 6, 5, 3 and 2 have word 4 = 5: item 2 falls behind
    // on quality (1 against 3), item 3 on word 1 (0 against 2), item 5 on word 3 (0 against 7),
    // and the hat beats the claw on asset id. Then come item 1 with word 4 = 1 and item 8 with -1.
    EXPECT_EQ(Order(0), (std::vector<uint64_t>{4, 7, 6, 5, 3, 2, 1, 8}));
}

TEST_F(LootPaletteTest, ModeOneSortsByTheItemWordsAndPagesKeepTheirCounts)
{
    std::vector<cWebPartRecord> entries;
    const uint32_t words[5][2] = {{0, 5}, {1, 0}, {0, 9}, {1, 2}, {0, 0}}; // (word 4, word 3)
    for (uint64_t i = 0; i < 5; ++i)
    {
        cWebPartRecord entry = Entry(i + 1, 100 + i, kClawAsset);
        entry.mCreationDate = words[i][0];
        entry.mMarketStatus = words[i][1];
        entries.push_back(entry);
    }
    Update(entries);
    // Set before AddAll, since the limit counts when pages are made: five items give pages of 2, 2
    // and 1.
    mModel->GetLootCategory(0)->mItemsPerPage = 2;
    AddAll();
    mModel->SortCategory(0, 1);
    // Higher word 4 first, then higher word 3: (1,2), (1,0), (0,9), (0,5), (0,0).
    EXPECT_EQ(Order(0), (std::vector<uint64_t>{4, 2, 3, 1, 5}));
    const LootPaletteCategory* offense = mModel->GetLootCategory(0);
    ASSERT_EQ(offense->GetPages().size(), 3u);
    EXPECT_EQ(offense->GetLootPage(2)->GetItemCount(), 1u);
    // A fixed order is never sorted.
    mModel->GetLootCategory(0)->mFixedOrder = true;
    mModel->SortCategory(0, 0);
    EXPECT_EQ(Order(0), (std::vector<uint64_t>{4, 2, 3, 1, 5}));
}

TEST_F(LootPaletteTest, EqualKeysGoByTheHigherAddressAndAnUnknownTemplateComesLast)
{
    // Items 1 and 2 share template 100 (word 4 = 2), item 4 has template 101 (word 4 = 0) and
    // item 3 names template 999, which the inventory does not list.
    cWebPartRecord first = Entry(1, 100, kClawAsset);
    first.mLevel = 2;
    cWebPartRecord second = Entry(2, 100, kClawAsset);
    second.mLevel = 2;
    Update({first, second, Entry(4, 101, kClawAsset)});
    AddAll();
    // Built by hand and not sent through Update, so that the inventory does not learn of template
    // 999.
    cLootItem unknown;
    unknown.mItemId = 3;
    unknown.mTemplateId = 999;
    unknown.mpAsset = mCatalogue.Get(kClawAsset);
    ASSERT_TRUE(mModel->AddItem(unknown, false));
    const LootPalettePage* page = mModel->GetLootCategory(0)->GetLootPage(0);
    ASSERT_EQ(page->GetItemCount(), 4u);
    // The page holds the items in the order added: 1, 2, 4, 3.
    const cLootPaletteItemData* one = page->GetItem(0);
    const cLootPaletteItemData* two = page->GetItem(1);
    // Where the two entries lie in memory can differ from run to run, so the expected order is
    // worked out here, before sorting changes their indices. std::greater gives a total order for
    // unrelated pointers, which a plain > does not promise.
    const std::vector<uint64_t> tied = std::greater<const void*>()(one, two) ? std::vector<uint64_t>{1, 2}
                                                                             : std::vector<uint64_t>{2, 1};
    mModel->SortCategory(0, 0);
    // Template word 4 puts the tied pair (2) before item 4 (0); with no template to read keys
    // from, item 3 goes last.
    EXPECT_EQ(Order(0), (std::vector<uint64_t>{tied[0], tied[1], 4, 3}));

    // A mode without keys orders by address alone, higher first.
    std::vector<std::pair<const void*, uint64_t>> byAddress;
    for (uint32_t i = 0; i < 4; ++i)
        byAddress.emplace_back(page->GetItem(i), page->GetItem(i)->mItemId);
    std::sort(byAddress.begin(), byAddress.end(),
              [](const auto& a, const auto& b) { return std::greater<const void*>()(a.first, b.first); });
    std::vector<uint64_t> expected;
    for (const auto& entry : byAddress)
        expected.push_back(entry.second);
    mModel->SortCategory(0, 2);
    EXPECT_EQ(Order(0), expected);
}

TEST_F(LootPaletteTest, SelectingTheCategoryWithANewItem)
{
    mModel->mCurrentCategory = 2;
    mModel->SelectCategoryWithNewItem();
    EXPECT_EQ(mModel->mCurrentCategory, 2); // every category empty: unchanged

    Update({Entry(1, 100, kHornAsset), Entry(2, 101, kClawAsset)});
    AddAll();
    mModel->SelectCategoryWithNewItem();
    // Defense holds item 1 and offense item 2; offense wins as the earlier category, whatever the
    // order of the items.
    EXPECT_EQ(mModel->mCurrentCategory, 0); // no new item: the first with items

    // No second AddAll: the new flag has to show on the entries already in the palette.
    Update({Entry(1, 100, kHornAsset, 0, 0, kLootItemNew), Entry(2, 101, kClawAsset)});
    mModel->SelectCategoryWithNewItem();
    EXPECT_EQ(mModel->mCurrentCategory, 1);
}

TEST_F(LootPaletteTest, PageItemsAreReplacedAndRemovedOnlyWithinTheirRange)
{
    Update({Entry(1, 100, kClawAsset), Entry(2, 101, kClawAsset)});
    AddAll();
    LootPalettePage* page = mModel->GetLootCategory(0)->GetLootPage(0);
    cLootPaletteItemData* second = page->GetItem(1);
    EXPECT_FALSE(page->SetItemAt(second, 2));
    // Replaces item 1's entry, so the same entry now stands in both slots.
    EXPECT_TRUE(page->SetItemAt(second, 0));
    EXPECT_EQ(page->GetItem(0), second);
    EXPECT_FALSE(page->RemoveItemAt(2));
    // Takes out one of the two places; the entry has to stay valid for the other, which the
    // category search below still finds.
    EXPECT_TRUE(page->RemoveItemAt(0));
    EXPECT_EQ(page->GetItemCount(), 1u);
    EXPECT_TRUE(mModel->GetLootCategory(0)->RemoveItem(*mInventory.FindItem(2)));
    EXPECT_FALSE(mModel->GetLootCategory(0)->RemoveItem(*mInventory.FindItem(2)));
}

} // namespace

namespace {

TEST(LootPaletteLoadTest, ACategoryListedBeforeItsParentEndsUpItsChild)
{
    EditorUITest::ListingPropertyManager properties;
    constexpr uint32_t kDefinition = 0x00C0FF12;
    constexpr uint32_t kListGroup = 0x406B6B12; // 0x406B6B00 | the definition's low byte
    constexpr uint32_t kCategoryGroup = 0x40600000;
    cPropertyList* definition = properties.Make(kDefinition, 0x40000000);
    EditorUITest::SetInt32(definition, 0x0332B28B, 1);
    EditorUITest::SetKey(definition, 0x02233661, {0, 0, 0x40AA0000});
    cPropertyList* second = properties.Make(0x5EC0, 0x40000000);

    const Zo::ResourceKey child{0xC1, EditorUITest::kListType, kCategoryGroup};
    const Zo::ResourceKey parent{0xB1, EditorUITest::kListType, kCategoryGroup};
    const Zo::ResourceKey alone{0xA1, EditorUITest::kListType, kCategoryGroup};
    // The child names its parent by key, the parent's own list carries the page size, and the
    // third category has an empty list.
    EditorUITest::SetKey(properties.Make(child.mInstance, kCategoryGroup), 0xB35D7835, parent);
    EditorUITest::SetUInt32(properties.Make(parent.mInstance, kCategoryGroup), 0x09ED100E, 12);
    properties.Make(alone.mInstance, kCategoryGroup);
    EditorUITest::SetKeys(properties.Make(0x1, kListGroup), 0x09E965FC, {child, alone, parent});

    auto* model = new LootPaletteModel(&TestPartData);
    model->AddRef();
    const Zo::ResourceKey secondKey{0x5EC0, EditorUITest::kListType, 0x40000000};
    ASSERT_TRUE(model->Load({kDefinition, EditorUITest::kListType, 0x40000000}, nullptr, &secondKey, 7));
    EXPECT_EQ(model->mValue, 7);
    EXPECT_EQ(model->mCurrentCategory, 1);
    EXPECT_EQ(model->mPageLayoutGroup, 0x40AA0000u);
    // The layout key in the definition has instance 0, so this value comes from the model and not
    // from the list.
    EXPECT_EQ(model->mLayoutInstance, 0x08511B8Au);
    EXPECT_EQ(model->GetSecondList(), second);

    ASSERT_EQ(model->GetCategoryObjects().size(), 2u);
    // The child, read first, calls for its parent, which is therefore made ahead of the third
    // category; with equal orders the earlier one stays in front.
    EXPECT_EQ(model->GetLootCategory(0)->mId, parent.mInstance); // made at first mention, order 0
    EXPECT_EQ(model->GetLootCategory(1)->mId, alone.mInstance);
    ASSERT_EQ(model->GetLootCategory(0)->GetChildren().size(), 1u);
    EXPECT_EQ(model->GetLootCategory(0)->GetChildren()[0]->mId, child.mInstance);
    // The parent's own list fills in the category already made, and no second one appears.
    EXPECT_EQ(model->GetLootCategory(0)->mItemsPerPage, 12u);
    EXPECT_EQ(model->FindCategory(child.mInstance), model->GetLootCategory(0)->GetChildren()[0]);

    EXPECT_FALSE(model->Load({0xDEAD, EditorUITest::kListType, 0x40000000}, nullptr, nullptr, -1));
    model->Release();
}

TEST(LootPaletteLoadTest, TheDefinitionNamesThePanelLayoutAndWhetherThePanelOffersColourPickers)
{
    EditorUITest::ListingPropertyManager properties;
    constexpr uint32_t kDefinition = 0x00C0FF13;
    cPropertyList* definition = properties.Make(kDefinition, 0x40000000);
    EditorUITest::SetKey(definition, 0x9A6AAAE5, {0x89845153, 0x0510A95B, 0x40464100});
    EditorUITest::SetBool(definition, 0x0AFA51EA, true);
    EditorUITest::SetInt32(definition, 0x0332B28B, 2);
    auto* model = new LootPaletteModel(&TestPartData);
    model->AddRef();
    EXPECT_EQ(model->mPanelLayoutId, 0x89845152u); // the palette panel's own until loaded
    EXPECT_FALSE(model->mHasColourPickers);
    // No category list is made for this definition and the second key is null; Load succeeds
    // without either.
    ASSERT_TRUE(model->Load({kDefinition, EditorUITest::kListType, 0x40000000}, nullptr, nullptr, -1));
    EXPECT_EQ(model->mPanelLayoutId, 0x89845153u);
    EXPECT_TRUE(model->mHasColourPickers);
    EXPECT_EQ(model->mCurrentCategory, 2);
    EXPECT_EQ(model->mKey, (Zo::ResourceKey{kDefinition, EditorUITest::kListType, 0x40000000}));
    model->Release();
}

} // namespace
