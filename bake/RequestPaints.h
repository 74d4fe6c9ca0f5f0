#pragma once
// The paint ids of a bake request, worked out from the model's kind letter, the model's own
// paint words and its model type's list.

#include <cstdint>

class cPropertyList;

namespace Bake {

inline constexpr uint32_t kPaletteBakePaint = 0x8EC5176Cu;
inline constexpr uint32_t kCreatureBakeWord = 0xD723B947u;
inline constexpr uint32_t kTypePaintIds = 0x05E68C2Eu; // uint32 array of a model-type list

// How ids still 0 are taken from the model type's list: in order (the first zero id takes the
// list's first value, the next zero id the next value, at most three), or each from the list's
// value at its own index, as far as the list reaches.
enum class ePaintFill
{
    kInOrder,
    kSameIndex,
};

// A bake request's paint ids (three, then the further word) for a model of the kind letter:
// the model's own first words, ids still 0 taken from the model type's list by the fill rule; a
// palette ('k') always paints with 0x8EC5176C and copies nothing; a creature gets
// 0xD723B947 in the further word, a cell 0 there and in ids 2 and 3.
struct sRequestPaints
{
    uint32_t mIds[3] = {0, 0, 0};
    uint32_t mFurther = 0;
};
sRequestPaints MakeRequestPaints(uint32_t kindLetter, const uint32_t* modelWords, uint32_t wordCount,
                                 const cPropertyList* typeList, ePaintFill fill = ePaintFill::kInOrder);

} // namespace Bake
