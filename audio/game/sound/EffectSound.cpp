/*
 * Runs the audio side of effects: a component that plays one sound and a component that switches a
 * global audio property. For the sound, Start only marks it as pending, SetTransforms supplies the
 * position, and Update sends the start event, then position and gain changes, and notices the end.
 * Stop cancels or ends it and gives up the handle. Mix events are built from script lines or from
 * a binary stream into a description, from which the run-time component copies its values.
 * RegisterEffectComponentTypes links both kinds to the effects system and has to run before the
 * effects system can create them through its table.
 */
#include "audio/game/sound/EffectSound.h"

#include "audio/game/sound/AudioEvents.h"

#include "audio/game/layer/AudioSystem.h"

#include "effects/ComponentRegistry.h"
#include "effects/IDescriptionParser.h"
#include "effects/SoundDescription.h"

#include "app/script/linescript/Command.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"


#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <bit>

namespace Sound
{

// ---- the sound component

void cSoundComponent::Start(int32_t)
{
    // A second Start while active changes nothing. The gain and the last known position survive a
    // restart: with mGain at 0.5, resetting mLastGainSent to 1.0 makes Update send 0.5 again for
    // the new sound.
    if (!mActive)
    {
        mElapsed = 0.0f;
        mNextPositionUpdate = 0.0f;
        mLastGainSent = 1.0f;
        mStartPending = true;
        mActive = true;
    }
}

void cSoundComponent::Stop(int32_t mode)
{
    if (!mActive)
        return;
    mActive = false;
    // Clearing this cancels a start that is still waiting for a position, so a later Update cannot
    // begin the sound.
    mStartPending = false;
    using Flags = SoundComponentSettings;
    // Without this flag no stop event is sent, and the sound plays on independently of the
    // component. The event has to go out before the handle is released and zeroed below.
    if ((mDescription.mFlags & Flags::kFlagStopWithComponent) && mHandle != 0)
    {
        // With flags 0x08, mode 1 gives stop flag 1 and any other mode 0; with 0x28, mode 1 gives
        // 0 as well.
        const bool immediate = mode == 1 && (mDescription.mFlags & Flags::kFlagNeverImmediate) == 0;
        Sound::StopSound(mHandle, immediate ? 1 : 0);
    }
    if (mHandle != 0)
    {
        if (Audio::AudioSystem* system = Audio::AudioSystem::Get())
            system->ReleaseReservedHandle(mHandle);
        mHandle = 0;
    }
}

void cSoundComponent::Update(float step, float, Plexa::FrameStatistics* statistics)
{
    using Flags = SoundComponentSettings;
    // Time runs from Start, not from the start event, so waiting for a position counts towards the
    // maximum lifetime.
    mElapsed += step;
    Audio::AudioSystem* system = Audio::AudioSystem::Get();
    if (mStartPending && mHasPosition)
    {
        // Cleared before the system check: without an audio system the start is dropped, not
        // retried at the next update.
        mStartPending = false;
        if (system == nullptr)
            return;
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
        // Position, gain and end checks begin with the following update, so the handle is not
        // tested for activity in the same call that sent its start.
        return;
    }
    if (!mActive || mStartPending)
        return;
    // With interval 0.1, steps of 0.04 and a sound that keeps moving, the start goes out at 0.04,
    // a position at 0.08 (next due after 0.18) and another at 0.20. Moves in between stay flagged,
    // and the latest position is the one sent.
    if (mPositionChanged && mDescription.mPositionInterval > 0.0f && mElapsed > mNextPositionUpdate)
    {
        mNextPositionUpdate = mElapsed + mDescription.mPositionInterval;
        PostSoundPosition(mHandle, mPosition[0], mPosition[1], mPosition[2]);
        mPositionChanged = false;
    }
    // An exact comparison is enough because mLastGainSent is a copy of the value sent. Without a
    // system it stays unchanged, so the gain remains due.
    if (mGain != mLastGainSent && system != nullptr)
    {
        system->BeginEvent(Events::kSoundGain);
        system->AddInt(Records::kHandle, int32_t(mHandle));
        system->AddFloat(Records::kGain, mGain);
        system->SendEvent();
        mLastGainSent = mGain;
    }
    if (statistics)
        ++(*statistics)[Plexa::FrameStatistics::kActiveSounds];
    // A missing audio system does not count as the end of the sound; only the lifetime or an
    // outside Stop ends the component then.
    const bool ended = system != nullptr && !system->IsHandleActive(mHandle);
    const bool expired = mDescription.mMaxLifetime > 0.0f && mElapsed > mDescription.mMaxLifetime;
    if (ended || expired)
        Stop(1);
}

void cSoundComponent::SetTransforms(const Transform& local, const Transform& parent)
{
    Transform placed;
    placed.Copy(local);
    placed.ConcatParent(parent);
    const float* p = placed.mPosition;
    // The flag is only raised here and lowered by Update once sent, so several moves between two
    // sends merge into one. A first position at the origin raises no flag but still sets
    // mHasPosition, which is what releases the pending start.
    if (p[0] != mPosition[0] || p[1] != mPosition[1] || p[2] != mPosition[2])
        mPositionChanged = true;
    mPosition[0] = p[0], mPosition[1] = p[1], mPosition[2] = p[2];
    mHasPosition = true;
}

bool cSoundComponent::SetFloatParam(int32_t kind, const float* values, int32_t count)
{
    if (values == nullptr || count < 1)
        return false;
    const float x = values[0];
    switch (kind)
    {
    // Gain is only stored and goes out with the next Update. The two scales are sent at once and
    // not kept, so a value set while no handle is held has no effect on a later start, though the
    // kind is still reported as handled.
    case Plexa::kFloatParamGain: mGain = x; return true;
    case Plexa::kFloatParamScale:
    case Plexa::kFloatParamAttenuationScale:
        if (mHandle != 0)
            PostSoundProperty(mHandle, kind == Plexa::kFloatParamScale ? kScaleProperty : kAttenuationScaleProperty, x,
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

cMixEventComponent::cMixEventComponent(const cMixEventDescription& description)
    : mPropertyId(description.mPropertyId), mStartValue(description.mStartValue), mStopValue(description.mStopValue)
{
}

void cMixEventComponent::Start(int32_t)
{
    SetGlobalProperty(mPropertyId, mStartValue);
    mStarted = true;
}

void cMixEventComponent::Stop(int32_t)
{
    // The stop value is sent once per started period; a Stop without a Start must not overwrite
    // the property.
    if (mStarted)
    {
        SetGlobalProperty(mPropertyId, mStopValue);
        mStarted = false;
    }
}

namespace
{

cMixEventDescription* ReadMixEvent(Plexa::cStreamReader& in, uint32_t version)
{
    const uint32_t id = in.U32();
    const uint32_t start = in.U32();
    // Version 1 ends after the start value; zero bits then give a stop value of 0.0. All words are
    // read before the object is created, so a short read leaves nothing to free.
    const uint32_t stop = version > 1 ? in.U32() : 0;
    if (!in.Ok())
        return nullptr;
    cMixEventDescription* description = new cMixEventDescription;
    description->AddRef();
    description->mPropertyId = id;
    // The words hold the float's bit pattern, not a number to convert: 0x3F800000 becomes 1.0.
    description->mStartValue = std::bit_cast<float>(start);
    description->mStopValue = std::bit_cast<float>(stop);
    return description;
}

bool WriteMixEvent(const cMixEventDescription& description, Plexa::cStreamWriter& out)
{
    out.U32(description.mPropertyId);
    out.Float(description.mStartValue);
    // Always written, so the output has the version 2 layout of 12 bytes and must not be labelled
    // version 1.
    out.Float(description.mStopValue);
    return out.Ok();
}

} // namespace

cMixEventDescription* ReadMixEventDescription(Zo::IO::IStream& stream, uint32_t version)
{
    Plexa::cStreamReader in(stream);
    return ReadMixEvent(in, version);
}

bool WriteMixEventDescription(const cMixEventDescription& description, Zo::IO::IStream& stream)
{
    Plexa::cStreamWriter out(&stream);
    return WriteMixEvent(description, out);
}

// ---- the "mixevent" keyword and the registration entries

namespace
{

// `mixevent name [start [stop]]` inside an effect description; the block's context is the
// description parser.
class cMixEventInline final : public LineScript::Command
{
public:
    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::Command::SetParser(parser, context);
        // The cast is unchecked, so this command may only be added to a block whose context is a
        // Plexa::IDescriptionParser.
        mEffectParser = static_cast<Plexa::IDescriptionParser*>(context);
    }

    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        const char* const* arguments = line.GetArgumentsRange(&count, 1, 3);
        if (mEffectParser == nullptr)
            return;
        cMixEventDescription* description = new cMixEventDescription;
        description->AddRef();
        description->mPropertyId = Zo::StdC::FNV1HashString8NoCase(arguments[0]);
        // Arguments left out keep the description's defaults: "mixevent name 0.5" gives start 0.5
        // and stop 0.0.
        if (count > 1)
            description->mStartValue = mEffectParser->ParseFloat(arguments[1]);
        if (count > 2)
            description->mStopValue = mEffectParser->ParseFloat(arguments[2]);
        mEffectParser->AddInlineComponent(line, cMixEventDescription::kComponentType, description, false);
        // Gives back the reference taken above; from here the description lives on only through
        // references others hold.
        description->Release();
    }

private:
    Plexa::IDescriptionParser* mEffectParser = nullptr;
};

// The "mixevent" block: its lines are taken and ignored.
class cIgnoredBlock final : public LineScript::Command
{
public:
    void ParseLine(LineScript::Line&) override {}
};

void RegisterMixEventCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel)
{
    // The same keyword has two meanings by place: inside an effect it adds a component, at the top
    // level its lines are skipped.
    effectBlock.AddCommand("mixevent", new cMixEventInline);
    topLevel.AddCommand("mixevent", new cIgnoredBlock);
}

Plexa::IComponent* CreateMixEvent(Plexa::cDescription* description)
{
    auto* mix = dynamic_cast<cMixEventDescription*>(description);
    // A description of another type yields null instead of a component.
    if (mix == nullptr)
        return nullptr;
    auto* component = new cMixEventComponent(*mix);
    component->AddRef();
    return component;
}

Plexa::cDescription* ReadMixEventEntry(Plexa::cStreamReader& in, uint32_t version)
{
    return ReadMixEvent(in, version);
}

bool WriteMixEventEntry(const Plexa::cDescription& description, Plexa::cStreamWriter& out)
{
    auto* mix = dynamic_cast<const cMixEventDescription*>(&description);
    return mix != nullptr && WriteMixEvent(*mix, out);
}

Plexa::IComponent* CreateSoundInstance(Plexa::cDescription* description)
{
    auto* sound = dynamic_cast<Plexa::SoundDescription*>(description);
    return sound ? CreateSoundComponent(SettingsFromDescription(*sound)) : nullptr;
}

} // namespace

void RegisterEffectComponentTypes()
{
    // Only this one hook of the sound type is set; its other entries stay as they were.
    Plexa::ComponentTypes()[Plexa::SoundDescription::kComponentType].createInstance = &CreateSoundInstance;
    Plexa::ComponentTypeRegistration& mix = Plexa::ComponentTypes()[cMixEventDescription::kComponentType];
    mix.registerCommands = &RegisterMixEventCommands;
    mix.createInstance = &CreateMixEvent;
    mix.readDescription = &ReadMixEventEntry;
    mix.writeDescription = &WriteMixEventEntry;
    mix.minVersion = 1;
    // The range must match the version test in ReadMixEvent; a new field needs a higher maximum, a
    // branch in the reader and a line in the writer.
    mix.maxVersion = 2;
    mix.keyword = "mixevent";
}

Plexa::IComponent* CreateSoundComponent(const SoundComponentSettings& settings)
{
    auto* component = new cSoundComponent(settings);
    component->AddRef();
    return component;
}

SoundComponentSettings SettingsFromDescription(const Plexa::SoundDescription& description)
{
    // mMaxLifetime is not filled in and stays 0, so sounds made from a description have no
    // lifetime limit.
    SoundComponentSettings settings;
    settings.mFlags = description.mFlags;
    settings.mSoundId = uint32_t(description.mSoundId);
    settings.mFixedHandle = description.mOwnerId;
    // Negative and NaN intervals become 0, which Update takes as never sending positions.
    settings.mPositionInterval = description.mUpdateInterval > 0.0f ? description.mUpdateInterval : 0.0f;
    return settings;
}

} // namespace Sound
