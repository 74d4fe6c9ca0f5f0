/*
 * Stands in for the effect system so that a test can see which calls were made and in what order.
 * The manager and the world both build a RecordingEffect per creation request, keep it in mMade
 * and lend out a raw pointer with one reference counted. The effect appends each recorded call as
 * text to mCalls, so a test can compare whole sequences such as "start 0", "transform", "stop 1".
 * Lent pointers end with the manager or world that made them, whatever their reference count.
 */
#pragma once
// Recording effects for the animation tests: instances that record what they are told and
// hand back a transform of their own, a manager published as the App's effects manager for
// its life (its own instances, or none while mCreates is false) and a world of its own.

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/effects/EffectsManager.h"
#include "effects/IEffectsWorld.h"
#include "graphics/core/maths/Transform.h"

#include <memory>
#include <string>
#include <vector>

namespace AnimTesting {

class RecordingEffect final : public IEffectInstance
{
public:
    explicit RecordingEffect(uint32_t id) : mId(id) {}
    int32_t AddRef() override { return ++mRefs; }
    // Only counts: reaching zero deletes nothing. A balanced user brings mRefs back to 0, and a
    // negative value shows one release too many.
    int32_t Release() override { return --mRefs; } // owned by its maker
    bool StartEffect(int32_t mode) override
    {
        mCalls.push_back("start " + std::to_string(mode));
        return true;
    }
    bool StopEffect(int32_t mode) override
    {
        mCalls.push_back("stop " + std::to_string(mode));
        return mStopAnswer;
    }
    void SetTransform(const Transform& transform) override
    {
        mTransform.Copy(transform);
        mCalls.push_back("transform");
    }
    void GetTransform(Transform& out) override { out.Copy(mTransform); }
    void SetHidden(bool) override {}
    void SetOwner(int32_t, void*) override {}
    bool SetPointerParameter(int32_t kind, const void* pointer, int32_t flag) override
    {
        mCalls.push_back("pointer " + std::to_string(kind) + " " + std::to_string(flag));
        // Keeps the address alone, so what it points to may have changed or gone by the time a
        // test looks. SetFloatParameter copies the number instead and needs a valid pointer during
        // the call.
        mPointers.push_back(pointer);
        return true;
    }
    bool SetFloatParameter(int32_t kind, const float* value, int32_t flag) override
    {
        mCalls.push_back("float " + std::to_string(kind) + " " + std::to_string(flag));
        mFloats.push_back(*value);
        return true;
    }

    uint32_t mId;
    int32_t mRefs = 0;
    // What StopEffect returns; the call is recorded whichever answer is set.
    bool mStopAnswer = true;
    Transform mTransform;
    std::vector<std::string> mCalls;
    std::vector<const void*> mPointers;
    std::vector<float> mFloats;
};

class RecordingEffectsWorld final : public IEffectsWorld
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    bool CreateEffect(uint32_t keyInstance, IEffectInstance*& out) override
    {
        // Each effect has its own allocation, so growth of the vector moves the owners and leaves
        // pointers lent earlier valid.
        mMade.push_back(std::make_unique<RecordingEffect>(keyInstance));
        out = mMade.back().get();
        out->AddRef();
        return true;
    }
    std::vector<std::unique_ptr<RecordingEffect>> mMade;
};

class RecordingEffectsManager final : public EffectsManager
{
public:
    // The initializer fetches the current manager before the body replaces it. Nested managers
    // therefore have to be destroyed in reverse order, or the destructor would put back one that
    // is already gone.
    RecordingEffectsManager() : mPrevious(GetEffectsManager()) { SetEffectsManager(this); }
    ~RecordingEffectsManager() { SetEffectsManager(mPrevious); }

    void Update(float, float) override {}
    void SetEffectFlag(int32_t, bool) override {}
    int32_t ListDependencies(uint32_t, uint32_t, PreloadItem*, int32_t) override { return 0; }
    void SetParticleMotionCallback(int32_t, ParticleMotionCallback) override {}
    bool CreateEffect(uint32_t effectId, IEffectInstance*& out) override
    {
        // Cleared before the mCreates test, so a refused creation leaves the caller with null and
        // not an old pointer.
        out = nullptr;
        if (!mCreates)
            return false;
        mMade.push_back(std::make_unique<RecordingEffect>(effectId));
        out = mMade.back().get();
        out->AddRef();
        return true;
    }

    bool mCreates = true;
    std::vector<std::unique_ptr<RecordingEffect>> mMade;

private:
    EffectsManager* mPrevious;
};

} // namespace AnimTesting
