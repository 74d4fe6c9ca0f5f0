/*
 * Shares one physics SDK and its mesh caches between all physics worlds through a single static
 * holder. Each world pairs an Acquire with a Release, and the last Release empties the caches
 * before the SDK goes. A mesh request looks in the cache for its kind first, and only on a miss
 * reads the record and has the SDK build the mesh. The holder takes no lock.
 */
#include "ai/physics/PhysXSDKHolder.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/GeneralAllocator.h"
#include "Core/AxlKernel/memory/GlobalNew.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceKeyOrder.h"
#include "app/resources/ResourceManager.h"
#include "compat/physx/PhysicsSDK.h"

#include <cstdio>
#include <vector>

namespace OV {
namespace {

class cPhysXAllocator final : public compat::physx::IUserAllocator
{
public:
    void* Malloc(size_t size) override { return Zo::GetGlobalAllocator()->Malloc(size, 0); }
    void* Realloc(void* block, size_t size) override { return Zo::GetGlobalAllocator()->Realloc(block, size, 0); }
    void Free(void* block) override { Zo::GetGlobalAllocator()->Free(block); }
};

using MeshCache = std::unordered_map<Zo::ResourceKey, compat::physx::Mesh*, ResourceKeyHash>;

// The use count tracks users and not success: it also rises when the SDK could not be created, so
// sdk may be null while useCount is above 0.
struct Holder
{
    compat::physx::PhysicsSDK* sdk = nullptr;
    uint32_t useCount = 0;
    bool failureLogged = false;
    MeshCache triangleMeshes;
    MeshCache convexMeshes;
};

Holder& TheHolder()
{
    static Holder holder;
    return holder;
}

// Opens the key's record for reading and hands its bytes to the SDK; null on any failure.
compat::physx::Mesh* LoadMesh(const Zo::ResourceKey& key, IDatabase* database, bool triangles)
{
    Holder& holder = TheHolder();
    std::vector<uint8_t> bytes;
    if (holder.sdk == nullptr || !cPhysXSDKHolder::ReadRecordBytes(key, database, bytes))
        return nullptr;
    return triangles ? holder.sdk->CreateTriangleMesh(bytes.data(), bytes.size())
                     : holder.sdk->CreateConvexMesh(bytes.data(), bytes.size());
}

// The key alone decides a hit, so the database matters only on the first request. A request made
// while there is no SDK also caches null, which is why Acquire must come before the first mesh
// request.
compat::physx::Mesh* GetMesh(MeshCache& cache, const Zo::ResourceKey& key, IDatabase* database, bool triangles)
{
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    compat::physx::Mesh* mesh = LoadMesh(key, database, triangles);
    cache.emplace(key, mesh);
    return mesh;
}

} // namespace

bool cPhysXSDKHolder::ReadRecordBytes(const Zo::ResourceKey& key, IDatabase* database, std::vector<uint8_t>& bytes)
{
    // A database passed in by the caller wins; the resource manager is asked only when none was
    // given.
    if (database == nullptr && ResourceManager::Get() != nullptr)
        database = ResourceManager::Get()->FindDatabase(key);
    if (database == nullptr)
        return false;
    IDatabaseRecord* record = nullptr;
    if (!database->OpenRecord(key, &record, 1, 6, true, nullptr) || record == nullptr)
        return false;
    bool read = false;
    if (Zo::IO::IStream* stream = record->GetStream())
    {
        bytes.assign(stream->GetSize(), 0);
        stream->SetPosition(0);
        // A short read counts as failure, and bytes then holds whatever arrived, padded with
        // zeros. The record is closed and released either way.
        read = stream->Read(bytes.data(), uint32_t(bytes.size())) == bytes.size();
    }
    record->Close();
    record->Release();
    return read;
}

compat::physx::IUserAllocator& cPhysXSDKHolder::Allocator()
{
    static cPhysXAllocator allocator;
    return allocator;
}

uint32_t cPhysXSDKHolder::Acquire()
{
    Holder& holder = TheHolder();
    // After a failed creation the next Acquire tries again, though the message is printed once
    // only.
    if (holder.sdk == nullptr)
    {
        int error = 0;
        holder.sdk = compat::physx::NxCreatePhysicsSDK(compat::physx::kSdkVersion, &Allocator(), nullptr,
                                                       compat::physx::SdkDesc{}, &error);
        if (holder.sdk == nullptr && !holder.failureLogged)
        {
            std::fprintf(stderr, "Physics: the physics SDK could not be created (error %d); physics is off\n",
                         error);
            holder.failureLogged = true;
        }
    }
    return ++holder.useCount;
}

void cPhysXSDKHolder::Release()
{
    Holder& holder = TheHolder();
    // A surplus Release is ignored, so the unsigned count cannot wrap below 0.
    if (holder.useCount == 0)
        return;
    if (--holder.useCount > 0)
        return;
    // The meshes are released through the SDK, so this must run while it still exists.
    ClearMeshCaches();
    if (holder.sdk != nullptr)
        compat::physx::NxReleasePhysicsSDK(holder.sdk);
    holder.sdk = nullptr;
}

compat::physx::PhysicsSDK* cPhysXSDKHolder::GetSDK() { return TheHolder().sdk; }
uint32_t cPhysXSDKHolder::GetUseCount() { return TheHolder().useCount; }

compat::physx::Mesh* cPhysXSDKHolder::GetTriangleMesh(const Zo::ResourceKey& key, IDatabase* database)
{
    return GetMesh(TheHolder().triangleMeshes, key, database, true);
}

compat::physx::Mesh* cPhysXSDKHolder::GetConvexMesh(const Zo::ResourceKey& key, IDatabase* database)
{
    return GetMesh(TheHolder().convexMeshes, key, database, false);
}

// Mesh pointers handed out earlier are invalid after this, in every world that shares the holder.
// The next request for a key loads it afresh.
void cPhysXSDKHolder::ClearMeshCaches()
{
    Holder& holder = TheHolder();
    for (MeshCache* cache : {&holder.triangleMeshes, &holder.convexMeshes})
    {
        for (auto& [key, mesh] : *cache)
            if (mesh != nullptr && holder.sdk != nullptr)
                holder.sdk->ReleaseMesh(mesh);
        cache->clear();
    }
}

} // namespace OV
