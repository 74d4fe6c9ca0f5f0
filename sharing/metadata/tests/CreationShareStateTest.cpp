// The sharing state of a creation, read from metadata records stored through the real factory
// into a real resource manager.

#include "sharing/metadata/CreationShareState.h"
#include "sharing/metadata/tests/support/MetadataStore.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kModelType = 0x2B978C46u;
constexpr uint32_t kGroup = 0x40626200u;

} // namespace

TEST(CreationShareStateTest, TheStoredIdAndOwnershipGiveTheState)
{
    cMetadataStore store;
    store.SetClientRunning(true);
    struct Case
    {
        uint32_t mInstance;
        uint64_t mAssetId;
        bool mOwn;
        int32_t mState;
    };
    const Case cases[] = {
        {0x101, 0x0000000012345678ull, true, 0},  // on the server
        {0x102, 0x0000000012345678ull, false, 0}, // on the server, someone else's
        {0x103, 0, true, 0},                      // id 0 is still an id with a zero high word
        {0x104, kNoAssetId, true, 1},             // own, never shared
        {0x105, kNoAssetId, false, 2},            // someone else's, without an id
        {0x106, 0x0000000100000002ull, true, 1},  // high word set: not taken as a server id
        {0x107, 0x0000000100000002ull, false, 2},
        {0x108, 0xFFFFFFFF00000000ull, true, 1},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(store.Store({c.mInstance, kModelType, kGroup}, c.mAssetId, c.mOwn));
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetCreationShareState({c.mInstance, kModelType, kGroup}), c.mState) << std::hex << c.mInstance;
        // The model's type is replaced by the metadata type: any type finds the same record.
        EXPECT_EQ(GetCreationShareState({c.mInstance, 0x12345678u, kGroup}), c.mState) << std::hex << c.mInstance;
    }
}

TEST(CreationShareStateTest, AMissingRecordIsTwoAndNoClientIsZero)
{
    cMetadataStore store;
    ASSERT_TRUE(store.Store({0x201, kModelType, kGroup}, kNoAssetId, true));
    ASSERT_TRUE(store.Store({0x202, kModelType, kGroup}, kNoAssetId, false));

    store.SetClientRunning(true);
    EXPECT_EQ(GetCreationShareState({0x201, kModelType, kGroup}), 1);
    EXPECT_EQ(GetCreationShareState({0x999, kModelType, kGroup}), 2);     // no record
    EXPECT_EQ(GetCreationShareState({0x201, kModelType, kGroup + 1}), 2); // another group
    // An editor creation key: instance, type, group and a word that is not consulted.
    const uint32_t creationKey[4] = {0x201, kModelType, kGroup, 0xDEADBEEFu};
    EXPECT_EQ(GetCreationKeyShareState(creationKey), 1);

    store.SetClientRunning(false);
    EXPECT_EQ(GetCreationShareState({0x201, kModelType, kGroup}), 0);
    EXPECT_EQ(GetCreationShareState({0x202, kModelType, kGroup}), 0);
    EXPECT_EQ(GetCreationShareState({0x999, kModelType, kGroup}), 0);
    EXPECT_EQ(GetCreationKeyShareState(creationKey), 0);
}

TEST(CreationShareStateTest, WithoutAResourceManagerARunningClientGivesTwo)
{
    ResourceManager* previous = ResourceManager::Set(nullptr);
    void* client = GetSeedvaultClient();
    int token = 0;
    SetSeedvaultClient(&token);
    EXPECT_EQ(GetCreationShareState({0x201, kModelType, kGroup}), 2);
    SetSeedvaultClient(client);
    ResourceManager::Set(previous);
}
