#pragma once
// The steps of a bake's completion that work on a model's property lists: the render-model
// keys a creature's part-set list hands to its model list and second-level list, the
// high-detail results, the paint ids of a bake request and the flora type ordinal.

#include <cstdint>
#include <vector>

class cPropertyList;

namespace BlockData {

// The four render-model key properties of a model list; the first is the main one.
inline constexpr uint32_t kRenderModelKeys[4] = {0x00F9EFBBu, 0x00F9EFBCu, 0x00F9EFBDu, 0x00F9EFBEu};
inline constexpr uint32_t kHiresArray = 0x060CBBEFu; // int32 array
inline constexpr uint32_t kHiresKey = 0x00F9EFC1u;   // key
inline constexpr uint32_t kPaletteBakePaint = 0x8EC5176Cu;
inline constexpr uint32_t kCreatureBakeWord = 0xD723B947u;
inline constexpr uint32_t kTypePaintIds = 0x05E68C2Eu; // uint32 array of a model-type list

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

// A bake request's paint ids (three, then the further word) for a model of the kind letter:
// the model's own first words, ids still 0 taken in order from the model type's list (at most
// three); a palette ('k') always paints with 0x8EC5176C and copies nothing; a creature gets
// 0xD723B947 in the further word, a cell 0 there and in ids 2 and 3.
struct sRequestPaints
{
    uint32_t mIds[3] = {0, 0, 0};
    uint32_t mFurther = 0;
};
sRequestPaints MakeRequestPaints(uint32_t kindLetter, const uint32_t* modelWords, uint32_t wordCount,
                                 const cPropertyList* typeList);

} // namespace BlockData
