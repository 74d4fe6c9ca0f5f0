/*
 * Turns two curves and a shared table of offsets into a view offset on each Update. The tables
 * belong to the whole program and are filled when the type is initialised, so shakes differ only
 * in phase, curves and scale. AttachDrawing must come before Start, which does nothing without a
 * draw interface. A run ends by itself once its normalised time reaches 1.
 */
#include "effects/components/ShakeRuntime.h"

#include "effects/ComponentRegistry.h"
#include "effects/components/ViewFalloff.h"
#include "effects/core/EffectMaths.h"
#include "effects/world/EffectsWorld.h"

#include "graphics/objects/IEffectsRenderer.h"

#include <cmath>

namespace Plexa
{

namespace
{

float gTables[2][cShakeRuntime::kTableSize][2] = {};

IComponent* CreateShakeRuntime(cDescription* description)
{
    auto* d = dynamic_cast<ShakeDescription*>(description);
    if (!d)
        return nullptr;
    IComponent* component = new cShakeRuntime(d);
    component->AddRef();
    return component;
}

void InitShakeType(bool starting)
{
    if (starting)
        cShakeRuntime::FillTables();
}

} // namespace

void cShakeRuntime::FillTables()
{
    for (uint32_t k = 0; k < kTableSize; ++k) {
        gTables[0][k][0] = RandomBetween(-10.0f, 10.0f);
        gTables[0][k][1] = RandomBetween(-10.0f, 10.0f);
        gTables[1][k][0] = 0.0f;
        // One sine period over the 64 entries: entry 16 holds 10, entry 32 about 0 and entry 48
        // holds -10.
        gTables[1][k][1] = 10.0f * float(std::sin(2.0 * 3.14159265358979323846 * double(k) / double(kTableSize)));
    }
}

const float (*cShakeRuntime::Table(uint32_t table))[2]
{
    // Any number other than 1 selects the random table, so a stored byte cannot index outside the
    // two.
    return gTables[table == 1 ? 1 : 0];
}

void cShakeRuntime::Attach(cEffectsWorld* world, cEffectsManager*, const EffectParams*)
{
    mSettings = world ? world->GetSettings() : nullptr;
}

void cShakeRuntime::AttachDrawing(IEffectsDraw* draw, const EffectViewData*)
{
    mDraw = draw;
}

void cShakeRuntime::Start(int32_t)
{
    // The length test is negated so that NaN is refused along with zero and negative lengths
    // before the division below.
    if (mRunning || !mDraw || !mDescription || mDescription->mAmplitudeCurve.empty() ||
        mDescription->mFrequencyCurve.empty() || !(mDescription->mLength > 0.0f))
        return;
    mRate = 1.0f / mDescription->mLength;
    mTime = 0.0f;
    mPhase = 0.0f;
    mRunning = true;
}

void cShakeRuntime::Update(float dt, float strength, FrameStatistics*)
{
    if (!mRunning)
        return;
    const ShakeDescription& d = *mDescription;
    // Time runs from 0 to 1 over the length: at 2 s the rate is 0.5, and an update of 0.1 s adds
    // 0.05. The clamp gives exactly 1, which the equality test at the end relies on.
    mTime = std::fmin(mTime + mRate * dt, 1.0f);
    float amplitude = LodFade(mFadeNear, mFadeFar, strength) * mStrength * SampleCurve(d.mAmplitudeCurve, mTime);
    amplitude = ApplyViewFalloff(amplitude, d.mDistanceFalloff, mSettings, mPosition, (d.mWorldDistance & 1u) != 0);
    // The aspect shifts the shake between the axes: 2 halves x and doubles y.
    const float ax = amplitude / d.mShakeAspect, ay = amplitude * d.mShakeAspect;
    mPhase += SampleCurve(d.mFrequencyCurve, mTime) * dt;
    const float u = mPhase / float(kTableSize);
    float f = (u - std::floor(u)) * float(kTableSize - 1);
    // Keeping f below 63 means entry i + 1 exists for the blend, and the negated test also catches
    // NaN. For a phase of 80, u is 1.25 and f is 15.75, so entries 15 and 16 are mixed with weight
    // 0.75.
    if (!(f >= 0.0f && f < float(kTableSize - 1)))
        f = 0.0f; // a phase beyond float precision reads the first entry
    const uint32_t i = uint32_t(f);
    const float w = f - float(i);
    const float (*table)[2] = Table(d.mTable);
    float x = table[i][0], y = table[i][1];
    if (w != 0.0f) {
        x += (table[i + 1][0] - x) * w;
        y += (table[i + 1][1] - y) * w;
    }
    if (mDraw)
        mDraw->OffsetView(x * ax, y * ay);
    // Tested after the offset is applied, so the last update still shows the curves' end values.
    if (mTime == 1.0f)
        Stop(0);
}

void cShakeRuntime::SetTransforms(const Transform& local, const Transform& parent)
{
    PlacedPosition(local, parent, mPosition);
}

bool cShakeRuntime::SetFloatParam(int32_t id, const float* values, int32_t count)
{
    if (id == kStrengthParam && count >= 1) {
        mStrength = values[0];
        return true;
    }
    // Six values are required because the far fade is read from index 5.
    if (id == 257 && count >= 6) {
        mFadeNear = values[2];
        mFadeFar = values[5];
        return true;
    }
    return false;
}

void RegisterShakeRuntimeType()
{
    ComponentTypeRegistration& entry = ComponentTypes()[ShakeDescription::kComponentType];
    entry.createInstance = &CreateShakeRuntime;
    entry.initType = &InitShakeType;
}

} // namespace Plexa
