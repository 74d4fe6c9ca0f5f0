// The Flash UI's callbacks and the arena results fill.
//  - 100,000 callback dispatches over 200 names through the Flash UI's table (the lower-cased
//    name's FNV-1 id), against a std::unordered_map<std::string> lookup of the same names.
//  - The arena results screen's "RequestArenaResults" fill of 6 players and 3 rounds, against
//    the same invokes made directly on the kit layer.
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#ifdef QM_BENCH_SCREENS
#include "fuzz/FlashScreenBench.h"
#endif

namespace {

// Each benchmark builds its fixture and names before the timed loop, so only the dispatch or the
// fill is measured. The two dispatch benchmarks share CallbackNames and Count, so what differs is
// the route from a name to its handler. The fill pair exists only when QM_BENCH_SCREENS is
// defined: one sends a request through the results screen fed by SixPlayerRecord, the other makes
// invokes on the clip and movie that KeepMovie stored. Both clear the kit's log at the end of
// every pass and run a fixed 2000 iterations.
constexpr int32_t kNames = 200;
constexpr int32_t kDispatches = 100000;

// The running number at the end keeps the names distinct while the prefix cycles through seven
// screens: index 8 gives HarloScreen1.OnCallback8.
std::vector<std::string> CallbackNames()
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < kNames; ++i)
        names.push_back("HarloScreen" + std::to_string(i % 7) + ".OnCallback" + std::to_string(i));
    return names;
}

// The handler pointer must be the address of an int64_t, which is what both benchmarks register.
// The name and arguments are ignored, so a call with null arguments and a count of 0 is fine.
void Count(void* handler, const char*, const FlashValue*, uint32_t) { ++*static_cast<int64_t*>(handler); }

void BM_FlashCallbackDispatch(benchmark::State& state)
{
    // Declared before the UI that is initialised with it, so it is destroyed after the UI.
    FlashKit::cMovieStore kit;
    cFlashUI ui;
    ui.Init(kit);
    int64_t calls = 0;
    const std::vector<std::string> names = CallbackNames();
    for (const std::string& name : names)
        ui.RegisterCallback(&calls, name.c_str(), &Count);
    // One pass walks the 200 names in order, which makes 500 calls to each.
    for (auto _ : state)
        for (int32_t i = 0; i < kDispatches; ++i)
            ui.DispatchCallback(names[size_t(i % kNames)].c_str(), nullptr, 0);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * kDispatches);
}
BENCHMARK(BM_FlashCallbackDispatch);

void BM_StringMapDispatch(benchmark::State& state)
{
    int64_t calls = 0;
    const std::vector<std::string> names = CallbackNames();
    std::unordered_map<std::string, std::pair<FlashCallbackFunction, void*>> table;
    for (const std::string& name : names)
        table[name] = {&Count, &calls};
    for (auto _ : state)
        for (int32_t i = 0; i < kDispatches; ++i)
        {
            const char* name = names[size_t(i % kNames)].c_str();
            // The C string is turned into a temporary std::string for each look-up, so that
            // conversion is part of the measured cost.
            const auto found = table.find(name);
            if (found != table.end())
                found->second.first(found->second.second, name, nullptr, 0);
        }
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * kDispatches);
}
BENCHMARK(BM_StringMapDispatch);

#ifdef QM_BENCH_SCREENS

// A results record of six players (indices 0 to 5) with three rounds of three creatures.
std::vector<uint8_t> SixPlayerRecord()
{
    std::vector<uint8_t> record(kArenaResultsRecordBytes, 0);
    // Stores a value lowest byte first, so 1001 (0x3E9) becomes E9 03 00 00. Writing single bytes
    // also allows unaligned offsets such as entry + 1 below.
    const auto put = [&record](size_t offset, uint32_t value) {
        for (int32_t i = 0; i < 4; ++i)
            record[offset + size_t(i)] = uint8_t(value >> (8 * i));
    };
    put(0, 1);
    put(8, 2);
    put(12, 1);
    for (uint32_t p = 0; p < 6; ++p)
    {
        const size_t entry = kArenaResultsEntriesOffset + p * kArenaResultsEntryBytes;
        record[entry] = uint8_t(p);
        put(entry + 1, 3 + p);
        for (uint32_t r = 0; r < 3; ++r)
            put(entry + kArenaResultsRoundsOffset + r * kArenaResultsRoundBytes + 8, 1001);
    }
    return record;
}

void BM_ArenaResultsFill(benchmark::State& state)
{
    cFlashScreenBench bench;
    const std::vector<uint8_t> record = SixPlayerRecord();
    // The record is handed over and the screen shown once, before timing; the loop then repeats
    // the request on the same data.
    cArenaResultsUI::SetData(bench.mResults, record.data(), record.size());
    bench.mResults->SetVisible(true);
    for (auto _ : state)
    {
        bench.mKit.CallFromMovie("RequestArenaResults", {});
        bench.mKit.ClearLog();
    }
}
BENCHMARK(BM_ArenaResultsFill)->Iterations(2000);

// Copies at most two arguments into the array passed as the handler, which must therefore have
// room for two. With fewer arguments the remaining values keep their default state.
void KeepMovie(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* values = static_cast<FlashValue*>(handler);
    for (uint32_t i = 0; i < count && i < 2; ++i)
        values[i] = arguments[i];
}

// The kit calls of that fill, made directly on a movie of the same fixture.
void BM_ArenaResultsInvokesOnTheKit(benchmark::State& state)
{
    cFlashScreenBench bench;
    FlashValue values[2];
    bench.mUI.LoadMovie("PvPResults.swf", "BenchResults", 62.0, &KeepMovie, values);
    const FlashValue& clip = values[0];
    const FlashValue& movie = values[1];
    const char* key = "0x011c0c59!0x1b712ab3.png";
    for (auto _ : state)
    {
        const struct
        {
            const char* mChild;
            const char* mMember;
        } kTexts[] = {{"victoryLossHdr", "text"}, {"txtRoundNum", "text"}, {"txtWinRecord", "text"},
                      {"btnFilterTab2", "disabled"}, {"btnFilterTab3", "disabled"}};
        for (const auto& text : kTexts)
        {
            FlashValue child;
            clip.GetMember(text.mChild, &child);
            child.SetMember(text.mMember, FlashValue("text"));
        }
        movie.Invoke("BeginResetData", nullptr, nullptr, 0);
        // Six players with three rounds each make 6 + 18 fill invokes, bracketed by BeginResetData
        // and EndResetData: 26 in a pass.
        for (int32_t p = 0; p < 6; ++p)
        {
            const std::string name = "player" + std::to_string(p);
            FlashValue statistics;
            bench.mUI.CreateArray(statistics);
            const double numbers[6] = {3, 0, 0, 0, 0, 0};
            FlashSetNumberArray(statistics, numbers, 6);
            const FlashValue player[4] = {FlashValue(1.0), FlashValue(name.c_str()), FlashValue(key), statistics};
            movie.Invoke("FillPlayerResults", nullptr, player, 4);
            for (int32_t r = 0; r < 3; ++r)
            {
                FlashValue round;
                bench.mUI.CreateArray(round);
                round.SetArraySize(11);
                round.SetElement(0, FlashValue(0.0));
                round.SetElement(1, FlashValue(0.0));
                const std::string image = "0x000000cd!0x000003e9.0x2f7d0004";
                round.SetElement(2, FlashValue(image.c_str()));
                round.SetElement(3, FlashValue(0.0));
                round.SetElement(4, FlashValue(0.0));
                const FlashValue arguments[5] = {FlashValue(double(r + 1)), FlashValue(1.0), FlashValue(name.c_str()),
                                                 FlashValue(key), round};
                movie.Invoke("FillRoundResults", nullptr, arguments, 5);
            }
        }
        movie.Invoke("EndResetData", nullptr, nullptr, 0);
        bench.mKit.ClearLog();
    }
    // Both stored values are dropped before the unload, so this function holds no handle to the
    // movie past it. clip and movie refer to these same two slots and must not be used from here
    // on.
    values[0].SetNull();
    values[1].SetNull();
    bench.mUI.UnloadMovie("BenchResults");
}
BENCHMARK(BM_ArenaResultsInvokesOnTheKit)->Iterations(2000);

#endif

} // namespace

BENCHMARK_MAIN();
