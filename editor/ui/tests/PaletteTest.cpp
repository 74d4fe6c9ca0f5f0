/*
 * Checks how cPalette orders its pages and sub-palettes, builds its category list and takes its
 * values from a property list. Lists come from the fixture's property manager and category orders
 * from a fake catalogue installed globally for the length of a test. References are counted by
 * hand: New hands out an object with one reference, which the test must release even after a
 * palette has taken the object in.
 */
#include "editor/ui/Palette.h"

#include "editor/ui/PalettePage.h"
#include "editor/ui/PaletteServices.h"
#include "editor/ui/tests/EditorUIFixture.h"

#include <gtest/gtest.h>

#include <map>

using namespace EditorUITest;

namespace {

constexpr uint32_t kPageValue = 0xD20D4636u;
constexpr uint32_t kPageValueFallback = 0x03E0A564u;
constexpr uint32_t kOrder = 0x35EEB8B5u;

class Catalogue : public IEditorCategoryCatalogue
{
public:
    // Null for an id that was not added. The pointer stays good while more records are added,
    // since map nodes do not move.
    const EditorCategoryRecord* FindCategory(uint32_t id) const override
    {
        const auto it = mRecords.find(id);
        return it == mRecords.end() ? nullptr : &it->second;
    }
    void Add(uint32_t id, int32_t order)
    {
        EditorCategoryRecord record;
        record.mCategoryId = id;
        record.mOrder = order;
        mRecords[id] = record;
    }
    std::map<uint32_t, EditorCategoryRecord> mRecords;
};

template <class T>
T* New()
{
    T* object = new T;
    object->AddRef();
    return object;
}

cPalettePage* Page(uint32_t order, int32_t category = 0)
{
    auto* page = New<cPalettePage>();
    page->mPageOrder = order;
    page->mCategory = category;
    return page;
}

class PaletteTest : public ::testing::Test
{
protected:
    void SetUp() override { SetEditorCategoryCatalogue(&mCatalogue); }
    void TearDown() override
    {
        // The global pointer refers to a member of this fixture, so it is cleared before that
        // member is destroyed.
        SetEditorCategoryCatalogue(nullptr);
        mPalette->Release();
    }
    ListingPropertyManager mManager;
    Catalogue mCatalogue;
    cPalette* mPalette = New<cPalette>();
};

} // namespace

// Orders 3, 1, 3, 2 come out as 1, 2, 3, 3, with the 3 that was added first ahead of the other. An
// index outside the list gives null.
TEST_F(PaletteTest, PagesAreKeptInOrderEqualOrdersInArrival)
{
    cPalettePage* pages[] = {Page(3), Page(1), Page(3), Page(2)};
    for (cPalettePage* page : pages)
        mPalette->AddPage(page);
    ASSERT_EQ(mPalette->GetPageCount(), 4);
    EXPECT_EQ(mPalette->GetPage(0), pages[1]);
    EXPECT_EQ(mPalette->GetPage(1), pages[3]);
    EXPECT_EQ(mPalette->GetPage(2), pages[0]);
    EXPECT_EQ(mPalette->GetPage(3), pages[2]);
    EXPECT_EQ(mPalette->GetPage(4), nullptr);
    EXPECT_EQ(mPalette->GetPage(-1), nullptr);
    for (cPalettePage* page : pages)
        page->Release();
}

TEST_F(PaletteTest, CategoriesFollowTheCatalogue)
{
    mCatalogue.Add(10, 1);
    mCatalogue.Add(20, 2);
    mCatalogue.Add(30, 3);
    for (int32_t category : {20, 30, 10, 20, 99})
    {
        cPalettePage* page = Page(0, category);
        mPalette->AddPage(page);
        // The palette holds its own reference, so the page can still be counted below.
        page->Release();
    }
    // 30 comes later than every listed one: appended; 10 goes first; 20 is not listed twice;
    // 99 is not in the catalogue.
    EXPECT_EQ(mPalette->GetCategories(), (std::vector<uint32_t>{10, 20, 30}));
    EXPECT_EQ(mPalette->CountPagesOfCategory(20), 2);
    // Counting looks at the pages themselves, so a category missing from the list still has its
    // page counted.
    EXPECT_EQ(mPalette->CountPagesOfCategory(99), 1);
    EXPECT_EQ(mPalette->CountPagesOfCategory(7), 0);
}

// List 1 has both properties and the key's instance, 0x111, wins; list 2 has only the fallback,
// 0x222; list 3 has neither and gives 0xFFFFFFFF. A new palette for each case keeps one result out
// of the next, and AddPage both returns the value and writes it to the page.
TEST_F(PaletteTest, PagesGetThePageValueOrItsFallback)
{
    cPropertyList* both = mManager.Make(1, 0x406B0100u);
    SetKey(both, kPageValue, {0x111, 0, 0});
    SetUInt32(both, kPageValueFallback, 0x222);
    cPropertyList* fallback = mManager.Make(2, 0x406B0100u);
    SetUInt32(fallback, kPageValueFallback, 0x222);
    mManager.Make(3, 0x406B0100u);
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 0x111}, {2, 0x222}, {3, 0xFFFFFFFFu}};
    for (const auto& [instance, expected] : cases)
    {
        cPalette* palette = New<cPalette>();
        ASSERT_TRUE(palette->ReadProperties({instance, kListType, 0}));
        cPalettePage* page = Page(0);
        EXPECT_EQ(palette->AddPage(page), expected);
        EXPECT_EQ(page->mPageValue, expected);
        page->Release();
        palette->Release();
    }
}

TEST_F(PaletteTest, ReadPropertiesTakesGroupZeroAsThePaletteGroup)
{
    cPropertyList* list = mManager.Make(5, 0x406B0100u);
    SetUInt32(list, kOrder, 4);
    SetBool(list, 0x09D306ABu, false);
    SetUInt32(list, 0x09C0585Au, 0x77);
    SetKey(list, 0x9A6AAAE5u, {0x55, 1, 2});
    EXPECT_FALSE(mPalette->ReadProperties({6, kListType, 0}));
    EXPECT_EQ(mPalette->mKey.mInstance, 0u); // nothing stored
    ASSERT_TRUE(mPalette->ReadProperties({5, kListType, 0}));
    EXPECT_EQ(mPalette->mKey.mGroup, 0x406B0100u);
    EXPECT_EQ(mPalette->mOrder, 4u);
    EXPECT_FALSE(mPalette->mTabTooltip);
    EXPECT_EQ(mPalette->mTabControlId, 0x77u);
    // Of the key {0x55, 1, 2} only the instance is kept. The two checks after this one cover
    // properties the list does not have.
    EXPECT_EQ(mPalette->mPanelLayoutId, 0x55u);
    EXPECT_EQ(mPalette->mPageValue, 0xFFFFFFFFu);
    EXPECT_EQ(mPalette->mpTabImageList, nullptr);
}

// b has order 1 and comes before a, order 2, though it was added later. HasSubPalette looks at
// direct children only, so it misses deep, which sits under a; FindSubPalette goes down the levels
// and finds it.
TEST_F(PaletteTest, SubPalettesAreSortedAndFoundDepthFirst)
{
    cPalette* a = New<cPalette>();
    cPalette* b = New<cPalette>();
    cPalette* deep = New<cPalette>();
    a->mOrder = 2;
    a->mKey.mInstance = 0xA;
    b->mOrder = 1;
    b->mKey.mInstance = 0xB;
    deep->mKey.mInstance = 0xD;
    a->AddSubPalette(deep);
    mPalette->AddSubPalette(a);
    mPalette->AddSubPalette(b);
    EXPECT_TRUE(a->mIsSubPalette);
    EXPECT_EQ(mPalette->GetSubPalette(0), b);
    EXPECT_EQ(mPalette->GetSubPalette(1), a);
    EXPECT_TRUE(mPalette->HasSubPalette(a));
    EXPECT_FALSE(mPalette->HasSubPalette(deep));
    EXPECT_EQ(mPalette->FindSubPalette(0xD), deep);
    EXPECT_EQ(mPalette->FindSubPalette(0xB), b);
    EXPECT_EQ(mPalette->FindSubPalette(0xE), nullptr);
    mPalette->Clear();
    EXPECT_EQ(mPalette->GetSubPaletteCount(), 0);
    // The one reference left is the test's own, from New.
    EXPECT_EQ(a->GetRefCount(), 1); // the palette let go of its reference
    for (cPalette* p : {a, b, deep})
        p->Release();
}
