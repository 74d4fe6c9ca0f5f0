// The TGA writer on a 1024 x 1024 32-bit picture with flat bands and noise, as type 10 (run
// length) and type 2 (raw), beside the image library's TGA codec writing the same pixels into
// a file and a plain run-length loop (packets of up to 128 pixels found by comparing neighbours,
// one buffer, one fwrite). Each run writes the whole file.
#include "graphics/core/system/TgaWriter.h"

#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/pixor/ImageWriter.h"
#include "graphics/core/pixor/PixorTypes.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes one generated picture to disk by several routes and reports throughput in source pixel
// bytes, so a route that produces a smaller file is not credited with less work. Picture builds
// the pixels once, and its static storage lets headers and loops keep plain pointers to them.
// WriterOfType serves both types of our own writer, while the codec and the plain loop have their
// own functions. Each benchmark writes over its own scratch file in every iteration and removes it
// at the end.
constexpr int kSize = 1024;

const std::vector<uint8_t>& Picture()
{
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(size_t(kSize) * kSize * 4);
        uint32_t state = 12345;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                uint8_t* q = &p[(size_t(y) * kSize + x) * 4];
                // The generator starts from a fixed seed and steps for flat pixels too, so the
                // picture is the same in every run.
                state = state * 1103515245u + 12345u;
                // Squares of 128 pixels alternate like a chessboard: (10, 10) is flat, while (130,
                // 10) is noise.
                const bool flat = ((x / 128) + (y / 128)) % 2 == 0;
                q[0] = flat ? 40 : uint8_t(state >> 16);
                q[1] = flat ? 80 : uint8_t(state >> 24);
                // This changes only from row to row, reaching 255 at y = 1023, so a flat square
                // still gives runs of 128 equal pixels along a row.
                q[2] = uint8_t(y / 4);
                q[3] = 255;
            }
        return p;
    }();
    return pixels;
}

std::string Path(const char* name) { return Zo::Test::ProcessScratchDirectory() / ("qm_bench_" + std::string(name) + ".tga"); }

void WriterOfType(benchmark::State& state, uint8_t type)
{
    const std::string path = Path("writer");
    GraphicsCore::TgaHeader header;
    GraphicsCore::InitTgaHeader(header, Picture().data(), kSize, kSize, 32);
    // Set after InitTgaHeader so that the type asked for is the one that stands.
    header.mImageType = type;
    for (auto _ : state)
        if (GraphicsCore::WriteTgaFile(path.c_str(), header) != 0)
            state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Picture().size()));
    std::error_code error;
    // The overload with an error code does not throw if the file is not there. The size has to be
    // read before the file is removed.
    state.counters["file"] = double(std::filesystem::file_size(path, error));
    std::remove(path.c_str());
}

void BM_TgaWriterRunLength(benchmark::State& state) { WriterOfType(state, 10); }
void BM_TgaWriterRaw(benchmark::State& state) { WriterOfType(state, 2); }

void BM_ImageLibraryTgaCodec(benchmark::State& state)
{
    const std::string path = Path("codec");
    Pixor::RegisterBuiltInCodecs();
    Pixor::ImageInfo info;
    // Fields that are not set below stay zero.
    std::memset(&info, 0, sizeof info);
    info.mSize = Pixor::kImageInfoSize;
    info.mVersion = Pixor::kPixorLibraryVersion;
    info.mWidth = info.mHeight = kSize;
    info.mBitsPerPixel = info.mFileBitsPerPixel = 32;
    info.mRedBits = info.mGreenBits = info.mBlueBits = info.mAlphaBits = 8;
    for (auto _ : state) {
        auto* stream = new Zo::IO::FileStream(path.c_str());
        stream->AddRef();
        bool ok = stream->Open(Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionCreateAlways);
        if (ok) {
            // The inner scope ends the writer's life before the stream under it is closed and
            // released.
            Pixor::ImageWriter writer;
            ok = writer.AttachStream(stream) && writer.Open(Pixor::kPixorCodecTGA, 1) &&
                 writer.WriteImage(&info, Picture().data(), kSize * 4);
            // Close stands first so that it runs even after a failed step; with the operands
            // swapped, a failure would skip it.
            ok = writer.Close() && ok;
        }
        stream->Close();
        stream->Release();
        if (!ok)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Picture().size()));
    std::remove(path.c_str());
}

// The reference: type 10 written by the plainest loop, a row at a time, into one buffer.
void BM_PlainRunLengthLoop(benchmark::State& state)
{
    const std::string path = Path("plain");
    const uint8_t* pixels = Picture().data();
    std::vector<uint8_t> out;
    // A raw packet adds one byte to as many as 512, so a 64th on top is ample, and the last 64
    // bytes cover the 18 of the header and 26 of the footer. clear() keeps this capacity between
    // iterations.
    out.reserve(Picture().size() + Picture().size() / 64 + 64);
    for (auto _ : state) {
        out.clear();
        // Width and height are stored low byte first: 1024 gives 0 and 4. In the last byte, 8 is
        // the number of alpha bits and 32 marks the top row as first. The braces accept these
        // values as bytes only because kSize is a constant.
        const uint8_t header[18] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSize & 255, kSize >> 8, kSize & 255,
                                    kSize >> 8, 32, 8 | 32};
        out.insert(out.end(), header, header + 18);
        for (int y = 0; y < kSize; ++y) {
            const uint8_t* row = pixels + size_t(y) * kSize * 4;
            const auto same = [row](int a, int b) { return std::memcmp(row + a * 4, row + b * 4, 4) == 0; };
            // Starting again at each row keeps packets from crossing a row's end.
            int x = 0;
            while (x < kSize) {
                int run = 1;
                // The bound is tested before the pixels are compared, so nothing past the row is
                // read. A run stops at 128 because the packet has seven bits for the length minus
                // one.
                while (x + run < kSize && run < 128 && same(x, x + run))
                    ++run;
                if (run > 1) {
                    // The top bit marks a run: 2 pixels give 0x81 and 128 give 0xFF.
                    out.push_back(uint8_t(0x80 | (run - 1)));
                    out.insert(out.end(), row + x * 4, row + x * 4 + 4);
                    x += run;
                    continue;
                }
                int raw = 1;
                // A raw packet grows until the next pixel would begin a run. For A B C C C D it
                // stops at two pixels, A and B; then come a run of three and a raw packet holding
                // D, which has no right neighbour to compare.
                while (x + raw < kSize && raw < 128 && !(x + raw + 1 < kSize && same(x + raw, x + raw + 1)))
                    ++raw;
                out.push_back(uint8_t(raw - 1));
                out.insert(out.end(), row + x * 4, row + (x + raw) * 4);
                x += raw;
            }
        }
        // Eight zero bytes for two absent offsets, 17 characters of signature and the literal's
        // own terminator make up the 26 bytes.
        static const char kFooter[26] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
        out.insert(out.end(), kFooter, kFooter + 26);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const bool ok = file && std::fwrite(out.data(), 1, out.size(), file) == out.size();
        if (file)
            std::fclose(file);
        if (!ok)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Picture().size()));
    // The buffer still holds the last file written, so its size is the file's size.
    state.counters["file"] = double(out.size());
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(BM_TgaWriterRunLength)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaWriterRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageLibraryTgaCodec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRunLengthLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
