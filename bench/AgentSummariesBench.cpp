// The agent summaries' per-frame pass: the status visuals of 512 summaries of 16 modifiers
// each, beside a plain loop over flat arrays picking the same four maxima, in one run.

#include "client/actions/AgentSummary.h"
#include "client/tests/support/FakeActionWorld.h"

#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr uint32_t kSummaries = 512;
constexpr uint32_t kModifiers = 16;
constexpr uint32_t kAbilities = 64;

struct Scene
{
    Scene()
    {
        for (uint32_t a = 0; a < kAbilities; ++a)
        {
            OV::ability& ability = world.Ability(0x3000u + a);
            ability.mModifierPriority = int32_t(a % 5);
            ability.mStatusAnimation = a % 3 ? 0x100u + a : 0;
            ability.mStatusHeadEffect = OV::AssetSlot(a % 4 ? 0x200u + a : 0);
            ability.mStatusBodyEffect = OV::AssetSlot(a % 2 ? 0x300u + a : 0);
            ability.mStatusFootEffect = OV::AssetSlot(a % 5 ? 0x400u + a : 0);
        }
        objects.resize(kSummaries);
        for (uint32_t i = 0; i < kSummaries; ++i)
        {
            objects[i] = std::make_unique<cGameObject>();
            objects[i]->mHandle = 0x00100000u + i;
            void* record = pool.Alloc();
            const uint32_t handle = *static_cast<uint32_t*>(record);
            auto* summary = new (record) cAgentSummary();
            summary->mHandle = handle;
            summary->mObject = objects[i].get();
            objects[i]->mAgentSummary = summary;
            for (uint32_t m = 0; m < kModifiers; ++m)
            {
                ModifierEntry entry;
                entry.instanceId = m + 1;
                entry.abilityId = 0x3000u + (i * 7 + m * 13) % kAbilities;
                entry.startTime = int64_t((i * 31 + m * 17) % 1000);
                summary->mModifiers.Set(entry);
                const OV::ability& ability = world.mAbilities[entry.abilityId];
                flat.push_back({ability.mModifierPriority, entry.startTime,
                                {ability.mStatusAnimation, ability.mStatusHeadEffect.Offset(),
                                 ability.mStatusBodyEffect.Offset(), ability.mStatusFootEffect.Offset()}});
            }
        }
    }
    ~Scene()
    {
        for (auto& object : objects)
            cAgentSummary::Detach(pool, *object);
    }

    struct Flat
    {
        int32_t priority;
        int64_t start;
        uint32_t values[4];
    };

    FakeActionWorld world;
    cComponentPool pool{cAgentSummary::kTypeId, uint32_t(sizeof(cAgentSummary)), cAgentSummary::kCapacity,
                        cAgentSummary::kStorageTag};
    std::vector<std::unique_ptr<cGameObject>> objects;
    std::vector<Flat> flat;
};

void BM_AgentSummaryUpdatePool(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        cAgentSummary::UpdatePool(scene.pool, scene.world);
        benchmark::DoNotOptimize(scene.objects[0]->mStatusAnimation);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSummaries * kModifiers);
}
BENCHMARK(BM_AgentSummaryUpdatePool);

// Reference: the same choice over pre-resolved flat records.
void BM_PlainFourMaxima(benchmark::State& state)
{
    Scene scene;
    std::vector<uint32_t> out(kSummaries * 4);
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kSummaries; ++i)
        {
            int32_t priority[4] = {-1, -1, -1, -1};
            int64_t start[4] = {};
            uint32_t value[4] = {};
            for (uint32_t m = 0; m < kModifiers; ++m)
            {
                const Scene::Flat& f = scene.flat[i * kModifiers + m];
                for (int k = 0; k < 4; ++k)
                    if (f.values[k] && (f.priority > priority[k] || (f.priority == priority[k] && f.start > start[k])))
                    {
                        priority[k] = f.priority;
                        start[k] = f.start;
                        value[k] = f.values[k];
                    }
            }
            for (int k = 0; k < 4; ++k)
                out[i * 4 + k] = value[k];
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSummaries * kModifiers);
}
BENCHMARK(BM_PlainFourMaxima);

} // namespace

BENCHMARK_MAIN();
