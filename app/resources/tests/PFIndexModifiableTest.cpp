/*
 * Checks the in-memory record index of a package: its byte image in both directions, its lookup
 * and file order, and its checks on the space that records occupy. The image tests compare against
 * words written by hand, so they pin the file layout and not just a round trip. An image has a
 * prefix with a flag word and the key parts that all entries share, followed by entries that carry
 * the rest. The last test feeds the index into a free space map, which must end up with exactly
 * the gaps between records.
 */
#include "app/resources/package/FreeSpaceMap.h"
#include "app/resources/package/PFIndexModifiable.h"

#include "app/resources/tests/PackageTestSupport.h"

#include <gtest/gtest.h>

using PackageTest::Bytes;
using PackageTest::Key;
using PackageTest::Put32;

namespace {

// By default the record is uncompressed (code 0) and not committed.
RecordInfo Info(uint64_t offset, uint32_t stored, uint32_t memory, uint16_t code = 0, bool committed = false)
{
    RecordInfo info;
    info.mOffset = offset;
    info.mStoredSize = stored;
    info.mMemorySize = memory;
    info.mCompression = code;
    info.mCommitted = committed;
    return info;
}

} // namespace

TEST(PFIndexModifiableTest, FullySharedIndexHasItsPrefixAndTwentyByteEntries)
{
    PFIndexModifiable index;
    index.Set(Key(7, 0xAA, 0xBB), Info(96, 10, 10));
    PackageTest::Bytes image;
    index.BuildIndexImage(image, true, false);
    Bytes expected;
    // Flags 1, 2 and 4 say that type, group and high instance word are shared, so 7 puts all three
    // in the prefix.
    for (uint32_t word : {7u, 0xAAu, 0xBBu, 0u})
        Put32(expected, word);
    // Instance, offset, stored size, memory size and a last word. The top bit of the stored size
    // (0x80000000 + 10) announces that last word, with the compression code in its low half and
    // the committed mark in its high half. The mark is 1 although the record was set uncommitted,
    // because the image is built with true.
    for (uint32_t word : {7u, 96u, 0x8000000Au, 10u, 0x10000u})
        Put32(expected, word);
    EXPECT_EQ(image, expected);

    // Two records of one type and group: 16 + 2 x 20 bytes.
    index.Set(Key(8, 0xAA, 0xBB), Info(106, 5, 9, kRecordCompressionTampak));
    index.BuildIndexImage(image, false, false);
    EXPECT_EQ(image.size(), 56u);
}

TEST(PFIndexModifiableTest, MixedIndexesStoreTypeAndGroupPerEntry)
{
    PFIndexModifiable index;
    index.Set(Key(1, 0x10, 0x20), Info(96, 4, 4, 0, true));
    index.Set(Key(2, 0x11, 0x20), Info(100, 4, 4));
    Bytes image;
    index.BuildIndexImage(image, false, false);
    // flags 6 (group shared), group, instance-high, then 24-byte entries.
    ASSERT_EQ(image.size(), 12u + 2 * 24u);
    // The types differ, so flag 1 is gone and each entry carries its own type: 20 + 4 bytes.
    EXPECT_EQ(image[0], 6);

    PFIndexModifiable big;
    // This offset is 0x300000008 and needs more than 32 bits. Building with a last argument of
    // true adds a high offset word per entry, and the differing groups add another: 20 + 4 + 4
    // bytes.
    big.Set(Key(1, 0x10, 0x20), Info(uint64_t(3) << 32 | 8, 4, 4, 0, true));
    big.Set(Key(2, 0x10, 0x21), Info(200, 4, 4));
    big.BuildIndexImage(image, false, true);
    ASSERT_EQ(image.size(), 12u + 2 * 28u); // flags 5, type, high word; 28-byte entries
    PFIndexModifiable back;
    // Reading must be given the same wide-offset argument as building. With the fourth argument
    // false the committed marks come from the entries.
    ASSERT_TRUE(back.ReadIndexImage(image.data(), uint32_t(image.size()), 2, false, true));
    EXPECT_EQ(*back.Find(Key(1, 0x10, 0x20)), Info(uint64_t(3) << 32 | 8, 4, 4, 0, true));
    EXPECT_EQ(*back.Find(Key(2, 0x10, 0x21)), Info(200, 4, 4, 0, false));
}

TEST(PFIndexModifiableTest, EntriesWithoutCompressionWordTakeTheCodeFromTheSizes)
{
    Bytes image;
    for (uint32_t word : {7u, 0xAAu, 0xBBu, 0u})
        Put32(image, word);
    for (uint32_t word : {1u, 96u, 10u, 10u})      // raw
        Put32(image, word);
    for (uint32_t word : {2u, 106u, 10u, 30u})     // compressed
        Put32(image, word);
    for (uint32_t word : {1u, 200u, 0x80000004u, 4u, 0u}) // the same key again
        Put32(image, word);
    PFIndexModifiable index;
    ASSERT_TRUE(index.ReadIndexImage(image.data(), uint32_t(image.size()), 3, true, false));
    // Three entries were read but two share a key. The first one wins, so key 1 stays at offset 96
    // and not 200.
    EXPECT_EQ(index.GetCount(), 2u);
    EXPECT_EQ(*index.Find(Key(1, 0xAA, 0xBB)), Info(96, 10, 10, 0, true));
    // Without the top bit in the stored size an entry has four words and no code. Unequal sizes
    // (10 stored, 30 in memory) then mean compressed; equal ones mean raw.
    EXPECT_EQ(*index.Find(Key(2, 0xAA, 0xBB)), Info(106, 10, 30, kRecordCompressionTampak, true));
}

TEST(PFIndexModifiableTest, BadImagesAreRefused)
{
    struct Case
    {
        const char* name;
        Bytes image;
        uint32_t count;
    };
    Bytes noFlag4, highWord, tooMany;
    for (uint32_t word : {3u, 1u, 2u})
        Put32(noFlag4, word);
    for (uint32_t word : {7u, 1u, 2u, 1u})
        Put32(highWord, word);
    // Holds a full prefix and one complete entry, so only the counts passed with it are wrong.
    for (uint32_t word : {7u, 1u, 2u, 0u, 1u, 96u, 0x80000004u, 4u, 0u})
        Put32(tooMany, word);
    const Case cases[] = {
        {"flag 4 missing", noFlag4, 0},
        {"instance-high word", highWord, 0},
        {"count beyond the image", tooMany, 2},
        {"count far beyond the image", tooMany, 0x7FFFFFE},
        {"empty", Bytes(), 0},
    };
    // The prefix is checked even for a count of 0, as the first two cases and the empty image
    // show.
    for (const Case& c : cases)
    {
        PFIndexModifiable index;
        EXPECT_FALSE(index.ReadIndexImage(c.image.data(), uint32_t(c.image.size()), c.count, true, false)) << c.name;
    }
}

TEST(PFIndexModifiableTest, KeysInFileOrderAndLastSetWins)
{
    PFIndexModifiable index;
    index.Set(Key(1), Info(500, 1, 1));
    index.Set(Key(2), Info(96, 1, 1));
    index.Set(Key(3), Info(300, 1, 1));
    index.Set(Key(3), Info(300, 2, 2));
    std::vector<Zo::ResourceKey> keys;
    // Sorted by offset: 96, 300, 500.
    EXPECT_EQ(index.GetKeysInFileOrder(keys), 3u);
    EXPECT_EQ(keys, (std::vector<Zo::ResourceKey>{Key(2), Key(3), Key(1)}));
    EXPECT_EQ(index.Find(Key(3))->mStoredSize, 2u);
    EXPECT_EQ(index.EndOfData(), 501u);
    // The second Set of key 3 replaces its size: 1 + 1 + 2, not 5.
    EXPECT_EQ(index.TotalStoredSize(), 4u);
}

TEST(PFIndexModifiableTest, RangesAndReservations)
{
    PFIndexModifiable index;
    index.Set(Key(1), Info(96, 100, 100));
    index.Set(Key(2), Info(300, 50, 50));
    index.Set(Key(3), Info(0, 0, 0)); // empty records take no space
    // The records cover 96 to 195 and 300 to 349. The end is exclusive, so 350 passes and 349
    // fails; the empty record at offset 0 does not break the lower bound.
    EXPECT_TRUE(index.CheckRanges(96, 350));
    EXPECT_FALSE(index.CheckRanges(96, 349));
    EXPECT_FALSE(index.CheckRanges(100, 350));
    EXPECT_TRUE(index.IsRangeFree(196, 104));
    // Byte 195 is the last one of record 1.
    EXPECT_FALSE(index.IsRangeFree(195, 2));

    FreeSpaceMap space;
    space.Reset(0);
    // Reserves the header, so the gap from 196 to 299 is the one hole left.
    space.Reserve(0, 96);
    EXPECT_TRUE(index.ReserveAll(space, 96, 350));
    EXPECT_EQ(space.Holes(), (std::map<int64_t, uint64_t>{{196, 104}}));
    // Covers 280 to 319 and so runs into record 2 at 300. The map is reset first, so the refusal
    // comes from this overlap and not from earlier reservations.
    index.Set(Key(4), Info(280, 40, 40)); // overlaps record 2
    space.Reset(0);
    EXPECT_FALSE(index.ReserveAll(space, 96, 350));
}
