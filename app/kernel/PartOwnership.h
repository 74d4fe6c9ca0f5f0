#pragma once
// PartOwnership: which parts the player may use, kept in three hash tables keyed by 64-bit
// part id: the part table (every id entered), the availability flags of each id and the number
// of uses counted for it. The loot inventory derives from it and answers its interface id.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

class PartOwnership
{
public:
    // The interface id of the ownership tables.
    static constexpr uint32_t kInterfaceId = 0x03A3AA3A;
    // The availability flags a newly entered id starts with.
    static constexpr uint32_t kAvailableFlags = 0xFFFFFFFFu;

    PartOwnership() = default;
    virtual ~PartOwnership() = default;
    PartOwnership(const PartOwnership&) = delete;
    PartOwnership& operator=(const PartOwnership&) = delete;

    // Counts one more use of the id; an id not entered yet is first entered with its
    // availability flags set and a count of 0. Always true.
    bool AddUse(uint64_t partId);
    // Whether the part table holds the id.
    bool HasPart(uint64_t partId) const;
    // The count of the id; 0 when absent.
    int32_t GetPartCount(uint64_t partId) const;
    // The availability flags of the id; 0 when absent.
    uint32_t GetAvailability(uint64_t partId) const;

    // Forgets the availability flags and the counts; the entered ids stay listed, so each of
    // them reads a count of 0 until it is counted again.
    void ResetTables();
    // Empties all three tables.
    void ClearTables();

private:
    std::unordered_set<uint64_t> mParts;
    std::unordered_map<uint64_t, uint32_t> mAvailability;
    std::unordered_map<uint64_t, int32_t> mCounts;
};
