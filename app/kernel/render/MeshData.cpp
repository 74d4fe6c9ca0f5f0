/*
 * Searches, edits, copies, counts and checks meshes made of streams, parts and primitive groups.
 * These name each other by position: a group names a part, a part's reference names a stream and
 * an index-array slot, and nothing here renumbers them when a vector shrinks or is reordered.
 * Wildcard searches share StreamMatches. Primitive numbering takes the count from
 * GroupPrimitiveCount and the corners from ShapeOf, so a primitive type has to be handled in both.
 * IsWellFormed checks that all these numbers stay in range and reads index data only after
 * checking the list that holds it.
 */
#include "app/kernel/render/MeshData.h"

#include "Core/AxlKernel/memory/IRefCount.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The wildcard counts only on the wanted side: a stream whose own usage is 0 is found by a request
// for any usage, not by a request for usage 5.
bool Matches(int32_t value, int32_t wanted, int32_t wildcard)
{
    return wanted == wildcard || value == wanted;
}

bool StreamMatches(const RefSlot32& stream, int32_t usage, int32_t usageIndex, int32_t type, int32_t domain)
{
    return Matches(stream.mUsage, usage, cMeshData::kAnyUsage) &&
           Matches(stream.mUsageIndex, usageIndex, cMeshData::kAnyUsageIndex) &&
           Matches(stream.mType, type, cMeshData::kAnyType) && Matches(stream.mDomain, domain, cMeshData::kAnyDomain);
}

// How the primitives of a group lie in its index list; mClass is the number that ends up in
// MeshPrimitiveIterator::mPrimitiveClass.
struct GroupShape
{
    int32_t mClass;
    int32_t mStep;    // first corner of primitive k is first + step x k
    int32_t mCorners; // per primitive
};

// A quad strip moves on two positions per quad, so with first 0 its quad 2 has corners 4 to 7.
GroupShape ShapeOf(int32_t primitiveType)
{
    switch (primitiveType) {
    case kMeshPointList: return {1, 1, 1};
    case kMeshLineList: return {2, 2, 2};
    case kMeshLineStrip: return {2, 1, 2};
    case kMeshTriangleList: return {3, 3, 3};
    case kMeshTriangleStrip: return {3, 1, 3};
    // The triangles of a fan share their first corner and so are no run of consecutive positions;
    // class 0 makes the iterator report no corners.
    case kMeshTriangleFan: return {0, 0, 0};
    case kMeshQuadList: return {4, 4, 4};
    case kMeshQuadStrip: return {4, 2, 4};
    // Step and corners stay 0 because a polygon takes its corner count from the length of its
    // group.
    case kMeshPolygon: return {5, 0, 0};
    default: return {0, 0, 0};
    }
}

// Room for count elements of at least minSize bytes each.
bool HasRoom(const RefCountedArray& array, uint64_t count, uint32_t minSize)
{
    // Nothing is needed for no elements, so an array without data passes here.
    if (count == 0)
        return true;
    return array.mData && array.mCount >= count && array.mItemSize >= minSize && array.mStride >= array.mItemSize;
}

// An empty list fits. Otherwise the width must be 1 to 4 bytes; width 0 is refused although
// ReadMeshIndex would load four bytes for it.
bool IndexListFits(const RefCountedArray& list)
{
    return list.mCount == 0 || (list.mData && list.mItemSize >= 1 && list.mItemSize <= 4 &&
                                list.mStride >= list.mItemSize);
}

} // namespace

int32_t MeshTypeSize(int32_t type)
{
    switch (type) {
    case kTypeFloat: return 4;
    case kTypeVector2: return 8;
    case kTypeVector3: return 12;
    case kTypeVector4: return 16;
    case kTypeColorU32:
    case kTypeInt32:
    case kTypeUbyte4:
    case kTypeShort2:
    case kTypeUbyte4N:
    case kTypeShort2N: return 4;
    case kTypeShort4:
    case kTypeShort4N: return 8;
    // The 0 also means "no known width": IsWellFormed then accepts any element size of at least
    // one byte, except for mesh mappings, which it sizes itself.
    default: return 0;
    }
}

MeshPrimitiveIterator::~MeshPrimitiveIterator()
{
    Reset();
}

// Gives up the reference on the mesh, which may be the last one, and restores the defaults. A
// second call finds mMesh null and releases nothing.
void MeshPrimitiveIterator::Reset()
{
    if (mMesh)
        mMesh->Release();
    mMesh = nullptr;
    mGroup = mPart = -1;
    mPrimitiveClass = 0;
    mFirstCorner = -1;
    mCornerCount = 0;
}

cMeshData* cMeshData::Create()
{
    cMeshData* mesh = new (std::nothrow) cMeshData(); // "OV_Graphics"
    // The constructor leaves the count at 0, so this is the caller's reference, to be given back
    // with Release. Null is returned when memory runs out.
    if (mesh)
        mesh->AddRef();
    return mesh;
}

// The reference count is not copied: the new mesh starts its own.
cMeshData::cMeshData(const cMeshData& other)
    : Zo::AtomicRefCounted(), mStreams(other.mStreams), mParts(other.mParts),
      mPrimitiveGroups(other.mPrimitiveGroups), mAttachments(other.mAttachments)
{
    // Copying the vector copied bare pointers, and the destructor of each mesh releases its list,
    // so each copy needs references of its own.
    for (Zo::COM::IRefCount* attachment : mAttachments)
        if (attachment)
            attachment->AddRef();
}

cMeshData& cMeshData::operator=(const cMeshData& other)
{
    if (this == &other)
        return *this;
    // The new attachments gain their references before the old ones lose theirs; an object in both
    // lists could otherwise drop to 0 and be destroyed in between.
    for (Zo::COM::IRefCount* attachment : other.mAttachments)
        if (attachment)
            attachment->AddRef();
    std::vector<Zo::COM::IRefCount*> old;
    old.swap(mAttachments);
    mStreams = other.mStreams;
    mParts = other.mParts;
    mPrimitiveGroups = other.mPrimitiveGroups;
    mAttachments = other.mAttachments;
    // Released last, when all four vectors already hold the new content.
    for (Zo::COM::IRefCount* attachment : old)
        if (attachment)
            attachment->Release();
    return *this;
}

cMeshData::~cMeshData()
{
    for (Zo::COM::IRefCount* attachment : mAttachments)
        if (attachment)
            attachment->Release();
    mAttachments.clear();
    mPrimitiveGroups.clear();
    mParts.clear();
    mStreams.clear();
}

// Attaching the same object twice stores it twice with two references, and both are released with
// the mesh.
void cMeshData::Attach(Zo::COM::IRefCount* object)
{
    if (!object)
        return;
    object->AddRef();
    mAttachments.push_back(object);
}

int32_t cMeshData::FindStream(int32_t usage, int32_t usageIndex, int32_t type, int32_t domain) const
{
    for (size_t i = 0; i < mStreams.size(); ++i)
        if (StreamMatches(mStreams[i], usage, usageIndex, type, domain))
            return int32_t(i);
    return -1;
}

const RefCountedArray& cMeshData::FindStreamArray(int32_t usage, int32_t usageIndex, int32_t type,
                                                  int32_t domain) const
{
    // Gives a failed search something to refer to that outlives the call. A reference to a found
    // array, in contrast, lasts only until mStreams is resized or reallocated.
    static const RefCountedArray kEmpty;
    const int32_t position = FindStream(usage, usageIndex, type, domain);
    return position < 0 ? kEmpty : mStreams[size_t(position)].mData;
}

bool cMeshData::FindStreams(int32_t count, int32_t* positions, const int32_t* usages, const int32_t* usageIndices,
                            const int32_t* types, const int32_t* domains) const
{
    bool all = true;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t position =
            FindStream(usages ? usages[i] : kAnyUsage, usageIndices ? usageIndices[i] : kAnyUsageIndex,
                       types ? types[i] : kAnyType, domains ? domains[i] : kAnyDomain);
        if (positions)
            positions[i] = position;
        // The loop goes on after a miss, so every entry of positions is written. A count of 0
        // gives true.
        all = all && position >= 0;
    }
    return all;
}

// Appends to out without clearing it, so several searches can gather into one list. The usage
// index is not compared.
void cMeshData::CollectStreams(std::vector<int32_t>& out, int32_t usage, int32_t type, int32_t domain) const
{
    for (size_t i = 0; i < mStreams.size(); ++i)
        if (StreamMatches(mStreams[i], usage, kAnyUsageIndex, type, domain))
            out.push_back(int32_t(i));
}

void cMeshData::CollectStreamsByDomain(std::vector<int32_t>& out, int32_t domain) const
{
    // There is no wildcard here: domain 14 finds just the streams whose own domain is 14.
    for (size_t i = 0; i < mStreams.size(); ++i)
        if (mStreams[i].mDomain == domain)
            out.push_back(int32_t(i));
}

int32_t cMeshData::CountOfDomain(int32_t domain) const
{
    // The first stream of the domain decides, even when it is empty; later ones are not looked at.
    for (const RefSlot32& stream : mStreams)
        if (stream.mDomain == domain)
            return int32_t(stream.mData.mCount);
    return 0;
}

int32_t cMeshData::AddOrReplaceStream(int32_t usage, int32_t usageIndex, int32_t type, int32_t domain,
                                      const RefCountedArray& array)
{
    size_t i = 0;
    // Usage, usage index and type form the key and are compared literally, so 0 and -1 are no
    // wildcards here. The domain is left out: the same key with another domain replaces the
    // stream.
    while (i < mStreams.size() && !(mStreams[i].mUsage == usage && mStreams[i].mUsageIndex == usageIndex &&
                                     mStreams[i].mType == type))
        ++i;
    // Replacing keeps the stream's position, so references from parts stay valid. Appending may
    // move the streams in memory, which ends references obtained from FindStreamArray.
    if (i == mStreams.size())
        mStreams.emplace_back();
    RefSlot32& stream = mStreams[i];
    stream.mUsage = usage;
    stream.mUsageIndex = usageIndex;
    stream.mType = type;
    stream.mDomain = domain;
    stream.mData = array;
    return int32_t(i);
}

// The result is a position in the part's references, not a stream number or a slot.
int32_t cMeshData::FindStreamRef(int32_t part, int32_t stream) const
{
    if (part < 0 || size_t(part) >= mParts.size())
        return -1;
    const MeshStreamRefs& refs = mParts[size_t(part)].mStreamRefs;
    for (size_t i = 0; i < refs.size(); ++i)
        if (refs[i].mStream == stream)
            return int32_t(i);
    return -1;
}

int32_t cMeshData::FindPartStream(int32_t part, int32_t usage, int32_t type, int32_t usageIndex) const
{
    if (part < 0 || size_t(part) >= mParts.size())
        return -1;
    const MeshStreamRefs& refs = mParts[size_t(part)].mStreamRefs;
    for (size_t i = 0; i < refs.size(); ++i) {
        const size_t stream = refs[i].mStream;
        // A reference may still hold the default stream 0xFFFF or a number past the end; such
        // entries are passed over, so this also works on a mesh that was not checked.
        if (stream < mStreams.size() && StreamMatches(mStreams[stream], usage, usageIndex, type, kAnyDomain))
            return int32_t(i);
    }
    return -1;
}

bool cMeshData::AddStreamToPart(int32_t part, int32_t stream, const RefCountedArray& array)
{
    if (part < 0 || size_t(part) >= mParts.size())
        return false;
    MeshPart& target = mParts[size_t(part)];
    // The slot must stay below the "none" mark.
    if (target.mIndexArrays.size() >= MeshStreamRef::kNoSlot)
        return false;
    // An array the reference used before stays in the list, so the slots held by other references
    // keep their meaning.
    target.mIndexArrays.push_back(array);
    const uint16_t slot = uint16_t(target.mIndexArrays.size() - 1);
    const int32_t ref = FindStreamRef(part, stream);
    if (ref >= 0)
        target.mStreamRefs[size_t(ref)].mSlot = slot;
    else
        target.mStreamRefs.push_back({uint16_t(stream), slot});
    return true;
}

// Order matters: {1, 4} does not equal {4, 1}. Lists built with InsertStreamRefs are ascending, so
// equal sets of streams compare equal.
int32_t cMeshData::FindPartByStreams(const MeshStreamRefs& refs) const
{
    for (size_t p = 0; p < mParts.size(); ++p) {
        const MeshStreamRefs& own = mParts[p].mStreamRefs;
        if (own.size() != refs.size())
            continue;
        size_t i = 0;
        while (i < refs.size() && own[i].mStream == refs[i].mStream)
            ++i;
        if (i == refs.size())
            return int32_t(p);
    }
    return -1;
}

bool cMeshData::MatchStreamRefs(const MeshStreamRefs& refs, int32_t count, const int32_t* streams, int32_t* out)
{
    for (int32_t i = 0; i < count; ++i) {
        int32_t found = -1;
        for (size_t r = 0; r < refs.size() && found < 0; ++r)
            if (refs[r].mStream == streams[i])
                found = int32_t(r);
        // Stops at the first missing stream; entries of out from there on are not written. A count
        // of 0 gives true.
        if (found < 0)
            return false;
        if (out)
            out[i] = found;
    }
    return true;
}

void cMeshData::InsertStreamRefs(MeshStreamRefs& refs, int32_t count, const int32_t* streams)
{
    for (int32_t i = 0; i < count; ++i) {
        const int32_t stream = streams[i];
        // Also catches a stream listed twice, since its first insertion is found here.
        if (MatchStreamRefs(refs, 1, &stream, nullptr))
            continue;
        // Finds the first reference with a higher stream number: inserting 5 into 1, 4, 7 gives
        // position 2 and the list 1, 4, 5, 7.
        size_t at = 0;
        while (at < refs.size() && refs[at].mStream < stream)
            ++at;
        refs.insert(at, MeshStreamRef{uint16_t(stream), MeshStreamRef::kNoSlot});
    }
}

void cMeshData::CollectGroups(std::vector<int32_t>& out, int32_t part, int32_t primitiveType, int32_t subset) const
{
    // With type 0 and subset -1, part -1 is no wildcard: it then matches only groups whose mPart
    // is -1.
    const bool onlyPart = primitiveType == 0 && subset == -1;
    for (size_t i = 0; i < mPrimitiveGroups.size(); ++i) {
        const MeshPrimitiveGroup& group = mPrimitiveGroups[i];
        const bool match = onlyPart ? group.mPart == part
                                    : Matches(group.mPart, part, -1) && Matches(group.mPrimitiveType, primitiveType, 0) &&
                                          Matches(group.mSubset, subset, -1);
        if (match)
            out.push_back(int32_t(i));
    }
}

uint32_t cMeshData::GroupPrimitiveCount(const MeshPrimitiveGroup& group)
{
    if (group.mEnd < group.mFirst)
        return 0;
    // Subtracted in 64 bits, since the distance between two 32-bit values can exceed the signed
    // range.
    const uint32_t n = uint32_t(int64_t(group.mEnd) - group.mFirst);
    // Subtraction that stops at 0: a triangle strip of 5 positions holds 3 triangles, one of 1
    // position holds none.
    const auto less = [n](uint32_t k) { return n > k ? n - k : 0u; };
    switch (group.mPrimitiveType) {
    case kMeshPointList: return n;
    case kMeshLineList: return n / 2;
    case kMeshLineStrip: return less(1);
    case kMeshTriangleList: return n / 3;
    case kMeshTriangleStrip: return less(2);
    case kMeshTriangleFan: return less(2);
    case kMeshQuadList: return n / 4;
    // Two positions open the strip and each further pair closes a quad: 8 positions give (8 - 2) /
    // 2 = 3 quads, and 9 also give 3.
    case kMeshQuadStrip: return less(2) / 2;
    case kMeshPolygon: return 1;
    default: return 0;
    }
}

uint32_t cMeshData::CountPrimitives() const
{
    uint64_t total = 0;
    for (const MeshPrimitiveGroup& group : mPrimitiveGroups)
        if (group.mPart >= 0 && size_t(group.mPart) < mParts.size())
            total += GroupPrimitiveCount(group);
    // Summed in 64 bits and capped, so a huge mesh reports the largest value and does not wrap to
    // a small one.
    return total > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(total);
}

// Walks the groups, taking each one's count off n until the rest falls inside a group. With groups
// of 5 and 3 primitives, n = 6 is primitive 1 of the second, and n = 9 returns 1. When n is too
// large, the iterator keeps what it had.
int64_t cMeshData::PositionPrimitiveIterator(MeshPrimitiveIterator& it, uint32_t n)
{
    // The groups part by part, each part's in their order.
    std::vector<uint32_t> order;
    order.reserve(mPrimitiveGroups.size());
    for (size_t g = 0; g < mPrimitiveGroups.size(); ++g)
        if (mPrimitiveGroups[g].mPart >= 0 && size_t(mPrimitiveGroups[g].mPart) < mParts.size())
            order.push_back(uint32_t(g));
    // The stable sort keeps groups of one part in their stored order, on which the primitive
    // numbers depend.
    std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        return mPrimitiveGroups[a].mPart < mPrimitiveGroups[b].mPart;
    });
    uint64_t remaining = n;
    for (uint32_t g : order) {
        const MeshPrimitiveGroup& group = mPrimitiveGroups[g];
        const uint32_t count = GroupPrimitiveCount(group);
        // A group without primitives is always skipped here, as its count is 0.
        if (remaining >= count) {
            remaining -= count;
            continue;
        }
        const GroupShape shape = ShapeOf(group.mPrimitiveType);
        // Comes before Reset because the iterator may hold the last reference on this very mesh.
        AddRef();
        it.Reset();
        it.mMesh = this;
        it.mPrimitiveClass = shape.mClass;
        it.mPart = group.mPart;
        it.mGroup = int32_t(g);
        if (group.mPrimitiveType == kMeshPolygon) {
            it.mFirstCorner = group.mFirst;
            it.mCornerCount = group.mEnd - group.mFirst;
        } else if (shape.mClass == 0) {
            it.mFirstCorner = -1;
            it.mCornerCount = 0;
        } else {
            // In a triangle list starting at 10, primitive 2 has its first corner at 10 + 3 x 2 =
            // 16; in a strip it is 12.
            it.mFirstCorner = int32_t(int64_t(group.mFirst) + int64_t(shape.mStep) * int64_t(remaining));
            it.mCornerCount = shape.mCorners;
        }
        return -1;
    }
    return int64_t(remaining);
}

bool cMeshData::MakePrivate()
{
    bool good = true;
    // The call stands before "&& good" so that it runs for every array, even after one has failed.
    for (RefSlot32& stream : mStreams)
        good = stream.mData.MakePrivate() && good;
    for (MeshPart& part : mParts) {
        good = part.mIndices.MakePrivate() && good;
        for (RefCountedArray& array : part.mIndexArrays)
            good = array.MakePrivate() && good;
    }
    return good;
}

bool cMeshData::IsWellFormed() const
{
    // The streams go first: the part checks below then need only compare element counts.
    for (const RefSlot32& stream : mStreams) {
        const RefCountedArray& data = stream.mData;
        if (data.mCount == 0)
            continue;
        // Elements of no bytes would let a few bytes of data claim any count.
        if (!data.mData || data.mItemSize == 0 || data.mStride < data.mItemSize)
            return false;
        const int32_t size = stream.mType == kTypeMeshMappings ? kMeshMappingsSize : MeshTypeSize(stream.mType);
        if (data.mItemSize < size)
            return false;
    }
    for (size_t p = 0; p < mParts.size(); ++p) {
        const MeshPart& part = mParts[p];
        const int64_t vertices = part.mVertexCount;
        if (vertices < 0 || !IndexListFits(part.mIndices))
            return false;
        for (uint32_t i = 0; i < part.mIndices.mCount; ++i)
            if (ReadMeshIndex(part.mIndices, i) >= uint64_t(vertices))
                return false;
        // Vertex v reads entry v of each index array, so each needs at least one entry per vertex,
        // even if no reference uses it.
        for (const RefCountedArray& array : part.mIndexArrays)
            if (!IndexListFits(array) || !HasRoom(array, uint64_t(vertices), 1))
                return false;
        for (const MeshStreamRef& ref : part.mStreamRefs) {
            // Must precede the access to mStreams below; it also catches the default stream 0xFFFF
            // in a mesh with fewer streams.
            if (ref.mStream >= mStreams.size())
                return false;
            const RefCountedArray& data = mStreams[ref.mStream].mData;
            if (ref.mSlot == MeshStreamRef::kNoSlot) {
                // A multi-indexed part reaches every stream through an index array.
                if (part.IsMultiIndexed() || !HasRoom(data, uint64_t(vertices), 0))
                    return false;
                continue;
            }
            if (ref.mSlot >= part.mIndexArrays.size())
                return false;
            // Every entry, not only the first vertexCount: operations rewrite whole arrays.
            const RefCountedArray& indices = part.mIndexArrays[ref.mSlot];
            for (uint32_t v = 0; v < indices.mCount; ++v)
                if (ReadMeshIndex(indices, v) >= data.mCount)
                    return false;
        }
    }
    for (const MeshPrimitiveGroup& group : mPrimitiveGroups) {
        if (group.mPart < 0 || size_t(group.mPart) >= mParts.size() || group.mFirst < 0)
            return false;
        // A group without positions cannot read outside the list, so its end needs no check.
        if (group.mEnd <= group.mFirst)
            continue;
        const MeshPart& part = mParts[size_t(group.mPart)];
        // Groups count positions in the main list, or vertices when there is none: with 36 indices
        // over 24 vertices mEnd may reach 36, without a list only 24.
        const int64_t positions = part.mIndices.mCount ? int64_t(part.mIndices.mCount) : part.mVertexCount;
        if (group.mEnd > positions)
            return false;
    }
    return true;
}

// Shrinking leaves the references in the parts as they are; one to a removed stream makes
// IsWellFormed fail.
void ResizeStreams(std::vector<RefSlot32>& streams, size_t n)
{
    streams.resize(n);
}

// New references name stream 0xFFFF and have to be given a real stream before the mesh is used.
void ResizeStreamRefs(MeshStreamRefs& refs, size_t n)
{
    refs.resize(n);
}

void ResizeIndexArrays(MeshIndexArrays& arrays, size_t n)
{
    arrays.resize(n);
}

// Groups keep their part numbers; those of a removed part drop out of the primitive count and make
// IsWellFormed fail.
void ResizeParts(std::vector<MeshPart>& parts, size_t n)
{
    parts.resize(n);
}

// New groups run from 0 to 0 in part 0 and so hold no triangles until their range is set.
void ResizePrimitiveGroups(std::vector<MeshPrimitiveGroup>& groups, size_t n)
{
    groups.resize(n);
}
