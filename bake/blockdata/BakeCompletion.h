#pragma once
// The steps of a bake's completion that work on a model's property lists: the render-model
// keys a creature's part-set list hands to its model list and second-level list, the
// high-detail results and the flora type ordinal.

#include <cstdint>
#include <vector>

class cPropertyList;

namespace BlockData {

// The four render-model key properties of a model list; the first is the main one.
inline constexpr uint32_t kRenderModelKeys[4] = {0x00F9EFBBu, 0x00F9EFBCu, 0x00F9EFBDu, 0x00F9EFBEu};
inline constexpr uint32_t kHiresArray = 0x060CBBEFu; // int32 array
inline constexpr uint32_t kHiresKey = 0x00F9EFC1u;   // key

// The high-detail array as stored: at most 5 of the values, padded to 6 with -1, the sixth
// set to the first.
std::vector<int32_t> PadHighDetailArray(const int32_t* values, uint32_t count);

// The part-set list's render-model keys go into the model list; the second-level list (when
// given) takes a copy of the model list and then each key from the part-set list when it has
// one, else its own earlier key back.
void CopyRenderModelKeys(const cPropertyList* partSet, cPropertyList* model, cPropertyList* secondLevel);

// Sends (at once) that the model list (instance, group) has changed.
void SendModelPropertiesChanged(uint32_t instance, uint32_t group);

// The high-detail results: the part-set list's main key as the model's high-detail key, the
// high-detail flag, and the padded array. False when either list is missing.
bool CopyHighDetailResults(cPropertyList* model, const cPropertyList* partSet);

// 1 "PlantSmall", 2 "PlantMedium", 3 "PlantLarge", 0 for any other model type.
int32_t GetModelTypeOrdinal(uint32_t modelType);

} // namespace BlockData
