#pragma once
// The game's run-time object of the effects system's light descriptions (entry 10): a light of
// the effects renderer's light registry, made at Start with the description's diffuse colour
// (or the first keys of its curves when it is animated) and removed at Stop. An animated light
// runs through its life repeatCount times (0: without end), holding the end when it sustains.
// The game renderers' light registration replaces this factory when it runs.

#include "graphics/objects/IEffectsRenderer.h"

#include "effects/IComponent.h"
#include "effects/resources/LightData.h"

#include <cstdint>

namespace GameComponents
{

class cLightComponent final : public Plexa::IComponent
{
public:
    explicit cLightComponent(const Plexa::LightData* description) : mDescription(description) {}

    // The light registry of the draw interface (a reference is held).
    void AttachDrawing(Plexa::IEffectsDraw* draw, const Plexa::EffectViewData* view) override;
    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float strength, Plexa::FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    // 4 (alpha) and 5 (colour) are taken and change nothing; every other id is refused.
    bool SetFloatParam(int32_t id, const float* values, int32_t count) override;

    int32_t LightHandle() const { return mLightHandle; }
    float LifeFraction() const { return mLifeFraction; }
    float LifeRate() const { return mLifeRate; }
    int32_t Cycles() const { return mCycles; }
    const float* Position() const { return mPosition; }

private:
    ~cLightComponent() override;

    const Plexa::LightData* mDescription;
    Plexa::ILightSampleRegistry* mLights = nullptr;
    bool mRunning = false;
    float mLifeFraction = 0.0f;
    float mLifeRate = 0.0f;
    int32_t mCycles = 0;
    float mPosition[3] = {};
    int32_t mLightHandle = -1;
};

Plexa::IComponent* CreateLightComponent(Plexa::cDescription* description);

} // namespace GameComponents
