/*
 * Finds the skinned part in a model's arena and exposes its skeleton as plain arrays of hierarchy
 * words, bone ids and inverse bind matrices. The resource overload of ReadSkinHierarchy locates
 * the record with FindSkinHierarchy and passes it to the arena overload, which takes the bone
 * count from the interpolator and the ids from SkinBoneIds. Each array is checked to lie inside
 * the arena before it is handed out. Nothing is copied, so the results are valid only as long as
 * the arena's memory.
 */
#include "graphics/mesh/instance/SkinHierarchy.h"

#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"
#include "platform/src/animation/Animation.h"
#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/SkeletonEvaluator.h"
#include "platform/src/core/Arena.h"

tz::anim::SkeletonToPalette* FindSkinHierarchy(const cObjectArenaResource* resource)
{
    const tz::core::Arena* arena = resource ? resource->GetArena() : nullptr;
    for (uint32_t i = 0; arena && i < arena->EntryCount(); ++i) {
        tz::core::EntryInfo entry{};
        if (!tz::core::Arena::GetEntryInfo(arena, i, &entry))
            break;
        // The first entry of this type settles the search: if it is empty or too small the answer
        // is null, and later entries are not tried.
        if (entry.typeId == tz::anim::kSkeletonToPaletteTypeId)
            return entry.object && entry.requirement.kinds[0].size >= sizeof(tz::anim::SkeletonToPalette)
                       ? static_cast<tz::anim::SkeletonToPalette*>(entry.object)
                       : nullptr;
    }
    return nullptr;
}

const uint32_t* SkinBoneIds(const tz::core::Arena* arena, const tz::anim::SkeletonToPalette* record, uint32_t count)
{
    const tz::anim::Interpolator* interpolator = record ? record->interpolator.Get() : nullptr;
    if (!interpolator || count == 0)
        return nullptr;
    // A list {object id, count, ids...} holding at least count ids inside the arena.
    auto usable = [&](const uint32_t* list) {
        // The eight header bytes are checked before list[1] is read, and the full length only
        // after that. For 30 bones the second check covers 8 + 120 = 128 bytes.
        return ArenaObjectHolds(arena, list, 8) && list[1] >= count &&
               ArenaObjectHolds(arena, list, 8 + size_t(count) * 4);
    };
    // Adding two steps over the object id and the count to the first bone id.
    if (const uint32_t* set = interpolator->ChannelSet(); usable(set))
        return set + 2;
    const tz::anim::Animation* animation = interpolator->GetAnimation();
    const uint32_t* list = animation ? animation->channels.Get(animation) : nullptr;
    return usable(list) ? list + 2 : nullptr;
}

bool ReadSkinHierarchy(const tz::core::Arena* arena, tz::anim::SkeletonToPalette* record, ArenaSkinHierarchy& out)
{
    out = ArenaSkinHierarchy{};
    // Set before any check, so a caller still gets the record when the skeleton proves unreadable.
    out.record = record;
    const tz::anim::Interpolator* interpolator = record ? record->interpolator.Get() : nullptr;
    const uint32_t count = interpolator ? interpolator->Count() : 0;
    const tz::anim::PointerRecord* flags = record ? record->flags.Get() : nullptr;
    const tz::anim::PointerRecord* offsets = record ? record->offsets.Get() : nullptr;
    const auto* hierarchy = flags ? static_cast<const uint32_t*>(flags->target.Get()) : nullptr;
    const auto* bind = offsets ? static_cast<const Matrix4*>(offsets->target.Get()) : nullptr;
    const uint32_t* ids = SkinBoneIds(arena, record, count);
    if (count == 0 || !ids || !ArenaObjectHolds(arena, hierarchy, size_t(count) * 4) ||
        !ArenaObjectHolds(arena, bind, size_t(count) * sizeof(Matrix4)))
        return false;
    out.skeleton = SkeletonData{hierarchy, ids, count};
    out.inverseBind = bind;
    return true;
}

bool ReadSkinHierarchy(const cObjectArenaResource* resource, ArenaSkinHierarchy& out)
{
    tz::anim::SkeletonToPalette* record = FindSkinHierarchy(resource);
    // A found record also proves that the resource is not null, which the GetArena call below
    // relies on.
    if (!record) {
        out = ArenaSkinHierarchy{};
        return false;
    }
    return ReadSkinHierarchy(resource->GetArena(), record, out);
}
