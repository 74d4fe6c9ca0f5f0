/*
 * Drives up to two child voices from one input value. Acquire reads the curves and smoothing
 * times, Prepare creates the layers, and Play registers mUpdater so that Update runs with the
 * audio system until Stop removes it. SetFloat only stores gain, speed and pitch; Update turns
 * them into layer values. A playing voice holds a reference to itself, which Stop gives back.
 */
#include "audio/game/sound/LayeredVoice.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PropertyList.h"
#include "audio/game/layer/SampleVoice.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <algorithm>
#include <cmath>

namespace Sound
{

cLayeredVoice::~cLayeredVoice()
{
    ReleaseLayers();
    if (mProperties)
        mProperties->Release();
}

void cLayeredVoice::ReleaseLayers()
{
    for (Audio::IVoice*& layer : mLayers)
        if (layer)
        {
            layer->Release();
            layer = nullptr;
        }
}

bool cLayeredVoice::Acquire()
{
    mFlags |= kAcquired;
    LoadProperties();
    return true;
}

bool cLayeredVoice::Unload()
{
    if (!(mFlags & kAcquired))
        return false;
    ReleaseLayers();
    mFlags &= ~kAcquired;
    return true;
}

bool cLayeredVoice::LoadProperties()
{
    for (int i = 0; i < 4; ++i)
    {
        mCurves[i].LoadFromProperty(mProperties, kCurveIds[i]);
        // Zero is the default when the template has no smoothing time, and Update then jumps
        // straight to the curve's value.
        mSmoothing[i] = 0.0f;
        if (mProperties)
            mProperties->GetFloat(kSmoothingIds[i], mSmoothing[i]);
    }
    return true;
}

bool cLayeredVoice::CreateLayer(uint32_t instance, uint32_t handle, Audio::IVoice*& out)
{
    Audio::IVoice* voice = nullptr;
    if (!mSystem.CreateVoiceObject(Audio::SampleVoice::kVoiceType, voice) || voice == nullptr)
        return false;
    voice->SetResourceKey(instance, Audio::SampleVoice::kVoiceType, Audio::AudioSystem::kAudioGroup);
    voice->SetPropertySource(mProperties);
    voice->SetId(handle);
    // On failure the creation's reference is dropped here and out stays untouched, so mLayers
    // never holds a half-prepared voice.
    if (!voice->Acquire() || !voice->Prepare())
    {
        voice->Release();
        return false;
    }
    voice->SetAttenuationEnabled((mFlags & kAttenuation) != 0);
    out = voice; // the creation's reference
    return true;
}

bool cLayeredVoice::Prepare()
{
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    if (mProperties == nullptr || !mProperties->GetKeyArray(kSamples, count, keys) || count == 0 || keys == nullptr)
        return false;
    // Three keys, for example, give one layer from the first key, just as one key does.
    const int layers = count == 2 ? 2 : 1;
    for (int i = 0; i < layers; ++i)
    {
        mHandles[i] = mSystem.AllocateInternalHandle();
        if (mHandles[i] == 0 || !CreateLayer(keys[i].mInstance, mHandles[i], mLayers[i]))
            return false;
    }
    return true;
}

bool cLayeredVoice::UpdateLoading()
{
    for (Audio::IVoice* layer : mLayers)
        if (layer && !layer->UpdateLoading())
            return false;
    return true;
}

bool cLayeredVoice::Play(double startTime)
{
    if (mFlags & kPlaying)
    {
        bool ok = true;
        for (Audio::IVoice* layer : mLayers)
            if (layer)
                ok = layer->Play(startTime) && ok;
        return ok;
    }
    mFlags |= kPlaying;
    if (!(mFlags & kRegistered))
    {
        mSystem.AddUpdatable(&mUpdater);
        mFlags |= kRegistered;
    }
    AddRef(); // until Stop
    for (Smoothed& value : mValues)
        value = Smoothed{};
    // The huge step makes the move reach its limit: with a difference of 0.8 and smoothing 2 the
    // rate is 0.4, and min(400000, 0.8) moves the whole 0.8.
    Update(1000000.0f); // every value starts at its curve's value
    if (mLayers[0] == nullptr || !mLayers[0]->Play(startTime))
        return false;
    return mLayers[1] == nullptr || mLayers[1]->Play(startTime);
}

bool cLayeredVoice::Stop()
{
    // A second Stop ends here, so the reference taken by Play is given back once.
    if (!(mFlags & kPlaying))
        return false;
    AddRef(); // the voice lives to the end of this call
    for (int i = 0; i < 2; ++i)
    {
        if (mLayers[i])
        {
            mLayers[i]->Stop();
            mLayers[i]->SetPropertySource(nullptr);
        }
        if (mHandles[i] != 0)
            mSystem.PostNotification(kSoundReleased, mHandles[i]);
    }
    mFlags &= ~kPlaying;
    if (mFlags & kRegistered)
    {
        mFlags &= ~kRegistered;
        mSystem.RemoveUpdatable(&mUpdater);
    }
    Release(); // the reference Play took
    Release();
    return true;
}

bool cLayeredVoice::SetPaused(bool paused)
{
    // Layers hear only changes of the request; repeating the same state sends nothing.
    if (paused != mPauseRequest)
        for (Audio::IVoice* layer : mLayers)
            if (layer)
                layer->SetPaused(paused);
    mPauseRequest = paused;
    return true;
}

void cLayeredVoice::SetId(uint32_t id)
{
    mVoiceId = id;
    for (Audio::IVoice* layer : mLayers)
        if (layer)
            layer->SetId(id);
}

bool cLayeredVoice::SetFloat(uint32_t id, float value, bool defer)
{
    switch (id)
    {
    // These three reach the layers in the next Update, not at once, and defer plays no part for
    // them.
    case kGain: mGainFactor = value; break;
    case kSpeed: mInput = value; break;
    case kPitch: mPitchFactor = value; break;
    default:
        for (Audio::IVoice* layer : mLayers)
            if (layer)
                layer->SetFloat(id, value, defer);
        break;
    }
    return true;
}

bool cLayeredVoice::SetString(uint32_t id, const char* text, uint32_t length)
{
    for (Audio::IVoice* layer : mLayers)
        if (layer)
            layer->SetString(id, text, length);
    return true;
}

void cLayeredVoice::SetPropertySource(Audio::IPropertyList* source)
{
    // The curves are not read again here; LoadProperties does that, so the source must be set
    // before Acquire for its curves to count.
    zostl::IntrusivePtrAssign(mProperties, source);
    for (Audio::IVoice* layer : mLayers)
        if (layer)
            layer->SetPropertySource(source);
}

void cLayeredVoice::SetAttenuationEnabled(bool enabled)
{
    mFlags = enabled ? (mFlags | kAttenuation) : (mFlags & ~kAttenuation);
}

void cLayeredVoice::Update(float step)
{
    // Smoothing stands still during a pause and goes on from the same values afterwards.
    if (mPauseRequest)
        return;
    for (int layer = 0; layer < 2; ++layer)
    {
        if (mLayers[layer] == nullptr)
            continue;
        float values[2];
        for (int kind = 0; kind < 2; ++kind) // gain, pitch
        {
            // The index matches the order of kCurveIds and kSmoothingIds: the second layer's pitch
            // is 1 * 2 + 1 = 3.
            const int i = layer * 2 + kind;
            Smoothed& v = mValues[i];
            v.mTarget = mCurves[i].Evaluate(mInput);
            const float difference = std::fabs(v.mTarget - v.mCurrent);
            // The test for zero also keeps the division below from dividing by zero.
            if (mSmoothing[i] == 0.0f || difference < 1e-6f)
                v.mCurrent = v.mTarget;
            else
            {
                // The rate follows the remaining difference, so the approach slows down. With
                // difference 0.5, smoothing 0.25 and step 0.05 the rate is 2 and the move 0.1; the
                // next frame has 0.4 left and moves 0.08. The limit prevents overshoot when the
                // step is longer than the smoothing time.
                v.mRate = difference / mSmoothing[i];
                const float move = std::min(v.mRate * step, difference);
                v.mCurrent += v.mTarget > v.mCurrent ? move : -move;
            }
            values[kind] = v.mCurrent;
        }
        // The factors multiply the smoothed value, so a new game gain or pitch takes effect in
        // full at the next Update.
        mLayers[layer]->SetFloat(kGain, values[0] * mGainFactor, true);
        mLayers[layer]->SetFloat(kPitch, values[1] * mPitchFactor, true);
    }
}

} // namespace Sound
