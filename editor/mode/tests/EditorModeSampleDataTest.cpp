// The editor configurations of the creature types in the default data's package, read by the
// mode as the program reads them.

#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/mode/EditorPaletteModel.h"
#include "editor/mode/PaletteActivationMessage.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorTuning.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/handles/EditorPartHandle.h"
#include "editor/tools/PartBudget.h"
#include "editor/tools/spine/SpinePhysicsWorld.h"
#include "editor/ui/PaletteCategory.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PaletteLayoutPage.h"
#include "editor/ui/PalettePage.h"
#include "app/resources/tests/DefaultPropertyLists.h"
#include "graphics/world/models/ModelWorld.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using namespace editormodetest;

struct SampleData : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        LoadDefaultPropertyLists(lists, {0x40600100u});
        SetPropertyManager(&lists);
    }
    KernelTest::FakePropertyManager lists;
};

TEST_F(SampleData, BothCreatureConfigurationsHoldTheEditorSettings)
{
    for (const uint32_t type : {0x465C50BAu, 0xF86BD1D6u})
    {
        auto* info = new cEditorCreatureInfo;
        info->mModelType = int32_t(type);
        mode->SetCreatureInfo(info);
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        ASSERT_NE(mode->GetConfiguration(), nullptr) << std::hex << type;
        const auto& settings = mode->GetSettings();
        EXPECT_EQ(mode->GetModelTypeId(), type);
        EXPECT_EQ(settings.mEditorModelType, 0x2B978C46u); // "crt"
        EXPECT_EQ(settings.mSaveDatabaseGroup, 0x04729A47u);
        EXPECT_FLOAT_EQ(settings.mWheelTimeLimit, 0.3f);
        EXPECT_FLOAT_EQ(settings.mWheelMoveTolerance, 10.0f);
        EXPECT_EQ(settings.mLimitCount1, 40);
        EXPECT_EQ(mode->GetBudget()->GetCount(0), 5000);
        EXPECT_EQ(mode->GetBudget()->GetCount(4), 2000);
        EXPECT_EQ(mode->GetBudget()->GetCount(5), 30);
        Zo::ResourceKey camera;
        EXPECT_TRUE(cPropertyList::GetKey(mode->GetConfiguration(), 0x300DB745u, camera));
        EXPECT_EQ(camera.mInstance, 0x2678728Bu);
        EXPECT_EQ(camera.mGroup, 0x40410100u);
        bool spine = false;
        EXPECT_TRUE(cPropertyList::GetBool(mode->GetConfiguration(), 0x100DE9E3u, spine));
        EXPECT_TRUE(spine);
        // The creature's spine world takes the chain of the creature the edit starts with.
        bool startsWithModel = false;
        EXPECT_TRUE(cPropertyList::GetBool(mode->GetConfiguration(), 0xD02BEDC8u, startsWithModel));
        EXPECT_TRUE(startsWithModel);
        // Links 0.16 wide: a new creature's vertebrae 3 x 0.08 = 0.24 apart, as the sample
        // creature's are.
        ASSERT_NE(mode->GetSpinePhysics(), nullptr);
        EXPECT_FLOAT_EQ(mode->GetSpinePhysics()->GetLinkHalfWidth(), 0.08f);
        // Every tool of the editor's tools, and for the game's creatures its two placement tools.
        std::vector<uint32_t> tools{0x855DE44Du, 0xBB46D99Au, 0x9F48C094u, 0xE931544Du, 0x67B68E4Du,
                                    0x8665F54Du, 0xA9910288u, 0x1B73114Cu, 0x5FDE642Eu, 0x2D35AF62u,
                                    0x9ED74A02u, 0xF48AB41Cu, 0x6125EE88u};
        if (type == 0xF86BD1D6u)
            tools.insert(tools.end(), {0xFAB2A3D8u, 0x58891023u});
        EXPECT_EQ(settings.mEnabledTools, tools);
        manager->SetModeById(kTrundleModeId);
    }
}

// Both configurations name the end handles' list, which shows the arrow (block 0x7B1C0015) as
// both of the handle's models, and stand the handles 0.65 beyond their vertebrae along the spine.
TEST_F(SampleData, TheSpinesEndHandlesShowTheArrowBeyondTheEnds)
{
    cPropertyList* handleList = nullptr;
    ASSERT_TRUE(lists.GetPropertyList(0x4A0B8002u, 0x40600100u, handleList));
    Zo::ResourceKey a, b;
    ASSERT_TRUE(cPropertyList::GetKey(handleList, cEditorPartHandle::kPropModelKeyA, a));
    ASSERT_TRUE(cPropertyList::GetKey(handleList, cEditorPartHandle::kPropModelKeyB, b));
    bool showB = false;
    EXPECT_TRUE(cPropertyList::GetBool(handleList, cEditorPartHandle::kPropShowModelB, showB));
    EXPECT_TRUE(showB);
    for (const Zo::ResourceKey& key : {a, b})
    {
        EXPECT_EQ(key.mInstance, 0x7B1C0015u);
        EXPECT_EQ(key.mGroup, 0x40606000u);
    }
    handleList->Release();

    cEditorTuning tuning;
    cEditorTuning* previous = GetEditorTuning();
    SetEditorTuning(&tuning);
    const Zo::Test::tOnScopeEnd restoreTuning{[&] { SetEditorTuning(previous); }};
    for (const uint32_t type : {0x465C50BAu, 0xF86BD1D6u})
    {
        tuning = cEditorTuning{};
        auto* info = new cEditorCreatureInfo;
        info->mModelType = int32_t(type);
        mode->SetCreatureInfo(info);
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        EXPECT_FLOAT_EQ(tuning.mEndHandleDistance, 0.65f) << std::hex << type;
        EXPECT_EQ(tuning.mEndHandleModelKey.mInstance, 0x4A0B8002u) << std::hex << type;
        EXPECT_EQ(tuning.mEndHandleModelKey.mGroup, 0x40600100u) << std::hex << type;
        manager->SetModeById(kTrundleModeId);
    }
}

// The parts' rotation rings: the ring block (0x0C1EF506 in the handles' group, the model an axis
// handle shows unless its part's block names another) names its own mesh and exactly the one
// deform channel an axis handle needs, read as the model world reads a description; and the
// sample tail's block switches its three rings from optional (shown only with the part effects
// on) to shown whenever it is hovered.
TEST(SampleRings, TheRingModelHasOneChannelAndTheTailShowsItsThreeRings)
{
    KernelTest::FakePropertyManager lists;
    LoadDefaultPropertyLists(lists, {0x40606000u, 0x40626000u}, "Editor.package");
    cPropertyList* ring = nullptr;
    ASSERT_TRUE(lists.GetPropertyList(0x0C1EF506u, 0x40606000u, ring));
    Zo::ResourceKey mesh;
    ASSERT_TRUE(cPropertyList::GetKey(ring, 0x00F9EFBBu, mesh));
    EXPECT_EQ(mesh.mInstance, 0x0C1EF506u);
    EXPECT_EQ(mesh.mGroup, 0x40606000u);
    const std::vector<ModelMorphChannel> channels = cModelWorld::ReadDeformChannels(ring);
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].id, 0x16AA4BA5u); // FNV-1 of "ringradius"
    EXPECT_FLOAT_EQ(channels[0].low, 0.0f);
    EXPECT_FLOAT_EQ(channels[0].high, 1.0f);
    ring->Release();

    cPropertyList* tail = nullptr;
    ASSERT_TRUE(lists.GetPropertyList(0x7B1C0003u, 0x40626000u, tail));
    for (const uint32_t shown : {0x04604B00u, 0x04604B01u, 0x04604B02u})
    {
        bool optional = true;
        EXPECT_TRUE(cPropertyList::GetBool(tail, shown, optional)) << std::hex << shown;
        EXPECT_FALSE(optional) << std::hex << shown;
    }
    tail->Release();
}

} // namespace

namespace {

// The default data's lists of the groups, listed by group as the program's property manager
// lists them.
class ListedDefaultLists : public KernelTest::FakePropertyManager
{
public:
    bool GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances) override
    {
        const auto it = mListing.find(group);
        if (it == mListing.end())
            return false;
        instances = it->second;
        return !instances.empty();
    }
    std::map<uint32_t, std::vector<uint32_t>> mListing;
};

TEST(SamplePalette, TheGamesPartsPaletteShowsTheFiveSampleBlocksOnTwoPages)
{
    ListedDefaultLists lists;
    LoadDefaultPropertyLists(lists, {0x40000000u, 0x406B7000u, 0x406B6B01u, 0x406B7101u, 0x406B6D01u},
                             "AppProperties.package", &lists.mListing);
    LoadDefaultPropertyLists(lists, {0x40606000u, 0x40616000u, 0x40626000u, 0x40636000u, 0x40646000u},
                             "Editor.package", &lists.mListing);
    IPropertyManager* previous = GetPropertyManager();
    SetPropertyManager(&lists);
    const Zo::Test::tOnScopeEnd restoreProperties{[&] { SetPropertyManager(previous); }};
    for (const uint32_t definition : {0x0A11E001u, 0x4A0B0001u})
    {
        auto* palette = new cEditorPaletteModel;
        palette->AddRef();
        ASSERT_TRUE(palette->Load({definition, 0x00B1B104u, definition == 0x0A11E001u ? 0x40000000u : 0x406B7000u},
                                  -1));
        // Category 1 (body, head, tail) and category 2 (leg, foot), a row of three cells each.
        const auto& categories = palette->GetCategoryObjects();
        ASSERT_EQ(categories.size(), 2u);
        EXPECT_EQ(categories[0]->mId, 1u);
        EXPECT_EQ(categories[1]->mId, 2u);
        ASSERT_EQ(categories[0]->GetPages().size(), 1u);
        ASSERT_EQ(categories[1]->GetPages().size(), 1u);
        const cPalettePage* trunk = categories[0]->GetPages()[0];
        const cPalettePage* limbs = categories[1]->GetPages()[0];
        ASSERT_EQ(trunk->GetCellCount(), 3);
        ASSERT_EQ(limbs->GetCellCount(), 3);
        const uint32_t trunkBlocks[3] = {0x7B1C0001u, 0x7B1C0002u, 0x7B1C0003u};
        for (int32_t cell = 0; cell < 3; ++cell)
        {
            ASSERT_NE(trunk->GetCell(cell), nullptr) << cell;
            EXPECT_EQ(trunk->GetCell(cell)->GetItemKey().mInstance, trunkBlocks[cell]);
        }
        ASSERT_NE(limbs->GetCell(0), nullptr);
        ASSERT_NE(limbs->GetCell(1), nullptr);
        EXPECT_EQ(limbs->GetCell(0)->GetItemKey().mInstance, 0x7B1C0004u);
        EXPECT_EQ(limbs->GetCell(1)->GetItemKey().mInstance, 0x7B1C0005u);
        EXPECT_EQ(limbs->GetCell(2), nullptr);
        ASSERT_EQ(palette->GetPageCount(), 2); // by page order: 1, 2
        EXPECT_EQ(palette->GetPage(0), trunk);
        EXPECT_EQ(palette->GetPage(1), limbs);
        EXPECT_EQ(palette->CountLoadedPages(), 2);
        EXPECT_EQ(palette->CountLoadedItems(), 5);
        palette->ReleaseItems();
        palette->Release();
    }
}

} // namespace

namespace {

// The paint palette: one page of three paints of two colours (the ember a whole paint) along its
// top row, each with its colours and the pickers it offers, as the paint lists of the default
// data give them.
TEST(SamplePalette, ThePaintPaletteShowsThreePaintsOfTwoColoursOnItsPage)
{
    ListedDefaultLists lists;
    LoadDefaultPropertyLists(lists, {0x406B7000u, 0x406B6B02u, 0x406B7102u, 0x406B6D02u, 0x406A0200u},
                             "AppProperties.package", &lists.mListing);
    IPropertyManager* previous = GetPropertyManager();
    SetPropertyManager(&lists);
    const Zo::Test::tOnScopeEnd restoreProperties{[&] { SetPropertyManager(previous); }};
    auto* palette = new cEditorPaletteModel;
    palette->AddRef();
    ASSERT_TRUE(palette->Load({0x4A0B0002u, 0x00B1B104u, 0x406B7000u}, -1));
    EXPECT_TRUE(palette->mHasColourPickers);
    ASSERT_EQ(palette->GetPageCount(), 1);
    const cPalettePage* page = palette->GetPage(0);
    ASSERT_EQ(page->GetCellCount(), 9); // three by three, the paints along the top row
    struct Paint
    {
        uint32_t mInstance;
        float mColourA[3], mColourB[3];
        float mPicker2;
        uint32_t mKind;
    };
    // The ember paint is a whole paint: dropped on the creature, its skin slots' colours.
    const Paint paints[3] = {{0x2E4F6A81u, {0.55f, 0.4f, 0.25f}, {0.9f, 0.85f, 0.7f}, 1, 0xBD110A25u},
                             {0x4A0B4001u, {0.8f, 0.1f, 0.05f}, {1, 0.8f, 0.2f}, 1, 0xDEE3D8A8u},
                             {0x4A0B4002u, {0.3f, 0.35f, 0.45f}, {1, 1, 1}, 0, 0xBD110A25u}};
    for (int32_t cell = 0; cell < 3; ++cell)
    {
        const cPaletteItemRecord* item = page->GetCell(cell);
        ASSERT_NE(item, nullptr) << cell;
        EXPECT_EQ(item->GetItemKey().mInstance, paints[cell].mInstance);
        EXPECT_EQ(item->GetItemKey().mGroup, 0x406A0200u);
        EXPECT_EQ(item->GetKind(), paints[cell].mKind);
        cPropertyList* list = nullptr;
        ASSERT_TRUE(lists.GetPropertyList(paints[cell].mInstance, 0x406A0200u, list));
        if (paints[cell].mKind == 0xDEE3D8A8u)
        {
            uint32_t count = 0;
            const float* slots = nullptr;
            ASSERT_TRUE(cPropertyList::GetArrayColorRGB(list, 0xB0E066A8u, count, slots));
            EXPECT_EQ(std::vector<float>(slots, slots + 3 * count),
                      (std::vector<float>{0.8f, 0.1f, 0.05f, 1, 0.8f, 0.2f, 1, 1, 1}));
        }
        float a[3], b[3], picker1 = 0, picker2 = -1;
        ASSERT_TRUE(cPropertyList::GetColorRGB(list, 0x921A7B98u, a));
        ASSERT_TRUE(cPropertyList::GetColorRGB(list, 0x921A7B99u, b));
        ASSERT_TRUE(cPropertyList::GetFloat(list, 0x025E49BBu, picker1));
        ASSERT_TRUE(cPropertyList::GetFloat(list, 0x0265FB07u, picker2));
        list->Release();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(a[i], paints[cell].mColourA[i]) << cell;
            EXPECT_FLOAT_EQ(b[i], paints[cell].mColourB[i]) << cell;
        }
        EXPECT_EQ(picker1, 1.0f);
        EXPECT_EQ(picker2, paints[cell].mPicker2);
    }
    palette->ReleaseItems();
    palette->Release();
}

// The paint palette's first sub-palette (palette 3) has a page of its own, the slate and the
// ember paints in the top row, and a panel layout of its own; its second is the colour
// sub-palette (palette 4), in the same panel layout; the paint palette's preview creature's list
// names the model it shows, the sample creature the game builds.
TEST(SamplePalette, ThePaintPalettesSubPaletteHasAPageOfTwoPaintsAndThePreviewCreatureItsModel)
{
    ListedDefaultLists lists;
    LoadDefaultPropertyLists(lists, {0x406B7000u, 0x406B6B02u, 0x406B7102u, 0x406B6D02u, 0x406B6B03u, 0x406B7103u,
                                     0x406B6D03u, 0x406A0200u, 0x40606000u, 0x496BFB26u},
                             "AppProperties.package", &lists.mListing);
    IPropertyManager* previous = GetPropertyManager();
    SetPropertyManager(&lists);
    const Zo::Test::tOnScopeEnd restoreProperties{[&] { SetPropertyManager(previous); }};
    auto* palette = new cEditorPaletteModel;
    palette->AddRef();
    ASSERT_TRUE(palette->Load({0x4A0B0002u, 0x00B1B104u, 0x406B7000u}, -1));
    ASSERT_EQ(palette->GetSubPaletteCount(), 2);
    EXPECT_EQ(palette->GetSubPalette(1)->mKey.mInstance, 0x4A0B0004u);
    EXPECT_EQ(palette->GetSubPalette(1)->mPanelLayoutId, 0x89845154u);
    const cPalette* sub = palette->GetSubPalette(0);
    EXPECT_EQ(sub->mKey.mInstance, 0x4A0B0003u);
    EXPECT_EQ(sub->mPanelLayoutId, 0x89845154u);
    EXPECT_FALSE(sub->mHasColourPickers);
    ASSERT_EQ(sub->GetPageCount(), 1);
    const cPalettePage* page = sub->GetPage(0);
    ASSERT_EQ(page->GetCellCount(), 9);
    const uint32_t paints[2] = {0x4A0B4002u, 0x4A0B4001u};
    for (int32_t cell = 0; cell < 2; ++cell)
    {
        const cPaletteItemRecord* item = page->GetCell(cell);
        ASSERT_NE(item, nullptr) << cell;
        EXPECT_EQ(item->GetItemKey().mInstance, paints[cell]);
    }
    // The third cell: the sample creature's paint template, its picture named by the creature's
    // own list.
    const cPaletteItemRecord* creature = page->GetCell(2);
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(creature->GetItemKey(), (Zo::ResourceKey{0x92BEA8A0u, 0x2B978C46u, 0x496BFB26u}));
    EXPECT_EQ(creature->GetKind(), 0x0674AB27u);
    EXPECT_EQ(creature->GetPictureKey(), (Zo::ResourceKey{0x4A0B5001u, 0x2F7D0004u, 0x406A0200u}));
    EXPECT_EQ(page->GetCell(3), nullptr);
    cPropertyList* preview = nullptr;
    ASSERT_TRUE(lists.GetPropertyList(0xEF4519FFu, 0x40606000u, preview));
    Zo::ResourceKey model;
    EXPECT_TRUE(cPropertyList::GetKey(preview, 0x13C6A371u, model));
    EXPECT_EQ(model.mInstance, 0x6E76B39Au);
    EXPECT_EQ(model.mGroup, 0x40626200u);
    preview->Release();
    palette->Release();
}

} // namespace

namespace {

// The paint palette's colour sub-palette (its second) has a page of three colour items along its
// top row (teal, violet and amber, as their lists give them): each a colour (kind 0x17D37D90)
// with its one colour, shown by the page as a paint cell (the group item class, whose group is
// the page's value) that is dragged onto the model like the paints. Dropped on the creature in
// the paint mode, the item's colour becomes the creature's first skin colour, one undo step each.
struct SamplePaintColours : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        LoadDefaultPropertyLists(lists,
                                 {0x406B7000u, 0x406B6B02u, 0x406B7102u, 0x406B6D02u, 0x406B6B03u, 0x406B7103u,
                                  0x406B6D03u, 0x406B6B04u, 0x406B7104u, 0x406B6D04u, 0x406A0200u},
                                 "AppProperties.package", &lists.mListing);
        SetPropertyManager(&lists);
    }
    ListedDefaultLists lists;
};

TEST_F(SamplePaintColours, TheColourSubPalettesPageHoldsThreeColoursEachPaintingTheCreatureDroppedOnIt)
{
    struct Colour
    {
        uint32_t mInstance;
        ModelColor mColour;
    };
    const Colour colours[3] = {{0x4A0B4101u, {0.1f, 0.6f, 0.55f}},
                               {0x4A0B4102u, {0.5f, 0.2f, 0.7f}},
                               {0x4A0B4103u, {1, 0.6f, 0.1f}}};
    auto* palette = new cEditorPaletteModel;
    palette->AddRef();
    ASSERT_TRUE(palette->Load({0x4A0B0002u, 0x00B1B104u, 0x406B7000u}, -1));
    ASSERT_EQ(palette->GetSubPaletteCount(), 2);
    const cPalette* colourPalette = palette->GetSubPalette(1);
    ASSERT_EQ(colourPalette->GetPageCount(), 1);
    const cPalettePage* page = colourPalette->GetPage(0);
    ASSERT_EQ(page->GetCellCount(), 9);
    EXPECT_EQ(page->GetCell(3), nullptr) << "only the top row";

    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->mbRealSnapshots = true;
    mode->SetSubMode(1, false);
    cEditorModel* model = mode->GetModel();
    ASSERT_NE(model, nullptr);
    model->mModelType = ModelType::kTribeCreature;
    model->SetSkinColor(0, 1, 1, 1);
    model->SetSkinColor(1, 0, 0, 1);
    mode->PushUndo(false, nullptr);
    for (int32_t column = 0; column < 3; ++column)
    {
        SCOPED_TRACE(column);
        cPaletteItemRecord* item = page->GetCell(column);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetItemKey(), (Zo::ResourceKey{colours[column].mInstance, 0x00B1B104u, 0x406A0200u}));
        EXPECT_EQ(item->GetKind(), 0x17D37D90u);
        EXPECT_EQ(item->GetPictureKey(), (Zo::ResourceKey{colours[column].mInstance, 0x2F7D0004u, 0x406A0200u}));
        const cPaletteLayoutPage::sItemClass shown = cPaletteLayoutPage::ClassOfKind(item->GetKind(), 0x1234u);
        EXPECT_EQ(shown.mClassId, cPaletteLayoutPage::kClassGroup);
        EXPECT_EQ(shown.mArgument, 0x1234);

        const size_t before = mode->GetUndoCount();
        auto* message = new cPaletteActivationMessage(int32_t(0xECCC3657u), Zo::ResourceKey{}, item);
        message->AddRef();
        EXPECT_TRUE(mode->HandleMessage(kMsgPaletteItemActivated, message));
        message->Release();
        EXPECT_EQ(model->GetSkinColor(0), colours[column].mColour);
        EXPECT_EQ(model->GetSkinColor(1), (ModelColor{0, 0, 1})) << "the second slot keeps its colour";
        EXPECT_EQ(mode->GetUndoCount(), before + 1);
    }
    // Undone, the creature has the colour before the last drop.
    mode->Undo(false, true);
    EXPECT_EQ(mode->GetModel()->GetSkinColor(0), colours[1].mColour);
    palette->ReleaseItems();
    palette->Release();
}

} // namespace
