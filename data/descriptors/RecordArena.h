#pragma once
// The record arena: one address range, reserved at once and committed as it fills, from which
// the out-of-line data of reflected records (texts, array elements, sub-records) is taken, so
// that a record's pointer fields can be 32-bit offsets from the arena's base (0 = null).
//
// Blocks are served from power-of-two size classes, each with its own free list, and from a
// bump pointer; any thread may allocate and free. Threads keep a few freed small blocks of the
// process-wide arena for themselves and return them to the shared lists when they end. A full arena, a request too large and a free
// of anything but a live block fail cleanly (0 or false). Under AddressSanitizer a freed block
// is poisoned until it is handed out again. Immortal blocks (static texts that defaults and
// hooks point at) are never freed: freeing one is refused.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace OV {

class cRecordArena
{
public:
    // Reserves reserveBytes of address space (at most 4 GiB - 1); commits in steps of
    // commitStep bytes. A failed reservation leaves an arena that serves nothing.
    explicit cRecordArena(size_t reserveBytes, size_t commitStep = size_t(1) << 20);
    ~cRecordArena();
    cRecordArena(const cRecordArena&) = delete;
    cRecordArena& operator=(const cRecordArena&) = delete;

    // The process-wide arena of record data.
    static cRecordArena& Global();

    // The offset of a new block of at least bytes (8-byte aligned, contents undefined), or 0
    // when the arena is full or bytes is 0.
    uint32_t Allocate(size_t bytes);
    // Returns a block to its free list; false (nothing done) for 0, an immortal block, a block
    // already free or an offset that is not a block's.
    bool Free(uint32_t offset);
    // A block that is never freed; 0 when the arena is full.
    uint32_t AllocateImmortal(size_t bytes);

    // A new block holding text and its terminator (length bytes of text, or up to its
    // terminator when length is -1); 0 for a null text or a full arena.
    uint32_t NewText(const char* text, ptrdiff_t length = -1);
    // The same in an immortal block.
    uint32_t NewImmortalText(const char* text);

    // The address of offset, or null for 0 and offsets outside the used range.
    void* Resolve(uint32_t offset) const
    {
        return offset && offset < mTop.load(std::memory_order_acquire) ? mBase + offset : nullptr;
    }
    // The offset of an address inside the used range, 0 for null or an address outside it.
    uint32_t OffsetOf(const void* address) const;

    // The usable size of the live block at offset, 0 when it is not one.
    size_t BlockSize(uint32_t offset) const;

    bool IsValid() const { return mBase != nullptr; }
    size_t Reserved() const { return mReserved; }
    size_t Committed() const;

private:
    struct Header;
    struct ThreadCache;
    static constexpr int kClassCount = 32;

    static ThreadCache& LocalCache();
    void FlushThreadCache(ThreadCache& cache);

    Header* HeaderOf(uint32_t offset) const;
    uint32_t Carve(size_t total, uint32_t classIndex);

    uint8_t* mBase = nullptr;
    size_t mReserved = 0;
    size_t mCommitStep = 0;
    std::atomic<uint32_t> mTop{0};  // end of the carved range
    size_t mCommitted = 0;          // under mCarveLock
    mutable std::mutex mCarveLock;
    struct FreeList
    {
        std::mutex mLock;
        uint32_t mHead = 0;
    };
    FreeList mFree[kClassCount];
};

} // namespace OV
