// The sequence component with a host that makes recording effects, and the decal component
// with a recording decal layer.
#include "effects/components/DecalRuntime.h"
#include "effects/components/SequenceRuntime.h"
#include "effects/IMapInfo.h"
#include "effects/core/EffectMaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Plexa;

namespace
{

// An effect that never ends by itself: after a soft stop the test clears mRunning to play the part
// of an effect that has finished.
class cFakeEffect final : public IComponent
{
public:
    explicit cFakeEffect(int32_t index) : mIndex(index) {}
    void Start(int32_t value) override
    {
        mRunning = true;
        mStartValue = value;
    }
    // A soft stop lets the effect finish: it keeps running until the test ends it.
    void Stop(int32_t hard) override
    {
        if (hard)
            mRunning = false;
        // Each stop is logged with its argument, so {0} reads as one soft stop, {1} as one hard
        // stop and an empty list as none.
        mStops.push_back(hard);
    }
    bool IsActive() const override { return mRunning; }
    void SetVisible(bool visible) override { mVisible = visible; }
    int32_t mIndex;
    bool mRunning = false;
    bool mVisible = true;
    int32_t mStartValue = -1;
    std::vector<int32_t> mStops;
};

// Makes a fake for each effect the sequence asks for and keeps them in order of creation, so
// mMade[n] is the n-th effect started, not the effect of step n.
class cEffectHost final : public IComponentHost
{
public:
    IMapInfo* GetMap(uint64_t) override { return nullptr; }
    IComponent* CreateComponent(int32_t type, int32_t index, int32_t creationValue) override
    {
        EXPECT_EQ(type, 0);
        // The 3 given to the runtime's constructor in SequenceHeld, which must be passed on
        // unchanged to the effects it makes.
        EXPECT_EQ(creationValue, 3);
        auto* effect = new cFakeEffect(index);
        // This first reference goes to the caller. With the second one the test can still inspect
        // an effect that the sequence has already released.
        effect->AddRef();
        effect->AddRef(); // the test's own
        mMade.push_back(effect);
        return effect;
    }
    cDescription* FindDescription(int32_t, int32_t, int32_t) override { return nullptr; }
    ~cEffectHost()
    {
        for (cFakeEffect* e : mMade)
            e->Release();
    }
    std::vector<cFakeEffect*> mMade;
};

// Owns a sequence runtime with its host. The destructor body releases the runtime before the
// member mHost is destroyed, so the runtime can still reach its effects and host while it goes.
// The description is held by pointer and must outlive this object.
struct SequenceHeld
{
    explicit SequenceHeld(SequenceDescription& d) : mSequence(new cSequenceRuntime(&d, 3))
    {
        mSequence->AddRef();
        // The host is set before Attach and before any update, since the steps need it to create
        // their effects.
        mSequence->UseHost(&mHost);
        mSequence->Attach(nullptr, nullptr, nullptr);
    }
    ~SequenceHeld() { mSequence->Release(); }
    cSequenceRuntime* operator->() const { return mSequence; }
    cEffectHost mHost;
    cSequenceRuntime* mSequence;
};

TEST(SequenceRuntime, AFirstStepOfZeroSecondsAdvances)
{
    SequenceDescription d;
    // Each step is {{minimum, maximum seconds}, effect index}.
    d.mSteps = {{{0.0f, 0.0f}, 10}, {{1.0f, 1.0f}, 11}};
    SequenceHeld s(d);
    s->Start(0);
    s->Update(0.1f, 0.0f, nullptr); // step 0 starts effect 10 and lasts 0 s
    s->Update(0.1f, 0.0f, nullptr); // step 1 replaces it
    s->Update(0.1f, 0.0f, nullptr); // step 1 lasts until 1.0 s
    ASSERT_EQ(s.mHost.mMade.size(), 2u);
    EXPECT_EQ(s.mHost.mMade[0]->mIndex, 10);
    EXPECT_EQ(s.mHost.mMade[1]->mIndex, 11);
    // Without the hard-stop flag a replaced effect gets a soft stop, logged as 0.
    EXPECT_EQ(s.mHost.mMade[0]->mStops, std::vector<int32_t>{0});
    // The soft-stopped effect stays in the finishing list until it ends.
    ASSERT_EQ(s->mFinishing.size(), 1u);
    s->Update(1.0f, 0.0f, nullptr); // past the last step without loop
    EXPECT_FALSE(s->mRunning);
    EXPECT_TRUE(s->IsActive()); // the finishing effect (fakes never end by themselves)
    // Ends the fake by hand. The next update drops it from the finishing list, and only then does
    // the sequence report itself inactive.
    s.mHost.mMade[0]->mRunning = false;
    s->Update(0.1f, 0.0f, nullptr);
    EXPECT_FALSE(s->IsActive());
}

TEST(SequenceRuntime, AWaitWithoutEffectEndsNextUpdate)
{
    SequenceDescription d;
    // Effect index -1 makes the step a pure wait, so the host is never asked for an effect. Its
    // duration can't be above zero, yet it still takes one update to enter the step and another to
    // leave it.
    d.mSteps = {{{-1.0f, 0.0f}, -1}};
    SequenceHeld s(d);
    s->Start(0);
    s->Update(0.1f, 0.0f, nullptr);
    EXPECT_TRUE(s->IsActive());
    s->Update(0.1f, 0.0f, nullptr);
    EXPECT_FALSE(s->IsActive());
    EXPECT_TRUE(s.mHost.mMade.empty());
    // The runtime works from this same description, so emptying it here changes what the next
    // Start finds.
    d.mSteps.clear();
    s->Start(0);
    EXPECT_FALSE(s->IsActive()); // no steps
}

TEST(SequenceRuntime, ResumeContinuesRestartBegins)
{
    SequenceDescription d;
    d.mSteps = {{{1.0f, 1.0f}, 1}, {{1.0f, 1.0f}, 2}, {{1.0f, 1.0f}, 3}};
    SequenceHeld s(d);
    s->Start(1); // the first start restarts whatever its argument
    s->Update(0.1f, 0.0f, nullptr);
    // Uses up the 1 s of step 0, so the stop that follows falls in step 1 and a resume can be told
    // from a restart.
    s->Update(1.0f, 0.0f, nullptr);
    EXPECT_EQ(s->mStep, 1);
    s->Stop(0);
    // Argument 1 carries on at the step where the sequence stopped; argument 0, below, goes back
    // to step 0 and clears the elapsed time.
    s->Start(1);
    EXPECT_EQ(s->mStep, 1);
    s->Stop(0);
    s->Start(0);
    EXPECT_EQ(s->mStep, 0);
    EXPECT_EQ(s->mElapsed, 0.0f);
}

TEST(SequenceRuntime, SideBySideHardStopsAndTheStartArgument)
{
    SequenceDescription d;
    d.mSteps = {{{1.0f, 1.0f}, 1}, {{1.0f, 1.0f}, 2}};
    d.mFlags = cSequenceRuntime::kSideBySide | cSequenceRuntime::kStartArgument | cSequenceRuntime::kLoop;
    {
        // The inner scope releases this sequence before the flags of the description it points to
        // are changed.
        SequenceHeld s(d);
        s->Start(0);
        s->Update(0.1f, 0.0f, nullptr);
        s->Update(1.0f, 0.0f, nullptr);
        ASSERT_EQ(s.mHost.mMade.size(), 2u);
        EXPECT_TRUE(s.mHost.mMade[0]->mRunning); // 0x8: not stopped
        EXPECT_TRUE(s.mHost.mMade[1]->mRunning);
        // The sequence itself was started with 0, so this 1 comes from the start-argument flag and
        // not from a value passed through.
        EXPECT_EQ(s.mHost.mMade[1]->mStartValue, 1);
        s->SetVisible(false);
        EXPECT_FALSE(s.mHost.mMade[0]->mVisible);
        // The loop makes a new effect for step 0 instead of reusing the first one, hence mMade[2].
        // The sequence remembers that it is hidden and applies that to effects made later.
        s->Update(1.0f, 0.0f, nullptr); // loops to step 0
        EXPECT_EQ(s->mStep, 0);
        EXPECT_FALSE(s.mHost.mMade[2]->mVisible); // made hidden
    }
    // Replaces all three flags, so this run neither overlaps its effects nor loops.
    d.mFlags = cSequenceRuntime::kHardStop;
    SequenceHeld s(d);
    s->Start(0);
    s->Update(0.1f, 0.0f, nullptr);
    s->Update(1.0f, 0.0f, nullptr);
    EXPECT_EQ(s.mHost.mMade[0]->mStops, std::vector<int32_t>{1});
    EXPECT_TRUE(s->mFinishing.empty()); // hard-stopped effects are released at once
}

// With the bounds reversed there is no range to draw from, and the result must be the maximum
// exactly: {2, 1} always gives 1. The second loop checks that a proper range such as {1, 3} stays
// within both ends.
TEST(SequenceRuntime, MinimumAboveMaximumLastsTheMaximum)
{
    SeedRandom(12345);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(cSequenceRuntime::StepDuration({{2.0f, 1.0f}, 0}), 1.0f);
    for (int i = 0; i < 20; ++i) {
        const float v = cSequenceRuntime::StepDuration({{1.0f, 3.0f}, 0});
        EXPECT_GE(v, 1.0f);
        EXPECT_LE(v, 3.0f);
    }
}

// A decal layer that only records what it is asked to do. It keeps ownership of every record, and
// removal merely notes the pointer, so a test can still read a record after the decal has let it
// go.
class cRecordingLayer final : public IDecalManager
{
public:
    int32_t AddRef() override { return ++mRefs; }
    // The count is never acted on, because the layer lives on the test's stack. It starts at 1 for
    // the test itself, so a return to 1 shows that the decal gave back its references.
    int32_t Release() override { return --mRefs; }
    void UpdateFrame() override {}
    DecalLayerRecord* CreateRecord(const DecalLayerRequest& request, const Transform&, float spin) override
    {
        mRecords.push_back(std::make_unique<DecalLayerRecord>());
        mTypes.push_back(request.mType);
        mSpins.push_back(spin);
        return mRecords.back().get();
    }
    void SubmitRecord(DecalLayerRecord*) override { ++mSubmits; }
    void RemoveRecord(DecalLayerRecord* record) override { mRemoved.push_back(record); }
    int32_t mRefs = 1;
    int32_t mSubmits = 0;
    std::vector<std::unique_ptr<DecalLayerRecord>> mRecords;
    std::vector<uint32_t> mTypes;
    std::vector<float> mSpins;
    std::vector<DecalLayerRecord*> mRemoved;
};

// Holds one reference to a decal runtime for the length of a scope. The layer and the description
// are used by pointer, so both must be declared before this object.
struct DecalHeld
{
    DecalHeld(DecalDescription& d, cRecordingLayer& layer) : mDecal(new cDecalRuntime(&d))
    {
        mDecal->AddRef();
        // The layer is chosen before Attach, and so before Start, which creates the decal's record
        // in it.
        mDecal->UseLayer(&layer);
        mDecal->Attach(nullptr, nullptr, nullptr);
    }
    ~DecalHeld() { mDecal->Release(); }
    cDecalRuntime* operator->() const { return mDecal; }
    cDecalRuntime* mDecal;
};

TEST(DecalRuntime, LifeZeroStopsOnTheFirstUpdate)
{
    cRecordingLayer layer;
    DecalDescription d;
    d.mLife = 0.0f;
    d.mByte1 = cDecalRuntime::kStopAtEnd;
    DecalHeld h(d, layer);
    // A life of 0 is given a finite rate of 10000 per second, as for a life of 0.0001 s, which
    // avoids dividing by zero. The update of 0.0002 s below covers 0.0002 * 10000 = 2 lives and so
    // passes the end.
    EXPECT_FLOAT_EQ(h->mRate, 10000.0f);
    h->Start(0);
    ASSERT_TRUE(h->IsActive());
    h->Update(0.0002f, 0.0f, nullptr);
    EXPECT_FALSE(h->IsActive());
    // Stopping must remove the record exactly once, and it must be the one that Start created.
    ASSERT_EQ(layer.mRemoved.size(), 1u);
    EXPECT_EQ(layer.mRemoved[0], layer.mRecords[0].get());
    // Resuming in mode 1 does not start.
    h->Start(1);
    EXPECT_FALSE(h->IsActive());
}

TEST(DecalRuntime, SpinFactorLiesWithinTheVariance)
{
    cRecordingLayer layer;
    DecalDescription d;
    d.mRotateVariation = 0.5f;
    SeedRandom(7);
    for (int i = 0; i < 50; ++i) {
        // A new runtime on each pass, since the factor is drawn while one is being set up and not
        // on each update.
        DecalHeld h(d, layer);
        EXPECT_GE(h->mSpinFactor, -0.5f);
        EXPECT_LE(h->mSpinFactor, 0.5f);
    }
    d.mRotateVariation = 0.0f;
    DecalHeld none(d, layer);
    // No variation means a factor of exactly 1, not a draw from the empty range around 0, which
    // would stop the spin altogether.
    EXPECT_EQ(none->mSpinFactor, 1.0f);
}

TEST(DecalRuntime, EmissionVolumeLocksTheTransform)
{
    cRecordingLayer layer;
    DecalDescription d;
    d.mFlags = cDecalRuntime::kAspectFromRectangle;
    d.mValue2 = 2.0f;
    DecalHeld h(d, layer);
    // Two corners, (0, 0, 0) and (4, 2, 0), so a rectangle 4 wide and 2 high. The aspect ratio is
    // 2 / 4 = 0.5 and the size is the width, 4.
    const float rectangle[6] = {0.0f, 0.0f, 0.0f, 4.0f, 2.0f, 0.0f};
    EXPECT_TRUE(h->SetFloatParam(12, rectangle, 6));
    EXPECT_FLOAT_EQ(h->mAspectRatio, 0.5f);
    EXPECT_FLOAT_EQ(h->mAspectSize, 4.0f);
    h->Start(0);
    Transform local, parent;
    const float p[3] = {5.0f, 5.0f, 0.0f};
    local.SetPosition(p);
    h->SetTransforms(local, parent);
    // The position (5, 5, 0) just passed in is ignored: once the rectangle is set, the decal keeps
    // its own place.
    EXPECT_EQ(h->mTransform.mPosition[0], 0.0f);
    const DecalLayerRecord& r = *layer.mRecords[0];
    // The rectangle's size times mValue2: 4 * 2 = 8. The product below then applies the ratio, 8 *
    // 0.5 = 4.
    EXPECT_FLOAT_EQ(r.mAspectSize, 8.0f);
    EXPECT_FLOAT_EQ(r.mAspectProduct, 4.0f);
}

TEST(DecalRuntime, FollowingDecalsResubmitOnlyOnAlphaChanges)
{
    cRecordingLayer layer;
    DecalDescription d;
    d.mFlags = cDecalRuntime::kFollowTransform;
    // A single entry keeps the alpha constant over the whole life, so any change seen below comes
    // from the parameter.
    d.mAlphaCurve = {0.5f};
    DecalHeld h(d, layer);
    h->Start(0);
    EXPECT_EQ(layer.mSubmits, 1);
    h->Update(0.1f, 0.0f, nullptr); // same alpha as at start
    // An unchanged alpha must not cost another submit, even though the update ran.
    EXPECT_EQ(layer.mSubmits, 1);
    const float half = 0.5f;
    // Parameter 4 scales the curve's alpha: 0.5 * 0.5 = 0.25, a change that the next update
    // submits.
    h->SetFloatParam(4, &half, 1);
    h->Update(0.1f, 0.0f, nullptr);
    EXPECT_EQ(layer.mSubmits, 2);
    EXPECT_FLOAT_EQ(layer.mRecords[0]->mAlpha, 0.25f);
    h->SetVisible(false);
    // Hiding clears a flag on the existing record, which the layer goes on holding.
    EXPECT_EQ(layer.mRecords[0]->mFlags & DecalLayerRecord::kFlagVisible, 0u);
}

// A paint decal is handed to the layer once and then forgotten: it is inactive straight after
// Start, and neither a later update, a hard stop nor the release of the component takes its record
// away.
TEST(DecalRuntime, PaintStaysInItsLayer)
{
    cRecordingLayer layer;
    DecalDescription d;
    d.mDecalType = cDecalRuntime::kPaint;
    {
        // The scope ends the component before the checks below, so they also cover what its
        // destruction does to the layer.
        DecalHeld h(d, layer);
        h->Start(0);
        EXPECT_FALSE(h->IsActive());
        EXPECT_EQ(layer.mSubmits, 1);
        h->Update(1.0f, 0.0f, nullptr);
        h->Stop(1);
    }
    EXPECT_EQ(layer.mRecords.size(), 1u);
    EXPECT_TRUE(layer.mRemoved.empty());
    EXPECT_EQ(layer.mRefs, 1); // the component's reference is gone
}

} // namespace
