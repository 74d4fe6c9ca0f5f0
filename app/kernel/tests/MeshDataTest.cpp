#include "app/kernel/render/MeshData.h"
#include "app/kernel/tests/StreamBytes.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using KernelTest::Bytes;
using KernelTest::Fill;

struct MeshHolder
{
    cMeshData* mMesh = cMeshData::Create();
    ~MeshHolder()
    {
        if (mMesh)
            mMesh->Release();
    }
    cMeshData* operator->() const { return mMesh; }
};

RefCountedArray ArrayOf(const std::vector<uint8_t>& bytes, uint16_t itemSize)
{
    RefCountedArray array;
    EXPECT_TRUE(array.Allocate(int64_t(bytes.size() / itemSize), itemSize));
    if (!bytes.empty())
        std::memcpy(array.mData, bytes.data(), bytes.size());
    return array;
}

std::vector<uint8_t> DataOf(const RefCountedArray& array)
{
    return array.mData ? std::vector<uint8_t>(array.mData, array.mData + array.GetDataSize()) : std::vector<uint8_t>();
}

TEST(RefCountedArrayTest, CopiesShareTheBlockAndACountBelowOneEmptiesIt)
{
    RefCountedArray a;
    ASSERT_TRUE(a.Allocate(3, 4));
    EXPECT_EQ(a.mCount, 3u);
    EXPECT_EQ(a.mStride, 4);
    EXPECT_EQ(a.GetDataSize(), 12u);
    {
        RefCountedArray b = a;
        EXPECT_EQ(b.mData, a.mData);
        EXPECT_EQ(a.GetShareCount(), 2);
    }
    EXPECT_EQ(a.GetShareCount(), 1);
    ASSERT_TRUE(a.Allocate(0, 4));
    EXPECT_EQ(a.mData, nullptr);
    EXPECT_EQ(a.mCount, 0u);
    EXPECT_EQ(a.GetShareCount(), 0);
    EXPECT_FALSE(a.Allocate(int64_t(1) << 33, 4)); // more than one block can hold
    EXPECT_EQ(a.mData, nullptr);
}

TEST(MeshDataTest, PrimitivesPerRange)
{
    struct Case
    {
        uint32_t primitive, start, end, count;
    };
    const Case cases[] = {
        {kMeshPointList, 2, 7, 5},   {kMeshLineList, 0, 5, 2},     {kMeshLineStrip, 0, 5, 4},
        {kMeshTriangleList, 0, 7, 2}, {kMeshTriangleStrip, 3, 8, 3}, {kMeshTriangleFan, 0, 5, 3},
        {kMeshQuadList, 0, 9, 2},    {kMeshQuadStrip, 0, 6, 2},    {kMeshPolygon, 0, 7, 1},
        {kMeshPolygon, 4, 4, 1},     {0, 0, 9, 0},                 {10, 0, 9, 0},
        // Strips and fans shorter than one primitive, and a reversed range, hold none.
        {kMeshTriangleStrip, 0, 1, 0}, {kMeshLineStrip, 0, 0, 0},  {kMeshQuadStrip, 0, 1, 0},
        {kMeshTriangleList, 9, 3, 0},
    };
    for (const Case& c : cases) {
        MeshRange range;
        range.mPrimitive = c.primitive;
        range.mStart = c.start;
        range.mEnd = c.end;
        EXPECT_EQ(cMeshData::RangePrimitiveCount(range), c.count) << c.primitive << " " << c.start << ".." << c.end;
    }
}

TEST(MeshDataTest, PrimitivesAreFoundStreamByStream)
{
    MeshHolder mesh;
    mesh->mStreams.resize(2);
    mesh->mRanges = {
        {kMeshTriangleList, 1, 0, 6, 0},    // stream 1: primitives 6, 7
        {kMeshTriangleStrip, 0, 10, 14, 0}, // stream 0: 0, 1
        {kMeshPolygon, 0, 20, 25, 0},       // 2
        {kMeshTriangleFan, 0, 30, 35, 0},   // 3, 4, 5
        {kMeshPointList, 7, 0, 50, 0},      // no such stream
    };
    EXPECT_EQ(mesh->PrimitiveCount(), 8u);

    struct Case
    {
        uint32_t k;
        int32_t shape, stream, range, first, vertices;
    };
    const Case cases[] = {
        {0, 3, 0, 1, 10, 3}, {1, 3, 0, 1, 11, 3}, {2, 5, 0, 2, 20, 5}, {3, 0, 0, 3, -1, 0},
        {5, 0, 0, 3, -1, 0}, {6, 3, 1, 0, 0, 3},  {7, 3, 1, 0, 3, 3},
    };
    for (const Case& c : cases) {
        MeshPrimitive primitive;
        ASSERT_EQ(mesh->FindPrimitive(c.k, primitive), -1) << c.k;
        EXPECT_EQ(primitive.mMesh, mesh.mMesh);
        EXPECT_EQ(primitive.mShape, c.shape) << c.k;
        EXPECT_EQ(primitive.mStream, c.stream) << c.k;
        EXPECT_EQ(primitive.mRange, c.range) << c.k;
        EXPECT_EQ(primitive.mFirst, c.first) << c.k;
        EXPECT_EQ(primitive.mVertexCount, c.vertices) << c.k;
    }

    MeshPrimitive missing;
    EXPECT_EQ(mesh->FindPrimitive(8, missing), 1);
    EXPECT_EQ(mesh->FindPrimitive(10, missing), 3);
    EXPECT_EQ(missing.mMesh, nullptr);

    // The reference keeps the mesh alive.
    MeshPrimitive held;
    ASSERT_EQ(mesh->FindPrimitive(0, held), -1);
    EXPECT_EQ(mesh->AddRef(), 3);
    mesh->Release();
}

TEST(MeshDataTest, ElementQueriesTakeWildcards)
{
    MeshHolder mesh;
    const RefCountedArray positions = ArrayOf({1, 2, 3, 4, 5, 6}, 2);
    const RefCountedArray uv0 = ArrayOf({7, 8}, 1);
    const RefCountedArray uv1 = ArrayOf({9}, 1);
    EXPECT_EQ(mesh->SetElement(1, 0, 0, 2, positions), 0);
    EXPECT_EQ(mesh->SetElement(5, 0, 1, 1, uv0), 1);
    EXPECT_EQ(mesh->SetElement(5, 1, 1, 1, uv1), 2);

    struct Case
    {
        uint32_t usage, usageIndex, channel, type;
        int32_t index;
    };
    const Case cases[] = {
        {1, 0, 0, 2, 0},   {0, 0xFFFFFFFF, 0, 14, 0}, {5, 0xFFFFFFFF, 0, 14, 1}, {5, 1, 0, 14, 2},
        {0, 1, 0, 14, 2}, {0, 0xFFFFFFFF, 1, 14, 1}, {5, 0, 1, 2, -1},          {3, 0xFFFFFFFF, 0, 14, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mesh->FindElementIndex(c.usage, c.usageIndex, c.channel, c.type), c.index)
            << c.usage << " " << c.usageIndex << " " << c.channel << " " << c.type;

    EXPECT_EQ(DataOf(mesh->FindElementData(5, 1, 0, 14)), (std::vector<uint8_t>{9}));
    const RefCountedArray& none = mesh->FindElementData(9, 0, 0, 14);
    EXPECT_EQ(none.mCount, 0u);
    EXPECT_EQ(none.mData, nullptr);

    int32_t indices[3];
    const uint32_t usages[3] = {5, 1, 4};
    const uint32_t usageIndices[3] = {1, 0, 0};
    EXPECT_FALSE(mesh->FindElements(3, indices, usages, usageIndices, nullptr, nullptr));
    EXPECT_EQ(indices[0], 2);
    EXPECT_EQ(indices[1], 0);
    EXPECT_EQ(indices[2], -1);
    EXPECT_TRUE(mesh->FindElements(2, indices, usages, usageIndices, nullptr, nullptr));

    std::vector<int32_t> found;
    mesh->CollectElements(found, 5, 0, 14);
    EXPECT_EQ(found, (std::vector<int32_t>{1, 2}));
    found.clear();
    mesh->CollectElementsOfType(found, 1);
    EXPECT_EQ(found, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(mesh->GetElementCount(2), 3u);
    EXPECT_EQ(mesh->GetElementCount(7), 0u);

    // Replacing: the match ignores the type and takes the new one.
    EXPECT_EQ(mesh->SetElement(5, 1, 1, 6, positions), 2);
    EXPECT_EQ(mesh->mElements[2].mType, 6u);
    EXPECT_EQ(mesh->mElements[2].mData.mData, positions.mData);
    EXPECT_EQ(mesh->mElements.size(), 3u);
}

TEST(MeshDataTest, StreamPairsAndSubArrays)
{
    MeshHolder mesh;
    const RefCountedArray data = ArrayOf({1, 2}, 1);
    mesh->SetElement(1, 0, 0, 2, data);
    mesh->SetElement(3, 0, 0, 2, data);
    mesh->mStreams.resize(1);
    EXPECT_FALSE(mesh->HasSubArrays(0));
    EXPECT_FALSE(mesh->HasSubArrays(4));

    ASSERT_TRUE(mesh->AddStreamElement(0, 1, data));
    ASSERT_TRUE(mesh->AddStreamElement(0, 1, data));
    EXPECT_FALSE(mesh->AddStreamElement(3, 1, data));
    ASSERT_EQ(mesh->mStreams[0].mPairs.size(), 1u);
    EXPECT_EQ(mesh->mStreams[0].mPairs[0].mSubArray, 1);
    EXPECT_TRUE(mesh->HasSubArrays(0));

    mesh->MergeStreamElements(0, {0, 1, 4});
    const std::vector<MeshStreamPair>& pairs = mesh->mStreams[0].mPairs;
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].mElement, 0);
    EXPECT_EQ(pairs[0].mSubArray, 0xFFFF);
    EXPECT_EQ(pairs[1].mElement, 1);
    EXPECT_EQ(pairs[1].mSubArray, 1);
    EXPECT_EQ(pairs[2].mElement, 4);

    EXPECT_EQ(mesh->FindStreamPair(0, 4), 2);
    EXPECT_EQ(mesh->FindStreamPair(0, 2), -1);
    EXPECT_EQ(mesh->FindStreamPair(1, 0), -1);
    EXPECT_EQ(mesh->FindStreamElement(0, 3, 0xFFFFFFFF, 0), 1);
    // Pair 2 names element 4, which does not exist: never matched.
    EXPECT_EQ(mesh->FindStreamElement(0, 9, 0xFFFFFFFF, 0), -1);
}

TEST(MeshDataTest, RangesCollectedByStreamPrimitiveAndGroup)
{
    MeshHolder mesh;
    mesh->mRanges = {
        {kMeshTriangleList, 0, 0, 3, 7},
        {kMeshLineList, 0, 0, 2, 8},
        {kMeshTriangleList, 1, 0, 3, 7},
        {kMeshPointList, 0xFFFFFFFF, 0, 1, 7},
    };
    struct Case
    {
        uint32_t stream, primitive, group;
        std::vector<int32_t> ranges;
    };
    const std::vector<Case> cases = {
        {0, kMeshTriangleList, 0xFFFFFFFF, {0}},
        {0xFFFFFFFF, kMeshTriangleList, 0xFFFFFFFF, {0, 2}},
        {0xFFFFFFFF, 0, 7, {0, 2, 3}},
        {0, 0, 8, {1}},
        // Primitive and group both "any": the stream is compared exactly, -1 included.
        {0, 0, 0xFFFFFFFF, {0, 1}},
        {0xFFFFFFFF, 0, 0xFFFFFFFF, {3}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> out;
        mesh->CollectRanges(out, c.stream, c.primitive, c.group);
        EXPECT_EQ(out, c.ranges) << c.stream << " " << c.primitive << " " << c.group;
    }
}

// A small mesh: one element with 2 items of 2 bytes, one stream with one pair and one
// sub-array, one range.
std::vector<uint8_t> SmallFile(uint16_t version)
{
    return {
        uint8_t(version >> 8), uint8_t(version), // version
        0, 0, 0, 1,                              // elements
        1, 2, 3, 4,                              // ids
        0, 0, 0, 2, 0, 2, 0xA, 0xB, 0xC, 0xD,    // array: 2 x 2 bytes
        0, 0, 0, 1,                              // streams
        0, 0, 0, 1, 0, 3, 7, 8, 9,               // stream data: 1 x 3 bytes
        0, 0, 0x12, 0x34,                        // id
        1, 0, 0, 0, 0,                           // 1 pair: element 0, sub-array 0
        1, 0, 0, 0, 1, 0, 1, 0x55,               // 1 sub-array: 1 x 1 byte
        0, 0, 0, 1,                              // ranges
        4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 9, 0, 0, 0, // LE: tri list, stream 0, 0..6, group 9
    };
}

bool Read(const std::vector<uint8_t>& bytes, cMeshData*& mesh)
{
    Zo::IO::MemoryStream stream;
    Fill(stream, bytes);
    mesh = nullptr;
    return ReadMeshData(&stream, mesh);
}

std::vector<uint8_t> Write(const cMeshData& mesh, bool* written = nullptr)
{
    Zo::IO::MemoryStream stream;
    Fill(stream, {});
    const bool good = WriteMeshData(&stream, mesh);
    if (written)
        *written = good;
    return good ? Bytes(stream) : std::vector<uint8_t>();
}

TEST(MeshDataFileTest, ReadsTheFileFormAndWritesItBackAsVersion4)
{
    cMeshData* mesh = nullptr;
    ASSERT_TRUE(Read(SmallFile(4), mesh));
    ASSERT_EQ(mesh->mElements.size(), 1u);
    const MeshElement& element = mesh->mElements[0];
    EXPECT_EQ(element.mUsage, 1u);
    EXPECT_EQ(element.mUsageIndex, 2u);
    EXPECT_EQ(element.mChannel, 3u);
    EXPECT_EQ(element.mType, 4u);
    EXPECT_EQ(element.mData.mCount, 2u);
    EXPECT_EQ(element.mData.mStride, 2);
    EXPECT_EQ(DataOf(element.mData), (std::vector<uint8_t>{0xA, 0xB, 0xC, 0xD}));
    ASSERT_EQ(mesh->mStreams.size(), 1u);
    EXPECT_EQ(mesh->mStreams[0].mId, 0x1234u);
    EXPECT_EQ(DataOf(mesh->mStreams[0].mData), (std::vector<uint8_t>{7, 8, 9}));
    ASSERT_EQ(mesh->mStreams[0].mSubArrays.size(), 1u);
    EXPECT_EQ(DataOf(mesh->mStreams[0].mSubArrays[0]), (std::vector<uint8_t>{0x55}));
    ASSERT_EQ(mesh->mRanges.size(), 1u);
    EXPECT_EQ(mesh->mRanges[0].mPrimitive, 4u);
    EXPECT_EQ(mesh->mRanges[0].mEnd, 6u);
    EXPECT_EQ(mesh->mRanges[0].mGroup, 9u);
    EXPECT_EQ(Write(*mesh), SmallFile(4));
    mesh->Release();

    ASSERT_TRUE(Read(SmallFile(3), mesh)); // version 3 reads alike
    EXPECT_EQ(Write(*mesh), SmallFile(4));
    mesh->Release();
}

TEST(MeshDataFileTest, OtherVersionsAndEveryShortFileAreRefused)
{
    cMeshData* mesh = nullptr;
    for (uint16_t version : {0, 2, 5, 0x0400})
        EXPECT_FALSE(Read(SmallFile(version), mesh)) << version;
    EXPECT_EQ(mesh, nullptr);
    const std::vector<uint8_t> whole = SmallFile(4);
    for (size_t size = 0; size < whole.size(); ++size) {
        EXPECT_FALSE(Read(std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(size)), mesh)) << size;
        EXPECT_EQ(mesh, nullptr);
    }
}

TEST(MeshDataFileTest, CountsBeyondTheRestOfTheStreamAreRefused)
{
    struct Case
    {
        const char* name;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"element count", 2, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"element item count", 10, {0x7F, 0xFF, 0xFF, 0xFF}},
        {"element item size", 14, {0xFF, 0xFF}},
        {"stream count", 20, {0x10, 0, 0, 0}},
        {"stream item count", 24, {0, 0, 0x10, 0}},
        {"pair count", 37, {0xFF}},
        {"sub-array item size", 47, {0x01, 0x00}},
        {"range count", 50, {0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = SmallFile(4);
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + ptrdiff_t(c.at));
        cMeshData* mesh = nullptr;
        EXPECT_FALSE(Read(bytes, mesh)) << c.name;
        EXPECT_EQ(mesh, nullptr) << c.name;
    }
}

TEST(MeshDataFileTest, ElementsWithoutDataReadBack)
{
    // Three empty elements take 10 bytes each: a reader that asked 16 per element would
    // refuse what the writer wrote.
    MeshHolder mesh;
    for (uint32_t usage = 1; usage <= 3; ++usage)
        mesh->SetElement(usage, 0, 0, 2, RefCountedArray());
    const std::vector<uint8_t> bytes = Write(*mesh.mMesh);
    ASSERT_EQ(bytes.size(), 2u + 4u + 3u * 10u + 4u + 4u);
    cMeshData* back = nullptr;
    ASSERT_TRUE(Read(bytes, back));
    EXPECT_EQ(back->mElements.size(), 3u);
    EXPECT_EQ(back->mElements[2].mUsage, 3u);
    back->Release();
}

TEST(MeshDataFileTest, WriterKeepsLowBytesOfIdsAndWalksStrides)
{
    MeshHolder mesh;
    // Two 2-byte items inside 3-byte records: the third byte of each is not written.
    RefCountedArray wide = ArrayOf({1, 2, 0xEE, 3, 4, 0xEE}, 3);
    wide.mCount = 2;
    wide.mItemSize = 2;
    wide.mStride = 3;
    mesh->SetElement(0x1FF, 0x102, 0x203, 0x304, wide);
    const std::vector<uint8_t> bytes = Write(*mesh.mMesh);
    const std::vector<uint8_t> expected = {0, 4, 0, 0, 0, 1, 0xFF, 0x02, 0x03, 0x04, 0, 0, 0, 2, 0, 2,
                                           1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
    cMeshData* back = nullptr;
    ASSERT_TRUE(Read(bytes, back));
    EXPECT_EQ(back->mElements[0].mUsage, 0xFFu);
    EXPECT_EQ(back->mElements[0].mType, 4u);
    EXPECT_EQ(back->mElements[0].mData.mStride, 2);
    back->Release();
}

TEST(MeshDataFileTest, WriterRefusesListsItsCountBytesCannotHold)
{
    MeshHolder mesh;
    mesh->mStreams.resize(1);
    mesh->mStreams[0].mPairs.resize(256);
    bool written = true;
    Write(*mesh.mMesh, &written);
    EXPECT_FALSE(written);
    mesh->mStreams[0].mPairs.resize(255);
    Write(*mesh.mMesh, &written);
    EXPECT_TRUE(written);
    mesh->mStreams[0].mSubArrays.resize(256);
    Write(*mesh.mMesh, &written);
    EXPECT_FALSE(written);
}

} // namespace
