#pragma once
// The holder of a triangle KD-tree (the platform's collision block, object type 0x80003)
// and the KD-tree resources: an object-arena resource whose one entry is a freshly built
// tree. A holder with an owner only borrows the block from the owner's arena and keeps the
// owner alive; a holder without one owns the block and frees it when it goes.
//
// A model's KD-tree resource is keyed from the model's key: a group whose top two bits are
// 01 and whose low byte is below 0x80 gives (instance, 0x2F4E681B, group | 0x80); any other
// group a fresh key from the App's key generator.

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "platform/src/collision/KDTreeMesh.h"

#include <cstdint>
#include <vector>

class cMeshData;
class cGameModel;
class cObjectArenaResource;
class IResourceObject;

class cModelKDTree final : public Zo::tCounted<Zo::COM::IRefCount, int32_t>
{
public:
    // Copies the entry; takes a reference on owner when given.
    cModelKDTree(const tz::collision::KDTreeMeshEntry& entry, IResourceObject* owner);

    int32_t GetRefCount() const { return RefCount(); }

    tz::collision::KDTreeMesh* GetTree() const { return mEntry.mesh; }
    const tz::collision::KDTreeMeshEntry& GetEntry() const { return mEntry; }
    IResourceObject* GetOwner() const { return mOwner; }
    // One more than the largest vertex number of the tree's triangles (0 without any);
    // computed once.
    int32_t GetVertexCount();

private:
    ~cModelKDTree() override;

    tz::collision::KDTreeMeshEntry mEntry;
    IResourceObject* mOwner = nullptr;
    int32_t mVertexCount = -1;
};

namespace OV {

// The key of a model's KD-tree resource when it can be derived from the model's key (top
// bits 01, low byte below 0x80); false when a fresh key is needed.
bool DeriveKDTreeResourceKey(const Zo::ResourceKey& model, Zo::ResourceKey& out);

// A tree over the meshes wrapped in a new KD-tree resource (cache class 2) handed to out
// with one reference; out is left alone and false returned when no tree was built.
bool BuildKDTreeResource(cObjectArenaResource*& out, const std::vector<const cMeshData*>& meshes);
bool BuildKDTreeResourceForMesh(cObjectArenaResource*& out, const cMeshData* mesh);

// Gives the model a KD-tree resource built from its geometry when it has none, registered
// in the resource cache under the derived or a fresh key. False when it still has none.
bool BuildModelKDTree(cGameModel& model);

// The same build on a general job thread. Start copies the model's meshes (and holds the
// model) on the calling thread and queues a job that builds the tree from the copies and
// touches nothing else; false, starting nothing, when the model has its resource or a
// build under way, or without a job manager or a job record. Finish, on the thread that
// started it, takes an ended build into the model (the resource made, keyed and
// registered as above; waiting for it first when asked) and returns whether the model has
// its resource; a failed build is forgotten, so that the next start tries again.
bool StartModelKDTreeBuild(cGameModel& model);
bool FinishModelKDTreeBuild(cGameModel& model, bool wait);
bool IsModelKDTreeBuildPending(const cGameModel& model);

} // namespace OV
