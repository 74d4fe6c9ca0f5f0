/*
 * Builds small meshes and arenas in memory and provides players and drawables that record how they
 * are called. The builders return objects holding a reference that the test must release. An arena
 * made here keeps pointers to the test's objects, and the mesh lists of the primitive source and
 * the drawable hold no references, so the test has to keep both alive. The factory hands its
 * meshes to the drawable it creates, and the drawable passes them on to the source that positions
 * iterators.
 */
#pragma once
// Meshes, arenas, players and drawables for the model-instance tests.

#include "app/kernel/render/MeshData.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/mesh/instance/CustomDrawable.h"
#include "graphics/mesh/instance/MeshPrimitiveAccess.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/TypeRegistry.h"
#include "platform/src/collision/KDTreeMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace instance_test {

// One part over the positions (three floats each), with triangle-list groups of
// (first, end) over the indices.
inline cMeshData* TriangleMesh(const std::vector<float>& xyz, const std::vector<uint32_t>& indices,
                               const std::vector<std::array<int32_t, 2>>& groups)
{
    cMeshData* mesh = cMeshData::Create();
    RefCountedArray p;
    // One element per position, 12 bytes for three floats. The length of xyz is expected to be a
    // multiple of 3; the copy below takes all its floats.
    EXPECT_TRUE(p.Allocate(int64_t(xyz.size() / 3), 12));
    std::memcpy(p.mData, xyz.data(), 4 * xyz.size());
    const int32_t s = mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, p);
    MeshPart part;
    part.mVertexCount = int32_t(xyz.size() / 3);
    // A part reaches its vertex data through the stream number that AddOrReplaceStream returned.
    part.mStreamRefs.push_back({uint16_t(s), MeshStreamRef::kNoSlot});
    if (!indices.empty()) {
        EXPECT_TRUE(part.mIndices.Allocate(int64_t(indices.size()), 4));
        std::memcpy(part.mIndices.mData, indices.data(), 4 * indices.size());
    }
    // The part is copied into the mesh, so its stream references and indices must be complete by
    // now.
    mesh->mParts.push_back(part);
    // The groups all belong to part 0, and their end is exclusive: {0, 6} covers indices 0 to 5,
    // two triangles.
    for (const auto& g : groups)
        mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, g[0], g[1], 0});
    return mesh;
}

// An arena resource over objects the caller keeps alive (types registered with the core).
struct ArenaObject
{
    uint32_t type;
    void* object;
    uint32_t size;
};

// Registers the types, creates the arena for them and adds the objects in list order. The result
// carries one reference, so a test that has released all other holders sees Release return 0.
inline cObjectArenaResource* MakeArena(const std::vector<ArenaObject>& objects)
{
    EXPECT_TRUE(EnsureArenaCoreStarted());
    std::vector<uint32_t> types;
    for (const ArenaObject& o : objects) {
        tz::core::TypeRegistry::FindOrAdd(o.type);
        types.push_back(o.type);
    }
    auto* resource = new cObjectArenaResource;
    resource->AddRef();
    // Leaves four places more than there are objects.
    EXPECT_TRUE(resource->CreateArena(uint32_t(objects.size() + 4), types.data(), uint32_t(types.size())));
    for (const ArenaObject& o : objects) {
        tz::core::MemoryBlocks blocks;
        // Hands over the caller's address, not a copy. Changes to the object show in the arena,
        // and the object must outlive it.
        blocks.blocks[0] = o.object;
        tz::core::MemoryRequirement r;
        r.kinds[0] = {o.size, 4};
        EXPECT_NE(resource->GetArena()->AddObject(blocks, r, o.type), tz::core::kNoReference);
    }
    return resource;
}

// A player with a clock; its evaluation writes matrices whose first float is the bone
// number plus the time, the rest identity rows.
class FakePlayer final : public IAnimationPlayer
{
public:
    explicit FakePlayer(uint32_t bones = 0, float duration = 1.0f, bool ready = true)
        : mBones(bones), mDuration(duration), mReady(ready)
    {
    }
    bool IsReady() const override { return mReady; }
    float GetDuration() const override { return mDuration; }
    float GetTime() const override { return mTime; }
    void SetTime(float time) override { mTime = time; ++mSetTimes; }
    // Keeps every step it is given, so a test can see whether the state shortened the frame time,
    // for example to 0.2 when only 0.2 was left. The player itself doesn't stop at its duration.
    void Advance(float dt) override
    {
        mTime += dt;
        mAdvanced.push_back(dt);
    }
    uint32_t GetBoneCount() const override { return mBones; }
    uint32_t GetWeightCount() const override { return mWeights; }
    // Writes 12 floats for each of its own bones without knowing how much room the caller has.
    // Bone 1 at time 2 starts with 3, so the first float of an entry tells both which bone it came
    // from and when it was evaluated.
    bool Evaluate(float* palette) override
    {
        ++mEvaluations;
        for (uint32_t b = 0; b < mBones; ++b) {
            const float rows[12] = {float(b) + mTime, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
            std::memcpy(palette + 12 * b, rows, sizeof rows);
        }
        return true;
    }

    uint32_t mBones;
    float mDuration;
    bool mReady;
    float mTime = 0;
    uint32_t mWeights = 0;
    const void* GetSource() const override { return mSource; }
    // Compared by address only; tests point it at any local variable to give the player a source.
    const void* mSource = nullptr;
    int mEvaluations = 0;
    int mSetTimes = 0;
    std::vector<float> mAdvanced;
};

// Positions iterators on primitives of the meshes (not held).
class MeshPrimitiveSource final : public ITrianglePrimitiveSource
{
public:
    explicit MeshPrimitiveSource(std::vector<cMeshData*> meshes) : mMeshes(std::move(meshes)) {}
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        // The count is copied first because the member no longer exists after delete. It starts at
        // 0, so whoever receives a new object must AddRef it before releasing; the private
        // destructor leaves Release as the way to destroy it.
        const int32_t left = --mCount;
        if (left == 0)
            delete this;
        return left;
    }
    bool PositionPrimitive(MeshPrimitiveIterator& iterator, int32_t primitive) override
    {
        return OV::FindPrimitive(iterator, mMeshes, primitive);
    }

private:
    ~MeshPrimitiveSource() override = default;
    std::vector<cMeshData*> mMeshes;
    int32_t mCount = 0;
};

// A drawable that supplies meshes and records its draws.
class RecordingDrawable final : public ICustomDrawable
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        const int32_t left = --mCount;
        if (left == 0)
            delete this;
        return left;
    }
    void Draw(cModelInstance&, MeshDrawContext&, void* argument) override { mDraws.push_back(argument); }
    void SetMaterials(std::vector<Materials::cMaterial*>* materials) override { mMaterials = materials; }
    bool CollectMeshes(std::vector<cMeshData*>& out) override
    {
        for (cMeshData* mesh : mMeshes) {
            // The caller gets a reference with every mesh and has to release it, although the
            // drawable's own list holds none.
            mesh->AddRef();
            out.push_back(mesh);
        }
        return !mMeshes.empty();
    }
    bool FillTriangleInfo(int32_t, ITrianglePrimitiveSource*& out) override
    {
        if (mMeshes.empty())
            return false;
        // The new source starts without references, so it gets one for the caller here. With no
        // meshes the function returns earlier and leaves out as it was.
        out = new MeshPrimitiveSource(mMeshes);
        out->AddRef();
        return true;
    }

    std::vector<cMeshData*> mMeshes; // not held
    std::vector<void*> mDraws;
    std::vector<Materials::cMaterial*>* mMaterials = nullptr;

private:
    ~RecordingDrawable() override = default;
    int32_t mCount = 0;
};

class DrawableFactory final : public ICustomDrawableFactory
{
public:
    ICustomDrawable* CreateDrawable() override
    {
        // The drawable is returned with a count of 0 for the receiver to take. mLast adds no
        // reference, so it is valid only while the receiver keeps the drawable.
        mLast = new RecordingDrawable;
        mLast->mMeshes = mMeshes;
        return mLast;
    }
    std::vector<cMeshData*> mMeshes;
    RecordingDrawable* mLast = nullptr;
};

} // namespace instance_test
