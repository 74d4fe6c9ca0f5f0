#pragma once
// Mesh edits of the model builds and the bake code: the level flags, packing for upload, a
// mesh's material id, and moving a texture-coordinate set.

#include <cstdint>
#include <map>
#include <vector>

class cMeshData;
namespace Zo::COM {
class IRefCount;
}

// What stands in for a material key in a bake (an override the caller resolves).
class IMaterialOverrideProvider
{
public:
    // The object for key in context (no reference added), or null.
    virtual Zo::COM::IRefCount* GetOverride(void* context, uint32_t key) = 0;

protected:
    ~IMaterialOverrideProvider() = default;
};
// Material key -> override; each entry holds one reference.
using MaterialOverrideMap = std::map<uint32_t, Zo::COM::IRefCount*>;

// The level-flag edits (ModelBuildSettings.h): flag 2 strips animation data; 4, without 2,
// keeps one blend weight per vertex; 8 strips tangent frames.
void ApplyMeshLoadFlags(cMeshData& mesh, uint32_t flags);
// out receives, for each mesh of in, a packed copy (blend data, then normals) when it needs
// packing, else the mesh itself; each entry of out holds one reference of its own.
void PackMeshesForUpload(const std::vector<cMeshData*>& in, std::vector<cMeshData*>& out);
// Every element of the mesh's "materialID" stream (index 0, int32, subset domain) becomes id;
// without one, a stream is added with one element per subset (the subset-domain count,
// else the highest subset of the groups plus one).
void SetMeshMaterialId(cMeshData& mesh, uint32_t id);
// For each group of the mesh, the compiled material of its subset (the "materialID" value,
// else the default material, through the App's material manager): when its pass-0 state
// carries shader data with the material key (item 527), map[key] becomes the provider's
// object for it (a reference added, the replaced one released). True when the map is not
// empty.
bool CollectMaterialOverrides(MaterialOverrideMap& map, IMaterialOverrideProvider& provider, void* context,
                              const cMeshData& mesh);
// With vector2 texture-coordinate streams of indices a and b, stream b becomes index a and
// the old stream a is removed; with only b, b becomes index a.
void MoveTexCoordSet(cMeshData& mesh, int32_t a, int32_t b);
