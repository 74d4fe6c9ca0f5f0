#pragma once
// cMeshData: the system-memory form of geometry. A mesh is a bag of typed data streams
// (vertex attributes, but also per-subset, per-bone and per-target data), parts that say
// which streams make up a vertex and how vertices are numbered, primitive groups that say
// how a part's index list forms points, lines, triangles or quads, and attached
// reference-counted objects. Every array lives in a reference-counted block: copying a
// mesh shares the data; code that writes into a shared mesh calls MakePrivate first.
//
// Vertex v of a part takes from stream s of a reference {s, k} element indexArrays[k][v]
// when k is not 0xFFFF, element v itself when it is. Indices are stored 1 to 4 bytes wide
// and always read through ReadMeshIndex (a masked 32-bit load).
//
// Stream queries take wildcards: 0 for usage and type, -1 for the usage index, 14 for the
// domain. Primitives are numbered part by part, group by group within a part.
//
// File form (ReadMeshData / WriteMeshData), big-endian unless marked:
//   u16 version (4; 3 reads alike) | u32 stream count | per stream: 4 x u8 (usage, usage
//   index, type, domain), array | u32 part count | per part: main index array, u32 vertex
//   count, u8 reference count, references (u16 stream, u16 slot), u8 index-array count,
//   arrays | u32 group count | groups: 5 x u32 little-endian (type, part, first, end, subset)
// An array is u32 element count, u16 element size, then count x size bytes.

#include "app/kernel/render/RefCountedArray.h"
#include "app/kernel/render/tFixedVector.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Zo::IO {
class IStream;
}
namespace Zo::COM {
class IRefCount;
}

// What a stream's data is.
enum MeshUsage : int32_t
{
    kUsagePosition = 1,
    kUsageNormal = 2,
    kUsageTangent = 3,
    kUsageBinormal = 4,
    kUsageColor = 5,
    kUsageRadiosity = 6,
    kUsageIrradiance = 7,
    kUsageTexCoord = 8,
    kUsageBlendIndex = 9,
    kUsageBlendWeight = 10,
    kUsageIndex = 11,
    kUsagePositionDelta = 12,
    kUsageNormalDelta = 13,
    kUsageTangentDelta = 14,
    kUsageBinormalDelta = 15,
    kUsageColorDelta = 16,
    kUsageTexCoordDelta = 17,
    kUsagePose = 18,
    kUsageBoneMatrix = 19,
    kUsageSubsetId = 20,
    kUsageMaterialId = 21,
    kUsageAdjacencyInfo = 22,
    kUsageMeshInfo = 23,
};

// Element types; the processing code handles 1 to 12 and carries the others untouched.
enum MeshType : int32_t
{
    kTypeFloat = 1,
    kTypeVector2 = 2,
    kTypeVector3 = 3,
    kTypeVector4 = 4,
    kTypeColorU32 = 5,
    kTypeInt32 = 6,
    kTypeUbyte4 = 7,
    kTypeShort2 = 8,
    kTypeShort4 = 9,
    kTypeUbyte4N = 10,
    kTypeShort2N = 11,
    kTypeShort4N = 12,
    kTypeIndex = 13,
    kTypeBoneTransform = 14,
    kTypeEdgeInfo = 15,
    kTypeMeshMappings = 16,
    kTypeCanonical = 17,
};

// Bytes of one element of types 1 to 12 (0 for the others); mesh mappings are records of
// at least seven 32-bit words.
int32_t MeshTypeSize(int32_t type);
constexpr int32_t kMeshMappingsSize = 28;

// The class of data a stream belongs to. Domains 0 to 3 hold vertex data.
enum MeshDomain : int32_t
{
    kDomainPosition = 0,
    kDomainSurface = 1,
    kDomainMaterial = 2,
    kDomainMisc = 3,
    kDomainBone = 5,
    kDomainTarget = 6,
    kDomainSection = 7,
    kDomainSubset = 8,
    kDomainAnimation = 9,
    kDomainAny = 14,
};

enum MeshPrimitiveType : int32_t
{
    kMeshPrimitiveNone = 0,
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

// One data stream.
struct RefSlot32
{
    int32_t mUsage = 0;
    int32_t mUsageIndex = 0;
    int32_t mType = 0;
    int32_t mDomain = kDomainAny;
    RefCountedArray mData;
};

// A part's reference to a stream: the stream's position and the index-array slot that
// numbers its elements (0xFFFF: the vertex number itself).
struct MeshStreamRef
{
    static constexpr uint16_t kNoSlot = 0xFFFF;
    uint16_t mStream = 0xFFFF;
    uint16_t mSlot = kNoSlot;
};

using MeshStreamRefs = tFixedVector<MeshStreamRef, 6>;
using MeshIndexArrays = tFixedVector<RefCountedArray, 3>;

struct MeshPart
{
    // Vertex numbers in primitive order; empty when the positions are the vertex numbers.
    RefCountedArray mIndices;
    int32_t mVertexCount = 0;
    MeshStreamRefs mStreamRefs;
    MeshIndexArrays mIndexArrays;

    bool IsMultiIndexed() const { return !mIndexArrays.empty(); }
};

struct MeshPrimitiveGroup
{
    int32_t mPrimitiveType = kMeshTriangleList;
    int32_t mPart = 0;
    int32_t mFirst = 0;
    int32_t mEnd = 0; // one past the last index position
    int32_t mSubset = 0;
};

// Index i of an index array: a 32-bit load at the element masked by the element size
// (0 and 4: all bits, 1: 0xFF, 2: 0xFFFF, 3: 0xFFFFFF). Only the element's own bytes (four
// for size 0) are read.
inline uint32_t ReadMeshIndex(const RefCountedArray& array, size_t i)
{
    const uint8_t* at = array.At(i);
    switch (array.mItemSize) {
    case 1: return at[0];
    case 2: {
        uint16_t value;
        std::memcpy(&value, at, 2);
        return value;
    }
    case 3: return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16;
    default: {
        uint32_t value;
        std::memcpy(&value, at, 4);
        return value;
    }
    }
}

// Writes the low bytes of value into element i (element sizes 1 to 4; 0 writes 4 bytes).
inline void WriteMeshIndex(RefCountedArray& array, size_t i, uint32_t value)
{
    uint8_t* at = array.At(i);
    switch (array.mItemSize) {
    case 1: at[0] = uint8_t(value); return;
    case 2: {
        const uint16_t low = uint16_t(value);
        std::memcpy(at, &low, 2);
        return;
    }
    case 3:
        at[0] = uint8_t(value);
        at[1] = uint8_t(value >> 8);
        at[2] = uint8_t(value >> 16);
        return;
    default: std::memcpy(at, &value, 4); return;
    }
}

class cMeshData;

// Primitive n of a mesh, as PositionPrimitiveIterator found it; holds a reference on the mesh.
struct MeshPrimitiveIterator
{
    cMeshData* mMesh = nullptr;
    int32_t mGroup = -1;
    int32_t mPart = -1;
    int32_t mPrimitiveClass = 0; // 1 point, 2 line, 3 triangle, 4 quad, 5 polygon, 0 none
    int32_t mFirstCorner = -1;   // -1 for fans
    int32_t mCornerCount = 0;

    MeshPrimitiveIterator() = default;
    MeshPrimitiveIterator(const MeshPrimitiveIterator&) = delete;
    MeshPrimitiveIterator& operator=(const MeshPrimitiveIterator&) = delete;
    ~MeshPrimitiveIterator();
    void Reset();
};

class cMeshData : public Zo::AtomicRefCounted
{
public:
    static constexpr int32_t kAnyUsage = 0;
    static constexpr int32_t kAnyUsageIndex = -1;
    static constexpr int32_t kAnyType = 0;
    static constexpr int32_t kAnyDomain = kDomainAny;

    // A new, empty mesh with one reference (tag "OV_Graphics").
    static cMeshData* Create();

    // An empty mesh with a count of 0; its holders take references.
    cMeshData() = default;
    // Copies of all four vectors: every block and attachment gains a reference.
    cMeshData(const cMeshData& other);
    cMeshData& operator=(const cMeshData& other);
    // Releases the attachments, then the groups, parts and streams.
    ~cMeshData() override;

    std::vector<RefSlot32> mStreams;
    std::vector<MeshPart> mParts;
    std::vector<MeshPrimitiveGroup> mPrimitiveGroups;
    std::vector<Zo::COM::IRefCount*> mAttachments; // each holds one reference

    // Attaches object, taking a reference.
    void Attach(Zo::COM::IRefCount* object);

    // Streams: the first match in order.
    int32_t FindStream(int32_t usage, int32_t usageIndex = kAnyUsageIndex, int32_t type = kAnyType,
                       int32_t domain = kAnyDomain) const;
    // The stream's array, or a shared empty one.
    const RefCountedArray& FindStreamArray(int32_t usage, int32_t usageIndex = kAnyUsageIndex,
                                           int32_t type = kAnyType, int32_t domain = kAnyDomain) const;
    // For each of count requests (null lists: wildcards) the position of a match, -1 where
    // none; true when all were found.
    bool FindStreams(int32_t count, int32_t* positions, const int32_t* usages, const int32_t* usageIndices,
                     const int32_t* types, const int32_t* domains) const;
    void CollectStreams(std::vector<int32_t>& out, int32_t usage, int32_t type, int32_t domain) const;
    // Exact domain.
    void CollectStreamsByDomain(std::vector<int32_t>& out, int32_t domain) const;
    // Element count of the first stream of exactly that domain, else 0.
    int32_t CountOfDomain(int32_t domain) const;
    // The first stream with the same usage, usage index and type gets the domain and the
    // array; otherwise one is appended. Returns its position.
    int32_t AddOrReplaceStream(int32_t usage, int32_t usageIndex, int32_t type, int32_t domain,
                               const RefCountedArray& array);

    // Parts (a part out of range finds nothing).
    int32_t FindStreamRef(int32_t part, int32_t stream) const;
    // Position in the part's references of the first whose stream matches.
    int32_t FindPartStream(int32_t part, int32_t usage, int32_t type, int32_t usageIndex) const;
    // Appends array to the part's index arrays and points its reference to stream at it
    // (adding a reference when missing). False for a part out of range or a full list.
    bool AddStreamToPart(int32_t part, int32_t stream, const RefCountedArray& array);
    // The first part whose stream numbers equal those of refs, entry by entry in order
    // (slots are not compared); -1 when none.
    int32_t FindPartByStreams(const MeshStreamRefs& refs) const;

    // True when every listed stream is referenced; out (when given) receives the reference
    // positions in list order.
    static bool MatchStreamRefs(const MeshStreamRefs& refs, int32_t count, const int32_t* streams,
                                int32_t* out);
    // Inserts a reference with no slot for each listed stream not yet present, keeping
    // ascending stream order.
    static void InsertStreamRefs(MeshStreamRefs& refs, int32_t count, const int32_t* streams);

    // Groups: -1 for part and subset and 0 for the type mean any; with both type and subset
    // any, only the part is compared, exactly.
    void CollectGroups(std::vector<int32_t>& out, int32_t part, int32_t primitiveType, int32_t subset) const;
    uint32_t CountPrimitives() const;
    // Positions it on primitive n: -1 when found, otherwise n minus the mesh's primitive count.
    int64_t PositionPrimitiveIterator(MeshPrimitiveIterator& it, uint32_t n);
    // Primitives of one group; groups whose end is below their first hold none.
    static uint32_t GroupPrimitiveCount(const MeshPrimitiveGroup& group);

    // Gives the mesh its own copy of every array with data (streams, then each part's main
    // list and index arrays). False when memory runs out.
    bool MakePrivate();

    // Whether the mesh is fit for the processing operations, which trust what this checks:
    // every reference names an existing stream (and, in a part with index arrays, an
    // existing slot), index lists are 1 to 4 bytes wide, every index is below the part's
    // vertex count, every stream or index array a part uses has room for the vertices it
    // addresses, each group lies inside its part's list, and stream elements are at least
    // one byte (for types 1 to 12 and mesh mappings, wide enough for their type).
    bool IsWellFormed() const;
};

// Resizing with the defaults of new entries: streams (usage 0, type 0, domain 14, no data),
// references (no stream, no slot), empty index arrays and parts, groups of type 4.
void ResizeStreams(std::vector<RefSlot32>& streams, size_t n);
void ResizeStreamRefs(MeshStreamRefs& refs, size_t n);
void ResizeIndexArrays(MeshIndexArrays& arrays, size_t n);
void ResizeParts(std::vector<MeshPart>& parts, size_t n);
void ResizePrimitiveGroups(std::vector<MeshPrimitiveGroup>& groups, size_t n);

// Reads a mesh; on success out receives a new object with one reference. False on a short
// read, an unknown version, a count that the rest of the stream cannot hold, a part without
// streams that claims more vertices than its list holds, or a mesh that is not well formed.
bool ReadMeshData(Zo::IO::IStream* stream, cMeshData*& out);
// False on a failed write, or a part with more than 255 references or index arrays.
bool WriteMeshData(Zo::IO::IStream* stream, const cMeshData& mesh);
