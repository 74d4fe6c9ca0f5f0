/*
 * Plays the steps of one description in order, holding at most one current effect plus a list of
 * replaced effects that may still be running. Start only sets the state; the first step's effect
 * is created by the next Update, which then moves on by at most one step per call. The sequence
 * never calls Update on the effects it creates: it only starts, stops, places, shows and pauses
 * them. Attach has to come before the first Update, because it sets up the host that creates the
 * effects and turns the flags into the arguments for Start and Stop.
 */
#include "effects/components/SequenceRuntime.h"

#include "effects/ComponentRegistry.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/EffectMaths.h"

#include <algorithm>

namespace Plexa
{

namespace
{

IComponent* CreateSequenceRuntime(cDescription* description, int32_t collection)
{
    auto* d = dynamic_cast<SequenceDescription*>(description);
    if (!d)
        return nullptr;
    IComponent* component = new cSequenceRuntime(d, collection);
    component->AddRef();
    return component;
}

uint32_t ListSequenceResources(cEffectCollection& collection, const cDescription* description,
                               ResourceListElement* cursor, uint32_t room)
{
    const auto* d = dynamic_cast<const SequenceDescription*>(description);
    if (!d)
        return 0;
    uint32_t count = 0;
    // The count covers all that the steps list, even what did not fit, while cursor and room move
    // only by what was written. With room 10 and steps listing 4 and 8, the second gets room 6,
    // the cursor ends 10 further on and 12 is returned.
    for (const SequenceStep& step : d->mSteps) {
        if (step.mEffectIndex < 0)
            continue;
        const uint32_t listed = collection.GetDescriptionResources(step.mEffectIndex, 0, cursor, room);
        count += listed;
        const uint32_t written = std::min(listed, room);
        if (cursor)
            cursor += written;
        room -= written;
    }
    return count;
}

} // namespace

float cSequenceRuntime::StepDuration(const SequenceStep& step)
{
    const float lo = step.mDuration[0], hi = step.mDuration[1];
    const float v = lo + RandomUnit() * (hi - lo);
    // With the upper bound applied last, a reversed range gives its second value: for 3 and 1, v
    // lies between 1 and 3, max makes it 3 and min makes it 1.
    return std::min(std::max(v, lo), hi);
}

void cSequenceRuntime::Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams* parameters)
{
    mWorldHost = cWorldComponentHost(world, resources);
    mParameters = parameters;
    if (mDescription) {
        mStartArgument = (mDescription->mFlags & kStartArgument) ? 1 : 0;
        mHardStop = (mDescription->mFlags & kHardStop) ? 1 : 0;
    }
}

void cSequenceRuntime::Start(int32_t resume)
{
    if (!mDescription || mDescription->mSteps.empty()) {
        mRunning = false;
        return;
    }
    mRunning = true;
    // The pending mark begins as true, so the very first Start resets the state even when asked to
    // resume. Later, a nonzero argument carries on from the stored step and times.
    if (!resume || mRestartPending) {
        mStep = 0;
        mElapsed = 0.0f;
        mNextTime = 0.0f;
        mWaiting = false;
        mStarted = false;
    }
    mRestartPending = false;
}

void cSequenceRuntime::Stop(int32_t hard)
{
    if (mCurrent.Get())
        mCurrent->Stop(hard);
    mCurrent = cComponentRef();
    // A soft stop leaves the finishing effects alone, so IsActive stays true until they have ended
    // and been dropped.
    if (hard) {
        for (cComponentRef& effect : mFinishing)
            if (effect.Get() && effect->IsActive())
                effect->Stop(1);
        mFinishing.clear();
    }
    mRunning = false;
}

void cSequenceRuntime::DropEnded()
{
    std::erase_if(mFinishing, [](const cComponentRef& effect) { return !effect.Get() || !effect->IsActive(); });
}

void cSequenceRuntime::Update(float dt, float, FrameStatistics*)
{
    if (!mRunning) {
        // A stopped sequence still has to prune here, since IsActive reports true while the
        // finishing list has entries.
        DropEnded();
        return;
    }
    mElapsed += dt;
    if (mWaiting) {
        // The clock follows the elapsed time during a wait, so the step after it is timed from the
        // moment the effect ended, not from when the wait began.
        mNextTime = mElapsed;
        if (mCurrent.Get() && mCurrent->IsActive())
            return;
    } else if (mElapsed < mNextTime) {
        return;
    }
    const std::vector<SequenceStep>& steps = mDescription->mSteps;
    if (mStarted) {
        ++mStep;
        if (mStep >= int32_t(steps.size())) {
            if (!(mDescription->mFlags & kLoop)) {
                Stop(mHardStop);
                return;
            }
            mStep = 0;
        }
        // Side by side, the old effect goes on without a Stop. Otherwise it is stopped, and only a
        // soft stop moves it to the finishing list; after a hard stop its reference is simply
        // dropped.
        if (mCurrent.Get() && mCurrent->IsActive()) {
            const bool sideBySide = (mDescription->mFlags & kSideBySide) != 0;
            if (!sideBySide)
                mCurrent->Stop(mHardStop);
            if (sideBySide || !mHardStop) {
                mFinishing.push_back(mCurrent);
                DropEnded();
            }
        }
        mCurrent = cComponentRef();
    }
    mStarted = true;
    const SequenceStep& step = steps[size_t(mStep)];
    if (step.mDuration[0] >= 0.0f) {
        // The duration is added to the planned time, not to the elapsed time, so late updates do
        // not pile up. If a 1 s step due to end at 1.0 is left at 1.2, a following 1 s step still
        // ends at 2.0.
        mNextTime += StepDuration(step);
        mWaiting = false;
    } else {
        mWaiting = true;
    }
    // A pause has no effect to hold. With a negative minimum as well, the wait finds nothing
    // active and the next Update moves on.
    if (step.mEffectIndex < 0)
        return;
    IComponent* effect = Host().CreateComponentWith(0, step.mEffectIndex, mCollection, mParameters);
    if (!effect)
        return;
    mCurrent = cComponentRef(effect);
    effect->Release(); // the held reference stays
    // The stored transforms are given before Start, so the effect does not begin at a default
    // place.
    effect->SetTransforms(mLocal, mParent);
    effect->Start(mStartArgument);
    if (!mVisible)
        effect->SetVisible(false);
}

void cSequenceRuntime::SetTransforms(const Transform& local, const Transform& parent)
{
    mLocal.Copy(local);
    mParent.Copy(parent);
    // Only the current effect follows; those in the finishing list keep the transforms they last
    // received.
    if (mCurrent.Get())
        mCurrent->SetTransforms(local, parent);
}

void cSequenceRuntime::SetVisible(bool visible)
{
    // Remembered as well as passed on, because effects created by later steps must start hidden
    // too.
    mVisible = visible;
    if (mCurrent.Get())
        mCurrent->SetVisible(visible);
    for (cComponentRef& effect : mFinishing)
        if (effect.Get())
            effect->SetVisible(visible);
}

void cSequenceRuntime::SetPaused(bool paused)
{
    if (mCurrent.Get())
        mCurrent->SetPaused(paused);
    for (cComponentRef& effect : mFinishing)
        if (effect.Get())
            effect->SetPaused(paused);
}

void RegisterSequenceRuntimeType()
{
    ComponentTypeRegistration& entry = ComponentTypes()[SequenceDescription::kComponentType];
    entry.createInstanceInCollection = &CreateSequenceRuntime;
    entry.listResources = &ListSequenceResources;
}

} // namespace Plexa
