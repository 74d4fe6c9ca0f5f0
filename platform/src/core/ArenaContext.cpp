/*
 * Runs the start and end of one arena write or load, and supplies the services a write uses in
 * between. Init resets the record and picks up the process-wide allocator and name services.
 * During a write, name tables and sub-references gather in the record while Emit passes bytes to
 * the sink and counts them. Finish detaches the record from its arena and releases what it
 * gathered.
 */
#include "platform/src/core/ArenaContext.h"

#include "platform/src/core/Allocator.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/NameTable.h"

#include <cstring>

namespace tz::core {

void ArenaContext::Init(ArenaContext* context)
{
    *context = ArenaContext{};
    context->allocator = GetAllocator();
    context->nameAdder = GetProcessNameAdder();
    context->nameFinder = GetProcessNameFinder();
}

void ArenaContext::Finish(ArenaContext* context)
{
    IAllocator* a = context->allocator;
    // Another context may be the arena's writer by now; its registration must stay.
    if (context->arena && context->arena->ActiveWriter() == context)
        context->arena->SetActiveWriter(nullptr);
    if (context->loading && context->result && *context->result == 0 && context->arena)
        context->arena->Forget(); // a failed load leaves no live arena behind
    if (a) {
        a->Free(&context->staging);
        a->FreeBlock(context->pairs);
        a->FreeBlock(context->records);
    }
    context->staging = MemoryBlocks{};
    context->pairs = nullptr;
    context->records = nullptr;
    context->subCount = context->subCapacity = 0;
    if (context->nameTableAdded && context->arena && context->mergedNames) {
        // The merged table was entered for the image only; its memory goes now.
        const uint32_t last = context->arena->EntryCount();
        // Pop only if the last entry is still the merged table, and before the free below, so the
        // dictionary never keeps an entry for released memory.
        if (last > 0 && context->arena->EntryObject(last - 1) == context->mergedNames)
            context->arena->PopEntry();
    }
    if (context->mergedNames && a)
        a->FreeBlock(context->mergedNames);
    context->mergedNames = nullptr;
    context->nameTableAdded = false;
    context->nameTables.clear();
}

void ArenaContext::CollectNameTable(NameTable* table)
{
    if (!table)
        return;
    // A table collected twice is kept once, in first-seen order.
    for (NameTable* t : nameTables)
        if (t == table)
            return;
    nameTables.push_back(table);
}

uint32_t ArenaContext::AddSubReference(const void* target, uint32_t reference, uint32_t offset)
{
    if (subCount >= kMaxEntries || !allocator)
        return kNoReference;
    if (subCount == subCapacity) {
        // Capacity runs 16, 32, 64 and so on, so the 17th add reallocates to 32.
        uint32_t capacity = subCapacity ? subCapacity * 2 : 16;
        if (capacity > kMaxEntries)
            capacity = kMaxEntries;
        auto* newPairs = static_cast<SubReferencePair*>(allocator->AllocBlock(capacity * sizeof(SubReferencePair), 4));
        auto* newRecords = static_cast<SubReferenceRecord*>(
            allocator->AllocBlock(capacity * sizeof(SubReferenceRecord), alignof(SubReferenceRecord)));
        // The old arrays are released only after both allocations succeed, so a failure leaves
        // existing pairs, records and indices intact.
        if (!newPairs || !newRecords) {
            allocator->FreeBlock(newPairs);
            allocator->FreeBlock(newRecords);
            return kNoReference;
        }
        if (subCount) {
            std::memcpy(newPairs, pairs, subCount * sizeof(SubReferencePair));
            std::memcpy(newRecords, records, subCount * sizeof(SubReferenceRecord));
        }
        allocator->FreeBlock(pairs);
        allocator->FreeBlock(records);
        pairs = newPairs;
        records = newRecords;
        subCapacity = capacity;
    }
    // Both arrays share one index, which is the value returned.
    pairs[subCount] = {reference, offset};
    records[subCount] = SubReferenceRecord{target, {0, 0, 0, 0}};
    return subCount++;
}

void ArenaContext::Emit(const void* data, uint32_t length, uint32_t filler)
{
    if (write)
        write(data, length, filler);
    else if (writeUser)
        writeUser(data, length, filler, userData);
    // Counted even with no sink set; length 100 with filler 28 adds 128. Widening first keeps the
    // sum from wrapping at 32 bits.
    written += uint64_t(length) + filler;
}

} // namespace tz::core
