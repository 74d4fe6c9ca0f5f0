/*
 * Binds a compiled model or an object arena to one drawable instance: its geometry and materials,
 * bounds, collision tree, animation state and optional custom drawable. Drawing data is copied in
 * by the two Init methods, while CPU-side work (posing, bounds, triangle lookup) starts from
 * CollectSourceMeshes, which picks the source of the meshes. Posed results are cached against the
 * animation state's pose counter: UpdatePosedBounds rebuilds box, radius and tree when the counter
 * differs from the one it last saw. Overlap and segment tests then run on whichever tree is held,
 * in world space for scale 1 and in model space otherwise.
 */
#include "graphics/mesh/instance/ModelInstance.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/mesh/KDTreeBuild.h"
#include "graphics/mesh/MeshGeometry.h"
#include "graphics/mesh/instance/CustomDrawable.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"
#include "graphics/mesh/instance/MeshPrimitiveAccess.h"
#include "graphics/mesh/instance/ModelKDTree.h"
#include "graphics/mesh/instance/TriangleInfo.h"
#include "graphics/mesh/upload/MeshReadBack.h"
#include "graphics/mesh/upload/MeshStreaming.h"
#include "graphics/world/CpuSkinning.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/collision/CollisionMatrix.h"
#include "platform/src/collision/KDTreeMesh.h"
#include "platform/src/collision/Volume.h"
#include "platform/src/collision/VolumeBBoxQuery.h"
#include "platform/src/collision/VolumeLineQuery.h"
#include "platform/src/core/Arena.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

namespace c = tz::collision;

constexpr uint32_t kPassRecordId = 513;
constexpr uint32_t kMaterialKeyItem = 527;
constexpr uint32_t kKDTreeLeafSize = 16;
// The batch sizes bound how many results a query object holds per step, not how many a test can
// see: the loops below resume the tree until it reports the end.
constexpr uint32_t kOverlapBatch = 8;
constexpr uint32_t kSegmentBatch = 4;

void EmptyBox(float min[3], float max[3])
{
    // Inverted limits let the first point set both ends through plain min and max. A box with min
    // above max still counts as empty, which ReadArena tests on x.
    std::fill(min, min + 3, FLT_MAX);
    std::fill(max, max + 3, -FLT_MAX);
}

// The query objects of the overlap and segment tests: made on first use, kept for the
// program's life, one per operation.
struct QueryMemory
{
    std::unique_ptr<uint8_t[]> bytes;
    void* Aligned(uint32_t size)
    {
        // Rounding up to a multiple of 16 skips at most 15 bytes, and the 16 extra bytes cover
        // that: a block at 0x1008 yields 0x1010.
        bytes.reset(new uint8_t[size + 16]);
        return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(bytes.get()) + 15) & ~uintptr_t(15));
    }
};

c::VolumeBBoxQuery* BoxQuery(int which)
{
    static QueryMemory sMemory[2];
    static c::VolumeBBoxQuery* sQuery[2] = {};
    // On failure the slot stays null and the next call tries again. The object is shared by all
    // instances, so its results must be read before the next query of the same kind begins.
    if (!sQuery[which]) {
        tz::core::MemoryRequirement r;
        if (!c::VolumeBBoxQuery::GetResourceDescriptor(kOverlapBatch, kOverlapBatch, &r))
            return nullptr;
        sQuery[which] = c::VolumeBBoxQuery::Create(sMemory[which].Aligned(r.kinds[0].size), kOverlapBatch,
                                                   kOverlapBatch);
    }
    return sQuery[which];
}

c::VolumeLineQuery* LineQuery()
{
    static QueryMemory sMemory;
    static c::VolumeLineQuery* sQuery = nullptr;
    if (!sQuery) {
        tz::core::MemoryRequirement r;
        if (!c::VolumeLineQuery::GetResourceDescriptor(kSegmentBatch, kSegmentBatch, &r))
            return nullptr;
        sQuery = c::VolumeLineQuery::Create(sMemory.Aligned(r.kinds[0].size), kSegmentBatch, kSegmentBatch);
    }
    return sQuery;
}

// The instance matrix of a transform: rotation rows (times the scale) and the position.
c::Matrix4 InstanceMatrix(const Transform& transform)
{
    Matrix4 m;
    return ToCollisionMatrix4(transform.ToMatrix4(m));
}

cGameModel* AsCompiledModel(cGraphicsResource* model)
{
    return model ? static_cast<cGameModel*>(model->QueryInterface(kGameModelResourceType)) : nullptr;
}

cObjectArenaResource* AsObjectResource(cGraphicsResource* model)
{
    return model ? static_cast<cObjectArenaResource*>(model->QueryInterface(kObjectArenaType)) : nullptr;
}

// Calls fn(EntryInfo) for every entry of the resource's arena, in order.
template <class Fn>
void ForEachEntry(cObjectArenaResource* resource, Fn fn)
{
    tz::core::Arena* arena = resource ? resource->GetArena() : nullptr;
    if (!arena)
        return;
    for (uint32_t i = 0; i < arena->EntryCount(); ++i) {
        tz::core::EntryInfo info{};
        if (tz::core::Arena::GetEntryInfo(arena, i, &info))
            fn(info);
    }
}

} // namespace

tz::graphics::RenderStateBlock* MaterialStateForPass(const Materials::cMaterial* material, uint32_t pass)
{
    // The pass selects an entry, and the entry's own index selects the state, so several passes
    // can share one state. Both indices are checked against the size of the state table, and a
    // disabled pass gives null like a missing one.
    if (!material || pass >= Materials::kMaterialStates)
        return nullptr;
    const Materials::cMaterialPass& entry = material->mPasses[pass];
    if (!entry.mEnabled || entry.mStateIndex >= Materials::kMaterialStates)
        return nullptr;
    return material->mStates[entry.mStateIndex];
}

const void* MaterialKeyItem(const Materials::cMaterial* material)
{
    return OV::StateShaderItem(MaterialStateForPass(material, 0), kMaterialKeyItem);
}

uint32_t CurrentRenderPass()
{
    // Without a pass record the first pass, 0, is assumed.
    const auto* record = static_cast<const ShaderPassRecord*>(GetShaderData(kPassRecordId));
    return record ? record->pass : 0;
}

cModelInstance::cModelInstance()
{
    EmptyBox(posedMin, posedMax);
}

cModelInstance::~cModelInstance()
{
    delete mKDTriangles;
    mKDTriangles = nullptr;
    HoldKDTree(nullptr);
    if (mAnimState)
        mAnimState->Release();
    if (mCustomDrawable)
        mCustomDrawable->Release();
    if (mModel)
        mModel->Release();
    // Both tables hold a reference of their own on each info, so an info that stands in both is
    // released once per place. Null slots are legal in either.
    for (auto& [key, info] : materialInfoByKey)
        if (info)
            info->Release();
    for (cMaterialInfo* info : materialInfos)
        if (info)
            info->Release();
}

int32_t cModelInstance::Release()
{
    // The count is returned from the local, since the object may be gone by then.
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

void cModelInstance::HoldModel(cGraphicsResource* model)
{
    zostl::IntrusivePtrAssign(mModel, model);
}

void cModelInstance::HoldKDTree(cModelKDTree* tree)
{
    zostl::IntrusivePtrAssign(mKDTree, tree);
}

// The sphere is centred on the model's origin, not on the box, so each axis takes the larger
// distance from 0. For min (-2,-1,-6) and max (1,3,4) the reaches are 2, 3 and 6, and the radius
// is sqrt(4 + 9 + 36) = 7.
void cModelInstance::ComputeRadius()
{
    float sum = 0;
    for (int k = 0; k < 3; ++k) {
        const float a = std::max(boundsMax[k], -boundsMin[k]);
        sum += a * a;
    }
    radius = std::sqrt(sum);
}

void cModelInstance::InitFromModel(cGameModel* model)
{
    if (!model)
        return;
    // Holding the model comes first: the geometry and material pointers copied below are stored
    // without a reference of their own.
    HoldModel(model);
    std::copy(model->mBoundsMax, model->mBoundsMax + 3, boundsMax);
    std::copy(model->mBoundsMin, model->mBoundsMin + 3, boundsMin);
    // The radius is taken over from the model as stored; ComputeRadius does not run on this path.
    radius = model->mScale;
    if (model->mDrawableFactory)
        SetCustomDrawable(model->mDrawableFactory, (flags & kFlagHideMeshes) != 0);
    for (cMaterialInfo* info : model->mMaterialInfo) {
        if (info)
            info->AddRef();
        // Null infos are stored too, so that each info keeps the index it has in the model.
        materialInfos.push_back(info);
    }
    if (!model->mGeometries.empty()) {
        meshes.insert(meshes.begin(), model->mGeometries.begin(), model->mGeometries.end());
        materials.insert(materials.begin(), model->mMaterials.begin(), model->mMaterials.end());
    }
    if (!model->mPairs.empty()) {
        std::vector<std::array<int32_t, 2>> ranges;
        for (const auto& pair : model->mPairs)
            ranges.push_back({int32_t(pair[0]), int32_t(pair[1])});
        paletteRanges.insert(paletteRanges.begin(), ranges.begin(), ranges.end());
    }
    // A model without a tree is left as it is here; EnsureKDTree fetches or builds one when it is
    // called.
    if (model->mKDTree)
        AttachKDTree(model->mKDTree);
}

bool cModelInstance::InitFromObjectResource(cObjectArenaResource* resource, const ArenaMaterialResolver& resolve)
{
    if (!resource)
        return false;
    // The resource is held and its bounds are read even when the result is false; false means that
    // the arena had no mesh link.
    HoldModel(resource);
    ReadArena(resource, resolve);
    if (meshes.empty())
        return false;
    AttachKDTree(resource);
    return true;
}

void cModelInstance::ReadArena(cObjectArenaResource* resource, const ArenaMaterialResolver& resolve)
{
    // Starting from an empty box lets any number of box entries be merged, and lets the end of the
    // function tell that there were none.
    EmptyBox(boundsMin, boundsMax);
    const uint32_t keyWord = resource ? resource->GetResourceKey().mInstance : 0;
    ForEachEntry(resource, [&](const tz::core::EntryInfo& entry) {
        // Objects too small for their record are skipped.
        const uint32_t size = entry.requirement.kinds[0].size;
        if (!entry.object)
            return;
        if (entry.typeId == kMeshLinkType && size >= 12) {
            // The bytes are copied out instead of being read through a cast pointer, which keeps
            // the access free of alignment and aliasing rules. Word 0 is the geometry and word 2
            // the material; word 1 is not used here.
            uint32_t words[3];
            std::memcpy(words, entry.object, sizeof words);
            meshes.push_back(tz::graphics::SlotAs<tz::graphics::Geometry>(words[0]));
            Materials::cMaterial* material = nullptr;
            if (resolve)
                material = resolve(words[2], keyWord);
            else if (auto* manager = static_cast<Materials::cMaterialManager*>(::GetMaterialManager())) {
                // The word names a compiled state of this arena; the manager numbers it.
                const uint32_t id = manager->GetArenaMaterialId(words[2], resource);
                if (id != Materials::kNoMaterial)
                    material = manager->GetMaterial(id);
            }
            // A link without a material still adds a null, so meshes[i] and materials[i] always
            // belong to the same link.
            materials.push_back(material);
        } else if (entry.typeId == kBoxType && size >= 32) {
            // Floats 0 to 2 are the minimum and 4 to 6 the maximum; 3 and 7 are padding to the
            // merge and are ignored.
            float box[8];
            std::memcpy(box, entry.object, sizeof box);
            const bool empty = boundsMin[0] > boundsMax[0];
            for (int k = 0; k < 3; ++k) {
                boundsMin[k] = empty ? box[k] : std::min(boundsMin[k], box[k]);
                boundsMax[k] = empty ? box[4 + k] : std::max(boundsMax[k], box[4 + k]);
            }
        }
    });
    // With no usable box the model gets the cube from -1 to 1, so the radius becomes sqrt(3),
    // about 1.73, instead of an infinite value from the inverted limits.
    if (boundsMin[0] > boundsMax[0]) {
        std::fill(boundsMin, boundsMin + 3, -1.0f);
        std::fill(boundsMax, boundsMax + 3, 1.0f);
    }
    ComputeRadius();
}

void cModelInstance::AttachKDTree(IResourceObject* resource)
{
    // A resource of another class turns into null here, the walk then visits nothing, and the tree
    // already held stays.
    auto* arena = dynamic_cast<cObjectArenaResource*>(resource);
    ForEachEntry(arena, [&](const tz::core::EntryInfo& entry) {
        if (entry.typeId != c::kKDTreeMeshTypeId || !entry.object)
            return;
        c::KDTreeMeshEntry record;
        record.typeId = entry.typeId;
        record.mesh = static_cast<c::KDTreeMesh*>(entry.object);
        record.memory = entry.blocks;
        record.descriptor = entry.requirement;
        // Each tree entry replaces the one before, so the last in arena order is kept.
        HoldKDTree(new cModelKDTree(record, arena));
        // The triangle ranges describe a tree built by UpdatePosedBounds. They must go when that
        // tree does, or IntersectSegmentDetailed would report triangle numbers for a tree they do
        // not describe.
        delete mKDTriangles;
        mKDTriangles = nullptr;
    });
}

// Each step runs only if the one before did not settle the matter: a tree already on the model, a
// finished background build, one still pending, starting one, and last a build on this thread. An
// instance that has a tree, or whose model is an object arena, is left alone.
void cModelInstance::EnsureKDTree()
{
    if (mKDTree || !mModel)
        return;
    cGameModel* model = AsCompiledModel(mModel);
    if (!model)
        return;
    // On a job thread where the program has one (the tree arrives at a later call), else
    // at once.
    if (!model->mKDTree && !OV::FinishModelKDTreeBuild(*model, false) && !OV::IsModelKDTreeBuildPending(*model) &&
        !OV::StartModelKDTreeBuild(*model))
        OV::BuildModelKDTree(*model);
    // While a background build is pending this is still null and the instance stays without a tree
    // until a later call.
    if (model->mKDTree)
        AttachKDTree(model->mKDTree);
}

bool cModelInstance::CollectSourceMeshes(std::vector<cMeshData*>& out)
{
    const size_t before = out.size();
    // The custom drawable has the first say, as its meshes may differ from the model's. If it
    // declines, the model's own meshes are used.
    if (mCustomDrawable && mCustomDrawable->CollectMeshes(out))
        return out.size() > before;
    if (cGameModel* model = AsCompiledModel(mModel))
        OV::MeshesFromCompiledModel(*model, out);
    else if (cObjectArenaResource* arena = AsObjectResource(mModel))
        OV::GetObjectMeshes(arena, out);
    // True means something was appended. The caller then owes one Release for each appended mesh,
    // as GetPosedMeshes and GetTriangleInfo do.
    return out.size() > before;
}

// Skins a copy of each source mesh and then applies placement, in that order, since the palette
// works on model-space vertices. False has two meanings: no source meshes, with out unchanged, or
// a palette too large for the buffer, with out holding placed but unposed copies.
bool cModelInstance::GetPosedMeshes(const Transform& placement, std::vector<cMeshData*>& out)
{
    std::vector<cMeshData*> sources;
    if (!CollectSourceMeshes(sources))
        return false;
    // The palette must fit the buffer: a larger one leaves the copies unposed.
    std::vector<float> palette;
    int32_t entries = 0;
    bool fits = true;
    if (mAnimState) {
        const int32_t size = mAnimState->GetPaletteSize();
        if (size > kPaletteBufferEntries)
            fits = false;
        else {
            palette.assign(size_t(kPaletteBufferEntries) * cModelAnimationState::kEntryFloats, 0.0f);
            entries = mAnimState->GetPalette(palette.data());
        }
    }
    // The view counts rows, not matrices: an entry of 12 floats is three rows of four, so 20
    // entries give 60 rows.
    const SkinPaletteView view{palette.data(), uint32_t(entries) * 3};
    for (cMeshData* source : sources) {
        cMeshData* posed = cMeshData::Create();
        // A mesh that cannot be skinned, or an instance without palette entries, falls back to a
        // plain copy, so every source yields one output mesh.
        if (!(entries > 0 && SkinMesh(view, *source, *posed)))
            *posed = *source;
        TransformMesh(placement, *posed);
        out.push_back(posed);
        source->Release();
    }
    return fits;
}

// Brings the posed box, the bounds, the radius and the tree up to date with the pose, and does
// nothing but copy the stored box when the counter has not moved. The box is written to out as min
// x, y, z, then max x, y, z. An instance without an animation state counts as pose 0.
bool cModelInstance::UpdatePosedBounds(float* out)
{
    const int64_t counter = mAnimState ? mAnimState->GetPoseCounter() : 0;
    if (counter == lastPoseCounter) {
        if (out) {
            std::copy(posedMin, posedMin + 3, out);
            std::copy(posedMax, posedMax + 3, out + 3);
        }
        return true;
    }
    lastPoseCounter = counter;
    std::vector<cMeshData*> posed;
    // The default placement leaves the meshes in model space, which is where the tree and the
    // bounds are kept; the queries apply an instance's placement later.
    GetPosedMeshes(Transform(), posed);
    float box[6];
    EmptyBox(box, box + 3);
    for (cMeshData* mesh : posed)
        ExtendBoundsByMesh(*mesh, box);
    std::copy(box, box + 3, posedMin);
    std::copy(box + 3, box + 6, posedMax);
    if (out)
        std::copy(box, box + 6, out);
    if (posed.empty())
        return false;
    auto ranges = std::make_unique<std::vector<OV::TriangleRange>>();
    c::KDTreeMeshEntry entry;
    float treeBox[6];
    // The builder starts from the current bounds, and what it leaves in treeBox becomes the new
    // bounds, whether or not a tree came out.
    std::copy(boundsMin, boundsMin + 3, treeBox);
    std::copy(boundsMax, boundsMax + 3, treeBox + 3);
    c::KDTreeMesh* tree = OV::BuildKDTree(std::vector<const cMeshData*>(posed.begin(), posed.end()), treeBox,
                                          ranges.get(), kKDTreeLeafSize, &entry);
    // The posed copies are needed up to this point, because the builder reads their triangles.
    for (cMeshData* mesh : posed)
        mesh->Release();
    std::copy(treeBox, treeBox + 3, boundsMin);
    std::copy(treeBox + 3, treeBox + 6, boundsMax);
    ComputeRadius();
    if (!tree)
        return false;
    // Tree and ranges are swapped together and only after a successful build; on failure the
    // earlier pair stays and the new ranges are freed with their unique_ptr.
    HoldKDTree(new cModelKDTree(entry, nullptr));
    delete mKDTriangles;
    mKDTriangles = ranges.release();
    return true;
}

// Walks the tree in batches and reports whether any candidate box meets queryBox. At scale 1 the
// box is in world space and the tree gets the instance matrix; at any other scale the caller has
// already taken the box into model space and the tree gets none. The caller must have checked
// mKDTree.
bool cModelInstance::OverlapQuery(const float queryBox[6], const Transform& placement, bool anyCandidate, bool point)
{
    c::VolumeBBoxQuery* query = BoxQuery(point ? 0 : 1);
    c::KDTreeMesh* tree = mKDTree->GetTree();
    if (!query || !tree)
        return false;
    const bool world = placement.mScale == 1.0f;
    const c::Matrix4 matrix = InstanceMatrix(placement);
    query->Begin(nullptr, 0, c::BBox{c::V4(queryBox[0], queryBox[1], queryBox[2]),
                                     c::V4(queryBox[3], queryBox[4], queryBox[5])});
    while (true) {
        const int finished = tree->Type()->BBoxQuery(tree, query, world ? &matrix : nullptr);
        // Negative is an error, 0 means the batch ended with more of the tree to visit, and any
        // other value means the walk is complete.
        if (finished < 0)
            return false;
        // In this mode the tree's own candidates are enough and the exact box comparison is
        // skipped.
        if (anyCandidate && query->numResults > 0)
            return true;
        for (uint32_t i = 0; i < query->numResults; ++i) {
            c::BBoxOverlap& candidate = query->results[i];
            if (candidate.primitive)
                candidate.primitive->flags &= ~1u;
            const c::BBox& b = candidate.box;
            // The limits are inclusive, so boxes that just touch overlap: a query ending at x = 2
            // meets a candidate starting at x = 2.
            if (b.min.x <= queryBox[3] && b.max.x >= queryBox[0] && b.min.y <= queryBox[4] &&
                b.max.y >= queryBox[1] && b.min.z <= queryBox[5] && b.max.z >= queryBox[2])
                return true;
        }
        if (finished)
            return false;
    }
}

bool cModelInstance::OverlapsPoint(const float point[3], float sphereRadius, const Transform& placement,
                                   bool anyCandidate)
{
    if (!mKDTree)
        return false;
    float p[3] = {point[0], point[1], point[2]};
    float r = sphereRadius;
    // Centre and radius must move to model space together. At scale 2, with no rotation or offset,
    // a sphere at x = 10 of radius 1 becomes x = 5 and radius 0.5, tested as 4.5 to 5.5.
    if (placement.mScale != 1.0f) {
        placement.InverseTransformPoint(p);
        r /= placement.mScale;
    }
    // The sphere is tested as its enclosing box, so a tree box near a corner can count although
    // the sphere itself does not reach it.
    const float box[6] = {p[0] - r, p[1] - r, p[2] - r, p[0] + r, p[1] + r, p[2] + r};
    return OverlapQuery(box, placement, anyCandidate, true);
}

bool cModelInstance::OverlapsBox(const float box[6], const Transform& placement, bool anyCandidate)
{
    if (!mKDTree)
        return false;
    float b[6];
    std::copy(box, box + 6, b);
    if (placement.mScale != 1.0f) {
        // The box of the box's corners taken into model space.
        EmptyBox(b, b + 3);
        // Bits 0, 1 and 2 of corner choose the maximum on x, y and z; corner 5 is max x, min y,
        // max z. All eight are needed because a rotation can make any of them the extreme, and the
        // resulting box may be larger than the original one.
        for (int corner = 0; corner < 8; ++corner) {
            float p[3] = {box[corner & 1 ? 3 : 0], box[corner & 2 ? 4 : 1], box[corner & 4 ? 5 : 2]};
            placement.InverseTransformPoint(p);
            for (int k = 0; k < 3; ++k) {
                b[k] = std::min(b[k], p[k]);
                b[3 + k] = std::max(b[3 + k], p[k]);
            }
        }
    }
    return OverlapQuery(b, placement, anyCandidate, false);
}

bool cModelInstance::IntersectSegment(const float start[3], const float end[3], const Transform& placement,
                                      float* outT)
{
    return IntersectSegmentDetailed(start, end, placement, outT, nullptr, nullptr, nullptr, nullptr);
}

// Finds the nearest hit over all batches. The outputs are optional and stay untouched when the
// result is false. The segment is taken into model space unless the scale is 1, and the point and
// normal are then brought back, while t is passed on as the query gave it.
bool cModelInstance::IntersectSegmentDetailed(const float start[3], const float end[3], const Transform& placement,
                                              float* outT, float* outPoint, float* outNormal, int32_t* outTriangle,
                                              int32_t* outExtra)
{
    if (!mKDTree || !mKDTree->GetTree())
        return false;
    c::VolumeLineQuery* query = LineQuery();
    if (!query)
        return false;
    float s[3] = {start[0], start[1], start[2]};
    float e[3] = {end[0], end[1], end[2]};
    const bool world = placement.mScale == 1.0f;
    if (!world) {
        placement.InverseTransformPoint(s);
        placement.InverseTransformPoint(e);
    }
    const c::Matrix4 matrix = world ? InstanceMatrix(placement) : c::Matrix4::Identity();
    query->Reset(nullptr, nullptr, 0, c::V4(s[0], s[1], s[2], 1), c::V4(e[0], e[1], e[2], 1));
    query->resultLimit = kSegmentBatch;
    query->maxParam = FLT_MAX;
    float best = FLT_MAX;
    float point[3] = {}, normal[3] = {};
    int32_t source = -1, position = -1;
    c::KDTreeMesh* tree = mKDTree->GetTree();
    while (true) {
        const int finished = tree->Type()->LineQuery(tree, query, &matrix);
        // An error ends the search but keeps a hit found in an earlier batch.
        if (finished < 0)
            break;
        for (uint32_t i = 0; i < query->numResults; ++i) {
            const c::LineIntersection& hit = query->results[i];
            // Hits come in tree order, not by distance, so each is compared with the best so far;
            // of two with equal t the first stays.
            if (hit.t >= best)
                continue;
            best = hit.t;
            point[0] = hit.position.x;
            point[1] = hit.position.y;
            point[2] = hit.position.z;
            normal[0] = hit.normal.x;
            normal[1] = hit.normal.y;
            normal[2] = hit.normal.z;
            source = hit.primitive ? int32_t(hit.primitive->surfaceId) : -1;
            // After the subtraction tag 1 is position 0, and a tag of 0 becomes -1, the same value
            // as for no triangle.
            position = int32_t(hit.tag) - 1; // the tag numbers tree triangles from 1
        }
        if (finished)
            break;
        // The batch is emptied so that the tree can go on filling it; the best hit has already
        // been copied into locals.
        query->numResults = 0;
        query->numVolumes = 0;
    }
    if (best == FLT_MAX)
        return false;
    if (outT)
        *outT = best;
    if (!world) {
        // The normal is a direction, so it is only rotated; moving or scaling it like the point
        // would spoil it.
        Transform::TransformPoints(placement, 1, point, 12);
        Transform::RotateVectors(placement, 1, normal, 12);
    }
    if (outPoint)
        std::copy(point, point + 3, outPoint);
    if (outNormal)
        std::copy(normal, normal + 3, outNormal);
    // Triangle numbers are reported only for a tree built from posed meshes, which comes with its
    // ranges. For a tree taken from a resource both outputs are -1, even though there was a hit.
    const bool own = mKDTriangles != nullptr;
    if (outTriangle)
        *outTriangle = own ? source : -1;
    if (outExtra)
        *outExtra = own ? position : -1;
    return true;
}

// Stores info in the slot of each material whose key item starts with key, and in a list sorted by
// key for GetMaterialInfo. Each place holds its own reference: two matching materials plus the
// list make three. A null info clears the slots and leaves a null entry under the key. Nothing
// happens without materials.
void cModelInstance::SetMaterialInfo(uint32_t key, cMaterialInfo* info)
{
    if (materials.empty())
        return;
    if (materialInfos.empty())
        materialInfos.assign(materials.size(), nullptr);
    for (size_t i = 0; i < materials.size(); ++i) {
        const void* item = MaterialKeyItem(materials[i]);
        uint32_t word;
        if (!item)
            continue;
        std::memcpy(&word, item, 4);
        // The second test matters when the infos came from the model, whose list may be shorter
        // than the materials.
        if (word != key || i >= materialInfos.size())
            continue;
        // The new info gains its reference before the old one loses its own, so setting the same
        // info again cannot destroy it in between.
        if (info)
            info->AddRef();
        if (materialInfos[i])
            materialInfos[i]->Release();
        materialInfos[i] = info;
    }
    // The list must stay sorted by key, as both lookups are binary searches; a new key is
    // therefore inserted at the position found here.
    auto at = std::lower_bound(materialInfoByKey.begin(), materialInfoByKey.end(), key,
                               [](const auto& entry, uint32_t k) { return entry.first < k; });
    if (info)
        info->AddRef();
    if (at != materialInfoByKey.end() && at->first == key) {
        if (at->second)
            at->second->Release();
        at->second = info;
    } else
        materialInfoByKey.insert(at, {key, info});
}

cMaterialInfo* cModelInstance::GetMaterialInfo(uint32_t key) const
{
    // Only infos set through SetMaterialInfo are found; those copied from the model are not in the
    // sorted list. The pointer is returned without a new reference.
    if (materials.empty() || materialInfos.empty())
        return nullptr;
    auto at = std::lower_bound(materialInfoByKey.begin(), materialInfoByKey.end(), key,
                               [](const auto& entry, uint32_t k) { return entry.first < k; });
    return at != materialInfoByKey.end() && at->first == key ? at->second : nullptr;
}

void cModelInstance::GetMaterialKeys(std::vector<const void*>& out) const
{
    out.clear();
    // Materials without a key item are left out and repeated keys are kept, so positions in out
    // need not match those in materials.
    for (Materials::cMaterial* material : materials)
        if (const void* item = MaterialKeyItem(material))
            out.push_back(item);
}

void cModelInstance::SetAnimationState(cModelAnimationState* state)
{
    zostl::IntrusivePtrAssign(mAnimState, state);
    // The new state's counter could equal the one recorded for the old state, and
    // UpdatePosedBounds would then keep the old pose's box and tree.
    InvalidatePose();
}

void cModelInstance::InvalidatePose()
{
    // Any value other than the current counter forces a rebuild: counter 7 stores 6, and no state
    // stores -1. The subtraction is unsigned, so it wraps at the lowest value instead of
    // overflowing.
    lastPoseCounter = int64_t(uint64_t(mAnimState ? mAnimState->GetPoseCounter() : 0) - 1);
}

bool cModelInstance::SetMorphWeights(const float* weights, uint32_t count)
{
    if (!mCustomDrawable || !mCustomDrawable->SetOwnMorphWeights(weights, count))
        return false;
    // The posed bounds and triangle tree are made again from the morphed meshes.
    InvalidatePose();
    return true;
}

void cModelInstance::SetCustomDrawable(ICustomDrawableFactory* factory, bool hideMeshes)
{
    // A null factory removes the drawable and also clears the hide flag, as the instance's own
    // meshes would otherwise remain hidden with nothing in their place.
    if (!factory) {
        flags &= uint16_t(~kFlagHideMeshes);
        if (mCustomDrawable)
            mCustomDrawable->Release();
        mCustomDrawable = nullptr;
        return;
    }
    if (hideMeshes)
        flags |= kFlagHideMeshes;
    else
        flags &= uint16_t(~kFlagHideMeshes);
    ICustomDrawable* drawable = factory->CreateDrawable();
    zostl::IntrusivePtrAssign(mCustomDrawable, drawable);
    // The drawable receives the address of the instance's vector, not a copy. InitFromModel relies
    // on that order too: it calls this before it fills materials.
    if (mCustomDrawable)
        mCustomDrawable->SetMaterials(&materials);
}

// Makes the description of one triangle, choosing the kind by what the instance has: a custom
// drawable, skinned corners, or plain corners. On success out carries one reference for the
// caller; on failure it is not written.
bool cModelInstance::GetTriangleInfo(int32_t primitive, TriangleInfo*& out)
{
    cModelAnimationPart* part = mAnimState && !mAnimState->parts.empty() ? &mAnimState->parts.front() : nullptr;
    if (mCustomDrawable) {
        ITrianglePrimitiveSource* source = nullptr;
        // With a custom drawable the answer is final: if it does not know the primitive, the
        // model's meshes are not searched.
        if (!mCustomDrawable->FillTriangleInfo(primitive, source) || !source)
            return false;
        out = new TriangleInfoDrawable(this, primitive, source, part);
        out->AddRef();
        return true;
    }
    std::vector<cMeshData*> sources;
    CollectSourceMeshes(sources);
    TriangleInfo* made = nullptr;
    {
        // The iterator lives in an inner block so that it is gone before the source meshes it
        // walks are released.
        MeshPrimitiveIterator it;
        if (OV::FindPrimitive(it, sources, primitive)) {
            if (part) {
                TriangleInfoSkinned::Corner corners[3];
                bool read = true;
                // Reading stops at the first corner that lacks a position or skinning data, and
                // the half-filled corners are then not used.
                for (int c = 0; c < 3 && read; ++c)
                    read = OV::GetCornerVector3(it, corners[c].position, kTypeVector3, c, kUsagePosition, -1) &&
                           OV::GetCornerSkinning(it, c, corners[c].bones, corners[c].weights);
                if (read)
                    made = new TriangleInfoSkinned(this, primitive, corners, part);
            }
            // Reached without an animated part or when the mesh has no usable skinning data:
            // positions alone are enough for a static description.
            if (!made) {
                float corners[9];
                bool read = true;
                for (int c = 0; c < 3 && read; ++c)
                    read = OV::GetCornerVector3(it, corners + 3 * c, kTypeVector3, c, kUsagePosition, -1);
                if (read)
                    made = new TriangleInfoStatic(this, primitive, corners);
            }
        }
    }
    // The sources are released on every path, including when no primitive was found, and only
    // after the corners have been read from them.
    for (cMeshData* mesh : sources)
        mesh->Release();
    if (!made)
        return false;
    made->AddRef();
    out = made;
    return true;
}
