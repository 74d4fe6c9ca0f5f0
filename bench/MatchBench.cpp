// One tick of a scripted match of 100 objects on the sample level (two heroes, walking grunts
// under stacking poisons whose script threads run, homing bolts, health orbs with their
// trigger volumes), beside the same match without physics (no actors, no physics step): the
// share of a server tick that the physics world takes.

#include "testing/match/MatchSimulator.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kGrunts = 60;
constexpr int kOrbs = 18;
constexpr int kBolts = 20; // 2 + 60 + 18 + 20 = 100 objects

void MatchTick(benchmark::State& state)
{
    Match::cMatchOptions options;
    options.mDataDir = QM_BUILD_DATA_DIR;
    options.mScriptDir = std::string(QM_SOURCE_DIR) + "data/default/Scripts";
    options.mPhysics = state.range(0) != 0;
    Match::cMatchSimulator match(options);
    if (!match.Error().empty()) {
        state.SkipWithError(match.Error().c_str());
        return;
    }
    cGameObject* heroes[2] = {match.Spawn("Hero", 2.0f, 2.0f, 0), match.Spawn("Hero", 4.0f, 2.0f, 1)};
    std::vector<cGameObject*> grunts;
    for (int i = 0; i < kGrunts; ++i) {
        cGameObject* grunt = match.Spawn("Grunt", 1.0f + float(i % 10), 6.0f + float(i / 10), 255);
        if (!grunt) {
            state.SkipWithError("no grunt");
            return;
        }
        grunts.push_back(grunt);
        match.ApplyModifier("PoisonDebuff", grunt, heroes[i % 2]);
    }
    for (int i = 0; i < kOrbs; ++i)
        match.Spawn("HealthOrb.Noun", 1.0f + float(i % 9), 3.5f + float(i / 9), 255);
    match.Run(2); // actors and movers from the activation step
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The walkers turn back every 60 ticks; a bolt is fired each tick once 20 fly.
        if (match.CurrentTick() % 60 == 0)
            for (size_t i = 0; i < grunts.size(); ++i)
                match.Move(grunts[i], float(i % 10) + (match.CurrentTick() / 60 % 2 ? 1.0f : 3.0f), 8.0f);
        // A new poison on each grunt as the last one ends keeps their script threads running.
        if (match.CurrentTick() % 150 == 0)
            for (size_t i = 0; i < grunts.size(); ++i)
                match.ApplyModifier("PoisonDebuff", grunts[i], heroes[i % 2]);
        if (next < kBolts || match.CurrentTick() % 5 == 0)
            match.Launch(heroes[next % 2], grunts[size_t(next) % grunts.size()]), ++next;
        state.ResumeTiming();
        match.Tick();
    }
    state.SetLabel(options.mPhysics ? "physics" : "no physics");
    state.counters["objects"] = double(match.ObjectCount());
}

BENCHMARK(MatchTick)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
