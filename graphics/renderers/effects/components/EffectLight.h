#pragma once
// The running light of an effect: while the effect plays, a light of the game's light
// renderer whose colour, power and size follow the light description's curves over its life
// (the description is the effects system's light record, component type 10). The light is made
// at Start (switched off until the effect shows it) and destroyed at Stop.
//
// Light types: 1 parallel, 3 spot, 6 line, any other point. The description's spot width is
// the light's size, its penumbra the inner radius factor and its falloff the length.

#include "graphics/core/maths/Transform.h"
#include "graphics/renderers/effects/blocks/EffectCurves.h"
#include "graphics/renderers/lights/LightRenderer.h"

#include "effects/IComponent.h"
#include "effects/resources/LightData.h"

#include <cstdint>

namespace GameEffects
{

class cEffectLight final : public Plexa::IComponent
{
public:
    static constexpr int32_t kMessageColor = 5;
    static constexpr int32_t kMessageAim = 7;

    explicit cEffectLight(Plexa::LightData* description);

    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return mStarted; }
    void Update(float dt, float strength, Plexa::FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    void SetVisible(bool visible) override;
    // 5: the colour (three floats); 7: aim at the point (three floats). False for other kinds.
    bool HandleMessage(int32_t kind, const float* data);

    LightRenderer::Light* GetLight() const { return mLight; }
    const LifeTimer& Timer() const { return mTimer; }

    // The light renderer's type of a description's light type.
    static int32_t MapType(uint8_t type);

protected:
    ~cEffectLight() override;

private:
    void Apply(const Float3& color, float power);

    Plexa::LightData* mDescription;
    LightRenderer* mLights = nullptr;
    LightRenderer::Light* mLight = nullptr;
    bool mStarted = false;
    bool mVisible = true;
    LifeTimer mTimer;
};

// The light factory of component type 10 (entry 10's run-time side).
Plexa::IComponent* CreateEffectLight(Plexa::cDescription* description);
void RegisterEffectLights();

} // namespace GameEffects
