// Records filled from feed entries and thumbnail imports, the ancestor walk and the name
// look-up over a real resource manager.

#include "sharing/metadata/AssetMetadata.h"
#include "sharing/metadata/MetadataLookups.h"
#include "sharing/metadata/tests/support/MetadataStore.h"

#include <gtest/gtest.h>

namespace {

cAssetFeedEntry Entry(const std::string& id, int64_t updated)
{
    cAssetFeedEntry entry;
    entry.mId = id;
    entry.mUpdated.SetSeconds(updated);
    entry.mAuthorName = u"Wren";
    entry.mAuthorId = 42;
    entry.mTitle = u"Crab";
    entry.mSummary = u"Sideways";
    entry.mCategories = {u" Red ", u"BIG"};
    return entry;
}

const Zo::ResourceKey kModel{0x77, 0x2B978C46, 0x40626200};

} // namespace

TEST(MetadataSourcesTest, AFeedEntryGivesARecordOnlyForAnAssetId)
{
    cAssetMetadata* m = new cAssetMetadata;
    m->AddRef();
    EXPECT_FALSE(m->InitFromFeedEntry(kModel, Entry("tag:quillmoor.invalid,2006:user/9", 100), "feed-a"));
    EXPECT_FALSE(m->InitFromFeedEntry(kModel, Entry("urn:other:1234", 100), "feed-a"));
    EXPECT_EQ(m->mAssetId, kNoAssetId);
    ASSERT_TRUE(m->InitFromFeedEntry(kModel, Entry("tag:quillmoor.invalid,2006:asset/1234", 100), "feed-a"));
    EXPECT_EQ(m->mAssetId, 1234u);
    EXPECT_EQ(m->GetResourceKey(), (Zo::ResourceKey{0x77, kAssetMetadataType, 0x40626200}));
    EXPECT_EQ(m->mCreated.GetSeconds(), 100);
    EXPECT_EQ(m->mAuthorName, u"Wren");
    EXPECT_FALSE(m->mbIsOwnCreation);
    EXPECT_EQ(m->mTags, (std::vector<std::u16string>{u"red", u"big"}));
    EXPECT_EQ(m->mFeedIds, (std::vector<std::string>{"feed-a"}));

    cAssetFeedEntry own = Entry("tag:quillmoor.invalid,2006:1234", 100);
    own.mAuthorId = kOwnAuthorId;
    ASSERT_TRUE(m->InitFromFeedEntry(kModel, own, ""));
    EXPECT_TRUE(m->mbIsOwnCreation);
    m->Release();
}

TEST(MetadataSourcesTest, MergingAddsFeedsAndTakesLaterTexts)
{
    cAssetMetadata* m = new cAssetMetadata;
    m->AddRef();
    ASSERT_TRUE(m->InitFromFeedEntry(kModel, Entry("tag:quillmoor.invalid,2006:asset/1234", 100), "feed-a"));
    EXPECT_FALSE(m->MergeFeedEntry(Entry("tag:quillmoor.invalid,2006:asset/99", 500), "feed-b")); // other asset
    EXPECT_FALSE(m->MergeFeedEntry(Entry("tag:quillmoor.invalid,2006:asset/1234", 100), "feed-a")); // nothing new
    cAssetFeedEntry later = Entry("tag:quillmoor.invalid,2006:asset/1234", 200);
    later.mTitle = std::u16string(300, u'n');
    later.mCategories = {u"Blue"};
    EXPECT_TRUE(m->MergeFeedEntry(later, "feed-b"));
    EXPECT_EQ(m->mFeedIds, (std::vector<std::string>{"feed-a", "feed-b"}));
    EXPECT_EQ(m->mName.size(), 255u);
    EXPECT_EQ(m->mTags, (std::vector<std::u16string>{u"blue"}));
    EXPECT_EQ(m->mCreated.GetSeconds(), 100); // not changed by a merge
    m->Release();
}

TEST(MetadataSourcesTest, AnImportKeepsTheHeadersAuthorAndTimes)
{
    cAssetImportDescription import;
    import.mModelKey = kModel;
    import.mAssetId = 555;
    import.mAncestorAssetId = 444;
    import.mCreated.SetSeconds(0x5F000000);
    import.mAuthorName = u"Alder";
    import.mAuthorId = 0x99;
    import.mName = u"Crab";
    import.mDescription = std::u16string(5000, u'd');
    import.mTagsText = u"red, big";
    import.mFeedId = "tag:quillmoor.invalid,2006:ImportedContent";
    cAssetMetadata* m = new cAssetMetadata;
    m->AddRef();
    DateTime before;
    before.SetToNow(DateTime::kTimeKindUTC);
    ASSERT_TRUE(m->InitFromImport(import));
    EXPECT_EQ(m->mCreated.GetSeconds(), 0x5F000000);
    EXPECT_GE(m->mModified.GetSeconds(), before.GetSeconds());
    EXPECT_EQ(m->mAuthorName, u"Alder");
    EXPECT_EQ(m->mAuthorId, 0x99u);
    EXPECT_FALSE(m->mbIsOwnCreation);
    EXPECT_EQ(m->mAssetId, 555u);
    EXPECT_EQ(m->mParentAssetId, 444u);
    EXPECT_EQ(m->mDescription.size(), 4095u);
    EXPECT_EQ(m->mTags, (std::vector<std::u16string>{u"red", u"big"}));
    EXPECT_EQ(m->mFeedIds, (std::vector<std::string>{import.mFeedId}));
    m->Release();
}

namespace {

// Stores a record of instance i whose parent is instance parent (0: none).
void StoreLink(cMetadataStore& store, uint32_t i, uint32_t parent, uint64_t assetId, uint64_t parentAssetId)
{
    auto* record = new cAssetMetadata;
    record->AddRef();
    record->mModelKey = {i, 0x2B978C46, 0x40626200};
    record->SetResourceKey({i, kAssetMetadataType, 0x40626200});
    record->mParentKey = {parent, 0x2B978C46, 0x40626200};
    record->mAssetId = assetId;
    record->mParentAssetId = parentAssetId;
    record->mName = u"Link";
    EXPECT_TRUE(store.StoreRecord(record));
    record->Release();
}

} // namespace

TEST(MetadataSourcesTest, TheAncestorWalkStopsAfter31LookUps)
{
    cMetadataStore store;
    // Chain 1 -> 2 -> ... -> 40; instance 33 (the 32nd look-up from 1) has an asset id.
    for (uint32_t i = 1; i <= 40; ++i)
        StoreLink(store, i, i + 1, i == 33 ? 0x3333 : kNoAssetId, kNoAssetId);
    auto* start = new cAssetMetadata;
    start->AddRef();
    start->mParentKey = {2, 0x2B978C46, 0x40626200};
    start->mParentAssetId = 0x55;
    EXPECT_EQ(GetAncestorAssetId(start), 0x55u); // 2 .. 32 looked at, 33 not reached
    start->mParentKey = {3, 0x2B978C46, 0x40626200};
    EXPECT_EQ(GetAncestorAssetId(start), 0x3333u); // 3 .. 33
    // A record without a parent instance gives its own parent asset id.
    StoreLink(store, 100, 0, kNoAssetId, 0x888);
    start->mParentKey = {100, 0x2B978C46, 0x40626200};
    EXPECT_EQ(GetAncestorAssetId(start), 0x888u);
    start->Release();
    EXPECT_EQ(GetAncestorAssetId(nullptr), kNoAssetId);

    EXPECT_EQ(GetMetadataName({100, 0x2B978C46, 0x40626200}), std::u16string(u"Link"));
    EXPECT_FALSE(GetMetadataName({101, 0x2B978C46, 0x40626200}).has_value());
}
