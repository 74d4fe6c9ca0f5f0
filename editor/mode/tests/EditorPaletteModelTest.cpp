#include "editor/mode/EditorPaletteModel.h"
#include "editor/ui/PaletteCategory.h"
#include "editor/ui/PalettePage.h"
#include "editor/ui/tests/EditorUIFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace EditorUITest;

constexpr uint32_t kDefinition = 0x4A0B0042;
constexpr uint32_t kDefinitionGroup = 0x406B7000;
constexpr uint32_t kPageListGroup = 0x406B6B42; // 0x406B6B00 | the definition's low byte
constexpr uint32_t kPageGroup = 0x406B7101;
constexpr uint32_t kItemGroup = 0x406B6D01; // the page group with byte 1 = 0x6D, byte 3 = 0x40
constexpr uint32_t kPartGroup = 0x40606000;

struct EditorPaletteModelTest : ::testing::Test
{
    void SetUp() override
    {
        mpPrevious = GetPropertyManager();
        SetPropertyManager(&properties);
        SetInt32(properties.Make(kDefinition, kDefinitionGroup), 0x0332B28B, 2);
        for (uint32_t part = 1; part <= 4; ++part)
            SetKey(properties.Make(part, kPartGroup), 0x02196AD5, {0x0674AB27, 0, 0});
    }
    void TearDown() override { SetPropertyManager(mpPrevious); }

    Zo::ResourceKey Page(uint32_t instance, int32_t columns, int32_t rows, int32_t category, uint32_t order)
    {
        cPropertyList* page = properties.Make(instance, kPageGroup);
        SetInt32(page, 0x30A95517, columns);
        SetInt32(page, 0x033A8EC2, rows);
        SetInt32(page, 0x1B8716D6, category);
        SetUInt32(page, 0x09591F67, order);
        return {instance, kListType, kPageGroup};
    }
    void Items(uint32_t instance, const Zo::ResourceKey& page, const std::vector<uint32_t>& parts)
    {
        cPropertyList* list = properties.Make(instance, kItemGroup);
        SetKey(list, 0x1F7D3CF3, page);
        std::vector<Zo::ResourceKey> keys;
        for (uint32_t part : parts)
            keys.push_back({part, kListType, kPartGroup});
        SetKeys(list, 0xEEEAD734, keys);
    }

    ListingPropertyManager properties;
    IPropertyManager* mpPrevious = nullptr;
};

TEST_F(EditorPaletteModelTest, PagesAreFiledUnderTheirCategoriesAndParents)
{
    const Zo::ResourceKey a = Page(0xA, 3, 1, 5, 2);
    const Zo::ResourceKey b = Page(0xB, 2, 2, 7, 2);
    const Zo::ResourceKey c = Page(0xC, 1, 1, 5, 1);
    const Zo::ResourceKey missing{0xD, kListType, kPageGroup};
    Items(0x100, a, {1, 2});
    Items(0x101, b, {3});
    // Category 7's own list names category 9 as its parent.
    SetKey(properties.Make(7, kPageListGroup), 0xB35D7835, {9, kListType, kPageListGroup});
    SetKeys(properties.Make(0x1, kPageListGroup), 0xF21E733C, {a, b, missing, c});

    auto* model = new cEditorPaletteModel;
    model->AddRef();
    ASSERT_TRUE(model->Load({kDefinition, kListType, kDefinitionGroup}, 4));
    EXPECT_EQ(model->mValue, 4);
    EXPECT_EQ(model->mCurrentCategory, 2);

    // 5 and the parent 9 are top-level (both order 0, in order of first mention); 7 is 9's child.
    const auto& top = model->GetCategoryObjects();
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->mId, 5u);
    EXPECT_EQ(top[1]->mId, 9u);
    ASSERT_EQ(top[1]->GetChildren().size(), 1u);
    EXPECT_EQ(top[1]->GetChildren()[0]->mId, 7u);
    ASSERT_EQ(top[0]->GetPages().size(), 2u); // a and c; the missing page is dropped
    EXPECT_EQ(top[0]->GetPages()[0]->GetCellCount(), 3);
    EXPECT_EQ(top[0]->GetPages()[1]->GetCellCount(), 1);
    const cPalettePage* pageB = top[1]->GetChildren()[0]->GetPages().at(0);
    EXPECT_EQ(pageB->GetCellCount(), 4);
    EXPECT_NE(pageB->GetCell(0), nullptr);
    EXPECT_EQ(pageB->GetCell(1), nullptr);

    // The palette's page list, by page order (c's 1 before a's and b's 2, equal orders in
    // loading order), is the panel's.
    ASSERT_EQ(model->GetPageCount(), 3);
    EXPECT_EQ(model->GetPage(0), top[0]->GetPages()[1]);
    EXPECT_EQ(model->GetPage(1), top[0]->GetPages()[0]);
    EXPECT_EQ(model->GetPage(2), pageB);
    EXPECT_EQ(model->CountLoadedPages(), 3);
    EXPECT_EQ(model->CountLoadedItems(), 3);
    model->ReleaseItems();
    model->Release();
}

TEST_F(EditorPaletteModelTest, ADefinitionWithoutAListDoesNotLoad)
{
    auto* model = new cEditorPaletteModel;
    model->AddRef();
    EXPECT_FALSE(model->Load({0x4A0B0043, kListType, kDefinitionGroup}, -1));
    EXPECT_TRUE(model->Load({kDefinition, kListType, kDefinitionGroup}, -1)); // no page lists
    EXPECT_EQ(model->CountLoadedPages(), 0);
    EXPECT_FALSE(model->LoadPages({0x77, kListType, kPageListGroup}));
    model->Release();
}

TEST_F(EditorPaletteModelTest, TheDefinitionNamesThePanelLayoutAndWhetherThePanelOffersColourPickers)
{
    cPropertyList* definition = properties.Make(kDefinition, kDefinitionGroup);
    SetKey(definition, 0x9A6AAAE5, {0x89845153, 0x0510A95B, 0x40464100});
    SetBool(definition, 0x0AFA51EA, true);
    auto* model = new cEditorPaletteModel;
    model->AddRef();
    EXPECT_EQ(model->mPanelLayoutId, 0x89845152u); // the palette panel's own until loaded
    EXPECT_FALSE(model->mHasColourPickers);
    ASSERT_TRUE(model->Load({kDefinition, kListType, kDefinitionGroup}, -1));
    EXPECT_EQ(model->mPanelLayoutId, 0x89845153u);
    EXPECT_TRUE(model->mHasColourPickers);
    EXPECT_EQ(model->mKey, (Zo::ResourceKey{kDefinition, kListType, kDefinitionGroup}));
    model->Release();
}

// Sub-palettes are named by number (uint32 array 0x0769EEEE): number n is the definition of the
// same group with n as its instance's low byte. One naming itself is refused, one without a
// definition is not loaded, and palettes naming each other stop four deep.
TEST_F(EditorPaletteModelTest, SubPalettesByNumberAreTheDefinitionsOfTheirGroupWithTheirPages)
{
    const auto numbers = [](cPropertyList* list, std::vector<uint32_t> values) {
        ZoVariant array;
        array.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, values.data(), 4,
                     uint32_t(values.size()));
        list->SetProperty(0x0769EEEEu, array);
    };
    numbers(properties.Make(kDefinition, kDefinitionGroup), {0x42, 0x43, 0x44});
    numbers(properties.Make(0x4A0B0043, kDefinitionGroup), {0x42});
    const Zo::ResourceKey page = Page(0xA, 3, 1, 5, 2);
    Items(0x100, page, {1, 2});
    SetKeys(properties.Make(0x77, 0x406B6B43), 0xF21E733C, {page});
    auto* model = new cEditorPaletteModel;
    model->AddRef();
    ASSERT_TRUE(model->Load({kDefinition, kListType, kDefinitionGroup}, -1));
    EXPECT_EQ(model->GetPageCount(), 0);
    ASSERT_EQ(model->GetSubPaletteCount(), 1);
    const cPalette* sub = model->GetSubPalette(0);
    EXPECT_EQ(sub->mKey, (Zo::ResourceKey{0x4A0B0043, kListType, kDefinitionGroup}));
    EXPECT_TRUE(sub->mIsSubPalette);
    EXPECT_EQ(sub->GetPageCount(), 1);
    // 0x42 names 0x43, which names 0x42 again: four palettes deep, the last names none.
    const cPalette* deep = sub;
    for (int depth = 2; depth < 4; ++depth)
    {
        ASSERT_EQ(deep->GetSubPaletteCount(), 1) << depth;
        deep = deep->GetSubPalette(0);
    }
    EXPECT_EQ(deep->GetSubPaletteCount(), 0);
    model->Release();
}

} // namespace
