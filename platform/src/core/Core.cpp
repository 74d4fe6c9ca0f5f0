/*
 * Brings the core up and down around one process-wide record, sGlobals. Initialize builds the
 * registry, publishes it with the id table, registers the callbacks of the core's types and then
 * creates the global arena inside static storage. Shutdown undoes this in reverse: the global
 * arena goes first, then the arenas left in the table are detached, then the record is cleared.
 * Both use the same GlobalStorage object, so Initialize can be called again.
 */
#include "platform/src/core/Core.h"

#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/NameTable.h"
#include "platform/src/core/TypeRegistry.h"

#include <cstring>
#include <initializer_list>

namespace tz::core {

namespace {

CoreGlobals sGlobals;

// The global arena's storage: the header, a manifest with the built-in types and arenas,
// and one dictionary entry.
constexpr uint32_t kGlobalManifestSize = 92 + 4 * kBuiltInTypes + 8 * kBuiltInArenas;
constexpr uint32_t kGlobalStorageSize = kArenaHeaderSize + kGlobalManifestSize + kDictionaryEntrySize;
static_assert(kGlobalManifestSize == 136 && kGlobalStorageSize == 312);

struct GlobalArenaStorage
{
    alignas(8) uint8_t bytes[kGlobalStorageSize] = {};
    Arena* arena = nullptr;
    // Runs at process exit for an arena that Shutdown did not take down, and clears the record's
    // pointer only if it still names this arena.
    ~GlobalArenaStorage()
    {
        Arena::Destroy(arena);
        if (sGlobals.globalArena == arena)
            sGlobals.globalArena = nullptr;
    }
};

GlobalArenaStorage& GlobalStorage()
{
    static GlobalArenaStorage sStorage;
    return sStorage;
}

bool Register(uint32_t id, TypeRecord::UnfixFn unfix, TypeRecord::RefixFn refix, TypeRecord::FixupFn fixup)
{
    // A null record means the type could not be added, and the false result makes Initialize give
    // up.
    TypeRecord* r = TypeRegistry::FindOrAdd(id);
    if (!r)
        return false;
    r->Unfix = unfix;
    r->Refix = refix;
    r->Fixup = fixup;
    return true;
}

bool RegisterDefault(uint32_t id) { return Register(id, DefaultUnfix, DefaultRefix, DefaultFixup); }

} // namespace

CoreGlobals& GetCoreGlobals() { return sGlobals; }

bool Initialize(void* registryMemory, size_t registrySize, ArenaIdTable* table)
{
    if (!table)
        return false;
    TypeRegistry* registry = TypeRegistry::Init(registryMemory, registrySize);
    if (!registry)
        return false;
    // The record is filled before the first registration, because Register passes on an id but no
    // registry.
    sGlobals.idTable = table;
    sGlobals.registry = registry;

    bool ok = RegisterDefault(0) && RegisterDefault(0x10000) && RegisterDefault(0x10002);
    for (uint32_t id : {0u, 0x10030u, 0x10031u, 0x10032u})
        ok = ok && RegisterDefault(id);
    // The arena sections are laid out, written and checked by the arena writer and loader
    // themselves; their records carry the default callbacks.
    for (uint32_t id = kTypeManifest; id <= kTypeNamesSection; ++id)
        ok = ok && RegisterDefault(id);
    ok = ok && Register(NameTable::kTypeId, NameTable::Unfix, NameTable::Refix, NameTable::Fixup);
    if (!ok) {
        // Resetting the whole record keeps callers from reaching a registry that holds only some
        // of the types.
        sGlobals = CoreGlobals{};
        return false;
    }

    GlobalArenaStorage& storage = GlobalStorage();
    // An arena from an earlier Initialize lives in these bytes, so it must be destroyed before
    // they are zeroed and reused.
    Arena::Destroy(storage.arena);
    std::memset(storage.bytes, 0, sizeof storage.bytes);
    uint8_t* manifest = storage.bytes + kArenaHeaderSize;
    Arena::BuildManifest(manifest, 0, nullptr, 0, nullptr);
    MemoryBlocks blocks;
    blocks.blocks[0] = storage.bytes;
    storage.arena = Arena::Create(blocks, 1, false, kGlobalArenaId, manifest, MemoryRequirement{}, table);
    if (storage.arena) {
        MemoryBlocks nullObject;
        MemoryRequirement none;
        // The global arena starts with one object of the null type, with empty blocks and no
        // memory requirement.
        storage.arena->AddObject(nullObject, none, kTypeNull);
    }
    sGlobals.globalArena = storage.arena;
    return storage.arena != nullptr;
}

void Shutdown()
{
    GlobalArenaStorage& storage = GlobalStorage();
    Arena::Destroy(storage.arena);
    storage.arena = nullptr;
    if (ArenaIdTable* table = sGlobals.idTable) {
        for (uint32_t i = 0; i < table->Capacity(); ++i) {
            const ArenaIdTable::Slot& s = table->Slots()[i];
            if (s.id == ArenaIdTable::kEmptyId)
                continue;
            // Arenas that outlive the core are detached while their slots can still be read; after
            // Clear they could no longer be found here.
            if (s.arena)
                s.arena->DetachTable();
        }
        table->Clear();
    }
    // The registry memory is freed by its owner after this; nothing may reach it.
    sGlobals = CoreGlobals{};
}

bool InitializeDefault()
{
    // Static because the registry stays in this block after the function returns.
    alignas(16) static uint8_t sRegistry[4096];
    return Initialize(sRegistry, sizeof sRegistry, ArenaIdTable::GetStaticTable());
}

} // namespace tz::core
