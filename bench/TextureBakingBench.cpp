// DXT compression of a 1024 x 1024 image at qualities 0 to 100 (DXT1 and DXT5), on one thread
// and on the default threads, side by side with libsquish's CompressImage with range fit and
// cluster fit; each run reports the RMS colour error against the source as decoded by libsquish.
//
// Mip chain with bleeding of a 2048 x 2048 image, side by side with a plain 2 x 2 box-filter
// loop over the same levels.

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "graphics/core/textures/DXTCompressor.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"

#include <benchmark/benchmark.h>
#include <squish.h>

#include <cmath>
#include <vector>

using namespace OV::Graphics;

namespace {

constexpr int32_t kSide = 1024;

cImageLevel* MakeImage(int32_t side)
{
    cImageLevel* level = cImageLevel::Create(side, side, kImageARGB);
    uint32_t state = 12345;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
        {
            state = state * 1664525u + 1013904223u;
            uint8_t* p = &level->mPixels[(size_t(y) * side + x) * 4];
            p[0] = uint8_t(x * 255 / side);
            p[1] = uint8_t(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.03));
            p[2] = uint8_t(y * 255 / side ^ (state >> 29));
            p[3] = uint8_t(255 - (x + y) * 127 / (2 * side)); // 128..255: opaque for DXT1
        }
    return level;
}

const cImageLevel* Source()
{
    static cImageLevel* image = MakeImage(kSide);
    return image;
}

std::vector<uint8_t> SourceRGBA()
{
    std::vector<uint8_t> rgba(Source()->mPixels);
    for (size_t i = 0; i < rgba.size(); i += 4)
        std::swap(rgba[i], rgba[i + 2]);
    return rgba;
}

double RmsError(const uint8_t* blocks, int flags)
{
    std::vector<uint8_t> decoded(size_t(kSide) * kSide * 4);
    squish::DecompressImage(decoded.data(), kSide, kSide, blocks, flags);
    const std::vector<uint8_t>& source = Source()->mPixels;
    double sum = 0;
    for (size_t i = 0; i < decoded.size(); i += 4)
        for (int k = 0; k < 3; ++k)
        {
            const double d = double(decoded[i + k]) - source[i + 2 - k];
            sum += d * d;
        }
    return std::sqrt(sum / double(decoded.size() / 4 * 3));
}

void BM_OurCompression(benchmark::State& state)
{
    const int32_t kind = int32_t(state.range(0)), quality = int32_t(state.range(1));
    SetCompressionThreads(int32_t(state.range(2)));
    cImageLevel* out = nullptr;
    for (auto _ : state)
    {
        if (out)
            out->Release();
        CompressImage(const_cast<cImageLevel*>(Source()), &out, kind, quality, false, 0, nullptr);
        benchmark::DoNotOptimize(out->mPixels.data());
    }
    state.counters["rms"] = RmsError(out->mPixels.data(), kind == kImageDXT1 ? squish::kDxt1 : squish::kDxt5);
    // FNV-1 of the blocks: a check that they stay the same from one version to the next, and
    // whatever the thread count.
    state.counters["hash"] = double(Zo::StdC::FNV1Hash(out->mPixels.data(), out->mPixels.size()));
    out->Release();
    SetCompressionThreads(0);
}

void BM_LibsquishCompression(benchmark::State& state)
{
    const int flags = int(state.range(0)) | int(state.range(1));
    const std::vector<uint8_t> rgba = SourceRGBA();
    std::vector<uint8_t> blocks(size_t(squish::GetStorageRequirements(kSide, kSide, flags)));
    for (auto _ : state)
    {
        squish::CompressImage(rgba.data(), kSide, kSide, blocks.data(), flags);
        benchmark::DoNotOptimize(blocks.data());
    }
    state.counters["rms"] = RmsError(blocks.data(), flags);
}

void BM_MipChainWithBleeding(benchmark::State& state)
{
    cImageLevel* level0 = MakeImage(2048);
    for (auto _ : state)
    {
        cMipChain* chain = nullptr;
        BuildMipChainWithBleeding(level0, &chain, 0, nullptr);
        chain->Release();
    }
    level0->Release();
}

void BM_PlainBoxFilterChain(benchmark::State& state)
{
    cImageLevel* level0 = MakeImage(2048);
    std::vector<std::vector<uint8_t>> levels;
    for (int32_t side = 1024; side >= 1; side /= 2)
        levels.emplace_back(size_t(side) * side * 4);
    for (auto _ : state)
    {
        const uint8_t* source = level0->mPixels.data();
        int32_t sourceSide = 2048;
        for (std::vector<uint8_t>& level : levels)
        {
            const int32_t side = sourceSide / 2;
            for (int32_t y = 0; y < side; ++y)
                for (int32_t x = 0; x < side; ++x)
                    for (int k = 0; k < 4; ++k)
                    {
                        const uint8_t* a = source + ((size_t(2 * y) * sourceSide + 2 * x) * 4 + k);
                        level[(size_t(y) * side + x) * 4 + k] =
                            uint8_t((a[0] + a[4] + a[sourceSide * 4] + a[sourceSide * 4 + 4] + 2) >> 2);
                    }
            source = level.data();
            sourceSide = side;
        }
        benchmark::DoNotOptimize(levels.back().data());
    }
    level0->Release();
}

} // namespace

// The time is the wall clock's, beside the CPU time of the whole process. Ours runs on
// threads:1 (the stepping thread alone) or threads:0 (the default: the processor's cores up to
// 8); libsquish's CompressImage on its OpenMP threads, one a processor unless OMP_NUM_THREADS
// says otherwise (their waiting counts in its CPU time).
BENCHMARK(BM_OurCompression)
    ->ArgNames({"kind", "quality", "threads"})
    ->ArgsProduct({{kImageDXT1, kImageDXT5}, {0, 10, 20, 25, 30, 40, 50, 100}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_LibsquishCompression)
    ->ArgsProduct({{squish::kDxt1, squish::kDxt5}, {squish::kColourRangeFit, squish::kColourClusterFit}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_MipChainWithBleeding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBoxFilterChain)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
