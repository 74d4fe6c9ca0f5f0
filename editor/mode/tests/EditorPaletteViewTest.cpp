// The editor mode's palette views: each palette that loads is shown by a palette panel on its
// window of the editor screen, the build palette on 0xF006F308 and the paint palette on
// 0xF006F309; a palette whose window the screen lacks gets no view, and the views go with
// the palettes.

#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/tools/PartBudget.h"
#include "editor/ui/EditorBudget.h"
#include "editor/ui/PalettePanel.h"
#include "editor/ui/PalettePanelContext.h"
#include "editor/ui/tests/FakeAnimNeighbours.h"
#include "editor/ui/tests/FakePaletteWidgets.h"
#include "editor/ui/tests/FakeWindows.h"

#include <gtest/gtest.h>

namespace {

using namespace editormodetest;
using namespace EditorUITest;

constexpr uint32_t kBuildPalette = 0xF5CBE065u;
constexpr uint32_t kPaintPalette = 0x7A926123u;
constexpr uint32_t kBuildWindow = 0xF006F308u;
constexpr uint32_t kPaintWindow = 0xF006F309u;
constexpr uint32_t kPanelLayout = 0x89845152u;
constexpr uint32_t kDefinitionGroup = 0x406B7000u;

struct EditorPaletteViewTest : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        EditorUINeighbours().mpLayouts = &layouts;
        auto& panel = layouts.mWindowsOf[kPanelLayout];
        panel[cPalettePanel::kRoot] = {0, 0, 120, 400};
        panel[cPalettePanel::kContent] = {0, 5, 120, 365};
        screenWindow.mArea[2] = 120;
        screenWindow.mArea[3] = 400;
        // Two palette definitions (no pages) named by the configuration.
        properties.List(0x0A11E001u, kDefinitionGroup);
        properties.List(0x0A11E002u, kDefinitionGroup);
        SetKey(Config(), kBuildPalette, 0x0A11E001u, 0, kDefinitionGroup);
        SetKey(Config(), kPaintPalette, 0x0A11E002u, 0, kDefinitionGroup);
        mode->mbRealPalettes = true;
    }

    NeighboursInPlace neighbours;
    KeyedLayouts layouts;
    FakeWindow screenWindow;
};

TEST_F(EditorPaletteViewTest, APaletteIsShownOnItsScreenWindowAndOnlyThere)
{
    struct Case
    {
        uint32_t mWindow;
        bool mBuildShown;
        bool mPaintShown;
    };
    for (const Case& c : {Case{kBuildWindow, true, false}, Case{kPaintWindow, false, true}, Case{0, false, false}})
    {
        mode->mScreenWindows.clear();
        if (c.mWindow)
            mode->mScreenWindows[c.mWindow] = &screenWindow;
        layouts.mMade.clear();
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        // Both palettes load whether shown or not.
        ASSERT_NE(mode->GetBuildPaletteModel(), nullptr);
        ASSERT_NE(mode->GetPaintPaletteModel(), nullptr);
        EXPECT_EQ(mode->GetBuildPaletteView() != nullptr, c.mBuildShown) << std::hex << c.mWindow;
        EXPECT_EQ(mode->GetPaintPaletteView() != nullptr, c.mPaintShown) << std::hex << c.mWindow;
        if (c.mWindow)
        {
            // The panel's layout fills the screen's window and its root is shown.
            KeyedLayout* panel = layouts.Loaded(kPanelLayout);
            ASSERT_NE(panel, nullptr);
            FakeWindow* root = panel->Window(cPalettePanel::kRoot);
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(AreaOf(root), (Area{0, 0, 120, 400}));
            EXPECT_TRUE(root->GetWindowFlags() & 1u);
        }
        else
            EXPECT_EQ(layouts.Loaded(kPanelLayout), nullptr);
        manager->SetModeById(kTrundleModeId);
        // The views go with the palettes (the next edit builds both again).
        mode->ReleasePalettes();
        EXPECT_EQ(mode->GetBuildPaletteView(), nullptr);
        EXPECT_EQ(mode->GetPaintPaletteView(), nullptr);
        EXPECT_EQ(mode->GetBuildPaletteModel(), nullptr);
    }
}

} // namespace

namespace {

// The view's screen window is found once, when the view is built, and kept with a count
// beside it: the frames' ticks search the screen no more, and the count goes with the view.
TEST_F(EditorPaletteViewTest, TheViewsWindowIsFoundOnceAndKeptUntilTheViewGoes)
{
    const int32_t refsBefore = screenWindow.mRefs;
    mode->mScreenWindows[kBuildWindow] = &screenWindow;
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    ASSERT_NE(mode->GetBuildPaletteView(), nullptr);
    const int lookups = mode->mScreenLookups;
    for (int frame = 0; frame < 3; ++frame)
        mode->UpdatePaletteViews(0.016f);
    EXPECT_EQ(mode->mScreenLookups, lookups);
    EXPECT_GT(screenWindow.mRefs, refsBefore);
    manager->SetModeById(kTrundleModeId);
    mode->ReleasePalettes();
    EXPECT_EQ(screenWindow.mRefs, refsBefore);
}

} // namespace

namespace {

// The palettes' context carries the editor budget, whose six counters follow the part
// budget's counts, limits and links from frame to frame; it goes with the palettes.
TEST_F(EditorPaletteViewTest, ThePalettesContextCarriesTheEditorBudgetInStepWithThePartBudget)
{
    mode->mScreenWindows[kBuildWindow] = &screenWindow;
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    cPalettePanel* view = mode->GetBuildPaletteView();
    ASSERT_NE(view, nullptr);
    cEditorBudget* budget = mode->GetPaletteBudget();
    ASSERT_NE(budget, nullptr);
    ASSERT_NE(view->GetContext(), nullptr);
    EXPECT_EQ(view->GetContext()->GetBudget(), budget);
    cPartBudget* parts = mode->GetBudget();
    ASSERT_NE(parts, nullptr);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(budget->GetCount(i), parts->GetCount(i)) << i;

    // Each counter follows on the part budget's change notice, its limit and link with it,
    // without waiting for a frame.
    parts->SetLimit(0, 500);
    parts->SetLink(1, 3);
    parts->SetCount(0, 321);
    parts->SetCount(5, 7);
    parts->SetCount(1, 2);
    EXPECT_EQ(budget->GetCount(0), 321);
    EXPECT_EQ(budget->GetLimit(0), 500);
    EXPECT_EQ(budget->GetCount(5), 7);
    EXPECT_EQ(budget->GetCount(1), 2);
    EXPECT_EQ(budget->GetLink(1), 3);
    EXPECT_EQ(budget->GetCount(6), 0) << "six counters";
    // A part that spends the whole cost budget leaves the palette none either.
    parts->Add(0, -321);
    EXPECT_EQ(budget->GetCount(0), 0);
    // Only the part budget's notices are followed: the copy's own and another owner's are not.
    budget->SetCount(5, 1);
    EXPECT_EQ(budget->GetCount(5), 1);
    SendCounterChanged(&screenWindow, 5);
    EXPECT_EQ(budget->GetCount(5), 1);
    // A frame does not ask the part budget again.
    parts->SetLimit(2, 9);
    mode->UpdatePaletteViews(0.016f);
    EXPECT_EQ(budget->GetLimit(2), 0);

    manager->SetModeById(kTrundleModeId);
    mode->ReleasePalettes();
    EXPECT_EQ(mode->GetPaletteBudget(), nullptr);
}

} // namespace
