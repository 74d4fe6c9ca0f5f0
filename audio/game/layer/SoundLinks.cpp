// What drives a sound's properties besides its template and events: the primitives that tie
// properties to control parameters (directly or through a curve), the duck link through which
// a playing sound lowers a property of other groups, and Doppler from the listener's motion.
#include "audio/game/layer/Sound.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/CurveModulator.h"
#include "audio/game/layer/FloatParameter.h"
#include "audio/game/layer/PropertyList.h"

#include <cmath>

namespace Audio
{

namespace
{

constexpr uint32_t kDuckTargets = 0xA095EA05, kDuckParameter = 0xA25A9F30, kDuckCurve = 0x9B3918C4;
constexpr uint32_t kGain = 0x25DF0108;

} // namespace

// Reads the word list as entries of property, control, curve and an optional closing 0. In P1 C1
// K1 0 P2 C2 the first entry takes four words and the second ends the list without a curve. An
// entry followed by another must carry a curve word, 0 for none, or the next property would be
// taken as its curve.
void Sound::LoadPrimitives()
{
    uint32_t count = 0;
    const uint32_t* words = nullptr;
    if (mProperties == nullptr || !mProperties->GetUInt32Array(mSystem.HashName("primitives"), count, words))
        return;
    uint32_t at = 0;
    // The position never passes the count, so the unsigned difference cannot wrap.
    while (count - at >= 2)
    {
        const uint32_t property = words[at], control = words[at + 1];
        if (property == 0 || control == 0)
            break;
        at += 2;
        uint32_t curve = 0;
        if (at < count)
        {
            curve = words[at++];
            if (at < count && words[at] == 0)
                ++at;
        }
        CurveModulator* modulator = nullptr;
        uint32_t points = 0;
        const float* values = nullptr;
        if (curve != 0 && mProperties->GetFloatArray(curve, points, values))
        {
            modulator = CurveModulator::Create(this);
            if (modulator != nullptr)
            {
                // This reference belongs to the loop pass and is dropped at its end, so the
                // modulator stays alive while it is being linked.
                modulator->AddRef();
                modulator->SetId(property);
                // A point takes two floats, so 6 values make 3 points and an odd last value is
                // dropped.
                modulator->SetPoints(values, points / 2);
                modulator->Track(true);
            }
        }
        ITimer* parameter = nullptr;
        bool linked = true;
        if (mSystem.FindTimer(control, parameter))
        {
            IFloatSource* source = parameter;
            if (modulator != nullptr)
            {
                modulator->SetInput(parameter);
                source = modulator;
            }
            linked = LinkParameter(property, source);
            // A source that could not be linked is detached, and the entries after it are not
            // read.
            if (!linked)
                source->Detach();
            parameter->Release();
        }
        else
            AttachModifier(property, control, modulator);
        if (modulator != nullptr)
            modulator->Release();
        if (!linked)
            break;
    }
}

// Keeps one parameter per control id, so properties tied to the same control share a single
// source. The map holds the reference taken here; a modulator, when given, sits between that
// parameter and the property.
bool Sound::AttachModifier(uint32_t id, uint32_t controlId, CurveModulator* modulator)
{
    auto at = mControlLinks.find(controlId);
    if (at == mControlLinks.end())
    {
        FloatParameter* link = FloatParameter::Create(this);
        if (link == nullptr)
            return false;
        link->AddRef();
        link->SetId(controlId);
        float value = 1.0f;
        // The starting value comes from the control id's own property, then from the driven
        // property, and is 1 when neither can be read.
        if (!QueryFloat(controlId, value) && !QueryFloat(id, value))
            value = 1.0f;
        FloatParameter::SetValue(link, value);
        at = mControlLinks.emplace(controlId, link).first;
    }
    IFloatSource* source = at->second;
    if (modulator != nullptr)
    {
        modulator->SetInput(at->second);
        source = modulator;
    }
    return LinkParameter(id, source);
}

void Sound::LoadDucking(const IPropertyList& list)
{
    // This must precede the assignments below, because unlinking uses the old target list and the
    // old parameter id.
    ReleaseDucking(); // read again: the old link leaves its groups first
    uint32_t count = 0;
    const uint32_t* targets = nullptr;
    if (!list.GetUInt32Array(kDuckTargets, count, targets))
        return;
    mDuckTargets.assign(targets, targets + count);
    // The default goes in before the list can overwrite it.
    mDuckParameter = kGain;
    list.GetUInt32(kDuckParameter, mDuckParameter);
    mHasDuckCurve = mDuckCurve.LoadFromProperty(&list, kDuckCurve);
    mDuckLink = FloatParameter::Create(this);
    if (mDuckLink == nullptr)
        return;
    mDuckLink->AddRef();
    mDuckLink->SetId(mDuckParameter);
    FloatParameter::SetValue(mDuckLink, 1.0f);
    for (uint32_t id : mDuckTargets)
        if (IGroup* group = mSystem.FindGroup(id))
            group->LinkParameter(mDuckParameter, mDuckLink);
}

void Sound::ReleaseDucking()
{
    if (mDuckLink == nullptr)
        return;
    // A sound that is gone ducks nothing: the groups let go of its link.
    for (uint32_t id : mDuckTargets)
        if (IGroup* group = mSystem.FindGroup(id))
            group->UnlinkParameter(mDuckParameter, mDuckLink);
    // The link's own reference goes last, after the groups found have been told to unlink it.
    mDuckLink->Release();
    mDuckLink = nullptr;
    mDuckTargets.clear();
}

// Measures how the offset between listener and sound changes, so motion of either one counts and
// two that move together give a speed of 0. The speed is smoothed first and then looked up in the
// curve.
void Sound::UpdateDoppler(float step, const float* position)
{
    const float* listener = mSystem.GetAudioListenerPosition(mListener);
    if (listener == nullptr)
        listener = mSystem.GetAudioListenerPosition(0);
    float offset[3];
    for (int axis = 0; axis < 3; ++axis)
        offset[axis] = listener[axis] - position[axis];
    if (mOffsetKnown && step > 0.0f)
    {
        const float dx = offset[0] - mPreviousOffset[0], dy = offset[1] - mPreviousOffset[1],
                    dz = offset[2] - mPreviousOffset[2];
        const float speed = std::sqrt(dx * dx + dy * dy + dz * dz) / step;
        // An infinite or NaN speed would never leave the running average, since 0.9 of the old
        // value is carried into each new one.
        if (std::isfinite(speed))
        {
            // A steady speed of 10 starting from 0 gives 1, then 1.9, then 2.71, so a single jump
            // in position has only a tenth of its effect.
            mSmoothedSpeed = 0.1f * speed + 0.9f * mSmoothedSpeed;
            mDopplerFactor = 1.0f + mDopplerCurve.Evaluate(mSmoothedSpeed);
        }
    }
    // The first measurement only records where the sound stands: it has no motion yet.
    mOffsetKnown = true;
    for (int axis = 0; axis < 3; ++axis)
        mPreviousOffset[axis] = offset[axis];
}

} // namespace Audio
