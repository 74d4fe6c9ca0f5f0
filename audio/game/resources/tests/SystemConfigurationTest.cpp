// The audio system finds its "system" configuration through the resource manager when it
// starts, and takes the audio thread's priority from it.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/tests/support/FakeAudioCore.h"
#include "audio/game/layer/PropertyList.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace Audio;

namespace
{

// A configuration resource that answers unsigned values only.
class cConfiguration : public IResourceObject, public IPropertyList
{
public:
    explicit cConfiguration(const Zo::ResourceKey& key) : mKey(key) {}
    ~cConfiguration() override = default;

    // The counting never deletes: the objects live on the test's stack. The count starts at 0, so
    // it shows exactly how many references others hold.
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }

    bool InheritsFrom(uint32_t) const override { return false; }
    void CollectIds(std::set<uint32_t>&, bool) const override {}
    void SetValue(uint32_t, const ZoVariant&) override {}
    void RemoveValue(uint32_t) override {}
    bool HasValue(uint32_t id) const override { return mValues.count(id) != 0; }
    bool FindValue(uint32_t, ZoVariant*&) override { return false; }
    bool FindValueConst(uint32_t, const ZoVariant*&) const override { return false; }
    bool GetBool(uint32_t, bool&) const override { return false; }
    bool GetInt32(uint32_t, int32_t&) const override { return false; }
    // Leaves the output alone when the id is missing, so a default the caller put there survives.
    bool GetUInt32(uint32_t id, uint32_t& out) const override
    {
        const auto at = mValues.find(id);
        if (at == mValues.end())
            return false;
        out = at->second;
        return true;
    }
    bool GetFloat(uint32_t, float&) const override { return false; }
    bool GetKey(uint32_t, Zo::ResourceKey&) const override { return false; }
    bool GetKeyInstance(uint32_t, uint32_t&) const override { return false; }
    bool GetNameId(uint32_t, uint32_t&) const override { return false; }
    bool GetString16(uint32_t, std::u16string&) const override { return false; }
    bool GetString8(uint32_t, std::string&) const override { return false; }
    const char16_t* GetString16Chars(uint32_t) const override { return nullptr; }
    const char* GetString8Chars(uint32_t) const override { return nullptr; }
    bool GetFloatArray(uint32_t, uint32_t&, const float*&) const override { return false; }
    bool GetUInt32Array(uint32_t, uint32_t&, const uint32_t*&) const override { return false; }
    bool GetKeyArray(uint32_t, uint32_t&, const Zo::ResourceKey*&) const override { return false; }

    Zo::ResourceKey mKey;
    std::map<uint32_t, uint32_t> mValues;
    int32_t mCount = 0;
};

// A cache holding the objects the test puts in it.
class cCache : public IResourceCache
{
public:
    // The cache is a member of the test fixture and must not be deleted through its count, so the
    // count is constant.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetRefCount() override { return 1; }
    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetType() override { return 0; }
    // Matches on the whole key, type and group included. A hit adds a reference for the caller,
    // while a null output pointer makes it a mere check for presence that adds none.
    bool FindResource(const Zo::ResourceKey& key, IResourceObject** object) override
    {
        for (IResourceObject* held : mObjects)
            if (held->GetResourceKey() == key)
            {
                if (object)
                {
                    held->AddRef();
                    *object = held;
                }
                return true;
            }
        return false;
    }
    bool AddResource(IResourceObject*, bool) override { return false; }
    uint32_t ListResources(std::vector<IResourceObject*>*, IResourceFilter*) override { return 0; }
    void Flush(IResourceFilter*) override {}
    // Plain pointers without a reference of the cache's own, so that a configuration's count shows
    // only what the audio system holds. The objects must outlive their time in the list.
    std::vector<IResourceObject*> mObjects;
};

class cSystem : public AudioSystem
{
public:
    // The object lives on the stack, so it takes a reference on itself: balanced AddRef and
    // Release calls elsewhere then never bring its count to zero. The fake core has to be in place
    // before Start.
    cSystem()
    {
        AddRef();
        Testing::UseFakeCore(*this);
    }
};

class SystemConfigurationTest : public ::testing::Test
{
protected:
    // The cache is registered before the manager becomes the global one, and TearDown goes the
    // other way round, so the audio system never sees a manager without its cache.
    void SetUp() override
    {
        mPrevious = GetResourceManager();
        ASSERT_TRUE(mResources.RegisterCache(true, &mCache, 0));
        SetResourceManager(&mResources);
    }
    void TearDown() override
    {
        SetResourceManager(mPrevious);
        mResources.RegisterCache(false, &mCache, 0);
    }

    ResourceManager* mPrevious = nullptr;
    ResourceManager mResources;
    cCache mCache;
};

} // namespace

// Starts the system twice, first with a matching resource and then without one, to show that the
// second start keeps nothing from the first.
TEST_F(SystemConfigurationTest, SystemConfigurationIsKeptAndGivesTheThreadPriority)
{
    // The key worked out by hand: FNV-1 of "system", audio configuration type, audio group.
    cConfiguration system({0xE611314A, 0x02B9F662, 0x021407EE});
    system.mValues[0x090A770D] = 1; // "threadpriority": above normal
    // Same instance and group, only the type differs. It comes first in the cache, so a lookup
    // that ignored the type would pick it and give priority 2 instead of 1.
    cConfiguration other({0xE611314A, 0x02C9EFF2, 0x021407EE}); // a submix configuration
    other.mValues[0x090A770D] = 2;
    mCache.mObjects = {&other, &system};

    cSystem audio;
    ASSERT_TRUE(audio.Start());
    // The configuration class has two bases, so the cast is needed to compare the pointer to its
    // property list part.
    EXPECT_EQ(audio.GetConfiguration(), static_cast<IPropertyList*>(&system));
    EXPECT_EQ(system.mCount, 1) << "one reference, held by the audio system";
    EXPECT_EQ(other.mCount, 0);
    EXPECT_EQ(audio.ThreadPriority(), 1);
    ASSERT_TRUE(audio.Stop());

    // Started again without the resource: the old configuration goes, the defaults come back.
    mCache.mObjects = {&other};
    // The submix configuration is still there under the same instance id, yet it is not taken. The
    // priority falls back from 1 to 0 and the old reference is given up.
    ASSERT_TRUE(audio.Start());
    EXPECT_EQ(audio.GetConfiguration(), nullptr);
    EXPECT_EQ(system.mCount, 0);
    EXPECT_EQ(audio.ThreadPriority(), 0);
    ASSERT_TRUE(audio.Stop());
}

// Having no manager at all must not make Start fail. The global is cleared by hand, as this test
// does not use the fixture, and is put back after the system has stopped.
TEST(SystemConfiguration, WithoutAResourceManagerEveryDefaultStays)
{
    ResourceManager* previous = GetResourceManager();
    SetResourceManager(nullptr);
    cSystem audio;
    ASSERT_TRUE(audio.Start());
    EXPECT_EQ(audio.GetConfiguration(), nullptr);
    EXPECT_EQ(audio.ThreadPriority(), 0);
    ASSERT_TRUE(audio.Stop());
    SetResourceManager(previous);
}
