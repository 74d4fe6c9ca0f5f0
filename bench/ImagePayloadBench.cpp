// A 640,000-byte payload written into and read back from a 1024 x 1024 picture of 4 bytes a
// pixel, beside a plain loop that puts the same bits into the same samples (the walk's order
// taken from a table made beforehand) and takes them out again, in one run each.

#include "app/resources/image/cImagePayload.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kEdge = 1024;
constexpr uint32_t kPayload = 640000;
constexpr uint32_t kTaps = 0x300000; // the 22-bit walk of 4,194,304 samples

std::vector<uint8_t> Payload()
{
    std::vector<uint8_t> bytes(kPayload);
    uint32_t seed = 1;
    for (uint8_t& b : bytes)
        b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    return bytes;
}

void BM_PayloadWriteAndRead(benchmark::State& state)
{
    const std::vector<uint8_t> payload = Payload();
    std::vector<uint8_t> back(kPayload);
    for (auto _ : state) {
        cImagePayload picture;
        uint8_t* pixels = picture.CreateImage(kEdge, kEdge, 32, true);
        for (size_t i = 0; i < size_t(kEdge) * kEdge * 4; ++i)
            pixels[i] = uint8_t(i);
        uint32_t length = 0;
        const bool ok = picture.BeginWrite() && picture.WriteBytes(payload.data(), kPayload) &&
                        picture.EndWrite(true) && picture.BeginRead(&length) &&
                        picture.ReadBytes(back.data(), length) == int32_t(kPayload) && picture.EndRead(true);
        if (!ok || back != payload)
            state.SkipWithError("payload did not come back");
        benchmark::DoNotOptimize(back.data());
    }
}

void BM_PlainLoopSameBits(benchmark::State& state)
{
    const std::vector<uint8_t> payload = Payload();
    std::vector<uint8_t> samples(size_t(kEdge) * kEdge * 4);
    // The positions of the first plane in the walk's order.
    std::vector<uint32_t> order;
    order.reserve(kTaps * 2);
    uint32_t position = kTaps;
    do {
        order.push_back(position);
        position = (position >> 1) ^ ((position & 1) ? kTaps : 0);
    } while (position != kTaps);
    std::vector<uint8_t> back(kPayload);
    for (auto _ : state) {
        const uint64_t bits = uint64_t(kPayload) * 8;
        for (uint64_t i = 0; i < bits; ++i) {
            uint8_t& s = samples[order[i % order.size()]];
            const uint8_t mask = uint8_t(1u << (i / order.size()));
            s = uint8_t((s & ~mask) | (((payload[i / 8] >> (i % 8)) & 1) ? mask : 0));
        }
        for (uint64_t i = 0; i < bits; ++i) {
            const uint8_t mask = uint8_t(1u << (i / order.size()));
            if (samples[order[i % order.size()]] & mask)
                back[i / 8] = uint8_t(back[i / 8] | (1u << (i % 8)));
            else
                back[i / 8] = uint8_t(back[i / 8] & ~(1u << (i % 8)));
        }
        benchmark::DoNotOptimize(back.data());
    }
}

} // namespace

BENCHMARK(BM_PayloadWriteAndRead)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopSameBits)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
