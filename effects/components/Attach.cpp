/*
 * Plays a child component or whole effect through timed runs and drives it from curves. Attach
 * only records the world to ask; Start makes the child on first use and resets the path state,
 * Update advances that state and counts finished runs, and Evaluate turns it into the child's
 * transform, colour and alpha. The child is kept across Stop and let go by Detach or the
 * destructor. The functions at the end plug the type into the component table.
 */
#include "effects/components/Attach.h"

#include "effects/ComponentRegistry.h"
#include "effects/core/EffectCollection.h"

#include <cmath>

namespace Plexa
{

cAttach::~cAttach()
{
    if (mChild)
        mChild->Release();
}

void cAttach::Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams*)
{
    mWorldHost = cWorldComponentHost(world, resources);
}

void cAttach::Detach()
{
    if (!mChild)
        return;
    mChild->Detach();
    mChild->Release();
    // Clearing the pointer keeps the destructor from releasing the child a second time.
    mChild = nullptr;
}

void cAttach::Start(int32_t value)
{
    if (mRunning || !mDescription)
        return;
    const AttachDescription& d = *mDescription;
    // A child left from an earlier start is started again rather than replaced.
    if (!mChild) {
        IComponentHost& host = mHostOverride ? *mHostOverride : mWorldHost;
        // This value is the collection slot and hides the parameter only inside the block; the
        // child's Start below still gets the caller's value. mCreationValue serves when no loaded
        // collection holds the description.
        const int32_t value = host.CreationValueOf(AttachDescription::kComponentType, mDescription, mCreationValue);
        mChild = host.CreateComponent(d.mChildType, d.mChildIndex, value);
    }
    if (mChild)
        mChild->Start(value);
    mPath = PathState{};
    mPath.mVelocity = {0.0f, 1.0f, 0.0f};
    mPath.mLife = d.mLife;
    mRunCount = 0;
    StartOnPath(mPath, d.mPathKeys.data(), uint32_t(d.mPathKeys.size()));
    // A run of length 0 ends at once; its curves are read at the start.
    mInvLife = mPath.mLife > 0.0f ? 1.0f / mPath.mLife : 0.0f;
    mRunning = true;
}

void cAttach::Stop(int32_t value)
{
    if (!mRunning)
        return;
    mRunning = false;
    if (mChild)
        mChild->Stop(value);
}

bool cAttach::IsActive() const
{
    // A child that finishes early makes the component inactive even while runs remain.
    return mRunning && (!mChild || mChild->IsActive());
}

void cAttach::SetTransforms(const Transform& placement, const Transform& parent)
{
    mPlacement.Assign(placement);
    mParent.Assign(parent);
}

void cAttach::SetVisible(bool visible)
{
    if (mChild)
        mChild->SetVisible(visible);
}

void cAttach::SetPaused(bool paused)
{
    if (mChild)
        mChild->SetPaused(paused);
}

// Needs mChild and mDescription to be non-null, which Update checks before calling.
void cAttach::Evaluate()
{
    const AttachDescription& d = *mDescription;
    Transform t;
    t.SetPosition(mPath.mPosition.data());
    float v[3] = {mPath.mVelocity[0], mPath.mVelocity[1], mPath.mVelocity[2]};
    // The small term keeps the divisor above zero: a velocity of 0 stays 0 instead of becoming
    // NaN, while a speed of 2 gives a factor of about 0.5.
    const float s = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + 1e-8f);
    for (float& c : v)
        c *= s;
    Matrix3 rotation;
    AlignY(rotation, v);
    t.SetRotation(rotation);
    // Time 0.5 in a life of 2 gives 0.25; a life of 0 gives 0. The rotation curves hold whole
    // turns, so a sample of 0.25 is 90 degrees. Rotations do not commute, so their order matters.
    const float f = mPath.mTime * mInvLife;
    if (!d.mRollCurve.empty())
        t.RotateY(SampleCurve(d.mRollCurve, f) * kTwoPi);
    if (!d.mPitchCurve.empty())
        t.RotateX(SampleCurve(d.mPitchCurve, f) * kTwoPi);
    if (!d.mHeadingCurve.empty())
        t.RotateZ(SampleCurve(d.mHeadingCurve, f) * kTwoPi);
    if (!d.mSizeCurve.empty())
        t.SetScale(SampleCurve(d.mSizeCurve, f));
    if (!d.mColorCurve.empty()) {
        const Float3 colour = SampleColorCurve(d.mColorCurve, f);
        mChild->SetFloatParam(5, colour.data(), 3);
    }
    if (!d.mAlphaCurve.empty()) {
        const float alpha = SampleCurve(d.mAlphaCurve, f);
        mChild->SetFloatParam(4, &alpha, 1);
    }
    // The child's placement is built from the path state and curves; mPlacement enters only
    // through FollowPath.
    mChild->SetTransforms(t, mParent);
}

void cAttach::Update(float dt, float strength, FrameStatistics* statistics)
{
    if (!mRunning || !mDescription || !mChild)
        return;
    const AttachDescription& d = *mDescription;
    const bool hold = (d.mFlags & AttachDescription::kHoldAtEnd) != 0;
    // After the last run has ended, holding pins the time to the end, so the curves keep giving
    // their final values.
    if (mRunCount == d.mRepeatCount && hold) {
        mPath.mTime = mPath.mLife;
    } else {
        bool ended;
        if (!d.mPathKeys.empty()) {
            static constexpr float kStart[3] = {0.0f, 0.0f, 0.0f};
            static constexpr float kStartVelocity[3] = {0.0f, 1.0f, 0.0f};
            ended = !FollowPath(mPath, dt, d.mPathKeys, kStart, kStartVelocity, mPlacement);
        } else {
            mPath.mTime += dt;
            ended = mPath.mTime >= mPath.mLife;
        }
        if (ended) {
            ++mRunCount;
            if (d.mRepeatCount != 0 && mRunCount >= d.mRepeatCount) {
                if (!hold)
                    Stop(0);
            } else {
                // Subtracting the life carries the overrun into the next run. Without path keys, a
                // life of 2 and steps of 0.75 end the first run at 2.25 and begin the next at
                // 0.25.
                mPath.mTime -= mPath.mLife;
            }
            // The update in which a run ends neither places nor updates the child.
            return;
        }
    }
    Evaluate();
    // A whole effect (type 0) is placed by Evaluate but gets no Update from here and is not
    // counted.
    if (d.mChildType >= 1) {
        mChild->Update(dt, strength, statistics);
        if (statistics)
            ++statistics->mWords[FrameStatistics::kComponentSlots];
    }
}

IComponent* CreateAttach(cDescription* description)
{
    auto* d = dynamic_cast<AttachDescription*>(description);
    if (!d)
        return nullptr;
    // The component keeps a plain pointer and adds no reference, so the description must outlive
    // it.
    IComponent* component = new cAttach(d, 0);
    component->AddRef();
    return component;
}

uint32_t EnumerateAttachDependencies(cEffectCollection& collection, const cDescription* description,
                                     ResourceListElement* cursor, uint32_t room)
{
    const auto* d = dynamic_cast<const AttachDescription*>(description);
    if (!d || d->mChildIndex < 0 || d->mChildType <= 0)
        return 0;
    return collection.GetDescriptionResources(d->mChildIndex, uint32_t(d->mChildType), cursor, room);
}

namespace
{

cDescription* ReadAttachDescription(cStreamReader&, uint32_t)
{
    auto* description = new AttachDescription;
    description->AddRef();
    return description;
}

bool WriteAttachDescription(const cDescription& description, cStreamWriter&)
{
    return dynamic_cast<const AttachDescription*>(&description) != nullptr;
}

} // namespace

void RegisterAttachComponentType()
{
    ComponentTypeRegistration& entry = ComponentTypes()[AttachDescription::kComponentType];
    entry.createInstance = &CreateAttach;
    entry.readDescription = &ReadAttachDescription;
    entry.writeDescription = &WriteAttachDescription;
    entry.listResources = &EnumerateAttachDependencies;
    entry.minVersion = 1;
    entry.maxVersion = 1;
    entry.minStoredSize = 0;
}

} // namespace Plexa
