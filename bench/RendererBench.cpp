// One frame of 32 render layers drawing 100 primitives each plus 5 deferred operations,
// through cRenderer::Render on the headless Direct3D 9 device, side by side with the same
// device calls (begin scene, the draws, end scene, present) made directly.

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/world/IViewer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <benchmark/benchmark.h>

namespace {

// Times the same drawing twice on a device created through cRenderer: once as layers and queued
// operations run by Render, once as a plain loop over the device. Both bind the same small
// geometry before the loop and draw from it without binding again. Both also clear the device's
// call log inside the timed loop, so that cost falls on each side. Items are primitives, 32 * 100
// = 3,200 a frame, and the operations are not counted.
constexpr int kLayers = 32;
constexpr int kPrimitives = 100;
constexpr int kOperations = 5;

// Viewer that ignores what it is told, leaves output arguments untouched and reports no hits, so
// it adds almost nothing to the frame time.
class cNullViewer final : public IViewer
{
public:
    void Clear(uint32_t) override {}
    void SetNearClip(float) override {}
    void SetFarClip(float) override {}
    void SetFieldOfView(float) override {}
    void SetCameraTransform(const Transform&) override {}
    void GetCameraTransform(Transform&) override {}
    void SetClearColor(const float[4]) override {}
    void SetRenderPass(int32_t, int32_t) override {}
    void SetViewDistances(const float[4]) override {}
    bool GetSegmentUnderPoint(float, float, float[3], float[3]) override { return false; }
    bool SegmentIntersectsBox(const float[3], const float[3], const float[6], float&) override { return false; }
};

// Draws kPrimitives triangles from the bound buffer.
void DrawPrimitives(IDirect3DDevice9* device)
{
    for (int i = 0; i < kPrimitives; ++i)
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
}

// One triangle's buffer and a position-only declaration, bound for the whole run.
struct Geometry
{
    // Needs a device that already exists. The buffer's 36 bytes are three vertices of three
    // floats, matching the 12-byte stride given to SetStreamSource.
    explicit Geometry(IDirect3DDevice9* device)
    {
        // The element with stream 0xFF is the terminator Direct3D 9 requires at the end of a
        // declaration.
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                              {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
        device->CreateVertexDeclaration(elements, &mDeclaration);
        device->CreateVertexBuffer(36, 0, 0, D3DPOOL_MANAGED, &mBuffer, nullptr);
        device->SetVertexDeclaration(mDeclaration);
        device->SetStreamSource(0, mBuffer, 0, 12);
    }
    ~Geometry()
    {
        mBuffer->Release();
        mDeclaration->Release();
    }
    IDirect3DVertexDeclaration9* mDeclaration = nullptr;
    IDirect3DVertexBuffer9* mBuffer = nullptr;
};

// Layers live on the benchmark's stack, so AddRef and Release return a constant and nothing is
// ever deleted through them.
class cDrawLayer final : public IRenderLayer
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void Render(uint32_t, uint32_t, IViewer* const*, FrameStatistics*) override
    {
        DrawPrimitives(tz::graphics::D3DDevice());
    }
};

class cNoOperation final : public IRenderOperation
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    // ClobberMemory is a compiler barrier, which keeps the otherwise empty call from being
    // optimised away.
    void Run(uint32_t, uint32_t, IViewer* const*, FrameStatistics*) override { benchmark::ClobberMemory(); }
};

void BM_RenderFrame(benchmark::State& state)
{
    // Starts each run from the default configuration, whatever an earlier benchmark left behind.
    compat::d3d9::ResetConfig();
    cRenderer renderer;
    renderer.Initialize();
    renderer.CreateDevice(640, 480, false);
    // Must come after CreateDevice, which makes the device fetched here.
    Geometry geometry(tz::graphics::D3DDevice());
    cNullViewer viewer;
    renderer.SetViewer(0, &viewer);
    cDrawLayer layers[kLayers];
    for (int i = 0; i < kLayers; ++i)
        renderer.SetLayer(&layers[i], uint32_t(i), 0);
    cNoOperation operation;
    RenderOperationParams params;
    params.mCost = 1;
    for (auto _ : state)
    {
        // The same operation object is queued five times in each frame, so the cost of queueing is
        // part of the measurement.
        for (int i = 0; i < kOperations; ++i)
            renderer.QueueBeforeLayers(&operation, 0, params);
        renderer.Render(0);
        compat::d3d9::ClearCallLog(); // the layer's log would grow without end
    }
    // Locals are destroyed in reverse order, so the layers and the viewer go before the renderer.
    // Shutting down here ends its work while the objects it was given still exist.
    renderer.Shutdown();
    state.SetItemsProcessed(int64_t(state.iterations()) * kLayers * kPrimitives);
}
BENCHMARK(BM_RenderFrame);

void BM_DirectDeviceCalls(benchmark::State& state)
{
    compat::d3d9::ResetConfig();
    cRenderer renderer; // only to make the device the same way
    renderer.Initialize();
    renderer.CreateDevice(640, 480, false);
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    Geometry geometry(device);
    cNoOperation operation;
    for (auto _ : state)
    {
        device->BeginScene();
        // The operations come before the draws, as QueueBeforeLayers arranges in the other
        // benchmark.
        for (int i = 0; i < kOperations; ++i)
            operation.Run(0, 0, nullptr, nullptr);
        for (int i = 0; i < kLayers; ++i)
            DrawPrimitives(device);
        device->EndScene();
        // Present has to follow EndScene; Direct3D 9 does not allow it between BeginScene and
        // EndScene.
        device->Present(nullptr, nullptr, nullptr, nullptr);
        compat::d3d9::ClearCallLog();
    }
    renderer.Shutdown();
    state.SetItemsProcessed(int64_t(state.iterations()) * kLayers * kPrimitives);
}
BENCHMARK(BM_DirectDeviceCalls);

} // namespace

BENCHMARK_MAIN();
