/*
 * Allocates through CoreAllocator and through its AudioAllocator base, checks the address
 * arithmetic, writes to blocks and gives each one back.
 */
#include "audio/game/layer/CoreAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(CoreAllocator, BlocksOfTheGeneralHeapWithTheAskedAlignment)
{
    Audio::CoreAllocator allocator;
    tz::audio::core::AudioAllocator& middleware = allocator;
    for (const uint32_t alignment : {16u, 64u, 4096u})
    {
        void* block = middleware.Alloc(1000, "tz::audio::core::Chorus::DelayBuffer", 1, alignment, 0);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << alignment;
        std::memset(block, 0x5A, 1000);
        middleware.Free(block, 0);
    }
    // The offset of 8 moves the aligned point into the block: address plus 8 is a multiple of 32,
    // so the address modulo 32 is 24.
    void* offset = allocator.AllocAligned(100, "x", 0, 32, 8, "file", 1);
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ((reinterpret_cast<uintptr_t>(offset) + 8) % 32, 0u);
    allocator.Free(offset, 100);
    void* plain = allocator.Alloc(24, "y", 0, "file", 2);
    ASSERT_NE(plain, nullptr);
    std::memset(plain, 1, 24);
    allocator.Free(plain, 0);
    allocator.Free(nullptr, 0);
}
