/*
 * Holds the bake's lookup data in memory: block records, hull lists and GeomInfo values.
 * LoadRecords passes what it reads through AddRecord, which checks a record before storing it, so
 * GetBlockBounds evaluates what FindRecord returns without checking it again. The hull and
 * GeomInfo loaders take their data from property lists and release each list they obtain. mRecords
 * points into mRecordMemory, and hull records hold offsets into mHullValues, so each pair must be
 * filled and cleared together.
 */
#include "bake/blockdata/BlockDataStore.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/IDatabase.h"
#include "app/resources/PackageDiscovery.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/io/IStream.h"

#include <algorithm>
#include <cstring>

namespace BlockData {
namespace {

constexpr size_t kRecordBlockSize = 64 * 1024;

void WriteBox(const sBox& box, float* min, float* max)
{
    // Either corner may be null and is then skipped, which lets GetBlockBounds pass its optional
    // outputs straight through.
    if (min)
        std::memcpy(min, box.mMin, sizeof(box.mMin));
    if (max)
        std::memcpy(max, box.mMax, sizeof(box.mMax));
}

// The float array of a property, or none.
bool FloatArray(const cPropertyList* list, uint32_t id, uint32_t& count, const float*& data)
{
    count = 0;
    data = nullptr;
    return cPropertyList::GetArrayFloat(list, id, count, data);
}

} // namespace

cBlockDataStore::cBlockDataStore() : mRecordMemory(nullptr, kRecordBlockSize) {}

int32_t cBlockDataStore::LoadRecords(ResourceManager& resources)
{
    std::vector<Zo::ResourceKey> keys;
    KeyPatternFilter filter(Zo::kKeyPartNone, Zo::kKeyPartNone, kTypeId, Zo::kKeyPartNone);
    resources.GetAllKeys(&keys, &filter, false);
    int32_t loaded = 0;
    // One buffer serves all records in turn; that works because AddRecord copies the bytes before
    // the next resize.
    std::vector<uint8_t> bytes;
    for (const Zo::ResourceKey& key : keys)
    {
        IDatabase* database = resources.FindRecordKey(key, nullptr, nullptr);
        IDatabaseRecord* record = nullptr;
        if (!database || !database->OpenRecord(key, &record, 1, 6, true, nullptr) || !record)
            continue;
        Zo::IO::IStream* stream = record->GetStream();
        const uint32_t size = stream ? stream->GetSize() : 0;
        // A record without a stream has size 0 and fails here. The upper limit is exclusive.
        // Whatever the outcome, control still reaches the Close and Release below.
        if (size >= kHeaderSize && size < kLoadLimit)
        {
            bytes.resize(size);
            stream->SetPosition(0);
            // A short read stops before AddRecord, so a partly filled buffer is never stored.
            if (stream->Read(bytes.data(), size) == size && AddRecord(key, bytes.data(), size))
                ++loaded;
        }
        record->Close();
        record->Release();
    }
    return loaded;
}

bool cBlockDataStore::AddRecord(const Zo::ResourceKey& key, const uint8_t* data, size_t size)
{
    // The check comes before the allocation, so a refused record takes no space in mRecordMemory.
    const eRecordFault fault = CheckRecord(data, size);
    if (fault == eRecordFault::kOutsideSizeWindow)
        return false;
    if (fault == eRecordFault::kShortTable)
    {
        AppLog("block data: record 0x%08x!0x%08x refused: %zu bytes hold fewer samples than its steps promise",
               key.mGroup, key.mInstance, size);
        return false;
    }
    auto* copy = static_cast<uint8_t*>(mRecordMemory.Allocate(size));
    if (!copy)
        return false;
    std::memcpy(copy, data, size);
    // Key puts the instance in the high 32 bits and the group in the low ones: instance 0x2 with
    // group 0x40 gives 0x0000000200000040. The type is not part of it. When a later record
    // replaces an entry, the earlier bytes stay in mRecordMemory until Clear.
    mRecords[Key(key.mInstance, key.mGroup)] = {copy, size};
    return true;
}

const uint8_t* cBlockDataStore::FindRecord(uint32_t instance, uint32_t group, size_t* size) const
{
    const auto found = mRecords.find(Key(instance, group));
    if (found == mRecords.end())
        return nullptr;
    if (size)
        *size = found->second.mSize;
    // The pointer leads into mRecordMemory, so callers must not keep it past Clear.
    return found->second.mpData;
}

bool cBlockDataStore::GetBlockBounds(uint32_t instance, uint32_t group, const float* values, int32_t count,
                                     float* min, float* max) const
{
    const uint8_t* record = FindRecord(instance, group);
    if (!record)
    {
        WriteBox(DefaultBox(), min, max);
        return false;
    }
    // With a null min nothing is evaluated and max is left as it was, even when it is given.
    if (!min)
        return true;
    const sBox box = EvaluateBlockBounds(record, values, count);
    if (!IsSaneBox(box))
    {
        WriteBox(DefaultBox(), min, max);
        return false;
    }
    WriteBox(box, min, max);
    return true;
}

int32_t cBlockDataStore::LoadHullLists(IPropertyManager& properties)
{
    std::vector<uint32_t> lists;
    properties.GetPropertyListIDs(kHullGroup, lists);
    for (uint32_t listId : lists)
    {
        cPropertyList* outer = nullptr;
        if (!properties.GetPropertyList(listId, kHullGroup, outer) || !outer)
            continue;
        uint32_t keyCount = 0;
        const Zo::ResourceKey* keys = nullptr;
        if (cPropertyList::GetArrayKey(outer, kHullKeys, keyCount, keys))
        {
            // The keys are copied first, so the loop does not depend on the outer list's array
            // while it fetches further lists.
            const std::vector<Zo::ResourceKey> own(keys, keys + keyCount);
            for (const Zo::ResourceKey& key : own)
            {
                cPropertyList* hull = nullptr;
                if (!properties.GetPropertyList(key.mInstance, kHullGroup, hull) || !hull)
                    continue;
                uint32_t pointCount = 0, firstCount = 0, secondCount = 0;
                const float* points = nullptr;
                const float* first = nullptr;
                const float* second = nullptr;
                // A hull needs all three arrays; whether their lengths agree is left to
                // AddHullList. The values are stored under the outer list's id, not the hull's own
                // key, so one id can own several hull records.
                if (cPropertyList::GetArrayVector3(hull, kHullPoints, pointCount, points) &&
                    FloatArray(hull, kHullFirst, firstCount, first) && FloatArray(hull, kHullSecond, secondCount, second))
                    AddHullList(listId, points, pointCount, first, firstCount, second, secondCount);
                hull->Release();
            }
        }
        outer->Release();
    }
    SortHullLists();
    return int32_t(mHullRecords.size());
}

bool cBlockDataStore::AddHullList(uint32_t listId, const float* points, uint32_t pointCount, const float* first,
                                  uint32_t firstCount, const float* second, uint32_t secondCount)
{
    if (pointCount <= 2 || firstCount != pointCount || secondCount != pointCount || !points || !first || !second)
        return false;
    // The offset is taken before the values are appended, so it marks where this hull starts. A
    // hull of 4 points adds 12 + 4 + 4 = 20 floats, so after a first hull with mFirst 0 the next
    // one gets mFirst 20.
    mHullRecords.push_back({listId, pointCount, uint32_t(mHullValues.size())});
    mHullValues.insert(mHullValues.end(), points, points + 3 * size_t(pointCount));
    mHullValues.insert(mHullValues.end(), first, first + pointCount);
    mHullValues.insert(mHullValues.end(), second, second + pointCount);
    return true;
}

void cBlockDataStore::SortHullLists()
{
    // Hulls with the same list id keep the order in which they were added. Just the records move;
    // their mFirst offsets stay valid because mHullValues is left alone.
    std::stable_sort(mHullRecords.begin(), mHullRecords.end(),
                     [](const sHullRecord& a, const sHullRecord& b) { return a.mListId < b.mListId; });
}

void cBlockDataStore::LoadGeomInfo(IPropertyManager& properties)
{
    for (int32_t k = 0; k < kGeomInfoMaps; ++k)
    {
        // Clearing before the lookup means a missing list leaves an empty map, not values from an
        // earlier load.
        mGeomInfo[k].clear();
        cPropertyList* list = nullptr;
        // The kind index steps the third hex digit pair of the group: index 2 asks for 0x40610100
        // + 0x20000 = 0x40630100.
        if (!properties.GetPropertyList(kGeomInfoInstance, kGeomInfoGroup + uint32_t(k) * 0x10000u, list) || !list)
            continue;
        uint32_t keyCount = 0, valueCount = 0;
        const Zo::ResourceKey* keys = nullptr;
        const float* values = nullptr;
        // Keys and values are paired by position, hence the equal lengths. If an instance occurs
        // twice, the later value wins.
        if (cPropertyList::GetArrayKey(list, kGeomInfoKeys, keyCount, keys) &&
            FloatArray(list, kGeomInfoValues, valueCount, values) && keyCount == valueCount)
            for (uint32_t i = 0; i < keyCount; ++i)
                mGeomInfo[k][keys[i].mInstance] = values[i];
        list->Release();
    }
}

bool cBlockDataStore::GetGeomValue(uint32_t kindLetter, uint32_t instance, float& out) const
{
    // The letter becomes an array index, so it is bounded on both sides first: 'c' reads map 2,
    // while 'g' is refused. When the method returns false, out is untouched.
    if (kindLetter < 'a' || kindLetter >= 'a' + uint32_t(kGeomInfoMaps))
        return false;
    const auto& map = mGeomInfo[kindLetter - 'a'];
    const auto found = map.find(instance);
    if (found == map.end())
        return false;
    out = found->second;
    return true;
}

void cBlockDataStore::Clear()
{
    // The map entries point into mRecordMemory, so they go before the memory they refer to.
    mRecords.clear();
    mRecordMemory.Reset();
    mHullRecords.clear();
    mHullValues.clear();
    for (auto& map : mGeomInfo)
        map.clear();
}

} // namespace BlockData
