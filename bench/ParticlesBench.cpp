// The particle components side by side with plain loops doing the same arithmetic: one update
// of 100,000 fast particles against integrating the same positions and velocities in arrays;
// the expandable-quad writer filling 100,000 quads into a sink against a loop over arrays doing
// the same job (curves, packed colour, parent transform, the same floats); one update of 5,000 meta particles with children that only record the calls, against
// a loop making the same four calls on 5,000 children.

#include "effects/ComponentRegistry.h"
#include "effects/IGraphicsHost.h"
#include "effects/components/FastParticleWriters.h"
#include "effects/components/FastParticles.h"
#include "effects/components/MetaParticles.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/EffectMaths.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

using namespace Plexa;

// Pairs each particle component with a hand-written loop and times both. The fast-particle
// benchmarks share one static description through FastDescription, and MakeFast returns a runtime
// whose particles are already born. The writer and its loop fill the same kind of preallocated
// sink, while the meta-particle pair both drive cCountingChild objects made by MakeChild.
// Creation, registration and the first zero-length update come before each timed loop, so only
// steady frames are measured.
constexpr int32_t kFastParticles = 100000;
constexpr int32_t kMetaParticles = 5000;
constexpr float kDt = 1.0f / 30.0f;

// Lives on the stack of the benchmark that uses it, so the counts are constants: Release never
// reports zero and nothing tries to delete it.
class cHost final : public IGraphicsHost
{
public:
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
};

// A child that keeps count of what it is told.
class cCountingChild final : public IComponent
{
public:
    void Start(int32_t) override { mActive = true; }
    void Stop(int32_t) override { mActive = false; }
    bool IsActive() const override { return mActive; }
    // Counting gives the call a visible effect at next to no cost, so the time measured is that of
    // the caller.
    void Update(float, float, FrameStatistics*) override { ++mCalls; }
    // Reads the flags so that the transform the caller built is really used.
    void SetTransforms(const Transform& local, const Transform&) override { mCalls += local.mFlags & 1u; }
    // Accepts any parameter index and reads the first value only, so values must hold at least one
    // float.
    bool SetFloatParam(int32_t, const float* values, int32_t) override
    {
        mLast = values[0];
        return true;
    }
    bool mActive = false;
    uint32_t mCalls = 0;
    float mLast = 0.0f;
};

// Matches the createInstance signature of the component table and ignores the description, which
// is why PlainChildCallLoop may pass null. The child comes back with one reference that the caller
// must release.
IComponent* MakeChild(cDescription*)
{
    auto* child = new cCountingChild();
    child->AddRef();
    return child;
}

// A sink over one preallocated block that grants everything.
class cBlockSink final : public IParticleVertexSink
{
public:
    // A vertex is 44 bytes: two groups of four floats (32), a packed colour (4) and two texture
    // coordinates (8). Each quad takes four of them, 176 bytes.
    explicit cBlockSink(size_t quads) : mBytes(quads * 4 * 44) {}
    // Every reservation gets the start of the block, so a later one overwrites an earlier one. The
    // count is granted as asked, so a single request must not exceed four vertices per quad given
    // to the constructor.
    uint32_t ReserveVertices(uint32_t count, void** vertices, uint32_t* stride) override
    {
        *vertices = mBytes.data();
        *stride = 44;
        return count;
    }
    bool ReserveIndexed(uint32_t, void**, uint32_t*, uint32_t, uint16_t**) override { return false; }
    void Flush() override {}
    std::vector<uint8_t> mBytes;
};

// Built on the first call and kept by its own reference until the process ends, so runtimes can be
// made from it and released in several benchmarks. PlainQuadLoop reads its curves too, which keeps
// both sides on the same keys.
FastParticlesDescription& FastDescription()
{
    static FastParticlesDescription* d = [] {
        auto* description = new FastParticlesDescription;
        description->mFlags = cFastParticlesRuntime::kMaintain;
        description->mRateCurve = {float(kFastParticles)};
        // A life this long means no particle dies during the run, so no frame pays for deaths and
        // rebirths.
        description->mLife[0] = description->mLife[1] = 1.0e9f;
        description->mSpeed[0] = 1.0f, description->mSpeed[1] = 3.0f;
        description->mEmitDirMin = {-1.0f, -1.0f, 0.0f};
        description->mEmitDirMax = {1.0f, 1.0f, 1.0f};
        description->mForce = {0.0f, 0.0f, -9.8f};
        description->mDrag = 0.2f;
        description->AddRef();
        return description;
    }();
    return *d;
}

// The caller releases the runtime. The order matters: it is attached, placed and started before
// the update that brings its particles to life.
cFastParticlesRuntime* MakeFast()
{
    auto* runtime = static_cast<cFastParticlesRuntime*>(CreateFastParticles(&FastDescription()));
    runtime->Attach(nullptr, nullptr, nullptr);
    runtime->SetTransforms(Transform(), Transform());
    runtime->Start(0);
    // A step of zero seconds gives birth to the maintained count without moving anything, so the
    // timed frames start with a full set.
    runtime->Update(0.0f, 0.0f, nullptr);
    return runtime;
}

void FastParticlesUpdate(benchmark::State& state)
{
    cFastParticlesRuntime* runtime = MakeFast();
    for (auto _ : state)
        runtime->Update(kDt, 0.0f, nullptr);
    state.SetItemsProcessed(state.iterations() * kFastParticles);
    runtime->Release();
}

void PlainIntegrationLoop(benchmark::State& state)
{
    std::vector<float> position(3 * size_t(kFastParticles)), velocity(3 * size_t(kFastParticles), 1.0f);
    std::vector<float> age(static_cast<size_t>(kFastParticles)), bounds(6);
    const float a[3] = {0.0f, 0.0f, -9.8f};
    const float drag = 0.2f;
    for (auto _ : state) {
        for (int32_t i = 0; i < kFastParticles; ++i) {
            age[size_t(i)] += kDt;
            for (int c = 0; c < 3; ++c) {
                float& p = position[3 * size_t(i) + c];
                float& v = velocity[3 * size_t(i) + c];
                // Force first, then drag, then the position moves by the mean of the old and new
                // velocity. With v = 1 along z: (1 - 9.8 / 30) x (1 - 0.2 / 30) = 0.6688, and p
                // grows by (1 + 0.6688) / 60 = 0.0278. v may be overwritten only after p has used
                // it.
                const float next = (v + a[c] * kDt) * (1.0f - drag * kDt);
                p += (v + next) * kDt * 0.5f;
                v = next;
                // The first three entries hold the minimum of each axis, the last three the
                // maximum.
                bounds[size_t(c)] = std::min(bounds[size_t(c)], p);
                bounds[3 + size_t(c)] = std::max(bounds[3 + size_t(c)], p);
            }
        }
        benchmark::DoNotOptimize(position.data());
    }
    state.SetItemsProcessed(state.iterations() * kFastParticles);
}

void ExpandableQuadWriter(benchmark::State& state)
{
    // Must run before the lookup in the loop below, which expects the writers to be registered.
    InitFastParticleWriters();
    cFastParticlesRuntime* runtime = MakeFast();
    // Byte offsets inside the 44-byte vertex, the same ones PlainQuadLoop copies to. They have to
    // agree with the stride cBlockSink reports.
    const int32_t layout[4] = {0, 16, 32, 36};
    cBlockSink sink{static_cast<size_t>(kFastParticles)};
    for (auto _ : state) {
        // The runtime is not updated between passes, so each one writes the same particles and
        // only the writing is timed.
        FindFastParticleWriter(2)(*runtime, sink, layout);
        benchmark::DoNotOptimize(sink.mBytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kFastParticles);
    runtime->Release();
}

// The same job over arrays: each particle's life fraction, its colour, alpha and size from the
// description's curves (a plain lerp over evenly spaced keys), the colour packed with rounding,
// the position and velocity through the parent's scale and offset, and the same four vertices.
float PlainCurve(const float* keys, size_t count, size_t stride, float t)
{
    // count must be at least 1, since count - 1 below is unsigned and would wrap. stride is the
    // distance in floats between keys, which lets one channel be read out of packed colours.
    if (count == 1)
        return keys[0];
    const float x = float(count - 1) * std::min(std::max(t, 0.0f), 1.0f);
    // t = 1 lands exactly on the last key, where there is no next key to blend with; the test
    // below then returns that key alone. With keys 1 and 0.5, t = 0.25 gives x = 0.25, i = 0 and 1
    // - 0.5 x 0.25 = 0.875.
    const size_t i = std::min(size_t(x), count - 1);
    const float f = x - float(i);
    return i + 1 < count ? keys[i * stride] + (keys[(i + 1) * stride] - keys[i * stride]) * f : keys[i * stride];
}

uint32_t PlainChannel(float v)
{
    // Adding a half before truncating rounds to nearest: 0.5 becomes 128. The clamp keeps 1.0 at
    // 255 and stops a larger value from spilling into the neighbouring channel.
    return uint32_t(std::min(std::max(v, 0.0f), 1.0f) * 255.0f + 0.5f);
}

void PlainQuadLoop(benchmark::State& state)
{
    const FastParticlesDescription& d = FastDescription();
    std::vector<float> position(3 * size_t(kFastParticles), 1.0f), velocity(3 * size_t(kFastParticles), 2.0f);
    std::vector<float> age(size_t(kFastParticles), 0.5f), life(size_t(kFastParticles), 1.0e9f);
    const float scale = 1.0f, offset[3] = {0.0f, 0.0f, 0.0f};
    cBlockSink sink{static_cast<size_t>(kFastParticles)};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (auto _ : state) {
        uint8_t* out = sink.mBytes.data();
        for (int32_t i = 0; i < kFastParticles; ++i) {
            const float t = life[size_t(i)] > 0.0f ? age[size_t(i)] / life[size_t(i)] : 0.0f;
            // The colour keys are read as one run of floats, three to a key, so c, c + 1 and c + 2
            // start the red, green and blue channels. The curve must have at least one key.
            const float* c = d.mColorCurve[0].data();
            const float r = PlainCurve(c, d.mColorCurve.size(), 3, t), g = PlainCurve(c + 1, d.mColorCurve.size(), 3, t),
                        b = PlainCurve(c + 2, d.mColorCurve.size(), 3, t);
            const float alpha = PlainCurve(d.mAlphaCurve.data(), d.mAlphaCurve.size(), 1, t);
            const float size = scale * PlainCurve(d.mSizeCurve.data(), d.mSizeCurve.size(), 1, t);
            // Alpha goes in the top byte, then red, green and blue: opaque red is 0xFFFF0000.
            const uint32_t colour = PlainChannel(alpha) << 24 | PlainChannel(r) << 16 | PlainChannel(g) << 8 | PlainChannel(b);
            float first[4], second[4];
            for (int k = 0; k < 3; ++k) {
                first[k] = position[3 * size_t(i) + size_t(k)] * scale + offset[k];
                second[k] = velocity[3 * size_t(i) + size_t(k)] * scale;
            }
            // The spare fourth floats carry the life fraction and the size, so each group fills 16
            // bytes.
            first[3] = t, second[3] = size;
            // The four vertices differ only in their texture coordinates; no corner is offset
            // here.
            for (int corner = 0; corner < 4; ++corner, out += 44) {
                std::memcpy(out, first, 16);
                std::memcpy(out + 16, second, 16);
                std::memcpy(out + 32, &colour, 4);
                std::memcpy(out + 36, uv[corner], 8);
            }
        }
        benchmark::DoNotOptimize(sink.mBytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kFastParticles);
}

// Serves as the slot in the component table, the type of the child's description and mChildType;
// the three have to match for the runtime to find MakeChild.
constexpr uint32_t kChildType = 60;

void MetaParticlesWithChildren(benchmark::State& state)
{
    ComponentTypes()[kChildType].createInstance = &MakeChild;
    RegisterMetaParticlesType();
    cHost host;
    auto* manager = new cEffectsManager();
    // The manager is given the address of a local, so it has to be released before this function
    // returns.
    manager->SetResourceRegistry(&host);
    manager->Init();
    auto* collection = new cEffectCollection();
    collection->AddRef();
    auto* childDescription = new cDescription();
    const int32_t childIndex = collection->AddDescription(kChildType, childDescription);
    auto* d = new MetaParticlesDescription();
    d->mFlags = cMetaParticlesRuntime::kMaintain;
    d->mRateCurve = {float(kMetaParticles)};
    d->mLife[0] = d->mLife[1] = 1.0e9f;
    d->mSpeed[0] = d->mSpeed[1] = 1.0f;
    d->mChildType = kChildType;
    // The index comes from adding the child's description to the collection, so that has to happen
    // before this description is filled in.
    d->mChildIndex = childIndex;
    const int32_t index = collection->AddDescription(MetaParticlesDescription::kComponentType, d);
    manager->AddCollection(collection);
    IComponent* runtime =
        manager->GetDefaultWorld()->CreateComponent(MetaParticlesDescription::kComponentType, index, 0, nullptr);
    runtime->SetTransforms(Transform(), Transform());
    runtime->Start(0);
    // The zero-length update makes the births happen before the timed loop.
    runtime->Update(0.0f, 0.0f, nullptr);
    FrameStatistics counters;
    for (auto _ : state)
        runtime->Update(kDt, 0.0f, &counters);
    state.SetItemsProcessed(state.iterations() * kMetaParticles);
    // The runtime goes first, while the manager whose world created it is still there.
    runtime->Release();
    manager->Release();
    collection->Release();
}

// The same job over arrays of particles: each one aged and moved (the same drag-free
// trapezoid step under no force), its size, colour and alpha from the curves, its child's
// transform built as the runtime builds it (scale, the heading about z, then the three axis
// rotations of its curves, the position), and the same four calls on its child.
void PlainChildCallLoop(benchmark::State& state)
{
    struct PlainParticle
    {
        float age, life, size, heading;
        float position[3], velocity[3], rotation[3];
        float colour[4];
    };
    const MetaParticlesDescription d;
    std::vector<IComponent*> children;
    std::vector<PlainParticle> particles(static_cast<size_t>(kMetaParticles));
    for (int32_t i = 0; i < kMetaParticles; ++i) {
        children.push_back(MakeChild(nullptr));
        // Without this IsActive stays false and the loop below would skip all four calls.
        children.back()->Start(0);
        particles[size_t(i)] = {0.0f, 1.0e9f, 1.0f, 0.0f, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 1, 1, 1}};
    }
    const Transform parent;
    FrameStatistics counters;
    // One full turn in radians, so a product of 0.25 means a quarter turn.
    constexpr float kTurn = 6.2831853f;
    for (auto _ : state) {
        for (int32_t i = 0; i < kMetaParticles; ++i) {
            PlainParticle& p = particles[size_t(i)];
            IComponent* child = children[size_t(i)];
            p.age += kDt;
            for (int k = 0; k < 3; ++k)
                p.position[k] += p.velocity[k] * kDt;
            const float t = p.age / p.life;
            Transform local;
            local.SetScale(p.size * SampleCurve(d.mSizeCurve, t));
            // Rotations do not commute, so this order (heading about z, then y, x and z) is part
            // of the result. The angles are all zero with these particles, but the calls are still
            // made and paid for.
            local.RotateZ(p.heading * kTurn);
            local.RotateY(p.rotation[1] * SampleCurve(d.mRotationCurves[1], t) * kTurn);
            local.RotateX(p.rotation[0] * SampleCurve(d.mRotationCurves[0], t) * kTurn);
            local.RotateZ(p.rotation[2] * SampleCurve(d.mRotationCurves[2], t) * kTurn);
            local.SetPosition(p.position);
            if (!child->IsActive())
                continue;
            const Float3 curve = SampleColorCurve(d.mColorCurve, t);
            const float alpha = p.colour[3] * SampleCurve(d.mAlphaCurve, t);
            const float colour[3] = {curve[0] * p.colour[0], curve[1] * p.colour[1], curve[2] * p.colour[2]};
            child->SetFloatParam(4, &alpha, 1);
            // Parameters and transform go in before Update, so the child steps with this frame's
            // values.
            child->SetFloatParam(5, colour, 3);
            child->SetTransforms(local, parent);
            child->Update(kDt, 0.0f, &counters);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMetaParticles);
    // Gives back the one reference MakeChild took for each child.
    for (IComponent* child : children)
        child->Release();
}

} // namespace

BENCHMARK(FastParticlesUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainIntegrationLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(ExpandableQuadWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainQuadLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(MetaParticlesWithChildren)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainChildCallLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
