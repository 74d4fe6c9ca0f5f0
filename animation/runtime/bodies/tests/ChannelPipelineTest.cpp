/*
 * Checks the channel pipeline's free functions on small hand-made tables, without a rig, a
 * creature or an animation. The lookups for components, binding slots and condition modes depend
 * on their arguments alone, so their cases can run in any order. The dependency and combination
 * functions change a state object in place, and the dependency test's second call relies on the
 * counts its first call left.
 */
#include "animation/runtime/bodies/ChannelPipeline.h"

#include <gtest/gtest.h>

// kComponentIdAny accepts any id except 0, so the search for a position passes over entry 0 and
// finds entry 2. Flags beyond the type do not prevent a match: entry 1 is also active and is still
// found by kComponentRot.
TEST(ChannelPipelineTest, FindComponentMatchesTypeAndIdAndSkipsIdZero)
{
    AnimComponent components[4] = {};
    components[0].flags = kComponentPos; // id 0: never found
    components[1].flags = kComponentRot | kComponentActive;
    components[1].id = kComponentIdRot;
    components[2].flags = kComponentPos;
    components[2].id = kComponentIdPos;
    components[3].flags = kComponentParam;
    components[3].id = 0x1234;
    EXPECT_EQ(FindComponent(components, 4, kComponentPos, kComponentIdAny), &components[2]);
    EXPECT_EQ(FindComponent(components, 4, kComponentRot, kComponentIdRot), &components[1]);
    EXPECT_EQ(FindComponent(components, 4, kComponentParam, 0x1234), &components[3]);
    EXPECT_EQ(FindComponent(components, 4, kComponentParam, 0x1235), nullptr);
    EXPECT_EQ(FindComponent(components, 2, kComponentPos, kComponentIdAny), nullptr); // count limits the search
    EXPECT_EQ(FindComponent(nullptr, 4, kComponentPos, kComponentIdAny), nullptr);
}

// A row's first two numbers are the low and high words of its slot mask, so bit 8 of the second is
// slot 32 + 8 = 40. Rows of the same key and value are joined, then the requests are intersected:
// {3, 40} and {40, 41} leave 40. The lowest slot left is the answer. The all-ones row has a value
// that is never requested, so it would show up if values were ignored.
TEST(ChannelPipelineTest, CommonBindingSlotAndsTheRequestsOverOredRows)
{
    // Key 1 value 7 admits slots 3 and 40 (one row each); key 2 value 1 admits 40 and 41.
    const BindingSlotRow table[] = {
        {1u << 3, 0, 0, 1, 7, {}},
        {0, 1u << 8, 0, 1, 7, {}},
        {0, 3u << 8, 0, 2, 1, {}},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 2, 9, {}},
    };
    struct Case
    {
        std::vector<BindingSlotRequest> requests;
        int32_t result;
        uint64_t mask;
    };
    const Case cases[] = {
        {{}, 0, ~uint64_t(0)},                               // no requests: every slot, the lowest
        {{{1, 7}}, 3, (uint64_t(1) << 3) | (uint64_t(1) << 40)},
        {{{1, 7}, {2, 1}}, 40, uint64_t(1) << 40},           // the high word counts from 32
        {{{2, 1}}, 40, (uint64_t(3) << 40)},
        {{{1, 7}, {2, 5}}, kBindingSlotNoMatch, 0},          // no row for key 2 value 5
    };
    for (const Case& c : cases)
    {
        // The junk start value proves that the mask is written in each case, also when there are
        // no requests or no match.
        uint64_t mask = 12345;
        EXPECT_EQ(CommonBindingSlot(table, c.requests.data(), int32_t(c.requests.size()), mask), c.result);
        EXPECT_EQ(mask, c.mask);
    }
    // A table without keys answers -3 when nothing matches.
    const BindingSlotRow unkeyed[] = {{1, 0, 0, 0, 0, {}}};
    const BindingSlotRequest request{4, 4};
    uint64_t mask = 1;
    EXPECT_EQ(CommonBindingSlot(unkeyed, &request, 1, mask), kBindingSlotNoKeys);
    EXPECT_EQ(mask, 0u);
}

// The two 0x12 rows share a value and differ only in status, which shows that the status decides
// there and is inverted.
TEST(ChannelPipelineTest, ConditionModeResultFollowsItsTable)
{
    struct Case
    {
        uint32_t flags;
        float value;
        bool status;
        bool result;
    };
    const Case cases[] = {
        {0x02, 0.5f, false, true},  {0x02, 0.0f, true, false}, {0x10, 0.0f, false, true},
        {0x10, 0.1f, true, false},  {0x12, 1.0f, true, false}, {0x12, 1.0f, false, true},
        {0x20, 1.0f, true, false},  {0x00, -1.0f, true, true}, {0x22, 0.0f, false, false},
        {0x30, 0.0f, true, true},   {0x32, 5.0f, false, false},
        {0x01 | 0x02, 1.0f, false, true}, // other bits do not count
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConditionModeResult(c.flags, c.value, c.status), c.result) << std::hex << c.flags;
}

// 255 ends the list. Id 6 waits for two releases (2, 1, 0) and becomes ready only on the second.
// The total goes 3, 1, 0: the second call takes off one, for 6, because 4 is already at zero, and
// 4 is not added to the ready list twice.
TEST(ChannelPipelineTest, ReleaseDependenciesReadiesIdsWhoseCountReachesZero)
{
    DependencyState state;
    state.pending[4] = 1;
    state.pending[6] = 2;
    state.totalPending = 3;
    const uint8_t list[] = {4, 6, 255};
    ReleaseDependencies(state, 9, list);
    EXPECT_EQ(state.ready, std::vector<uint8_t>{4});
    EXPECT_EQ(state.pending[6], 1);
    EXPECT_EQ(state.totalPending, 1);
    EXPECT_EQ(state.rowState[9], DependencyState::kDone);
    // A second release of 4 finds nothing pending and leaves the counts alone.
    const uint8_t again[] = {4, 6, 255};
    ReleaseDependencies(state, 10, again);
    EXPECT_EQ(state.ready, (std::vector<uint8_t>{4, 6}));
    EXPECT_EQ(state.pending[4], 0);
    EXPECT_EQ(state.totalPending, 0);
}

// The empty level is stepped over rather than ending the path. On the path that starts with 1,
// meeting 1 again adds nothing, so item 1 counts three times: once after 0, and once in each of
// the two paths that begin with it.
TEST(ChannelPipelineTest, CountCombinationsCountsEveryPathAndSkipsRepeats)
{
    // Levels {0, 1}, {}, {1, 2}: paths (0,-,1) (0,-,2) (1,-,none) (1,-,2).
    CombinationState state;
    state.levels = {{0, 1}, {}, {1, 2}};
    CountCombinations(state, 0);
    ASSERT_EQ(state.useCounts.size(), 3u);
    EXPECT_EQ(state.useCounts[0], 2u);
    EXPECT_EQ(state.useCounts[1], 3u);
    EXPECT_EQ(state.useCounts[2], 2u);
}
