// The VP6 decoder over a 640 x 480, 300-frame stream of the test encoder (a key frame every
// 100 frames, every inter mode, small vectors, sparse coefficients), with the SSE2 and the
// portable routine set, beside FFmpeg's VP6 decoder (libavcodec) on the same frames. One
// iteration decodes the whole stream.
#include "sharing/vp6/VP6Decoder.h"
#include "sharing/vp6/VP6Routines.h"
#include "sharing/vp6/tests/support/VP6TestEncoder.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <random>
#include <vector>

namespace {

// Both dimensions are multiples of 16, so the macroblock grid covers the picture exactly: 640 / 16
// = 40 columns by 480 / 16 = 30 rows, 1,200 macroblocks a frame.
constexpr uint32_t kWidth = 640, kHeight = 480, kFrames = 300;

// The stream is encoded on the first call and kept for the rest of the run. Callers fetch it
// before their timing loop, so encoding is not measured and each decoder gets the same bytes.
const std::vector<std::vector<uint8_t>>& Stream()
{
    static const std::vector<std::vector<uint8_t>> frames = [] {
        std::vector<std::vector<uint8_t>> out;
        vp6test::cVP6Encoder encoder;
        // The fixed seed makes the stream the same on each run, so results can be compared.
        // Adding, dropping or reordering a draw below changes all frame content after it.
        std::mt19937 random(1);
        // Uniform in -spread..spread: small(6) takes random() % 13, which is 0..12, and subtracts
        // 6. The remainder is cast to int before the subtraction, which would otherwise wrap in
        // unsigned arithmetic.
        auto small = [&](int spread) { return static_cast<int16_t>(static_cast<int>(random() % (2 * spread + 1)) - spread); };
        for (uint32_t n = 0; n < kFrames; ++n)
        {
            // Frames 0, 100 and 200 are key frames.
            const bool key = n % 100 == 0;
            vp6test::FrameDescription f;
            f.mKey = key;
            f.mRows = kHeight / 16;
            f.mColumns = kWidth / 16;
            f.mQuantizer = 20;
            f.mMacroblocks.resize(f.mRows * f.mColumns);
            for (auto& mb : f.mMacroblocks)
            {
                // Macroblocks of a key frame all take mode 1 and draw no random number here; the
                // others draw a mode from 0..9.
                mb.mMode = key ? 1 : random() % 10;
                mb.mDifference = {small(6), small(6)};
                for (int b = 0; b < 4; ++b)
                {
                    static const uint8_t kBlockModes[4] = {0, 2, 3, 4};
                    mb.mBlockModes[b] = kBlockModes[random() % 4];
                    mb.mBlockDifference[b] = {small(3), small(3)};
                }
                for (auto& block : mb.mBlocks)
                {
                    block.mCoefficients[0] = small(key ? 20 : 4);
                    // The random stride sets the density. Key frames step by 1..6, on average 3.5,
                    // and so visit about 18 of the 63 positions; the other frames step by 1..20
                    // and visit about 6. A visited position can still get 0, since small(5)
                    // includes it.
                    for (int i = 1; i < 64; i += 1 + static_cast<int>(random() % (key ? 6 : 20)))
                        block.mCoefficients[i] = small(5);
                }
            }
            out.push_back(encoder.EncodeFrame(f));
        }
        return out;
    }();
    return frames;
}

void DecodeOurs(benchmark::State& state, vp6::eRoutineSet set)
{
    const auto& frames = Stream();
    for (auto _ : state)
    {
        vp6::SelectRoutineSet(set);
        VP6Decoder* decoder = nullptr;
        VP6_Create(&decoder, kWidth, kHeight);
        // Selected again after VP6_Create, so that the frames are decoded with the requested set
        // even if creating the decoder changed the selection.
        vp6::SelectRoutineSet(set);
        uint32_t decoded = 0;
        for (const auto& frame : frames)
        {
            decoded += VP6_DecodeFrame(decoder, frame.data(), frame.size()) == kVP6Decoded;
            VP6FrameInfo info;
            VP6_GetFrame(decoder, &info);
            benchmark::DoNotOptimize(info.mpY[0]);
        }
        VP6_Destroy(&decoder);
        // All 300 frames must decode; otherwise the run is reported as an error, not as a
        // misleadingly short time.
        if (decoded != kFrames)
            state.SkipWithError("a frame did not decode");
    }
    VP6_Initialize();
    // The rate counter multiplies by the iterations and divides by the elapsed time: one pass in
    // 0.5 s reads as 600 frames/s.
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_VP6Sse2(benchmark::State& state)
{
    DecodeOurs(state, vp6::eRoutineSet::kSse2);
}

void BM_VP6Portable(benchmark::State& state)
{
    DecodeOurs(state, vp6::eRoutineSet::kPortable);
}

void BM_FFmpegVP6(benchmark::State& state)
{
    const auto& frames = Stream();
    // libavcodec may read past the end of a packet, so each frame is copied with zeroed padding
    // behind it. This is done before the timing loop.
    std::vector<std::vector<uint8_t>> padded;
    for (const auto& frame : frames)
    {
        padded.push_back(frame);
        padded.back().resize(frame.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    }
    for (auto _ : state)
    {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_VP6);
        AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!context)
        {
            state.SkipWithError("libavcodec has no VP6 decoder");
            return;
        }
        context->width = kWidth;
        context->height = kHeight;
        avcodec_open2(context, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* picture = av_frame_alloc();
        uint32_t decoded = 0;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            packet->data = padded[i].data();
            // The size leaves out the padding, which is not part of the frame. The packet borrows
            // the vector's memory without a buffer reference, so av_packet_free does not free it.
            packet->size = static_cast<int>(frames[i].size());
            if (avcodec_send_packet(context, packet) == 0)
                while (avcodec_receive_frame(context, picture) == 0)
                {
                    benchmark::DoNotOptimize(picture->data[0][0]);
                    ++decoded;
                }
        }
        // A null packet starts draining: frames the decoder still holds back come out in the loop
        // below and are counted. Without it a decoder with delayed output would fall short of
        // kFrames.
        avcodec_send_packet(context, nullptr);
        while (avcodec_receive_frame(context, picture) == 0)
            ++decoded;
        av_frame_free(&picture);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        if (decoded != kFrames)
            state.SkipWithError("a frame did not decode");
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_VP6Sse2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VP6Portable)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpegVP6)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
