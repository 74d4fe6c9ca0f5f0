// Audio::PlaylistOrder: the sound ids of a playlist in their shuffled playing order. `Next`
// walks the order and starts it again at its end; a reshuffle never gives the id that was
// just played first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Audio
{

class PlaylistOrder
{
public:
    PlaylistOrder() { mIds.reserve(30); }

    bool Clear();
    void Add(uint32_t id) { mIds.push_back(id); }
    uint32_t Count() const { return uint32_t(mIds.size()); }
    // Shuffles with the program's 0..32767 generator and starts from the first id again.
    void Shuffle();
    // The id at the cursor (0 for an empty list), which then moves on.
    uint32_t Next();
    const std::vector<uint32_t>& Ids() const { return mIds; }

private:
    std::vector<uint32_t> mIds;
    uint32_t mLastId = 0;
    size_t mCursor = 0;
};

} // namespace Audio
