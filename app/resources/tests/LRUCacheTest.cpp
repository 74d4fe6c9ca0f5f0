/*
 * Exercises the least-recently-used bookkeeping that sits on a package file, from grouping records
 * into buckets to evicting, saving and restoring them. A fixture opens a real package in a scratch
 * folder and hands it to the cache together with the id of the property that holds the size limit.
 * Tests report writes, uses and removals to the cache and call Update before they look at buckets
 * or totals, because that is where the reports take effect. Start loads the saved state or scans
 * the package, and Stop saves. The parser is tested apart from the package, on byte strings built
 * by hand.
 */
#include "app/resources/LRUCache.h"
#include "app/resources/LRUCacheDatabase.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/resources/tests/PackageTestSupport.h"
#include "app/resources/tests/ScratchFolder.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

namespace {

using PackageTest::Key;

// The cache gets this id in SetUp and SetLimitMiB stores the limit under the same id, so both must
// use this constant.
constexpr uint32_t kLimitId = 0xB1E36CA3u;
constexpr uint32_t kMiB = 1048576u;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Big-endian words of a hand-made state record.
struct StateBytes
{
    std::vector<uint8_t> mBytes;
    // Appends the highest byte first and returns the object so that words can be chained. The
    // shift has to be signed: after 0 it becomes -8 and ends the loop, where an unsigned one would
    // wrap and go on.
    StateBytes& U32(uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            mBytes.push_back(uint8_t(v >> shift));
        return *this;
    }
    // High word first: U64(5) appends seven zero bytes and then 05.
    StateBytes& U64(uint64_t v) { return U32(uint32_t(v >> 32)).U32(uint32_t(v)); }
};

class LRUCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The list is made the application's property list so that a limit set by a test can be
        // found through kLimitId. A test that sets none runs without a limit.
        mAppList = new cDirectPropertyList(98);
        mAppList->AddRef();
        SetAppPropertyList(mAppList);
        mPackage = PackageTest::OpenPackage(Wide(mScratch / "Cache.package"), 3);
        ASSERT_NE(mPackage, nullptr);
        mCache = new LRUCache(mPackage, kLimitId);
        mCache->AddRef();
    }
    void TearDown() override
    {
        // The cache goes first because it works on the package, which is closed only afterwards.
        mCache->Release();
        if (mPackage)
        {
            mPackage->Close();
            mPackage->Release();
        }
        // The global pointer is cleared before the list is released, so it is not left pointing at
        // a freed object.
        SetAppPropertyList(nullptr);
        mAppList->Release();
    }
    // The property counts MiB, not bytes: a value of 1 allows 1,048,576 bytes.
    void SetLimitMiB(uint32_t megabytes) { mAppList->SetProperty(kLimitId, ZoVariant(megabytes)); }
    // Lists the bucket instances from front to back. The front is the least recently used bucket
    // and the first candidate for eviction; a written or used one goes to the back.
    std::vector<uint32_t> UseOrder() const
    {
        std::vector<uint32_t> order;
        for (const LRUCache::Bucket& bucket : mCache->GetBuckets())
            order.push_back(bucket.mInstance);
        return order;
    }

    ScratchFolder mScratch;
    cDirectPropertyList* mAppList = nullptr;
    DatabasePackedFile* mPackage = nullptr;
    LRUCache* mCache = nullptr;
};

TEST(LRUCacheGroups, GroupClassTable)
{
    const struct
    {
        uint32_t mGroup;
        uint32_t mClass;
    } cases[] = {
        {16, 0}, {32, 0}, {0x3FFFFFFF, 0},
        {0x40000000, 0x40000000}, {0x4012FFFF, 0x40120000}, {0x7F12ABCD, 0x40120000},
        {0xC0FF1234, 0xC0FF0000}, {0x80000000, 0x80000000},
    };
    // Groups below 0x40000000 all fall into class 0, even 0x3FFFFFFF with its many bits. For the
    // other rows the class equals the group masked with 0xC0FF0000: 0x7F12ABCD becomes 0x40120000,
    // the same class as 0x4012FFFF.
    for (const auto& c : cases)
        EXPECT_EQ(LRUCache::GroupClass(c.mGroup), c.mClass) << std::hex << c.mGroup;
}

TEST_F(LRUCacheTest, RecordsOfOneInstanceAndGroupClassShareAnAsset)
{
    ASSERT_TRUE(mCache->Start());
    mCache->RecordWritten(Key(1, 0xA, 16), 100);
    mCache->RecordWritten(Key(1, 0xB, 32), 50);         // group class 0 as well
    mCache->RecordWritten(Key(1, 0xA, 0x40120001), 7);  // another class
    mCache->RecordWritten(Key(1, 0xA, 0x5F12FFFF), 3);  // same class 0x40120000, other bits
    mCache->Update();
    // Four records make two buckets, since the type (0xA or 0xB) does not separate assets but the
    // group class does. The first holds 100 + 50 bytes, the second 7 + 3.
    ASSERT_EQ(mCache->GetBuckets().size(), 2u);
    EXPECT_EQ(mCache->GetBuckets().front().mTotal, 150u);
    EXPECT_EQ(mCache->GetBuckets().back().mTotal, 10u);
    EXPECT_EQ(mCache->GetTotal(), 160u);
    // A new size replaces the old one; a removal subtracts it.
    mCache->RecordWritten(Key(1, 0xA, 16), 40);
    mCache->RecordRemoved(Key(1, 0xB, 32));
    mCache->Update();
    // The first bucket went from 150 to 150 - 100 + 40 - 50 = 40 bytes, and the untouched second
    // one adds 10.
    EXPECT_EQ(mCache->GetTotal(), 50u);
}

TEST_F(LRUCacheTest, EvictsLeastRecentlyUsedBeyondTheLimit)
{
    SetLimitMiB(1);
    ASSERT_TRUE(mCache->Start());
    // The package holds none of these records. The buckets and their sizes come from the reports
    // alone.
    mCache->RecordWritten(Key(1), kMiB / 2);
    mCache->RecordWritten(Key(2), kMiB / 4);
    mCache->RecordWritten(Key(3), kMiB / 4); // exactly the limit
    mCache->Update();
    EXPECT_EQ(mCache->GetTotal(), uint64_t(kMiB));
    // A total equal to the limit is still allowed, so nothing is evicted yet.
    EXPECT_EQ(UseOrder(), (std::vector<uint32_t>{1, 2, 3}));
    mCache->RecordUsed(Key(1));
    mCache->RecordWritten(Key(4), 1); // one byte more
    mCache->Update();
    // The use moves 1 behind 3, and 4 is appended, giving 2, 3, 1, 4 with 1,048,577 bytes.
    // Evicting 2 frees 262,144 bytes, which is enough, so eviction stops there and 3 stays.
    EXPECT_EQ(UseOrder(), (std::vector<uint32_t>{3, 1, 4}));
    EXPECT_EQ(mCache->GetTotal(), uint64_t(kMiB / 4 + kMiB / 2 + 1));
}

TEST_F(LRUCacheTest, NoLimitEvictsNothing)
{
    ASSERT_TRUE(mCache->Start());
    for (uint32_t i = 1; i <= 4; ++i)
        mCache->RecordWritten(Key(i), 1000u * kMiB);
    mCache->Update();
    EXPECT_EQ(mCache->GetBuckets().size(), 4u);
}

TEST_F(LRUCacheTest, AssetWithAnOpenRecordIsSkippedForThisUpdate)
{
    ASSERT_TRUE(PackageTest::WriteRecord(mPackage, Key(1), "one"));
    ASSERT_TRUE(PackageTest::WriteRecord(mPackage, Key(2), "two"));
    SetLimitMiB(1);
    ASSERT_TRUE(mCache->Start()); // both found by the scan
    // The uses fix the order explicitly, so the test does not depend on the order in which the
    // scan met the records.
    mCache->RecordUsed(Key(1));
    mCache->RecordUsed(Key(2));
    mCache->Update();
    EXPECT_EQ(UseOrder(), (std::vector<uint32_t>{1, 2}));
    IDatabaseRecord* open = nullptr;
    // The record object is kept open across the next Update; this is what makes asset 1 busy.
    ASSERT_TRUE(mPackage->OpenRecord(Key(1), &open, 1, 6, true, nullptr));
    // The reported size counts, not the three bytes really stored. Asset 2 now fills the whole
    // limit and the three bytes of asset 1 push the total over it.
    mCache->RecordWritten(Key(2), kMiB);
    mCache->Update();
    // Asset 1 is busy: it moves to the end and nothing else goes this time.
    EXPECT_EQ(UseOrder(), (std::vector<uint32_t>{2, 1}));
    open->Close();
    open->Release();
    // No new report is needed: the total is still too high, so this Update tries again. Asset 2 is
    // now in front, and evicting it leaves 3 bytes.
    mCache->Update();
    EXPECT_EQ(UseOrder(), (std::vector<uint32_t>{1}));
    // Eviction deletes the record from the package itself, not just the bucket.
    EXPECT_EQ(PackageTest::ReadRecord(mPackage, Key(2)), "<missing>");
    EXPECT_EQ(PackageTest::ReadRecord(mPackage, Key(1)), "one");
}

TEST_F(LRUCacheTest, StateSurvivesARestartThroughTheWrapper)
{
    auto* wrapper = new LRUCacheDatabase(mPackage, mCache);
    wrapper->AddRef();
    // SetUp has already opened the package directly, so it is closed first and opened again
    // through the wrapper. The test never calls Start or Stop itself.
    ASSERT_TRUE(wrapper->Close());
    ASSERT_TRUE(wrapper->Open(3, 6, false));
    ASSERT_TRUE(PackageTest::WriteRecord(wrapper, Key(7), "seven"));
    ASSERT_TRUE(PackageTest::WriteRecord(wrapper, Key(8), "eight!"));
    EXPECT_EQ(PackageTest::ReadRecord(wrapper, Key(7)), "seven"); // a use
    mCache->Update();
    // Record 7 was written first, but reading it through the wrapper counted as a use and moved it
    // behind 8.
    EXPECT_EQ(UseOrder(), (std::vector<uint32_t>{8, 7}));
    // "seven" has 5 bytes and "eight!" has 6. Deleting record 8 below leaves 5.
    EXPECT_EQ(mCache->GetTotal(), 11u);
    // The state record cannot be deleted through the wrapper.
    EXPECT_FALSE(wrapper->DeleteRecord(Key(LRUCache::kStateId, LRUCache::kStateId, 0)));
    ASSERT_TRUE(wrapper->Close()); // saves the state
    ASSERT_TRUE(wrapper->Open(3, 6, false));
    EXPECT_EQ(UseOrder(), (std::vector<uint32_t>{8, 7})); // the use order came back from the record
    EXPECT_EQ(mCache->GetTotal(), 11u);
    EXPECT_TRUE(wrapper->DeleteRecord(Key(8)));
    mCache->Update();
    EXPECT_EQ(mCache->GetTotal(), 5u);
    wrapper->Close();
    wrapper->Release();
}

// One input for ParseState with the result it must give. Refused inputs expect a total of 0 and no
// buckets.
struct StateCase
{
    const char* mName;
    std::vector<uint8_t> mBytes;
    bool mAccepted;
    uint64_t mTotal;
    size_t mBuckets;
};

TEST(LRUCacheState, ParseCases)
{
    // Appends one stored bucket: a 20-byte head (64-bit instance, 64-bit total, 32-bit entry
    // count) and 12 bytes per entry, two key words and the size. The total is passed separately so
    // that a case can make it disagree with the sizes.
    auto bucket = [](StateBytes& b, uint32_t instance, uint64_t total, std::vector<uint32_t> sizes) {
        b.U64(instance).U64(total).U32(uint32_t(sizes.size()));
        for (uint32_t size : sizes)
            b.U32(0x55).U32(0x1234).U32(size);
    };
    StateBytes good;
    // The record starts with the magic and the offset of the section, here 8. The section starts
    // with its byte count, which leaves out the count word itself: two heads and three entries
    // make 76.
    good.U32(LRUCache::kMagic).U32(8).U32(2 * 20 + 3 * 12);
    bucket(good, 1, 30, {10, 20});
    bucket(good, 2, 5, {5});
    StateBytes badTotal;
    badTotal.U32(LRUCache::kMagic).U32(8).U32(20 + 24);
    // The sizes add up to 30, so the stored 31 must get the state refused.
    bucket(badTotal, 1, 31, {10, 20});
    StateBytes shortCount;
    // Both entries are really present in the bytes, but the section claims only 32. Checking
    // against the end of the record instead of the end of the section would let this pass.
    shortCount.U32(LRUCache::kMagic).U32(8).U32(20 + 12);
    bucket(shortCount, 1, 30, {10, 20}); // claims 2 entries, n holds 1
    StateBytes sectionOutside;
    sectionOutside.U32(LRUCache::kMagic).U32(400).U32(0);
    StateBytes countBeyond;
    countBeyond.U32(LRUCache::kMagic).U32(8).U32(1000);
    StateBytes none;
    // Offset 0 means that no section has been saved. That is a valid, empty state and not an
    // error.
    none.U32(LRUCache::kMagic).U32(0);
    StateBytes badMagic;
    badMagic.U32(0x4C525532).U32(0);
    StateBytes hugeCount;
    // In 32-bit arithmetic 20 + 12 x 0xFFFFFFFF wraps round to 8, which would seem to fit the
    // 20-byte section. The size check must not wrap.
    hugeCount.U32(LRUCache::kMagic).U32(8).U32(20).U64(1).U64(0).U32(0xFFFFFFFFu);

    const StateCase cases[] = {
        {"good", good.mBytes, true, 35, 2},
        {"bucket total differs", badTotal.mBytes, false, 0, 0},
        {"entries beyond the section", shortCount.mBytes, false, 0, 0},
        {"section outside the record", sectionOutside.mBytes, false, 0, 0},
        {"byte count beyond the record", countBeyond.mBytes, false, 0, 0},
        {"no section", none.mBytes, true, 0, 0},
        {"bad magic", badMagic.mBytes, false, 0, 0},
        {"huge entry count", hugeCount.mBytes, false, 0, 0},
        {"too short", {0x4C, 0x52}, false, 0, 0},
    };
    for (const StateCase& c : cases)
    {
        std::list<LRUCache::Bucket> buckets;
        // Starts at a value no case expects, so a refused state must have set the total to 0 and
        // not merely left it alone.
        uint64_t total = 99;
        EXPECT_EQ(LRUCache::ParseState(c.mBytes.data(), c.mBytes.size(), buckets, total), c.mAccepted) << c.mName;
        EXPECT_EQ(total, c.mTotal) << c.mName;
        EXPECT_EQ(buckets.size(), c.mBuckets) << c.mName;
    }
}

TEST_F(LRUCacheTest, BadStateRecordIsRebuiltByScanning)
{
    ASSERT_TRUE(PackageTest::WriteRecord(mPackage, Key(5), "12345"));
    StateBytes lying;
    // Well formed except for the total: 32 section bytes hold one bucket with one entry of size 5,
    // but its head says 999.
    lying.U32(LRUCache::kMagic).U32(8).U32(32).U64(5ull << 0).U64(999).U32(1).U32(0x55).U32(0x1234).U32(5);
    ASSERT_TRUE(PackageTest::WriteRecord(mPackage, Key(LRUCache::kStateId, LRUCache::kStateId, 0),
                                         std::string(lying.mBytes.begin(), lying.mBytes.end())));
    ASSERT_TRUE(mCache->Start());
    // One bucket of 5 bytes also shows that the scan does not count the state record as an asset.
    ASSERT_EQ(mCache->GetBuckets().size(), 1u);
    EXPECT_EQ(mCache->GetTotal(), 5u); // from the record's real size, not the stored 999
}

TEST_F(LRUCacheTest, SaveNeverOverwritesTheCurrentSection)
{
    ASSERT_TRUE(mCache->Start());
    mCache->RecordWritten(Key(1), 10);
    mCache->Update();
    mCache->Stop(); // first save: section at 8
    const Zo::ResourceKey stateKey = Key(LRUCache::kStateId, LRUCache::kStateId, 0);
    std::string first = PackageTest::ReadRecord(mPackage, stateKey);
    ASSERT_GE(first.size(), 12u);
    // The stored bytes are 00 00 00 08.
    EXPECT_EQ(PackageTest::Get32(first, 4), 0x08000000u); // big-endian 8 read little-endian
    ASSERT_TRUE(mCache->Start());
    mCache->RecordWritten(Key(2), 20);
    mCache->Update();
    mCache->Stop(); // the new section would reach the old one: it goes behind it
    std::string second = PackageTest::ReadRecord(mPackage, stateKey);
    // The sum is 32: a 20-byte bucket head and one 12-byte entry.
    uint32_t firstCount = 8 + 12 * 1 + 12; // one bucket of one entry
    // The first section spans bytes 8 to 43: the count word and 32 bytes. With two buckets the new
    // one needs 68 bytes and would overlap it at 8, so it starts at 44.
    uint32_t expectedOffset = 8 + 4 + firstCount;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(second.data());
    EXPECT_EQ(uint32_t(p[4]) << 24 | uint32_t(p[5]) << 16 | uint32_t(p[6]) << 8 | p[7], expectedOffset);
    // The old section is still intact after the header moved.
    EXPECT_EQ(second.substr(8, 4 + firstCount), first.substr(8, 4 + firstCount));
    ASSERT_TRUE(mCache->Start());
    // Neither record exists in the package, so a scan would find nothing. The order can only come
    // from the second section.
    EXPECT_EQ(UseOrder(), (std::vector<uint32_t>{1, 2}));
}

} // namespace

namespace {

TEST_F(LRUCacheTest, FailedSaveStaysChangedForTheNextTry)
{
    // Without a job system the countdown's save runs in Update itself.
    ASSERT_TRUE(mCache->Start());
    mCache->RecordWritten(Key(1), 10);
    // A countdown of 1 makes the next Update save, without waiting for Stop.
    mCache->SetSaveCountdown(1);
    mCache->Update();
    EXPECT_FALSE(mCache->IsChanged());
    EXPECT_NE(PackageTest::ReadRecord(mPackage, Key(LRUCache::kStateId, LRUCache::kStateId, 0)), "<missing>");
    mCache->Stop();

    // A package opened for reading cannot take the state.
    mPackage->Close();
    mPackage->Release();
    // Access 1 opens for reading where SetUp used 3. The pointer goes back into mPackage so that
    // TearDown closes this package.
    mPackage = PackageTest::OpenPackage(Wide(mScratch / "Cache.package"), 1);
    ASSERT_NE(mPackage, nullptr);
    auto* readOnly = new LRUCache(mPackage, kLimitId);
    readOnly->AddRef();
    ASSERT_TRUE(readOnly->Start());
    EXPECT_EQ(readOnly->GetTotal(), 10u); // the saved state came back
    readOnly->RecordWritten(Key(2), 20);
    readOnly->SetSaveCountdown(1);
    readOnly->Update();
    // The save failed, so the change stays marked and a later save can still pick it up.
    EXPECT_TRUE(readOnly->IsChanged());
    readOnly->Release();
}

} // namespace

#include <thread>

namespace {

TEST_F(LRUCacheTest, MessagesFromManyThreadsAllArrive)
{
    ASSERT_TRUE(mCache->Start());
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (uint32_t i = 0; i < 500; ++i)
            {
                // The threads use separate ranges (0 to 499, 1000 to 1499 and so on), so each key
                // gets its own bucket: 4 x 500 buckets of 3 bytes.
                mCache->RecordWritten(Key(t * 1000 + i), 3);
                mCache->RecordUsed(Key(t * 1000 + i));
            }
        });
    // Updates run meanwhile on this thread.
    for (int i = 0; i < 50; ++i)
        mCache->Update();
    for (std::thread& thread : threads)
        thread.join();
    // Takes in what the threads reported after the last Update of the loop. It must follow the
    // joins, or reports could still be on their way.
    mCache->Update();
    EXPECT_EQ(mCache->GetBuckets().size(), 2000u);
    EXPECT_EQ(mCache->GetTotal(), 6000u);
}

} // namespace
