/*
 * Supplies the objects a paint system talks to, each recording its calls in public lists and
 * offering switches by which a test steers the answers. The effects factory hands out one world,
 * which creates effects whose running flag the test shares; the bake jobs accept or refuse; the
 * part meshes come from a table. The hooks mOnAdvance and mOnAppend run in the middle of a call,
 * which lets a test look at shared state or hold a thread there. MakeSkin and Record build the
 * creature skin that goes with them.
 */
#pragma once
// Recording stand-ins for the paint system's neighbours: the effects manager with its world
// and effects, the bake-job manager and the bake pipeline's part mesh copy; and a creature
// skin made from records and a mesh.

#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "bake/IPartMeshSource.h"
#include "effects/IComponent.h"
#include "effects/IEffectsWorld.h"
#include "graphics/lighting/IThumbnailRenderer.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"

#include <functional>
#include <map>
#include <vector>

namespace Skinner::Testing {

// Counts references from 0 and deletes itself when the last one is released, so it must be made
// with new. CreateEffect takes the first reference for the caller.
class cFakePlayedEffect final : public IPlayedEffect
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t left = --mRefCount;
        if (!left)
            delete this;
        return left;
    }
    bool Start(int32_t mode) override
    {
        mStarts.push_back(mode);
        return true;
    }
    bool IsRunning() override { return *mRunning; }
    bool Stop(int32_t mode) override
    {
        mStops.push_back(mode);
        return true;
    }
    // Shared with the CreatedEffect entry, so a test can end the effect by writing false, and can
    // still touch the flag after the effect has deleted itself.
    std::shared_ptr<bool> mRunning = std::make_shared<bool>(true);
    std::vector<int32_t> mStarts, mStops;

private:
    int32_t mRefCount = 0;
};

struct CreatedEffect
{
    uint32_t mId;
    uint32_t mSharedState; // the shared generator's state when it was made
    std::shared_ptr<bool> mRunning;
};

class cFakeEffectsWorld final : public IOwnedEffectsWorld
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    // Reaching 0 deletes nothing, since the world is a member of cFakeEffectsFactory. The count is
    // there for tests to compare.
    int32_t Release() override { return --mRefCount; }
    void SetRunState(int32_t state) override { mStates.push_back(state); }
    void AdvanceWorld(float a, float b, Plexa::FrameStatistics& statistics) override
    {
        mAdvances.push_back({a, b});
        // Sticky: one nonzero word on entry to any advance leaves the flag set. It stays false as
        // long as the caller passes cleared statistics each time.
        for (uint32_t w : statistics.mWords)
            mDirtyStatistics |= w != 0;
        // Runs after the advance has been recorded, still inside the caller's update, so the hook
        // sees the state the world would see.
        if (mOnAdvance)
            mOnAdvance();
    }
    bool CreateEffect(uint32_t effectId, int32_t flags, IPlayedEffect*& out) override
    {
        (void)flags;
        // Attempts include the effects that are then reported missing; mCreated lists the
        // successful ones.
        mAttempts.push_back(effectId);
        // The key's presence counts, not the bool stored with it. On a miss, out is left
        // untouched.
        if (mMissing.count(effectId))
            return false;
        auto* effect = new cFakePlayedEffect();
        effect->AddRef();
        // The generator is read at this moment, so a caller that seeds an effect must do it before
        // asking for it.
        mCreated.push_back({effectId, ProgramRandomState(), effect->mRunning});
        out = effect;
        return true;
    }
    int32_t mRefCount = 0;
    std::vector<int32_t> mStates;
    std::vector<std::pair<float, float>> mAdvances;
    bool mDirtyStatistics = false;
    std::vector<uint32_t> mAttempts;
    std::vector<CreatedEffect> mCreated;
    std::map<uint32_t, bool> mMissing;
    std::function<void()> mOnAdvance;
};

class cFakeEffectsFactory final : public IEffectsWorldFactory
{
public:
    IOwnedEffectsWorld* CreateWorld(uint32_t worldId, int32_t flags) override
    {
        // The same world is returned for each id and no reference is added, so the count in mWorld
        // comes from the caller's own AddRef and Release.
        mCreatedIds.push_back({worldId, flags});
        return &mWorld;
    }
    void RemoveWorld(uint32_t worldId) override { mRemovedIds.push_back(worldId); }
    cFakeEffectsWorld mWorld;
    std::vector<std::pair<uint32_t, int32_t>> mCreatedIds;
    std::vector<uint32_t> mRemovedIds;
};

class cFakeBakeJobs final : public IThumbnailRenderer
{
public:
    bool RequestAmbientOcclusion(const AmbientOcclusionRequest& request) override
    {
        // Refused requests are recorded as well, which lets a test count repeated asking while
        // mAccept is false.
        mRequests.push_back(request);
        return mAccept;
    }
    void CancelPendingWork() override { ++mCancels; }
    std::vector<AmbientOcclusionRequest> mRequests;
    bool mAccept = true;
    int32_t mCancels = 0;
};

// Hands out the mesh the test gave for a record.
class cFakePartMeshes final : public IPartMeshSource
{
public:
    bool AppendPartRenderMesh(const cCreatureSkin&, int32_t record, cSkinMesh& out) override
    {
        mAsked.push_back(record);
        // A record without a mesh returns false before the hook runs. A test that waits for
        // mOnAppend must therefore give a mesh to a record the gather asks for, or it waits
        // forever.
        auto it = mMeshes.find(record);
        if (it == mMeshes.end())
            return false;
        // Assignment replaces what these arrays of out held; nothing is added behind existing
        // entries.
        out.mPositions = it->second.mPositions;
        out.mNormals = it->second.mNormals;
        out.mUvs = it->second.mUvs;
        out.mCornerPosition = it->second.mCornerPosition;
        out.mCornerNormal = it->second.mCornerNormal;
        out.mCornerUv = it->second.mCornerUv;
        // Called on the thread that asked for the mesh, after the copy is complete. Blocking here
        // holds that thread inside the gather.
        if (mOnAppend)
            mOnAppend();
        return true;
    }
    struct Mesh
    {
        std::vector<SkinVector3> mPositions;
        std::vector<SkinVector3> mNormals;
        std::vector<SkinVector2> mUvs;
        std::vector<uint32_t> mCornerPosition, mCornerNormal;
        std::vector<int32_t> mCornerUv;
    };
    // One triangle with the given texture coordinates.
    void GiveTriangle(int32_t record, std::vector<SkinVector2> uvs)
    {
        // Creates the record's entry or overwrites an earlier one. The corners index uvs 0, 1 and
        // 2, so at least three coordinates are needed; the three corners share one normal.
        Mesh& m = mMeshes[record];
        m.mPositions = {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}};
        m.mNormals = {{0, 0, 1}};
        m.mUvs = std::move(uvs);
        m.mCornerPosition = {0, 1, 2};
        m.mCornerNormal = {0, 0, 0};
        m.mCornerUv = {0, 1, 2};
    }
    std::map<int32_t, Mesh> mMeshes;
    std::vector<int32_t> mAsked;
    std::function<void()> mOnAppend;
};

// The capability ids of the names the regions look for.
class cFakeBuildServices final : public ISkinBuildServices
{
public:
    bool OrderSkinParts(const std::vector<SkinPartOrderEntry>&, std::vector<int32_t>&, int32_t&) override
    {
        return false;
    }
    uint32_t FindCapabilityValue(uint32_t) override { return 0; }
    uint32_t FindCapabilityId(const char* name) override
    {
        const std::string n = name;
        if (n == "foot")
            return 0x100;
        if (n == "grasper")
            return 0x101;
        if (n == "poke")
            return 0x102;
        if (n == "bash")
            return 0x103;
        if (n == "slash")
            return 0x104;
        // Names outside the five known ones get 0, which is distinct from each id above.
        return 0;
    }
    bool HasBlockData(uint32_t, uint32_t) override { return false; }
    bool GetPartBox(uint32_t, uint32_t, const float*, uint32_t, float*, float*) override { return false; }
    bool TorsoClearsGround(ISkinRigblock* const*, int32_t) override { return false; }
};

// A creature skin with part records (and a property list each) and a mesh.
inline cCreatureSkin* MakeSkin(const std::vector<SkinPartRecord>& records, cSkinMesh* mesh)
{
    // The skin is returned with one reference, which the caller must release.
    auto* skin = new cCreatureSkin();
    skin->AddRef();
    auto* data = new cSkinPartData();
    data->mRecords = records;
    skin->mPartData = data;
    data->AddRef();
    // One property list and one rectangle per record, pushed in record order, so that index i
    // means the same part in all three arrays.
    for (size_t i = 0; i < records.size(); ++i) {
        auto* list = new cPropertyList();
        list->AddRef();
        skin->mPartPropertyLists.push_back(list);
        skin->mPartRects.push_back({0.5f, 0.5f, 1.0f, 1.0f});
    }
    // A null mesh is allowed and leaves the skin without one.
    if (mesh)
        skin->SetSkinMesh(mesh);
    return skin;
}

inline SkinPartRecord Record(uint8_t kind, int16_t parent, float length = 1.0f, uint16_t flags = 0)
{
    // Fields not set here are zero. Elements 0, 4 and 8 are the diagonal of a 3 x 3 matrix, so the
    // rotation is the identity; a parent of -1 is what the tests pass for a part without one.
    SkinPartRecord r{};
    r.mKind = kind;
    r.mParent = parent;
    r.mLength = length;
    r.mFlags = flags;
    r.mScale = 1.0f;
    r.mRotation[0] = r.mRotation[4] = r.mRotation[8] = 1.0f;
    return r;
}

} // namespace Skinner::Testing
