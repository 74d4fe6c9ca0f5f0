/*
 * Turns a stored arena image into a live arena, working in place on its memory blocks. Prepare
 * checks the header, bounds the blocks that are not stored, allocates and copies; Begin then
 * validates the main block, makes its offsets relative to the arena and gives each entry its
 * object pointer. After that FixupStep runs one type callback per call, and ReleaseStep walks back
 * over what was fixed. The steps share the ArenaContext: nextEntry is where fixing goes on,
 * fixedCount is how far releasing must go back, and the caller's result flag tells success from
 * failure.
 */
#include "platform/src/core/ArenaLoader.h"

#include "platform/src/core/Allocator.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/Core.h"
#include "platform/src/core/NameTable.h"
#include "platform/src/core/TypeRegistry.h"

#include <algorithm>
#include <cstring>

namespace tz::core {

namespace {

uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Zero passes too, so code that divides by an alignment has to treat 0 as 1 first.
bool PowerOfTwoOrNone(uint32_t a) { return (a & (a - 1)) == 0; }

// [offset, offset + count * elem) inside [0, limit), offset 4-aligned.
bool InRange(uint64_t offset, uint64_t count, uint64_t elem, uint64_t limit)
{
    // The offset is compared before the subtraction, so limit - offset cannot wrap, and 32-bit
    // counts times these small element sizes fit in 64 bits. Offset 100 with 3 elements of 24
    // bytes needs a limit of at least 172.
    return offset % 4 == 0 && offset <= limit && count * elem <= limit - offset;
}

// Kinds 2 and 3 are not stored: their blocks are allocated and cleared on load. Each is
// bounded by the entries that live in it (plus the filler the layout may add, below the
// largest alignment) and by this limit.
constexpr uint64_t kMaxUnstoredBlock = 256u << 20;
constexpr uint64_t kMaxFiller = 0x10000 - 1;

// A byte range of the main block.
struct Span
{
    uint64_t begin;
    uint64_t end;
    // Both ranges are half-open, so [0, 16) and [16, 32) touch without overlapping.
    bool Overlaps(uint64_t b, uint64_t e) const { return b < end && begin < e; }
};

constexpr uint32_t kExpectedSectionTypes[4] = {kTypeTypesSection, kTypeExternalSection, kTypeSubReferenceSection,
                                               kTypeNamesSection};
// Bytes of each section's fixed head, in the same order as the types above; the arrays that follow
// a head are checked separately by their counts.
constexpr uint32_t kSectionMinimum[4] = {12, 12, 28, 12};

} // namespace

bool ArenaLoader::ReadRequirement(const void* data, size_t size, MemoryRequirement* requirement)
{
    if (!data || size < kArenaHeaderSize)
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    if (std::memcmp(p, kArenaTemplate, sizeof kArenaTemplate) != 0)
        return false;
    MemoryRequirement r;
    std::memcpy(&r, p + 68, sizeof r);
    for (const auto& k : r.kinds)
        if (!PowerOfTwoOrNone(k.alignment) || k.alignment > 0x10000)
            return false;
    // Only the header's own bytes are known to be present here; comparing the declared sizes with
    // the real data is left to Prepare and Validate.
    if (r.kinds[0].size < kArenaHeaderSize)
        return false;
    // A null requirement is allowed and makes this a pure header check.
    if (requirement)
        *requirement = r;
    return true;
}

bool ArenaLoader::Prepare(const void* data, size_t size, IAllocator* allocator, MemoryBlocks* blocks)
{
    MemoryRequirement r;
    if (!allocator || !blocks || !ReadRequirement(data, size, &r))
        return false;
    // The sum is taken in 64 bits because two 32-bit sizes could wrap and pass as a small image.
    // Kinds 0 and 1 are the ones that have bytes in the data.
    if (uint64_t(r.kinds[0].size) + r.kinds[1].size > size)
        return false; // not a whole image
    // Validate refuses a main block that is not on a 4-byte boundary, so the allocation asks for
    // at least that.
    if (r.kinds[0].alignment < 4)
        r.kinds[0].alignment = 4;
    // Done before the allocation, since the sizes of kinds 2 and 3 are claims of the header that
    // no stored bytes back up.
    if (!UnstoredBlocksBounded(static_cast<const uint8_t*>(data), r))
        return false;
    *blocks = MemoryBlocks{};
    allocator->Alloc(blocks, r, 0);
    for (uint32_t k = 0; k < kMemoryKindCount; ++k)
        if (r.kinds[k].size && !blocks->blocks[k]) {
            // Some kinds may have been allocated before one failed, so the whole set goes back and
            // the caller sees empty blocks.
            allocator->Free(blocks);
            *blocks = MemoryBlocks{};
            return false;
        }
    const auto* p = static_cast<const uint8_t*>(data);
    std::memcpy(blocks->blocks[0], p, r.kinds[0].size);
    // The disposable data starts right where the main part ends, filler included, which is how
    // ArenaWriter lays the two out.
    if (r.kinds[1].size)
        std::memcpy(blocks->blocks[1], p + r.kinds[0].size, r.kinds[1].size);
    for (uint32_t k = 2; k < kMemoryKindCount; ++k)
        if (r.kinds[k].size)
            std::memset(blocks->blocks[k], 0, r.kinds[k].size);
    return true;
}

bool ArenaLoader::UnstoredBlocksBounded(const uint8_t* image, const MemoryRequirement& r)
{
    if (r.kinds[2].size == 0 && r.kinds[3].size == 0)
        return true;
    const uint64_t limit = r.kinds[0].size;
    const uint32_t count = Load32(image + 36);
    const uint32_t stored = Load32(image + 48);
    const uint32_t base = Load32(image + 56);
    // This runs on raw data before Validate, so it checks the dictionary's place itself. Stored
    // offsets include the base, and a stored value below it would wrap in the subtraction.
    if (stored < base || count > kMaxEntries || !InRange(uint64_t(stored) - base, count, kDictionaryEntrySize, limit))
        return false;
    const uint8_t* d = image + (stored - base);
    uint64_t extent[kMemoryKindCount] = {};
    for (uint32_t i = 0; i < count; ++i) {
        DictionaryEntry e;
        // Copied out rather than read through a pointer, because the caller's data need not be
        // aligned.
        std::memcpy(&e, d + kDictionaryEntrySize * uint64_t(i), sizeof e);
        if (!IsBaseResourceType(e.typeId))
            continue;
        const uint32_t kind = e.typeId - 0x1002F;
        // The extent is the furthest end of an entry in the block. A single kind 2 entry at 4096
        // with 1024 bytes gives 5120, so the header may claim up to 5120 + 65535 = 70655 bytes.
        if (kind == 2 || kind == 3)
            extent[kind] = std::max(extent[kind], uint64_t(e.object) + e.size);
    }
    for (uint32_t k = 2; k < kMemoryKindCount; ++k)
        if (r.kinds[k].size > kMaxUnstoredBlock || r.kinds[k].size > extent[k] + kMaxFiller)
            return false;
    return true;
}

bool ArenaLoader::Validate(const uint8_t* image, size_t mainSize, const MemoryBlocks& blocks)
{
    MemoryRequirement layout;
    // Begin later uses the dictionary through a DictionaryEntry pointer, which needs the image
    // itself to be 4-byte aligned. The header is read again because it is now the copy in the
    // block that counts.
    if (reinterpret_cast<uintptr_t>(image) % 4 != 0 || !ReadRequirement(image, mainSize, &layout))
        return false;
    if (layout.kinds[0].size > mainSize)
        return false;
    const uint64_t limit = layout.kinds[0].size;
    for (uint32_t k = 1; k < kMemoryKindCount; ++k)
        if (layout.kinds[k].size && !blocks.blocks[k])
            return false;
    const uint32_t count = Load32(image + 36);
    const uint32_t capacity = Load32(image + 32);
    const uint32_t base = Load32(image + 56);
    if (count > capacity || count > kMaxEntries)
        return false;
    // Images are never compact: a compact arena does not release its objects.
    if (Load32(image + 44) != 0)
        return false;
    const uint32_t storedDictionary = Load32(image + 48);
    if (storedDictionary < base)
        return false;
    const uint64_t dictionary = uint64_t(storedDictionary) - base;
    // The dictionary may not reach into the header, whose fields Begin rewrites while it still
    // relies on the entries.
    if (dictionary < kArenaHeaderSize || !InRange(dictionary, count, kDictionaryEntrySize, limit))
        return false;

    // The manifest and its four sections.
    const uint64_t m = Load32(image + 52);
    if (m < kArenaHeaderSize || !InRange(m, 1, 28, limit))
        return false;
    if (Load32(image + m) != kTypeManifest || Load32(image + m + 4) != 4 || Load32(image + m + 8) != 12)
        return false;
    uint64_t section[4];
    for (uint32_t i = 0; i < 4; ++i) {
        // Section offsets count from the manifest, not from the image, and the 64-bit sum keeps a
        // large one from wrapping back into range.
        section[i] = m + Load32(image + m + 12 + 4 * i);
        if (!InRange(section[i], 1, kSectionMinimum[i], limit) || Load32(image + section[i]) != kExpectedSectionTypes[i])
            return false;
    }
    const uint32_t types = Load32(image + section[0] + 4);
    const uint64_t typeArray = section[0] + Load32(image + section[0] + 8);
    // Begin overwrites the first four type slots, so a list shorter than the built-in types is
    // refused.
    if (types < kBuiltInTypes || types > kMaxEntries || !InRange(typeArray, types, 4, limit))
        return false;
    const uint32_t arenas = Load32(image + section[1] + 4);
    const uint64_t arenaArray = section[1] + Load32(image + section[1] + 8);
    // A reference keeps its arena slot in the upper 10 bits, so 0x3FF is the highest count
    // accepted. Two arrays are checked: the ids right behind the head and the one the head's third
    // word points to.
    if (arenas < kBuiltInArenas || arenas > 0x3FF || !InRange(section[1] + 12, arenas, 4, limit) ||
        !InRange(arenaArray, arenas, 4, limit))
        return false;
    const uint32_t subCount = Load32(image + section[2] + 24);
    const uint64_t records = Load32(image + section[2] + 16);
    const uint64_t pairs = Load32(image + section[2] + 20);
    // Unlike the arrays above, records and pairs are placed by offsets from the image's start.
    // With no sub-references the offsets are not looked at here.
    if (subCount > kMaxEntries || (subCount && (!InRange(records, subCount, 24, limit) || !InRange(pairs, subCount, 8, limit))))
        return false;

    // What the loader and the section fix-ups read or write in the main block: no object
    // may share a byte with it.
    const Span reserved[] = {
        {0, kArenaHeaderSize},
        {dictionary, dictionary + kDictionaryEntrySize * uint64_t(count)},
        {m, m + 28},
        {section[0], section[0] + kSectionMinimum[0]},
        {section[1], section[1] + kSectionMinimum[1]},
        {section[2], section[2] + kSectionMinimum[2]},
        {section[3], section[3] + kSectionMinimum[3]},
        {typeArray, typeArray + 4 * uint64_t(types)},
        {section[1] + 12, section[1] + 12 + 4 * uint64_t(arenas)},
        {arenaArray, arenaArray + 4 * uint64_t(arenas)},
        {records, records + 24 * uint64_t(subCount)},
        {pairs, pairs + 8 * uint64_t(subCount)},
    };

    // Every entry: a known type listed where its index says, its bytes inside a block,
    // after the entry before it of the same kind (entries never share bytes), and a
    // record (anything but the null type) neither empty nor off a 4-byte boundary.
    uint64_t kindEnd[kMemoryKindCount] = {};
    const uint8_t* d = image + dictionary;
    for (uint32_t i = 0; i < count; ++i) {
        DictionaryEntry e;
        std::memcpy(&e, d + kDictionaryEntrySize * uint64_t(i), sizeof e);
        if (!PowerOfTwoOrNone(e.alignment) || e.alignment > 0x10000 || e.typeIndex >= types)
            return false;
        static constexpr uint32_t kFixed[4] = {kTypeNull, kTypeBaseResource1, kTypeBaseResource2, kTypeBaseResource3};
        // The first four slots are compared with fixed values instead of the stored ones, because
        // Begin writes exactly these values over whatever the image holds there.
        const uint32_t typeAtIndex = e.typeIndex < 4 ? kFixed[e.typeIndex] : Load32(image + typeArray + 4 * e.typeIndex);
        if (typeAtIndex != e.typeId || !TypeRegistry::Find(e.typeId))
            return false;
        // An alignment of 0 means none; as 1 it keeps the remainders below from dividing by zero.
        const uint32_t a = e.alignment > 1 ? e.alignment : 1;
        uint32_t kind = kMemoryMain;
        uint64_t at = e.object;
        if (IsBaseResourceType(e.typeId)) {
            // The base resource types are numbered in step with the kinds, so the subtraction
            // gives the block. Their object field is an offset in that block and carries no base.
            kind = e.typeId - 0x1002F;
            if (kind < 1 || kind >= kMemoryKindCount || at + e.size > layout.kinds[kind].size || at % a != 0)
                return false;
        } else {
            if (e.object < base)
                return false;
            at = uint64_t(e.object) - base;
            if (at < kArenaHeaderSize || at + e.size > limit || at % a != 0)
                return false;
        }
        if (e.typeId == kTypeNull)
            continue;
        // Requiring ascending order makes one running end per kind enough to rule out shared
        // bytes. After an entry at 512 with 100 bytes, the next may start at 612 but not at 608.
        if (e.size == 0 || at < kindEnd[kind])
            return false;
        kindEnd[kind] = at + e.size;
        if (kind == kMemoryMain) {
            if (at % 4 != 0)
                return false;
            for (const Span& r : reserved)
                if (r.Overlaps(at, at + e.size))
                    return false;
        }
    }
    // Sub-reference pairs: an object of this arena (checked now) or of another arena
    // (checked when resolved), never another sub-reference.
    for (uint32_t i = 0; i < subCount; ++i) {
        const uint32_t reference = Load32(image + pairs + 8 * uint64_t(i));
        const uint32_t offset = Load32(image + pairs + 8 * uint64_t(i) + 4);
        // The upper 10 bits pick the arena slot and the lower 22 the entry: 0x00400005 is slot 1,
        // entry 5. Slot 0 is this arena.
        const uint32_t dictionaryIndex = reference >> 22;
        if (dictionaryIndex == 2 || dictionaryIndex >= arenas)
            return false;
        if (dictionaryIndex == 0) {
            const uint32_t index = reference & 0x3FFFFF;
            // The word at 8 in an entry is its size, so the offset has to fall inside the object;
            // an entry of size 0 can never be a target.
            if (index >= count || offset >= Load32(d + kDictionaryEntrySize * uint64_t(index) + 8))
                return false;
        }
    }
    // The names section's table: an entry of this arena of the name-table type.
    const uint32_t names = Load32(image + section[3] + 8);
    // A reference of 0 stands for no name table, so the image is accepted without one.
    if (names != 0) {
        const uint32_t index = names & 0x3FFFFF;
        if ((names >> 22) != 0 || index >= count || Load32(d + kDictionaryEntrySize * uint64_t(index) + 20) != NameTable::kTypeId)
            return false;
    }
    return true;
}

int ArenaLoader::Begin(ArenaContext* c, const MemoryBlocks& blocks, size_t mainSize, int* result, ArenaIdTable* table)
{
    auto* image = static_cast<uint8_t*>(blocks.blocks[0]);
    // Nothing is written when either pointer is null; from here on a refusal also leaves *result
    // at 0.
    if (!c || !result)
        return 0;
    *result = 0;
    c->result = result;
    c->loading = true;
    if (!image || !Validate(image, mainSize, blocks))
        return 0;
    auto* a = reinterpret_cast<Arena*>(image);
    c->arena = a;
    // Kept in the context because the header's own base is set to 0 a few lines below.
    c->savedBase = Load32(image + 56);
    c->nextEntry = 0;
    c->fixedCount = 0;

    // Offsets become relative to the arena (its saved base is 0 from now on).
    const uint32_t base = c->savedBase;
    const uint32_t count = Load32(image + 36);
    const uint32_t dictionary = Load32(image + 48) - base;
    Store32(image + 48, dictionary);
    Store32(image + 56, 0);
    std::memset(image + 132, 0, 20);
    auto* d = reinterpret_cast<DictionaryEntry*>(image + dictionary);
    uint8_t* manifest = image + Load32(image + 52);
    // Runs after the header's offsets are rebased and before entries get their objects. A null
    // table means the core's table.
    if (!a->AttachLoaded(blocks, table ? table : GetCoreGlobals().idTable, manifest))
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        DictionaryEntry& e = d[i];
        // Taken before the base is removed, since FixupStep passes this stored value on to the
        // type's callback. With base 4096 and object 4608, savedOffset stays 4608 while object
        // becomes 512.
        e.savedOffset = e.object;
        if (IsBaseResourceType(e.typeId)) {
            a->SetEntryObject(i, static_cast<uint8_t*>(blocks.blocks[e.typeId - 0x1002F]) + e.object);
        } else {
            e.object -= base;
            a->SetEntryObject(i, image + e.object);
        }
    }
    // The types section's fixed slots.
    uint8_t* types = a->Section(0);
    uint8_t* typeArray = types + Load32(types + 8);
    const uint32_t fixed[4] = {kTypeNull, kTypeBaseResource1, kTypeBaseResource2, kTypeBaseResource3};
    for (uint32_t i = 0; i < 4; ++i)
        Store32(typeArray + 4 * i, fixed[i]);
    // External slots 0 and 2 are this arena, 1 the global arena.
    uint8_t* ext = a->Section(1);
    Store32(ext + 12, a->Id());
    Store32(ext + 16, kGlobalArenaId);
    Store32(ext + 20, a->Id());
    // The names section's table becomes the context's current one once it checks out.
    c->currentNames = nullptr;
    if (const uint32_t names = Load32(a->Section(3) + 8)) {
        const uint32_t index = names & 0x3FFFFF;
        void* object = a->EntryObject(index);
        // Validate only proved that the entry has the right type and lies in its block; the
        // table's contents are checked here, once EntryObject can find it. AttachLoaded has
        // already succeeded, hence the Forget before giving up.
        if (!NameTable::Validate(object, d[index].size)) {
            a->Forget();
            return 0;
        }
        c->currentNames = static_cast<NameTable*>(object);
    }
    *result = 1;
    return 1;
}

// Fixes one object per call and returns 1 while the load is still good. Null entries are passed
// over within the same call. A 0 means either that no entries are left or that a fix-up failed;
// *result is still nonzero in the first case and 0 in the second.
int ArenaLoader::FixupStep(ArenaContext* c)
{
    if (!c || !c->result || *c->result == 0 || !c->arena)
        return 0;
    Arena* a = c->arena;
    while (c->nextEntry < a->EntryCount()) {
        const uint32_t index = c->nextEntry++;
        const DictionaryEntry* e = a->Entry(index);
        if (e->typeId == kTypeNull) {
            c->fixedCount = c->nextEntry;
            continue;
        }
        c->currentSavedOffset = e->savedOffset;
        c->currentSize = e->size;
        TypeRecord* r = TypeRegistry::Find(a->TypeIdAt(e->typeIndex));
        // A type without a Fixup counts as fixed. On failure fixedCount stays below this entry, so
        // ReleaseStep will not release an object whose fix-up did not complete.
        if (!r || (r->Fixup && r->Fixup(a->EntryObject(index), c) == 0)) {
            *c->result = 0;
            return 0;
        }
        c->fixedCount = c->nextEntry;
        // A callback can clear the result through the context even when it returns success; its
        // object is already counted as fixed then and will be released.
        return *c->result != 0;
    }
    return 0;
}

// Releases one object per call, last fixed first, and returns 1 while fixedCount is above 0. If
// entry 3 fails to fix, fixedCount is 3 and the calls release entries 2, 1 and 0, returning 1, 1
// and 0. The 0 can thus come from a call that did release something.
int ArenaLoader::ReleaseStep(ArenaContext* c)
{
    if (!c || !c->arena)
        return 0;
    Arena* a = c->arena;
    while (c->fixedCount > 0) {
        // Lowered before the callback runs, so no entry is released twice.
        const uint32_t index = --c->fixedCount;
        const DictionaryEntry* e = a->Entry(index);
        if (!e || e->typeId == kTypeNull)
            continue;
        if (TypeRecord* r = TypeRegistry::Find(e->typeId); r && r->Release)
            r->Release(a->EntryObject(index));
        return c->fixedCount > 0 ? 1 : 0;
    }
    return 0;
}

} // namespace tz::core
