#pragma once
// A model instance: one drawable copy of a model (a compiled model or an object arena)
// with one compiled material and an optional material info per mesh, its placement, its
// bounds, an optional triangle KD-tree for overlap and segment tests, an optional custom
// drawable and an animation state. Plain reference count; main thread only.
//
// Arena entries read: 0x2001A mesh link (word 0 the geometry's slot, word 2 the material
// word), 0x80005 box (minimum, then maximum, four floats each), 0x80003 triangle KD-tree.
// A mesh index at or past a per-mesh vector counts as no entry.

#include "graphics/core/maths/Transform.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class cGameModel;
class IResourceObject;
class cGraphicsResource;
class cMaterialInfo;
class cMeshData;
class cTexture;
class cModelAnimationState;
class cModelKDTree;
class cObjectArenaResource;
class ICustomDrawable;
class ICustomDrawableFactory;
class TriangleInfo;
struct MeshDrawContext;
struct SkinPaletteSource;
namespace Materials {
struct cMaterial;
}
namespace tz::graphics {
struct Geometry;
struct RenderStateBlock;
} // namespace tz::graphics
namespace OV {
struct TriangleRange;
}

// A marker of the model's arena: its frame (origin at point A, first axis towards B), key,
// points and value.
struct ModelMarker
{
    uint32_t zero = 0;
    Transform transform;
    int32_t key = 0;
    float pointA[3] = {};
    float pointB[3] = {};
    uint32_t value = 0;
};

// The collision records of an instance's KD-tree.
struct CollisionGeometry
{
    uint32_t triangleStride = 0;
    uint32_t vertexStride = 0;
    int32_t vertexCount = 0;
    uint32_t triangleCount = 0;
    const void* vertices = nullptr;
    const void* triangles = nullptr;
    cModelKDTree* holder = nullptr; // one reference, the caller's to release
};

// The compiled material of an arena mesh link: (material word, resource's first key word).
using ArenaMaterialResolver = std::function<Materials::cMaterial*(uint32_t word, uint32_t keyWord)>;

// The state block of a compiled material for a render pass, or null when it draws nothing.
tz::graphics::RenderStateBlock* MaterialStateForPass(const Materials::cMaterial* material, uint32_t pass);
// The key item (527) of the material's pass-0 shader data: its type code, the word a part's
// paint regions are named by; null when the material carries none.
const void* MaterialKeyItem(const Materials::cMaterial* material);
// The pass of the pass record in shader data (0 without one).
uint32_t CurrentRenderPass();

// The world matrix of a draw from transform: into the context's rows and kind, and
// requested from the graphics core.
void SetDrawWorldTransform(const Transform& transform, MeshDrawContext& context);

class cModelInstance
{
public:
    static constexpr uint16_t kFlagHideMeshes = 4;
    static constexpr uint32_t kMeshLinkType = 0x2001A;
    static constexpr uint32_t kBoxType = 0x80005;
    static constexpr int32_t kPaletteBufferEntries = 256;

    cModelInstance();
    cModelInstance(const cModelInstance&) = delete;
    cModelInstance& operator=(const cModelInstance&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    int32_t GetRefCount() const { return mRefCount; }

    // Fills the instance from a compiled model.
    void InitFromModel(cGameModel* model);
    // Fills it from an object arena; false when the arena holds no mesh link. An empty
    // resolver asks the App's material manager for the material of the word.
    bool InitFromObjectResource(cObjectArenaResource* resource, const ArenaMaterialResolver& resolve = {});
    // Meshes, materials and bounds from the arena's entries.
    void ReadArena(cObjectArenaResource* resource, const ArenaMaterialResolver& resolve = {});
    // The last KD-tree entry of the resource's arena becomes the instance's tree.
    void AttachKDTree(IResourceObject* resource);
    // A tree for an instance of a compiled model without one (built for the model when it
    // has none).
    void EnsureKDTree();

    // Refreshes the posed bounds and the instance's own KD-tree when the pose moved; writes
    // the posed box (minimum, maximum) to out when given. False without posed meshes or tree.
    bool UpdatePosedBounds(float* out);
    // Copies of the meshes, skinned by the current palette and moved by transform, one
    // reference each. False without meshes; with a palette beyond the buffer's 256
    // entries the copies stay unposed and the result is false.
    bool GetPosedMeshes(const Transform& transform, std::vector<cMeshData*>& out);

    // Whether a triangle's box of the KD-tree overlaps the sphere's box (or, with
    // anyCandidate, whether the tree yields any candidate). False without a tree.
    bool OverlapsPoint(const float point[3], float radius, const Transform& transform, bool anyCandidate);
    bool OverlapsBox(const float box[6], const Transform& transform, bool anyCandidate);
    // The nearest hit of the segment on the KD-tree: its fraction of the segment in outT.
    bool IntersectSegment(const float start[3], const float end[3], const Transform& transform, float* outT);
    // The same with, when asked, the nearest hit's point and normal in world space, its
    // source triangle number (-1 unless the instance built its own tree) and its triangle's
    // position in the tree (-1 likewise).
    bool IntersectSegmentDetailed(const float start[3], const float end[3], const Transform& transform, float* outT,
                                  float* outPoint, float* outNormal, int32_t* outTriangle, int32_t* outExtra);

    // The arena the instance's model was made from (an object arena, or a compiled model's
    // source arena), or null.
    cObjectArenaResource* GetObjectSource() const;
    // Up to max markers of the arena with distinct keys into out (needs the animation
    // state's marker flag); the number written.
    int32_t CollectMarkers(ModelMarker* out, int32_t max) const;
    // Appends the textures of the material infos' texture sets, then those of the compiled
    // materials (through the App's material manager), that pass filter (all when null),
    // each with one use added.
    void CollectTextures(std::vector<cTexture*>& out, bool (*filter)(const cTexture*)) const;
    // The same for any holder of material infos and compiled materials (a compiled model).
    static void CollectMaterialTextures(const std::vector<cMaterialInfo*>& infos,
                                        const std::vector<Materials::cMaterial*>& materials,
                                        std::vector<cTexture*>& out, bool (*filter)(const cTexture*));
    // The KD-tree's records (16-byte vertices and triangles); false without a tree.
    bool GetCollisionGeometry(CollisionGeometry& out) const;

    // A triangle information object for the primitive, with one reference, in out.
    bool GetTriangleInfo(int32_t primitive, TriangleInfo*& out);

    void SetMaterialInfo(uint32_t key, cMaterialInfo* info);
    cMaterialInfo* GetMaterialInfo(uint32_t key) const;
    // The item-527 payloads of the materials that carry one.
    void GetMaterialKeys(std::vector<const void*>& out) const;

    // Holds the state; the next UpdatePosedBounds rebuilds.
    void SetAnimationState(cModelAnimationState* state);
    // Evaluates the animation state's first part once with evaluation in place of its
    // own (for players that take one), then leaves the skinning context at rest; false
    // without a state or parts.
    bool EvaluateFirstPart(int (*evaluation)(float* output, const SkinPaletteSource& source));
    cModelAnimationState* GetAnimationState() const { return mAnimState; }
    // A drawable from the factory (flag 4 = hideMeshes), or none without a factory.
    void SetCustomDrawable(ICustomDrawableFactory* factory, bool hideMeshes);
    ICustomDrawable* GetCustomDrawable() const { return mCustomDrawable; }
    // This instance's own morph weights over its drawable's (count 0: the material's again);
    // false when it draws no morphs.
    bool SetMorphWeights(const float* weights, uint32_t count);

    // Draws the instance for the current pass; the number of meshes drawn.
    int32_t Dispatch(void* drawArgument, const cMaterialInfo* materialInfoOverride,
                     Materials::cMaterial* materialOverride);
    void DispatchMesh(tz::graphics::Geometry* geometry, uint32_t index, void* drawArgument, MeshDrawContext& context);
    // The skinning set-up of mesh row index for a draw (its palette slice in shader data and
    // in its own material's palette item), and its restore after the draw.
    struct MeshSkinning
    {
        tz::graphics::RenderStateBlock* ownState = nullptr;
        alignas(4) unsigned char saved[20] = {};
    };
    void BeginMeshSkinning(uint32_t index, MeshDrawContext& context, MeshSkinning& out);
    void EndMeshSkinning(MeshSkinning& skinning);

    // The source meshes (a drawable's, the compiled model's or the arena's), one reference each.
    bool CollectSourceMeshes(std::vector<cMeshData*>& out);

    std::vector<tz::graphics::Geometry*> meshes;
    std::vector<std::array<int32_t, 2>> paletteRanges; // first entry, bone count
    std::vector<Materials::cMaterial*> materials;
    std::vector<cMaterialInfo*> materialInfos; // one reference per non-null entry
    std::vector<std::pair<uint32_t, cMaterialInfo*>> materialInfoByKey; // sorted by key
    Transform transform;
    float boundsMin[3] = {-1, -1, -1};
    float boundsMax[3] = {1, 1, 1};
    float radius = 1.0f;
    uint16_t flags = 0;
    float posedMin[3];
    float posedMax[3];
    int64_t lastPoseCounter = -1;

    cGraphicsResource* GetModel() const { return mModel; }
    cModelKDTree* GetKDTree() const { return mKDTree; }
    const std::vector<OV::TriangleRange>* GetOwnTriangles() const { return mKDTriangles; }

private:
    ~cModelInstance();
    void HoldModel(cGraphicsResource* model);
    void HoldKDTree(cModelKDTree* tree);
    void ComputeRadius();
    // The next UpdatePosedBounds makes the posed bounds and triangle tree again.
    void InvalidatePose();
    bool OverlapQuery(const float queryBox[6], const Transform& transform, bool anyCandidate, bool point);

    int32_t mRefCount = 0;
    cGraphicsResource* mModel = nullptr;
    cModelKDTree* mKDTree = nullptr;
    std::vector<OV::TriangleRange>* mKDTriangles = nullptr;
    ICustomDrawable* mCustomDrawable = nullptr;
    cModelAnimationState* mAnimState = nullptr;
};
