// Fuzz target: crystal-drag requests from the network applied to a grid. The first ten bytes
// fill the grid (a zero byte leaves a slot empty) and set the unlock level; the rest is the
// request record. A move never creates, loses or duplicates a crystal.
#include "simulator/components/CrystalGrid.h"

#include "data/descriptors/tables/TarnRecords.h"
#include "simulator/core/SimPlayer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 10)
        return 0;
    cSimPlayer player;
    auto* crystals = reinterpret_cast<OV::tarnCrystal*>(player.mCrystals);
    std::vector<uint32_t> before;
    for (uint32_t slot = 0; slot < kCrystalSlotCount; ++slot) {
        crystals[slot].mTarnCrystal_crystalNoun.SetOffset(data[slot] * 8u);
        if (data[slot])
            before.push_back(data[slot] * 8u);
    }
    player.SetCrystalUnlockLevel(data[9] % 12);
    cCrystalDragRequest request{};
    if (!ReadCrystalDragRequest(data + 10, size - 10, request))
        return 0;
    MoveCrystal(player, request.mSource, request.mDestination);
    std::vector<uint32_t> after;
    for (uint32_t slot = 0; slot < kCrystalSlotCount; ++slot)
        if (!crystals[slot].mTarnCrystal_crystalNoun.IsNull())
            after.push_back(crystals[slot].mTarnCrystal_crystalNoun.Offset());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    if (before != after)
        __builtin_trap();
    return 0;
}
