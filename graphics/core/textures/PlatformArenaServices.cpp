/*
 * Serves the kernel's arena interface by turning its raw block pointers and sizes into calls on
 * the platform core's arenas. A caller asks for the dictionary layout, allocates, builds the
 * dictionary, then does the same for the arena and adds objects to it. The service object itself
 * holds no state and frees no blocks: memory stays with the caller throughout.
 */
#include "graphics/core/textures/PlatformArenaServices.h"

#include "graphics/core/textures/ObjectArenaResource.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/Core.h"

#include <cstring>

namespace {

constexpr uint32_t kManifestAlignment = 4;

// 5 becomes 8, while 8 stays 8.
uint32_t RoundUp4(uint32_t value)
{
    return (value + 3u) & ~3u;
}

} // namespace

cPlatformArenaServices& cPlatformArenaServices::Get()
{
    static cPlatformArenaServices services;
    return services;
}

// The registry argument is ignored: the table is the core's own, and null means the core could not
// start.
void* cPlatformArenaServices::GetTypeTable(IArenaTypeRegistry*)
{
    return EnsureArenaCoreStarted() ? tz::core::GetCoreGlobals().idTable : nullptr;
}

void cPlatformArenaServices::GetDictionaryLayout(uint32_t typeCount, ArenaBlockLayout& out)
{
    out = ArenaBlockLayout();
    // The built-in types are counted in besides the caller's, and blocks 1 to 3 keep their default
    // layout.
    out.mSize[0] = tz::core::Arena::ManifestSize(tz::core::kBuiltInTypes + typeCount, tz::core::kBuiltInArenas);
    out.mAlignment[0] = kManifestAlignment;
}

void* cPlatformArenaServices::BuildDictionary(void* const (&blocks)[4], const uint32_t* types, uint32_t typeCount)
{
    // The manifest is built in place, so blocks[0] must have the size and alignment
    // GetDictionaryLayout gave, and the returned dictionary is that same pointer.
    if (!blocks[0] || !tz::core::Arena::BuildManifest(blocks[0], typeCount, types, 0, nullptr))
        return nullptr;
    return blocks[0];
}

void cPlatformArenaServices::GetArenaLayout(uint32_t entries, uint32_t tag, void* dictionary, ArenaBlockLayout& out)
{
    out = ArenaBlockLayout();
    // A refused request leaves the default layout in out, which is the sole sign of failure since
    // nothing is returned.
    if (!dictionary || tz::core::Arena::ManifestSize(dictionary) == 0 || entries > tz::core::kMaxEntries)
        return;
    const tz::core::MemoryRequirement requirement = tz::core::Arena::GetRequirement(entries, false, tag, dictionary, {});
    for (int k = 0; k < 4; ++k) {
        out.mSize[k] = requirement.kinds[k].size;
        out.mAlignment[k] = requirement.kinds[k].alignment;
    }
}

void* cPlatformArenaServices::CreateArena(void* const (&blocks)[4], uint32_t entries, uint32_t tag, void* dictionary)
{
    const uint32_t manifestSize = dictionary ? tz::core::Arena::ManifestSize(dictionary) : 0;
    if (!blocks[0] || manifestSize == 0 || !EnsureArenaCoreStarted())
        return nullptr;
    // The manifest lives in the arena's own block, after the header.
    auto* manifest = static_cast<uint8_t*>(blocks[0]) + RoundUp4(tz::core::kArenaHeaderSize);
    // The arena is given this copy, not the caller's dictionary. It must be in place before
    // Create, which receives its address.
    std::memcpy(manifest, dictionary, manifestSize);
    tz::core::MemoryBlocks arenaBlocks;
    for (int k = 0; k < 4; ++k)
        arenaBlocks.blocks[k] = blocks[k];
    return tz::core::Arena::Create(arenaBlocks, entries, false, tag, manifest, {}, tz::core::GetCoreGlobals().idTable);
}

bool cPlatformArenaServices::RegisterArena(void* typeTable, void* arena)
{
    // Creating the arena entered it in the core's id table already.
    return typeTable && arena && static_cast<tz::core::Arena*>(arena)->IsLive();
}

bool cPlatformArenaServices::AddObject(void* arena, const ArenaObjectRecord& record)
{
    if (!arena || !record.mObject)
        return false;
    tz::core::MemoryBlocks object;
    object.blocks[0] = const_cast<void*>(record.mObject);
    tz::core::MemoryRequirement requirement;
    // A record with alignment 0 is entered with alignment 1, meaning no constraint.
    requirement.kinds[0] = {record.mSize, record.mAlignment ? record.mAlignment : 1};
    return static_cast<tz::core::Arena*>(arena)->AddObject(object, requirement, record.mType) != tz::core::kNoReference;
}

void cPlatformArenaServices::DestroyArena(void* arena)
{
    // Ends the arena but leaves its blocks allocated, so the caller must free them afterwards and
    // not before.
    if (arena)
        tz::core::Arena::Destroy(static_cast<tz::core::Arena*>(arena));
}
