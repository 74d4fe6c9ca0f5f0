/*
 * Rewrites a mesh's streams so that one texture-coordinate set takes another's place, and derives
 * from a source mesh the one or two copies a part is baked from. Streams, stream references and
 * index arrays point at each other by position, so a removal has to renumber all of them together.
 * PreparePartMeshes depends on its order of steps: the second copy is taken once the first is
 * placed, and before the first one's set 1 is moved.
 */
#include "bake/stages/batches/PartBatchSets.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/core/maths/Transform.h"

#include <vector>

namespace BakeBatches {

void RemoveVertexElement(cMeshData& mesh, int32_t usage, int32_t usageIndex)
{
    // New numbers of the streams that stay; -1 for those that go.
    std::vector<int32_t> renumber(mesh.mStreams.size(), -1);
    std::vector<RefSlot32> kept;
    // With three streams of which the middle one matches, renumber ends as 0, -1, 1 and kept holds
    // two streams.
    for (size_t s = 0; s < mesh.mStreams.size(); ++s)
    {
        const RefSlot32& stream = mesh.mStreams[s];
        if (stream.mUsage == usage && stream.mUsageIndex == usageIndex)
            continue;
        renumber[s] = int32_t(kept.size());
        kept.push_back(stream);
    }
    if (kept.size() == mesh.mStreams.size())
        return;
    for (MeshPart& part : mesh.mParts)
    {
        MeshStreamRefs refs;
        for (const MeshStreamRef& ref : part.mStreamRefs)
        {
            // A reference whose stream number lies outside the list is neither dropped nor
            // renumbered.
            if (ref.mStream < renumber.size() && renumber[ref.mStream] < 0)
                continue;
            MeshStreamRef moved = ref;
            if (ref.mStream < renumber.size())
                moved.mStream = uint16_t(renumber[ref.mStream]);
            refs.push_back(moved);
        }
        // The index arrays the remaining references use, in their order.
        std::vector<int32_t> slots(part.mIndexArrays.size(), -1);
        // Here 0 only marks a slot as used; the loop after this turns the mark into the new
        // number. With three arrays and slots 0 and 2 in use, slots goes from 0, -1, 0 to 0, -1,
        // 1.
        for (const MeshStreamRef& ref : refs)
            if (ref.mSlot != MeshStreamRef::kNoSlot && ref.mSlot < slots.size())
                slots[ref.mSlot] = 0;
        MeshIndexArrays arrays;
        for (size_t k = 0; k < slots.size(); ++k)
            if (slots[k] == 0)
            {
                slots[k] = int32_t(arrays.size());
                arrays.push_back(part.mIndexArrays[k]);
            }
        for (MeshStreamRef& ref : refs)
            if (ref.mSlot != MeshStreamRef::kNoSlot && ref.mSlot < slots.size())
                ref.mSlot = uint16_t(slots[ref.mSlot]);
        part.mStreamRefs = refs;
        part.mIndexArrays = arrays;
    }
    mesh.mStreams = std::move(kept);
}

bool ReplaceTexCoordSet(cMeshData& mesh, int32_t from, int32_t into)
{
    if (from == into || mesh.FindStream(kUsageTexCoord, from) < 0)
        return false;
    RemoveVertexElement(mesh, kUsageTexCoord, into);
    for (RefSlot32& stream : mesh.mStreams)
        if (stream.mUsage == kUsageTexCoord && stream.mUsageIndex == from)
            stream.mUsageIndex = into;
    return true;
}

sPreparedPart PreparePartMeshes(const cMeshData& mesh, const Transform* transform,
                                void (*place)(const Transform& transform, cMeshData& mesh), bool highDetail,
                                const BakeUV::ProjectionLookup& projections)
{
    sPreparedPart out;
    cMeshData* placed = new cMeshData(mesh);
    placed->AddRef();
    if (highDetail)
        BakeUV::GenerateBakeTexCoords(*placed, BakeSettings{}, kBakeTexCoordSet, projections, &out.mProjectedGroups);
    if (transform && place)
        place(*transform, *placed);
    if (highDetail)
    {
        // Taken after placing, so both copies stand in the same position.
        cMeshData* copy = new cMeshData(*placed);
        copy->AddRef();
        ReplaceTexCoordSet(*copy, kBakeTexCoordSet, 0);
        RemoveVertexElement(*copy, kUsageSubsetId, 0);
        RemoveVertexElement(*copy, kUsageTexCoord, kBakeTexCoordSet);
        out.mHighDetail = copy;
    }
    ReplaceTexCoordSet(*placed, 1, 0);
    out.mPlaced = placed;
    return out;
}

} // namespace BakeBatches
