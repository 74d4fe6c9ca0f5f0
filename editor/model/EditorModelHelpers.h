#pragma once
// Small helpers of the editor model that other subsystems call: whether a model type can be
// used for a model, the vehicle role of a model type, a text prefix matcher and three
// container helpers.

#include "editor/model/EditorAllocation.h"

#include "app/kernel/LocalizedAssetString.h"

#include <cstdint>
#include <vector>

class cEditorModelData;

// True when the type's configuration list (instance, group 0x40600100) holds both palette
// keys and, with checkCost, the model's cost is within the list's cost limit (0 when absent).
bool IsModelTypeUsable(const cEditorModelData& data, uint32_t typeInstance, bool checkCost);

// The role of a vehicle type (military 0x06329468, cultural 0x06329469, economic
// 0x0632946A); 0x11B78A72 for every other type.
uint32_t MapVehicleRole(uint32_t modelType);

// Advances cursor over the prefix while the characters match; true when the whole prefix
// matched (the cursor then stands after it). On a mismatch the cursor stays after the matched
// part. A null cursor or prefix matches nothing.
bool MatchPrefix(const char*& cursor, const char* prefix);

// A localized text under a 32-bit id.
struct cEditorStringRecord : cEditorAllocated
{
    uint32_t mId = 0;
    cLocalizedAssetString mText;
};

// The first record whose id (its first word) equals id, or null.
template <typename Record>
Record* FindRecordById(const std::vector<Record*>& records, uint32_t id)
{
    for (Record* record : records)
        if (record && record->mId == id)
            return record;
    return nullptr;
}

// The element at index, or null for a negative index or one past the end.
template <typename T, typename Allocator>
T* GetItemOrNull(const std::vector<T*, Allocator>& items, int32_t index)
{
    if (index < 0 || size_t(index) >= items.size())
        return nullptr;
    return items[size_t(index)];
}

// Destroys every record (and its text) and empties the vector; true.
bool ClearStringRecords(std::vector<cEditorStringRecord*>& records);
