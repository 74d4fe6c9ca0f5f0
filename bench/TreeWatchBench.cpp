// The tree view and the watch graph against plain arrays doing the same work:
// - a tree of 100,000 nodes (1,000 top-level nodes of 99 children, every second one
//   collapsed), scrolled to its middle: painting one screen, and finding the node under
//   10,000 points, beside a flat array of the visible rows walked for the same rows and nodes;
// - a watch graph of 100 channels over 1,000 pixels sampled and painted for 600 frames,
//   beside the same sampling into plain ring arrays and the same stacked bars computed from them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/scrollbar/WinScrollbar.h"
#include "ui/controls/tree/TreeNode.h"
#include "ui/controls/tree/WinTreeView.h"
#include "ui/controls/watch/WatchGraph.h"

namespace {

using namespace Zo::AxlWin;

// Builds one large tree on first use and keeps it for four benchmarks: two go through the tree
// view, and two walk a flat list of its visible rows. That list is copied from the finished tree,
// so both sides work on the same nodes and the same scroll position. The graph pair shares no
// state: each iteration makes its own channels or arrays, and both take their values from the same
// sine waves. Work placed before a state loop is not timed, while setup inside the loop is.
constexpr int kTop = 1000;
constexpr int kChildren = 99;
constexpr float kRow = 12.0f;
constexpr int kPoints = 10000;

struct TreeHost
{
    TreeHost()
    {
        Startup(nullptr);
        manager.PostScreenSize(800.0f, 800.0f);
        manager.ProcessMessages();
        // The host holds its own reference to the root, and below to the tree. The destructor
        // gives both back only after the manager has shut down, so the pointers stay valid until
        // then.
        root->AddRef();
        manager.SetMainWindow(root, false);
        tree = NewAllocated<WinTreeView>("bench/WinTreeView", nullptr);
        tree->AddRef();
        tree->SetRowHeight(uint32_t(kRow));
        tree->SetScrollbarPolicy(1, 2);
        tree->SetArea({0, 0, 400, 600});
        root->AddChild(tree);
        for (int t = 0; t < kTop; ++t)
        {
            TreeNode* top = NewAllocated<TreeNode>("bench/TreeNode", nullptr);
            for (int c = 0; c < kChildren; ++c)
                top->AppendChild(NewAllocated<TreeNode>("bench/TreeNode", nullptr));
            // Odd nodes collapse. The 500 expanded ones show 100 rows each and the 500 collapsed
            // ones a single row, which makes 50,500 visible rows, or 606,000 pixels at 12 a row.
            if (t % 2)
                top->Collapse();
            tree->GetRootNode()->AppendChild(top);
        }
        manager.ProcessMessages();
        float w = 0, h = 0;
        tree->GetContentSize(w, h);
        tree->GetScrollbar(1)->SetValue(int32_t(h / 2), true);
        manager.ProcessMessages();
        // The flat reference: the visible rows in order, with their depths.
        for (TreeNode* top = tree->GetRootNode()->FirstChild(); top; top = top->NextSibling())
        {
            // This must follow the same order and the same expanded test as the view, because a
            // row's index times kRow is taken as its offset from the top.
            rows.push_back({top, 0});
            if (top->IsExpanded())
                for (TreeNode* c = top->FirstChild(); c; c = c->NextSibling())
                    rows.push_back({c, 1});
        }
    }
    ~TreeHost()
    {
        manager.Shutdown();
        tree->Release();
        root->Release();
        Shutdown();
    }
    struct Row
    {
        TreeNode* mpNode;
        int mDepth;
    };
    WindowManager manager;
    Window* root = Window::Create(nullptr);
    WinTreeView* tree = nullptr;
    std::vector<Row> rows;
};

TreeHost& Tree()
{
    // Built by the first benchmark that calls this, before its timed loop. Later callers get the
    // same host, so a change one of them made to the tree or its scroll position would show in the
    // others.
    static TreeHost host;
    return host;
}

void BM_TreeViewPaintScreen(benchmark::State& state)
{
    TreeHost& host = Tree();
    for (auto _ : state)
    {
        DrawContext2D dc;
        PaintContext paint(&dc);
        host.tree->Paint(&paint);
        // The batch is handed over to the caller and may be null, so it is released here; the cost
        // of freeing it is part of the measured time.
        Zo::COM::IRefCount* batch = dc.TakeBatch();
        benchmark::DoNotOptimize(batch);
        if (batch)
            batch->Release();
    }
}
BENCHMARK(BM_TreeViewPaintScreen);

void BM_FlatRowsPaintScreen(benchmark::State& state)
{
    TreeHost& host = Tree();
    const WinRect client = host.tree->GetClientRect();
    const float scroll = host.tree->GetScrollPosition()[1];
    for (auto _ : state)
    {
        DrawContext2D dc;
        dc.SetColor(0xFFFFFFFFu);
        dc.FillRect(0, 0, 400, 600);
        // Truncation keeps a row that is cut by the top edge. A scroll of 303,005 gives row
        // 25,250, which is drawn 5 pixels above the client area.
        const size_t first = size_t(scroll / kRow);
        for (size_t i = first; i < host.rows.size(); ++i)
        {
            const float y = client.mTop - scroll + float(i) * kRow;
            // Rows are in order from top to bottom, so the first one at or below the bottom edge
            // ends the walk. Without this, each frame would run on through thousands of hidden
            // rows.
            if (y >= client.mBottom)
                break;
            // Each level indents by 24 pixels. Depth 0 puts x at 24 and the bar from 8 to 22;
            // depth 1 puts x at 48 and the bar from 32 to 46.
            const float x = client.mLeft + 24.0f * float(host.rows[i].mDepth + 1);
            dc.SetColor(0x30000000u);
            dc.FillRect(x - 16.0f, y + 5.0f, x - 2.0f, y + 7.0f);
        }
        Zo::COM::IRefCount* batch = dc.TakeBatch();
        benchmark::DoNotOptimize(batch);
        if (batch)
            batch->Release();
    }
}
BENCHMARK(BM_FlatRowsPaintScreen);

void BM_TreeViewNodeAtPoints(benchmark::State& state)
{
    TreeHost& host = Tree();
    float w = 0, h = 0;
    host.tree->GetContentSize(w, h);
    for (auto _ : state)
        for (int i = 0; i < kPoints; ++i)
        {
            // Spreads the points evenly from the top down to just short of the full height, so the
            // lookups cover the whole tree and not only the part on screen.
            float offset = h * float(i) / float(kPoints);
            benchmark::DoNotOptimize(host.tree->NodeAtOffset(offset));
        }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TreeViewNodeAtPoints);

void BM_FlatRowsNodeAtPoints(benchmark::State& state)
{
    TreeHost& host = Tree();
    const float h = float(host.rows.size()) * kRow;
    for (auto _ : state)
        for (int i = 0; i < kPoints; ++i)
        {
            // Fixed row height turns the search into a division: with 606,000 pixels, point 1 lies
            // at 60.6 and falls in row 5. The bounds check below covers an index past the last
            // row.
            const size_t row = size_t(h * float(i) / float(kPoints) / kRow);
            benchmark::DoNotOptimize(row < host.rows.size() ? host.rows[row].mpNode : nullptr);
        }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_FlatRowsNodeAtPoints);

constexpr int kChannels = 100;
constexpr uint32_t kWidth = 1000;
constexpr int kFrames = 600;

class cWave final : public WatchChannel
{
public:
    // The product wraps at 32 bits, and its upper 24 bits become the colour under an opaque alpha.
    // Channel 1 gives 0xFF9E3779. The channel number is also the starting phase, which sets the
    // waves apart.
    explicit cWave(int i) : WatchChannel(0xFF000000u | uint32_t(i * 2654435761u >> 8)), mPhase(float(i)) {}
    // Each call moves the wave on, so the value depends on how often it has been asked for.
    // Results stay within -3 and 3.
    float GetValue() override { return std::sin(mPhase += 0.05f) * 3.0f; }
    float mPhase;
};

void BM_WatchGraphFrames(benchmark::State& state)
{
    Startup(nullptr);
    for (auto _ : state)
    {
        WatchGraph graph;
        graph.AddRef();
        for (int i = 0; i < kChannels; ++i)
            graph.AddChannel(new cWave(i));
        graph.SetArea({0, 0, float(kWidth), 200});
        graph.SetHistoryLength(kWidth);
        for (int f = 0; f < kFrames; ++f)
        {
            graph.Sample();
            DrawContext2D dc;
            PaintContext paint(&dc);
            graph.Paint(&paint);
            if (Zo::COM::IRefCount* batch = dc.TakeBatch())
                batch->Release();
        }
    }
    Shutdown();
}
BENCHMARK(BM_WatchGraphFrames)->Unit(benchmark::kMillisecond);

void BM_PlainArraysFrames(benchmark::State& state)
{
    Startup(nullptr);
    for (auto _ : state)
    {
        // Zeroed anew in every iteration. With 600 frames in 1,000 slots the ring never fills, and
        // slots not yet written round to 0 and draw nothing.
        std::vector<float> history(size_t(kChannels) * kWidth, 0.0f);
        std::vector<float> phase(kChannels);
        for (int i = 0; i < kChannels; ++i)
            phase[size_t(i)] = float(i);
        uint32_t write = 0;
        for (int f = 0; f < kFrames; ++f)
        {
            for (int i = 0; i < kChannels; ++i)
                history[size_t(i) * kWidth + write] = std::sin(phase[size_t(i)] += 0.05f) * 3.0f;
            write = (write + 1) % kWidth;
            DrawContext2D dc;
            // Stops 4 columns short of the width: c runs from 0 to 995, and the last bar spans 997
            // to 998.
            for (uint32_t c = 0; c + 4 < kWidth; ++c)
            {
                // Column 0 shows the newest sample, and older ones follow to the right. Adding
                // kWidth first keeps the unsigned subtraction from wrapping: after the first frame
                // write is 1, so column 0 reads slot 0 and column 1 reads slot 999.
                const uint32_t s = (write + kWidth - c - 1) % kWidth;
                // Two stacks grow from the baseline at 198, p upwards and n downwards. Values 3,
                // -2 and 2 draw 195 to 198, then 198 to 200, then 193 to 195.
                float p = 198.0f, n = 198.0f;
                for (int i = 0; i < kChannels; ++i)
                {
                    const float v = std::floor(history[size_t(i) * kWidth + s] + 0.5f);
                    if (v > 0.0f)
                    {
                        dc.FillRect(float(c) + 2.0f, p - v, float(c) + 3.0f, p);
                        p -= v;
                    }
                    else if (v < 0.0f)
                    {
                        dc.FillRect(float(c) + 2.0f, n, float(c) + 3.0f, n - v);
                        n -= v;
                    }
                }
            }
            if (Zo::COM::IRefCount* batch = dc.TakeBatch())
                batch->Release();
        }
    }
    Shutdown();
}
BENCHMARK(BM_PlainArraysFrames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
