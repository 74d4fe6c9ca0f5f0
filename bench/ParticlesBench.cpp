// One emitter of 10,000 particles integrated and streamed as expanded quads each frame, beside
// a plain loop doing the same arithmetic over arrays.
#include "effects/components/Particles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr int kCount = 10000;
constexpr float kDt = 1.0f / 60.0f;

class BufferSink final : public Plexa::IParticleVertexSink
{
public:
    uint32_t ReserveVertices(uint32_t particleCount, void** vertices, uint32_t* stride) override
    {
        const uint32_t granted = std::min<uint32_t>(particleCount, 2048);
        mBytes.resize(size_t(granted) * 4 * 24);
        *vertices = mBytes.data();
        *stride = 24;
        return granted;
    }
    bool ReserveIndexed(uint32_t, void**, uint32_t*, uint32_t, uint16_t**) override { return false; }
    void Flush() override { benchmark::DoNotOptimize(mBytes.data()); }
    std::vector<uint8_t> mBytes;
};

void BM_ParticleEmitter(benchmark::State& state)
{
    Plexa::InitParticlesModule();
    Plexa::ParticlesDescription d;
    d.mFlags = Plexa::ParticlesDescription::kMaintain;
    d.mRateCurve = {float(kCount)};
    d.mLife[0] = d.mLife[1] = 1.0e9f;
    d.mSpeed[0] = 1.0f, d.mSpeed[1] = 2.0f;
    d.mForce = {0.0f, 0.0f, -9.8f};
    auto* c = new Plexa::cParticles(&d, nullptr);
    c->AddRef();
    const int32_t layout[8] = {0, 12, 16, -1, -1, -1, -1, -1};
    c->SetVertexKind(0, layout);
    c->Start(0);
    c->Update(kDt, 0.0f, nullptr);
    BufferSink sink;
    for (auto _ : state) {
        c->Update(kDt, 0.0f, nullptr);
        c->StreamVertices(&sink);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    c->Release();
}
BENCHMARK(BM_ParticleEmitter);

void BM_PlainArrays(benchmark::State& state)
{
    std::vector<float> p(size_t(kCount) * 3, 0.0f), v(size_t(kCount) * 3, 1.0f), age(kCount, 0.0f);
    std::vector<uint8_t> out(size_t(kCount) * 4 * 24);
    const float force[3] = {0.0f, 0.0f, -9.8f};
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            age[size_t(i)] += kDt;
            for (int k = 0; k < 3; ++k) {
                const size_t j = size_t(i) * 3 + size_t(k);
                const float nv = v[j] + force[k] * kDt;
                p[j] += (v[j] + nv) * kDt * 0.5f;
                v[j] = nv;
            }
        }
        for (int i = 0; i < kCount; ++i) {
            const float* q = &p[size_t(i) * 3];
            const float corners[4][3] = {{q[0] + 0.5f, q[1], q[2] - 0.5f},
                                         {q[0] - 0.5f, q[1], q[2] - 0.5f},
                                         {q[0] - 0.5f, q[1], q[2] + 0.5f},
                                         {q[0] + 0.5f, q[1], q[2] + 0.5f}};
            const uint32_t colour = 0xFFFFFFFFu;
            const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            uint8_t* o = &out[size_t(i) * 96];
            for (int c = 0; c < 4; ++c, o += 24) {
                std::memcpy(o, corners[c], 12);
                std::memcpy(o + 12, &colour, 4);
                std::memcpy(o + 16, uv[c], 8);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainArrays);

} // namespace
