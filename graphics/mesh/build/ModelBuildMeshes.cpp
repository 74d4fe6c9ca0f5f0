/*
 * Prepares meshes for the model builds: it strips or rewrites vertex streams, makes packed copies,
 * and gathers override objects for a mesh's materials. The stream edits change the mesh passed in,
 * while packing leaves its input as it was and hands back references. Meshes may share their
 * reference-counted arrays, so new material ids and packed data go into new arrays instead of the
 * shared ones.
 */
#include "graphics/mesh/build/ModelBuildMeshes.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "graphics/mesh/MeshPacking.h"
#include "graphics/mesh/MeshPruning.h"
#include "graphics/mesh/RefCountedVector.h"

#include "Core/AxlKernel/memory/IRefCount.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kMaterialKeyItem = 527;
constexpr uint32_t kShaderDataSection = 0x8; // the state carries shader data

} // namespace

void ApplyMeshLoadFlags(cMeshData& mesh, uint32_t flags)
{
    // Flag 2 wins over 4, since a mesh without animation data has no weights left to limit: 6 acts
    // like 2. Flag 8 is tested on its own, so 10 strips both animation data and tangent frames.
    if (flags & 2)
        StripAnimationData(mesh);
    else if (flags & 4)
        LimitBlendWeights(mesh, 1);
    if (flags & 8)
        StripTangentFrames(mesh);
}

void PackMeshesForUpload(const std::vector<cMeshData*>& in, std::vector<cMeshData*>& out)
{
    // References still held in out are not released here; the caller gives them up first.
    out.clear();
    for (cMeshData* mesh : in) {
        if (mesh && NeedsPacking(*mesh)) {
            cMeshData* packed = cMeshData::Create();
            *packed = *mesh; // shares the arrays; packing replaces the ones it converts
            PackBlendData(*packed);
            PackNormals(*packed);
            out.push_back(packed);
        } else {
            // A null mesh stays null in out, so entry i of out belongs to entry i of in.
            if (mesh)
                mesh->AddRef();
            out.push_back(mesh);
        }
    }
}

void SetMeshMaterialId(cMeshData& mesh, uint32_t id)
{
    const int32_t s = mesh.FindStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset);
    uint32_t count = 0;
    if (s >= 0) {
        count = mesh.mStreams[size_t(s)].mData.mCount;
    } else {
        // A negative count is taken as 0, and the groups then decide: subsets 0 and 5 give 6
        // elements. A negative subset counts as 0.
        count = uint32_t(std::max(0, mesh.CountOfDomain(kDomainSubset)));
        if (count == 0)
            for (const MeshPrimitiveGroup& group : mesh.mPrimitiveGroups)
                count = std::max(count, uint32_t(std::max(0, group.mSubset)) + 1);
    }
    // A new array either way: meshes sharing the old one keep their ids.
    mesh.AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, NewFilledArray(count, id));
}

void MoveTexCoordSet(cMeshData& mesh, int32_t a, int32_t b)
{
    const int32_t sa = mesh.FindStream(kUsageTexCoord, a, kTypeVector2);
    const int32_t sb = mesh.FindStream(kUsageTexCoord, b, kTypeVector2);
    // With a equal to b both searches find the same stream, and the removal below would delete it.
    if (sb < 0 || a == b)
        return;
    // Renaming comes before the removal, which may shift stream positions and leave sb stale. For
    // a moment two streams have index a; the removal goes by position and so takes the old one.
    mesh.mStreams[size_t(sb)].mUsageIndex = a;
    if (sa >= 0)
        RemoveStreams(mesh, 1, &sa);
}

bool CollectMaterialOverrides(MaterialOverrideMap& map, IMaterialOverrideProvider& provider, void* context,
                              const cMeshData& mesh)
{
    auto* materials = static_cast<Materials::cMaterialManager*>(::GetMaterialManager());
    const RefCountedArray& ids = mesh.FindStreamArray(kUsageMaterialId, 0, kTypeInt32);
    for (const MeshPrimitiveGroup& group : mesh.mPrimitiveGroups) {
        uint32_t id = OV::kDefaultMaterialId;
        // A group whose subset is negative or past the end of the stream keeps the default
        // material.
        if (ids.mData && ids.mItemSize >= 4 && group.mSubset >= 0 && uint32_t(group.mSubset) < ids.mCount)
            std::memcpy(&id, ids.At(uint32_t(group.mSubset)), 4);
        Materials::cMaterial* material = materials ? materials->GetMaterial(id) : nullptr;
        tz::graphics::RenderStateBlock* state = MaterialStateForPass(material, 0);
        if (!state || !(state->sections & kShaderDataSection))
            continue;
        const void* item = state->GetShaderDataPointer(kMaterialKeyItem);
        if (!item)
            continue;
        uint32_t key;
        std::memcpy(&key, item, 4);
        Zo::COM::IRefCount* object = provider.GetOverride(context, key);
        if (!object)
            continue;
        // Add before release: when the slot already holds this same object, its count cannot touch
        // zero in between.
        object->AddRef();
        Zo::COM::IRefCount*& slot = map[key];
        if (slot)
            slot->Release();
        slot = object;
    }
    // The map is not cleared at the start, so entries from earlier calls also make this true.
    return !map.empty();
}
