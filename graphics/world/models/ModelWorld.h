#pragma once
// cModelWorld: a scene of models drawn together (the game world, the UI's model layer, each
// editor and bake scene). It owns its model and group records and hands out handles
// (ModelRecord.h), builds models from their descriptions (property lists found by key),
// loads their meshes at once or through eight background load slots, keeps them in a
// hierarchical grid and answers the manager's pick. Worlds are made and owned by the
// cModelWorldManager; every operation refuses a handle of another world or a stale one
// (null, false or 0 as for a missing model).
//
// Lifecycle: constructed (not live, not enabled) -> Initialize (live) -> SetEnabled(true) to
// be drawn and updated -> Shutdown (not live; surviving models become orphans that each hold
// one world reference, given back by DestroyModel) -> the last Release deletes.
//
// Messages handled: 0x00F62DEF (a property list changed: models described by it, or by a
// list whose parent chain holds it, are rebuilt) and 0x02495F34 (lighting changed: every
// scene model's lighting record goes back to pass 0's object).

#include "Core/AxlKernel/memory/IRefCount.h"
#include "graphics/world/HierarchicalGrid.h"
#include "graphics/world/models/ModelRecord.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class cModelWorldManager;
class cPropertyList;
class cFrustum;
class cViewer;
class IViewer;
class IRenderLayer;
class cMeshData;
struct CollisionGeometry;
class ILightingEnvironment;
class cLightSampleRegistry;
class cMaterialInfo;
class IEffectsWorld;
class cJob;
class cTextureManager;
class cModelKDTree;
class TriangleInfo;
class cBoneOffsetHolder;
class cGameModel;
class IResourceObject;
namespace Zo {
struct ResourceKey;
}
namespace Zo::Messaging {
class IMessageRC;
}

// Loads the mesh instance of a key: (instance, group, out instance with one reference,
// creation flags) -> whether one came back. The running program uses the key loader of the
// mesh layer; tests put their own in place.
using ModelInstanceLoadFunction = bool (*)(uint32_t instance, uint32_t group, cModelInstance*& out, uint32_t flags);
// Starts loading a key on a job thread: out job with one reference, whose result is the
// instance (held by the job) once it ends. False when no job could be made.
using ModelInstanceRequestFunction = bool (*)(cJob*& out, uint32_t instance, uint32_t group, uint32_t flags);
struct ModelInstanceLoaders
{
    ModelInstanceLoadFunction load = nullptr;
    ModelInstanceRequestFunction request = nullptr;
};
// Installs the loaders every world uses; returns the previous pair.
ModelInstanceLoaders SetModelInstanceLoaders(const ModelInstanceLoaders& loaders);
const ModelInstanceLoaders& GetModelInstanceLoaders();

// A filter of model queries.
struct ModelFilter
{
    uint64_t includeTags = 0;
    uint64_t excludeTags = 0;
    bool (*callback)(ModelHandle handle) = nullptr;
    uint8_t level = 0;
    uint8_t flags = 0; // 0x1 own pick level, 0x2 ignore scale, 0x4 invisible models too
};

using ModelLoadedCallback = void (*)(ModelHandle handle, void* context);

struct ModelWorldPass
{
    int32_t viewerIndex = -1;
    float depthBias = 0.0f;
    uint64_t includeTags = 0;
    uint64_t excludeTags = 0;
    ILightingEnvironment* object = nullptr; // one reference, or null
    bool bind = true;
    // What a bake world's pass draws into: a mode (-1 until set) with its value, and the
    // colour and depth render-target keys ({-1, -1}: none).
    int32_t mode = -1;
    int32_t value = 0;
    int32_t colourTarget[2] = {-1, -1};
    int32_t depthTarget[2] = {-1, -1};
};

// One model of a draw list: the record, its distance from the camera and the mesh chosen for
// it (level of detail or alternative mesh).
struct ModelDrawEntry
{
    ModelRecord* record = nullptr;
    float distance = 0.0f;
    cModelInstance* mesh = nullptr;
};

// A sphere that hides what lies behind it from the camera.
struct OccluderSphere
{
    uint32_t state = 0; // bit 31 free, bit 30 highest slot, bits 0-29 next free slot
    float centre[3] = {};
    float radius = 0.0f;
};

// The shadow of an occluder sphere seen from the camera.
struct OccluderCone
{
    float axis[3] = {};
    float nearDistance = 0.0f;
    float sine = 0.0f;
    float cosine = 0.0f;
};

// The world-space positions of a model's collision triangles (GetWorldCollisionGeometry).
struct WorldCollisionRecord
{
    uint32_t positionStride = 12;
    uint32_t vertexStride = 0;
    int32_t positionCount = 0;
    uint32_t triangleCount = 0;
    float* positions = nullptr; // owned, positionCount x 3 floats
    const void* triangles = nullptr;
    cModelKDTree* holder = nullptr; // one reference
    int32_t sourceCount = 0;
    uint32_t sourceStride = 0;
    const void* sourceVertices = nullptr;
};

// One hit of an all-hits segment query.
struct ModelHit
{
    ModelHandle handle = kNoModel;
    float t = 0.0f;
};

// A list of hits that never grows past its capacity (hits beyond are dropped, the farthest
// first).
struct ModelHitList
{
    explicit ModelHitList(size_t capacityIn) : capacity(capacityIn) {}
    size_t capacity;
    std::vector<ModelHit> hits;
};

struct ModelLoadRequest
{
    ModelHandle handle = kNoModel;
    cPropertyList* description = nullptr; // one reference
    uint32_t instance = 0;
    uint32_t group = 0;
    uint32_t creationFlags = 0;
    ModelLoadedCallback callback = nullptr;
    void* context = nullptr;
};

class cModelWorld
{
public:
    static constexpr uint32_t kResourceChangedMessage = 0x00F62DEF;
    static constexpr uint32_t kLightingChangedMessage = 0x02495F34;
    // The box (bbox) a model description gives as the model's bounds.
    static constexpr uint32_t kDescriptionBoundsProperty = 0x00F9EFBA;
    static constexpr int32_t kPassCount = 8;
    static constexpr int32_t kLoadSlots = 8;
    static constexpr int32_t kPreloadSets = 16;

    cModelWorld(cModelWorldManager* manager, bool allowRawMeshes);
    cModelWorld(const cModelWorld&) = delete;
    cModelWorld& operator=(const cModelWorld&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    int32_t GetRefCount() const { return mRefCount; }

    bool Initialize();
    bool Shutdown();
    bool IsLive() const { return mLive; }
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message);

    // Per frame (by the manager): loads, then, when enabled, the models.
    void Update(float animationStep, float colourStep);

    // Models (a null handle when there is no description and no raw mesh).
    ModelHandle CreateModel(uint32_t instance, uint32_t group, uint32_t creationFlags);
    ModelHandle CreateModelGroup(int32_t count, const ModelHandle* handles);
    void SetModelInScene(ModelHandle handle, bool inScene);
    void DestroyModel(ModelHandle handle, bool isGroup);
    // key < 0: the model-wide override; otherwise the info of key on each level-of-detail mesh.
    void SetMaterialOverride(ModelHandle handle, cMaterialInfo* info, int32_t key);
    // The info of the material key (every word a key, the high bit too) on each level-of-detail
    // mesh.
    void SetMeshMaterialInfo(ModelHandle handle, cMaterialInfo* info, uint32_t key);
    cMaterialInfo* GetMaterialOverride(ModelHandle handle, int32_t key);

    // Background loading and preload sets.
    int32_t GetPendingLoadCount() const { return int32_t(mQueue.size()); }
    bool SetModelLoadedCallback(ModelHandle handle, ModelLoadedCallback callback, void* context);
    void FinishModelLoad(ModelHandle handle);
    void LoadPreloadSet(cPropertyList* description, int32_t set);
    bool IsPreloadSetLoaded(int32_t set) const;
    // Finishes completed loads and starts queued requests in free slots.
    void PumpLoads();

    // Model properties.
    uint32_t GetModelKey(ModelHandle handle, uint32_t* instance, uint32_t* group);
    float GetModelRadius(ModelHandle handle);
    const float* GetModelBounds(ModelHandle handle);
    int32_t GetLODCount(ModelHandle handle);
    void SetFixedLOD(ModelHandle handle, int32_t lod);
    void SetEffectRange(ModelHandle handle, float range);
    void SetLODScale(float scale) { mLodScale = scale; }
    float GetLODScale() const { return mLodScale; }
    void SetAnimationSpeed(ModelHandle handle, float speed);
    void SetDrawParameter(ModelHandle handle, int32_t value);
    int32_t GetDrawParameter(ModelHandle handle);
    void SetMeshOption(ModelHandle handle, int32_t a, int32_t b);
    const Transform* GetLocalOffset(ModelHandle handle);
    // Animation pass-through (0 or false without a state).
    int32_t GetPieceCount(ModelHandle handle);
    int32_t GetPieceBoneKeys(ModelHandle handle, uint32_t* out, int32_t piece);
    int32_t GetPaletteSize(ModelHandle handle);
    int32_t GetPalette(ModelHandle handle, float* out);
    bool GetLongestDuration(ModelHandle handle, int32_t piece, float* start, float* length);
    int32_t GetInverseBindMatrices(ModelHandle handle, float* out, bool raw);
    int32_t GetPieceBoneIds(ModelHandle handle, uint32_t* out);
    int32_t GetBoneParents(ModelHandle handle, int32_t* out);
    bool PlayAnimation(ModelHandle handle, uint32_t id, int32_t piece, bool playing, float time, bool once);
    void AdvanceAnimation(ModelHandle handle, float step);
    void SetAnimationWeight(ModelHandle handle, uint32_t id, int32_t piece, float weight);
    void SetExternalPalette(ModelHandle handle, int32_t count, const float* matrices);
    void SetPartTimes(ModelHandle handle, int32_t piece, uint32_t a, uint32_t b, uint32_t c);
    void SetPartTransform(ModelHandle handle, int32_t piece, const Transform& transform);

    // Forwarding accessors of the world's interface. A null or stale handle does nothing and
    // answers 0, false or null (out values zeroed where they are written).
    // The loaded-model callback (SetModelLoadedCallback).
    bool SetModelCallback(ModelHandle handle, ModelLoadedCallback callback, void* context)
    {
        return SetModelLoadedCallback(handle, callback, context);
    }
    // The instance and group of the model's resource key: its description's, else that of its
    // first mesh's model; false with both 0 when it has neither.
    bool GetModelResourceInfo(ModelHandle handle, uint32_t* first, uint32_t* second);
    // The animations the first animation state keys (its bone-map records); 0 without one.
    int32_t GetAnimationCount(ModelHandle handle);
    // The time of the animation id (0: every player of the piece) on each of the up to six
    // states. The looped form first wraps the time into [0, length) of each state's animation
    // (its own player's length for id 0); a time of an animation without a length is kept.
    void SetAnimationTime(ModelHandle handle, uint32_t id, float time, int32_t piece);
    void SetAnimationTimeLooped(ModelHandle handle, uint32_t id, float time, int32_t piece);
    // The first state's player of the animation id on the piece (0: the piece's own player):
    // its time and length (either out may be null); false without such a player.
    bool GetAnimationTimes(ModelHandle handle, uint32_t id, float* time, float* length, int32_t piece);
    // Up to four states, stopping at the first empty one: the external palette (count
    // matrices), the three time words of the piece's part, the piece's part placement.
    void SetAnimationRates(ModelHandle handle, int32_t count, const float* matrices)
    {
        SetExternalPalette(handle, count, matrices);
    }
    void SetAnimationBlend(ModelHandle handle, uint32_t a, uint32_t b, int32_t piece, uint32_t c)
    {
        SetPartTimes(handle, piece, a, b, c);
    }
    void SetAnimationTransform(ModelHandle handle, int32_t piece, const Transform& transform)
    {
        SetPartTransform(handle, piece, transform);
    }
    // index < 0: the model-wide material override; otherwise the first mesh's material info of
    // that key.
    cMaterialInfo* GetMeshEntry(ModelHandle handle, int32_t index) { return GetMaterialOverride(handle, index); }
    // The option pair to each level-of-detail mesh present (SetMeshOption).
    void SetMeshTarget(ModelHandle handle, int32_t target, int32_t value) { SetMeshOption(handle, target, value); }
    // The first mesh's pose transferred (TransferPose), the load finished first.
    bool UpdateModelMesh(ModelHandle handle, std::vector<cMeshData*>& outMeshes, IResourceObject*& outResource,
                         cBoneOffsetHolder*& outHolder, const Transform& root)
    {
        return TransferPose(handle, outMeshes, outResource, outHolder, root);
    }
    // The triangle information of a primitive of the secondary or the first mesh, the load
    // finished first (GetTriangleInfo).
    bool FindModelPart(ModelHandle handle, int32_t key, TriangleInfo*& out, bool secondary)
    {
        return GetTriangleInfo(handle, key, out, secondary);
    }
    // A new animation state (one reference in out) built from the model's first mesh as the
    // model's own are, with the static and second flag from bits 0 and 1 of modes; false
    // (out null) without a model or a first mesh.
    bool CreateModelAnimation(cModelAnimationState*& out, ModelHandle handle, uint32_t modes);
    // Deform channels. A model's description names them in the order of its meshes' morph
    // channels (uint32 array kDeformChannelIds), with each channel's range as (low, high) pairs
    // (float array kDeformChannelRanges; (0, 1) for a channel it gives none or a bad one) and
    // the segments their handles slide along as (start, end) pairs (vector3 array
    // kDeformChannelSegments; zero when absent). At most kMaxDeformChannels are kept. A channel's
    // value, held within its range, times its blend weight weighs its morph target on each of
    // the model's meshes; until a channel is set its target is left out. The meshes take a
    // frame's changes once: at the world's update or draw, or when the model's meshes (posed or
    // not) are asked for.
    static constexpr uint32_t kDeformChannelIds = 0x1C0CB07B;      // "deformChannelIds"
    static constexpr uint32_t kDeformChannelRanges = 0xB9189FB9;   // "deformChannelRanges"
    static constexpr uint32_t kDeformChannelSegments = 0x4B56B23D; // "deformChannelSegments"
    static constexpr int32_t kMaxDeformChannels = 32;
    // The channels the description names, as a model of it reads them (none set); none without
    // a description or its ids.
    static std::vector<ModelMorphChannel> ReadDeformChannels(const cPropertyList* description);
    // The model's channels (null for a null or stale handle).
    const std::vector<ModelMorphChannel>* GetMorphChannels(ModelHandle handle);
    // The channel at index (null for a bad handle or an index out of range).
    const ModelMorphChannel* GetMorphChannel(ModelHandle handle, int32_t index) const;
    ModelMorphChannel* GetMorphChannel(ModelHandle handle, int32_t index);
    int32_t GetMorphChannelCount(ModelHandle handle);
    // The index of the channel of the id, -1 when the model has none.
    int32_t FindMorphChannel(ModelHandle handle, uint32_t id);
    bool GetMorphChannelRange(ModelHandle handle, uint32_t id, float& low, float& high);
    // By channel index: mode and value, value alone, blend weight alone, back to unset. False
    // when the model has no such channel.
    bool SetMorphChannelAt(ModelHandle handle, int32_t index, int32_t mode, float value, float weight);
    bool SetMorphChannelValueAt(ModelHandle handle, int32_t index, float value);
    bool SetMorphChannelBlendAt(ModelHandle handle, int32_t index, float weight);
    bool SetMorphChannelModeAt(ModelHandle handle, int32_t index, int32_t mode, float value);
    bool ResetMorphChannelAt(ModelHandle handle, int32_t index);
    // The same by channel id.
    bool SetMorphChannel(ModelHandle handle, uint32_t id, int32_t mode, float value, float weight);
    bool SetMorphChannelValue(ModelHandle handle, uint32_t id, float value);

    // Mesh pass-through (after finishing the model's load).
    bool UpdateSecondaryPosedBounds(ModelHandle handle, float* outBox);
    void EnsureModelKDTree(ModelHandle handle);
    int32_t CollectMarkers(ModelHandle handle, void* out, int32_t max);
    void GetModelMaterialKeys(ModelHandle handle, std::vector<const void*>& out);
    // A triangle information object (one reference) of the secondary or the first mesh.
    bool GetTriangleInfo(ModelHandle handle, int32_t primitive, TriangleInfo*& out, bool useSecondary);
    void* GetObjectSource(ModelHandle handle);
    // The record behind a live handle of this world, or null (for the layer's own code).
    ModelRecord* GetModel(ModelHandle handle) const;
    ModelGroupRecord* GetGroup(ModelHandle handle) const;

    // Sets the enabled flag of the model's effects of that id (0: all) and, while the model's
    // effects are in range, starts or stops them (at once when immediate).
    void SetEffectsEnabled(ModelHandle handle, bool enable, bool immediate, uint32_t id);
    // Forwarded call which (0 to 2) with a and b to each of the model's effects of that id
    // (0: all); true when any of them answered true.
    bool ForwardEffectCall(ModelHandle handle, int32_t which, intptr_t a, intptr_t b, uint32_t id);
    // Each effect of that id (0: all) takes transform as its relative placement, or with a
    // null transform the description's relative transform of its position (identity past
    // the end), and is placed at the model's transform combined with it.
    void SetEffectTransform(ModelHandle handle, const Transform* transform, uint32_t id);
    // Queries. Candidates come from the grid when it has levels and App property 11 is at least
    // 2, else from the scene list; every output list is emptied first. A segment's t lies in
    // [0, 1] along start-end (0 when start is inside the model's sphere). Precision level of
    // the filter (or the model's own with filter flag 0x1): 0 sphere, 1 the model's box, 2 its
    // secondary mesh's KD-tree, 3 its first mesh's; each falls back to the one below.
    // The nearest hit (handle or null); point, normal, primitive and part from a mesh test,
    // each output may be null.
    ModelHandle PickRayDetailed(const float start[3], const float end[3], float* outT, float* outPoint,
                                float* outNormal, const ModelFilter& filter, int32_t* outPrimitive, int32_t* outPart);
    ModelHandle PickRay(const float start[3], const float end[3], float* outT, const ModelFilter& filter);
    // Every scene model passing the filter (no geometry test); true when any.
    bool GetModels(std::vector<ModelHandle>& out, const ModelFilter& filter);
    // Every hit, sorted by t; with thickness the segment is a box of that half-width.
    bool PickRayAll(const float start[3], const float end[3], std::vector<ModelHit>& out, const ModelFilter& filter,
                    float thickness);
    bool PickThickRayAll(const float start[3], const float end[3], ModelHitList& out, const ModelFilter& filter,
                         float thickness);
    bool QuerySphere(const float centre[3], float radius, std::vector<ModelHandle>& out, const ModelFilter& filter);
    // box: minimum x, y, z, maximum x, y, z.
    bool QueryBox(const float box[6], std::vector<ModelHandle>& out, const ModelFilter& filter);
    bool QueryFrustum(const cFrustum& frustum, std::vector<ModelHandle>& out, const ModelFilter& filter);
    // One model (a null or stale handle fails).
    bool TestModelRay(const float start[3], const float end[3], ModelHandle handle, float* outT,
                      const ModelFilter& filter);
    bool TestModelBox(const float box[6], ModelHandle handle, const ModelFilter& filter);
    bool TestModelSphere(const float centre[3], float radius, ModelHandle handle, const ModelFilter& filter);

    // Geometry of a model. The KD-tree records of the secondary mesh (loaded now when the
    // description names one), else of the first mesh; the record is zeroed first.
    void GetCollisionGeometry(ModelHandle handle, CollisionGeometry& out);
    // Refills a world collision record from the model's mesh (positions reallocated only when
    // the vertex count changed).
    void GetCollisionData(ModelHandle handle, WorldCollisionRecord& record);
    // *record (made when null) filled with the collision positions moved to world space.
    bool GetWorldCollisionGeometry(ModelHandle handle, WorldCollisionRecord** record);
    static void FreeCollisionGeometry(WorldCollisionRecord** record);
    // box: minimum, maximum.
    void GetLocalBounds(ModelHandle handle, float box[6]);
    bool UpdateBoundsFromPose(ModelHandle handle, float box[6]);
    // Posed copies of the first mesh's meshes (one reference each); false without a mesh.
    bool GetPosedMeshes(ModelHandle handle, std::vector<cMeshData*>& out);
    bool GetPosedMeshesUnscaled(ModelHandle handle, std::vector<cMeshData*>& out);
    bool GetPosedMeshesLocal(ModelHandle handle, std::vector<cMeshData*>& out, Transform& outTransform);
    bool GetSourceMeshes(ModelHandle handle, std::vector<cMeshData*>& out, Transform& outTransform);
    // Forwarded to the model's first mesh instance once its load has finished (nothing without
    // one): its source meshes appended to out (one reference each), the number appended.
    int32_t UpdateModelMeshes(ModelHandle handle, std::vector<cMeshData*>& out);
    // The first mesh instance drawn for the current pass: the number of meshes drawn.
    int32_t DispatchModelMesh(ModelHandle handle, void* drawArgument);
    // The first mesh's pose transferred onto the resource its model shows under the posed
    // group (after finishing the model's load): the posed copies, the resource and the offset
    // holder as the transfer gives them; false without a first mesh or when it fails.
    bool TransferPose(ModelHandle handle, std::vector<cMeshData*>& outMeshes, IResourceObject*& outResource,
                      cBoneOffsetHolder*& outHolder, const Transform& root);
    // A compiled model (one reference, in out) of the first mesh's pose transferred onto the
    // resource of key (instance 0xFFFFFFFF: the first mesh's own key under the posed group),
    // rooted at the identity; the transfer's result code, 3 without a first mesh.
    int32_t BuildPosedModel(ModelHandle handle, cGameModel*& out, const Zo::ResourceKey& key);
    // The world-space corners of a triangle of the model.
    bool GetTriangleCorners(ModelHandle handle, int32_t primitive, float a[3], float b[3], float c[3]);

    // Drawing. Render flags: bits 0-7 the pass; 0x100 gather; 0x200 camera distances and
    // levels of detail; 0x400 occluders; 0x800 render state; 0x1000 opaque list; 0x2000
    // blended list; 0x8000 unsorted; 0x10000 everything opaque. Without any of 0x100-0x4000
    // all of 0x7F00 apply. Nothing is drawn (and the lists stay) when the world is disabled,
    // App property 5 is false, or the pass has no viewer.
    static constexpr uint32_t kRenderGather = 0x100;
    static constexpr uint32_t kRenderDistances = 0x200;
    static constexpr uint32_t kRenderOccluders = 0x400;
    static constexpr uint32_t kRenderStates = 0x800;
    static constexpr uint32_t kRenderOpaque = 0x1000;
    static constexpr uint32_t kRenderBlended = 0x2000;
    static constexpr uint32_t kRenderUnsorted = 0x8000;
    static constexpr uint32_t kRenderSingleList = 0x10000;
    static constexpr int32_t kRenderViewers = 4;
    // viewers: kRenderViewers entries (null: none). Nothing while the world is not enabled.
    void Render(uint32_t flags, IViewer* const* viewers, void* drawArgument);
    // Render whether the world is enabled or not (a bake's world, kept out of the frame's
    // scene, drawn by its bake); the world is left as it was.
    void RenderWhetherEnabled(uint32_t flags, IViewer* const* viewers, void* drawArgument);
    // The world as a layer of the renderer (its reference count is the world's).
    IRenderLayer* GetRenderLayer();
    // The lists of the last gather (0 opaque, 1 blended), as drawn.
    const std::vector<ModelDrawEntry>& GetDrawList(int32_t list) const { return mDrawLists[list & 1]; }
    int32_t GetDrawnCount(int32_t list) const { return mDrawn[list & 1]; }
    int32_t GetCandidateCount() const { return mStatistics[0]; }
    // (r, g, b, a) of a colour kind: the configured table, else the built-in kinds.
    void GetKindColour(uint32_t kind, float out[4]) const;
    const float* GetPulseColour() const { return mPulseColour; }
    int32_t AddOccluder(float x, float y, float z, float radius);
    void SetOccluder(int32_t index, const float centre[3], float radius);
    void RemoveOccluder(int32_t index);
    const std::vector<OccluderCone>& GetOccluderCones() const { return mCones; }

    // Whether the model passes the filter (visibility, tags, callback).
    static bool PassesFilter(const ModelRecord& record, ModelHandle handle, const ModelFilter& filter);
    // The segment against the box (minimum, maximum) in the box's own space: the entry t in
    // [0, 1] (0 from inside); false when it misses.
    static bool SegmentHitsBox(const float start[3], const float end[3], const float min[3], const float max[3],
                               float& t);
    // The segment against the sphere: the first t in [0, 1] (0 from inside).
    static bool SegmentHitsSphere(const float start[3], const float end[3], const float centre[3], float radius,
                                  float& t);
    // The squared distance from the point to the box (0 inside).
    static float PointBoxDistanceSquared(const float point[3], const float min[3], const float max[3]);

    // Passes.
    void SetPassTagMasks(uint64_t include, uint64_t exclude, int32_t pass);
    void GetPassTagMasks(uint64_t* include, uint64_t* exclude, int32_t pass) const;
    void SetPassViewer(int32_t pass, int32_t viewerIndex, float depthBias);
    void GetPassViewer(int32_t pass, int32_t* viewerIndex, float* depthBias) const;
    void SetPassObject(ILightingEnvironment* object, int32_t pass, bool bind);
    ILightingEnvironment* GetPassObject(int32_t pass) const;

    // Pass records of a bake world; an index outside the passes does nothing (reads -1 and 0).
    // Setting the targets turns a mode still unset (negative) into 0.
    void SetPassTargets(int32_t pass, const int32_t colour[2], const int32_t depth[2]);
    void GetPassTargets(int32_t pass, int32_t colour[2], int32_t depth[2]) const;
    void SetPassMode(int32_t pass, int32_t mode, int32_t value);
    // Either output may be null; returns the value.
    int32_t GetPassMode(int32_t pass, int32_t* mode, int32_t* value) const;

    // World settings of the accessors.
    void SetWorldFlag(uint8_t value) { mWorldFlag = value; }
    uint8_t GetWorldFlag() const { return mWorldFlag; }
    // Takes a reference on the new owner and lets go of the old one.
    void SetWorldOwner(Zo::COM::IRefCount* owner);
    Zo::COM::IRefCount* GetWorldOwner() const { return mOwner; }
    float GetWorldFloatA() const { return mFloatA; }
    void SetWorldFloatA(float value) { mFloatA = value; }
    float GetWorldFloatB() const { return mFloatB; }
    void SetWorldFloatB(float value) { mFloatB = value; }
    void ClearStatistic() { mStatisticWord = 0; }
    // The world's word table: GetWordTableEntry(index) reads the word at position index + 14;
    // a position outside the table reads 0 (and is not written).
    static constexpr int32_t kWordTableSize = 32;
    static constexpr int32_t kWordTableEntryBase = 14;
    uint32_t GetWordTableEntry(int32_t index) const;
    void SetWordTableWord(int32_t position, uint32_t value);
    uint32_t GetStatistic() const { return mStatisticWord; }
    // Queue 0 is the world's load queue; no other queue holds anything.
    bool IsQueueEmpty(int32_t index) const { return index != 0 || mQueue.empty(); }

    // Model settings of the accessors; a null or stale handle does nothing (reads 0).
    void SetModelFloatSetting(ModelHandle handle, float value);
    float GetModelFloatSetting(ModelHandle handle);
    void SetModelWordSetting(ModelHandle handle, uint32_t value);
    uint32_t GetModelWordSetting(ModelHandle handle);
    // The number of leading mesh slots (of the four level-of-detail slots) that hold a mesh.
    int32_t GetMeshInstanceCount(ModelHandle handle);
    // value >= 0: the override bit, the value as the override byte, no array; below 0: the
    // bit cleared and, unless an array is held, the description's float array 0x02E33A81.
    void SetIndexOverride(ModelHandle handle, int32_t value);
    // speed >= 0: the override bit and the speed; below 0: the bit cleared, then the
    // description's float 0x02A907B8 when present, else 0.
    void SetSpeedOverride(ModelHandle handle, float speed);
    // Component records (null for a null model).
    std::vector<ModelComponentRecord>* GetModelComponentList(ModelHandle handle);
    // Each selected component (all, or with id not 0 the record of that id and flag 0): while
    // the model's components are active (flag 0x20000) it is activated or deactivated with
    // (flag == 0); the record keeps active.
    void SetComponentsActive(ModelHandle handle, bool active, uint32_t flag, uint32_t id);
    // True when any selected component answers true.
    bool ComponentQueryA(ModelHandle handle, intptr_t a, intptr_t b, intptr_t c, uint32_t id);
    bool ComponentQueryB(ModelHandle handle, intptr_t a, intptr_t b, intptr_t c, uint32_t id);
    bool ComponentQueryC(ModelHandle handle, intptr_t a, intptr_t b, uint32_t id);

    static constexpr uint32_t kIndexOverrideProperty = 0x02E33A81;
    static constexpr uint32_t kSpeedOverrideProperty = 0x02A907B8;

    void SetUserValue(int32_t value) { mUserValue = value; }
    int32_t GetUserValue() const { return mUserValue; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }
    void SetPickable(bool pickable) { mPickable = pickable; }
    bool IsPickable() const { return mPickable; }
    void SetEffectsWorld(IEffectsWorld* world);
    IEffectsWorld* GetEffectsWorld() const { return mEffectsWorld; }
    // The world's light sample registry, made on first use; its values come from the lighting
    // of pass 0.
    cLightSampleRegistry* GetLightSampleRegistry();
    void SetHorizonRadius(float radius) { mHorizonRadius = radius; }
    void ResetColourCycle() { mColourCycleTime = 0.0f; }
    void SetupSpatialIndex(const float bounds[6], float minCellSize, float maxCellSize);
    const cHierarchicalGrid& GetGrid() const { return mGrid; }

    // Configuration read by Initialize.
    const std::vector<float>& GetPulseCurve() const { return mPulseCurve; }
    float GetPulsePeriod() const { return mPulsePeriod; }
    const std::vector<std::array<float, 4>>& GetKindColours() const { return mKindColours; }
    // Lists: visit every scene or detached model in order.
    template <typename F>
    void ForEachSceneModel(F&& f) const
    {
        for (ModelRecord* r = mScene.next; r != &mScene; r = r->next)
            f(*r);
    }
    int32_t CountSceneModels() const;
    int32_t CountDetachedModels() const;
    int32_t GetUpdatedModelCount() const { return mStatistics[2]; }

    static constexpr uint32_t kConfigInstance = 0x823D6818;
    static constexpr uint32_t kConfigGroup = 0x40200100;

private:
    struct LoadSlot
    {
        ModelLoadRequest request;
        bool busy = false;
        cJob* stepJob = nullptr; // one reference each
        cJob* doneJob = nullptr;
        ModelHandle handle = kNoModel;
        // In step order: levels 0-3, alternative mesh, secondary mesh (one reference each).
        cModelInstance* loaded[6] = {};
        uint32_t descriptionGroup = 0;
        // Where the step job asks for the loaded meshes' textures (taken at the start).
        cTextureManager* textures = nullptr;
    };
    class cHandler;
    friend class cModelWorldTestAccess;

    ~cModelWorld();

    // Records and lists.
    static void Unlink(ModelRecord* record);
    void LinkScene(ModelRecord* record);
    void LinkDetached(ModelRecord* record);
    void BuildModel(ModelRecord* record, cPropertyList* description, uint32_t instance, uint32_t group);
    void ApplyDescription(ModelRecord* record, cPropertyList* description);
    void LoadModelMeshes(cPropertyList* description, ModelRecord* record, uint32_t creationFlags);
    void BindAnimationStates(ModelRecord* record);
    void ReleaseMeshes(ModelRecord* record);
    void BoundsFromMeshes(ModelRecord* record);
    // The set deform channels' weights onto each of the record's meshes (after a load too).
    void ApplyMorphWeights(ModelRecord* record);
    // A channel change marks the record; its meshes take the weights once, at the frame's update,
    // at the draw or when its posed meshes are asked for, whichever comes first.
    void MarkMorphWeights(ModelRecord* record);
    void ApplyMarkedMorphWeights();
    void ApplyMorphWeightsIfMarked(ModelRecord* record);
    // The record of a live handle with its load finished and its marked weights applied.
    ModelRecord* PosedModel(ModelHandle handle);
    template <typename F>
    bool ChangeMorphChannel(ModelHandle handle, int32_t index, F&& change);
    void DetachFromScene(ModelRecord* record);
    // Effects, effect range, lights and the listeners' ModelAdded (nothing with creation flag 0x8).
    void AttachDescriptionExtras(ModelRecord* record);
    void ReleaseExtras(ModelRecord* record, bool stopEffects);
    void UpdateLights(ModelRecord* record);
    void ReleaseModelResources(ModelRecord* record);
    void DestroyModelRecord(ModelRecord* record);
    void DestroyGroupRecord(ModelGroupRecord* record);
    // A holder's release: below 2 extra references destroys, otherwise decrements.
    void ReleaseHandle(ModelHandle handle);
    void NotifyRemoved(ModelHandle handle);
    ModelRecord* Resolve(ModelHandle handle);
    void ReadConfiguration();
    bool AreMeshesResident(cPropertyList* description) const;

    // Drawing.
    class cLayer;
    static void DeleteLayer(cLayer* layer);
    // A new animation state (one reference) for the mesh, as the model's own are made.
    static cModelAnimationState* NewAnimationState(cModelInstance* mesh, uint32_t creationFlags);
    void GatherModels(uint32_t flags, cViewer* viewer, int32_t pass);
    void DispatchModels(int32_t listIndex, uint32_t flags, void* drawArgument, cViewer* viewer);
    void BuildOccluderCones(const float camera[3]);
    // Queries.
    template <typename Visit>
    void ForEachCandidate(int32_t kind, const float* a, const float* b, float radius, const cFrustum* frustum,
                          Visit&& visit);
    bool SegmentTest(ModelRecord& record, const float start[3], const float end[3], const ModelFilter& filter,
                     float thickness, float& t, float* point, float* normal, int32_t* primitive, int32_t* part);
    bool SphereTest(ModelRecord& record, const float centre[3], float radius, const ModelFilter& filter);
    bool BoxTest(ModelRecord& record, const float box[6], const ModelFilter& filter);
    bool SegmentsAll(const float start[3], const float end[3], std::vector<ModelHit>& out, size_t capacity,
                     const ModelFilter& filter, float thickness);

    // Loading.
    void QueueLoad(const ModelLoadRequest& request);
    void CancelLoad(ModelHandle handle);
    bool StartLoad(LoadSlot& slot, const ModelLoadRequest& request);
    void CompleteLoad(LoadSlot& slot);
    void WaitForSlot(LoadSlot& slot);
    void ClearRequest(ModelLoadRequest& request);
    LoadSlot* SlotOf(ModelHandle handle);
    static bool StepJob(cJob* job, void* context);
    static void RequestTextures(LoadSlot& slot, const cModelInstance* mesh);
    void UpdatePreloadSets();
    // Lets go of every model the preload set holds, pending or ready.
    void ReleasePreloadSet(int32_t set);
    void ShutdownLoads();

    int32_t mRefCount = 0;
    cModelWorldManager* mManager;
    bool mLive = false;
    bool mEnabled = false;
    bool mAllowRawMeshes;
    int32_t mUserValue = 0;
    bool mPickable = true;
    cHierarchicalGrid mGrid;
    ModelRecord mScene;    // list heads (circular)
    ModelRecord mDetached;
    ModelGroupRecord mGroups;
    std::array<ModelWorldPass, kPassCount> mPasses;
    float mHorizonRadius = 0.0f;
    float mLodScale = 1.0f;
    std::array<std::unique_ptr<LoadSlot>, kLoadSlots> mSlots;
    std::deque<ModelLoadRequest> mQueue;
    int32_t mNextSlot = 0;
    IEffectsWorld* mEffectsWorld = nullptr;
    cLightSampleRegistry* mLightSamples = nullptr; // one reference
    bool mPreloadChanged = false;
    std::array<std::vector<ModelHandle>, kPreloadSets> mPreloadPending;
    std::array<std::vector<ModelHandle>, kPreloadSets> mPreloadReady;
    float mPulseColour[4] = {1, 1, 1, 1};
    float mColourCycleTime = 0.0f;
    cPropertyList* mConfig = nullptr;
    std::vector<float> mPulseCurve;
    float mPulsePeriod = 2.0f;
    std::vector<std::array<float, 4>> mKindColours;
    int32_t mStatistics[7] = {}; // candidates, (unused), updated models, drawn results
    std::unique_ptr<cHandler> mHandler;
    cLayer* mLayer = nullptr; // made on first use, deleted with the world
    std::vector<OccluderSphere> mOccluders;
    uint32_t mOccluderFirst = 0x3FFFFFFF;
    uint32_t mOccluderFree = 0x3FFFFFFF;
    std::vector<OccluderCone> mCones;
    std::vector<uint32_t> mCandidates;
    std::vector<ModelRecord*> mCandidateRecords;
    static constexpr size_t kMarkedMorphWeightsKept = 256;
    std::vector<ModelHandle> mMarkedMorphWeights; // models whose channels changed since the last apply
    std::vector<float> mMorphWeights;             // the buffer the weights are filled into
    std::vector<ModelDrawEntry> mDrawLists[2];
    int32_t mDrawn[2] = {};
    uint8_t mWorldFlag = 0;
    Zo::COM::IRefCount* mOwner = nullptr; // one reference, or null
    float mFloatA = 0.0f;
    float mFloatB = 0.0f;
    uint32_t mStatisticWord = 0;
    std::array<uint32_t, kWordTableSize> mWordTable = {};
};

// Helpers of the model world's code.
namespace ModelWorldHelpers {
// Whether the model's visible bit (0x1) is clear; a null record is hidden.
bool IsModelHidden(const ModelRecord* record);
// Whether the model lacks the flag 0x10; a null record is inactive.
bool IsModelInactive(const ModelRecord* record);
// a's sort depth greater than b's.
inline bool CompareByDepth(const ModelDrawEntry& a, const ModelDrawEntry& b) { return a.distance > b.distance; }
// Whether the squared distance from the centre to the box (min, max) is at most radius².
bool SphereTouchesBox(const float centre[3], float radius, const float box[6]);
// Packed run lists: a non-negative entry starts a run, a negative one continues it, a
// non-negative entry with 0x40000000 ends the list. The index after the run at index, 0x3FFFFFFF at the end.
inline constexpr int32_t kRunListEnd = 0x3FFFFFFF;
int32_t NextRunStart(const int32_t* runs, int32_t index);
// The number of runs that start at positions first .. last - 1.
int32_t CountRuns(const int32_t* runs, int32_t first, int32_t last);
} // namespace ModelWorldHelpers
