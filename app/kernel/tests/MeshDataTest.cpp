/*
 * Checks the mesh container and its file form: shared arrays, primitive groups, stream queries,
 * part references, copying, reading and writing. MeshHolder keeps one counted mesh for a test,
 * while ArrayOf and DataOf turn byte vectors into shared arrays and back. The file tests mostly
 * start from the bytes of SmallFile, run them through Read and Write, and patch single fields by
 * byte offset, so a change to its layout moves the offsets in two case tables. A mesh that Read
 * hands out carries a reference the test must release.
 */
#include "app/kernel/render/MeshData.h"
#include "app/kernel/tests/StreamBytes.h"

#include "Core/AxlKernel/memory/IRefCount.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using KernelTest::Bytes;
using KernelTest::Fill;

// Create() hands over one reference and the destructor gives it back. The null check lets a test
// release the mesh early and clear mMesh, as the copy test does.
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
    // The byte count must be a multiple of itemSize: the element count rounds down, while the copy
    // below takes every byte. Six bytes of size 2 give 3 elements. EXPECT stands here because
    // ASSERT works only in functions that return void.
    EXPECT_TRUE(array.Allocate(int64_t(bytes.size() / itemSize), itemSize));
    if (!bytes.empty())
        std::memcpy(array.mData, bytes.data(), bytes.size());
    return array;
}

std::vector<uint8_t> DataOf(const RefCountedArray& array)
{
    // An array without a block has a null mData and gives an empty vector. The result is a copy,
    // so it stays valid when the block changes or goes away.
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
        // A copy takes a share of the block instead of new bytes: the count rises to 2 and falls
        // back to 1 when b leaves the inner scope.
        RefCountedArray b = a;
        EXPECT_EQ(b.mData, a.mData);
        EXPECT_EQ(a.GetShareCount(), 2);
    }
    EXPECT_EQ(a.GetShareCount(), 1);
    // Asking for zero elements succeeds but leaves no block at all, hence a share count of 0 and
    // not 1.
    ASSERT_TRUE(a.Allocate(0, 4));
    EXPECT_EQ(a.mData, nullptr);
    EXPECT_EQ(a.mCount, 0u);
    EXPECT_EQ(a.GetShareCount(), 0);
    EXPECT_FALSE(a.Allocate(int64_t(1) << 33, 4)); // more than one block can hold
    EXPECT_EQ(a.mData, nullptr);
}

TEST(MeshDataTest, PrimitivesPerGroup)
{
    struct Case
    {
        int32_t type, first, end;
        uint32_t count;
    };
    // Corners are end minus first. Lists divide and drop the remainder (5 / 2 = 2 lines), a line
    // strip loses 1 corner, triangle strips and fans lose 2 (8 - 3 - 2 = 3), and a quad strip
    // gives (6 - 2) / 2 = 2. A polygon is one primitive, with 7 corners as with none. Codes 0 and
    // 10 give 0.
    const Case cases[] = {
        {kMeshPointList, 2, 7, 5},   {kMeshLineList, 0, 5, 2},     {kMeshLineStrip, 0, 5, 4},
        {kMeshTriangleList, 0, 7, 2}, {kMeshTriangleStrip, 3, 8, 3}, {kMeshTriangleFan, 0, 5, 3},
        {kMeshQuadList, 0, 9, 2},    {kMeshQuadStrip, 0, 6, 2},    {kMeshPolygon, 0, 7, 1},
        {kMeshPolygon, 4, 4, 1},     {0, 0, 9, 0},                 {10, 0, 9, 0},
        // Strips and fans shorter than one primitive, and a reversed group, hold none.
        {kMeshTriangleStrip, 0, 1, 0}, {kMeshLineStrip, 0, 0, 0},  {kMeshQuadStrip, 0, 1, 0},
        {kMeshTriangleList, 9, 3, 0},
    };
    for (const Case& c : cases) {
        MeshPrimitiveGroup group;
        group.mPrimitiveType = c.type;
        group.mFirst = c.first;
        group.mEnd = c.end;
        EXPECT_EQ(cMeshData::GroupPrimitiveCount(group), c.count) << c.type << " " << c.first << ".." << c.end;
    }
}

TEST(MeshDataTest, PrimitivesAreFoundPartByPart)
{
    MeshHolder mesh;
    mesh->mParts.resize(2);
    // The fields are type, part, first, end and subset. Primitives are numbered by part, then by
    // list order inside the part, so the group listed first comes last: part 0 takes 2 + 1 + 3
    // numbers, 0 to 5, and part 1 gets 6 and 7. The 50 points of part 7 add nothing, which makes
    // 8.
    mesh->mPrimitiveGroups = {
        {kMeshTriangleList, 1, 0, 6, 0},    // part 1: primitives 6, 7
        {kMeshTriangleStrip, 0, 10, 14, 0}, // part 0: 0, 1
        {kMeshPolygon, 0, 20, 25, 0},       // 2
        {kMeshTriangleFan, 0, 30, 35, 0},   // 3, 4, 5: counted, never visited
        {kMeshPointList, 7, 0, 50, 0},      // no such part
    };
    EXPECT_EQ(mesh->CountPrimitives(), 8u);

    struct Case
    {
        uint32_t n;
        int32_t primitiveClass, part, group, first, corners;
    };
    // The first corner is the group's first plus an offset: strip primitive 1 starts at 10 + 1 =
    // 11, list primitive 7 at 0 + 1 * 3 = 3. A fan primitive is found as well, but with class 0,
    // first corner -1 and no corners, so code that walks corners must look at mCornerCount first.
    const Case cases[] = {
        {0, 3, 0, 1, 10, 3}, {1, 3, 0, 1, 11, 3}, {2, 5, 0, 2, 20, 5}, {3, 0, 0, 3, -1, 0},
        {5, 0, 0, 3, -1, 0}, {6, 3, 1, 0, 0, 3},  {7, 3, 1, 0, 3, 3},
    };
    for (const Case& c : cases) {
        MeshPrimitiveIterator it;
        // Only -1 means found. A result of 0 is already a miss, so the value cannot be tested like
        // a boolean.
        ASSERT_EQ(mesh->PositionPrimitiveIterator(it, c.n), -1) << c.n;
        EXPECT_EQ(it.mMesh, mesh.mMesh);
        EXPECT_EQ(it.mPrimitiveClass, c.primitiveClass) << c.n;
        EXPECT_EQ(it.mPart, c.part) << c.n;
        EXPECT_EQ(it.mGroup, c.group) << c.n;
        EXPECT_EQ(it.mFirstCorner, c.first) << c.n;
        EXPECT_EQ(it.mCornerCount, c.corners) << c.n;
    }

    // What is left of n goes on to the next mesh: primitive 8 is the next mesh's 0.
    MeshPrimitiveIterator missing;
    // The mesh holds 8 primitives, so the misses return 8 - 8 = 0 and 10 - 8 = 2, and the iterator
    // names neither a mesh nor a group.
    EXPECT_EQ(mesh->PositionPrimitiveIterator(missing, 8), 0);
    EXPECT_EQ(mesh->PositionPrimitiveIterator(missing, 10), 2);
    EXPECT_EQ(missing.mMesh, nullptr);
    EXPECT_EQ(missing.mGroup, -1);

    // The reference keeps the mesh alive.
    MeshPrimitiveIterator held;
    ASSERT_EQ(mesh->PositionPrimitiveIterator(held, 0), -1);
    // One reference belongs to the holder and one to held. The iterators of the loop gave theirs
    // back when they went out of scope, and the missed lookups left none behind.
    EXPECT_EQ(mesh->GetRefCount(), 2);
}

TEST(MeshDataTest, AGroupOfAPartWithoutIndicesVisitsItsPositions)
{
    MeshHolder mesh;
    mesh->mParts.resize(1);
    mesh->mParts[0].mVertexCount = 10;
    // The end is exclusive: 4 to 9 covers positions 4 to 8, five points of one corner each.
    mesh->mPrimitiveGroups = {{kMeshPointList, 0, 4, 9, 0}};
    std::vector<int32_t> visited;
    for (uint32_t n = 0; n < mesh->CountPrimitives(); ++n) {
        MeshPrimitiveIterator it;
        ASSERT_EQ(mesh->PositionPrimitiveIterator(it, n), -1);
        ASSERT_EQ(it.mCornerCount, 1);
        visited.push_back(it.mFirstCorner); // no main list: the position is the vertex
    }
    EXPECT_EQ(visited, (std::vector<int32_t>{4, 5, 6, 7, 8}));
}

TEST(MeshDataTest, IndicesAreReadMaskedByTheirSize)
{
    // Four elements of each size over the same bytes; size 0 reads the whole 32-bit word.
    const std::vector<uint8_t> bytes = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                        0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01};
    struct Case
    {
        uint16_t size;
        uint32_t at1;
    };
    const Case cases[] = {
        {1, 0x22u}, {2, 0x4433u}, {3, 0x665544u}, {4, 0x88776655u}, {0, 0x44332211u},
    };
    for (const Case& c : cases) {
        // The block is made as 16 one-byte elements and its sizes are then overwritten, so every
        // case reads the same bytes. Element 1 starts at 1 * stride, low byte first: size 3 takes
        // bytes 3 to 5 (44 55 66) and gives 0x665544. With size 0 the stride is 0 too, so element
        // 1 is the word at byte 0.
        RefCountedArray array = ArrayOf(bytes, 1);
        array.mItemSize = c.size;
        array.mStride = c.size;
        array.mCount = 2;
        EXPECT_EQ(ReadMeshIndex(array, 1), c.at1) << c.size;
    }
    // A one-byte list reads only its own byte: the last element of a block ends the block.
    RefCountedArray small = ArrayOf({7, 200}, 1);
    EXPECT_EQ(ReadMeshIndex(small, 1), 200u);
    // Only the low byte of 0x1234 fits a one-byte element. The neighbour's 200 must survive, which
    // a wider write would destroy.
    WriteMeshIndex(small, 0, 0x1234);
    EXPECT_EQ(DataOf(small), (std::vector<uint8_t>{0x34, 200}));
}

TEST(MeshDataTest, StreamQueriesTakeWildcards)
{
    MeshHolder mesh;
    const RefCountedArray positions = ArrayOf({1, 2, 3, 4, 5, 6}, 2);
    const RefCountedArray uv0 = ArrayOf({7, 8}, 1);
    const RefCountedArray uv1 = ArrayOf({9}, 1);
    EXPECT_EQ(mesh->AddOrReplaceStream(1, 0, 20, 0, positions), 0);
    EXPECT_EQ(mesh->AddOrReplaceStream(8, 0, 21, 2, uv0), 1);
    EXPECT_EQ(mesh->AddOrReplaceStream(8, 1, 21, 2, uv1), 2);

    struct Case
    {
        int32_t usage, usageIndex, type, domain;
        int32_t position;
    };
    // Usage 0, usage index -1, type 0 and domain 14 each match anything, and the lowest matching
    // position wins: domain 2 alone finds stream 1, not 2. Usage index 0 and domain 0 are real
    // values, so asking for usage 8 in domain 0 finds nothing.
    const Case cases[] = {
        {1, 0, 20, 0, 0}, {0, -1, 0, 14, 0},  {8, -1, 0, 14, 1}, {8, 1, 0, 14, 2},
        {0, 1, 0, 14, 2}, {0, -1, 21, 14, 1}, {8, 0, 21, 0, -1}, {3, -1, 0, 14, -1},
        {0, -1, 0, 2, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mesh->FindStream(c.usage, c.usageIndex, c.type, c.domain), c.position)
            << c.usage << " " << c.usageIndex << " " << c.type << " " << c.domain;

    EXPECT_EQ(DataOf(mesh->FindStreamArray(8, 1)), (std::vector<uint8_t>{9}));
    // A miss gives a reference to an empty array, so the result can be read without a check for
    // presence.
    const RefCountedArray& none = mesh->FindStreamArray(9);
    EXPECT_EQ(none.mCount, 0u);
    EXPECT_EQ(none.mData, nullptr);

    int32_t found[3];
    const int32_t usages[3] = {8, 1, 4};
    const int32_t usageIndices[3] = {1, 0, 0};
    // The result is true only if each wanted stream was found, and a missing one gets -1. Usage 4
    // is the one that fails here; the call with the first two succeeds. Null lists for the last
    // two arguments put no condition on the match.
    EXPECT_FALSE(mesh->FindStreams(3, found, usages, usageIndices, nullptr, nullptr));
    EXPECT_EQ(found[0], 2);
    EXPECT_EQ(found[1], 0);
    EXPECT_EQ(found[2], -1);
    EXPECT_TRUE(mesh->FindStreams(2, found, usages, usageIndices, nullptr, nullptr));

    std::vector<int32_t> collected;
    mesh->CollectStreams(collected, 8, 0, 14);
    EXPECT_EQ(collected, (std::vector<int32_t>{1, 2}));
    collected.clear();
    mesh->CollectStreamsByDomain(collected, 2);
    EXPECT_EQ(collected, (std::vector<int32_t>{1, 2}));
    // The only stream of domain 0 holds 6 bytes in elements of 2, so the domain counts 3 elements.
    // A domain without a stream counts 0.
    EXPECT_EQ(mesh->CountOfDomain(0), 3);
    EXPECT_EQ(mesh->CountOfDomain(8), 0);

    // Replacing: the same usage, usage index and type take the new domain and array.
    EXPECT_EQ(mesh->AddOrReplaceStream(8, 1, 21, 3, positions), 2);
    EXPECT_EQ(mesh->mStreams[2].mDomain, 3);
    EXPECT_EQ(mesh->mStreams[2].mData.mData, positions.mData);
    EXPECT_EQ(mesh->AddOrReplaceStream(8, 1, 22, 3, positions), 3); // another type: a new stream
}

TEST(MeshDataTest, PartReferencesAndIndexArrays)
{
    MeshHolder mesh;
    const RefCountedArray data = ArrayOf({1, 2}, 1);
    mesh->AddOrReplaceStream(1, 0, 20, 0, data);
    mesh->AddOrReplaceStream(3, 0, 20, 0, data);
    mesh->mParts.resize(1);
    EXPECT_FALSE(mesh->mParts[0].IsMultiIndexed());

    ASSERT_TRUE(mesh->AddStreamToPart(0, 1, data));
    // Adding the same stream again makes no second reference: the one that exists now names slot
    // 1. The next call fails because the mesh has no part 3.
    ASSERT_TRUE(mesh->AddStreamToPart(0, 1, data));
    EXPECT_FALSE(mesh->AddStreamToPart(3, 1, data));
    ASSERT_EQ(mesh->mParts[0].mStreamRefs.size(), 1u);
    EXPECT_EQ(mesh->mParts[0].mStreamRefs[0].mSlot, 1);
    EXPECT_TRUE(mesh->mParts[0].IsMultiIndexed());

    const int32_t wanted[3] = {0, 1, 4};
    // Streams 0 and 4 are new and come in without a slot (0xFFFF), while the reference to stream 1
    // keeps its slot 1. The list ends up ordered by stream number: 0, 1, 4. Nothing here checks
    // that stream 4 exists in the mesh.
    cMeshData::InsertStreamRefs(mesh->mParts[0].mStreamRefs, 3, wanted);
    const MeshStreamRefs& refs = mesh->mParts[0].mStreamRefs;
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[0].mStream, 0);
    EXPECT_EQ(refs[0].mSlot, 0xFFFF);
    EXPECT_EQ(refs[1].mStream, 1);
    EXPECT_EQ(refs[1].mSlot, 1);
    EXPECT_EQ(refs[2].mStream, 4);

    int32_t at[2] = {-1, -1};
    const int32_t present[2] = {4, 0};
    // The positions come back in the order of the question: stream 4 sits at reference 2 and
    // stream 0 at reference 0. The output may be null when only the yes or no matters.
    EXPECT_TRUE(cMeshData::MatchStreamRefs(refs, 2, present, at));
    EXPECT_EQ(at[0], 2);
    EXPECT_EQ(at[1], 0);
    const int32_t absent[2] = {0, 2};
    EXPECT_FALSE(cMeshData::MatchStreamRefs(refs, 2, absent, nullptr));

    // The arguments are part and stream, the result a position in the part's reference list. Both
    // a stream the part does not name and a missing part give -1.
    EXPECT_EQ(mesh->FindStreamRef(0, 4), 2);
    EXPECT_EQ(mesh->FindStreamRef(0, 2), -1);
    EXPECT_EQ(mesh->FindStreamRef(1, 0), -1);
    EXPECT_EQ(mesh->FindPartStream(0, 3, 0, -1), 1);
    // Reference 2 names stream 4, which does not exist: never matched.
    EXPECT_EQ(mesh->FindPartStream(0, 9, 0, -1), -1);
}

TEST(MeshDataTest, FindPartByStreamsComparesStreamNumbersInOrder)
{
    MeshHolder mesh;
    mesh->mParts.resize(3);
    mesh->mParts[0].mStreamRefs = {{0, 0xFFFF}, {2, 0xFFFF}};
    mesh->mParts[2].mStreamRefs = {{2, 0}, {0, 1}};
    // Part 1 has no references, so an empty list matches it. Below, {0} alone matches nothing
    // although part 0 begins with it: the whole list has to agree, in length and order. A mesh
    // without parts gives -1 even for the empty list.
    EXPECT_EQ(mesh->FindPartByStreams({}), 1);
    EXPECT_EQ(mesh->FindPartByStreams({{0, 7}, {2, 7}}), 0); // slots are not compared
    EXPECT_EQ(mesh->FindPartByStreams({{2, 0xFFFF}, {0, 0xFFFF}}), 2);
    EXPECT_EQ(mesh->FindPartByStreams({{0, 0xFFFF}}), -1);
    MeshHolder empty;
    EXPECT_EQ(empty->FindPartByStreams({}), -1);
}

TEST(MeshDataTest, GroupsCollectedByPartTypeAndSubset)
{
    MeshHolder mesh;
    mesh->mPrimitiveGroups = {
        {kMeshTriangleList, 0, 0, 3, 7},
        {kMeshLineList, 0, 0, 2, 8},
        {kMeshTriangleList, 1, 0, 3, 7},
        {kMeshPointList, -1, 0, 1, 7},
    };
    struct Case
    {
        int32_t part, type, subset;
        std::vector<int32_t> groups;
    };
    // Type 0 and subset -1 mean any, and part -1 means any as long as a type or a subset is asked
    // for. That is why part -1 with subset 7 collects groups 0, 2 and 3, but part -1 on its own
    // yields only group 3, whose part really is -1.
    const std::vector<Case> cases = {
        {0, kMeshTriangleList, -1, {0}},
        {-1, kMeshTriangleList, -1, {0, 2}},
        {-1, 0, 7, {0, 2, 3}},
        {0, 0, 8, {1}},
        // Type and subset both "any": the part is compared exactly, -1 included.
        {0, 0, -1, {0, 1}},
        {-1, 0, -1, {3}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> out;
        mesh->CollectGroups(out, c.part, c.type, c.subset);
        EXPECT_EQ(out, c.groups) << c.part << " " << c.type << " " << c.subset;
    }
}

// A counted object that records its releases.
class cCountedThing final : public Zo::COM::IRefCount
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        // Release only counts and never deletes, because the object lives on the test's stack.
        ++mReleases;
        return --mCount;
    }
    // The starting 1 stands for the test's own reference, so the count should end at 1 once the
    // meshes have let go.
    int32_t mCount = 1;
    int32_t mReleases = 0;
};

TEST(MeshDataTest, CopiesShareBlocksAndMakePrivateSeparatesThem)
{
    MeshHolder mesh;
    mesh->AddOrReplaceStream(1, 0, 20, 0, ArrayOf({1, 2, 3, 4}, 2));
    mesh->mParts.resize(1);
    mesh->mParts[0].mIndices = ArrayOf({0, 1, 1}, 1);
    mesh->mParts[0].mVertexCount = 2;
    mesh->mParts[0].mIndexArrays.push_back(ArrayOf({1, 0}, 1));
    mesh->mParts[0].mStreamRefs = {{0, 0}};
    cCountedThing thing;
    mesh->Attach(&thing);

    cMeshData* copy = new cMeshData(*mesh.mMesh);
    // A mesh made with new starts without a reference, unlike one from Create(), so the test takes
    // the first one itself.
    copy->AddRef();
    // One reference is the test's, one came from Attach and one from the copied mesh.
    EXPECT_EQ(thing.mCount, 3);
    EXPECT_EQ(copy->mStreams[0].mData.GetShareCount(), 2);
    EXPECT_EQ(copy->mParts[0].mIndices.GetShareCount(), 2);
    EXPECT_EQ(copy->mParts[0].mIndexArrays[0].GetShareCount(), 2);

    // From here the copy owns its blocks. Without this step the three writes below would show up
    // in the original mesh, since both point at the same bytes.
    ASSERT_TRUE(copy->MakePrivate());
    copy->mStreams[0].mData.mData[0] = 99;
    copy->mParts[0].mIndices.mData[0] = 1;
    copy->mParts[0].mIndexArrays[0].mData[0] = 0;
    EXPECT_EQ(DataOf(mesh->mStreams[0].mData), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(DataOf(mesh->mParts[0].mIndices), (std::vector<uint8_t>{0, 1, 1}));
    EXPECT_EQ(DataOf(mesh->mParts[0].mIndexArrays[0]), (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(mesh->mStreams[0].mData.GetShareCount(), 1);
    EXPECT_EQ(DataOf(copy->mStreams[0].mData), (std::vector<uint8_t>{99, 2, 3, 4}));

    // Assignment takes the other's attachments and drops its own.
    cMeshData* other = new cMeshData();
    other->AddRef();
    *other = *copy;
    EXPECT_EQ(thing.mCount, 4);
    *other = cMeshData();
    EXPECT_EQ(thing.mCount, 3);

    // The last release of each mesh releases every attachment once.
    const int32_t before = thing.mReleases;
    // The count before was taken after the assignments, which release attachments too. other was
    // emptied by its last assignment, so of these two calls only copy's releases the thing.
    other->Release();
    copy->Release();
    EXPECT_EQ(thing.mReleases, before + 1);
    EXPECT_EQ(thing.mCount, 2);
    // thing is declared after mesh and is destroyed first, so the mesh has to drop its attachment
    // now, not in the holder's destructor. Clearing mMesh then keeps the holder from releasing a
    // second time.
    mesh.mMesh->Release();
    mesh.mMesh = nullptr;
    EXPECT_EQ(thing.mReleases, before + 2);
    EXPECT_EQ(thing.mCount, 1);
}

TEST(MeshDataTest, ResizedEntriesTakeTheirDefaults)
{
    std::vector<RefSlot32> streams;
    ResizeStreams(streams, 1);
    EXPECT_EQ(streams[0].mUsage, 0);
    EXPECT_EQ(streams[0].mType, 0);
    // 14 is the domain the stream queries take as any, so a new entry does not start in domain 0.
    EXPECT_EQ(streams[0].mDomain, 14);
    MeshStreamRefs refs;
    ResizeStreamRefs(refs, 8); // past the room inside the record
    EXPECT_FALSE(refs.IsInline());
    EXPECT_EQ(refs[7].mStream, 0xFFFF);
    EXPECT_EQ(refs[7].mSlot, 0xFFFF);
    std::vector<MeshPrimitiveGroup> groups;
    ResizePrimitiveGroups(groups, 1);
    EXPECT_EQ(groups[0].mPrimitiveType, 4);
    EXPECT_EQ(groups[0].mPart, 0);
    EXPECT_EQ(groups[0].mEnd, 0);
    MeshIndexArrays arrays;
    ResizeIndexArrays(arrays, 3);
    EXPECT_TRUE(arrays.IsInline());
    EXPECT_EQ(arrays[2].mCount, 0u);
}

// A small mesh: one stream of 2 elements of 2 bytes; one part whose 1-byte main list
// (1, 0, 1) numbers 2 vertices that reach the stream through a 1-byte index array (1, 0);
// one triangle-list group over the part's 3 positions.
std::vector<uint8_t> SmallFile(uint16_t version)
{
    // Numbers are big-endian except in the groups, whose five 32-bit fields are little-endian.
    // Offsets the patching tests use: stream count 2, type 8, element count 10 and size 14, part
    // count 20, main list count 24 and bytes 30, vertex count 33, reference count 37, stream 38
    // and slot 40, index array size 47 and bytes 49, group count 51, then part 59, first 63 and
    // end 67. The whole is 75 bytes.
    return {
        uint8_t(version >> 8), uint8_t(version), // version
        0, 0, 0, 1,                              // streams
        1, 2, 18, 4,                             // usage, usage index, type, domain
        0, 0, 0, 2, 0, 2, 0xA, 0xB, 0xC, 0xD,    // array: 2 x 2 bytes
        0, 0, 0, 1,                              // parts
        0, 0, 0, 3, 0, 1, 1, 0, 1,               // main list: 3 x 1 byte
        0, 0, 0, 2,                              // vertex count
        1, 0, 0, 0, 0,                           // 1 reference: stream 0, slot 0
        1, 0, 0, 0, 2, 0, 1, 1, 0,               // 1 index array: 2 x 1 byte
        0, 0, 0, 1,                              // groups
        4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0, // LE: tri list, part 0, 0..3, subset 9
    };
}

bool Read(const std::vector<uint8_t>& bytes, cMeshData*& mesh)
{
    Zo::IO::MemoryStream stream;
    Fill(stream, bytes);
    // Cleared first, so that a null mesh after a refused read shows that nothing was handed out.
    // After a successful read the caller owns one reference.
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
    // A refused write gives an empty vector, which Read refuses in turn. Pass written to learn
    // which side refused.
    return good ? Bytes(stream) : std::vector<uint8_t>();
}

TEST(MeshDataFileTest, ReadsTheFileFormAndWritesItBackAsVersion4)
{
    cMeshData* mesh = nullptr;
    ASSERT_TRUE(Read(SmallFile(4), mesh));
    ASSERT_EQ(mesh->mStreams.size(), 1u);
    const RefSlot32& stream = mesh->mStreams[0];
    EXPECT_EQ(stream.mUsage, 1);
    EXPECT_EQ(stream.mUsageIndex, 2);
    EXPECT_EQ(stream.mType, 18);
    EXPECT_EQ(stream.mDomain, 4);
    EXPECT_EQ(stream.mData.mCount, 2u);
    EXPECT_EQ(stream.mData.mStride, 2);
    EXPECT_EQ(DataOf(stream.mData), (std::vector<uint8_t>{0xA, 0xB, 0xC, 0xD}));
    ASSERT_EQ(mesh->mParts.size(), 1u);
    const MeshPart& part = mesh->mParts[0];
    EXPECT_EQ(part.mVertexCount, 2);
    EXPECT_EQ(DataOf(part.mIndices), (std::vector<uint8_t>{1, 0, 1}));
    ASSERT_EQ(part.mStreamRefs.size(), 1u);
    EXPECT_EQ(part.mStreamRefs[0].mSlot, 0);
    ASSERT_EQ(part.mIndexArrays.size(), 1u);
    EXPECT_EQ(DataOf(part.mIndexArrays[0]), (std::vector<uint8_t>{1, 0}));
    ASSERT_EQ(mesh->mPrimitiveGroups.size(), 1u);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mPrimitiveType, 4);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mEnd, 3);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mSubset, 9);
    // Comparing the bytes also covers fields not checked one by one above. The version 3 file
    // below differs only in its version number, and writing turns that into 4.
    EXPECT_EQ(Write(*mesh), SmallFile(4));
    mesh->Release();

    ASSERT_TRUE(Read(SmallFile(3), mesh)); // version 3 reads alike
    EXPECT_EQ(Write(*mesh), SmallFile(4));
    mesh->Release();
}

TEST(MeshDataFileTest, OtherVersionsAndEveryShortFileAreRefused)
{
    cMeshData* mesh = nullptr;
    // 0x0400 is version 4 with its two bytes swapped, so a reader that took the number in the
    // wrong order would be caught.
    for (uint16_t version : {0, 2, 5, 0x0400})
        EXPECT_FALSE(Read(SmallFile(version), mesh)) << version;
    EXPECT_EQ(mesh, nullptr);
    const std::vector<uint8_t> whole = SmallFile(4);
    // Each proper prefix, from 0 to 74 bytes, has to fail without leaving a mesh behind, wherever
    // the cut falls.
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
    // Each patch makes a count or size ask for more than is left. Two groups need 2 * 20 = 40
    // bytes where 20 remain, and two index entries of 256 bytes need 512. The vertex count is the
    // exception: 0x80000000 does not fit a positive int32_t.
    const std::vector<Case> cases = {
        {"stream count", 2, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"stream element count", 10, {0x7F, 0xFF, 0xFF, 0xFF}},
        {"stream element size", 14, {0xFF, 0xFF}},
        {"part count", 20, {0x10, 0, 0, 0}},
        {"main list count", 24, {0, 0, 0x10, 0}},
        {"vertex count beyond 31 bits", 33, {0x80, 0, 0, 0}},
        {"reference count", 37, {0xFF}},
        {"index array element size", 47, {0x01, 0x00}},
        {"group count", 51, {0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = SmallFile(4);
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + ptrdiff_t(c.at));
        cMeshData* mesh = nullptr;
        EXPECT_FALSE(Read(bytes, mesh)) << c.name;
        EXPECT_EQ(mesh, nullptr) << c.name;
    }
}

TEST(MeshDataFileTest, MeshesThatNameWhatTheyLackAreRefused)
{
    // Each case changes bytes of the small mesh so that a reference, an index or a group
    // points outside what the mesh holds.
    struct Case
    {
        const char* name;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    // These files have the right length and fail on meaning alone, each just past a limit: main
    // index 2 with 2 vertices, 3 vertices over an index array of 2, stream 1 where only 0 exists,
    // group end 4 over 3 positions.
    const std::vector<Case> cases = {
        {"vector3 stream of 2-byte elements", 8, {3}},
        {"main index not below the vertex count", 31, {2}},
        {"vertex count beyond the index array", 33, {0, 0, 0, 3}},
        {"reference to a missing stream", 38, {0, 1}},
        {"reference to a missing slot", 40, {0, 1}},
        {"reference without a slot in a multi-indexed part", 40, {0xFF, 0xFF}},
        {"index array entry beyond the stream", 49, {2}},
        {"group of a missing part", 59, {1}},
        {"group past the main list", 67, {4}},
        {"group starting below 0", 63, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = SmallFile(4);
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + ptrdiff_t(c.at));
        cMeshData* mesh = nullptr;
        EXPECT_FALSE(Read(bytes, mesh)) << c.name;
        EXPECT_EQ(mesh, nullptr) << c.name;
    }
    // An empty group (end at first) names nothing and reads.
    std::vector<uint8_t> bytes = SmallFile(4);
    // Byte 67 is the low byte of the group's end, so the group becomes 0 to 0.
    bytes[67] = 0;
    cMeshData* mesh = nullptr;
    ASSERT_TRUE(Read(bytes, mesh));
    mesh->Release();
}

TEST(MeshDataTest, ElementsOfNoBytesOrTooFewForTheirTypeAreNotWellFormed)
{
    struct Case
    {
        const char* name;
        int32_t type;
        uint32_t count;
        uint16_t size;
        bool wellFormed;
    };
    // A vector3 needs at least 12 bytes and mesh mappings at least 28. An element size of 0 is
    // accepted only with a count of 0; otherwise a count could claim elements that no bytes stand
    // behind.
    const Case cases[] = {
        {"two elements of no bytes", 18, 2, 0, false},
        {"vector3 of 8 bytes", kTypeVector3, 1, 8, false},
        {"vector3 of 12 bytes", kTypeVector3, 1, 12, true},
        {"mesh mappings of 24 bytes", kTypeMeshMappings, 1, 24, false},
        {"mesh mappings of 28 bytes", kTypeMeshMappings, 1, 28, true},
        {"no elements of no bytes", 18, 0, 0, true},
    };
    for (const Case& c : cases) {
        MeshHolder mesh;
        // The block is 32 bytes, more than the largest case uses, so only the rewritten count and
        // sizes decide the result.
        RefCountedArray array = ArrayOf(std::vector<uint8_t>(32), 1);
        array.mCount = c.count;
        array.mItemSize = array.mStride = c.size;
        mesh->AddOrReplaceStream(1, 0, c.type, 0, array);
        EXPECT_EQ(mesh->IsWellFormed(), c.wellFormed) << c.name;
    }
}

TEST(MeshDataFileTest, APartWithoutStreamsClaimsNoMoreVerticesThanItsList)
{
    // Nothing else bounds such a part's vertex count: a few bytes could claim billions.
    for (const int32_t vertices : {3, 4, 0x7FFFFFFF}) {
        MeshHolder mesh;
        mesh->mParts.resize(1);
        // The indices 0 to 2 are below all three vertex counts, so the length of this list is the
        // only thing that tells the cases apart: 3 reads, 4 does not.
        mesh->mParts[0].mIndices = ArrayOf({0, 1, 2}, 1);
        mesh->mParts[0].mVertexCount = vertices;
        cMeshData* back = nullptr;
        EXPECT_EQ(Read(Write(*mesh.mMesh), back), vertices == 3) << vertices;
        if (back)
            back->Release();
    }
}

TEST(MeshDataFileTest, StreamsWithoutDataReadBack)
{
    // Three empty streams take 10 bytes each: a reader that asked 16 per stream would
    // refuse what the writer wrote.
    MeshHolder mesh;
    for (int32_t usage = 1; usage <= 3; ++usage)
        mesh->AddOrReplaceStream(usage, 0, 2, 0, RefCountedArray());
    const std::vector<uint8_t> bytes = Write(*mesh.mMesh);
    // Version, stream count, three streams of 4 code bytes, a 4-byte count and a 2-byte size, then
    // the part and group counts: 44 bytes. After the stream count 38 are left, fewer than 3 * 16 =
    // 48.
    ASSERT_EQ(bytes.size(), 2u + 4u + 3u * 10u + 4u + 4u);
    cMeshData* back = nullptr;
    ASSERT_TRUE(Read(bytes, back));
    EXPECT_EQ(back->mStreams.size(), 3u);
    EXPECT_EQ(back->mStreams[2].mUsage, 3);
    back->Release();
}

TEST(MeshDataFileTest, WriterKeepsLowBytesOfCodesAndWalksStrides)
{
    MeshHolder mesh;
    // Two 2-byte elements inside 3-byte records: the third byte of each is not written.
    RefCountedArray wide = ArrayOf({1, 2, 0xEE, 3, 4, 0xEE}, 3);
    wide.mCount = 2;
    // Item size is what gets written, stride is the step to the next element: the second element
    // starts at byte 3, not 2.
    wide.mItemSize = 2;
    wide.mStride = 3;
    mesh->AddOrReplaceStream(0x1FF, 0x102, 0x212, 0x304, wide);
    const std::vector<uint8_t> bytes = Write(*mesh.mMesh);
    // The codes shrink to one byte each: 0x1FF to 0xFF, 0x102 to 0x02, 0x212 to 0x12 and 0x304 to
    // 0x04. The elements are packed, so the mesh read back has stride 2 and differs from the one
    // written.
    const std::vector<uint8_t> expected = {0, 4, 0, 0, 0, 1, 0xFF, 0x02, 0x12, 0x04, 0, 0, 0, 2, 0, 2,
                                           1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
    cMeshData* back = nullptr;
    ASSERT_TRUE(Read(bytes, back));
    EXPECT_EQ(back->mStreams[0].mUsage, 0xFF);
    EXPECT_EQ(back->mStreams[0].mType, 0x12);
    EXPECT_EQ(back->mStreams[0].mDomain, 4);
    EXPECT_EQ(back->mStreams[0].mData.mStride, 2);
    back->Release();
}

TEST(MeshDataFileTest, WriterRefusesListsItsCountBytesCannotHold)
{
    MeshHolder mesh;
    mesh->mParts.resize(1);
    mesh->mParts[0].mStreamRefs.resize(256);
    // Starts as true so that the false below has to come from the writer.
    bool written = true;
    Write(*mesh.mMesh, &written);
    EXPECT_FALSE(written);
    // 255 is the most a count byte can hold. The mesh has no streams for these references to name,
    // yet it is written: the writer leaves that check to the reader.
    mesh->mParts[0].mStreamRefs.resize(255);
    Write(*mesh.mMesh, &written);
    EXPECT_TRUE(written);
    mesh->mParts[0].mIndexArrays.resize(256);
    Write(*mesh.mMesh, &written);
    EXPECT_FALSE(written);
}

} // namespace
