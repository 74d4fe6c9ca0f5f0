#pragma once
// The gameplay data's tables that graphics preloading follows from an id: the effect lists
// mapped to it (each the effect ids of its entries), the ids linked to it and the animation
// sets linked to it. Filled when the gameplay data loads; process-wide, main thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Gameplay {

struct cGraphicsIdTables
{
    std::unordered_multimap<uint32_t, std::vector<uint32_t>> mEffectLists;
    std::unordered_multimap<uint32_t, uint32_t> mLinkedIds;
    std::unordered_multimap<uint32_t, uint32_t> mAnimationSets;

    void Clear()
    {
        mEffectLists.clear();
        mLinkedIds.clear();
        mAnimationSets.clear();
    }
};

cGraphicsIdTables& GetGraphicsIdTables();

} // namespace Gameplay
