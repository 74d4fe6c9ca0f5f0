/*
 * Lets a test see what the manager does to components by replacing them with ones that write down
 * the calls they get. SetUp registers their factory and starts the manager; a test then adds
 * effects, calls Load, starts instances with Play and advances time with Frame. Components enter a
 * shared list when constructed and leave it when destroyed, so ComponentsOf can find them by
 * description id and TearDown can tell whether one outlived its test.
 */
#pragma once
// Test tools of the effects manager and worlds: a recording component type (registered as
// component type 40 for the life of the fixture), a recording view provider and decal manager,
// a bare graphics host as the resource registry, and a fixture with a started manager and one
// collection whose effects the tests add.

#include "effects/ComponentRegistry.h"
#include "effects/IGraphicsHost.h"
#include "effects/core/EffectCollection.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"
#include "effects/core/VisualEffect.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace PlexaTest
{

using namespace Plexa;

// The slot must not belong to a type that a test needs: SetUp replaces its factory and TearDown
// blanks the whole registration.
inline constexpr uint32_t kRecordingType = 40;

// The description of a recording component: its id, and what its components do each update.
class cRecordingDescription final : public cDescription
{
public:
    explicit cRecordingDescription(int id) : mId(id) {}
    int mId;
    // Copied when a component is constructed, so set it before the effect is created; a later
    // change does not reach live components.
    uint32_t mParticlesPerUpdate = 0; // added to counter 4
};

class cRecordingComponent;
// One list for the whole test program, even when several sources include this header. It holds
// plain pointers and owns nothing.
inline std::vector<cRecordingComponent*>& LiveComponents()
{
    static std::vector<cRecordingComponent*> live;
    return live;
}

// The private destructor keeps components off the stack and stops tests from deleting them
// directly; they end through their references.
class cRecordingComponent final : public IComponent
{
public:
    // Without a description the id is -1, which no description of the fixture uses, and nothing is
    // added to the counter.
    explicit cRecordingComponent(const cRecordingDescription* description)
        : mId(description ? description->mId : -1), mParticles(description ? description->mParticlesPerUpdate : 0)
    {
        LiveComponents().push_back(this);
    }

    void Attach(cEffectsWorld* world, cEffectsManager*, const EffectParams*) override { mWorld = world; }
    // Only logged: the world, the view and the active flag keep their last values, so a test can
    // still read them afterwards.
    void Detach() override { mLog.push_back("detach"); }
    void AttachDrawing(IEffectsDraw* draw, const EffectViewData* view) override
    {
        mDraw = draw;
        mView = view;
    }
    void Start(int32_t arg) override
    {
        mLog.push_back("start " + std::to_string(arg));
        mActive = true;
    }
    // A soft stop (0) leaves the component active, like one that is still running out; only a
    // nonzero value ends it. A test that wants it to finish after a soft stop clears mActive
    // itself.
    void Stop(int32_t hard) override
    {
        mLog.push_back("stop " + std::to_string(hard));
        if (hard)
            mActive = false;
    }
    bool IsActive() const override { return mActive; }
    void Update(float dt, float fade, FrameStatistics* counters) override
    {
        ++mUpdates;
        mLastDt = dt;
        mLastFade = fade;
        if (counters)
            counters->mWords[4] += mParticles;
        // The three wind values are copied, so a test can compare what this update saw even after
        // the settings change.
        if (mWorld)
            mSeenWind.assign(mWorld->GetSettings()->mDirections.mWind.mBase,
                             mWorld->GetSettings()->mDirections.mWind.mBase + 3);
        if (mView)
            mSeenViewWind.assign(mView->mEnvironment[0], mView->mEnvironment[0] + 3);
        // The hook runs last so that it finds this update's values already recorded. An empty
        // std::function would throw if called, hence the check.
        if (mOnUpdate)
            mOnUpdate(*this);
    }
    bool SetFloatParam(int32_t index, const float* values, int32_t count) override
    {
        // The values are copied because the caller's array need not outlive the call. Any index is
        // accepted.
        mFloatParams.push_back({index, std::vector<float>(values, values + count)});
        return true;
    }
    bool SetIntParam(int32_t index, const int32_t* values, int32_t count) override
    {
        mIntParams.push_back({index, std::vector<int32_t>(values, values + count)});
        return true;
    }
    bool SetObjectParam(int32_t kind, void* object) override
    {
        mObjects.push_back({kind, object});
        return true;
    }
    void SetVisible(bool visible) override { mLog.push_back(visible ? "visible" : "hidden"); }
    void SetPartner(void* next) override { mNext = next; }

    int mId;
    uint32_t mParticles;
    cEffectsWorld* mWorld = nullptr;
    IEffectsDraw* mDraw = nullptr;
    const EffectViewData* mView = nullptr;
    bool mActive = false;
    int mUpdates = 0;
    // No update has come yet while this is -1, which differs from an update with a time step of 0.
    float mLastDt = -1.0f;
    float mLastFade = -1.0f;
    void* mNext = nullptr;
    std::vector<std::string> mLog;
    std::vector<std::pair<int32_t, std::vector<float>>> mFloatParams;
    std::vector<std::pair<int32_t, std::vector<int32_t>>> mIntParams;
    std::vector<std::pair<int32_t, void*>> mObjects;
    std::vector<float> mSeenWind;
    std::vector<float> mSeenViewWind; // the view's first environment vector in the last update
    std::function<void(cRecordingComponent&)> mOnUpdate;

private:
    // Keeps the list free of dangling pointers and is what the leak check in TearDown rests on.
    ~cRecordingComponent() override { std::erase(LiveComponents(), this); }
};

// The live components of description id, in creation order.
inline std::vector<cRecordingComponent*> ComponentsOf(int id)
{
    // A snapshot without references: its pointers dangle once the components are destroyed, so ask
    // again after frames that may end effects.
    std::vector<cRecordingComponent*> found;
    for (cRecordingComponent* c : LiveComponents())
        if (c->mId == id)
            found.push_back(c);
    return found;
}

inline IComponent* CreateRecording(cDescription* description)
{
    // The cast is unchecked. It holds because the fixture adds only recording descriptions under
    // this type; another class added under it would be misread.
    auto* component = new cRecordingComponent(static_cast<const cRecordingDescription*>(description));
    component->AddRef();
    return component;
}

class cBareHost final : public IGraphicsHost
{
public:
    int32_t AddRef() override { return ++mRefs; }
    // Never deletes, because the host is a plain member of the fixture. The count starts at 1 for
    // that owner, so it is back at 1 when all other references are returned.
    int32_t Release() override { return --mRefs; }
    int32_t mRefs = 1;
};

class cRecordingViewProvider final : public IEffectsViewProvider
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void FillViewSettings(GlobalEffectSettings& settings) override
    {
        ++mFills;
        // A test moves the reference point for detail levels by changing mReference before the
        // next fill.
        for (int i = 0; i < 3; ++i)
            settings.mView.mLodReference[i] = mReference[i];
    }
    int32_t mRefs = 1;
    int mFills = 0;
    float mReference[3] = {0.0f, 0.0f, 0.0f};
};

class cRecordingDecalManager final : public IDecalManager
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void UpdateFrame() override { ++mUpdates; }
    int32_t mRefs = 1;
    int mUpdates = 0;
};

inline uint32_t NameId(const char* name)
{
    // Case is ignored, so names that differ only in case share one id.
    return Zo::StdC::FNV1HashString8NoCase(name);
}

// An entry of the recording type using description id, in levels [min, max).
inline EffectComponentEntry Entry(int32_t descriptionIndex, uint8_t min = 1, uint8_t max = 255, uint32_t flags = 0)
{
    EffectComponentEntry entry;
    entry.mType = kRecordingType;
    entry.mDescriptionIndex = descriptionIndex;
    entry.mLodMin = min;
    entry.mLodMax = max;
    entry.mFlags = flags;
    return entry;
}

class EffectsFixture : public ::testing::Test
{
protected:
    // The factory is registered and the registry set before Init. The fixture takes its own
    // reference to the collection, so the collection outlives the manager's release in TearDown.
    void SetUp() override
    {
        ComponentTypes()[kRecordingType].createInstance = &CreateRecording;
        mManager = new cEffectsManager();
        mManager->SetResourceRegistry(&mHost);
        ASSERT_TRUE(mManager->Init());
        mCollection = new cEffectCollection();
        mCollection->AddRef();
        // Added in id order, so the index given to Entry is also the id given to ComponentsOf:
        // Entry(3) makes components found by ComponentsOf(3).
        for (int id = 0; id < 16; ++id)
            mDescriptions.push_back(new cRecordingDescription(id));
        for (cRecordingDescription* d : mDescriptions)
            mCollection->AddDescription(kRecordingType, d);
    }
    void TearDown() override
    {
        // A test may release the manager itself if it then sets the pointer to null.
        if (mManager)
            mManager->Release();
        mCollection->Release();
        ComponentTypes()[kRecordingType] = ComponentTypeRegistration{};
        // Checked after both releases, since components may live until then. The list is cleared
        // afterwards so that a leak fails this test and not the following ones too.
        EXPECT_TRUE(LiveComponents().empty());
        LiveComponents().clear();
    }

    // Adds an effect under the name (its id: the name's FNV-1 id, group 0); its index.
    int32_t AddEffect(const char* name, const EffectRecord& record)
    {
        const int32_t index = mCollection->AddEffect(record);
        mCollection->SetEffectName(name, index);
        return index;
    }
    // The collection joins the manager (after the effects are added).
    void Load() { ASSERT_TRUE(mManager->AddCollection(mCollection)); }
    cEffectsWorld& World() { return *mManager->GetDefaultWorld(); }
    // A started instance of the named effect; the test holds one reference.
    cVisualEffect* Play(const char* name)
    {
        cVisualEffect* effect = nullptr;
        // ASSERT_TRUE needs a function returning void, so a failure here is recorded and the test
        // goes on with a null effect.
        EXPECT_TRUE(mManager->CreateEffect(NameId(name), 0, &effect)) << name;
        if (effect)
            effect->Start(0);
        return effect;
    }
    void Frame(float dt = 0.1f) { mManager->Update(dt, dt); }

    cBareHost mHost;
    cEffectsManager* mManager = nullptr;
    cEffectCollection* mCollection = nullptr;
    std::vector<cRecordingDescription*> mDescriptions;
};

} // namespace PlexaTest
