// Movie capture: one 640 x 480 frame through the JPEG encoder (B, G, R, A converted row by
// row) against libjpeg compressing the same picture from an R, G, B buffer at once; and 10,000
// video and audio chunks through the AVI writer into a file against the same bytes written with
// one fwrite each.
#include "sharing/movie/AudioEncoderPcm.h"
#include "sharing/movie/MovieEncoderAvi.h"
#include "sharing/movie/VideoEncoderJpeg.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// Both JPEG benchmarks take their picture size from here, so their times and encoded sizes cover
// the same number of pixels.
constexpr uint32_t kWidth = 640, kHeight = 480;

std::vector<uint8_t> Picture(uint32_t bytesPerPixel)
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * bytesPerPixel);
    // The multiplier c + 1 gives each channel its own gradient, and the XOR adds a step every
    // eight columns. For x = 8, y = 1, c = 1 the value is (16 + 3) ^ 1 = 18. Larger sums keep only
    // their low eight bits.
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            for (uint32_t c = 0; c < bytesPerPixel; ++c)
                pixels[(size_t(y) * kWidth + x) * bytesPerPixel + c] = uint8_t((x * (c + 1) + y * 3) ^ (x >> 3));
    return pixels;
}

// Throws the encoded bytes away and returns 1, so no file access enters the frame timing.
int32_t Ignore(const uint8_t*, uint32_t, uint32_t, void*) { return 1; }

void BM_EncodeFrame(benchmark::State& state)
{
    Movie::VideoEncoderJpeg jpeg;
    jpeg.SetWidth(kWidth);
    jpeg.SetHeight(kHeight);
    jpeg.SetQuality(8000);
    jpeg.SetOutputCallback(&Ignore, nullptr);
    jpeg.Init(Zo::GetDefaultCoreAllocator());
    // The same picture as the reference's, stored B, G, R, A.
    const std::vector<uint8_t> rgb = Picture(3);
    // Filling with 0xFF sets the alpha bytes in advance; the loop below writes only the three
    // colour bytes of each pixel.
    std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4, 0xFF);
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) {
        bgra[4 * i + 0] = rgb[3 * i + 2];
        bgra[4 * i + 1] = rgb[3 * i + 1];
        bgra[4 * i + 2] = rgb[3 * i + 0];
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(jpeg.EncodeFrame({Movie::kPixelBGRA, kWidth, kHeight, bgra.data()}));
    // The size goes into the label because a time means little if the two encoders compress by
    // different amounts.
    state.SetLabel(std::to_string(jpeg.GetEncodedSize()) + " bytes");
}
BENCHMARK(BM_EncodeFrame)->Unit(benchmark::kMillisecond);

void BM_LibjpegFromRgb(benchmark::State& state)
{
    const std::vector<uint8_t> rgb = Picture(3);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    for (auto _ : state) {
        jpeg_compress_struct info;
        jpeg_error_mgr errors;
        // The error manager has to be in place before jpeg_create_compress, which may already
        // report through it.
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &out, &size);
        info.image_width = kWidth;
        info.image_height = kHeight;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so that is set earlier, and the quality comes
        // later because the defaults would overwrite its tables.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 80, TRUE);
        jpeg_start_compress(&info, TRUE);
        // jpeg_write_scanlines advances next_scanline itself, which is what ends the loop after
        // 480 rows.
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + size_t(info.next_scanline) * kWidth * 3;
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        benchmark::DoNotOptimize(size);
    }
    std::free(out);
    state.SetLabel(std::to_string(size) + " bytes");
}
BENCHMARK(BM_LibjpegFromRgb)->Unit(benchmark::kMillisecond);

// A video encoder handing out one fixed image, so that only the writer is timed.
class FixedVideo final : public Movie::IVideoEncoder
{
public:
    // The length is odd on purpose of the comparison: RIFF chunks are padded to an even size, and
    // the fwrite benchmark counts that extra byte.
    std::vector<uint8_t> mBytes = std::vector<uint8_t>(8191, 0x5A);
    bool Init(Zo::ICoreAllocator*) override { return true; }
    void Shutdown() override {}
    void Reset() override {}
    void SetWidth(uint32_t) override {}
    uint32_t GetWidth() const override { return 320; }
    void SetHeight(uint32_t) override {}
    uint32_t GetHeight() const override { return 240; }
    void SetFrameRate(float) override {}
    float GetFrameRate() const override { return 15.0f; }
    uint32_t SetQuality(uint32_t q) override { return q; }
    uint32_t GetQuality() const override { return 8000; }
    uint32_t GetMaxFrameSize() const override { return 115200; }
    // The frame is ignored, which is why the benchmark can pass an empty one. The fixed bytes go
    // straight to the output callback, whose result becomes the encoder's.
    int32_t EncodeFrame(const Movie::VideoFrame&) override
    {
        return mOutput(mBytes.data(), uint32_t(mBytes.size()), 0, mpOutputUser);
    }
};

bool WriteFile(const uint8_t* data, uint32_t size, int64_t offset, uint32_t origin, void* user)
{
    FILE* file = static_cast<FILE*>(user);
    // An origin other than start or end is treated as relative to the current position.
    const int whence = origin == Movie::kOriginStart ? SEEK_SET : origin == Movie::kOriginEnd ? SEEK_END : SEEK_CUR;
    // The seek happens on each call, even for data that simply follows on, so its cost is part of
    // the writer's time. A short write counts as failure.
    return fseeko(file, offset, whence) == 0 && fwrite(data, 1, size, file) == size;
}

std::string BenchFile()
{
    return Zo::Test::ProcessScratchDirectory() / "qm_bench_movie.avi";
}

void BM_AviWriterChunks(benchmark::State& state)
{
    // 1,024 samples are 512 stereo frames, the count passed to EncodeAudio, or 2,048 bytes per
    // chunk.
    std::vector<int16_t> sound(1024, 3);
    for (auto _ : state) {
        FILE* file = std::fopen(BenchFile().c_str(), "wb");
        FixedVideo video;
        Movie::AudioEncoderPcm pcm;
        pcm.SetSampleRate(22050);
        pcm.SetChannels(2);
        // Declared after both encoders, so it is destroyed before them and its pointers to them
        // stay valid.
        Movie::MovieEncoderAvi writer;
        writer.SetOutput(&WriteFile, file);
        writer.SetVideoEncoder(&video);
        writer.SetAudioEncoder(&pcm);
        writer.Init(Zo::GetDefaultCoreAllocator());
        writer.Begin();
        // Each round writes one video and one audio chunk, which makes 10,000 chunks in all.
        for (int i = 0; i < 5000; ++i) {
            writer.EncodeVideo({});
            writer.EncodeAudio({Movie::kSampleSigned16, 22050, 2, 512, sound.data()});
        }
        // The writer finishes and shuts down before the file closes, because its output goes
        // through WriteFile to that handle.
        writer.Finish();
        writer.Shutdown();
        std::fclose(file);
    }
    std::remove(BenchFile().c_str());
}
// The count is fixed because one iteration writes more than 51 million bytes; the library would
// otherwise choose the number of repeats itself.
BENCHMARK(BM_AviWriterChunks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FwriteEachChunk(benchmark::State& state)
{
    // Each buffer has eight bytes for a chunk header. Video is 8,191 + 1 padding + 8 = 8,200 bytes
    // and audio 2,048 + 8 = 2,056.
    std::vector<uint8_t> video(8191 + 1 + 8, 0x5A), audio(2048 + 8, 3);
    for (auto _ : state) {
        FILE* file = std::fopen(BenchFile().c_str(), "wb");
        for (int i = 0; i < 5000; ++i) {
            std::fwrite(video.data(), 1, video.size(), file);
            std::fwrite(audio.data(), 1, audio.size(), file);
        }
        // Closing inside the loop puts the flush of buffered data into the timing, as in the
        // writer's benchmark.
        std::fclose(file);
    }
    std::remove(BenchFile().c_str());
}
BENCHMARK(BM_FwriteEachChunk)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
