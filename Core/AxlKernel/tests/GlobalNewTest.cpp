#include "Core/AxlKernel/memory/GlobalNew.h"

#include "Core/AxlKernel/memory/GeneralAllocator.h"
#include "Core/AxlKernel/memory/OSGlobal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace {

#if defined(QM_SYSTEM_HEAP) && QM_SYSTEM_HEAP
constexpr bool kSystemHeap = true;
#else
constexpr bool kSystemHeap = false;
#endif

bool Aligned(const void* p, size_t a) { return reinterpret_cast<uintptr_t>(p) % a == 0; }

// Allocates during static initialisation, possibly before the allocator's own file has been
// initialised.
struct cEarlyUser
{
    cEarlyUser() : p(new int(1)), owned(Zo::GetGlobalAllocator()->Owns(p)) {}
    int* p;
    bool owned;
};
cEarlyUser gEarlyUser;

TEST(GlobalNew, UsableDuringStaticInitialisation)
{
    ASSERT_NE(gEarlyUser.p, nullptr);
    EXPECT_EQ(*gEarlyUser.p, 1);
    EXPECT_EQ(gEarlyUser.owned, !kSystemHeap);
}

TEST(GlobalNew, GlobalAllocatorIsTheProcessRecord)
{
    GeneralAllocator* global = Zo::GetGlobalAllocator();
    ASSERT_NE(global, nullptr);
    EXPECT_TRUE(global->IsInitialised());
    Zo::StdC::OSGlobal* record = Zo::StdC::GetOSGlobal(Zo::kGlobalAllocatorId, nullptr);
    ASSERT_NE(record, nullptr);
    auto* header = static_cast<Zo::GlobalAllocatorRecordHeader*>(record);
    EXPECT_EQ(header->mVersion, 11100u);
    EXPECT_EQ(header->mFlag, 0u);
    EXPECT_EQ(Zo::GlobalAllocatorFromRecord(record), global);
    EXPECT_GE(record->mRefCount.load(), 2);
    // The module keeps its own reference: this release is not the last.
    EXPECT_FALSE(Zo::StdC::ReleaseOSGlobal(record));
}

TEST(GlobalNew, RecordsOfAnotherVersionAreRefused)
{
    Zo::GlobalAllocatorRecordHeader other;
    other.mVersion = 11099;
    EXPECT_EQ(Zo::GlobalAllocatorFromRecord(&other), nullptr);
    other.mVersion = 11100;
    other.mFlag = 1;
    EXPECT_EQ(Zo::GlobalAllocatorFromRecord(&other), nullptr);
}

TEST(GlobalNew, PlainNewGoesThroughTheConfiguredHeap)
{
    GeneralAllocator* global = Zo::GetGlobalAllocator();
    const uint64_t before = global->GetStats().mallocCount;
    int* p = new int(5);
    const uint64_t after = global->GetStats().mallocCount;
    EXPECT_EQ(global->Owns(p), !kSystemHeap);
    EXPECT_EQ(after > before, !kSystemHeap);
    delete p;
    int* arr = new int[100];
    EXPECT_EQ(global->Owns(arr), !kSystemHeap);
    delete[] arr;
}

TEST(GlobalNew, TaggedFormsAndDelete)
{
    char* p = new ("Test/Tagged", 0, 0, __FILE__, __LINE__) char[100];
    std::memset(p, 1, 100);
    delete[] p;
    struct Case
    {
        size_t alignment, offset;
    } cases[] = {{64, 0}, {64, 8}, {4096, 24}, {8, 0}};
    for (const Case& c : cases)
    {
        char* q = new (c.alignment, c.offset, "Test/Aligned", 0, 0, __FILE__, __LINE__) char[300];
        EXPECT_TRUE(Aligned(q + c.offset, c.alignment)) << c.alignment << "/" << c.offset;
        std::memset(q, 2, 300);
        delete[] q;
    }
    // Null and zero-byte requests.
    delete static_cast<int*>(nullptr);
    delete[] static_cast<char*>(nullptr);
    Zo::TaggedFree(nullptr);
    void* zero = ::operator new(0);
    EXPECT_NE(zero, nullptr);
    ::operator delete(zero);
    // Realloc through the tagged entry points keeps contents, also for offset blocks.
    void* r = Zo::TaggedAllocAligned(40, 64, 8, "Test/Realloc", 0);
    ASSERT_NE(r, nullptr);
    std::memset(r, 7, 40);
    r = Zo::TaggedRealloc(r, 4000, "Test/Realloc", 0);
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(r)[i], 7);
    Zo::TaggedFree(r);
}

TEST(GlobalNew, AlignedAndNothrowForms)
{
    struct alignas(128) Wide
    {
        char bytes[128];
    };
    Wide* w = new Wide();
    EXPECT_TRUE(Aligned(w, 128));
    delete w;
    EXPECT_EQ(::operator new(SIZE_MAX / 2, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](SIZE_MAX / 2, std::align_val_t(64), std::nothrow), nullptr);
    EXPECT_EQ(Zo::TaggedAlloc(SIZE_MAX - 4, "Test/Huge", 0), nullptr);
}

TEST(GlobalNewDeathTest, UnservableRequestEndsTheProgramNamingSizeAndTag)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const size_t huge = size_t(1) << 50;
    if (!kSystemHeap)
    {
        EXPECT_DEATH((void)::operator new[](huge, "Test/Huge", 0, 0u, __FILE__, __LINE__),
                     "cannot allocate 1125899906842624 bytes for \"Test/Huge\"");
        EXPECT_DEATH((void)::operator new[](SIZE_MAX - 8, 64, 0, "Test/Wrap", 0, 0u, __FILE__, __LINE__),
                     "cannot allocate 18446744073709551607 bytes for \"Test/Wrap\"");
    }
    // The same path over an allocator of its own works in every build.
    GeneralAllocator heap;
    EXPECT_DEATH((void)Zo::AllocateOrDie(heap, huge, 0, 0, "Test/Own", 0),
                 "cannot allocate 1125899906842624 bytes for \"Test/Own\"");
}

} // namespace
