// Shader data set inside scopes of eight ids (push, eight changes, pop) beside plain stores
// of the same pointers into an array; and the shared vertex declarations of twenty format
// texts looked up through the cache beside a std::unordered_map of the same texts.

#include "compat/d3d9/d3d9.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

namespace {

// A multiple of both kScope and the 20 formats: 125,000 full scopes, or 50,000 look-ups of each
// text, so the item counts are exact.
constexpr int kCalls = 1000000;
constexpr int kScope = 8;

const char* const kFormats[20] = {
    "V3F", "V3FN3F", "V3FT2F", "V3FC4B", "V3FN3FT2F", "V3FN3FC4B", "V3FN3FC4BT2F", "V3FN4BG4BT2FI4BW4B",
    "V3FN3FG3FT2FI4SW4F", "V2FSTRW4BI4BL4BL4BT4FT4FT4FT4FT4FT4FT4F", "V2HSTRT3FT3FT3FT3FT3FC4B", "V2FT2F",
    "V3FT2FT2F", "V3FN3FT2FT2F", "V4F", "V3FC4BT2FT2F", "V3FN3FB3FG3FT2F", "V3FW4BI4B", "V3FP1F", "V2FC4B",
};

void SetShaderDataInScopes(benchmark::State& state)
{
    // Starts from a reset state, so entries left by earlier code do not affect the timing.
    ResetShaderDataState();
    float values[kScope][4] = {};
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; i += kScope)
        {
            PushShaderDataScope("bench");
            for (int k = 0; k < kScope; ++k)
                SetShaderData(672 + k, values[(k + i) % kScope]);
            // Popped with the name it was pushed with, inside the timed loop, so the cost of
            // leaving the scope is counted along with the eight changes.
            PopShaderDataScope("bench");
        }
        // Makes the compiler treat memory as read here, so it cannot drop the stores.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(SetShaderDataInScopes)->Unit(benchmark::kMillisecond);

void PlainArrayStores(benchmark::State& state)
{
    // Indexed directly by id, so 672 to 679 need no look-up.
    static const void* table[2048];
    float values[kScope][4] = {};
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; i += kScope)
            for (int k = 0; k < kScope; ++k)
                table[672 + k] = values[(k + i) % kScope];
        benchmark::DoNotOptimize(table);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(PlainArrayStores)->Unit(benchmark::kMillisecond);

// Creates a small windowed device and hands it to the shared driver state. That state is written
// only on success, so after a failure Driver().device is unchanged and the caller can report it.
// Nothing is released here; the device stays for later use.
bool OpenDevice()
{
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    // The null test comes first, so CreateDevice is never called through a null interface.
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) != D3D_OK)
        return false;
    tz::graphics::Driver().d3d = d3d;
    tz::graphics::Driver().device = device;
    // Called last, once the driver holds the new device.
    tz::graphics::RefreshDeviceInfo();
    return true;
}

void VertexDeclarationCache(benchmark::State& state)
{
    if (!tz::graphics::Driver().device && !OpenDevice())
    {
        state.SkipWithError("no device");
        // SkipWithError only marks the run as failed; without the return the function would carry
        // on with no device.
        return;
    }
    // Requests each text once before timing, so the creation of the declarations is left out and
    // the loop measures repeated look-ups.
    for (const char* f : kFormats)
        GetVertexDeclaration(f);
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(GetVertexDeclaration(kFormats[i % 20]));
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(VertexDeclarationCache)->Unit(benchmark::kMillisecond);

void UnorderedMapOfTexts(benchmark::State& state)
{
    std::unordered_map<std::string, const void*> map;
    for (const char* f : kFormats)
        map[f] = f;
    for (auto _ : state)
    {
        // The keys are std::string, so each find first builds a temporary from the text, and for
        // the longer texts that may allocate; this is part of what is timed.
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(map.find(kFormats[i % 20]));
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(UnorderedMapOfTexts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
