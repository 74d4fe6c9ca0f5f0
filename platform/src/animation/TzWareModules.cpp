/*
 * Registers relocation callbacks, keyframe schemes and volume types for the collision and
 * animation code. RegisterTzWareModules starts the core if it has no registry yet, calls
 * RegisterCollisionAndAnimationModules, then sets up the volume types. The core must run first,
 * since the callbacks go into its type registry. Success is carried in one flag, and after a
 * failure the later Set calls are skipped.
 */
#include "platform/src/animation/TzWareModules.h"

#include "platform/src/animation/Animation.h"
#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/KeyframeScheme.h"
#include "platform/src/animation/SkeletonEvaluator.h"
#include "platform/src/collision/KDTreeMesh.h"
#include "platform/src/collision/Volume.h"
#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/Core.h"
#include "platform/src/core/TypeRegistry.h"

namespace tz::anim {

namespace {

// A null callback leaves the record's present one in place. False means that no record could be
// found or added.
bool Set(uint32_t id, tz::core::TypeRecord::UnfixFn unfix, tz::core::TypeRecord::RefixFn refix,
         tz::core::TypeRecord::FixupFn fixup)
{
    tz::core::TypeRecord* r = tz::core::TypeRegistry::FindOrAdd(id);
    if (!r)
        return false;
    if (unfix)
        r->Unfix = unfix;
    if (refix)
        r->Refix = refix;
    if (fixup)
        r->Fixup = fixup;
    return true;
}

} // namespace

bool RegisterCollisionAndAnimationModules()
{
    bool ok = tz::collision::KDTreeMesh::RegisterTypes();
    ok = ok && Set(kAnimationDataTypeId, Animation::Unfix, Animation::Refix, Animation::FixupData);
    ok = ok && Set(kAnimationTypeId, Animation::Unfix, Animation::Refix, Animation::Fixup);
    ClearKeyframeSchemes();
    KeyframeScheme* rt = GetRotationTranslationScheme();
    ok = ok && RegisterKeyframeScheme(rt) == 1 && RegisterKeyframeScheme(GetGenericScheme()) == 1;
    // Comes after the registration and runs whether or not that worked, so rt must not be null.
    rt->Interpolate = InterpolateRotationTranslationKey;
    ok = ok && Set(kInterpolatorTypeId, Interpolator::Unfix, Interpolator::Refix, Interpolator::Fixup);
    ok = ok && Set(kSkeletonToBlocksTypeId, SkeletonTypes::UnfixBlocks, SkeletonTypes::RefixBlocks,
                   SkeletonTypes::FixupBlocks);
    ok = ok && Set(kSkeletonToPaletteTypeId, SkeletonTypes::UnfixPalette, SkeletonTypes::RefixPalette,
                   SkeletonTypes::FixupPalette);
    ok = ok && Set(kPointerRecordTypeId, SkeletonTypes::UnfixPointer, SkeletonTypes::RefixPointer,
                   SkeletonTypes::FixupPointer);
    ok = ok && Set(kPointerRecord2TypeId, SkeletonTypes::UnfixPointer, SkeletonTypes::RefixPointer,
                   SkeletonTypes::FixupPointer);
    return ok;
}

bool RegisterTzWareModules()
{
    if (!tz::core::GetCoreGlobals().registry) {
        // The registry block holds 50 type records, as many as the original 1,024 bytes did;
        // its size follows the in-memory record size here.
        alignas(16) static unsigned char registry[tz::core::TypeRegistry::BytesFor(50)];
        // Static storage, because the core goes on using the slots, table and registry after this
        // function returns.
        static tz::core::ArenaIdTable::Slot slots[1024];
        static tz::core::ArenaIdTable table;
        table.Init(slots, 1024);
        if (!tz::core::Initialize(registry, sizeof registry, &table))
            return false;
    }
    const bool ok = RegisterCollisionAndAnimationModules();
    // Runs even when a registration above failed; the result still reports that failure.
    tz::collision::InitVolumeTypes();
    return ok;
}

} // namespace tz::anim
