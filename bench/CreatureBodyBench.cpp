// The per-frame steps of 1,000 creature bodies with 40 joints (tracking, clearing, finishing the
// channels, the motion measure) beside a plain loop doing the same vector maths over arrays, and
// purging a table of 2,000 attachment entries beside a walk of std::unordered_multimap making
// the same update calls.
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/bodies/CreatureAttachment.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kBodies = 1000;
constexpr int kJoints = 40;
constexpr int kEntries = 2000;

// Builds a single chain and returns it with one reference, which the caller must release.
cCreatureRig* MakeRig()
{
    auto* rig = new cCreatureRig;
    rig->AddRef();
    for (int32_t i = 0; i < kJoints; ++i)
    {
        RigBlock& block = rig->blocks.emplace_back();
        block.index = i;
        block.parentIndex = i - 1;
        // Each joint has the next as its only child. The last, joint 39, gets -1 and a count of 0,
        // just as joint 0 gets parent -1 from i - 1.
        block.firstChildIndex = i + 1 < kJoints ? i + 1 : -1;
        block.childCount = i + 1 < kJoints ? 1 : 0;
        block.position[2] = 0.1f * float(i);
    }
    return rig;
}

struct Bodies
{
    // All bodies are bound to one shared rig, each holding its own state.
    Bodies()
    {
        rig = MakeRig();
        const float p[3] = {0, 0, 0};
        const float q[4] = {0, 0, 0, 1};
        for (int i = 0; i < kBodies; ++i)
        {
            auto* body = new cCreatureInstance();
            body->AddRef();
            body->Bind(rig, p, q, nullptr);
            bodies.push_back(body);
        }
    }
    ~Bodies()
    {
        // The bodies go before the rig they are bound to; each Release answers the AddRef made at
        // creation.
        for (cCreatureInstance* body : bodies)
            body->Release();
        rig->Release();
    }
    cCreatureRig* rig;
    std::vector<cCreatureInstance*> bodies;
};

void BodySteps(benchmark::State& state)
{
    Bodies set;
    float x = 0;
    for (auto _ : state)
    {
        // The bodies have to keep moving for the tracking to have something to measure: 0.01 in
        // 1/30 s is a speed of 0.3.
        x += 0.01f;
        for (cCreatureInstance* body : set.bodies)
        {
            const float p[3] = {x, 0, 0};
            body->SetTransform(p, nullptr, nullptr);
            body->UpdateTracking(1.0f / 30.0f);
            // The channel values are set after the clearing, which would otherwise wipe them, and
            // before FinishChannels, which works on them. One weight lies above 1 and one below.
            body->ClearFrame();
            body->channels[3].translationWeight = 2;
            body->channels[2].rotationWeight = 0.5f;
            body->channels[2].rotation[3] = 1;
            body->FinishChannels();
            body->UpdateMotionMeasure(1.0f / 30.0f);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BodySteps)->Iterations(50);

// The reference: the same smoothing, clearing and normalising over flat arrays.
void PlainArraySteps(benchmark::State& state)
{
    // Judging by the steps below, a channel is laid out as translation in 0 to 2, quaternion in 3
    // to 6 and weight in 7.
    struct Flat
    {
        float position[3], previous[3], velocity[3], smoothed[3];
        float joints[kJoints][8];
        float channels[4][8];
        float measure;
    };
    // The zeros are needed because the first step already reads previous, smoothed and measure.
    std::vector<Flat> flats(kBodies, Flat{});
    float x = 0;
    for (auto _ : state)
    {
        x += 0.01f;
        const float dt = 1.0f / 30.0f;
        // Raising to a power of dt makes the smoothing independent of the step length: two half
        // steps keep as much as a whole one. At 1/30 s, a is about 0.8, so each step keeps 80% of
        // the old value and takes 20% of the new.
        const float a = std::pow(0.1f, 2.9073005f * dt);
        for (Flat& f : flats)
        {
            f.position[0] = x;
            for (int k = 0; k < 3; ++k)
            {
                // The velocity must be taken before previous is overwritten. In the first step it
                // is 0.3, and smoothed becomes about 0.06.
                f.velocity[k] = (f.position[k] - f.previous[k]) / dt;
                f.smoothed[k] = f.smoothed[k] * a + f.velocity[k] * (1 - a);
                f.previous[k] = f.position[k];
            }
            for (auto& joint : f.joints)
                for (float& v : joint)
                    v = 0;
            for (auto& channel : f.channels)
            {
                // Only weights above 1 divide: a weight of 2 halves the sum, while 0.5 leaves it
                // as it is and 0 cannot cause a division by zero.
                const float w = channel[7] > 1 ? channel[7] : 1;
                for (int k = 0; k < 3; ++k)
                    channel[k] /= w;
                const float l = std::sqrt(channel[3] * channel[3] + channel[4] * channel[4] + channel[5] * channel[5] +
                                          channel[6] * channel[6]);
                // A quaternion of length 0 has no direction to normalise and stays zero.
                if (l > 0)
                    for (int k = 3; k < 7; ++k)
                        channel[k] /= l;
                channel[7] = 1;
            }
            // The same kind of decay over time: at 1/30 s about 96.7% of the old measure stays and
            // 3.3% of the squared smoothed speed along the first axis comes in.
            f.measure = f.measure * std::exp(-dt) + (f.smoothed[0] * f.smoothed[0]) * (1 - std::exp(-dt));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(PlainArraySteps)->Iterations(50);

// Always answers true, so entries are kept and every iteration goes through the same full table.
bool KeepAlive(ICountedObject*, const float[3], const Matrix3&)
{
    return true;
}

// Lives on the stack, so counting must never delete it; both calls do nothing and report a count
// of 1.
struct NoCount final : ICountedObject
{
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
};

void PurgeAttachmentTable(benchmark::State& state)
{
    // The inner block ends before the globals are shut down, so the bodies and their attachments
    // are gone by then.
    InitAnimGlobals();
    {
        Bodies set;
        cCreatureInstance& body = *set.bodies[0];
        NoCount data;
        for (uint32_t key = 0; key < kEntries; ++key)
        {
            // 2,000 entries share 500 keys, four to each: key 7 comes up at 7, 507, 1007 and 1507.
            // The block index is wrapped to stay within the 40 joints.
            CreatureAttachment* entry = AcquireAttachment(body, key % 500, true, nullptr);
            entry->blockIndex = int32_t(key % kJoints);
            entry->SetCallback(&data, &KeepAlive);
        }
        for (auto _ : state)
            PurgeAttachments(body, 0);
        state.SetItemsProcessed(state.iterations() * kEntries);
        // data is declared after set and so dies before it; the entries that point to it must be
        // cleared while it still exists.
        ClearAttachments(body);
    }
    ShutdownAnimGlobals();
}
BENCHMARK(PurgeAttachmentTable)->Iterations(200);

void WalkUnorderedMultimap(benchmark::State& state)
{
    Bodies set;
    cCreatureInstance& body = *set.bodies[0];
    NoCount data;
    std::unordered_multimap<uint32_t, CreatureAttachment*> table;
    // Owns the entries apart from the table, so each one is deleted at the end even if the walk
    // has erased it from there.
    std::vector<CreatureAttachment*> entries;
    for (uint32_t key = 0; key < kEntries; ++key)
    {
        auto* entry = new CreatureAttachment;
        entry->blockIndex = int32_t(key % kJoints);
        entry->SetCallback(&data, &KeepAlive);
        table.emplace(key % 500, entry);
        entries.push_back(entry);
    }
    // erase returns the iterator after the removed entry, so the walk goes on from there and never
    // advances an erased iterator.
    for (auto _ : state)
        for (auto it = table.begin(); it != table.end();)
            it = body.UpdateAttachment(*it->second, 0) ? std::next(it) : table.erase(it);
    state.SetItemsProcessed(state.iterations() * kEntries);
    for (CreatureAttachment* entry : entries)
        delete entry;
}
BENCHMARK(WalkUnorderedMultimap)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
