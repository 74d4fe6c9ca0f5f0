#pragma once
// The run-time beam (component type 48): a band between two end points drawn as a cubic curve
// whose ends leave the straight line at a slope and roll around it, with jitter that changes at
// a set rate, colour, alpha and width curves over a repeating cycle, a scrolling texture and
// fades at start and stop. It owns one texture particle set of the effects renderer and streams
// its quads when the set is drawn, through the kernel of its particle kind (kind 0 only: format
// "V3FC4BT2F").
//
// End point A comes from the description moved by the emitter transform, or, once given by
// float parameter 13, in world space; end point B likewise (parameters 7 and 13).

#include "graphics/objects/IEffectsRenderer.h"
#include "graphics/objects/game_components/BeamDescription.h"

#include "effects/ComponentRegistry.h"
#include "effects/IComponent.h"

#include "graphics/core/maths/Transform.h"

#include <cstdint>

namespace GameComponents
{

class cBeam final : public Plexa::IComponent, public Plexa::IParticleSetOwner
{
public:
    static constexpr uint32_t kJitterMultiplier = 663608941u;
    static constexpr uint32_t kKernelCount = 32;
    using Kernel = void (*)(const cBeam& beam, Plexa::IParticleVertexSink& sink, const int32_t layout[3]);
    // The kernels by particle kind; the type's start-up hook puts the band kernel at kind 0.
    static Kernel* Kernels();
    // The band kernel (kind 0).
    static void StreamBand(const cBeam& beam, Plexa::IParticleVertexSink& sink, const int32_t layout[3]);

    explicit cBeam(const cBeamDescription* description);

    void Attach(Plexa::cEffectsWorld* world, Plexa::cEffectsManager* resources,
                const Plexa::EffectParams* parameters) override;
    // Makes the texture particle set (nothing without a draw interface).
    void AttachDrawing(Plexa::IEffectsDraw* draw, const Plexa::EffectViewData* view) override;
    void Detach() override;
    // value != 0: a restart.
    void Start(int32_t value) override;
    // value != 0: at once; 0 fades out first when the beam has a fade-out rate.
    void Stop(int32_t value) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float strength, Plexa::FrameStatistics* statistics) override;
    // The emitter transform and the world transform.
    void SetTransforms(const Transform& local, const Transform& parent) override;
    bool SetFloatParam(int32_t id, const float* values, int32_t count) override;
    bool SetIntParam(int32_t id, const int32_t* values, int32_t count) override;
    void SetVisible(bool visible) override;
    // A cBeamDescription.
    void SetDescription(void* description) override;

    void StreamVertices(Plexa::IParticleVertexSink* sink) override;

    // The end points as drawn: in the world transform's local space.
    void DrawnEndPoints(float a[3], float b[3]) const;

    const cBeamDescription* Description() const { return mDescription; }
    const Plexa::EffectViewData* View() const { return mView; }
    const Transform& WorldTransform() const { return mWorld; }
    bool Stopping() const { return mStopping; }
    float Fade() const { return mFade; }
    float Clock() const { return mClock; }
    int32_t CycleIndex() const { return mCycleIndex; }
    float Width() const { return mWidth; }
    float Alpha() const { return mAlpha; }
    const float* DrawColor() const { return mDrawColor; }
    const float* EndPointA() const { return mEndA; }
    const float* EndPointB() const { return mEndB; }
    bool AGiven() const { return mAGiven; }
    bool BGiven() const { return mBGiven; }
    float RollAngleA() const { return mRollAngle[0]; }
    float RollAngleB() const { return mRollAngle[1]; }
    float RollPhaseA() const { return mRollPhase[0]; }
    float RollPhaseB() const { return mRollPhase[1]; }
    uint32_t JitterSeed() const { return mJitterSeed; }
    int32_t Handle() const { return mHandle; }
    uint8_t ParticleKind() const { return mParticleKind; }
    uint64_t TextureOverride() const { return mTextureOverride; }
    const float* Bounds() const { return mBounds; }
    uint16_t StreamCount() const { return mStreamCount; }

private:
    ~cBeam() override;
    void TakeDescription(const cBeamDescription* description);
    void CreateSet();
    void ReleaseSet();
    void SetActive(bool active);

    const cBeamDescription* mDescription;
    Plexa::cEffectsWorld* mWorldObject = nullptr;
    Plexa::IEffectsDraw* mDraw = nullptr;
    const Plexa::EffectViewData* mView = nullptr;
    bool mRunning = false, mStopping = false, mVisible = true;
    float mClock = 0.0f;
    int32_t mCycleIndex = 0;
    float mCycleRate = -1.0f;
    float mBounds[6] = {};
    float mMaxSize = 0.0f;
    Transform mEmitter;
    Transform mWorld;
    uint16_t mStreamCount = 0, mSeenCount = 0;
    float mFade = 0.0f;
    float mSizeRange[2] = {1.0f, 1.0f};
    float mAlphaRange[2] = {1.0f, 1.0f};
    float mSizeScale = 1.0f, mAlphaScale = 1.0f;
    float mColor[3] = {1.0f, 1.0f, 1.0f};
    float mWidth = 1.0f, mAlpha = 1.0f;
    float mDrawColor[3] = {1.0f, 1.0f, 1.0f};
    float mEndA[3] = {}, mEndB[3] = {};
    float mRollAngle[2] = {}, mRollPhase[2] = {};
    float mRandomTimer = 0.0f, mJitterTimer = 0.0f;
    uint32_t mJitterSeed = 0;
    bool mAGiven = false, mBGiven = false;
    int32_t mHandle = -1;
    int32_t mLayout[3] = {0, 12, 16};
    uint8_t mParticleKind = 0;
    uint64_t mTextureOverride = Plexa::kNoResource;
};

Plexa::IComponent* CreateBeamComponent(Plexa::cDescription* description);
// Start-up hook of type 48: clears the kernel table and enters the band kernel.
void InitBeamType(bool starting);
// The draw settings' resources.
uint32_t ListBeamResources(Plexa::cEffectCollection& collection, const Plexa::cDescription* description,
                           Plexa::ResourceListElement* cursor, uint32_t room);

} // namespace GameComponents
