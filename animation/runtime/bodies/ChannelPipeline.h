#pragma once
// Small steps of the channel pipeline: finding a channel's components, choosing the binding
// slot common to a set of keyed requests, the condition modes of a channel parameter, and the
// bookkeeping of dependency release and alternative-set combination counting.

#include "animation/runtime/clips/AnimFormat.h"

#include <cstdint>
#include <span>
#include <vector>

class cAnimation;

// The first of count components whose type (flags & 0xF) is `type` and whose id is not 0 and
// equals `id` (any id when it is kComponentIdAny); null when there is none.
const AnimComponent* FindComponent(const AnimComponent* components, uint32_t count, uint32_t type, uint32_t id);
const AnimComponent* FindChannelComponent(const cAnimation& animation, const AnimChannel& channel, uint32_t type,
                                          uint32_t id);

// One row of a binding slot table: the 64 slots it admits, the key it answers and its value.
struct BindingSlotRow
{
    uint32_t lowMask = 0;
    uint32_t highMask = 0;
    uint32_t reserved = 0;
    uint8_t key = 0;
    uint8_t value = 0;
    uint8_t pad[2] = {};
};
static_assert(sizeof(BindingSlotRow) == 16);

struct BindingSlotRequest
{
    uint8_t key = 0;
    uint8_t value = 0;
};

constexpr int32_t kBindingSlotNoMatch = -2; // keyed rows exist, but no slot satisfies every request
constexpr int32_t kBindingSlotNoKeys = -3;  // no row of the table carries a key

// For each request the masks of the rows with its key and value are ORed; the results are
// ANDed over the requests (starting from all 64 slots). outMask = that mask and the result is
// its lowest slot (0 to 63, the high word counting from 32); an empty mask gives outMask 0 and
// kBindingSlotNoMatch or kBindingSlotNoKeys.
int32_t CommonBindingSlot(std::span<const BindingSlotRow> table, const BindingSlotRequest* requests, int32_t count,
                          uint64_t& outMask);

// The condition mode of a parameter (flags & 0x32) applied to its value and a status: 2 value
// > 0; 16 value <= 0; 18 not status; 32 false; 0, 0x22, 0x30 and 0x32 the status itself.
bool ConditionModeResult(uint32_t flags, float value, bool status);

// Dependency ordering state: per id its pending count, the ids ready to run in order, the
// total of pending dependencies and the per-row state (kDone once a row is done).
struct DependencyState
{
    static constexpr uint8_t kDone = 255;
    uint8_t pending[256] = {};
    uint8_t rowState[256] = {};
    std::vector<uint8_t> ready;
    int32_t totalPending = 0;
};
// For each id of the list (ended by 255): its pending count drops by one (never below 0) and
// reaching 0 appends it to the ready list; the total drops with it. Then the row is done.
void ReleaseDependencies(DependencyState& state, uint8_t row, const uint8_t* list);

// Combination counting over levels of candidate entries: each path through the levels picks
// one candidate per level (or none for an empty level, or for a candidate a lower level
// already picked); every entry picked on a complete path has its use count raised.
struct CombinationState
{
    static constexpr int32_t kNone = -1;
    std::vector<std::vector<int32_t>> levels;
    std::vector<int32_t> chosen;     // one per level, filled by the walk
    std::vector<uint32_t> useCounts; // per entry
};
void CountCombinations(CombinationState& state, int32_t depth);
