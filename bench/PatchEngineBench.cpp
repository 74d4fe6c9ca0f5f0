// The patch engine beside plain C++ references: interning 10,000 names (half of them repeats,
// in mixed case) against a std::unordered_map keyed by the case-folded text, and dispatching
// 1,000,000 typed messages (a two-float signature and an all-atoms signature) against direct
// virtual calls.

#include "audio/patches/PdClass.h"
#include "audio/patches/SymbolTable.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/text/CString.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace ZoPd;

// Measures two costs of the patch engine, turning names into symbols and sending typed messages,
// each beside a standard C++ counterpart doing the same amount of work. The interning pair runs
// over one shared list of names and starts every pass with an empty table or map. The dispatch
// pair sends the same two atoms to a two-float method and an all-atoms method in turn, adding to a
// float sum that is kept observable so the work can't be removed. Engine benchmarks install a
// local symbol table and must uninstall it before it goes out of scope.
constexpr int kNames = 10000;
constexpr int kMessages = 1000000;

// 5,000 distinct names, each twice: once as written and once upper-cased.
std::vector<std::string> MakeNames()
{
    std::vector<std::string> names;
    // 7919 shares no factor with 100003, so the numbers don't repeat for i below 100003. For i =
    // 13 the product is 102947 and the name "voice/param_2944".
    for (int i = 0; i < kNames / 2; ++i)
        names.push_back("voice/param_" + std::to_string(i * 7919 % 100003));
    // The upper-cased copies come after the whole first half, so the second half of a pass looks
    // up names that are already there.
    for (int i = 0; i < kNames / 2; ++i)
    {
        std::string upper = names[size_t(i)];
        // The cast to uint8_t keeps the table index from going negative where char is signed.
        for (char& c : upper)
            c = char(Zo::StdC::kUpperCaseTable[uint8_t(c)]);
        names.push_back(upper);
    }
    return names;
}

bool SetUpEngine(SymbolTable& table, uint32_t symbols)
{
    Zo::ICoreAllocator* heap = Zo::GetDefaultCoreAllocator();
    return SetupSymbols(table, 256, symbols, 1 << 18, heap, heap, nullptr);
}

void BM_InternSymbols(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames();
    const uint32_t capacity = uint32_t(state.range(0));
    for (auto _ : state)
    {
        // A fresh table per pass makes the first 5,000 names real insertions each time; its set-up
        // is part of the measured time.
        SymbolTable table;
        if (!SetUpEngine(table, capacity))
        {
            state.SkipWithError("set-up failed");
            // After SkipWithError the library expects the loop to be left explicitly.
            break;
        }
        for (const std::string& name : names)
            benchmark::DoNotOptimize(InternSymbol(name.c_str()));
        // The table dies at the end of this pass, so the engine must stop pointing to it first.
        SetSymbolTable(nullptr);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNames);
}
// The game's capacity (256: most entries overflow into longer chains) and one that fits.
BENCHMARK(BM_InternSymbols)->Arg(256)->Arg(kNames);

void BM_InternUnorderedMap(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames();
    for (auto _ : state)
    {
        std::unordered_map<std::string, const char*> map;
        for (const std::string& name : names)
        {
            std::string key = name;
            // Folding the case by hand makes "VOICE/PARAM_2944" find the entry of
            // "voice/param_2944", so 10,000 names end as 5,000 entries.
            for (char& c : key)
                c = Zo::StdC::ToLowerAscii(c);
            auto [it, inserted] = map.try_emplace(std::move(key), nullptr);
            // The value points to the text of the stored key, so it can be set only once the key
            // is in its node. Nodes stay put when the map rehashes, which keeps the pointer valid
            // as long as the map.
            if (inserted)
                it->second = it->first.c_str();
            benchmark::DoNotOptimize(it->second);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNames);
}
BENCHMARK(BM_InternUnorderedMap);

// ---- dispatch ------------------------------------------------------------------------------

struct tCounter : t_receiver
{
    float sum;
};

void Pair(tCounter* x, float a, float b) { x->sum += a + b; }
// Reads argv[0] without looking at argc, so a sender must pass at least one atom.
void All(tCounter* x, t_symbol, int argc, t_atom* argv) { x->sum += float(argc) + argv[0].w.f; }

void BM_TypedDispatch(benchmark::State& state)
{
    SymbolTable table;
    if (!SetUpEngine(table, 256) || !SetupKernel())
    {
        state.SkipWithError("set-up failed");
        return;
    }
    t_class* cls = NewClass(InternSymbol("counter"), nullptr, nullptr, sizeof(tCounter), kClassPlain);
    AddMethod(cls, Method<Pair>(), InternSymbol("pair"), {kAtomFloat, kAtomFloat});
    AddMethod(cls, Method<All>(), InternSymbol("all"), {kArgAll});
    tCounter counter{};
    // The counter isn't created through the class, so its class pointer is set by hand; dispatch
    // finds the methods through it.
    counter.cls = cls;
    const t_symbol pair = InternSymbol("pair"), all = InternSymbol("all");
    t_atom atoms[] = {FloatAtom(1), FloatAtom(2)};
    for (auto _ : state)
    {
        for (int i = 0; i < kMessages / 2; ++i)
        {
            // One round adds 1 + 2 through the first method and 2 + 1 through the second, 6 in
            // all. Two messages per round is why the loop runs kMessages / 2 times.
            SendTypedMessage(&counter, pair, 2, atoms);
            SendTypedMessage(&counter, all, 2, atoms);
        }
        benchmark::DoNotOptimize(counter.sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
    // Makers and classes are freed while the symbol table is still installed.
    ShutdownMakers();
    FreeAllClasses();
    SetSymbolTable(nullptr);
}
BENCHMARK(BM_TypedDispatch);

struct IReceiver
{
    virtual ~IReceiver() = default;
    virtual void Pair(float a, float b) = 0;
    virtual void All(t_symbol selector, int argc, t_atom* argv) = 0;
};

struct cCounter final : IReceiver
{
    float sum = 0;
    void Pair(float a, float b) override { sum += a + b; }
    void All(t_symbol, int argc, t_atom* argv) override { sum += float(argc) + argv[0].w.f; }
};

void BM_VirtualCalls(benchmark::State& state)
{
    cCounter counter;
    IReceiver* receiver = &counter;
    // Hides where the pointer leads, so the compiler can't turn the virtual calls into direct or
    // inlined ones.
    benchmark::DoNotOptimize(receiver);
    t_atom atoms[] = {FloatAtom(1), FloatAtom(2)};
    // Built by hand, since cCounter ignores the selector and no symbol table is needed here.
    const t_symbol all{0, "all"};
    for (auto _ : state)
    {
        for (int i = 0; i < kMessages / 2; ++i)
        {
            receiver->Pair(atoms[0].w.f, atoms[1].w.f);
            receiver->All(all, 2, atoms);
            // Makes the compiler store the sum in each round instead of keeping it in a register
            // across the loop.
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(counter.sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
}
BENCHMARK(BM_VirtualCalls);

} // namespace

BENCHMARK_MAIN();
