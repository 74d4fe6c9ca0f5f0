#pragma once
// The record that drives one arena write or one arena load, step by step.

#include "platform/src/core/MemoryRequirement.h"

#include <cstdint>
#include <vector>

namespace tz::core {

class Arena;
class IAllocator;
class INameAdder;
class INameFinder;
class NameTable;

// A sub-reference pair as stored in an image: the reference of the containing object and
// the byte offset into it.
struct SubReferencePair
{
    uint32_t reference;
    uint32_t offset;
};
static_assert(sizeof(SubReferencePair) == 8);

// A sub-reference record while an arena is written (in memory only).
struct SubReferenceRecord
{
    const void* target;
    uint32_t words[4];
};

struct ArenaContext
{
    using WriteFn = void (*)(const void* data, uint32_t length, uint32_t filler);
    using WriteUserFn = void (*)(const void* data, uint32_t length, uint32_t filler, void* userData);

    Arena* arena = nullptr;

    // Write sink.
    WriteFn write = nullptr;
    WriteUserFn writeUser = nullptr;
    void* userData = nullptr;

    uint32_t startOffset = 0;
    uint32_t currentOffset = 0;    // stream position while laying out
    uint32_t dictionaryOffset = 0; // image-relative
    uint32_t pairsOffset = 0;
    uint32_t recordsOffset = 0;
    uint64_t written = 0; // image bytes written so far
    MemoryRequirement requirement;
    MemoryRequirement layout;
    MemoryBlocks staging;
    uint32_t stagingPosition[kMemoryKindCount] = {};
    IAllocator* allocator = nullptr;

    INameAdder* nameAdder = nullptr;
    INameFinder* nameFinder = nullptr;
    std::vector<NameTable*> nameTables; // collected while writing
    NameTable* mergedNames = nullptr;
    uint32_t mergedNamesSize = 0;
    bool nameTableAdded = false;

    // Growable sub-reference arrays.
    SubReferencePair* pairs = nullptr;
    SubReferenceRecord* records = nullptr;
    uint32_t subCount = 0;
    uint32_t subCapacity = 0;

    uint32_t nextEntry = 0;
    uint32_t unfixBytes = 0; // bytes an Unfix reports beyond the object
    bool finished = false;   // the last write step ran
    bool failed = false;     // a write step met something it must not write

    // Loading.
    int* result = nullptr;
    uint32_t savedBase = 0;
    uint32_t currentSavedOffset = 0;
    uint32_t currentSize = 0; // size of the entry being fixed up
    NameTable* currentNames = nullptr;
    uint32_t fixedCount = 0; // entries whose Fixup succeeded, in order
    bool loading = false;

    static void Init(ArenaContext* context);
    // Frees the staging blocks and the growable arrays; ends a write or a load.
    static void Finish(ArenaContext* context);

    // Called by an Unfix: bytes it adds to main memory.
    void ReportBytes(uint32_t bytes) { unfixBytes += bytes; }
    // Called through the name services while writing: a table whose names the image keeps.
    void CollectNameTable(NameTable* table);

    // Adds a sub-reference {reference, offset} for target; returns its index or
    // 0xFFFFFFFF when the arrays cannot grow.
    uint32_t AddSubReference(const void* target, uint32_t reference, uint32_t offset);
    void Emit(const void* data, uint32_t length, uint32_t filler);
};

} // namespace tz::core
