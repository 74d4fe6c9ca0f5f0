#pragma once
// An arena: one block that begins with a fixed 152-byte header and holds a dictionary of
// typed objects and a section manifest (types, external arenas, sub-references, names).
// The header, the manifest with its sections and the dictionary are stored forms: they
// are the first bytes of an arena image, and their pointer slots are 32-bit offsets (from
// the arena for the dictionary and manifest, from the manifest for its sections), with
// type ids and arena ids in place of type records and arenas. What a live arena needs in
// native form (its memory blocks, its id table, each entry's object address, the writer
// working on it) lives in a process-side record that the header's first block word names.

#include "platform/src/core/MemoryRequirement.h"
#include "Core/AxlKernel/memory/tRelativePointer.h"

#include <cstddef>
#include <cstdint>

namespace tz::core {

class ArenaIdTable;
struct ArenaContext;

// Type ids of the core.
inline constexpr uint32_t kTypeNull = 0;
inline constexpr uint32_t kTypeManifest = 0x10004;
inline constexpr uint32_t kTypeTypesSection = 0x10005;
inline constexpr uint32_t kTypeExternalSection = 0x10006;
inline constexpr uint32_t kTypeSubReferenceSection = 0x10007;
inline constexpr uint32_t kTypeNamesSection = 0x10008;
inline constexpr uint32_t kTypeBaseResource1 = 0x10030;
inline constexpr uint32_t kTypeBaseResource2 = 0x10031;
inline constexpr uint32_t kTypeBaseResource3 = 0x10032;
inline bool IsBaseResourceType(uint32_t id) { return id >= 0x10030 && id <= 0x1003F; }

inline constexpr uint32_t kArenaHeaderSize = 152;
inline constexpr uint32_t kDictionaryEntrySize = 24;
inline constexpr uint32_t kBuiltInTypes = 5;
inline constexpr uint32_t kBuiltInArenas = 3;
inline constexpr uint32_t kMaxEntries = 0x400000; // indices are 22 bits
inline constexpr uint32_t kSubReferenceBit = 0x800000;
inline constexpr uint32_t kNoReference = 0xFFFFFFFFu;

// The first 28 bytes of every arena.
extern const uint8_t kArenaTemplate[28];

struct DictionaryEntry
{
    uint32_t object;      // offset (image: stream position / kind-block offset); see Arena
    uint32_t savedOffset; // offset in the last image made, 0 before
    uint32_t size;
    uint32_t alignment;
    uint32_t typeIndex; // position in the types section; 0xFFFFFFFF until written
    uint32_t typeId;
};
static_assert(sizeof(DictionaryEntry) == kDictionaryEntrySize);

// What GetEntryInfo reports.
struct EntryInfo
{
    uint32_t typeId;
    void* object;
    MemoryBlocks blocks;
    MemoryRequirement requirement;
};

class Arena
{
public:
    // Manifest with its sections: 92 + 4 x types + 8 x arenas bytes (built-ins counted).
    static uint32_t ManifestSize(uint32_t types, uint32_t arenas) { return 92 + 4 * types + 8 * arenas; }
    // Size of a built manifest (0 when manifest does not look like one).
    static uint32_t ManifestSize(const void* manifest);

    // Lays out a manifest and its four sections at place (4-aligned, ManifestSize bytes).
    // The caller's types and arenas follow the built-ins. False for bad arguments.
    static bool BuildManifest(void* place, uint32_t typeCount, const uint32_t* typeIds, uint32_t arenaCount,
                              Arena* const* arenas);

    static MemoryRequirement GetRequirement(uint32_t entries, bool compact, uint32_t id, const void* manifest,
                                            const MemoryRequirement& extra);

    // Creates an arena in blocks.blocks[0]; null for bad arguments, a full id table, or a
    // compact arena whose manifest lies before its block.
    static Arena* Create(const MemoryBlocks& blocks, uint32_t entries, bool compact, uint32_t id, void* manifest,
                         const MemoryRequirement& extra, ArenaIdTable* table);
    static void Destroy(Arena* arena);

    // Adds an object (base-resource entries first for its kinds 1 to 3); returns the
    // index of its entry, or kNoReference when the dictionary has no room for them all.
    uint32_t AddObject(const MemoryBlocks& object, const MemoryRequirement& requirement, uint32_t typeId);

    void* Resolve(uint32_t reference) const;
    // The same, with the bytes from the result to the end of the object holding it (0 for
    // null).
    void* Resolve(uint32_t reference, uint32_t* available) const;
    // The same when the reference names a whole entry of the given type; null otherwise (an
    // entry of another type, or a place inside an entry). While writing, as Resolve.
    void* ResolveOfType(uint32_t reference, uint32_t typeId) const;
    // The reference for pointer (writing only; creates sub-references through the active
    // writer). False when no object of this arena or its external arenas holds it.
    bool MakeReference(const void* pointer, uint32_t* reference);

    static int GetEntryInfo(const Arena* arena, uint32_t index, EntryInfo* result);

    uint32_t Id() const { return mId; }
    uint32_t EntryCount() const { return mCount; }
    uint32_t Capacity() const { return mCapacity; }
    bool IsCompact() const { return mCompact != 0; }
    uint32_t SavedBase() const { return mSavedBase; }
    const MemoryRequirement& Requirement() const { return mRequirement; }
    const MemoryRequirement& OwnRequirement() const { return mOwnRequirement; }
    DictionaryEntry* Dictionary() const;
    DictionaryEntry* Entry(uint32_t index) const;
    void* EntryObject(uint32_t index) const;
    MemoryBlocks Blocks() const;
    ArenaIdTable* IdTable() const;
    uint8_t* Manifest() const;
    // A section's bytes (0 types, 1 external arenas, 2 sub-references, 3 names).
    uint8_t* Section(uint32_t index) const;
    uint32_t TypeCount() const;
    uint32_t TypeIdAt(uint32_t index) const;
    uint32_t ExternalCount() const;
    uint32_t ExternalIdAt(uint32_t index) const;
    Arena* ExternalArena(uint32_t index) const;
    bool IsLive() const;

    // Internal to the writer and loader.
    void SetActiveWriter(ArenaContext* context);
    ArenaContext* ActiveWriter() const;
    // Takes the arena live after a load: native blocks, table, manifest and objects.
    bool AttachLoaded(const MemoryBlocks& blocks, ArenaIdTable* table, uint8_t* manifest);
    // Drops the process-side record without releasing objects (a failed load).
    void Forget();
    void SetEntryObject(uint32_t index, void* object);
    void PopEntry();
    void DetachTable();

private:
    friend class ArenaLoader;
    friend class ArenaWriter;

    bool FindEntryHolding(const void* pointer, bool exact, uint32_t* index, uint32_t* offset) const;

    uint8_t mTemplate[28];
    uint32_t mId;                                     // 28
    uint32_t mCapacity;                               // 32
    uint32_t mCount;                                  // 36
    uint32_t mWord40;                                 // 40
    uint32_t mCompact;                                // 44
    Zo::tRelativePointer<DictionaryEntry> mDictionary; // 48, from the arena
    Zo::tRelativePointer<uint8_t> mManifest;          // 52, from the arena
    uint32_t mSavedBase;                              // 56
    uint32_t mWord60;                                 // 60
    uint32_t mWord64;                                 // 64
    MemoryRequirement mRequirement;                   // 68
    MemoryRequirement mOwnRequirement;                // 100
    uint32_t mBlocks[4];                              // 132: [0] names the live record
    uint32_t mIdTable;                                // 148: 0 (the table is native)
};
static_assert(sizeof(Arena) == kArenaHeaderSize);

} // namespace tz::core
