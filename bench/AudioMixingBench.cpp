// The mixing plug-ins beside plain references doing the same work: the Send's ramped
// fold-add 6 -> 2 and 2 -> 6 over 256 frames against a scalar loop, and ten minutes of
// stereo blocks recorded by AiffWriter against libsndfile's sf_writef_short into an AIFF file.

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/dsp/MixKernels.h"
#include "audio/middleware/plugins/AiffWriter.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tz::audio::core;
using tz::audio::plugins::AiffWriter;

// Every plug-in call, scalar loop and recorded block here works on 256 frames. Ten minutes at
// 48,000 Hz are 28,800,000 frames, and 28,800,000 / 256 = 112,500 blocks without a remainder, so
// the truncating division loses nothing. A block size that does not divide that total would
// shorten both recordings.
constexpr uint32_t kFrames = 256;
// Ten minutes at 48,000 Hz.
constexpr uint32_t kRecordingBlocks = 48000 * 600 / kFrames;

class HeapAllocator final : public AudioAllocator
{
public:
    void* Alloc(size_t size, const char*, uint32_t, uint32_t alignment, uint32_t) override
    {
        // An alignment below the pointer size is raised to it, which also keeps a request of 0
        // from reaching the division in the next line.
        const size_t align = alignment < sizeof(void*) ? sizeof(void*) : alignment;
        // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is
        // rounded up: 100 bytes at alignment 16 become (100 + 15) / 16 * 16 = 112.
        return std::aligned_alloc(align, (size + align - 1) / align * align);
    }
    // Memory from std::aligned_alloc goes back through std::free, which needs no size, so the
    // second argument is ignored.
    void Free(void* pointer, size_t) override { std::free(pointer); }
};

struct Buffers
{
    // One row is 256 floats, or 1,024 bytes, a multiple of 16. Aligning the array therefore aligns
    // the start of each channel too.
    alignas(16) float in[6][kFrames];
    alignas(16) float out[6][kFrames];
    Buffers()
    {
        for (uint32_t c = 0; c < 6; ++c)
            for (uint32_t k = 0; k < kFrames; ++k) {
                // Each channel starts 37 frames further along the sine than the one before, so the
                // channels differ and a fold has distinct values to add.
                in[c][k] = std::sin(0.01f * float(k + 37 * c));
                out[c][k] = 0.0f;
            }
    }
};

void FoldAdd(benchmark::State& state, uint32_t from, uint32_t to)
{
    Buffers b;
    benchmark::DoNotOptimize(&b);
    const float* source[6];
    float* destination[6];
    // All six pointers are set whatever the direction. The from and to counts passed to the kernel
    // say how many of them belong to the fold.
    for (uint32_t c = 0; c < 6; ++c) {
        source[c] = b.in[c];
        destination[c] = b.out[c];
    }
    for (auto _ : state) {
        // The gain goes from 1.0 to 0.5 in every iteration. The outputs are not zeroed in between,
        // so the sums keep accumulating over the run, as they do in the scalar loop.
        tz::audio::dsp::RampedFoldAdd(destination, to, source, from, 1.0f, 0.5f);
        benchmark::ClobberMemory();
    }
    // Items are frames, not samples, so the 6 -> 2 and 2 -> 6 figures share one unit with their
    // scalar partners.
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

// The same sums written plainly: per frame, the ramped gain, then each route.
void ScalarFoldAdd(benchmark::State& state, uint32_t from)
{
    Buffers b;
    benchmark::DoNotOptimize(&b); // the buffers escape: the loop's stores are kept
    // The step is -0.5 / 65, about -0.0077. Frame 0 has gain 1.0, frame 63 has 1 - 63 * 0.0077 =
    // 0.515, and from frame 64 on the gain stays at 0.5.
    const float step = (0.5f - 1.0f) / 65.0f;
    for (auto _ : state) {
        for (uint32_t k = 0; k < kFrames; ++k) {
            const float g = k < 64 ? 1.0f + float(k) * step : 0.5f;
            // Judged by the routes, the 5.1 order is left 0, centre 1, right 2, rears 3 and 4.
            // Channel 5 is not read in this fold.
            if (from == 6) { // to stereo: centre at 0.707 to both, rears to their sides
                b.out[0][k] += (b.in[1][k] * 0.707f + b.in[0][k] + b.in[3][k]) * g;
                b.out[1][k] += (b.in[1][k] * 0.707f + b.in[2][k] + b.in[4][k]) * g;
            } else { // stereo to 5.1: front left and right
                // Stereo right goes to output 2, not 1, because output 1 is the centre in the 5.1
                // order. The other four outputs stay untouched.
                b.out[0][k] += b.in[0][k] * g;
                b.out[2][k] += b.in[1][k] * g;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void BM_SendFoldAdd6To2(benchmark::State& state) { FoldAdd(state, 6, 2); }
void BM_ScalarFoldAdd6To2(benchmark::State& state) { ScalarFoldAdd(state, 6); }
void BM_SendFoldAdd2To6(benchmark::State& state) { FoldAdd(state, 2, 6); }
void BM_ScalarFoldAdd2To6(benchmark::State& state) { ScalarFoldAdd(state, 2); }
BENCHMARK(BM_SendFoldAdd6To2);
BENCHMARK(BM_ScalarFoldAdd6To2);
BENCHMARK(BM_SendFoldAdd2To6);
BENCHMARK(BM_ScalarFoldAdd2To6);

// A stereo source of one block, repeated.
alignas(16) float gBlock[2][kFrames];

class Source final : public PlugIn
{
public:
    explicit Source(const PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void*) { return true; }
    void Release() override {}
};

// Copies the two channels of gBlock into the renderer's current block, then declares what was
// produced. It keeps no position, so each call delivers the same 256 frames. gBlock must be filled
// before the first render.
int32_t SourceProcess(PlugIn*, BlockRenderer& renderer, bool)
{
    for (uint32_t c = 0; c < 2; ++c)
        std::copy(gBlock[c], gBlock[c] + kFrames, renderer.Current().Channel(c));
    // The 48,000 Hz given here equals the rate set on the system and in the MixInfo. Change all
    // three together.
    renderer.SetProduced(int32_t(kFrames), 2, 48000.0f);
    return 1;
}
uint32_t SourceSize(const VoiceCreationRecord&) { return sizeof(Source); }
const ChannelConfiguration kSourceChannels[] = {{0, kChannelsAny}, {kChannelsEnd, kChannelsEnd}};
PlugInDescriptor gSource = {"Source",        &SourceSize, &CreatePlugIn<Source>, nullptr, &SourceProcess,
                            kSourceChannels, nullptr,     nullptr,               nullptr, nullptr,
                            FourCC("BSr0"),  kPlugInProcessor, 0, 0, 0, {0, 0}, 0, 0};

std::string TempPath(const char* name) { return Zo::Test::ProcessScratchDirectory() / name; }

void BM_AiffWriterTenMinutes(benchmark::State& state)
{
    for (uint32_t k = 0; k < kFrames; ++k)
        gBlock[0][k] = gBlock[1][k] = std::sin(0.05f * float(k));
    HeapAllocator allocator;
    System* system = System::Create(&allocator, 64 * 1024);
    system->SetSampleRate(48000.0f);
    auto renderer = std::make_unique<BlockRenderer>(system);
    // The order of the records fixes the order of the plug-ins: the source is index 0 and the
    // writer index 1, which the cast of plugIns[1] below depends on.
    const VoiceCreationRecord records[] = {{nullptr, &gSource, 2}, {nullptr, &AiffWriter::Descriptor(), 2}};
    PlugIn** plugIns = nullptr;
    // Creating the voice and sending events to the writer happen between Lock and Unlock. The
    // command buffer is executed after the lock is released, here and again before every block.
    system->Lock();
    Voice::Create(0, 2, records, &plugIns, system);
    system->Unlock();
    system->ExecuteCommandBuffer();
    auto* writer = static_cast<AiffWriter*>(plugIns[1]);
    const std::string path = TempPath("qm_bench_writer.aiff");
    for (auto _ : state) {
        // The start parameters hold a bare pointer into path, so path has to live and stay
        // unchanged while they are in use. It is declared outside the loop, and every iteration
        // records to the same name.
        AiffWriter::StartParams start{path.c_str()};
        system->Lock();
        writer->HandleEvent(AiffWriter::EVENT_START, &start);
        system->Unlock();
        for (uint32_t b = 0; b < kRecordingBlocks; ++b) {
            system->ExecuteCommandBuffer();
            MixInfo mix;
            // The voice list and its count are read after the command buffer has run, so that each
            // block is mixed from the current list.
            mix.mpVoices = system->GetVoiceList();
            mix.mVoiceCount = system->GetVoiceCount();
            mix.mSampleRate = 48000.0f;
            renderer->Render(mix);
        }
        system->Lock();
        writer->HandleEvent(AiffWriter::EVENT_STOP, nullptr);
        system->Unlock();
        // Runs what the stop event may have queued. It sits inside the loop, so finishing a
        // recording is part of the measured time.
        system->ExecuteCommandBuffer();
    }
    // The renderer was built on the system pointer, so it goes first and the system after it. The
    // file is removed last, once nothing here uses it any more.
    renderer.reset();
    system->Release();
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecordingBlocks * kFrames);
}
BENCHMARK(BM_AiffWriterTenMinutes)->Unit(benchmark::kMillisecond);

void BM_SndfileTenMinutes(benchmark::State& state)
{
    for (uint32_t k = 0; k < kFrames; ++k)
        gBlock[0][k] = gBlock[1][k] = std::sin(0.05f * float(k));
    const std::string path = TempPath("qm_bench_sndfile.aiff");
    std::vector<short> interleaved(2 * kFrames);
    for (auto _ : state) {
        // sf_open reads the rate, channel count and format from this structure when writing and
        // may fill in the rest, so each iteration starts from a fresh one.
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 2;
        info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        for (uint32_t b = 0; b < kRecordingBlocks; ++b) {
            // Interleaves left and right and converts to 16 bits. Clamping to -1..1 before scaling
            // keeps the product within -32767..32767, so the cast to short cannot overflow; it
            // drops the fraction, so 0.5 becomes 16383.
            for (uint32_t k = 0; k < kFrames; ++k)
                for (uint32_t c = 0; c < 2; ++c)
                    interleaved[2 * k + c] = short(std::clamp(gBlock[c][k], -1.0f, 1.0f) * 32767.0f);
            // The count is in frames, not samples: 256 frames take the 512 shorts of the buffer.
            sf_writef_short(file, interleaved.data(), kFrames);
        }
        // Closing completes the file and is timed, just as the writer's stop event is in the other
        // benchmark.
        sf_close(file);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecordingBlocks * kFrames);
}
BENCHMARK(BM_SndfileTenMinutes)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
