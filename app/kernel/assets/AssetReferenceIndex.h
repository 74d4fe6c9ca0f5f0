#pragma once
// The asset reference index: for an asset's instance id, the property lists that name it
// (each held with a reference). Process-wide; main thread only.

#include <cstdint>
#include <vector>

class cPropertyList;

// The key-array property through which a list names the assets it uses.
inline constexpr uint32_t kAssetReferencesProperty = 0x01B7DD74;
// The groups BuildAssetReferenceIndex indexes.
inline constexpr uint32_t kAssetReferenceGroups[2] = {0xDD91AC58, 0x01B68DB4};

// Appends every list of the group that names assets to the entry of each instance it names.
void IndexGroupReferences(uint32_t group);
// Clears the index, then indexes the two groups.
void BuildAssetReferenceIndex();
// Releases every list and empties the index.
void ClearAssetReferenceIndex();
// The lists that name the instance (empty when none); valid until the index changes.
const std::vector<cPropertyList*>& GetAssetReferences(uint32_t instance);
