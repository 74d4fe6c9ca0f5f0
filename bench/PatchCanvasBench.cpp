// Patch loading and clocks beside plain references: loading a 200-object patch text (objects
// and their connections) into a canvas 1,000 times, against evaluating the same text, parsed
// once, with a receiver that does nothing bound to "#N" and "#X"; and firing 100,000 clocks set
// for random times, against a std::multimap of the same due times.

#include "audio/patches/Binbuf.h"
#include "audio/patches/CallbackPool.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/Clock.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SubpatchObjects.h"
#include "audio/patches/SymbolTable.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/time/RandomLCG.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace ZoPd;

// Builds one patch text and times loading it into real canvases, then times evaluating its parsed
// form with a receiver that ignores the messages, so the gap between the two is the cost of
// parsing, making objects and freeing them. An Engine has to be set up before symbols, classes or
// canvases are used, because the table and callback pool it installs are shared by the whole
// process. The clock pair uses no Engine: both sides draw the same due times, count through the
// same function and run to the same limit.
constexpr int kObjects = 200;
constexpr int kLoads = 1000;
constexpr int kMaxClocks = 100000;

// 200 boxes of four kinds, each connected to the next.
std::string MakePatch()
{
    std::string text = "#N canvas 0 0 450 300 12;\n";
    const char* boxes[] = {"obj %d %d f 1", "obj %d %d int", "msg %d %d 1 2", "obj %d %d s x"};
    for (int i = 0; i < kObjects; ++i)
    {
        char line[64];
        // The index picks the kind by its remainder by four and also gives the position: box 5
        // becomes "#X obj 5 10 int;".
        std::snprintf(line, sizeof line, boxes[i % 4], i, i * 2);
        text += std::string("#X ") + line + ";\n";
    }
    // Connect lines name boxes by index, counted from 0 in the order written above, so they must
    // follow the boxes. A send box ("s x") has no outlet, so indices 3, 7, 11 and so on start no
    // connection, which leaves 150 of the 199 neighbouring pairs joined.
    for (int i = 0; i + 1 < kObjects; ++i)
        if (i % 4 != 3)
            text += "#X connect " + std::to_string(i) + " 0 " + std::to_string(i + 1) + " 0;\n";
    return text;
}

struct Engine
{
    SymbolTable table;
    CallbackPool callbacks;
    bool ready = false;

    explicit Engine(bool objects)
    {
        Zo::ICoreAllocator* heap = Zo::GetDefaultCoreAllocator();
        // The && chain stops at the first step that fails and leaves ready false, which the
        // benchmarks check before they time anything.
        ready = SetupSymbols(table, 256, 1024, 1 << 16, heap, heap, nullptr) && SetupKernel() &&
                callbacks.Init(1024, heap, heap);
        if (objects)
            ready = ready && SetupCanvas() && SetupSubpatchObjects() && SetupValueObjects();
        SetCallbackPool(&callbacks);
    }
    ~Engine()
    {
        // Canvases go first, while the callback pool, classes and symbols their objects were made
        // with still exist; the symbol table goes last.
        ResetCanvases();
        ResetScheduler();
        callbacks.Release();
        SetCallbackPool(nullptr);
        ShutdownMakers();
        FreeAllClasses();
        table.Release();
        SetSymbolTable(nullptr);
    }
};

void BM_LoadPatch(benchmark::State& state)
{
    Engine engine(true);
    if (!engine.ready)
    {
        state.SkipWithError("set-up failed");
        return;
    }
    const std::string text = MakePatch();
    for (auto _ : state)
    {
        for (int i = 0; i < kLoads; ++i)
        {
            // Each load is undone at once, so canvases and callbacks don't pile up over 1,000
            // loads. The time per item therefore covers freeing as well as loading.
            benchmark::DoNotOptimize(EvaluateText(text.data(), text.size()));
            ResetCanvases();
            DiscardPendingCallbacks();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLoads);
}
BENCHMARK(BM_LoadPatch)->Unit(benchmark::kMillisecond);

void Nothing(t_receiver*, t_symbol, int, t_atom*) {}

void BM_EvaluateToNoOps(benchmark::State& state)
{
    Engine engine(false);
    t_class* cls = NewClass(InternSymbol("nothing"), nullptr, nullptr, sizeof(t_receiver), kClassPlain);
    if (!engine.ready || !cls)
    {
        state.SkipWithError("set-up failed");
        return;
    }
    SetAnythingMethod(cls, Nothing);
    t_receiver sink{cls};
    // The canvas maker comes off "#N" so that evaluating the text reaches the sink and opens no
    // canvas.
    UnbindReceiver(GetCanvasMaker(), gSymHashN);
    BindReceiver(&sink, gSymHashN);
    BindReceiver(&sink, gSymHashX);
    const std::string text = MakePatch();
    t_binbuf* b = NewBinbuf();
    // Parsed once outside the loop, so the timed part holds only the walk over the atoms and the
    // sending of messages.
    ParseText(b, text.data(), text.size());
    for (auto _ : state)
        for (int i = 0; i < kLoads; ++i)
            Evaluate(b, nullptr, 0, nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLoads);
    FreeBinbuf(b);
    // The sink lives on the stack, so its bindings must end before it does. The canvas maker then
    // returns to "#N" before the Engine is torn down.
    UnbindReceiver(&sink, gSymHashN);
    UnbindReceiver(&sink, gSymHashX);
    BindReceiver(GetCanvasMaker(), gSymHashN);
}
BENCHMARK(BM_EvaluateToNoOps)->Unit(benchmark::kMillisecond);

// ---- clocks --------------------------------------------------------------------------------

std::vector<double> DueTimes(int count)
{
    // The fixed seed gives both clock benchmarks the same times in the same order; a draw of
    // 2,500,000 becomes 2.5.
    Zo::StdC::RandomLCG random(12345);
    std::vector<double> times(size_t(count), 0.0);
    for (double& t : times)
        t = double(random.RandomLimit(10'000'000)) * 1e-6; // within 10 s
    return times;
}

void Count(void* owner) { ++*static_cast<int64_t*>(owner); }

// The schedule is a sorted list: setting a clock walks past every clock due before it, so
// random times cost time in the square of their number.
void BM_FireClocks(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<double> times = DueTimes(count);
    int64_t fired = 0;
    std::vector<t_clock*> clocks;
    // Clocks are made once and set again in each pass, so the timed part covers setting and firing
    // but not allocation.
    for (int i = 0; i < count; ++i)
        clocks.push_back(NewClock(&fired, Count));
    for (auto _ : state)
    {
        ResetScheduler();
        for (int i = 0; i < count; ++i)
            SetClock(clocks[size_t(i)], times[size_t(i)]);
        // The latest due time is below 10, so advancing to 11 fires the whole set.
        AdvanceClocks(11.0f);
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    for (t_clock* c : clocks)
        FreeClock(c);
}
// A single iteration keeps the run short: an insertion walks past half of the clocks already set
// on average, about 25 million steps for 10,000 clocks and 2.5 billion for 100,000.
BENCHMARK(BM_FireClocks)->Arg(10000)->Arg(kMaxClocks)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MultimapClocks(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<double> times = DueTimes(count);
    int64_t fired = 0;
    for (auto _ : state)
    {
        // Due times can repeat: 100,000 draws from 10,000,000 values give roughly 500 equal pairs,
        // and a plain map would drop the second of each.
        std::multimap<double, void (*)(void*)> schedule;
        for (double t : times)
            schedule.emplace(t, Count);
        while (!schedule.empty() && schedule.begin()->first < 11.0)
        {
            auto first = schedule.begin();
            // The function is copied out before the erase, which invalidates the iterator.
            auto function = first->second;
            schedule.erase(first);
            function(&fired);
        }
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_MultimapClocks)->Arg(10000)->Arg(kMaxClocks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
