// The effects worlds: one world Update of 2,000 playing effects with three counting components
// each, against a plain loop making the same component calls (IsActive and Update) on the same
// 6,000 components; and the LOD pass over 10,000 effects (a world Update whose effects have LOD
// distances and no components), against a loop that measures the same distances and searches
// the same bands.

#include "effects/ComponentRegistry.h"
#include "effects/IGraphicsHost.h"
#include "effects/core/EffectCollection.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"
#include "effects/core/VisualEffect.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using namespace Plexa;

// Index into the ComponentTypes table. Scene puts its factory in this slot, and the effect entries
// name the same number, so the two have to agree.
constexpr uint32_t kComponentType = 41;
constexpr int kPlaying = 2000;
constexpr int kLodEffects = 10000;

// The cheapest component that still does observable work: it adds up time and bumps a counter. The
// world benchmark and the plain loop both use it, so the difference between them is the cost of
// the world around the calls.
class cCountingComponent final : public IComponent
{
public:
    void Start(int32_t) override { mActive = true; }
    // A soft stop, with hard equal to 0, leaves the component as it was; a non-zero value makes it
    // inactive.
    void Stop(int32_t hard) override { mActive = mActive && !hard; }
    bool IsActive() const override { return mActive; }
    void Update(float dt, float, FrameStatistics* counters) override
    {
        mTime += dt;
        if (counters)
            ++counters->mWords[4];
    }
    // Starts out true because the plain loop never calls Start, yet expects its components to pass
    // the IsActive test.
    bool mActive = true;
    float mTime = 0.0f;
};

// The reference counts are fixed because the host is a member of Scene and lives exactly as long
// as it does; no Release may delete it.
class cHost final : public IGraphicsHost
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
};

// Returns the component with one reference already taken for the caller, who gives it back with
// Release, as PlainComponentLoop does at its end. The description is ignored, so null is accepted.
IComponent* MakeCounting(cDescription*)
{
    IComponent* c = new cCountingComponent();
    c->AddRef();
    return c;
}

struct Scene
{
    cHost host;
    cEffectsManager* manager = new cEffectsManager();
    cEffectCollection* collection = new cEffectCollection();
    std::vector<cVisualEffect*> effects;

    // The factory is registered before an effect can ask for a component, and the host is set
    // before Init. The AddRef on the collection is matched by the Release in the destructor.
    Scene()
    {
        ComponentTypes()[kComponentType].createInstance = &MakeCounting;
        manager->SetResourceRegistry(&host);
        manager->Init();
        collection->AddRef();
        collection->AddDescription(kComponentType, nullptr);
    }
    // Effects are released before the manager that made them, and the collection after both. The
    // table slot is then reset, since the table outlives this Scene and would otherwise keep its
    // factory.
    ~Scene()
    {
        for (cVisualEffect* e : effects)
            e->Release();
        manager->Release();
        collection->Release();
        ComponentTypes()[kComponentType] = ComponentTypeRegistration{};
    }
    // The effect has to be named in the collection beforehand, because CreateEffect looks it up by
    // the hash of that name. The references it returns are kept in effects for the destructor.
    void Play(const char* name, int count, float spacing)
    {
        manager->AddCollection(collection);
        for (int i = 0; i < count; ++i) {
            cVisualEffect* e = nullptr;
            manager->CreateEffect(Zo::StdC::FNV1HashString8NoCase(name), 0, &e);
            Transform t;
            t.mFlags = Transform::kFlagPosition;
            // Places repeat after 100 effects: with a spacing of 1, effect 250 stands at x = 50. A
            // spacing of 0 puts all of them at the origin.
            t.mPosition[0] = float(i % 100) * spacing;
            e->SetPlacement(t);
            e->Start(0);
            effects.push_back(e);
        }
        manager->Update(0.0f, 0.0f); // components made
    }
};

void WorldUpdateOf2000(benchmark::State& state)
{
    Scene scene;
    EffectRecord record;
    for (int c = 0; c < 3; ++c) {
        EffectComponentEntry entry;
        entry.mType = kComponentType;
        entry.mDescriptionIndex = 0;
        entry.mLodMin = 1;
        entry.mLodMax = 255;
        record.mComponents.push_back(entry);
    }
    // AddEffect runs first, and its result is what the name is attached to. Play then finds the
    // effect through the name.
    scene.collection->SetEffectName("three", scene.collection->AddEffect(record));
    scene.Play("three", kPlaying, 0.0f);
    cEffectsWorld& world = *scene.manager->GetDefaultWorld();
    for (auto _ : state)
        world.Update(0.016f, 0.016f, scene.manager->GetStats());
    // Counts effects and not components. PlainComponentLoop reports the same 2,000 per iteration
    // for its 6,000 components, so the two rates can be set side by side.
    state.SetItemsProcessed(int64_t(state.iterations()) * kPlaying);
}

void PlainComponentLoop(benchmark::State& state)
{
    std::vector<IComponent*> components;
    for (int i = 0; i < kPlaying * 3; ++i)
        components.push_back(MakeCounting(nullptr));
    FrameStatistics counters;
    for (auto _ : state) {
        for (IComponent* c : components)
            if (c->IsActive())
                c->Update(0.016f, 1.0f, &counters);
        benchmark::DoNotOptimize(counters);
    }
    for (IComponent* c : components)
        c->Release();
    state.SetItemsProcessed(int64_t(state.iterations()) * kPlaying);
}

// Five edges make four bands: 0 to 10, 10 to 20, 20 to 40 and 40 to 80. Both LOD benchmarks read
// this one list.
const std::vector<float> kDistances = {0.0f, 10.0f, 20.0f, 40.0f, 80.0f};

void LodPassOf10000(benchmark::State& state)
{
    Scene scene;
    EffectRecord record;
    record.mFlags = 1u << 4; // keeps running without components
    record.mLodDistances = kDistances;
    scene.collection->SetEffectName("banded", scene.collection->AddEffect(record));
    scene.Play("banded", kLodEffects, 1.0f);
    GlobalEffectSettings& settings = *scene.manager->GetSettings();
    cEffectsWorld& world = *scene.manager->GetDefaultWorld();
    float x = 0.0f;
    for (auto _ : state) {
        // The reference walks through 7, 14 and so on up to 56, returns to 0 and starts again,
        // nine places in all. The plain loop takes the same steps.
        x = x > 50.0f ? 0.0f : x + 7.0f; // the view moves: bands change
        settings.mView.mLodReference[0] = x;
        world.Update(0.016f, 0.016f, scene.manager->GetStats());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLodEffects);
}

void PlainDistanceLoop(benchmark::State& state)
{
    std::vector<float> positions, fades(kLodEffects);
    std::vector<int> levels(kLodEffects);
    for (int i = 0; i < kLodEffects; ++i)
        positions.push_back(float(i % 100));
    float x = 0.0f;
    const int n = int(kDistances.size());
    for (auto _ : state) {
        x = x > 50.0f ? 0.0f : x + 7.0f;
        for (int i = 0; i < kLodEffects; ++i) {
            const float d[3] = {x - positions[size_t(i)], 0.0f, 0.0f};
            const float s = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // Starts at the last band and takes the first upper edge beyond s. For s = 25, edges
            // 10 and 20 fail and 40 passes, so k = 3. An s equal to an edge belongs to the band
            // above it, and anything past the last edge stays in band 4.
            int k = n - 1;
            for (int j = 1; j <= n - 2; ++j)
                if (kDistances[size_t(j)] > s) {
                    k = j;
                    break;
                }
            levels[size_t(i)] = k;
            // The position inside the band from 0 to 1: s = 25 in the band 20 to 40 gives 5 / 20 =
            // 0.25. The clamp is needed past the last edge, where s = 90 would give 50 / 40 =
            // 1.25.
            fades[size_t(i)] = std::clamp((s - kDistances[size_t(k - 1)]) / (kDistances[size_t(k)] - kDistances[size_t(k - 1)]),
                                          0.0f, 1.0f);
        }
        benchmark::DoNotOptimize(levels.data());
        benchmark::DoNotOptimize(fades.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLodEffects);
}

} // namespace

BENCHMARK(WorldUpdateOf2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainComponentLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(LodPassOf10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainDistanceLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
