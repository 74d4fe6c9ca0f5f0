/*
 * Builds small palette trees in memory and checks which items the iterator visits and in what
 * order. MakePage writes property lists and lets the page read them, MakePalette hangs the pages
 * on a palette, and the test adds the palettes to mRoot and calls Reset. Walk then turns First and
 * Next into a vector that can be compared whole. The builders hand over one reference with each
 * object, which is released once the parent has been given the object.
 */
#include "editor/ui/PaletteItemIterator.h"

#include "editor/ui/Palette.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PalettePage.h"
#include "editor/ui/PaletteRoot.h"
#include "editor/ui/tests/EditorUIFixture.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace EditorUITest;

namespace {

constexpr uint32_t kColumnsId = 0x30A95517u;
constexpr uint32_t kRowsId = 0x033A8EC2u;

// The caller owns the one reference taken here and has to give it back with Release.
template <class T>
T* New()
{
    T* object = new T;
    object->AddRef();
    return object;
}

class PaletteItemIteratorTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The iterator goes before the root it was Reset to, so the tree still stands while the
        // iterator is taken down.
        mIterator->Release();
        mRoot->Release();
    }
    // A page of columns x 1 whose filled cells hold items of the given instances (0 = empty),
    // read through the page's own code from a property list.
    cPalettePage* MakePage(int32_t columns, const std::vector<uint32_t>& items)
    {
        // Ids start at 1 and grow with each page, so the lists of two pages in mManager never
        // share a key within one test.
        const uint32_t id = ++mNextPage;
        cPropertyList* list = mManager.Make(id, 0x40000000u);
        SetInt32(list, kColumnsId, columns);
        SetInt32(list, kRowsId, 1);
        cPalettePage* page = New<cPalettePage>();
        page->ReadProperties({id, kListType, 0x40000000u});
        // The item list shares the page's instance but lies in another group, and it names its
        // page by instance in the key set below.
        cPropertyList* itemList = mManager.Make(id, 0x40006D00u);
        SetKey(itemList, 0x1F7D3CF3u, {id, 0, 0});
        std::vector<Zo::ResourceKey> keys;
        std::vector<int32_t> cols, rows;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i])
            {
                // The three vectors run in parallel: entry k of each describes the same item. For
                // {11, 0, 12} the keys are 11 and 12, the columns 0 and 2, the rows 0 and 0.
                keys.push_back({items[i], 0x3D97A8E4u, 0});
                cols.push_back(int32_t(i));
                rows.push_back(0);
            }
        SetKeys(itemList, 0xEEEAD734u, keys);
        SetInt32s(itemList, 0xF8E99C4Fu, cols);
        SetInt32s(itemList, 0x22C47931u, rows);
        page->AddItems({id, kListType, 0x40000000u}, {id, kListType, 0x40006D00u}, 0);
        return page;
    }
    // Uses up the reference that comes with each page, so a page from MakePage can be passed
    // straight in. The palette returned carries one reference for the caller.
    cPalette* MakePalette(uint32_t instance, std::vector<cPalettePage*> pages)
    {
        cPalette* palette = New<cPalette>();
        palette->mKey.mInstance = instance;
        for (cPalettePage* page : pages)
        {
            palette->AddPage(page);
            page->Release();
        }
        return palette;
    }
    // (palette id, column, row, page, item instance) of every item of the walk.
    std::vector<std::tuple<uint32_t, int32_t, int32_t, int32_t, uint32_t>> Walk()
    {
        std::vector<std::tuple<uint32_t, int32_t, int32_t, int32_t, uint32_t>> out;
        uint32_t palette = 0;
        // Starting at -1 makes a position that First fails to write stand out in the result.
        int32_t column = -1, row = -1, page = -1;
        for (cPaletteItemRecord* item = mIterator->First(&palette, &column, &row, &page); item;
             item = mIterator->Next(&palette, &column, &row, &page))
            out.emplace_back(palette, column, row, page, item->GetItemKey().mInstance);
        return out;
    }

    ListingPropertyManager mManager;
    uint32_t mNextPage = 0;
    cPaletteRoot* mRoot = New<cPaletteRoot>();
    cPaletteItemIterator* mIterator = New<cPaletteItemIterator>();
};

} // namespace

TEST_F(PaletteItemIteratorTest, ARootWithoutPalettesGivesNull)
{
    // Null is accepted for the out parameters, here and in the calls after Reset.
    EXPECT_EQ(mIterator->First(nullptr, nullptr, nullptr, nullptr), nullptr); // no root at all
    mIterator->Reset(mRoot);
    EXPECT_EQ(mIterator->First(nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_FALSE(mIterator->HasNext());
    EXPECT_EQ(mIterator->Cast(0x042D4548u), mIterator);
}

TEST_F(PaletteItemIteratorTest, EmptyCellsAreSkipped)
{
    cPalette* palette = MakePalette(0x70, {MakePage(3, {11, 0, 12})});
    mRoot->AddPalette(palette);
    palette->Release();
    mIterator->Reset(mRoot);
    using Item = std::tuple<uint32_t, int32_t, int32_t, int32_t, uint32_t>;
    // The middle cell holds nothing, so the column jumps from 0 to 2 while row and page stay 0.
    EXPECT_EQ(Walk(), (std::vector<Item>{{0x70, 0, 0, 0, 11}, {0x70, 2, 0, 0, 12}}));
}

TEST_F(PaletteItemIteratorTest, SubPalettesFirstThenOwnPagesThenTheNextPalette)
{
    cPalette* first = MakePalette(1, {MakePage(2, {10, 0})});
    cPalette* subA = MakePalette(2, {MakePage(1, {20}), MakePage(2, {0, 21})});
    cPalette* subB = MakePalette(3, {MakePage(1, {30})});
    subB->mOrder = 1;
    first->AddSubPalette(subA);
    first->AddSubPalette(subB);
    cPalette* second = MakePalette(4, {MakePage(1, {40})});
    mRoot->AddPalette(first);
    mRoot->AddPalette(second);
    for (cPalette* p : {first, subA, subB, second})
        p->Release();
    mIterator->Reset(mRoot);
    using Item = std::tuple<uint32_t, int32_t, int32_t, int32_t, uint32_t>;
    // Page numbers restart at 0 in each palette: 21 sits on the second page of palette 2, in
    // column 1 because column 0 is empty. Palette 1 gives its own item 10 after both of its
    // sub-palettes.
    EXPECT_EQ(Walk(), (std::vector<Item>{{2, 0, 0, 0, 20},
                                         {2, 1, 0, 1, 21},
                                         {3, 0, 0, 0, 30},
                                         {1, 0, 0, 0, 10},
                                         {4, 0, 0, 0, 40}}));
    // After the end Next keeps answering null.
    EXPECT_EQ(mIterator->Next(nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(mIterator->Next(nullptr, nullptr, nullptr, nullptr), nullptr);
    // First starts over.
    EXPECT_NE(mIterator->First(nullptr, nullptr, nullptr, nullptr), nullptr);
}
