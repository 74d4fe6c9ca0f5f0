// The "Xas1" codec beside a plain loop doing the same arithmetic one sub-block at a time:
// 4,096 stereo blocks (524,288 frames per channel) of random valid data per iteration.

#include "audio/middleware/codecs/DecoderInstance.h"
#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/System.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace tz::audio;

// Decodes the same pseudo-random blocks through the library's decoder and through a hand-written
// loop. A block is 76 bytes for one channel, 16 of headers and 60 of codes, and gives 128 samples;
// blocks alternate between the channels. The codec path needs an allocator, a system and a
// decoder, with a fresh chunk ring for each iteration, while the loop reads the bytes directly.
constexpr uint32_t kBlocks = 4096;
constexpr uint32_t kChannels = 2;

class HeapAllocator final : public core::AudioAllocator
{
public:
    void* Alloc(size_t size, const char*, uint32_t, uint32_t alignment, uint32_t) override
    {
        const size_t align = alignment < sizeof(void*) ? sizeof(void*) : alignment;
        // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100
        // bytes at alignment 16 become 112.
        return std::aligned_alloc(align, (size + align - 1) / align * align);
    }
    void Free(void* pointer, size_t) override { std::free(pointer); }
};

std::vector<uint8_t> RandomBlocks()
{
    // The fixed seed gives both benchmarks identical bytes on every run.
    std::mt19937 random(1);
    std::vector<uint8_t> data(size_t(kBlocks) * kChannels * 76);
    for (uint8_t& b : data)
        b = uint8_t(random());
    for (size_t block = 0; block < data.size(); block += 76)
        for (size_t k = 0; k < 4; ++k) {
            // The low four bits choose a row of the four-row coefficient table, so they are
            // limited to 0 to 3; the high four belong to a starting sample and stay random.
            data[block + 4 * k] = uint8_t((data[block + 4 * k] & 0xF0) | (random() & 3));
            // Here the low four bits are a shift, kept within 0 to 12.
            data[block + 4 * k + 2] = uint8_t((data[block + 4 * k + 2] & 0xF0) | (random() % 13));
        }
    return data;
}

void Xas1Codec(benchmark::State& state)
{
    HeapAllocator allocator;
    core::System* system = core::System::Create(&allocator, 1024);
    const std::vector<uint8_t> data = RandomBlocks();
    const uint32_t tag = uint32_t('X') << 24 | uint32_t('a') << 16 | uint32_t('s') << 8 | uint32_t('1');
    codecs::DecoderInstance* decoder = codecs::CreateDecoder(codecs::FindBuiltInCodec(tag), kChannels, 1, system);
    std::vector<float> out(128 * kChannels);
    for (auto _ : state) {
        // One chunk covers all 524,288 frames of a channel, and the second entry is left empty.
        // The ring is local to the iteration, so it must be drained before the iteration ends.
        codecs::ChunkEntry ring[2] = {{data.data(), nullptr, 0, int32_t(kBlocks * 128), 0}, {}};
        decoder->SetChunkRing(ring, 2);
        while (decoder->Decode(codecs::DecodeOutput{out.data(), 128}, 128) > 0)
            benchmark::DoNotOptimize(out.data());
    }
    // The decoder was created on the system, so it goes first; the allocator is declared before
    // both and outlives them.
    codecs::DestroyDecoder(decoder);
    system->Release();
}
BENCHMARK(Xas1Codec)->Unit(benchmark::kMillisecond);

void Xas1PlainLoop(benchmark::State& state)
{
    static const float kPairs[4][2] = {{0, 0}, {0.9375f, 0}, {1.796875f, -0.8125f}, {1.53125f, -0.859375f}};
    const std::vector<uint8_t> data = RandomBlocks();
    std::vector<float> out(128 * kChannels);
    for (auto _ : state) {
        for (size_t block = 0; block < data.size(); block += 76) {
            const uint8_t* b = &data[block];
            // Even blocks go to the first 128 floats and odd ones to the second, overwriting the
            // previous pair.
            float* o = &out[(block / 76 % kChannels) * 128];
            for (int k = 0; k < 4; ++k) {
                const uint8_t* h = b + 4 * k;
                const float c1 = kPairs[h[0] & 3][0], c2 = kPairs[h[0] & 3][1];
                // A shift field of 0 gives 1/8 and one of 12 gives 1/32768.
                const float scale = 1.0f / float(1u << (3 + (h[2] & 15)));
                // The second byte holds the high bits and the top half of the first the next four;
                // the low four are zero. Bytes 0x00, 0x80 make 0x8000, which is -1.0.
                float s2 = o[32 * k] = float(int16_t(uint16_t(h[1] << 8 | (h[0] & 0xF0)))) / 32768.0f;
                float s1 = o[32 * k + 1] = float(int16_t(uint16_t(h[3] << 8 | (h[2] & 0xF0)))) / 32768.0f;
                for (int n = 0; n < 30; ++n) {
                    // The codes of the four sub-blocks are interleaved by byte, two codes to a
                    // byte with the high half first. For n = 5 and k = 2 this is byte 26, low
                    // half.
                    const uint8_t byte = b[16 + 4 * (n / 2) + k];
                    // Sign-extends four bits: 9 becomes -7.
                    const int code = int(((n & 1) ? byte : byte >> 4) & 15) - (((n & 1) ? byte : byte >> 4) & 8 ? 16 : 0);
                    const float s = c1 * s1 + c2 * s2 + float(code) * scale;
                    o[32 * k + 2 + n] = s;
                    // The older sample must take s1 before s1 is overwritten, or both predictor
                    // terms would use the same value.
                    s2 = s1;
                    s1 = s;
                }
            }
            benchmark::DoNotOptimize(o);
        }
    }
}
BENCHMARK(Xas1PlainLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
