// The game editor's palette tabs, asked through the real editor screen's source: the build and
// the paint palette each get palette tabs on their screen window, whose first panel is the
// palette's view; the paint book's further palette gets a panel of its own and the two palettes
// get generated tabs, laid out in the tab layout's button area; the tabs go with the views.

#include "editor/mode/game/GamePaletteTabs.h"
#include "editor/mode/game/GameEditorScreen.h"

#include "editor/mode/game/EditorScreenHooks.h"
#include "editor/mode/game/tests/TreeWindow.h"
#include "editor/mode/game/tests/support/GameEditorModeFixture.h"
#include "editor/ui/EditorSharedUI.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/PalettePanel.h"
#include "editor/ui/tests/FakePaletteWidgets.h"

#include "app/kernel/PropertyList.h"

#include <gtest/gtest.h>

namespace {

using namespace gameeditortest;
using game_test::TreeLayout;
using game_test::TreeLayouts;

constexpr uint32_t kBuildWindow = 0xF006F308u;
constexpr uint32_t kPaintWindow = 0xF006F309u;
constexpr uint32_t kDefinitionGroup = 0x406B7000u;
constexpr uint32_t kBookGroup = 0x40600100u;
constexpr uint32_t kTabLayoutType = 0x0510A95Bu;
constexpr uint32_t kTabLayoutGroup = 0x40464100u;
constexpr uint32_t kPaintTabLayout = 0x4A0BC002u;

void SetKey(cPropertyList& list, uint32_t id, uint32_t instance, uint32_t type, uint32_t group)
{
    ZoVariant key;
    key.SetKey(ZoVariant::Key{{instance, type, group}});
    list.SetProperty(id, key);
}

struct GamePaletteTabsTest : GameEditorFixture
{
    void SetUp() override
    {
        GameEditorFixture::SetUp();
        mSavedUI = EditorUINeighbours();
        mSavedScreens = EditorScreenHooks();
        mSavedStats = EditorStatsDefaults();
        EditorUINeighbours().mpLayouts = &mLayouts;
        EditorUINeighbours().mpPaletteWidgets = &mWidgets;
        mWidgets.mTabSize[0] = 56;
        mWidgets.mTabSize[1] = 24;
        // Every layout has the screen's top window and palette windows, and the tab layout's
        // panel parent over the palette window's 120 x 400 with the button area below it.
        mLayouts.mFill = [](TreeLayout& layout) {
            layout.mRoot.Add(cEditorSharedUI::kTopWindow, {0, 0, 800, 600});
            layout.mRoot.Add(kBuildWindow, {0, 40, 120, 440});
            layout.mRoot.Add(kPaintWindow, {0, 40, 120, 440});
            layout.mRoot.Add(cPaletteTabs::kPanelParent, {0, 0, 120, 400});
            layout.mRoot.Add(cPaletteTabs::kButtonArea, {0, 404, 120, 428});
            layout.mRoot.Add(cPalettePanel::kRoot, {0, 0, 120, 400});
        };
        EditorStatsDefaults().mTelemetry = [](const char*, const char*) {};
        EditorStatsDefaults().mOpenFlashScreens = false;
        InstallGameEditorScreens();
        // The build palette alone in its book; the paint palette's book adds a colour palette
        // and names its own tab layout.
        for (uint32_t instance : {0x0A11E001u, 0x4A0B0002u, 0x4A0B0004u})
            properties.List(instance, kDefinitionGroup);
        SetKey(Config(), 0xF5CBE065u, 0x0A11E001u, 0, kDefinitionGroup);
        SetKey(Config(), 0x7A926123u, 0x4A0B0002u, 0, kDefinitionGroup);
        SetKey(Config(), cGamePaletteBook::kCfgPaintBook, 0x4A0BB002u, 0, kBookGroup);
        cPropertyList& book = properties.List(0x4A0BB002u, kBookGroup);
        const Zo::ResourceKey further[] = {{0x4A0B0004u, 0, kDefinitionGroup}, {0x4A0B0009u, 0, kDefinitionGroup}};
        // The second further palette has no definition: it is left out.
        cPropertyList::SetArrayKey(&book, cGamePaletteBook::kPropertyPalettes, 2, further);
        SetKey(book, cGamePaletteBook::kPropertyTabLayout, kPaintTabLayout, 0, 0);
    }
    void TearDown() override
    {
        if (manager->GetCurrentMode() == static_cast<IAppMode*>(mode))
            manager->SetModeById(kTrundleModeId);
        cAppModeEditor::SetScreenHooks({});
        EditorScreenHooks() = mSavedScreens;
        EditorStatsDefaults() = mSavedStats;
        EditorUINeighbours() = mSavedUI;
        GameEditorFixture::TearDown();
    }
    sGameEditorScreen* Session() const { return static_cast<sGameEditorScreen*>(mode->GetGameScreen()); }
    IEditorScreenHost& Host() const { return Session()->mSource; }
    // The layout loaded with the key's instance (null: none).
    TreeLayout* LoadedWith(uint32_t instance) const
    {
        for (const auto& layout : mLayouts.mLayouts)
            for (const auto& load : layout->mLoads)
                if (load[0] == instance && load[1] == kTabLayoutType && load[2] == kTabLayoutGroup)
                    return layout.get();
        return nullptr;
    }

    TreeLayouts mLayouts;
    EditorUITest::FakeWidgets mWidgets;
    sEditorUINeighbours mSavedUI;
    sEditorScreenHooks mSavedScreens;
    sEditorStatsNeighbours mSavedStats;
};

TEST_F(GamePaletteTabsTest, EachPaletteIsShownByTheTabsOfItsBookAndOnlyABookOfTwoGetsTabs)
{
    EnterWithInventory();
    ASSERT_NE(Session(), nullptr);
    cPaletteTabs* build = Host().GetPaletteTabs(0);
    cPaletteTabs* paint = Host().GetPaletteTabs(1);
    ASSERT_NE(build, nullptr);
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(Host().GetPaletteTabs(2), nullptr);
    EXPECT_EQ(Host().GetPaletteTabs(-1), nullptr);

    // The views are the books' first panels; the build book of one palette has no tab.
    EXPECT_EQ(build->GetPanel(0), mode->GetBuildPaletteView());
    EXPECT_EQ(build->GetPanel(1), nullptr);
    EXPECT_TRUE(build->GetTabs().empty());
    EXPECT_FALSE(build->HasGeneratedTabs());
    ASSERT_NE(LoadedWith(IPaletteBook::kDefaultTabLayout), nullptr);

    // The paint book: its palette and the colour palette, each with a panel and a generated tab
    // numbered in order; the first is selected.
    EXPECT_EQ(paint->GetPanel(0), mode->GetPaintPaletteView());
    ASSERT_NE(paint->GetPanel(1), nullptr);
    EXPECT_EQ(paint->GetPanel(2), nullptr);
    EXPECT_TRUE(paint->HasGeneratedTabs());
    const std::vector<std::pair<uint32_t, int32_t>> ids = {{0u, 0}, {1u, 1}};
    EXPECT_EQ(paint->GetTabIds(), ids);
    EXPECT_EQ(paint->GetSelectedIndex(), 0);
    ASSERT_NE(LoadedWith(kPaintTabLayout), nullptr);

    // Two 56 x 24 tabs in the 120 x 24 area: no scaling, the gap (120 - 112) / 3, so the first
    // spans 8/3 to 8/3 + 56 and the second 16/3 + 56 to 16/3 + 112, both at the top.
    ASSERT_EQ(paint->GetTabs().size(), 2u);
    const float expected[2][4] = {{8.0f / 3, 0, 8.0f / 3 + 56, 24}, {16.0f / 3 + 56, 0, 16.0f / 3 + 112, 24}};
    for (size_t i = 0; i < 2; ++i)
    {
        float area[4];
        paint->GetTabs()[i]->GetArea(area);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(area[k], expected[i][k], 1e-4f) << "tab " << i << " edge " << k;
    }

    // Both palette windows are shown and the build mode shows the build palette's panel alone.
    const auto shown = [](IUIWindow* window) { return window && (window->GetWindowFlags() & 1u) != 0; };
    EXPECT_TRUE(shown(mode->GetScreenElement(kBuildWindow)));
    EXPECT_TRUE(shown(mode->GetScreenElement(kPaintWindow)));
    EXPECT_TRUE(shown(build->GetPanel(0)->GetWindow(cPalettePanel::kRoot)));
    EXPECT_FALSE(shown(paint->GetPanel(0)->GetWindow(cPalettePanel::kRoot)));
    EXPECT_FALSE(shown(paint->GetPanel(1)->GetWindow(cPalettePanel::kRoot)));
    // Only the build palette's tabs are shown, the paint palette's tab row is not.
    EXPECT_TRUE(shown(build->GetTopWindow()));
    EXPECT_FALSE(shown(paint->GetTopWindow()));
    // The paint mode shows the paint book's selected panel and tab row in its place.
    ASSERT_TRUE(mode->SetSubMode(1, false));
    mode->Update(0.0f, 0.016f);
    EXPECT_FALSE(shown(build->GetPanel(0)->GetWindow(cPalettePanel::kRoot)));
    EXPECT_TRUE(shown(paint->GetPanel(0)->GetWindow(cPalettePanel::kRoot)));
    EXPECT_FALSE(shown(paint->GetPanel(1)->GetWindow(cPalettePanel::kRoot)));
    EXPECT_FALSE(shown(build->GetTopWindow()));
    EXPECT_TRUE(shown(paint->GetTopWindow()));

    // A click on the second tab shows the colour palette's panel.
    sUIMessage click;
    click.mType = cPaletteTabs::kClick;
    click.mControl = 1;
    EXPECT_TRUE(paint->HandleUIMessage(paint->GetTabs()[1], click));
    EXPECT_EQ(paint->GetSelectedIndex(), 1);
    EXPECT_FALSE(shown(paint->GetPanel(0)->GetWindow(cPalettePanel::kRoot)));
    EXPECT_TRUE(shown(paint->GetPanel(1)->GetWindow(cPalettePanel::kRoot)));
}

TEST_F(GamePaletteTabsTest, TheTabsGoWithTheViewsAndComeBackWithTheNextEdit)
{
    EnterWithInventory();
    ASSERT_NE(Host().GetPaletteTabs(1), nullptr);
    TreeLayout* tabLayout = LoadedWith(kPaintTabLayout);
    ASSERT_NE(tabLayout, nullptr);
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    EXPECT_EQ(mode->GetPaletteTabs(0), nullptr);
    EXPECT_EQ(mode->GetPaletteTabs(1), nullptr);
    EXPECT_EQ(mode->GetPaintPaletteView(), nullptr);
    EXPECT_EQ(tabLayout->mUnloads, 1);

    EnterWithInventory();
    ASSERT_NE(Session(), nullptr);
    EXPECT_NE(Host().GetPaletteTabs(0), nullptr);
    ASSERT_NE(Host().GetPaletteTabs(1), nullptr);
    EXPECT_EQ(Host().GetPaletteTabs(1)->GetPanel(0), mode->GetPaintPaletteView());
}

} // namespace
