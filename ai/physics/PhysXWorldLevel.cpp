// The physics world's level collision: the level's triangle mesh and its hull instances, the
// fallback ground plane, and the writing of hull instance records.

#include "ai/physics/PhysXResource.h"
#include "ai/physics/PhysXSDKHolder.h"
#include "ai/physics/PhysXWorld.h"
#include "ai/physics/PhysicsInstance.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/RecordInfo.h"
#include "compat/physx/CookedMesh.h"
#include "compat/physx/PhysicsSDK.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "graphics/core/maths/Vector.h"
#include "simulator/assets/AssetReader.h"

#include <cmath>
#include <vector>

namespace OV {
namespace {

// Keys of the physics instance records of one group.
class InstanceKeys final : public IDatabaseKeyFilter
{
public:
    // The filter holds one group number and no reference to the level, so it can be built on the
    // stack for a single key query and dropped afterwards.
    explicit InstanceKeys(uint32_t group) : mGroup(group) {}
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override
    {
        return key.mType == kPhysicsInstanceType && key.mGroup == mGroup;
    }

private:
    uint32_t mGroup;
};

// The largest distance from 1 at which a scale still counts as unscaled. A scale of 1.0005 is off
// by 0.0005 and shares the original mesh, while 1.01 is off by 0.01 and gets a scaled copy.
constexpr float kUnscaledTolerance = 0.001f;
// Set in the instance part of a scaled copy's key, so instance 0x00000012 stores its copy under
// 0x10000012.
constexpr uint32_t kScaledMeshBit = 0x10000000;

} // namespace

// Can be called repeatedly, or with no level loaded: the mesh pointer is nulled and the hull list
// emptied after release, so no actor goes back to the scene twice. Without a scene the pointers
// are simply forgotten.
void cPhysXWorld::ReleaseLevelPhysics()
{
    if (mLevelMesh != nullptr && mScene != nullptr)
        mScene->ReleaseActor(mLevelMesh);
    mLevelMesh = nullptr;
    if (mScene != nullptr)
        for (compat::physx::Actor* actor : mLevelConvex)
            mScene->ReleaseActor(actor);
    mLevelConvex.clear();
}

void cPhysXWorld::LoadLevelPhysics(cAsset* level, IDatabase* database)
{
    // Runs ahead of the early returns below, so loading a null or unreadable level still leaves
    // the world without the previous level's actors.
    ReleaseLevelPhysics();
    // The plane z = 0: normal up, through the world origin.
    mPlaneNormal[0] = 0.0f;
    mPlaneNormal[1] = 0.0f;
    mPlaneNormal[2] = 1.0f;
    mPlaneDistance = 0.0f;
    if (mScene == nullptr)
        return;
    tAssetReader<Level> reader(level);
    if (reader.Get() == nullptr)
        return;
    const Zo::ResourceKey key = reader.Get()->mPhysicsMeshKey;

    // The mesh and the hulls are independent. A key with instance 0 and a nonzero group makes no
    // mesh actor but still loads hulls, and a mesh that cannot be had does not stop them either.
    if (key.mInstance != 0)
        if (compat::physx::Mesh* mesh = cPhysXSDKHolder::GetTriangleMesh(key, database))
        {
            compat::physx::ActorDesc desc;
            compat::physx::ShapeDesc shape;
            shape.type = compat::physx::ShapeType::TriangleMesh;
            shape.mesh = mesh;
            desc.shapes.push_back(shape);
            // Group 1 is the one RaycastStatic looks at, and mask bit 1 (value 2) lets it through
            // in the overlap and sweep queries.
            desc.group = 1;
            mLevelMesh = mScene->CreateActor(desc);
        }

    if (key.mGroup == 0)
        return;
    std::vector<Zo::ResourceKey> keys;
    // Hull instances are tied to the level only by sharing the group of its mesh key; no list of
    // them is read from the level.
    InstanceKeys filter(key.mGroup);
    if (database != nullptr)
        database->GetKeys(&keys, &filter);
    else if (ResourceManager* manager = ResourceManager::Get())
        manager->GetUniqueKeys(&keys, &filter, nullptr);
    for (const Zo::ResourceKey& instanceKey : keys)
    {
        cPhysicsInstanceRecord record;
        // A record that cannot be read, or whose hull cannot be had, costs only that one hull; the
        // loop goes on with the rest.
        if (!ReadPhysicsInstance(database, instanceKey, record))
            continue;
        compat::physx::Mesh* mesh = cPhysXSDKHolder::GetConvexMesh(record.mMeshKey, database);
        if (mesh == nullptr)
            continue;
        compat::physx::ActorDesc desc;
        compat::physx::ShapeDesc shape;
        shape.type = compat::physx::ShapeType::Convex;
        shape.mesh = mesh;
        desc.shapes.push_back(shape);
        desc.group = 1;
        // Scaled hulls are stored as scaled meshes: the record's scale is not applied.
        desc.position = {record.mTransform.mPosition[0], record.mTransform.mPosition[1],
                         record.mTransform.mPosition[2]};
        float q[4];
        Matrix3ToQuaternion(q, record.mTransform.mRotation, 0.0f);
        desc.rotation = {q[0], q[1], q[2], q[3]};
        // Only actors that were really made are kept, so ReleaseLevelPhysics can hand back each
        // entry without a null check.
        if (compat::physx::Actor* actor = mScene->CreateActor(desc))
            mLevelConvex.push_back(actor);
    }
}

bool cPhysXWorld::WriteHullInstance(IDatabase* database, const Zo::ResourceKey& instanceKey,
                                    const Transform& transform, const Zo::ResourceKey& meshKey)
{
    // Refuses a key that yields no convex mesh before anything is written, for scaled and unscaled
    // instances alike.
    if (cPhysXSDKHolder::GetConvexMesh(meshKey, database) == nullptr)
        return false;
    cPhysicsInstanceRecord record;
    record.mTransform.Copy(transform);
    if (std::fabs(transform.mScale - 1.0f) <= kUnscaledTolerance)
    {
        // Instances at scale 1 all name the same mesh record, so no copy is stored for them.
        record.mMeshKey = meshKey;
        return WritePhysicsInstance(database, instanceKey, record);
    }
    // A scaled copy of the hull under its own key, then the record naming it.
    std::vector<uint8_t> bytes;
    compat::physx::CookedMesh mesh;
    if (!cPhysXSDKHolder::ReadRecordBytes(meshKey, database, bytes) ||
        !compat::physx::ReadCookedMesh(bytes.data(), bytes.size(), mesh) ||
        mesh.kind != compat::physx::CookedMeshKind::ConvexHull)
        return false;
    ResourceManager* manager = ResourceManager::Get();
    if (manager == nullptr)
        return false;
    // The key is derived from the instance and not from the mesh, so two instances of one hull at
    // scales 2 and 3 get separate copies. Type and group stay those of the source mesh.
    const Zo::ResourceKey scaledKey{instanceKey.mInstance | kScaledMeshBit, meshKey.mType, meshKey.mGroup};
    auto* resource = new cPhysXResource();
    // This reference keeps the resource alive across the save. It is released before the result is
    // tested, so success and failure both give it back.
    resource->AddRef();
    resource->SetResourceKey(scaledKey);
    resource->Bytes() = compat::physx::WriteCookedMesh(compat::physx::ScaleCookedMesh(mesh, transform.mScale));
    const bool saved = manager->SaveResource(resource, nullptr, database, nullptr, &scaledKey);
    resource->Release();
    // The mesh is saved before the record that names it, so a failed save leaves no new record
    // pointing at a missing copy.
    if (!saved)
        return false;
    record.mMeshKey = scaledKey;
    return WritePhysicsInstance(database, instanceKey, record);
}

} // namespace OV
