// One particle emitter of 10,000 particles per frame, updated (inline integration by drag, a
// constant force, the bounds) and streamed as expanded quads (position, packed colour and
// texture coordinates) into a block, side by side with a plain loop doing the same arithmetic
// over arrays: integrate, sample a two-key size curve over the age, pack the colour and write
// the four corners of a quad facing along Y.

#include "effects/components/ParticleKernels.h"
#include "effects/components/Particles.h"

#include "graphics/objects/IEffectsRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

using namespace Plexa;

constexpr int32_t kParticles = 10000;
constexpr float kDt = 1.0f / 30.0f;
constexpr uint32_t kStride = 24; // position, colour, texture coordinates

// A sink over one preallocated block that grants everything.
class cBlockSink final : public IParticleVertexSink
{
public:
    explicit cBlockSink(size_t quads) : mBytes(quads * 4 * kStride) {}
    uint32_t ReserveVertices(uint32_t count, void** vertices, uint32_t* stride) override
    {
        *vertices = mBytes.data();
        *stride = kStride;
        return count;
    }
    bool ReserveIndexed(uint32_t, void**, uint32_t*, uint32_t, uint16_t**) override { return false; }
    void Flush() override {}
    std::vector<uint8_t> mBytes;
};

const ParticlesDescription& Description()
{
    static const ParticlesDescription* d = [] {
        auto* description = new ParticlesDescription;
        description->mFlags = ParticlesDescription::kMaintain;
        description->mRateCurve = {float(kParticles)};
        description->mLife[0] = description->mLife[1] = 1.0e9f;
        description->mSpeed[0] = 1.0f, description->mSpeed[1] = 3.0f;
        description->mEmitDirMin = {-1.0f, -1.0f, 0.0f};
        description->mEmitDirMax = {1.0f, 1.0f, 1.0f};
        description->mForce = {0.0f, 0.0f, -9.8f};
        description->mDrag = 0.2f;
        description->mSizeCurve = {1.0f, 0.5f};
        description->AddRef();
        return description;
    }();
    return *d;
}

void EmitterUpdateAndStream(benchmark::State& state)
{
    InitParticlesModule();
    auto* emitter = new cParticles(&Description(), nullptr);
    emitter->AddRef();
    const int32_t layout[8] = {0, 12, 16, -1, -1, -1, -1, -1};
    emitter->SetVertexKind(0, layout);
    emitter->SetTransforms(Transform(), Transform());
    emitter->Start(0);
    emitter->Update(0.0f, 0.0f, nullptr); // the maintained count is born
    cBlockSink sink{static_cast<size_t>(kParticles)};
    for (auto _ : state) {
        emitter->Update(kDt, 0.0f, nullptr);
        emitter->StreamVertices(&sink);
        benchmark::DoNotOptimize(sink.mBytes.data());
    }
    state.SetItemsProcessed(state.iterations() * emitter->Particles().Count());
    emitter->Detach();
    emitter->Release();
}

void PlainUpdateAndQuadLoop(benchmark::State& state)
{
    std::vector<float> position(3 * size_t(kParticles)), velocity(3 * size_t(kParticles), 1.0f);
    std::vector<float> age(static_cast<size_t>(kParticles)), life(static_cast<size_t>(kParticles), 1.0e9f);
    float bounds[6];
    const float a[3] = {0.0f, 0.0f, -9.8f};
    const float drag = 0.2f;
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    cBlockSink sink{static_cast<size_t>(kParticles)};
    for (auto _ : state) {
        std::fill(bounds, bounds + 3, 3.4e38f);
        std::fill(bounds + 3, bounds + 6, -3.4e38f);
        for (size_t i = 0; i < size_t(kParticles); ++i) {
            age[i] += kDt;
            for (size_t c = 0; c < 3; ++c) {
                float& p = position[3 * i + c];
                float& v = velocity[3 * i + c];
                const float next = (v + a[c] * kDt) * (1.0f - drag * kDt);
                p += (v + next) * kDt * 0.5f;
                v = next;
                bounds[c] = std::min(bounds[c], p);
                bounds[3 + c] = std::max(bounds[3 + c], p);
            }
        }
        uint8_t* out = sink.mBytes.data();
        for (size_t i = 0; i < size_t(kParticles); ++i) {
            const float t = age[i] / life[i];
            const float size = 1.0f + (0.5f - 1.0f) * t;
            const uint32_t colour = 0xFF000000u | 0xFFu << 16 | 0xFFu << 8 | 0xFFu;
            const float* p = &position[3 * i];
            // Right along X, up along Z: base = p - (W + H) / 2.
            const float base[3] = {p[0] - size * 0.5f, p[1], p[2] - size * 0.5f};
            const float corners[4][3] = {{base[0] + size, base[1], base[2]},
                                         {base[0], base[1], base[2]},
                                         {base[0], base[1], base[2] + size},
                                         {base[0] + size, base[1], base[2] + size}};
            for (int corner = 0; corner < 4; ++corner, out += kStride) {
                std::memcpy(out, corners[corner], 12);
                std::memcpy(out + 12, &colour, 4);
                std::memcpy(out + 16, uv[corner], 8);
            }
        }
        benchmark::DoNotOptimize(sink.mBytes.data());
        benchmark::DoNotOptimize(bounds);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

} // namespace

BENCHMARK(EmitterUpdateAndStream)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainUpdateAndQuadLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
