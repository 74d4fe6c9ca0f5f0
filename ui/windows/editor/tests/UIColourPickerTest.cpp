// The window layer's colour picker over a small fake layout: its cells' colours against the
// rule worked out by hand and by tools/make_picker_layout.py (Python's colorsys), the nearest
// and default choices with the selection mark, presses that send the pick, the scaled places.

#include "ui/windows/editor/UIColourPicker.h"
#include "ui/windows/editor/EditorPaletteWidgets.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "ui/windows/IUILayouts.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

using OV::Editor::cUIColourPicker;

// Stands in for a window and stores what the picker sets on it. The count starts at 0, so mRefs is
// the number of references others hold, and Release never deletes: the fixture or the layout owns
// the object.
class Window final : public IUIWindow
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void GetArea(float area[4]) override { std::copy(mArea, mArea + 4, area); }
    void SetArea(const float area[4]) override { std::copy(area, area + 4, mArea); }
    // Keeps the left and top edges and moves the right and bottom ones; areas are stored as left,
    // top, right, bottom.
    void SetSize(float width, float height) override
    {
        mArea[2] = mArea[0] + width;
        mArea[3] = mArea[1] + height;
    }
    void SetFlag(uint32_t flag, bool on) override { mFlags = on ? mFlags | flag : mFlags & ~flag; }
    uint32_t GetWindowFlags() override { return mFlags; }
    void SetCaption(const std::u16string&) override {}
    void SetMaterial(IUIMaterial*) override {}
    void SetEventOwner(IUIWindowEvents*) override {}
    bool AddChild(IUIWindow*) override { return true; }
    bool RemoveChild(IUIWindow*) override { return true; }
    void RequestRedraw() override {}
    void SetFillColor(uint32_t argb) override { mFill = argb; }
    bool AddWindowProcedure(IUIWinProc* procedure) override
    {
        // Stored as a bare pointer without a reference, so a procedure has to be removed before
        // its owner goes away.
        mProcedures.push_back(procedure);
        return true;
    }
    bool RemoveWindowProcedure(IUIWinProc* procedure) override
    {
        std::erase(mProcedures, procedure);
        return true;
    }
    // A press of the button on the window, as the window manager hands it to its procedures.
    bool Press(uint32_t button = 1000)
    {
        sUIMessage message;
        message.mpWindow = this;
        message.mType = 6;
        message.mButton = button;
        // Works on a copy, so a procedure may add or remove procedures while it handles the press
        // without upsetting the loop.
        const std::vector<IUIWinProc*> procedures = mProcedures;
        bool taken = false;
        // The call stands before "|| taken", so each procedure sees the press even when an earlier
        // one has taken it.
        for (IUIWinProc* procedure : procedures)
            taken = procedure->HandleUIMessage(this, message) || taken;
        return taken;
    }
    std::vector<float> Area() const { return {mArea[0], mArea[1], mArea[2], mArea[3]}; }

    int32_t mRefs = 0;
    float mArea[4] = {0, 0, 0, 0};
    // Bit 0 is the shown state the tests look at. It starts set, so a window reads as hidden only
    // after the picker has hidden it.
    uint32_t mFlags = 1;
    uint32_t mFill = 0;
    std::vector<IUIWinProc*> mProcedures;
};

// A picker layout of columns x rows cells of 16 x 14 with gaps of 2 under a default bar, as the
// layout tool writes it, margin 2.
class Layout final : public IUILayout
{
public:
    Layout(int32_t columns, int32_t rows, bool withDefault) : mColumns(columns), mRows(rows), mWithDefault(withDefault) {}
    // Records the request before judging it, so a test can see what was asked for even when the
    // key is refused.
    bool Load(uint32_t key, uint32_t type, uint32_t group, bool, uint32_t) override
    {
        mLoaded = {key, type, group};
        if (key != 0x2AB48ADDu)
            return false;
        // Six columns give 2 + 6 x 18 = 110, and three rows give a height of 16 + 3 x 16 = 64, the
        // size of the fixture's window, so the grid starts out unscaled.
        const float right = 2.0f + float(mColumns) * 18.0f;
        Make(cUIColourPicker::kRootWindow, {0, 0, right, 16.0f + 16.0f * float(mRows)});
        for (int32_t row = 0; row < mRows; ++row)
            for (int32_t column = 0; column < mColumns; ++column)
            {
                const float left = 2.0f + 18.0f * float(column);
                const float top = 16.0f + 16.0f * float(row);
                // Ids advance by 16 for each row, so a grid may have at most 16 columns before a
                // cell would take the id of one in the next row.
                Make(cUIColourPicker::kCellBase + uint32_t(16 * row + column), {left, top, left + 16.0f, top + 14.0f});
            }
        if (mWithDefault)
            Make(cUIColourPicker::kDefaultCell, {2, 2, right - 2.0f, 14});
        // Has no area and starts with the shown flag set, so hiding it before the first choice is
        // up to the picker.
        Make(cUIColourPicker::kMarkWindow, {0, 0, 0, 0});
        return true;
    }
    void Unload() override { ++mUnloads; }
    void SetVisible(bool) override {}
    IWindowControl* FindControl(uint32_t) override { return nullptr; }
    void AddWindowProcedure(IWindowProcedure*) override {}
    void RemoveWindowProcedure(IWindowProcedure*) override {}
    // Only counts. The layout stays alive in Layouts, which lets a test check the counters after
    // the picker has released it.
    void Release() override { ++mReleases; }
    bool AttachToParent(IUIWindow* parent, bool, uint32_t) override
    {
        mpParent = parent;
        return true;
    }
    IUIWindow* FindWindowByID(uint32_t id, bool) override
    {
        // An unknown id gives null, which is how a caller can tell where the grid ends or that
        // there is no default bar.
        const auto it = mWindows.find(id);
        return it == mWindows.end() ? nullptr : it->second.get();
    }
    // Uses at(), which throws for an unknown id, so a wrong id ends the test instead of creating
    // an empty entry.
    Window& At(uint32_t id) { return *mWindows.at(id); }
    Window& Cell(int32_t column, int32_t row) { return At(cUIColourPicker::kCellBase + uint32_t(16 * row + column)); }

    int32_t mColumns, mRows;
    bool mWithDefault;
    std::vector<uint32_t> mLoaded;
    IUIWindow* mpParent = nullptr;
    int mUnloads = 0;
    int mReleases = 0;
    std::map<uint32_t, std::unique_ptr<Window>> mWindows;

private:
    void Make(uint32_t id, std::vector<float> area)
    {
        auto& window = mWindows[id];
        window = std::make_unique<Window>();
        std::copy(area.begin(), area.end(), window->mArea);
    }
};

// Keeps only the latest layout: a second CreateLayout destroys the one before it, so a test can
// have just one live picker on it. The grid size is read when the layout is created.
class Layouts final : public IUILayouts
{
public:
    IUILayout* CreateLayout(const char*) override
    {
        mLayout = std::make_unique<Layout>(mColumns, mRows, mWithDefault);
        return mLayout.get();
    }
    int32_t mColumns = 6;
    int32_t mRows = 3;
    bool mWithDefault = true;
    std::unique_ptr<Layout> mLayout;
};

// Collects the picks sent over the message server, copying their values out so that nothing
// depends on the message afterwards.
class Picks final : public Zo::Messaging::IHandler
{
public:
    struct sPick
    {
        IUIColourPicker* mpSender;
        uint32_t mDefault;
        uint32_t mColour;
    };
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        // The cast gives null for a null message or one of another type, and the id has to match
        // as well.
        if (const auto* picked = dynamic_cast<const cColourPickedMessage*>(message); picked && id == kMsgColourPicked)
            mPicks.push_back({picked->GetSender(), picked->GetDefaultChoice(), picked->GetColour()});
        return false;
    }
    std::vector<sPick> mPicks;
};

// Puts its own message server in place of the global one for the length of a test. The destructor
// releases the picker first, while that server is still in place, then removes the handler and
// restores the previous server.
class UIColourPickerTest : public ::testing::Test
{
protected:
    UIColourPickerTest() : mPrevious(GetMessageManager())
    {
        SetMessageManager(&mServer);
        mServer.AddHandler(static_cast<Zo::Messaging::IHandler*>(&mPicks), kMsgColourPicked);
        // Has to be done before Make, because the picker fits its cells to the area of this
        // window.
        std::copy(std::begin(kWindowArea), std::end(kWindowArea), mWindow.mArea);
    }
    ~UIColourPickerTest() override
    {
        if (mpPicker)
            mpPicker->Release();
        mServer.RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&mPicks), kMsgColourPicked,
                              Zo::Messaging::kPriorityAny);
        SetMessageManager(mPrevious);
    }
    // Creates the picker that the destructor releases. It keeps one pointer, so calling it twice
    // in a test would lose the first picker.
    cUIColourPicker& Make()
    {
        mpPicker = new cUIColourPicker(&mWindow, &mLayouts);
        // The 7 is an arbitrary page value that the first test reads back through GetPageValue.
        mpPicker->Setup(0x2AB48ADDu, 7);
        mpPicker->SetEnabled(true);
        return *mpPicker;
    }
    // Usable only after Make, since the layout does not exist until the picker has asked for it.
    Layout& L() { return *mLayouts.mLayout; }

    // The window the layout tool sizes the picker's window to: 110 x 64.
    static constexpr float kWindowArea[4] = {0, 0, 110, 64};
    Zo::Messaging::MessageServer* mPrevious;
    Zo::Messaging::MessageServer mServer;
    Picks mPicks;
    Window mWindow;
    Layouts mLayouts;
    cUIColourPicker* mpPicker = nullptr;
};

// Take column 2 of the top row: hue 0.2 at lightness 3/4 has channels 0.9, 1 and 0.5. floor(256 x
// 0.9) = 230 = 0xE6, 0.5 gives 0x80, and 1 would give 256 and is held at 0xFF, so the cell is
// 0xFFE6FF80.
TEST_F(UIColourPickerTest, EachCellTakesTheColourOfTheRuleWorkedOutForItsGrid)
{
    // Greys down the first column, hues 0, 0.2, 0.4, 0.6, 0.8 of a turn across the rest at the
    // lightnesses 3/4, 1/2 and 1/4, each channel floor(256 x) (colorsys.hls_to_rgb).
    const uint32_t expected[3][6] = {
        {0xFFFFFFFF, 0xFFFF8080, 0xFFE6FF80, 0xFF80FFB3, 0xFF80B3FF, 0xFFE680FF},
        {0xFF808080, 0xFFFF0000, 0xFFCCFF00, 0xFF00FF66, 0xFF0066FF, 0xFFCC00FF},
        {0xFF000000, 0xFF800000, 0xFF668000, 0xFF008033, 0xFF003380, 0xFF660080},
    };
    cUIColourPicker& picker = Make();
    // The test passes only the key; the type and group come from the picker.
    EXPECT_EQ(L().mLoaded, (std::vector<uint32_t>{0x2AB48ADDu, 0x0510A95Bu, 0x40464100u}));
    EXPECT_EQ(L().mpParent, &mWindow);
    // Nobody tells the picker the size of its grid, so it has to work out 6 x 3 from the windows
    // it finds in the layout.
    ASSERT_EQ(picker.GetColumns(), 6);
    ASSERT_EQ(picker.GetRows(), 3);
    ASSERT_EQ(picker.GetChoiceCount(), 18);
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 6; ++column)
        {
            SCOPED_TRACE(testing::Message() << "column " << column << ", row " << row);
            EXPECT_EQ(L().Cell(column, row).mFill, expected[row][column]);
            EXPECT_EQ(picker.GetChoiceColour(6 * row + column), expected[row][column]);
        }
    // White is the bar's colour until SetColour gives it another.
    EXPECT_EQ(L().At(cUIColourPicker::kDefaultCell).mFill, 0xFFFFFFFFu);
    EXPECT_EQ(picker.GetPageValue(), 7u);
}

// With n rows, row r has lightness 1 - (r + 1) / (n + 1): 1/2 for one row, 2/3 and 1/3 for two.
// The greys run from white in the first row to black in the last, and a single row has only white.
TEST_F(UIColourPickerTest, OtherGridSizesFollowTheSameRule)
{
    // One row: white, then lightness 1/2 at hues 0 and 1/2 (red, cyan). Two rows of two:
    // lightness 2/3 and 1/3 of red (0x55 = floor(256 / 3), 0xAA = floor(512 / 3)).
    const struct
    {
        int32_t mColumns, mRows;
        std::vector<uint32_t> mColours;
    } cases[] = {
        {3, 1, {0xFFFFFFFF, 0xFFFF0000, 0xFF00FFFF}},
        {2, 2, {0xFFFFFFFF, 0xFFFF5555, 0xFF000000, 0xFFAA0000}},
    };
    for (const auto& grid : cases)
    {
        std::vector<uint32_t> colours;
        for (int32_t row = 0; row < grid.mRows; ++row)
            for (int32_t column = 0; column < grid.mColumns; ++column)
                colours.push_back(cUIColourPicker::ChoiceColour(column, row, grid.mColumns, grid.mRows));
        EXPECT_EQ(colours, grid.mColours) << grid.mColumns << " x " << grid.mRows;
    }
}

TEST_F(UIColourPickerTest, APressOnACellSendsItsColourAndOnTheDefaultBarThePaintsOwnColour)
{
    cUIColourPicker& picker = Make();
    EXPECT_TRUE(L().Cell(1, 1).Press());
    const float teal[3] = {0.0f, 0.5f, 0.5f};
    // Sets the colour behind the default bar, not a choice in the grid. Each 0.5 becomes floor(256
    // x 0.5) = 0x80.
    picker.SetColour(teal);
    EXPECT_EQ(L().At(cUIColourPicker::kDefaultCell).mFill, 0xFF008080u);
    EXPECT_TRUE(L().At(cUIColourPicker::kDefaultCell).Press());
    ASSERT_EQ(mPicks.mPicks.size(), 2u);
    EXPECT_EQ(mPicks.mPicks[0].mpSender, &picker);
    EXPECT_EQ(mPicks.mPicks[0].mDefault, 0u);
    EXPECT_EQ(mPicks.mPicks[0].mColour, 0xFFFF0000u);
    EXPECT_EQ(mPicks.mPicks[1].mpSender, &picker);
    // A nonzero value marks a pick from the default bar. The receiver needs it, since the colour
    // alone could equally have come from a cell.
    EXPECT_NE(mPicks.mPicks[1].mDefault, 0u);
    EXPECT_EQ(mPicks.mPicks[1].mColour, 0xFF008080u);
    // The presses only send messages and leave no cell selected; -1 is also the value that stands
    // for the default choice.
    EXPECT_EQ(picker.GetSelected(), -1);
}

TEST_F(UIColourPickerTest, ARightPressOrAPressWhileDisabledPicksNothing)
{
    cUIColourPicker& picker = Make();
    // A press with another button is reported as not taken and sends nothing.
    EXPECT_FALSE(L().Cell(2, 0).Press(1002));
    picker.SetEnabled(false);
    EXPECT_FALSE(L().Cell(2, 0).Press());
    EXPECT_TRUE(mPicks.mPicks.empty());
    // Disabled, the picker's grid is hidden; enabled again it shows and takes presses.
    EXPECT_EQ(L().At(cUIColourPicker::kRootWindow).mFlags & 1u, 0u);
    picker.SetEnabled(true);
    EXPECT_EQ(L().At(cUIColourPicker::kRootWindow).mFlags & 1u, 1u);
    EXPECT_TRUE(L().Cell(2, 0).Press());
    EXPECT_EQ(mPicks.mPicks.size(), 1u);
}

// Indices run along the rows, 6 x row + column, so 16 is column 4 of row 2. For (0.05, 0, 0) the
// squared distance to black is 0.0025 and to dark red 0.2025, so black wins although the colour
// has a red tint.
TEST_F(UIColourPickerTest, TheNearestChoiceIsSelectedAndTheMarkStandsRoundIt)
{
    cUIColourPicker& picker = Make();
    // Before any choice the mark is hidden.
    EXPECT_EQ(L().At(cUIColourPicker::kMarkWindow).mFlags & 1u, 0u);
    const struct
    {
        float mColour[3];
        int32_t mIndex;
    } cases[] = {
        {{0.9f, 0.1f, 0.1f}, 7},   // nearest pure red (1, 0, 0)
        {{0.45f, 0.45f, 0.5f}, 6}, // mid grey (0.5, 0.5, 0.5)
        {{0.0f, 0.2f, 0.5f}, 16},  // dark blue (0, 0.2, 0.5)
        {{0.05f, 0.0f, 0.0f}, 12}, // black, nearer than dark red (0.5, 0, 0)
    };
    for (const auto& one : cases)
    {
        picker.SetNearestChoice(one.mColour);
        EXPECT_EQ(picker.GetSelected(), one.mIndex);
        // Turns the index back into column and row, so the mark is compared with where the cell
        // really is.
        const std::vector<float> cell = L().Cell(one.mIndex % 6, one.mIndex / 6).Area();
        // The mark reaches 2 beyond the cell on each side, exactly the gap between cells, so it
        // does not cover a neighbour.
        EXPECT_EQ(L().At(cUIColourPicker::kMarkWindow).Area(),
                  (std::vector<float>{cell[0] - 2, cell[1] - 2, cell[2] + 2, cell[3] + 2}));
        EXPECT_EQ(L().At(cUIColourPicker::kMarkWindow).mFlags & 1u, 1u);
    }
    picker.SetDefaultChoice();
    EXPECT_EQ(picker.GetSelected(), -1);
    // The default bar covers (2, 2) to (108, 14); growing it by 2 gives this area. Its index is
    // -1, so the mark's place tells this apart from having no choice.
    EXPECT_EQ(L().At(cUIColourPicker::kMarkWindow).Area(), (std::vector<float>{0, 0, 110, 16}));
    EXPECT_TRUE(mPicks.mPicks.empty()); // choices set from outside send nothing
}

TEST_F(UIColourPickerTest, AnotherAreaScalesTheCellsToTheWindow)
{
    cUIColourPicker& picker = Make();
    // The layout's extent: cells to 108 and 62 plus the margins of 2, 110 x 64 as the window.
    EXPECT_EQ(L().Cell(5, 2).Area(), (std::vector<float>{92, 48, 108, 62}));
    // 220 x 128 is twice the layout's 110 x 64. The offset (10, 20) belongs to the window alone.
    const float twice[4] = {10, 20, 230, 148};
    picker.SetScreenArea(twice);
    EXPECT_EQ(mWindow.Area(), (std::vector<float>{10, 20, 230, 148}));
    EXPECT_EQ(L().At(cUIColourPicker::kRootWindow).Area(), (std::vector<float>{0, 0, 220, 128}));
    // Cells are placed relative to the window, so they are scaled but not shifted: (2, 16, 18, 30)
    // becomes (4, 32, 36, 60).
    EXPECT_EQ(L().Cell(0, 0).Area(), (std::vector<float>{4, 32, 36, 60}));
    EXPECT_EQ(L().Cell(5, 2).Area(), (std::vector<float>{184, 96, 216, 124}));
    EXPECT_EQ(L().At(cUIColourPicker::kDefaultCell).Area(), (std::vector<float>{4, 4, 216, 28}));
}

TEST_F(UIColourPickerTest, ShutdownLetsTheCellsAndTheWindowGo)
{
    cUIColourPicker& picker = Make();
    // The fake starts at 0, so this one reference is the picker's own.
    EXPECT_EQ(mWindow.mRefs, 1);
    picker.Shutdown();
    // The windows hold bare pointers to their procedures, so any left behind would outlive the
    // picker they call.
    EXPECT_TRUE(L().Cell(0, 0).mProcedures.empty());
    EXPECT_TRUE(L().At(cUIColourPicker::kDefaultCell).mProcedures.empty());
    // The layout has to be unloaded and released once each. The picker object itself lives on
    // until the fixture's destructor releases it.
    EXPECT_EQ(L().mUnloads, 1);
    EXPECT_EQ(L().mReleases, 1);
    EXPECT_EQ(mWindow.mRefs, 0);
    EXPECT_EQ(picker.GetWindow(), nullptr);
}

TEST_F(UIColourPickerTest, TheWidgetsMakeAPickerOnlyWithAWindowAndLayouts)
{
    // Static so that the lambda can use it without a capture. The widgets call the lambda when a
    // picker is requested, so setting current after they were built still takes effect.
    static Layouts* current = nullptr;
    OV::Editor::cEditorPaletteWidgets widgets([]() -> IUILayouts* { return current; });
    EXPECT_EQ(widgets.CreateColourPicker(&mWindow), nullptr);
    current = &mLayouts;
    EXPECT_EQ(widgets.CreateColourPicker(nullptr), nullptr);
    IUIColourPicker* picker = widgets.CreateColourPicker(&mWindow);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->GetWindow(), &mWindow);
    // This picker was not made by Make, so the fixture does not know about it and the test has to
    // shut it down and release it.
    picker->Shutdown();
    picker->Release();
    // The static outlives the fixture, whose mLayouts it points to, so it must not keep that
    // address after the test.
    current = nullptr;
}

} // namespace
