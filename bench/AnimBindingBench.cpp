// Binding a 64-channel animation to a 254-block rig beside a plain loop that picks the same
// blocks by capability alone, and cached animation hits beside std::map look-ups of the same
// ids.
#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/clips/AnimIOStream.h"
#include "animation/runtime/clips/AnimReader.h"
#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/rigs/BlockCapabilities.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include "Core/AxlKernel/memory/GlobalNew.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kCapabilities[4] = {kCapabilityLimb, kCapabilityFoot, kCapabilitySpin, kCapabilityMout};

// A depth-first rig: block 0 the root, then chains of six blocks, each chain of one capability
// and one side.
cCreatureRig* MakeRig(int32_t blocks)
{
    auto* rig = new cCreatureRig;
    rig->AddRef();
    for (int32_t i = 0; i < blocks; ++i)
    {
        RigBlock& block = rig->blocks.emplace_back();
        block.index = i;
        block.parentIndex = i == 0 ? -1 : ((i - 1) % 6 == 0 ? 0 : i - 1);
        block.capabilities.Set(i == 0 ? kCapabilitySpin : kCapabilities[((i - 1) / 6) % 4], 1);
        block.position[0] = ((i - 1) / 6) % 2 ? 1.0f : -1.0f;
        block.position[2] = float(i % 6);
    }
    return rig;
}

// A version-27 block with the channels, each selecting every block of one capability with a
// POS and a ROT component.
std::vector<uint8_t> MakeAnimation(uint32_t channels)
{
    const uint32_t stride = 200, keys = 2;
    const uint32_t channelSize = 228 + 3 * 32 + stride * keys;
    const uint32_t relocAt = 512 + 4 * channels + channelSize * channels;
    const uint32_t total = relocAt + 4;
    std::vector<uint8_t> image(total, 0);
    auto word = [&image](uint32_t at, uint32_t value) { std::memcpy(image.data() + at, &value, 4); };
    word(0, kAnimMagic);
    word(4, total);
    word(8, 27);
    const float frameDuration = 1.0f / 30, frameCount = 2.0f;
    std::memcpy(image.data() + 284, &frameDuration, 4);
    std::memcpy(image.data() + 288, &frameCount, 4);
    word(320, total);
    word(324, channels);
    word(328, 512);
    word(332, 1);
    word(336, relocAt);
    word(relocAt, 328);
    for (uint32_t c = 0; c < channels; ++c)
    {
        const uint32_t at = 512 + 4 * channels + channelSize * c;
        word(512 + 4 * c, at);
        word(at + 140, 0);                    // scope 0: every block of the capability
        word(at + 144, kCapabilities[c % 4]);
        image[at + 172] = 1;                  // enabled
        image[at + 174] = uint8_t(c % 4);     // group
        word(at + 212, keys);
        word(at + 216, at + 228 + 96);
        word(at + 220, 3);
        word(at + 224, at + 228);
        const uint32_t types[3] = {0, 1, 2}, ids[3] = {kComponentIdInfo, kComponentIdPos, kComponentIdRot};
        const uint32_t offsets[3] = {0, 20, 100};
        for (uint32_t k = 0; k < 3; ++k)
        {
            const uint32_t component = at + 228 + 32 * k;
            word(component, types[k] | kComponentActive);
            word(component + 4, ids[k]);
            word(component + 8, offsets[k]);
            word(component + 12, stride);
        }
        word(at + 228 + 96 + stride, 1); // the second key's frame
    }
    return image;
}

void BM_BuildAnimBinding(benchmark::State& state)
{
    cCreatureRig* rig = MakeRig(254);
    AnimMemoryStream stream(MakeAnimation(64));
    cAnimation* animation = ReadAnimation(stream, nullptr, 1);
    animation->AddRef();
    auto* binding = new cAnimBinding;
    binding->AddRef();
    for (auto _ : state)
    {
        BuildAnimBinding(animation, rig, *binding);
        benchmark::DoNotOptimize(binding->records.data());
    }
    state.counters["records"] = double(binding->records.size());
    binding->Release();
    animation->Release();
    rig->Release();
}
BENCHMARK(BM_BuildAnimBinding);

// The reference: for each channel, every block whose capability matches, in both builds.
void BM_SelectByCapabilityLoop(benchmark::State& state)
{
    cCreatureRig* rig = MakeRig(254);
    std::vector<std::pair<uint8_t, uint8_t>> records;
    for (auto _ : state)
    {
        records.clear();
        for (int build = 0; build < 2; ++build)
            for (uint32_t c = 0; c < 64; ++c)
                for (const RigBlock& block : rig->blocks)
                    if (block.capabilities.Has(kCapabilities[c % 4]))
                        records.emplace_back(uint8_t(c), uint8_t(block.index));
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["records"] = double(records.size());
    rig->Release();
}
BENCHMARK(BM_SelectByCapabilityLoop);

void BM_LoadAnimationCachedHits(benchmark::State& state)
{
    InitAnimGlobals();
    const std::vector<uint8_t> image = MakeAnimation(1);
    std::vector<std::string> paths;
    for (uint32_t i = 0; i < 64; ++i)
    {
        paths.push_back(Zo::Test::ProcessScratchDirectory() / ("bench_anim_cache_" + std::to_string(i) + ".anim"));
        std::ofstream(paths.back(), std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        LoadAnimationCached(paths.back().c_str(), i + 1, nullptr);
    }
    uint32_t id = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(LoadAnimationCached(nullptr, id % 64 + 1, nullptr));
        ++id;
    }
    ShutdownAnimGlobals();
    for (const std::string& path : paths)
        std::remove(path.c_str());
}
BENCHMARK(BM_LoadAnimationCachedHits);

void BM_StdMapLookups(benchmark::State& state)
{
    std::map<uint32_t, const void*> cache;
    for (uint32_t i = 0; i < 64; ++i)
        cache[i + 1] = &cache;
    uint32_t id = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(cache.find(id % 64 + 1)->second);
        ++id;
    }
}
BENCHMARK(BM_StdMapLookups);

} // namespace

BENCHMARK_MAIN();
