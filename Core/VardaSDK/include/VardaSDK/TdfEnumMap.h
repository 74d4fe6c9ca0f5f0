#pragma once
// TdfEnumMap: the name table of an enumeration, {text, value} pairs. Names are found by value
// (the first entry of that value) and values by name (ASCII case-insensitive).

#include <cstdint>

namespace Varda {

struct TdfEnumEntry
{
    const char* mName;
    int32_t mValue;
};

class TdfEnumMap
{
public:
    constexpr TdfEnumMap(const TdfEnumEntry* entries, uint32_t count) : mEntries(entries), mCount(count) {}
    // "UNKNOWN" for a value without an entry.
    const char* findByValue(int32_t value) const;
    // False when no entry has that name.
    bool findByName(const char* name, int32_t& value) const;
    uint32_t count() const { return mCount; }
    const TdfEnumEntry& entry(uint32_t i) const { return mEntries[i]; }

private:
    const TdfEnumEntry* mEntries;
    uint32_t mCount;
};

} // namespace Varda
