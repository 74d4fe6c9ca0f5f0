// The grid against plain loops doing the same work:
// - layout and paint of a 10,000-row, 5-column text grid showing 30 rows, beside a loop that
//   measures the same visible cells with the typesetter and emits their fills and glyphs;
// - SortRows of 10,000 rows by a text column, beside std::stable_sort of the same keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "text/layout/Typesetter.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/TextTestFonts.h"
#include "ui/controls/grid/WinGrid.h"

namespace {

using namespace Zo::AxlWin;

// Runs two pairs of benchmarks, each giving the grid and a hand-written loop the same input. Each
// paint benchmark builds its own Host, prepares 50,000 cell texts with CellText, then moves to
// another first row on every iteration and draws 30 rows into a fresh draw context. The sort pair
// takes its strings from SortKeys, whose fixed seed gives both sides the same starting order.
constexpr uint32_t kStyleId = 0x5EED00B1u;
constexpr int kRows = 10000;
constexpr int kColumns = 5;
constexpr int kShown = 30;

// fonts is declared before manager and so destroyed after it, which keeps the typesetter handed to
// manager alive for as long as manager is.
struct Host
{
    Host()
    {
        Startup(nullptr);
        manager.SetTextLayout(&fonts.mTypesetter);
        manager.PostScreenSize(800.0f, 800.0f);
        manager.ProcessMessages();
        root->AddRef();
        manager.SetMainWindow(root, false);
        ZoText::GetStyleManager(true)->AddStyle(kStyleId, fonts.mStyle);
    }
    ~Host()
    {
        manager.Shutdown();
        root->Release();
        Shutdown();
    }
    Testing::cTextTestFonts fonts;
    WindowManager manager;
    Window* root = Window::Create(nullptr);
};

// Appends the digits of c * 100000 + r, so texts are unique while r stays below 100000: column 2,
// row 37 gives "c200037", and column 0, row 37 gives "c37".
std::u16string CellText(int c, int r)
{
    std::u16string text = u"c";
    for (char ch : std::to_string(c * 100000 + r))
        text += char16_t(ch);
    return text;
}

// The returned grid is a child of the host's root and also carries one reference for the caller,
// who must destroy the child and then release the pointer.
WinGrid* MakeGrid(Host& host)
{
    auto* grid = NewAllocated<WinGrid>("bench/WinGrid", nullptr);
    grid->AddRef();
    grid->SetGridFlags(kGridVerticalScrollbar | kGridVerticalLines | kGridHorizontalLines);
    grid->SetDefaultFont(kStyleId);
    // 30 rows of 20 in the cells: 600 + 10 of margins.
    grid->SetArea({0, 0, 5 * 100 + 10 + 16, kShown * 20 + 10});
    host.root->AddChild(grid);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
        {
            const std::u16string text = CellText(c, r);
            grid->SetCellText(c, r, text.c_str(), uint32_t(text.size()), 0, false);
        }
    grid->SetRowHeight(0, kRows, 20);
    return grid;
}

void BM_GridLayoutAndPaint(benchmark::State& state)
{
    Host host;
    WinGrid* grid = MakeGrid(host);
    int first = 0;
    for (auto _ : state)
    {
        grid->SetScrollPosition(0, first);
        // Runs 0, 977, ... 9770, then 10747 % 9970 = 777. 977 and 9970 share no factor, so every
        // start row comes up once before one repeats, and the last row shown stays below kRows.
        first = (first + 977) % (kRows - kShown);
        grid->Layout();
        DrawContext2D dc(&host.manager);
        PaintContext paint(&dc);
        grid->Paint(&paint);
        if (auto* batch = dc.TakeBatch())
            batch->Release();
    }
    host.root->DestroyChild(grid);
    grid->Release();
}
BENCHMARK(BM_GridLayoutAndPaint)->Unit(benchmark::kMicrosecond);

void BM_PlainMeasureAndEmit(benchmark::State& state)
{
    Host host;
    std::vector<std::u16string> texts;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            texts.push_back(CellText(c, r));
    ZoText::TextStyle style = host.fonts.mStyle;
    ZoText::LineLayout result;
    int first = 0;
    for (auto _ : state)
    {
        first = (first + 977) % (kRows - kShown);
        DrawContext2D dc(&host.manager);
        float width = 0.0f;
        for (int c = 0; c < kColumns; ++c)
            for (int r = first; r < first + kShown; ++r)
            {
                // texts was filled row by row, so row 37, column 2 is at 37 * 5 + 2 = 187.
                const std::u16string& text = texts[size_t(r) * kColumns + size_t(c)];
                const float x = 5.0f + 100.0f * float(c), y = 5.0f + 20.0f * float(r - first);
                result.Reset();
                host.fonts.mTypesetter.LayoutInRect(text.data(), uint32_t(text.size()), 0, 0, 10000, 10000, &style,
                                                    &result, ZoText::LineLayout::kAppendAll);
                width = std::max(width, result.mWidth);
                dc.SetColor(0xFFFFFFFFu);
                dc.FillRect(x, y, x + 100.0f, y + 20.0f);
                // One LineLayout serves both passes; clearing it keeps the measured glyphs out of
                // the run drawn below.
                result.Reset();
                host.fonts.mTypesetter.LayoutInRect(text.data(), uint32_t(text.size()), x + 1, y + 1, x + 99, y + 19,
                                                    &style, &result, ZoText::LineLayout::kAppendAll);
                dc.SetColor(0xFF000000u);
                dc.DrawGlyphRun(result.mGlyphIds.data(), result.mPositions.data(), int32_t(result.GlyphCount()));
            }
        benchmark::DoNotOptimize(width);
        if (auto* batch = dc.TakeBatch())
            batch->Release();
    }
}
BENCHMARK(BM_PlainMeasureAndEmit)->Unit(benchmark::kMicrosecond);

std::vector<std::u16string> SortKeys()
{
    std::mt19937 random(11);
    std::vector<std::u16string> keys(kRows);
    for (auto& key : keys)
        for (int i = 0; i < 6; ++i)
            key += char16_t(u'a' + random() % 26);
    return keys;
}

// SortRows reorders the grid itself, so each iteration fills a new one with the clock paused;
// reusing a grid would time the sorting of sorted rows from the second pass on.
void BM_GridSortRows(benchmark::State& state)
{
    Host host;
    const std::vector<std::u16string> keys = SortKeys();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* grid = NewAllocated<WinGrid>("bench/WinGrid", nullptr);
        grid->AddRef();
        for (int r = 0; r < kRows; ++r)
            grid->SetCellText(0, r, keys[size_t(r)].c_str(), uint32_t(keys[size_t(r)].size()), 0, false);
        state.ResumeTiming();
        grid->SortRows(0, false, true, nullptr);
        state.PauseTiming();
        grid->Release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridSortRows)->Unit(benchmark::kMillisecond);

void BM_StableSortKeys(benchmark::State& state)
{
    const std::vector<std::u16string> keys = SortKeys();
    for (auto _ : state)
    {
        std::vector<size_t> order(keys.size());
        std::iota(order.begin(), order.end(), size_t(0));
        // Sorts indices and leaves keys untouched, so each iteration starts from the same unsorted
        // input. Equal keys keep the lower index first.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_StableSortKeys)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
