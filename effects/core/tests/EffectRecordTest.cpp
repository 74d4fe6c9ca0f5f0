/*
 * Checks the stored form of effect records and surface references by writing them to memory,
 * looking at chosen bytes and reading them back. Bytes turns a record into a buffer of exactly the
 * right size, and the tests then compare it, cut it short or damage it. Some number groups are
 * stored raw in little-endian order and others big-endian, so a round trip alone would not show a
 * swapped group. The reader keeps a failure state, which the tests look at after each read.
 */
#include "effects/core/EffectRecord.h"
#include "effects/core/SurfaceReference.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Plexa;

namespace
{

// Writes the record twice. The first writer has no stream and only counts, and the second fills a
// buffer of that size. Both passes must therefore produce the same number of bytes, and Ok
// confirms that the second one fitted.
std::vector<uint8_t> Bytes(const EffectRecord& record)
{
    cStreamWriter counter(nullptr);
    WriteEffectRecord(counter, record);
    std::vector<uint8_t> bytes(size_t(counter.Written()));
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    cStreamWriter writer(&out);
    WriteEffectRecord(writer, record);
    EXPECT_TRUE(writer.Ok());
    return bytes;
}

} // namespace

TEST(EffectRecord, SizesOfTheStoredForm)
{
    EffectRecord record;
    // An empty record takes 49 bytes. Each component adds 109, each point 12 and each LOD distance
    // 4, so the last case comes to 49 + 4 + 109 + 24 = 186.
    EXPECT_EQ(Bytes(record).size(), 49u);
    record.mComponents.resize(1);
    EXPECT_EQ(Bytes(record).size(), 49u + 109u);
    record.mComponents[0].mPoints.resize(2);
    record.mLodDistances = {10.0f};
    EXPECT_EQ(Bytes(record).size(), 49u + 4u + 109u + 24u);
}

TEST(EffectRecord, RoundTripWithRawAndBigEndianGroups)
{
    EffectRecord record;
    // Every bit is set here and in the entry's flags, so that the reading shows which ones are
    // kept: the low 22 of the record and the low 9 of the entry.
    record.mFlags = 0xFFFFFFFF;
    record.mMessageId = 0x01020304;
    record.mSizeClamp[0] = 1.0f; // raw: 00 00 80 3F
    record.mLodWeights = {0.5f, 1.0f, 2.0f};
    record.mRandomSeed = 9;
    EffectComponentEntry entry;
    entry.mType = 10;
    entry.mFlags = 0xFFFF;
    entry.mPlacement.mFlags = Transform::kFlagRotation | Transform::kFlagPosition;
    entry.mPlacement.mPosition[0] = 4.0f;
    // The change count is not carried over: a fresh record reads back 0 below, not 12.
    entry.mPlacement.mChangeCount = 12;
    entry.mPoints = {{1.0f, 2.0f, 3.0f}};
    entry.mProbability = 65535;
    entry.mDescriptionIndex = 3;
    record.mComponents = {entry};
    const std::vector<uint8_t> bytes = Bytes(record);
    EXPECT_EQ(bytes[0], 0x00); // 22 bits of flags are kept
    EXPECT_EQ(bytes[1], 0x3F);
    // The message id is big-endian, highest byte first, while the size clamp at offset 12 is raw
    // and starts with its lowest byte.
    EXPECT_EQ(bytes[8], 0x01);
    EXPECT_EQ(bytes[12], 0x00);
    EXPECT_EQ(bytes[15], 0x3F);
    // There are no LOD distances, so the count at offset 25 is followed directly by the three
    // weights at 29, 33 and 37.
    EXPECT_EQ(bytes[37], 0x00); // the last LOD weight, 2.0 raw at 37: 00 00 00 40
    EXPECT_EQ(bytes[40], 0x40);

    // The stream takes a non-const pointer. The cast is sound because the stream is only read
    // from.
    Zo::IO::MemoryStream in(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), true, false);
    cStreamReader reader(in);
    EffectRecord back;
    ReadEffectRecord(reader, 1, back);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ(back.mFlags, 0x3FFFFFu);
    EXPECT_EQ(back.mMessageId, 0x01020304u);
    EXPECT_EQ(back.mSizeClamp[0], 1.0f);
    EXPECT_EQ(back.mLodWeights, record.mLodWeights);
    EXPECT_EQ(back.mRandomSeed, 9u);
    ASSERT_EQ(back.mComponents.size(), 1u);
    const EffectComponentEntry& e = back.mComponents[0];
    EXPECT_EQ(e.mType, 10u);
    EXPECT_EQ(e.mFlags, 0x1FFu);
    EXPECT_EQ(e.mPlacement.mFlags, Transform::kFlagRotation | Transform::kFlagPosition);
    EXPECT_EQ(e.mPlacement.mPosition[0], 4.0f);
    EXPECT_EQ(e.mPlacement.mChangeCount, 0);
    EXPECT_EQ(e.mPoints, entry.mPoints);
    EXPECT_EQ(e.mProbability, 65535);
    EXPECT_EQ(e.mDescriptionIndex, 3);
    // HasFlag takes a bit number, not a mask. Bit 21 is the highest one kept, and bit 22 was set
    // before writing but is dropped.
    EXPECT_TRUE(back.HasFlag(21));
    EXPECT_FALSE(back.HasFlag(22));
}

TEST(EffectRecord, ShortRecordFailsTheReader)
{
    EffectRecord record;
    record.mComponents.resize(2);
    std::vector<uint8_t> bytes = Bytes(record);
    // One missing byte at the very end, inside the second entry, must be enough to fail the whole
    // read.
    bytes.resize(bytes.size() - 1);
    Zo::IO::MemoryStream in(bytes.data(), uint32_t(bytes.size()), true, false);
    cStreamReader reader(in);
    EffectRecord back;
    ReadEffectRecord(reader, 1, back);
    EXPECT_FALSE(reader.Ok());
}

TEST(EffectRecord, SurfaceReferenceKeepsFourteenFlagBitsAndRawPoints)
{
    std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF,                         // flags
                                  0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x07, // group 2, surface 7
                                  0x3F, 0x00, 0x00, 0x00,                         // bounce 0.5
                                  0x3F, 0x80, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0x00, 0x00, 0x00, 0x03,                         // collision effect 3
                                  0xFF, 0xFF, 0xFF, 0xFF,                         // no death effect
                                  0x00, 0x00, 0x00, 0x01,                         // one point, raw
                                  0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40};
    // The fixed part is 4 + 8 + 4 + 16 + 4 + 4 + 4 = 44 bytes, the point count included, and each
    // point adds 12.
    ASSERT_EQ(bytes.size(), 44u + 12u);
    Zo::IO::MemoryStream in(bytes.data(), uint32_t(bytes.size()), true, false);
    cStreamReader reader(in);
    SurfaceReference reference;
    ReadSurfaceReference(reader, reference);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ(reference.mFlags, 0x3FFFu);
    // The key joins two big-endian numbers: group 2 in the upper 32 bits and surface 7 in the
    // lower.
    EXPECT_EQ(reference.mSurfaceKey, 0x0000000200000007u);
    EXPECT_EQ(reference.mBounce, 0.5f);
    EXPECT_EQ(reference.mTangentialRetention, 1.0f);
    EXPECT_EQ(reference.mCollisionEffect, 3);
    // FF FF FF FF is read as a signed number, so it becomes -1, the mark for no effect.
    EXPECT_EQ(reference.mDeathEffect, -1);
    EXPECT_EQ(reference.mPoints, (std::vector<Float3>{{1.0f, 2.0f, 3.0f}}));
    // Just 14 flag bits survive the read, so the expected bytes are changed to match before the
    // comparison. This has to wait until the read is done, because the input stream reads from
    // this same buffer.
    bytes[0] = 0; // the flags as kept: 00 00 3F FF
    bytes[1] = 0;
    bytes[2] = 0x3F;
    std::vector<uint8_t> written(bytes.size());
    Zo::IO::MemoryStream out(written.data(), uint32_t(written.size()), true, false);
    cStreamWriter writer(&out);
    WriteSurfaceReference(writer, reference);
    EXPECT_EQ(written, bytes);
}

TEST(EffectRecord, DescriptionWithComponentsRoundTripsByteIdentical)
{
    EffectRecord record;
    // This value has no bits above the 22 that are kept. Any higher bit would be lost on reading,
    // and the second writing would no longer match.
    record.mFlags = 0x00180120;
    record.mAppFlagMask = 0x6;
    record.mLodDistances = {0.0f, 10.0f, 20.0f};
    record.mLodWeights = {0.25f, 0.5f, 0.75f};
    for (int i = 0; i < 3; ++i) {
        EffectComponentEntry entry;
        entry.mType = uint32_t(i == 1 ? 0 : 12);
        entry.mFlags = 0x2 | uint32_t(i);
        entry.mPlacement.mFlags = Transform::kFlagPosition;
        entry.mPlacement.mPosition[2] = float(i) + 0.5f;
        entry.mLodMin = 1;
        entry.mLodMax = uint8_t(2 + i);
        // The entries get 0, 1 and 2 points, so they differ in length and a reader that assumed a
        // fixed entry size would lose its place.
        entry.mPoints.assign(size_t(i), Float3{1.0f, -2.0f, float(i)});
        entry.mChoiceGroup = uint16_t(i);
        entry.mProbability = 32768;
        entry.mTimeScale = 2.0f;
        // A large index in the last entry shows that the upper byte of the number is stored too.
        entry.mDescriptionIndex = i == 2 ? 0x7F000001 : i;
        record.mComponents.push_back(entry);
    }
    const std::vector<uint8_t> bytes = Bytes(record);
    // 49 + 3 distances, three entries of 109 with 0, 1 and 2 points.
    EXPECT_EQ(bytes.size(), 49u + 12u + 3u * 109u + 3u * 12u);
    Zo::IO::MemoryStream in(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), true, false);
    cStreamReader reader(in);
    EffectRecord back;
    ReadEffectRecord(reader, 1, back);
    ASSERT_TRUE(reader.Ok());
    // Nothing may be left over: the reader has to take exactly what the writer produced. Writing
    // the result again then compares all stored fields at once, without naming them.
    EXPECT_EQ(in.GetAvailable(), 0u);
    EXPECT_EQ(Bytes(back), bytes);
}

TEST(EffectRecord, ReadingKeepsTheEntryChangeCount)
{
    EffectRecord record;
    record.mComponents.resize(1);
    record.mComponents[0].mPlacement.mChangeCount = 40;
    const std::vector<uint8_t> bytes = Bytes(record);
    Zo::IO::MemoryStream in(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), true, false);
    cStreamReader reader(in);
    EffectRecord back;
    // The target already has an entry with a count of its own. Reading fills that entry in place
    // and must leave the 7 alone, neither taking the 40 from the written record nor resetting it
    // to 0.
    back.mComponents.resize(1);
    back.mComponents[0].mPlacement.mChangeCount = 7;
    ReadEffectRecord(reader, 1, back);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ(back.mComponents[0].mPlacement.mChangeCount, 7);
}

// A count the bytes left cannot hold fails the read and leaves the list as it was.
TEST(EffectRecord, CountPastTheStreamLeavesTheListAsItWas)
{
    struct Case
    {
        const char* what;
        size_t countAt; // offset of the count in the stored form
    };
    EffectRecord record;
    record.mComponents.resize(1);
    const std::vector<uint8_t> good = Bytes(record);
    // With no distances and one entry the counts lie at fixed offsets: distances at 25, entries in
    // the last 4 bytes of the 49, and points 61 bytes into the first entry.
    for (const Case& c : {Case{"distances", 25}, Case{"entries", 45}, Case{"points", 49 + 61}}) {
        std::vector<uint8_t> bytes = good;
        // The counts are big-endian, so their first byte is the highest and turns a small number
        // into more than 268 million.
        bytes[c.countAt] = 0x10; // 0x10000000 elements
        Zo::IO::MemoryStream in(bytes.data(), uint32_t(bytes.size()), true, false);
        cStreamReader reader(in);
        EffectRecord back;
        // The target starts with contents that differ from the record in the stream, so a list
        // resized before its count was checked would show.
        back.mLodDistances = {1.0f, 2.0f};
        back.mComponents.resize(2);
        back.mComponents[0].mPoints = {{4.0f, 5.0f, 6.0f}};
        ReadEffectRecord(reader, 1, back);
        EXPECT_FALSE(reader.Ok()) << c.what;
        // Each case looks only at the list whose count was damaged, since whatever is stored ahead
        // of that count may already have been read into the target.
        if (std::strcmp(c.what, "distances") == 0) {
            EXPECT_EQ(back.mLodDistances, (std::vector<float>{1.0f, 2.0f}));
        }
        if (std::strcmp(c.what, "entries") == 0) {
            EXPECT_EQ(back.mComponents.size(), 2u);
        }
        if (std::strcmp(c.what, "points") == 0) {
            // Only entry 0 is looked at. It exists whether or not the list has already been cut to
            // the one entry in the stream.
            EXPECT_EQ(back.mComponents[0].mPoints, (std::vector<Float3>{{4.0f, 5.0f, 6.0f}}));
        }
    }
}
