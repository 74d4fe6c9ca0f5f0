// The model world's culling grid beside brute force over the same 100,000 spheres (frustum,
// sphere and segment queries), PNG saving of a 1920 x 1080 image beside libpng's simplified
// writer of the same pixels, and the draw entries beside the same device calls made directly
// on the Direct3D layer.

#include "compat/d3d9/d3d9.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/core/renderer/DrawStatistics.h"
#include "graphics/world/Frustum.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/world/HierarchicalGrid.h"
#include "graphics/world/PngSaving.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 100000;
// Room for every object plus a few spare entries. The brute-force loops write at most one entry
// per object, so they cannot run past the buffer.
constexpr int kCapacity = kObjects + 16;

struct Scene
{
    std::vector<float> spheres; // x, y, z, r
    cHierarchicalGrid grid;
    cFrustum frustum;

    // Fills the flat sphere array and the grid from the same values, then derives the frustum, so
    // that the grid queries and the plain loops answer the same questions.
    Scene()
    {
        // A fixed seed gives the same sequence of random numbers on each run, which keeps timings
        // comparable.
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> pos(0.0f, 1024.0f), radius(0.5f, 4.0f);
        const float origin[3] = {0, 0, 0};
        grid.Init(origin, 1024.0f, 0, 6);
        for (int i = 0; i < kObjects; ++i) {
            // A braced list is evaluated from left to right, so the draws happen in the order x,
            // y, z, radius; passing them as function arguments would not promise that.
            const float s[4] = {pos(rng), pos(rng), pos(rng), radius(rng)};
            spheres.insert(spheres.end(), s, s + 4);
            // The stored value is the object's index, the same number the plain loops write to
            // their output.
            grid.Insert(s[3], s, uint32_t(i));
        }
        // Eye at (512, 512, -50) looking along +z, 60 degrees, far 400.
        Matrix4 view, projection, m;
        // The view only translates, by minus the eye position: an eye at z = -50 gives +50, so a
        // point at z = 0 lies 50 in front of it.
        view.m[12] = -512.0f;
        view.m[13] = -512.0f;
        view.m[14] = 50.0f;
        // 0.5236 is half of 60 degrees in radians, which makes the scale about 1.732.
        const float s = 1.0f / std::tan(0.5236f);
        projection.m[0] = projection.m[5] = s;
        // With w equal to z, these terms map depth 1 to 0 and depth 400 to 1: at z = 400 the
        // numerator is (400 * 400 - 400) / 399 = 400, and 400 / 400 = 1. The near plane is
        // therefore at 1.
        projection.m[10] = 400.0f / 399.0f;
        projection.m[11] = 1.0f;
        projection.m[14] = -400.0f / 399.0f;
        // Cleared so that w is the view depth alone.
        projection.m[15] = 0.0f;
        // View comes first and projection second, in keeping with translations held in elements 12
        // to 14.
        Matrix4::Multiply(m, view, projection);
        frustum.SetFromMatrix(m);
    }
};

Scene& TheScene()
{
    // Built once on first use. Each benchmark fetches it before its timed loop, so the 100,000
    // insertions are not measured.
    static Scene scene;
    return scene;
}

void GridQueryFrustum(benchmark::State& state)
{
    Scene& s = TheScene();
    std::vector<uint32_t> out(kCapacity);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.grid.QueryFrustum(s.frustum, kCapacity, out.data()));
}
BENCHMARK(GridQueryFrustum)->Unit(benchmark::kMicrosecond);

void BruteForceFrustum(benchmark::State& state)
{
    Scene& s = TheScene();
    std::vector<uint32_t> out(kCapacity);
    for (auto _ : state) {
        int n = 0;
        // A sphere is listed unless its classification has bit 0x40 set.
        for (int i = 0; i < kObjects; ++i)
            if (!(s.frustum.ClassifySphere(&s.spheres[4 * i], s.spheres[4 * i + 3], 0) & 0x40))
                out[size_t(n++)] = uint32_t(i);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BruteForceFrustum)->Unit(benchmark::kMicrosecond);

// Shared by the grid query and the plain loop, so both search the same region, which lies wholly
// inside the populated cube.
const float kSphereCentre[3] = {300, 600, 200};
constexpr float kSphereRadius = 40.0f;

void GridQuerySphere(benchmark::State& state)
{
    Scene& s = TheScene();
    std::vector<uint32_t> out(kCapacity);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.grid.QuerySphere(kSphereRadius, kSphereCentre, kCapacity, out.data()));
}
BENCHMARK(GridQuerySphere)->Unit(benchmark::kMicrosecond);

void BruteForceSphere(benchmark::State& state)
{
    Scene& s = TheScene();
    std::vector<uint32_t> out(kCapacity);
    for (auto _ : state) {
        int n = 0;
        for (int i = 0; i < kObjects; ++i) {
            const float* p = &s.spheres[4 * i];
            const float dx = p[0] - kSphereCentre[0], dy = p[1] - kSphereCentre[1], dz = p[2] - kSphereCentre[2];
            // Compares squares and so needs no square root. An object of radius 2 has a reach of
            // 42: at distance 41 it is a hit, since 1681 < 1764, and at exactly 42 it is not.
            const float reach = p[3] + kSphereRadius;
            if (dx * dx + dy * dy + dz * dz < reach * reach)
                out[size_t(n++)] = uint32_t(i);
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BruteForceSphere)->Unit(benchmark::kMicrosecond);

// A long slanted segment, about 1,359 units, that crosses much of the populated cube.
const float kSegmentStart[3] = {10, 20, 30};
const float kSegmentEnd[3] = {900, 700, 800};

void GridQuerySegment(benchmark::State& state)
{
    Scene& s = TheScene();
    std::vector<uint32_t> out(kCapacity);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.grid.QuerySegment(kSegmentStart, kSegmentEnd, kCapacity, out.data()));
}
BENCHMARK(GridQuerySegment)->Unit(benchmark::kMicrosecond);

void BruteForceSegment(benchmark::State& state)
{
    Scene& s = TheScene();
    std::vector<uint32_t> out(kCapacity);
    for (auto _ : state) {
        int n = 0;
        // Here a sphere that just touches the segment counts as a hit, unlike the strict
        // comparison in BruteForceSphere.
        for (int i = 0; i < kObjects; ++i)
            if (DistanceToSegment(&s.spheres[4 * i], kSegmentStart, kSegmentEnd) <= s.spheres[4 * i + 3])
                out[size_t(n++)] = uint32_t(i);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BruteForceSegment)->Unit(benchmark::kMicrosecond);

// A 1920 x 1080 gradient, A8R8G8B8.
const std::vector<uint32_t>& Picture()
{
    static std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(1920 * 1080);
        // Each channel repeats every 256 pixels. At x = 300, y = 5 the red is 44, the green 5 and
        // the blue (300 ^ 5) & 0xFF = 41, giving 0xFF2C0529.
        for (uint32_t y = 0; y < 1080; ++y)
            for (uint32_t x = 0; x < 1920; ++x)
                p[y * 1920 + x] = 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) & 0xFF);
        return p;
    }();
    return pixels;
}

// Puts the file in the scratch directory of this process. The two PNG benchmarks pass different
// names and so do not share a file.
std::string BenchFile(const char* name)
{
    return Zo::Test::ProcessScratchDirectory() / (std::string(name) + ".png");
}

void SavePng1080p(benchmark::State& state)
{
    const std::string path = BenchFile("qm-save-png-");
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveImageAsPng(path.c_str(), 1920, 1080, Picture().data(), 32, 0));
    // Each round writes to the same path, so a single file is left to delete.
    std::filesystem::remove(path);
}
BENCHMARK(SavePng1080p)->Unit(benchmark::kMillisecond);

void LibpngWrite1080p(benchmark::State& state)
{
    const std::string path = BenchFile("qm-libpng-");
    for (auto _ : state) {
        png_image image{};
        // The simplified API requires the version to be set and the remaining fields to start at
        // zero, so the structure is made anew for each write.
        image.version = PNG_IMAGE_VERSION;
        image.width = 1920;
        image.height = 1080;
        // On a little-endian machine a pixel 0xAARRGGBB lies in memory as blue, green, red, alpha,
        // which is the order this format names.
        image.format = PNG_FORMAT_BGRA;
        // The zero asks for no conversion to 8 bits. The row stride is counted in components, not
        // pixels, hence 1920 * 4 = 7680.
        benchmark::DoNotOptimize(png_image_write_to_file(&image, path.c_str(), 0, Picture().data(), 1920 * 4, nullptr));
    }
    std::filesystem::remove(path);
}
BENCHMARK(LibpngWrite1080p)->Unit(benchmark::kMillisecond);

// ---- Draw entries ---------------------------------------------------------------------

struct DrawSetup
{
    IDirect3DDevice9* device = nullptr;
    tz::graphics::VertexDeclaration* declaration = nullptr;
    tz::graphics::VertexDeclaration* instanceDeclaration = nullptr;
    std::vector<tz::graphics::VertexBuffer*> vertices;
    std::vector<tz::graphics::IndexBuffer*> indices;
    tz::graphics::VertexBuffer* instances = nullptr;
    tz::graphics::RenderStateBlock* block = nullptr;

    DrawSetup()
    {
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 64;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.Windowed = 1;
        if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) !=
                        D3D_OK)
            return;
        // The interface and device are registered first, the state cache, pools and shader data
        // are set up next, and buffers are made only after that. The creation helpers take no
        // device argument, so they depend on this shared state.
        tz::graphics::Driver().d3d = d3d;
        tz::graphics::Driver().device = device;
        tz::graphics::RefreshDeviceInfo();
        tz::graphics::InitStateCache();
        tz::graphics::InitIndexRangePool();
        tz::graphics::InitVertexRangePool();
        tz::graphics::InitPipelineRegistry();
        tz::graphics::InitShaderData();
        ResetShaderDataState();
        declaration = ParseVertexFormat("V3F");
        instanceDeclaration = ParseVertexFormat("T4F");
        const uint32_t format = 101;
        // 64 pairs of small buffers, each with 4 vertices and 6 indices for two triangles. The
        // loops pick a pair with i & 63, so this count must stay at 64 or that mask must change
        // with it.
        for (int i = 0; i < 64; ++i) {
            vertices.push_back(CreateVertexBuffer(declaration, 4, 0));
            indices.push_back(CreateIndexBuffer(&format, 0, 6, 0, D3DPT_TRIANGLELIST));
        }
        // Holds exactly the 64 instances that InstancedDraws asks for in each call.
        instances = CreateVertexBuffer(instanceDeclaration, 64, 0);
        const uint32_t size = tz::graphics::RenderStateDescription::GetSizeRequirements(2).kinds[0].size;
        // Rounded up to a multiple of 16, as aligned_alloc requires of its size.
        void* storage = std::aligned_alloc(16, (size + 15) & ~15u);
        auto* d = tz::graphics::RenderStateDescription::Init(storage, 0, 2);
        d->SetRenderState(D3DRS_CULLMODE, 2, false);
        block = CreateRenderStateBlock(d);
        // Opened once here, so that the draws of every benchmark below fall inside a device scene.
        device->BeginScene();
    }
};

DrawSetup& Draws()
{
    static DrawSetup setup;
    return setup;
}

void Draw1SmallBuffers(benchmark::State& state)
{
    DrawSetup& s = Draws();
    cDrawStatistics stats;
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            OV::Draw1(s.block, s.vertices[size_t(i & 63)], s.indices[size_t(i & 63)], nullptr, 0, 0, 6, &stats);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(Draw1SmallBuffers)->Unit(benchmark::kMillisecond);

void DirectDeviceCalls(benchmark::State& state)
{
    DrawSetup& s = Draws();
    IDirect3DDevice9* device = s.device;
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i) {
            tz::graphics::VertexBuffer* v = s.vertices[size_t(i & 63)];
            tz::graphics::IndexBuffer* x = s.indices[size_t(i & 63)];
            // The whole Direct3D buffer is bound from offset 0 with the 12-byte stride of three
            // floats; where this vertex range begins is left to the draw call.
            device->SetStreamSource(0, v->D3DBuffer(), 0, 12);
            device->SetIndices(x->D3DBuffer());
            // The range's first vertex serves as the base vertex and its first index as the start
            // index, so the indices count from the start of their own range. Two triangles use up
            // the 6 indices.
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, int32_t(v->first), 0, v->count, x->first, 2);
        }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(DirectDeviceCalls)->Unit(benchmark::kMillisecond);

void InstancedDraws(benchmark::State& state)
{
    DrawSetup& s = Draws();
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            OV::Draw3(s.block, nullptr, s.declaration, s.vertices[0], s.indices[0], 0, 6, s.instances, 0, 64, nullptr);
    // 1,000 draws of 64 instances make 64,000 items, the same number that NonInstancedDraws
    // reaches with one draw each, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(InstancedDraws)->Unit(benchmark::kMillisecond);

void NonInstancedDraws(benchmark::State& state)
{
    DrawSetup& s = Draws();
    // The same buffers and state block are passed on every draw, so this measures repeated draws
    // with nothing changed between them.
    for (auto _ : state)
        for (int i = 0; i < 64000; ++i)
            OV::Draw1(s.block, s.vertices[0], s.indices[0], nullptr, 0, 0, 6, nullptr);
    state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(NonInstancedDraws)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
