#pragma once
// cMeshData: the geometry of one mesh, apart from any graphics device: named data arrays
// (elements such as positions or texture coordinates), streams that group element data for
// drawing, and index ranges that say which primitives to draw from which stream. Values
// are kept as given; what the ids mean is the callers' business.
//
// Element queries take wildcards: 0 for usage and channel, -1 for the usage index and 14
// for the type. Primitives are counted stream by stream (the ranges of stream 0 in their
// order, then those of stream 1, ...); ranges naming no existing stream hold none.
//
// File form (ReadMeshData / WriteMeshData), big-endian unless marked:
//   u16 version (4; 3 reads alike) | u32 element count | per element: 4 x u8 ids (usage,
//   usage index, channel, type), array | u32 stream count | per stream: array, u32 id,
//   u8 pair count, pairs (u16 element, u16 sub-array), u8 sub-array count, arrays |
//   u32 range count | ranges: 5 x u32 little-endian (primitive, stream, start, end, group)
// An array is u32 item count, u16 item size, then count x size bytes.

#include "app/kernel/render/RefCountedArray.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Zo::IO {
class IStream;
}

struct MeshElement
{
    uint32_t mUsage = 0;
    uint32_t mUsageIndex = 0;
    uint32_t mChannel = 0;
    uint32_t mType = 14;
    RefCountedArray mData;
};

struct MeshStreamPair
{
    uint16_t mElement = 0;
    uint16_t mSubArray = 0xFFFF; // 0xFFFF: none
};

struct MeshStream
{
    RefCountedArray mData;
    uint32_t mId = 0;
    std::vector<MeshStreamPair> mPairs;
    std::vector<RefCountedArray> mSubArrays;
};

enum MeshPrimitiveKind : uint32_t
{
    kMeshPointList = 1,
    kMeshLineList = 2,
    kMeshLineStrip = 3,
    kMeshTriangleList = 4,
    kMeshTriangleStrip = 5,
    kMeshTriangleFan = 6,
    kMeshQuadList = 7,
    kMeshQuadStrip = 8,
    kMeshPolygon = 9,
};

struct MeshRange
{
    uint32_t mPrimitive = 0;
    uint32_t mStream = 0;
    uint32_t mStart = 0;
    uint32_t mEnd = 0; // exclusive
    uint32_t mGroup = 0;
};

class cMeshData;

// One primitive found by FindPrimitive; holds a reference on the mesh.
struct MeshPrimitive
{
    cMeshData* mMesh = nullptr;
    int32_t mShape = 0; // 1 point, 2 line, 3 triangle, 4 quad, 5 polygon, 0 fan
    int32_t mStream = -1;
    int32_t mRange = -1;
    int32_t mFirst = -1; // -1 for fans
    int32_t mVertexCount = 0;

    MeshPrimitive() = default;
    MeshPrimitive(const MeshPrimitive&) = delete;
    MeshPrimitive& operator=(const MeshPrimitive&) = delete;
    ~MeshPrimitive();
    void Reset();
};

class cMeshData
{
public:
    static constexpr uint32_t kAnyUsage = 0;
    static constexpr uint32_t kAnyUsageIndex = 0xFFFFFFFFu;
    static constexpr uint32_t kAnyChannel = 0;
    static constexpr uint32_t kAnyType = 14;
    static constexpr uint32_t kAny = 0xFFFFFFFFu; // stream or group in CollectRanges

    // A new, empty mesh with one reference (tag "OV_Graphics").
    static cMeshData* Create();

    int32_t AddRef();
    int32_t Release();

    std::vector<MeshElement> mElements;
    std::vector<MeshStream> mStreams;
    std::vector<MeshRange> mRanges;

    // Elements: the first match in order.
    int32_t FindElementIndex(uint32_t usage, uint32_t usageIndex, uint32_t channel, uint32_t type) const;
    // The element's array, or a shared empty one.
    const RefCountedArray& FindElementData(uint32_t usage, uint32_t usageIndex, uint32_t channel,
                                           uint32_t type) const;
    // For each of n requests (null arrays: wildcards) the index of a match, -1 where none;
    // true when all were found.
    bool FindElements(uint32_t n, int32_t* outIndices, const uint32_t* usages, const uint32_t* usageIndices,
                      const uint32_t* channels, const uint32_t* types) const;
    void CollectElements(std::vector<int32_t>& out, uint32_t usage, uint32_t channel, uint32_t type) const;
    // Exact type.
    void CollectElementsOfType(std::vector<int32_t>& out, uint32_t type) const;
    // Item count of the first element of exactly that type, else 0.
    uint32_t GetElementCount(uint32_t type) const;
    // The first element matching usage, usage index and channel (any type) gets the ids and
    // the array; otherwise one is appended. Returns its index.
    int32_t SetElement(uint32_t usage, uint32_t usageIndex, uint32_t channel, uint32_t type,
                       const RefCountedArray& array);

    // Streams (a stream index out of range finds nothing).
    int32_t FindStreamPair(uint32_t stream, uint16_t elementId) const;
    int32_t FindStreamElement(uint32_t stream, uint32_t usage, uint32_t usageIndex, uint32_t channel) const;
    // Appends the array to the stream's sub-arrays and points the element's pair at it
    // (adding the pair when missing). False for a stream out of range or a full list.
    bool AddStreamElement(uint32_t stream, uint16_t elementId, const RefCountedArray& array);
    // Inserts the ids of a sorted list that the stream lacks, in ascending order, with no
    // sub-array.
    void MergeStreamElements(uint32_t stream, const std::vector<uint16_t>& ids);
    bool HasSubArrays(uint32_t stream) const;

    // Ranges: kAny for stream or group and 0 for primitive mean any; with both primitive and
    // group any, only the stream is compared, exactly.
    void CollectRanges(std::vector<int32_t>& out, uint32_t stream, uint32_t primitive, uint32_t group) const;
    uint32_t PrimitiveCount() const;
    // Locates primitive k (from 0) and fills out; -1 when found, otherwise how many more
    // primitives the mesh would need to hold k.
    int64_t FindPrimitive(uint32_t k, MeshPrimitive& out);

    // Primitives of one range; ranges whose end is below their start hold none.
    static uint32_t RangePrimitiveCount(const MeshRange& range);

private:
    cMeshData() = default;
    ~cMeshData() = default;

    std::atomic<int32_t> mRefCount{1};
};

// Reads a mesh; on success out receives a new object with one reference. False on a short
// read, an unknown version or a count that the rest of the stream cannot hold.
bool ReadMeshData(Zo::IO::IStream* stream, cMeshData*& out);
// False on a failed write, or a stream with more than 255 pairs or sub-arrays.
bool WriteMeshData(Zo::IO::IStream* stream, const cMeshData& mesh);
