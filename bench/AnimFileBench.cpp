// Loading a 2 MB version-27 animation beside a plain read and copy of its bytes, and sampling
// 64 channels of 200 keys at 10,000 times beside linear interpolation of the same keys.
#include "animation/runtime/clips/AnimIOStream.h"
#include "animation/runtime/clips/AnimReader.h"
#include "animation/runtime/clips/AnimSampling.h"
#include "animation/runtime/clips/Animation.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A version-27 image: channels of INFO and POS components with keys one frame apart.
std::vector<uint8_t> MakeImage(uint32_t channels, uint32_t keys)
{
    const uint32_t stride = 100;
    const uint32_t channelSize = 228 + 64 + stride * keys;
    const uint32_t relocAt = 512 + 4 * channels + channelSize * channels;
    const uint32_t relocCount = 2 + 4 * channels;
    const uint32_t total = relocAt + 4 * relocCount;
    std::vector<uint8_t> image(total, 0);
    auto put = [&image](uint32_t at, const void* value, size_t size) { std::memcpy(image.data() + at, value, size); };
    auto word = [&put](uint32_t at, uint32_t value) { put(at, &value, 4); };
    word(0, kAnimMagic);
    word(4, total);
    word(8, 27);
    const float frameDuration = 1.0f / 30, frameCount = float(keys);
    put(284, &frameDuration, 4);
    put(288, &frameCount, 4);
    word(320, total); // no events
    word(324, channels);
    word(328, 512);
    word(332, relocCount);
    word(336, relocAt);
    uint32_t reloc = relocAt;
    auto addReloc = [&](uint32_t slot) {
        word(reloc, slot);
        reloc += 4;
    };
    addReloc(320);
    addReloc(328);
    for (uint32_t c = 0; c < channels; ++c)
    {
        const uint32_t record = 512 + 4 * channels + channelSize * c;
        word(512 + 4 * c, record);
        addReloc(512 + 4 * c);
        addReloc(record + 4);
        addReloc(record + 216);
        addReloc(record + 224);
        const uint16_t flags = kChannelEnabled;
        put(record + 172, &flags, 2);
        word(record + 212, keys);
        word(record + 216, record + 228 + 64);
        word(record + 220, 2);
        word(record + 224, record + 228);
        const uint32_t info[5] = {kComponentInfo | kComponentActive, kComponentIdInfo, 0, stride, 0};
        const uint32_t pos[5] = {kComponentPos | kComponentActive, kComponentIdPos, 20, stride, 0};
        put(record + 228, info, sizeof(info));
        put(record + 228 + 32, pos, sizeof(pos));
        for (uint32_t k = 0; k < keys; ++k)
        {
            const uint32_t key = record + 228 + 64 + stride * k;
            word(key, k);
            const float value[4] = {float(k % 7), float(k % 5), float(c), 1.0f};
            put(key + 20, value, sizeof(value));
        }
    }
    return image;
}

void LoadTwoMegabytes(benchmark::State& state)
{
    const std::vector<uint8_t> image = MakeImage(64, 320);
    for (auto _ : state)
    {
        AnimMemoryStream stream(image);
        cAnimation* animation = ReadAnimation(stream, "bench", 1);
        benchmark::DoNotOptimize(animation);
        animation->AddRef();
        animation->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(LoadTwoMegabytes);

void ReadAndCopyTwoMegabytes(benchmark::State& state)
{
    const std::vector<uint8_t> image = MakeImage(64, 320);
    for (auto _ : state)
    {
        AnimMemoryStream stream(image);
        std::vector<uint8_t> copy(size_t(stream.GetSize()));
        stream.Read(copy.data(), int64_t(copy.size()));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(ReadAndCopyTwoMegabytes);

void SampleChannels(benchmark::State& state)
{
    const std::vector<uint8_t> image = MakeImage(64, 200);
    AnimMemoryStream stream(image);
    cAnimation* animation = ReadAnimation(stream, "bench", 1);
    animation->AddRef();
    std::vector<AnimChannelState> states(64);
    for (uint32_t c = 0; c < 64; ++c)
    {
        states[c].channel = &animation->Channel(c);
        states[c].firedCycle.assign(200, 0);
    }
    std::vector<FiredEvent> fired;
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
        {
            EvaluateAnimationChannels(*animation, states, float(i % 199) + 0.37f, true, false, ~0ull, ~0ull, 1, fired);
            benchmark::DoNotOptimize(states[63].sample.pos.value[0]);
        }
    animation->Release();
}
BENCHMARK(SampleChannels)->Unit(benchmark::kMillisecond);

void LinearInterpolation(benchmark::State& state)
{
    // The same keys as plain arrays: a binary search for the span, then a linear blend.
    std::vector<std::vector<float>> values(64, std::vector<float>(200 * 3));
    for (uint32_t c = 0; c < 64; ++c)
        for (uint32_t k = 0; k < 200; ++k)
        {
            values[c][3 * k] = float(k % 7);
            values[c][3 * k + 1] = float(k % 5);
            values[c][3 * k + 2] = float(c);
        }
    float out[3];
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
        {
            const float time = float(i % 199) + 0.37f;
            for (uint32_t c = 0; c < 64; ++c)
            {
                const uint32_t k = uint32_t(time);
                const float t = time - float(k);
                for (int a = 0; a < 3; ++a)
                    out[a] = values[c][3 * k + a] + (values[c][3 * k + 3 + a] - values[c][3 * k + a]) * t;
                benchmark::DoNotOptimize(out);
            }
        }
}
BENCHMARK(LinearInterpolation)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
