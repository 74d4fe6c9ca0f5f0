/*
 * Supplies the bake render with mesh merging, placing and material projection lookup as one table
 * of function pointers over the mesh library and the material manager. The table is all that
 * callers outside see.
 */
#include "bake/stages/targets/BakeMeshOps.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/mesh/MeshGeometry.h"
#include "graphics/mesh/MeshPruning.h"
#include "graphics/mesh/upload/MeshStreaming.h"

#include <cstring>

namespace BakeRender {
namespace {

// Returns a new mesh that the caller releases, or null when there is no mesh to merge or the merge
// fails. The sources are taken as const; the scale is applied to the merged copy alone.
cMeshData* MergeScaled(const std::vector<cMeshData*>& meshes, float scale)
{
    std::vector<const cMeshData*> sources;
    for (const cMeshData* mesh : meshes)
        if (mesh)
            sources.push_back(mesh);
    if (sources.empty())
        return nullptr;
    cMeshData* merged = cMeshData::Create();
    if (!MergeMeshes(sources, *merged))
    {
        merged->Release();
        return nullptr;
    }
    if (scale != 1.0f)
    {
        Transform scaling;
        scaling.SetScale(scale);
        TransformMesh(scaling, *merged);
    }
    return merged;
}

void Place(const Transform& transform, cMeshData& mesh)
{
    TransformMesh(transform, mesh);
}

// The material manager's material of the key: the projection record its shader data 529 holds.
bool MaterialProjection(uint32_t materialKey, BakeShaderData::ProjectionRecord& out)
{
    const void* item = OV::StateShaderItem(OV::MaterialStateOrBase(OV::LookupMaterial(materialKey), 0),
                                           BakeShaderData::kProjectionId);
    // On false the caller's record is left untouched.
    if (!item)
        return false;
    std::memcpy(&out, item, sizeof(out));
    return true;
}

} // namespace

const sBakeMeshOps& MeshLibraryOps()
{
    // The table is static, so the returned reference stays valid after the call.
    static const sBakeMeshOps ops{&MergeScaled, &Place, &MaterialProjection};
    return ops;
}

} // namespace BakeRender
