// The audio core's block renderer and channel folding, each beside a plain loop doing the
// same work: 256 voices of four plug-ins (a source copying a table, then three gains) over
// 10,000 blocks, and a 5.1-to-stereo fold of 256-frame blocks.

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/FoldChannels.h"
#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace tz::audio::core;

// Measures what the block renderer and the channel fold cost over bare loops. For the renderer,
// two small plug-in types are described by static descriptors, and 256 identical voices are built
// from them; each block then passes through the source and three gains by way of the renderer's
// current and spare buffers. The plain version does the same copies between two arrays. The fold
// pair mixes the same generated samples, once through the library and once with the sums written
// out.
constexpr uint32_t kVoices = 256;
constexpr uint32_t kBlocks = 10000;
constexpr uint32_t kChannels = 2;
constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

class HeapAllocator final : public AudioAllocator
{
public:
    void* Alloc(size_t size, const char*, uint32_t, uint32_t alignment, uint32_t) override
    {
        const size_t align = alignment < sizeof(void*) ? sizeof(void*) : alignment;
        // aligned_alloc needs a size that is a multiple of the alignment, hence the rounding up;
        // the alignment itself is raised to at least that of a pointer.
        return std::aligned_alloc(align, (size + align - 1) / align * align);
    }
    void Free(void* pointer, size_t) override { std::free(pointer); }
};

// Nothing in the benchmarks writes to it, so it keeps the zeros of static storage. Both renderings
// start from this table again for each voice and block, so gains never pile up from one block to
// the next.
alignas(16) float gTable[kChannels][kFrames];

class Source final : public PlugIn
{
public:
    explicit Source(const PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void*) { return true; }
    void Release() override {}
};

class Gain final : public PlugIn
{
public:
    explicit Gain(const PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void*) { return true; }
    void Release() override {}
    // Has to equal the factor written out in the plain loop, or the two would no longer do the
    // same arithmetic.
    float mGain = 0.999f;
};

uint32_t SourceSize(const VoiceCreationRecord&) { return sizeof(Source); }
uint32_t GainSize(const VoiceCreationRecord&) { return sizeof(Gain); }
// The source makes its own samples, so it accepts the wanted frame count as it is; the gain leaves
// this slot null in its descriptor.
int32_t SourcePull(PlugIn*, BlockRenderer&, bool, int32_t wanted) { return wanted; }

int32_t SourceProcess(PlugIn*, BlockRenderer& r, bool)
{
    for (uint32_t c = 0; c < kChannels; ++c)
        ScaledCopy(r.Current().Channel(c), gTable[c], 1.0f, kFrames);
    // Tells the renderer how many frames and channels the block now holds, and at what rate. The
    // gains change none of these, so they do not call it.
    r.SetProduced(int32_t(kFrames), kChannels, 48000.0f);
    return 1;
}

int32_t GainProcess(PlugIn* p, BlockRenderer& r, bool)
{
    const float gain = static_cast<Gain*>(p)->mGain;
    for (uint32_t c = 0; c < kChannels; ++c)
        ScaledCopy(r.Spare().Channel(c), r.Current().Channel(c), gain, kFrames);
    // The scaled samples are in the spare buffer. The swap makes them the input of the next
    // plug-in; without it each gain would read the unscaled block again.
    r.SwapCurrentAndSpare();
    return 1;
}

// One pair accepts any channel counts in and out, and the second pair ends the list.
const ChannelConfiguration kAny[] = {{kChannelsAny, kChannelsAny}, {kChannelsEnd, kChannelsEnd}};
PlugInDescriptor gSource = {"BenchSource", &SourceSize, &CreatePlugIn<Source>, &SourcePull, &SourceProcess, kAny,
                            nullptr, nullptr, nullptr, nullptr, FourCC("BSr0"), kPlugInSource, 0, 0, 0, {0, 0}, 0, 0};
PlugInDescriptor gGain = {"BenchGain", &GainSize, &CreatePlugIn<Gain>, nullptr, &GainProcess, kAny,
                          nullptr, nullptr, nullptr, nullptr, FourCC("BGa0"), kPlugInProcessor, 0, 0, 0, {0, 0}, 0, 0};

void BM_RendererFourPlugInVoices(benchmark::State& state)
{
    HeapAllocator allocator;
    System* system = System::Create(&allocator, 64 * 1024);
    system->SetSampleRate(48000.0f);
    // The order is the processing order: the source must come first, because the gains work on
    // what it leaves in the current buffer.
    const VoiceCreationRecord records[] = {
        {nullptr, &gSource, kChannels}, {nullptr, &gGain, kChannels}, {nullptr, &gGain, kChannels},
        {nullptr, &gGain, kChannels}};
    PlugIn** plugIns = nullptr;
    // The voices are created under the lock. The command buffer runs after the unlock, and only
    // then are the list and count read for the mix.
    system->Lock();
    for (uint32_t v = 0; v < kVoices; ++v)
        Voice::Create(1, 4, records, &plugIns, system);
    system->Unlock();
    system->ExecuteCommandBuffer();
    auto renderer = std::make_unique<BlockRenderer>(system);
    MixInfo mix;
    // Filled once, since no voice is added or removed while the blocks are rendered.
    mix.mpVoices = system->GetVoiceList();
    mix.mVoiceCount = system->GetVoiceCount();
    mix.mSampleRate = 48000.0f;
    for (auto _ : state)
        for (uint32_t b = 0; b < kBlocks; ++b)
            benchmark::DoNotOptimize(renderer->Render(mix));
    // An item is one voice's block, so a single iteration counts 2,560,000 of them.
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlocks * kVoices);
    // The renderer was built on the system, so it has to go before the system is released.
    renderer.reset();
    system->Release();
}
BENCHMARK(BM_RendererFourPlugInVoices)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same copies without the framework: per voice, the table into one buffer, then three
// scaled copies back and forth.
void BM_PlainLoopSameCopies(benchmark::State& state)
{
    alignas(16) static float a[kChannels][kFrames];
    alignas(16) static float b[kChannels][kFrames];
    for (auto _ : state)
        for (uint32_t block = 0; block < kBlocks; ++block)
            for (uint32_t v = 0; v < kVoices; ++v) {
                for (uint32_t c = 0; c < kChannels; ++c)
                    for (uint32_t i = 0; i < kFrames; ++i)
                        a[c][i] = gTable[c][i];
                for (int g = 0; g < 3; ++g) {
                    // The buffers change roles at each gain: a to b, b to a, a to b. This mirrors
                    // the renderer's swap, and the result ends in b.
                    float (*from)[kFrames] = g % 2 ? b : a;
                    float (*to)[kFrames] = g % 2 ? a : b;
                    for (uint32_t c = 0; c < kChannels; ++c)
                        for (uint32_t i = 0; i < kFrames; ++i)
                            to[c][i] = from[c][i] * 0.999f;
                }
                benchmark::ClobberMemory();
            }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlocks * kVoices);
}
BENCHMARK(BM_PlainLoopSameCopies)->Iterations(1)->Unit(benchmark::kMillisecond);

struct FoldBuffers
{
    alignas(16) float source[6][kFrames];
    alignas(16) float destination[2][kFrames];
    FoldBuffers()
    {
        for (uint32_t c = 0; c < 6; ++c)
            for (uint32_t i = 0; i < kFrames; ++i)
                source[c][i] = float((i * 7 + c * 13) % 101) / 101.0f - 0.5f;
    }
};

void BM_FoldChannels6To2(benchmark::State& state)
{
    static FoldBuffers f;
    // The fold takes arrays of channel pointers, so the channels need not be adjacent in memory.
    const float* in[6] = {f.source[0], f.source[1], f.source[2], f.source[3], f.source[4], f.source[5]};
    float* out[2] = {f.destination[0], f.destination[1]};
    for (auto _ : state) {
        FoldChannels(out, in, 1.0f, 2, 6, kFrames);
        benchmark::ClobberMemory();
    }
    // Items are frames, not samples: 256 for each fold, whatever the channel count.
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_FoldChannels6To2);

void BM_ScalarFold6To2(benchmark::State& state)
{
    static FoldBuffers f; // in static memory: the stores must happen every iteration
    const float c = kCentreFold;
    for (auto _ : state) {
        // Makes the compiler treat the source as possibly changed, so it cannot compute the fold
        // once and reuse it.
        benchmark::DoNotOptimize(f.source[0][0]);
        for (uint32_t i = 0; i < kFrames; ++i) {
            // Channel 1 goes to both sides scaled by the centre factor, channels 0 and 3 to the
            // left, and 2 and 4 to the right. Channel 5 is not mixed in.
            f.destination[0][i] = f.source[1][i] * c + f.source[0][i] + f.source[3][i];
            f.destination[1][i] = f.source[1][i] * c + f.source[2][i] + f.source[4][i];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ScalarFold6To2);

} // namespace

BENCHMARK_MAIN();
