/*
 * Runs one effect by passing starts, updates, parameters and transforms on to the components in
 * its slots. SetPlacement and SetParentTransform just store a transform and raise
 * kFlagTransformDirty; UpdateTransformsIfNeeded later rebuilds the frames and hands them down.
 * Start, Stop and Update do nothing without a record, so BindDescription must come first.
 * Components begin in Start and advance in Update, and a soft Stop is completed when IsFinished
 * finds none left to wait for.
 */
#include "effects/core/VisualEffect.h"

#include "effects/core/EffectMaths.h"
#include "effects/core/EffectParams.h"

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessagePosting.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/assets/RandomHelpers.h"

#include <algorithm>
#include <cmath>

namespace Plexa
{

namespace
{

// Record flags whose frames depend on the view: camera facing, view following and constant screen
// size. BindDescription turns them into kFlagFollows, so the frames are rebuilt even when nothing
// marked them dirty.
constexpr uint32_t kFollowRecordBits = 0x1u | 0x2u | 0x4u | 0x8u | 0x8000u;
// The pointer parameter of the point the effect is anchored at.
constexpr int32_t kPointerKindAnchor = 5;

// The view's rotation (camera rows 0 to 2) and position, scale 1.
void CopyView(const EffectViewData& view, Transform& out)
{
    Transform t;
    t.SetRotation(view.mCameraRows);
    t.SetPosition(view.mCameraPosition);
    t.SetScale(1.0f);
    out.Assign(t);
}

// Leaves v untouched and answers false for a zero or NaN length; the negated test catches NaN, for
// which length > 0 is false.
bool Normalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0f))
        return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
    return true;
}

// Finds a parameter's values by its slot's offset and count in the shared list. An unknown kind,
// an empty slot or a span past the list's end gives null with count 0; offset 4 and count 3 need a
// list of at least 7.
template <typename T>
const T* SlotValues(const ParamSlot* slots, int32_t slotCount, const std::vector<T>& list, int32_t kind, int32_t& count)
{
    count = 0;
    if (kind < 0 || kind >= slotCount)
        return nullptr;
    const ParamSlot& slot = slots[kind];
    if (slot.mCount == 0 || size_t(slot.mOffset) + slot.mCount > list.size())
        return nullptr;
    count = slot.mCount;
    return list.data() + slot.mOffset;
}

} // namespace

cVisualEffect::~cVisualEffect()
{
    ReleaseBindings();
    ReleaseSlots();
    delete mParams;
}

int32_t cVisualEffect::Release()
{
    if (--mRefs > 0)
        return mRefs;
    // The count goes back to 1 before the delete, so an AddRef and Release pair made while the
    // destructor runs ends at 1 and does not delete a second time.
    mRefs = 1;
    delete this;
    return 0;
}

void cVisualEffect::Attach(cEffectsWorld* world, cEffectsManager* manager, const EffectParams* params)
{
    mWorld = world;
    mManager = manager;
    delete mParams;
    mParams = params ? new EffectParams(*params) : nullptr;
}

void cVisualEffect::Init(IEffectHost* host)
{
    mPlacement = Transform();
    mParent = Transform();
    mEffectTransform = Transform();
    mLocalTransform = Transform();
    // A negative value means no scale animation: Update skips the interpolation and
    // UpdateTransforms ignores mScaleNow.
    mScaleFrom = mScaleNow = -1.0f;
    mLodDistanceScale = 1.0f;
    mPosition[0] = mPosition[1] = mPosition[2] = 0.0f;
    mDirection[0] = mDirection[1] = 0.0f;
    mDirection[2] = 1.0f;
    mHost = host;
    if (!host)
        return;
    const int32_t state = host->GetHostState();
    if (state == 1 || state == 3)
        mFlags |= kFlagPaused;
    if (state == 3)
        mFlags |= kFlagHidden;
}

void cVisualEffect::ReleaseSlots()
{
    // The list is swapped out first, so a component that calls back into the effect while stopping
    // finds no slots rather than one half released.
    std::vector<ComponentSlot> slots;
    slots.swap(mSlots);
    for (ComponentSlot& slot : slots)
        if (slot.mComponent) {
            slot.mComponent->Stop(1);
            slot.mComponent->Detach();
            slot.mComponent->Release();
        }
}

void cVisualEffect::Detach()
{
    // Stop needs the record to do anything, so it runs before mDescription is dropped below.
    if (mFlags & kFlagStarted)
        Stop(1);
    ReleaseSlots();
    ReleaseBindings();
    delete mParams;
    mParams = nullptr;
    mDescription = nullptr;
    mHost = nullptr;
    mInstanceId = ~uint64_t(0);
    mNameId = mGroupId = ~0u;
    mEffectIndex = -1;
    mStartArg = 0;
    mFlags = 0;
    mWorldFlags = 0;
    mLodLevel = 0;
    mLodFade = 0.0f;
    mBandLower = mBandUpper = 0.0f;
    mLodDistanceScale = 1.0f;
    mScaleFrom = mScaleTo = mScaleNow = -1.0f;
    mMessageId = mMessageData = 0;
    mRandomSeed = 0;
    mPlacement = Transform();
    mParent = Transform();
    mEffectTransform = Transform();
    mLocalTransform = Transform();
}

void cVisualEffect::ReleaseBindings()
{
    SetBinding(nullptr, 0);
    SetBinding(nullptr, 1);
}

void cVisualEffect::SetBinding(IEffectBinding* binding, int32_t which)
{
    IEffectBinding*& slot = which == 1 ? mTargetBinding : mSourceBinding;
    // The new binding is referenced before the old one is released, so setting the same binding
    // again cannot drop its last reference.
    if (binding)
        binding->AddRef();
    if (slot)
        slot->Release();
    slot = binding;
    (which == 1 ? mTargetBindingState : mSourceBindingState) = 0;
    if (mSourceBinding || mTargetBinding || (mFlags & kFlagFollows))
        mFlags |= kFlagAttached;
    else
        mFlags &= ~kFlagAttached;
}

void cVisualEffect::BindDescription(const EffectRecord* description)
{
    mDescription = description;
    mFlags &= ~(kFlagFollows | kFlagAttached | kFlagRanged | kFlagTakesParams);
    mWorldFlags &= ~kFlagUsesLod;
    if (!description)
        return;
    mMessageId = description->mMessageId;
    mRandomSeed = description->mRandomSeed;
    if (description->mRange != 0.0f)
        mFlags |= kFlagRanged;
    if (!(description->mFlags & kRecordNoParams))
        mFlags |= kFlagTakesParams;
    if (description->mFlags & kFollowRecordBits)
        mFlags |= kFlagFollows | kFlagAttached;
    if (mSourceBinding || mTargetBinding)
        mFlags |= kFlagAttached;
    if (!description->mLodDistances.empty())
        mWorldFlags |= kFlagUsesLod;
}

// Swaps the record under a live effect: mFlags is untouched, so a started effect stays started and
// keeps the ranged and following bits it had.
void cVisualEffect::RebindDescription(const EffectRecord* description)
{
    mDescription = description;
    mWorldFlags &= ~kFlagUsesLod;
    mBandLower = mBandUpper = 0.0f;
    if (!description)
        return;
    mMessageId = description->mMessageId;
    mRandomSeed = description->mRandomSeed;
    if (!description->mLodDistances.empty())
        mWorldFlags |= kFlagUsesLod;
}

void cVisualEffect::PostMessage(uint32_t started)
{
    if (mMessageId == 0)
        return;
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    // Three arguments: the data word, 1 for started or 0 for finished, and this instance. The
    // reference taken here keeps the message alive through the post and is given back after it.
    auto* message = new OV::MessageBasicRC(mMessageId, 3);
    message->AddRef();
    message->SetUInt32(0, mMessageData);
    message->SetUInt32(1, started);
    message->SetPointer(2, this);
    OV::PostBasicMessage(server, mMessageId, message);
    message->Release();
}

void cVisualEffect::Start(int32_t mode)
{
    if (!mDescription)
        return;
    if ((mFlags & kFlagRanged) && !(mFlags & kFlagInRange))
        return;
    if ((mFlags & kFlagStarted) && !(mFlags & kFlagStopping))
        return;
    // Only mode 1 asks for the warm-up, which Update carries out before its next normal step;
    // TestRange's Start(0) begins without one.
    if (mDescription->mWarmUpTime > 0.0f && mode == 1) {
        mFlags |= kFlagWarmUpPending;
        mStartArg = 0;
    } else {
        mStartArg = mode;
    }
    // A non-zero seed resets the random state before the components start, so whatever draws from
    // it during the start repeats the same numbers.
    if (mRandomSeed != 0)
        ProgramRandomState() = mRandomSeed;
    if (!mSlots.empty()) {
        UpdateTransformsIfNeeded();
        for (ComponentSlot& slot : mSlots)
            if (slot.mComponent)
                slot.mComponent->Start(mode);
    }
    PostMessage(1);
    // A fresh start goes back to variant 0. A restart during a soft stop still has kFlagStarted
    // and keeps its variant.
    if (!(mFlags & kFlagStarted) && (mFlags & kFlagVariantSelected)) {
        SelectVariant(0);
        mFlags &= ~kFlagVariantSelected;
    }
    // Dropping the computed bit lets a record with kRecordTransformsOnce build its frames again
    // after this start.
    mFlags = (mFlags & ~(kFlagTransformsComputed | kFlagStarted | kFlagStopping)) | kFlagStarted |
             kFlagStartedThisFrame;
}

void cVisualEffect::Stop(int32_t immediate)
{
    if (!mDescription)
        return;
    if (mDescription->mFlags & kRecordImmediateStop)
        immediate = 1;
    for (ComponentSlot& slot : mSlots)
        if (slot.mComponent)
            slot.mComponent->Stop(immediate);
    // A soft stop leaves kFlagStarted set, so IsActive stays true while the components run out.
    if (immediate)
        mFlags &= ~(kFlagStarted | kFlagStopping);
    else
        mFlags |= kFlagStopping;
}

bool cVisualEffect::IsActive() const
{
    return (mFlags & (kFlagStarted | kFlagRanged)) != 0;
}

// Not a plain query: when nothing is left to wait for it stops the effect and posts the end
// message, so a second call takes the early exit and posts nothing more.
bool cVisualEffect::IsFinished()
{
    if (!(mFlags & kFlagStarted) || mEffectIndex < 0)
        return true;
    if (!(mFlags & kFlagStopping) && mDescription && (mDescription->mFlags & kRecordNeverEnds))
        return false;
    for (const ComponentSlot& slot : mSlots)
        if (!(slot.mFlags & (ComponentSlot::kFlagIgnoreLength | ComponentSlot::kFlagFinishing)) && slot.mComponent &&
            slot.mComponent->IsActive())
            return false;
    Stop(1);
    PostMessage(0);
    return true;
}

void cVisualEffect::RunComponents(float dt, FrameStatistics* counters)
{
    for (ComponentSlot& slot : mSlots) {
        if (counters)
            ++counters->mWords[FrameStatistics::kComponentSlots];
        if (!slot.mComponent || !slot.mComponent->IsActive())
            continue;
        if (counters)
            ++counters->mWords[FrameStatistics::kActiveComponents];
        // A finishing slot gets a fixed phase of 0 or 1, so changes to mLodFade no longer reach
        // it.
        float phase = mLodFade;
        if (slot.mFlags & ComponentSlot::kFlagFinishing)
            phase = (slot.mFlags & ComponentSlot::kFlagFinishAtZero) ? 0.0f : 1.0f;
        slot.mComponent->Update(dt * slot.mTimeScale, phase, counters);
    }
}

void cVisualEffect::Update(float dt, float t, FrameStatistics* counters)
{
    if (!mDescription)
        return;
    if (counters)
        ++counters->mWords[FrameStatistics::kEffectsUpdated];
    if (mFlags & kFlagWarmUpPending) {
        mFlags &= ~kFlagWarmUpPending;
        // Plays the warm-up in steps of at most 1/15 s: 0.1 s becomes one step of about 0.067 and
        // one of about 0.033. The null counters keep this work out of the frame statistics.
        for (float time = mDescription->mWarmUpTime; time > 0.0f;) {
            const float step = std::min(time, kWarmUpStep);
            RunComponents(step, nullptr);
            time -= step;
        }
    }
    if (mScaleFrom >= 0.0f) {
        // From 1 to 3 at t 0.5 gives 2. The frames are marked only on a change, so a scale at rest
        // causes no rebuilds.
        const float now = mScaleFrom + (mScaleTo - mScaleFrom) * t;
        if (now != mScaleNow) {
            mScaleNow = now;
            mFlags |= kFlagTransformDirty;
        }
    }
    FollowPoints();
    mFlags &= ~kFlagStartedThisFrame;
    RunComponents(dt, counters);
}

void cVisualEffect::SetTransforms(const Transform& target, const Transform& source)
{
    SetPlacement(target);
    SetParentTransform(source);
}

bool cVisualEffect::ParamsRefused() const
{
    return !mHost || !mDescription || (mDescription->mFlags & kRecordNoParams);
}

bool cVisualEffect::SetFloatParam(int32_t kind, const float* values, int32_t count)
{
    if (ParamsRefused() || count < 1 || !values)
        return false;
    // Kind 257 lies past the parameter table, so it is handled before the range check; it is
    // neither stored in mParams nor sent to the components.
    if (kind == kFloatKindScaleAnimation) {
        if (count >= 5) {
            mScaleFrom = values[1];
            mScaleTo = values[4];
        }
        return false;
    }
    if (kind < 0 || kind >= EffectParams::kFloatParamCount)
        return false;
    if (!mParams)
        mParams = new EffectParams();
    const ParamSlot& slot = mParams->mFloatSlots[kind];
    if (slot.mCount != 0 && slot.mCount != count)
        return false;
    if (!mParams->SetFloats(kind, values, count))
        return false;
    if (kind == kFloatKindRange && (mFlags & kFlagRanged) && count >= 6)
        TestRange(values);
    if (kind == kFloatKindLodScale)
        mLodDistanceScale = values[0];
    // The component call stands to the left of ||, so each eligible component gets the values even
    // after another has accepted. False here means that none took them; the block has stored them
    // all the same.
    bool accepted = false;
    for (ComponentSlot& slot2 : mSlots)
        if (slot2.mComponent && !(slot2.mFlags & ComponentSlot::kFlagIgnoreParams))
            accepted = slot2.mComponent->SetFloatParam(kind, values, count) || accepted;
    return accepted;
}

bool cVisualEffect::SetIntParam(int32_t kind, const int32_t* values, int32_t count)
{
    if (ParamsRefused() || count < 1 || !values || kind < 0 || kind >= EffectParams::kIntParamCount)
        return false;
    if (!mParams)
        mParams = new EffectParams();
    const ParamSlot& slot = mParams->mIntSlots[kind];
    if (slot.mCount != 0 && slot.mCount != count)
        return false;
    if (!mParams->SetInts(kind, values, count))
        return false;
    // The variant is switched before the value is passed on, so the components receive it with
    // their new description in place.
    if (kind == kIntKindVariant)
        SelectVariant(values[0]);
    bool accepted = false;
    for (ComponentSlot& slot2 : mSlots)
        if (slot2.mComponent && !(slot2.mFlags & ComponentSlot::kFlagIgnoreParams))
            accepted = slot2.mComponent->SetIntParam(kind, values, count) || accepted;
    return accepted;
}

bool cVisualEffect::SetObjectParam(int32_t kind, void* object)
{
    if (ParamsRefused() || kind < 0 || kind >= EffectParams::kOverrideCount)
        return false;
    if (!mParams)
        mParams = new EffectParams();
    // The cast is right only for a pointer that became void* as an IRefCount*; another base of the
    // same object may have a different address.
    mParams->SetOverride(kind, static_cast<Zo::COM::IRefCount*>(object));
    bool accepted = false;
    for (ComponentSlot& slot : mSlots)
        if (slot.mComponent && !(slot.mFlags & ComponentSlot::kFlagIgnoreParams))
            accepted = slot.mComponent->SetObjectParam(kind, object) || accepted;
    return accepted;
}

// The pointer leads into the parameter block's list: a later set may move the list and Detach
// deletes the block, so it must not be kept.
const float* cVisualEffect::GetFloatParam(int32_t kind, int32_t& count) const
{
    count = 0;
    if (!mParams)
        return nullptr;
    return SlotValues(mParams->mFloatSlots, EffectParams::kFloatParamCount, mParams->mFloatValues, kind, count);
}

const float* cVisualEffect::GetVectorParam(int32_t kind, int32_t& count) const
{
    int32_t floats = 0;
    const float* values = GetFloatParam(kind, floats);
    count = 0;
    if (!values || floats % 3 != 0)
        return nullptr;
    count = floats / 3;
    return values;
}

const int32_t* cVisualEffect::GetIntParam(int32_t kind, int32_t& count) const
{
    count = 0;
    if (!mParams)
        return nullptr;
    return SlotValues(mParams->mIntSlots, EffectParams::kIntParamCount, mParams->mIntValues, kind, count);
}

void* cVisualEffect::GetObjectParam(int32_t kind) const
{
    if (!mParams || kind < 0 || kind >= EffectParams::kOverrideCount)
        return nullptr;
    return mParams->mOverrides[kind];
}

void cVisualEffect::SetVisible(bool visible)
{
    if (visible)
        mFlags &= ~kFlagHidden;
    else
        mFlags |= kFlagHidden;
    for (ComponentSlot& slot : mSlots)
        if (slot.mComponent)
            slot.mComponent->SetVisible(visible);
}

bool cVisualEffect::StartEffect(int32_t mode)
{
    if (!Reachable())
        return false;
    Start(mode == 0 ? 1 : 0);
    // A ranged effect answers true even when Start refused it for being out of range, because
    // IsRunning counts kFlagRanged.
    return IsRunning();
}

bool cVisualEffect::StopEffect(int32_t mode)
{
    if (!Reachable())
        return false;
    Stop(mode == 0 ? 1 : 0);
    return true;
}

void cVisualEffect::SetTransform(const Transform& transform)
{
    if (Reachable())
        SetPlacement(transform);
}

void cVisualEffect::GetTransform(Transform& out)
{
    if (Reachable())
        out.Copy(mPlacement);
}

void cVisualEffect::SetColour(const float rgba[4])
{
    if (!Reachable() || !rgba)
        return;
    SetFloatParam(EffectParams::kFloatParamColor, rgba, 3);
    SetFloatParam(EffectParams::kFloatParamTransparency, rgba + 3, 1);
}

bool cVisualEffect::SetPointerParameter(int32_t kind, const void* pointer, int32_t flag)
{
    (void)flag;
    if (!Reachable())
        return false;
    const auto* values = static_cast<const float*>(pointer);
    if (kind == kPointerKindAnchor) {
        // The address is kept, not the values: the three floats must stay readable until a null
        // pointer for the same kind lets them go.
        mAnchor = values;
        FollowPoints();
        return true;
    }
    if (kind < 0 || kind >= EffectParams::kFloatParamCount)
        return false;
    auto it = std::find_if(mFollowed.begin(), mFollowed.end(), [kind](const FollowedParam& f) { return f.kind == kind; });
    if (!values) {
        if (it != mFollowed.end())
            mFollowed.erase(it);
        return true;
    }
    if (it != mFollowed.end())
        it->values = values;
    else
        mFollowed.push_back({kind, values});
    SetFloatParam(kind, values, 3);
    return true;
}

bool cVisualEffect::SetFloatParameter(int32_t kind, const float* value, int32_t flag)
{
    (void)flag;
    return Reachable() && SetFloatParam(kind, value, 1);
}

void cVisualEffect::FollowPoints()
{
    if (mAnchor) {
        const float* p = mPlacement.mPosition;
        // Only a moved anchor marks the frames dirty. The copy keeps the placement's rotation and
        // scale and replaces just its position.
        if (p[0] != mAnchor[0] || p[1] != mAnchor[1] || p[2] != mAnchor[2]) {
            Transform placement;
            placement.Copy(mPlacement);
            placement.SetPosition(mAnchor);
            SetPlacement(placement);
        }
    }
    for (const FollowedParam& followed : mFollowed)
        SetFloatParam(followed.kind, followed.values, 3);
}

void cVisualEffect::SetHidden(bool hidden)
{
    if (IsRemoved())
        return;
    if (hidden != IsHidden())
        SetVisible(!hidden);
}

// Records the state and tells the components; Update does not test the bit, so its caller decides
// whether a paused effect advances.
void cVisualEffect::SetPaused(bool paused)
{
    if (paused == IsPaused())
        return;
    if (paused)
        mFlags |= kFlagPaused;
    else
        mFlags &= ~kFlagPaused;
    for (ComponentSlot& slot : mSlots)
        if (slot.mComponent)
            slot.mComponent->SetPaused(paused);
}

void cVisualEffect::SetPlacement(const Transform& placement)
{
    mPlacement.Assign(placement);
    mFlags |= kFlagTransformDirty;
}

void cVisualEffect::SetParentTransform(const Transform& parent)
{
    mParent.Assign(parent);
    mFlags |= kFlagTransformDirty;
}

void cVisualEffect::WorldPositionOf(float out[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = mPlacement.mPosition[i];
    mParent.ApplyToPoint(out);
}

void cVisualEffect::UpdateTransformsIfNeeded()
{
    // The dirty bit survives while hidden, so the first call after the effect is shown catches up.
    if (IsHidden())
        return;
    bool recompute = (mFlags & (kFlagTransformDirty | kFlagFollows)) != 0;
    const EffectViewData* view = mHost ? mHost->GetEffectView() : nullptr;
    const uint32_t recordFlags = mDescription ? mDescription->mFlags : 0;
    if (view && (recordFlags & kRecordSourceFollowsView)) {
        CopyView(*view, mParent);
        recompute = true;
    }
    if (view && (recordFlags & kRecordTargetFollowsView)) {
        CopyView(*view, mPlacement);
        recompute = true;
    }
    // The bindings come after the view copies, so a transform written by a binding replaces the
    // view's. Both are asked, each with its own state word.
    if (mSourceBinding && mSourceBinding->UpdateTransform(1.0f, mSourceBindingState, mParent))
        recompute = true;
    if (mTargetBinding && mTargetBinding->UpdateTransform(1.0f, mTargetBindingState, mPlacement))
        recompute = true;
    if (recompute)
        UpdateTransforms();
}

void cVisualEffect::UpdateTransforms()
{
    mFlags &= ~kFlagTransformDirty;
    if (!mDescription)
        return;
    const uint32_t recordFlags = mDescription->mFlags;
    // Keeps the frames already built since the start; the dirty bit is cleared by now, so a later
    // move does not reach the components.
    if ((mFlags & kFlagTransformsComputed) && (recordFlags & kRecordTransformsOnce))
        return;
    // Scale and rotation are stripped from the stored transforms themselves, so GetTransform
    // reports them stripped too from here on.
    if (recordFlags & kRecordIgnoreScale) {
        mPlacement.SetScale(1.0f);
        mParent.SetScale(1.0f);
    }
    if (recordFlags & kRecordIgnoreRotation) {
        mPlacement.mRotation = Matrix3();
        mPlacement.mFlags &= uint16_t(~Transform::kFlagRotation);
        mParent.mRotation = Matrix3();
        mParent.mFlags &= uint16_t(~Transform::kFlagRotation);
    }
    // A component's point passes through its slot placement, then the local frame, then the effect
    // frame; the steps below rework the last two.
    mLocalTransform.Copy(mPlacement);
    mEffectTransform.Copy(mParent);
    const EffectViewData* view = mHost ? mHost->GetEffectView() : nullptr;

    // Scales about the placement's origin instead of the parent's. With an unrotated parent of
    // scale 1 at x 100, a local x of 10 and scale 0.5, the frame moves to 105 and the origin stays
    // at 10 * 0.5 + 105 = 110.
    if (mScaleNow >= 0.0f) {
        mEffectTransform.SetScale(mEffectTransform.mScale * mScaleNow);
        float position[3];
        for (int i = 0; i < 3; ++i)
            position[i] = mEffectTransform.mPosition[i] + mLocalTransform.mPosition[i] * (1.0f - mScaleNow);
        mEffectTransform.SetPosition(position);
    }

    if ((recordFlags & kRecordConstantScreenSize) && view) {
        float p[3] = {mLocalTransform.mPosition[0], mLocalTransform.mPosition[1], mLocalTransform.mPosition[2]};
        mEffectTransform.ApplyToPoint(p);
        const float* m = view->mViewProjection.m;
        // Row vector times matrix, so w comes from the fourth column; at or below 0 the origin is
        // not in front of the camera and the size is left alone.
        const float w = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
        if (w > 0.0f) {
            float sum = 0.0f;
            for (int i : {0, 1, 2, 4, 5, 6})
                sum += m[i] * m[i];
            // With a sum of 4 and w of 100 the size is 10 * 2 / 100 = 0.2; a plain clamp to a
            // lower limit of 0.5 then makes k 2.5.
            const float size = 10.0f * std::sqrt(sum) / w;
            const float low = mDescription->mSizeClamp[0], high = mDescription->mSizeClamp[1];
            // std::clamp needs its low limit not above the high one, which std::min ensures:
            // limits of 3 and 2 give 2.
            const float wanted = (recordFlags & kRecordSmoothClamp) ? SmoothClamp(size, low, high)
                                                                    : std::clamp(size, std::min(low, high), high);
            if (wanted != size && size > 0.0f) {
                const float k = wanted / size;
                float position[3];
                // Shifts the frame so that p stays put while everything around it scales by k.
                for (int i = 0; i < 3; ++i)
                    position[i] = p[i] + (mEffectTransform.mPosition[i] - p[i]) * k;
                mEffectTransform.SetScale(mEffectTransform.mScale * k);
                mEffectTransform.SetPosition(position);
            }
        }
    }

    // Keeps only the turn about the third axis. A row 0 of (0, 0.5, 0.87) gives c 0 and s 1, a
    // quarter turn; a row 0 without x and y leaves the default matrix.
    if (recordFlags & kRecordHeadingOnly) {
        const float x = mLocalTransform.mRotation.m[0], y = mLocalTransform.mRotation.m[1];
        const float length = std::sqrt(x * x + y * y);
        Matrix3 heading;
        if (length > 0.0f) {
            const float c = x / length, s = y / length;
            heading.m[0] = c, heading.m[1] = s, heading.m[3] = -s, heading.m[4] = c;
        }
        mLocalTransform.SetRotation(heading);
    }

    if (recordFlags & kRecordMergeLocal) {
        // The children keep their places: local first, then the effect's frame.
        Transform::Compose(mEffectTransform, mLocalTransform, mEffectTransform);
        // With the local frame reset, the facing step below turns about the merged frame's own
        // origin, since o is then zero.
        mLocalTransform = Transform();
    }

    if ((recordFlags & kRecordCameraFacing) && view) {
        const float* o = mLocalTransform.mPosition;
        Matrix3 facing;
        if (recordFlags & kRecordFullCameraFacing) {
            // Towards the camera, in the effect's own space.
            float toCamera[3] = {view->mCameraPosition[0], view->mCameraPosition[1], view->mCameraPosition[2]};
            mEffectTransform.InverseTransformPoint(toCamera);
            for (int i = 0; i < 3; ++i)
                toCamera[i] -= o[i];
            float up[3] = {view->mCameraRows.m[6], view->mCameraRows.m[7], view->mCameraRows.m[8]};
            mEffectTransform.InverseRotateVector(up);
            float side[3], third[3];
            // The rows become the camera direction, a side vector square to it, and their cross
            // product, which is already of unit length. A camera at the local origin, or exactly
            // along up, leaves the default matrix.
            if (Normalise(toCamera)) {
                Cross(side, up, toCamera);
                if (Normalise(side)) {
                    Cross(third, toCamera, side);
                    for (int i = 0; i < 3; ++i) {
                        facing.m[i] = toCamera[i];
                        facing.m[3 + i] = side[i];
                        facing.m[6 + i] = third[i];
                    }
                }
            }
        } else {
            // Turns about the third axis only, by the heading of the camera's row 1, so the
            // camera's tilt does not tip the effect.
            const float angle = FastAtan2(view->mCameraRows.m[4], view->mCameraRows.m[3]);
            const float c = std::cos(angle), s = std::sin(angle);
            facing.m[0] = c, facing.m[1] = s, facing.m[3] = -s, facing.m[4] = c;
        }
        // About the local origin: o - o R.
        Transform about;
        about.SetRotation(facing);
        float offset[3];
        // For o (2, 0, 0) and a quarter turn, o R is (0, 2, 0) and the offset (2, -2, 0), so o
        // maps back to itself and the effect turns in place.
        for (int j = 0; j < 3; ++j)
            offset[j] = o[j] - (o[0] * facing.m[j] + o[1] * facing.m[3 + j] + o[2] * facing.m[6 + j]);
        about.SetPosition(offset);
        Transform::Compose(mEffectTransform, about, mEffectTransform);
    }

    for (ComponentSlot& slot : mSlots) {
        if (!slot.mComponent)
            continue;
        // Both branches chain the same three transforms; only the split differs. A rigid slot
        // keeps its own placement as target and gets the rest as source, while another has the
        // local frame folded into its target.
        if (slot.mFlags & ComponentSlot::kFlagRigid) {
            Transform parent;
            Transform::Compose(parent, mLocalTransform, mEffectTransform);
            slot.mComponent->SetTransforms(slot.mPlacement, parent);
        } else {
            Transform local;
            Transform::Compose(local, slot.mPlacement, mLocalTransform);
            slot.mComponent->SetTransforms(local, mEffectTransform);
        }
    }

    // Taken from the placement and the parent, so scale animation, screen size and camera facing
    // do not show in mPosition or mDirection.
    WorldPositionOf(mPosition);
    const float* row2 = mPlacement.mRotation.m + 6;
    if (mParent.mFlags & Transform::kFlagRotation) {
        const float* r = mParent.mRotation.m;
        for (int j = 0; j < 3; ++j)
            mDirection[j] = row2[0] * r[j] + row2[1] * r[3 + j] + row2[2] * r[6 + j];
    } else {
        for (int j = 0; j < 3; ++j)
            mDirection[j] = row2[j];
    }
    mFlags |= kFlagTransformsComputed;
}

void cVisualEffect::SelectVariant(int32_t index)
{
    if (index < 0)
        return;
    for (ComponentSlot& slot : mSlots) {
        // Slots with too few variants keep the description they have: index 2 skips a slot with
        // two entries.
        if (!(slot.mFlags & ComponentSlot::kFlagVariants) || slot.mVariants.size() <= size_t(index))
            continue;
        if (index > 0)
            mFlags |= kFlagVariantSelected;
        const EffectComponentEntry* entry =
            mHost ? mHost->GetComponentEntry(mEffectIndex, slot.mVariants[size_t(index)]) : nullptr;
        if (entry && slot.mComponent)
            slot.mComponent->SetDescription(const_cast<EffectComponentEntry*>(entry));
    }
}

void cVisualEffect::TestRange(const float* values)
{
    if (!mDescription || !values)
        return;
    float position[3];
    WorldPositionOf(position);
    float direction[3] = {values[3], values[4], values[5]};
    float difference[3] = {position[0] - values[0], position[1] - values[1], position[2] - values[2]};
    // Removes the part along the direction, leaving the distance to the whole line, behind its
    // start as well. For a line along x from the origin and an effect at (5, 3, 0) that is 3. A
    // zero direction leaves the distance to the point.
    if (Normalise(direction)) {
        const float along =
            difference[0] * direction[0] + difference[1] * direction[1] + difference[2] * direction[2];
        for (int i = 0; i < 3; ++i)
            difference[i] -= along * direction[i];
    }
    const float d = std::sqrt(difference[0] * difference[0] + difference[1] * difference[1] +
                              difference[2] * difference[2]);
    const bool near = d < mDescription->mRange;
    const EffectViewData* view = mHost ? mHost->GetEffectView() : nullptr;
    // A click is bit 0 both held and changed. Without a view there is none, so the two click modes
    // keep their state.
    const bool click = view && (view->mButtons & 1u) && (view->mButtonsChanged & 1u);
    bool inside = (mFlags & kFlagInRange) != 0;
    const uint32_t recordFlags = mDescription->mFlags;
    // Toggle flips on a click nearby and ignores clicks elsewhere; the on-click mode also leaves
    // the range on a click elsewhere; otherwise nearness alone decides.
    if (recordFlags & kRecordRangeToggle) {
        if (click && near)
            inside = !inside;
    } else if (recordFlags & kRecordRangeOnClick) {
        if (click)
            inside = near;
    } else {
        inside = near;
    }
    if (inside == ((mFlags & kFlagInRange) != 0))
        return;
    const bool playing = (mFlags & kFlagStarted) && !(mFlags & kFlagStopping);
    if (inside) {
        // Set before Start, which refuses a ranged effect without this bit.
        mFlags |= kFlagInRange;
        if (!playing)
            Start(0);
    } else {
        mFlags &= ~kFlagInRange;
        // A soft stop, so coming back before the components run out counts as not playing and
        // starts the effect again.
        if (playing)
            Stop(0);
    }
}

} // namespace Plexa
