/*
 * Runs VideoRenderableAllocator on a counting heap and checks which plane sizes each format and
 * plane count gives, and that refused requests leave the renderable empty. Each case hands its own
 * recorder to Initialise, so the allocator's requests show up in that recorder's counters and name
 * list, which the test reads afterwards. In the first test FreeBuffers has to run before the live
 * count is compared with zero.
 */
#include "sharing/movie/VideoRenderableAllocator.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Movie;

// Records the names of the blocks and counts the live ones; refuses blocks above a size limit
// and every block after a number of them.
class cRecordingAllocator : public Zo::ICoreAllocator
{
public:
    void* Alloc(size_t size, const char* name, int flags, size_t, size_t) override { return Alloc(size, name, flags); }
    void* Alloc(size_t size, const char* name, int) override
    {
        // A refusal returns before the counters move, so it neither uses up the quota nor shows in
        // mLive.
        if (size > mLimit || mAllowed == 0)
            return nullptr;
        --mAllowed;
        mNames.push_back(name);
        ++mLive;
        return std::malloc(size);
    }
    void Free(void* block, size_t) override
    {
        // Counts down for a null block too, so a stray Free(nullptr) would push mLive below the 0
        // the tests expect.
        --mLive;
        std::free(block);
    }
    size_t mLimit = ~size_t{0};
    int mAllowed = 1 << 30;
    int mLive = 0;
    std::vector<std::string> mNames;
};

TEST(VideoRenderableAllocatorTest, BuffersByFormatAndPlanes)
{
    const struct
    {
        uint32_t format;
        uint32_t planes;
        // Bytes per plane at 64 x 48; an empty list means the request must be refused. Format 0
        // takes 4608 bytes either way: one block, or 3072 + 768 + 768.
        std::vector<uint32_t> sizes;
    } cases[] = {
        {0, 1, {64 * 48 / 2 * 3}},
        {1, 1, {64 * 48 / 2 * 3}},
        {0, 3, {64 * 48, 64 * 48 / 4, 64 * 48 / 4}},
        {2, 1, {64 * 48 * 3}},
        {3, 1, {64 * 48 * 4}},
        {3, 3, {}},
        {2, 2, {}},
        {5, 1, {}},
    };
    for (const auto& c : cases)
    {
        cRecordingAllocator memory;
        VideoRenderableAllocator allocator;
        allocator.Initialise(&memory);
        VideoRenderable r;
        EXPECT_EQ(allocator.AllocateBuffers(&r, 64, 48, c.format, c.planes), !c.sizes.empty()) << c.format << " " << c.planes;
        for (size_t i = 0; i < 3; ++i)
        {
            // Planes past the list expect size 0 and a null pointer, so the same loop covers
            // single-buffer and refused cases.
            const uint32_t expected = i < c.sizes.size() ? c.sizes[i] : 0;
            EXPECT_EQ(r.mDataSize[i], expected) << c.format << " " << c.planes << " " << i;
            EXPECT_EQ(r.mpData[i] != nullptr, expected != 0) << c.format << " " << c.planes << " " << i;
        }
        EXPECT_EQ(r.mFormat, c.sizes.empty() ? uint32_t{kFormatNone} : c.format);
        for (const std::string& name : memory.mNames)
            EXPECT_EQ(name, "VideoRenderable data buffer");
        allocator.FreeBuffers(&r);
        EXPECT_EQ(memory.mLive, 0);
        EXPECT_EQ(r.mpData[0], nullptr);
        EXPECT_EQ(r.mWidth, 0u);
        EXPECT_EQ(r.mFormat, uint32_t{kFormatNone});
    }
}

TEST(VideoRenderableAllocatorTest, EmptySizeAndFailedAllocationGiveNoBuffers)
{
    cRecordingAllocator memory;
    VideoRenderableAllocator allocator;
    allocator.Initialise(&memory);
    VideoRenderable r;
    EXPECT_FALSE(allocator.AllocateBuffers(&r, 0, 48, 0, 1));
    EXPECT_FALSE(allocator.AllocateBuffers(&r, 64, 0, 0, 3));
    EXPECT_FALSE(allocator.AllocateBuffers(&r, 65536, 65536, 3, 1));  // 16 GiB does not fit a 32-bit size
    memory.mAllowed = 2;  // the third plane fails: the first two are returned
    EXPECT_FALSE(allocator.AllocateBuffers(&r, 64, 48, 0, 3));
    EXPECT_EQ(r.mpData[0], nullptr);
    EXPECT_EQ(r.mFormat, uint32_t{kFormatNone});
    EXPECT_EQ(memory.mLive, 0);
}

} // namespace
