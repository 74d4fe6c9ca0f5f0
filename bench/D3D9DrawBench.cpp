// Frames of textured, lit model draws through the Direct3D 9 layer: on the Vulkan back end
// (lavapipe where there is no graphics card) beside the same frame drawn straight through
// Vulkan on the same device (the reference) and beside the recording back end, with the
// pipeline cache's hit rate and the caller's CPU a draw; and the device's memory over many
// frames.
#include "bench/BenchD3D9Device.h"
#include "bench/PlainVulkanSpheres.h"
#include "compat/d3d9/ShaderRecord.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

using compat::d3d9::eRenderer;

const char kVertex[] = R"(
float4x4 WorldViewProjection : register(c0);
float4x4 World : register(c4);
float4 LightDirection : register(c8);
struct Out { float4 p : POSITION; float2 uv : TEXCOORD0; float light : TEXCOORD1; };
Out main(float4 p : POSITION, float3 n : NORMAL, float2 uv : TEXCOORD0)
{
    Out o;
    o.p = mul(p, WorldViewProjection);
    o.uv = uv;
    o.light = saturate(dot(normalize(mul(n, (float3x3)World)), -LightDirection.xyz)) * 0.8 + 0.2;
    return o;
}
)";
const char kPixel[] = R"(
sampler2D Diffuse : register(s0);
float4 main(float2 uv : TEXCOORD0, float light : TEXCOORD1) : COLOR0 { return tex2D(Diffuse, uv) * light; }
)";

struct Vertex
{
    float p[3], n[3], uv[2];
};

// A 12 x 8 sphere of 192 triangles.
void MakeSphere(std::vector<Vertex>& v, std::vector<uint16_t>& indices)
{
    const int rings = 8, segments = 12;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            const float a = 3.14159265f * float(r) / rings, b = 6.2831853f * float(s) / segments;
            const float n[3] = {std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b)};
            v.push_back({{n[0], n[1], n[2]}, {n[0], n[1], n[2]}, {float(s) / segments, float(r) / rings}});
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint16_t a = uint16_t(r * (segments + 1) + s), b = uint16_t(a + segments + 1);
            indices.insert(indices.end(), {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)});
        }
}

// The 64 x 64 checker texture's texel at (x, y), A8R8G8B8.
uint32_t Texel(int x, int y) { return ((x / 8 + y / 8) % 2) ? 0xFFC08040u : 0xFF4080C0u; }

const float kLight[4] = {0.3f, -0.8f, 0.5f, 0};

// Draw i of a frame of draws: its matrices (world x view x projection, then world), rows as
// the shaders' column packing reads them (the transposed matrices).
void DrawMatrices(int i, int draws, float wvp[16], float world[16])
{
    const int columns = int(std::ceil(std::sqrt(double(draws))));
    const float scale = 1.6f / float(columns);
    const float x = -0.9f + (float(i % columns) + 0.5f) * 1.8f / float(columns);
    const float y = -0.9f + (float(i / columns) + 0.5f) * 1.8f / float(columns);
    const float a[16] = {scale * 0.75f, 0, 0, x, 0, scale, 0, y, 0, 0, scale * 0.4f, 0.5f, 0, 0, 0, 1};
    const float b[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(wvp, a, sizeof a);
    std::memcpy(world, b, sizeof b);
}

// CPU time of the calling thread, in seconds.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A 12 x 8 sphere of 192 triangles, a 64 x 64 texture and the two shaders.
struct Scene
{
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    IDirect3DTexture9* texture = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    uint32_t vertices = 0, triangles = 0;

    bool Open(eRenderer renderer, uint32_t width = 640, uint32_t height = 480)
    {
        device = BenchD3D9::OpenDevice(renderer, width, height, d3d);
        if (!device)
            return false;
        std::vector<Vertex> v;
        std::vector<uint16_t> indices;
        MakeSphere(v, indices);
        vertices = uint32_t(v.size());
        triangles = uint32_t(indices.size() / 3);
        void* p = nullptr;
        device->CreateVertexBuffer(uint32_t(v.size() * sizeof(Vertex)), 0, 0, D3DPOOL_MANAGED, &vb, nullptr);
        vb->Lock(0, 0, &p, 0);
        std::memcpy(p, v.data(), v.size() * sizeof(Vertex));
        vb->Unlock();
        device->CreateIndexBuffer(uint32_t(indices.size() * 2), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr);
        ib->Lock(0, 0, &p, 0);
        std::memcpy(p, indices.data(), indices.size() * 2);
        ib->Unlock();
        device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t c = Texel(x, y);
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &c, 4);
            }
        texture->UnlockRect(0);
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
            {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
            {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
        };
        device->CreateVertexDeclaration(elements, &declaration);
        if (!BenchD3D9::UseShaders(device, kVertex, kPixel, vs, ps))
            return false;
        device->SetVertexDeclaration(declaration);
        device->SetTexture(0, texture);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetStreamSource(0, vb, 0, sizeof(Vertex));
        device->SetIndices(ib);
        device->SetVertexShaderConstantF(8, kLight, 1);
        return true;
    }

    // One frame of draws models, each at its own place on a grid.
    void Frame(int draws)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020u, 1.0f, 0);
        device->BeginScene();
        for (int i = 0; i < draws; ++i) {
            float wvp[16], world[16];
            DrawMatrices(i, draws, wvp, world);
            device->SetVertexShaderConstantF(0, wvp, 4);
            device->SetVertexShaderConstantF(4, world, 4);
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertices, 0, triangles);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

    void Close() { BenchD3D9::Close({vb, ib, texture, declaration, vs, ps}, device, d3d); }
};

long ResidentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

void Frames(benchmark::State& state, eRenderer renderer)
{
    Scene scene;
    if (!scene.Open(renderer)) {
        state.SkipWithError("no device");
        scene.Close();
        return;
    }
    const double cpu = ThreadSeconds();
    for (auto _ : state)
        scene.Frame(1000);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["caller CPU us/draw"] = (ThreadSeconds() - cpu) * 1e6 / (double(state.iterations()) * 1000.0);
    const compat::d3d9::PipelineCounts counts = compat::d3d9::PipelineCountsOf(scene.device);
    if (counts.lookups)
        state.counters["pipeline hit rate"] = 1.0 - double(counts.made) / double(counts.lookups);
    scene.Close();
}

void BM_ThousandModelsVulkan(benchmark::State& state) { Frames(state, eRenderer::kVulkan); }
void BM_ThousandModelsRecording(benchmark::State& state) { Frames(state, eRenderer::kRecord); }
BENCHMARK(BM_ThousandModelsVulkan)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ThousandModelsRecording)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The same frame with each model in a vertex buffer of its own, of its own size (the sphere and
// i unused vertices), all rewritten whole each frame: a buffer the frame still in flight reads
// takes another of its size and use from the finished frames' spares. Before the timing a
// thousand more buffers of other sizes are rewritten and drawn for a few frames, so that their
// spares stay among those a buffer looks through. Beside BM_ThousandModelsVulkan, which draws
// one buffer that never changes.
void BM_ThousandRewrittenBuffersVulkan(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open(eRenderer::kVulkan)) {
        state.SkipWithError("no device");
        scene.Close();
        return;
    }
    const int draws = 1000;
    std::vector<Vertex> v;
    std::vector<uint16_t> indices;
    MakeSphere(v, indices);
    std::vector<IDirect3DVertexBuffer9*> buffers(2 * draws, nullptr);
    for (int i = 0; i < 2 * draws; ++i)
        scene.device->CreateVertexBuffer(uint32_t((v.size() + size_t(i)) * sizeof(Vertex)), D3DUSAGE_WRITEONLY, 0,
                                         D3DPOOL_MANAGED, &buffers[size_t(i)], nullptr);
    const auto frame = [&](int first) {
        for (int i = first; i < first + draws; ++i) {
            void* p = nullptr;
            buffers[size_t(i)]->Lock(0, 0, &p, 0);
            std::memcpy(p, v.data(), v.size() * sizeof(Vertex));
            buffers[size_t(i)]->Unlock();
        }
        scene.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020u, 1.0f, 0);
        scene.device->BeginScene();
        for (int i = 0; i < draws; ++i) {
            float wvp[16], world[16];
            DrawMatrices(i, draws, wvp, world);
            scene.device->SetVertexShaderConstantF(0, wvp, 4);
            scene.device->SetVertexShaderConstantF(4, world, 4);
            scene.device->SetStreamSource(0, buffers[size_t(first + i)], 0, sizeof(Vertex));
            scene.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, scene.vertices, 0, scene.triangles);
        }
        scene.device->EndScene();
        scene.device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    for (int i = 0; i < 4; ++i) // the other sizes' spares
        frame(draws);
    for (int i = 0; i < 4; ++i)
        frame(0);
    const double cpu = ThreadSeconds();
    for (auto _ : state)
        frame(0);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["caller CPU us/draw"] = (ThreadSeconds() - cpu) * 1e6 / (double(state.iterations()) * draws);
    for (IDirect3DVertexBuffer9* b : buffers)
        b->Release();
    scene.Close();
}
BENCHMARK(BM_ThousandRewrittenBuffersVulkan)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The SPIR-V of a shader as the D3DX layer compiles it, with its register map.
bool CompiledRecord(const char* text, const char* profile, compat::d3d9::ShaderRecord& record)
{
    ID3DXBuffer* code = nullptr;
    if (D3DXCompileShader(text, uint32_t(std::strlen(text)), nullptr, nullptr, "main", profile, 0, &code, nullptr,
                          nullptr) != S_OK)
        return false;
    const bool read = compat::d3d9::ReadShaderRecord(static_cast<const uint32_t*>(code->GetBufferPointer()),
                                                     code->GetBufferSize() / 4, record);
    code->Release();
    return read;
}

// The reference: the same frame straight through Vulkan. "pixels as the layer's" is the share
// of the frame's pixels equal to those the layer draws of it (1 when both draw the same).
void PlainFrames(benchmark::State& state, BenchD3D9::cPlainVulkanSpheres::eConstants constants)
{
    BenchD3D9::cPlainVulkanSpheres::Mesh mesh;
    std::vector<Vertex> v;
    MakeSphere(v, mesh.indices);
    mesh.vertices.resize(v.size() * sizeof(Vertex));
    std::memcpy(mesh.vertices.data(), v.data(), mesh.vertices.size());
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            mesh.texels.push_back(Texel(x, y));
    compat::d3d9::ShaderRecord vs, ps;
    if (!CompiledRecord(kVertex, "vs_3_0", vs) || !CompiledRecord(kPixel, "ps_3_0", ps)) {
        state.SkipWithError("the shaders do not compile");
        return;
    }
    mesh.vertexSpirv = vs.spirv;
    mesh.pixelSpirv = ps.spirv;
    for (const compat::d3d9::ShaderRegister& r : vs.registers)
        if (r.set == compat::d3d9::eRegisterSet::kInput) {
            const uint32_t usage = r.count & 0xFF;
            mesh.locations[usage == D3DDECLUSAGE_POSITION ? 0 : usage == D3DDECLUSAGE_NORMAL ? 1 : 2] = r.index;
        }
    const int draws = 1000;
    std::vector<float> matrices(size_t(draws) * 32);
    for (int i = 0; i < draws; ++i)
        DrawMatrices(i, draws, &matrices[size_t(i) * 32], &matrices[size_t(i) * 32 + 16]);
    BenchD3D9::cPlainVulkanSpheres harness;
    if (!harness.Open(mesh, 640, 480, constants)) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    const double cpu = ThreadSeconds();
    for (auto _ : state)
        harness.Frame(matrices, kLight);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["caller CPU us/draw"] = (ThreadSeconds() - cpu) * 1e6 / (double(state.iterations()) * draws);

    // The layer's frame of the same draws, read back, against the harness's.
    const std::vector<uint32_t> ours = harness.Pixels();
    harness.Close();
    Scene scene;
    if (scene.Open(eRenderer::kVulkan)) {
        scene.Frame(draws);
        IDirect3DSurface9* target = nullptr;
        IDirect3DSurface9* copy = nullptr;
        scene.device->GetRenderTarget(0, &target);
        scene.device->CreateOffscreenPlainSurface(640, 480, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
        D3DLOCKED_RECT locked{};
        if (target && copy && scene.device->GetRenderTargetData(target, copy) == D3D_OK &&
            copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            size_t same = 0;
            for (uint32_t y = 0; y < 480; ++y)
                for (uint32_t x = 0; x < 640; ++x) {
                    uint32_t p = 0;
                    std::memcpy(&p, static_cast<const uint8_t*>(locked.pBits) + y * uint32_t(locked.Pitch) + x * 4, 4);
                    same += (p & 0xFFFFFFu) == (ours[y * 640 + x] & 0xFFFFFFu);
                }
            copy->UnlockRect();
            state.counters["pixels as the layer's"] = double(same) / (640.0 * 480.0);
        }
        if (copy)
            copy->Release();
        if (target)
            target->Release();
    }
    scene.Close();
}
void BM_ThousandModelsPlainVulkan(benchmark::State& state)
{
    PlainFrames(state, BenchD3D9::cPlainVulkanSpheres::eConstants::kDynamicOffsets);
}
void BM_ThousandModelsPlainVulkanPushed(benchmark::State& state)
{
    PlainFrames(state, BenchD3D9::cPlainVulkanSpheres::eConstants::kPushDescriptors);
}
BENCHMARK(BM_ThousandModelsPlainVulkanPushed)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ThousandModelsPlainVulkan)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// 10,000 small frames of a few draws: what the process holds after the first hundred stays.
void BM_DeviceMemoryOverTenThousandFrames(benchmark::State& state)
{
    for (auto _ : state) {
        Scene scene;
        if (!scene.Open(eRenderer::kVulkan, 64, 48)) {
            state.SkipWithError("no device");
            scene.Close();
            return;
        }
        for (int i = 0; i < 100; ++i)
            scene.Frame(4);
        const long before = ResidentKilobytes();
        const size_t objects = compat::d3d9::LiveObjectCount(scene.device);
        for (int i = 100; i < 10000; ++i)
            scene.Frame(4);
        state.counters["resident growth KB"] = double(ResidentKilobytes() - before);
        state.counters["live objects growth"] = double(compat::d3d9::LiveObjectCount(scene.device)) - double(objects);
        scene.Close();
    }
}
BENCHMARK(BM_DeviceMemoryOverTenThousandFrames)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
