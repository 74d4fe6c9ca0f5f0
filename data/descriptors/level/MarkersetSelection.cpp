/*
 * Picks the marker sets to load in two passes: the first filters by conditions and sorts the sets
 * into immediate loads and groups, the second draws from each group. The generator state is
 * carried from group to group, so the order of groups and the number of steps are part of the
 * result.
 */
#include "data/descriptors/level/MarkersetSelection.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "data/descriptors/tables/LevelMarkers.h"

#include <algorithm>
#include <map>

namespace OV {

namespace {

bool ConditionsHold(const Markerset& set, uint32_t conditions)
{
    // A null or empty list sets no condition, so the set passes.
    const int32_t* values = set.mCondition.Get();
    for (uint32_t i = 0; values && i < set.mConditionCount; ++i)
    {
        // The range test comes first because shifting by 32 or more is undefined. With conditions
        // 5 (bits 0 and 2), the list {0, 2} holds and {1} fails.
        const int32_t c = values[i];
        // A value outside the 32 bits of the set can never hold.
        if (c < 0 || c > 31 || !(conditions & (1u << c)))
            return false;
    }
    return true;
}

} // namespace

std::vector<uint32_t> SelectMarkersets(const std::vector<Markerset*>& sets, uint32_t seed, uint32_t conditions,
                                       uint32_t forcedGroup)
{
    const bool forced = forcedGroup != 0 && forcedGroup != kMarkersetGroupNoneId;
    std::vector<uint32_t> load;
    // An ordered map, since its order decides which group gets which draw.
    std::map<uint32_t, std::vector<uint32_t>> groups;
    for (uint32_t i = 0; i < sets.size(); ++i)
    {
        const Markerset* set = sets[i];
        if (!set || !ConditionsHold(*set, conditions))
            continue;
        const uint32_t group = set->mGroupKey.mInstance;
        if (group == kMarkersetGroupNoneId || (forced && group == forcedGroup))
            load.push_back(i);
        else if (!forced)
            groups[group].push_back(i);
    }
    // Zero has to be replaced: multiplied, it would stay 0 and give every group r = 0.5.
    uint32_t state = seed;
    if (state == 0)
        state = 0xAAAAAAAAu;
    else if (state == 0xFFFFFFFFu)
        state = uint32_t(Zo::Time::GetTimeStampCounter());
    for (auto& [group, members] : groups)
    {
        float sum = 0.0f;
        for (uint32_t i : members)
            sum += sets[i]->mWeight;
        const float inverse = sum > 0.0f ? 1.0f / sum : 0.0f;
        for (uint32_t i : members)
            sets[i]->mNormalisedWeight = sets[i]->mWeight * inverse;
        // Stable, so equal weights keep the level's order.
        std::stable_sort(members.begin(), members.end(), [&sets](uint32_t a, uint32_t b) {
            return sets[a]->mNormalisedWeight < sets[b]->mNormalisedWeight;
        });
        // Stepped before the zero-sum check, so a group that loads nothing still uses up its draw
        // and later groups are unaffected.
        state = uint32_t(uint64_t(state) * 663608941u);
        // A state near the signed maximum rounds up to 2^31 as a float and gives exactly 1, hence
        // the reset.
        float r = float(int32_t(state)) * (1.0f / 4294967296.0f) + 0.5f;
        if (r >= 1.0f)
            r = 0.0f;
        if (!(sum > 0.0f))
            continue;
        // Weights 1 and 3 become 0.25 and 0.75: r = 0.2 takes the first, r = 0.6 the second.
        float running = 0.0f;
        for (uint32_t i : members)
        {
            running += sets[i]->mNormalisedWeight;
            if (running >= r)
            {
                load.push_back(i);
                break;
            }
        }
    }
    return load;
}

} // namespace OV
