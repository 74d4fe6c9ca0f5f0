#pragma once
// The objective tracker of the running game: the latest state and three values per player
// slot of every objective the game server reports, and the HUD texts made from them. The
// objective texts (table 0x4352F551) carry nine tokens, filled from one player slot's values:
// ~int1~ to ~int3~ as integers, ~float1~ to ~float3~ as the same words read as floats ("%.1f"),
// ~time1~ to ~time3~ as seconds written "mm:ss". Slots are the four gameplay indices 0-3; 255
// stands for every slot. Any other slot is ignored.

#include "app/kernel/StringDetokenizer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct cTrackedObjective
{
    static constexpr uint32_t kSlotCount = 4;
    uint32_t mId = 0;
    int32_t mStates[kSlotCount] = {};
    uint32_t mValues[kSlotCount][3] = {};
};

class cObjectiveTracker
{
public:
    static constexpr uint32_t kTextTable = 0x4352F551;
    static constexpr uint32_t kAllSlots = 255;
    static constexpr int32_t kStateDone = 4;
    static constexpr uint32_t kCueQueueAllowance = 8000;
    static constexpr uint32_t kTokenIds[9] = {0x53C63F21, 0x53C63F22, 0x53C63F23, 0xCEA77F3A, 0xCEA77F39,
                                              0xCEA77F38, 0xE9A8A21F, 0xE9A8A21C, 0xE9A8A21D};

    // Where the tracker reads its texts: (table, string id) -> text; false when missing.
    using TextSource = bool (*)(uint32_t tableId, uint32_t stringId, std::u16string& text);

    cObjectiveTracker();

    void ClearObjectives();
    cTrackedObjective* FindTrackedObjective(uint32_t id);
    cTrackedObjective& GetOrAddTrackedObjective(uint32_t id);
    size_t GetCount() const { return mObjectives.size(); }

    // Stores a received update: slot 255 writes all four slots; any other slot above 3 is
    // ignored (false).
    bool StoreUpdate(uint32_t id, uint32_t slot, int32_t state, const uint32_t (&values)[3]);

    // The nine token replacements of one slot (slot below 4).
    static void BuildTokenOverrides(const cTrackedObjective& entry, uint32_t slot,
                                    std::vector<cStringDetokenizer::Override>& overrides);
    // "mm:ss"; the minute part is 0 unless the whole minutes are above 0.
    static std::u16string FormatTime(int32_t seconds);

    bool FormatObjectiveText(uint32_t stringId, uint32_t slot, const cTrackedObjective& entry, std::u16string& out);
    void ShowObjectiveText(uint32_t stringId, uint32_t slot, const cTrackedObjective& entry);
    // After the online object stored an update: the progress text for the local slot (or for
    // slot 255, read as slot 0) and the voice cue.
    void OnObjectiveUpdate(uint32_t id, uint32_t slot, uint32_t cueId);
    // The error text of every required objective that the local slot has not completed.
    void ShowRequiredObjectiveErrors();

    // The text source (null: the localized string tables).
    static void SetTextSource(TextSource source);

    // Calls fn with every tracked objective, in no particular order.
    void ForEachObjective(const std::function<void(const cTrackedObjective&)>& fn) const
    {
        for (const auto& [id, entry] : mObjectives)
            fn(entry);
    }

private:
    std::unordered_map<uint32_t, cTrackedObjective> mObjectives;
    uint8_t mBlock[16] = {};
};
