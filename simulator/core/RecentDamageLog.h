#pragma once
// The simulator's log of recent damage, read by scripts through GetRecentDamage: entries of
// {time (ms), object handle, flags, amount} in the order they happened, and a scale word that
// starts at 1. A server's damage step appends every hit, keeping the latest kInlineEntries.

#include <cstdint>
#include <vector>

struct cRecentDamageEntry
{
    uint64_t mTimeMs;
    uint32_t mObject;
    uint32_t mFlags;
    float mAmount;
};

struct cRecentDamageLog
{
    static constexpr uint32_t kInlineEntries = 1024;
    cRecentDamageLog() { mEntries.reserve(kInlineEntries); }
    std::vector<cRecentDamageEntry> mEntries;
    float mScale = 1.0f;
};
