/*
 * Picks components and binding slots, evaluates condition flags, and advances two pieces of
 * bookkeeping that callers own. The lookups, the slot choice and the condition test keep no state
 * and report through results and out parameters. Dependency release and combination counting
 * instead update the state struct passed in, so its pending counts or levels must be filled first.
 */
#include "animation/runtime/bodies/ChannelPipeline.h"

#include "animation/runtime/clips/Animation.h"

#include <algorithm>
#include <bit>

const AnimComponent* FindComponent(const AnimComponent* components, uint32_t count, uint32_t type, uint32_t id)
{
    if (!components)
        return nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        const AnimComponent& component = components[i];
        // Id 0 is ruled out apart from the wildcard test, so kComponentIdAny passes over id-0
        // entries too.
        if (component.Type() == type && component.id != 0 && (id == kComponentIdAny || component.id == id))
            return &component;
    }
    return nullptr;
}

const AnimComponent* FindChannelComponent(const cAnimation& animation, const AnimChannel& channel, uint32_t type,
                                          uint32_t id)
{
    return FindComponent(animation.Components(channel), channel.componentCount, type, id);
}

int32_t CommonBindingSlot(std::span<const BindingSlotRow> table, const BindingSlotRequest* requests, int32_t count,
                          uint64_t& outMask)
{
    uint64_t mask = ~uint64_t(0);
    // No requests, or a null array, leave every slot admitted and give slot 0. With masks 0b0110
    // for one request and 0b1100 for the next, the AND is 0b0100 and the result is slot 2.
    for (int32_t r = 0; r < count && requests; ++r)
    {
        uint64_t any = 0;
        for (const BindingSlotRow& row : table)
            if (row.key == requests[r].key && row.value == requests[r].value)
                any |= uint64_t(row.lowMask) | uint64_t(row.highMask) << 32;
        mask &= any;
    }
    if (mask == 0)
    {
        outMask = 0;
        const bool keyed = std::any_of(table.begin(), table.end(), [](const BindingSlotRow& row) { return row.key != 0; });
        return keyed ? kBindingSlotNoMatch : kBindingSlotNoKeys;
    }
    outMask = mask;
    return std::countr_zero(mask);
}

bool ConditionModeResult(uint32_t flags, float value, bool status)
{
    // The bits form whole patterns, not independent tests: 0x12 is not 0x02 combined with 0x10,
    // and it ignores the value.
    switch (flags & 0x32u)
    {
    case 0x02: return value > 0;
    case 0x10: return value <= 0;
    case 0x12: return !status;
    case 0x20: return false;
    default: return status; // 0, 0x22, 0x30, 0x32
    }
}

void ReleaseDependencies(DependencyState& state, uint8_t row, const uint8_t* list)
{
    for (const uint8_t* id = list; id && *id != 255; ++id)
    {
        if (state.pending[*id] == 0)
            continue; // nothing left to release: a repeated id must not wrap the count
        if (--state.pending[*id] == 0)
            state.ready.push_back(*id);
        if (state.totalPending > 0)
            --state.totalPending;
    }
    state.rowState[row] = DependencyState::kDone;
}

// Start at depth 0; each call fills chosen[depth] and recurses, so the work grows with the product
// of the level sizes. Levels {0, 1} and {1} give the paths (0, 1) and (1, none), hence use counts
// 1 and 2.
void CountCombinations(CombinationState& state, int32_t depth)
{
    const int32_t levelCount = int32_t(state.levels.size());
    if (depth < 0)
        return;
    if (int32_t(state.chosen.size()) < levelCount)
        state.chosen.resize(size_t(levelCount), CombinationState::kNone);
    if (depth >= levelCount)
    {
        for (int32_t entry : state.chosen)
            if (entry != CombinationState::kNone)
            {
                // Entries index useCounts directly, so anything but kNone must be non-negative.
                if (size_t(entry) >= state.useCounts.size())
                    state.useCounts.resize(size_t(entry) + 1, 0);
                ++state.useCounts[size_t(entry)];
            }
        return;
    }
    const std::vector<int32_t>& level = state.levels[size_t(depth)];
    auto walk = [&](int32_t candidate) {
        const auto lower = state.chosen.begin() + depth;
        const bool taken = candidate != CombinationState::kNone && std::find(state.chosen.begin(), lower, candidate) != lower;
        state.chosen[size_t(depth)] = taken ? CombinationState::kNone : candidate;
        CountCombinations(state, depth + 1);
        state.chosen[size_t(depth)] = CombinationState::kNone;
    };
    if (level.empty())
        walk(CombinationState::kNone);
    for (int32_t candidate : level)
        walk(candidate);
}
