#pragma once
// The decal component (type 3): one decal record in the decal layer of its type, for the life
// of the effect, whose size, alpha, colour, spin and aspect follow the description's curves
// over its life (mode 0 loops, 1 stops at the end, 2 holds the last values). A "paint" decal
// (type 3) is handed to the layer once and left there after the component.

#include "effects/IComponent.h"
#include "effects/components/ComponentHost.h"
#include "effects/components/SmallDescriptions.h"

#include "graphics/core/maths/Transform.h"
#include "graphics/renderers/IDecalManager.h"

namespace Plexa
{

class IMapInfo;

class cDecalRuntime final : public IComponent
{
public:
    enum eFlag : uint32_t
    {
        kAspectFromRectangle = 0x1,
        kCoverBaseMap = 0x2,
        kFollowTransform = 0x4,
    };
    enum eLifeMode : uint8_t
    {
        kLoop = 0,
        kStopAtEnd = 1,
        kHoldAtEnd = 2,
    };
    static constexpr uint8_t kPaint = 3;

    explicit cDecalRuntime(const DecalDescription* description) : mDescription(description) {}

    void Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams* parameters) override;
    void Detach() override;
    void Start(int32_t resume) override;
    void Stop(int32_t hard) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float strength, FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    bool SetFloatParam(int32_t id, const float* values, int32_t count) override;
    bool SetIntParam(int32_t id, const int32_t* values, int32_t count) override;
    bool SetObjectParam(int32_t, void*) override { return true; }
    void SetVisible(bool visible) override;

    // Tests: a host and a layer other than the world's (before Attach).
    void UseHost(IComponentHost* host) { mHostOverride = host; }
    void UseLayer(IDecalManager* layer);

    const DecalDescription* mDescription;
    bool mRunning = false;
    Transform mTransform;
    float mSizeNear = 1.0f, mSizeFar = 1.0f;
    float mFadeNear = 1.0f, mFadeFar = 1.0f;
    float mAlphaVariance = 1.0f;
    float mSizeVariance = 1.0f;
    float mSpinFactor = 1.0f;
    float mAspectSize = 1.0f;
    float mAspectRatio = 1.0f;
    float mAlpha = 1.0f;
    bool mTransformLocked = false;
    float mElapsed = 0.0f;
    float mRate = 0.0f;
    IMapInfo* mColourMap = nullptr;
    IDecalManager* mLayer = nullptr;
    DecalLayerRecord* mRecord = nullptr;
    int64_t mVariant = -1;

private:
    ~cDecalRuntime() override;
    // Colour and alpha at curve time t (the colour map applied); the alpha before LOD fade.
    void Colour(float t, float colour[3], float& alpha) const;

    cWorldComponentHost mWorldHost;
    IComponentHost* mHostOverride = nullptr;
};

void RegisterDecalRuntimeType();

} // namespace Plexa
