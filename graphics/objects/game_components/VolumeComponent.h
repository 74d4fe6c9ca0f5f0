#pragma once
// The run-time volume (component type 40): its box placed in the world, sliced each time its
// texture particle set is drawn along the view direction of the world's view record, and handed
// to the sink as triangle fans in white, with the description's colour and alpha (times the
// alpha factor of parameter 257) as shader data 524.

#include "graphics/objects/IEffectsRenderer.h"
#include "graphics/objects/game_components/VolumeSlicer.h"

#include "effects/IComponent.h"

#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <vector>

namespace GameComponents
{

class cVolumeComponent final : public Plexa::IComponent, public Plexa::IParticleSetOwner
{
public:
    static constexpr uint32_t kShaderDataColor = 524;
    static constexpr uint8_t kVertexKind = 7;

    explicit cVolumeComponent(const cVolumeDescription* description) : mDescription(description) {}

    void AttachDrawing(Plexa::IEffectsDraw* draw, const Plexa::EffectViewData* view) override;
    void Detach() override;
    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float strength, Plexa::FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    bool SetFloatParam(int32_t id, const float* values, int32_t count) override;

    void StreamVertices(Plexa::IParticleVertexSink* sink) override;

    int32_t ParticleSet() const { return mParticleSet; }
    float AlphaFactor() const { return mAlphaFactor; }
    const VolumeCorner* WorldCorners() const { return mWorldCorners; }
    const std::vector<SliceVertex>& SliceVertices() const { return mSliceVertices; }
    const std::vector<int32_t>& SliceSizes() const { return mSliceSizes; }
    // The value of shader data 524 at the last draw.
    const float* ShaderColor() const { return mShaderColor; }

private:
    ~cVolumeComponent() override;

    const cVolumeDescription* mDescription;
    Plexa::IEffectsDraw* mDraw = nullptr;
    const Plexa::EffectViewData* mView = nullptr;
    bool mRunning = false;
    int32_t mParticleSet = -1;
    int32_t mLayout[3] = {0, 12, 16};
    float mAlphaFactor = 1.0f;
    float mAlphaRange[2] = {1.0f, 1.0f};
    Transform mPlacement;
    VolumeCorner mWorldCorners[8] = {};
    std::vector<SliceVertex> mSliceVertices;
    std::vector<int32_t> mSliceSizes;
    float mShaderColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

Plexa::IComponent* CreateVolumeComponent(Plexa::cDescription* description);

} // namespace GameComponents
