/*
 * Checks how a palette page reads its grid and item lists from properties, and how one item record
 * gets its kind, keys and status. The page tests make the property lists first and then call Load,
 * which sizes the cells from the page's list and fills them from the item lists that name the
 * page. Filled turns the cells into plain instance numbers for comparison. The last test needs no
 * page: it puts one record against a status record whose entries change step by step.
 */
#include "editor/ui/PalettePage.h"

#include "app/kernel/ItemStatusRecord.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PaletteServices.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

using namespace EditorUITest;

namespace {

constexpr uint32_t kPageGroup = 0x12345678u;
// Worked out from the page group: 0x12345678 & 0x00FF00FF is 0x00340078, and with 0x40006D00 added
// in that gives 0x40346D78. If kPageGroup changes, this has to change with it.
constexpr uint32_t kItemGroup = 0x40346D78u; // (page group & 0xFF00FF) | 0x40006D00
constexpr uint32_t kPageId = 0x900;
constexpr uint32_t kColumnsId = 0x30A95517u;
constexpr uint32_t kRowsId = 0x033A8EC2u;
constexpr uint32_t kListPage = 0x1F7D3CF3u;
constexpr uint32_t kListKeys = 0xEEEAD734u;
constexpr uint32_t kListColumns = 0xF8E99C4Fu;
constexpr uint32_t kListRows = 0x22C47931u;
constexpr uint32_t kPlainType = 0x3D97A8E4u; // an item type of the plain kind
constexpr uint32_t kItemsGroup = 0x4070u;

class PalettePageTest : public ::testing::Test
{
protected:
    void SetUp() override { mPage->AddRef(); }
    void TearDown() override { mPage->Release(); }

    cPropertyList* PageList(int32_t columns, int32_t rows, bool withGrid = true)
    {
        cPropertyList* list = mManager.Make(kPageId, kPageGroup);
        // Leaving both properties out is a case of its own, apart from storing a 0 in them.
        if (withGrid)
        {
            SetInt32(list, kColumnsId, columns);
            SetInt32(list, kRowsId, rows);
        }
        return list;
    }
    // An item list of the page with n plain items (instances 1..n).
    cPropertyList* ItemList(uint32_t instance, uint32_t n, uint32_t page = kPageId)
    {
        cPropertyList* list = mManager.Make(instance, kItemGroup);
        // The instance alone names the page here; type and group stay 0.
        SetKey(list, kListPage, {page, 0, 0});
        std::vector<Zo::ResourceKey> keys;
        for (uint32_t i = 1; i <= n; ++i)
            keys.push_back({i, kPlainType, kItemsGroup});
        SetKeys(list, kListKeys, keys);
        return list;
    }
    std::vector<uint32_t> Filled() const
    {
        // An empty cell is written as 0, which no item can be mistaken for because the test
        // instances start at 1.
        std::vector<uint32_t> out;
        for (cPaletteItemRecord* item : mPage->GetCells())
            out.push_back(item ? item->GetItemKey().mInstance : 0);
        return out;
    }

    ListingPropertyManager mManager;
    cPalettePage* mPage = new cPalettePage;
};

} // namespace

TEST_F(PalettePageTest, ItemsFillTheGridInRunningOrder)
{
    PageList(3, 2);
    // Five items for 3 x 2 = 6 cells: the first row takes 1 to 3, the second 4 and 5, and the last
    // cell stays null.
    ItemList(1, 5);
    ASSERT_TRUE(mPage->Load({kPageId, kListType, kPageGroup}, 0x77));
    EXPECT_EQ(mPage->GetCellCount(), 6);
    EXPECT_EQ(Filled(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(mPage->GetCell(0)->GetKind(), cPaletteItemRecord::kKindPlain);
    // The picture keeps the item's instance, and its group is the 0x77 that was handed to Load.
    EXPECT_EQ(mPage->GetCell(0)->GetPictureKey(), (Zo::ResourceKey{1, 0x2F7D0004u, 0x77}));
}

TEST_F(PalettePageTest, ItemsPastTheLastRowAreSkipped)
{
    PageList(3, 2);
    ItemList(1, 8);
    // Items 7 and 8 find no cell, yet Load still succeeds.
    ASSERT_TRUE(mPage->Load({kPageId, kListType, kPageGroup}, 0));
    EXPECT_EQ(Filled(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(PalettePageTest, ExplicitPositionsAndTheShortestArray)
{
    PageList(3, 2);
    cPropertyList* list = ItemList(1, 3);
    // A cell's index is row x columns + column. Item 1 at column 2, row 1 goes to 1 x 3 + 2 = 5,
    // and item 2 at column 0, row 0 goes to 0.
    SetInt32s(list, kListColumns, {2, 0, 3});
    SetInt32s(list, kListRows, {1, 0}); // two positions: the third key is left out
    ASSERT_TRUE(mPage->Load({kPageId, kListType, kPageGroup}, 0));
    EXPECT_EQ(Filled(), (std::vector<uint32_t>{2, 0, 0, 0, 0, 1}));
}

TEST_F(PalettePageTest, ListsOfOtherPagesAndMissingPagesAreLeftOut)
{
    // No list has been made for the page yet, so Load fails and leaves it without cells.
    EXPECT_FALSE(mPage->Load({kPageId, kListType, kPageGroup}, 0));
    EXPECT_EQ(mPage->GetCellCount(), 0);
    PageList(2, 1);
    // The list stands in the right group but names another page, so it is passed over and the two
    // cells stay empty.
    ItemList(1, 2, kPageId + 1);
    ASSERT_TRUE(mPage->Load({kPageId, kListType, kPageGroup}, 0));
    EXPECT_EQ(Filled(), (std::vector<uint32_t>{0, 0}));
}

TEST_F(PalettePageTest, RefusedAndFailingItemsKeepTheRunningPosition)
{
    PageList(3, 1);
    cPropertyList* list = mManager.Make(1, kItemGroup);
    SetKey(list, kListPage, {kPageId, 0, 0});
    // 2 has an unknown type (its kind stays unknown), 3 is refused by the filter.
    SetKeys(list, kListKeys, {{1, kPlainType, 0}, {2, 0x5555, 0}, {3, kPlainType, 0}, {4, kPlainType, 0}});
    SetEditorItemFilter([](const Zo::ResourceKey& key, void*) { return key.mInstance != 3; }, nullptr);
    // The filter is global. The guard clears it even when the ASSERT below leaves the test early,
    // so that it cannot refuse items in later tests.
    const Zo::Test::tOnScopeEnd restoreFilter{[&] { SetEditorItemFilter(nullptr, nullptr); }};
    ASSERT_TRUE(mPage->Load({kPageId, kListType, kPageGroup}, 0));
    SetEditorItemFilter(nullptr, nullptr);
    // Neither 2 nor 3 uses up a position, so 4 follows 1 directly in the second cell.
    EXPECT_EQ(Filled(), (std::vector<uint32_t>{1, 4, 0}));
}

TEST_F(PalettePageTest, AnItemOfTypeZeroIsReadAsAPropertyList)
{
    PageList(1, 1);
    cPropertyList* list = mManager.Make(1, kItemGroup);
    SetKey(list, kListPage, {kPageId, 0, 0});
    SetKeys(list, kListKeys, {{0x42, 0, kItemsGroup}});
    cPropertyList* item = mManager.Make(0x42, kItemsGroup);
    SetKey(item, 0x02196AD5u, {0xCAFE, 0, 0});
    // The instance alone is taken from this key; the 9s are replaced by a fixed type and group, as
    // the check on the first layout key shows.
    SetKey(item, 0x065F9E79u, {0x61, 9, 9});
    SetBool(item, 0x06626A29u, true);
    // For the picture both instance and group are kept, and just the type is replaced.
    SetKey(item, 0x088EBB26u, {0x99, 1, 0x98});
    ASSERT_TRUE(mPage->Load({kPageId, kListType, kPageGroup}, 0));
    cPaletteItemRecord* record = mPage->GetCell(0);
    ASSERT_NE(record, nullptr);
    // The type 0 of the listed key has become the list type in the record.
    EXPECT_EQ(record->GetItemKey(), (Zo::ResourceKey{0x42, kListType, kItemsGroup}));
    EXPECT_EQ(record->GetKind(), 0xCAFEu);
    EXPECT_EQ(record->GetLayoutKey1(), (Zo::ResourceKey{0x61, 0x0510A95Bu, 0x40464100u}));
    // The item's list has no second layout key, so the instance is 0 while the fixed type and
    // group are still filled in.
    EXPECT_EQ(record->GetLayoutKey2(), (Zo::ResourceKey{0, 0x0510A95Bu, 0x40464100u}));
    EXPECT_TRUE(record->GetFlagM());
    EXPECT_EQ(record->GetPictureKey(), (Zo::ResourceKey{0x99, 0x2F7D0004u, 0x98}));
    EXPECT_EQ(record->Cast(0x72D44E3Au), record);
    EXPECT_EQ(record->Cast(0x1), nullptr);
}

TEST_F(PalettePageTest, TheSevenPlainTypesGetThePlainKind)
{
    for (uint32_t type : {0x3D97A8E4u, 0x24682294u, 0x2399BE55u, 0x2B978C46u, 0x438F6347u, 0x476A98C7u, 0xFFFFFFFFu})
    {
        auto* record = new cPaletteItemRecord;
        record->AddRef();
        EXPECT_TRUE(record->Init({1, type, 2}, nullptr));
        EXPECT_EQ(record->GetKind(), 0x0674AB27u);
        // No picture group was given, so the item's own group 2 is used, where Load with 0x77 put
        // 0x77.
        EXPECT_EQ(record->GetPictureKey(), (Zo::ResourceKey{1, 0x2F7D0004u, 2}));
        record->Release();
    }
    auto* other = new cPaletteItemRecord;
    other->AddRef();
    EXPECT_FALSE(other->Init({1, 0x1234, 2}, nullptr));
    other->Release();
}

TEST_F(PalettePageTest, GridsOutOfRangeGetNoCells)
{
    // Each pair is refused for another reason: a zero side, two negative sides whose product 12
    // looks valid, a product of 4,900,000,000 that does not fit 32 bits, and a side of 65537 that
    // is too long although nothing overflows.
    const std::pair<int32_t, int32_t> grids[] = {{0, 5}, {5, 0}, {-3, -4}, {70000, 70000}, {65537, 1}};
    for (const auto& [columns, rows] : grids)
    {
        ListingPropertyManager manager;
        cPropertyList* list = manager.Make(kPageId, kPageGroup);
        SetInt32(list, kColumnsId, columns);
        SetInt32(list, kRowsId, rows);
        auto* page = new cPalettePage;
        page->AddRef();
        // A grid out of range is no failure: the properties count as read and the page simply has
        // no cells.
        EXPECT_TRUE(page->ReadProperties({kPageId, kListType, kPageGroup}));
        EXPECT_EQ(page->GetCellCount(), 0) << columns << " x " << rows;
        EXPECT_TRUE(page->GetCells().empty());
        EXPECT_EQ(page->GetCell(0), nullptr);
        page->Release();
    }
    PageList(0, 0, false); // no grid properties at all
    // The three items have nowhere to go, and Load must cope with that and still succeed.
    ItemList(1, 3);
    EXPECT_TRUE(mPage->Load({kPageId, kListType, kPageGroup}, 0));
    EXPECT_TRUE(mPage->GetCells().empty());
}

TEST_F(PalettePageTest, GetCellPastTheCellsIsNull)
{
    PageList(2, 2);
    ItemList(1, 4);
    ASSERT_TRUE(mPage->Load({kPageId, kListType, kPageGroup}, 0));
    // Four cells make 0 to 3 the valid indices; anything else, negative ones included, answers
    // null.
    EXPECT_NE(mPage->GetCell(3), nullptr);
    EXPECT_EQ(mPage->GetCell(4), nullptr);
    EXPECT_EQ(mPage->GetCell(-1), nullptr);
    EXPECT_EQ(mPage->GetCell(1 << 30), nullptr);
}

TEST(PaletteItemStatus, QueriesWithAndWithoutARecord)
{
    auto* item = new cPaletteItemRecord;
    item->AddRef();
    item->Init({5, 0x3D97A8E4u, 6}, nullptr);
    // Without a status record the item counts as available, owned and not new, with value 0.
    EXPECT_TRUE(item->IsAvailable(nullptr));
    EXPECT_FALSE(item->LacksBit1(nullptr));
    EXPECT_FALSE(item->HasBit2(nullptr));
    EXPECT_EQ(item->GetStatusValue(nullptr), 0u);

    auto* record = new ItemStatusRecord;
    record->AddRef();
    // Without an entry: not available, the default flag decides ownership, not new, value 0.
    EXPECT_FALSE(item->IsAvailable(record));
    EXPECT_TRUE(item->LacksBit1(record));
    record->SetDefaultOwned(true);
    EXPECT_FALSE(item->LacksBit1(record));
    // An item marked missing lacks the bit even though the default says owned.
    record->AddMissing(5, 6);
    EXPECT_TRUE(item->LacksBit1(record));
    EXPECT_FALSE(item->HasBit2(record));
    EXPECT_EQ(item->GetStatusValue(record), 0u);
    // The 64-bit id holds the group in its upper half and the instance in its lower half, here 6
    // and 5.
    EXPECT_FALSE(record->IsOwned((uint64_t(6) << 32) | 5));

    // An entry goes before both the missing mark and the default, so the item is owned again.
    record->SetEntry(5, 6, ItemStatusRecord::kFlagOwned | ItemStatusRecord::kFlagNew, 42);
    EXPECT_TRUE(item->IsAvailable(record));
    EXPECT_FALSE(item->LacksBit1(record));
    EXPECT_TRUE(item->HasBit2(record));
    EXPECT_EQ(item->GetStatusValue(record), 42u);
    EXPECT_TRUE(record->IsOwned((uint64_t(6) << 32) | 5));
    // The new flags replace the old ones as a whole: owned and new are gone, not merely joined by
    // the unavailable flag.
    record->SetEntry(5, 6, ItemStatusRecord::kFlagUnavailable, 42);
    EXPECT_FALSE(item->IsAvailable(record));
    EXPECT_TRUE(item->LacksBit1(record));

    {
        // The property is switched on for this block alone; after it the entry's 42 is answered
        // again.
        const AppBoolInPlace pairs(cPaletteItemRecord::kPropertyPairStatus, true);
        EXPECT_EQ(item->GetStatusValue(record), 0u); // the pair queries answer 0
        item->mValuePairQ[0] = 3;
        EXPECT_EQ(item->GetStatusValue(record), 0u);
    }
    EXPECT_EQ(item->GetStatusValue(record), 42u);
    record->Release();
    item->Release();
}
