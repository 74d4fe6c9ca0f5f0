// Effect maps: 1,000,000 bilinear SampleValue calls on an 8-bit image map, against a plain
// bilinear loop over the same bytes and points.

#include "effects/IMapInfo.h"
#include "effects/resources/MapDescription.h"
#include "effects/resources/MapInfo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// The side of the square image in pixels; at one byte each, that is 65,536 bytes.
constexpr uint32_t kSide = 256;
constexpr uint32_t kSamples = 1000000;

// Answers every image request with the same generated picture. The pixels are handed out by
// pointer, so the source has to outlive the map made from it.
class cImageSource final : public Plexa::IMapSource
{
public:
    cImageSource() : mPixels(kSide * kSide)
    {
        // The cast keeps the low 8 bits: pixel 37 is 259 and becomes 3. Values rise by 7 along a
        // row, and each row starts one higher than the last, so neighbours differ in both
        // directions.
        for (size_t i = 0; i < mPixels.size(); ++i)
            mPixels[i] = uint8_t(i * 7 + i / kSide);
    }
    bool FindImage(int32_t, uint64_t, int32_t& handle) override
    {
        handle = 0;
        return true;
    }
    bool GetImage(int32_t, Plexa::MapImage& out) override
    {
        out = {kSide, kSide, mPixels.data(), mPixels.size()};
        return true;
    }
    void ReleaseImage(int32_t) override {}
    Plexa::IMapInfo* FindMap(uint64_t) override { return nullptr; }
    void RegisterMap(uint64_t, Plexa::IMapInfo*) override {}

    std::vector<uint8_t> mPixels;
};

// The generator starts from a fixed state and wraps modulo 2^32, so both benchmarks get the same
// points in every run.
std::vector<float> Points()
{
    std::vector<float> points(size_t(kSamples) * 2);
    uint32_t state = 1;
    for (float& p : points) {
        state = state * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly.
        p = float(state >> 8) / float(1u << 24) * 1.98f - 0.99f; // inside -1..1
    }
    return points;
}

void MapSampleValue(benchmark::State& state)
{
    cImageSource source;
    Plexa::MapDescription description;
    description.mMapType = Plexa::MapDescription::kImage8;
    description.mImageId = 1;
    Plexa::IMapInfo* map = Plexa::CreateMapInfo(description, &source);
    // Sampling takes place between BeginUse and EndUse, and the map is released only after that.
    map->BeginUse();
    const std::vector<float> points = Points();
    for (auto _ : state) {
        float sum = 0.0f;
        for (uint32_t i = 0; i < kSamples; ++i) {
            const float p[3] = {points[2 * i], points[2 * i + 1], 0.0f};
            sum += map->SampleValue(p);
        }
        benchmark::DoNotOptimize(sum);
    }
    map->EndUse();
    map->Release();
}

void PlainBilinear(benchmark::State& state)
{
    cImageSource source;
    const uint8_t* pixels = source.mPixels.data();
    const std::vector<float> points = Points();
    // Maps -1..1 onto the pixel positions 0..255, a factor of 127.5.
    const float scale = float(kSide - 1) / 2.0f;
    for (auto _ : state) {
        float sum = 0.0f;
        for (uint32_t i = 0; i < kSamples; ++i) {
            const float fx = (points[2 * i] + 1.0f) * scale, fy = (points[2 * i + 1] + 1.0f) * scale;
            // No clamping is needed, because the points stop at 0.99: 1.99 * 127.5 = 253.7, so the
            // cell is 253 and its right or lower neighbour 254 is still inside the image.
            const int32_t c = int32_t(std::floor(fx)), r = int32_t(std::floor(fy));
            const float u = fx - float(c), v = fy - float(r);
            const uint8_t* row0 = pixels + size_t(r) * kSide + size_t(c);
            const uint8_t* row1 = row0 + kSide;
            const float top = float(row0[0]) + (float(row0[1]) - float(row0[0])) * u;
            const float bottom = float(row1[0]) + (float(row1[1]) - float(row1[0])) * u;
            // Blends the two rows by v and scales the byte range to 0..1.
            sum += (top + (bottom - top) * v) / 255.0f;
        }
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(MapSampleValue)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainBilinear)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
