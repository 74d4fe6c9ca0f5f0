#pragma once
// The shake component (type 6): shakes the camera while it runs. Each frame an offset is read
// from one of two 64-entry tables (random points, or a sine on y) at a phase that advances by
// the frequency curve, scaled by the amplitude curve over the shake's length, the LOD fade,
// the strength parameter and a distance falloff, and handed to the effects renderer.

#include "effects/IComponent.h"
#include "effects/components/SmallDescriptions.h"

#include <cstdint>

namespace Plexa
{

struct GlobalEffectSettings;

class cShakeRuntime final : public IComponent
{
public:
    static constexpr uint32_t kTableSize = 64;
    static constexpr int32_t kStrengthParam = 23;

    explicit cShakeRuntime(const ShakeDescription* description) : mDescription(description) {}

    void Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams* parameters) override;
    void AttachDrawing(IEffectsDraw* draw, const EffectViewData* view) override;
    void Start(int32_t value) override;
    void Stop(int32_t) override { mRunning = false; }
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float strength, FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    bool SetFloatParam(int32_t id, const float* values, int32_t count) override;

    // Fills both tables (the random one from the program's random generator).
    static void FillTables();
    // Table 0 random, 1 sine; entries of (x, y).
    static const float (*Table(uint32_t table))[2];

    const ShakeDescription* mDescription;
    IEffectsDraw* mDraw = nullptr;
    const GlobalEffectSettings* mSettings = nullptr;
    bool mRunning = false;
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
    float mRate = 0.0f;
    float mTime = 0.0f;
    float mPhase = 0.0f;
    float mStrength = 1.0f;
    float mFadeNear = 1.0f;
    float mFadeFar = 1.0f;
};

void RegisterShakeRuntimeType();

} // namespace Plexa
