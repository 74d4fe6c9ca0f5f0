// 1,000 windows, each with a running fade and inflate effect, for 60 frames of
// ProcessMessages and the transform pass, beside the same count of plain eased
// interpolations computed in a loop (the reference: the arithmetic alone).
#include <benchmark/benchmark.h>

#include <vector>

#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"

namespace {

using namespace Zo::AxlWin;

constexpr int kWindows = 1000;
constexpr int kFrames = 60;

void EffectsOnWindows(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        WindowManager manager;
        manager.PostScreenSize(1280.0f, 720.0f);
        manager.ProcessMessages();
        Window* root = Window::Create(nullptr);
        root->AddRef();
        manager.SetMainWindow(root, false);
        std::vector<EffectBase*> effects;
        for (int i = 0; i < kWindows; ++i)
        {
            Window* window = Window::Create(nullptr);
            window->SetArea({float(i % 40) * 30.0f, float(i / 40) * 20.0f, float(i % 40) * 30.0f + 25.0f,
                             float(i / 40) * 20.0f + 15.0f});
            root->AddChild(window);
            for (EffectBase* effect : {static_cast<EffectBase*>(NewAllocated<FadeEffect>("bench", nullptr)),
                                       static_cast<EffectBase*>(NewAllocated<InflateEffect>("bench", nullptr))})
            {
                effect->SetPeriod(10.0f);
                effect->SetInterpolationType(kInterpolateEase);
                effect->SetEase(0.3f, 0.3f);
                window->AddWinProc(effect);
                effects.push_back(effect);
            }
            window->SetFlags(kWinVisible, false); // both start running towards 1
        }
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame)
        {
            manager.ProcessMessages();
            manager.Update();
        }
        state.PauseTiming();
        manager.Shutdown();
        root->Release();
        state.ResumeTiming();
    }
}
BENCHMARK(EffectsOnWindows)->Unit(benchmark::kMillisecond);

void PlainEasedInterpolations(benchmark::State& state)
{
    const float in = 0.3f, out = 0.3f, k = 1.0f / (2.0f - in - out);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int frame = 0; frame < kFrames; ++frame)
            for (int i = 0; i < 2 * kWindows; ++i)
            {
                const float x = float(frame) / kFrames + float(i) * 1e-6f;
                const float v = x < in ? k / in * x * x : x < 1.0f - out ? k * (2.0f * x - in)
                                                                         : 1.0f - k / out * (1.0f - x) * (1.0f - x);
                sum += v;
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(PlainEasedInterpolations)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
