/*
 * Writes a live arena out as an image that ArenaLoader can read back, in two passes over its
 * entries. Begin and LayoutStep give every entry its offset and let its type make the object
 * position-independent; setting a sink then emits the header and manifest, and WriteStep emits the
 * objects, the dictionary, the sub-reference arrays and the disposable data. Both step functions
 * are called until they return 0, with failed telling an error from the end. The offsets chosen in
 * the first pass are binding: the second only pads up to them and fails if it has already gone
 * past one.
 */
#include "platform/src/core/ArenaWriter.h"

#include "platform/src/core/Allocator.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/NameTable.h"
#include "platform/src/core/TypeRegistry.h"

#include <cstring>

namespace tz::core {

namespace {

void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Image-relative position of the main part laid out so far.
uint32_t MainPosition(const ArenaContext* c) { return c->requirement.kinds[0].size; }

uint32_t FindTypeIndex(const Arena* arena, uint32_t typeId)
{
    const uint32_t n = arena->TypeCount();
    // Type id 0 is matched in slot 0 only, so a zero in a later slot of the list is not taken for
    // it.
    for (uint32_t i = 0; i < n; ++i)
        if (arena->TypeIdAt(i) == typeId && (typeId != 0 || i == 0))
            return i;
    return 0xFFFFFFFFu;
}

bool AlignmentValid(uint32_t a) { return (a & (a - 1)) == 0 && a <= 0x10000; }

} // namespace

// Combines the sizes gathered in r with the arena's own requirement s, taking the larger alignment
// of the two. Each stored kind is padded so that the next stored one starts aligned: a main part
// of 1000 bytes before disposable data aligned to 16 grows by 8 to 1008.
MemoryRequirement ArenaWriter::DeriveLayout(const MemoryRequirement& r, const MemoryRequirement& s)
{
    MemoryRequirement l = r;
    uint32_t p = 0;
    for (uint32_t i = 0; i < kMemoryKindCount; ++i) {
        uint32_t a = 1;
        for (uint32_t j = i + 1; j < kMemoryKindCount; ++j) {
            // Kinds 2 and 3 take no room in the image, so nothing is padded for their sake.
            if (j == 2 || j == 3)
                continue;
            if (r.kinds[j].size != 0) {
                a = s.kinds[j].alignment > r.kinds[j].alignment ? s.kinds[j].alignment : r.kinds[j].alignment;
                break;
            }
        }
        if (r.kinds[i].size == 0)
            continue;
        // Here p is the position in the image, which only the stored kinds 0 and 1 advance.
        if (i <= 1)
            p += r.kinds[i].size;
        const uint32_t filler = RoundUp(p, a) - p;
        if (i <= 1)
            p += filler;
        l.kinds[i].size = r.kinds[i].size + filler;
        l.kinds[i].alignment = s.kinds[i].alignment > r.kinds[i].alignment ? s.kinds[i].alignment : r.kinds[i].alignment;
    }
    return l;
}

bool ArenaWriter::Begin(ArenaContext* c, Arena* a, uint32_t start)
{
    if (!c || !a || !a->IsLive() || !a->Manifest())
        return false;
    c->arena = a;
    c->startOffset = start;
    c->currentOffset = start;
    c->nextEntry = 0;
    c->requirement = MemoryRequirement{};
    c->failed = false;
    c->written = 0;
    for (uint32_t i = 0; i < a->EntryCount(); ++i)
        a->Entry(i)->savedOffset = 0;
    c->requirement.Add(kMemoryMain, kArenaHeaderSize, 1);
    // The manifest frame: the manifest and its sections.
    const uint32_t total = Arena::ManifestSize(a->TypeCount(), a->ExternalCount());
    // Reserved before any entry is placed, because StartSink emits the manifest straight after the
    // header. The size has to match what is emitted there, or the objects' offsets would not fit.
    c->requirement.Add(kMemoryMain, total, 1);
    c->currentOffset = start + MainPosition(c);
    return true;
}

// Handles one entry per call and returns 1; after the last entry it places the trailing arrays and
// returns 0. The caller must stop at the first 0, as a further call would reserve those arrays
// again.
int ArenaWriter::LayoutStep(ArenaContext* c)
{
    Arena* a = c->arena;
    if (!a || c->failed)
        return 0;
    // 1. A merged name table for the names collected while writing.
    if (c->nextEntry >= a->EntryCount() && !c->nameTables.empty() && !c->nameTableAdded) {
        // Set before merging, so the merge is tried once even if it yields no table. A table that
        // is added raises the entry count, and the same call goes on to place it like any other
        // entry.
        c->nameTableAdded = true;
        c->mergedNames = NameTable::Merge(c->nameTables.data(), c->nameTables.size(), c->allocator, &c->mergedNamesSize);
        if (c->mergedNames) {
            MemoryBlocks b;
            b.blocks[0] = c->mergedNames;
            MemoryRequirement r;
            r.kinds[0] = {c->mergedNamesSize, 4};
            if (a->AddObject(b, r, NameTable::kTypeId) == kNoReference) {
                c->failed = true; // no dictionary room for the names
                return 0;
            }
        }
    }
    // 2. The dictionary and the sub-reference arrays.
    if (c->nextEntry >= a->EntryCount()) {
        // The dictionary can only be sized now, since the name table may have added an entry. With
        // 5 sub-references and pairs at 2000, the pairs take 40 bytes, and the records start at
        // 2040 and take 120.
        c->requirement.Align(kMemoryMain, 4);
        c->dictionaryOffset = MainPosition(c);
        c->requirement.Add(kMemoryMain, kDictionaryEntrySize * a->EntryCount(), 4);
        c->requirement.Align(kMemoryMain, 4);
        c->pairsOffset = MainPosition(c);
        c->requirement.Add(kMemoryMain, 8 * c->subCount, 4);
        c->requirement.Align(kMemoryMain, 4);
        c->recordsOffset = MainPosition(c);
        c->requirement.Add(kMemoryMain, 24 * c->subCount, 4);
        c->currentOffset = c->startOffset + MainPosition(c);
        return 0;
    }
    // 3. The entry's place.
    const uint32_t index = c->nextEntry++;
    DictionaryEntry* e = a->Entry(index);
    if (!AlignmentValid(e->alignment)) {
        c->failed = true;
        return 0;
    }
    e->typeIndex = FindTypeIndex(a, e->typeId);
    if (e->typeIndex == 0xFFFFFFFFu) {
        c->failed = true; // a type the arena's types section does not list
        return 0;
    }
    if (IsBaseResourceType(e->typeId)) {
        const uint32_t kind = e->typeId - 0x1002F;
        if (kind < 1 || kind >= kMemoryKindCount) {
            c->failed = true;
            return 0;
        }
        // An offset within the kind's own block, without the start offset: 100 bytes used and an
        // alignment of 16 give 112.
        e->savedOffset = RoundUp(c->requirement.kinds[kind].size, e->alignment);
        c->requirement.Add(kind, e->size, e->alignment);
    } else {
        // The position is rounded relative to the image and the start added afterwards: start
        // 4096, position 1001 and alignment 16 give 4096 + 1008 = 5104. The loader subtracts the
        // start again as its base.
        e->savedOffset = c->startOffset + RoundUp(MainPosition(c), e->alignment);
        c->requirement.Add(kMemoryMain, e->size, e->alignment);
    }
    // 4. Make the object position-independent.
    if (e->typeId > 4) {
        TypeRecord* r = TypeRegistry::Find(e->typeId);
        if (!r) {
            c->failed = true;
            return 0;
        }
        // The arena knows its writer only while the callback and the reference below are being
        // made; it is cleared again right after.
        a->SetActiveWriter(c);
        c->unfixBytes = 0;
        if (r->Unfix)
            r->Unfix(a->EntryObject(index), c);
        // Once the merged table has its place, its reference goes into the arena's names section,
        // where StartSink picks it up for the image.
        if (c->nameTableAdded && c->mergedNames && a->EntryObject(index) == c->mergedNames) {
            uint32_t reference = 0;
            if (a->MakeReference(c->mergedNames, &reference))
                Store32(a->Section(3) + 8, reference);
        }
        a->SetActiveWriter(nullptr);
        // Room the type asked for during Unfix is reserved directly behind its object, ahead of
        // the next entry.
        c->requirement.Add(kMemoryMain, c->unfixBytes, 1);
    }
    c->currentOffset = c->startOffset + MainPosition(c);
    return 1;
}

int ArenaWriter::SetSink(ArenaContext* c, ArenaContext::WriteFn write)
{
    c->write = write;
    c->writeUser = nullptr;
    return StartSink(c);
}

int ArenaWriter::SetSinkWithUserData(ArenaContext* c, ArenaContext::WriteUserFn write, void* userData)
{
    c->write = nullptr;
    c->writeUser = write;
    c->userData = userData;
    return StartSink(c);
}

int ArenaWriter::StartSink(ArenaContext* c)
{
    Arena* a = c->arena;
    if (!a || c->failed || !c->allocator)
        return 0;
    c->layout = DeriveLayout(c->requirement, a->Requirement());
    const uint32_t mainAlignment = c->layout.kinds[0].alignment;
    // Entry offsets were rounded relative to the image, so they are only aligned in the output if
    // the image itself starts on the main alignment. Without a sink this does not matter.
    if (mainAlignment > 1 && c->startOffset % mainAlignment != 0 && (c->write || c->writeUser))
        return 0;
    MemoryRequirement staging = c->layout;
    // The main part goes straight to the sink; only the other kinds need blocks to be gathered in.
    staging.kinds[0] = {0, 1};
    c->allocator->Alloc(&c->staging, staging, 0);
    for (uint32_t k = 1; k < kMemoryKindCount; ++k) {
        c->stagingPosition[k] = 0;
        if (staging.kinds[k].size == 0)
            continue;
        if (!c->staging.blocks[k]) {
            c->failed = true;
            return 0;
        }
        // Cleared so that alignment gaps between entries and the filler at the end hold zeros.
        std::memset(c->staging.blocks[k], 0, staging.kinds[k].size);
    }
    c->written = 0;
    c->nextEntry = 0;
    c->finished = false;

    // The header: the arena's own with the image's fields.
    uint8_t header[kArenaHeaderSize];
    std::memcpy(header, a, kArenaHeaderSize);
    // The image's capacity is its entry count, so it has no spare entries. The count itself, at
    // 36, comes with the copied header.
    Store32(header + 32, a->EntryCount());
    Store32(header + 40, mainAlignment);
    Store32(header + 44, 0);
    // The dictionary's offset includes the start, while the manifest's below does not; the loader
    // subtracts the base from the first only.
    Store32(header + 48, c->startOffset + c->dictionaryOffset);
    Store32(header + 52, kArenaHeaderSize);
    Store32(header + 56, c->startOffset);
    Store32(header + 60, 0);
    Store32(header + 64, 0);
    // The layout includes the filler, so the loader finds the disposable data at exactly the main
    // size written here.
    std::memcpy(header + 68, &c->layout, sizeof(MemoryRequirement));
    std::memset(header + 132, 0, 20);
    c->Emit(header, kArenaHeaderSize, 0);

    // The manifest and its sections, laid out one after the other.
    const uint8_t* m = a->Manifest();
    const uint32_t types = a->TypeCount();
    const uint32_t arenas = a->ExternalCount();
    const uint32_t total = Arena::ManifestSize(types, arenas);
    uint8_t fixed[28];
    // Offsets from the manifest, each section following the one before. With 10 types and 3 arenas
    // they are 28, 80, 116 and 144, and the names section ends at 156.
    const uint32_t typesAt = 28, arenasAt = typesAt + 12 + 4 * types, subAt = arenasAt + 12 + 8 * arenas,
                   namesAt = subAt + 28;
    Store32(fixed + 0, kTypeManifest);
    Store32(fixed + 4, 4);
    Store32(fixed + 8, 12);
    Store32(fixed + 12, typesAt);
    Store32(fixed + 16, arenasAt);
    Store32(fixed + 20, subAt);
    Store32(fixed + 24, namesAt);
    c->Emit(fixed, 28, 0);
    // Types: type id, count, array offset, ids.
    uint8_t word[12];
    Store32(word, kTypeTypesSection);
    Store32(word + 4, types);
    Store32(word + 8, 12);
    c->Emit(word, 12, 0);
    for (uint32_t i = 0; i < types; ++i) {
        Store32(word, a->TypeIdAt(i));
        c->Emit(word, 4, 0);
    }
    // External arenas: type id, count, dictionary array offset, ids, room for the array.
    Store32(word, kTypeExternalSection);
    Store32(word + 4, arenas);
    Store32(word + 8, 12 + 4 * arenas);
    c->Emit(word, 12, 0);
    for (uint32_t i = 0; i < arenas; ++i) {
        // An external arena that is present supplies its current id; otherwise the id on record is
        // kept.
        Arena* other = a->ExternalArena(i);
        Store32(word, other ? other->Id() : a->ExternalIdAt(i));
        c->Emit(word, 4, 0);
    }
    c->Emit(nullptr, 0, 4 * arenas);
    // Sub-references.
    uint8_t sub[28];
    Store32(sub + 0, kTypeSubReferenceSection);
    Store32(sub + 4, kArenaHeaderSize + total);
    Store32(sub + 8, 0);
    Store32(sub + 12, 0);
    // Both array offsets are relative to the image, without the start, as the loader reads them.
    Store32(sub + 16, c->recordsOffset);
    Store32(sub + 20, c->pairsOffset);
    Store32(sub + 24, c->subCount);
    c->Emit(sub, 28, 0);
    // Names: type id, its second word, the name table's reference.
    const uint8_t* names = m + Load32(m + 24);
    Store32(word, kTypeNamesSection);
    Store32(word + 4, Load32(names + 4));
    Store32(word + 8, Load32(names + 8));
    c->Emit(word, 12, 0);
    // The reference is only for the image: the live arena keeps none.
    if (c->nameTableAdded)
        Store32(a->Section(3) + 8, 0);
    return 1;
}

// Writes one entry per call and returns 1. The call after the last entry emits everything that
// follows the objects, sets finished and returns 0.
int ArenaWriter::WriteStep(ArenaContext* c)
{
    Arena* a = c->arena;
    if (!a || c->failed)
        return 0;
    if (c->finished)
        return 0;
    if (c->nextEntry < a->EntryCount()) {
        const uint32_t index = c->nextEntry++;
        DictionaryEntry* e = a->Entry(index);
        const void* object = a->EntryObject(index);
        if (IsBaseResourceType(e->typeId)) {
            const uint32_t kind = e->typeId - 0x1002F;
            // Repeats the rounding LayoutStep used, so the bytes land at the entry's savedOffset:
            // from position 50 with alignment 16 an entry goes to 64, and 100 bytes move the
            // position to 164.
            const uint32_t at = RoundUp(c->stagingPosition[kind], e->alignment);
            // Only the disposable kind is stored; the uninitialised kinds keep their sizes.
            if (kind == kMemoryDisposable && object && e->size && uint64_t(at) + e->size <= c->layout.kinds[kind].size)
                std::memcpy(static_cast<uint8_t*>(c->staging.blocks[kind]) + at, object, e->size);
            c->stagingPosition[kind] = at + e->size;
            return 1;
        }
        const uint64_t target = uint64_t(e->savedOffset) - c->startOffset;
        // Being past the target means more bytes went out than the layout reserved, and the
        // padding below would wrap to a huge value.
        if (target < c->written || (e->size && !object)) {
            c->failed = true;
            return 0;
        }
        // The bytes go out while the object is still as Unfix left it; only then does Refix get
        // the live object. The gap up to the target is padded first.
        c->Emit(object, e->size, uint32_t(target - c->written));
        if (e->typeId > 4)
            if (TypeRecord* r = TypeRegistry::Find(e->typeId); r && r->Refix)
                r->Refix(const_cast<void*>(object), e->savedOffset, c);
        return 1;
    }
    // The dictionary, the sub-reference arrays, then the disposable data.
    if (c->dictionaryOffset < c->written) {
        c->failed = true;
        return 0;
    }
    c->Emit(nullptr, 0, uint32_t(c->dictionaryOffset - c->written));
    for (uint32_t i = 0; i < a->EntryCount(); ++i) {
        const DictionaryEntry* e = a->Entry(i);
        // The stored object field is the offset from the layout pass. It goes into a copy, so the
        // live entry keeps its own.
        const DictionaryEntry out{e->savedOffset, 0, e->size, e->alignment, e->typeIndex, e->typeId};
        c->Emit(&out, sizeof out, 0);
    }
    c->Emit(nullptr, 0, uint32_t(c->pairsOffset - c->written));
    for (uint32_t i = 0; i < c->subCount; ++i) {
        uint8_t pair[8];
        Store32(pair, c->pairs[i].reference);
        Store32(pair + 4, c->pairs[i].offset);
        c->Emit(pair, 8, 0);
    }
    c->Emit(nullptr, 0, uint32_t(c->recordsOffset - c->written));
    c->Emit(nullptr, 0, 24 * c->subCount); // rebuilt on load
    // Pads the main part to its full laid-out size, because Prepare copies block 1 from exactly
    // that position.
    c->Emit(nullptr, 0, uint32_t(c->layout.kinds[0].size - c->written));
    if (c->layout.kinds[1].size)
        c->Emit(c->staging.blocks[1], c->layout.kinds[1].size, 0);
    c->finished = true;
    return 0;
}

} // namespace tz::core
