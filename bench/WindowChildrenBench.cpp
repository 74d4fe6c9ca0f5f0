// Tearing down a window with many children, outside a window manager's tree, in one, and in
// one with every child getting Update messages, at
// two counts (a linear teardown takes four times as long for four times the children),
// beside the same windows released without a parent (what each window's own destruction
// costs). The windows are made outside the timing, a fixed number of times.
//
// Building: the same windows made and added to a parent in a manager's tree, at two counts
// (linear: four times as long for four times the children), beside the same windows made
// alone (what each window's own making costs).
#include <benchmark/benchmark.h>

#include <vector>

#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include "bench/WindowBenchTree.h"

namespace {

using namespace Zo::AxlWin;

std::vector<Window*> MakeWindows(int count)
{
    std::vector<Window*> windows;
    for (int i = 0; i < count; ++i)
    {
        Window* window = Window::Create(nullptr);
        window->SetArea({float(i % 40) * 30.0f, float(i / 40 % 30) * 20.0f, float(i % 40) * 30.0f + 25.0f,
                         float(i / 40 % 30) * 20.0f + 15.0f});
        windows.push_back(window);
    }
    return windows;
}

void DestroyAllChildren(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool attached = state.range(1) != 0;
    const bool updating = state.range(1) == 2;
    for (auto _ : state)
    {
        state.PauseTiming();
        WindowManager manager;
        Window* root = Window::Create(nullptr);
        root->AddRef();
        if (attached)
        {
            manager.PostScreenSize(1280.0f, 720.0f);
            manager.ProcessMessages();
            manager.SetMainWindow(root, false);
        }
        Window* parent = Window::Create(nullptr);
        parent->AddRef();
        root->AddChild(parent);
        for (Window* window : MakeWindows(count))
        {
            window->SetFlags(kWinUpdates, updating);
            parent->AddChild(window);
        }
        if (attached)
            manager.Update();
        state.ResumeTiming();
        parent->DestroyAllChildren();
        state.PauseTiming();
        manager.Shutdown();
        parent->Release();
        root->Release();
        state.ResumeTiming();
    }
}
BENCHMARK(DestroyAllChildren)
    ->ArgsProduct({{1000, 4000}, {0, 1, 2}})
    ->ArgNames({"children", "tree"})
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond);

void ReleaseLoneWindows(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<Window*> windows = MakeWindows(count);
        for (Window* window : windows)
            window->AddRef();
        state.ResumeTiming();
        for (Window* window : windows)
            window->Release();
    }
}
BENCHMARK(ReleaseLoneWindows)->Arg(1000)->Arg(4000)->ArgName("windows")->Iterations(30)->Unit(benchmark::kMicrosecond);

void AddChildren(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        WindowManager manager;
        Window* root = Bench::AttachNewRoot(manager);
        Window* parent = Window::Create(nullptr);
        root->AddChild(parent);
        state.ResumeTiming();
        for (Window* window : MakeWindows(count))
            parent->AddChild(window);
        state.PauseTiming();
        manager.Shutdown();
        root->Release();
        state.ResumeTiming();
    }
}
BENCHMARK(AddChildren)->Arg(1000)->Arg(4000)->ArgName("children")->Iterations(30)->Unit(benchmark::kMicrosecond);

void MakeLoneWindows(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        std::vector<Window*> windows = MakeWindows(count);
        state.PauseTiming();
        for (Window* window : windows)
        {
            window->AddRef();
            window->Release();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(MakeLoneWindows)->Arg(1000)->Arg(4000)->ArgName("windows")->Iterations(30)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
