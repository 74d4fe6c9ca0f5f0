// Origin codes of model keys and fresh keys for new creations.

#include "sharing/keys/ModelKeys.h"

#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kCreature = 0x2B978C46u;
constexpr uint32_t kGroup = 0x40626200u;

TEST(ModelKeys, TheOriginCodeIsBits24To28OfTheGroup)
{
    struct Case
    {
        uint32_t mGroup;
        uint32_t mCode;
    };
    // 0x40626200: 0100 0000 -> 0; 0x41...: 1 (shared); 0x42...: 2; 0x5F...: 31; 0xE2...: 2 (the
    // top bits are not part of it).
    for (const Case& c : {Case{0x40626200u, 0}, Case{0x41626200u, 1}, Case{0x42626200u, 2}, Case{0x5F000000u, 31},
                          Case{0xE2000000u, 2}})
        EXPECT_EQ(Sharing::KeyOriginCode({1, kCreature, c.mGroup}), c.mCode) << std::hex << c.mGroup;
}

struct ModelKeyMaker : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(resources.Initialize());
        resources.RegisterDatabase(true, &database, 1);
    }
    void TearDown() override
    {
        resources.RegisterDatabase(false, &database, 1);
        resources.Shutdown();
    }
    ResourceManager resources;
    FakeDatabase database{1};
    Sharing::cModelKeyMaker maker;
};

TEST_F(ModelKeyMaker, AFreshKeySkipsTheInstancesInUse)
{
    database.Add({1, kCreature, kGroup});
    database.Add({2, kCreature, kGroup});
    database.Add({4, kCreature, kGroup});
    // Instance 3 of another type or group is not in the way.
    database.Add({3, kCreature, kGroup + 1});
    database.Add({3, kCreature + 1, kGroup});
    Zo::ResourceKey key;
    ASSERT_TRUE(maker.Make(&resources, kCreature, kGroup, key));
    EXPECT_EQ(key, (Zo::ResourceKey{3, kCreature, kGroup}));
    // The next one counts on from there.
    ASSERT_TRUE(maker.Make(&resources, kCreature, kGroup, key));
    EXPECT_EQ(key, (Zo::ResourceKey{5, kCreature, kGroup}));
    ASSERT_TRUE(maker.Make(&resources, kCreature, kGroup + 1, key));
    EXPECT_EQ(key, (Zo::ResourceKey{6, kCreature, kGroup + 1}));
}

TEST_F(ModelKeyMaker, NoKeyWithoutAResourceManager)
{
    Zo::ResourceKey key{7, 8, 9};
    EXPECT_FALSE(maker.Make(nullptr, kCreature, kGroup, key));
    EXPECT_EQ(key, (Zo::ResourceKey{7, 8, 9}));
}

} // namespace
