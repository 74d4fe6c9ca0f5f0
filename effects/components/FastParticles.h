#pragma once
// cFastParticlesRuntime: the run-time object of a fast particles component (type 12). Its
// particles carry only position, velocity, age and life, live in the effect's (parent) frame,
// move under one constant acceleration with a linear drag and are drawn as sprites by the
// vertex writers (FastParticleWriters.h); colour, alpha and size are curves over the age.
//
// The emission clock counts loops: its integer part is the loop index, its fraction the place
// in the loop. Rate mode emits the rate curve's particles per second spread over each step
// (and along the emitter's path); inject mode bursts at every loop boundary; maintain mode keeps
// a fixed number alive. Loops can be counted, held, delayed and pre-rolled.
//
// Lifecycle: created, Attach binds the description (AttachDrawing registers the drawable when
// the world has the effects renderer; without one the component simulates without drawing),
// Start runs, a soft Stop ends emission and the component stops with its last particle, a hard
// Stop or Detach frees every particle at once. The destructor gives any particle still listed
// back to the pool.
//
// A texture override registers the drawable again with the new key; the vertex layout and the
// writer then follow the draw mode of the new registration (when it is refused the component
// simulates without drawing). The writer is the draw mode the material answers: a mode outside
// 0 to 31 or without a writer draws nothing (the draw is still counted).

#include "effects/IComponent.h"
#include "effects/components/EmissionClock.h"
#include "effects/components/EmitterDescriptions.h"
#include "effects/components/ParticleRecordPool.h"

#include "graphics/core/maths/Transform.h"
#include "graphics/objects/IEffectsRenderer.h"

#include <cstdint>

namespace Plexa
{

struct GlobalEffectSettings;

struct FastParticle
{
    FastParticle* mNext;
    FastParticle* mPrev;
    float mAge;
    float mLife;
    float mPosition[3];
    float mVelocity[3];
    uint16_t mSerial;
    uint16_t mZero;
};

using FastParticlePool = tParticleRecordPool<FastParticle>;

class cFastParticlesRuntime final : public IComponent, public IParticleSetOwner, private IEmissionSink
{
public:
    // Description flags.
    static constexpr uint32_t kInject = 0x1;
    static constexpr uint32_t kMaintain = 0x2;
    static constexpr uint32_t kHoldLastLoop = 0x4;
    static constexpr uint32_t kRateByScale = 0x8;
    static constexpr uint32_t kRateByScaleSquared = 0x10;
    static constexpr uint32_t kRateByScaleCubed = 0x20;
    static constexpr uint32_t kKillAtLoop = 0x100;
    static constexpr uint32_t kFirstLoopOnly = 0x200;

    static constexpr uint32_t kWriterCount = 32;
    static constexpr float kTeleportDistanceSquared = 1225.0f;
    static constexpr float kEmitStep = 1.0f / 15.0f;

    explicit cFastParticlesRuntime(const FastParticlesDescription* description);

    void Attach(cEffectsWorld* world, cEffectsManager* manager, const EffectParams* parameters) override;
    void Detach() override;
    void AttachDrawing(IEffectsDraw* draw, const EffectViewData* view) override;
    void Start(int32_t preroll) override;
    void Stop(int32_t hard) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float blend, FrameStatistics* counters) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    bool SetFloatParam(int32_t kind, const float* values, int32_t count) override;
    bool SetIntParam(int32_t kind, const int32_t* values, int32_t count) override;
    void SetVisible(bool visible) override;
    // A FastParticlesDescription.
    void SetDescription(void* description) override;

    // Drawing: the writer of the writer index fills the sink (an index without a writer draws
    // nothing); the draw is counted either way.
    void StreamVertices(IParticleVertexSink* sink) override;

    // What the writers and the tests read.
    const FastParticlesDescription* Description() const { return mDescription; }
    const tParticleList<FastParticle>& Particles() const { return mParticles; }
    const GlobalEffectSettings* Settings() const { return mSettings; }
    const Transform& LocalTransform() const { return mLocal; }
    const Transform& ParentTransform() const { return mParent; }
    float SizeMultiplier() const { return mSizeMultiplier; }
    float AlphaMultiplier() const { return mAlphaMultiplier; }
    const float* ColourMultiplier() const { return mColourMultiplier; }
    const float* Bounds() const { return mBounds; }
    const float* EmitterPosition() const { return mEmitterPosition; }
    double Clock() const { return mEmission.Clock(); }
    double ClockRate() const { return mEmission.Rate(); }
    int32_t LoopIndex() const { return int32_t(mEmission.LoopIndex()); }
    double Elapsed() const { return mElapsed; }
    bool IsStopping() const { return mStopping; }
    int32_t DrawableId() const { return mDrawableId; }
    int32_t WriterIndex() const { return mWriterIndex; }
    const int32_t* VertexLayout() const { return mLayout; }
    uint16_t DrawCount() const { return mDrawCount; }
    float SizePeak() const { return mSizePeak; }
    float RateMultiplier() const { return mRateMultiplier; }

private:
    ~cFastParticlesRuntime() override;

    void Bind();
    void Emit(float dt);
    // The emission clock's sink: takes, initialises, moves back along the emitter's path (rate
    // mode), ages and integrates a new particle over s; false when the pool could not give one.
    bool Spawn(float s, int32_t k, int32_t n, float step) override;
    void KillAll() override { FreeAll(); }
    void StopSoftly() override { Stop(0); }
    int32_t LiveCount() const override { return mParticles.Count(); }
    void Initialise(FastParticle& p);
    void Integrate(FastParticle& p, float dt) const;
    void FreeAll();
    void EmptyBounds();
    void GrowBounds(const float p[3]);
    bool BoundsEmpty() const { return mBounds[0] > mBounds[3]; }
    void RegisterDrawable();
    void RemoveDrawable();
    void ShowDrawable(bool shown);
    float LocalScaleFactor() const;
    EmissionSettings Emission() const;

    const FastParticlesDescription* mDescription;
    cEffectsWorld* mWorld = nullptr;
    cEffectsManager* mManager = nullptr;
    const GlobalEffectSettings* mSettings = nullptr;
    IEffectsDraw* mDraw = nullptr;
    bool mRunning = false;
    bool mStopping = false;
    bool mVisible = true;
    bool mPrerollPending = false;
    tParticleList<FastParticle> mParticles;
    double mElapsed = 0.0;
    cEmissionClock mEmission;
    float mAcceleration[3] = {};
    // While the emitter runs: the step and the emitter's move over it (none after a jump).
    float mEmitDt = 0.0f;
    float mEmitPath[3] = {};
    float mBounds[6] = {};
    float mSizePeak = 1.0f;
    float mEmitterPosition[3] = {};
    Transform mLocal;
    Transform mParent;
    float mPreviousPosition[3] = {};
    uint16_t mDrawCount = 0;
    uint16_t mDrawCountSeen = 0;
    float mLod[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float mEmitStrength = 1.0f;
    float mEmitRateScale = 1.0f;
    float mLifeScale = 1.0f;
    float mSizeScale = 1.0f;
    float mTransparency = 1.0f;
    float mColour[3] = {1.0f, 1.0f, 1.0f};
    float mRateMultiplier = 1.0f;
    float mSizeMultiplier = 1.0f;
    float mAlphaMultiplier = 1.0f;
    float mColourMultiplier[3] = {1.0f, 1.0f, 1.0f};
    float mEmissionVolume[6] = {};
    uint16_t mSerialCounter = 0;
    uint64_t mTextureOverride = ~0ull;
    int32_t mDrawableId = -1;
    int32_t mLayout[4] = {0, 12, 16, -1};
    int32_t mWriterIndex = 0;
};

// The type table's entry of type 12: the runtime, the vertex writers and the resource list.
void RegisterFastParticlesType();
IComponent* CreateFastParticles(cDescription* description);

} // namespace Plexa
