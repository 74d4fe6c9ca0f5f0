// Fuzz target of animation event records as animation files carry them: a slice of arbitrary
// records (its count taken from the input, possibly past the records) is filtered, and every
// event that fires has its targets resolved and filtered and its parameters read. Resolution
// never reports more joints than it holds, and a slice never runs more events than it has.
#include "animation/procedural/events/AnimEvents.h"

#include <cstdlib>
#include <cstring>

using namespace ProceduralAnim::Events;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12 || size > 16384)
        return 0;
    EventListContext context;
    std::memcpy(&context.caseValue, data, 4);
    std::memcpy(&context.kindMask, data + 4, 4);
    context.level = float(data[8]) / 16;
    context.suppress = data[9] & 1;
    const int32_t count = data[10];
    const uint8_t seed = data[11];
    context.predicates = [seed](uint32_t mask, uint32_t values) { return (mask & seed) == values; };
    context.random = [seed] { return float(seed) / 256; };
    const std::span<const uint8_t> records(data + 12, size - 12);

    char own = 0, other = 0;
    EventTargetSource source;
    source.instance = &own;
    source.linkMode = seed & 3;
    source.linkedInstance = (seed & 4) ? &other : nullptr;
    source.linkKey[0] = seed;
    source.findJoints = [](const void*, const uint32_t key[2], int32_t* out) {
        const int32_t n = int32_t(key[0] % 300);
        for (int32_t i = 0; i < n && i < kMaxTargetJoints; ++i)
            out[i] = i;
        return n;
    };
    source.stateByte = [seed](const void*, int32_t which) { return (seed >> which & 1) != 0; };

    const int32_t ran = RunEventList(records, count, context, [&](const AnimEventView& event) {
        for (int32_t which = 0; which < 4; ++which)
        {
            const uint32_t key[2] = {event.TargetKey(which, 0), event.TargetKey(which, 1)};
            EventTarget target;
            ResolveEventTarget(source, key, event.TargetWord(which), int32_t(seed), -1, target);
            if (target.jointCount < 0 || target.jointCount > kMaxTargetJoints || target.count < 0)
                std::abort();
            for (int32_t i = 0; i < target.jointCount; ++i)
                (void)EntryPasses(event.TargetWord(which), i, target.joints[i], -1, target.joints[0]);
        }
        (void)GetEventParameter(event.Flags(), 0, event.Parameter1(), 1.0f, nullptr);
        (void)GetEventParameter(event.Flags(), 1, event.Parameter2(), 1.0f, nullptr);
    });
    if (ran > count || size_t(ran) * kAnimEventSize > records.size())
        std::abort();
    return 0;
}
