/*
 * Checks the reading and writing of a physics instance record in its two layouts: a little-endian
 * image of 68 bytes, and a big-endian stream of version, key and flags followed by the fields that
 * the flags announce. The bytes are built by hand, so reader and writer are each held to a fixed
 * layout and not merely to each other. The last test sends the same records through MeshDatabase,
 * where opening, closing and deleting count as well.
 */
#include "Core/AxlKernel/io/MemoryStream.h"
#include "ai/physics/PhysicsInstance.h"
#include "ai/physics/tests/PhysicsTestDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace OV;

namespace {

// High byte first, as the stream form has it: 0x76E1259D becomes 76 E1 25 9D.
void BE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Low byte first, as the image has it: 0x76E1259D becomes 9D 25 E1 76.
void LE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Takes a copy because the stream needs a writable pointer and works on the buffer in place; the
// copy lives until the read is over. An empty vector gives a stream of size 0, which the reader
// must refuse.
bool ReadBytes(std::vector<uint8_t> bytes, cPhysicsInstanceRecord& out)
{
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    return ReadPhysicsInstanceRecord(&stream, out);
}

// The 68-byte image: key 1, 0x76E1259D, 5; flags 0x0F, change count 3; position (1, 2, 3);
// scale 2; rotation a quarter turn about z.
std::vector<uint8_t> Image()
{
    // Offsets in the result: key at 0, flags at 12, change count at 14, position at 16, scale at
    // 28, rotation from 32 to 67.
    std::vector<uint8_t> out;
    for (uint32_t v : {1u, 0x76E1259Du, 5u})
        LE32(out, v);
    // Written low byte first this is 0F 00 03 00, which splits into the two u16s.
    LE32(out, 0x0003000F); // flags 0x000F then change count 3, little-endian u16s
    for (uint32_t v : {0x3F800000u, 0x40000000u, 0x40400000u, 0x40000000u})
        LE32(out, v);
    // In order of m: m[1] is 1, m[3] is -1, m[8] is 1 and the rest are 0.
    for (uint32_t v : {0u, 0x3F800000u, 0u, 0xBF800000u, 0u, 0u, 0u, 0u, 0x3F800000u})
        LE32(out, v);
    return out;
}

TEST(PhysicsInstance, SixtyEightBytesAreTheImageEvenWhenTheFirstWordLooksLikeAVersion)
{
    const std::vector<uint8_t> bytes = Image();
    ASSERT_EQ(bytes.size(), 68u);
    cPhysicsInstanceRecord record;
    ASSERT_TRUE(ReadBytes(bytes, record));
    EXPECT_EQ(record.mMeshKey, (Zo::ResourceKey{1, 0x76E1259D, 5}));
    EXPECT_EQ(record.mTransform.mFlags, 0x0F);
    EXPECT_EQ(record.mTransform.mChangeCount, 3);
    EXPECT_EQ(record.mTransform.mPosition[2], 3.0f);
    EXPECT_EQ(record.mTransform.mScale, 2.0f);
    EXPECT_EQ(record.mTransform.mRotation.m[1], 1.0f);
    EXPECT_EQ(record.mTransform.mRotation.m[3], -1.0f);
}

TEST(PhysicsInstance, StreamFormReadsWithDefaultsAndRefusesBadRecords)
{
    // Version 1, the key and the flags 0x0008 make 18 bytes. Bit three announces no field, so
    // nothing follows.
    std::vector<uint8_t> flagsOnly;
    for (uint32_t v : {1u, 9u, 0x76E1259Du, 4u})
        BE32(flagsOnly, v);
    flagsOnly.push_back(0x00);
    flagsOnly.push_back(0x08);
    cPhysicsInstanceRecord record;
    // A stale value that the reader must replace: a field absent from the stream gets its default,
    // here scale 1, and does not keep what the record held.
    record.mTransform.mScale = 7.0f;
    ASSERT_TRUE(ReadBytes(flagsOnly, record));
    EXPECT_EQ(record.mMeshKey, (Zo::ResourceKey{9, 0x76E1259D, 4}));
    EXPECT_EQ(record.mTransform.mScale, 1.0f);
    EXPECT_EQ(record.mTransform.mPosition[0], 0.0f);
    EXPECT_EQ(record.mTransform.mRotation.m[0], 1.0f);
    EXPECT_EQ(record.mTransform.mRotation.m[1], 0.0f);

    // Each refused read below must leave the record exactly as this copy has it.
    const cPhysicsInstanceRecord kept = record;
    std::vector<uint8_t> version0 = flagsOnly;
    // Byte 3 is the low byte of the big-endian version, so the version becomes 0.
    version0[3] = 0;
    std::vector<uint8_t> truncated = flagsOnly;
    // Byte 17 is the low byte of the flags; 0x09 is the stored bit 0x08 plus the scale bit 0x01.
    truncated[17] = 0x09; // scale announced but missing
    std::vector<uint8_t> nanImage = Image();
    // The scale sits at offset 28, low byte first, so bytes 30 and 31 are its high ones:
    // 0x40000000 turns into 0x7FC00000.
    nanImage[28 + 3] = 0x7F;
    nanImage[28 + 2] = 0xC0; // scale NaN
    std::vector<uint8_t> infStream = flagsOnly;
    infStream[17] = 0x09;
    BE32(infStream, 0x7F800000); // scale +inf
    for (const auto& bytes : {version0, truncated, nanImage, infStream, std::vector<uint8_t>{}})
    {
        EXPECT_FALSE(ReadBytes(bytes, record));
        EXPECT_EQ(record.mMeshKey, kept.mMeshKey);
        EXPECT_EQ(record.mTransform.mScale, 1.0f);
    }
}

TEST(PhysicsInstance, WritesTheStreamFormWithBitThree)
{
    cPhysicsInstanceRecord record;
    record.mMeshKey = {0x11, 0x76E1259D, 0x22};
    // The flags name the position only. The writer must add the scale bit itself because the scale
    // is not 1, and the stored bit as well: 4 + 1 + 8 gives 0x0D.
    record.mTransform.mFlags = Transform::kFlagPosition;
    record.mTransform.mScale = 2.0f;
    record.mTransform.mPosition[0] = 1.0f;
    record.mTransform.mPosition[1] = 2.0f;
    record.mTransform.mPosition[2] = 3.0f;
    // Larger than the 34 bytes needed (16 + 2 + 16), so writing too much would show in the stream
    // position checked below.
    std::vector<uint8_t> memory(64, 0xEE);
    Zo::IO::MemoryStream stream(memory.data(), uint32_t(memory.size()), true, false);
    ASSERT_TRUE(WritePhysicsInstanceRecord(&stream, record));
    std::vector<uint8_t> expected;
    for (uint32_t v : {1u, 0x11u, 0x76E1259Du, 0x22u})
        BE32(expected, v);
    expected.push_back(0x00);
    expected.push_back(0x0D); // position, scale (not 1), stored
    // The scale goes first and the position after it, as in the order 2, 1, 2, 3 here.
    for (uint32_t v : {0x40000000u, 0x3F800000u, 0x40000000u, 0x40400000u})
        BE32(expected, v);
    ASSERT_EQ(uint32_t(stream.GetPosition()), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.begin() + long(expected.size())), expected);

    cPhysicsInstanceRecord back;
    ASSERT_TRUE(ReadBytes(expected, back));
    EXPECT_EQ(back.mMeshKey, record.mMeshKey);
    EXPECT_EQ(back.mTransform.mScale, 2.0f);
    EXPECT_EQ(back.mTransform.mPosition[2], 3.0f);
}

TEST(PhysicsInstance, ThroughADatabaseAndAFailedWriteLeavesNoRecord)
{
    PhysicsTest::MeshDatabase database;
    const Zo::ResourceKey key{3, kPhysicsInstanceType, 4};
    cPhysicsInstanceRecord record;
    record.mMeshKey = {0x11, 0x76E1259D, 0x22};
    record.mTransform.mFlags = Transform::kFlagPosition;
    record.mTransform.mPosition[1] = 5.0f;
    ASSERT_TRUE(WritePhysicsInstance(&database, key, record));
    cPhysicsInstanceRecord back;
    ASSERT_TRUE(ReadPhysicsInstance(&database, key, back));
    EXPECT_EQ(back.mMeshKey, record.mMeshKey);
    EXPECT_EQ(back.mTransform.mPosition[1], 5.0f);
    // Covers the write and the read alike: each must close its record once, no more and no less.
    for (const auto& opened : database.mRecords)
        EXPECT_EQ(opened->closes, 1);

    // 22 bytes needed (16 + 2 + 12): 20 do not hold them.
    database.writeCapacity = 20;
    const Zo::ResourceKey second{4, kPhysicsInstanceType, 4};
    EXPECT_FALSE(WritePhysicsInstance(&database, second, record));
    // Opening for writing puts the record in the database at once, so a failed write has to delete
    // it again.
    EXPECT_FALSE(database.Has(second));
    EXPECT_EQ(database.deletes, 1);
    EXPECT_FALSE(ReadPhysicsInstance(&database, second, back));

    // The same key now holds the image, which shows that a read through the database accepts that
    // layout too. The instance 1 comes from the image; back held 0x11 until then.
    database.Put(second, Image());
    ASSERT_TRUE(ReadPhysicsInstance(&database, second, back));
    EXPECT_EQ(back.mMeshKey.mInstance, 1u);
}

} // namespace
