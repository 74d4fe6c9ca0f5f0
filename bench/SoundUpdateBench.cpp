// One update pass over 128 playing positional sounds (distance to the listener, attenuation,
// envelope, pause ramp, gain and placement sent to the voice), against a plain loop that
// computes the same distance gains into an array. The voices only store what they are given.

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/Sound.h"
#include "audio/game/layer/Voice.h"
#include "bench/StoringVoice.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kSounds = 128;
// The configuration below carries this same number, so the two uses must change together.
constexpr uint32_t kVoiceType = 0x77;

// The fixed seed gives both benchmarks the same points, with each coordinate between -40 and 40.
struct Positions
{
    Positions()
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> range(-40.0f, 40.0f);
        for (auto& p : mPoints)
            for (float& c : p)
                c = range(random);
    }
    float mPoints[kSounds][3];
};

void BM_SoundUpdatePass(benchmark::State& state)
{
    Positions positions;
    Audio::AudioSystem system;
    system.RegisterVoiceType(kVoiceType, [](Audio::AudioSystem&) -> Audio::IVoice* { return new StoringVoice; });
    auto* list = new Audio::ResourceConfiguration;
    // The function's own reference to the configuration, which all the sounds share; it is given
    // back last, after the sounds are released.
    list->AddRef();
    list->SetValue(0x6610C2BD, ZoVariant(kVoiceType));
    list->SetValue(0x12D2A4D4, ZoVariant(true));
    list->SetValue(0x0F616B72, ZoVariant(1.0f));
    list->SetValue(0x03593710, ZoVariant(100.0f));
    list->SetValue(0x6DD08218, ZoVariant(true));
    std::vector<Audio::Sound*> sounds;
    for (uint32_t i = 0; i < kSounds; ++i)
    {
        Audio::Sound* sound = nullptr;
        system.CreateSoundObject(0x5151, 1001 + i, list, &sound);
        // The three coordinates go to three property ids that count down as the coordinate index
        // goes up. The timed loop rewrites only the first of them.
        sound->SetFloat(0x050C5D67, positions.mPoints[i][0], 0);
        sound->SetFloat(0x050C5D66, positions.mPoints[i][1], 0);
        sound->SetFloat(0x050C5D65, positions.mPoints[i][2], 0);
        sound->Play(1.0);
        sounds.push_back(sound);
    }
    float wobble = 0.0f;
    for (auto _ : state)
    {
        // Switching between exactly 0 and 0.5, and adding that to the stored point, keeps the
        // positions from drifting however many iterations run.
        wobble = wobble == 0.0f ? 0.5f : 0.0f; // every pass moves each sound, so gains change
        for (uint32_t i = 0; i < kSounds; ++i)
        {
            // Set before Tick, so that the pass works from the moved position.
            sounds[i]->SetFloat(0x050C5D67, positions.mPoints[i][0] + wobble, 0);
            sounds[i]->Tick(0.02f);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSounds);
    for (Audio::Sound* sound : sounds)
    {
        // Each sound is stopped while its pointer is still held, and the pointer is not used after
        // Release. The system's update list is cleared once all of them are done.
        sound->Stop(1, true);
        sound->Release();
    }
    system.Updatables().Clear();
    list->Release();
}
BENCHMARK(BM_SoundUpdatePass);

void BM_PlainDistanceGains(benchmark::State& state)
{
    Positions positions;
    std::vector<float> gains(kSounds);
    float wobble = 0.0f;
    for (auto _ : state)
    {
        wobble = wobble == 0.0f ? 0.5f : 0.0f;
        for (uint32_t i = 0; i < kSounds; ++i)
        {
            // The listener is taken to be at the origin, so the moved point is also the offset to
            // it.
            const float x = positions.mPoints[i][0] + wobble, y = positions.mPoints[i][1], z = positions.mPoints[i][2];
            const float d = std::sqrt(x * x + y * y + z * z);
            // Full gain within distance 1, then 1/d, because the subtraction and addition of 1
            // cancel out: d = 4 gives 1 / (3 + 1) = 0.25. The two branches meet at d = 1, and the
            // divisor never drops below 1.
            gains[i] = d < 1.0f ? 1.0f : 1.0f / ((d - 1.0f) + 1.0f);
        }
        benchmark::DoNotOptimize(gains.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSounds);
}
BENCHMARK(BM_PlainDistanceGains);

} // namespace

BENCHMARK_MAIN();
