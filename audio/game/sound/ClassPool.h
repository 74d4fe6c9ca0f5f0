// Sound::cClassPool: the blocks of one class of the game's voices and sounds. Requests of
// exactly the class's size come from a free list that a growable pool refills with chunks
// from the heap; requests of any other size (a larger derived class) go to the heap. Neither
// throws: a pool that cannot grow gives null, and the class's `new` then gives null too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Sound
{

class cClassPool
{
public:
    // `chunks` limits the chunks the pool may ever take, as LimitGrowth; the first is taken
    // at once.
    cClassPool(size_t size, size_t alignment, int32_t chunks = -1);
    ~cClassPool();
    cClassPool(const cClassPool&) = delete;
    cClassPool& operator=(const cClassPool&) = delete;

    // Null when the pool needs a chunk it cannot get (or the heap refuses another size).
    void* Allocate(size_t size) noexcept;
    // A block of the class's size goes back to the free list; any other size to the heap.
    void Free(void* block, size_t size) noexcept;

    // Blocks of the class's size handed out and not yet freed.
    uint32_t Live() const;
    // How many more chunks the pool may add; negative: as many as the heap gives. Lets a test
    // fill the pool.
    void LimitGrowth(int32_t chunks);

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace Sound

// The class-specific allocation of a pooled class `T`, whose pool is `T::Pool()`.
#define QM_SOUND_POOLED(T)                                                                                     \
    static ::Sound::cClassPool& Pool()                                                                         \
    {                                                                                                          \
        static auto* pool = new ::Sound::cClassPool(sizeof(T), alignof(T)); /* lives to the end */            \
        return *pool;                                                                                          \
    }                                                                                                          \
    static void* operator new(size_t size) noexcept { return Pool().Allocate(size); }                        \
    static void operator delete(void* block, size_t size) noexcept { Pool().Free(block, size); }
