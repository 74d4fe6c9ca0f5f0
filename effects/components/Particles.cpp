/*
 * Runs a particle component: it emits, moves, collides and retires particles, and streams the
 * living ones to the renderer. Newborns are placed in the emitter's source space, carried by
 * mEmitter into simulation space, where they live, and mWorld leads from there to the world.
 * Update sets the frame's scales and forces, integrates the living particles and only then lets
 * Emit add newborns, which Adopt moves by their own share of the frame. Particles belong to the
 * list until Die returns them to the shared pool or hands them to the partner component. The
 * stream methods read the scales that the last Update left behind.
 */
#include "effects/components/Particles.h"

#include "Core/AxlKernel/time/RandomLCG.h"
#include "effects/IEffectHost.h"
#include "effects/IMapInfo.h"
#include "effects/core/EffectMaths.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"
#include "effects/world/SurfaceReactions.h"

#include "app/kernel/effects/ParticleMotion.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Plexa
{

namespace
{

constexpr float kBig = 3.402823e38f;
// Compared with a squared distance, so the limit is 35 units of emitter movement between two
// updates.
constexpr float kTeleport2 = 35.0f * 35.0f;
// Longest slice of continuous emission, in seconds: a 0.1 s frame is emitted as one slice of 1/15
// and one of 1/30, each sampling the rate curve anew.
constexpr float kEmitStep = 1.0f / 15.0f;
// Lies below the int32_t limit of about 2.147e9, so endless effects restart their loop count
// before the index can overflow.
constexpr double kLoopRebase = 1.0e9;
// Injection bursts made in one update at most: loops far shorter than a frame (a loop
// duration of 0 runs a million loops a second) keep only their newest bursts.
constexpr int32_t kMaxInjectBursts = 16;

// Does not clamp t: {2, 4} gives 2.5 at 0.25, and a t outside 0 to 1 runs past the range.
float Lerp(const float range[2], float t) { return range[0] + (range[1] - range[0]) * t; }

// Bursts and maintained sets take their particle count from this key, so an empty rate curve emits
// nothing in those modes.
float FirstKey(const std::vector<float>& curve) { return curve.empty() ? 0.0f : curve[0]; }

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Surface references that take part in emission: they stick, slide or place.
constexpr uint32_t kEmissionSurfaceBits = 0x0E;
// Walk turns made in one update at most: a turn delay of 0 (or far below the frame) adds no
// time, so the walk turns once and waits for the next update instead of looping for ever.
constexpr int32_t kMaxWalkTurns = 64;

// The emit and colour maps as the game's motion callbacks ask them.
class cMapHeights final : public IEffectHeightSource
{
public:
    // A null map is accepted here but dereferenced by Contains and Value, so the source may be
    // handed on only when the map exists.
    explicit cMapHeights(const IMapInfo* map) : mMap(map) {}
    bool Contains(const float (&point)[3]) const override { return mMap->Contains(point[0], point[1]); }
    float Value(const float (&point)[3]) const override { return mMap->SampleValue(point); }

private:
    const IMapInfo* mMap;
};

class cMapColours final : public IEffectColorSource
{
public:
    explicit cMapColours(const IMapInfo* map) : mMap(map) {}
    bool Contains(const float (&point)[3]) const override { return mMap->Contains(point[0], point[1]); }
    void Sample(const float (&point)[3], float (&rgba)[4]) const override { mMap->SampleColor(point, rgba); }

private:
    const IMapInfo* mMap;
};

// Only the rotation flag crosses over. The matrix is copied whether or not the flag is set, so the
// flag decides if it counts.
void ToEffectTransform(const Transform& from, EffectTransform& to)
{
    to.mFlags = (from.mFlags & Transform::kFlagRotation) ? EffectTransform::kFlagRotation : 0;
    std::copy(from.mPosition, from.mPosition + 3, to.mPosition);
    to.mScale = from.mScale;
    std::copy(from.mRotation.m, from.mRotation.m + 9, to.mRotation);
}

} // namespace

cParticles::cParticles(const ParticlesDescription* description, void* creationContext)
    : mDescription(description), mCreationContext(creationContext)
{
    EmptyBounds();
    if (mDescription)
        ApplyDescription();
}

cParticles::~cParticles()
{
    // The set goes first, while the renderer pointer is still held. Particles then return straight
    // to the pool rather than through Die, which could hand them to the partner during
    // destruction. The last step balances the AddRef in SetPartner.
    ReleaseSet();
    KillAllToPool();
    if (mPartner)
        mPartner->Release();
}

void cParticles::KillAllToPool()
{
    while (Particle* p = mParticles.Head()) {
        mParticles.Remove(p);
        cParticlePool::Shared().Free(p);
    }
}

// Runs at construction, on Attach and on a change of description, possibly with particles alive.
// Those and the clocks are kept, but a source box, map value range, base frame or attraction
// weight set through the parameter calls is replaced by what the description gives.
void cParticles::ApplyDescription()
{
    const ParticlesDescription& d = *mDescription;
    // Loops per second. The two constants cancel for ordinary durations, so 2 s gives 0.5, while 0
    // or a negative duration ends at a millionth of a second instead of dividing by zero.
    mLoopRate = 1.0 / (std::max(double(d.mLoopDuration) - 0.000001, 0.0) + 0.000001);
    mMapValueRange[0] = d.mMapValue[0];
    mMapValueRange[1] = d.mMapValue[1];
    mBaseFrame = d.mBaseFrame;
    if (d.Has(ParticlesDescription::kAttractorPoint)) {
        mAttractionWeight = 1.0f;
    } else {
        mAttractionPoint[0] = mAttractionPoint[1] = mAttractionPoint[2] = 0.0f;
        mAttractionWeight = 0.0f;
    }
    for (int i = 0; i < 3; ++i) {
        mSourceBox[i] = d.mSourceBoxMin[i];
        mSourceBox[3 + i] = d.mSourceBoxMax[i];
    }
    // Kept for the renderer's bounds in Update, so the curve need not be searched every frame.
    mMaximumSize = LargestKey(d.mSizeCurve);
    // A walk under way keeps its heading but turns by the list of the description it has now.
    mWalk.mList = d.mWalk.mTurnList.empty() ? nullptr : d.mWalk.mTurnList.data();
    mWalk.mListLength = uint32_t(d.mWalk.mTurnList.size());
    // An index kept from a longer list would point past the end of this one; an empty list also
    // resets it to 0.
    if (mWalk.mListIndex >= mWalk.mListLength)
        mWalk.mListIndex = 0;
    mMaps.Hold(mManager, d.mCollideMapKey, d.mEmitMapKey, d.mColorMapKey);
    BindSurfaces();
}

// All bindings share one zeroed buffer, in which each finds its slice by mDataOffset and
// mDataSize. Clearing mSurfacesBound makes Setup run again later for the new buffer, since
// pointers into the old one no longer hold.
void cParticles::BindSurfaces()
{
    mBindings.clear();
    mSurfaceData.clear();
    mSurfacesBound = false;
    mSurfacesActive = false;
    if (mDescription->mSurfaces.empty() || !mManager)
        return;
    int32_t data = 0, aux = 0;
    bool emission = false;
    BuildSurfaceBindings(*mManager, mDescription->mSurfaces, mBindings, &data, &aux, &emission);
    mSurfaceData.assign(size_t(std::max(data, 0)), 0);
    mSurfacesActive = emission;
}

// Surfaces are set up from the current transforms, so SetTransforms clears mSurfacesBound whenever
// these change. Update or PlaceOnSurfaces then calls this again before the data is used.
void cParticles::SetupSurfaces()
{
    for (SurfaceBinding& binding : mBindings)
        if (binding.mSurface)
            binding.mSurface->Setup(binding.mReference, &mEmitter, &mWorld,
                                    binding.mDataSize > 0 ? mSurfaceData.data() + binding.mDataOffset : nullptr);
    mSurfacesBound = true;
}

// Tries the bindings in order and stops at the first that yields a closest point, so the order of
// surfaces in the description decides which one wins. With no hit the particle stays where it was
// born.
void cParticles::PlaceOnSurfaces(Particle& particle)
{
    if (!mSurfacesBound && !mSurfaceData.empty())
        SetupSurfaces();
    for (SurfaceBinding& binding : mBindings) {
        if (!binding.mSurface || !binding.mReference || !(binding.mReference->mFlags & kEmissionSurfaceBits))
            continue;
        float normal[3] = {0.0f, 0.0f, 1.0f};
        void* data = binding.mDataSize > 0 ? mSurfaceData.data() + binding.mDataOffset : nullptr;
        if (!binding.mSurface->ClosestPoint(particle.mPosition, particle.mPosition, normal, nullptr, data, nullptr))
            continue;
        // Lifts the particle off the surface along its normal: a value of 0.5 with normal (0, 0,
        // 1) raises z by 0.5, and a negative value sinks it.
        const float offset = binding.mReference->mValue;
        if (offset != 0.0f)
            for (int i = 0; i < 3; ++i)
                particle.mPosition[i] += normal[i] * offset;
        return;
    }
}

// Takes a point in source space, before BirthParticle applies the emitter. A world-space map is
// asked at the transformed point, and the result is carried back so that the later emitter
// transform still fits. On refusal, or without a map, the answer is false and position is left
// unchanged.
bool cParticles::EmitOnMap(float position[3])
{
    IMapInfo* map = mMaps[kEmitMap];
    if (!map || !mDescription)
        return false;
    const ParticlesDescription& d = *mDescription;
    const bool world = mMaps.InWorld(kEmitMap);
    float q[3] = {position[0], position[1], position[2]};
    if (world) {
        mEmitter.ApplyToPoint(q);
        mWorld.ApplyToPoint(q);
    }
    if (!map->Contains(q[0], q[1]))
        return false;
    const float v = map->SampleValue(q);
    // The range test takes precedence, and the chance is tried only without it. Both tests are
    // written negated so that a map value that is not a number refuses the point.
    if (d.Has(ParticlesDescription::kMapValueRange)) {
        if (!(v >= mMapValueRange[0] && v <= mMapValueRange[1]))
            return false;
    } else if (d.Has(ParticlesDescription::kMapValueChance)) {
        if (!(RandomUnit() < v))
            return false;
    }
    // The height is replaced, not shifted: over a map value of 10, a source box from z -1 to 2
    // gives heights between 9 and 12.
    if (d.Has(ParticlesDescription::kMapEmitHeight))
        q[2] = v + RandomBetween(mSourceBox[2], mSourceBox[5]);
    if (world) {
        // Undone in the reverse order of the way in: first the world, then the emitter.
        mWorld.InverseTransformPoint(q);
        mEmitter.InverseTransformPoint(q);
    }
    std::copy(q, q + 3, position);
    return true;
}

// Multiplies the random colour and alpha that the particle already has, so it must run after those
// are drawn. The position is expected in source space, as in EmitOnMap. Outside the map the colour
// is left alone.
void cParticles::TintFromMap(Particle& particle, const float position[3])
{
    IMapInfo* map = mMaps[kColourMap];
    if (!map)
        return;
    float q[3] = {position[0], position[1], position[2]};
    if (mMaps.InWorld(kColourMap)) {
        mEmitter.ApplyToPoint(q);
        mWorld.ApplyToPoint(q);
    }
    if (!map->Contains(q[0], q[1]))
        return;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    map->SampleColor(q, colour);
    for (int i = 0; i < 3; ++i)
        particle.mColor[i] *= colour[i];
    particle.mAlpha *= colour[3];
}

// Bindings alone are not enough: without the collide flag surfaces serve only to place newborns,
// and the integrator then gets no collider on their account.
bool cParticles::HasCollider() const
{
    return mMaps[kCollideMap] ||
           (mDescription->Has(ParticlesDescription::kCollideSurfaces) && !mBindings.empty());
}

// Surfaces react first, so the map test sees the position and velocity they leave behind. False
// from either one means the particle does not survive, and the map is not asked once a surface has
// refused it.
bool cParticles::Collide(Particle& particle, const float before[3], float step)
{
    const ParticlesDescription& d = *mDescription;
    if (d.Has(ParticlesDescription::kCollideSurfaces) && !mBindings.empty()) {
        // A particle without a life time is treated as being at the end of its curve, which avoids
        // the division by zero.
        const float t = particle.mLife > 0.0f ? particle.mAge / particle.mLife : 1.0f;
        const float size = SampleCurve(d.mSizeCurve, t) * particle.mSize * mDrawSizeScale * mWorld.mScale;
        uint8_t* data = mSurfaceData.empty() ? nullptr : mSurfaceData.data();
        if (!ReactToSurfaces(mCollection, mEffectsWorld, mBindings, data, size, before, particle.mPosition,
                             particle.mVelocity, !mVisible, &mWorld, mOwnerParams))
            return false;
    }
    if (mMaps[kCollideMap] && !CollideWithMap(particle, step))
        return false;
    return true;
}

// Advection and force adjust the velocity first. Then exactly one response follows: repelling if
// flagged, else bouncing if a bounce is set, else resting on or sliding along the ground. A false
// return leaves the particle's own position and velocity unwritten.
bool cParticles::CollideWithMap(Particle& particle, float step)
{
    const ParticlesDescription& d = *mDescription;
    IMapInfo* map = mMaps[kCollideMap];
    const bool world = mMaps.InWorld(kCollideMap);
    // Everything happens in the map's space; the results are carried back at the end.
    float q[3] = {particle.mPosition[0], particle.mPosition[1], particle.mPosition[2]};
    float v[3] = {particle.mVelocity[0], particle.mVelocity[1], particle.mVelocity[2]};
    if (world) {
        mWorld.ApplyToPoint(q);
        TransformVector(mWorld, v);
    }
    // Off the map there is nothing to hit: the particle goes on unchanged, unless the description
    // says that leaving the map kills it.
    if (!map->Contains(q[0], q[1]))
        return !d.Has(ParticlesDescription::kKillOutsideMap);
    const float strength = d.mMapStrength * mMapStrengthParameter;
    if (d.Has(ParticlesDescription::kMapAdvect)) {
        float field[3];
        map->SampleVector(q, field);
        // Advection replaces the velocity with the field, so the length of the step plays no part.
        // The force below adds to the velocity and is therefore scaled by the step.
        for (int i = 0; i < 3; ++i)
            v[i] = field[i] * strength;
    }
    if (d.Has(ParticlesDescription::kMapForce)) {
        float field[3];
        map->SampleVector(q, field);
        for (int i = 0; i < 3; ++i)
            v[i] += field[i] * strength * step;
    }
    if (d.Has(ParticlesDescription::kMapRepel)) {
        // The probe runs ahead along the velocity: a tenth of the look-ahead per unit of speed
        // below 10, the whole look-ahead above.
        const float speed = std::sqrt(Dot3(v, v));
        // With a look-ahead of 2, speed 5 probes 1 unit ahead and speed 20 probes 2 units. Both
        // formulas agree at speed 10, so the distance does not jump there.
        const float ahead = speed > 10.0f ? d.mMapLookAhead / speed : d.mMapLookAhead * 0.1f;
        const float probe[3] = {q[0] + v[0] * ahead, q[1] + v[1] * ahead, q[2] + v[2] * ahead};
        if (map->Contains(probe[0], probe[1])) {
            const float clearance = q[2] - map->SampleValue(probe);
            // Clearance is the particle's own height above the ground at the probe, not the height
            // of the probe. Below the floor the particle dies before any push is worked out.
            if (clearance < d.mMapFloor)
                return false;
            if (clearance < d.mMapRepelHeight) {
                const float depth = d.mMapRepelHeight - clearance;
                // The push grows with the square of the depth: with a repel height of 4, a
                // clearance of 1 gives 9 times strength and step, while a clearance of 3 gives 1.
                const float k = depth * depth * strength * step;
                float push[3];
                map->SampleDirection(probe, push);
                push[2] *= d.mMapRepelVertical;
                for (int i = 0; i < 3; ++i)
                    v[i] += push[i] * k;
            }
        }
    } else if (d.mMapBounce != 0.0f) {
        const float h = map->SampleValue(q);
        if (h > q[2]) {
            // Drawn once per contact, before the bounce. A chance of 1 or more kills without
            // drawing a random number, and 0 or less lets the particle bounce.
            const float chance = d.mMapKillChance;
            if (chance >= 1.0f || (chance > 0.0f && RandomUnit() <= chance))
                return false;
            q[2] = h;
            float n[3];
            map->SampleDirection(q, n);
            // The extra 1 cancels the speed into the ground and the bounce adds the way back:
            // falling at -4 on flat ground with a bounce of 0.5 removes -6 and leaves 2 upwards.
            const float vn = Dot3(v, n) * (d.mMapBounce + 1.0f);
            for (int i = 0; i < 3; ++i)
                v[i] -= n[i] * vn;
        }
    } else {
        const float h = map->SampleValue(q);
        // Without the slide flag only particles below the ground are lifted to it. With the flag
        // those above are pulled down as well, so they follow the terrain.
        if (h > q[2] || d.Has(ParticlesDescription::kMapSlide)) {
            q[2] = h;
            float n[3];
            map->SampleDirection(q, n);
            const float vn = Dot3(v, n);
            // Only motion into the ground is removed. Speed along it or away from it is kept, so a
            // particle can still leave the surface.
            if (vn < 0.0f)
                for (int i = 0; i < 3; ++i)
                    v[i] -= n[i] * vn;
        }
    }
    if (world) {
        mWorld.InverseTransformPoint(q);
        InverseTransformVector(mWorld, v);
    }
    std::copy(q, q + 3, particle.mPosition);
    std::copy(v, v + 3, particle.mVelocity);
    return true;
}

// The inverted box marks emptiness: the first point given to GrowBounds becomes both corners, and
// a minimum above the maximum tells other methods that there is nothing to transform or shift.
void cParticles::EmptyBounds()
{
    mBounds[0] = mBounds[1] = mBounds[2] = kBig;
    mBounds[3] = mBounds[4] = mBounds[5] = -kBig;
}

void cParticles::GrowBounds(const float p[3])
{
    for (int i = 0; i < 3; ++i) {
        mBounds[i] = std::min(mBounds[i], p[i]);
        mBounds[3 + i] = std::max(mBounds[3 + i], p[i]);
    }
}

// An explicit manager wins over the world's. The description is applied again because maps and
// surface bindings depend on the manager, which may not have been known before.
void cParticles::Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams* parameters)
{
    mEffectsWorld = world;
    mManager = resources ? resources : (world ? world->GetManager() : nullptr);
    mOwnerParams = parameters;
    EmptyBounds();
    if (mDescription)
        ApplyDescription();
}

void cParticles::AttachDrawing(IEffectsDraw* draw, const EffectViewData* view)
{
    SetView(view);
    if (draw)
        AttachRenderer(draw);
}

// The old set is released before mRenderer changes, because its handle means something only to the
// renderer that issued it. A null renderer leaves the component without a set, still able to
// simulate.
void cParticles::AttachRenderer(IEffectsDraw* renderer)
{
    ReleaseSet();
    mRenderer = renderer;
    CreateSet();
}

// Needs both renderer and description and otherwise does nothing. If the renderer refuses, the
// handle stays at -1 and the component runs undrawn.
void cParticles::CreateSet()
{
    if (!mRenderer || !mDescription)
        return;
    DrawSettings settings = mDescription->mDrawSettings;
    // All bits set means no override. SetIntParam stores keys widened from 32 bits, so no key
    // given there can equal this marker.
    if (mKeyOverride != ~0ull)
        settings.mFirstKey = mKeyOverride;
    uint8_t kind = 0;
    if (mDescription->Has(ParticlesDescription::kModels)) {
        kind = kModelParticleKind;
        if (!mRenderer->CreateModelParticleSet(this, settings, mModelSet))
            mModelSet = -1;
    } else if (!mRenderer->CreateTextureParticleSet(this, settings, mTextureSet)) {
        mTextureSet = -1;
    }
    // Preset offsets for kind 0: three position floats fill bytes 0 to 11, four colour bytes
    // follow at 12 and the texture coordinates at 16. The renderer may overwrite them.
    int32_t layout[8] = {0, 12, 16, -1, -1, -1, -1, -1};
    mRenderer->GetParticleVertexLayout(kind, layout);
    SetVertexKind(kind, layout);
    // A set made in the middle of a run, as after a key change, has missed the activation in Start
    // and gets it here.
    if (mRunning)
        SetActive(mVisible);
}

void cParticles::ReleaseSet()
{
    if (!mRenderer)
        return;
    if (mModelSet >= 0)
        mRenderer->ReleaseModelParticleSet(mModelSet);
    if (mTextureSet >= 0)
        mRenderer->ReleaseTextureParticleSet(mTextureSet);
    // Resetting both handles makes a second call do nothing and tells Update and SetActive that
    // there is no set.
    mModelSet = mTextureSet = -1;
}

void cParticles::SetActive(bool active)
{
    if (!mRenderer)
        return;
    if (mModelSet >= 0)
        mRenderer->SetModelParticleSetActive(mModelSet, active);
    if (mTextureSet >= 0)
        mRenderer->SetTextureParticleSetActive(mTextureSet, active);
}

// The hard stop comes first because it still needs the description to retire particles and the
// renderer to switch the set off. The pointers are cleared last, after which Start and Update
// return at once.
void cParticles::Detach()
{
    if (mRunning)
        Stop(1);
    ReleaseSet();
    mMaps.Release();
    mBindings.clear();
    mSurfaceData.clear();
    mRenderer = nullptr;
    mDescription = nullptr;
    mEffectsWorld = nullptr;
    mManager = nullptr;
    mOwnerParams = nullptr;
}

void cParticles::Start(int32_t restart)
{
    if (!mDescription)
        return;
    const ParticlesDescription& d = *mDescription;
    // An effect with a limited number of loops is not restarted, unless it stays in its last loop
    // or holds. A plain start with restart 0 is never refused here.
    if (restart && d.mLoopCount != 0 && !d.Has(ParticlesDescription::kStayInLastLoop) &&
        !d.Has(ParticlesDescription::kHold))
        return;
    mRunning = true;
    mStopping = false;
    mLoopTime = 0.0;
    mClock = 0.0;
    // The first update then sees no emitter movement, so newborns are not spread back towards an
    // old position.
    std::copy(mEmitter.mPosition, mEmitter.mPosition + 3, mLastPosition);
    mLoopIndex = 0;
    mRemainder = 0.0f;
    if (d.Has(ParticlesDescription::kRandomWalk)) {
        float direction[3];
        for (int i = 0; i < 3; ++i)
            direction[i] = RandomBetween(d.mEmitDirMin[i], d.mEmitDirMax[i]);
        WalkStart(mWalk, d.mWalk, direction, d.Has(ParticlesDescription::kWalkVariant));
    }
    // A negative lower bound means that the delay is not set. The loop delay then stands in for
    // the start delay, and with neither the emission begins at once.
    if (d.mStartDelay[0] >= 0.0f)
        mStartDelay = RandomBetween(d.mStartDelay[0], d.mStartDelay[1]);
    else if (d.mLoopDelay[0] >= 0.0f)
        mStartDelay = RandomBetween(d.mLoopDelay[0], d.mLoopDelay[1]);
    else
        mStartDelay = 0.0f;
    // Only a restart takes the first-update branch in Update, which adds the preroll or, for a
    // held effect, starts at the end of the loop.
    mFirstUpdate = restart != 0;
    SetActive(mVisible);
}

// A soft stop only ends emission: the component keeps running until its last particle dies, when
// Update clears mRunning. A hard stop retires everything now and switches the set off.
void cParticles::Stop(int32_t hard)
{
    if (!mRunning)
        return;
    // While particles live, the partner may still receive them, so it is stopped here only when
    // none are left. On a soft stop, Die or Update passes the stop on later.
    if (mPartner && mParticles.Empty())
        mPartner->Stop(hard);
    mStopping = hard == 0;
    if (hard) {
        mRunning = false;
        KillAll();
        SetActive(false);
    }
}

// Goes through Die as not aged, so the partner may receive these particles. KillAllToPool is the
// variant that bypasses it.
void cParticles::KillAll()
{
    while (Particle* p = mParticles.Head())
        Die(p, false);
}

// Takes the particle off the list and passes on its ownership, to the pool or to the partner. The
// links are cleared in the process, so a caller walking the list must have read the next pointer
// already.
void cParticles::Die(Particle* particle, bool aged)
{
    mParticles.Remove(particle);
    bool handOver = false;
    if (mPartner && mPartner->mDescription && mDescription) {
        const ParticlesDescription& d = *mDescription;
        if (d.Has(ParticlesDescription::kHandOverAll))
            handOver = true;
        else
            handOver = aged != d.Has(ParticlesDescription::kHandOverNotAged);
    }
    if (!handOver) {
        cParticlePool::Shared().Free(particle);
        return;
    }
    mPartner->Receive(particle, mLifeScale);
    // The last particle of a softly stopping component has just been handed over, so the partner
    // can expect no more and is told to finish as well.
    if (mParticles.Empty() && mStopping)
        mPartner->Stop(0);
}

// Takes ownership of the very record that the sender unlinked. It keeps its position, velocity and
// looks but starts a new life from this description, with the sender's life scale. If the flag
// asks for a rebirth, BirthParticle redraws everything, and a refusal sends the record back to the
// pool.
void cParticles::Receive(Particle* particle, float lifeScale)
{
    const ParticlesDescription& d = *mDescription;
    particle->mAge = 0.0f;
    particle->mLife = RandomBetween(d.mLife[0], d.mLife[1]) * lifeScale;
    // A partner does not emit, so an arriving particle may be what sets it going. Without this,
    // Update would return at once and the particle would never move.
    if (!mRunning)
        Start(0);
    if (d.Has(ParticlesDescription::kReinitialiseHandOvers) && !BirthParticle(*particle)) {
        cParticlePool::Shared().Free(particle);
        return;
    }
    mParticles.PushBack(particle);
}

// Copies the particle into the callback's own structure and back again. The velocity is not
// passed, so the callback must derive the motion from the remaining fields. The sources live on
// the stack, so their pointers hold only during the call.
bool cParticles::MoveByCallback(ParticleMotionCallback motion, Particle& particle, float h)
{
    const ParticlesDescription& d = *mDescription;
    EffectParticle moved;
    moved.mAge = particle.mAge;
    moved.mLifetime = particle.mLife;
    std::copy(particle.mPosition, particle.mPosition + 3, moved.mPosition);
    moved.mAlpha = particle.mAlpha;
    std::copy(particle.mColor, particle.mColor + 3, moved.mColor);
    EffectDescription description;
    description.mFlags = uint32_t(d.mFlags); // the ellipsoid (bit 4) and map height (bit 5) bits
    description.mShell = d.mSourceRadius;
    EffectInstance instance;
    ToEffectTransform(mEmitter, instance.mLocal);
    ToEffectTransform(mWorld, instance.mWorld);
    std::copy(mSourceBox, mSourceBox + 3, instance.mBoxMinimum);
    std::copy(mSourceBox + 3, mSourceBox + 6, instance.mBoxMaximum);
    const IMapInfo* heights = mMaps[kEmitMap];
    const IMapInfo* colours = mMaps[kColourMap];
    const cMapHeights heightSource(heights); // handed on only with its map
    const cMapColours colourSource(colours);
    if (heights) {
        instance.mHeightSource = &heightSource;
        instance.mHeightInWorldSpace = mMaps.InWorld(kEmitMap);
    }
    if (colours) {
        instance.mColorSource = &colourSource;
        instance.mColorInWorldSpace = mMaps.InWorld(kColourMap);
    }
    const bool alive = motion(moved, h, description, instance);
    // Copied back even when the callback ends the particle, because Update compares age and life
    // afterwards to tell Die whether it aged out.
    particle.mAge = moved.mAge;
    particle.mLife = moved.mLifetime;
    std::copy(moved.mPosition, moved.mPosition + 3, particle.mPosition);
    particle.mAlpha = moved.mAlpha;
    std::copy(moved.mColor, moved.mColor + 3, particle.mColor);
    return alive;
}

bool cParticles::Integrate(Particle& particle, float h)
{
    const ParticlesDescription& d = *mDescription;
    // Modes 3 and 4 that the game registered no function for are the effects manager's two
    // particle motion callbacks.
    if ((d.mPhysicsMode == 3 || d.mPhysicsMode == 4) && !PhysicsModes()[d.mPhysicsMode] && mManager)
        if (ParticleMotionCallback motion = mManager->GetParticleMotionCallback(d.mPhysicsMode - 3))
            return MoveByCallback(motion, particle, h);
    // Also the path for modes 3 and 4 when the manager has no callback, since the lookup above
    // then falls through.
    IntegrationContext c;
    c.mPhysicsMode = d.mPhysicsMode;
    c.mDrag = d.mDrag;
    std::copy(mForce, mForce + 3, c.mForce);
    if (d.Has(ParticlesDescription::kAttractor))
        c.mAttractor = &d.mAttractor;
    std::copy(mAttractionPoint, mAttractionPoint + 3, c.mAttractionPoint);
    c.mAttractionWeight = mAttractionWeight;
    if (HasCollider())
        c.mCollider = this;
    c.mOwner = this;
    return IntegrateParticle(particle, h, c);
}

// Takes over a newborn that has existed for h seconds by the end of the frame and moves it by that
// time. If it does not survive, it goes straight to the pool: it was never on the list, so Die and
// the partner are not involved.
void cParticles::Adopt(Particle* particle, float h)
{
    if (!Integrate(*particle, h)) {
        cParticlePool::Shared().Free(particle);
        return;
    }
    mParticles.PushBack(particle);
    GrowBounds(particle->mPosition);
}

void cParticles::Update(float dt, float strength, FrameStatistics* statistics)
{
    if (!mRunning || !mDescription)
        return;
    const ParticlesDescription& d = *mDescription;
    if (mFirstUpdate) {
        // Loop time 1 leaves a held effect no time to run, so its clock stands still from the
        // first update on.
        if (d.Has(ParticlesDescription::kHold))
            mLoopTime = 1.0;
        else
            dt += d.mPreroll;
        mFirstUpdate = false;
    } else if (mStreamCounter != mSeenCounter) {
        // The cast keeps the difference right when the counter wraps: 2 after 65534 counts as 4
        // draws. The count is taken before particles move or die, so it matches what was drawn.
        const uint16_t draws = uint16_t(mStreamCounter - mSeenCounter);
        if (statistics)
            (*statistics)[d.Has(ParticlesDescription::kModels) ? FrameStatistics::kDrawnModelParticles
                                                                : FrameStatistics::kDrawnTextureParticles] +=
                uint32_t(draws) * uint32_t(mParticles.Count());
        mSeenCounter = mStreamCounter;
    }
    if (dt < 0.0f)
        return;
    if (d.Has(ParticlesDescription::kHold) && !mStopping) {
        // Holding stops the clock 0.01 s before the end of the loop: at loop time 0.9 of a 2 s
        // loop, at most 0.19 s may pass. After that dt is 0 and the particles freeze, until a soft
        // stop lifts the limit and lets them age out.
        dt = std::min(dt, float((1.0 - mLoopTime) * d.mLoopDuration - 0.01));
        if (!(dt > 0.0f))
            dt = 0.0f;
    }
    float offset[3];
    std::copy(mEmitter.mPosition, mEmitter.mPosition + 3, offset);
    float jump2 = 0.0f;
    for (int i = 0; i < 3; ++i)
        jump2 += (offset[i] - mLastPosition[i]) * (offset[i] - mLastPosition[i]);
    // A jump of 40 units squares to 1600, above the limit of 1225, and counts as a teleport.
    // Forgetting the old position keeps newborns from being strewn along the gap and the speed
    // emission from surging.
    if (jump2 > kTeleport2)
        std::copy(offset, offset + 3, mLastPosition);

    mFrameEmitScale = Lerp(mEmitRange, strength) * mEmitScaleParameter;
    const float s = Lerp(mSizeRange, strength) * mSizeParameter;
    mDrawAlphaScale = Lerp(mAlphaRange, strength) * mAlphaParameter;
    std::copy(mColourParameter, mColourParameter + 3, mDrawColourScale);
    // The scale goes to one side only, or it would count twice. At draw time it also changes
    // particles already alive; at birth it is fixed into each newborn's size.
    if (d.Has(ParticlesDescription::kSizeScaleAtDraw))
        mBirthSizeScale = 1.0f, mDrawSizeScale = s;
    else
        mBirthSizeScale = s, mDrawSizeScale = 1.0f;
    if (d.Has(ParticlesDescription::kSizeByScale))
        mBirthSizeScale *= mEmitter.mScale;
    if (mView) {
        // The world's scales apply to rates, and to bursts only above the world's minimum.
        const bool rateMode = !d.Has(ParticlesDescription::kInject) && !d.Has(ParticlesDescription::kMaintain);
        // With a minimum of 5, a burst of 3 keeps its full count and size, while a burst of 20 is
        // scaled.
        if (rateMode || float(mView->mMinimumBurst) < FirstKey(d.mRateCurve)) {
            mFrameEmitScale *= mView->mEmitScale;
            mBirthSizeScale *= mView->mSizeScale;
        }
    }

    if (d.Has(ParticlesDescription::kAttractorPoint)) {
        // The point rides with the emitter and is worked out anew each update, so for such a
        // description it replaces a point or weight set through SetFloatParam.
        float p[3] = {d.mAttractorPoint[0], d.mAttractorPoint[1], d.mAttractorPoint[2]};
        mEmitter.ApplyToPoint(p);
        std::copy(p, p + 3, mAttractionPoint);
        mAttractionWeight = 1.0f;
    }
    mClock += dt;
    // The weighted environment vectors are world directions: into simulation space first.
    float environment[3] = {0.0f, 0.0f, 0.0f};
    if (mView)
        for (int i = 0; i < 3; ++i)
            environment[i] =
                mView->mEnvironment[1][i] * d.mEnvironmentWeight2 + mView->mEnvironment[0][i] * d.mEnvironmentWeight1;
    InverseTransformVector(mWorld, environment);
    for (int i = 0; i < 3; ++i)
        mForce[i] = environment[i] + d.mForce[i];
    if (d.Has(ParticlesDescription::kRandomWalk))
        WalkOffset(mWalk, mForce);
    // Must follow the force calculation, since the aim allows for mForce, and come before Emit,
    // since the rotation and speed scale it sets act on newborns.
    if (mHasAimTarget)
        AimAtTarget(mAimTarget);
    // Done before integration, because Collide passes this data to the surfaces.
    if (!mSurfaceData.empty() && !mSurfacesBound)
        SetupSurfaces();

    EmptyBounds();
    // The next pointer is read first, because Die clears the links or gives the record to another
    // list. Comparing age with life separates particles that ran out from those killed early, on
    // which the handover depends.
    for (Particle* p = mParticles.Head(); p;) {
        Particle* next = p->mNext;
        if (Integrate(*p, dt))
            GrowBounds(p->mPosition);
        else
            Die(p, p->mAge >= p->mLife);
        p = next;
    }
    // A partner lives only on particles handed to it and makes none of its own.
    if (!mStopping && !mIsPartner)
        Emit(dt);

    const bool models = d.Has(ParticlesDescription::kModels);
    if (mRenderer && (mModelSet >= 0 || mTextureSet >= 0)) {
        float box[6];
        std::copy(mBounds, mBounds + 6, box);
        // An empty box is inverted and would turn into a meaningless one if transformed, so it is
        // sent as it is.
        if (box[0] <= box[3])
            Transform::TransformBox(mWorld, box, box + 3);
        // Uses the largest key of the size curve, so that the renderer can allow for the extent of
        // the particles around their centres.
        const float size = mMaximumSize * mWorld.mScale * mDrawSizeScale * mBirthSizeScale;
        if (mModelSet >= 0)
            mRenderer->SetModelParticleSetBounds(mModelSet, box, size);
        else
            mRenderer->SetTextureParticleSetBounds(mTextureSet, box, size);
    }
    if (!mParticles.Empty() || !mStopping) {
        if (d.Has(ParticlesDescription::kRandomWalk)) {
            mWalk.mTimer -= dt;
            // The timer carries its overshoot along: at -0.08 with 0.05 s added per turn, two
            // turns bring it to 0.02, so a long frame makes as many turns as several short ones.
            for (int32_t turns = 0; !(mWalk.mTimer > 0.0f); ++turns) {
                if (turns == kMaxWalkTurns) {
                    mWalk.mTimer = 0.0f;
                    break;
                }
                const float before = mWalk.mTimer;
                WalkStep(mWalk, d.mWalk);
                if (!(mWalk.mTimer > before))
                    break; // no time added: one turn this update
            }
        }
        // Stored only now, because Emit still needed the old position to work out the movement of
        // this frame.
        std::copy(offset, offset + 3, mLastPosition);
        if (statistics)
            (*statistics)[models ? FrameStatistics::kLiveModelParticles : FrameStatistics::kLiveTextureParticles] +=
                uint32_t(mParticles.Count());
        return;
    }
    // Reached when a soft stop has been given and the last particle is gone. The partner gets its
    // soft stop too and runs on until its own particles are done.
    mRunning = false;
    SetActive(false);
    if (mPartner)
        mPartner->Stop(0);
}

// Works in one of three ways: a burst per loop, topping up to a fixed count, or a continuous rate.
// mLoopTime counts loops, not seconds; mLoopIndex is the next burst due in the first way and the
// current loop in the last.
void cParticles::Emit(float dt)
{
    const ParticlesDescription& d = *mDescription;
    if (mStartDelay > 0.0f) {
        mStartDelay -= dt;
        if (mStartDelay > 0.0f)
            return;
        // The part of the frame after the delay is still used: a delay of 0.03 in a frame of 0.1
        // leaves 0.07 s of emission.
        dt = -mStartDelay;
        mStartDelay = 0.0f;
    }
    // Update adds the preroll to the first frame; this keeps the emission just short of it, so a
    // preroll of 2 s emits for at most 1.99 s.
    if (d.mPreroll > 0.01f)
        dt = std::min(dt, d.mPreroll - 0.01f);
    const bool loopDelay = d.mLoopDelay[0] >= 0.0f;
    if (d.Has(ParticlesDescription::kInject)) {
        mLoopTime += dt * mLoopRate;
        if (mLoopTime < mLoopIndex)
            return;
        // Rounded up, so a burst scaled down to 0.3 still makes one particle. The cap at a million
        // keeps the conversion to int32_t in range, and a value that is not a number gives none.
        const float wanted = std::ceil(FirstKey(d.mRateCurve) * mFrameEmitScale);
        const int32_t n = wanted > 0.0f ? int32_t(std::min(wanted, 1.0e6f)) : 0;
        // Counts both ends: at loop time 5.3 with burst 3 due next, bursts 3, 4 and 5 are pending.
        const double pending = std::floor(mLoopTime) - double(mLoopIndex) + 1.0;
        if (pending > double(kMaxInjectBursts)) {
            const double skip = pending - double(kMaxInjectBursts);
            if (d.mLoopCount != 0) {
                const double last = std::min(std::floor(mLoopTime), double(d.mLoopCount) - 1.0);
                // At loop time 40.5 of 100 loops the index moves up to 25, leaving bursts 25 to
                // 40. Limiting last to the final loop ensures that the end of the effect is still
                // reached in the loop below.
                mLoopIndex = std::max(mLoopIndex, int32_t(last) - kMaxInjectBursts + 1);
            } else {
                // Endless loops: only the position in the loop matters, so the count
                // restarts at the first burst kept.
                mLoopTime -= double(mLoopIndex) - 1.0 + skip;
                mLoopIndex = 1;
            }
        } else if (d.mLoopCount == 0 && mLoopIndex > kLoopRebase) {
            // Time and index move down by the same whole number, so the wait until the next burst
            // is unchanged.
            mLoopTime -= double(mLoopIndex) - 1.0;
            mLoopIndex = 1;
        }
        while (mLoopTime >= mLoopIndex) {
            if (d.Has(ParticlesDescription::kKillOnNewLoop))
                KillAll();
            // Seconds since this burst was due: loop time 5.3 for burst 3 with 2 s loops gives
            // 4.6. Adopt moves the newborns by that much, and a burst older than the longest life
            // is skipped, as its particles would already be dead.
            const float e = float((mLoopTime - mLoopIndex) * d.mLoopDuration);
            if (e < d.mLife[1] && n > 0) {
                for (int32_t k = 0; k < n; ++k) {
                    Particle* p = cParticlePool::Shared().Acquire();
                    // An exhausted pool cuts this burst short, but the index still advances, so
                    // the missing particles are not made up later.
                    if (!p)
                        break;
                    if (BirthParticle(*p))
                        Adopt(p, e);
                    else
                        cParticlePool::Shared().Free(p);
                }
            }
            ++mLoopIndex;
            // The last burst has been made. A held effect is not stopped here but waits for its
            // stop.
            if (d.mLoopCount != 0 && mLoopIndex >= d.mLoopCount) {
                if (!d.Has(ParticlesDescription::kHold))
                    StopSelf();
                return;
            }
            if (loopDelay) {
                // The delay is taken off in loops. With 2 s loops, loop time 3.1, index 4 and a
                // delay of 1 s, the time falls to 2.6 and the wait becomes 2.8 s: 1.8 to the
                // loop's end plus the delay. Setting the time to the index makes the burst due as
                // soon as the wait ends.
                mLoopTime -= RandomBetween(d.mLoopDelay[0], d.mLoopDelay[1]) * mLoopRate;
                if (mLoopTime < mLoopIndex) {
                    mStartDelay = float(d.mLoopDuration * (mLoopIndex - mLoopTime));
                    mLoopTime = mLoopIndex;
                    return;
                }
            }
        }
        return;
    }
    if (d.Has(ParticlesDescription::kMaintain)) {
        mLoopTime += dt * mLoopRate;
        if (mLoopTime < mLoopIndex)
            return;
        const float wanted = std::ceil(FirstKey(d.mRateCurve) * mFrameEmitScale);
        const int32_t target = wanted > 0.0f ? int32_t(std::min(wanted, 1.0e6f)) : 0;
        // Counts attempts, not successes, so a map that refuses every point cannot keep the loop
        // going; the next update tries again for the shortfall. Surplus particles are not removed.
        for (int32_t k = mParticles.Count(); k < target; ++k) {
            Particle* p = cParticlePool::Shared().Acquire();
            if (!p)
                break;
            if (BirthParticle(*p))
                Adopt(p, dt);
            else
                cParticlePool::Shared().Free(p);
        }
        return;
    }

    float rate = mFrameEmitScale;
    const float scale = mEmitter.mScale;
    // At most one factor applies, the first one flagged. An emitter scale of 2 gives 2, 4 or 8
    // times the rate, which suits sources that grow in length, area or volume.
    if (d.Has(ParticlesDescription::kRateByScale))
        rate *= scale;
    else if (d.Has(ParticlesDescription::kRateByScale2))
        rate *= scale * scale;
    else if (d.Has(ParticlesDescription::kRateByScale3))
        rate *= scale * scale * scale;
    float moved[3];
    for (int i = 0; i < 3; ++i)
        moved[i] = mEmitter.mPosition[i] - mLastPosition[i];
    if (d.mSpeedEmission > 0.0f && dt > 0.0f) {
        const float distance = std::sqrt(moved[0] * moved[0] + moved[1] * moved[1] + moved[2] * moved[2]);
        // Moving 3 units in 0.1 s is a speed of 30; with a factor of 0.1 the rate is multiplied by
        // 4.
        rate *= 1.0f + distance / dt * d.mSpeedEmission;
    }
    const float total = dt;
    float left = dt;
    // Slices the frame so that the rate curve, loop ends and delays are followed even when the
    // frame is long.
    while (left > 0.0f) {
        const float fullStep = std::min(left, kEmitStep);
        float step = fullStep;
        const float r = left; // emission time still left at the start of this step
        const int32_t before = mLoopIndex;
        mLoopTime += step * mLoopRate;
        bool delayAfter = false;
        if (mLoopTime >= before + 1) {
            if (d.mLoopCount == 0 && mLoopTime > kLoopRebase) {
                // Endless loops: only the position in the loop matters, so the count restarts
                // before it outgrows the loop index.
                mLoopTime -= std::floor(mLoopTime) - 1.0;
            }
            mLoopIndex = int32_t(std::floor(mLoopTime));
            if (d.Has(ParticlesDescription::kKillOnNewLoop))
                KillAll();
            if (d.mLoopCount != 0 && mLoopIndex >= d.mLoopCount) {
                if (d.Has(ParticlesDescription::kStayInLastLoop)) {
                    mLoopIndex = d.mLoopCount - 1;
                    // Held just short of the end: with 3 loops the index stays 2 and the time
                    // 2.999999, so the rate curve is sampled at its end from now on.
                    mLoopTime = d.mLoopCount - 0.000001;
                } else {
                    if (!d.Has(ParticlesDescription::kHold))
                        StopSelf();
                    return;
                }
            } else if (loopDelay) {
                // Cuts the slice off at the end of the loop: a 1 s loop at time 1.97 advanced by
                // 0.067 overruns by 0.037, so 0.03 s is emitted. The delay is taken only after
                // these particles are made.
                step -= float((mLoopTime - mLoopIndex) * d.mLoopDuration);
                mLoopTime = mLoopIndex;
                delayAfter = true;
            }
        }
        // The fraction is carried over, so low rates still emit: 10 a second adds about 0.67 per
        // full slice, giving no particle in the first, then one in the second with 0.33 left.
        mRemainder += SampleCurve(d.mRateCurve, float(mLoopTime - mLoopIndex)) * step * rate;
        const int32_t n = int32_t(std::min(mRemainder, 1.0e6f));
        mRemainder -= float(n);
        for (int32_t k = 0; k < n; ++k) {
            // The particle's age at the end of the frame, the first being the oldest: two
            // particles in a final slice of 0.04 s get 0.04 and 0.02.
            const float a = r - float(k) * step / float(n);
            Particle* p = cParticlePool::Shared().Acquire();
            if (!p)
                break;
            if (!BirthParticle(*p)) {
                cParticlePool::Shared().Free(p);
                continue;
            }
            if (total > 0.0f)
                for (int i = 0; i < 3; ++i)
                    p->mPosition[i] -= moved[i] * a / total;
            Adopt(p, a);
        }
        // Subtracts the full slice even if a loop end shortened it, so left always shrinks and the
        // loop ends.
        left -= fullStep;
        if (delayAfter) {
            // A delay longer than the rest of the frame is carried over: 0.02 s left and a delay
            // of 0.5 leave 0.48 s for later updates.
            left -= RandomBetween(d.mLoopDelay[0], d.mLoopDelay[1]);
            if (left < 0.0f) {
                mStartDelay = -left;
                return;
            }
        }
    }
}

// Turns the emitter and scales the speed so that a particle of average speed and life, under
// constant force alone, reaches the target as its life ends. The target is given in world space
// and solved in simulation space. Only newborns are affected.
void cParticles::AimAtTarget(const float target[3])
{
    const ParticlesDescription& d = *mDescription;
    float point[3] = {target[0], target[1], target[2]};
    mWorld.InverseTransformPoint(point);
    const float t = (d.mLife[0] + d.mLife[1]) * 0.5f;
    float aim[3];
    for (int i = 0; i < 3; ++i)
        aim[i] = point[i] - mEmitter.mPosition[i] - mForce[i] * t * t * 0.5f;
    const float length = std::sqrt(aim[0] * aim[0] + aim[1] * aim[1] + aim[2] * aim[2]);
    float u[3];
    for (int i = 0; i < 3; ++i)
        u[i] = aim[i] / (length + 0.000001f);
    Matrix3 towards;
    AlignX(towards, u);
    // Distance needed over distance covered at average speed: 30 units with speed 5 over 2 s gives
    // a scale of 3. The small constant guards against zero speed or life.
    mSpeedScale = length / ((d.mSpeed[0] + d.mSpeed[1]) * 0.5f * t + 0.000001f);
    float e[3];
    for (int i = 0; i < 3; ++i)
        e[i] = (d.mEmitDirMin[i] + d.mEmitDirMax[i]) * 0.5f;
    const float el = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + 1e-8f);
    for (float& x : e)
        x /= el;
    Matrix3 mean, rotation;
    AlignX(mean, e);
    // The transpose undoes the turn from X to the average emission direction, and the second
    // matrix then turns X towards the aim. Together they carry the average direction onto the aim
    // and keep the spread around it.
    Matrix3::Transpose(rotation, mean);
    rotation *= towards;
    mEmitter.SetRotation(rotation);
}

// Draws position and velocity in source space; BirthParticle applies the emitter afterwards. A
// negative source radius selects the box or the ellipsoid within it, any other value the ring. The
// speed returned leaves out the radial part.
bool cParticles::PlaceNewborn(Particle& particle, float& speed)
{
    const ParticlesDescription& d = *mDescription;
    const float* boxMin = mSourceBox;
    const float* boxMax = mSourceBox + 3;
    if (d.mSourceRadius < 0.0f) {
        if (d.Has(ParticlesDescription::kEllipsoidSource))
            RandomPointInBoxBall(particle.mPosition, boxMin, boxMax);
        else
            for (int i = 0; i < 3; ++i)
                particle.mPosition[i] = RandomBetween(boxMin[i], boxMax[i]);
    } else {
        RandomPointInRing(particle.mPosition, boxMin, boxMax, d.mSourceRadius);
    }
    if ((d.Has(ParticlesDescription::kMapEmitHeight) || d.Has(ParticlesDescription::kMapValueRange) ||
         d.Has(ParticlesDescription::kMapValueChance)) &&
        !EmitOnMap(particle.mPosition))
        return false; // refused by the emit map, or no emit map at all

    float direction[3];
    for (int i = 0; i < 3; ++i)
        direction[i] = RandomBetween(d.mEmitDirMin[i], d.mEmitDirMax[i]);
    speed = RandomBetween(d.mSpeed[0], d.mSpeed[1]) * mSpeedScale;
    // The small term keeps a zero direction from dividing by zero; such a particle simply gets no
    // velocity from its speed.
    const float length =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2] + 1e-8f);
    for (int i = 0; i < 3; ++i)
        particle.mVelocity[i] = direction[i] * speed / length;
    if (d.mRadialSpeed != 0.0f) {
        float off[3];
        for (int i = 0; i < 3; ++i)
            off[i] = particle.mPosition[i] - d.mRadialCentre[i];
        const float distance = std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]);
        // A particle exactly at the centre has no direction to leave in and gets no radial speed.
        // A negative radial speed pulls the others inwards.
        if (distance != 0.0f)
            for (int i = 0; i < 3; ++i)
                particle.mVelocity[i] += off[i] * d.mRadialSpeed / distance;
    }
    return true;
}

// Sets up both fresh particles and handed-over ones that are to be reborn. On false the caller
// still owns the particle and must free it. The order matters: place and colour are worked out in
// source space, then the emitter is applied, then streaks and surfaces adjust the result.
bool cParticles::BirthParticle(Particle& particle)
{
    const ParticlesDescription& d = *mDescription;
    particle.mAge = 0.0f;
    particle.mLife = RandomBetween(d.mLife[0], d.mLife[1]) * mLifeScale;
    uint32_t tile = uint32_t(mBaseFrame);
    if (d.mRandomFrames > 0) {
        static Zo::StdC::RandomLCG generator;
        uint32_t r = generator.RandomLimit(d.mRandomFrames);
        // Starts on a multiple of the step, so each particle animates within its own run of tiles:
        // a draw of 2 with step 4 begins 8 tiles on.
        if (d.mFrameStep)
            r *= d.mFrameStep;
        tile += r;
    }
    particle.mFirstTile = uint8_t(tile);

    const bool onPath = d.Has(ParticlesDescription::kBirthOnPath);
    float speed = 0.0f;
    if (onPath) {
        // A path set through SetFloatParam takes precedence over the description's own. It is used
        // only if its first key is at time 0, and its last key's time then replaces the random
        // life, life scale included.
        const std::vector<PathKey>& path = mPath.empty() ? d.mPathKeys : mPath;
        if (!path.empty() && path.front().mTime == 0.0f) {
            for (int i = 0; i < 3; ++i) {
                particle.mPosition[i] = path.front().mPosition[i];
                particle.mVelocity[i] = path.front().mVelocity[i];
            }
            if (path.back().mTime > 0.0f)
                particle.mLife = path.back().mTime;
        }
    } else if (!PlaceNewborn(particle, speed)) {
        return false;
    }
    // Variations are centred on 1: a value of 0.2 gives factors from 0.8 to 1.2, and 0 leaves the
    // factor at 1.
    particle.mSize = RandomBetween(1.0f - d.mSizeVariation, 1.0f + d.mSizeVariation) * mBirthSizeScale;
    particle.mAspect = RandomBetween(1.0f - d.mAspectVariation, 1.0f + d.mAspectVariation);
    particle.mAlpha = RandomBetween(1.0f - d.mAlphaVariation, 1.0f + d.mAlphaVariation);
    for (int i = 0; i < 3; ++i)
        particle.mColor[i] = RandomBetween(1.0f - d.mColorVariation[i], 1.0f + d.mColorVariation[i]);
    particle.mRotation = d.mRotateVariation > 0.0f ? SignedVariation(d.mRotateVariation) : 1.0f;
    // Must come before the emitter is applied, since TintFromMap transforms the position itself
    // for a world-space map.
    TintFromMap(particle, particle.mPosition);

    // Into simulation space: rotated, then the position scaled and moved.
    if (mEmitter.mFlags & Transform::kFlagRotation) {
        // Vectors multiply the matrix from the left, as rows. The velocity is only rotated: the
        // emitter's scale does not change a particle's speed.
        for (float* v : {particle.mPosition, particle.mVelocity}) {
            float out[3];
            for (int c = 0; c < 3; ++c)
                out[c] = v[0] * mEmitter.mRotation.m[c] + v[1] * mEmitter.mRotation.m[3 + c] +
                         v[2] * mEmitter.mRotation.m[6 + c];
            std::copy(out, out + 3, v);
        }
    }
    for (int i = 0; i < 3; ++i)
        particle.mPosition[i] = particle.mPosition[i] * mEmitter.mScale + mEmitter.mPosition[i];

    // Streaks start at the emitter: moved forward by half their drawn length.
    if (!onPath && d.Has(ParticlesDescription::kStreakFromEmitter) && mView && speed > 0.0f) {
        const float* right = mView->mCameraRows.Row(0);
        const float* up = mView->mCameraRows.Row(2);
        const float* v = particle.mVelocity;
        const float a = v[0] * up[0] + v[1] * up[1] + v[2] * up[2];
        float b = v[0] * right[0] + v[1] * right[1] + v[2] * right[2];
        if (d.mStretch == 0.0f)
            b *= FirstKey(d.mAspectCurve) * particle.mAspect;
        const float L = std::sqrt(a * a + b * b);
        const float k = d.mStretch == 0.0f ? speed : std::min(d.mStretch, speed);
        if (k > 0.0f) {
            // For a size of 2, speed 10 straight along the view's up axis and no stretch, the
            // factor is 0.1 and the particle moves 1 unit, half its length. With a stretch of 5
            // the factor doubles and it moves 2.
            const float move = 0.5f * FirstKey(d.mSizeCurve) * L / (k * speed);
            for (int i = 0; i < 3; ++i)
                particle.mPosition[i] += v[i] * move;
        }
    }
    if (mSurfacesActive)
        PlaceOnSurfaces(particle);
    return true;
}

// Removes the oldest first, through Die, so the partner may receive them. Adding stops at the
// first failed allocation or refused birth, so fewer than n particles can result and callers must
// not rely on the count.
void cParticles::BringCountTo(int32_t n)
{
    while (mParticles.Count() > n)
        Die(mParticles.Head(), false);
    while (mParticles.Count() < n) {
        Particle* p = cParticlePool::Shared().Acquire();
        if (!p)
            return;
        if (!BirthParticle(*p)) {
            cParticlePool::Shared().Free(p);
            return;
        }
        mParticles.PushBack(p);
        GrowBounds(p->mPosition);
    }
}

void cParticles::SetTransforms(const Transform& emitter, const Transform& world)
{
    // Compares change counters instead of matrices. The sums are cut to 16 bits, so a counter that
    // wraps around still reads as a change.
    const bool changed = uint16_t(emitter.mChangeCount + world.mChangeCount) !=
                         uint16_t(mEmitter.mChangeCount + mWorld.mChangeCount);
    mEmitter.Copy(emitter);
    mWorld.Copy(world);
    if (!changed)
        return;
    mSurfacesBound = false;
    float p[3] = {emitter.mPosition[0], emitter.mPosition[1], emitter.mPosition[2]};
    mWorld.ApplyToPoint(p);
    // Moves the last bounds along with the emitter until Update rebuilds them. An empty box must
    // stay inverted and is left alone.
    if (mBounds[0] <= mBounds[3])
        for (int i = 0; i < 3; ++i) {
            mBounds[i] += p[i] - mEmitterPosition[i];
            mBounds[3 + i] += p[i] - mEmitterPosition[i];
        }
    std::copy(p, p + 3, mEmitterPosition);
}

// Stores most values for the next update or birth to pick up; ids 6 and 13 can change living
// particles at once. False means an unknown id or data that was refused.
bool cParticles::SetFloatParam(int32_t id, const float* data, int32_t count)
{
    // Every id reads a fixed number of values; fewer is refused.
    auto need = [&](int32_t n) { return data != nullptr && count >= n; };
    switch (id) {
    case 0: return need(1) ? (mSpeedScale = data[0], true) : false;
    case 1:
        if (!need(1))
            return false;
        // Only a single value sets the size. Longer data is accepted but changes nothing.
        if (count == 1)
            mSizeParameter = data[0];
        return true;
    case 2: return need(1) ? (mLifeScale = data[0], true) : false;
    case 3: return need(1) ? (mEmitScaleParameter = data[0], true) : false;
    case 4: return need(1) ? (mAlphaParameter = data[0], true) : false;
    case 5:
        if (!need(3))
            return false;
        std::copy(data, data + 3, mColourParameter);
        return true;
    case 6:
    // Three floats per particle, oldest first: the particle count is brought to count / 3, then
    // colours (6) or positions (13) are overwritten. Seven values give two particles and the last
    // is ignored. For effects born on a path, id 13 gives the path's points instead.
    case 13: {
        if (!mDescription || count < 0 || (count > 0 && !data))
            return false;
        if (id == 13 && mDescription->Has(ParticlesDescription::kBirthOnPath)) {
            std::vector<Float3> points(size_t(count / 3));
            for (size_t i = 0; i < points.size(); ++i)
                points[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2]};
            Transform combined;
            Transform::Compose(combined, mEmitter, mWorld);
            BuildPath(mPath, points.data(), uint32_t(points.size()), mDescription->mSpeed[0], combined);
            return true;
        }
        BringCountTo(count / 3);
        const float* v = data;
        // Checks both the list and the data, because BringCountTo may have stopped short of the
        // requested count.
        for (Particle* p = mParticles.Head(); p && v + 3 <= data + count; p = p->mNext, v += 3)
            std::copy(v, v + 3, id == 6 ? p->mColor : p->mPosition);
        return true;
    }
    case 7:
        // Null data ends the aiming; otherwise three floats of a world-space point are read.
        if (!data) {
            mHasAimTarget = false;
            return true;
        }
        std::copy(data, data + 3, mAimTarget);
        mHasAimTarget = true;
        return true;
    case 9:
        if (!need(3))
            return false;
        std::copy(data, data + 3, mAttractionPoint);
        return true;
    case 10: return need(1) ? (mAttractionWeight = data[0], true) : false;
    // A world-space line, as point and direction, attracts at its point nearest the emitter: from
    // the origin along (2, 0, 0) with the emitter at (6, 5, 0), t is 12 / 4 = 3 and the point is
    // (6, 0, 0). With the emitter behind the start, t is negative and the attraction is switched
    // off.
    case 11: {
        if (!need(6))
            return false;
        const float* p = data;
        const float* dir = data + 3;
        const float dd = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
        if (!(dd > 0.0f))
            return false;
        float t = 0.0f;
        for (int i = 0; i < 3; ++i)
            t += (mEmitterPosition[i] - p[i]) * dir[i];
        t /= dd;
        float point[3];
        for (int i = 0; i < 3; ++i)
            point[i] = p[i] + dir[i] * t;
        mWorld.InverseTransformPoint(point);
        std::copy(point, point + 3, mAttractionPoint);
        mAttractionWeight = t >= 0.0f ? 1.0f : 0.0f;
        return true;
    }
    case 12:
        if (!need(6))
            return false;
        std::copy(data, data + 6, mSourceBox);
        return true;
    case 14: {
        const int32_t handle = mModelSet >= 0 ? mModelSet : mTextureSet;
        if (!mRenderer || handle < 0 || count < 0 || (count > 0 && !data))
            return false;
        EntryShaderDataTarget target;
        target.mKind = mModelSet >= 0 ? 1u : EntryShaderDataTarget::kTextureParticleSet;
        target.mHandle = handle;
        target.mWordCount = uint32_t(count);
        // The floats are handed on as raw 32-bit words, with no conversion of their values.
        target.mWords = reinterpret_cast<const uint32_t*>(data);
        return mRenderer->SetEntryShaderData(target);
    }
    case 16:
        if (!need(2))
            return false;
        // A third value addresses one parameter channel. A mismatch still answers true, so a
        // caller cannot tell from the result that the range was left as it was.
        if (count == 2 || (count >= 3 && mDescription && std::lround(data[2]) == mDescription->mParameterChannel)) {
            mMapValueRange[0] = data[0];
            mMapValueRange[1] = data[1];
        }
        return true;
    case 18: return need(1) ? (mMapStrengthParameter = data[0], true) : false;
    case 0x101:
        if (!need(6))
            return false;
        // Three values for strength 0, then three for strength 1: emission, size and alpha. Update
        // blends between them.
        mEmitRange[0] = data[0], mSizeRange[0] = data[1], mAlphaRange[0] = data[2];
        mEmitRange[1] = data[3], mSizeRange[1] = data[4], mAlphaRange[1] = data[5];
        return true;
    default: return false;
    }
}

bool cParticles::SetIntParam(int32_t kind, const int32_t* data, int32_t count)
{
    if (kind < 0 || kind > 2)
        return false;
    if (!data || count < 1)
        return false;
    if (kind == 2) {
        mBaseFrame = data[0];
        return true;
    }
    // Without a second value the key applies to any component, otherwise only to one whose
    // parameter channel matches.
    if (count < 2 || (mDescription && data[1] == mDescription->mParameterChannel))
        if (uint64_t(uint32_t(data[0])) != mKeyOverride) {
            // Goes through uint32_t so that a negative key is not sign-extended: -1 becomes
            // 0xFFFFFFFF and not the marker for no override. The key is part of the creation
            // settings, so an existing set has to be made again.
            mKeyOverride = uint32_t(data[0]);
            const bool had = kind == 0 ? mModelSet >= 0 : mTextureSet >= 0;
            if (had) {
                ReleaseSet();
                CreateSet();
            }
        }
    return true;
}

void cParticles::SetVertexKind(uint8_t kind, const int32_t layout[8])
{
    mVertexKind = kind;
    std::copy(layout, layout + 8, mLayout);
}

void cParticles::StreamVertices(IParticleVertexSink* sink)
{
    if (mDescription && sink)
        if (ParticleKernel kernel = FindParticleKernel(mVertexKind)) {
            ParticleStreamInput input;
            input.mDescription = mDescription;
            input.mParticles = &mParticles;
            input.mEmitter = &mEmitter;
            input.mWorld = &mWorld;
            input.mView = mView;
            input.mClock = float(mClock);
            input.mDrawSizeScale = mDrawSizeScale;
            input.mDrawAlphaScale = mDrawAlphaScale;
            std::copy(mDrawColourScale, mDrawColourScale + 3, input.mDrawColourScale);
            std::copy(mLayout, mLayout + 8, input.mLayout);
            kernel(input, *sink);
        }
    // Counted even when nothing was written; Update turns the difference into the drawn-particle
    // statistics.
    ++mStreamCounter;
}

void cParticles::StreamInstances(IModelInstanceSink* sink)
{
    if (mDescription && sink) {
        ParticleStreamInput input;
        input.mDescription = mDescription;
        input.mParticles = &mParticles;
        input.mEmitter = &mEmitter;
        input.mWorld = &mWorld;
        input.mView = mView;
        input.mDrawSizeScale = mDrawSizeScale;
        input.mDrawAlphaScale = mDrawAlphaScale;
        std::copy(mDrawColourScale, mDrawColourScale + 3, input.mDrawColourScale);
        StreamModelInstances(input, *sink);
    }
    ++mStreamCounter;
}

void cParticles::SetVisible(bool visible)
{
    mVisible = visible;
    // Emitter movement made before the component is shown again does not count, so no trail of
    // newborns is drawn from the old position. Hidden components keep simulating.
    if (visible)
        std::copy(mEmitter.mPosition, mEmitter.mPosition + 3, mLastPosition);
    if (mRunning)
        SetActive(visible);
}

void cParticles::SetPartner(void* partner)
{
    // The world chains components as IComponent pointers; only particle components take part.
    cParticles* next = partner ? dynamic_cast<cParticles*>(static_cast<IComponent*>(partner)) : nullptr;
    if (next == mPartner)
        return;
    if (next) {
        // The new reference is taken before the old one is dropped. The flag stops the partner
        // from emitting by itself.
        next->AddRef();
        next->mIsPartner = true;
    }
    if (mPartner)
        mPartner->Release();
    mPartner = next;
}

// The pointer must come from a ParticlesDescription and is kept without ownership, so it has to
// outlive its use here. Null is ignored. Living particles and the renderer's set are kept.
void cParticles::SetDescription(void* description)
{
    if (!description)
        return;
    mDescription = static_cast<const ParticlesDescription*>(description);
    ApplyDescription();
}

// Null either when the description is of another type or when memory runs out.
IComponent* CreateParticles(const cDescription* description, void* creationContext)
{
    auto* particles = dynamic_cast<const ParticlesDescription*>(description);
    if (!particles)
        return nullptr;
    return new (std::nothrow) cParticles(particles, creationContext);
}

// Unlike CreateParticles, this records the collection and takes a reference on the caller's
// behalf, which the caller has to release.
IComponent* CreateParticlesInstance(cDescription* description, int32_t collection)
{
    IComponent* component = CreateParticles(description, nullptr);
    if (component) {
        static_cast<cParticles*>(component)->SetCollection(collection);
        component->AddRef();
    }
    return component;
}

} // namespace Plexa
