/*
 * Keeps what effects code asks of its renderer in public vectors, so a test can drive a component
 * and then read back what it did. A set or model handle is an index into mSets or mSingleModels,
 * and entries are not erased there: a release sets mReleased and leaves the rest readable. Texture
 * and model particle sets share one table, with Create and Bounds doing the work for both. Screen
 * filters have their own counter and are kept as lists of calls, not as objects. The m… switches
 * and answers are meant to be set before the code under test calls in.
 */
#pragma once
// A recording effects renderer for component tests: particle sets and single models get
// handles from 0 up and their calls are kept (model creation fails when the test says so);
// the light registry is the test's (none by default); view offsets, screen effects (refused
// when the test says so) and their updates, signals and removals are kept, and the camera link
// is the one the test gives; the rest does nothing. Tests may derive from it to add the
// renderer's other interfaces.

#include "graphics/objects/IEffectsRenderer.h"

#include "graphics/core/maths/Transform.h"

#include <cstring>
#include <utility>
#include <vector>

namespace Plexa::Testing
{

class cFakeEffectsDraw : public IEffectsDraw
{
public:
    // One particle set as last told. The owner is a bare pointer with no reference added, so it
    // has to outlive any use a test makes of it.
    struct Set
    {
        IParticleSetOwner* mOwner = nullptr;
        DrawSettings mSettings;
        bool mModels = false;
        bool mReleased = false;
        bool mActive = false;
        float mBounds[6] = {};
        float mSize = 0.0f;
    };

    // The count starts at 1 and reaching 0 deletes nothing, so the fake can live on the stack and
    // a test can compare mRefs with 1 to check that references balance.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    // Copies the whole table and returns the number of leading offsets that are not negative. The
    // default {0, 12, 16, -1, ...} gives 3.
    uint32_t GetParticleVertexLayout(uint32_t kind, int32_t offsets[8]) override
    {
        mLayoutKinds.push_back(kind);
        // The size is taken from the member array, since the parameter offsets is really a pointer
        // and its sizeof would be a pointer's.
        std::memcpy(offsets, mLayout, sizeof(mLayout));
        uint32_t count = 0;
        // The bound is tested first, so a table with eight used offsets ends at 8 without reading
        // past it.
        while (count < 8 && mLayout[count] >= 0)
            ++count;
        return count;
    }
    // A refusal leaves handle as it was and adds no Set, so the next successful set still gets the
    // next index. Only texture sets can be refused; model sets always succeed.
    bool CreateTextureParticleSet(IParticleSetOwner* owner, const DrawSettings& settings, int32_t& handle) override
    {
        if (mRefuseTextureSets)
            return false;
        return Create(owner, settings, false, handle);
    }
    bool CreateModelParticleSet(IParticleSetOwner* owner, const DrawSettings& settings, int32_t& handle) override
    {
        return Create(owner, settings, true, handle);
    }
    // The entry stays in place, because removing it would shift the handles of the sets made after
    // it. A handle outside the table makes at() throw, which shows up as a failing test.
    void ReleaseTextureParticleSet(int32_t handle) override { mSets.at(size_t(handle)).mReleased = true; }
    void ReleaseModelParticleSet(int32_t handle) override { mSets.at(size_t(handle)).mReleased = true; }
    // The two kinds are not told apart here: a handle of either kind reaches the same entry, and a
    // test that cares checks mModels.
    void SetTextureParticleSetBounds(int32_t handle, const float box[6], float size) override { Bounds(handle, box, size); }
    void SetModelParticleSetBounds(int32_t handle, const float box[6], float size) override { Bounds(handle, box, size); }
    void SetTextureParticleSetActive(int32_t handle, bool active) override { mSets.at(size_t(handle)).mActive = active; }
    void SetModelParticleSetActive(int32_t handle, bool active) override { mSets.at(size_t(handle)).mActive = active; }
    bool SetEntryShaderData(const EntryShaderDataTarget& target) override
    {
        mShaderData.push_back(target);
        return true;
    }
    void FillViewData(EffectsViewCamera&) override { }
    uint32_t ChooseParticleKind(const uint32_t*) override { return mChosenKind; }
    void SetTextureParticleSetTint(int32_t, const float*, float) override { }
    void SetModelParticleSetTint(int32_t, const float*, float) override { }
    // The handle is the index of the model just added: 0 for the first, 1 for the second. When
    // told to fail, nothing is recorded and handle is not written.
    bool CreateSingleModel(uint64_t key, int32_t& handle, float scale) override
    {
        if (!mSingleModelsSucceed)
            return false;
        SingleModel model;
        model.mKey = key;
        model.mScale = scale;
        mSingleModels.push_back(model);
        handle = int32_t(mSingleModels.size() - 1);
        return true;
    }
    void ReleaseSingleModel(int32_t handle) override { Model(handle).mReleased = true; }
    void SetSingleModelVisible(int32_t handle, bool visible) override { Model(handle).mVisible = visible; }
    // The count lets a test tell a transform sent twice with equal values from one sent once.
    void SetSingleModelTransform(int32_t handle, const Transform& transform) override
    {
        Model(handle).mTransform = transform;
        ++Model(handle).mTransformCalls;
    }
    void SetSingleModelColor(int32_t handle, const float* color, float alpha) override
    {
        SingleModel& model = Model(handle);
        // Copies three floats at the time of the call, so the caller's array may change
        // afterwards; alpha travels separately.
        std::memcpy(model.mColor, color, sizeof(model.mColor));
        model.mAlpha = alpha;
    }
    void SetSingleModelCustom(int32_t handle, uint32_t id, float value) override
    {
        // Values are appended and not merged by id, so repeated ids stay visible in call order.
        Model(handle).mCustom.push_back({id, value});
    }
    void SetSingleModelMaterial(int32_t handle, uint64_t key) override { Model(handle).mMaterial = key; }
    // No reference is taken, unlike what a holder of a counted object would do; tests compare the
    // pointer only.
    void SetSingleModelOwner(int32_t handle, Zo::COM::IRefCount* owner) override { Model(handle).mOwner = owner; }
    void OffsetView(float x, float y) override { mOffsets.push_back({x, y}); }
    ICameraLink* GetCameraLink() override { return mCamera; }
    // The request is noted before the refusal is looked at, so refused attempts are counted too. A
    // refusal uses up no handle: after one success and one refusal, the next success gets 1.
    bool StartScreenFilter(const uint8_t* request, int32_t& handle) override
    {
        // Only the address is kept, so the bytes behind it must still exist if a test wants to
        // read them later.
        mScreenRequests.push_back(request);
        if (mRefuseScreens)
            return false;
        handle = mNextScreen++;
        return true;
    }
    void SetScreenFilterParams(int32_t handle, const float* colour, float strength, float second) override
    {
        mScreenUpdates.push_back({handle, {colour[0], colour[1], colour[2]}, strength, second});
    }
    void SetScreenGrab(int32_t handle, int32_t value) override { mScreenSignals.push_back({handle, value}); }
    void StopScreenFilter(int32_t handle) override { mScreenRemovals.push_back(handle); }
    bool Initialize(uint32_t) override { return false; }
    bool Shutdown() override { return false; }
    void UpdateScreenFilters(uint32_t) override { }
    void SetViewer(cViewer*, IGameCameraControl*) override { }
    void SetLayerTarget(uint32_t, uint64_t) override { }
    void SetLightRegistry(ILightSampleRegistry*) override { }
    void SetPointer(int32_t, int32_t, bool, bool, bool) override { }
    void SetUseDefaults(bool) override { }
    void SetUsePositionOverride(bool) override { }
    void SetPositionOverride(const float*) override { }
    ILightSampleRegistry* GetLightRegistry() override { return mLightRegistry; }
    uint32_t GetActiveScreenFilters(int32_t*, uint32_t) override { return 0; }
    uint64_t GetLayerTarget() override { return 0; }
    IEffectsStageHook* GetStageHook() override { return nullptr; }
    uint32_t ChooseMaterialVertexKind(uint64_t, uint32_t, uint32_t, uint32_t) override { return 0; }
    // A single model as last told. mMaterial starts with all bits set, so a test can tell a
    // material key of 0 from no call at all.
    struct SingleModel
    {
        uint64_t mKey = 0;
        float mScale = 0.0f;
        bool mReleased = false;
        bool mVisible = false;
        Transform mTransform;
        int32_t mTransformCalls = 0;
        float mColor[3] = {};
        float mAlpha = 0.0f;
        uint64_t mMaterial = ~0ull;
        Zo::COM::IRefCount* mOwner = nullptr;
        std::vector<std::pair<uint32_t, float>> mCustom;
    };
    // The reference is good until the next CreateSingleModel, which may move the vector's storage.
    // A bad handle throws.
    SingleModel& Model(int32_t handle) { return mSingleModels.at(size_t(handle)); }

    // Filled by position in SetScreenFilterParams, so the order of the members matters.
    struct ScreenUpdate
    {
        int32_t mHandle;
        float mColour[3];
        float mStrength;
        float mSecond;
    };

    int32_t mRefs = 1;
    std::vector<std::pair<float, float>> mOffsets;
    ICameraLink* mCamera = nullptr;
    bool mRefuseScreens = false;
    // Counted apart from sets and models, so a screen handle 0 may exist beside a set 0 and a
    // model 0.
    int32_t mNextScreen = 0;
    std::vector<const uint8_t*> mScreenRequests;
    std::vector<ScreenUpdate> mScreenUpdates;
    std::vector<std::pair<int32_t, int32_t>> mScreenSignals;
    std::vector<int32_t> mScreenRemovals;
    bool mSingleModelsSucceed = true;
    bool mRefuseTextureSets = false;
    // What GetParticleVertexLayout answers for every kind.
    int32_t mLayout[8] = {0, 12, 16, -1, -1, -1, -1, -1};
    uint32_t mChosenKind = 0;
    ILightSampleRegistry* mLightRegistry = nullptr;
    std::vector<SingleModel> mSingleModels;
    std::vector<Set> mSets;
    std::vector<uint32_t> mLayoutKinds;
    std::vector<EntryShaderDataTarget> mShaderData;

private:
    // Shared by both kinds of set. The settings are copied into the entry, and the new entry's
    // index becomes the handle.
    bool Create(IParticleSetOwner* owner, const DrawSettings& settings, bool models, int32_t& handle)
    {
        Set set;
        set.mOwner = owner;
        set.mSettings = settings;
        set.mModels = models;
        mSets.push_back(set);
        handle = int32_t(mSets.size() - 1);
        return true;
    }
    void Bounds(int32_t handle, const float box[6], float size)
    {
        Set& set = mSets.at(size_t(handle));
        // Six floats are copied, sized by the member because box is only a pointer here.
        std::memcpy(set.mBounds, box, sizeof(set.mBounds));
        set.mSize = size;
    }
};

} // namespace Plexa::Testing
