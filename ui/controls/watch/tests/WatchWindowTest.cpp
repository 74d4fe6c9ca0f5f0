/*
 * Checks both watch windows against a real window manager with a fixed test font. The fixture puts
 * a root window into the manager, and each pass of ProcessMessages brings a shown window one
 * Update, which samples a graph or measures a list. Painting is done by hand: Bars calls Paint on
 * a drawing context and reads back the recorded rectangles. The graph tests count on the timing of
 * width changes, since those make and clear the buffers, and the list tests on which styles exist
 * when a window is constructed.
 */
#include "ui/controls/watch/WatchGraph.h"
#include "ui/controls/watch/WatchWindow.h"

#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/RenderableReader.h"
#include "ui/controls/framework/testing/TextTestFonts.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace Zo::AxlWin {
namespace {

// Returns the same value at each sample, so the height of a bar follows from the constructor
// argument alone.
class cFixedChannel final : public WatchChannel
{
public:
    cFixedChannel(float value, uint32_t color) : WatchChannel(color), mValue(value) {}
    float GetValue() override { return mValue; }
    float mValue;
};

// Draws nothing and notes the rectangle it was given, which exposes the row layout. The vector is
// borrowed and must outlive each Paint of the window that holds the entry.
class cRecordingEntry final : public WatchEntry
{
public:
    cRecordingEntry(std::u16string label, std::vector<WinRect>* rects) : WatchEntry(std::move(label)), mpRects(rects)
    {
    }
    void DrawValue(DrawContext2D&, uint32_t styleId, const ZoText::TextStyle&, const WinRect& rect) override
    {
        EXPECT_EQ(styleId, kWatchValueStyle);
        mpRects->push_back(rect);
    }
    std::vector<WinRect>* mpRects;
};

class WatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Startup(nullptr));
        mManager.SetTextLayout(&mFonts.mTypesetter);
        mManager.PostScreenSize(400.0f, 300.0f);
        mManager.ProcessMessages();
        // The fixture's own reference keeps mpRoot valid until TearDown releases it, after the
        // manager has shut down.
        mpRoot->AddRef();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
    }
    void TearDown() override
    {
        mManager.Shutdown();
        mpRoot->Release();
        // The styles live in a shared manager, and one test registers its own under these ids;
        // left behind, they would be kept by the next watch window in place of its defaults.
        ZoText::GetStyleManager(true)->RemoveStyle(kWatchLabelStyle);
        ZoText::GetStyleManager(true)->RemoveStyle(kWatchValueStyle);
        Shutdown();
    }
    template <typename T>
    T* Show(const WinRect& area)
    {
        T* window = NewAllocated<T>("test", nullptr);
        // The area is set before the window joins the root, so the first Update already finds its
        // size.
        window->SetArea(area);
        EXPECT_TRUE(mpRoot->AddChild(window));
        mManager.ProcessMessages();
        return window;
    }
    std::vector<WinRect> Bars(Window& window)
    {
        DrawContext2D dc(&mManager);
        PaintContext paint(&dc);
        window.Paint(&paint);
        std::vector<WinRect> out;
        for (const Testing::QuadOut& q : Testing::Quads(Testing::TakeRecorded(dc).AllVertices()))
            out.push_back(q.mRect);
        // The background and the four sides of the frame come first.
        out.erase(out.begin(), out.begin() + std::min<size_t>(out.size(), 5));
        return out;
    }

    // Declared before mManager and so destroyed after it, because the manager holds a pointer to
    // the typesetter inside.
    Testing::cTextTestFonts mFonts;
    WindowManager mManager;
    Window* mpRoot = Window::Create(nullptr);
};

TEST_F(WatchTest, AGraphKeepsOneSamplePerPixelAndDrawsFourColumnsFewer)
{
    auto* graph = NewAllocated<WatchGraph>("test", nullptr);
    auto* channel = new cFixedChannel(5.0f, 0xFF00FF00u);
    graph->AddChannel(channel);
    graph->SetArea({0, 0, 100, 50});
    ASSERT_TRUE(mpRoot->AddChild(graph));
    // 120 updates for 100 slots take the write index past the end once, so each slot holds a
    // sample and the drawing has to cross the wrap.
    for (int i = 0; i < 120; ++i)
        mManager.ProcessMessages();
    EXPECT_EQ(graph->GetHistoryLength(), 100u);
    ASSERT_NE(channel->mpHistory, nullptr);
    std::set<float> columns;
    for (const WinRect& r : Bars(*graph))
    {
        columns.insert(r.mLeft);
        EXPECT_EQ(r.Width(), 1.0f);
        EXPECT_EQ(r, (WinRect{r.mLeft, 43, r.mLeft + 1, 48})) << "5 up from the baseline at 48";
    }
    // Columns 0 to 95 satisfy c + 4 < 100, and x = c + 2 puts them at 2 to 97.
    ASSERT_EQ(columns.size(), 96u);
    EXPECT_EQ(*columns.begin(), 2.0f);
    EXPECT_EQ(*columns.rbegin(), 97.0f);
}

TEST_F(WatchTest, SamplesRoundToWholePixelsAndStackOrStartAtTheBaseline)
{
    struct Case
    {
        float mFirst, mSecond;
        bool mStacked;
        std::vector<WinRect> mBars;
    };
    // With no full scale set, one unit is one pixel and the baseline is 50 - 2 = 48. 3.4 rounds to
    // 3 and its bar starts at 45; 3.5 rounds to 4 and starts at 44. Stacked, 10 and 5 reach 38 and
    // then 33; unstacked, both stand on 48. The -4 hangs down to 52, past the window's height,
    // since clamping is off, and does not move the positive bar above the baseline.
    for (const Case& c : {Case{3.4f, 0.0f, true, {{2, 45, 3, 48}}}, Case{3.5f, 0.0f, true, {{2, 44, 3, 48}}},
                          Case{10.0f, 5.0f, true, {{2, 38, 3, 48}, {2, 33, 3, 38}}},
                          Case{10.0f, 5.0f, false, {{2, 38, 3, 48}, {2, 43, 3, 48}}},
                          Case{-4.0f, 2.0f, true, {{2, 48, 3, 52}, {2, 46, 3, 48}}}})
    {
        WatchGraph* graph = Show<WatchGraph>({0, 0, 100, 50});
        graph->SetStacked(c.mStacked);
        auto* first = new cFixedChannel(c.mFirst, 0xFF0000FFu);
        auto* second = new cFixedChannel(c.mSecond, 0xFFFF0000u);
        graph->AddChannel(first);
        graph->AddChannel(second);
        // The channels get their buffers with the next width change.
        graph->SetArea({0, 0, 101, 50});
        graph->SetArea({0, 0, 100, 50});
        // A single Update stores a single sample. The remaining slots are still zero and draw
        // nothing, which is why each case expects bars only at x = 2.
        mManager.ProcessMessages();
        EXPECT_EQ(Bars(*graph), c.mBars) << c.mFirst << " " << c.mSecond << " " << c.mStacked;
        mpRoot->DestroyChild(graph);
    }
}

TEST_F(WatchTest, OnlyANewWidthClearsTheHistory)
{
    WatchGraph* graph = Show<WatchGraph>({0, 0, 100, 50});
    auto* channel = new cFixedChannel(7.0f, 0xFFFFFFFFu);
    graph->AddChannel(channel);
    // Length 0 makes the coming width of 100 count as a change; otherwise the channel, added after
    // the graph was shown, would get no buffer.
    graph->SetHistoryLength(0);
    graph->SetArea({0, 0, 100, 60});
    mManager.ProcessMessages();
    ASSERT_EQ(graph->GetHistoryLength(), 100u);
    const uint32_t written = graph->GetWriteIndex();
    ASSERT_GT(written, 0u);
    // The window moves and grows taller, but 110 - 10 is still 100 wide.
    graph->SetArea({10, 0, 110, 80});
    mManager.ProcessMessages();
    EXPECT_EQ(channel->mpHistory[0], 7.0f) << "the same width keeps the history";
    EXPECT_EQ(graph->GetWriteIndex(), written + 1);
    graph->SetArea({10, 0, 90, 80});
    // Checked without ProcessMessages in between: SetArea resizes the history at once, and an
    // Update would already have written over slot 0.
    ASSERT_EQ(graph->GetHistoryLength(), 80u);
    EXPECT_EQ(graph->GetWriteIndex(), 0u);
    EXPECT_EQ(channel->mpHistory[0], 0.0f);
}

TEST_F(WatchTest, AWatchWindowSizesToItsLabelsAndRows)
{
    // The shared styles in the "Box" font (10 per character; ascent 10, descent -3).
    ZoText::TextStyle style = mFonts.mStyle;
    // Registered before the first watch window, so its constructor keeps these styles and the
    // sizes below follow from the test font.
    ZoText::GetStyleManager(true)->AddStyle(kWatchLabelStyle, style);
    ZoText::GetStyleManager(true)->AddStyle(kWatchValueStyle, style);
    WatchWindow* empty = Show<WatchWindow>({10, 20, 30, 40});
    EXPECT_EQ(empty->GetArea(), (WinRect{10, 20, 10 + 15 + 90, 20 + 7})) << "ceil(-3 + 10) high";
    std::vector<WinRect> values;
    // Not made with Show, because the entries must be in place before the first Update measures
    // the window.
    auto* list = NewAllocated<WatchWindow>("test", nullptr);
    list->AddEntry(new cRecordingEntry(u"ab", &values));
    list->AddEntry(new cRecordingEntry(u"abcd", &values));
    ASSERT_TRUE(mpRoot->AddChild(list));
    mManager.ProcessMessages();
    EXPECT_EQ(list->GetRowHeight(), 13.0f);
    EXPECT_EQ(list->GetLabelWidth(), 40.0f);
    // 90 + 40 + 15 wide, ceil(2 x 13 - 3 + 10) high.
    EXPECT_EQ(list->GetArea(), (WinRect{0, 0, 145, 33}));
    // Called for its Paint, which makes the entries record their rectangles; the returned bars are
    // not needed.
    Bars(*list);
    // Values start at 40 + 10 = 50 and are 90 wide; the rows begin at y = 5 and follow each other
    // 13 apart.
    EXPECT_EQ(values, (std::vector<WinRect>{{50, 5, 140, 18}, {50, 18, 140, 31}}));
}

TEST_F(WatchTest, TheSharedStylesStayWhileAnyWatchWindowExists)
{
    ZoText::StyleManager* styles = ZoText::GetStyleManager(true);
    auto* first = NewAllocated<WatchWindow>("test", nullptr);
    // With the test holding the reference, Release runs the destructor at a known point. Neither
    // window is shown, as the styles depend on construction and destruction alone.
    first->AddRef();
    auto* second = NewAllocated<WatchWindow>("test", nullptr);
    second->AddRef();
    ASSERT_NE(styles->GetStyle(kWatchLabelStyle, nullptr), nullptr);
    ZoText::TextStyle label;
    styles->GetStyle(kWatchLabelStyle, &label);
    EXPECT_EQ(label.mColor, 0xFFA7B8FFu);
    EXPECT_EQ(label.mTextAlign, 2);
    EXPECT_EQ(label.mWrap, 0u);
    first->Release();
    EXPECT_NE(styles->GetStyle(kWatchLabelStyle, nullptr), nullptr) << "the second window still draws with them";
    EXPECT_NE(styles->GetStyle(kWatchValueStyle, nullptr), nullptr);
    second->Release();
    EXPECT_EQ(styles->GetStyle(kWatchLabelStyle, nullptr), nullptr);
    EXPECT_EQ(styles->GetStyle(kWatchValueStyle, nullptr), nullptr);
}

} // namespace
} // namespace Zo::AxlWin
