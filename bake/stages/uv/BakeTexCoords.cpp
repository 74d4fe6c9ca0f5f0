/*
 * Adds one stream to the mesh for the new coordinates, gives the parts that use its positions an
 * index array for that stream, then fills both one material group at a time. GenerateBakeTexCoords
 * finds the mesh's elements once and hands them to a cTexCoordBuilder, which tries a group's
 * projection first and otherwise copies the coordinates already there. All groups append to the
 * same growing list of u, v pairs and write entry numbers into part 0's index array, so their
 * order fixes the numbering. The list becomes the stream's data only after the last group, when
 * its length is known.
 */
#include "bake/stages/uv/BakeTexCoords.h"

#include "app/kernel/render/MeshData.h"
#include "bake/stages/uv/TexCoordProjections.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace BakeUV {
namespace {

constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// The elements a corner key reads, -1 where the mesh has none.
struct KeyElements
{
    // ElementIndex turns -1 into kNoIndex for every corner, so a stream the mesh lacks never keeps
    // two corners apart.
    int32_t mPosition = -1;
    int32_t mNormal = -1;
    int32_t mWeights = -1;
    int32_t mBlendIndices = -1;
    int32_t mTexCoords = -1;
};

int32_t FindNormalElement(const cMeshData& mesh)
{
    // The normal the box projection reads: three floats, else packed, else any.
    int32_t element = mesh.FindStream(kUsageNormal, 0, kTypeVector3);
    if (element < 0)
        element = mesh.FindStream(kUsageNormal, 0, kTypeUbyte4);
    // A normal of another type can still tell corners apart in the key, but FindNormals takes only
    // the two types above, so a box projection of such a mesh fails.
    if (element < 0)
        element = mesh.FindStream(kUsageNormal, 0);
    return element;
}

// Index of a stream's element for vertex v of part 0; kNoIndex when the part does not use it.
uint32_t ElementIndex(const cMeshData& mesh, int32_t element, uint32_t v)
{
    if (element < 0)
        return kNoIndex;
    const int32_t ref = mesh.FindStreamRef(0, element);
    if (ref < 0)
        return kNoIndex;
    const MeshPart& part = mesh.mParts[0];
    const uint16_t slot = part.mStreamRefs[size_t(ref)].mSlot;
    // Without a slot the stream is indexed by the vertex number itself. Otherwise the part's index
    // array translates it: for v = 7 and an array holding 3 at place 7, the element is 3.
    return slot == MeshStreamRef::kNoSlot ? v : ReadMeshIndex(part.mIndexArrays[slot], v);
}

uint32_t VertexOf(const MeshPart& part, uint32_t corner)
{
    // A part without primitive indices numbers its corners as its vertices.
    return part.mIndices.mData ? ReadMeshIndex(part.mIndices, corner) : corner;
}

bool SameKey(const VertexTuple& a, const VertexTuple& b)
{
    // mSlot is left out because it names the vertex and not its data; comparing it would give
    // every vertex an entry of its own.
    return a.mPosition == b.mPosition && a.mNormal == b.mNormal && a.mWeights == b.mWeights &&
           a.mBlendIndices == b.mBlendIndices;
}

class cTexCoordBuilder
{
public:
    cTexCoordBuilder(cMeshData& mesh, const BakeSettings& settings, const ProjectionLookup& lookup,
                     const KeyElements& elements, RefCountedArray* newIndices)
        : mMesh(mesh), mSettings(settings), mLookup(lookup), mElements(elements), mNewIndices(newIndices)
    {
    }

    // Entry n is the pair at 2n and 2n + 1. The list starts with entry 0, so the first group's
    // entries begin at 1.
    std::vector<float> mCoords = {0, 0};

    void BuildGroup(int32_t group, uint32_t materialKey)
    {
        // Only part 0's batches count, as mNewIndices is the index array of that part alone.
        std::vector<const MeshPrimitiveGroup*> batches;
        for (const MeshPrimitiveGroup& batch : mMesh.mPrimitiveGroups)
            if (batch.mSubset == group && batch.mPart == 0)
                batches.push_back(&batch);
        // mNewIndices is null when part 0 does not use the positions or got no index array; there
        // is then nowhere to write the group's entry numbers.
        if (batches.empty() || !mNewIndices)
            return;

        BakeShaderData::ProjectionRecord record;
        if (mLookup && mLookup(materialKey, record) && Project(batches, record))
        {
            ++mProjectedGroups;
            return;
        }
        KeepExisting(batches);
    }

private:
    bool Project(const std::vector<const MeshPrimitiveGroup*>& batches, const BakeShaderData::ProjectionRecord& record)
    {
        // Only the low byte holds the kind: 0x0102 gives 2. GetProjection turns down a byte beyond
        // the known kinds.
        const int32_t kind = int32_t(record.mKind & 0xFF);
        const MeshPart& part = mMesh.mParts[0];
        std::vector<VertexTuple> keys;
        for (const MeshPrimitiveGroup* batch : batches)
            for (int32_t c = batch->mFirst; c < batch->mEnd; ++c) {
                const uint32_t v = VertexOf(part, uint32_t(c));
                VertexTuple key;
                key.mPosition = ElementIndex(mMesh, mElements.mPosition, v);
                // Only the box projection reads normals. For the others a normal index in the key
                // would split corners that get equal coordinates.
                key.mNormal = kind == kBox ? ElementIndex(mMesh, mElements.mNormal, v) : kNoIndex;
                key.mWeights = ElementIndex(mMesh, mElements.mWeights, v);
                key.mBlendIndices = ElementIndex(mMesh, mElements.mBlendIndices, v);
                // Carries the vertex number through the sort, so the pass below can write the new
                // entry back to the right place.
                key.mSlot = v;
                keys.push_back(key);
            }
        // Equal keys must be neighbours, because the pass below compares each key only with the
        // last vertex kept.
        SortVertexTuples(keys.data(), keys.data() + keys.size());

        const size_t base = mCoords.size() / 2;
        std::vector<VertexTuple> vertices;
        for (const VertexTuple& key : keys) {
            if (vertices.empty() || !SameKey(vertices.back(), key))
                vertices.push_back(key);
            // With only entry 0 in the list, base is 1: the first distinct key gets 1 + 1 - 1 = 1,
            // the second 2. Corners sharing a vertex have the same key and write the same number
            // again.
            WriteMeshIndex(*mNewIndices, key.mSlot, uint32_t(base + vertices.size() - 1));
        }

        const ProjectCornersFunction project = GetProjection(kind);
        // Must come before data() is taken below, as growing the list can move it. The projection
        // fills the new room, one pair for each kept vertex.
        mCoords.resize(2 * (base + vertices.size()));
        UVProjectionParams params{record.mParams[0], record.mParams[1], record.mParams[2], record.mParams[3]};
        if (project && project(mCoords.data() + 2 * base, uint32_t(vertices.size()), mMesh, vertices.data(),
                               mMesh.mStreams[size_t(mElements.mPosition)].mData, params, mSettings))
            return true;
        mCoords.resize(2 * base);
        return false;
    }

    void KeepExisting(const std::vector<const MeshPrimitiveGroup*>& batches)
    {
        if (mElements.mTexCoords < 0 || mMesh.FindStreamRef(0, mElements.mTexCoords) < 0)
            return;
        const RefCountedArray& existing = mMesh.mStreams[size_t(mElements.mTexCoords)].mData;
        if (existing.mItemSize < 2 * sizeof(float))
            return;
        const MeshPart& part = mMesh.mParts[0];
        for (const MeshPrimitiveGroup* batch : batches) {
            // The map is new for each batch, so batches do not share entries. A vertex used by two
            // batches ends with the entry of the later one, which holds the same coordinate.
            std::unordered_map<uint32_t, uint32_t> entries;
            for (int32_t c = batch->mFirst; c < batch->mEnd; ++c) {
                const uint32_t v = VertexOf(part, uint32_t(c));
                const uint32_t index = ElementIndex(mMesh, mElements.mTexCoords, v);
                // The number offered is that of the next free entry, 3 when the list holds six
                // floats. It is taken only when the index is new, and the pair is then pushed at
                // just that place.
                auto [at, added] = entries.try_emplace(index, uint32_t(mCoords.size() / 2));
                if (added) {
                    float uv[2];
                    std::memcpy(uv, existing.At(index), sizeof uv);
                    mCoords.push_back(uv[0]);
                    mCoords.push_back(uv[1]);
                }
                WriteMeshIndex(*mNewIndices, v, at->second);
            }
        }
    }

    cMeshData& mMesh;
    const BakeSettings& mSettings;
public:
    uint32_t mProjectedGroups = 0;

private:
    const ProjectionLookup& mLookup;
    const KeyElements& mElements;
    // Points into part 0's mIndexArrays, so no array may be added to that part while the builder
    // is in use.
    RefCountedArray* mNewIndices;
};

} // namespace

bool GenerateBakeTexCoords(cMeshData& mesh, const BakeSettings& settings, int32_t set, const ProjectionLookup& lookup,
                           uint32_t* projectedGroups)
{
    // Cleared first, so that a call that returns false reports no groups.
    if (projectedGroups)
        *projectedGroups = 0;
    // Held for the call.
    struct Hold
    {
        cMeshData& mMesh;
        explicit Hold(cMeshData& mesh) : mMesh(mesh) { mMesh.AddRef(); }
        ~Hold() { mMesh.Release(); }
    } hold(mesh);
    const int32_t materialList = mesh.FindStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset);
    KeyElements elements;
    elements.mPosition = mesh.FindStream(kUsagePosition, 0, kTypeVector3);
    if (materialList < 0 || elements.mPosition < 0 || mesh.mParts.empty() || !mesh.IsWellFormed())
        return false;
    elements.mNormal = FindNormalElement(mesh);
    elements.mWeights = mesh.FindStream(kUsageBlendWeight, 0);
    elements.mBlendIndices = mesh.FindStream(kUsageBlendIndex, 0);
    elements.mTexCoords = mesh.FindStream(kUsageTexCoord, 0);

    RefSlot32 slot;
    slot.mUsage = kUsageTexCoord;
    slot.mUsageIndex = set;
    slot.mType = kTypeVector2;
    slot.mDomain = elements.mTexCoords >= 0 ? mesh.mStreams[size_t(elements.mTexCoords)].mDomain : kDomainSurface;
    // Taken before the push, so it is the new stream's index. Elements are kept as indices and not
    // as references, since the push can move the streams.
    const int32_t newElement = int32_t(mesh.mStreams.size());
    mesh.mStreams.push_back(slot);

    // Part 0's entries can outgrow 16 bits: one per corner at most, plus entry 0.
    uint64_t corners = 1;
    for (const MeshPrimitiveGroup& batch : mesh.mPrimitiveGroups)
        if (batch.mPart == 0 && batch.mEnd > batch.mFirst)
            corners += uint64_t(batch.mEnd - batch.mFirst);

    RefCountedArray* newIndices = nullptr;
    for (size_t p = 0; p < mesh.mParts.size(); ++p) {
        const int32_t ref = mesh.FindStreamRef(int32_t(p), elements.mPosition);
        if (ref < 0)
            continue;
        const MeshPart& part = mesh.mParts[p];
        const uint16_t positionSlot = part.mStreamRefs[size_t(ref)].mSlot;
        // The new array is read with the same vertex numbers as the position indices, so it needs
        // the same length.
        const uint32_t count =
            positionSlot == MeshStreamRef::kNoSlot ? uint32_t(part.mVertexCount) : part.mIndexArrays[positionSlot].mCount;
        RefCountedArray indices;
        // The highest entry number is at most corners - 1. With 65534 batch corners the sum is
        // 65535 and two bytes do; one corner more needs four. Other parts only refer to entry 0.
        const uint16_t width = p == 0 && corners > 0xFFFF ? 4 : 2;
        if (count > 0 && !indices.Allocate(count, width))
            continue;
        if (count == 0)
            indices.mItemSize = width;
        if (mesh.AddStreamToPart(int32_t(p), newElement, indices) && p == 0)
            newIndices = &mesh.mParts[0].mIndexArrays.back();
    }

    cTexCoordBuilder builder(mesh, settings, lookup, elements, newIndices);
    const RefCountedArray& materials = mesh.mStreams[size_t(materialList)].mData;
    // The place in the material list is the subset number that the batches name, and the value
    // there is the key given to the lookup.
    for (uint32_t g = 0; g < materials.mCount; ++g) {
        uint32_t key;
        std::memcpy(&key, materials.At(g), sizeof key);
        builder.BuildGroup(int32_t(g), key);
    }
    if (projectedGroups)
        *projectedGroups = builder.mProjectedGroups;

    RefCountedArray coords;
    const size_t entries = builder.mCoords.size() / 2;
    if (coords.Allocate(int64_t(entries), 2 * sizeof(float)))
        std::memcpy(coords.mData, builder.mCoords.data(), entries * 2 * sizeof(float));
    mesh.mStreams[size_t(newElement)].mData = coords;
    return true;
}

} // namespace BakeUV
