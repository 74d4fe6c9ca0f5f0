/*
 * Builds, fills and tears down arenas, each a header with a manifest and a dictionary of objects.
 * The header keeps 32-bit words and offsets, while native pointers sit in a LiveRecord reached
 * through the handle in mBlocks[0]; without a matching record, object and section lookups answer
 * null. A new arena goes through BuildManifest, Create and AddObject, a loaded image through
 * AttachLoaded, and both end in Destroy. References pack a dictionary number in the top ten bits
 * and an index in the lower 22; MakeReference produces them and Resolve turns them back into
 * pointers.
 */
#include "platform/src/core/Arena.h"

#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/Core.h"
#include "platform/src/core/TypeRegistry.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace tz::core {

// Create copies these 28 bytes to the front of each header, so the length must match the offset of
// mId.
const uint8_t kArenaTemplate[28] = {0x89, 'T', 'Z', '4', 'w', '3', '2', 0x00, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x20,
                                    0x04, 0x00, '4',  '5', '4', 0x00, '0', '0', '0', 0x00, 0,    0,    0,    0};

namespace {

uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The native side of a live arena.
struct LiveRecord
{
    // Compared on each lookup, so a handle copied along with a header to another address finds
    // nothing.
    Arena* arena = nullptr;
    MemoryBlocks blocks;
    ArenaIdTable* table = nullptr;
    uint8_t* manifest = nullptr;
    std::vector<void*> objects; // one per entry
    ArenaContext* writer = nullptr;
};

// Process-wide table of live records; a header names its record by index + 1.
class LiveTable
{
public:
    static LiveTable& Get()
    {
        static LiveTable* sTable = new LiveTable; // outlives every static arena
        return *sTable;
    }

    uint32_t Attach(Arena* arena)
    {
        std::lock_guard lock(mMutex);
        uint32_t index;
        // The slot freed last is reused first; with none free the table grows. Index 0 becomes
        // handle 1, which leaves 0 to mean not live.
        if (!mFree.empty()) {
            index = mFree.back();
            mFree.pop_back();
        } else {
            index = uint32_t(mRecords.size());
            mRecords.push_back(nullptr);
        }
        mRecords[index] = std::make_unique<LiveRecord>();
        mRecords[index]->arena = arena;
        return index + 1;
    }

    LiveRecord* Find(const Arena* arena, uint32_t handle)
    {
        // The lock guards the table, not the contents of a record: callers use the returned
        // pointer after it is released.
        std::lock_guard lock(mMutex);
        if (handle == 0 || handle > mRecords.size())
            return nullptr;
        LiveRecord* r = mRecords[handle - 1].get();
        return r && r->arena == arena ? r : nullptr;
    }

    void Detach(const Arena* arena, uint32_t handle)
    {
        std::lock_guard lock(mMutex);
        if (handle == 0 || handle > mRecords.size())
            return;
        auto& r = mRecords[handle - 1];
        // A stale handle must not release a slot that now belongs to another arena.
        if (r && r->arena == arena) {
            r.reset();
            mFree.push_back(handle - 1);
        }
    }

private:
    std::mutex mMutex;
    // unique_ptr keeps a record at a fixed address while the vector grows, so a pointer from Find
    // holds until Detach.
    std::vector<std::unique_ptr<LiveRecord>> mRecords;
    std::vector<uint32_t> mFree;
};

} // namespace

#define LIVE(arena) LiveTable::Get().Find((arena), (arena)->mBlocks[0])

static_assert(offsetof(DictionaryEntry, typeId) == 20);

uint8_t* Arena::Manifest() const
{
    LiveRecord* live = LIVE(this);
    return live ? live->manifest : nullptr;
}

uint8_t* Arena::Section(uint32_t index) const
{
    uint8_t* m = Manifest();
    if (!m || index >= 4)
        return nullptr;
    // The four section offsets start at byte 12 of the manifest and count from its beginning: 0
    // types, 1 external arenas, 2 sub-references, 3 names.
    return m + Load32(m + 12 + 4 * index);
}

uint32_t Arena::TypeCount() const
{
    const uint8_t* s = Section(0);
    return s ? Load32(s + 4) : 0;
}

uint32_t Arena::TypeIdAt(uint32_t index) const
{
    const uint8_t* s = Section(0);
    if (!s || index >= Load32(s + 4))
        return 0;
    return Load32(s + Load32(s + 8) + 4 * index);
}

uint32_t Arena::ExternalCount() const
{
    const uint8_t* s = Section(1);
    return s ? Load32(s + 4) : 0;
}

uint32_t Arena::ExternalIdAt(uint32_t index) const
{
    const uint8_t* s = Section(1);
    if (!s || index >= Load32(s + 4))
        return ArenaIdTable::kEmptyId;
    return Load32(s + 12 + 4 * index);
}

// Slots 0 and 2 are this arena and slot 1 the global one. Higher slots are looked up by id on
// every call, in the arena's own table or else the global table, so an arena no longer entered
// there yields null.
Arena* Arena::ExternalArena(uint32_t index) const
{
    if (index == 0 || index == 2)
        return const_cast<Arena*>(this);
    if (index == 1)
        return GetCoreGlobals().globalArena;
    if (index >= ExternalCount())
        return nullptr;
    ArenaIdTable* table = IdTable();
    if (!table)
        table = GetCoreGlobals().idTable;
    return table ? table->Find(ExternalIdAt(index)) : nullptr;
}

DictionaryEntry* Arena::Dictionary() const
{
    return const_cast<DictionaryEntry*>(mDictionary.Get(this));
}

DictionaryEntry* Arena::Entry(uint32_t index) const
{
    DictionaryEntry* d = Dictionary();
    return d && index < mCount ? d + index : nullptr;
}

// The address comes from the live record, not from the entry's offset word, which is 0 for an
// object out of reach.
void* Arena::EntryObject(uint32_t index) const
{
    LiveRecord* live = LIVE(this);
    return live && index < mCount && index < live->objects.size() ? live->objects[index] : nullptr;
}

void Arena::SetEntryObject(uint32_t index, void* object)
{
    if (LiveRecord* live = LIVE(this); live && index < live->objects.size())
        live->objects[index] = object;
}

MemoryBlocks Arena::Blocks() const
{
    LiveRecord* live = LIVE(this);
    return live ? live->blocks : MemoryBlocks{};
}

ArenaIdTable* Arena::IdTable() const
{
    LiveRecord* live = LIVE(this);
    return live ? live->table : nullptr;
}

bool Arena::IsLive() const { return LIVE(this) != nullptr; }

void Arena::SetActiveWriter(ArenaContext* context)
{
    if (LiveRecord* live = LIVE(this))
        live->writer = context;
}

ArenaContext* Arena::ActiveWriter() const
{
    LiveRecord* live = LIVE(this);
    return live ? live->writer : nullptr;
}

// Afterwards Destroy no longer touches the table, and ExternalArena falls back to the global one.
void Arena::DetachTable()
{
    if (LiveRecord* live = LIVE(this))
        live->table = nullptr;
}

uint32_t Arena::ManifestSize(const void* manifest)
{
    if (!manifest)
        return 0;
    const auto* m = static_cast<const uint8_t*>(manifest);
    if (Load32(m) != kTypeManifest || Load32(m + 4) != 4)
        return 0;
    const uint8_t* types = m + Load32(m + 12);
    const uint8_t* arenas = m + Load32(m + 16);
    return ManifestSize(Load32(types + 4), Load32(arenas + 4));
}

bool Arena::BuildManifest(void* place, uint32_t typeCount, const uint32_t* typeIds, uint32_t arenaCount,
                          Arena* const* arenas)
{
    // The arena limit keeps slot numbers within the ten bits a reference has for them, 0 to 1023.
    if (!place || reinterpret_cast<uintptr_t>(place) % 4 != 0 || (typeCount && !typeIds) ||
        (arenaCount && !arenas) || typeCount > 0xFFFF || arenaCount > 0x3FC)
        return false;
    const uint32_t nTypes = kBuiltInTypes + typeCount;
    const uint32_t nArenas = kBuiltInArenas + arenaCount;
    auto* m = static_cast<uint8_t*>(place);
    // The sub-reference count, the second word per arena and external slots 0 and 2 rely on this
    // clearing; Create fills those two slots later.
    std::memset(m, 0, ManifestSize(nTypes, nArenas));
    const uint32_t typesAt = 28;
    // The sections follow one another without gaps: 6 types and 4 arenas in total put them at 28,
    // 64, 108 and 136, for 148 bytes with the 12 of the names section.
    const uint32_t arenasAt = typesAt + 12 + 4 * nTypes;
    const uint32_t subAt = arenasAt + 12 + 8 * nArenas;
    const uint32_t namesAt = subAt + 28;
    Store32(m + 0, kTypeManifest);
    Store32(m + 4, 4);
    Store32(m + 8, 12);
    Store32(m + 12, typesAt);
    Store32(m + 16, arenasAt);
    Store32(m + 20, subAt);
    Store32(m + 24, namesAt);

    uint8_t* t = m + typesAt;
    Store32(t, kTypeTypesSection);
    Store32(t + 4, nTypes);
    Store32(t + 8, 12);
    const uint32_t builtIn[kBuiltInTypes] = {kTypeNull, kTypeBaseResource1, kTypeBaseResource2, kTypeBaseResource3,
                                             0x10010};
    for (uint32_t i = 0; i < nTypes; ++i) {
        const uint32_t id = i < kBuiltInTypes ? builtIn[i] : typeIds[i - kBuiltInTypes];
        // A slot whose type is not registered holds 0, as an image would.
        Store32(t + 12 + 4 * i, TypeRegistry::Find(id) ? id : 0);
    }

    uint8_t* a = m + arenasAt;
    Store32(a, kTypeExternalSection);
    Store32(a + 4, nArenas);
    Store32(a + 8, 12 + 4 * nArenas);
    Store32(a + 12 + 4 * 1, kGlobalArenaId);
    // A null arena still takes its slot, so the numbers of those after it do not shift.
    for (uint32_t i = 0; i < arenaCount; ++i)
        Store32(a + 12 + 4 * (kBuiltInArenas + i), arenas[i] ? arenas[i]->Id() : ArenaIdTable::kEmptyId);

    Store32(m + subAt, kTypeSubReferenceSection);
    Store32(m + namesAt, kTypeNamesSection);
    return true;
}

// Adds the parts in the order Create expects them: header, manifest sections, extra, dictionary. A
// compact arena counts only header and dictionary, so its manifest needs memory of its own.
// Without a manifest the built-in counts are assumed.
MemoryRequirement Arena::GetRequirement(uint32_t entries, bool compact, uint32_t, const void* manifest,
                                        const MemoryRequirement& extra)
{
    MemoryRequirement r;
    r.Add(kMemoryMain, kArenaHeaderSize, 4);
    if (!compact) {
        const auto* m = static_cast<const uint8_t*>(manifest);
        const uint32_t types = m ? Load32(m + Load32(m + 12) + 4) : kBuiltInTypes;
        const uint32_t arenas = m ? Load32(m + Load32(m + 16) + 4) : kBuiltInArenas;
        r.Add(kMemoryMain, 28, 4);
        r.Add(kMemoryMain, 12 + 4 * types, 4);
        r.Add(kMemoryMain, 12 + 8 * arenas, 4);
        r.Add(kMemoryMain, 28, 4);
        r.Add(kMemoryMain, 12, 4);
        r.AddAll(extra);
    }
    r.Add(kMemoryMain, kDictionaryEntrySize * entries, 4);
    return r;
}

Arena* Arena::Create(const MemoryBlocks& blocks, uint32_t entries, bool compact, uint32_t id, void* manifest,
                     const MemoryRequirement& extra, ArenaIdTable* table)
{
    static_assert(offsetof(Arena, mId) == 28 && offsetof(Arena, mCapacity) == 32 && offsetof(Arena, mCount) == 36);
    static_assert(offsetof(Arena, mWord40) == 40 && offsetof(Arena, mCompact) == 44 && offsetof(Arena, mDictionary) == 48);
    static_assert(offsetof(Arena, mManifest) == 52 && offsetof(Arena, mSavedBase) == 56 && offsetof(Arena, mWord60) == 60);
    static_assert(offsetof(Arena, mRequirement) == 68 && offsetof(Arena, mOwnRequirement) == 100);
    static_assert(offsetof(Arena, mBlocks) == 132 && offsetof(Arena, mIdTable) == 148);
    auto* a = static_cast<Arena*>(blocks.blocks[0]);
    const uint32_t manifestSize = ManifestSize(manifest);
    // A refusal here leaves the block untouched; later failures come after the header has been
    // written.
    if (!a || reinterpret_cast<uintptr_t>(a) % 4 != 0 || entries > kMaxEntries || manifestSize == 0 ||
        reinterpret_cast<uintptr_t>(manifest) % 4 != 0)
        return nullptr;

    std::memset(static_cast<void*>(a), 0, sizeof(Arena));
    std::memcpy(a->mTemplate, kArenaTemplate, sizeof kArenaTemplate);
    a->mId = id;
    a->mCapacity = entries;
    a->mCount = 0;
    a->mCompact = compact ? 1 : 0;
    // Follows the same order as GetRequirement. Only the main kind of extra counts, since the
    // dictionary lies in the main block.
    const uint32_t dictionaryAt =
        compact ? kArenaHeaderSize
                : RoundUp(RoundUp(RoundUp(kArenaHeaderSize, 4) + manifestSize, 4) + extra.kinds[0].size, 4);
    a->mDictionary.SetOffset(dictionaryAt);
    // The manifest slot holds its offset when it lies in reach after the header (always,
    // for a non-compact arena built as the layout says); the live record keeps it anyway.
    if (!a->mManifest.Set(a, static_cast<uint8_t*>(manifest)) && !compact)
        return nullptr;
    a->mRequirement = GetRequirement(entries, compact, id, manifest, extra);
    if (compact) {
        a->mOwnRequirement = a->mRequirement;
    } else {
        a->mOwnRequirement = MemoryRequirement{};
        a->mOwnRequirement.kinds[0] = {kArenaHeaderSize, 4};
    }
    a->mSavedBase = 0; // offsets in a live arena are from the arena itself

    // The record must exist and hold the manifest before Section can find the external slots
    // written below.
    a->mBlocks[0] = LiveTable::Get().Attach(a);
    LiveRecord* live = LIVE(a);
    live->blocks = blocks;
    live->manifest = static_cast<uint8_t*>(manifest);
    live->objects.assign(entries, nullptr);

    // External slots 0 and 2 are the arena itself.
    uint8_t* ext = a->Section(1);
    Store32(ext + 12, id);
    Store32(ext + 12 + 8, id);

    if (table) {
        // Registration comes last, so the id leads to an arena whose header and record are
        // complete. A refused id undoes the attachment, and the blocks remain with the caller.
        if (!table->Insert(id, a)) {
            a->Forget();
            return nullptr;
        }
        live->table = table;
    }
    return a;
}

// Detach needs the handle, so it comes before the handle is cleared. The memory and the id table
// are left alone.
void Arena::Forget()
{
    LiveTable::Get().Detach(this, mBlocks[0]);
    mBlocks[0] = 0;
}

void Arena::Destroy(Arena* arena)
{
    if (!arena)
        return;
    LiveRecord* live = LIVE(arena);
    if (!live)
        return; // not live (never created, already destroyed, or a failed load)
    if (!arena->IsCompact()) {
        // Entries are released from last to first while the arena is still live, so a Release
        // function can still resolve references in it.
        for (uint32_t i = arena->mCount; i-- > 0;) {
            const DictionaryEntry* e = arena->Entry(i);
            if (!e || e->typeId == kTypeNull)
                continue;
            TypeRecord* r = TypeRegistry::Find(e->typeId);
            if (r && r->Release)
                r->Release(live->objects[i]);
        }
    }
    // The id may lead to a different arena by now, and that registration must stay.
    if (live->table && live->table->Find(arena->mId) == arena)
        live->table->Remove(arena->mId);
    // From here on Blocks returns an empty set, so a caller that wants to free the memory must
    // fetch the blocks before Destroy.
    arena->Forget();
}

// Adds one entry for each non-null block of kinds 1 to 3, then the main entry, whose index is
// returned; GetEntryInfo depends on that order. An object with blocks of kinds 0, 1 and 3 takes
// three entries. The blocks are recorded, not copied.
uint32_t Arena::AddObject(const MemoryBlocks& object, const MemoryRequirement& requirement, uint32_t typeId)
{
    LiveRecord* live = LIVE(this);
    DictionaryEntry* d = Dictionary();
    if (!live || !d)
        return kNoReference;
    uint32_t needed = 1;
    for (uint32_t k = 1; k < kMemoryKindCount; ++k)
        needed += object.blocks[k] ? 1 : 0;
    // Tested for the whole group, so an object is not half added; the first comparison keeps the
    // subtraction from wrapping.
    if (mCount > mCapacity || needed > mCapacity - mCount)
        return kNoReference; // the dictionary is full
    auto add = [&](void* block, uint32_t size, uint32_t alignment, uint32_t type, uint32_t kind) {
        DictionaryEntry& e = d[mCount];
        // The object word keeps the block's offset when it can be expressed, else 0; the
        // live address is in the live record.
        const uint8_t* base =
            kind == kMemoryMain ? reinterpret_cast<const uint8_t*>(this) : static_cast<const uint8_t*>(live->blocks.blocks[kind]);
        Zo::tRelativePointer<uint8_t> slot;
        if (!base || !slot.Set(base, static_cast<uint8_t*>(block)))
            slot.SetOffset(0);
        e.object = slot.Offset();
        e.savedOffset = 0;
        e.size = size;
        e.alignment = alignment;
        e.typeIndex = 0xFFFFFFFFu;
        e.typeId = type;
        live->objects[mCount] = block;
        return mCount++;
    };
    for (uint32_t k = 1; k < kMemoryKindCount; ++k)
        if (object.blocks[k])
            add(object.blocks[k], requirement.kinds[k].size, requirement.kinds[k].alignment, kTypeBaseResource1 + k - 1, k);
    return add(object.blocks[0], requirement.kinds[0].size, requirement.kinds[0].alignment, typeId, kMemoryMain);
}

void* Arena::Resolve(uint32_t reference) const { return Resolve(reference, nullptr); }

// Reference 0x00C00005 splits into dictionary 3 and index 5. On success available receives the
// bytes from the returned address to the object's end where an entry supplies the size.
void* Arena::Resolve(uint32_t reference, uint32_t* available) const
{
    if (available)
        *available = 0;
    const uint32_t dictionary = reference >> 22;
    const uint32_t index = reference & 0x3FFFFF;
    if (dictionary == 2) {
        // While a writer is active the target comes straight from its records, and available stays
        // 0.
        if (ArenaContext* writer = ActiveWriter(); writer && writer->loading == false) {
            return index < writer->subCount ? const_cast<void*>(writer->records[index].target) : nullptr;
        }
        // A loaded arena: the pair names the containing object and the offset into it.
        const uint8_t* s = Section(2);
        if (!s || index >= Load32(s + 24))
            return nullptr;
        const uint8_t* pair = reinterpret_cast<const uint8_t*>(this) + Load32(s + 20) + 8 * index;
        const uint32_t target = Load32(pair);
        const uint32_t offset = Load32(pair + 4);
        // A pair that names another sub-reference is refused, so resolution takes at most one hop.
        if ((target >> 22) == 2)
            return nullptr;
        Arena* holder = ExternalArena(target >> 22);
        if (!holder)
            return nullptr;
        const DictionaryEntry* e = holder->Entry(target & 0x3FFFFF);
        auto* object = static_cast<uint8_t*>(holder->EntryObject(target & 0x3FFFFF));
        // The offset must fall inside the object: size 64 and offset 16 leave 48 bytes, while
        // offset 64 is refused.
        if (!e || !object || offset >= e->size)
            return nullptr;
        if (available)
            *available = e->size - offset;
        return object + offset;
    }
    Arena* holder = ExternalArena(dictionary);
    if (!holder)
        return nullptr;
    void* object = holder->EntryObject(index);
    if (object && available)
        if (const DictionaryEntry* e = holder->Entry(index))
            *available = e->size;
    return object;
}

void* Arena::ResolveOfType(uint32_t reference, uint32_t typeId) const
{
    void* object = Resolve(reference);
    if (!object)
        return nullptr;
    uint32_t dictionary = reference >> 22;
    uint32_t index = reference & 0x3FFFFF;
    if (dictionary == 2) {
        // During writing a sub-reference is returned without comparing its type.
        if (ArenaContext* writer = ActiveWriter(); writer && writer->loading == false)
            return object;
        const uint8_t* s = Section(2);
        const uint8_t* pair = reinterpret_cast<const uint8_t*>(this) + Load32(s + 20) + 8 * index;
        // A non-zero offset leads into the middle of an object, and the dictionary records a type
        // only for its start.
        if (Load32(pair + 4) != 0)
            return nullptr;
        dictionary = Load32(pair) >> 22;
        index = Load32(pair) & 0x3FFFFF;
    }
    const Arena* holder = ExternalArena(dictionary);
    const DictionaryEntry* e = holder ? holder->Entry(index) : nullptr;
    return e && e->typeId == typeId && holder->EntryObject(index) == object ? object : nullptr;
}

bool Arena::FindEntryHolding(const void* pointer, bool exact, uint32_t* index, uint32_t* offset) const
{
    LiveRecord* live = LIVE(this);
    if (!live)
        return false;
    const auto p = reinterpret_cast<uintptr_t>(pointer);
    for (uint32_t i = 0; i < mCount && i < live->objects.size(); ++i) {
        const auto o = reinterpret_cast<uintptr_t>(live->objects[i]);
        const DictionaryEntry* e = Entry(i);
        // The range is half-open: an object at 0x100 of size 16 holds 0x10F but not 0x110. The
        // exact form ignores the size and would match an empty entry for null, so MakeReference
        // tests for null before using it.
        if (exact ? o == p : (o != 0 && o <= p && p - o < e->size)) {
            *index = i;
            *offset = uint32_t(p - o);
            return true;
        }
    }
    return false;
}

// Prefers a plain index to an object's start, then reuses an existing sub-reference before adding
// a new one. Pointers into the middle of an object need an active writer, because its records hold
// the sub-references. On failure the output is left as it was.
bool Arena::MakeReference(const void* pointer, uint32_t* reference)
{
    uint32_t index, offset;
    ArenaContext* writer = ActiveWriter();
    // 1. An object of this arena.
    if (pointer && FindEntryHolding(pointer, true, &index, &offset)) {
        *reference = index;
        return true;
    }
    // 2. A sub-reference already made.
    if (writer)
        for (uint32_t i = 0; i < writer->subCount; ++i)
            if (writer->records[i].target == pointer) {
                *reference = i | kSubReferenceBit;
                return true;
            }
    // 3. Inside an object of this arena.
    if (writer && pointer && FindEntryHolding(pointer, false, &index, &offset)) {
        const uint32_t sub = writer->AddSubReference(pointer, index, offset);
        if (sub == kNoReference)
            return false;
        *reference = sub | kSubReferenceBit;
        return true;
    }
    // 4. and 5. An object of an external arena, exactly, then inside one.
    const uint32_t externals = ExternalCount();
    // The exact pass covers all external arenas before the second looks inside objects, so a start
    // in a later arena wins over a containing object in an earlier one.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && !writer)
            break;
        for (uint32_t d = 1; d < externals; ++d) {
            if (d == 2)
                continue;
            Arena* other = ExternalArena(d);
            if (!other || other == this)
                continue;
            if (pass == 0) {
                LiveRecord* live = LIVE(other);
                if (!live)
                    continue;
                for (uint32_t i = 0; i < other->mCount && i < live->objects.size(); ++i)
                    if (live->objects[i] == pointer) {
                        *reference = (d << 22) | i;
                        return true;
                    }
            } else if (pointer && other->FindEntryHolding(pointer, false, &index, &offset)) {
                const uint32_t sub = writer->AddSubReference(pointer, (d << 22) | index, offset);
                if (sub == kNoReference)
                    return false;
                *reference = sub | kSubReferenceBit;
                return true;
            }
        }
    }
    return false;
}

int Arena::GetEntryInfo(const Arena* arena, uint32_t index, EntryInfo* result)
{
    if (!arena || !result || index >= arena->mCount)
        return 0;
    const DictionaryEntry* e = arena->Entry(index);
    if (!e)
        return 0;
    *result = EntryInfo{};
    result->typeId = TypeRegistry::Find(e->typeId) ? e->typeId : 0;
    result->object = arena->EntryObject(index);
    result->blocks.blocks[0] = result->object;
    result->requirement.kinds[0] = {e->size, e->alignment};
    // Collects the side blocks that AddObject placed just before the main entry, stopping at the
    // first entry that is not a base resource.
    for (uint32_t i = index; i-- > 0;) {
        const DictionaryEntry* b = arena->Entry(i);
        if (!IsBaseResourceType(b->typeId))
            break;
        // Reverses the numbering used by AddObject: type 0x10031 gives kind 2.
        const uint32_t kind = b->typeId - 0x1002F;
        if (kind >= 1 && kind < kMemoryKindCount) {
            result->blocks.blocks[kind] = arena->EntryObject(i);
            result->requirement.kinds[kind] = {b->size, b->alignment};
        }
    }
    return 1;
}

// Takes off a single entry and does not release its object; an object with two side blocks needs
// three calls.
void Arena::PopEntry()
{
    if (mCount > 0) {
        SetEntryObject(mCount - 1, nullptr);
        --mCount;
    }
}

// Gives a loaded image a record of its own, replacing whatever handle its header carried. All
// object addresses start null, so they must be set through SetEntryObject before Resolve can
// return them. The arena is not entered in the table here.
bool Arena::AttachLoaded(const MemoryBlocks& blocks, ArenaIdTable* table, uint8_t* manifest)
{
    mBlocks[0] = LiveTable::Get().Attach(this);
    LiveRecord* live = LIVE(this);
    if (!live)
        return false;
    live->blocks = blocks;
    live->table = table;
    live->manifest = manifest;
    live->objects.assign(mCount, nullptr);
    return true;
}

} // namespace tz::core
