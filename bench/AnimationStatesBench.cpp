// The state machine's look-ups over 128 states beside std::unordered_map, and one update of
// 1,000 creature records on the test runtime beside a loop making the same track queries.
#include "client/animation/AnimationStateMachine.h"
#include "client/animation/CreatureAnimState.h"
#include "client/tests/support/FakeCreatureRuntime.h"
#include "simulator/core/GameObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Times look-ups and updates over states generated as text, so the names, animation numbers and
// hashed ids all derive from one index. The two look-up benchmarks walk the same 128 ids, and the
// two update benchmarks build the same Crowd, whose constructor loads four states and updates each
// record once before timing begins. What differs within a pair is therefore only the work under
// test.
std::string StateText(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "animState s" + std::to_string(i) + "\n anim " + std::to_string(i + 1) + "\n playbackMode 1\nend\n";
    return text;
}

// Hashes the names StateText writes, in the same order. The "s" plus index pattern has to stay the
// same in both functions, or the ids asked for would not be those of the loaded states.
std::vector<uint32_t> StateIds(int count)
{
    std::vector<uint32_t> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(AnimStates::NameId(("s" + std::to_string(i)).c_str()));
    return ids;
}

void BM_FindAnimState(benchmark::State& state)
{
    auto machine = std::make_unique<AnimationStateMachine>();
    const std::string text = StateText(128);
    machine->LoadText(text.data(), text.size(), "bench");
    const std::vector<uint32_t> ids = StateIds(128);
    for (auto _ : state)
        for (uint32_t id : ids)
            benchmark::DoNotOptimize(machine->FindAnimState(id));
    // One iteration asks for every id once, so the reported rate is per look-up. The 128 has to
    // follow the counts given to StateText and StateIds.
    state.SetItemsProcessed(int64_t(state.iterations()) * 128);
}
BENCHMARK(BM_FindAnimState);

void BM_UnorderedMapFind(benchmark::State& state)
{
    const std::vector<uint32_t> ids = StateIds(128);
    std::unordered_map<uint32_t, AnimState> map;
    // operator[] inserts an entry for each id, so every timed find below is a hit.
    for (uint32_t id : ids)
        map[id].id = id;
    for (auto _ : state)
        for (uint32_t id : ids)
            benchmark::DoNotOptimize(map.find(id));
    state.SetItemsProcessed(int64_t(state.iterations()) * 128);
}
BENCHMARK(BM_UnorderedMapFind);

// The records hold plain pointers into creatures and objects. The objects vector gets its full
// size in the initializer and must not grow later, as a reallocation would leave those pointers
// dangling.
struct Crowd
{
    static constexpr int kCount = 1000;
    AnimationStateMachine machine;
    cFakeAnimManager manager;
    std::vector<std::unique_ptr<cFakeCreature>> creatures;
    std::vector<std::unique_ptr<cCreatureAnimState>> records;
    std::vector<cGameObject> objects;

    Crowd() : objects(kCount)
    {
        const std::string text = StateText(4);
        machine.LoadText(text.data(), text.size(), "bench");
        AnimationWorld world = AnimationWorld::Default();
        // The default has to name one of the states loaded just above; the other settings keep
        // their Default() values.
        world.defaultBaseState = AnimStates::NameId("s0");
        machine.SetWorld(world);
        // The ids 1 to 4 match the "anim" lines of the four states: s0 names 1 and s3 names 4.
        // Loading more states needs this bound raised with them.
        for (uint32_t id = 1; id <= 4; ++id)
            manager.Add(id, 1.0f, cCreatureAnimation::kPlayRepeating);
        for (int i = 0; i < kCount; ++i)
        {
            creatures.push_back(std::make_unique<cFakeCreature>(manager));
            records.push_back(std::make_unique<cCreatureAnimState>());
            records.back()->creature = creatures.back().get();
            records.back()->object = &objects[size_t(i)];
            // The first update runs here, outside the timed loops, so they measure records that
            // already have a state behind them.
            machine.Update(*records.back(), &objects[size_t(i)]);
        }
    }
};

void BM_UpdateThousandRecords(benchmark::State& state)
{
    Crowd crowd;
    for (auto _ : state)
        for (int i = 0; i < Crowd::kCount; ++i)
            crowd.machine.Update(*crowd.records[size_t(i)], &crowd.objects[size_t(i)]);
    state.SetItemsProcessed(int64_t(state.iterations()) * Crowd::kCount);
}
BENCHMARK(BM_UpdateThousandRecords);

// The same track queries a settled update makes, without the state machine around them.
void BM_TrackQueriesAlone(benchmark::State& state)
{
    Crowd crowd;
    for (auto _ : state)
        for (int i = 0; i < Crowd::kCount; ++i)
        {
            cCreatureAnimState& record = *crowd.records[size_t(i)];
            cFakeCreature& creature = *crowd.creatures[size_t(i)];
            creature.SetInstanceFlag(true);
            // The && asks for endlessness only when the track is known, so an unknown track costs
            // one query here instead of two.
            benchmark::DoNotOptimize(creature.IsTrackKnown(record.mainTrack) && creature.IsTrackEndless(record.mainTrack));
            benchmark::DoNotOptimize(AnimTracks::IsTrackDone(record, record.mainTrack));
            benchmark::DoNotOptimize(creature.GetGaitOverlayTrack());
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * Crowd::kCount);
}
BENCHMARK(BM_TrackQueriesAlone);

} // namespace

BENCHMARK_MAIN();
