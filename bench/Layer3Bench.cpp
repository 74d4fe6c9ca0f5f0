// Layer-3 decoding: 60 s of 128 kbit/s joint-stereo MPEG-1 (made by sox and lame at start-up)
// decoded frame by frame by the "MP30" stream core (scalar) and by the same core on four lanes
// (the ZL31 core's paths) beside libmpg123's mpg123_decode_frame with float output; the
// hybrid filter bank and the polyphase synthesis of one granule on four lanes against the
// scalar path, and the 16-bit synthesis.
#include "audio/middleware/codecs/Layer3Frames.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace tz::audio::codecs;

// A single MP3 file, made by the first caller and kept in memory, is what both whole-stream
// decoders work through, so one iteration of either stands for a minute of audio. An empty vector
// means that making or reading the file failed; this result is kept as well, and both decoders
// then skip with an error. The synthesis and hybrid benchmarks do not need the file: they run one
// block of 576 seeded random values, the same for the scalar and four-lane variants.
const std::vector<uint8_t>& SixtySeconds()
{
    static const std::vector<uint8_t> file = [] {
        const std::string dir = Zo::Test::ProcessScratchDirectory() / "qm_layer3_bench";
        const std::string wav = dir + "/in.wav", mp3 = dir + "/in.mp3";
        // The steps are joined by &&, so a failure in any of them gives a non-zero status. With
        // -t, lame writes no info tag frame ahead of the audio.
        const std::string make = "mkdir -p " + dir + " && sox -D -n -r 44100 -c 2 -b 16 " + wav +
                                 " synth 60 sine 200-4000 pinknoise vol 0.4 && lame --quiet -t -m j -b 128 " + wav +
                                 " " + mp3;
        if (std::system(make.c_str()) != 0)
            return std::vector<uint8_t>();
        std::ifstream in(mp3, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return file;
}

void Mp30StreamCore(benchmark::State& state, bool fourLanes)
{
    const std::vector<uint8_t>& file = SixtySeconds();
    if (file.empty()) {
        state.SkipWithError("sox or lame missing");
        return;
    }
    // 1152 samples per channel is one full MPEG-1 Layer III frame.
    alignas(16) static float left[1152], right[1152];
    float* out[2] = {left, right};
    layer3::Layer3FrameStream stream({layer3::PowerLaw::Octaves, layer3::Synthesis::Float, true, fourLanes});
    for (auto _ : state) {
        // Starts each pass afresh, so nothing left from the end of the file reaches its first
        // frame.
        stream.Reset();
        for (size_t at = 0; at < file.size();) {
            uint32_t samples = 0, channels = 0;
            const int32_t used = stream.Decode(file.data() + at, file.size() - at, out, samples, channels);
            // Decode returns the number of bytes it used. Stopping at zero or below keeps the loop
            // from standing still at the same position.
            if (used <= 0)
                break;
            at += size_t(used);
            benchmark::DoNotOptimize(left);
        }
    }
}
BENCHMARK_CAPTURE(Mp30StreamCore, Scalar, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Mp30StreamCore, FourLanes, true)->Unit(benchmark::kMillisecond);

void Mpg123DecodeFrame(benchmark::State& state)
{
    const std::vector<uint8_t>& file = SixtySeconds();
    if (file.empty()) {
        state.SkipWithError("sox or lame missing");
        return;
    }
#if MPG123_API_VERSION < 46
    mpg123_init();
#endif
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
    // Gapless trimming is switched off, so the library does not cut encoder delay or padding from
    // the output.
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    // Clears the accepted formats first, which leaves 44100 Hz stereo float as the only one
    // allowed.
    mpg123_format_none(handle);
    mpg123_format(handle, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    for (auto _ : state) {
        mpg123_open_feed(handle);
        mpg123_feed(handle, file.data(), file.size());
        off_t frame = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        for (;;) {
            const int result = mpg123_decode_frame(handle, &frame, &audio, &bytes);
            // Announces the format before audio arrives, so it is not the end of the stream. The
            // whole file has been fed by then, so running out of data gives another code than
            // MPG123_OK and ends the pass.
            if (result == MPG123_NEW_FORMAT)
                continue;
            if (result != MPG123_OK)
                break;
            benchmark::DoNotOptimize(audio);
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
}
BENCHMARK(Mpg123DecodeFrame)->Unit(benchmark::kMillisecond);

template <layer3::Synthesis kMode, bool kFourLanes>
void Synthesis(benchmark::State& state)
{
    std::mt19937 random(1);
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    alignas(16) static float hybrid[576], out[576];
    for (float& v : hybrid)
        v = value(random);
    layer3::PolyphaseSynthesis synthesis(kMode, kFourLanes);
    for (auto _ : state) {
        synthesis.Process(hybrid, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(Synthesis<layer3::Synthesis::Float, false>)->Name("SynthesisFloatGranuleScalar");
BENCHMARK(Synthesis<layer3::Synthesis::Float, true>)->Name("SynthesisFloatGranuleFourLanes");
BENCHMARK(Synthesis<layer3::Synthesis::Fixed16Wrap, false>)->Name("Synthesis16BitGranule");

template <bool kFourLanes>
void Hybrid(benchmark::State& state)
{
    std::mt19937 random(1);
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    alignas(16) static float spectrum[576], xr[576], history[576];
    for (float& v : spectrum)
        v = value(random);
    const GranuleChannelInfo info{};
    for (auto _ : state) {
        // Refills xr before every call, so output left there never becomes the next input. The
        // copy is part of the time in both variants, while history carries over from call to call.
        std::copy(spectrum, spectrum + 576, xr);
        // The layer3 qualifier is needed: this function template has the same name.
        layer3::Hybrid(xr, history, info, kFourLanes);
        benchmark::DoNotOptimize(xr);
    }
}
BENCHMARK(Hybrid<false>)->Name("HybridLongGranuleScalar");
BENCHMARK(Hybrid<true>)->Name("HybridLongGranuleFourLanes");

} // namespace

BENCHMARK_MAIN();
