// Built-in patch objects beside plain references: 1,000,000 floats through a chain of ten "+"
// objects, against a loop of the same ten additions; lookups in a "coll" of 10,000 keys, against
// std::map; and a list of 150 atoms through "list append", against copying the same atoms into a
// std::vector.

#include "audio/patches/Binbuf.h"
#include "audio/patches/CallbackPool.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/Clock.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SubpatchObjects.h"
#include "audio/patches/SymbolTable.h"
#include "audio/patches/objects/ObjectLibrary.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace ZoPd;

// Sends floats and lists into small loaded patches and times them beside plain loops and
// containers that do equivalent work. Each engine benchmark builds an Engine, loads a patch of a
// few lines, takes the first object of its canvas as the target and sends to it directly. The
// patch and its data are prepared before the timed loop. The Engine owns the canvas and frees it
// in its destructor, so the object pointers are good only while it lives.
constexpr int kFloats = 1000000;
constexpr int kChain = 10;
constexpr int kKeys = 10000;
constexpr int kListAtoms = 150;

struct Engine
{
    SymbolTable table;
    CallbackPool callbacks;
    bool ready = false;

    Engine()
    {
        Zo::ICoreAllocator* heap = Zo::GetDefaultCoreAllocator();
        // The list of class setups outlives an Engine, so it is emptied before the setups are
        // added; otherwise they could be registered twice.
        ClearClassSetups();
        ready = SetupSymbols(table, 256, 1024, 1 << 16, heap, heap, nullptr) && AddPatchObjectSetups() &&
                AddObjectLibrarySetups() && SetupKernel() && callbacks.Init(64, heap, heap);
        SetCallbackPool(&callbacks);
    }
    ~Engine()
    {
        // Canvases are freed while their classes, symbols and callback pool still exist, and the
        // table is released last.
        ResetCanvases();
        ResetScheduler();
        callbacks.Release();
        SetCallbackPool(nullptr);
        ShutdownMakers();
        FreeAllClasses();
        ClearClassSetups();
        table.Release();
        SetSymbolTable(nullptr);
    }

    // The canvas stays with the engine and is freed by ResetCanvases, so callers must not free it.
    t_canvas* Load(const std::string& text) { return AsCanvas(EvaluateText(text.data(), text.size())); }
};

// Ten "+" boxes, each into the next one's left inlet; the last feeds a "float" that keeps the
// result.
std::string ChainPatch()
{
    std::string text = "#N canvas 0 0 450 300 12;\n";
    for (int i = 0; i < kChain; ++i)
        text += "#X obj 10 " + std::to_string(i * 20) + " + " + std::to_string(i + 1) + ";\n";
    text += "#X obj 10 300 f;\n";
    // The last connection, "#X connect 9 0 10 1;", goes to the right inlet of the "f", which
    // stores the value without sending it on. The others go to the left inlet, where a float
    // triggers the next addition.
    for (int i = 0; i < kChain; ++i)
        text += "#X connect " + std::to_string(i) + " 0 " + std::to_string(i + 1) + (i + 1 < kChain ? " 0" : " 1") +
                ";\n";
    return text;
}

void BM_PlusChain(benchmark::State& state)
{
    Engine engine;
    // Without a ready engine the text isn't evaluated at all, and the null canvas takes the same
    // error path as a failed load.
    t_canvas* c = engine.ready ? engine.Load(ChainPatch()) : nullptr;
    if (!c)
    {
        state.SkipWithError("engine");
        return;
    }
    t_object* first = c->objects;
    // One send runs through the whole chain before it returns. The boxes add 1 to 10, 55 in total,
    // so an input of 5 arrives as 60. The mask keeps inputs within 0 to 1023, where floats are
    // exact.
    for (auto _ : state)
        for (int i = 0; i < kFloats; ++i)
            SendFloat(first, float(i & 1023));
    state.SetItemsProcessed(state.iterations() * kFloats);
}
BENCHMARK(BM_PlusChain)->Unit(benchmark::kMillisecond);

void BM_PlusLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < kFloats; ++i)
        {
            float v = float(i & 1023);
            for (int k = 0; k < kChain; ++k)
            {
                v = v + float(k + 1);
                // Forces each of the ten sums to be produced, so the compiler can't merge or
                // vectorise the additions.
                benchmark::DoNotOptimize(v);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kFloats);
}
BENCHMARK(BM_PlusLoop)->Unit(benchmark::kMillisecond);

void BM_CollLookup(benchmark::State& state)
{
    Engine engine;
    // The text spells out 10000, the value of kKeys; change the two together.
    t_canvas* c = engine.ready ? engine.Load("#N canvas 0 0 450 300 12;\n#X obj 10 10 coll 10000 2;\n") : nullptr;
    if (!c)
    {
        state.SkipWithError("engine");
        return;
    }
    t_object* coll = c->objects;
    for (int k = 0; k < kKeys; ++k)
    {
        // The first atom is the key and the other two are its data: key 3 holds 6 and 1. The map
        // benchmark stores the same pairs.
        t_atom entry[] = {FloatAtom(float(k)), FloatAtom(float(k) * 2), FloatAtom(1)};
        SendList(coll, 3, entry);
    }
    for (auto _ : state)
        for (int k = 0; k < kKeys; ++k)
            SendFloat(coll, float((k * 7919) % kKeys));
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_CollLookup)->Unit(benchmark::kMicrosecond);

void BM_MapLookup(benchmark::State& state)
{
    std::map<float, std::vector<t_atom>> map;
    for (int k = 0; k < kKeys; ++k)
        map[float(k)] = {FloatAtom(float(k) * 2), FloatAtom(1)};
    for (auto _ : state)
    {
        for (int k = 0; k < kKeys; ++k)
        {
            auto it = map.find(float((k * 7919) % kKeys));
            // Keeps the lookup from being removed, as its result is otherwise unused.
            benchmark::DoNotOptimize(it);
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_MapLookup)->Unit(benchmark::kMicrosecond);

void BM_ListAppend(benchmark::State& state)
{
    Engine engine;
    t_canvas* c = engine.ready ? engine.Load("#N canvas 0 0 450 300 12;\n#X obj 10 10 list append 1 2 3;\n")
                               : nullptr;
    if (!c)
    {
        state.SkipWithError("engine");
        return;
    }
    std::vector<t_atom> atoms;
    for (int i = 0; i < kListAtoms; ++i)
        atoms.push_back(FloatAtom(float(i)));
    t_object* append = c->objects;
    // Each send joins 150 atoms with the three stored ones into a list of 153.
    for (auto _ : state)
        SendList(append, kListAtoms, atoms.data());
}
BENCHMARK(BM_ListAppend);

void BM_VectorCopy(benchmark::State& state)
{
    std::vector<t_atom> atoms, stored = {FloatAtom(1), FloatAtom(2), FloatAtom(3)};
    for (int i = 0; i < kListAtoms; ++i)
        atoms.push_back(FloatAtom(float(i)));
    for (auto _ : state)
    {
        std::vector<t_atom> joined(atoms);
        // The copy may have no spare room, so the three extra atoms can cost a second allocation
        // and another move of the 150.
        joined.insert(joined.end(), stored.begin(), stored.end());
        benchmark::DoNotOptimize(joined.data());
    }
}
BENCHMARK(BM_VectorCopy);

} // namespace

BENCHMARK_MAIN();
