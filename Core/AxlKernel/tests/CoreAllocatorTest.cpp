/*
 * Tests memory blocks allocated through ICoreAllocator, the adaptor that serves this interface
 * from a GeneralAllocator heap, and the template library's allocator. NewWithCoreAllocator puts a
 * header in front of each block that names the allocator, so DeleteWithCoreAllocator needs only
 * the block's address to free it. A recording allocator is used where a test has to see the exact
 * requests or force a failure. The adaptor tests build their heaps in a static buffer and use a
 * logging callback to see when a heap is released.
 */
#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/CoreAllocatorNew.h"
#include "Core/AxlKernel/memory/GeneralAllocator.h"
#include "Core/AxlKernel/memory/ZoSTLAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Zo::ICoreAllocator;

// Checks that the address plus offset is a multiple of the alignment, not the address itself. With
// alignment 64 and offset 8, an address ending at 56 passes, since 56 + 8 = 64.
bool IsAligned(const void* p, size_t alignment, size_t offset = 0)
{
    return (reinterpret_cast<uintptr_t>(p) + offset) % alignment == 0;
}

// Serves from the C heap and records every call.
class cRecordingAllocator : public ICoreAllocator
{
public:
    struct Call
    {
        size_t size;
        std::string name;
        int flags;
        size_t alignment;
        size_t offset;
    };

    void* Alloc(size_t size, const char* name, int flags, size_t alignment, size_t alignmentOffset = 0) override
    {
        // Recorded before the failure check, so refused requests are counted too. A null name
        // becomes an empty one, because a std::string must not be built from a null pointer.
        mAllocs.push_back({size, name ? name : "", flags, alignment, alignmentOffset});
        if (mFail)
            return nullptr;
        // posix_memalign accepts only alignments that are powers of two and multiples of the
        // pointer size, so smaller ones are raised to that size.
        void* p = nullptr;
        // The tests only ask for offsets that are multiples of the alignment.
        return posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) == 0 ? p : nullptr;
    }
    void* Alloc(size_t size, const char* name, int flags) override
    {
        // Forwards to the full form, so each request is recorded exactly once whichever overload
        // is called.
        return Alloc(size, name, flags, sizeof(void*), 0);
    }
    // Notes the address and size before releasing. std::free is the proper counterpart of
    // posix_memalign.
    void Free(void* block, size_t size = 0) override
    {
        mFrees.emplace_back(block, size);
        std::free(block);
    }

    std::vector<Call> mAllocs;
    std::vector<std::pair<void*, size_t>> mFrees;
    bool mFail = false;
};

TEST(CoreAllocator, DefaultAllocatorIsOneAdaptorOwningNothing)
{
    ICoreAllocator* a = Zo::GetDefaultCoreAllocator();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Zo::GetDefaultCoreAllocator(), a);
    EXPECT_EQ(Zo::IO::GetDefaultAllocator(), a);
    auto* adapter = dynamic_cast<Zo::CoreAllocatorAdapter*>(a);
    ASSERT_NE(adapter, nullptr);
    EXPECT_FALSE(adapter->OwnsAllocator());
}

TEST(CoreAllocator, DefaultAdaptorHonoursAlignmentAndOffset)
{
    ICoreAllocator* a = Zo::GetDefaultCoreAllocator();
    void* plain = a->Alloc(100, "Test/Plain", 0);
    ASSERT_NE(plain, nullptr);
    std::memset(plain, 0xAB, 100);
    a->Free(plain, 100);

    // The alignment holds for the address 8 bytes into the block, so the block's own address is
    // not a multiple of 64.
    void* aligned = a->Alloc(100, "Test/Aligned", 0, 64, 8);
    ASSERT_NE(aligned, nullptr);
    EXPECT_TRUE(IsAligned(aligned, 64, 8));
    std::memset(aligned, 0xCD, 100);
    a->Free(aligned);
    a->Free(nullptr); // ignored
}

TEST(CoreAllocator, NewWithCoreAllocatorRecordsTheDefaultAllocator)
{
    // Size 0 must also give a real block, as there is still a header to store and find again.
    for (size_t size : {size_t(0), size_t(1), size_t(24), size_t(4096)})
    {
        // Goes through three overloads: without an allocator, with a null one and with the size
        // alone. Each has to fall back to the default allocator and record that one in the header.
        for (int form = 0; form < 3; ++form)
        {
            void* block = form == 0   ? Zo::NewWithCoreAllocator(size, "Test/Block", 0)
                          : form == 1 ? Zo::NewWithCoreAllocator(size, nullptr, "Test/Block")
                                      : Zo::NewWithCoreAllocator(size);
            ASSERT_NE(block, nullptr) << size << " form " << form;
            EXPECT_TRUE(IsAligned(block, Zo::kCoreAllocatorBlockAlignment));
            EXPECT_EQ(Zo::GetCoreAllocatorOf(block), Zo::GetDefaultCoreAllocator());
            std::memset(block, 0x5A, size); // the whole size is usable
            Zo::DeleteWithCoreAllocator(block);
        }
    }
}

TEST(CoreAllocator, BlockIsFreedThroughTheAllocatorInItsHeader)
{
    cRecordingAllocator rec;
    void* block = Zo::NewWithCoreAllocator(40, &rec, "Test/Recorded");
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(rec.mAllocs.size(), 1u);
    const auto& call = rec.mAllocs[0];
    EXPECT_EQ(call.size, 40 + Zo::kCoreAllocatorHeaderSize);
    EXPECT_EQ(call.name, "Test/Recorded");
    EXPECT_EQ(call.flags, 0);
    EXPECT_EQ(call.alignment, Zo::kCoreAllocatorBlockAlignment);
    // The offset equals the header size, so the allocator aligns the address handed to the user
    // rather than the start of the header.
    EXPECT_EQ(call.offset, Zo::kCoreAllocatorHeaderSize);

    // The header's first word names the allocator.
    unsigned char* header = static_cast<unsigned char*>(block) - Zo::kCoreAllocatorHeaderSize;
    ICoreAllocator* stored = nullptr;
    std::memcpy(&stored, header, sizeof stored);
    EXPECT_EQ(stored, &rec);

    // Null has no header to read, so it must be ignored before any allocator is looked up.
    Zo::DeleteWithCoreAllocator(nullptr);
    EXPECT_TRUE(rec.mFrees.empty());
    Zo::DeleteWithCoreAllocator(block);
    ASSERT_EQ(rec.mFrees.size(), 1u);
    // The allocator must get back the address it returned, which is the header and not the user's
    // block.
    EXPECT_EQ(rec.mFrees[0].first, header);
    EXPECT_EQ(rec.mFrees[0].second, 0u);
}

TEST(CoreAllocator, FailuresGiveNull)
{
    cRecordingAllocator rec;
    rec.mFail = true;
    EXPECT_EQ(Zo::NewWithCoreAllocator(16, &rec, "Test/Fail"), nullptr);
    rec.mFail = false;
    // A size whose header would wrap is refused before the allocator is asked.
    const size_t before = rec.mAllocs.size();
    // Adding the header to this size would wrap around to a tiny number: with a header of 8 bytes
    // the sum would be 3. The allocator would then return a block far too small for the request.
    EXPECT_EQ(Zo::NewWithCoreAllocator(std::numeric_limits<size_t>::max() - 4, &rec, "Test/Huge"), nullptr);
    EXPECT_EQ(rec.mAllocs.size(), before);
}

TEST(CoreAllocator, DebugFormsForwardTheName)
{
    cRecordingAllocator rec;
    ICoreAllocator& a = rec;
    ICoreAllocator::DebugParams params{"Test/Debug", "file.cpp", 12};
    void* p = a.AllocDebug(8, params, 0);
    void* q = a.AllocDebug(8, params, 0, 32, 0);
    ASSERT_EQ(rec.mAllocs.size(), 2u);
    EXPECT_EQ(rec.mAllocs[0].name, "Test/Debug");
    EXPECT_EQ(rec.mAllocs[1].alignment, 32u);
    EXPECT_TRUE(IsAligned(q, 32));
    a.Free(p);
    a.Free(q);
}

// Counts living instances through the caller's pointer, and the initial value of mValue shows that
// the constructor really ran.
struct cTracked
{
    explicit cTracked(int* alive) : mpAlive(alive) { ++*mpAlive; }
    ~cTracked() { --*mpAlive; }
    int* mpAlive;
    double mValue = 1.5;
};

TEST(CoreAllocator, ObjectsAreConstructedAndDestroyedInTheirBlocks)
{
    int alive = 0;
    cRecordingAllocator rec;
    // Arguments after the name go to the constructor.
    cTracked* obj = Zo::NewObjectWithCoreAllocator<cTracked>(&rec, "Test/Object", &alive);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(obj->mValue, 1.5);
    Zo::DeleteObjectWithCoreAllocator(obj);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(rec.mFrees.size(), 1u);
    rec.mFail = true;
    // When the allocation fails the constructor must not run, which the unchanged count confirms.
    EXPECT_EQ(Zo::NewObjectWithCoreAllocator<cTracked>(&rec, "Test/Object", &alive), nullptr);
    EXPECT_EQ(alive, 0);
}

// Core memory for heaps made by the tests.
alignas(64) unsigned char gCore[256 * 1024];

// Passed to the adaptor as an untyped context pointer, which RecordRelease casts back; it must
// outlive the adaptor, whose destructor may trigger the call.
struct ReleaseLog
{
    Zo::CoreAllocatorAdapter* adapter = nullptr;
    GeneralAllocator* allocator = nullptr;
    int calls = 0;
};

void RecordRelease(Zo::CoreAllocatorAdapter* adapter, GeneralAllocator* allocator, void* context)
{
    auto* log = static_cast<ReleaseLog*>(context);
    log->adapter = adapter;
    log->allocator = allocator;
    ++log->calls;
}

TEST(CoreAllocator, AdaptorServesFromItsOwnHeap)
{
    GeneralAllocator heap(gCore, sizeof gCore, false, false);
    ReleaseLog log;
    {
        // The inner scope destroys the adaptor while the heap and the log still exist, so the
        // effect of its destructor can be checked afterwards.
        Zo::CoreAllocatorAdapter adapter(&heap, false, RecordRelease, &log);
        void* p = adapter.Alloc(200, "Test/Heap", 0);
        void* q = adapter.Alloc(200, "Test/Heap", 0, 64, 8);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(heap.Owns(p));
        EXPECT_TRUE(heap.Owns(q));
        EXPECT_TRUE(IsAligned(q, 64, 8));
        adapter.Free(p, 200);
        adapter.Free(q);
    }
    EXPECT_EQ(log.calls, 0); // not owned: the release function is not called
}

TEST(CoreAllocator, OwningAdaptorReleasesItsHeap)
{
    GeneralAllocator heap(gCore, sizeof gCore, false, false);
    ReleaseLog log;
    Zo::CoreAllocatorAdapter* adapterAddress = nullptr;
    {
        // This heap is on the stack and must not be deleted by the adaptor. The release function
        // takes over that step and only records its arguments.
        Zo::CoreAllocatorAdapter adapter(&heap, true, RecordRelease, &log);
        // The address is kept for comparison only; it is not dereferenced once the adaptor is
        // gone.
        adapterAddress = &adapter;
    }
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.adapter, adapterAddress);
    EXPECT_EQ(log.allocator, &heap);

    // Without a release function the adaptor shuts its heap down and deletes it (a leak or a
    // double delete would show under the address sanitizer).
    {
        Zo::CoreAllocatorAdapter adapter(new GeneralAllocator(gCore, sizeof gCore, false, false), true);
        void* p = adapter.Alloc(64, "Test/Owned", 0);
        EXPECT_NE(p, nullptr);
    }
}

TEST(CoreAllocator, TemplateLibraryAllocator)
{
    zostl::allocator* a = zostl::GetDefaultAllocator();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(zostl::GetDefaultAllocator(), a);
    EXPECT_STREQ(a->get_name(), "ZoSTL");
    void* p = a->allocate(48);
    // Here q + 16 is a multiple of 32, not q itself.
    void* q = a->allocate(48, 32, 16);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(IsAligned(q, 32, 16));
    // Both blocks are filled to their full size, so an overlap or a short block could be caught by
    // a memory checker.
    std::memset(p, 1, 48);
    std::memset(q, 2, 48);
    // The size given back is the one that was asked for, without any padding added for alignment.
    a->deallocate(p, 48);
    a->deallocate(q, 48);
    a->deallocate(nullptr, 0);
}

} // namespace
