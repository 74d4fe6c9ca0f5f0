/*
 * Runs a screen effect component by holding one filter of the drawing interface and feeding it
 * colour and strength every update. Start or SetVisible obtains the filter handle, Update advances
 * a normalised time and samples the description's curves, and Stop, hiding or Detach gives the
 * handle back. Being started and owning a filter are separate states: mRunning can be true while
 * mHandle is -1. The file also registers the factory and the resource lister for the type.
 */
#include "effects/components/ScreenRuntime.h"

#include "effects/ComponentRegistry.h"
#include "effects/components/ViewFalloff.h"
#include "effects/core/EffectMaths.h"
#include "effects/world/EffectsWorld.h"

#include "graphics/objects/IEffectsRenderer.h"

namespace Plexa
{

namespace
{

// A description of another type, or a null one, yields null. The component is returned with one
// reference already taken for the caller.
IComponent* CreateScreenRuntime(cDescription* description)
{
    auto* d = dynamic_cast<ScreenDescription*>(description);
    if (!d)
        return nullptr;
    IComponent* component = new cScreenRuntime(d);
    component->AddRef();
    return component;
}

uint32_t ListScreenResources(cEffectCollection&, const cDescription* description, ResourceListElement* cursor,
                             uint32_t room)
{
    const auto* d = dynamic_cast<const ScreenDescription*>(description);
    if (!d)
        return 0;
    ResourceListCursor out{cursor, room};
    uint32_t count = 0;
    // A filter chain lists the textures of its filters and mTextures; other modes list just
    // mTextureId.
    if (d->mMode == ScreenDescription::kModeFilterChain) {
        // Keys of 0 to 63 with a high word of 0 name the renderer's own buffers.
        for (const ScreenFilter& filter : d->mFilters)
            if (filter.mTextureId != kNoResource && ((filter.mTextureId >> 32) != 0 || uint32_t(filter.mTextureId) > 63))
                out.Add(filter.mTextureId, kResourceTexture, count);
        for (uint64_t key : d->mTextures)
            if (key != kNoResource)
                out.Add(key, kResourceTexture, count);
    } else if (d->mTextureId != kNoResource) {
        out.Add(d->mTextureId, kResourceTexture, count);
    }
    return count;
}

} // namespace

void cScreenRuntime::Attach(cEffectsWorld* world, cEffectsManager*, const EffectParams*)
{
    mSettings = world ? world->GetSettings() : nullptr;
}

void cScreenRuntime::AttachDrawing(IEffectsDraw* draw, const EffectViewData*)
{
    mDraw = draw;
}

void cScreenRuntime::Detach()
{
    // Remove needs mDraw to stop the filter, so it has to run before the pointer is cleared.
    if (mDraw)
        Remove();
    mDraw = nullptr;
    mHandle = -1;
}

bool cScreenRuntime::Add()
{
    ScreenEffectRequest request;
    request.mMode = mDescription->mMode;
    request.mLayer = mDescription->mValue5;
    request.mTextureKey = mDescription->mTextureId;
    request.mFilters = &mDescription->mFilters;
    int32_t handle = -1;
    // The request is passed as raw bytes, so its layout must match what the drawing side reads. A
    // failed start and a negative handle are treated alike.
    if (!mDraw || !mDraw->StartScreenFilter(reinterpret_cast<const uint8_t*>(&request), handle) || handle < 0) {
        mHandle = -1;
        return false;
    }
    mHandle = handle;
    return true;
}

void cScreenRuntime::Remove()
{
    if (mHandle >= 0 && mDraw)
        mDraw->StopScreenFilter(mHandle);
    // Clearing the handle makes a second call harmless, as when Stop follows hiding.
    mHandle = -1;
}

void cScreenRuntime::Start(int32_t)
{
    if (mRunning || !mDraw || !mDescription)
        return;
    if (mVisible && Add()) {
        const float length = mDescription->mLength;
        mRate = length > 0.0f ? 1.0f / length : 0.0f;
        // Time is a fraction of the length, so the delay becomes a negative start: length 2 and
        // delay 1 give rate 0.5 and start -0.5, reaching 0 after one second. A length of 0 gives
        // rate 0, and time stands still.
        mTime = -mDescription->mDelay * mRate;
        if (mDescription->mFlags & kSignalAtAdd)
            mDraw->SetScreenGrab(mHandle, 1);
    }
    // Set even if no filter was obtained, so that SetVisible can add one later.
    mRunning = true;
}

void cScreenRuntime::Stop(int32_t)
{
    if (!mRunning)
        return;
    mRunning = false;
    Remove();
}

void cScreenRuntime::Update(float dt, float strength, FrameStatistics*)
{
    if (!mDraw || mHandle < 0)
        return;
    const ScreenDescription& d = *mDescription;
    mTime += mRate * dt;
    if (mTime > 1.0f) {
        if (d.mFlags & kLoop) {
            // Keeps the overshoot: 1.02 becomes 0.02.
            mTime -= 1.0f;
        } else if (d.mFlags & kHold) {
            mTime = 1.0f;
        } else {
            // Stop releases the handle, so nothing below may run.
            Stop(0);
            return;
        }
        if (d.mFlags & kSignalAtEnd)
            mDraw->SetScreenGrab(mHandle, 1);
    }
    // Still within the delay, so no parameters are sent.
    if (mTime < 0.0f)
        return;
    const Float3 curve = d.mColorCurve.empty() ? Float3{1.0f, 1.0f, 1.0f} : SampleColorCurve(d.mColorCurve, mTime);
    const float colour[4] = {curve[0] * mColour[0], curve[1] * mColour[1], curve[2] * mColour[2], 1.0f};
    float value = LodFade(mFadeNear, mFadeFar, strength) * mAlpha * SampleCurve(d.mStrengthCurve, mTime);
    value = ApplyViewFalloff(value, d.mDistanceFalloff, mSettings, mPosition, (d.mFlags & kWorldFalloff) != 0);
    // For example, a sample of 5 over a distance of 10 gives 0.5; without a positive distance the
    // division is skipped.
    const float second = d.mDistance > 0.0f ? SampleCurve(d.mDistanceCurve, mTime) / d.mDistance : 1.0f;
    mDraw->SetScreenFilterParams(mHandle, colour, value, second);
}

void cScreenRuntime::SetTransforms(const Transform& local, const Transform& parent)
{
    PlacedPosition(local, parent, mPosition);
}

bool cScreenRuntime::SetFloatParam(int32_t id, const float* values, int32_t count)
{
    if (id == 4 && count >= 1) {
        mAlpha = values[0];
        return true;
    }
    if (id == 5 && count >= 3) {
        for (uint32_t k = 0; k < 3; ++k)
            mColour[k] = values[k];
        return true;
    }
    // Only the third float of each triple is used.
    if (id == 257 && count >= 6) {
        mFadeNear = values[2];
        mFadeFar = values[5];
        return true;
    }
    return false;
}

// Hiding releases the filter but leaves mRunning and mTime alone. Update returns early without a
// handle, so time pauses and resumes from the same point when shown.
void cScreenRuntime::SetVisible(bool visible)
{
    mVisible = visible;
    if (!mRunning || !mDraw)
        return;
    if (!visible)
        Remove();
    else if (mHandle < 0)
        Add();
}

void RegisterScreenRuntimeType()
{
    ComponentTypeRegistration& entry = ComponentTypes()[ScreenDescription::kComponentType];
    entry.createInstance = &CreateScreenRuntime;
    entry.listResources = &ListScreenResources;
}

} // namespace Plexa
