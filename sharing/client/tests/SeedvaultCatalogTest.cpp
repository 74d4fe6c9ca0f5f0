// The client's Init makes, loads and publishes the local asset catalog; Shutdown closes it.

#include "sharing/assets/LocalAssetCatalog.h"
#include "sharing/assets/tests/support/ServerContentStore.h"
#include "sharing/client/SeedvaultClient.h"

#include <gtest/gtest.h>

TEST(SeedvaultClient, InitLoadsAndPublishesTheLocalCatalog)
{
    cServerContentStore store; // the server content database and a message server
    cLittleBytes record;
    record.U32(0x2198DA60).U32(4).U32(0).U32(1).U64(500).U32(0x2B978C46).U32(0x40626200).U32(0x11).U32(0);
    ASSERT_TRUE(store.Write(kLocalCatalogRecordKey, record.mData));
    cSeedvaultClient client;
    EXPECT_EQ(client.GetLocalCatalog(), nullptr);
    ASSERT_TRUE(client.Init());
    ASSERT_NE(client.GetLocalCatalog(), nullptr);
    EXPECT_TRUE(client.GetLocalCatalog()->IsOpen());
    Zo::ResourceKey key;
    ASSERT_TRUE(client.GetAssetCatalog()->FindModelKey(500, &key));
    EXPECT_EQ(key, (Zo::ResourceKey{0x11, 0x2B978C46, 0x40626200}));
    client.GetAssetCatalog()->Add(600, {0x22, 0x2B978C46, 0x40626200});
    client.Shutdown(); // closing saves what changed
    EXPECT_EQ(client.GetLocalCatalog(), nullptr);
    std::vector<uint8_t> stored;
    ASSERT_TRUE(store.Read(kLocalCatalogRecordKey, stored));
    EXPECT_EQ(stored.size(), 16u + 2 * 20 + 4);
}
