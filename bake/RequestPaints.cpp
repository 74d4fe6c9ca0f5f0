/*
 * The ids are settled in layers: the model's own words first, then the type list for ids still 0,
 * and last the fixed values of the kind, which override both.
 */
#include "bake/RequestPaints.h"

#include "bake/BakeRequest.h"

#include "app/kernel/PropertyList.h"

#include <algorithm>

namespace Bake {

sRequestPaints MakeRequestPaints(uint32_t kindLetter, const uint32_t* modelWords, uint32_t wordCount,
                                 const cPropertyList* typeList, ePaintFill fill)
{
    sRequestPaints out;
    if (kindLetter == 'k')
    {
        out.mIds[0] = kPaletteBakePaint;
        return out;
    }
    for (uint32_t i = 0; i < 3 && modelWords && i < wordCount; ++i)
        out.mIds[i] = modelWords[i];
    if (modelWords && wordCount > 3)
        out.mFurther = modelWords[3];
    uint32_t count = 0;
    const uint32_t* typeIds = nullptr;
    if (typeList && cPropertyList::GetArrayUInt32(typeList, kTypePaintIds, count, typeIds))
    {
        const uint32_t reach = std::min<uint32_t>(count, 3);
        // With ids {0, 7, 0} and a list {A, B}, the in-order fill gives {A, 7, B}; the same-index
        // fill gives {A, 7, 0}, as index 2 lies past the list.
        uint32_t next = 0;
        for (uint32_t i = 0; i < 3; ++i)
        {
            if (out.mIds[i] != 0)
                continue;
            if (fill == ePaintFill::kSameIndex)
            {
                if (i < reach)
                    out.mIds[i] = typeIds[i];
            }
            else if (next < reach)
                out.mIds[i] = typeIds[next++];
        }
    }
    // This must follow the fill, which would otherwise put list values back into a cell's cleared
    // ids.
    const uint32_t type = TypeOfKindLetter(kindLetter);
    if (type == kKindCreature)
        out.mFurther = kCreatureBakeWord;
    else if (type == kKindCell)
        out.mFurther = out.mIds[1] = out.mIds[2] = 0;
    return out;
}

} // namespace Bake
