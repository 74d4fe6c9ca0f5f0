// The Flash host's callback table with 500 registered names, one run of 500,000 dispatches of
// the names as the movies write them (mixed case): the host's table (the lower-cased name's
// FNV-1 id), against a std::unordered_map<std::string> whose keys are the same names
// lower-cased beforehand and looked up lower-cased.
#include "ui/flash/host/FlashUI.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int32_t kNames = 500;
constexpr int32_t kDispatches = 500000;

std::vector<std::string> MixedCaseNames()
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < kNames; ++i)
        names.push_back("HarloScreen" + std::to_string(i % 11) + ".OnCallBack" + std::to_string(i));
    return names;
}

std::string Lower(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

void Count(void* handler, const char*, const FlashValue*, uint32_t) { ++*static_cast<int64_t*>(handler); }

void BM_HostTableDispatch500(benchmark::State& state)
{
    FlashKit::cMovieStore kit;
    cFlashUI ui;
    ui.Init(kit);
    int64_t calls = 0;
    const std::vector<std::string> names = MixedCaseNames();
    for (const std::string& name : names)
        ui.RegisterCallback(&calls, name.c_str(), &Count);
    for (auto _ : state)
        for (int32_t i = 0; i < kDispatches; ++i)
            ui.DispatchCallback(names[size_t(i % kNames)].c_str(), nullptr, 0);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * kDispatches);
}
BENCHMARK(BM_HostTableDispatch500)->Iterations(1);

void BM_LowerCasedStringMapDispatch500(benchmark::State& state)
{
    int64_t calls = 0;
    const std::vector<std::string> names = MixedCaseNames();
    std::unordered_map<std::string, std::pair<FlashCallbackFunction, void*>> table;
    for (const std::string& name : names)
        table[Lower(name)] = {&Count, &calls};
    for (auto _ : state)
        for (int32_t i = 0; i < kDispatches; ++i)
        {
            const std::string& name = names[size_t(i % kNames)];
            const auto found = table.find(Lower(name));
            if (found != table.end())
                found->second.first(found->second.second, name.c_str(), nullptr, 0);
        }
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * kDispatches);
}
BENCHMARK(BM_LowerCasedStringMapDispatch500)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
