// 1,000 windows, each with a running fade and inflate effect, for 60 frames of
// ProcessMessages and the transform pass, beside the same count of plain eased
// interpolations computed in a loop (the arithmetic alone), and beside a plain loop doing the
// whole job on an array of windows: each frame both eased values, a scale about the window's
// centre multiplied by the parent's 4 x 4 matrix, and the window's rectangle transformed and
// clipped to the screen.
#include <benchmark/benchmark.h>

#include <vector>

#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"

#include "bench/WindowBenchTree.h"

namespace {

using namespace Zo::AxlWin;

constexpr int kWindows = 1000;
constexpr int kFrames = 60;

// With "changing" the inflation goes to a million times rather than the default, so that the
// windows' scales change from frame to frame: the frames run back to back, a small fraction of
// the 10 s period, and the default inflation stays at 1 through all 60 (the transform pass
// then finds every effect as it was). The counter "scaled" is the windows whose scale is not
// 1 after the last frame.
void EffectsOnWindows(benchmark::State& state)
{
    const bool changing = state.range(0) != 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        WindowManager manager;
        Window* root = Bench::AttachNewRoot(manager);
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
                if (auto* inflate = static_cast<IInflateParameters*>(effect->AsInterface(kIID_InflateParameters));
                    inflate && changing)
                    inflate->SetScale(1.0e6f);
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
        int scaled = 0;
        for (Window* window : root->GetChildren())
            scaled += window->GetEffectTransform().At(0, 0) != 1.0f ? 1 : 0;
        state.counters["scaled"] = scaled;
        manager.Shutdown();
        root->Release();
        state.ResumeTiming();
    }
}
BENCHMARK(EffectsOnWindows)->Arg(0)->Arg(1)->ArgName("changing")->Unit(benchmark::kMillisecond);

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

void PlainWindowArrayFrames(benchmark::State& state)
{
    struct PlainWindow
    {
        float area[4];
        float alpha = 0.0f;
        float matrix[16];
        float clip[4];
    };
    const float in = 0.3f, out = 0.3f, k = 1.0f / (2.0f - in - out);
    const auto ease = [&](float x) {
        return x < in ? k / in * x * x : x < 1.0f - out ? k * (2.0f * x - in) : 1.0f - k / out * (1.0f - x) * (1.0f - x);
    };
    const float parent[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<PlainWindow> windows(kWindows);
    for (int i = 0; i < kWindows; ++i)
        windows[size_t(i)].area[0] = float(i % 40) * 30.0f, windows[size_t(i)].area[1] = float(i / 40) * 20.0f,
        windows[size_t(i)].area[2] = windows[size_t(i)].area[0] + 25.0f,
        windows[size_t(i)].area[3] = windows[size_t(i)].area[1] + 15.0f;
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
            for (int i = 0; i < kWindows; ++i)
            {
                PlainWindow& w = windows[size_t(i)];
                const float x = float(frame + 1) / 10.0f / 6.0f + float(i) * 1e-6f;
                w.alpha = ease(x < 1.0f ? x : 1.0f);
                const float scale = ease(x < 1.0f ? x : 1.0f);
                const float cx = (w.area[0] + w.area[2]) * 0.5f, cy = (w.area[1] + w.area[3]) * 0.5f;
                const float local[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1, 0,
                                         cx - scale * cx, cy - scale * cy, 0, 1};
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                    {
                        float sum = 0.0f;
                        for (int j = 0; j < 4; ++j)
                            sum += local[r * 4 + j] * parent[j * 4 + c];
                        w.matrix[r * 4 + c] = sum;
                    }
                const float x0 = w.area[0] * w.matrix[0] + w.matrix[12], y0 = w.area[1] * w.matrix[5] + w.matrix[13];
                const float x1 = w.area[2] * w.matrix[0] + w.matrix[12], y1 = w.area[3] * w.matrix[5] + w.matrix[13];
                w.clip[0] = x0 > 0.0f ? x0 : 0.0f;
                w.clip[1] = y0 > 0.0f ? y0 : 0.0f;
                w.clip[2] = x1 < 1280.0f ? x1 : 1280.0f;
                w.clip[3] = y1 < 720.0f ? y1 : 720.0f;
            }
        benchmark::DoNotOptimize(windows.data());
    }
}
BENCHMARK(PlainWindowArrayFrames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
