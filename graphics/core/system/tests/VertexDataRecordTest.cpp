/*
 * Builds vertex data records as plain arrays of 32-bit words and checks how ResolveVertexData
 * accepts, upgrades or refuses them. The header takes sixteen words, 64 bytes, and holds a
 * version, byte offsets from the record's start, and counts. An offset of 0 stands for an absent
 * array. The accessors are tried only after a successful resolve, and their results are compared
 * as distances from the start of the object.
 */
#include "graphics/core/system/VertexDataRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// An object of bytes bytes (zeroed) whose first sixteen words are given.
struct Object
{
    // The byte count is rounded up to whole words. The header is copied unchecked, so the object
    // must be at least as long as the header given.
    Object(size_t bytes, const std::vector<uint32_t>& header) : words((bytes + 3) / 4, 0), size(bytes)
    {
        std::copy(header.begin(), header.end(), words.begin());
    }
    VertexDataRecord* Record() { return reinterpret_cast<VertexDataRecord*>(words.data()); }
    const uint8_t* Base() { return reinterpret_cast<const uint8_t*>(words.data()); }
    std::vector<uint32_t> words;
    size_t size;
};

// The earlier layout has no version word: its first word is already the positions offset.
// Upgrading puts 1 in front and moves the vertex count from word 10 to word 13. With 16 bytes a
// vertex, 64 vertices take 1024 bytes, so the arrays run 64 to 1088 and 1088 to 2112.
TEST(VertexDataRecordTest, EarlierLayoutIsUpgraded)
{
    // 64 vertices, no targets: positions 64..1088, normals 1088..2112.
    Object o(2112, {64, 1088, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0});
    ASSERT_EQ(ResolveVertexData(o.Record(), o.size), 1);
    const std::vector<uint32_t> expect = {1, 64, 1088, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0};
    EXPECT_EQ(std::vector<uint32_t>(o.words.begin(), o.words.begin() + 16), expect);
    // Index -1 asks for the base shape, which lies before the blocks of the targets.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(GetTargetPositions(o.Record(), -1)), o.Base() + 64);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(GetTargetNormals(o.Record(), -1)), o.Base() + 1088);
    EXPECT_FALSE(HasTangents(o.Record()));
    EXPECT_EQ(GetTangentDeltas(o.Record(), 0), nullptr);
    EXPECT_EQ(GetTexCoords(o.Record()), nullptr);
    // Resolving again keeps it as it is: offsets are never turned into addresses.
    ASSERT_EQ(ResolveVertexData(o.Record(), o.size), 1);
    EXPECT_EQ(std::vector<uint32_t>(o.words.begin(), o.words.begin() + 16), expect);
}

TEST(VertexDataRecordTest, BadRecordsAreRefusedUnchanged)
{
    struct Case
    {
        const char* name;
        size_t size;
        std::vector<uint32_t> header;
    };
    // Worked sizes: five positions of 16 bytes from 64 end at 144, past 128. Three targets and the
    // base shape for two vertices take 4 * 2 * 16 = 128 bytes, so they end at 192, past 160.
    const Case cases[] = {
        {"unknown version", 256, {2, 64}},
        {"positions past the object", 128, {1, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
        {"targets push positions past", 160, {1, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2}},
        {"blend indices past", 96, {1, 64, 0, 0, 0, 0, 0, 0, 0, 0, 80, 88, 0, 2, 0, 3}},
        {"array inside the header", 256, {1, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"huge counts", 256, {1, 0, 0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF}},
        // 2^30 vertices by 2^30 channels (or targets) of 16 bytes: 2^64, which wraps to 0.
        {"channel deltas wrap", 256, {1, 0, 0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 0, 0x40000000, 0x40000000}},
        {"target blocks wrap", 256, {1, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3FFFFFFF, 0x40000000}},
        {"morph indices wrap", 256, {1, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0, 0, 0x40000000, 0x40000000}},
        {"blend weights wrap", 256, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0x40000000, 0, 0x40000000}},
        {"earlier layout past", 128, {64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8}},
        {"short object", 60, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The storage never falls below the 64 bytes of a header, while the resolver is told the
        // case's own size. The 60-byte case can thus be tried without reading outside the vector.
        Object o(std::max<size_t>(c.size, 64), c.header);
        const std::vector<uint32_t> before = o.words;
        EXPECT_EQ(ResolveVertexData(o.Record(), c.size), 0);
        EXPECT_EQ(o.words, before);
    }
}

TEST(VertexDataRecordTest, AccessorsAddressTheirArrays)
{
    // 2 vertices, 1 target, 2 channels, 3 weights per vertex.
    const uint32_t v = 2;
    // With two vertices at 16 bytes each, one block takes 32 bytes. Target 0 therefore starts 32
    // bytes into positions and normals, after the base shape, and channel 1 starts 32 bytes into
    // the deltas.
    std::vector<uint32_t> header = {1, 64, 128, 0, 192, 224, 0, 0, 0, 288, 304, 328, 1, v, 2, 3};
    Object o(352, header);
    ASSERT_EQ(ResolveVertexData(o.Record(), o.size), 1);
    const VertexDataRecord* r = o.Record();
    auto offset = [&](const void* p) { return static_cast<const uint8_t*>(p) - o.Base(); };
    // Three weights give a stride of 4 for the blend indices, but the weights stay packed: vertex
    // 1 starts 3 * 4 = 12 bytes in.
    EXPECT_EQ(GetWeightStride(r), 4u);
    EXPECT_EQ(offset(GetBlendIndices(r, 2)), 304 + 16);
    EXPECT_EQ(offset(GetBlendWeights(r, 1)), 328 + 12);
    EXPECT_EQ(offset(GetTargetPositions(r, 0)), 64 + 32);
    EXPECT_EQ(offset(GetTargetNormals(r, 0)), 128 + 32);
    EXPECT_EQ(offset(GetPositionDeltas(r, 1)), 224 + 32);
    EXPECT_EQ(offset(GetMorphIndices(r, 1)), 288 + 8); // word 8 absent: word 9
    EXPECT_EQ(GetNormalDeltas(r, 0), nullptr);
    EXPECT_TRUE(HasTexCoords(r));
    EXPECT_TRUE(HasMorphIndices(r));
    EXPECT_TRUE(IsSkinned(r));
    EXPECT_FALSE(HasTangents(r));

    header[8] = 272; // both forms: the first wins
    // Object copies the header words, so changing the header above leaves the first record as it
    // was.
    Object both(352, header);
    ASSERT_EQ(ResolveVertexData(both.Record(), both.size), 1);
    EXPECT_EQ(static_cast<const uint8_t*>(static_cast<const void*>(GetMorphIndices(both.Record(), 1))) - both.Base(),
              272 + 8);
}

} // namespace
