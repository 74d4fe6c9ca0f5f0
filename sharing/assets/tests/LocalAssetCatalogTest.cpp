// The local catalog over a real server content database: records of each version read,
// version 4 written byte for byte, the maps, purging, and the faults of saving and loading.

#include "sharing/assets/LocalAssetCatalog.h"
#include "sharing/assets/tests/support/ServerContentStore.h"

#include "sharing/metadata/AssetMetadata.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/JobManager.h"
#include "sharing/ISeedvaultClient.h"

#include <gtest/gtest.h>

namespace {

// The braces take instance, type, group, while a catalog record stores type, group, instance.
// Version4 writes the members by name to get that order.
const Zo::ResourceKey kCrab{0x11, 0x2B978C46, 0x40626200};
const Zo::ResourceKey kHall{0x22, 0x2399BE55, 0x40636200};

// Builds the expected record as 32-bit words: magic, version 4, the stored value that GetStamp
// returns, and the entry count. Then come 20 bytes per entry (64-bit id and three key words), a
// mark count, and 12 bytes per mark. One entry without marks gives 16 + 20 + 4 = 40 bytes.
std::vector<uint8_t> Version4(uint32_t stored, const std::vector<std::pair<uint64_t, Zo::ResourceKey>>& entries,
                              const std::vector<std::pair<uint32_t, uint64_t>>& marks)
{
    cLittleBytes b;
    b.U32(0x2198DA60).U32(4).U32(stored).U32(uint32_t(entries.size()));
    for (const auto& [id, key] : entries)
        b.U64(id).U32(key.mType).U32(key.mGroup).U32(key.mInstance);
    // The mark count is written even when it is zero, so a record without marks still ends in four
    // zero bytes. The size check for version 0 below counts them.
    b.U32(uint32_t(marks.size()));
    for (const auto& [feed, time] : marks)
        b.U32(feed).U64(time);
    return b.mData;
}

} // namespace

TEST(LocalAssetCatalogTest, AnAbsentRecordLoadsEmptyAndNothingIsFoundBeforeInit)
{
    cServerContentStore store;
    {
        cLocalAssetCatalog catalog;
        EXPECT_TRUE(catalog.Init());
        EXPECT_TRUE(catalog.IsOpen());
        EXPECT_EQ(catalog.GetCount(), 0u);
        EXPECT_FALSE(store.Exists(kLocalCatalogRecordKey)); // nothing to rewrite
    }
    // The first catalog has left its scope by now, so it cannot touch the record written here.
    ASSERT_TRUE(store.Write(kLocalCatalogRecordKey, Version4(7, {{500, kCrab}}, {})));
    cLocalAssetCatalog catalog;
    Zo::ResourceKey key;
    // The record is already stored, yet the lookup fails: constructing a catalog does not load it,
    // Init does.
    EXPECT_FALSE(catalog.FindModelKey(500, &key));
    ASSERT_TRUE(catalog.Init());
    ASSERT_TRUE(catalog.FindModelKey(500, &key));
    EXPECT_EQ(key, kCrab);
    EXPECT_EQ(catalog.GetStamp(), 7u);
}

TEST(LocalAssetCatalogTest, OlderVersionsAreReadAndRewrittenAsVersion4)
{
    // Version 0: no count, entries to the end. Version 2: a count, no stored value, no marks.
    // Version 3: marks too.
    cLittleBytes v0, v2, v3;
    // With no count after the version, a reader has to go on until the data runs out, here after 8
    // + 2 * 20 = 48 bytes.
    v0.U32(0x2198DA60).U32(0).U64(500).U32(kCrab.mType).U32(kCrab.mGroup).U32(kCrab.mInstance);
    v0.U64(600).U32(kHall.mType).U32(kHall.mGroup).U32(kHall.mInstance);
    v2.U32(0x2198DA60).U32(2).U32(1).U64(500).U32(kCrab.mType).U32(kCrab.mGroup).U32(kCrab.mInstance);
    v3.U32(0x2198DA60).U32(3).U32(1).U64(500).U32(kCrab.mType).U32(kCrab.mGroup).U32(kCrab.mInstance);
    v3.U32(1).U32(0xFEED).U64(0x123456789A);
    // A mark of 0 stands for a feed the record does not mention, since GetFeedMark answers 0 for
    // an unknown feed.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t count;
        uint64_t mark;
    } cases[] = {{"v0", v0.mData, 2, 0}, {"v2", v2.mData, 1, 0}, {"v3", v3.mData, 1, 0x123456789A}};
    for (const auto& item : cases) {
        // A new store per case keeps the version 4 record left by one case from being what the
        // next one loads.
        cServerContentStore store;
        ASSERT_TRUE(store.Write(kLocalCatalogRecordKey, item.bytes));
        cLocalAssetCatalog catalog;
        ASSERT_TRUE(catalog.Init()) << item.what;
        EXPECT_EQ(catalog.GetCount(), item.count) << item.what;
        EXPECT_EQ(catalog.GetFeedMark(0xFEED), item.mark);
        std::vector<uint8_t> stored;
        // No Save is called before this read, so the new bytes can only come from Init.
        ASSERT_TRUE(store.Read(kLocalCatalogRecordKey, stored));
        // Records with one entry are compared byte for byte, with a stored value of 0 because the
        // older layouts carry none. The version 0 case has two entries and is compared by size
        // alone, 16 + 40 + 4 = 60 bytes, so their order is not checked.
        if (item.count == 1) {
            EXPECT_EQ(stored, Version4(0, {{500, kCrab}}, item.mark ? std::vector<std::pair<uint32_t, uint64_t>>{{0xFEED, item.mark}}
                                                                   : std::vector<std::pair<uint32_t, uint64_t>>{}))
                << item.what;
        }
        else
            EXPECT_EQ(stored.size(), 16u + 2 * 20 + 4) << item.what;
        // Rewriting an old record must not leave the catalog looking changed.
        EXPECT_EQ(catalog.GetChangeCount(), 0u);
    }
}

// Two maps are at work: id to key, where the first key given to an id stays, and key to id, where
// the latest id wins. Several ids may therefore name one key.
TEST(LocalAssetCatalogTest, AddingKeepsPresentIdsAndRemapsPresentKeys)
{
    cServerContentStore store;
    cLocalAssetCatalog catalog;
    ASSERT_TRUE(catalog.Init());
    EXPECT_TRUE(catalog.Add(500, kCrab));
    // Refused because 500 is taken, and the lookup below shows that kHall did not replace kCrab.
    EXPECT_FALSE(catalog.Add(500, kHall));
    Zo::ResourceKey key;
    ASSERT_TRUE(catalog.FindModelKey(500, &key));
    EXPECT_EQ(key, kCrab);
    EXPECT_TRUE(catalog.Add(501, kCrab));
    uint64_t id = 0;
    ASSERT_TRUE(catalog.FindAssetId(kCrab, &id));
    EXPECT_EQ(id, 501u);
    // Two accepted additions count; the refused one in between does not.
    EXPECT_EQ(catalog.GetChangeCount(), 2u);
    // Removes the key through its current id, 501. The entry of 500 stays, but the key to id map
    // does not fall back to it.
    EXPECT_TRUE(catalog.RemoveKey(kCrab));
    EXPECT_FALSE(catalog.FindAssetId(kCrab, nullptr));
    EXPECT_TRUE(catalog.FindModelKey(500, nullptr)); // the older id still names the key
    EXPECT_TRUE(catalog.RemoveId(500, false));
    EXPECT_FALSE(catalog.RemoveId(500, false));
}

TEST(LocalAssetCatalogTest, PurgingDeletesModelAndMetadataRecords)
{
    cServerContentStore store;
    // A creation's metadata record shares the instance and group of its model and differs in type,
    // which is how a purge can find it from the model key.
    const Zo::ResourceKey metadata{kCrab.mInstance, kAssetMetadataType, kCrab.mGroup};
    ASSERT_TRUE(store.Write(kCrab, {1, 2, 3}));
    ASSERT_TRUE(store.Write(metadata, {4, 5}));
    ASSERT_TRUE(store.Write(kHall, {6}));
    cLocalAssetCatalog catalog;
    ASSERT_TRUE(catalog.Init());
    catalog.Add(500, kCrab);
    catalog.Add(600, kHall);
    catalog.SetMark(500, true);
    catalog.SetMark(999, true); // unknown: nothing to delete
    EXPECT_TRUE(catalog.IsMarked(500));
    // Purging deletes both records of 500, drops its mapping and clears its mark. 600 was never
    // marked, so its record and mapping must survive.
    catalog.PurgeMarked();
    EXPECT_FALSE(catalog.IsMarked(500));
    EXPECT_FALSE(store.Exists(kCrab));
    EXPECT_FALSE(store.Exists(metadata));
    EXPECT_TRUE(store.Exists(kHall));
    EXPECT_FALSE(catalog.FindModelKey(500, nullptr));
    EXPECT_TRUE(catalog.FindModelKey(600, nullptr));
}

TEST(LocalAssetCatalogTest, AClearedCatalogStaysClearedWithItsFeedMarks)
{
    cServerContentStore store;
    ASSERT_TRUE(store.Write(kLocalCatalogRecordKey, Version4(3, {{500, kCrab}, {600, kHall}}, {{0xFEED, 99}})));
    {
        cLocalAssetCatalog catalog;
        ASSERT_TRUE(catalog.Init());
        // Clearing drops the entries but keeps the stored value 3 and the feed mark, as the bytes
        // read below show. No Save is called here, so the empty record must be written by Clear or
        // by the end of this scope.
        EXPECT_TRUE(catalog.Clear());
    }
    std::vector<uint8_t> stored;
    ASSERT_TRUE(store.Read(kLocalCatalogRecordKey, stored));
    EXPECT_EQ(stored, Version4(3, {}, {{0xFEED, 99}}));
    cLocalAssetCatalog again;
    ASSERT_TRUE(again.Init());
    EXPECT_EQ(again.GetCount(), 0u);
}

TEST(LocalAssetCatalogTest, AFailedSaveKeepsTheChangesCounted)
{
    cServerContentStore store;
    cLocalAssetCatalog catalog;
    ASSERT_TRUE(catalog.Init());
    catalog.Add(500, kCrab);
    // With the database gone from its registration the save has nowhere to write, and the change
    // must stay counted so that a later save still has work to do.
    store.Unregister();
    EXPECT_FALSE(catalog.Save());
    EXPECT_NE(catalog.GetChangeCount(), 0u);
    // The count is already 0 when this save fails, so the save itself has to raise it again.
    // Otherwise the entry for 500 would look saved while the store lacks it.
    catalog.SetChangeCount(0); // as the queued background save does before it runs
    EXPECT_FALSE(catalog.Save());
    EXPECT_NE(catalog.GetChangeCount(), 0u);
    store.Reregister();
    EXPECT_TRUE(catalog.Save());
    EXPECT_EQ(catalog.GetChangeCount(), 0u);
}

TEST(LocalAssetCatalogTest, ARecordThatFailsToLoadIsNotWrittenOver)
{
    // A cut entry after a good one: the load fails, the good entry is in memory, and neither
    // Init's save nor a later one replaces what is stored.
    cLittleBytes cut;
    // The count promises two entries, but the second stops after its id and type, 12 of its 20
    // bytes.
    cut.U32(0x2198DA60).U32(4).U32(0).U32(2).U64(500).U32(kCrab.mType).U32(kCrab.mGroup).U32(kCrab.mInstance);
    cut.U64(600).U32(kHall.mType);
    cLittleBytes magic;
    // A well-formed empty version 4 record except for the magic, which is one too high.
    magic.U32(0x2198DA61).U32(4).U32(0).U32(0).U32(0);
    for (const auto& bytes : {cut.mData, magic.mData}) {
        cServerContentStore store;
        ASSERT_TRUE(store.Write(kLocalCatalogRecordKey, bytes));
        cLocalAssetCatalog catalog;
        EXPECT_FALSE(catalog.Init());
        // The addition gives Save a real change to write, so its refusal comes from the failed
        // load and not from having nothing to do.
        catalog.Add(700, kHall);
        EXPECT_FALSE(catalog.Save());
        std::vector<uint8_t> stored;
        ASSERT_TRUE(store.Read(kLocalCatalogRecordKey, stored));
        EXPECT_EQ(stored, bytes);
    }
}

TEST(LocalAssetCatalogTest, ARepeatedIdIsSkippedAndTheRestLoads)
{
    cServerContentStore store;
    // The reader must still step over all 20 bytes of the repeated entry. If it did not, the entry
    // for 600 and the marks behind it would be read from the wrong place.
    ASSERT_TRUE(store.Write(kLocalCatalogRecordKey,
                            Version4(0, {{500, kCrab}, {500, kHall}, {600, kHall}}, {{0xFEED, 5}})));
    cLocalAssetCatalog catalog;
    ASSERT_TRUE(catalog.Init());
    Zo::ResourceKey key;
    ASSERT_TRUE(catalog.FindModelKey(500, &key));
    EXPECT_EQ(key, kCrab);
    EXPECT_TRUE(catalog.FindModelKey(600, nullptr));
    EXPECT_EQ(catalog.GetFeedMark(0xFEED), 5u);
}

namespace {

// A client whose one useful answer is the catalog it was given; the other calls do nothing or
// return a fixed value.
class cClient final : public ISeedvaultClient
{
public:
    bool SetProductName(const char*) override { return true; }
    void SetMode(uint32_t) override {}
    bool SubmitJob(ISeedvaultJob*) override { return false; }
    void SetPatching(bool) override {}
    void SetAccount(const std::string&, const std::string&) override {}
    ILocalAssetCatalog* GetLocalCatalog() override { return mpCatalog; }
    // Borrowed, not owned: the test points it at a catalog on its own stack.
    ILocalAssetCatalog* mpCatalog = nullptr;
};

} // namespace

// Runs under ThreadSanitizer: the save runs on a job thread of its own.
TEST(LocalAssetCatalogThreads, TheWindowQuerySavesOnAJobThroughTheEditorHooks)
{
    // Locals are destroyed in reverse order, so the catalog and client go before the job manager
    // and the store they use.
    cServerContentStore store;
    cJobManager jobs;
    ASSERT_TRUE(jobs.Init(0, nullptr));
    jobs.CreateThread(kJobClassGeneral, true, -1);
    IJobManager* previousJobs = SetJobManager(&jobs);
    cLocalAssetCatalog catalog;
    cClient client;
    client.mpCatalog = &catalog;
    void* previousClient = GetSeedvaultClient();
    // The setter takes an untyped pointer, so the cast to the interface comes first; whoever reads
    // it back has to assume exactly that type.
    SetSeedvaultClient(static_cast<ISeedvaultClient*>(&client));
    ASSERT_TRUE(catalog.Init());
    catalog.Add(500, kCrab);
    SetLocalCatalogStamp(catalog, 9);
    // The message reaches the catalog through the client set above, and the handler queues a save
    // instead of writing at once.
    store.Server().Send(kMsgWindowQuery, nullptr);
    // Zero means that a job has taken over the changes, not that they are on disk. The record is
    // therefore read only after closing.
    EXPECT_EQ(catalog.GetChangeCount(), 0u); // handed to the job
    EXPECT_NE(catalog.GetSaveJob(), nullptr);
    // Closing waits for the job (or calls it off and saves here).
    EXPECT_TRUE(CloseLocalCatalog(catalog));
    std::vector<uint8_t> stored;
    ASSERT_TRUE(store.Read(kLocalCatalogRecordKey, stored));
    EXPECT_EQ(stored, Version4(9, {{500, kCrab}}, {}));
    // The globals are put back before the client and job manager they point at go out of scope.
    SetSeedvaultClient(previousClient);
    SetJobManager(previousJobs);
    jobs.Shutdown();
}
