/*
 * Fills the editor-wide tuning record from a configuration list and hands out a record to readers.
 * A property that is absent, or a scalar of another type, leaves the default in place, so a
 * partial list is enough. Readers get the record in the singleton slot when there is one.
 */
#include "editor/model/EditorTuning.h"

#include "editor/model/EditorSingletons.h"

#include "app/kernel/PropertyList.h"

namespace {

// Only a value stored as a float counts; any other type leaves the field as it was.
void ReadFloat(const cPropertyList* list, uint32_t id, float& field)
{
    cPropertyList::GetFloat(list, id, field);
}

} // namespace

bool cEditorTuning::ReadProperties(const cPropertyList* list)
{
    if (!list)
        return false;
    cPropertyList::GetColorRGB(list, kSpareColor, mSpareColor);
    ReadFloat(list, kSpareScale1, mSpareScale1);
    ReadFloat(list, kSpareScale2, mSpareScale2);
    ReadFloat(list, kSpareFraction, mSpareFraction);
    ReadFloat(list, kEndHandleDistance, mEndHandleDistance);
    // The array order is the property id order: index 2, id 0x04FE1605, lands in
    // mHighlightColorActive. Reordering the entries would swap colours.
    float (*const colors[4])[4] = {&mHighlightColorFlagB, &mHighlightColorFlagA, &mHighlightColorActive,
                                   &mHighlightColorIdle};
    for (uint32_t i = 0; i < 4; ++i)
        cPropertyList::GetColorRGBA(list, kHighlightColorFirst + i, *colors[i]);
    ReadFloat(list, kHighlightFadeTime, mHighlightFadeTime);
    cPropertyList::GetKey(list, kEndHandleModelKey, mEndHandleModelKey);
    cPropertyList::GetKey(list, kHandleModelKey2, mHandleModelKey2);
    cPropertyList::GetKey(list, kHandleModelKey4, mHandleModelKey4);
    cPropertyList::GetKey(list, kHandleModelKey3, mHandleModelKey3);
    cPropertyList::GetKey(list, kHandleModelKey, mHandleModelKey);
    // Only this last lookup decides the result; the outcome of the earlier reads is dropped.
    return cPropertyList::GetKey(list, kHandleModelKeyAlt, mHandleModelKeyAlt);
}

const cEditorTuning& GetEditorTuningOrDefaults()
{
    if (const cEditorTuning* tuning = GetEditorTuning())
        return *tuning;
    // Built on the first call that finds the slot empty, and static so that the returned reference
    // outlives the call.
    static const cEditorTuning defaults;
    return defaults;
}
