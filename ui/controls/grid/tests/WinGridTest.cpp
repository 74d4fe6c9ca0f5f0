/*
 * Drives a real grid inside a window manager with fake time and test fonts, and checks its styles,
 * geometry, contents, input and drawing. The fixture builds the manager, a root window and one
 * grid, and collects the grid's messages in a list through a window procedure on the root. Changes
 * to cells or sizes show up after Layout(), so tests call it before they read geometry or paint.
 * Input tests post mouse messages or call the handlers directly. Drawing tests record a paint and
 * turn its vertices into coloured rectangles in drawing order.
 */
#include "ui/controls/grid/WinGrid.h"

#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/RenderableReader.h"
#include "ui/controls/framework/testing/TextTestFonts.h"
#include "ui/controls/framework/testing/VirtualTime.h"
#include "ui/controls/framework/testing/WindowFakes.h"
#include "ui/controls/scrollbar/WinScrollbar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace Zo::AxlWin {
namespace {

// Registered with the style manager in SetUp and removed in TearDown; a test that needs measured
// or drawn text sets it as the font.
constexpr uint32_t kStyleId = 0x6F00A001u;

// One message seen by the root window. The defaulted comparison covers the type and the data, so a
// test can compare a whole note at once.
struct Note
{
    uint32_t mType;
    std::vector<int32_t> mData;
    bool operator==(const Note&) const = default;
};

// A texture without pixels. The reference counts are constants and Release deletes nothing, which
// allows a static instance.
struct cTexture final : ITexture
{
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    void* AsInterface(uint32_t id) override { return id == kIID_ITexture ? this : nullptr; }
    bool Upload() override { return true; }
    void Unload() override {}
    void* GetRaster() override { return nullptr; }
};

// Answers to one interface id, 0x1234, so that a query with another id can be seen to fail. As
// with the texture, releasing it has no effect.
struct cObject final : IClassObject
{
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    void* AsInterface(uint32_t id) override { return id == 0x1234u ? this : nullptr; }
};

class WinGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Startup(nullptr));
        mManager.SetTextLayout(&mFonts.mTypesetter);
        // The size is posted as a message and takes effect when the queue is processed, so that
        // happens before the root becomes the main window.
        mManager.PostScreenSize(400.0f, 300.0f);
        mManager.ProcessMessages();
        // The fixture keeps a reference of its own, so the root is still valid in TearDown after
        // the manager has shut down.
        mpRoot->AddRef();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        // Glyphs of 10, lines of 13.
        ZoText::GetStyleManager(true)->AddStyle(kStyleId, mFonts.mStyle);
        mNotes.mOnMessage = [this](WinMessage& m) {
            // The current-cell message is read as two numbers, column and row; the other grid
            // messages kept here are read as three. That is why it is tested for first.
            const auto* data = m.Get<int32_t>(3);
            if (m.mType == kGridMsgCurrentCellChanged)
                mSeen.push_back({m.mType, {data[0], data[1]}});
            else if (m.mType >= kGridMsgCellPressed && m.mType <= kGridMsgHoverChanged)
                mSeen.push_back({m.mType, {data[0], data[1], data[2]}});
            return false;
        };
        mpRoot->AddWinProc(&mNotes);
        mpGrid = NewAllocated<WinGrid>("test/WinGrid", nullptr);
        mpGrid->AddRef();
        // Margins of 5 leave 100 by 200 pixels for cells. With the default sizes that is one
        // column of 100 and ten rows of 20, which the numbers in the tests rely on.
        mpGrid->SetArea({0, 0, 110, 210});
        ASSERT_TRUE(mpRoot->AddChild(mpGrid));
        mManager.ProcessMessages();
    }
    void TearDown() override
    {
        // The manager goes first, while the windows still have the fixture's references. The style
        // is removed before Shutdown() ends the services it is registered with.
        mManager.Shutdown();
        mpGrid->Release();
        mpRoot->Release();
        ZoText::GetStyleManager(true)->RemoveStyle(kStyleId);
        Shutdown();
    }
    // The assertion ends this helper, not the calling test, which runs on with the failure
    // recorded.
    void Text(int32_t c, int32_t r, const char16_t* text, int32_t mode = 0)
    {
        ASSERT_TRUE(mpGrid->SetCellText(c, r, text, 0, mode, false));
    }
    // The marker tells a cell that isn't there from one that holds an empty text.
    std::u16string At(int32_t c, int32_t r)
    {
        std::u16string out;
        return mpGrid->GetCellText(c, r, out) ? out : u"<none>";
    }
    // Sends a press and its release at the same point and processes the queue after each, so the
    // grid has handled both on return. The time does not move by itself; tests advance the clock
    // between presses.
    void Press(float x, float y, uint32_t held = kHeldPrimary)
    {
        WinMessage m = MakeMessage(kMsgMouseDown);
        m.SetFloat(0, x).SetFloat(1, y).SetUInt(2, held).SetInt(3, kMouseButtonPrimary);
        mManager.PostInput(m);
        mManager.ProcessMessages();
        WinMessage up = MakeMessage(kMsgMouseUp);
        up.SetFloat(0, x).SetFloat(1, y).SetUInt(2, 0).SetInt(3, kMouseButtonPrimary);
        mManager.PostInput(up);
        mManager.ProcessMessages();
    }
    // Leaves out the hover messages, which mouse input may cause along the way, so that tests can
    // compare exact lists.
    std::vector<uint32_t> Types() const
    {
        std::vector<uint32_t> out;
        for (const Note& n : mSeen)
            if (n.mType != kGridMsgHoverChanged)
                out.push_back(n.mType);
        return out;
    }
    // Calls Paint() directly and returns what was recorded. The start colour is set beforehand, so
    // a fill that sets no colour of its own can be recognized by it.
    Testing::Recorded Painted(uint32_t startColour = 0xFFFFFFFFu)
    {
        DrawContext2D dc(&mManager);
        dc.SetColor(startColour);
        PaintContext paint(&dc);
        mpGrid->Paint(&paint);
        return Testing::TakeRecorded(dc);
    }
    struct Quad
    {
        WinRect mRect;
        uint32_t mColour;
        bool mTextured;
    };
    // Takes the vertices four at a time and keeps their bounds, the first vertex's colour and
    // whether a texture was bound. The drawing order is kept, so the first entry is the first
    // thing painted. Glyphs and images are textured, while fills and frames are not.
    static std::vector<Quad> QuadsOf(const Testing::Recorded& r)
    {
        std::vector<Quad> out;
        for (const auto& command : r.mCommands)
            for (size_t i = 0; i + 3 < command.mVertices.size(); i += 4)
                out.push_back({Testing::Bounds({command.mVertices.begin() + long(i), command.mVertices.begin() + long(i) + 4}),
                               command.mVertices[i].mColor, command.mpTexture != nullptr});
        return out;
    }

    // Members are destroyed in reverse order, so the clock and the fonts outlive the manager that
    // uses them.
    Testing::VirtualTime mTime;
    Testing::cTextTestFonts mFonts;
    WindowManager mManager;
    Window* mpRoot = Window::Create(nullptr);
    WinGrid* mpGrid = nullptr;
    Testing::cRecordingWinProc mNotes{0, 0xFFFFFFFFu};
    std::vector<Note> mSeen;
};

// ---- styles ------------------------------------------------------------------------------

TEST_F(WinGridTest, AFreshGridResolvesEveryCellToTheDefaultStyle)
{
    // Nothing has been set yet, so the result comes entirely from the default layer.
    GridCellStyle want;
    want.mFont = 0;
    // Four pairs of text and background: normal, disabled, highlighted and selected.
    const uint32_t colours[8] = {0xFF000000u, 0xFFFFFFFFu, 0xFFC0C0C0u, 0xFFFFFFFFu,
                                 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u};
    std::copy(std::begin(colours), std::end(colours), want.mColors);
    want.mWrap = 1, want.mHAlign = 2, want.mVAlign = 6;
    // Resolving a style takes any coordinates, including a negative column and a row far beyond
    // the contents.
    for (auto [c, r] : {std::pair{0, 0}, std::pair{7, 3}, std::pair{-4, 100000}})
    {
        GridCellStyle got;
        ASSERT_TRUE(mpGrid->GetCellStyle(c, r, got));
        EXPECT_EQ(got, want) << c << "," << r;
    }
    EXPECT_EQ(mpGrid->GetGridFlags(), 0x19BE6u);
}

TEST_F(WinGridTest, LayersMergeRowThenColumnThenCell)
{
    // Sets colour 1 on one column, starting at column 2. Row 9 has no style of its own, so the
    // cell there shows the column's layer over the default.
    ASSERT_TRUE(mpGrid->SetColumnColor(0xFF112233u, 1, 2, 1));
    GridCellStyle s;
    mpGrid->GetCellStyle(2, 9, s);
    EXPECT_EQ(s.mColors[1], 0xFF112233u) << "the normal background";
    EXPECT_EQ(s.mColors[0], 0xFF000000u);
    EXPECT_EQ(s.mColors[5], 0xFF000000u);
    mpGrid->GetCellStyle(1, 9, s);
    EXPECT_EQ(s.mColors[1], 0xFFFFFFFFu) << "other columns keep theirs";
    EXPECT_FALSE(mpGrid->SetColumnColor(1, 8, 0, 1)) << "colour index above 7";

    // Row 4 gets both alignments, column 2 a horizontal one with 0 for the vertical. In cell (2,
    // 4) the column's 3 replaces the row's 4, but the 0 lets the row's 7 through.
    ASSERT_TRUE(mpGrid->SetRowAlignment(4, 1, 4, 7));
    ASSERT_TRUE(mpGrid->SetColumnAlignment(2, 1, 3, 0));
    mpGrid->GetCellStyle(2, 4, s);
    EXPECT_EQ(s.mHAlign, 3) << "the column wins over the row";
    EXPECT_EQ(s.mVAlign, 7) << "the column leaves vertical unset";
    mpGrid->GetCellStyle(1, 4, s);
    EXPECT_EQ(s.mHAlign, 4);
    ASSERT_TRUE(mpGrid->SetCellAlignment(2, 4, 2, 0));
    mpGrid->GetCellStyle(2, 4, s);
    EXPECT_EQ(s.mHAlign, 2) << "the cell wins over both";

    // Wrap differs from colours and alignments: 0 is a real value here, and 255 is the one that
    // means unset.
    ASSERT_TRUE(mpGrid->SetCellWrap(5, 5, 0));
    mpGrid->GetCellStyle(5, 5, s);
    EXPECT_EQ(s.mWrap, 0) << "wrap 0 overrides the default 1";
    ASSERT_TRUE(mpGrid->SetCellWrap(5, 5, 255));
    mpGrid->GetCellStyle(5, 5, s);
    EXPECT_EQ(s.mWrap, 1) << "255 inherits";
}

TEST_F(WinGridTest, SettingARowStyleResetsItsSizes)
{
    // Row 3 gets a height of its own first, so that there is something to lose.
    ASSERT_TRUE(mpGrid->SetRowHeight(3, 1, 50));
    EXPECT_EQ(mpGrid->RowHeight(3), 50.0f);
    GridCellStyle style;
    style.mColors[0] = 0xFF00FF00u;
    // Column -1 addresses the style of the whole row instead of a cell. Setting it replaces the
    // row's record, and both sizes go back to -1, so a height has to be set after the style.
    ASSERT_TRUE(mpGrid->SetCellStyle(-1, 3, style));
    GridLineInfo* info = nullptr;
    ASSERT_TRUE(mpGrid->GetRowInfo(3, info));
    EXPECT_EQ(info->mSize, -1.0f);
    EXPECT_EQ(info->mMeasured, -1.0f);
    EXPECT_EQ(info->mStyle.mColors[0], 0xFF00FF00u);
}

TEST_F(WinGridTest, ReadingAnUnsetHeaderTextCreatesAnEmptyEntry)
{
    // The start value shows that the text is really overwritten with an empty one.
    std::u16string text = u"x";
    ASSERT_TRUE(mpGrid->GetColumnHeaderText(4, text));
    EXPECT_EQ(text, u"");
    EXPECT_EQ(mpGrid->GetColumnHeaderTextCount(), 1u);
    EXPECT_EQ(mpGrid->ColumnHeaderList().size(), 1u) << "the list is as long as the entries";
    const char16_t* loaded[] = {u"A", nullptr, u"B"};
    // The list is packed: "B" is third in the array but lands at index 1, because the null before
    // it takes no index.
    mpGrid->SetColumnHeaderList(loaded, 3);
    mpGrid->GetColumnHeaderText(1, text);
    EXPECT_EQ(text, u"B") << "null strings are skipped";
}

// ---- geometry ----------------------------------------------------------------------------

TEST_F(WinGridTest, VisibleColumnsCountAFractionAbove5Hundredths)
{
    // The extra 10 in the area makes up for the margins. Columns are 100 wide, so 240 shows two
    // and a share of 0.4, while the 0.05 left over at 205 is not above the threshold and is
    // dropped.
    struct Case
    {
        float mCellsWidth;
        float mVisible;
    };
    for (const Case& c : {Case{250, 2.5f}, Case{240, 2.4f}, Case{205, 2.0f}})
    {
        mpGrid->SetGridFlags(kGridOpenColumns | kGridOpenRows);
        mpGrid->SetArea({0, 0, c.mCellsWidth + 10.0f, 210});
        mManager.ProcessMessages();
        mpGrid->Layout();
        float columns = 0, rows = 0;
        mpGrid->GetVisibleCounts(columns, rows);
        EXPECT_FLOAT_EQ(columns, c.mVisible) << c.mCellsWidth;
        EXPECT_FLOAT_EQ(rows, 10.0f);
    }
}

// An area smaller than its margins leaves a cells rectangle of negative size: nothing shows
// (a negative share of a line once reached the scroll bars as a huge negative count).
TEST_F(WinGridTest, ACellsAreaOfNegativeSizeShowsNothing)
{
    // 4 pixels less two margins of 5 leave -6 in both directions. The counts start at -1 so that a
    // call that writes nothing would be noticed.
    mpGrid->SetGridFlags(kGridOpenColumns | kGridOpenRows);
    mpGrid->SetArea({0, 0, 4, 4});
    mManager.ProcessMessages();
    mpGrid->Layout();
    float columns = -1, rows = -1;
    mpGrid->GetVisibleCounts(columns, rows);
    EXPECT_EQ(columns, 0.0f);
    EXPECT_EQ(rows, 0.0f);
}

TEST_F(WinGridTest, ScrollingRowsFillsTheViewAtTheEnd)
{
    mpGrid->SetGridFlags(kGridOpenColumns | kGridOpenRows);
    mpGrid->Layout();
    // Scrolling up from the first row succeeds and stays at row 0.
    ASSERT_TRUE(mpGrid->ScrollRows(-5));
    EXPECT_EQ(mpGrid->GetFirstRow(), 0);
    mpGrid->ScrollRows(1000000);
    EXPECT_EQ(mpGrid->GetFirstRow(), 1000000) << "open rows without a count never limit";

    mpGrid->SetScrollPosition(0, 0);
    // Without the open flags the rows end at the last used one, so the scroll now has a limit.
    mpGrid->SetGridFlags(0);
    for (int r = 0; r < 30; ++r)
        Text(0, r, u"x");
    // The height is fixed at 20 to make the sum exact: 200 pixels hold ten rows, so the last
    // possible first row is 30 - 10 = 20.
    mpGrid->SetRowHeight(0, 30, 20);
    mpGrid->Layout();
    mpGrid->ScrollRows(100);
    EXPECT_EQ(mpGrid->GetFirstRow(), 20) << "the last ten rows fill the 200 pixels";
}

TEST_F(WinGridTest, RowsOfNoHeightEndTheLayoutAndTheScroll)
{
    // Rows of height 0 never fill the view, so a walk that waits for the height to be used up
    // would not end. Layout has to stop by itself.
    mpGrid->SetGridFlags(kGridOpenColumns | kGridOpenRows | kGridFixedRows);
    mpGrid->SetDefaultRowHeight(0);
    ASSERT_TRUE(mpGrid->Layout());
    float columns = 0, rows = 0;
    mpGrid->GetVisibleCounts(columns, rows);
    EXPECT_GT(rows, 1000.0f) << "as many as the walk takes";
    // With the largest count and the largest step, adding them in 32 bits would overflow and could
    // leave a negative first row.
    mpGrid->SetCounts(-1, 2147483647);
    mpGrid->Layout();
    ASSERT_TRUE(mpGrid->ScrollRows(2147483647));
    EXPECT_GE(mpGrid->GetFirstRow(), 0);
}

TEST_F(WinGridTest, WithOneHeaderStripNothingThereIsClassified)
{
    // Expects that with the column strip alone a point inside it belongs to no area. Both strips
    // must be on before the corner and the row headers are reported.
    mpGrid->SetGridFlags(kGridColumnHeaders | kGridOpenColumns | kGridOpenRows);
    mpGrid->Layout();
    int32_t area = -1;
    int32_t cell[2] = {-1, -1};
    EXPECT_FALSE(mpGrid->HitTestCell(20, 10, area, cell)) << "the column strip alone";
    EXPECT_EQ(area, kGridAreaNone);
    mpGrid->SetGridFlags(kGridColumnHeaders | kGridRowHeaders | kGridOpenColumns | kGridOpenRows);
    mpGrid->Layout();
    EXPECT_TRUE(mpGrid->HitTestCell(10, 10, area, cell));
    EXPECT_EQ(area, kGridAreaCorner);
    // The row strip: right of the margin, below the header height, left of 80.
    EXPECT_TRUE(mpGrid->HitTestCell(20, 40, area, cell));
    EXPECT_EQ(area, kGridAreaRowHeader);
    EXPECT_EQ(cell[0], 0);
    EXPECT_EQ(cell[1], 0) << "the first row spans 25 to 45";
    // The row strip ends at 80, so 95 is already in the first column, at the same height as the
    // row header before.
    EXPECT_TRUE(mpGrid->HitTestCell(95, 40, area, cell));
    EXPECT_EQ(area, kGridAreaCells);
    EXPECT_EQ(cell[0], 0);
    EXPECT_EQ(cell[1], 0);
}

TEST_F(WinGridTest, FirstColumnKeepsNegativesFirstRowDoesNot)
{
    // Both setters get -3, and just the row is raised to 0.
    mpGrid->SetFirstColumn(-3);
    mpGrid->SetFirstRow(-3);
    int32_t c = 0, r = 0;
    mpGrid->GetFirstCell(c, r);
    EXPECT_EQ(c, -3);
    EXPECT_EQ(r, 0);
}

TEST_F(WinGridTest, AGrowingTextRaisesItsRowOnTheNextLayout)
{
    mpGrid->SetDefaultFont(kStyleId);
    // The default is set below the line height of 13, so the text decides how tall the row is: 13
    // + 2 = 15 for one line, 39 + 2 = 41 for three.
    mpGrid->SetDefaultRowHeight(10);
    Text(0, 0, u"a");
    mpGrid->Layout();
    EXPECT_EQ(mpGrid->RowHeight(0), 13.0f + 2.0f) << "one line and the inset";
    Text(0, 0, u"a\nb\nc");
    mpGrid->Layout();
    EXPECT_EQ(mpGrid->RowHeight(0), 3.0f * 13.0f + 2.0f);
}

TEST_F(WinGridTest, ScrollBarsFollowTheVisibleCountsAndThePassRunsTwiceAtMost)
{
    // Open rows are switched off here, since a grid without an end would need the bar even when
    // empty.
    mpGrid->SetGridFlags(kGridVerticalScrollbar);
    mpGrid->Layout();
    EXPECT_EQ(mpGrid->GetVerticalScrollbar(), nullptr) << "an empty grid shows everything";
    for (int r = 0; r < 15; ++r)
        Text(0, r, u"x");
    // 15 rows of 20 need 300 pixels, and the view has 200.
    mpGrid->SetRowHeight(0, 15, 20);
    const uint32_t before = mpGrid->GetLayoutPassCount();
    mpGrid->Layout();
    ASSERT_NE(mpGrid->GetVerticalScrollbar(), nullptr);
    // The first pass finds that rows don't fit and adds the bar; the second lays out the narrower
    // cells. A further pass would mean that the layout doesn't settle.
    EXPECT_EQ(mpGrid->GetLayoutPassCount() - before, 2u) << "the new bar changes the cells rect once";
    // The bar takes the right 16 pixels, 94 to 110, over the full height. Less the margin of 5,
    // the cells end at 89.
    EXPECT_EQ(mpGrid->GetVerticalScrollbar()->GetArea(), (WinRect{94, 0, 110, 210}));
    EXPECT_EQ(mpGrid->GetVerticalScrollbar()->GetMaximum(), 15);
    EXPECT_EQ(mpGrid->GetVerticalScrollbar()->GetPageSize(), 10);
    WinRect cells;
    mpGrid->GetCellsRect(cells);
    EXPECT_EQ(cells, (WinRect{5, 5, 89, 205}));
    // Deletes from row 3 to the end. The three rows left need 60 pixels, so the bar is taken away
    // again.
    mpGrid->DeleteRows(3, 2147483647, 1);
    mpGrid->Layout();
    EXPECT_EQ(mpGrid->GetVerticalScrollbar(), nullptr);
}

TEST_F(WinGridTest, TheScrollBarsMoveTheFirstCell)
{
    for (int r = 0; r < 40; ++r)
        Text(0, r, u"x");
    mpGrid->SetGridFlags(kGridVerticalScrollbar | kGridOpenColumns);
    mpGrid->Layout();
    WinScrollbar* bar = mpGrid->GetVerticalScrollbar();
    ASSERT_NE(bar, nullptr);
    // Sets the value as a user's drag would and notifies. The grid takes it as the first row and
    // asks for a new layout, but does not run one at once.
    bar->SetValue(7, true);
    EXPECT_EQ(mpGrid->GetFirstRow(), 7);
    EXPECT_TRUE(mpGrid->IsLayoutPending());
}

// ---- content -----------------------------------------------------------------------------

TEST_F(WinGridTest, AppendPositionsFollowTheLastUsedCell)
{
    // Appending in a row looks at that row's last used column, 6, and gives 7.
    Text(6, 4, u"six");
    Text(kGridAppend, 4, u"seven");
    int32_t c = 0, r = 0;
    ASSERT_TRUE(mpGrid->GetLastSetCell(c, r));
    EXPECT_EQ(c, 7);
    EXPECT_EQ(r, 4);
    Text(kGridAppend, 9, u"first");
    mpGrid->GetLastSetCell(c, r);
    EXPECT_EQ(c, 0) << "an empty row starts at 0";
    // Appending in a column works the same way. Column 7 ends at row 4, so the text goes to row 5,
    // although row 9 is in use in column 0.
    Text(7, kGridAppend, u"below");
    mpGrid->GetLastSetCell(c, r);
    EXPECT_EQ(r, 5);
}

TEST_F(WinGridTest, InsertModesShiftTheRow)
{
    // Cells from the target on move one to the right to make room: "a", "b" and "c" go from 3, 4,
    // 5 to 4, 5, 6.
    Text(2, 0, u"z");
    Text(3, 0, u"a");
    Text(4, 0, u"b");
    Text(5, 0, u"c");
    Text(3, 0, u"n", kGridShiftRight);
    EXPECT_EQ(At(3, 0), u"n");
    EXPECT_EQ(At(4, 0), u"a");
    EXPECT_EQ(At(5, 0), u"b");
    EXPECT_EQ(At(6, 0), u"c");
    EXPECT_EQ(At(2, 0), u"z") << "the cell before the target stays";

    // Shifting left moves the target and the cells before it, so "a" and "b" go from 2 and 3 to 1
    // and 2, and the new text takes column 3.
    Text(2, 1, u"a");
    Text(3, 1, u"b");
    Text(3, 1, u"n", kGridShiftLeft);
    EXPECT_EQ(At(1, 1), u"a");
    EXPECT_EQ(At(2, 1), u"b");
    EXPECT_EQ(At(3, 1), u"n");
}

TEST_F(WinGridTest, SortingRowsMovesWholeRowsAndPutsMissingKeysLast)
{
    // Rows are sorted by column 1. Row 2 has no cell there, so it goes last, and column 0 shows
    // that rows move as a whole.
    Text(0, 0, u"r0");
    Text(1, 0, u"b");
    Text(0, 1, u"r1");
    Text(1, 1, u"a");
    Text(0, 2, u"r2");
    ASSERT_TRUE(mpGrid->SortRows(1, false, true, nullptr));
    EXPECT_EQ(At(0, 0), u"r1");
    EXPECT_EQ(At(1, 0), u"a");
    EXPECT_EQ(At(0, 1), u"r0");
    EXPECT_EQ(At(1, 1), u"b");
    EXPECT_EQ(At(0, 2), u"r2");
    EXPECT_EQ(At(1, 2), u"<none>");

    // Sorted rows are also packed to the top: the keys come from rows 5 to 7 and end up in rows 0
    // to 2, leaving the old places empty.
    mpGrid->RemoveAllCells();
    Text(0, 5, u"c");
    Text(0, 6, u"a");
    Text(0, 7, u"b");
    mpGrid->SortRows(0, false, false, nullptr);
    EXPECT_EQ(At(0, 0), u"a");
    EXPECT_EQ(At(0, 1), u"b");
    EXPECT_EQ(At(0, 2), u"c");
    EXPECT_EQ(At(0, 5), u"<none>");
}

TEST_F(WinGridTest, SortRowsAndColumnsAgreeWithAStableSortOfTheKeys)
{
    // The fixed seed gives the same data on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round)
    {
        // The rounds cycle through four cases: rows ascending, columns ascending, rows descending,
        // columns descending.
        const bool columns = round % 2 == 1;
        const bool descending = round % 4 >= 2;
        mpGrid->RemoveAllCells();
        // Keys from a small alphabet (ties test the stability) at rows with gaps; each row
        // carries its old index as a tag in the other line.
        struct Row
        {
            int32_t mIndex;
            std::u16string mKey;
        };
        // Keyed lines are sorted to get the expected order; lines without a key keep their old
        // order behind them.
        std::vector<Row> keyed, unkeyed;
        int32_t index = 0;
        for (int i = 0; i < 40; ++i)
        {
            // Steps of 1 to 3 leave gaps between the lines, which sorting has to close.
            index += 1 + int32_t(random() % 3);
            const std::u16string tag = u"t" + std::u16string(1, char16_t(u'A' + i));
            // About one line in five gets no key.
            const bool hasKey = random() % 5 != 0;
            std::u16string key(1, char16_t(u'a' + random() % 4));
            if (columns)
            {
                Text(index, 0, tag.c_str());
                if (hasKey)
                    Text(index, 3, key.c_str());
            }
            else
            {
                Text(0, index, tag.c_str());
                if (hasKey)
                    Text(3, index, key.c_str());
            }
            (hasKey ? keyed : unkeyed).push_back({i, key});
        }
        // For descending order the operands are swapped instead of reversing the result, so equal
        // keys stay in their old order in both directions.
        std::stable_sort(keyed.begin(), keyed.end(), [descending](const Row& a, const Row& b) {
            return descending ? b.mKey < a.mKey : a.mKey < b.mKey;
        });
        if (columns)
            mpGrid->SortColumns(3, descending, true, nullptr);
        else
            mpGrid->SortRows(3, descending, true, nullptr);
        // Lines without a key come last in descending order too, so they are added after the sort.
        std::vector<Row> want = keyed;
        want.insert(want.end(), unkeyed.begin(), unkeyed.end());
        // Expected positions count from 0 without gaps, since the sorted lines are packed.
        for (size_t p = 0; p < want.size(); ++p)
        {
            const std::u16string tag = u"t" + std::u16string(1, char16_t(u'A' + want[p].mIndex));
            const int32_t at = int32_t(p);
            EXPECT_EQ(columns ? At(at, 0) : At(0, at), tag) << round << " position " << p;
            if (p < keyed.size()) {
                EXPECT_EQ(columns ? At(at, 3) : At(3, at), want[p].mKey) << round;
            }
        }
    }
}

TEST_F(WinGridTest, RemovingASelectedCellDeselectsIt)
{
    // Cell mode is needed here: in row mode the selection stands for the whole row.
    mpGrid->SetSelectionMode(kGridSelectCells, 100);
    Text(1, 1, u"x");
    mpGrid->Select(1, 1, true);
    EXPECT_TRUE(mpGrid->RemoveCell(1, 1));
    EXPECT_FALSE(mpGrid->IsSelected(1, 1));
    // A cell can be selected without having contents. Removing it reports false, as nothing was
    // stored, yet still clears the selection.
    mpGrid->Select(2, 2, true);
    EXPECT_FALSE(mpGrid->RemoveCell(2, 2)) << "nothing was stored";
    EXPECT_EQ(mpGrid->GetSelectionCount(), 0u) << "but the entry went";
}

TEST_F(WinGridTest, DeletingColumnsClosesTheGapAndWalksOnlyStoredCells)
{
    const char16_t* texts[] = {u"0", u"1", u"2", u"3", u"4", u"5"};
    // Each text names its old column, so the results show where it came from.
    for (int32_t c = 0; c < 6; ++c)
        Text(c, 0, texts[c]);
    // A second row, far from the first, checks that the shift applies to the whole column.
    Text(4, 9, u"far");
    // Columns 2 and 3 go, so 4 and 5 move to 2 and 3.
    ASSERT_TRUE(mpGrid->DeleteColumns(2, 2, kGridShiftLeft));
    EXPECT_EQ(At(1, 0), u"1");
    EXPECT_EQ(At(2, 0), u"4");
    EXPECT_EQ(At(3, 0), u"5");
    EXPECT_EQ(At(4, 0), u"<none>");
    EXPECT_EQ(At(2, 9), u"far");
    // A negative count is refused.
    EXPECT_FALSE(mpGrid->DeleteColumns(0, -1, 1));
    // Whole-range arguments finish at once.
    ASSERT_TRUE(mpGrid->DeleteRows(0, 2147483647, kGridShiftUp));
    GridRange used;
    EXPECT_FALSE(mpGrid->GetUsedRange(used));
    Text(0, 0, u"a");
    // The huge count covers far more rows than exist. The test ends quickly only if the grid goes
    // through stored cells rather than through row numbers.
    ASSERT_TRUE(mpGrid->MoveRows(0, 5, 2147483647, true));
    EXPECT_EQ(At(0, 5), u"a");
    ASSERT_TRUE(mpGrid->RemoveCells(0, 0, 2147483647, 2147483647));
    EXPECT_FALSE(mpGrid->GetUsedRange(used));
}

TEST_F(WinGridTest, FindTextWithWholeMatchesEqualLengthsOnly)
{
    Text(0, 0, u"abc");
    Text(1, 1, u"ab");
    int32_t c = -1, r = -1;
    // Without whole matching, "ab" is found inside "abc". With it, the search passes over that
    // cell and reaches the equal text at (1, 1).
    ASSERT_TRUE(mpGrid->FindText(u"ab", 0, 0, 2147483647, 0, 2147483647, &c, &r, false));
    EXPECT_EQ(c, 0);
    ASSERT_TRUE(mpGrid->FindText(u"ab", -1, 0, 2147483647, 0, 2147483647, &c, &r, true));
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(mpGrid->FindText(u"abc", 0, 1, 2147483647, 0, 2147483647, &c, &r, false)) << "outside the columns";
    // A null text is reported as not found instead of being searched for.
    EXPECT_FALSE(mpGrid->FindText(nullptr, 0, 0, 1, 0, 1, &c, &r, false));
}

TEST_F(WinGridTest, CellObjectsKeepTheirWholeAddressBesideTheDataWord)
{
    // Static, because the grid still holds the object when the test body has ended and TearDown
    // releases the grid.
    static cObject object;
    ASSERT_TRUE(mpGrid->SetCellObject(2, 3, &object));
    // The word is set after the object to show that it doesn't overwrite any part of the pointer.
    ASSERT_TRUE(mpGrid->SetCellData(2, 3, 0x7u));
    EXPECT_EQ(mpGrid->QueryCellObject(2, 3, 0x1234u), &object);
    EXPECT_EQ(mpGrid->GetCellData(2, 3), 0x7u);
    EXPECT_EQ(mpGrid->QueryCellObject(2, 3, 0x9999u), nullptr);
    EXPECT_EQ(mpGrid->QueryCellObject(4, 4, 0x1234u), nullptr);
}

// ---- input -------------------------------------------------------------------------------

TEST_F(WinGridTest, TwoPressesOnACellAreADoubleClickWithin500Ms)
{
    // The first press selects a new current cell and so gives two messages. The second, 300 ms
    // later, arrives as a double click instead of another press.
    Press(10, 10);
    mTime.mClock.AdvanceMilliseconds(300);
    Press(10, 10);
    EXPECT_EQ(Types(), (std::vector<uint32_t>{kGridMsgCellPressed, kGridMsgCurrentCellChanged,
                                              kGridMsgCellDoubleClicked}));
    EXPECT_EQ(mSeen.back().mData, (std::vector<int32_t>{5, 0, 0}));
    mSeen.clear();
    // 600 ms is past the limit, so both presses count as single ones. The current cell stays the
    // same, so no change is announced.
    mTime.mClock.AdvanceMilliseconds(600);
    Press(10, 10);
    mTime.mClock.AdvanceMilliseconds(600);
    Press(10, 10);
    EXPECT_EQ(Types(), (std::vector<uint32_t>{kGridMsgCellPressed, kGridMsgCellPressed}));
}

TEST_F(WinGridTest, QuickPressesOnTwoCellsChangeTheCurrentCell)
{
    Press(10, 10);
    mSeen.clear();
    mTime.mClock.AdvanceMilliseconds(100);
    // Row 1 spans 25 to 45, so y = 40 hits it. The time alone would allow a double click, but the
    // cell differs.
    Press(10, 40);
    EXPECT_EQ(Types(), (std::vector<uint32_t>{kGridMsgCellPressed, kGridMsgCurrentCellChanged}));
    EXPECT_EQ(mSeen.back().mData, (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(mpGrid->IsSelected(5, 1)) << "row mode";
}

TEST_F(WinGridTest, SelectionFollowsTheModeAndTheLimit)
{
    // A new grid selects rows: the column given is ignored, and column 7 counts as selected too.
    mpGrid->Select(2, 3, true);
    EXPECT_TRUE(mpGrid->IsSelected(7, 3)) << "row mode";
    EXPECT_FALSE(mpGrid->IsSelected(2, 4));
    // Changing the mode drops the earlier row selection; otherwise the limit of 1 would already be
    // used up.
    mpGrid->SetSelectionMode(kGridSelectCells, 1);
    EXPECT_TRUE(mpGrid->Select(0, 0, true));
    EXPECT_FALSE(mpGrid->Select(1, 1, true)) << "beyond the limit";
    EXPECT_EQ(mpGrid->GetSelectionCount(), 1u);
    EXPECT_FALSE(mpGrid->IsSelected(1, 1));
}

TEST_F(WinGridTest, RightAtTheLastUsedColumnAnnouncesTheSameCellAgain)
{
    // Just the rows are open, so the columns end at the last used one, 2.
    mpGrid->SetGridFlags(kGridOpenRows);
    Text(0, 0, u"a");
    Text(1, 0, u"b");
    Text(2, 0, u"c");
    mpGrid->Select(2, 0, true);
    // 0x27 is the Right key and 0x25 Left. At the end the key is still handled and the unchanged
    // cell is announced again, so listeners must cope with a repeat.
    EXPECT_TRUE(mpGrid->OnKeyDown(0, 0x27, 0));
    ASSERT_FALSE(mSeen.empty());
    EXPECT_EQ(mSeen.back(), (Note{kGridMsgCurrentCellChanged, {2, 0}}));
    EXPECT_TRUE(mpGrid->OnKeyDown(0, 0x25, 0));
    EXPECT_EQ(mSeen.back(), (Note{kGridMsgCurrentCellChanged, {1, 0}}));
    EXPECT_FALSE(mpGrid->OnKeyDown(0, 0x41, 0)) << "unlisted keys";
    EXPECT_FALSE(mpGrid->OnKeyDown(1, 0x27, 0)) << "only source 0";
}

TEST_F(WinGridTest, AWheelDeltaOfMinus240ScrollsTwoRowsDown)
{
    // One wheel step is 120 and moves one row; a negative delta scrolls down.
    mpGrid->OnMouseWheel(0, 0, 0, -240);
    EXPECT_EQ(mpGrid->GetFirstRow(), 2);
    mpGrid->OnMouseWheel(0, 0, 0, 120);
    EXPECT_EQ(mpGrid->GetFirstRow(), 1);
}

TEST_F(WinGridTest, APressInsideAnOpenPopupGridClosesItWithoutNotifying)
{
    // The same press would normally report a pressed and a changed cell. In an open popup it is
    // used up by closing it.
    mManager.OpenPopup(mpGrid, nullptr);
    ASSERT_EQ(mManager.GetPopup(), mpGrid);
    Press(10, 10);
    EXPECT_EQ(mManager.GetPopup(), nullptr);
    EXPECT_TRUE(Types().empty());
}

// ---- drawing -----------------------------------------------------------------------------

TEST_F(WinGridTest, AFreshOneCellGridDrawsWhiteCellBlackTextAndABorder)
{
    // 126 less a scroll bar of 16 and two margins of 5 leaves 100, exactly one column.
    mpGrid->SetArea({0, 0, 126, 200});
    mpGrid->SetDefaultFont(kStyleId);
    Text(0, 0, u"A");
    mManager.ProcessMessages();
    mpGrid->Layout();
    const std::vector<Quad> quads = QuadsOf(Painted());
    ASSERT_FALSE(quads.empty());
    // Cells (5, 5)-(105, 184) beside both scroll bars; lines would take the first pixel.
    EXPECT_EQ(quads[0].mRect, (WinRect{6, 6, 105, 25}));
    EXPECT_EQ(quads[0].mColour, 0xFFFFFFFFu);
    std::vector<Quad> glyphs, black;
    // Textured rectangles are glyphs. The rest are fills and frames, of which the black ones are
    // kept below.
    for (const Quad& q : quads)
        (q.mTextured ? glyphs : black).push_back(q);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].mColour, 0xFF000000u);
    std::erase_if(black, [](const Quad& q) { return q.mColour != 0xFF000000u; });
    // A frame is drawn as four thin rectangles, one per side, so each must touch an edge of the
    // area.
    ASSERT_EQ(black.size(), 4u) << "the border only: no grid lines with one column";
    for (const Quad& q : black)
        EXPECT_TRUE(q.mRect.mLeft == 0 || q.mRect.mTop == 0 || q.mRect.mRight == 126 || q.mRect.mBottom == 200);
}

TEST_F(WinGridTest, DefaultHeaderTextsNameTheColumn)
{
    mpGrid->SetDefaultFont(kStyleId);
    // Headers are painted with the header style alone, not merged with the default one, so it
    // needs its font set separately.
    GridCellStyle header = mpGrid->GetHeaderStyle();
    header.mFont = kStyleId;
    mpGrid->SetHeaderStyle(header);
    mpGrid->SetGridFlags(kGridColumnHeaders | kGridDefaultHeaderText | kGridOpenColumns | kGridOpenRows);
    mpGrid->SetArea({0, 0, 210, 100});
    mManager.ProcessMessages();
    mpGrid->Layout();
    const Testing::Recorded drawn = Painted();
    ZoText::LineLayout want;
    // Lays the expected text out in a very wide rectangle so that it doesn't wrap; 9 is its
    // length.
    mFonts.mTypesetter.LayoutInRect(u"Column #0", 9, 0, 0, 1000, 100, &mFonts.mStyle, &want,
                                    ZoText::LineLayout::kAppendAll);
    // Column 0 has the first header painted, so its glyphs come first. More may follow from the
    // next columns.
    ASSERT_GE(drawn.mRecords.size(), want.GlyphCount());
    for (uint32_t i = 0; i < want.GlyphCount(); ++i)
        EXPECT_EQ(drawn.mRecords[i].mGlyphId, want.mGlyphIds[i]) << i;
}

TEST_F(WinGridTest, SelectedCellsUseTheSelectedPairUnlessStateColoursAreOff)
{
    mpGrid->SetArea({0, 0, 126, 200});
    mpGrid->SetDefaultFont(kStyleId);
    Text(0, 0, u"A");
    mpGrid->Select(0, 0, true);
    mManager.ProcessMessages();
    mpGrid->Layout();
    std::vector<Quad> quads = QuadsOf(Painted());
    ASSERT_FALSE(quads.empty());
    // The first rectangle is the cell's background, painted before its text.
    EXPECT_EQ(quads[0].mColour, 0xFF000000u) << "colour 7";
    auto glyph = std::find_if(quads.begin(), quads.end(), [](const Quad& q) { return q.mTextured; });
    ASSERT_NE(glyph, quads.end());
    EXPECT_EQ(glyph->mColour, 0xFFFFFFFFu) << "colour 6";
    mpGrid->SetFlag(kGridNoStateColors, true);
    // With state colours off, the selected cell sets no fill colour, so the unusual start colour
    // comes through.
    quads = QuadsOf(Painted(0xFF123456u));
    EXPECT_EQ(quads[0].mColour, 0xFF123456u) << "the context's colour";
}

TEST_F(WinGridTest, ImagesAreAlignedInTheInsetCellAndCellsAreClipped)
{
    // Static, so that it outlives the image that refers to it.
    static cTexture texture;
    auto* image = NewAllocated<Image>("test/Image", nullptr, &texture, 31, 10, WinRect{0, 0, 31, 10}, 0u);
    ASSERT_NE(image, nullptr);
    image->AddRef();
    mpGrid->SetGridFlags(kGridOpenColumns | kGridOpenRows);
    // Without an inset and grid lines, the image is placed directly in the cell's rectangle, which
    // makes the sums easy to follow.
    mpGrid->SetCellInset(0, 0, 0, 0);
    ASSERT_TRUE(mpGrid->SetCellImage(0, 0, image, 0));
    // Centred horizontally, at the top vertically.
    mpGrid->SetCellAlignment(0, 0, 3, 5);
    mpGrid->SetColumnWidth(0, 1, 100);
    mpGrid->Layout();
    std::vector<Quad> quads = QuadsOf(Painted());
    auto drawn = std::find_if(quads.begin(), quads.end(), [](const Quad& q) { return q.mTextured; });
    ASSERT_NE(drawn, quads.end());
    EXPECT_EQ(drawn->mRect.mLeft, 5.0f + 35.0f) << "50 - 15 from the inset's left";
    EXPECT_EQ(drawn->mRect.mTop, 5.0f);

    // The column is now three times as wide as the view, so its fill would reach 305 without the
    // clip.
    mpGrid->SetColumnWidth(0, 1, 300);
    mpGrid->Layout();
    quads = QuadsOf(Painted());
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads[0].mRect.mRight, 105.0f) << "cut at the cells rectangle";
    image->Release();
}

} // namespace
} // namespace Zo::AxlWin
