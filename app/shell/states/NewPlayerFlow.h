#pragma once
// The new-player tips: a screen asks for a numbered tip and, two seconds later, the game UI's
// new-player flow shows its dialog (texts of table 0x22307350) and plays its feedback cue. A
// second request within the two seconds replaces the first, so only the last tip is shown.
// Main thread only; every operation does nothing without the game UI's flow object.

#include <cstdint>
#include <memory>

inline constexpr uint32_t kNewPlayerTipTable = 0x22307350;
inline constexpr int32_t kNewPlayerTipCount = 9;
inline constexpr int32_t kInventoryTip = 7;

class cNewPlayerFlow
{
public:
    // The tip to show, and when: due once the performance counter reads later than the
    // deadline.
    int32_t mTipIndex = 0;
    bool mRunning = false;
    uint64_t mDeadline = 0;
};

// Stopped, tip 0, deadline now. The game UI creates it when it is set up.
std::unique_ptr<cNewPlayerFlow> CreateNewPlayerFlow();
// Once per frame from the game UI; null-safe. A tip index outside the table shows nothing.
void UpdateNewPlayerFlow(cNewPlayerFlow* flow);
// Schedules the tip two seconds from now on the game UI's flow.
void ShowNewPlayerTip(int32_t index);
// Once per account, unless offline: at the first unlock-list entry that is an inventory item,
// the inventory tip, and "new_player_inventory" set to 1 in the catalogs and on the service.
void CheckInventoryTip();
