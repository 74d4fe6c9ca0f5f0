// The receive hooks of the component records and the size rules of a noun.

#include "data/descriptors/ObjectRecordHooks.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/IObjectRecordServices.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/ObjectRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OV {

namespace {

// Null silences both notifications; the field values are still stored.
IObjectRecordServices* gServices = nullptr;

// The categories by preset number 1 to 17.
constexpr ExtentsCategory ObjectExtents::* kCategories[17] = {
    &ObjectExtents::mCritterVertical,
    &ObjectExtents::mCritterHorizontal,
    &ObjectExtents::mMinionVertical,
    &ObjectExtents::mMinionHorizontal,
    &ObjectExtents::mEliteMinionVertical,
    &ObjectExtents::mEliteMinionHorizontal,
    &ObjectExtents::mPlayerTempest,
    &ObjectExtents::mPlayerRavager,
    &ObjectExtents::mPlayerSentinel,
    &ObjectExtents::mLieutenantVertical,
    &ObjectExtents::mLieutenantHorizontal,
    &ObjectExtents::mEliteLieutenantVertical,
    &ObjectExtents::mEliteLieutenantHorizontal,
    &ObjectExtents::mCaptainVertical,
    &ObjectExtents::mCaptainHorizontal,
    &ObjectExtents::mBossVertical,
    &ObjectExtents::mBossHorizontal,
};

} // namespace

IObjectRecordServices* SetObjectRecordServices(IObjectRecordServices* services)
{
    IObjectRecordServices* previous = gServices;
    gServices = services;
    return previous;
}

// The ability is matched by case-insensitive name hashes, computed once. Because the caller stores
// the count after this returns, the message goes out while the record still holds the old count.
bool ReceiveNumTimesUsed(void* record, const FieldDescriptor&, void*, const void*)
{
    static const uint32_t kObelisks[2] = {Zo::StdC::FNV1HashString8NoCase("InteractWithObelisk"),
                                          Zo::StdC::FNV1HashString8NoCase("InteractHealthObelisk")};
    const uint32_t ability = static_cast<const cInteractableData*>(record)->mInteractableAbility;
    if (gServices && (ability == kObelisks[0] || ability == kObelisks[1]))
        gServices->SendMessageNow(kObeliskUsedMessage, ability);
    return false; // the count is stored as usual
}

// Stores the value itself and returns true, unlike the hook above. Only a change from exactly 0 to
// another value clears the death effect: 0 to 50 does, 30 to 50 does not.
bool ReceiveHitPoints(void* record, const FieldDescriptor&, void* destination, const void* source)
{
    float before, after;
    // The old value must be read before the copy into destination overwrites it.
    std::memcpy(&before, destination, sizeof before);
    std::memcpy(&after, source, sizeof after);
    std::memcpy(destination, &after, sizeof after);
    const uint32_t owner = static_cast<const cCombatantData*>(record)->mOwner;
    if (before == 0.0f && after != 0.0f && owner != 0 && gServices)
        gServices->ClearDeathEffectPlayed(owner);
    return true;
}

// Presets count from 1 and the array from 0: preset 7 selects entry 6, mPlayerTempest.
const ExtentsCategory* PresetExtentsCategory(const ObjectExtents* table, int32_t preset)
{
    if (!table || preset < 1 || preset > 17)
        return nullptr;
    return &(table->*kCategories[preset - 1]);
}

float FootprintRadius(const Noun& noun, const ObjectExtents* table, float scale)
{
    if (const ExtentsCategory* category = PresetExtentsCategory(table, noun.mPresetExtents)) {
        // Half the diagonal of a square with side e, taken from x alone: e = 2 gives 0.5 *
        // sqrt(8), about 1.41.
        const float e = category->mExtents.x;
        return 0.5f * std::sqrt(2.0f * e * e) * scale;
    }
    // Takes the larger distance from the origin on each axis, so the circle around the origin
    // covers a box that is off centre. Corners (-3, -1) and (2, 4) give 3 and 4, hence radius 5.
    const float ax = std::max(std::fabs(noun.mBbox.mMin.x), std::fabs(noun.mBbox.mMax.x));
    const float ay = std::max(std::fabs(noun.mBbox.mMin.y), std::fabs(noun.mBbox.mMax.y));
    return std::sqrt(ax * ax + ay * ay) * scale;
}

// Without a preset this is the top of the box above the origin; the part below the origin does not
// count.
float ObjectHeight(const Noun& noun, const ObjectExtents* table)
{
    if (const ExtentsCategory* category = PresetExtentsCategory(table, noun.mPresetExtents))
        return category->mExtents.z;
    return noun.mBbox.mMax.z;
}

} // namespace OV
