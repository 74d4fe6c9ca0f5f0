/*
 * Runs a light of the renderer from a LightData description. Start creates the light and gives it
 * its first values, SetTransforms places and enables it, and Update replays the colour, strength
 * and size curves until the life timer ends and stops it. Messages can recolour or aim it in
 * between. The methods share mLight, which is null before Start, after Stop and when creation
 * failed, so those that use the light check it first.
 */
#include "graphics/renderers/effects/components/EffectLight.h"

#include "graphics/core/maths/Vector.h"
#include "graphics/renderers/effects/components/EffectRenderers.h"

#include "effects/ComponentRegistry.h"

#include <cmath>

namespace GameEffects
{

int32_t cEffectLight::MapType(uint8_t type)
{
    switch (type) {
    case Plexa::LightData::kTypeDirectional:
        return LightRenderer::kParallel;
    case Plexa::LightData::kTypeSpot:
        return LightRenderer::kSpot;
    case Plexa::LightData::kTypeLine:
        return LightRenderer::kLine;
    // Point is also the fallback for a type value that is not listed here.
    default:
        return LightRenderer::kPoint;
    }
}

// Takes its own reference, which the destructor gives back, so the description outlives this
// component's use of it.
cEffectLight::cEffectLight(Plexa::LightData* description) : mDescription(description)
{
    if (mDescription)
        mDescription->AddRef();
}

cEffectLight::~cEffectLight()
{
    // Stopping first destroys a light that is still running. It does nothing if the component was
    // not started.
    Stop(1);
    if (mDescription)
        mDescription->Release();
}

void cEffectLight::Apply(const Float3& color, float power)
{
    LightRenderer::SetLightColor(mLight, color[0], color[1], color[2]);
    LightRenderer::SetLightDiffusePower(mLight, power);
    LightRenderer::SetLightSpecularPower(mLight, power);
}

void cEffectLight::Start(int32_t)
{
    if (mStarted || !mDescription)
        return;
    // Set before the light exists, so after a failed creation further Start calls do nothing until
    // Stop has cleared it.
    mStarted = true;
    mVisible = true;
    mLights = GetEffectLights();
    if (!mLights)
        return;
    const Plexa::LightData& d = *mDescription;
    const int32_t type = MapType(d.mLightType);
    mLight = mLights->CreateLight(type, nullptr);
    if (!mLight)
        return;
    // The light stays off until SetTransforms has a position for it, so it does not shine from a
    // place it was never given.
    LightRenderer::SetLightEnabled(mLight, false);
    Float3 color = d.mDiffuseColor;
    float power = 1.0f, size = d.mSpotWidth;
    // The first element of each list stands for t = 0, so the light looks right before its first
    // Update. Colours and sizes scale the description's values, while a strength replaces the
    // power of 1.
    if (d.mFlags & Plexa::LightData::kFlagAnimated) {
        mTimer = LifeTimer{};
        if (!d.mColors.empty())
            for (size_t i = 0; i < 3; ++i)
                color[i] *= d.mColors[0][i];
        if (!d.mStrengths.empty())
            power = d.mStrengths[0];
        if (!d.mSizes.empty())
            size *= d.mSizes[0];
    }
    Apply(color, power);
    if (d.mTexture != Plexa::kNoResource)
        LightRenderer::SetLightGobo(mLight, uint32_t(d.mTexture));
    if (type == LightRenderer::kSpot || type == LightRenderer::kPoint) {
        if (type == LightRenderer::kSpot)
            mLights->SetLightLength(mLight, d.mFalloff);
        mLights->SetLightRadius(mLight, size);
        // The inner radius is a fraction of the size: a penumbra of 0.25 at size 8 gives 2. Update
        // repeats this whenever the size changes.
        LightRenderer::SetLightInnerRadius(mLight, d.mPenumbra * size);
    } else if (type == LightRenderer::kLine) {
        mLights->SetLightRadius(mLight, size);
        mLights->SetLightLength(mLight, d.mFalloff);
    }
}

void cEffectLight::Stop(int32_t)
{
    if (!mStarted)
        return;
    mStarted = false;
    // mLights can be null here, because Start marks the component started before it looks the
    // renderer up.
    if (mLight && mLights)
        mLights->DestroyLight(mLight);
    mLight = nullptr;
}

void cEffectLight::Update(float dt, float, Plexa::FrameStatistics*)
{
    if (!mLight || !mDescription)
        return;
    const Plexa::LightData& d = *mDescription;
    if (!(d.mFlags & Plexa::LightData::kFlagAnimated))
        return;
    // A false answer means the repeats are used up without sustain. Stop clears mLight, so nothing
    // after it may touch the light in this update.
    if (!mTimer.Advance(dt, d.mLife, d.mRepeat, (d.mFlags & Plexa::LightData::kFlagSustain) != 0)) {
        Stop(1);
        return;
    }
    const float t = CurveTime(mTimer.mElapsed, d.mLife);
    // The fixed values of 1 are neutral factors, so a description without a list keeps its own
    // colour and size at full power.
    const Float3 key = SampleCurve(d.mColors, Float3{1.0f, 1.0f, 1.0f}, t);
    const Float3 color = {d.mDiffuseColor[0] * key[0], d.mDiffuseColor[1] * key[1], d.mDiffuseColor[2] * key[2]};
    const float power = SampleCurve(d.mStrengths, 1.0f, t);
    const float size = d.mSpotWidth * SampleCurve(d.mSizes, 1.0f, t);
    Apply(color, power);
    if (d.mLightType == Plexa::LightData::kTypePoint || d.mLightType == Plexa::LightData::kTypeSpot ||
        d.mLightType == Plexa::LightData::kTypeLine) {
        mLights->SetLightRadius(mLight, size);
        LightRenderer::SetLightInnerRadius(mLight, d.mPenumbra * size);
    }
}

void cEffectLight::SetTransforms(const Transform& local, const Transform& parent)
{
    if (!mLight)
        return;
    LightRenderer::SetLightEnabled(mLight, mVisible);
    Transform world;
    Transform::Compose(world, local, parent);
    // A line light with a length also needs a scaled matrix and a target. For every other light
    // the position below is enough.
    if (LightRenderer::GetLightType(mLight) == LightRenderer::kLine && LightRenderer::GetLightLength(mLight) > 0.0f) {
        Matrix4 m;
        world.ToMatrix4(m);
        const float radius = LightRenderer::GetLightRadius(mLight), length = LightRenderer::GetLightLength(mLight);
        // The rows of the matrix are the axes: x and y take the radius, z the length. The fourth
        // row, the position, is left unscaled.
        const float scales[3] = {radius, radius, length};
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c)
                m[4 * row + c] *= scales[row];
        LightRenderer::SetLightTransform(mLight, m);
        // The z axis of the world rotation (unit length).
        float z[3] = {world.mRotation.m[6], world.mRotation.m[7], world.mRotation.m[8]};
        // Without the rotation flag the plain z axis is used in place of the stored matrix.
        if (!(world.mFlags & Transform::kFlagRotation))
            z[0] = 0.0f, z[1] = 0.0f, z[2] = 1.0f;
        // The light points along its negative z axis. At position (0, 0, 5) with z (0, 0, 1) and
        // length 3 the target is (0, 0, 2).
        const float target[3] = {world.mPosition[0] - z[0] * length, world.mPosition[1] - z[1] * length,
                                 world.mPosition[2] - z[2] * length};
        mLights->SetLightTarget(mLight, target);
    }
    mLights->SetLightPosition(mLight, world.mPosition);
}

bool cEffectLight::HandleMessage(int32_t kind, const float* data)
{
    if (kind != kMessageColor && kind != kMessageAim)
        return false;
    // A known message counts as handled even when there is no light or no data to apply it to.
    if (!mLight || !data)
        return true;
    if (kind == kMessageColor) {
        // On an animated light this colour lasts only until the next Update, which applies the
        // curve's colour again.
        LightRenderer::SetLightColor(mLight, data[0], data[1], data[2]);
        return true;
    }
    const float* position = LightRenderer::GetLightPosition(mLight);
    // The vector runs from the aim point back to the light, which keeps the target on the negative
    // z side as in SetTransforms.
    float direction[3] = {position[0] - data[0], position[1] - data[1], position[2] - data[2]};
    const float distance = Vector3Length(direction);
    // The small addend avoids a division by zero when the aim point lies on the light itself.
    for (float& v : direction)
        v *= 1.0f / (distance + 0.001f);
    // The frame: z along the direction, x and y from a fixed up vector (another when parallel).
    float up[3] = {0.0f, 0.0f, 1.0f};
    // The cross product with a parallel up vector would vanish. A light 10 units straight above
    // its aim gives 10 / 10.001, about 0.9999, so y becomes the up vector.
    if (std::fabs(direction[2]) > 0.999f)
        up[0] = 0.0f, up[1] = 1.0f, up[2] = 0.0f;
    float x[3];
    Vector3Cross(x, up, direction);
    const float xl = Vector3Length(x);
    if (xl > 0.0f)
        for (float& v : x)
            v /= xl;
    float y[3];
    // Direction and x are perpendicular and x has unit length, so y needs no normalising of its
    // own.
    Vector3Cross(y, direction, x);
    const float radius = LightRenderer::GetLightRadius(mLight);
    const int32_t type = LightRenderer::GetLightType(mLight);
    // Spot and line lights are stretched to reach past the aim point: radius 2 at distance 10
    // gives a z scale of 12. Other types keep the radius on all three axes.
    const float zScale = type == LightRenderer::kSpot || type == LightRenderer::kLine ? radius + distance : radius;
    Matrix4 m;
    for (int c = 0; c < 3; ++c) {
        m[c] = x[c] * radius;
        m[4 + c] = y[c] * radius;
        m[8 + c] = direction[c] * zScale;
        m[12 + c] = position[c];
    }
    LightRenderer::SetLightTransform(mLight, m);
    mLights->SetLightTarget(mLight, data);
    return true;
}

void cEffectLight::SetVisible(bool visible)
{
    // A call without a light is dropped and not remembered, and Start makes the light visible
    // again in any case.
    if (!mLight)
        return;
    mVisible = visible;
    LightRenderer::SetLightEnabled(mLight, visible);
}

Plexa::IComponent* CreateEffectLight(Plexa::cDescription* description)
{
    auto* light = dynamic_cast<Plexa::LightData*>(description);
    if (!light)
        return nullptr;
    auto* instance = new cEffectLight(light);
    // The reference taken here belongs to the caller, who has to release it. A description of
    // another type gives null instead.
    instance->AddRef();
    return instance;
}

void RegisterEffectLights()
{
    // Sets only the creation function of the light type's entry and leaves its other members
    // alone.
    Plexa::ComponentTypes()[Plexa::LightData::kComponentType].createInstance = &CreateEffectLight;
}

} // namespace GameEffects
