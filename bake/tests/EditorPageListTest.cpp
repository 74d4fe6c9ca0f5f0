// The editor's page list: entries sorted by their order numbers with equal orders in the order
// found, keys without a property list left out, and each entry's words read from its list.
#include "bake/EditorPageList.h"

#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "editor/model/EditorCatalogList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fills a fake property manager with page lists and checks the catalog entries AddEditorPages
// makes from a vector of keys. The instance number ties the steps together: AddPage stores a list
// under PageKey(instance), the test passes the same key in, and the entry carries the number back
// as mValue. A key whose page was never added plays the missing list.
Zo::ResourceKey PageKey(uint32_t instance)
{
    return {instance, kPropertyListTypeId, EditorPages::kGroup};
}

class EditorPageListTest : public ::testing::Test
{
protected:
    // Gives up its own reference once the list is added, so the returned pointer is borrowed and
    // relies on the manager holding the list.
    cPropertyList* AddPage(uint32_t instance)
    {
        auto* list = new cPropertyList;
        list->AddRef();
        list->SetResourceKey(PageKey(instance));
        mProperties.Add(list);
        list->Release();
        return list;
    }
    // Use the other overload for a page that must have no order property at all.
    void AddPage(uint32_t instance, int32_t order)
    {
        ZoVariant value;
        value.SetInt32(order);
        AddPage(instance)->SetProperty(EditorPages::kOrder, value);
    }

    KernelTest::FakePropertyManager mProperties;
};

} // namespace

TEST_F(EditorPageListTest, EntriesAreSortedByOrderAndEqualOrdersKeepTheOrderFound)
{
    AddPage(0xA, 5);
    AddPage(0xB, 1);
    AddPage(0xC, 5);
    AddPage(0xD, 3);
    cEditorCatalogList list;
    // The orders arrive as 5, 1, 5, 3. B (1) and D (3) move to the front, while A and C tie at 5
    // and must stay in the order of their keys.
    AddEditorPages({PageKey(0xA), PageKey(0xB), PageKey(0xC), PageKey(0xD)}, list);
    std::vector<uint32_t> ids;
    std::vector<int32_t> orders;
    for (const cEditorCatalogEntry& entry : list.mEntries)
    {
        ids.push_back(entry.mValue);
        orders.push_back(entry.mOrder);
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{0xB, 0xD, 0xA, 0xC}));
    EXPECT_EQ(orders, (std::vector<int32_t>{1, 3, 5, 5}));
}

TEST_F(EditorPageListTest, AKeyWithoutAListAddsNoEntryAndAListWithoutAnOrderTakesZero)
{
    AddPage(0x1, 2);
    AddPage(0x2);
    cEditorCatalogList list;
    // 0x77 has no page. 0x2 is passed last but comes out first, since its default order 0 is
    // sorted like a stored one, ahead of 0x1 with 2.
    AddEditorPages({PageKey(0x1), PageKey(0x77), PageKey(0x2)}, list);
    ASSERT_EQ(list.mEntries.size(), 2u);
    EXPECT_EQ(list.mEntries[0].mValue, 0x2u);
    EXPECT_EQ(list.mEntries[0].mOrder, 0);
    EXPECT_EQ(list.mEntries[1].mValue, 0x1u);
}

TEST_F(EditorPageListTest, AnEntryCarriesItsLayoutAndItsTwoIdLists)
{
    cPropertyList* page = AddPage(0x9);
    ZoVariant layout;
    // The layout is stored as a whole key, of which the entry keeps the instance.
    layout.SetKey(ZoVariant::Key{{0x1234u, 0u, 0u}});
    page->SetProperty(EditorPages::kLayout, layout);
    const Zo::ResourceKey first[] = {{0x11, 0, 0}, {0x12, 0, 0}};
    const Zo::ResourceKey second[] = {{0x21, 0, 0}};
    // The two arrays differ in length and share no value, so swapped lists cannot pass.
    cPropertyList::SetArrayKey(page, EditorPages::kFirstIds, 2, first);
    cPropertyList::SetArrayKey(page, EditorPages::kSecondIds, 1, second);
    cEditorCatalogList list;
    AddEditorPages({PageKey(0x9)}, list);
    ASSERT_EQ(list.mEntries.size(), 1u);
    const cEditorCatalogEntry& entry = list.mEntries[0];
    EXPECT_EQ(entry.mKey.mInstance, 0x9u);
    EXPECT_EQ(entry.mLayout, 0x1234u);
    EXPECT_EQ(std::vector<uint32_t>(entry.mFirstIds.begin(), entry.mFirstIds.end()),
              (std::vector<uint32_t>{0x11, 0x12}));
    EXPECT_EQ(std::vector<uint32_t>(entry.mSecondIds.begin(), entry.mSecondIds.end()), (std::vector<uint32_t>{0x21}));
}
