/*
 * Checks the allocation, reference counting and class creation beneath framework objects. Allocate
 * records the allocator in the 8 bytes before the object, so that Free can hand the block back to
 * it; a null record stands for the general heap. A small test class is created directly, through
 * its factory and through the class registry, while recording allocators show that its blocks are
 * returned. The framework allocator and the registry are shared settings, so the tests put them
 * back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinObjects.h"
#include "ui/controls/framework/testing/FrameworkFakes.h"

namespace Zo::AxlWin {
namespace {

using Testing::cRecordingAllocator;

constexpr uint32_t kTestClassId = 0x4E00D001u;
constexpr uint32_t kTestInterfaceId = 0x2E00D002u;

// A framework object whose destructor takes and drops a reference to itself.
class cSelfReferencing final : public IClassObject
{
public:
    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override
    {
        // The lambda runs when the count reaches zero. The destructor below takes and drops a
        // reference itself, and that inner Release must not start a second destruction.
        return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
    }
    void* AsInterface(uint32_t id) override { return id == kTestInterfaceId ? this : nullptr; }

    static int sDestroyed;
    // The new object has a count of zero, so the caller must AddRef before its first Release.
    static IClassObject* Create(ICoreAllocator* allocator)
    {
        return NewAllocated<cSelfReferencing>("AxlWin/Test", allocator);
    }

    ~cSelfReferencing() override
    {
        AddRef();
        Release();
        ++sDestroyed;
    }

private:
    tRefCount<true> mCount;
};
int cSelfReferencing::sDestroyed = 0;

cWinClassFactory gTestFactory(kTestClassId, "TestObject", &cSelfReferencing::Create);

class WinObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override { cSelfReferencing::sDestroyed = 0; }
    // The tests install allocators that live on their stack, so the shared setting must not
    // outlast them.
    void TearDown() override { SetAllocator(nullptr); }
};

TEST_F(WinObjectsTest, AllocateRoundsTheAlignmentAndRecordsTheAllocator)
{
    struct Case
    {
        size_t mAlignment;
        size_t mExpected;
    };
    // Alignments below 8 are raised to 8, and 12 goes up to 16, the next power of two.
    const Case cases[] = {{0, 8}, {1, 8}, {4, 8}, {8, 8}, {12, 16}, {16, 16}, {32, 32}};
    for (const Case& c : cases)
    {
        cRecordingAllocator allocator;
        void* object = Allocate(40, c.mAlignment, "AxlWin/Test", &allocator);
        ASSERT_NE(object, nullptr) << c.mAlignment;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % c.mExpected, 0u) << c.mAlignment;
        ASSERT_EQ(allocator.mAllocations.size(), 1u);
        const auto& call = allocator.mAllocations[0];
        // 40 bytes for the object and 8 for the allocator record in front of it. It is the object
        // that must be aligned, not the block, hence the alignment offset of 8.
        EXPECT_EQ(call.mSize, 48u);
        EXPECT_EQ(call.mAlignment, c.mExpected);
        EXPECT_EQ(call.mAlignmentOffset, 8u);
        EXPECT_EQ(call.mName, "AxlWin/Test");
        EXPECT_EQ(static_cast<char*>(call.mpBlock) + 8, object);
        ICoreAllocator* recorded = nullptr;
        std::memcpy(&recorded, static_cast<char*>(object) - 8, sizeof(recorded));
        EXPECT_EQ(recorded, &allocator);
        Free(object);
        ASSERT_EQ(allocator.mFrees.size(), 1u);
        EXPECT_EQ(allocator.mFrees[0], call.mpBlock);
        EXPECT_EQ(allocator.mLive, 0);
    }
}

TEST_F(WinObjectsTest, GeneralHeapBlocksAndNull)
{
    void* object = Allocate(24, 4, "AxlWin/Test", nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 8, 0u);
    EXPECT_EQ(AllocatorOf(object), nullptr);
    Free(object); // back to the general heap (the sanitizer build checks the pairing)
    Free(nullptr);
}

TEST_F(WinObjectsTest, FailedAllocationIsNull)
{
    cRecordingAllocator allocator;
    allocator.FailNext();
    EXPECT_EQ(Allocate(16, 8, "AxlWin/Test", &allocator), nullptr);
    // Adding the 8-byte record to SIZE_MAX - 4 would wrap round to 3. Allocate must refuse the
    // request instead of asking for a tiny block.
    EXPECT_EQ(Allocate(SIZE_MAX - 4, 8, "AxlWin/Test", &allocator), nullptr);
}

TEST_F(WinObjectsTest, ReleaseToZeroDestroysOnceEvenWhenTheDestructorTakesAReference)
{
    cRecordingAllocator allocator;
    IClassObject* object = cSelfReferencing::Create(&allocator);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->AddRef(), 1);
    EXPECT_EQ(object->AddRef(), 2);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(cSelfReferencing::sDestroyed, 0);
    // The destructor's own AddRef and Release happen inside this call, and still there is one
    // destruction and one free.
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(cSelfReferencing::sDestroyed, 1);
    EXPECT_EQ(allocator.mFrees.size(), 1u);
    EXPECT_EQ(allocator.mLive, 0);
}

// GetClassIds returns how many ids the factory has, whether or not it can write them, so a null
// array or no room still gives 1. The sevens show which slots were left alone.
TEST_F(WinObjectsTest, GetClassIdsWritesOnlyIntoRoom)
{
    uint32_t ids[2] = {7, 7};
    EXPECT_EQ(gTestFactory.GetClassIds(nullptr, 4), 1u);
    EXPECT_EQ(gTestFactory.GetClassIds(ids, 0), 1u);
    EXPECT_EQ(ids[0], 7u);
    EXPECT_EQ(gTestFactory.GetClassIds(ids, 2), 1u);
    EXPECT_EQ(ids[0], kTestClassId);
    EXPECT_EQ(ids[1], 7u);
    EXPECT_STREQ(gTestFactory.GetClassName(kTestClassId), "TestObject");
    EXPECT_EQ(gTestFactory.GetClassName(kTestClassId + 1), nullptr);
    EXPECT_EQ(gTestFactory.CreateObject(kTestClassId + 1, nullptr), nullptr);
}

TEST_F(WinObjectsTest, CreateWithoutAnAllocatorUsesTheFrameworkAllocator)
{
    cRecordingAllocator framework, given;
    SetAllocator(&framework);
    EXPECT_EQ(GetAllocator(), &framework);

    IClassObject* first = gTestFactory.CreateObject(kTestClassId, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(framework.mAllocations.size(), 1u);
    IClassObject* second = gTestFactory.CreateObject(kTestClassId, &given);
    // An allocator passed in takes precedence; the framework's count stays at the one block made
    // for the first object.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(given.mAllocations.size(), 1u);
    EXPECT_EQ(framework.mAllocations.size(), 1u);

    // Neither object has a reference yet, so this pair takes the count to 1 and back to zero,
    // which destroys it.
    first->AddRef();
    first->Release();
    second->AddRef();
    second->Release();
    EXPECT_EQ(framework.mLive + given.mLive, 0);
}

TEST_F(WinObjectsTest, TheClassRegistryCreatesByIdAndName)
{
    ClassFactoryRegistry registry;
    // The previous registry is kept and restored at the end, as the one installed here is a local.
    ClassFactoryRegistry* before = SetClassFactoryRegistry(&registry);
    cRecordingAllocator allocator;
    SetAllocator(&allocator);

    EXPECT_TRUE(RegisterWinFactory(gTestFactory));
    auto* object = static_cast<IClassObject*>(registry.CreateInterfaceById(kTestClassId, kTestInterfaceId, nullptr));
    ASSERT_NE(object, nullptr);
    object->AddRef();
    object->Release();
    uint32_t id = 0;
    EXPECT_EQ(registry.FindFactoryByName("TestObject", &id), &gTestFactory);
    EXPECT_EQ(id, kTestClassId);
    // An interface the object does not answer: the object is made and released again.
    EXPECT_EQ(registry.CreateInterfaceById(kTestClassId, 0x12345678u, nullptr), nullptr);
    // One destruction is the object released above, the other is the one made for the refused
    // interface.
    EXPECT_EQ(cSelfReferencing::sDestroyed, 2);
    EXPECT_EQ(allocator.mLive, 0);

    SetClassFactoryRegistry(nullptr);
    // With no registry installed, registration reports failure.
    EXPECT_FALSE(RegisterWinFactory(gTestFactory));
    SetClassFactoryRegistry(before);
}

} // namespace
} // namespace Zo::AxlWin
