#pragma once
// PFIndexModifiable: the index of an open package, from ResourceKey to RecordInfo, loaded
// from and saved as the index block of the file (IndexImage).
//
// IndexImage, little-endian u32 words: a flags word (1: one type id for all records,
// stored once; 2: one group id, stored once; 4: the instance-high word is stored once,
// always set), the shared type, the shared group, the instance-high word (always 0), then
// one entry per record: [type] [group] instance offset stored-size memory-size
// compression-word. A DBPF entry sets bit 31 of the stored size when the compression word
// follows (always, when written); the compression word holds the code in bits 0-15 and the
// committed flag in bit 16. A DBBF entry holds the offset as two words (low, high) and
// always has its compression word.

#include "app/resources/package/RecordInfo.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class FreeSpaceMap;
class IDatabaseKeyFilter;

class PFIndexModifiable
{
public:
    struct KeyHash
    {
        size_t operator()(const Zo::ResourceKey& key) const { return key.mInstance ^ key.mGroup; }
    };
    using Map = std::unordered_map<Zo::ResourceKey, RecordInfo, KeyHash>;

    bool IsModifiable() const { return true; }
    bool IsEmpty() const { return mEntries.empty(); }
    uint32_t GetCount() const { return uint32_t(mEntries.size()); }
    bool Clear();
    // The sum of the stored sizes (32-bit, wrapping).
    uint32_t TotalStoredSize() const;
    // The largest offset + stored size, 0 when empty.
    uint64_t EndOfData() const;
    // Appends the accepted keys (all without a filter) when keys is given; returns how many.
    uint32_t GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter) const;
    // All keys by ascending offset; returns the count.
    uint32_t GetKeysInFileOrder(std::vector<Zo::ResourceKey>& keys) const;
    // Reserves every non-empty block in space; false when one lies outside [first, last)
    // or cannot be reserved.
    bool ReserveAll(FreeSpaceMap& space, uint64_t first, uint64_t last) const;
    const RecordInfo* Find(const Zo::ResourceKey& key) const;
    void Set(const Zo::ResourceKey& key, const RecordInfo& info);
    bool Remove(const Zo::ResourceKey& key, RecordInfo* info);
    // Reads an image of count entries (big: the DBBF form). False, with what was read so far
    // kept, for an image without flag 4, with a non-zero instance-high word, or too short for
    // count entries. A key met twice keeps its first entry. With markCommitted every entry
    // is committed, else a DBBF entry takes bit 16 (a DBPF one has it cleared).
    bool ReadIndexImage(const uint8_t* image, uint32_t size, uint32_t count, bool markCommitted, bool big);
    // Writes the image of all entries but those whose keys are in skip; bit 16 is set for
    // committed entries, or for all with markCommitted. Returns how many entries it holds.
    uint32_t BuildIndexImage(std::vector<uint8_t>& image, bool markCommitted, bool big,
                             const std::vector<Zo::ResourceKey>& skip = {}) const;
    void MarkAllCommitted();
    // False when a non-empty block has offset - first >= last - first, or last - offset <
    // its stored size (unsigned).
    bool CheckRanges(uint64_t first, uint64_t last) const;
    // True for size 0 or when no non-empty block overlaps [offset, offset + size).
    bool IsRangeFree(uint64_t offset, uint64_t size) const;

    const Map& Entries() const { return mEntries; }

private:
    Map mEntries;
};
