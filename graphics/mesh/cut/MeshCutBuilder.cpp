/*
 * Collects the triangles a cut leaves whole and the pieces made on cut triangles, then turns each
 * collection into a mesh. Reset comes first, then for each source group BeginGroup, its
 * KeepTriangle and AddPiece calls, and EndGroup; FinishKept and FinishCut only read the lists, so
 * their order is free. Kept lists hold source vertex numbers, which lets the kept mesh share the
 * source's streams. Cut lists hold positions in mCutVertices, one array for all parts, so the cut
 * mesh needs vertex streams of its own.
 */
#include "graphics/mesh/cut/MeshCutBuilder.h"

#include "graphics/mesh/cut/AttributeInterpolation.h"

#include <cstring>

namespace OV {

namespace {

// A new index list holding values, 16-bit unless vertexCount needs more.
bool MakeIndexList(const std::vector<uint32_t>& values, uint32_t vertexCount, RefCountedArray& out)
{
    // The test is strict because 65536 vertices are numbered 0 to 65535, which still fits 16 bits;
    // 65537 vertices give width 4.
    const uint16_t width = vertexCount > MeshCutBuilder::kMaxShortVertices ? 4 : 2;
    out.mItemSize = width;
    // An empty list succeeds with just its item size set. No group points into it, since EndGroup
    // records no empty range.
    if (values.empty())
        return true;
    if (!out.Allocate(int64_t(values.size()), width))
        return false;
    if (width == 4) {
        std::memcpy(out.mData, values.data(), values.size() * 4);
    } else {
        for (size_t i = 0; i < values.size(); ++i) {
            // Narrowing loses nothing as long as the values stay below vertexCount, which is at
            // most 65536 here.
            const uint16_t low = uint16_t(values[i]);
            std::memcpy(out.mData + 2 * i, &low, 2);
        }
    }
    return true;
}

// Element number of stream s for vertex v of a part: through the index array the part's
// reference names, else v itself.
uint32_t ElementOf(const MeshPart& part, size_t stream, uint32_t v)
{
    // The first reference to the stream decides. Without a usable slot, or without a reference at
    // all, the vertex number is the element number.
    for (const MeshStreamRef& ref : part.mStreamRefs)
        if (ref.mStream == stream) {
            if (ref.mSlot != MeshStreamRef::kNoSlot && ref.mSlot < part.mIndexArrays.size()) {
                const RefCountedArray& slot = part.mIndexArrays[ref.mSlot];
                // UINT32_MAX stands for "no element": FinishCut compares the result with the
                // stream's count and skips the vertex.
                return v < slot.mCount ? ReadMeshIndex(slot, v) : UINT32_MAX;
            }
            break;
        }
    return v;
}

} // namespace

void MeshCutBuilder::Reset(size_t partCount)
{
    mKept.resize(partCount);
    mCut.resize(partCount);
    for (size_t p = 0; p < partCount; ++p) {
        mKept[p].clear();
        mCut[p].clear();
    }
    mCutVertices.clear();
    mKeptGroups.clear();
    mCutGroups.clear();
}

void MeshCutBuilder::BeginGroup(const MeshPrimitiveGroup& group)
{
    // Groups of the same part append to the same lists, so the sizes at the start are remembered
    // to find this group's own range later. mPart must be below the count given to Reset.
    mGroup = group;
    mKeptStart = mKept[size_t(group.mPart)].size();
    mCutStart = mCut[size_t(group.mPart)].size();
}

void MeshCutBuilder::EndGroup()
{
    const size_t part = size_t(mGroup.mPart);
    const size_t kept = mKept[part].size();
    // The range is first entry and one past the last: if the list held 6 entries at BeginGroup and
    // two triangles were kept, the group gets 6 and 12. A group that kept nothing is left out.
    if (kept > mKeptStart)
        mKeptGroups.push_back({mGroup.mPrimitiveType, mGroup.mPart, int32_t(mKeptStart), int32_t(kept), mGroup.mSubset});
    const size_t cut = mCut[part].size();
    if (cut > mCutStart)
        mCutGroups.push_back({mGroup.mPrimitiveType, mGroup.mPart, int32_t(mCutStart), int32_t(cut), mGroup.mSubset});
}

void MeshCutBuilder::AddPiece(const CutVertex* vertices, int count)
{
    // Read before the insert, so that it numbers the piece's first vertex. With 10 vertices
    // present, a four-cornered piece gets 10 to 13 and the triangles (10, 11, 12) and (10, 12,
    // 13). The corners must come in order around the outline for this fan to cover the piece.
    const uint32_t b = uint32_t(mCutVertices.size());
    mCutVertices.insert(mCutVertices.end(), vertices, vertices + count);
    std::vector<uint32_t>& list = mCut[size_t(mGroup.mPart)];
    list.insert(list.end(), {b, b + 1, b + 2});
    if (count == 4)
        list.insert(list.end(), {b, b + 2, b + 3});
}

cMeshData* MeshCutBuilder::FinishKept(const cMeshData& source) const
{
    if (mKeptGroups.empty())
        return nullptr;
    cMeshData* mesh = cMeshData::Create();
    if (!mesh)
        return nullptr;
    mesh->mStreams = source.mStreams;
    mesh->mParts.resize(source.mParts.size());
    for (size_t p = 0; p < source.mParts.size(); ++p) {
        const MeshPart& from = source.mParts[p];
        MeshPart& to = mesh->mParts[p];
        to.mVertexCount = from.mVertexCount;
        to.mStreamRefs = from.mStreamRefs;
        to.mIndexArrays = from.mIndexArrays;
        // The width follows the source part's vertex count, not the number of triangles kept,
        // because the entries are still source vertex numbers.
        if (!MakeIndexList(mKept[p], uint32_t(from.mVertexCount), to.mIndices)) {
            mesh->Release();
            return nullptr;
        }
    }
    mesh->mPrimitiveGroups = mKeptGroups;
    return mesh;
}

cMeshData* MeshCutBuilder::FinishCut(const cMeshData& source) const
{
    if (mCutVertices.empty())
        return nullptr;
    cMeshData* mesh = cMeshData::Create();
    if (!mesh)
        return nullptr;
    const uint32_t count = uint32_t(mCutVertices.size());

    // The streams that interpolate, and where each source stream went (-1: not carried).
    std::vector<int32_t> carried(source.mStreams.size(), -1);
    // First pass: build the new streams and note their numbers. The references of the parts can be
    // rewritten only after that, as dropping a stream shifts the later ones.
    for (size_t s = 0; s < source.mStreams.size(); ++s) {
        const RefSlot32& from = source.mStreams[s];
        if (UsageInterpolationMode(from.mUsage) == 0)
            continue;
        const bool vertexDomain =
            from.mDomain == kDomainPosition || from.mDomain == kDomainSurface || from.mDomain == kDomainMaterial;
        if (vertexDomain ? from.mData.mItemSize == 0 : from.mDomain != kDomainSubset)
            continue; // elements of no size cannot be filled; other domains have no cut data
        RefSlot32 to;
        to.mUsage = from.mUsage;
        to.mUsageIndex = from.mUsageIndex;
        to.mType = from.mType;
        to.mDomain = from.mDomain;
        if (!vertexDomain) {
            to.mData = from.mData; // per-subset values are shared as they are
        } else {
            const uint16_t size = from.mData.mItemSize;
            if (!to.mData.Allocate(count, size)) {
                mesh->Release();
                return nullptr;
            }
            const RefCountedArray& data = from.mData;
            for (uint32_t i = 0; i < count; ++i) {
                const CutVertex& cv = mCutVertices[i];
                const MeshPart& part = source.mParts[size_t(cv.part)];
                // Two lookups lead from index position to data: if cv.a is 7 and entry 7 of the
                // part's list is 42, the vertex is 42; if entry 42 of the stream's index array is
                // 15, element 15 is read.
                const uint32_t ea = ElementOf(part, s, PartVertex(part, uint32_t(cv.a)));
                if (ea >= data.mCount)
                    continue; // a stream this part does not reach: the element stays zero
                // A source corner is copied byte for byte, so it keeps its exact value, is not
                // normalised again, and works for types that have no interpolation routine. cv.b
                // is not read in this case.
                if (cv.t == 0.0f) {
                    std::memcpy(to.mData.At(i), data.At(ea), size);
                    continue;
                }
                const uint32_t eb = ElementOf(part, s, PartVertex(part, uint32_t(cv.b)));
                if (eb >= data.mCount)
                    continue;
                InterpolateAttribute(from.mUsage, from.mType, cv.t, data.At(ea), data.At(eb), to.mData.At(i));
            }
        }
        // With three source streams of which the middle one is left behind, carried ends as 0, -1,
        // 1.
        carried[s] = int32_t(mesh->mStreams.size());
        mesh->mStreams.push_back(to);
    }

    mesh->mParts.resize(source.mParts.size());
    for (size_t p = 0; p < source.mParts.size(); ++p) {
        MeshPart& to = mesh->mParts[p];
        // Each part claims all the cut vertices, because pieces of different parts share one
        // numbering; this also makes the total count choose the index width below.
        to.mVertexCount = int32_t(count);
        // References follow their streams; those of streams left behind, or of shared
        // streams too short for the cut vertices, go. The cut vertices are numbered
        // directly, so no reference keeps an index-array slot.
        for (const MeshStreamRef& ref : source.mParts[p].mStreamRefs) {
            if (ref.mStream >= carried.size() || carried[ref.mStream] < 0)
                continue;
            const uint16_t stream = uint16_t(carried[ref.mStream]);
            if (mesh->mStreams[stream].mData.mCount < count)
                continue;
            to.mStreamRefs.push_back({stream, MeshStreamRef::kNoSlot});
        }
        if (!MakeIndexList(mCut[p], count, to.mIndices)) {
            mesh->Release();
            return nullptr;
        }
    }
    mesh->mPrimitiveGroups = mCutGroups;
    return mesh;
}

} // namespace OV
