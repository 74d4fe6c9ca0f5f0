#pragma once
// Morph drawing: meshes whose morph targets (delta streams) are weighted by their material.
// The weights live in the compiled material that a mesh's first "materialID" names, as the
// scalar array of shader-data item 512 in its pass-0 state. Each model instance gets its own
// morphed copy of every mesh, re-blended on the processor when the weights move by more than
// 2^-20; a copy is streamed through the dynamic ring while it changes, and after ten further
// unchanged draws it is uploaded once into static geometry (a cMeshCacheEntry) and drawn from
// there until the weights change again. The App property 0x026EDB8F (absent: on) switches
// drawing; queries (bounds, meshes, triangles) follow the weights either way. Main thread
// only; plain reference counts.

#include "graphics/mesh/instance/CustomDrawable.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class cMeshData;
struct cDrawStatistics;
struct ShaderScalarArray;
class cMaterialInfo;
namespace Materials {
struct cMaterial;
}
namespace tz::graphics {
struct Geometry;
struct RenderStateBlock;
struct VertexDeclaration;
} // namespace tz::graphics

inline constexpr uint32_t kPropMorphDrawing = 0x026EDB8F;

// The pass-0 state of the material the mesh's first material id names; null without one.
tz::graphics::RenderStateBlock* FindMorphMaterialState(const cMeshData& mesh);
// The morph weights of a mesh (item 512 of that state when it carries shader data), or null.
const ShaderScalarArray* FindMorphWeights(const cMeshData& mesh);

// Compares the weights (count of them, may be null for 0) with stored; when they differ by
// more than 2^-20, or stored holds more values and one of those is not 0, re-blends morphed
// from source and keeps the weights in stored. True when it re-blended.
bool UpdateMeshMorph(const float* weights, uint32_t count, std::vector<float>& stored, const cMeshData& source,
                     cMeshData& morphed);

// Static geometry of one morphed mesh: per primitive group its geometry (owned), compiled
// material, the declaration of its first stream and its material key (item 527, -1 none).
class cMeshCacheEntry
{
public:
    using KeyMap = std::vector<std::pair<uint32_t, cMaterialInfo*>>;
    cMeshCacheEntry() = default;
    cMeshCacheEntry(const cMeshCacheEntry&) = delete;
    cMeshCacheEntry& operator=(const cMeshCacheEntry&) = delete;
    ~cMeshCacheEntry() { Clear(); }

    void Build(const cMeshData& morphed);
    // Draws every geometry with its material's state for the current pass; an info whose key
    // equals the geometry's material key exactly applies, then info (both may be null).
    void Dispatch(const KeyMap* keyMap, const cMaterialInfo* info);
    void Clear();
    bool Empty() const { return geometries.empty(); }

    std::vector<tz::graphics::Geometry*> geometries;
    std::vector<Materials::cMaterial*> materials;
    std::vector<tz::graphics::VertexDeclaration*> declarations;
    std::vector<int32_t> materialKeys;
};

class cMorphDrawImpl final : public Zo::tCounted<ICustomDrawable, int32_t>
{
public:
    static constexpr int32_t kDrawsBeforeCache = 10;

    // Takes a reference on each source and blends each copy to its base shape.
    explicit cMorphDrawImpl(const std::vector<cMeshData*>& sources);

    void Draw(cModelInstance& instance, MeshDrawContext& context, void* statistics) override;
    // Appends the compiled materials of the sources' material ids (nulls included).
    void SetMaterials(std::vector<Materials::cMaterial*>* materials) override;
    bool CollectMeshes(std::vector<cMeshData*>& out) override;
    // A source positioned on the primitive of the morphed meshes (blended for the current
    // weights first); false (out untouched) when there is no such primitive.
    bool FillTriangleInfo(int32_t primitive, ITrianglePrimitiveSource*& out) override;
    // Weights of this instance for every source mesh; the next update or draw re-blends.
    bool SetOwnMorphWeights(const float* weights, uint32_t count) override;

    void Dispatch(cModelInstance& instance, MeshDrawContext& context, cDrawStatistics* statistics);
    // Re-blends every copy whose weights changed (and drops its cache entry), drawing nothing.
    void UpdateMorphs();
    // Box (min x, y, z, max x, y, z) and radius of the morphed meshes; either may be null.
    bool GetBounds(float* box, float* radius);
    int32_t CountPrimitives() const;

    const std::vector<cMeshData*>& Morphed() const { return mMorphed; }
    const cMeshCacheEntry& Cache(size_t i) const { return mCache[i]; }
    int32_t UnchangedDraws(size_t i) const { return mUnchangedDraws[i]; }

private:
    ~cMorphDrawImpl() override;
    bool UpdateMesh(size_t i);

    std::vector<cMeshData*> mSources;
    std::vector<cMeshData*> mMorphed;
    std::vector<std::vector<float>> mStoredWeights;
    std::vector<cMeshCacheEntry> mCache;
    std::vector<int32_t> mUnchangedDraws;
    std::vector<float> mOwnWeights; // empty: each source's material weights
};

// The model-level factory: holds the plain mesh list and makes one cMorphDrawImpl per instance.
class cMeshListDrawImpl final : public ICustomDrawableFactory
{
public:
    explicit cMeshListDrawImpl(const std::vector<cMeshData*>& meshes);
    ~cMeshListDrawImpl();
    cMeshListDrawImpl(const cMeshListDrawImpl&) = delete;
    cMeshListDrawImpl& operator=(const cMeshListDrawImpl&) = delete;

    ICustomDrawable* CreateDrawable() override;
    bool GetBounds(float* box, float* radius) const;
    const std::vector<cMeshData*>& Meshes() const { return mMeshes; }

private:
    std::vector<cMeshData*> mMeshes;
};

class cGameModel;
class cObjectArenaResource;
// A compiled model whose instances morph the resource's meshes: no geometry of its own, a
// cMeshListDrawImpl over fresh copies of the meshes as its drawable factory (owned by the
// model), bounds covering the meshes, and one child-model record of the resource (when the
// creature parts are present). One reference for the caller; null without a resource.
// counts, when given, takes the number of the meshes and of the morph targets (position-change
// streams) they carry between them.
struct MorphableModelCounts
{
    size_t mMeshes = 0;
    size_t mTargets = 0;
};
cGameModel* MakeMorphableModel(cObjectArenaResource* resource, MorphableModelCounts* counts = nullptr);
