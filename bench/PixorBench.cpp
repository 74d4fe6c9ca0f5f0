// The image library's decoders side by side with the libraries that do the same job, on
// pictures made here: a 2048 x 2048 RGBA PNG through Pixor::ImageReader against libpng's
// png_image_finish_read; a 2048 x 2048 JPEG against libjpeg-turbo's scanline loop; a
// 1024 x 1024 256-colour GIF against giflib's DGifSlurp; a 2048 x 2048 run-length TGA
// against copying its bytes; DXT1 and DXT5 levels of 2048 x 2048 against libsquish.
// Throughput counts decoded pixels; for an animation of 10,000 one-pixel images read image by
// image (each composited on the screen) against giflib's DGifSlurp of every image, frames.
#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/pixor/DXTDecode.h"
#include "graphics/core/pixor/ImageReader.h"
#include "graphics/core/pixor/ImageWriter.h"
#include "graphics/core/pixor/PixorTypes.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <benchmark/benchmark.h>

#include <cstdio> // jpeglib.h needs FILE
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <squish.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A picture with smooth areas, edges and some noise, as blue, green, red, alpha.
Bytes Picture(int32_t size)
{
    // The fixed seed makes each call with the same size return the same picture, so all formats of
    // one size start from equal pixels.
    std::mt19937 random(17);
    Bytes pixels(size_t(size) * size_t(size) * 4);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * size_t(size) + size_t(x)) * 4];
            // The picture is divided into tiles 64 wide and 48 high, whose band runs from 0 to 3
            // and repeats along both axes. Pixel (130, 50) has 2 + 1, so band 3. The jumps between
            // bands are the edges.
            const int32_t band = ((x / 64) + (y / 48)) & 3;
            // Sums above 255 wrap in the cast to a byte, which adds further edges. At (2047, 2047)
            // the green value is 255 + 465 = 720 and is stored as 208.
            p[0] = uint8_t(x / 8 + band * 20 + random() % 4);
            p[1] = uint8_t(y / 8 + (x * y) / 9000);
            p[2] = uint8_t(band * 60 + random() % 3);
            // Alpha falls along the diagonal from 255 at the top left to 128 at the far corner of
            // a 2048 picture, so no pixel is fully transparent.
            p[3] = uint8_t(255 - (x + y) / 32);
        }
    return pixels;
}

// Writes one picture through the image writer into a growing memory stream and returns a copy of
// the bytes. The file builders below call it once for each format, so the libraries compared
// decode files made by the writer here.
Bytes Encode(uint32_t codec, const Pixor::ImageInfo& info, const void* pixels, int32_t pitch)
{
    // Has to come before Open, which looks for a codec. PixorDecode registers nothing itself and
    // relies on a file having been built first; the benchmarks see to that by asking for their
    // file before they decode.
    Pixor::RegisterBuiltInCodecs();
    auto* stream = new Zo::IO::MemoryStream();
    stream->AddRef();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    {
        // The inner scope destroys the writer before the stream's bytes are read and its reference
        // is given back.
        Pixor::ImageWriter writer;
        writer.AttachStream(stream);
        writer.Open(codec, 1);
        writer.WriteImage(&info, pixels, pitch);
        writer.Close();
    }
    // This pointer belongs to the stream, so the bytes are copied out before Release.
    const auto* data = static_cast<const uint8_t*>(stream->GetData());
    Bytes bytes(data, data + stream->GetSize());
    stream->Release();
    return bytes;
}

// Describes a square picture; what is not set here, such as palette, compression flag, quality and
// frame rate, stays zero until a caller fills it in. Only 32 bits a pixel give alpha bits, so the
// 8-bit GIF pictures have none.
Pixor::ImageInfo Info(int32_t size, int32_t bits)
{
    Pixor::ImageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.mWidth = info.mHeight = size;
    info.mBitsPerPixel = info.mFileBitsPerPixel = bits;
    info.mRedBits = info.mGreenBits = info.mBlueBits = 8;
    info.mAlphaBits = bits == 32 ? 8 : 0;
    return info;
}

// Decodes bytes through the image reader into pixels; false on failure.
bool PixorDecode(Bytes& bytes, uint32_t codec, Bytes& pixels)
{
    auto* stream = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), true, false);
    stream->AddRef();
    bool ok = false;
    {
        // The reader lives in an inner scope so that it is gone before the stream is released.
        Pixor::ImageReader reader;
        int32_t count = 0;
        if (reader.AttachStream(stream) && reader.Open(codec, &count))
            if (Pixor::ImageInfo* info = reader.ReadInfo(0))
            {
                // Bytes a row, taken from the format the reader reports: 2048 pixels of 32 bits
                // make 8,192 bytes, and the whole picture 16,777,216.
                const int32_t pitch = info->mWidth * info->mBitsPerPixel / 8;
                // The caller keeps the vector between calls, so after the first decode this
                // allocates nothing and the timing is not charged for new memory.
                pixels.resize(size_t(pitch) * size_t(info->mHeight));
                ok = reader.ReadImage(info, pixels.data(), pitch);
                // The info came from the reader and goes back to it whether or not the image could
                // be read.
                reader.FreeInfo(info);
            }
    }
    stream->Release();
    return ok;
}

// The shared timed loop of the Pixor benchmarks for single pictures. It takes its bytes by value
// because PixorDecode needs a non-const vector and the shared files are const; that copy is made
// before the loop. Creating the stream and the reader is part of the measured time.
void Decode(benchmark::State& state, Bytes bytes, uint32_t codec, int64_t pixelCount)
{
    Bytes pixels;
    for (auto _ : state)
        if (!PixorDecode(bytes, codec, pixels))
            state.SkipWithError("decode failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * pixelCount);
}

// Encoded on the first call and kept for the whole run, so the slow encoding stays out of the
// timed loops and both PNG decoders read identical bytes. The other file builders work in the same
// way.
const Bytes& PNGFile()
{
    static const Bytes file = [] {
        const Bytes pixels = Picture(2048);
        return Encode(Pixor::kPixorCodecPNG, Info(2048, 32), pixels.data(), 2048 * 4);
    }();
    return file;
}

const Bytes& JPEGFile()
{
    static const Bytes file = [] {
        const Bytes pixels = Picture(2048);
        // Starts from the common description and adds the two settings that Info leaves at zero.
        Pixor::ImageInfo info = Info(2048, 32);
        info.mCompressionFlag = 1;
        info.mQuality = 85;
        return Encode(Pixor::kPixorCodecJPEG, info, pixels.data(), 2048 * 4);
    }();
    return file;
}

const Bytes& GIFFile()
{
    static const Bytes file = [] {
        const Bytes pixels = Picture(1024);
        Bytes indices(1024 * 1024);
        // Makes an index from the upper four bits of blue and of green: blue 0x5A and green 0xC3
        // give 0x5C. The result spans 0 to 255, which matches the palette of 256.
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = uint8_t((pixels[i * 4] & 0xF0) | (pixels[i * 4 + 1] >> 4));
        Pixor::ImageInfo info = Info(1024, 8);
        info.mPaletteCount = 256;
        // The first component is the index itself, so no two entries are equal. The second wraps
        // in its cast: entry 100 holds 100, 44, 155 and 255.
        for (int i = 0; i < 256; ++i)
            info.mPalette[i] = {uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), 255};
        return Encode(Pixor::kPixorCodecGIF, info, indices.data(), 1024);
    }();
    return file;
}

const Bytes& TGAFile()
{
    static const Bytes file = [] {
        const Bytes pixels = Picture(2048);
        Pixor::ImageInfo info = Info(2048, 32);
        info.mCompressionFlag = 1;
        return Encode(Pixor::kPixorCodecTGA, info, pixels.data(), 2048 * 4);
    }();
    return file;
}

void BM_PixorPNG(benchmark::State& state) { Decode(state, PNGFile(), Pixor::kPixorCodecPNG, 2048 * 2048); }

void BM_LibpngSimplified(benchmark::State& state)
{
    const Bytes& file = PNGFile();
    Bytes pixels(2048 * 2048 * 4);
    for (auto _ : state)
    {
        // The simplified API wants a zeroed structure with its version set before the first call,
        // so it is prepared anew for each decode.
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
            state.SkipWithError("libpng refused the file");
        // Set after the header is read, because that call fills in the file's own format. BGRA
        // asks for the byte order that Picture writes.
        image.format = PNG_FORMAT_BGRA;
        // A row stride of 0 means rows packed without gaps, which fits the buffer of 2048 * 2048 *
        // 4 bytes. This call also frees what the begin call allocated.
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            state.SkipWithError("libpng failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2048 * 2048);
}

void BM_PixorJPEG(benchmark::State& state) { Decode(state, JPEGFile(), Pixor::kPixorCodecJPEG, 2048 * 2048); }

void BM_LibjpegScanlines(benchmark::State& state)
{
    const Bytes& file = JPEGFile();
    // One row of three bytes a pixel, reused for each scanline; the whole picture is never held in
    // memory.
    Bytes row(2048 * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr error;
        // The error manager must be in place before the decompressor is created, as creation can
        // already report through it. The standard one ends the process on a fatal error, which is
        // why no result is checked below.
        cinfo.err = jpeg_std_error(&error);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        // jpeg_read_scanlines advances output_scanline, and that ends the loop. Finishing is only
        // valid once all rows have been read.
        while (cinfo.output_scanline < cinfo.output_height)
        {
            JSAMPROW rows[1] = {row.data()};
            jpeg_read_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2048 * 2048);
}

void BM_PixorGIF(benchmark::State& state) { Decode(state, GIFFile(), Pixor::kPixorCodecGIF, 1024 * 1024); }

// A read position over bytes it doesn't own. Each iteration makes a new one, so giflib starts
// again from the first byte.
struct MemoryReader
{
    const Bytes* bytes;
    size_t position;
};

// The callback through which giflib pulls its input. It hands out no more than what is left: with
// 10 bytes remaining, a request for 20 returns 10, and giflib takes a short count as a failed
// read.
int ReadGIF(GifFileType* gif, GifByteType* buffer, int count)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const size_t n = std::min(size_t(count), reader->bytes->size() - reader->position);
    std::memcpy(buffer, reader->bytes->data() + reader->position, n);
    reader->position += n;
    return int(n);
}

void BM_GiflibSlurp(benchmark::State& state)
{
    const Bytes& file = GIFFile();
    for (auto _ : state)
    {
        MemoryReader reader{&file, 0};
        int error = 0;
        // Opening already reads the header through the callback, so the reader must be ready by
        // then. DGifSlurp decodes all images into SavedImages as palette indices, and
        // DGifCloseFile frees them, which makes the freeing part of the measured time.
        GifFileType* gif = DGifOpen(&reader, ReadGIF, &error);
        if (!gif || DGifSlurp(gif) != GIF_OK)
            state.SkipWithError("giflib failed");
        benchmark::DoNotOptimize(gif->SavedImages);
        DGifCloseFile(gif, &error);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1024 * 1024);
}

constexpr int32_t kAnimationFrames = 10000;

// kAnimationFrames one-pixel images, each of its own colour of four.
const Bytes& AnimationFile()
{
    // Repeats the steps of Encode, which opens its writer for a single image; here the writer is
    // told the frame count when it is opened.
    static const Bytes file = [] {
        Pixor::RegisterBuiltInCodecs();
        auto* stream = new Zo::IO::MemoryStream();
        stream->AddRef();
        stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        {
            Pixor::ImageWriter writer;
            writer.AttachStream(stream);
            writer.Open(Pixor::kPixorCodecGIF, kAnimationFrames);
            Pixor::ImageInfo info = Info(1, 8);
            // Four colours need only two bits in the file, while the pixels handed to the writer
            // remain one byte each.
            info.mFileBitsPerPixel = 2;
            info.mPaletteCount = 4;
            for (int i = 0; i < 4; ++i)
                info.mPalette[i] = {uint8_t(60 * i), uint8_t(255 - 60 * i), uint8_t(i), 255};
            info.mFrameRate = 25.0f;
            // Pixel values run 0, 1, 2, 3 and start over, so neighbouring frames always differ in
            // colour. One info serves all frames.
            for (int32_t frame = 0; frame < kAnimationFrames; ++frame) {
                const uint8_t pixel = uint8_t(frame % 4);
                writer.WriteImage(&info, &pixel, 1);
            }
            writer.Close();
        }
        const auto* data = static_cast<const uint8_t*>(stream->GetData());
        Bytes bytes(data, data + stream->GetSize());
        stream->Release();
        return bytes;
    }();
    return file;
}

void BM_PixorGIFEveryFrame(benchmark::State& state)
{
    // A copy made ahead of the loop, because the stream is given a non-const pointer and the
    // shared file is const.
    Bytes file = AnimationFile();
    for (auto _ : state) {
        auto* stream = new Zo::IO::MemoryStream(file.data(), uint32_t(file.size()), true, false);
        stream->AddRef();
        {
            Pixor::ImageReader reader;
            int32_t count = 0;
            // The frame count is compared too, so a reader that finds fewer images cannot pass for
            // a faster one.
            if (!reader.AttachStream(stream) || !reader.Open(Pixor::kPixorCodecGIF, &count) ||
                count != kAnimationFrames)
                state.SkipWithError("open failed");
            for (int32_t frame = 0; frame < count; ++frame) {
                // Info and pixel are fetched frame by frame in rising order, and each info is
                // given back before the next one is asked for. Each frame is a single byte, hence
                // the pitch of 1.
                Pixor::ImageInfo* info = reader.ReadInfo(frame);
                uint8_t pixel = 0;
                if (!info || !reader.ReadImage(info, &pixel, 1))
                    state.SkipWithError("read failed");
                benchmark::DoNotOptimize(pixel);
                reader.FreeInfo(info);
            }
        }
        stream->Release();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAnimationFrames);
}

void BM_GiflibSlurpFrames(benchmark::State& state)
{
    const Bytes& file = AnimationFile();
    for (auto _ : state) {
        MemoryReader reader{&file, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, ReadGIF, &error);
        // Unlike the frame-by-frame reader, this holds all 10,000 images at once. The count check
        // makes sure both benchmarks did the same number of frames.
        if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount != kAnimationFrames)
            state.SkipWithError("giflib failed");
        benchmark::DoNotOptimize(gif->SavedImages);
        DGifCloseFile(gif, &error);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAnimationFrames);
}

void BM_PixorTGA(benchmark::State& state) { Decode(state, TGAFile(), Pixor::kPixorCodecTGA, 2048 * 2048); }

void BM_CopyTGABytes(benchmark::State& state)
{
    const Bytes& file = TGAFile();
    for (auto _ : state)
    {
        // Allocates and copies the encoded file on each pass. The items are still counted as
        // pixels of the picture, so the rate can be set beside that of BM_PixorTGA.
        Bytes copy(file);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2048 * 2048);
}

// Random compressed blocks for a 2048 x 2048 level: 512 x 512 blocks of 4 x 4 pixels, 2,097,152
// bytes at 8 a block and 4,194,304 at 16. Any bit pattern is a valid block, so no encoder is
// needed, and the fixed seed gives both decoders the same input.
Bytes Blocks(int32_t blockBytes)
{
    std::mt19937 random(5);
    Bytes blocks(size_t(512 * 512 * blockBytes));
    for (auto& b : blocks)
        b = uint8_t(random());
    return blocks;
}

void BM_PixorDXT(benchmark::State& state)
{
    const bool five = state.range(0) == 5;
    const Bytes blocks = Blocks(five ? 16 : 8);
    Bytes pixels(2048 * 2048 * 4);
    for (auto _ : state)
    {
        // Source pitches count a row of blocks, 8,192 bytes for DXT5 and 4,096 for DXT1; the
        // target pitch counts a row of pixels.
        if (five)
            Pixor::DecodeDXT5(pixels.data(), 2048 * 4, blocks.data(), 512 * 16, 2048, 2048);
        else
            Pixor::DecodeDXT1(pixels.data(), 2048 * 4, blocks.data(), 512 * 8, 2048, 2048);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2048 * 2048);
}

void BM_SquishDXT(benchmark::State& state)
{
    const bool five = state.range(0) == 5;
    const Bytes blocks = Blocks(five ? 16 : 8);
    Bytes pixels(2048 * 2048 * 4);
    for (auto _ : state)
    {
        // squish takes no pitches and expects both blocks and pixels packed without gaps, which is
        // how the buffers here are laid out.
        squish::DecompressImage(pixels.data(), 2048, 2048, blocks.data(), five ? squish::kDxt5 : squish::kDxt1);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2048 * 2048);
}

} // namespace

// Benchmarks run in the order they are registered, so each decoder's result is printed next to its
// reference.
BENCHMARK(BM_PixorPNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngSimplified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixorJPEG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegScanlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixorGIF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibSlurp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixorGIFEveryFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibSlurpFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixorTGA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTGABytes)->Unit(benchmark::kMillisecond);
// The argument is read back with state.range(0): 1 selects DXT1 and 5 selects DXT5, each reported
// as a run of its own.
BENCHMARK(BM_PixorDXT)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SquishDXT)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
