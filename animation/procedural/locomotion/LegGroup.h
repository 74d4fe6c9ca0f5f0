#pragma once
// A leg group of a creature's locomotion: legs that step together, split into sub-groups of
// feet. Here so far: what the gait library reads of it (its own index, its foot-count slot,
// its duty factor and the feet of its sub-groups).

#include <cstdint>
#include <vector>

namespace ProceduralAnim {

struct LegSubGroup
{
    std::vector<int32_t> feet; // indices of the controller's feet
};

struct LegGroup
{
    int32_t index = 0;          // the group's own index (its gait mixer row)
    int32_t footCountSlot = 0;  // 0 to 6 name "gait<n>", 7 the catch-all "default"
    float dutyFactor = 0.5f;
    std::vector<LegSubGroup> subGroups;

    int32_t FootCount() const
    {
        int32_t count = 0;
        for (const LegSubGroup& group : subGroups)
            count += int32_t(group.feet.size());
        return count;
    }
};

} // namespace ProceduralAnim
