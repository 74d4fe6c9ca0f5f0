#pragma once
// The block data the manager loads at start-up and keeps until shutdown: every part's
// ".blockdata" record (bytes in one stack allocator, one allocation per block of records), the
// hull approximation lists, and the six GeomInfo maps (kind letters 'a' to 'f', a key's
// instance to a float).
//
// Records of 36 to 99,999 bytes are loaded; others are skipped without a message. A record
// holding fewer samples than its steps promise is refused with one log line naming its key,
// since evaluating it would read past its end.

#include "bake/blockdata/BlockDataRecord.h"

#include "Core/AxlKernel/memory/StackAllocator.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class IPropertyManager;
class ResourceManager;

namespace BlockData {

inline constexpr uint32_t kHullGroup = 0x40606600u;
inline constexpr uint32_t kHullKeys = 0xF05FAA79u;   // key array of a hull group list
inline constexpr uint32_t kHullPoints = 0x105F5303u; // vector3 array
inline constexpr uint32_t kHullFirst = 0x105F5302u;  // float array, one per point
inline constexpr uint32_t kHullSecond = 0x105F5304u; // float array, one per point
inline constexpr uint32_t kGeomInfoInstance = 0x6CC3C0C9u; // FNV-1 of "geominfo"
inline constexpr uint32_t kGeomInfoGroup = 0x40610100u;    // + kind index x 0x10000
inline constexpr uint32_t kGeomInfoKeys = 0x066F235Bu;
inline constexpr uint32_t kGeomInfoValues = 0x066F235Cu;
inline constexpr int32_t kGeomInfoMaps = 6;

// One hull approximation: from mFirst in the float array, mCount points (3 floats each), then
// mCount values of the first kind, then mCount of the second.
struct sHullRecord
{
    uint32_t mListId;
    uint32_t mCount;
    uint32_t mFirst;
};

class cBlockDataStore
{
public:
    cBlockDataStore();
    cBlockDataStore(const cBlockDataStore&) = delete;
    cBlockDataStore& operator=(const cBlockDataStore&) = delete;

    // Loads every record of type "blockdata" the resource manager lists; the number loaded.
    int32_t LoadRecords(ResourceManager& resources);
    // Keeps a copy of one record under (instance, group) (a later one replaces it); false when
    // its size is outside the window or its table is short (logged with the key).
    bool AddRecord(const Zo::ResourceKey& key, const uint8_t* data, size_t size);
    // The bytes of the record of (instance, group), or null.
    const uint8_t* FindRecord(uint32_t instance, uint32_t group, size_t* size = nullptr) const;
    int32_t GetRecordCount() const { return int32_t(mRecords.size()); }

    // The box of the part (instance, group) for the handle values. False without a record
    // (then only presence is asked when min is null) or when the box is not sane; in both
    // cases min and max (when given) get the box from -0.1 to 0.1.
    bool GetBlockBounds(uint32_t instance, uint32_t group, const float* values, int32_t count, float* min,
                        float* max) const;

    // Reads the hull lists of the hull group through the property manager, then sorts them;
    // the number of hull records afterwards.
    int32_t LoadHullLists(IPropertyManager& properties);
    // Appends one hull list: more than 2 points and arrays of one length, else nothing (false).
    bool AddHullList(uint32_t listId, const float* points, uint32_t pointCount, const float* first,
                     uint32_t firstCount, const float* second, uint32_t secondCount);
    void SortHullLists();
    const std::vector<sHullRecord>& GetHullRecords() const { return mHullRecords; }
    const std::vector<float>& GetHullValues() const { return mHullValues; }

    // Fills the six GeomInfo maps from their property lists; a map whose arrays differ in
    // length stays empty.
    void LoadGeomInfo(IPropertyManager& properties);
    // The GeomInfo value of the instance in the map of the kind letter ('a' to 'f').
    bool GetGeomValue(uint32_t kindLetter, uint32_t instance, float& out) const;
    size_t GetGeomInfoSize(int32_t kindIndex) const { return mGeomInfo[kindIndex].size(); }

    // Frees the records, hull lists and maps.
    void Clear();

private:
    struct sStored
    {
        const uint8_t* mpData;
        size_t mSize;
    };
    static uint64_t Key(uint32_t instance, uint32_t group) { return uint64_t(instance) << 32 | group; }

    Zo::StackAllocator mRecordMemory;
    std::unordered_map<uint64_t, sStored> mRecords;
    std::vector<sHullRecord> mHullRecords;
    std::vector<float> mHullValues;
    std::unordered_map<uint32_t, float> mGeomInfo[kGeomInfoMaps];
};

} // namespace BlockData
