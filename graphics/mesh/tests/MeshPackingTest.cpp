/*
 * Checks the conversion of vertex streams between float and packed integer layouts, and the
 * sharing of the arrays that hold them. The table-driven tests build a fresh mesh or a bare stream
 * for each row, convert it, and compare the element type along with exact bytes or floats within a
 * small tolerance. PackBlendData and PackNormals take a whole mesh, while UnpackStream and
 * OffsetIntegerStream change the one stream they are given. Copies of a mesh can share an array,
 * so packing has to give the changed stream a new block instead of writing into the old one.
 */
#include "graphics/mesh/MeshPacking.h"
#include "graphics/mesh/RefCountedVector.h"
#include "graphics/mesh/tests/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace MeshTest;

// NaN compares false with every number, so a clamp made of plain comparisons can let it through,
// and converting NaN to an integer is undefined in C++. The packing tests therefore feed it in on
// purpose.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The first byte is not converted from its own weight: it is 255 less the other bytes, which are
// cut to whole numbers. For 0.5, 0.25, 0.25, 0 the quarter weights give 63.75, cut to 63, and the
// first byte becomes 255 - 63 - 63 - 0 = 129. A single weight therefore packs as 255 whatever its
// value.
TEST(MeshPackingTest, BlendWeightsPackToBytesThatAddUpTo255)
{
    struct Case
    {
        const char* name;
        int32_t type;
        std::vector<float> weights; // one vertex
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"four weights", 4, {0.5f, 0.25f, 0.25f, 0.0f}, {129, 63, 63, 0}},
        {"one weight per vertex", 1, {0.3f}, {255, 0, 0, 0}},
        {"two weights", 2, {0.6f, 0.4f}, {153, 102, 0, 0}}, // 0.4f x 255 is 102.0000015
        // Out of range and NaN: clamped to [0, 1], NaN as 0.
        {"1.5 and NaN", 3, {0.0f, 1.5f, kNaN}, {0, 255, 0, 0}},
        {"negative weight", 4, {1.0f, -0.5f, 0.5f, 0.0f}, {128, 0, 127, 0}},
        // Three weights adding up to more than 1: the implied first weight is 0, not a wrap.
        {"more than 1 in all", 4, {0.0f, 0.6f, 0.6f, 0.6f}, {0, 153, 153, 153}},
    };
    for (const Case& c : cases) {
        MeshHolder mesh;
        // The float types used here have their component count as their value, so the type also
        // serves as the number of floats per element.
        mesh->AddOrReplaceStream(kUsageBlendWeight, 0, c.type, kDomainPosition, Floats(c.weights, c.type));
        PackBlendData(*mesh);
        const RefSlot32& stream = mesh->mStreams[0];
        EXPECT_EQ(stream.mType, kTypeUbyte4N) << c.name;
        EXPECT_EQ(stream.mUsage, kUsageBlendWeight) << c.name;
        EXPECT_EQ(stream.mData.mItemSize, 4) << c.name;
        EXPECT_EQ(ByteValues(stream.mData), c.bytes) << c.name;
    }
}

// Each component is scaled by 127, cut towards zero and then moved up by 127. Cutting before the
// move matters for negative values: -0.5 gives -63.5, then -63, then 64, while cutting after the
// move would give 63. Unpacking reverses this as (byte - 127) / 127, so 64 returns as -63/127. The
// fourth byte is written as 0 and dropped again on unpacking.
TEST(MeshPackingTest, NormalsPackAndUnpack)
{
    struct Case
    {
        std::vector<float> normal;
        std::vector<uint8_t> bytes;
        std::vector<float> unpacked;
    };
    const std::vector<Case> cases = {
        {{0, 0, 1}, {127, 127, 254, 0}, {0, 0, 1}},
        {{-1, 0, 0}, {0, 127, 127, 0}, {-1, 0, 0}},
        {{0.5f, -0.5f, 0.999f}, {190, 64, 253, 0}, {63.0f / 127, -63.0f / 127, 126.0f / 127}},
        // Clamped to [-1, 1]; NaN packs as 0.
        {{1.5f, -7.0f, kNaN}, {254, 0, 127, 0}, {1, -1, 0}},
    };
    for (const Case& c : cases) {
        MeshHolder mesh;
        mesh->AddOrReplaceStream(kUsageNormal, 0, kTypeVector3, kDomainMaterial, Floats(c.normal, 3));
        PackNormals(*mesh);
        // Not const, because the same stream is unpacked in place below to check the round trip.
        RefSlot32& stream = mesh->mStreams[0];
        EXPECT_EQ(stream.mType, kTypeUbyte4);
        EXPECT_EQ(ByteValues(stream.mData), c.bytes);
        UnpackStream(stream);
        EXPECT_EQ(stream.mType, kTypeVector3);
        EXPECT_EQ(stream.mData.mItemSize, 12);
        const std::vector<float> values = FloatValues(stream.mData);
        ASSERT_EQ(values.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(values[i], c.unpacked[i], 1e-6f) << i;
    }
}

// The copied mesh starts out sharing its tangent array with the source. Packing must swap in a new
// array for the copy alone, so the source still reads as four floats afterwards. The fourth
// tangent component, 1 here, is not kept: its byte is 0.
TEST(MeshPackingTest, PackingLeavesMeshesThatShareTheBlockUntouched)
{
    MeshHolder mesh;
    mesh->AddOrReplaceStream(kUsageTangent, 0, kTypeVector4, kDomainMaterial, Floats({1, 0, 0, 1}, 4));
    cMeshData* copy = new cMeshData(*mesh);
    copy->AddRef();
    PackNormals(*copy);
    EXPECT_EQ(copy->mStreams[0].mType, kTypeUbyte4);
    EXPECT_EQ(ByteValues(copy->mStreams[0].mData), (std::vector<uint8_t>{254, 127, 127, 0}));
    EXPECT_EQ(mesh->mStreams[0].mType, kTypeVector4);
    EXPECT_EQ(FloatValues(mesh->mStreams[0].mData), (std::vector<float>{1, 0, 0, 1}));
    // Back to one holder: the copy let go of the shared block when it took its packed one.
    EXPECT_EQ(mesh->mStreams[0].mData.GetShareCount(), 1);
    copy->Release();
}

// The result depends on usage as well as type. The same ubyte4N layout is scaled by 1/255 into
// four floats for a colour, but read as (byte - 127) / 127 into three floats for a tangent, whose
// fourth byte (9 here) is ignored. Types without the N keep their whole-number values.
TEST(MeshPackingTest, UnpackingByType)
{
    struct Case
    {
        const char* name;
        int32_t usage, type;
        std::vector<uint8_t> element;
        int32_t resultType;
        std::vector<float> values;
    };
    // Shorts are given low byte first and are signed: 0xFF, 0xFF is -1 and 0xFD, 0xFF is -3, while
    // 0, 1 is 256. In the short2N row the first value is -32767, which scales to -1.
    const std::vector<Case> cases = {
        {"ubyte4N colour", kUsageColor, kTypeUbyte4N, {0, 255, 51, 102}, kTypeVector4,
         {0, 255 * 0.003921569f, 51 * 0.003921569f, 102 * 0.003921569f}},
        {"ubyte4 blend indices", kUsageBlendIndex, kTypeUbyte4, {3, 6, 255, 0}, kTypeVector4, {3, 6, 255, 0}},
        {"ubyte4N tangent", kUsageTangent, kTypeUbyte4N, {0, 127, 254, 9}, kTypeVector3, {-1, 0, 1}},
        {"short2", kUsageTexCoord, kTypeShort2, {0xFF, 0xFF, 0x10, 0x00}, kTypeVector2, {-1, 16}},
        {"short2N", kUsageTexCoord, kTypeShort2N, {0x01, 0x80, 0x00, 0x80}, kTypeVector2,
         {-1.0f, -32768 * 3.0518509e-5f}},
        {"short4", kUsageBlendIndex, kTypeShort4, {1, 0, 2, 0, 0xFD, 0xFF, 0, 1}, kTypeVector4, {1, 2, -3, 256}},
        {"short4N", kUsageColor, kTypeShort4N, {0xFF, 0x7F, 0, 0, 0, 0, 0, 0}, kTypeVector4, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        RefSlot32 stream;
        stream.mUsage = c.usage;
        stream.mType = c.type;
        stream.mDomain = kDomainMaterial;
        // One element, whose size follows from the row: 4 bytes for the byte and short2 types, 8
        // for the short4 types.
        stream.mData = Raw(c.element.data(), 1, uint16_t(c.element.size()));
        UnpackStream(stream);
        EXPECT_EQ(stream.mType, c.resultType) << c.name;
        EXPECT_EQ(stream.mUsage, c.usage) << c.name;
        const std::vector<float> values = FloatValues(stream.mData);
        ASSERT_EQ(values.size(), c.values.size()) << c.name;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.values[i], 1e-6f) << c.name << " " << i;
    }
    // -32768 as "short2N" comes out just below -1.
    RefSlot32 stream;
    // The scale is 1/32767, so the lowest short gives about -1.00003. The strict comparison below
    // pins down that this is not clamped to -1.
    stream.mType = kTypeShort2N;
    const uint8_t lowest[4] = {0x00, 0x80, 0, 0};
    stream.mData = Raw(lowest, 1, 4);
    UnpackStream(stream);
    EXPECT_LT(FloatValues(stream.mData)[0], -1.0f);

    // Other types stay as they are.
    RefSlot32 floats;
    floats.mType = kTypeVector2;
    floats.mData = Floats({1, 2}, 2);
    // An equal pointer afterwards shows that the array was neither replaced nor copied, which
    // comparing values alone would not reveal.
    const uint8_t* before = floats.mData.mData;
    UnpackStream(floats);
    EXPECT_EQ(floats.mData.mData, before);
}

// Index values past the number of weights are written as 0. The count must come from the weight
// type as it was before packing: two float weights keep 3 and 6 only, but once packed to ubyte4N
// the same stream would count as four and let 9 and 0x0C through. Without a weight stream, as many
// values are kept as the index type holds.
TEST(MeshPackingTest, BlendIndicesTakeAsManyValuesAsThereAreWeights)
{
    struct Case
    {
        const char* name;
        int32_t weightType; // 0: no weight stream
        int32_t indexType;
        std::vector<uint8_t> bytes;
    };
    // Index values 3, 6, 9, 0x10C: only the low byte of each is kept.
    const std::vector<Case> cases = {
        {"short2 without weights", 0, kTypeShort2, {3, 6, 0, 0}},
        {"short4 without weights", 0, kTypeShort4, {3, 6, 9, 0x0C}},
        {"short4 with two float weights", kTypeVector2, kTypeShort4, {3, 6, 0, 0}},
        {"short2 with three float weights", kTypeVector3, kTypeShort2, {3, 6, 0, 0}},
        {"short4 with packed weights", kTypeUbyte4N, kTypeShort4, {3, 6, 9, 0x0C}},
    };
    const uint16_t values[4] = {3, 6, 9, 0x10C};
    for (const Case& c : cases) {
        MeshHolder mesh;
        if (c.weightType == kTypeUbyte4N) {
            const uint8_t packed[4] = {255, 0, 0, 0};
            mesh->AddOrReplaceStream(kUsageBlendWeight, 0, kTypeUbyte4N, 0, Raw(packed, 1, 4));
        } else if (c.weightType) {
            mesh->AddOrReplaceStream(kUsageBlendWeight, 0, c.weightType, 0,
                                     Floats(std::vector<float>(size_t(c.weightType), 0.25f), c.weightType));
        }
        // A short2 row reads just the first two of the four values, hence 4 bytes instead of 8.
        mesh->AddOrReplaceStream(kUsageBlendIndex, 0, c.indexType, 0,
                                 Raw(values, 1, uint16_t(c.indexType == kTypeShort2 ? 4 : 8)));
        PackBlendData(*mesh);
        // Looked up by usage because the position of the index stream depends on whether the row
        // has a weight stream.
        const RefSlot32& indices = mesh->mStreams[size_t(mesh->FindStream(kUsageBlendIndex))];
        EXPECT_EQ(indices.mType, kTypeUbyte4) << c.name;
        EXPECT_EQ(ByteValues(indices.mData), c.bytes) << c.name;
    }
}

TEST(MeshPackingTest, NeedsPackingLooksAtTheFirstStreamOfEachUsage)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> streams; // usage, type
        bool needs;
    };
    const std::vector<Case> cases = {
        {"ubyte4 normals, no blend data", {{kUsageNormal, kTypeUbyte4}}, false},
        {"float normals", {{kUsageNormal, kTypeVector3}}, true},
        {"float tangents", {{kUsageNormal, kTypeUbyte4}, {kUsageTangent, kTypeVector4}}, true},
        {"float weights", {{kUsageBlendWeight, kTypeFloat}}, true},
        {"packed weights", {{kUsageBlendWeight, kTypeUbyte4N}}, false},
        {"short2 indices", {{kUsageBlendIndex, kTypeShort2}}, true},
        {"only the first normal counts", {{kUsageNormal, kTypeUbyte4}, {kUsageNormal, kTypeVector3}}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        MeshHolder mesh;
        // The streams are pushed directly and without data, since the answer depends on usage and
        // type alone. The running usage index keeps two normals in one row distinct.
        for (const auto& [usage, type] : c.streams)
            mesh->mStreams.push_back({usage, int32_t(mesh->mStreams.size()), type, 0, {}});
        EXPECT_EQ(NeedsPacking(*mesh), c.needs) << c.name;
    }
}

// Covers which usages the standard unpacking touches, then the adding of an offset to integer
// elements. Sums wrap within their own byte or short and do not carry into the neighbouring value.
TEST(MeshPackingTest, StandardStreamsUnpackAndIntegerStreamsWrapWhenOffset)
{
    MeshHolder mesh;
    const uint8_t normal[4] = {254, 127, 0, 0};
    const uint8_t colour[4] = {255, 0, 0, 255};
    mesh->AddOrReplaceStream(kUsageNormal, 0, kTypeUbyte4, 2, Raw(normal, 1, 4));
    mesh->AddOrReplaceStream(kUsageColor, 0, kTypeUbyte4N, 2, Raw(colour, 1, 4));
    UnpackStandardStreams(*mesh);
    EXPECT_EQ(mesh->mStreams[0].mType, kTypeVector3);
    EXPECT_EQ(mesh->mStreams[1].mType, kTypeUbyte4N); // colours are not a standard stream

    RefSlot32 bytes;
    bytes.mType = kTypeUbyte4;
    const uint8_t raw[8] = {1, 2, 250, 255, 1, 2, 3, 4};
    bytes.mData = Raw(raw, 2, 4);
    // The arguments are the offset, the first element and the end, which is exclusive. Element 0
    // lies before the range and must keep its bytes.
    OffsetIntegerStream(bytes, 30, 1, 5); // end beyond the stream: up to its last element
    EXPECT_EQ(ByteValues(bytes.mData), (std::vector<uint8_t>{1, 2, 250, 255, 31, 32, 33, 34}));
    // In bytes, 250 + 10 = 260 wraps to 4 and 255 + 10 = 265 wraps to 9.
    OffsetIntegerStream(bytes, 10, 0, 1);
    EXPECT_EQ(ByteValues(bytes.mData), (std::vector<uint8_t>{11, 12, 4, 9, 31, 32, 33, 34}));

    RefSlot32 shorts;
    shorts.mType = kTypeShort2;
    const uint16_t pair[2] = {0xFFFF, 7};
    shorts.mData = Raw(pair, 1, 4);
    // 0xFFFF + 3 wraps to 2 in 16 bits, and 7 becomes 10 with no carry added.
    OffsetIntegerStream(shorts, 3, 0, 1);
    EXPECT_EQ(ByteValues(shorts.mData), (std::vector<uint8_t>{2, 0, 10, 0}));
}

TEST(RefCountedVectorTest, TheArrayHoldsTheOnlyReferenceAndFilledArraysRepeatTheirValue)
{
    // Three elements of 12 bytes hold nine floats, which the new array must have set to zero.
    RefCountedArray array = NewVectorArray(3, 12);
    EXPECT_EQ(array.mCount, 3u);
    EXPECT_EQ(array.mItemSize, 12);
    EXPECT_EQ(array.mStride, 12);
    EXPECT_EQ(array.GetShareCount(), 1);
    EXPECT_EQ(FloatValues(array), std::vector<float>(9, 0.0f));
    {
        // Copying the array object adds a holder to the same block; the inner scope ends that
        // holder's life so that the count can be seen to fall again.
        RefCountedArray other = array;
        EXPECT_EQ(array.GetShareCount(), 2);
    }
    EXPECT_EQ(array.GetShareCount(), 1);
    EXPECT_EQ(IndexValues(NewFilledArray(3, 0xDEADBEEF)), (std::vector<uint32_t>{0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF}));
    // Elements of 0 bytes still have a data pointer, so a count of them is not "no data".
    EXPECT_NE(NewVectorArray(5, 0).mData, nullptr);
}

} // namespace
