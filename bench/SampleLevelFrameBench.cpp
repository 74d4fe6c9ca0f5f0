// Frames per second of the sample level at 640 x 480: its solid parts (the floor's 400 tiles,
// the wall, the obstacles and the ramp, as make_game_graphics packs them) drawn in their three
// material lists through the Direct3D 9 layer with a per-vertex lit shader (the level's sun, a
// sky term and the lamp's point light, as the lit model shader computes them), over a cleared
// target with depth, and presented: on the Vulkan back end (lavapipe where there is no
// graphics card) beside the recording back end, which keeps the same calls without drawing.
#include "tools/make_game_graphics/SampleLevelMesh.h"

#include "bench/BenchD3D9Device.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using compat::d3d9::eRenderer;

// Positions are already in world space, so there is no world matrix. Sun.xyz is the way the light
// travels, hence the minus sign, and a floor normal (0, 0, 1) gets a sun term of about 0.83.
// Lamp.w is the distance at which the lamp fades out: with 6, a point 3 away has reach 0.5 and a
// factor of 0.25. The lower limit on d keeps the division finite at the lamp itself.
const char kVertex[] = R"(
float4x4 ViewProjection : register(c0);
float4 Sun : register(c4);
float4 Lamp : register(c5);
float4 LampColour : register(c6);
struct Out { float4 p : POSITION; float4 colour : COLOR0; };
Out main(float4 p : POSITION, float3 n : NORMAL, float4 colour : COLOR0)
{
    Out o;
    o.p = mul(p, ViewProjection);
    float3 toSun = -normalize(Sun.xyz);
    float sun = saturate(dot(n, toSun));
    float sky = 0.5 + 0.5 * n.z;
    float3 toLamp = Lamp.xyz - p.xyz;
    float d = max(length(toLamp), 0.0001);
    float reach = saturate(1.0 - d / Lamp.w);
    float lamp = reach * reach * saturate(dot(n, toLamp / d));
    float3 light = float3(0.28, 0.30, 0.36) + float3(0.18, 0.20, 0.26) * sky + float3(0.85, 0.80, 0.68) * sun
                 + LampColour.xyz * lamp;
    o.colour = float4(light, 1.0) * colour;
    return o;
}
)";
const char kPixel[] = R"(
float4 main(float4 colour : COLOR0) : COLOR0 { return colour; }
)";

// A perspective view of the level from above its south-east corner (row vectors, z up).
void ViewProjection(float out[16])
{
    const float eye[3] = {18, -18, 14}, at[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    float f[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (float& c : f)
        c /= fl;
    // Forward cross up gives the viewer's right, here (0.707, 0.707, 0). It has to be normalised
    // because forward is not level, and the view must never point straight along up, where the
    // product is zero.
    float r[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    const float rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    for (float& c : r)
        c /= rl;
    // Needs no normalising, since r and f are unit vectors at right angles.
    const float u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
    // View: x right, y up, z forward (left-handed, as Direct3D's look-at).
    const float view[16] = {r[0], u[0], f[0], 0, r[1], u[1], f[1], 0, r[2], u[2], f[2], 0,
                            -(r[0] * eye[0] + r[1] * eye[1] + r[2] * eye[2]),
                            -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]),
                            -(f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2]), 1};
    // The vertical field of view is 60 degrees, so yScale is about 1.732. The factor 0.75 is 480 /
    // 640 and has to follow the target's size, or the picture is stretched. Depth runs from 0 at
    // zn to 1 at zf.
    const float zn = 0.5f, zf = 200.0f, yScale = 1.0f / std::tan(0.5f * 1.0471976f), xScale = yScale * 0.75f;
    const float projection[16] = {xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
    // View comes first and projection second, because vectors are rows multiplied from the left.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += view[i * 4 + k] * projection[k * 4 + j];
            out[i * 4 + j] = s;
        }
}

// Holds the device and all that one benchmark run draws with. Open fills it and sets the state
// that stays the same, Frame may then run any number of times, and Close ends it. The pointers
// start as null because Frames calls Close after a failed Open too, when some were never reached.
struct Scene
{
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    uint32_t vertices = 0, firsts[3] = {}, counts[3] = {};

    bool Open(eRenderer renderer)
    {
        device = BenchD3D9::OpenDevice(renderer, 640, 480, d3d);
        if (!device)
            return false;
        const cLevelMesh mesh = SampleLevelMesh();
        std::vector<uint16_t> indices;
        // The three lists are joined into one index buffer, with the start and length of each kept
        // for Frame. Lists of 6, 12 and 3 indices would start at 0, 6 and 18. The values are not
        // shifted, since all lists share one vertex buffer.
        for (uint32_t i = 0; i < 3; ++i) {
            firsts[i] = uint32_t(indices.size());
            counts[i] = uint32_t(mesh.mIndices[i].size());
            indices.insert(indices.end(), mesh.mIndices[i].begin(), mesh.mIndices[i].end());
        }
        vertices = uint32_t(mesh.mVertices.size());
        const uint32_t bytes = uint32_t(mesh.mVertices.size() * sizeof(cLevelMesh::Vertex));
        void* p = nullptr;
        if (Failed(device->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &vb, nullptr)) ||
            Failed(vb->Lock(0, 0, &p, 0)))
            return false;
        std::memcpy(p, mesh.mVertices.data(), bytes);
        vb->Unlock();
        // Two bytes per index, matching D3DFMT_INDEX16, so the mesh can have no vertex number
        // above 65,535.
        if (Failed(device->CreateIndexBuffer(uint32_t(indices.size() * 2), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib,
                                             nullptr)) ||
            Failed(ib->Lock(0, 0, &p, 0)))
            return false;
        std::memcpy(p, indices.data(), indices.size() * 2);
        ib->Unlock();
        // The offsets must match cLevelMesh::Vertex, whose bytes are copied into the buffer
        // unchanged: position at 0, normal at 12, colour at 24 and texture coordinates at 28. The
        // shader does not read the last of these.
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
            {0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
            {0, 28, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
            {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
        };
        if (Failed(device->CreateVertexDeclaration(elements, &declaration)))
            return false;
        // Nothing else in the scene puts the shaders on the device, so Frame depends on this call
        // for them.
        if (!BenchD3D9::UseShaders(device, kVertex, kPixel, vs, ps))
            return false;
        device->SetVertexDeclaration(declaration);
        device->SetStreamSource(0, vb, 0, sizeof(cLevelMesh::Vertex));
        device->SetIndices(ib);
        // Both sides of each triangle are drawn, so the winding of the mesh does not matter.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        float viewProjection[16], transposed[16];
        ViewProjection(viewProjection);
        // Rows as the shader's column packing reads them: the transposed matrix.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                transposed[i * 4 + j] = viewProjection[j * 4 + i];
        // Fills c0 to c3. Constants keep their values between frames, so they are set once here
        // and Frame sends none.
        device->SetVertexShaderConstantF(0, transposed, 4);
        // The sun's direction need not have length 1, as the shader normalises it. The lamp stands
        // at (2, -6, 2.5) and reaches 6 units.
        const float sun[4] = {0.61f, 0, -0.92f, 1}, lamp[4] = {2, -6, 2.5f, 6}, lampColour[4] = {1, 0.8f, 0.5f, 1};
        device->SetVertexShaderConstantF(4, sun, 1);
        device->SetVertexShaderConstantF(5, lamp, 1);
        device->SetVertexShaderConstantF(6, lampColour, 1);
        return true;
    }

    // One frame: the sky, the three material lists, the present.
    void Frame()
    {
        // The lower 24 bits of the clear colour are the value DrawnShare takes for sky, so the two
        // must change together.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF8CA8C7u, 1.0f, 0);
        device->BeginScene();
        // Each list names the whole vertex range, and three indices make one triangle.
        for (uint32_t i = 0; i < 3; ++i)
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertices, firsts[i], counts[i] / 3);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

    // The share of the back buffer's pixels that are not the sky: the level was drawn.
    double DrawnShare()
    {
        IDirect3DSurface9* back = nullptr;
        D3DLOCKED_RECT locked{};
        // A failure returns 0, which Frames treats as a level that was not drawn.
        if (Failed(device->GetRenderTarget(0, &back)) || Failed(back->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            return 0.0;
        uint32_t drawn = 0;
        for (uint32_t y = 0; y < 480; ++y)
            for (uint32_t x = 0; x < 640; ++x) {
                uint32_t pixel = 0;
                // Rows are Pitch bytes apart, which may be more than 640 * 4. The top byte is
                // masked off below, so only the colour is compared.
                std::memcpy(&pixel, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                drawn += (pixel & 0xFFFFFFu) != 0x8CA8C7u;
            }
        back->UnlockRect();
        back->Release();
        return double(drawn) / (640.0 * 480.0);
    }

    void Close() { BenchD3D9::Close({vb, ib, declaration, vs, ps}, device, d3d); }
};

void Frames(benchmark::State& state, eRenderer renderer)
{
    Scene scene;
    if (!scene.Open(renderer)) {
        state.SkipWithError("no device");
        scene.Close();
        return;
    }
    // This frame runs before the timed loop, so that first-use work is not measured and there is a
    // picture to check.
    scene.Frame();
    const double drawn = renderer == eRenderer::kVulkan ? scene.DrawnShare() : 0.0;
    // The limit of 0.2 is 61,440 of the 307,200 pixels. Without this check a run that draws
    // nothing would report a fine frame rate.
    if (renderer == eRenderer::kVulkan && drawn < 0.2) {
        state.SkipWithError("the level is not drawn");
        scene.Close();
        return;
    }
    for (auto _ : state)
        scene.Frame();
    // As a rate, the count is divided by the measured time, which UseRealTime makes wall-clock
    // time. Waiting for the picture is therefore included.
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (renderer == eRenderer::kVulkan)
        state.counters["level share"] = drawn;
    scene.Close();
}

void BM_SampleLevelFrameVulkan(benchmark::State& state) { Frames(state, eRenderer::kVulkan); }
void BM_SampleLevelFrameRecording(benchmark::State& state) { Frames(state, eRenderer::kRecord); }
BENCHMARK(BM_SampleLevelFrameVulkan)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SampleLevelFrameRecording)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
