#pragma once
// cMetaParticlesRuntime: the run-time object of a meta particles component (type 2). Its
// particles are not sprites: each carries a child (a component of any type, or a whole effect)
// made through the effect world at birth, moved, coloured and sized with the particle every
// frame and stopped when it dies. Particles move under the global fields, constant forces,
// random walks, an attractor, paths, maps and surfaces. Components can be chained into a
// sequence: a particle dying in one is handed to the next, which never emits by itself.
//
// Per update: pre-roll, the first-loop limit, multipliers, the acceleration, aiming, surface
// preparation, the move of every particle, emission (the fast particles' emission clock: rate,
// inject or maintain), the children, the finished orphans, the end of a soft stop.
//
// The code is spread over MetaParticles.cpp (component operations, emitter, store, retiring),
// MetaParticleMotion.cpp (birth and motion), MetaParticleMaps.cpp (maps and surfaces) and
// MetaParticleChildren.cpp (children, hand-over, death effects).
//
// Fields of the description named only by number are read here as: the source radius as the
// ring source's index (below 0 the box); value 2 the size variation; rotation values 1 to 3 the
// X, Y and Z rotation amounts and 4 to 6 their offsets (turns); value 5 the death effect; value
// 6 the orientation mode; vector 7 the particle-space force; values 8 to 10 the strengths along
// the wind and the second field and the radial push; vector 11 the push centre; value 13 the
// swirl rate; values 15 to 17 the heading smoothing time, the spin from turning and the spin
// damping; vector 18 the attractor point; value 19 the path parameter (speed). The seven map
// floats are restitution, repel clearance, map strength, look-ahead, repel vertical factor, kill
// clearance and kill probability.

#include "effects/IComponent.h"
#include "effects/components/ComponentMaps.h"
#include "effects/components/EmissionClock.h"
#include "effects/components/EmitterDescriptions.h"
#include "effects/components/ParticleRecordPool.h"
#include "effects/core/EffectMaths.h"
#include "effects/world/SurfaceReactions.h"
#include "effects/world/Surfaces.h"

#include "graphics/core/maths/Transform.h"

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>
#include <vector>

namespace Plexa
{

class IMapInfo;
struct GlobalEffectSettings;

struct MetaParticle
{
    MetaParticle* mNext;
    MetaParticle* mPrev;
    float mAge;
    float mLife;
    float mPosition[3];
    float mVelocity[3];
    float mSize;
    float mAlpha;
    float mRed;
    float mGreen;
    float mBlue;
    float mSpin;    // radians per second
    float mHeading; // turns; kHeadingUnset before the first
    WalkState mWalkers[2];
    IComponent* mChild; // one reference
    float mOrientation[4];
    int32_t mSurfaceSlot; // -1: none
    float mRotation[3];
    PathState mPath;
};

using MetaParticlePool = tParticleRecordPool<MetaParticle>;

// The description's values by their meaning.
struct MetaParticleTuning
{
    float mSizeVariation = 0.0f;
    float mRotationAmount[3] = {};
    float mRotationOffset[3] = {};
    int32_t mDeathEffect = -1;
    uint8_t mOrientationMode = 0;
    float mStrengthA = 0.0f;
    float mStrengthB = 0.0f;
    float mRadialStrength = 0.0f;
    float mSwirlRate = 0.0f;
    float mHeadingSmoothing = 0.0f;
    float mSpinFromTurning = 0.0f;
    float mSpinDamping = 0.0f;
    float mPathParameter = 0.0f;
    int32_t mSourceIndex = -1;
    float mRingTube = 0.0f;
    float mRestitution = 1.0f;
    float mRepelClearance = 0.0f;
    float mMapStrength = 0.0f;
    float mLookAhead = 0.0f;
    float mRepelVertical = 0.0f;
    float mKillClearance = 0.0f;
    float mKillProbability = 0.0f;

    static MetaParticleTuning From(const MetaParticlesDescription& d);
};

class cMetaParticlesRuntime final : public IComponent, private IEmissionSink
{
public:
    // Flags (the low word of the description's flags).
    static constexpr uint32_t kInject = 0x1;
    static constexpr uint32_t kMaintain = 0x2;
    static constexpr uint32_t kHoldLastLoop = 0x4;
    static constexpr uint32_t kPushForward = 0x8;
    static constexpr uint32_t kEllipsoid = 0x10;
    static constexpr uint32_t kMapHeight = 0x20;
    static constexpr uint32_t kMapHeightRange = 0x40;
    static constexpr uint32_t kMapDensity = 0x80;
    static constexpr uint32_t kRateByScale = 0x100;
    static constexpr uint32_t kRateByScaleSquared = 0x200;
    static constexpr uint32_t kRateByScaleCubed = 0x400;
    static constexpr uint32_t kSizeByScale = 0x800;
    static constexpr uint32_t kCollideSurfaces = 0x1000;
    static constexpr uint32_t kSubStep = 0x2000;
    static constexpr uint32_t kRepel = 0x4000;
    static constexpr uint32_t kAdvect = 0x8000;
    static constexpr uint32_t kMapForce = 0x10000;
    static constexpr uint32_t kKillOutsideMap = 0x20000;
    static constexpr uint32_t kGlueToMap = 0x40000;
    static constexpr uint32_t kEmitterWalk = 0x80000;
    static constexpr uint32_t kParticleWalk = 0x100000;
    static constexpr uint32_t kWalkStartMode = 0x200000;
    static constexpr uint32_t kAttractorField = 0x800000;
    static constexpr uint32_t kAttractorPoint = 0x1000000;
    static constexpr uint32_t kFollowPath = 0x2000000;
    static constexpr uint32_t kPathMode = 0x4000000;
    static constexpr uint32_t kRebornOnHandOver = 0x20000000;
    static constexpr uint32_t kKillAtLoop = 0x40000000;
    static constexpr uint32_t kFirstLoopOnly = 0x80000000;
    // Second flags (the high word).
    static constexpr uint32_t kSwirlByRadius = 0x1;
    static constexpr uint32_t kLoopBox = 0x2;
    static constexpr uint32_t kOriented = 0x4;
    static constexpr uint32_t kPlacementOrientation = 0x8;
    static constexpr uint32_t kDeathAtChild = 0x20;
    static constexpr uint32_t kHandOverAll = 0x40;
    static constexpr uint32_t kHandOverKilled = 0x80;
    static constexpr uint32_t kRigidFrame = 0x100;

    static constexpr float kHeadingUnset = -999.0f;
    static constexpr float kSubStepLength = 1.0f / 15.0f;

    cMetaParticlesRuntime(const MetaParticlesDescription* description, int32_t collection);

    void Attach(cEffectsWorld* world, cEffectsManager* manager, const EffectParams* parameters) override;
    void Detach() override;
    void Start(int32_t preroll) override;
    void Stop(int32_t hard) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float blend, FrameStatistics* counters) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    bool SetFloatParam(int32_t kind, const float* values, int32_t count) override;
    bool SetIntParam(int32_t kind, const int32_t* values, int32_t count) override;
    bool SetObjectParam(int32_t kind, void* object) override;
    void SetVisible(bool visible) override;
    void SetPaused(bool paused) override;
    // The next meta particles component of the sequence (another type or null: none).
    void SetPartner(void* next) override;
    // A MetaParticlesDescription.
    void SetDescription(void* description) override;

    // Read access for the tests and the sequence.
    const MetaParticlesDescription* Description() const { return mDescription; }
    const tParticleList<MetaParticle>& Particles() const { return mParticles; }
    bool IsStopping() const { return mStopping; }
    bool IsSequenceMember() const { return mSequenceMember; }
    float EmitStrength() const { return mEmitStrength; }
    const Transform& Placement() const { return mPlacement; }
    const Transform& ParticleFrame() const { return mFrame; }
    const SpawnedEffects& Orphans() const { return mOrphans; }
    const std::vector<uint8_t>& ParticleSurfaceState() const { return mParticleState; }
    int32_t SurfaceSlotSize() const { return mSlotSize; }
    double Elapsed() const { return mElapsed; }
    double Clock() const { return mEmission.Clock(); }

    // Birth and motion (MetaParticleMotion.cpp); false rejects or kills the particle.
    bool Birth(MetaParticle& p);
    bool Move(MetaParticle& p, float dt);
    void AimAtTarget(const float target[3]);
    void AdvanceEmitterWalkers(float dt);

    // The display values of a child (MetaParticleChildren.cpp): its transform at t with the
    // size value and position.
    void ChildTransform(MetaParticle& p, float t, float size, const float position[3], Transform& out);

private:
    ~cMetaParticlesRuntime() override;

    uint32_t Flags() const { return uint32_t(mDescription->mFlags); }
    uint32_t SecondFlags() const { return uint32_t(mDescription->mFlags >> 32); }
    void Bind();
    void BindSurfaces();
    void UpdateAcceleration();
    EmissionSettings Emission() const;
    float EmissionRate() const;
    // The emission clock's sink: takes a particle, births it, moves it through the s seconds it
    // has lived and lists it; false when the pool is empty.
    bool Spawn(float s, int32_t k, int32_t n, float step) override;
    void KillAll() override;
    void StopSoftly() override { Stop(0); }
    int32_t LiveCount() const override { return mParticles.Count(); }
    MetaParticle* Take();
    // Retires a particle already unlinked; the record is given back or handed on.
    void Retire(MetaParticle* p);
    // Gives the record and its surface slot back without effects (the destructor's form).
    void Discard(MetaParticle* p);
    float LocalScaleFactor() const;

    // Maps and surfaces (MetaParticleMaps.cpp).
    bool PlaceOnEmissionMap(float p[3]);
    void SampleColourMap(MetaParticle& p);
    void ProjectOntoSurface(MetaParticle& p, bool& oriented);
    bool CollideWithMap(MetaParticle& p, float step);
    uint8_t* AuxOf(const MetaParticle& p);
    void InitAux(MetaParticle& p);

    // Children (MetaParticleChildren.cpp).
    void UpdateChildren(float dt, float blend, FrameStatistics* counters);
    void HandOver(MetaParticle* p);
    // At the particle (with its orientation), or at the child's place when given.
    void SpawnDeathEffect(MetaParticle& p, const Transform* childLocal);
    void CreateChild(MetaParticle& p);
    void ReadChildTransforms(const MetaParticle& p, Transform& local, Transform& parent) const;
    void TurningSpin(MetaParticle& p, const float before[3], float dt) const;

    const MetaParticlesDescription* mDescription;
    MetaParticleTuning mTuning;
    int32_t mCollection;
    cEffectsWorld* mWorld = nullptr;
    cEffectsManager* mManager = nullptr;
    const GlobalEffectSettings* mSettings = nullptr;
    const EffectParams* mOwnerParams = nullptr;
    bool mRunning = false;
    bool mStopping = false;
    bool mVisible = true;
    tParticleList<MetaParticle> mParticles;
    Transform mPlacement;
    Transform mFrame;
    Transform mParent;
    double mElapsed = 0.0;
    bool mPrerollPending = false;
    cEmissionClock mEmission;
    float mAcceleration[3] = {};
    WalkState mEmitterWalkers[2] = {};
    float mAttractor[3] = {};
    float mAttractorIntensity = 0.0f;
    int32_t mStartArgument = 1;
    int32_t mHardStop = 0;
    float mEmitterPosition[3] = {};
    float mEmitStrength = 1.0f;
    float mEmitRateScale = 1.0f;
    float mLifeScale = 1.0f;
    float mSizeScale = 1.0f;
    float mTransparency = 1.0f;
    float mColour[3] = {1.0f, 1.0f, 1.0f};
    float mHeightRange[2] = {-10000.0f, 10000.0f};
    float mLod[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float mRateMultiplier = 1.0f;
    float mSizeMultiplier = 1.0f;
    float mAlphaMultiplier = 1.0f;
    float mColourMultiplier[3] = {1.0f, 1.0f, 1.0f};
    cComponentMaps mMaps; // collision, emission, colour
    float mEmissionVolume[6] = {};
    // The aim point is copied: a caller's values may not outlive the call.
    bool mHasTarget = false;
    float mTarget[3] = {};
    std::vector<SurfaceBinding> mBindings;
    bool mBindingsPrepared = false;
    std::vector<uint8_t> mEmitterState;
    std::vector<uint8_t> mParticleState;
    int32_t mSlotSize = 0;
    std::vector<int32_t> mFreeSlots;
    bool mProjection = false;
    std::vector<PathKey> mPositions;
    Zo::COM::IRefCount* mObjectParameter = nullptr; // one reference
    int32_t mSelectedFrame = -1;
    int32_t mModelOverride[2] = {-1, -1};
    int32_t mTextureOverride[2] = {-1, -1};
    cMetaParticlesRuntime* mNext = nullptr; // one reference
    bool mSequenceMember = false;
    SpawnedEffects mOrphans;
};

void RegisterMetaParticlesType();
IComponent* CreateMetaParticles(cDescription* description, int32_t collection);

} // namespace Plexa
