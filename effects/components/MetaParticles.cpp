/*
 * Runs an emitter whose particles each carry a child component or effect, from binding a
 * description to the last particle's release. Attach or SetDescription binds the description,
 * Start arms the emission clock, and Update then moves the listed particles, emits new ones
 * through Spawn and updates the children. Records come from a shared pool through Take and leave
 * the list before Retire or Discard gets them. Retire either hands a record to the next component
 * in the sequence or ends its child and frees it. A soft stop lasts until particles and orphaned
 * effects are gone, whereas a hard stop ends both at once.
 */
#include "effects/components/MetaParticles.h"

#include "effects/ComponentRegistry.h"
#include "effects/IMapInfo.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/VisualEffect.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"
#include "effects/world/GlobalEffectSettings.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Plexa
{

namespace
{


// t is not clamped, so a value outside 0 to 1 extrapolates past a or b.
float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Reinterprets the bits instead of converting the number: 0x3F800000 becomes 1.0f, where a plain
// cast would give 1065353216.0f.
float AsFloat(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

} // namespace

// The description keeps many floats as raw 32-bit words, which go through AsFloat; the map values,
// source radius, death effect and orientation mode are taken as they are.
MetaParticleTuning MetaParticleTuning::From(const MetaParticlesDescription& d)
{
    MetaParticleTuning t;
    t.mSizeVariation = AsFloat(d.mValue2);
    for (int i = 0; i < 3; ++i) {
        t.mRotationAmount[i] = AsFloat(d.mRotationValues[i]);
        t.mRotationOffset[i] = AsFloat(d.mRotationValues[3 + i]);
    }
    t.mDeathEffect = d.mValue5;
    t.mOrientationMode = d.mValue6;
    t.mStrengthA = AsFloat(d.mValues8[0]);
    t.mStrengthB = AsFloat(d.mValues8[1]);
    t.mRadialStrength = AsFloat(d.mValues8[2]);
    t.mSwirlRate = AsFloat(d.mValue13);
    t.mHeadingSmoothing = AsFloat(d.mValues15[0]);
    t.mSpinFromTurning = AsFloat(d.mValues15[1]);
    t.mSpinDamping = AsFloat(d.mValues15[2]);
    t.mPathParameter = AsFloat(d.mValue19);
    // A radius of 0 still selects source 0; only a negative one gives -1.
    t.mSourceIndex = d.mSourceRadius >= 0.0f ? 0 : -1;
    t.mRingTube = d.mSourceRadius;
    t.mRestitution = d.mMap[0];
    t.mRepelClearance = d.mMap[1];
    t.mMapStrength = d.mMap[2];
    t.mLookAhead = d.mMap[3];
    t.mRepelVertical = d.mMap[4];
    t.mKillClearance = d.mMap[5];
    t.mKillProbability = d.mMap[6];
    return t;
}

// Only the tuning is ready after construction. Maps, surfaces and the loop period wait for Bind,
// which Attach calls. The description is kept by pointer and read during updates, so it must stay
// alive while it is bound.
cMetaParticlesRuntime::cMetaParticlesRuntime(const MetaParticlesDescription* description, int32_t collection)
    : mDescription(description), mCollection(collection)
{
    if (mDescription)
        mTuning = MetaParticleTuning::From(*mDescription);
}

cMetaParticlesRuntime::~cMetaParticlesRuntime()
{
    // Particles still listed go back to the pool with their children and surface slots, with
    // no death effects: a released component must not keep records from the others.
    while (MetaParticle* p = mParticles.Head()) {
        // Unlinked first, because Discard gives the record back to the pool and its links can't be
        // used afterwards.
        mParticles.Remove(p);
        Discard(p);
    }
    if (mNext)
        mNext->Release();
    if (mObjectParameter)
        mObjectParameter->Release();
    mMaps.Release();
}

// Copies or derives everything the runtime takes from the description. It overwrites the emission
// volume and height range, so values set through SetFloatParam kinds 12 and 16 are lost on a new
// Attach or SetDescription.
void cMetaParticlesRuntime::Bind()
{
    if (!mDescription)
        return;
    const MetaParticlesDescription& d = *mDescription;
    mTuning = MetaParticleTuning::From(d);
    mEmission.SetLoopPeriod(d.mLoopDuration);
    for (int i = 0; i < 3; ++i) {
        mEmissionVolume[i] = d.mSourceBoxMin[i];
        mEmissionVolume[3 + i] = d.mSourceBoxMax[i];
    }
    mMaps.Hold(mManager, d.mCollideMapKey, d.mEmitMapKey, d.mColorMapKey);
    mHeightRange[0] = d.mMapValue[0];
    mHeightRange[1] = d.mMapValue[1];
    BindSurfaces();
}

void cMetaParticlesRuntime::Attach(cEffectsWorld* world, cEffectsManager* manager, const EffectParams* parameters)
{
    mWorld = world;
    // An explicit manager wins over the world's. It has to be set before Bind, which passes it on
    // to load the maps.
    mManager = manager ? manager : (world ? world->GetManager() : nullptr);
    mSettings = world ? world->GetSettings() : nullptr;
    mOwnerParams = parameters;
    Bind();
}

void cMetaParticlesRuntime::Detach()
{
    // Has to come while mDescription is still set: Retire reads it to tell whether a child needs
    // Detach, and to read the hand-over flags.
    if (mRunning)
        Stop(1);
    mMaps.Release();
    mDescription = nullptr;
    mWorld = nullptr;
    mManager = nullptr;
    mSettings = nullptr;
}

// Live particles are not cleared, and starting again during a soft stop cancels that stop.
void cMetaParticlesRuntime::Start(int32_t preroll)
{
    if (!mDescription)
        return;
    const MetaParticlesDescription& d = *mDescription;
    // A pre-rolled start is refused for a finite loop count unless one of the two flags is set.
    // With a count of 3 and neither flag the component stays as it was; with a count of 0 it
    // starts.
    if (preroll && d.mLoopCount != 0 && !(Flags() & (kHoldLastLoop | kFirstLoopOnly)))
        return;
    if (d.mChildIndex < 0)
        return;
    mElapsed = 0.0;
    mStopping = false;
    mRunning = true;
    if (Flags() & kEmitterWalk)
        for (int i = 0; i < 2; ++i) {
            float direction[3];
            for (int k = 0; k < 3; ++k)
                direction[k] = RandomBetween(d.mEmitDirMin[k], d.mEmitDirMax[k]);
            WalkStart(mEmitterWalkers[i], d.mWalks[i], direction, (Flags() & kWalkStartMode) != 0);
        }
    mEmission.Restart(d.mStartDelay, d.mLoopDelay);
    mStartArgument = preroll;
    mHardStop = 0;
    // The pre-roll time isn't simulated here; the next Update adds it to its step.
    mPrerollPending = preroll != 0;
}

// A soft stop only sets mStopping, so IsActive stays true until Update finds no particles or
// orphans left. A hard stop finishes within this call.
void cMetaParticlesRuntime::Stop(int32_t hard)
{
    if (!mRunning)
        return;
    // With no particles left there is nothing more to hand on, so the next component can stop now.
    // Otherwise a soft stop is passed on later, by Retire or at the end of Update.
    if (mNext && mParticles.Empty())
        mNext->Stop(hard);
    // Set before KillAll, since Retire passes this value to each child and uses it to suppress
    // death effects.
    mHardStop = hard;
    mStopping = !hard;
    if (!hard)
        return;
    mRunning = false;
    KillAll();
    // Runs after KillAll because Retire may have just added effects that were still active after
    // their own stop.
    for (const tCountedRef<cVisualEffect>& orphan : mOrphans)
        if (orphan->IsActive())
            orphan->Stop(1);
    mOrphans.clear();
}

// Also called by the emission clock as its sink. Unlinking comes before Retire, which tests
// whether the list is empty and may pass the record to another component.
void cMetaParticlesRuntime::KillAll()
{
    while (MetaParticle* p = mParticles.Head()) {
        mParticles.Remove(p);
        Retire(p);
    }
}

// The flags are tested in order and the first one set wins. A placement scale of 2 gives 2, 4 or 8
// for the plain, squared and cubed flags, and 1 without them.
float cMetaParticlesRuntime::LocalScaleFactor() const
{
    const uint32_t flags = Flags();
    const float s = mPlacement.mScale;
    if (flags & kRateByScale)
        return s;
    if (flags & kRateByScaleSquared)
        return s * s;
    if (flags & kRateByScaleCubed)
        return s * s * s;
    return 1.0f;
}

// Rebuilt from zero on each update, so contributions don't pile up from frame to frame.
void cMetaParticlesRuntime::UpdateAcceleration()
{
    const MetaParticlesDescription& d = *mDescription;
    for (float& a : mAcceleration)
        a = 0.0f;
    if (mSettings) {
        const float* wind = mSettings->mDirections.mWind.mBase;
        const float* second = mSettings->mDirections.mSecond.mBase;
        // For example, wind (1, 0, 0) at strength 2 and a second field (0, -1, 0) at strength 3
        // add up to (2, -3, 0).
        for (int i = 0; i < 3; ++i)
            mAcceleration[i] = wind[i] * mTuning.mStrengthA + second[i] * mTuning.mStrengthB;
        // Only the global fields pass through the inverse of the particle frame. The description's
        // force is added afterwards and is therefore already taken in that frame.
        InverseTransformVector(mFrame, mAcceleration);
    }
    for (int i = 0; i < 3; ++i)
        mAcceleration[i] += d.mForce[i];
    if (Flags() & kEmitterWalk)
        for (const WalkState& walker : mEmitterWalkers)
            WalkOffset(walker, mAcceleration);
}

void cMetaParticlesRuntime::Update(float dt, float blend, FrameStatistics* counters)
{
    if (!mDescription)
        return;
    const MetaParticlesDescription& d = *mDescription;
    // The pre-roll lengthens a single step: 0.016 s with a pre-roll of 2 s becomes 2.016 s, for
    // motion, emission and children alike.
    if (mPrerollPending) {
        dt += d.mPreroll;
        mPrerollPending = false;
    }
    // Applied after the pre-roll so that it can't carry the step past the limit. With 0.5 s left,
    // a step of 2.016 s is cut to 0.5 s; at zero or below, time stands still.
    if ((Flags() & kFirstLoopOnly) && !mStopping) {
        const double limit = mEmission.FirstLoopLimit();
        dt = limit <= 0.0 ? 0.0f : std::min(dt, float(limit));
    }
    mElapsed += dt;
    // mLod holds pairs for rate, size and alpha, with blend moving from the first of a pair to the
    // second. A pair of 1.0 and 0.5 at blend 0.5 gives 0.75 before the caller's scale.
    mRateMultiplier = Lerp(mLod[0], mLod[1], blend) * mEmitRateScale;
    mSizeMultiplier = Lerp(mLod[2], mLod[3], blend) * mSizeScale;
    mAlphaMultiplier = Lerp(mLod[4], mLod[5], blend) * mTransparency;
    std::copy(mColour, mColour + 3, mColourMultiplier);

    // Recomputed on each update from the current placement, so with this flag an attractor set
    // through SetFloatParam doesn't last.
    if (Flags() & kAttractorPoint) {
        std::copy(d.mVector18.begin(), d.mVector18.end(), mAttractor);
        mPlacement.ApplyToPoint(mAttractor);
        mAttractorIntensity = 1.0f;
    }
    UpdateAcceleration();
    if (mHasTarget)
        AimAtTarget(mTarget);
    // Setup is skipped while mBindingsPrepared is set. A binding without emitter data gets a null
    // pointer in place of a position in the shared buffer.
    if (!mEmitterState.empty() && !mBindingsPrepared) {
        for (const SurfaceBinding& binding : mBindings)
            if (binding.mSurface)
                binding.mSurface->Setup(binding.mReference, &mPlacement, &mFrame,
                                        binding.mDataSize > 0 ? mEmitterState.data() + binding.mDataOffset : nullptr);
        mBindingsPrepared = true;
    }

    for (MetaParticle* p = mParticles.Head(); p;) {
        // Read before Move, because a particle that dies is unlinked and its record freed or
        // handed on, which leaves p->mNext unusable.
        MetaParticle* next = p->mNext;
        if (!Move(*p, dt)) {
            mParticles.Remove(p);
            Retire(p);
        }
        p = next;
    }

    // Follows the move loop because Spawn already moves a newborn through the time it has lived;
    // the other order would move it twice. Sequence members are skipped, as their particles come
    // from the component before them.
    if (!mStopping && !mSequenceMember && mRunning)
        mEmission.Emit(dt, EmissionRate(), Emission(), *this);

    // Follows the emission so that particles born in this step are already listed.
    UpdateChildren(dt, blend, counters);

    // Finished orphans have to go before the test below, which ends a soft stop only when the list
    // is empty.
    std::erase_if(mOrphans, [](const tCountedRef<cVisualEffect>& orphan) { return !orphan->IsActive(); });

    if (mStopping && mParticles.Empty() && mOrphans.empty()) {
        mRunning = false;
        if (mNext)
            mNext->Stop(0);
    } else {
        // Advanced after UpdateAcceleration has used the walkers, so this step's change is first
        // felt in the next update.
        if (Flags() & kEmitterWalk)
            AdvanceEmitterWalkers(dt);
        if (counters)
            (*counters)[FrameStatistics::kMetaParticles] += uint32_t(mParticles.Count());
    }
}

float cMetaParticlesRuntime::EmissionRate() const
{
    // Maintain keeps the first rate key alive as it stands; rate mode also scales by placement.
    if (Flags() & kMaintain)
        return 1.0f;
    if (Flags() & kInject)
        return mRateMultiplier;
    return mRateMultiplier * LocalScaleFactor();
}

EmissionSettings cMetaParticlesRuntime::Emission() const
{
    const MetaParticlesDescription& d = *mDescription;
    const uint32_t flags = Flags();
    EmissionSettings e;
    // Maintain wins if the inject flag is set as well, in the same order as EmissionRate.
    e.mMode = (flags & kMaintain) ? EmissionSettings::kMaintain
              : (flags & kInject) ? EmissionSettings::kInject
                                  : EmissionSettings::kRate;
    // Points into the description, so the settings must not be kept once it is gone; Update builds
    // them anew for each emission.
    e.mRateCurve = &d.mRateCurve;
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge loop
    // count.
    e.mLoopCount = uint32_t(std::max(d.mLoopCount, 0));
    e.mHoldLastLoop = (flags & kHoldLastLoop) != 0;
    e.mFirstLoopOnly = (flags & kFirstLoopOnly) != 0;
    e.mKillAtLoop = (flags & kKillAtLoop) != 0;
    e.mLoopDelay[0] = d.mLoopDelay[0], e.mLoopDelay[1] = d.mLoopDelay[1];
    e.mLifeMaximum = d.mLife[1];
    e.mPreroll = d.mPreroll;
    return e;
}

// Returns null when the pool gives no record. The surface slot is an index, not a pointer, because
// growing mParticleState can move its storage.
MetaParticle* cMetaParticlesRuntime::Take()
{
    MetaParticle* p = MetaParticlePool::Shared().Acquire();
    if (!p)
        return nullptr;
    p->mSurfaceSlot = -1;
    if (mSlotSize > 0) {
        // Freed slots are used again before the buffer grows. With a slot size of 16 and 48 bytes
        // in use, a new slot gets index 3 and the buffer grows to 64.
        if (!mFreeSlots.empty()) {
            p->mSurfaceSlot = mFreeSlots.back();
            mFreeSlots.pop_back();
        } else {
            p->mSurfaceSlot = int32_t(mParticleState.size() / size_t(mSlotSize));
            mParticleState.resize(mParticleState.size() + size_t(mSlotSize));
        }
        // A reused slot still holds the state of its former particle, so it is cleared.
        std::fill_n(mParticleState.begin() + ptrdiff_t(p->mSurfaceSlot) * mSlotSize, mSlotSize, uint8_t(0));
    }
    return p;
}

bool cMetaParticlesRuntime::Spawn(float s, int32_t, int32_t, float)
{
    MetaParticle* p = Take();
    if (!p)
        return false;
    // A rejected birth or a death within the first s seconds still returns true, since false means
    // that the pool is empty. The particle isn't listed yet, which meets Retire's condition that
    // it be unlinked.
    if (!Birth(*p) || !Move(*p, s)) {
        Retire(p);
        return true;
    }
    mParticles.PushFront(p);
    return true;
}

// Unlike Retire, this makes no orphan, hands nothing on and stops the child hard. The particle
// must already be unlinked.
void cMetaParticlesRuntime::Discard(MetaParticle* p)
{
    if (p->mChild) {
        p->mChild->Stop(1);
        if (mDescription && mDescription->mChildType > 0)
            p->mChild->Detach();
        p->mChild->Release();
        p->mChild = nullptr;
    }
    if (p->mSurfaceSlot >= 0) {
        for (const SurfaceBinding& binding : mBindings)
            if (binding.mSurface && binding.mAuxSize > 0)
                binding.mSurface->Reserved12();
        mFreeSlots.push_back(p->mSurfaceSlot);
    }
    MetaParticlePool::Shared().Free(p);
}

void cMetaParticlesRuntime::Retire(MetaParticle* p)
{
    const uint32_t second = mDescription ? SecondFlags() : 0;
    if (mNext && mNext->mDescription) {
        const bool reachedLife = p->mAge >= p->mLife;
        // By default a particle is handed on only when its age has reached its life;
        // kHandOverKilled reverses that and kHandOverAll takes both. One killed at age 1.2 of a
        // life of 2 is passed on only with one of these flags.
        if ((second & kHandOverAll) || reachedLife != ((second & kHandOverKilled) != 0)) {
            // The child and surface slot are still attached here, and HandOver takes charge of the
            // record, so nothing below may touch it.
            HandOver(p);
            return;
        }
    }
    Transform childLocal, childParent;
    // The child's place is read now because the child is stopped and released before the death
    // effect is spawned.
    const bool deathAtChild = p->mChild && (second & kDeathAtChild);
    if (deathAtChild)
        ReadChildTransforms(*p, childLocal, childParent);
    if (p->mChild) {
        IComponent* child = std::exchange(p->mChild, nullptr);
        child->Stop(mHardStop);
        // A child type above 0 is a component and is detached at once. Otherwise the child is a
        // whole effect, which the cast relies on, and it joins the orphans while still active so
        // that it can finish after its particle.
        if (mDescription && mDescription->mChildType > 0)
            child->Detach();
        else if (child->IsActive())
            mOrphans.emplace_back(static_cast<cVisualEffect*>(child));
        child->Release();
    }
    if (mTuning.mDeathEffect >= 0 && !mHardStop && mVisible)
        SpawnDeathEffect(*p, deathAtChild ? &childLocal : nullptr);
    if (p->mSurfaceSlot >= 0) {
        for (const SurfaceBinding& binding : mBindings)
            if (binding.mSurface && binding.mAuxSize > 0)
                binding.mSurface->Reserved12();
        mFreeSlots.push_back(p->mSurfaceSlot);
    }
    MetaParticlePool::Shared().Free(p);
    // This may have been the last particle of a soft stop, after which nothing more can reach the
    // next component.
    if (mNext && mParticles.Empty() && mStopping)
        mNext->Stop(0);
}

// Only children and orphans are told. No pause state is kept here, so particles and emission still
// advance whenever Update is called.
void cMetaParticlesRuntime::SetPaused(bool paused)
{
    for (MetaParticle* p = mParticles.Head(); p; p = p->mNext)
        if (p->mChild)
            p->mChild->SetPaused(paused);
    for (const tCountedRef<cVisualEffect>& orphan : mOrphans)
        orphan->SetPaused(paused);
}

void cMetaParticlesRuntime::SetVisible(bool visible)
{
    // Kept because Retire spawns no death effect while the component is hidden.
    mVisible = visible;
    for (MetaParticle* p = mParticles.Head(); p; p = p->mNext)
        if (p->mChild)
            p->mChild->SetVisible(visible);
    for (const tCountedRef<cVisualEffect>& orphan : mOrphans)
        orphan->SetVisible(visible);
}

void cMetaParticlesRuntime::SetPartner(void* next)
{
    // The pointer must have been an IComponent* before it became void*; the dynamic cast then
    // turns a component of another type into null.
    auto* runtime = next ? dynamic_cast<cMetaParticlesRuntime*>(static_cast<IComponent*>(next)) : nullptr;
    // A component can't follow itself: the reference it held on itself would keep it alive.
    if (runtime == mNext || runtime == this)
        return;
    if (runtime) {
        runtime->AddRef();
        runtime->mSequenceMember = true;
    }
    if (mNext)
        mNext->Release();
    mNext = runtime;
}

void cMetaParticlesRuntime::SetDescription(void* description)
{
    // The cast is unchecked, so the caller must pass a MetaParticlesDescription. Null is accepted,
    // and Bind then returns at once.
    mDescription = static_cast<const MetaParticlesDescription*>(description);
    // The surface state is rebuilt: live particles lose their slots (nothing left to release).
    for (MetaParticle* p = mParticles.Head(); p; p = p->mNext)
        p->mSurfaceSlot = -1;
    Bind();
}

// The kinds handled here return true even when too few values leave them unchanged. Other kinds go
// to the children, and the result tells whether one accepted.
bool cMetaParticlesRuntime::SetFloatParam(int32_t kind, const float* values, int32_t count)
{
    const auto need = [&](int32_t n) { return values && count >= n; };
    switch (kind) {
    case 0: if (need(1)) mEmitStrength = values[0]; return true;
    case 1: if (need(1)) mSizeScale = values[0]; return true;
    case 2: if (need(1)) mLifeScale = values[0]; return true;
    case 3: if (need(1)) mEmitRateScale = values[0]; return true;
    case 4: if (need(1)) mTransparency = values[0]; return true;
    case 5: if (need(3)) std::copy(values, values + 3, mColour); return true;
    case 7:
        // Null or fewer than three values clears the target, unlike the other kinds, which keep
        // their old value.
        mHasTarget = need(3);
        if (mHasTarget)
            std::copy(values, values + 3, mTarget);
        return true;
    case 9: if (need(3)) std::copy(values, values + 3, mAttractor); return true;
    case 10: if (need(1)) mAttractorIntensity = values[0]; return true;
    case 11:
        if (need(6)) {
            // The attractor is the ray's point nearest the emitter, live only ahead of the origin.
            const float* o = values;
            const float* dir = values + 3;
            const float dd = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
            // The direction needn't be of unit length, as dividing by dd allows for it. With
            // origin 0, direction (2, 0, 0) and the emitter at (3, 4, 0), s is 6 / 4 = 1.5 and the
            // point (3, 0, 0). A zero direction leaves s at 0, so the attractor is off.
            float s = 0.0f;
            if (dd > 0.0f)
                s = ((mEmitterPosition[0] - o[0]) * dir[0] + (mEmitterPosition[1] - o[1]) * dir[1] +
                     (mEmitterPosition[2] - o[2]) * dir[2]) / dd;
            for (int i = 0; i < 3; ++i)
                mAttractor[i] = o[i] + dir[i] * s;
            mAttractorIntensity = s > 0.0f ? 1.0f : 0.0f;
        }
        return true;
    case 12: if (need(6)) std::copy(values, values + 6, mEmissionVolume); return true;
    case 13: {
        // Cleared first, so a call with fewer than three values removes the path. Values beyond a
        // multiple of three are dropped: seven make two points.
        mPositions.clear();
        if (values && count >= 3 && mDescription) {
            Transform through;
            Transform::Compose(through, mPlacement, mFrame);
            std::vector<Float3> points(size_t(count / 3));
            for (size_t i = 0; i < points.size(); ++i)
                points[i] = {values[3 * i], values[3 * i + 1], values[3 * i + 2]};
            // BuildPath keys the points in the transform's local space: hand it the inverse.
            through.Invert();
            BuildPath(mPositions, points.data(), uint32_t(points.size()), mDescription->mSpeed[0], through);
        }
        return true;
    }
    case 16: if (need(2)) std::copy(values, values + 2, mHeightRange); return true;
    case 257:
        // The first three values are rate, size and alpha at blend 0 and the last three the same
        // at blend 1, interleaved here into the pairs that Update reads.
        if (need(6)) {
            mLod[0] = values[0], mLod[2] = values[1], mLod[4] = values[2];
            mLod[1] = values[3], mLod[3] = values[4], mLod[5] = values[5];
        }
        return true;
    default: {
        bool accepted = false;
        for (MetaParticle* p = mParticles.Head(); p; p = p->mNext)
            if (p->mChild)
                accepted = p->mChild->SetFloatParam(kind, values, count) || accepted;
        return accepted;
    }
    }
}

// Kinds 0 and 1 are stored and passed to the living children, while kind 2 is only stored. Without
// a value, these kinds fall through to the plain forwarding below.
bool cMetaParticlesRuntime::SetIntParam(int32_t kind, const int32_t* values, int32_t count)
{
    if ((kind == 0 || kind == 1 || kind == 2) && values && count >= 1) {
        if (kind == 2) {
            mSelectedFrame = values[0];
            return true;
        }
        int32_t* kept = kind == 0 ? mModelOverride : mTextureOverride;
        kept[0] = values[0];
        kept[1] = 0;
        for (MetaParticle* p = mParticles.Head(); p; p = p->mNext)
            if (p->mChild)
                p->mChild->SetIntParam(kind, values, count);
        return true;
    }
    bool accepted = false;
    for (MetaParticle* p = mParticles.Head(); p; p = p->mNext)
        if (p->mChild)
            accepted = p->mChild->SetIntParam(kind, values, count) || accepted;
    return accepted;
}

bool cMetaParticlesRuntime::SetObjectParam(int32_t kind, void* object)
{
    // Kind 0 is held by this component and not forwarded. The pointer must have been an IRefCount*
    // before it became void*.
    if (kind == 0) {
        auto* counted = static_cast<Zo::COM::IRefCount*>(object);
        zostl::IntrusivePtrAssign(mObjectParameter, counted);
        return true;
    }
    bool accepted = false;
    for (MetaParticle* p = mParticles.Head(); p; p = p->mNext)
        if (p->mChild)
            accepted = p->mChild->SetObjectParam(kind, object) || accepted;
    return accepted;
}

// The caller receives one reference and ends the object with Release, as its destructor is
// private. A description of another type gives null.
IComponent* CreateMetaParticles(cDescription* description, int32_t collection)
{
    auto* d = dynamic_cast<MetaParticlesDescription*>(description);
    if (!d)
        return nullptr;
    auto* runtime = new cMetaParticlesRuntime(d, collection);
    runtime->AddRef();
    return runtime;
}

namespace
{

// Returns the full number of resources even when room is too small, so the result can exceed what
// was written.
uint32_t ListMetaParticlesResources(cEffectCollection& collection, const cDescription* description,
                                    ResourceListElement* cursor, uint32_t room)
{
    const auto* d = dynamic_cast<const MetaParticlesDescription*>(description);
    if (!d)
        return 0;
    uint32_t count = 0;
    // Steps past a nested listing: with room for 3 and 5 found, count grows by 5, the cursor moves
    // by 3 and room becomes 0.
    const auto listed = [&](uint32_t n) {
        count += n;
        const uint32_t written = std::min(n, room);
        if (cursor)
            cursor += written;
        room -= written;
    };
    if (d->mChildIndex >= 0)
        listed(collection.GetDescriptionResources(d->mChildIndex, d->mChildType, cursor, room));
    if (d->mValue5 >= 0)
        listed(collection.GetDescriptionResources(d->mValue5, 0, cursor, room));
    // Built after the nested listings, so that it continues at the advanced cursor with the room
    // that is left.
    ResourceListCursor out{cursor, room};
    for (const SurfaceReference& surface : d->mSurfaces)
        if (surface.mSurfaceKey != kNoResource)
            out.Add(surface.mSurfaceKey, kResourceSurface, count);
    for (uint64_t key : {d->mCollideMapKey, d->mEmitMapKey, d->mColorMapKey})
        if (key != kNoResource)
            out.Add(key, kResourceMap, count);
    return count;
}

} // namespace

// Sets just these two entries of the type's registration, and has to run before the registry is
// asked to create or list this type.
void RegisterMetaParticlesType()
{
    ComponentTypeRegistration& entry = ComponentTypes()[MetaParticlesDescription::kComponentType];
    entry.createInstanceInCollection = &CreateMetaParticles;
    entry.listResources = &ListMetaParticlesResources;
}

} // namespace Plexa
