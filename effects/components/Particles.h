#pragma once
// cParticles: the run-time object of one particle component inside a running visual effect.
// Each update it ages and moves its living particles, drops the dead ones (handing them to a
// partner component when its flags say so), emits new ones by the description's mode (rate,
// inject or maintain) and keeps the box of the living particles in simulation space.
//
// Lifecycle: stopped -> Start -> running -> soft Stop -> stopping (no emission, particles live
// out) -> finished when the last particle is gone (the partner is then stopped softly). A hard
// Stop kills every particle at once. A component chosen as another's partner never emits: it
// only carries handed-over particles and is started by the first of them.
//
// Its world gives it the view of each frame (the camera, the two environment vectors its
// force weighs, the global emit and size scales) and its resource source the three maps of its
// description (collide, emit and colour; each asked in world coordinates when it says so) and
// the surfaces it emits onto and collides with.

#include "effects/IComponent.h"
#include "effects/components/ComponentMaps.h"
#include "effects/components/ParticleIntegration.h"
#include "effects/components/ParticleKernels.h"
#include "effects/components/ParticlePool.h"
#include "effects/components/ParticlesDescription.h"
#include "effects/world/Surfaces.h"

#include "app/kernel/effects/EffectsManager.h"
#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <vector>

namespace Plexa
{

class cParticles final : public IComponent, public IParticleSetOwner, private IParticleCollider
{
public:
    enum eMap
    {
        kCollideMap = cComponentMaps::kCollide,
        kEmitMap = cComponentMaps::kEmit,
        kColourMap = cComponentMaps::kColour,
    };

    cParticles(const ParticlesDescription* description, void* creationContext);

    // Keeps the world and the resource source (null: the world's manager) and applies the
    // description; the renderer comes through AttachRenderer.
    void Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams* parameters) override;
    // Stops hard, releases the renderer's set and the maps, forgets description and world.
    void Detach() override;
    // Creates this component's particle set (model set with flag 21, else texture set) and
    // takes the layout of its vertex kind. Null: nothing is drawn.
    void AttachRenderer(IEffectsDraw* renderer);
    void AttachDrawing(IEffectsDraw* draw, const EffectViewData* view) override;
    void Start(int32_t restart) override;
    // 1: at once (kills the particles); 0: let them live out.
    void Stop(int32_t hard) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float strength, FrameStatistics* statistics) override;
    void SetTransforms(const Transform& emitter, const Transform& world) override;
    bool SetFloatParam(int32_t id, const float* values, int32_t count) override;
    bool SetIntParam(int32_t kind, const int32_t* values, int32_t count) override;
    void SetVisible(bool visible) override;
    // A cParticles or null.
    void SetPartner(void* partner) override;
    // A ParticlesDescription; the settings it gives are applied again.
    void SetDescription(void* description) override;

    // Drawing: the kernel of the particle vertex kind writes the particles (a kind without one
    // writes nothing); either way the draw is counted for the next update's statistics.
    void StreamVertices(IParticleVertexSink* sink) override;
    void StreamInstances(IModelInstanceSink* sink) override;
    // The vertex kind and its element offsets the renderer chose for this set.
    void SetVertexKind(uint8_t kind, const int32_t layout[8]);
    // The world's view of this frame (null: none).
    void SetView(const EffectViewData* view) { mView = view; }

    // Emission step of one update (not while stopping or as a partner).
    void Emit(float dt);
    // Turns the emitter so its mean emission direction, at the mean speed and life, reaches the
    // world point, and scales the speed to match.
    void AimAtTarget(const float target[3]);
    // Samples a new particle; false: no particle.
    bool BirthParticle(Particle& particle);
    // Map emission of a position in emitter space (moved onto the map's height with flag 5);
    // false: no particle there.
    bool EmitOnMap(float position[3]);
    // The collection the component's description belongs to (-1: none); effects that surfaces
    // start on a hit come from it.
    void SetCollection(int32_t collection) { mCollection = collection; }

    // Read access for the owner's tools and tests.
    const cParticleList& Particles() const { return mParticles; }
    bool IsStopping() const { return mStopping; }
    bool IsPartner() const { return mIsPartner; }
    double LoopTime() const { return mLoopTime; }
    int32_t LoopIndex() const { return mLoopIndex; }
    double LoopRate() const { return mLoopRate; }
    float StartDelay() const { return mStartDelay; }
    float SpeedScale() const { return mSpeedScale; }
    float LifeScale() const { return mLifeScale; }
    float EmitScale() const { return mEmitScaleParameter; }
    float SizeParameter() const { return mSizeParameter; }
    float AlphaParameter() const { return mAlphaParameter; }
    const float* ColourParameter() const { return mColourParameter; }
    const float* AttractionPoint() const { return mAttractionPoint; }
    float AttractionWeight() const { return mAttractionWeight; }
    const float* SourceBox() const { return mSourceBox; }
    const float* MapValueRange() const { return mMapValueRange; }
    const float* Bounds() const { return mBounds; }
    bool HasAimTarget() const { return mHasAimTarget; }
    const float* AimTarget() const { return mAimTarget; }
    const Transform& Emitter() const { return mEmitter; }
    int32_t TextureSet() const { return mTextureSet; }
    int32_t ModelSet() const { return mModelSet; }
    uint64_t KeyOverride() const { return mKeyOverride; }
    int32_t BaseFrame() const { return mBaseFrame; }
    float FrameEmitScale() const { return mFrameEmitScale; }
    float BirthSizeScale() const { return mBirthSizeScale; }
    float DrawSizeScale() const { return mDrawSizeScale; }
    float DrawAlphaScale() const { return mDrawAlphaScale; }
    void* CreationContext() const { return mCreationContext; }
    double Clock() const { return mClock; }
    const float* Force() const { return mForce; }
    IMapInfo* Map(eMap which) const { return mMaps[which]; }
    bool MapInWorldSpace(eMap which) const { return mMaps.InWorld(which); }
    const std::vector<SurfaceBinding>& SurfaceBindings() const { return mBindings; }
    bool SurfacesActive() const { return mSurfacesActive; }
    bool SurfacesBound() const { return mSurfacesBound; }
    const WalkState& Walk() const { return mWalk; }

private:
    ~cParticles() override;

    void ApplyDescription();
    void BindSurfaces();
    // Each surface sets itself up for the emitter and world transforms in its part of the
    // surface data.
    void SetupSurfaces();
    // Birth onto the first emission surface that takes the particle (simulation space).
    void PlaceOnSurfaces(Particle& particle);
    // The colour map's tint at a birth position (emitter space).
    void TintFromMap(Particle& particle, const float position[3]);
    // The sub-step's surfaces and collide map; false kills the particle.
    bool Collide(Particle& particle, const float before[3], float step) override;
    bool CollideWithMap(Particle& particle, float step);
    bool HasCollider() const;
    // Source position and velocity of a newborn (emitter space); false: no particle.
    bool PlaceNewborn(Particle& particle, float& speed);
    bool Integrate(Particle& particle, float h);
    // One step by the game's motion callback: the particle goes to it in the kernel's form,
    // with the emitter's transforms, source box and maps, and comes back moved.
    bool MoveByCallback(ParticleMotionCallback motion, Particle& particle, float h);
    // Newborn particle: integrated for h, then listed (or returned to the pool).
    void Adopt(Particle* particle, float h);
    // A particle leaving the list: handed to the partner or returned to the pool.
    void Die(Particle* particle, bool aged);
    void Receive(Particle* particle, float lifeScale);
    void KillAll();
    void KillAllToPool();
    // Brings the particle count to n: births without integration appended, surplus killed from
    // the head.
    void BringCountTo(int32_t n);
    void EmptyBounds();
    void GrowBounds(const float p[3]);
    void StopSelf() { Stop(0); }
    void CreateSet();
    void ReleaseSet();
    void SetActive(bool active);

    const ParticlesDescription* mDescription;
    void* mCreationContext;
    bool mRunning = false;
    bool mStopping = false;
    bool mVisible = true;
    bool mFirstUpdate = false;
    bool mIsPartner = false;
    cParticleList mParticles;
    double mClock = 0.0;
    double mLoopTime = 0.0;
    int32_t mLoopIndex = 0;
    double mLoopRate = -1.0;
    float mRemainder = 0.0f;
    float mForce[3] = {0.0f, 0.0f, 0.0f};
    float mAttractionPoint[3] = {0.0f, 0.0f, 0.0f};
    float mAttractionWeight = 0.0f;
    float mStartDelay = 0.0f;
    float mBounds[6] = {};
    float mMaximumSize = 1.0f;
    float mEmitterPosition[3] = {0.0f, 0.0f, 0.0f};
    Transform mEmitter;
    Transform mWorld;
    float mLastPosition[3] = {0.0f, 0.0f, 0.0f};
    float mEmitRange[2] = {1.0f, 1.0f};
    float mSizeRange[2] = {1.0f, 1.0f};
    float mAlphaRange[2] = {1.0f, 1.0f};
    float mSpeedScale = 1.0f;
    float mEmitScaleParameter = 1.0f;
    float mLifeScale = 1.0f;
    float mSizeParameter = 1.0f;
    float mAlphaParameter = 1.0f;
    float mColourParameter[3] = {1.0f, 1.0f, 1.0f};
    float mMapStrengthParameter = 1.0f;
    int32_t mBaseFrame = 0;
    float mMapValueRange[2] = {-10000.0f, 10000.0f};
    float mFrameEmitScale = 1.0f;
    float mBirthSizeScale = 1.0f;
    float mDrawSizeScale = 1.0f;
    float mDrawAlphaScale = 1.0f;
    float mDrawColourScale[3] = {1.0f, 1.0f, 1.0f};
    float mSourceBox[6] = {};
    uint64_t mKeyOverride = ~0ull;
    // The aim target is copied: a caller's point may not outlive the call.
    bool mHasAimTarget = false;
    float mAimTarget[3] = {0.0f, 0.0f, 0.0f};
    std::vector<PathKey> mPath;
    const EffectViewData* mView = nullptr;
    IEffectsDraw* mRenderer = nullptr;
    int32_t mModelSet = -1;
    int32_t mTextureSet = -1;
    uint16_t mStreamCounter = 0;
    uint16_t mSeenCounter = 0;
    uint8_t mVertexKind = 0;
    int32_t mLayout[8] = {0, 12, 16, 0, 0, 0, 0, 0};
    cParticles* mPartner = nullptr;
    cEffectsWorld* mEffectsWorld = nullptr;
    cEffectsManager* mManager = nullptr;
    const EffectParams* mOwnerParams = nullptr;
    int32_t mCollection = -1;
    cComponentMaps mMaps;
    std::vector<SurfaceBinding> mBindings;
    std::vector<uint8_t> mSurfaceData;
    bool mSurfacesBound = false;
    bool mSurfacesActive = false;
    WalkState mWalk;
};

// The registration entry's constructor for component type 1.
IComponent* CreateParticles(const cDescription* description, void* creationContext);
// The same with the caller's reference taken (the registration entry's form), for a
// description of the collection.
IComponent* CreateParticlesInstance(cDescription* description, int32_t collection);

} // namespace Plexa
