/*
 * Draws meshes whose vertices are blended from weighted position deltas, and answers geometry
 * queries about the blended result. cMeshListDrawImpl belongs to a model and makes a
 * cMorphDrawImpl, which pairs source meshes with morphed copies. Draws and queries both reach
 * UpdateMeshMorph, which compares the current weights with the stored ones and re-blends on a
 * difference. That comparison uses the change up, so the caller that sees it must also drop the
 * mesh's cache entry and reset its draw counter. The per-mesh vectors run in parallel under one
 * index.
 */
#include "graphics/mesh/morph/MorphDraw.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/render/MeshData.h"
#include "editor/parts/ICreaturePartRecords.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"
#include "graphics/core/materials/Material.h"
#include "graphics/mesh/MeshGeometry.h"
#include "graphics/mesh/instance/MeshDrawContext.h"
#include "graphics/mesh/instance/MeshPrimitiveAccess.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/upload/MeshStreaming.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

namespace g = tz::graphics;

constexpr uint32_t kWeightsItem = 512;
constexpr uint32_t kMaterialKeyItem = 527;
constexpr float kWeightTolerance = 1.0f / 1048576.0f; // 2^-20

// The first id of the mesh's "materialID" stream, or false.
bool FirstMaterialId(const cMeshData& mesh, uint32_t& id)
{
    const int32_t s = mesh.FindStream(kUsageMaterialId, 0, kTypeInt32, kDomainAny);
    if (s < 0)
        return false;
    const RefCountedArray ids = mesh.mStreams[size_t(s)].mData; // held while read
    // An item size under four is refused because the copy below reads four bytes.
    if (!ids.mData || ids.mCount == 0 || ids.mItemSize < 4)
        return false;
    std::memcpy(&id, ids.At(0), 4);
    return true;
}

bool MorphDrawingOn()
{
    // This default stands when the property is absent. It is read per draw instead of once, so a
    // switch takes hold at the next draw.
    bool on = true;
    cPropertyList::GetBool(&AppPropertyList(), kPropMorphDrawing, on);
    return on;
}

// A handle to one primitive of a morphed mesh; positioning re-blends the owner first.
class cMorphTriangleRef final : public Zo::tCounted<ITrianglePrimitiveSource, int32_t>
{
public:
    // Keeps the owner alive, because positioning calls back into it, and copies the position so
    // that the handle does not depend on the iterator it came from. The destructor gives back both
    // references.
    cMorphTriangleRef(cMorphDrawImpl* owner, const MeshPrimitiveIterator& it) : mOwner(owner)
    {
        mOwner->AddRef();
        mMesh = it.mMesh;
        if (mMesh)
            mMesh->AddRef();
        mGroup = it.mGroup;
        mPart = it.mPart;
        mClass = it.mPrimitiveClass;
        mFirstCorner = it.mFirstCorner;
        mCornerCount = it.mCornerCount;
    }
    bool PositionPrimitive(MeshPrimitiveIterator& out, int32_t) override
    {
        // The weights may have moved since the handle was made, so the blend is refreshed before
        // the position is handed out.
        mOwner->UpdateMorphs();
        // The iterator owns a reference to its mesh. Replacing the mesh therefore takes one on the
        // new and drops the old, while an iterator already on this mesh keeps its count.
        if (out.mMesh != mMesh) {
            if (mMesh)
                mMesh->AddRef();
            if (out.mMesh)
                out.mMesh->Release();
            out.mMesh = mMesh;
        }
        out.mGroup = mGroup;
        out.mPart = mPart;
        out.mPrimitiveClass = mClass;
        out.mFirstCorner = mFirstCorner;
        out.mCornerCount = mCornerCount;
        return true;
    }

private:
    // Private, so a handle ends through Release and cannot live on the stack.
    ~cMorphTriangleRef() override
    {
        if (mMesh)
            mMesh->Release();
        mOwner->Release();
    }
    cMorphDrawImpl* mOwner;
    cMeshData* mMesh = nullptr;
    int32_t mGroup, mPart, mClass, mFirstCorner, mCornerCount;
};

void ExtendBounds(const std::vector<cMeshData*>& meshes, float* box, float* radius)
{
    // The box starts inside out so that the first vertex sets both ends: with x values 0 and 1,
    // the minimum falls from FLT_MAX to 0 and the maximum climbs from -FLT_MAX to 1. With an empty
    // list it stays inside out.
    if (box) {
        std::fill(box, box + 3, FLT_MAX);
        std::fill(box + 3, box + 6, -FLT_MAX);
    }
    if (radius)
        *radius = 0;
    for (const cMeshData* mesh : meshes)
        OV::ExtendMeshBounds(mesh, box, radius);
}

} // namespace

g::RenderStateBlock* FindMorphMaterialState(const cMeshData& mesh)
{
    uint32_t id;
    if (!FirstMaterialId(mesh, id))
        return nullptr;
    // Pass 0 is fixed here whatever pass is being drawn, so a mesh does not change shape between
    // passes.
    return OV::MaterialStateOrBase(OV::LookupMaterial(id), 0);
}

const ShaderScalarArray* FindMorphWeights(const cMeshData& mesh)
{
    // Item 512 has to hold a ShaderScalarArray, since the untyped item is cast straight to it.
    return static_cast<const ShaderScalarArray*>(OV::StateShaderItem(FindMorphMaterialState(mesh), kWeightsItem));
}

bool UpdateMeshMorph(const float* weights, uint32_t count, std::vector<float>& stored, const cMeshData& source,
                     cMeshData& morphed)
{
    if (!weights)
        count = 0;
    bool changed = false;
    // More weights than stored counts as a change even when the new ones are 0, which also covers
    // the first weights a mesh receives.
    if (stored.size() < count) {
        stored.resize(count);
        changed = true;
    } else {
        // Compares against the weights of the last blend, not of the last call. Small steps thus
        // add up: from 0.5, steps of 2^-21 pass unnoticed twice (the second reaches exactly 2^-20)
        // and the third re-blends.
        for (uint32_t i = 0; i < count && !changed; ++i)
            changed = std::fabs(stored[i] - weights[i]) > kWeightTolerance;
        // A dropped weight acts as 0, so it matters only if it was not 0 already: stored {0.5,
        // 0.25} against {0.5} re-blends, {0.5, 0} does not.
        for (size_t i = count; i < stored.size() && !changed; ++i)
            changed = stored[i] != 0.0f;
        // Trimmed even without a change, so the stored count follows the current one.
        stored.resize(count);
    }
    if (changed) {
        MorphMesh(int32_t(count), weights, source, morphed);
        std::copy(weights, weights + count, stored.begin());
    }
    return changed;
}

void cMeshCacheEntry::Build(const cMeshData& morphed)
{
    // Destroys the geometry of an earlier build before the lists are filled again.
    Clear();
    OV::MeshUploadLists lists;
    lists.geometries = &geometries;
    lists.materials = &materials;
    OV::ConvertMeshToTz(&morphed, nullptr, lists, -1);
    // Pads with null so that one index serves the four lists, which Dispatch relies on.
    materials.resize(geometries.size(), nullptr);
    for (size_t k = 0; k < geometries.size(); ++k) {
        g::VertexBuffer* vertices = geometries[k] ? geometries[k]->Stream(0) : nullptr;
        declarations.push_back(vertices ? vertices->Declaration() : nullptr);
        // A group without item 527 keeps -1, which Dispatch looks up as 0xFFFFFFFF.
        int32_t key = -1;
        if (const void* item = OV::StateShaderItem(OV::MaterialStateOrBase(materials[k], 0), kMaterialKeyItem))
            std::memcpy(&key, item, 4);
        materialKeys.push_back(key);
    }
}

void cMeshCacheEntry::Dispatch(const KeyMap* keyMap, const cMaterialInfo* info)
{
    const uint32_t pass = CurrentRenderPass();
    for (size_t k = 0; k < geometries.size(); ++k) {
        const cMaterialInfo* byKey = nullptr;
        if (keyMap) {
            const uint32_t key = uint32_t(materialKeys[k]);
            // The map must be sorted by key. The search stops at the first key not below the
            // wanted one, so the equality test is needed: looking for 0x1234 among 0x1233 and
            // 0x1235 stops at 0x1235, which is rejected.
            auto at = std::lower_bound(keyMap->begin(), keyMap->end(), key,
                                       [](const auto& entry, uint32_t wanted) { return entry.first < wanted; });
            if (at != keyMap->end() && at->first == key)
                byKey = at->second;
        }
        // Opened and closed once per geometry, around the shader data set for that draw.
        PushShaderDataScope("cMeshCacheEntry::Dispatch");
        // The order decides who wins: material state first, then the info found by key, then the
        // draw's own info, and last the overlay state of the pass.
        if (g::RenderStateBlock* state = OV::MaterialStateOrBase(materials[k], pass)) {
            SaveMaterialShaderData(state);
            state->Apply();
        }
        if (byKey)
            byKey->ApplyShaderData();
        if (info)
            info->ApplyShaderData(); // the draw's own info wins
        if (declarations[k])
            g::BindVertexDeclaration(declarations[k]);
        if (g::RenderStateBlock* overlay = OV::OverlayStateForPass(pass)) {
            SaveMaterialShaderData(overlay);
            overlay->Apply();
        }
        if (geometries[k])
            geometries[k]->Draw();
        PopShaderDataScope("cMeshCacheEntry::Dispatch");
    }
}

void cMeshCacheEntry::Clear()
{
    // The other lists have the length of this one, so an empty list here means there is nothing to
    // clear. That makes repeated calls harmless, such as the destructor's after an explicit Clear.
    if (geometries.empty())
        return;
    // The geometries are owned and destroyed here; materials and declarations are borrowed
    // pointers that are merely forgotten.
    DestroyGeometries(uint32_t(geometries.size()), geometries.data());
    geometries.clear();
    materials.clear();
    declarations.clear();
    materialKeys.clear();
}

cMorphDrawImpl::cMorphDrawImpl(const std::vector<cMeshData*>& sources)
    : mSources(sources)
    , mStoredWeights(sources.size())
    , mCache(sources.size())
    , mUnchangedDraws(sources.size(), 0)
{
    for (cMeshData* source : mSources) {
        source->AddRef();
        cMeshData* morphed = cMeshData::Create();
        // Blending with no weights gives the copy its base shape, which matches the empty stored
        // weights. A mesh that never gets weights is therefore drawable without counting as
        // changed.
        MorphMesh(0, nullptr, *source, *morphed);
        mMorphed.push_back(morphed);
    }
}

cMorphDrawImpl::~cMorphDrawImpl()
{
    for (cMeshCacheEntry& entry : mCache)
        entry.Clear();
    for (cMeshData* mesh : mMorphed)
        mesh->Release();
    for (cMeshData* mesh : mSources)
        mesh->Release();
}

bool cMorphDrawImpl::SetOwnMorphWeights(const float* weights, uint32_t count)
{
    // The values are copied, so the caller's array may go away. A null or empty array returns the
    // instance to the material weights.
    if (count > 0 && weights)
        mOwnWeights.assign(weights, weights + count);
    else
        mOwnWeights.clear();
    return true;
}

bool cMorphDrawImpl::UpdateMesh(size_t i)
{
    // One set of own weights serves all the source meshes and hides the material's weights
    // completely; the two are not mixed.
    if (!mOwnWeights.empty())
        return UpdateMeshMorph(mOwnWeights.data(), uint32_t(mOwnWeights.size()), mStoredWeights[i], *mSources[i],
                               *mMorphed[i]);
    const ShaderScalarArray* weights = FindMorphWeights(*mSources[i]);
    return UpdateMeshMorph(weights ? weights->values : nullptr, weights ? weights->count : 0, mStoredWeights[i],
                           *mSources[i], *mMorphed[i]);
}

void cMorphDrawImpl::UpdateMorphs()
{
    for (size_t i = 0; i < mSources.size(); ++i)
        if (UpdateMesh(i)) {
            // The entry must go here, because the next draw will find the weights equal to the
            // stored ones and would otherwise show the old shape from the cache. Unchanged queries
            // leave the counter alone, so they do not count as draws.
            mCache[i].Clear();
            mUnchangedDraws[i] = 0;
        }
}

void cMorphDrawImpl::Draw(cModelInstance& instance, MeshDrawContext& context, void* statistics)
{
    Dispatch(instance, context, static_cast<cDrawStatistics*>(statistics));
}

void cMorphDrawImpl::Dispatch(cModelInstance& instance, MeshDrawContext& context, cDrawStatistics* statistics)
{
    // Leaves before UpdateMesh, so a weight change made while drawing is off is still pending for
    // the next query or draw.
    if (!MorphDrawingOn())
        return;
    PushShaderDataScope("cMorphDrawImpl::Dispatch");
    const cMaterialInfo* info = context.materialInfoOverride;
    // An instance without material infos passes no key map, even if its map has entries.
    const cMeshCacheEntry::KeyMap* keyMap = instance.materialInfos.empty() ? nullptr : &instance.materialInfoByKey;
    for (size_t i = 0; i < mSources.size(); ++i) {
        const bool changed = UpdateMesh(i);
        cModelInstance::MeshSkinning skinning;
        instance.BeginMeshSkinning(uint32_t(i), context, skinning);
        const int32_t c = mUnchangedDraws[i];
        // A changed draw sets the counter to 0, the next ten stream while it climbs to 10, and the
        // one after that builds the entry.
        if (changed || c < kDrawsBeforeCache) {
            if (changed)
                mCache[i].Clear();
            mUnchangedDraws[i] = changed ? 0 : c + 1;
            OV::StreamMeshToTz(mMorphed[i], statistics, info, keyMap);
        } else {
            if (c == kDrawsBeforeCache) {
                mCache[i].Build(*mMorphed[i]);
                // Moves the counter to 11, past the build value, so later draws reuse the entry
                // and the counter stops growing.
                mUnchangedDraws[i] = c + 1;
            }
            mCache[i].Dispatch(keyMap, info);
        }
        instance.EndMeshSkinning(skinning);
    }
    PopShaderDataScope("cMorphDrawImpl::Dispatch");
}

void cMorphDrawImpl::SetMaterials(std::vector<Materials::cMaterial*>* materials)
{
    if (!materials)
        return;
    for (const cMeshData* source : mSources) {
        const int32_t s = source->FindStream(kUsageMaterialId, 0, kTypeInt32, kDomainAny);
        if (s < 0)
            continue;
        const RefCountedArray ids = source->mStreams[size_t(s)].mData;
        // Walks the whole id stream, unlike the weight lookup, which uses the first id. Repeated
        // ids give repeated materials.
        for (uint32_t k = 0; ids.mData && ids.mItemSize >= 4 && k < ids.mCount; ++k) {
            uint32_t id;
            std::memcpy(&id, ids.At(k), 4);
            materials->push_back(OV::LookupMaterial(id));
        }
    }
}

bool cMorphDrawImpl::CollectMeshes(std::vector<cMeshData*>& out)
{
    UpdateMorphs();
    for (cMeshData* mesh : mMorphed) {
        // One reference per mesh goes to the caller. These are the live copies, so a later blend
        // changes them in the caller's hands too.
        mesh->AddRef();
        out.push_back(mesh);
    }
    return true;
}

bool cMorphDrawImpl::GetBounds(float* box, float* radius)
{
    UpdateMorphs();
    ExtendBounds(mMorphed, box, radius);
    return true;
}

// Needs no update first, since the sum does not depend on the weights.
int32_t cMorphDrawImpl::CountPrimitives() const
{
    uint32_t sum = 0;
    for (const cMeshData* mesh : mMorphed)
        sum += mesh->CountPrimitives();
    return int32_t(sum);
}

bool cMorphDrawImpl::FillTriangleInfo(int32_t primitive, ITrianglePrimitiveSource*& out)
{
    UpdateMorphs();
    MeshPrimitiveIterator it;
    if (!OV::FindPrimitive(it, mMorphed, primitive))
        return false;
    // The handle takes its own reference on the mesh, so it outlives the local iterator; the
    // AddRef below is the caller's.
    out = new cMorphTriangleRef(this, it);
    out->AddRef();
    return true;
}

cMeshListDrawImpl::cMeshListDrawImpl(const std::vector<cMeshData*>& meshes) : mMeshes(meshes)
{
    for (cMeshData* mesh : mMeshes)
        mesh->AddRef();
}

cMeshListDrawImpl::~cMeshListDrawImpl()
{
    for (cMeshData* mesh : mMeshes)
        mesh->Release();
}

// Returned without a reference taken, so the receiver has to add its own.
ICustomDrawable* cMeshListDrawImpl::CreateDrawable() { return new cMorphDrawImpl(mMeshes); }

bool cMeshListDrawImpl::GetBounds(float* box, float* radius) const
{
    // Measures the unblended sources, so weights that push vertices outward are not covered.
    ExtendBounds(mMeshes, box, radius);
    return true;
}

cGameModel* MakeMorphableModel(cObjectArenaResource* resource, MorphableModelCounts* counts)
{
    if (!resource)
        return nullptr;
    std::vector<cMeshData*> meshes;
    OV::GetObjectMeshes(resource, meshes);
    if (counts) {
        *counts = MorphableModelCounts{meshes.size(), 0};
        for (const cMeshData* mesh : meshes)
            for (const auto& stream : mesh->mStreams)
                counts->mTargets += stream.mUsage == kUsagePositionDelta ? 1 : 0;
    }
    auto* model = new cGameModel;
    model->AddRef();
    auto factory = std::make_shared<cMeshListDrawImpl>(meshes);
    // The plain pointer is what callers use; the shared pointer beside it keeps the factory alive
    // as long as the model.
    model->mDrawableFactory = factory.get();
    model->mDrawableFactoryOwner = factory;
    float box[6];
    // The radius goes straight into the model's mScale.
    factory->GetBounds(box, &model->mScale);
    std::copy(box, box + 3, model->mBoundsMin);
    std::copy(box + 3, box + 6, model->mBoundsMax);
    if (ICreaturePartRecords* records = CreaturePartRecordsSlot()) {
        cGameModel::Attachment record;
        records->MakeChildModelRecord(record, Transform{}, resource, nullptr);
        model->mAttachments.push_back(record);
    }
    // Drops the references that came with the list; the factory has taken its own by now.
    for (cMeshData* mesh : meshes)
        mesh->Release();
    return model;
}
