// ConvertYuvToRgb over a 640 x 480 frame beside a plain per-pixel loop of the same studio-range
// BT.601 formula (each term rounded, clamped), and the frames a second the decode thread gives
// with 8 renderables (the main thread taking each frame as it comes) beside the VP6 adapter
// decoding the same 60 frames of 640 x 480 in a loop.
#include "sharing/movie/MovieDecoder.h"
#include "sharing/movie/VideoDecoderVp6.h"
#include "sharing/movie/VideoRenderableAllocator.h"
#include "sharing/movie/YuvToRgb.h"
#include "sharing/movie/tests/support/SampleMovie.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace Movie;

// Two pairs of benchmarks, each a routine beside its reference. The colour pair converts identical
// noise frames, because both fill their planes from the same fixed seed. The decode pair replays
// one list of compressed chunks, built once per process, through a fresh stream position in each
// iteration. Rates are pixels a second in the first pair and frames a second in the second, so
// they compare only within a pair.
constexpr uint32_t kWidth = 640, kHeight = 480, kFrames = 60;

// Holds one luma plane of 307,200 bytes, two chroma planes of 76,800 (320 x 240, one sample per 2
// x 2 pixels) and 1,228,800 bytes of output at four bytes a pixel.
struct cYuvFrame
{
    cYuvFrame() : mY(kWidth * kHeight), mU(kWidth * kHeight / 4), mV(kWidth * kHeight / 4), mOut(kWidth * kHeight * 4)
    {
        // The cast keeps the low 8 bits, so samples fall anywhere in 0 to 255, also outside the
        // studio range, and the clamps get real work.
        std::mt19937 random(3);
        for (auto* plane : {&mY, &mU, &mV})
            for (auto& sample : *plane)
                sample = uint8_t(random());
    }
    std::vector<uint8_t> mY, mU, mV;
    alignas(16) std::vector<uint8_t> mOut;
};

void BM_ConvertYuvToRgb(benchmark::State& state)
{
    cYuvFrame f;
    // Rows are 640 bytes apart in luma and 320 in chroma, the same layout the plain loop indexes
    // by hand.
    const YuvPlanes planes{f.mY.data(), f.mU.data(), f.mV.data(), kWidth, kWidth / 2};
    for (auto _ : state)
    {
        ConvertYuvToRgb(planes, kWidth, kHeight, f.mOut.data(), kWidth * 4);
        benchmark::DoNotOptimize(f.mOut.data());
    }
    // Counted in 64 bits: at 307,200 pixels an iteration, a 32-bit product would wrap after about
    // 14,000 iterations.
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

// Takes a signed long so that overshoot survives until the test. Y = 0 with neutral chroma gives
// -19 and becomes 0; Y = 255 with V = 255 gives 278 + 203 = 481 in the red byte and becomes 255.
uint8_t Clamp(long v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

void BM_PlainPerPixelLoop(benchmark::State& state)
{
    cYuvFrame f;
    for (auto _ : state)
    {
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
            {
                // Halving both coordinates makes four pixels share a chroma sample: pixel x = 5, y
                // = 3 reads index 1 * 320 + 2 = 322. Subtracting 128 makes neutral chroma zero.
                const double u = f.mU[(y / 2) * (kWidth / 2) + x / 2] - 128.0;
                const double v = f.mV[(y / 2) * (kWidth / 2) + x / 2] - 128.0;
                // Y = 16 gives 0 and Y = 235 gives 254.916, rounded to 255.
                const long c = std::lround(1.164 * (f.mY[y * kWidth + x] - 16.0));
                uint8_t* out = f.mOut.data() + (size_t(y) * kWidth + x) * 4;
                // Bytes go out blue, green, red, alpha. Terms are rounded one by one before the
                // sum; rounding the sum once could differ by a level.
                out[0] = Clamp(c + std::lround(2.018 * u));
                out[1] = Clamp(c + std::lround(-0.391 * u) + std::lround(-0.813 * v));
                out[2] = Clamp(c + std::lround(1.596 * v));
                out[3] = 255;
            }
        benchmark::DoNotOptimize(f.mOut.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

// The list is built on the first call and then stays at fixed addresses, so streams can hand out
// pointers into it without copying.
const std::vector<MovieSample::Bytes>& Chunks()
{
    static const std::vector<MovieSample::Bytes> chunks = [] {
        std::vector<MovieSample::Bytes> out;
        for (const MovieSample::Bytes& frame : MovieSample::MakeSampleMovie(kWidth, kHeight, kFrames, 15, 15).mFrames)
            out.push_back(MovieSample::Chunk("MV0F", frame));
        return out;
    }();
    return chunks;
}

// The movie's video chunks, handed out in order.
class cChunks final : public IMovieChunkStream
{
public:
    // Lends a pointer and size from the shared list. At the end it returns false and leaves the
    // chunk as it was.
    bool NextChunk(MovieChunk& chunk) override
    {
        if (mNext >= Chunks().size())
            return false;
        chunk.mpData = Chunks()[mNext].data();
        chunk.mSize = uint32_t(Chunks()[mNext].size());
        ++mNext;
        return true;
    }
    // Nothing to give back, since the static list owns the bytes.
    void ReleaseChunk(const MovieChunk&) override {}
    // Turns true as soon as the last chunk is handed out, before NextChunk has first returned
    // false.
    bool Ended() const override { return mNext >= Chunks().size(); }
    size_t mNext = 0;
};

void BM_DecodeThreadEightRenderables(benchmark::State& state)
{
    // Builds the chunks before timing starts; otherwise the first iteration would include making
    // the movie.
    Chunks();
    for (auto _ : state)
    {
        cChunks chunks;
        VideoDecoder_Vp6 decoder;
        VideoRenderableAllocator renderables;
        // Declared after the decoder, stream and allocator it is given, so it is destroyed before
        // them.
        MovieDecoder movie(Zo::GetDefaultCoreAllocator());
        movie.SetVideoDecoder(&decoder, &chunks);
        movie.SetRenderableAllocator(&renderables);
        movie.Configure(kWidth, kHeight, kFrames, 2, 8, 1);
        for (uint32_t target = 0; target < kFrames; ++target)
        {
            VideoRenderable* shown = nullptr;
            // Waits for a frame numbered at or past the target. For target 5, frame 4 is released
            // and the search goes on, while frame 7 would be accepted.
            while (true)
            {
                shown = movie.SelectFrame(target);
                if (shown && shown->mFrameNumber >= target)
                    break;
                // A frame that is too old goes back before the next try; a null result only yields
                // the processor.
                if (shown)
                    MovieDecoder::OnRenderableReleased(shown, &movie);
                std::this_thread::yield();
            }
            benchmark::DoNotOptimize(shown->mpData[0]);
            // Released only after its pixels have been touched, as the buffer may be refilled once
            // it is returned.
            MovieDecoder::OnRenderableReleased(shown, &movie);
        }
        movie.Stop();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void BM_DecodeInALoop(benchmark::State& state)
{
    Chunks();
    // One renderable serves all frames, each decoded over the last. Its buffers are allocated
    // outside the timed loop, whereas opening and closing the decoder is timed.
    VideoRenderableAllocator renderables;
    renderables.Initialise(Zo::GetDefaultCoreAllocator());
    VideoRenderable renderable;
    renderables.AllocateBuffers(&renderable, kWidth, kHeight, 0, 1);
    for (auto _ : state)
    {
        cChunks chunks;
        VideoDecoder_Vp6 decoder;
        decoder.Open(Zo::GetDefaultCoreAllocator(), kWidth, kHeight);
        decoder.SetStream(&chunks);
        for (uint32_t n = 0; n < kFrames; ++n)
            decoder.DecodeFrame(n, &renderable);
        benchmark::DoNotOptimize(renderable.mpData[0]);
        decoder.Close();
    }
    renderables.FreeBuffers(&renderable);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

} // namespace

BENCHMARK(BM_ConvertYuvToRgb);
BENCHMARK(BM_PlainPerPixelLoop);
// Decoding runs on another thread, so the rate must come from wall time; the main thread's CPU
// time would not measure that work.
BENCHMARK(BM_DecodeThreadEightRenderables)->UseRealTime();
BENCHMARK(BM_DecodeInALoop);
BENCHMARK_MAIN();
