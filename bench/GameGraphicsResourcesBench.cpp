// The game's graphics readers on the headless device, each beside the plain work it cannot
// avoid: a 100,000-vertex relocatable game model read through the graphics factory against
// copying its vertex and index bytes into freshly locked buffers; a 2048 x 2048 DXT5 DDS
// with its mip chain against locking each level and copying it; a 50,000-triangle geometry
// text against scanning its numbers with strtod.

#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/resources/IDatabase.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/GraphicsFactory.h"
#include "graphics/renderers/resources/DdsSurface.h"
#include "graphics/renderers/resources/GameGraphicsReaders.h"
#include "graphics/renderers/resources/GameModelImageBuilder.h"
#include "graphics/renderers/resources/PGeometry.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The inputs are built in memory before timing starts, by BigModel, BigDds and BigGeometry, and
// the two benchmarks of a pair work from equal data and report the same byte count per iteration.
// The model and DDS runs share one device, which OpenDevice creates on first use, and they skip
// with an error when there is none; the geometry runs need no device. What a device run creates in
// an iteration it also gives back in that iteration, so the timings include both creation and
// destruction.
constexpr uint32_t kVertices = 100000;
constexpr uint32_t kStride = 32;
constexpr uint32_t kIndices = 300000;

bool OpenDevice()
{
    // The static runs the lambda once for the whole process. A failure is kept as well, so later
    // device benchmarks skip without another attempt.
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

// A record over bytes in memory.
class cRecord final : public IDatabaseRecord
{
public:
    cRecord(const Zo::ResourceKey& key, std::vector<uint8_t>& bytes) : mKey(key)
    {
        // The record holds one reference on the stream from here to its destructor.
        mStream = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), true, false);
        mStream->AddRef();
    }
    ~cRecord() override { mStream->Release(); }
    // The counts are constant because the record lives on the benchmark's stack: a Release from
    // the reading side must not delete it.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetRefCount() override { return 1; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return mStream; }
    IDatabase* GetDatabase() override { return nullptr; }
    bool Reopen() override { return true; }
    bool Close() override { return true; }
    void Detach() override {}
    void Rewind() { mStream->SetPosition(0); }

private:
    Zo::ResourceKey mKey;
    Zo::IO::MemoryStream* mStream;
};

// One mesh of kVertices vertices (position, normal, texture coordinate) and kIndices indices,
// one material, one draw group.
std::vector<uint8_t> BigModel(std::vector<uint8_t>& vertexBytes, std::vector<uint8_t>& indexBytes)
{
    cGameModelImageBuilder a;
    vertexBytes.assign(size_t(kVertices) * kStride, 0);
    for (uint32_t v = 0; v < kVertices; ++v) {
        // Eight floats, position, normal and texture coordinate, make exactly the 32 bytes of
        // kStride; another field here needs a larger stride as well.
        const float f[8] = {float(v), float(v % 7), float(v % 13), 0, 1, 0, 0.5f, 0.5f};
        std::memcpy(&vertexBytes[size_t(v) * kStride], f, sizeof f);
    }
    std::vector<uint16_t> indices(kIndices);
    // The remainder keeps each index within 16 bits, from 0 to 65534, so index 65535 wraps to
    // vertex 0. The vertices from 65535 upwards are stored but not referenced.
    for (uint32_t i = 0; i < kIndices; ++i)
        indices[i] = uint16_t(i % 65535);
    indexBytes.assign(reinterpret_cast<const uint8_t*>(indices.data()),
                      reinterpret_cast<const uint8_t*>(indices.data()) + indices.size() * 2);
    // The image is put together from the leaves up: a block is added first, and its returned
    // position is then written into the block that refers to it. The numbers added to a position
    // are byte offsets into that block.
    const uint32_t material = a.Zeros(44);
    a.Ref(material, a.Text("BenchMaterial"));
    const uint8_t elements[] = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0,
                                0, 0, 0, 0, 1, 0, 4, 0, 0xFF, 0, 0, 0, 17, 0, 0, 0};
    const uint32_t mesh = a.Zeros(68);
    a.Ref(mesh + 32, a.Text("BenchMesh"));
    a.Ref(mesh + 48, a.Add(elements, sizeof elements));
    a.Ref(mesh + 52, a.Add(vertexBytes.data(), vertexBytes.size()));
    a.Ref(mesh + 56, a.Add(indexBytes.data(), indexBytes.size(), 2));
    // These counts must agree with the arrays added above: 100,000 vertices of 32 bytes are
    // 3,200,000 bytes, and 300,000 indices of 2 bytes are 600,000.
    a.Word(mesh + 60, kVertices);
    a.Word(mesh + 64, kIndices);
    const uint32_t item = a.Zeros(44);
    a.Word(item + 40, kIndices);
    const uint32_t group = a.Zeros(44);
    a.Word(group + 36, 1);
    a.Ref(group + 40, item);
    // The model block keeps each of its lists as a count followed by a reference: materials at 40
    // and 44, meshes at 48 and 52, groups at 56 and 60.
    const uint32_t model = a.Zeros(76);
    a.Ref(model + 32, a.Text("BenchModel"));
    a.Word(model + 40, 1);
    a.Ref(model + 44, material);
    a.Word(model + 48, 1);
    a.Ref(model + 52, mesh);
    a.Word(model + 56, 1);
    a.Ref(model + 60, group);
    // The first word of the image leads to the model, from which everything else is reached, so it
    // can be set only once the model has a position.
    a.Ref(0, model);
    return a.Image();
}

void BM_GameModelThroughTheFactory(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device");
        return;
    }
    // The readers are installed just for this run and removed after the loop. The return above
    // comes before this line, so it leaves nothing to undo.
    GameGraphicsReaders::Install();
    std::vector<uint8_t> vertices, indices;
    std::vector<uint8_t> image = BigModel(vertices, indices);
    auto* factory = new cGraphicsFactory;
    factory->AddRef();
    cRecord record({1, kRelocatableModelType, 2}, image);
    for (auto _ : state) {
        // The previous read has moved the stream on; without this the second iteration would not
        // start at the head of the image.
        record.Rewind();
        IResourceObject* object = nullptr;
        if (!factory->CreateResource(&record, &object, nullptr, kRelocatableModelType)) {
            state.SkipWithError("the model did not read");
            // Leaves the timed loop but not the function, so the factory is still released and the
            // readers removed.
            break;
        }
        object->Release();
    }
    factory->Release();
    GameGraphicsReaders::Remove();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_GameModelThroughTheFactory)->Unit(benchmark::kMillisecond);

void BM_GameModelBuffersCopied(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<uint8_t> vertices, indices;
    const std::vector<uint8_t> image = BigModel(vertices, indices);
    for (auto _ : state) {
        tz::graphics::VertexDeclaration* declaration = CreateVertexDeclaration(3);
        // The three elements must add up to 32 bytes, because the buffer is sized from this
        // declaration and the lock below asks for all 3,200,000 bytes of vertices.
        const uint8_t types[3] = {2, 2, 1};
        const int32_t kinds[3] = {0, 2, 6};
        for (int e = 0; e < 3; ++e)
            declaration->Elements()[e] = {0, tz::graphics::kOffsetAfterPrevious, types[e], 0, tz::graphics::kFromKind,
                                          tz::graphics::kFromKind, kinds[e]};
        // The rebuild flag is set after the elements are filled in and before Finalize, and the
        // vertex buffer is made from the finished declaration.
        declaration->flags |= tz::graphics::kDeclarationRebuild;
        declaration->Finalize();
        tz::graphics::VertexBuffer* vb = CreateVertexBuffer(declaration, kVertices, 0);
        std::memcpy(vb->Lock(tz::graphics::kLockWrite, 0, uint32_t(vertices.size())), vertices.data(), vertices.size());
        vb->Unlock();
        const uint32_t format = 101;
        tz::graphics::IndexBuffer* ib = CreateIndexBuffer(&format, 0, kIndices, 8, 4);
        tz::graphics::IndexBufferLock lock{};
        ib->Lock(tz::graphics::kLockWrite, &lock);
        std::memcpy(lock.data, indices.data(), indices.size());
        ib->Unlock(&lock);
        // Released in the reverse order of creation, so the declaration outlasts the vertex buffer
        // made from it.
        DestroyIndexBuffer(ib);
        DestroyVertexBuffer(vb);
        DestroyVertexDeclaration(declaration);
    }
    // Counts the whole image, not just the 3,800,000 bytes copied, so that the rate compares
    // directly with the factory run.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_GameModelBuffersCopied)->Unit(benchmark::kMillisecond);

// A 2048 x 2048 DXT5 file with its twelve levels.
std::vector<uint8_t> BigDds(std::vector<uint32_t>& levels)
{
    // The 4-byte mark and the 124-byte header make 128 bytes, and the level data follows at once.
    // Fields not written below stay zero.
    std::vector<uint8_t> out(128, 0);
    const uint32_t header[] = {0x20534444, 124, 0x000A1007, 2048, 2048, 2048 * 2048, 0, 12};
    std::memcpy(out.data(), header, sizeof header);
    const uint32_t format[] = {32, 4, 0x35545844};
    std::memcpy(out.data() + 76, format, sizeof format);
    uint32_t size = 2048 * 2048;
    for (int l = 0; l < 12; ++l) {
        // Sizes are appended, so the caller must pass an empty vector for entry l to belong to
        // level l.
        levels.push_back(size);
        out.insert(out.end(), size, uint8_t(l));
        // DXT5 stores a 4 x 4 block in 16 bytes, one byte a texel, so each level is a quarter of
        // the one before, but never less than one block. The 4 x 4 level takes 16 bytes, and so do
        // the 2 x 2 and 1 x 1 levels after it.
        size = std::max(size / 4, 16u);
    }
    return out;
}

void BM_DdsRead(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<uint32_t> levels;
    std::vector<uint8_t> file = BigDds(levels);
    for (auto _ : state) {
        // A new stream starts at the head of the file, and a new staging object carries nothing
        // over, so each iteration does the full read.
        Zo::IO::MemoryStream stream(file.data(), uint32_t(file.size()), true, false);
        DdsStaging staging;
        tz::graphics::Raster* raster = nullptr;
        // The raster is created only if the file was read, and a failure leaves the loop before
        // DestroyRaster.
        if (!ReadDdsBuffer(&stream, staging) || !CreateRasterFromDds(staging, raster)) {
            state.SkipWithError("the file did not read");
            break;
        }
        DestroyRaster(raster);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_DdsRead)->Unit(benchmark::kMillisecond);

void BM_DdsLevelsLockedAndCopied(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<uint32_t> levels;
    const std::vector<uint8_t> file = BigDds(levels);
    for (auto _ : state) {
        tz::graphics::Raster* raster = CreateRaster(2048, 2048, 12, 8, 0x35545844);
        size_t at = 128;
        for (uint32_t l = 0; l < 12; ++l) {
            tz::graphics::RasterLock lock{};
            if (raster->Lock(tz::graphics::kLockWrite, l, &lock)) {
                // The smaller of the two sizes bounds the copy, so it neither overruns the locked
                // level nor reads past this level's bytes in the file.
                std::memcpy(lock.pixels, file.data() + at, std::min<size_t>(levels[l], raster->GetLevelSize(l)));
                raster->Unlock(&lock);
            }
            // Moves on even when the lock fails, so the next level is still read from its own
            // offset.
            at += levels[l];
        }
        DestroyRaster(raster);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_DdsLevelsLockedAndCopied)->Unit(benchmark::kMillisecond);

// About 50,000 triangles over a grid of points, each point with texture coordinates of its
// own (one welded vertex a point).
std::string BigGeometry()
{
    // The 160 x 160 points come to 25,600, which stays within the reader's 16-bit indices; a side
    // above 256 would not.
    constexpr int kSide = 160; // 159 x 159 cells of two triangles: 50,562
    std::string text = "PGEOMETRY V5\nNPoints " + std::to_string(kSide * kSide) + " NPrims " +
                       std::to_string(2 * (kSide - 1) * (kSide - 1)) +
                       "\nNPointGroups 0 NPrimGroups 0\nNPointAttrib 0 NVertexAttrib 0 NPrimAttrib 1 NAttrib 0\n";
    // Points are written row by row, so point p has x = p % kSide and y = p / kSide. The triangles
    // below depend on that order.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            text += std::to_string(x) + " 0 " + std::to_string(y) + " 1\n";
    text += "PrimitiveAttrib\nshop_materialpath 1 index 1 /shop/levelshop_floor\n";
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            const int p = y * kSide + x;
            // The texture coordinates follow from the point number alone, so each triangle that
            // uses a point repeats the same pair and the corners can weld. Point 161 becomes "161
            // (1 1 0)".
            auto vertex = [](int point) {
                return " " + std::to_string(point) + " (" + std::to_string(point % kSide) + " " +
                       std::to_string(point / kSide) + " 0)";
            };
            // The two triangles of a cell share the diagonal from p + 1 to p + kSide and turn the
            // same way. The first cell gives 0, 1, 160 and 1, 161, 160. The closing [0] picks the
            // only material path in the table above.
            text += "3 <" + vertex(p) + vertex(p + 1) + vertex(p + kSide) + " [0]\n";
            text += "3 <" + vertex(p + 1) + vertex(p + kSide + 1) + vertex(p + kSide) + " [0]\n";
        }
    return text;
}

void BM_GeometryTextRead(benchmark::State& state)
{
    const std::string text = BigGeometry();
    for (auto _ : state) {
        // The output vectors are new in each iteration, so their allocation is part of the
        // measured read.
        std::vector<PGeometry::Vertex> vertices;
        std::vector<uint16_t> indices;
        std::vector<uint8_t> materials;
        if (!PGeometry::ReadPGeometry(text.data(), text.size(), vertices, indices, materials)) {
            state.SkipWithError("the text did not read");
            break;
        }
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_GeometryTextRead)->Unit(benchmark::kMillisecond);

void BM_GeometryTextStrtodScan(benchmark::State& state)
{
    const std::string text = BigGeometry();
    for (auto _ : state) {
        double sum = 0;
        const char* p = text.c_str();
        const char* end = p + text.size();
        while (p < end) {
            char* next = nullptr;
            const double value = std::strtod(p, &next);
            // strtod leaves next at p when it finds no number, and stepping one character keeps
            // the scan moving. Digits inside words count too, such as the 5 of "V5". The
            // terminator behind c_str() stops the last call.
            if (next == p)
                ++p;
            else {
                sum += value;
                p = next;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_GeometryTextStrtodScan)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
