/*
 * Lets tests find leaks, count allocations and force failures by allocation name. Both allocators
 * are thin fronts that pass their calls to a BlockRecord of their own, so their counts and
 * refusals are separate.
 */
#pragma once
// Allocators that record live blocks by name and can refuse one name: the text library's
// (Zo::ICoreAllocator) and the web engine's (IWebEngineAllocator).

#include "compat/webengine/WebEngine.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <cstdlib>
#include <map>
#include <string>

namespace WebTextTest {

struct BlockRecord
{
    std::map<void*, std::pair<std::string, size_t>> live;
    std::map<std::string, int> made;
    std::string refuse; // allocations under this name fail

    // A refused allocation returns null and is counted nowhere. A null name is recorded as the
    // empty one, and since an empty refuse turns refusal off, unnamed allocations cannot be
    // refused.
    void* Make(size_t size, const char* name, size_t alignment)
    {
        const std::string tag = name ? name : "";
        if (!refuse.empty() && tag == refuse)
            return nullptr;
        alignment = alignment < 16 ? 16 : alignment;
        // aligned_alloc wants a size that is a multiple of the alignment, so 20 bytes at 16 become
        // 32. The record keeps the 20 that were asked for.
        void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        live[p] = {tag, size};
        ++made[tag];
        return p;
    }
    void Drop(void* p)
    {
        if (p == nullptr)
            return;
        live.erase(p);
        std::free(p);
    }
    int Live(const std::string& name) const
    {
        int n = 0;
        for (const auto& [p, entry] : live)
            n += entry.first == name;
        return n;
    }
    // Counts successes since the start and does not go down on Drop, unlike Live.
    int Made(const std::string& name) const
    {
        auto it = made.find(name);
        return it == made.end() ? 0 : it->second;
    }
};

class RecordingCoreAllocator final : public Zo::ICoreAllocator
{
public:
    void* Alloc(size_t size, const char* name, int, size_t alignment, size_t) override
    {
        return blocks.Make(size, name, alignment);
    }
    void* Alloc(size_t size, const char* name, int) override { return blocks.Make(size, name, 16); }
    void Free(void* block, size_t) override { blocks.Drop(block); }

    BlockRecord blocks;
};

class RecordingEngineAllocator final : public ZoWebKit::IWebEngineAllocator
{
public:
    void* Allocate(size_t size, uint32_t, const char* name) override { return blocks.Make(size, name, 16); }
    void Free(void* pointer, size_t size) override
    {
        // The size has to be compared before Drop erases the record. It must equal the requested
        // size, not the rounded one: a 20-byte block freed as 32 counts as wrong.
        auto it = blocks.live.find(pointer);
        if (it != blocks.live.end() && it->second.second != size)
            wrongSizes++;
        blocks.Drop(pointer);
    }

    BlockRecord blocks;
    int wrongSizes = 0;
};

} // namespace WebTextTest
