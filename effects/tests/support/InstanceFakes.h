/*
 * Stands in for both neighbours of an effect instance: the components below it and the host above
 * it. The component keeps one text log for start, stop, visibility and pause, so their relative
 * order can be checked, and typed lists for the numeric calls. The host answers from fields the
 * test sets and notes the entry lookups.
 */
#pragma once
// Test tools of effect instances: a component that records what it is told and answers
// IsActive as the test sets it, and a host with a settable view, state and entry table.

#include "effects/IComponent.h"
#include "effects/IEffectHost.h"
#include "effects/core/EffectRecord.h"

#include "graphics/core/maths/Transform.h"

#include <string>
#include <vector>

namespace PlexaTest
{

class cLoggingComponent final : public Plexa::IComponent
{
public:
    void Start(int32_t value) override
    {
        ++mStarts;
        mLog.push_back("Start " + std::to_string(value));
    }
    void Stop(int32_t value) override
    {
        ++mStops;
        mLog.push_back("Stop " + std::to_string(value));
    }
    // Stopping does not change this answer: it stays true until the test clears mActive. That is
    // how a test plays a component that is still finishing after a soft stop, which the world
    // keeps in its slot.
    bool IsActive() const override { return mActive; }
    // The two lists grow together, so the same index in both belongs to the same call. mPhases
    // holds the strength argument.
    void Update(float dt, float strength, Plexa::FrameStatistics*) override
    {
        mSteps.push_back(dt);
        mPhases.push_back(strength);
    }
    void SetTransforms(const Transform& local, const Transform& parent) override
    {
        mLocal.Copy(local);
        mParent.Copy(parent);
        ++mTransformCalls;
    }
    // Ids are kept for each call, but values only for the latest one. The id is noted even when
    // mAccept makes the answer false.
    bool SetFloatParam(int32_t id, const float* values, int32_t count) override
    {
        mFloatKinds.push_back(id);
        mLastFloats.assign(values, values + count);
        return mAccept;
    }
    bool SetIntParam(int32_t id, const int32_t*, int32_t) override
    {
        mIntKinds.push_back(id);
        return mAccept;
    }
    bool SetObjectParam(int32_t id, void*) override
    {
        mObjectKinds.push_back(id);
        return mAccept;
    }
    void SetVisible(bool visible) override { mLog.push_back(visible ? "Visible 1" : "Visible 0"); }
    void SetPaused(bool paused) override { mLog.push_back(paused ? "Paused 1" : "Paused 0"); }
    void SetDescription(void* description) override { mDescriptions.push_back(description); }

    // Start and Stop leave this untouched.
    bool mActive = true;
    bool mAccept = true;
    int mStarts = 0;
    int mStops = 0;
    int mTransformCalls = 0;
    std::vector<std::string> mLog;
    std::vector<float> mSteps;
    std::vector<float> mPhases;
    std::vector<int32_t> mFloatKinds;
    std::vector<float> mLastFloats;
    std::vector<int32_t> mIntKinds;
    std::vector<int32_t> mObjectKinds;
    std::vector<void*> mDescriptions;
    Transform mLocal;
    Transform mParent;
};

class cFakeEffectHost final : public Plexa::IEffectHost
{
public:
    const Plexa::EffectViewData* GetEffectView() override { return mHasView ? &mView : nullptr; }
    int32_t GetHostState() const override { return mState; }
    // One table answers for any effectRef, which is only noted. The lookup is logged before the
    // range check, so an index that yields null is still seen. The returned pointer is into
    // mEntries and is lost when that vector grows.
    const Plexa::EffectComponentEntry* GetComponentEntry(int32_t effectRef, int32_t entryIndex) override
    {
        mEntryAsks.push_back({effectRef, entryIndex});
        if (entryIndex < 0 || size_t(entryIndex) >= mEntries.size())
            return nullptr;
        return &mEntries[size_t(entryIndex)];
    }

    // Cleared by a test to play a host without a view; GetEffectView then returns null.
    bool mHasView = true;
    Plexa::EffectViewData mView;
    int32_t mState = 0;
    std::vector<Plexa::EffectComponentEntry> mEntries;
    std::vector<std::pair<int32_t, int32_t>> mEntryAsks;
};

} // namespace PlexaTest
