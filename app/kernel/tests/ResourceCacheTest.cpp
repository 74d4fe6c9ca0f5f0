/*
 * Runs the resource cache through registration, replacement, the keeping policies and flushing,
 * and watches two globals: how many test objects were destroyed, and which additions and removals
 * the listener was told of. The fixture creates a fresh cache for each of its tests and shuts it
 * down afterwards. A test object starts with the reference its creator holds and gains the cache's
 * on registration, so the tests drop their own reference and then look at what the cache does with
 * the object.
 */
#include "app/kernel/ResourceCache.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int gDestroyed = 0;
// The pointers are compared and never followed, since an object may be destroyed while its note
// stays here.
std::vector<std::pair<bool, IResourceObject*>> gNotes;

class TestObject : public cCachedObject
{
public:
    // 0x77 must match the type the fixture listens to and the type in the tests' lookup keys.
    explicit TestObject(uint32_t instance) { SetResourceKey({instance, 0x77, 0}); }

protected:
    ~TestObject() override { ++gDestroyed; }
};

void Listen(bool added, IResourceObject* object)
{
    gNotes.emplace_back(added, object);
}

class AcceptAll : public IResourceFilter
{
public:
    bool Accept(IResourceObject*) override { return true; }
};

class ResourceCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gDestroyed = 0;
        gNotes.clear();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a missing
        // cache.
        ASSERT_NE(CreateResourceCache(nullptr), nullptr);
        AddCacheListener(0x77, &Listen);
    }
    void TearDown() override { ShutdownResourceCache(nullptr); }
};

TEST_F(ResourceCacheTest, RegisteringTwiceChangesNothingTheSecondTime)
{
    TestObject* object = new TestObject(1);
    EXPECT_TRUE(RegisterResource(object));
    EXPECT_TRUE(RegisterResource(object));
    EXPECT_EQ(gNotes.size(), 1u);
    EXPECT_TRUE(object->IsCached());
    // One reference from new and one from the cache; a second registration that counted again
    // would give 3.
    EXPECT_EQ(object->GetRefCount(), 2);
    IResourceObject* found = nullptr;
    EXPECT_TRUE(GetResourceCache()->FindResource({1, 0x77, 0}, &found));
    EXPECT_EQ(found, object);
    // The lookup added a reference for its caller. Dropping it and the creator's takes the count
    // from 3 to 1.
    found->Release();
    object->Release();
    EXPECT_EQ(gDestroyed, 0) << "the cache still holds it";
}

TEST_F(ResourceCacheTest, SecondObjectUnderAKeyReplacesTheFirst)
{
    TestObject* first = new TestObject(1);
    TestObject* second = new TestObject(1);
    RegisterResource(first);
    ASSERT_TRUE(SetCachePolicy(1, first));
    RegisterResource(second);
    EXPECT_FALSE(first->IsCached());
    EXPECT_EQ(GetCachePolicy(first), 0) << "the replaced object loses its policy";
    // First added, first removed, second added: the removal is note 1.
    ASSERT_EQ(gNotes.size(), 3u);
    EXPECT_EQ(gNotes[1], std::make_pair(false, static_cast<IResourceObject*>(first)));
    first->Release();
    EXPECT_EQ(gDestroyed, 1);
    second->Release();
}

TEST_F(ResourceCacheTest, ReleasePolicyDestroysWithTheLastOutsideReference)
{
    TestObject* object = new TestObject(1);
    RegisterResource(object);
    ASSERT_TRUE(SetCachePolicy(2, object));
    EXPECT_FALSE(SetCachePolicy(3, object)) << "a policy is set once";
    EXPECT_EQ(GetCachePolicy(object), 2);
    object->Release();
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_FALSE(GetResourceCache()->FindResource({1, 0x77, 0}, nullptr));
}

TEST_F(ResourceCacheTest, RetentionListKeepsUnusedObjectsUntilEvicted)
{
    SetRetentionCapacity(6, 2);
    std::vector<TestObject*> objects;
    for (uint32_t i = 1; i <= 3; ++i)
    {
        objects.push_back(new TestObject(i));
        RegisterResource(objects.back());
        ASSERT_TRUE(SetCachePolicy(6, objects.back()));
    }
    objects[0]->Release(); // slot 0
    objects[1]->Release(); // slot 1
    EXPECT_EQ(gDestroyed, 0);
    // Both slots are taken by objects 1 and 2, so object 3 pushes out object 1.
    objects[2]->Release(); // evicts the oldest, the first
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_FALSE(GetResourceCache()->FindResource({1, 0x77, 0}, nullptr));
    EXPECT_TRUE(GetResourceCache()->FindResource({2, 0x77, 0}, nullptr));
    EXPECT_TRUE(FlushPolicy(6));
    // One was evicted before and the flush takes the two still listed, 1 + 2 = 3. The lookups with
    // a null result pointer left no reference behind.
    EXPECT_EQ(gDestroyed, 3);

    TestObject* withoutSlots = new TestObject(9);
    RegisterResource(withoutSlots);
    SetCachePolicy(7, withoutSlots); // a list without slots acts as the release policy
    withoutSlots->Release();
    EXPECT_EQ(gDestroyed, 4);
}

TEST_F(ResourceCacheTest, FlushTakesUnusedObjectsByPolicy)
{
    TestObject* plain = new TestObject(1);
    TestObject* kept = new TestObject(2);
    TestObject* used = new TestObject(3);
    for (TestObject* object : {plain, kept, used})
        RegisterResource(object);
    SetCachePolicy(1, kept);
    plain->Release();
    kept->Release();
    GetResourceCache()->Flush(nullptr);
    EXPECT_EQ(gDestroyed, 1) << "only the plain unused object goes";
    EXPECT_TRUE(GetResourceCache()->FindResource({2, 0x77, 0}, nullptr));
    AcceptAll all;
    GetResourceCache()->Flush(&all);
    EXPECT_EQ(gDestroyed, 2) << "a filter takes the kept one";
    EXPECT_TRUE(GetResourceCache()->FindResource({3, 0x77, 0}, nullptr)) << "still used outside";
    used->Release();
}

// Not a fixture test, so no cache is created. The refused registration takes no reference, and the
// Release below is the last one.
TEST(ResourceCacheGlobalsTest, NothingWithoutACache)
{
    TestObject* object = new TestObject(1);
    EXPECT_FALSE(RegisterResource(object));
    EXPECT_FALSE(SetCachePolicy(2, object));
    EXPECT_FALSE(FlushAll(1));
    object->Release();
}

} // namespace
