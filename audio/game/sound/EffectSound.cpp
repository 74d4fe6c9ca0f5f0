#include "audio/game/sound/EffectSound.h"

#include "audio/game/sound/AudioEvents.h"

#include "audio/game/layer/AudioSystem.h"

#include "app/script/linescript/Command.h"
#include "app/script/linescript/Line.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <bit>

namespace Sound
{

// ---- the sound component

int32_t cSoundComponent::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    delete this;
    return 0;
}

bool cSoundComponent::Start()
{
    if (!mActive)
    {
        mElapsed = 0.0f;
        mNextPositionUpdate = 0.0f;
        mLastGainSent = 1.0f;
        mStartPending = true;
        mActive = true;
    }
    return true;
}

bool cSoundComponent::Stop(int32_t mode)
{
    if (!mActive)
        return true;
    mActive = false;
    mStartPending = false;
    using Flags = Plexa::SoundComponentDescription;
    if ((mDescription.mFlags & Flags::kFlagStopWithComponent) && mHandle != 0)
    {
        const bool immediate = mode == 1 && (mDescription.mFlags & Flags::kFlagNeverImmediate) == 0;
        Sound::StopSound(mHandle, immediate ? 1 : 0);
    }
    if (mHandle != 0)
    {
        if (Audio::AudioSystem* system = Audio::AudioSystem::Get())
            system->ReleaseReservedHandle(mHandle);
        mHandle = 0;
    }
    return true;
}

bool cSoundComponent::Update(float step, float, Plexa::EffectStatistics* statistics)
{
    using Flags = Plexa::SoundComponentDescription;
    mElapsed += step;
    Audio::AudioSystem* system = Audio::AudioSystem::Get();
    if (mStartPending && mHasPosition)
    {
        mStartPending = false;
        if (system == nullptr)
            return true;
        mHandle = (mDescription.mFlags & Flags::kFlagFixedHandle) ? mDescription.mFixedHandle
                                                                   : system->AllocateReservedHandle();
        system->BeginEvent(Events::kStartSound);
        system->AddInt(Records::kSoundId, int32_t(mDescription.mSoundId));
        system->AddInt(Records::kHandle, int32_t(mHandle));
        system->AddInt(Records::kStartFlagA, (mDescription.mFlags & Flags::kFlagStartA) ? 1 : 0);
        system->AddInt(Records::kStartFlagB, (mDescription.mFlags & Flags::kFlagStartB) ? 1 : 0);
        system->AddFloat(Records::kX, mPosition[0]);
        system->AddFloat(Records::kY, mPosition[1]);
        system->AddFloat(Records::kZ, mPosition[2]);
        system->SendEvent();
        return true;
    }
    if (!mActive || mStartPending)
        return true;
    if (mPositionChanged && mDescription.mPositionInterval > 0.0f && mElapsed > mNextPositionUpdate)
    {
        mNextPositionUpdate = mElapsed + mDescription.mPositionInterval;
        PostSoundPosition(mHandle, mPosition[0], mPosition[1], mPosition[2]);
        mPositionChanged = false;
    }
    if (mGain != mLastGainSent && system != nullptr)
    {
        system->BeginEvent(Events::kSoundGain);
        system->AddInt(Records::kHandle, int32_t(mHandle));
        system->AddFloat(Records::kGain, mGain);
        system->SendEvent();
        mLastGainSent = mGain;
    }
    if (statistics)
        ++statistics->mActiveSounds;
    const bool ended = system != nullptr && !system->IsHandleActive(mHandle);
    const bool expired = mDescription.mMaxLifetime > 0.0f && mElapsed > mDescription.mMaxLifetime;
    if (ended || expired)
        Stop(1);
    return true;
}

void cSoundComponent::SetTransform(const Transform& parent, const Transform& local)
{
    Transform placed;
    placed.Copy(local);
    placed.ConcatParent(parent);
    const float* p = placed.mPosition;
    if (p[0] != mPosition[0] || p[1] != mPosition[1] || p[2] != mPosition[2])
        mPositionChanged = true;
    mPosition[0] = p[0], mPosition[1] = p[1], mPosition[2] = p[2];
    mHasPosition = true;
}

bool cSoundComponent::SetParameter(int32_t kind, const void* value)
{
    if (value == nullptr)
        return false;
    const float x = *static_cast<const float*>(value);
    switch (kind)
    {
    case Plexa::kEffectParameterGain: mGain = x; return true;
    case Plexa::kEffectParameterScale:
    case Plexa::kEffectParameterAttenuationScale:
        if (mHandle != 0)
            PostSoundProperty(mHandle, kind == Plexa::kEffectParameterScale ? kScaleProperty : kAttenuationScaleProperty, x,
                              0);
        return true;
    default: return false;
    }
}

void cSoundComponent::SetPaused(bool paused)
{
    if (mHandle != 0)
        PostVoicePause(mHandle, paused ? 0 : 1);
}

// ---- the mix event

int32_t cMixEventDescription::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    delete this;
    return 0;
}

cMixEventComponent::cMixEventComponent(const cMixEventDescription& description)
    : mPropertyId(description.mPropertyId), mStartValue(description.mStartValue), mStopValue(description.mStopValue)
{
}

int32_t cMixEventComponent::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    delete this;
    return 0;
}

bool cMixEventComponent::Start()
{
    SetGlobalProperty(mPropertyId, mStartValue);
    mStarted = true;
    return true;
}

bool cMixEventComponent::Stop(int32_t)
{
    if (mStarted)
    {
        SetGlobalProperty(mPropertyId, mStopValue);
        mStarted = false;
    }
    return true;
}

cMixEventDescription* ReadMixEventDescription(Zo::IO::IStream& stream, uint32_t version)
{
    uint32_t id = 0, start = 0, stop = 0;
    if (!Zo::IO::ReadUint32(&stream, id, Zo::IO::kEndianBig) || !Zo::IO::ReadUint32(&stream, start, Zo::IO::kEndianBig))
        return nullptr;
    if (version > 1 && !Zo::IO::ReadUint32(&stream, stop, Zo::IO::kEndianBig))
        return nullptr;
    cMixEventDescription* description = new cMixEventDescription;
    description->AddRef();
    description->mPropertyId = id;
    description->mStartValue = std::bit_cast<float>(start);
    description->mStopValue = std::bit_cast<float>(stop);
    return description;
}

bool WriteMixEventDescription(const cMixEventDescription& description, Zo::IO::IStream& stream)
{
    return Zo::IO::WriteUint32(&stream, description.mPropertyId, Zo::IO::kEndianBig) &&
           Zo::IO::WriteUint32(&stream, std::bit_cast<uint32_t>(description.mStartValue), Zo::IO::kEndianBig) &&
           Zo::IO::WriteUint32(&stream, std::bit_cast<uint32_t>(description.mStopValue), Zo::IO::kEndianBig);
}

// ---- the "mixevent" keyword and family

namespace
{

// `mixevent name [start [stop]]` inside an effect description.
class cMixEventInline final : public LineScript::Command
{
public:
    explicit cMixEventInline(Plexa::IEffectDescriptionParser& parser) : mEffectParser(parser) {}

    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        const char* const* arguments = line.GetArgumentsRange(&count, 1, 3);
        cMixEventDescription* description = new cMixEventDescription;
        description->AddRef();
        description->mPropertyId = Zo::StdC::FNV1HashString8NoCase(arguments[0]);
        if (count > 1)
            description->mStartValue = mEffectParser.EvaluateNumber(arguments[1]);
        if (count > 2)
            description->mStopValue = mEffectParser.EvaluateNumber(arguments[2]);
        mEffectParser.AddInlineComponent(line, cMixEventDescription::kComponentType, description, 0);
        description->Release();
    }

private:
    Plexa::IEffectDescriptionParser& mEffectParser;
};

// The "mixevent" block: its lines are taken and ignored.
class cIgnoredBlock final : public LineScript::Command
{
public:
    void ParseLine(LineScript::Line&) override {}
};

void RegisterMixEventParser(Plexa::IEffectDescriptionParser& parser)
{
    parser.AddCommand("mixevent", new cMixEventInline(parser), false);
    parser.AddCommand("mixevent", new cIgnoredBlock, true);
}

Plexa::IEffectComponentRuntime* CreateMixEvent(Plexa::IEffectComponentDescription* description)
{
    auto* mix = dynamic_cast<cMixEventDescription*>(description);
    if (mix == nullptr)
        return nullptr;
    auto* component = new cMixEventComponent(*mix);
    component->AddRef();
    return component;
}

Plexa::IEffectComponentDescription* ReadMixEvent(Zo::IO::IStream& stream, uint32_t version)
{
    return ReadMixEventDescription(stream, version);
}

bool WriteMixEvent(Plexa::IEffectComponentDescription* description, Zo::IO::IStream& stream)
{
    auto* mix = dynamic_cast<cMixEventDescription*>(description);
    return mix != nullptr && WriteMixEventDescription(*mix, stream);
}

const Plexa::EffectComponentFamily kMixEventFamily = {&RegisterMixEventParser, &CreateMixEvent, &ReadMixEvent,
                                                      &WriteMixEvent, 1, 2, "mixevent"};

} // namespace

const Plexa::EffectComponentFamily& MixEventFamily()
{
    return kMixEventFamily;
}

void RegisterEffectFamilies()
{
    Plexa::RegisterEffectComponentFamily(kMixEventFamily);
}

Plexa::IEffectComponentRuntime* CreateSoundComponent(const Plexa::SoundComponentDescription& description)
{
    auto* component = new cSoundComponent(description);
    component->AddRef();
    return component;
}

} // namespace Sound
