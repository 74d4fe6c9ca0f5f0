#pragma once
// The sorted 256-entry shader cache shared by the vertex and the pixel generator: the
// binary search, insertion, and eviction of the least recently used entry. Entry must
// have the fields shader, lastUsed and kept; Compare(entryA, keyB) orders keys.

#include <cstdint>
#include <cstring>

namespace tz::graphics {

inline constexpr uint32_t kShaderCacheSize = 256;

// The binary search of the shader caches: the index of the entry equal to key, or the
// one's complement of the index where it would be inserted. compare(entry, key) < 0 when
// the entry sorts before the key.
template <class Entry, class Key, class Compare>
int32_t SearchShaderCache(uint32_t count, const Key& key, const Entry* entries, Compare compare)
{
    int32_t lo = 0;
    int32_t hi = int32_t(count) - 1;
    int32_t n = int32_t(count);
    while (n > 1)
    {
        const int32_t mid = lo + (n + 1) / 2 - 1;
        const int c = compare(entries[mid], key);
        if (c == 0)
            return mid;
        if (c > 0)
            hi = mid - 1; // the key is smaller
        else
            lo = mid + 1;
        n = hi - lo + 1;
    }
    if (n == 1)
    {
        const int c = compare(entries[lo], key);
        if (c == 0)
            return lo;
        return c > 0 ? ~lo : ~(lo + 1);
    }
    return ~lo;
}

// Inserts entry at its sorted position (searched with compare); with a full cache the
// entry with the smallest lastUsed (the earliest of equals) is evicted first, its shader
// released unless kept. Returns the index of the new entry.
template <class Entry, class Key, class Compare>
uint32_t InsertShaderCacheEntry(uint32_t* count, Entry* entries, const Key& key, const Entry& entry,
                                Compare compare)
{
    if (*count >= kShaderCacheSize)
    {
        uint32_t victim = 0;
        for (uint32_t i = 1; i < *count; ++i)
            if (entries[i].lastUsed < entries[victim].lastUsed)
                victim = i;
        if (entries[victim].shader && !entries[victim].kept)
            entries[victim].shader->Release();
        std::memmove(static_cast<void*>(&entries[victim]), &entries[victim + 1],
                     sizeof(Entry) * (*count - victim - 1));
        --*count;
    }
    int32_t at = SearchShaderCache(*count, key, entries, compare);
    if (at < 0) // an equal key is not expected here; it would be inserted before it
        at = ~at;
    std::memmove(static_cast<void*>(&entries[at + 1]), &entries[at], sizeof(Entry) * (*count - uint32_t(at)));
    entries[at] = entry;
    ++*count;
    return uint32_t(at);
}

} // namespace tz::graphics
