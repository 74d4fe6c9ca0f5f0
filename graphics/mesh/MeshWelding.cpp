#include "graphics/mesh/MeshWelding.h"

#include "graphics/mesh/FirstOccurrences.h"
#include "graphics/mesh/MeshPruning.h"
#include "graphics/mesh/MeshTopology.h"
#include "graphics/mesh/MeshYield.h"
#include "graphics/mesh/RefCountedVector.h"

#include "app/kernel/render/MeshData.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The bits of a coordinate, -0 taken as +0 so that equal coordinates hash alike.
uint32_t CoordinateBits(const uint8_t* at)
{
    float c;
    std::memcpy(&c, at, 4);
    const float sum = c + 0.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &sum, 4);
    return bits;
}

float Coordinate(const uint8_t* at)
{
    float c;
    std::memcpy(&c, at, 4);
    return c;
}

// Positions (the first 12 bytes of each element) named by their element number.
struct PositionHasher
{
    const uint8_t* mData;
    size_t mStride;
    uint32_t operator()(uint32_t element) const
    {
        const uint8_t* at = mData + size_t(element) * mStride;
        uint32_t h = CoordinateBits(at) * 0x9E3779B1u;
        h = (h ^ CoordinateBits(at + 4)) * 0x85EBCA77u;
        return (h ^ CoordinateBits(at + 8)) * 0xC2B2AE3Du;
    }
};

struct PositionEqual
{
    const uint8_t* mData;
    size_t mStride;
    bool operator()(uint32_t a, uint32_t b) const
    {
        const uint8_t* p = mData + size_t(a) * mStride;
        const uint8_t* q = mData + size_t(b) * mStride;
        return Coordinate(p) == Coordinate(q) && Coordinate(p + 4) == Coordinate(q + 4) &&
               Coordinate(p + 8) == Coordinate(q + 8);
    }
};

// Elements of mLength bytes named by their element number: four bytes at a time, then the
// bytes left. kLength, when not 0, is the length known at compile time.
template <size_t kLength>
struct BytesHasher
{
    static constexpr size_t kFixed = kLength;
    const uint8_t* mData;
    size_t mLength;
    const uint8_t* At(uint32_t element) const { return mData + size_t(element) * Length(); }
    size_t Length() const { return kLength ? kLength : mLength; }
    uint32_t operator()(uint32_t element) const
    {
        const uint8_t* key = At(element);
        const size_t length = Length();
        uint32_t h = 0x811C9DC5u;
        size_t i = 0;
        for (; i + 4 <= length; i += 4) {
            uint32_t word = 0;
            std::memcpy(&word, key + i, 4);
            h = (h ^ word) * 0x9E3779B1u;
        }
        for (; i < length; ++i)
            h = (h ^ key[i]) * 0x01000193u;
        return h;
    }
};

template <size_t kLength>
struct BytesEqual
{
    BytesHasher<kLength> mElements;
    bool operator()(uint32_t a, uint32_t b) const
    {
        return std::memcmp(mElements.At(a), mElements.At(b), mElements.Length()) == 0;
    }
};

constexpr uint32_t kYieldEvery = 4096;

int32_t PositionStream(const cMeshData& mesh)
{
    return mesh.FindStream(kUsagePosition, 0, kTypeVector3);
}

// Rewrites every part's index array for stream s through remap (old element -> new element,
// newCount elements left), installing the new array as the part's last one. A 1- or
// 3-byte array becomes 2 or 4 bytes wide. A part that names s more than once (as merged
// parts may) gets one new array for each reference.
void RewriteIndexArrays(cMeshData& mesh, int32_t s, const std::vector<uint32_t>& remap, uint32_t newCount)
{
    const uint16_t wide = newCount > 0xFFFF ? 4 : 2;
    for (MeshPart& part : mesh.mParts) {
        for (size_t r = 0; r < part.mStreamRefs.size(); ++r) {
            if (part.mStreamRefs[r].mStream != s || part.mIndexArrays.size() >= MeshStreamRef::kNoSlot)
                continue;
            const uint16_t slot = part.mStreamRefs[r].mSlot;
            RefCountedArray rewritten;
            if (slot < part.mIndexArrays.size() && part.mIndexArrays[slot].mData) {
                const RefCountedArray old = part.mIndexArrays[slot];
                rewritten = NewVectorArray(old.mCount, old.mItemSize == 2 || old.mItemSize == 4 ? old.mItemSize : wide);
                for (uint32_t j = 0; j < old.mCount; ++j)
                    WriteMeshIndex(rewritten, j, remap[ReadMeshIndex(old, j)]);
            } else {
                // The stream was addressed by vertex number: the part now reaches it through
                // an index array.
                const uint32_t vertices = uint32_t(std::max(part.mVertexCount, 0));
                rewritten = NewVectorArray(vertices, wide);
                for (uint32_t v = 0; v < vertices; ++v)
                    WriteMeshIndex(rewritten, v, remap[v]);
            }
            part.mIndexArrays.push_back(rewritten);
            part.mStreamRefs[r].mSlot = uint16_t(part.mIndexArrays.size() - 1);
        }
    }
}

// Position index of corner c in a part (through its index array for the stream, or c).
struct CornerReader
{
    const RefCountedArray* mArray = nullptr;
    uint32_t operator()(uint32_t c) const { return mArray ? ReadMeshIndex(*mArray, c) : c; }
};

const RefCountedArray* IndexArrayFor(const cMeshData& mesh, size_t p, int32_t s)
{
    const int32_t r = mesh.FindStreamRef(int32_t(p), s);
    if (r < 0)
        return nullptr;
    const MeshPart& part = mesh.mParts[p];
    const uint16_t slot = part.mStreamRefs[size_t(r)].mSlot;
    return slot < part.mIndexArrays.size() && part.mIndexArrays[slot].mData ? &part.mIndexArrays[slot] : nullptr;
}

// Joins the classes of attribute values u and v in the circular lists of link (-1: in no
// class; other negative values: resolved earlier, counted as in no class).
void Join(std::vector<int32_t>& link, uint32_t u, uint32_t v)
{
    const auto inClass = [&link](uint32_t x) { return link[x] >= 0; };
    if (!inClass(u)) {
        link[u] = inClass(v) ? link[v] : int32_t(v);
        link[v] = int32_t(u);
    } else if (!inClass(v)) {
        link[v] = link[u];
        link[u] = int32_t(v);
    } else {
        int32_t x = link[v];
        for (size_t steps = 0; x >= 0 && x != int32_t(v) && x != int32_t(u) && steps < link.size(); ++steps)
            x = link[size_t(x)];
        if (x == int32_t(v))
            std::swap(link[u], link[v]);
    }
}

// The representative of m's class (-1 when m is in no class): the first member through
// which the class is reached; the walk marks every member with -m - 2.
int32_t Resolve(std::vector<int32_t>& link, uint32_t m)
{
    if (link[m] >= 0) {
        uint32_t at = m;
        while (true) {
            const int32_t next = link[at];
            if (next < 0)
                break;
            link[at] = -int32_t(m) - 2;
            if (next == int32_t(m))
                break;
            at = uint32_t(next);
        }
    }
    return link[m] < -1 ? -link[m] - 2 : -1;
}

void DropDegenerate(cMeshData& mesh, int32_t positions, int32_t attributes)
{
    std::vector<int32_t> link;
    if (attributes >= 0)
        link.assign(mesh.mStreams[size_t(attributes)].mData.mCount, -1);
    const bool joining = attributes >= 0;

    for (size_t p = 0; p < mesh.mParts.size(); ++p) {
        if (mesh.FindStreamRef(int32_t(p), positions) < 0)
            continue;
        MeshPart& part = mesh.mParts[p];
        const CornerReader position{IndexArrayFor(mesh, p, positions)};
        const RefCountedArray* attribute = joining ? IndexArrayFor(mesh, p, attributes) : nullptr;

        std::vector<uint32_t> corners;
        if (part.mIndices.mData) {
            corners.resize(part.mIndices.mCount);
            for (uint32_t i = 0; i < part.mIndices.mCount; ++i)
                corners[i] = ReadMeshIndex(part.mIndices, i);
        } else {
            corners.resize(size_t(std::max(part.mVertexCount, 0)));
            for (uint32_t i = 0; i < corners.size(); ++i)
                corners[i] = i;
        }
        const size_t n = corners.size();
        std::vector<uint32_t> map(n + 1, 0);
        size_t d = 0;
        for (size_t t = 0; t < n / 3; ++t) {
            const uint32_t c[3] = {corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]};
            const uint32_t p0 = position(c[0]), p1 = position(c[1]), p2 = position(c[2]);
            const int k = (p0 == p1 ? 1 : 0) + (p1 == p2 ? 2 : 0) + (p2 == p0 ? 3 : 0);
            if (k == 0) {
                for (size_t j = 0; j < 3; ++j) {
                    corners[d + j] = c[j];
                    map[3 * t + j] = uint32_t(d + j);
                }
                d += 3;
            } else {
                map[3 * t] = map[3 * t + 1] = map[3 * t + 2] = uint32_t(d);
                if (k <= 3 && attribute) {
                    // The collapsed edge: c0-c1, c1-c2 or c2-c0.
                    const uint32_t u = ReadMeshIndex(*attribute, c[k - 1]);
                    const uint32_t v = ReadMeshIndex(*attribute, c[k % 3]);
                    if (u < link.size() && v < link.size())
                        Join(link, u, v);
                }
            }
            if (!joining && t % kYieldEvery == 0)
                MeshYield();
        }
        if (joining)
            MeshYield();
        // Positions after the last whole triangle hold no triangle: they go too.
        for (size_t i = 3 * (n / 3); i < n; ++i)
            map[i] = uint32_t(d);
        if (d == n)
            continue;

        RefCountedArray list = NewVectorArray(uint32_t(d), 4);
        for (size_t i = 0; i < d; ++i)
            WriteMeshIndex(list, i, corners[i]);
        part.mIndices = list;
        map[n] = uint32_t(d);
        for (MeshPrimitiveGroup& group : mesh.mPrimitiveGroups) {
            if (group.mPart != int32_t(p))
                continue;
            group.mFirst = int32_t(map[size_t(std::clamp<int64_t>(group.mFirst, 0, int64_t(n)))]);
            group.mEnd = int32_t(map[size_t(std::clamp<int64_t>(group.mEnd, 0, int64_t(n)))]);
        }
        MeshYield();

        if (attribute) {
            const uint16_t slot = part.mStreamRefs[size_t(mesh.FindStreamRef(int32_t(p), attributes))].mSlot;
            RefCountedArray joined = *attribute;
            joined.MakePrivate();
            for (size_t i = 0; i < d; ++i) {
                const uint32_t vertex = corners[i];
                const uint32_t m = ReadMeshIndex(joined, vertex);
                if (m >= link.size())
                    continue;
                const int32_t representative = Resolve(link, m);
                if (representative >= 0)
                    WriteMeshIndex(joined, vertex, uint32_t(representative));
            }
            // The slot may serve other streams too (the multi-indexed form shares one array):
            // the joined copy goes into a slot of its own for the attribute stream.
            bool shared = false;
            for (const MeshStreamRef& ref : part.mStreamRefs)
                shared = shared || (ref.mSlot == slot && ref.mStream != attributes);
            if (!shared) {
                part.mIndexArrays[slot] = joined;
            } else if (part.mIndexArrays.size() < MeshStreamRef::kNoSlot) {
                part.mIndexArrays.push_back(joined);
                for (MeshStreamRef& ref : part.mStreamRefs)
                    if (ref.mSlot == slot && ref.mStream == attributes)
                        ref.mSlot = uint16_t(part.mIndexArrays.size() - 1);
            }
            MeshYield();
        }
    }
    RemoveEmptyParts(mesh);
}

} // namespace

uint32_t PositionHash(float x, float y, float z)
{
    uint8_t bytes[12];
    const float coordinates[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        const float sum = coordinates[i] + 192.0f;
        uint32_t bits = 0;
        std::memcpy(&bits, &sum, 4);
        const uint32_t folded = bits - 0x43400000u;
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = uint8_t(folded >> (8 * b));
    }
    return Zo::StdC::FNV1Hash(bytes, sizeof(bytes));
}

// NumberFirstOccurrences over the elements of old.
template <class THash, class TEqual>
uint32_t NumberFirstOccurrences(const RefCountedArray& old, THash hash, TEqual equal, std::vector<uint32_t>& remap)
{
    return NumberFirstOccurrences(
        old.mCount, hash, equal, [&old](uint32_t i) { return old.At(i); }, remap);
}

// Copies the first size bytes of the first occurrence of every number of remap from old into
// data.
void CopyFirstOccurrences(const RefCountedArray& old, const std::vector<uint32_t>& remap, size_t size,
                          RefCountedArray& data)
{
    uint32_t k = 0;
    for (uint32_t j = 0; j < old.mCount && k < data.mCount; ++j)
        if (remap[j] == k)
            std::memcpy(data.At(k++), old.At(j), size);
}

void WeldPositions(cMeshData& mesh)
{
    ToMultiIndexed(mesh);
    const int32_t s = PositionStream(mesh);
    if (s < 0 || mesh.mStreams[size_t(s)].mDomain != kDomainPosition)
        return;
    const RefCountedArray old = mesh.mStreams[size_t(s)].mData;
    if (old.mCount > 0 && (!old.mData || old.mItemSize < 12))
        return;
    std::vector<uint32_t> remap;
    const size_t stride = old.mItemSize;
    const uint32_t n =
        NumberFirstOccurrences(old, PositionHasher{old.mData, stride}, PositionEqual{old.mData, stride}, remap);
    RefCountedArray welded = NewVectorArray(n, 12);
    CopyFirstOccurrences(old, remap, 12, welded);
    mesh.mStreams[size_t(s)].mData = welded;
    RewriteIndexArrays(mesh, s, remap, n);
}

void WeldStream(cMeshData& mesh, int32_t s)
{
    ToMultiIndexed(mesh);
    if (s < 0 || size_t(s) >= mesh.mStreams.size())
        return;
    const RefCountedArray old = mesh.mStreams[size_t(s)].mData; // holds the old block
    const uint32_t count = old.mCount;
    const size_t size = old.mItemSize;
    if (!old.mData || count == 0)
        return;
    std::vector<uint32_t> remap;
    const auto number = [&old, &remap](auto elements) {
        return NumberFirstOccurrences(old, elements, BytesEqual<decltype(elements)::kFixed>{elements}, remap);
    };
    uint32_t n = 0;
    switch (size) { // the common lengths compare and hash without loops
    case 4: n = number(BytesHasher<4>{old.mData, size}); break;
    case 8: n = number(BytesHasher<8>{old.mData, size}); break;
    case 12: n = number(BytesHasher<12>{old.mData, size}); break;
    case 16: n = number(BytesHasher<16>{old.mData, size}); break;
    default: n = number(BytesHasher<0>{old.mData, size}); break;
    }
    RefCountedArray& data = mesh.mStreams[size_t(s)].mData;
    if (!data.Allocate(n, uint16_t(size)))
        return; // the array is empty now; the old data stays with old
    CopyFirstOccurrences(old, remap, size, data);
    RewriteIndexArrays(mesh, s, remap, n);
}

void WeldStreams(cMeshData& mesh)
{
    std::vector<int32_t> streams;
    for (int32_t domain : {kDomainPosition, kDomainSurface, kDomainMaterial})
        mesh.CollectStreamsByDomain(streams, domain);
    for (int32_t s : streams)
        WeldStream(mesh, s);
    RemoveUnusedIndexArrays(mesh);
}

void DropDegenerateTriangles(cMeshData& mesh)
{
    const int32_t s = PositionStream(mesh);
    if (s < 0 || mesh.mStreams[size_t(s)].mDomain != kDomainPosition)
        return;
    DropDegenerate(mesh, s, -1);
}

void DropDegenerateTrianglesJoinAttributes(cMeshData& mesh)
{
    const int32_t s = PositionStream(mesh);
    if (s < 0)
        return;
    int32_t attribute = mesh.FindStream(kUsageTexCoord, 0);
    if (attribute < 0)
        attribute = mesh.FindStream(cMeshData::kAnyUsage, 0, cMeshData::kAnyType, kDomainMaterial);
    if (attribute < 0)
        attribute = mesh.FindStream(kUsageNormal, 0);
    if (attribute < 0)
        attribute = mesh.FindStream(cMeshData::kAnyUsage, 0, cMeshData::kAnyType, kDomainSurface);
    if (attribute < 0) {
        DropDegenerateTriangles(mesh);
        return;
    }
    DropDegenerate(mesh, s, attribute);
}
