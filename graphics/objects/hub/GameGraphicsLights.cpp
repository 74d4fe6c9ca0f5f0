// The hub's animated-value tracks and scripted light records. Light records: kinds 0-2 set the light renderer's three global lights,
// kinds 3-5 blend into them by the camera's distance, kinds 6 and 7 fill the two ambient halves
// of shader data 712.

#include "graphics/objects/hub/GameGraphics.h"
#include "graphics/objects/hub/AttachmentCulling.h"

#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/renderers/IGameRenderers.h"
#include "simulator/components/Animators.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kShaderDataAmbient = 712;
constexpr uint32_t kNoAmbientProperty = 106;

// 712: two halves of direction, scalar 1, colour, scalar 2.
struct cAmbientBlock
{
    // Index 0 belongs to records of type 6 and index 1 to type 7. In each half, floats 0 to 2 hold
    // the direction, 3 the diffuse power, 4 to 6 the diffuse colour and 7 the specular power. That
    // gives 2 x 8 floats, the 64 bytes asserted below.
    float mHalves[2][8];
};
static_assert(sizeof(cAmbientBlock) == 64);

// Lives at file level, so the address given to SetShaderData stays good after UpdateLightRecords
// returns.
cAmbientBlock sAmbient;

// A disabled light still writes its direction and colour; only its diffuse power becomes 0. The
// halves differ in the last slot: the first takes the specular power only from an enabled light
// with mHas_spec, the second takes it as it is.
void SetAmbientHalf(float half[8], const OV::cParallelLightData& light, bool first)
{
    half[0] = light.mDirection[0];
    half[1] = light.mDirection[1];
    half[2] = light.mDirection[2];
    half[3] = light.mEnable ? light.mDiffuse_lamp_power : 0.0f;
    half[4] = light.mDiffuse_color.x;
    half[5] = light.mDiffuse_color.y;
    half[6] = light.mDiffuse_color.z;
    half[7] = first ? (light.mEnable && light.mHas_spec ? light.mSpecular_lamp_power : 0.0f) : light.mSpecular_lamp_power;
}

// Does not clamp w, so the caller keeps it within 0 to 1. From 2 towards 6 with w 0.25 gives 2 + 4
// x 0.25 = 3.
float Towards(float current, float target, float w)
{
    return current + (target - current) * w;
}

} // namespace

// Rebuilds the lighting from nothing on each call: everything is switched off or set to defaults
// first, so a light whose record has gone does not linger. The blend comes last because it reads
// back the global lights that the records set here.
void cGameGraphics::UpdateLightRecords()
{
    ILightRenderer* lights = mLightRenderer.get();
    // 1. The global lights off.
    cGlobalLightState state[ILightRenderer::kGlobalLights];
    // Without a light renderer the states stay local and unsent, yet the ambient block below is
    // still built and set.
    if (lights)
        for (int32_t i = 0; i < ILightRenderer::kGlobalLights; ++i)
            if (lights->GetGlobalLight(i, state[i]))
            {
                state[i].mEnabled = false;
                lights->SetGlobalLight(i, state[i]);
            }
    // 2. The ambient defaults.
    for (float* half : sAmbient.mHalves)
    {
        // The direction is +Z, both powers are 0 and the colour is white, so a half that no record
        // fills carries no power.
        const float defaults[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};
        std::memcpy(half, defaults, sizeof defaults);
    }
    // 3. The global lights and ambient halves, in pool order (later records win).
    for (uint32_t i = 0; i < mLightRecordsInUse; ++i)
    {
        const OV::cParallelLightData& r = mLightRecordPointers[i]->mData;
        if (r.mType >= 0 && r.mType <= 2)
        {
            // A reference into state, so a second record of the same type overwrites the first one
            // completely, its enable flag included: a later disabled record switches off a light
            // that an earlier one set.
            cGlobalLightState& light = state[r.mType];
            std::memcpy(light.mDirection, r.mDirection, sizeof light.mDirection);
            light.mColour[0] = r.mDiffuse_color.x;
            light.mColour[1] = r.mDiffuse_color.y;
            light.mColour[2] = r.mDiffuse_color.z;
            light.mScalar1 = r.mDiffuse_lamp_power;
            light.mScalar2 = r.mSpecular_lamp_power;
            light.mVector[0] = r.mFill_diffuse.x;
            light.mVector[1] = r.mFill_diffuse.y;
            light.mVector[2] = r.mFill_diffuse.z;
            light.mScalar3 = r.mFill_diffuse_power;
            light.mScalar4 = r.mFill_specular_power;
            light.mFlag = r.mHas_spec ? 1 : 0;
            // A value of 1 sets only mShadow; 2 sets mShadow and mSecondShadow together; 0 clears
            // both.
            light.mShadow = r.mShadowed != 0;
            light.mSecondShadow = r.mShadowed == 2;
            light.mEnabled = r.mEnable;
            if (lights)
                lights->SetGlobalLight(r.mType, light);
        }
        else if (r.mType == 6 || r.mType == 7)
            SetAmbientHalf(sAmbient.mHalves[r.mType - 6], r, r.mType == 6);
    }
    // 4. The ambient block, unless the App switches it off.
    if (AppPropertyList().GetBool(kNoAmbientProperty))
        SetShaderData(kShaderDataAmbient, nullptr);
    else
        SetShaderData(kShaderDataAmbient, &sAmbient, true);
    // 5. Blend records by the camera's distance.
    float camera[3];
    // Without a camera position the global lights keep the values of step 3, and the ambient block
    // is already in place.
    if (!lights || !GetCameraPosition(camera))
        return;
    BlendLightRecords(camera);
}

// Each record works on what the renderer currently holds, so two records of one type add up in
// pool order: the second blends from the result of the first.
void cGameGraphics::BlendLightRecords(const float camera[3])
{
    ILightRenderer* lights = mLightRenderer.get();
    if (!lights)
        return;
    for (uint32_t i = 0; i < mLightRecordsInUse; ++i)
    {
        const OV::cParallelLightData& r = mLightRecordPointers[i]->mData;
        if (!r.mEnable || r.mType < 3 || r.mType > 5)
            continue;
        const float dx = camera[0] - r.mPosition[0], dy = camera[1] - r.mPosition[1], dz = camera[2] - r.mPosition[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The weight falls from about 1 at the inner radius to 0 at the outer one. With radii 20
        // and 10, a distance of 15 gives 5 / 10.001, about 0.5, and a distance of 5 gives about
        // 1.5, cut to 1 below. The 0.001 keeps the divisor above zero when both radii are equal.
        float w = (r.mRadius - d) / (r.mRadius - r.mInner_radius + 0.001f);
        // Written as a negation so that a weight that is not a number is skipped too, along with
        // cameras beyond the outer radius.
        if (!(w >= 0.0f))
            continue;
        w = std::min(w, 1.0f);
        cGlobalLightState light;
        // Types 3, 4 and 5 map to global lights 0, 1 and 2.
        if (!lights->GetGlobalLight(r.mType - 3, light))
            continue;
        if (w > 0.0f && light.mEnabled)
        {
            for (int32_t k = 0; k < 3; ++k)
            {
                light.mDirection[k] = Towards(light.mDirection[k], r.mDirection[k], w);
                // The fill colour is not blended: it switches to the record's as soon as the
                // weight is above 0. The index relies on x, y and z lying one after another.
                light.mVector[k] = (&r.mFill_diffuse.x)[k];
            }
            light.mColour[0] = Towards(light.mColour[0], r.mDiffuse_color.x, w);
            light.mColour[1] = Towards(light.mColour[1], r.mDiffuse_color.y, w);
            light.mColour[2] = Towards(light.mColour[2], r.mDiffuse_color.z, w);
            light.mScalar1 = Towards(light.mScalar1, r.mDiffuse_lamp_power, w);
            light.mScalar2 = Towards(light.mScalar2, r.mSpecular_lamp_power, w);
            light.mScalar3 = Towards(light.mScalar3, r.mFill_diffuse_power, w);
            light.mScalar4 = Towards(light.mScalar4, r.mFill_specular_power, w);
        }
        // Flags have no halfway value, so they change over once the weight passes one half; at
        // exactly 0.5 the light keeps its own.
        if (w > 0.5f)
        {
            light.mFlag = r.mHas_spec ? 1 : 0;
            light.mShadow = r.mShadowed != 0;
            light.mSecondShadow = r.mShadowed == 2;
            light.mEnabled = true;
        }
        lights->SetGlobalLight(r.mType - 3, light);
    }
}

void cGameGraphics::UpdateAnimatedTracks(float frameTime)
{
    cObjectPoolT* pool = OV::AnimatorSystem::GetAnimators();
    if (!pool)
        return;
    int32_t index = 0;
    // Next moves index on itself, and the walk ends at its first null.
    while (auto* animator = static_cast<OV::cAnimator*>(pool->Next(index)))
        OV::AnimatorSystem::Evaluate(*animator, frameTime);
}

void cGameGraphics::UpdateAnimatedObjects()
{
    if (!OV::AnimatorSystem::Exists())
        return;
    mAttachmentPool.ForEachUsed([this](void* record) {
        auto& a = *static_cast<cGraphicsAttachments*>(record);
        // The handle is looked up again on each call instead of a pointer being kept. An
        // attachment whose handle is 0 or finds nothing is left as it is.
        OV::cAnimated* animated = a.mAnimatedHandle ? OV::AnimatorSystem::FindAnimated(a.mAnimatedHandle) : nullptr;
        if (animated)
            ApplyAnimatedChannels(a, *animated);
    });
}

// Copies the current outputs of each bound track into the attachment, choosing the setter by the
// binding's channel.
void cGameGraphics::ApplyAnimatedChannels(cGraphicsAttachments& a, OV::cAnimated& animated)
{
    for (OV::cAnimatedBinding& binding : animated.mBindings)
    {
        if (!binding.mAnimatorName)
            break; // the end of the list
        // The stored track, else the track of that name (which then is the stored one).
        OV::cAnimator* track = binding.mAnimatorHandle ? OV::AnimatorSystem::FindAnimator(binding.mAnimatorHandle) : nullptr;
        if (!track)
        {
            // Reached when no handle is stored or the stored one finds nothing. The name search is
            // then the fallback, and its result is kept so that the next call can look the track
            // up directly.
            const uint32_t found = OV::AnimatorSystem::FindAnimatorByName(binding.mAnimatorName);
            track = found ? OV::AnimatorSystem::FindAnimator(found) : nullptr;
            // Skips only this binding; the handle stays unchanged and the name is tried again on
            // the next call.
            if (!track)
                continue;
            binding.mAnimatorHandle = found;
        }
        if (track->mWidth < 2 || track->mWidth > 5)
            continue; // a track that did not parse has no values
        // The width counts one more than the values handed on: widths 2 to 5 give 1 to 4 values,
        // so a track of width 4 drives a three-part value.
        const int32_t count = int32_t(track->mWidth) - 1;
        switch (binding.mChannel)
        {
        case OV::kAnimatorChannelObject:
            if (SetAttachmentTransformValue(a, binding.mParameterHash, track->mOutputs, count))
                a.mWorldFrame = 0; // moved: the world transform is made again
            break;
        case OV::kAnimatorChannelPointLight:
        case OV::kAnimatorChannelSpotLight:
            SetAttachmentKind6Value(*this, a, binding.mParameterHash, track->mOutputs, count);
            break;
        case OV::kAnimatorChannelParallelLight:
            SetAttachmentKind7Value(a, binding.mParameterHash, track->mOutputs, count);
            break;
        default: // the material channel and the line, hemisphere and graphics channels have no setter here
            break;
        }
    }
}
