// PNG upload: a 2048 x 2048 RGBA PNG record (written by libpng) made into a raster through
// the graphics factory, side by side with libpng's own decode plus the same LockRect copy.
//
// Game-model upload: a model record of 100,000 vertices (12-byte positions) and 300,000
// 32-bit indices read into a game model, side by side with the same two buffers made and
// filled with Lock and memcpy directly on the layer.
//
// Texture upload from a raster record: a 2048 x 2048 A8R8G8B8 record with its full chain of
// levels, and a DXT5 one, read from memory and made into a raster through the graphics
// factory's record reader, side by side with the same bytes copied level by level into a
// texture with LockRect and memcpy directly on the headless Direct3D 9 layer.

#include "Core/AxlKernel/io/MemoryStream.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/RasterRecord.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/textures/GraphicsFactory.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kSide = 2048;
// Format codes are kept as plain integers because they are written into the record as words; the
// direct path casts them to D3DFORMAT.
constexpr uint32_t kA8R8G8B8 = 21;
constexpr uint32_t kDXT5 = 0x35545844;

// Sets up the device on the first call and remembers the outcome, so all benchmarks share one
// device, and after a failure each of them is skipped without another try.
bool OpenDevice()
{
    static const bool open = [] {
        compat::d3d9::ResetConfig();
        if (tz::graphics::Initialize() != 1)
            return false;
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        return tz::graphics::CreateDevice(settings) == 1;
    }();
    return open;
}

// Length of the full chain from 2048 down to 1: eleven halvings plus the top level make 12.
uint32_t Levels()
{
    uint32_t n = 1;
    for (uint32_t m = kSide; m > 1; m >>= 1)
        ++n;
    return n;
}

// Size of one level without row padding. DXT5 stores each 4 x 4 block in 16 bytes and never less
// than one block, so the 1 x 1 level takes 16 bytes against 4 for A8R8G8B8. The top levels take
// 4,194,304 and 16,777,216 bytes.
uint32_t LevelBytes(uint32_t format, uint32_t level)
{
    const uint32_t side = std::max(1u, kSide >> level);
    if (format == kDXT5)
        return std::max(1u, side / 4) * std::max(1u, side / 4) * 16;
    return side * side * 4;
}

// The record: header words, then per level its size and bytes.
std::vector<uint8_t> Record(uint32_t format)
{
    std::vector<uint8_t> out;
    // Writes a word with its lowest byte first, whatever the byte order of the machine.
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    // Six words, 24 bytes. The direct copy skips exactly that many, so the two have to change
    // together.
    for (uint32_t word : {1u, kSide, kSide, Levels(), 8u, format})
        put(word);
    for (uint32_t level = 0; level < Levels(); ++level) {
        put(LevelBytes(format, level));
        // Each level gets its own fill byte, from 3 at level 0 to 190 at level 11.
        out.insert(out.end(), LevelBytes(format, level), uint8_t(level * 17 + 3));
    }
    return out;
}

void ThroughFactory(benchmark::State& state, uint32_t format)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<uint8_t> bytes = Record(format);
    for (auto _ : state) {
        // Stream, record and raster are made anew in every iteration, so their setup and release
        // count towards the time, as creating and releasing the texture does in the direct copy.
        Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
        RasterRecord record;
        if (!ReadRasterRecord(&stream, record)) {
            state.SkipWithError("record refused");
            return;
        }
        tz::graphics::Raster* raster = CreateRasterFromRecord(record);
        benchmark::DoNotOptimize(raster);
        DestroyRaster(raster);
    }
    // Counts the whole record with its header and size words. The direct copy reports the same
    // number, so the two rates can be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void DirectCopy(benchmark::State& state, uint32_t format)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device");
        return;
    }
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    std::vector<uint8_t> bytes = Record(format);
    for (auto _ : state) {
        IDirect3DTexture9* texture = nullptr;
        device->CreateTexture(kSide, kSide, Levels(), 0, D3DFORMAT(format), D3DPOOL_MANAGED, &texture, nullptr);
        // Past the six header words, to the size word of level 0.
        const uint8_t* from = bytes.data() + 24;
        for (uint32_t level = 0; level < Levels(); ++level) {
            const uint32_t size = LevelBytes(format, level);
            from += 4;
            D3DLOCKED_RECT locked{};
            if (texture->LockRect(level, &locked, nullptr, 0) == D3D_OK) {
                std::memcpy(locked.pBits, from, size);
                texture->UnlockRect(level);
            }
            // Moves on even if the lock failed, so that the next level still starts at its own
            // size word.
            from += size;
        }
        texture->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

constexpr uint32_t kModelVertices = 100000;
constexpr uint32_t kModelIndices = 300000;

// Builds the smallest useful model record: one geometry, one index buffer, one vertex declaration
// and one vertex buffer. The direct copy finds the two buffers by fixed offsets, so any word added
// or removed before the vertex data has to be followed there.
std::vector<uint8_t> ModelRecord()
{
    std::vector<uint8_t> out;
    // Words go out lowest byte first unless big is set: 9 becomes 09 00 00 00, or 00 00 00 09 with
    // big. The format mixes both orders.
    auto put = [&](uint32_t v, bool big = false) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * (big ? 3 - i : i))));
    };
    put(9);
    put(0, true); // no dependencies
    put(1);       // one geometry
    for (int i = 0; i < 7; ++i)
        put(0);
    put(1); // index buffer: attribute, count, bits, bytes, indices
    put(4);
    put(kModelIndices);
    put(32);
    put(kModelIndices * 4);
    // Three passes over the 100,000 vertices, so every index points at an existing vertex.
    for (uint32_t i = 0; i < kModelIndices; ++i)
        put(i % kModelVertices);
    put(1); // declaration: one FLOAT3 position
    put(1);
    out.insert(out.end(), {0, 0, 0, 0, 2, 0, 0, 0});
    put(0);
    put(1); // vertex buffer
    put(0);
    put(kModelVertices);
    put(kModelVertices * 12);
    // Filling with one byte gives every coordinate the bit pattern 0x3F3F3F3F, a normal float of
    // about 0.747.
    out.insert(out.end(), size_t(kModelVertices) * 12, uint8_t(0x3F));
    put(0); // geometry 0
    put(0);
    put(0xFFFFFFFF); // no material
    put(0, true);
    put(0); // no material information, pairs, attachments
    put(0);
    put(0);
    put(0); // no arena
    put(0xFFFFFFFF);
    put(0);
    return out;
}

void BM_GameModelThroughReader(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<uint8_t> bytes = ModelRecord();
    for (auto _ : state) {
        Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
        auto* model = new cGameModel;
        // The benchmark holds one reference and gives it back on both ways out, including when the
        // record is refused.
        model->AddRef();
        if (!ReadGameModelRecord(&stream, *model, {})) {
            model->Release();
            state.SkipWithError("record refused");
            return;
        }
        model->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_GameModelDirectCopy(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device");
        return;
    }
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    std::vector<uint8_t> bytes = ModelRecord();
    // Sixty bytes precede the indices: the first three words (12), seven zero words (28), the
    // index buffer count (4) and the four words that describe the buffer (16).
    const uint8_t* indices = bytes.data() + 4 + 4 + 4 + 28 + 4 + 16;
    // Between the two buffers lie 36 bytes: two words of declaration counts (8), the eight-byte
    // element with the word after it (12), the vertex buffer count (4) and its three words (12).
    const uint8_t* vertices = indices + kModelIndices * 4 + 4 + 4 + 12 + 4 + 12;
    for (auto _ : state) {
        IDirect3DIndexBuffer9* ib = nullptr;
        IDirect3DVertexBuffer9* vb = nullptr;
        device->CreateIndexBuffer(kModelIndices * 4, D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib, nullptr);
        device->CreateVertexBuffer(kModelVertices * 12, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr);
        void* data = nullptr;
        // An offset and size of 0 lock the whole buffer.
        if (ib->Lock(0, 0, &data, 0) == D3D_OK) {
            std::memcpy(data, indices, kModelIndices * 4);
            ib->Unlock();
        }
        if (vb->Lock(0, 0, &data, 0) == D3D_OK) {
            std::memcpy(data, vertices, kModelVertices * 12);
            vb->Unlock();
        }
        ib->Release();
        vb->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// A 2048 x 2048 RGBA picture with some structure, as libpng writes it.
std::vector<uint8_t> PngFile()
{
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            // Two ramps and their exclusive or give the PNG filters and the compressor something
            // to work on, which a flat colour would not. Alpha is opaque throughout.
            uint8_t* p = &pixels[(size_t(y) * kSide + x) * 4];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x ^ y);
            p[3] = 255;
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kSide;
    image.height = kSide;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Without a buffer libpng only works out the size the file needs; the second call then writes
    // it.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<uint8_t> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr))
        file.clear();
    file.resize(size);
    return file;
}

void BM_PngThroughFactory(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device");
        return;
    }
    // The factory reads PNG through a registered reader, so this comes before the first
    // ReadPngRaster.
    Pixor::RegisterPNGReader();
    std::vector<uint8_t> file = PngFile();
    for (auto _ : state) {
        // The reader keeps a reference to the stream while it reads.
        auto* stream = new Zo::IO::MemoryStream(file.data(), uint32_t(file.size()), true, false);
        stream->AddRef();
        tz::graphics::Raster* raster = cGraphicsFactory::ReadPngRaster(stream);
        // Dropped before the result is checked, so a refused picture gives up its stream too.
        stream->Release();
        if (!raster) {
            state.SkipWithError("PNG refused");
            return;
        }
        DestroyRaster(raster);
    }
}

void BM_PngLibpngAndLockRect(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device");
        return;
    }
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    std::vector<uint8_t> file = PngFile();
    // Allocated once outside the loop, so the timing covers decoding and copying but not this
    // buffer.
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
            return;
        // A8R8G8B8 lies in memory as blue, green, red, alpha, so libpng is asked for that order
        // and the rows can be copied as they are.
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        IDirect3DTexture9* texture = nullptr;
        device->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        D3DLOCKED_RECT locked{};
        if (texture->LockRect(0, &locked, nullptr, 0) == D3D_OK) {
            // Row by row, because the texture's pitch may be larger than the 2048 * 4 = 8192 bytes
            // of a picture row.
            for (uint32_t y = 0; y < kSide; ++y)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * uint32_t(locked.Pitch),
                            &pixels[size_t(y) * kSide * 4], kSide * 4);
            texture->UnlockRect(0);
        }
        texture->Release();
    }
}

BENCHMARK(BM_PngThroughFactory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLibpngAndLockRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameModelThroughReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameModelDirectCopy)->Unit(benchmark::kMillisecond);

// BENCHMARK registers a function that takes only the state, so each pairing of path and format
// gets its own small wrapper.
void BM_RasterRecordThroughFactory_A8R8G8B8(benchmark::State& state) { ThroughFactory(state, kA8R8G8B8); }
void BM_RasterRecordDirectLockRect_A8R8G8B8(benchmark::State& state) { DirectCopy(state, kA8R8G8B8); }
void BM_RasterRecordThroughFactory_DXT5(benchmark::State& state) { ThroughFactory(state, kDXT5); }
void BM_RasterRecordDirectLockRect_DXT5(benchmark::State& state) { DirectCopy(state, kDXT5); }

BENCHMARK(BM_RasterRecordThroughFactory_A8R8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterRecordDirectLockRect_A8R8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterRecordThroughFactory_DXT5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterRecordDirectLockRect_DXT5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
