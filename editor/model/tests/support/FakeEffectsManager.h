/*
 * Hands out effect instances that play nothing but log the calls made on them, so tests can check
 * which effects were started, where and in what order. The manager keeps each instance it made, in
 * order of creation, so the log can still be read after the code under test has let go of it.
 */
#pragma once
// An effects manager for editor tests: makes recording effect instances (or none while
// mCreates is false) and is published as the App's effects manager for its life.

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/effects/EffectsManager.h"
#include "effects/IEffectsWorld.h"

#include <memory>
#include <string>
#include <vector>

class FakeEffectInstance final : public IEffectInstance
{
public:
    explicit FakeEffectInstance(uint32_t id) : mId(id) {}
    int32_t AddRef() override { return ++mRefCount; }
    // Reaching zero deletes nothing; the count only shows a test whether references are balanced.
    int32_t Release() override { return --mRefCount; } // owned by the manager
    bool StartEffect(int32_t mode) override
    {
        mCalls.push_back("start " + std::to_string(mode));
        return true;
    }
    bool StopEffect(int32_t mode) override
    {
        mCalls.push_back("stop " + std::to_string(mode));
        return true;
    }
    void SetTransform(const Transform& transform) override
    {
        // The transform is copied, so a test sees the last one set even after the caller's is
        // gone.
        mTransform.Copy(transform);
        mCalls.push_back("transform");
    }
    void SetHidden(bool hidden) override { mCalls.push_back(hidden ? "hide" : "show"); }
    void SetOwner(int32_t, void*) override {}

    uint32_t mId;
    int32_t mRefCount = 0;
    Transform mTransform;
    std::vector<std::string> mCalls;
};

class FakeEffectsManager final : public EffectsManager
{
public:
    // Publishing happens in the constructor, so the fake must exist before the code under test
    // asks for an effect. The destructor leaves the slot null.
    FakeEffectsManager() { SetEffectsManager(this); }
    ~FakeEffectsManager() { SetEffectsManager(nullptr); }

    void Update(float, float) override {}
    void SetEffectFlag(int32_t, bool) override {}
    int32_t ListDependencies(uint32_t, uint32_t, PreloadItem*, int32_t) override { return 0; }
    void SetParticleMotionCallback(int32_t, ParticleMotionCallback) override {}
    bool CreateEffect(uint32_t effectId, IEffectInstance*& out) override
    {
        // The output is cleared first, so a refused creation gives null and not the caller's old
        // pointer.
        out = nullptr;
        if (!mCreates)
            return false;
        mMade.push_back(std::make_unique<FakeEffectInstance>(effectId));
        out = mMade.back().get();
        // The caller receives one reference, as from a real creation call, and is expected to
        // release it.
        out->AddRef();
        return true;
    }

    bool mCreates = true;
    // Held by pointer so that instances already handed out keep their address when the vector
    // grows.
    std::vector<std::unique_ptr<FakeEffectInstance>> mMade;
};
