/*
 * Runs one effect's life over its component slots: attached to a world, bound to a description,
 * started, updated, stopped and detached. State changes are kept in mFlags and passed on to the
 * components present at that moment. A soft stop leaves the effect both started and stopping until
 * IsFinished finds its components idle and stops it hard, so that query changes state and has to
 * be polled to end an effect.
 */
#include "effects/world/VisualEffect.h"

#include "effects/world/EffectParams.h"

#include "app/kernel/assets/RandomHelpers.h"

namespace Plexa
{

namespace
{

constexpr uint32_t kDescriptionHardStop = 1u << 5;
constexpr uint32_t kDescriptionKeepsRunning = 1u << 4;
constexpr uint32_t kAttachmentBits = 0x800Fu; // bits 0 to 3 and 15

} // namespace

cVisualEffect::~cVisualEffect()
{
    ReleaseSlots();
    delete mParams;
}

int32_t cVisualEffect::Release()
{
    if (--mRefs > 0)
        return mRefs;
    // An AddRef and Release pair made while the destructor stops the components then ends at 1 and
    // does not delete the effect again.
    mRefs = 1;
    delete this;
    return 0;
}

void cVisualEffect::Attach(cEffectsWorld* world, cEffectsManager* manager, const EffectParams* params)
{
    mWorld = world;
    mManager = manager;
    // The effect owns its own copy of the parameters. The old copy is deleted first, so params
    // must not be that copy.
    delete mParams;
    mParams = params ? new EffectParams(*params) : nullptr;
}

void cVisualEffect::ReleaseSlots()
{
    std::vector<ComponentSlot> slots;
    // The member list is emptied first, so code that comes back into the effect while the
    // components stop finds no slots.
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
    // Stop uses the slots and the description, so it comes before both go.
    if (mFlags & kFlagStarted)
        Stop(1);
    ReleaseSlots();
    delete mParams;
    mParams = nullptr;
    mDescription = nullptr;
    mNameId = mGroupId = ~0u;
    mEffectIndex = -1;
    mStartArg = 0;
    mFlags = 0;
    mLodLevel = 0;
    mLodFade = 0.0f;
    mBandLower = mBandUpper = 0.0f;
    mLodDistanceScale = 1.0f;
    mPlacement = Transform();
    mParent = Transform();
}

void cVisualEffect::BindDescription(const EffectRecord* description)
{
    mDescription = description;
    if (!description)
        return;
    // Flags are only added here; Detach is what clears them before another description is bound.
    if (!description->mLodDistances.empty())
        mFlags |= kFlagUsesLod;
    if (description->mRange != 0.0f)
        mFlags |= kFlagPermanent;
    if (description->mFlags & kAttachmentBits)
        mFlags |= 0x4000u | kFlagAttached;
}

void cVisualEffect::RebindDescription(const EffectRecord* description)
{
    mDescription = description;
    // Only the level-of-detail flag is worked out anew; the permanent and attached flags stay as
    // they were.
    mFlags &= ~kFlagUsesLod;
    if (description && !description->mLodDistances.empty())
        mFlags |= kFlagUsesLod;
    mBandLower = mBandUpper = 0.0f;
}

void cVisualEffect::Start(int32_t startArg)
{
    // A running effect ignores Start, while one that is stopping softly may be started again.
    if (!mDescription || ((mFlags & kFlagStarted) && !(mFlags & kFlagStopping)))
        return;
    // The seed goes in before the components start, so their draws from this generator repeat from
    // one start to the next. It resets the state for the whole program; 0 leaves it alone.
    if (mDescription->mRandomSeed != 0)
        ProgramRandomState() = mDescription->mRandomSeed;
    for (ComponentSlot& slot : mSlots)
        if (slot.mComponent)
            slot.mComponent->Start(startArg);
    mFlags = (mFlags | kFlagStarted) & ~kFlagStopping;
}

void cVisualEffect::Stop(int32_t hard)
{
    if (mDescription && (mDescription->mFlags & kDescriptionHardStop))
        hard = 1;
    for (ComponentSlot& slot : mSlots)
        if (slot.mComponent)
            slot.mComponent->Stop(hard);
    if (hard)
        mFlags &= ~(kFlagStarted | kFlagStopping);
    else
        mFlags |= kFlagStopping;
}

bool cVisualEffect::IsActive() const
{
    if ((mFlags & kFlagStarted) && !(mFlags & kFlagStopping))
        return true;
    for (const ComponentSlot& slot : mSlots)
        if (slot.mComponent && slot.mComponent->IsActive())
            return true;
    return false;
}

bool cVisualEffect::IsFinished()
{
    if (!(mFlags & kFlagStarted) || mEffectIndex < 0)
        return true;
    if (!(mFlags & kFlagStopping) && mDescription && (mDescription->mFlags & kDescriptionKeepsRunning))
        return false;
    // Slots already marked as finishing do not hold the effect back; the hard stop below cuts them
    // short.
    for (const ComponentSlot& slot : mSlots)
        if (!(slot.mFlags & ComponentSlot::kFlagFinishing) && slot.mComponent && slot.mComponent->IsActive())
            return false;
    Stop(1);
    return true;
}

void cVisualEffect::Update(float dt, float fade, FrameStatistics* counters)
{
    (void)fade;
    if (!mWorld)
        return;
    if (counters)
        ++counters->mWords[1];
    // With three slots of which one is idle, word 2 grows by 3 and word 3 by 2.
    for (ComponentSlot& slot : mSlots) {
        if (counters)
            ++counters->mWords[2];
        if (!slot.mComponent || !slot.mComponent->IsActive())
            continue;
        if (counters)
            ++counters->mWords[3];
        // A finishing slot no longer follows the effect's fade but is held at 0 or 1.
        float slotFade = mLodFade;
        if (slot.mFlags & ComponentSlot::kFlagFinishing)
            slotFade = (slot.mFlags & ComponentSlot::kFlagFinishAtZero) ? 0.0f : 1.0f;
        slot.mComponent->Update(dt * slot.mTimeScale, slotFade, counters);
    }
}

void cVisualEffect::SetTransforms(const Transform& local, const Transform& parent)
{
    SetPlacement(local);
    SetParentTransform(parent);
}

bool cVisualEffect::SetFloatParam(int32_t index, const float* values, int32_t count)
{
    if (!mParams)
        mParams = new EffectParams();
    mParams->SetFloats(index, values, count);
    for (ComponentSlot& slot : mSlots)
        if (slot.mComponent)
            slot.mComponent->SetFloatParam(index, values, count);
    return true;
}

bool cVisualEffect::SetIntParam(int32_t index, const int32_t* values, int32_t count)
{
    if (!mParams)
        mParams = new EffectParams();
    mParams->SetInts(index, values, count);
    for (ComponentSlot& slot : mSlots)
        if (slot.mComponent)
            slot.mComponent->SetIntParam(index, values, count);
    return true;
}

bool cVisualEffect::SetObjectParam(int32_t kind, void* object)
{
    // Unlike the float and int values, the object is not stored, so a component added later does
    // not get it from here.
    for (ComponentSlot& slot : mSlots)
        if (slot.mComponent)
            slot.mComponent->SetObjectParam(kind, object);
    return true;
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

void cVisualEffect::SetHidden(bool hidden)
{
    // SetVisible passes the state on even when it is unchanged; the test here spares the
    // components that.
    if (hidden != IsHidden())
        SetVisible(!hidden);
}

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
    // Position and direction keep their old values until RefreshTransform runs.
    mFlags |= kFlagTransformDirty;
}

void cVisualEffect::SetParentTransform(const Transform& parent)
{
    mParent.Assign(parent);
    mFlags |= kFlagTransformDirty;
}

void cVisualEffect::RefreshTransform()
{
    Transform combined;
    Transform::Compose(combined, mPlacement, mParent);
    for (int i = 0; i < 3; ++i) {
        mPosition[i] = combined.mPosition[i];
        // The third row is where the rotation takes the z axis, so mDirection is the effect's own
        // z axis after both transforms.
        mDirection[i] = combined.mRotation.m[6 + i];
    }
    mFlags &= ~kFlagTransformDirty;
}

void cVisualEffect::RefreshFromAttachments()
{
    // A hidden effect keeps its dirty flag and its old position.
    if (!IsHidden())
        RefreshTransform();
}

} // namespace Plexa
