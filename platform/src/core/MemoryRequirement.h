#pragma once
// The memory an object needs of each of the four memory kinds, and the blocks that
// satisfy it. MemoryRequirement is also part of the arena image, so it is a stored form.

#include <cstddef>
#include <cstdint>

namespace tz::core {

enum MemoryKind : uint32_t
{
    kMemoryMain = 0,
    kMemoryDisposable = 1,
    kMemoryUninitialized = 2,
    kMemoryDisposableUninitialized = 3,
    kMemoryKindCount = 4,
};

// "main memory", "disposable", "uninitialized", "disposable uninitialized".
const char* MemoryKindName(uint32_t kind);
inline bool IsDisposableKind(uint32_t kind) { return kind == 1 || kind == 3; }

// Rounds x up to a multiple of a (a power of two, or 0/1 for none), 32-bit wrap.
inline uint32_t RoundUp(uint32_t x, uint32_t a) { return a > 1 ? uint32_t((x + a - 1) & ~(a - 1)) : x; }

struct MemoryRequirement
{
    struct Pair
    {
        uint32_t size;
        uint32_t alignment;
    };
    Pair kinds[kMemoryKindCount] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}};

    static MemoryRequirement Empty() { return MemoryRequirement{}; }

    void Align(uint32_t kind, uint32_t alignment);
    void Add(uint32_t kind, uint32_t size, uint32_t alignment);
    void AddAll(const MemoryRequirement& other);
    // Sum of the sizes (without overflow checks the callers need separately).
    bool operator==(const MemoryRequirement& o) const;
};
static_assert(sizeof(MemoryRequirement) == 32);

struct MemoryBlocks
{
    void* blocks[kMemoryKindCount] = {nullptr, nullptr, nullptr, nullptr};
};

} // namespace tz::core
