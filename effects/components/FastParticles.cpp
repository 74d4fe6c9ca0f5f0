/*
 * Simulates one emitter's particles and gives the renderer their set, bounds and vertices. Update
 * does the main work: it refreshes the multipliers and the acceleration, ages and moves the listed
 * particles, then runs the emission clock, which adds new ones by calling back into Spawn. Records
 * come from a shared pool and return to it when a life ends, at a hard stop or in the destructor.
 * Positions stay in the parent's frame, so the local transform is applied once, at birth. The
 * drawable is registered apart from the simulation, which runs the same without it.
 */
#include "effects/components/FastParticles.h"

#include "effects/ComponentRegistry.h"
#include "effects/IGraphicsHost.h"
#include "effects/components/FastParticleWriters.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/EffectDescriptionParser.h"
#include "effects/core/EffectMaths.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"
#include "effects/world/GlobalEffectSettings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Plexa
{

namespace
{

constexpr float kBig = 3.4028235e38f;

// t is not clamped, so a blend outside 0 to 1 extrapolates.
float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

void RandomInBox(float out[3], const float* lo, const float* hi)
{
    for (int i = 0; i < 3; ++i)
        out[i] = RandomBetween(lo[i], hi[i]);
}

// One step of the motion: the velocity under the acceleration with the linear drag, the
// position by the mean of the old and new velocities. The step's gain (the acceleration times
// the step) and what the drag keeps (1 - drag dt) are the same for every particle of a step.
inline void StepBy(FastParticle& p, const float gain[3], float kept, float dt)
{
    for (int i = 0; i < 3; ++i) {
        // The gain comes before the drag, so the drag also takes its share of this step's
        // acceleration. Velocity 10, gain -1 and kept 0.95 give 8.55; over 0.1 s the position
        // moves (10 + 8.55) * 0.1 * 0.5 = 0.9275. The old velocity must survive until the position
        // has used it.
        const float v = (p.mVelocity[i] + gain[i]) * kept;
        p.mPosition[i] += (p.mVelocity[i] + v) * dt * 0.5f;
        p.mVelocity[i] = v;
    }
}

inline void Step(FastParticle& p, const float acceleration[3], float drag, float dt)
{
    const float gain[3] = {acceleration[0] * dt, acceleration[1] * dt, acceleration[2] * dt};
    StepBy(p, gain, 1.0f - drag * dt, dt);
}

} // namespace

cFastParticlesRuntime::cFastParticlesRuntime(const FastParticlesDescription* description) : mDescription(description)
{
    // The zeros of the member's initialiser would count as a real box at the origin, so the empty
    // state has to be set explicitly.
    EmptyBounds();
}

cFastParticlesRuntime::~cFastParticlesRuntime()
{
    // Records still listed go back to the pool: a component released with live particles
    // would otherwise keep them from every other component for the life of the program.
    FreeAll();
    // The set was created with this object as its owner, so it must not outlive it.
    RemoveDrawable();
}

// Copies the source box into the component, where float parameter 12 can replace it without
// touching the description. Binding again overwrites such a replacement.
void cFastParticlesRuntime::Bind()
{
    if (!mDescription)
        return;
    const FastParticlesDescription& d = *mDescription;
    mEmission.SetLoopPeriod(d.mLoopDuration);
    for (int i = 0; i < 3; ++i) {
        mEmissionVolume[i] = d.mSourceBoxMin[i];
        mEmissionVolume[3 + i] = d.mSourceBoxMax[i];
    }
    mSizePeak = LargestKey(d.mSizeCurve);
}

void cFastParticlesRuntime::Attach(cEffectsWorld* world, cEffectsManager* manager, const EffectParams*)
{
    mWorld = world;
    mManager = manager ? manager : (world ? world->GetManager() : nullptr);
    mSettings = world ? world->GetSettings() : nullptr;
    EmptyBounds();
    Bind();
}

void cFastParticlesRuntime::AttachDrawing(IEffectsDraw* draw, const EffectViewData*)
{
    // The id belongs to the old draw interface, so it is released before mDraw changes.
    RemoveDrawable();
    mDraw = draw;
    RegisterDrawable();
}

void cFastParticlesRuntime::Detach()
{
    // The hard stop comes first, while mDraw is still set, so that the set can be hidden and then
    // released. With the description cleared, Start and Update return at once until SetDescription
    // supplies one.
    if (mRunning)
        Stop(1);
    RemoveDrawable();
    mDraw = nullptr;
    mWorld = nullptr;
    mManager = nullptr;
    mSettings = nullptr;
    mDescription = nullptr;
}

void cFastParticlesRuntime::RegisterDrawable()
{
    if (!mDraw || !mDescription)
        return;
    // Works on a copy, so a texture override leaves the description's own keys alone. In material
    // mode the override replaces the second key if there is one; otherwise it replaces the first.
    // All bits set means no override.
    DrawSettings settings = mDescription->mDrawSettings;
    const bool material = settings.mDrawMode == DrawSettings::kMaterialMode;
    if (mTextureOverride != ~0ull)
        (material && settings.mSecondKey != kNoResource ? settings.mSecondKey : settings.mFirstKey) = mTextureOverride;
    int32_t mode = 0;
    IGraphicsHost* registry = mManager ? mManager->GetResourceRegistry() : nullptr;
    if (material && registry)
        mode = registry->ChooseEffectBlend(uint32_t(settings.mFirstKey), uint32_t(settings.mFirstKey >> 32), 0);
    // The vertex kind is a single byte, so a mode outside 0 to 255 is registered as 0, while
    // mWriterIndex below keeps the mode unchanged: 300 gives kind 0 and writer index 300.
    settings.mVertexKind = mode >= 0 && mode < 256 ? uint8_t(mode) : 0;
    int32_t id = -1;
    if (!mDraw->CreateTextureParticleSet(this, settings, id))
        id = -1;
    mDrawableId = id;
    // These offsets stand when the mode is negative. Room for eight is handed over, but only the
    // first four are kept for the writers.
    int32_t offsets[8] = {0, 12, 16, -1, -1, -1, -1, -1};
    if (mode >= 0)
        mDraw->GetParticleVertexLayout(uint32_t(mode), offsets);
    std::copy(offsets, offsets + 4, mLayout);
    mWriterIndex = mode;
    // A set registered again during a run gets its visibility here, because Start has already
    // passed.
    if (mDrawableId >= 0 && mRunning)
        mDraw->SetTextureParticleSetActive(mDrawableId, mVisible);
}

void cFastParticlesRuntime::RemoveDrawable()
{
    if (mDraw && mDrawableId >= 0)
        mDraw->ReleaseTextureParticleSet(mDrawableId);
    mDrawableId = -1;
}

void cFastParticlesRuntime::ShowDrawable(bool shown)
{
    if (mDraw && mDrawableId >= 0)
        mDraw->SetTextureParticleSetActive(mDrawableId, shown);
}

void cFastParticlesRuntime::Start(int32_t preroll)
{
    if (!mDescription)
        return;
    const FastParticlesDescription& d = *mDescription;
    // A start with preroll is refused when loops are counted and neither flag is set: with a loop
    // count of 3, Start(1) does nothing while Start(0) runs.
    if (preroll && d.mLoopCount != 0 && !(d.mFlags & (kHoldLastLoop | kFirstLoopOnly)))
        return;
    // Starting during a soft stop cancels the stop and keeps the particles that are still alive.
    if (!mRunning || mStopping) {
        mRunning = true;
        mStopping = false;
    }
    mElapsed = 0.0;
    // Makes the emitter's path begin here, so a move made before the start does not spread the
    // first particles.
    std::copy(mLocal.mPosition, mLocal.mPosition + 3, mPreviousPosition);
    mEmission.Restart(d.mStartDelay, d.mLoopDelay);
    mPrerollPending = preroll != 0;
    ShowDrawable(mVisible);
}

void cFastParticlesRuntime::Stop(int32_t hard)
{
    if (!mRunning)
        return;
    // A soft stop only sets the flag: IsActive stays true until Update finds the list empty.
    if (!hard) {
        mStopping = true;
        return;
    }
    mRunning = false;
    FreeAll();
    ShowDrawable(false);
}

void cFastParticlesRuntime::FreeAll()
{
    while (FastParticle* p = mParticles.Head()) {
        mParticles.Remove(p);
        FastParticlePool::Shared().Free(p);
    }
    EmptyBounds();
}

void cFastParticlesRuntime::EmptyBounds()
{
    // Minimum above maximum marks the box as empty, which is what BoundsEmpty tests on the x axis.
    // The first point passed to GrowBounds then replaces both ends.
    mBounds[0] = mBounds[1] = mBounds[2] = kBig;
    mBounds[3] = mBounds[4] = mBounds[5] = -kBig;
}

void cFastParticlesRuntime::GrowBounds(const float p[3])
{
    for (int i = 0; i < 3; ++i) {
        mBounds[i] = std::min(mBounds[i], p[i]);
        mBounds[3 + i] = std::max(mBounds[3 + i], p[i]);
    }
}

// Relies on the acceleration that Update computed before emitting, so a newborn moves under the
// same forces as the older particles.
void cFastParticlesRuntime::Integrate(FastParticle& p, float dt) const
{
    Step(p, mAcceleration, mDescription->mDrag, dt);
}

void cFastParticlesRuntime::Update(float dt, float blend, FrameStatistics* counters)
{
    if (!mDescription)
        return;
    const FastParticlesDescription& d = *mDescription;
    // The preroll is added once, to the first update after Start, as one long step. Draws pending
    // at that moment stay uncounted until the next update.
    if (mPrerollPending) {
        dt += d.mPreroll;
        mPrerollPending = false;
    } else if (uint16_t(mDrawCount - mDrawCountSeen) != 0) {
        // The 16-bit difference survives the counter's wrap: 65535 seen and 2 now gives 3 draws.
        // Each draw is counted with the present number of particles.
        if (counters)
            (*counters)[FrameStatistics::kDrawnTextureParticles] +=
                uint32_t(uint16_t(mDrawCount - mDrawCountSeen)) * uint32_t(mParticles.Count());
        mDrawCountSeen = mDrawCount;
    }
    // A zero step still goes through, so the multipliers, bounds and visibility of the end are
    // brought up to date.
    if (dt < 0.0f)
        return;
    // Shortens the step to what the clock still allows: a limit of 0.04 turns 0.1 into 0.04, and
    // at 0 the particles stand still. A soft stop lifts the limit, since the particles must age
    // for the component to end.
    if ((d.mFlags & kFirstLoopOnly) && !mStopping) {
        const double limit = mEmission.FirstLoopLimit();
        dt = limit <= 0.0 ? 0.0f : std::min(dt, float(limit));
    }
    float moved = 0.0f;
    for (int i = 0; i < 3; ++i)
        moved += (mLocal.mPosition[i] - mPreviousPosition[i]) * (mLocal.mPosition[i] - mPreviousPosition[i]);
    // The limit is 35 units squared. A move of (30, 20, 0) gives 1300 and counts as a jump,
    // leaving no path to emit along; (30, 15, 0) gives 1125 and is kept as a path.
    if (moved > kTeleportDistanceSquared)
        std::copy(mLocal.mPosition, mLocal.mPosition + 3, mPreviousPosition);

    const float t = blend;
    // Each pair in mLod is the near value, then the far one: 1 and 0.5 at a blend of 0.25 give
    // 0.875, before the component's own scale.
    mRateMultiplier = Lerp(mLod[0], mLod[1], t) * mEmitRateScale;
    mSizeMultiplier = Lerp(mLod[2], mLod[3], t) * mSizeScale;
    mAlphaMultiplier = Lerp(mLod[4], mLod[5], t) * mTransparency;
    std::copy(mColour, mColour + 3, mColourMultiplier);
    if (mSettings) {
        // Density always thins rate mode. Bursts and maintained numbers are thinned only when the
        // curve's first value exceeds the tuning count, so small ones stay whole.
        const bool rateMode = !(d.mFlags & (kInject | kMaintain));
        if (rateMode || (!d.mRateCurve.empty() && d.mRateCurve[0] > float(mSettings->mQuality.mTuningCount)))
            mRateMultiplier *= mSettings->mQuality.mDensity;
    }
    mElapsed += dt;

    for (int i = 0; i < 3; ++i)
        mAcceleration[i] = 0.0f;
    if (mSettings) {
        const float* wind = mSettings->mDirections.mWind.mBase;
        const float* second = mSettings->mDirections.mSecond.mBase;
        for (int i = 0; i < 3; ++i)
            mAcceleration[i] = wind[i] * d.mEnvironmentWeight1 + second[i] * d.mEnvironmentWeight2;
        InverseTransformVector(mParent, mAcceleration);
    }
    // Added after the conversion, so the description's force is taken in the parent's frame,
    // unlike the two environment directions.
    for (int i = 0; i < 3; ++i)
        mAcceleration[i] += d.mForce[i];

    // The walk makes no calls and keeps the step's constants and the bounds in locals: the
    // records' floats may alias the members, and every register is lost across a call, so
    // either would have the bounds stored and read back for every particle. The records that
    // have lived their life are only counted here and unlinked, in list order, afterwards.
    const float gain[3] = {mAcceleration[0] * dt, mAcceleration[1] * dt, mAcceleration[2] * dt};
    const float kept = 1.0f - d.mDrag * dt;
    float lo[3] = {kBig, kBig, kBig}, hi[3] = {-kBig, -kBig, -kBig};
    int32_t ended = 0;
    for (FastParticle* p = mParticles.Head(); p; p = p->mNext) {
        p->mAge += dt;
        // A particle that reaches its life in this step is neither moved nor included in the
        // bounds.
        if (p->mAge >= p->mLife) {
            ++ended;
            continue;
        }
        StepBy(*p, gain, kept, dt);
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p->mPosition[i]);
            hi[i] = std::max(hi[i], p->mPosition[i]);
        }
    }
    for (FastParticle* p = mParticles.Head(); p && ended > 0;) {
        // Read before the record is freed, since the pool may reuse its links. The walk ends as
        // soon as the counted number has been removed.
        FastParticle* next = p->mNext;
        if (p->mAge >= p->mLife) {
            mParticles.Remove(p);
            FastParticlePool::Shared().Free(p);
            --ended;
        }
        p = next;
    }
    // Must come before Emit, because Spawn grows this box with each newborn. Older particles have
    // already moved by then, so newborns are not stepped twice.
    std::copy(lo, lo + 3, mBounds);
    std::copy(hi, hi + 3, mBounds + 3);

    if (!mStopping)
        Emit(dt);

    if (mDraw && mDrawableId >= 0) {
        float box[6];
        std::copy(mBounds, mBounds + 6, box);
        // An empty box is passed on untransformed, as its extreme values are no real corners.
        if (!BoundsEmpty())
            Transform::TransformBox(mParent, box, box + 3);
        mDraw->SetTextureParticleSetBounds(mDrawableId, box, mParent.mScale * mSizePeak * mSizeMultiplier);
    }

    // An empty list alone does not end the run, since more particles may come after a delay or at
    // the next loop. Emission may itself have asked for a soft stop just above, and that is seen
    // here.
    if (mParticles.Empty() && mStopping) {
        mRunning = false;
        ShowDrawable(false);
    } else {
        std::copy(mLocal.mPosition, mLocal.mPosition + 3, mPreviousPosition);
        if (counters)
            (*counters)[FrameStatistics::kLiveTextureParticles] += uint32_t(mParticles.Count());
    }
}

EmissionSettings cFastParticlesRuntime::Emission() const
{
    const FastParticlesDescription& d = *mDescription;
    EmissionSettings e;
    // Maintain wins when both mode flags are set.
    e.mMode = (d.mFlags & kMaintain) ? EmissionSettings::kMaintain
              : (d.mFlags & kInject) ? EmissionSettings::kInject
                                     : EmissionSettings::kRate;
    e.mRateCurve = &d.mRateCurve;
    e.mLoopCount = d.mLoopCount;
    e.mHoldLastLoop = (d.mFlags & kHoldLastLoop) != 0;
    e.mFirstLoopOnly = (d.mFlags & kFirstLoopOnly) != 0;
    e.mKillAtLoop = (d.mFlags & kKillAtLoop) != 0;
    e.mLoopDelay[0] = d.mLoopDelay[0], e.mLoopDelay[1] = d.mLoopDelay[1];
    e.mLifeMaximum = d.mLife[1];
    e.mPreroll = d.mPreroll;
    return e;
}

void cFastParticlesRuntime::Emit(float dt)
{
    const FastParticlesDescription& d = *mDescription;
    const EmissionSettings settings = Emission();
    float r = mRateMultiplier;
    float pathLength = 0.0f;
    for (int i = 0; i < 3; ++i) {
        mEmitPath[i] = settings.mMode == EmissionSettings::kRate ? mLocal.mPosition[i] - mPreviousPosition[i] : 0.0f;
        pathLength += mEmitPath[i] * mEmitPath[i];
    }
    mEmitDt = dt;
    if (settings.mMode == EmissionSettings::kRate) {
        r *= LocalScaleFactor();
        // The description stores this float as raw bits. It raises the rate with the emitter's
        // speed: 0.1 with a path of 5 over 0.5 s gives a factor of 1 + 0.1 * 5 / 0.5 = 2.
        const float speedRate = std::bit_cast<float>(d.mValue1);
        if (speedRate > 0.0f && dt > 0.0f)
            r *= 1.0f + speedRate * std::sqrt(pathLength) / dt;
    }
    mEmission.Emit(dt, r, settings, *this);
}

float cFastParticlesRuntime::LocalScaleFactor() const
{
    // The lowest power wins if several flags are set: a local scale of 2 gives 2, 4 or 8.
    const uint32_t flags = mDescription->mFlags;
    const float s = mLocal.mScale;
    if (flags & kRateByScale)
        return s;
    if (flags & kRateByScaleSquared)
        return s * s;
    if (flags & kRateByScaleCubed)
        return s * s * s;
    return 1.0f;
}

void cFastParticlesRuntime::Initialise(FastParticle& p)
{
    const FastParticlesDescription& d = *mDescription;
    p.mAge = 0.0f;
    p.mLife = RandomBetween(d.mLife[0], d.mLife[1]) * mLifeScale;
    RandomInBox(p.mPosition, mEmissionVolume, mEmissionVolume + 3);
    float direction[3];
    RandomInBox(direction, d.mEmitDirMin.data(), d.mEmitDirMax.data());
    const float speed = RandomBetween(d.mSpeed[0], d.mSpeed[1]) * mEmitStrength;
    // The small term prevents a division by zero, so a zero direction gives no velocity. Direction
    // (3, 0, 4) at speed 10 gives a k of 2 and a velocity of (6, 0, 8).
    const float k =
        speed / std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2] + 1e-8f);
    for (int i = 0; i < 3; ++i)
        p.mVelocity[i] = direction[i] * k;
    if (d.mRadialSpeed != 0.0f) {
        float away[3];
        float length = 0.0f;
        for (int i = 0; i < 3; ++i) {
            away[i] = p.mPosition[i] - d.mRadialCentre[i];
            length += away[i] * away[i];
        }
        // A particle exactly at the centre has no outward direction and gets no radial speed.
        if (length > 0.0f) {
            length = std::sqrt(length);
            for (int i = 0; i < 3; ++i)
                p.mVelocity[i] += away[i] / length * d.mRadialSpeed;
        }
    }
    // Comes after the radial speed, whose centre is in the emitter's local frame. The velocity
    // below is only rotated, so the local scale does not change speeds.
    mLocal.ApplyToPoint(p.mPosition);
    if (mLocal.mFlags & Transform::kFlagRotation) {
        float v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = p.mVelocity[0] * mLocal.mRotation.m[c] + p.mVelocity[1] * mLocal.mRotation.m[3 + c] +
                   p.mVelocity[2] * mLocal.mRotation.m[6 + c];
        std::copy(v, v + 3, p.mVelocity);
    }
    p.mSerial = mSerialCounter++;
    p.mZero = 0;
}

// s is the particle's age at the end of the step. False means only that the pool gave no record; a
// particle that has already outlived its life still returns true.
bool cFastParticlesRuntime::Spawn(float s, int32_t, int32_t, float)
{
    FastParticle* p = FastParticlePool::Shared().Acquire();
    if (!p)
        return false;
    Initialise(*p);
    // Puts the birth back where the emitter was s ago: a path of 2 over 0.1 s with s at 0.025
    // moves it back by 0.5.
    if (mEmitDt > 0.0f)
        for (int i = 0; i < 3; ++i)
            p->mPosition[i] -= mEmitPath[i] * s / mEmitDt;
    p->mAge += s;
    // Long steps such as a preroll can outlast a whole life; such a particle is never listed.
    if (p->mAge >= p->mLife) {
        FastParticlePool::Shared().Free(p);
        return true;
    }
    Integrate(*p, s);
    mParticles.PushBack(p);
    GrowBounds(p->mPosition);
    return true;
}

void cFastParticlesRuntime::SetTransforms(const Transform& local, const Transform& parent)
{
    mLocal.Copy(local);
    mParent.Copy(parent);
    float position[3] = {local.mPosition[0], local.mPosition[1], local.mPosition[2]};
    parent.ApplyToPoint(position);
    // Carries the box along with the emitter's move until the next Update builds it anew.
    if (!BoundsEmpty())
        for (int i = 0; i < 3; ++i) {
            const float shift = position[i] - mEmitterPosition[i];
            mBounds[i] += shift;
            mBounds[3 + i] += shift;
        }
    std::copy(position, position + 3, mEmitterPosition);
}

// Strength, life and volume act on particles born later; the size, rate, alpha and colour scales
// take effect at the next Update. Unknown kinds and too few values return false and change
// nothing.
bool cFastParticlesRuntime::SetFloatParam(int32_t kind, const float* values, int32_t count)
{
    if (!values || count < 1)
        return false;
    switch (kind) {
    case 0: mEmitStrength = values[0]; return true;
    case 1: mSizeScale = values[0]; return true;
    case 2: mLifeScale = values[0]; return true;
    case 3: mEmitRateScale = values[0]; return true;
    case 4: mTransparency = values[0]; return true;
    case 5:
        if (count < 3)
            return false;
        std::copy(values, values + 3, mColour);
        return true;
    case 12:
        if (count < 6)
            return false;
        std::copy(values, values + 6, mEmissionVolume);
        return true;
    case 14: {
        if (!mDraw || mDrawableId < 0)
            return false;
        EntryShaderDataTarget target;
        target.mKind = EntryShaderDataTarget::kTextureParticleSet;
        target.mHandle = mDrawableId;
        target.mWordCount = uint32_t(count);
        target.mWords = reinterpret_cast<const uint32_t*>(values);
        return mDraw->SetEntryShaderData(target);
    }
    // Values 1 to 6 are stored as {1, 4, 2, 5, 3, 6}, the near and far pairs that Update blends.
    case 257:
        if (count < 6)
            return false;
        // Near (rate, size, alpha), then far.
        mLod[0] = values[0], mLod[2] = values[1], mLod[4] = values[2];
        mLod[1] = values[3], mLod[3] = values[4], mLod[5] = values[5];
        return true;
    default: return false;
    }
}

bool cFastParticlesRuntime::SetIntParam(int32_t kind, const int32_t* values, int32_t count)
{
    if (kind != 1)
        return false;
    if (!values || count < 1)
        return true;
    // The sign is extended, so -1 becomes all bits set, the mark for no override, and brings the
    // description's key back.
    const uint64_t key = uint64_t(int64_t(values[0]));
    if (count >= 2 && mDescription && values[1] != int32_t(mDescription->mByte3))
        return true;
    if (key == mTextureOverride)
        return true;
    mTextureOverride = key;
    // Without a registered set the key simply waits for the next registration.
    if (mDraw && mDrawableId >= 0) {
        RemoveDrawable();
        RegisterDrawable();
    }
    return true;
}

void cFastParticlesRuntime::SetVisible(bool visible)
{
    // Forgets the move since the last update, so that reappearing leaves no trail of particles
    // along it.
    const bool becoming = visible && !mVisible;
    mVisible = visible;
    if (becoming)
        std::copy(mLocal.mPosition, mLocal.mPosition + 3, mPreviousPosition);
    if (mRunning)
        ShowDrawable(visible);
}

void cFastParticlesRuntime::SetDescription(void* description)
{
    // The cast is unchecked and the pointer is kept, so the object must be of this type and
    // outlive its use here.
    mDescription = static_cast<const FastParticlesDescription*>(description);
    Bind();
}

void cFastParticlesRuntime::StreamVertices(IParticleVertexSink* sink)
{
    if (sink && mDescription)
        if (FastParticleWriter writer = FindFastParticleWriter(mWriterIndex))
            writer(*this, *sink, mLayout);
    ++mDrawCount;
}

IComponent* CreateFastParticles(cDescription* description)
{
    // Null or another description type gives null. The caller receives the new object with one
    // reference.
    auto* d = dynamic_cast<FastParticlesDescription*>(description);
    if (!d)
        return nullptr;
    auto* runtime = new cFastParticlesRuntime(d);
    runtime->AddRef();
    return runtime;
}

namespace
{

uint32_t ListFastParticlesResources(cEffectCollection&, const cDescription* description, ResourceListElement* cursor,
                                    uint32_t room)
{
    const auto* d = dynamic_cast<const FastParticlesDescription*>(description);
    if (!d)
        return 0;
    uint32_t count = 0;
    cEffectDescriptionParser::ListDrawResources(d->mDrawSettings, false, count, cursor, room);
    return count;
}

} // namespace

void RegisterFastParticlesType()
{
    ComponentTypeRegistration& entry = ComponentTypes()[FastParticlesDescription::kComponentType];
    entry.createInstance = &CreateFastParticles;
    entry.listResources = &ListFastParticlesResources;
    // The writers are set up only on the starting call; the other call does nothing.
    entry.initType = [](bool starting) {
        if (starting)
            InitFastParticleWriters();
    };
}

} // namespace Plexa
