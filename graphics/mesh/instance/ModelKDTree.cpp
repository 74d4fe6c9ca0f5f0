#include "graphics/mesh/instance/ModelKDTree.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/ResourceCache.h"
#include "app/kernel/ResourceKeyGenerator.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/mesh/KDTreeBuild.h"
#include "graphics/mesh/upload/MeshReadBack.h"
#include "platform/src/core/Arena.h"

namespace {

constexpr uint32_t kKDTreeLeafSize = 16;
constexpr uint32_t kKDTreeCacheClass = 2;

} // namespace

cModelKDTree::cModelKDTree(const tz::collision::KDTreeMeshEntry& entry, IResourceObject* owner)
    : mEntry(entry), mOwner(owner)
{
    if (mOwner)
        mOwner->AddRef();
}

cModelKDTree::~cModelKDTree()
{
    if (mOwner)
        mOwner->Release();
    else
        tz::collision::DestroyKDTreeMesh(&mEntry);
}

int32_t cModelKDTree::Release()
{
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

int32_t cModelKDTree::GetVertexCount()
{
    if (mVertexCount >= 0)
        return mVertexCount;
    uint32_t count = 0;
    if (const tz::collision::KDTreeMesh* tree = mEntry.mesh) {
        const tz::collision::KDTriangle* triangles = tree->Triangles();
        for (uint32_t i = 0; i < tree->NumTriangles(); ++i)
            for (uint32_t v : triangles[i].v)
                count = std::max(count, v + 1);
    }
    mVertexCount = int32_t(count);
    return mVertexCount;
}

namespace OV {

bool DeriveKDTreeResourceKey(const Zo::ResourceKey& model, Zo::ResourceKey& out)
{
    if ((model.mGroup & 0xC0000000u) != 0x40000000u || (model.mGroup & 0xFFu) >= 0x80)
        return false;
    out = {model.mInstance, kObjectArenaType, model.mGroup | 0x80u};
    return true;
}

bool BuildKDTreeResource(cObjectArenaResource*& out, const std::vector<const cMeshData*>& meshes)
{
    tz::collision::KDTreeMeshEntry entry;
    tz::collision::KDTreeMesh* tree = BuildKDTree(meshes, nullptr, nullptr, kKDTreeLeafSize, &entry);
    if (!tree)
        return false;
    auto* holder = new cModelKDTree(entry, nullptr);
    holder->AddRef();
    // The resource holds the holder, which owns the block its one entry names.
    auto* resource = new cObjectArenaResource;
    resource->AddRef();
    const uint32_t type = tz::collision::kKDTreeMeshTypeId;
    bool made = resource->CreateArena(1, &type, 1) && tz::collision::KDTreeMesh::RegisterTypes();
    if (made) {
        resource->Hold(holder);
        made = resource->GetArena()->AddObject(entry.memory, entry.descriptor, type) != tz::core::kNoReference;
    }
    holder->Release();
    if (!made) {
        resource->Release();
        return false;
    }
    resource->SetCacheClass(kKDTreeCacheClass);
    out = resource;
    return true;
}

bool BuildKDTreeResourceForMesh(cObjectArenaResource*& out, const cMeshData* mesh)
{
    return mesh && BuildKDTreeResource(out, std::vector<const cMeshData*>{mesh});
}

bool BuildModelKDTree(cGameModel& model)
{
    if (model.mKDTree)
        return true;
    std::vector<cMeshData*> meshes;
    MeshesFromCompiledModel(model, meshes);
    cObjectArenaResource* resource = nullptr;
    BuildKDTreeResource(resource, std::vector<const cMeshData*>(meshes.begin(), meshes.end()));
    for (cMeshData* mesh : meshes)
        mesh->Release();
    if (!resource)
        return false;
    Zo::ResourceKey key;
    if (!DeriveKDTreeResourceKey(model.GetResourceKey(), key)) {
        key = {0, kObjectArenaType, 0};
        if (auto* keys = static_cast<ResourceKeyGenerator*>(GetResourceKeyGenerator()))
            keys->MakeKeyInGroup(key, kObjectArenaType, 1, 0, 0, 0);
    }
    resource->SetResourceKey(key);
    if (RegisterWithKey(key, resource))
        SetCachePolicy(int32_t(kKDTreeCacheClass), resource);
    model.mKDTree = resource; // the local reference becomes the model's
    return true;
}

} // namespace OV
