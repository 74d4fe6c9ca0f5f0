// The events a player runs on its body: 100 crossed keys of 10 events each (output events
// into a buffer with room for all of them), beside a plain loop that reads the same records
// key by key.
#include "animation/procedural/events/AnimEvents.h"
#include "animation/procedural/events/PlayerEvents.h"

#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/tests/support/AnimBuilder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Each pass covers 100 * 10 = 1000 events. A key stores its first event in 16 bits and its event
// count in 8, so kEventsPerKey must stay at or below 255 and the largest first index, now 990, at
// or below 65535.
constexpr int32_t kKeys = 100;
constexpr int32_t kEventsPerKey = 10;

// Builds the input both benchmarks share and holds one reference on each of the three objects. The
// body points into this object's output and outputCount, so a Scene must stay where it was built
// and not be copied.
struct Scene
{
    AnimationPtr animation;
    cCreatureInstance* body = new cCreatureInstance();
    cAnimBinding* binding = new cAnimBinding;
    cAnimInstance* player = new cAnimInstance;
    // Three int32_t per event make 12 bytes, the record size given to the body below.
    std::vector<int32_t> output = std::vector<int32_t>(3 * kKeys * kEventsPerKey);
    int32_t outputCount = 0;

    Scene()
    {
        TestChannel channel;
        channel.primary = {1, 0, 0, 0};
        channel.flags |= kChannelHasEvents;
        // Starts from an empty key list so that key k lands at index k, which the fired events
        // rely on.
        channel.keys.clear();
        TestAnimation description;
        for (int32_t k = 0; k < kKeys; ++k)
        {
            TestKey key;
            key.frame = uint32_t(k);
            // Events are appended in key order, so key 7 owns events 70 to 79.
            key.firstEvent = uint16_t(k * kEventsPerKey);
            key.eventCount = uint8_t(kEventsPerKey);
            channel.keys.push_back(key);
            for (int32_t e = 0; e < kEventsPerKey; ++e)
            {
                AnimEvent event{};
                event.flags = 2;                 // an output event
                event.triplets[0] = 2;           // at the binding's block
                event.triplets[3] = 2;
                event.triplets[6] = 2;
                event.arguments[4] = uint32_t(e); // its id
                description.events.push_back(event);
            }
        }
        description.channels = {channel};
        description.frameCount = float(kKeys);
        animation = BuildTestAnimation(description);
        body->AddRef();
        // The body gets a raw pointer, so the vector must not be resized after this.
        body->eventTable = output.data();
        body->eventRecordSize = 12;
        body->eventCount = &outputCount;
        body->eventCapacity = kKeys * kEventsPerKey;
        binding->AddRef();
        BindingRecord record;
        record.passMask = 1;
        record.channel = 0;
        record.block = 3;
        binding->records = {record};
        player->AddRef();
        player->Assign(animation.get(), body, binding);
        player->Start(0, false);
        // The crossed keys are queued by hand, one entry per key, so no playback time has to
        // advance.
        for (int32_t k = 0; k < kKeys; ++k)
            player->firedEvents.push_back({0, uint32_t(k)});
    }
    ~Scene()
    {
        // The player goes before the binding and body it was assigned.
        player->Release();
        binding->Release();
        body->Release();
    }
};

void BM_RunPlayerEvents(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        // The table has room for just one pass of 1000 events, so the count has to return to zero
        // before each run.
        scene.outputCount = 0;
        ProceduralAnim::Events::RunPlayerEvents(nullptr, *scene.body, *scene.player, 0xFFFFu, 0.0f);
        benchmark::DoNotOptimize(scene.outputCount);
    }
}
BENCHMARK(BM_RunPlayerEvents);

// The reference: every key's INFO value read and its records' flags, id and kind read.
void BM_PlainEventLoop(benchmark::State& state)
{
    Scene scene;
    // These lookups are done once, outside the timed loop. The INFO component is dereferenced
    // unchecked, so the channel must have one.
    const cAnimation& animation = *scene.animation;
    const AnimChannel& channel = animation.Channel(0);
    const AnimComponent& info = *animation.InfoComponent(channel);
    const uint8_t* events = reinterpret_cast<const uint8_t*>(animation.Events());
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (const FiredEvent& key : scene.player->firedEvents)
        {
            const AnimInfoValue& value = ComponentValue<AnimInfoValue>(animation.Key(channel, key.keyIndex), info);
            for (int32_t e = 0; e < value.eventCount; ++e)
            {
                // Record offsets are in bytes: event 4 of key 3 is record 34, at 34 *
                // kAnimEventSize.
                const ProceduralAnim::Events::AnimEventView view(
                    std::span<const uint8_t>(events + (value.firstEvent + e) * ProceduralAnim::Events::kAnimEventSize,
                                             ProceduralAnim::Events::kAnimEventSize));
                // Summing the fields keeps the reads from being optimised away; unsigned
                // wrap-around does no harm.
                sum += view.Flags() + view.Id() + uint32_t(view.Kind());
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainEventLoop);

} // namespace

BENCHMARK_MAIN();
