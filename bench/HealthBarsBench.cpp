// One frame of 32 overhead bars placed over moving objects: for each bar the camera axes, the
// object, its lifted head point projected to the screen, the six display settings and the
// health and mana values, on the headless kit; against a plain loop that projects the same
// points with the same camera, in one run.
#include "compat/flashkit/MovieStore.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/hud/HealthBars.h"
#include "ui/flash/hud/tests/support/HudMatchFakes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kBars = 32;

struct cBarsBench
{
    cBarsBench()
    {
        for (const char* file : {"HUD_PlayerBar.swf", "HUD_HeadOverlay_NPCBar.swf"})
        {
            FlashKit::cMovieFixture movie;
            movie.mFile = file;
            kit.RegisterMovie(movie);
        }
        ui.Init(kit);
        match.mLocal.mTeam = 1;
        match.mEye[2] = 8.0f;
        match.mForward[1] = 0.6f, match.mForward[2] = -0.8f;
        match.mUp[1] = 0.8f, match.mUp[2] = 0.6f;
        for (const char* setting : {"ShowMyHealthAndManaBars", "ShowAllyHealthAndManaBars", "ShowDamagedNPCHealthBars",
                                    "ShowEnemyNames", "ShowMyName", "ShowAllyNames"})
            match.mSettings[setting] = 1;
        bars = std::make_unique<cHealthBars>(ui, &match);
        for (uint32_t i = 0; i < kBars; ++i)
        {
            cHudBarObject object;
            object.mHasGraphics = object.mQualifies = object.mCombatantByte = true;
            object.mTeam = uint8_t(1 + i % 2);
            object.mPlayerControlled = i % 4 == 0;
            object.mHealth = 50;
            object.mMaxHealth = 100;
            object.mFootprintRadius = 1.0f;
            match.mObjects[i + 1] = object;
            const uint32_t handle = bars->Add(i + 1);
            const std::string name = std::to_string(i) + "_HealthBar.OnHealthAndManaLoaded";
            kit.CallFromMovie(name, {FlashKit::cLoggedValue::Object({}), FlashKit::cLoggedValue::Object({}),
                                     FlashKit::cLoggedValue::Number(60), FlashKit::cLoggedValue::Number(20)});
            (void)handle;
        }
    }
    // Every object moves and its values change a little.
    void Move(int64_t frame)
    {
        for (uint32_t i = 0; i < kBars; ++i)
        {
            cHudBarObject& object = match.mObjects[i + 1];
            object.mOverheadPoint[0] = float(int32_t(i % 8) - 4) + 0.01f * float(frame % 100);
            object.mOverheadPoint[1] = 10.0f + float(i / 8);
            object.mHealth = 20.0 + double((frame + i) % 60);
            object.mManaFraction = double((frame + i) % 10) / 10.0;
        }
    }
    ~cBarsBench()
    {
        bars.reset();
        ui.Shutdown();
    }

    FlashKit::cMovieStore kit;
    cFlashUI ui;
    cScriptedHudMatch match;
    std::unique_ptr<cHealthBars> bars;
};

void BM_OverheadBarsFrame(benchmark::State& state)
{
    cBarsBench bench;
    int64_t frame = 0;
    for (auto _ : state)
    {
        bench.Move(frame++);
        bench.kit.ClearLog();
        bench.bars->Update();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBars));
}
BENCHMARK(BM_OverheadBarsFrame);

// The reference: the same moving points lifted and projected with the same camera, in a loop.
void BM_PlainProjectionLoop(benchmark::State& state)
{
    cBarsBench bench;
    int64_t frame = 0;
    for (auto _ : state)
    {
        bench.Move(frame++);
        float sum = 0.0f;
        for (uint32_t i = 0; i < kBars; ++i)
        {
            const cHudBarObject& object = bench.match.mObjects[i + 1];
            float point[3];
            for (int k = 0; k < 3; ++k)
                point[k] = object.mOverheadPoint[k] + bench.match.mUp[k] * 0.64f;
            float out[3];
            bench.match.ProjectPoint(point, out);
            sum += std::round((out[0] + 1.0f) * 400.0f) + std::round((1.0f - out[1]) * 300.0f);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBars));
}
BENCHMARK(BM_PlainProjectionLoop);

} // namespace

BENCHMARK_MAIN();
