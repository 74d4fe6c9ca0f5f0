/*
 * Keeps one light in the effects renderer's light registry and ages it through its life cycles.
 * AttachDrawing has to supply the registry before Start can add the light; the handle Start
 * receives is what SetTransforms moves and Stop removes. Update advances animated lights alone and
 * calls Stop itself once the last cycle ends without sustain.
 */
#include "graphics/objects/game_components/LightComponent.h"

#include "graphics/core/maths/Transform.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <cstring>
#include <new>

namespace GameComponents
{

cLightComponent::~cLightComponent()
{
    if (mLights)
        mLights->Release();
}

void cLightComponent::AttachDrawing(Plexa::IEffectsDraw* draw, const Plexa::EffectViewData*)
{
    // A null draw interface clears the registry, and Start then does nothing.
    Plexa::ILightSampleRegistry* lights = draw ? draw->GetLightRegistry() : nullptr;
    zostl::IntrusivePtrAssign(mLights, lights);
}

void cLightComponent::Start(int32_t)
{
    if (mRunning || !mLights || !mDescription)
        return;
    const Plexa::LightData& d = *mDescription;
    mRunning = true;
    Plexa::Float3 color = d.mDiffuseColor;
    float strength = 1.0f, size = 1.0f;
    if (d.mFlags & Plexa::LightData::kFlagAnimated) {
        // A life of 0 (or not a positive number) never ages the light.
        mLifeRate = d.mLife > 0.0f ? 1.0f / d.mLife : 0.0f;
        mLifeFraction = 0.0f;
        mCycles = 0;
        // An empty curve keeps the default: the diffuse colour, or 1 for strength and size.
        if (!d.mColors.empty())
            color = d.mColors.front();
        if (!d.mStrengths.empty())
            strength = d.mStrengths.front();
        if (!d.mSizes.empty())
            size = d.mSizes.front();
    }
    mLightHandle = mLights->AddLight(color.data(), strength, size, mPosition);
}

void cLightComponent::Stop(int32_t)
{
    if (!mRunning)
        return;
    mRunning = false;
    if (mLightHandle != -1 && mLights)
        mLights->RemoveLight(mLightHandle);
    mLightHandle = -1;
}

void cLightComponent::Update(float dt, float, Plexa::FrameStatistics*)
{
    if (!mRunning || !mDescription || !(mDescription->mFlags & Plexa::LightData::kFlagAnimated))
        return;
    const Plexa::LightData& d = *mDescription;
    // With a life of 4 the rate is 0.25, so a dt of 0.5 adds 0.125 and the eighth update completes
    // a cycle.
    mLifeFraction += mLifeRate * dt;
    if (mLifeFraction < 1.0f)
        return;
    ++mCycles;
    mLifeFraction -= 1.0f;
    if (d.mRepeat != 0 && mCycles >= int32_t(d.mRepeat)) {
        if (d.mFlags & Plexa::LightData::kFlagSustain) {
            // Pinning both values keeps the count from growing while the light holds its end,
            // since each later update passes through here again.
            mCycles = int32_t(d.mRepeat);
            mLifeFraction = 1.0f;
        } else {
            Stop(1);
        }
    }
}

// The position is stored even without a light, so a later Start places it correctly. An unchanged
// position skips the registry call.
void cLightComponent::SetTransforms(const Transform& local, const Transform& parent)
{
    float p[3] = {local.mPosition[0], local.mPosition[1], local.mPosition[2]};
    parent.ApplyToPoint(p);
    if (std::memcmp(p, mPosition, sizeof(p)) == 0)
        return;
    std::memcpy(mPosition, p, sizeof(p));
    if (mLights && mLightHandle != -1)
        mLights->MoveLight(mLightHandle, mPosition);
}

bool cLightComponent::SetFloatParam(int32_t id, const float*, int32_t)
{
    return id == 4 || id == 5;
}

Plexa::IComponent* CreateLightComponent(Plexa::cDescription* description)
{
    // A description of another type casts to null, which leaves a component whose Start does
    // nothing. The caller receives one reference.
    auto* light = new (std::nothrow) cLightComponent(dynamic_cast<Plexa::LightData*>(description));
    if (light)
        light->AddRef();
    return light;
}

} // namespace GameComponents
