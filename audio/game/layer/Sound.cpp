/*
 * Runs one sound from template to teardown: Acquire reads the template into members, linked
 * parameters, groups and curves, Play picks a start time and sample or joins a leader, and Tick
 * then drives the sound each frame. Tick calls StartVoice until the voice has loaded and plays,
 * then UpdateFrame, which sends the voice the product of envelope, distance gain and pause ramp.
 * Float values enter through SetFloat; ids with a combining rule go through linked parameters and
 * return by RefreshLinks to SetFloatValue. Finish marks the end and notifies, while Stop fades or
 * goes straight to Cleanup. From Play to Cleanup the sound holds a reference on itself.
 */
#include "audio/game/layer/Sound.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/time/ProgramRand.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/CurveModulator.h"
#include "audio/game/layer/FloatParameter.h"
#include "audio/game/layer/Playlist.h"
#include "audio/game/layer/PropertyList.h"
#include "audio/game/layer/SampleResource.h"
#include "audio/game/layer/SoundNotes.h"
#include "audio/game/layer/Voice.h"

#include "Core/AxlKernel/time/RandomFloat.h"

#include <string>

#include <algorithm>
#include <cmath>

namespace Audio
{

namespace
{

// These ids are the shared keys for the template list, SetFloat and GetFloat, mFloats and the
// voice's own properties, so a changed value cuts the sound off from stored templates and from the
// voice.
constexpr uint32_t kX = 0x050C5D67, kY = 0x050C5D66, kZ = 0x050C5D65;
constexpr uint32_t kIs3d = 0x12D2A4D4;
constexpr uint32_t kMinDistance = 0x0F616B72, kMaxDistance = 0x03593710, kRolloff = 0x2406A047;
constexpr uint32_t kGain = 0x25DF0108, kPitch = 0x71BC3009, kSpeed = 0x26341EDE;
constexpr uint32_t kRandomPitch = 0x56E7C242;
constexpr uint32_t kChainOnStopKey = 0x3C10C7B9;
constexpr uint32_t kAttenuationScale = 0xC57F4567, kQualityLevel = 0x6DF5822D;
constexpr uint32_t kLowPass = 0x647A7836, kHighPass = 0xA26A765F, kWetLevel = 0x49EB68DB;
constexpr uint32_t kStartDelay = 0x29E8B9F8, kRandomStartDelay = 0x77C00609, kPriority = 0x393F7F7D;
constexpr uint32_t kDuration = 0xB1F42539, kIsLooped = 0x6DD08218, kHardStop = 0x222B8006;
constexpr uint32_t kAggregatable = 0xBA134192, kPause = 0xB85523E5, kPolyphony = 0xBAF7F4F9;
constexpr uint32_t kGainSent = 0xC2D1F579;
constexpr uint32_t kFadeIn = 0x98AC8996, kFadeOut = 0xE8AB99B9;
constexpr uint32_t kSoundType = 0x51997DB2, kVoiceType = 0x6610C2BD, kPickup = 0xED1F36D5;
constexpr uint32_t kStealMode = 0x07F28ACC, kGainSlew = 0xC742CEB8, kTemplateFlag = 0xFD9003A3;
constexpr uint32_t kAlwaysAudibleKey = 0xD1DAEF42, kSamples = 0x701ED91E;
constexpr uint32_t kLowPassCurve = 0x0F70317C, kHighPassCurve = 0x09D0B38E, kWetLevelCurve = 0x173C2710;
constexpr uint32_t kPlaysOut = 0x0AEB34F7, kMutePause = 0x9D554D95, kSend = 0x2FE09C83;
constexpr uint32_t kPlayPosition = 0x893F8476;
constexpr uint32_t kNoteDistance = 0x8C37ECC7;
constexpr uint32_t kNote = 0x66EF9ABA, kVelocity = 0xE4DD1818, kNoteLength = 0x0CD928A9;
constexpr uint32_t kSteal = 0x556FEA66;
constexpr uint32_t kGroups = 0x7CB81A35, kAddGroups = 0xF58CA0BE, kRemoveGroups = 0x14043549;
constexpr uint32_t kDopplerCurve = 0x9BFC37AC;
constexpr uint32_t kReferenceDistance = 0xDB495023;
constexpr uint32_t kProbability = 0x8FC9308E, kPanDistance = 0x6EB7A717;

// The pause context used by the kPause property, so pausing by property and pausing for
// inaudibility (context 2) are held apart and one cannot lift the other.
constexpr int32_t kPropertyContext = 4;
// Seconds a positional one-shot may wait in StartVoice before it is given up; it would otherwise
// start long after the event it belongs to.
constexpr float kStartTimeout = 5.0f;

} // namespace

Sound::Sound(AudioSystem& system) : mSystem(system) {}

// A sound that went through Cleanup has no voice left by now; these steps cover one that is
// dropped without it.
Sound::~Sound()
{
    if (mVoice)
        mVoice->Release();
    if (mProperties)
        mProperties->Release();
    ClearLinks();
    for (auto& [id, link] : mControlLinks)
        link->Release();
    ReleaseDucking();
    if (mPlaylist)
        mPlaylist->Release();
    for (Sound* child : mChildren)
    {
        child->mParent = nullptr; // its reference on this sound is the one that ends here
        child->Release();
    }
    if (mParent)
        mParent->Release();
}

void Sound::Release()
{
    if (--mRefCount > 0)
        return;
    mRefCount = 1; // a Release during destruction deletes nothing twice
    delete this;
}

// One state shared by all sounds, so their random start delays are drawn from a common sequence
// that begins at 0 in each run.
uint32_t& Sound::RandomState()
{
    static uint32_t state = 0;
    return state;
}

void Sound::UnlinkFromSoundList() { mSystem.Sounds().Remove(this); }

void Sound::SetPropertySource(IPropertyList* list)
{
    zostl::IntrusivePtrAssign(mProperties, list);
}

// Returns false for a sound that is already acquired, without touching its state. The sound list
// is joined once: kAdded stays set until Stop or Cleanup removes the sound.
bool Sound::Acquire()
{
    if (mFlags & kAcquired)
        return false;
    mFlags |= kAcquired;
    mPauseRamp = PauseRamp{};
    mPauses.Clear();
    mSystem.GetQualityValues(&mQualityLevel, nullptr, nullptr);
    mElapsed = 0.0f;
    mPlayPosition = 0.0f;
    mPositionFlags = 0;
    // -1 differs from any real gain, so the first UpdateFrame with a usable voice sends one even
    // when it is 0.
    mLastGainSent = -1.0f;
    if (!LoadTemplate())
        return false;
    if (!(mFlags & kAdded))
    {
        if (!mSystem.AddSound(this))
            return false;
        mFlags |= kAdded;
    }
    return true;
}

// Drops the links and parameters but leaves the sound list, groups and voice alone; Cleanup deals
// with those.
void Sound::Unacquire()
{
    if (!(mFlags & kAcquired))
        return;
    mFlags &= ~kAcquired;
    ClearLinks();
}

// The combined values go to SetFloatValue and not to SetFloat, which would write them back into
// the sound's own parameter for the same id and feed the result into its own input.
void Sound::RefreshLinks(bool force)
{
    mLinks.Refresh(
        force,
        [](void* sound, uint32_t id, float value) {
            if (std::isfinite(value)) // a modulator without input reads +infinity
                static_cast<Sound*>(sound)->SetFloatValue(id, value);
        },
        this);
}

void Sound::ClearLinks()
{
    // The links go before the parameters they were made for are released.
    mLinks.Clear();
    for (auto& [id, own] : mOwnValues)
    {
        own->Detach();
        own->Release();
    }
    mOwnValues.clear();
    ReleaseOwnParameters();
}

void Sound::ReleaseOwnParameters()
{
    for (FloatParameter* parameter : mOwnedParameters)
        parameter->Release();
    mOwnedParameters.clear();
}

// Without a combining rule the template value is set directly. With one it becomes a separate
// parameter among the inputs for that id, so it is combined with values set later by SetFloat
// instead of being replaced by them.
void Sound::ApplyTemplateFloat(uint32_t id)
{
    float value = 0.0f;
    if (mProperties == nullptr || !mProperties->GetFloat(id, value))
        return;
    if (mSystem.FindAggregation(id) == 0)
    {
        SetFloat(id, value, 0);
        return;
    }
    FloatParameter* parameter = FloatParameter::Create(this);
    if (parameter == nullptr)
        return;
    // The reference that ReleaseOwnParameters gives back.
    parameter->AddRef();
    parameter->SetId(id);
    FloatParameter::SetValue(parameter, value);
    mOwnedParameters.push_back(parameter);
    LinkParameter(id, parameter);
}

void Sound::JoinGroups(const char* text, uint32_t length)
{
    for (uint32_t id : GroupIdsOfText(text, length))
    {
        mGroups.push_back(id);
        mSystem.AddToGroup(id, this);
    }
}

void Sound::LeaveGroups(const char* text, uint32_t length)
{
    for (uint32_t id : GroupIdsOfText(text, length))
    {
        mGroups.push_back(id);
        mSystem.RemoveFromGroup(id, this);
    }
}

// All three values arrive through the default case of SetFloatValue, which puts them in mFloats; a
// sound with just one or two of them plays as an ordinary sample.
bool Sound::HasNote() const
{
    return mFloats.count(kNote) && mFloats.count(kVelocity) && mFloats.count(kNoteLength);
}

// The sample map is looked up under the template's own id. A map that cannot be loaded returns
// false, and Play then finishes the sound with reason 4.
bool Sound::StartNote()
{
    SampleMap map;
    if (!LoadSampleMap({mTemplateId, kSampleMapType, AudioSystem::kAudioGroup}, map, &mSystem))
        return false;
    return StartNote(map);
}

// Turns note, velocity and length into plain sound properties plus an envelope, so the rest of the
// class needs no notion of notes. It must run before StartVoice, because it replaces mSampleKey.
bool Sound::StartNote(const SampleMap& map)
{
    if (!mFloats.count(kStealMode))
        mStealMode = kSteal;
    const auto value = [&](uint32_t id) {
        const auto at = mFloats.find(id);
        return at == mFloats.end() ? 0.0f : at->second;
    };
    const int32_t note = int32_t(value(kNote));
    const int32_t velocity = int32_t(value(kVelocity));
    // The length is given in milliseconds: 1500 becomes a duration of 1.5 seconds.
    const float length = value(kNoteLength) * 0.001f;
    const SampleZone* zone = FindNoteZone(map, note, velocity);
    if (zone == nullptr)
        return false;
    SetFloat(kGain, NoteGain(velocity), 0);
    SetFloat(kPitch, NotePitch(note, zone->mRootNote), 0);
    SetFloat(kDuration, length, 0);
    // Set as a property too, because Stop reads FadeOut() and overwrites the duration of envelope
    // stage 5 with it.
    SetFloat(kFadeOut, zone->mSettings[4], 0);
    mSampleKey = zone->mSample;
    mEnvelope.SetDuration(1, zone->mSettings[0]);
    mEnvelope.SetDuration(2, zone->mSettings[1]);
    mEnvelope.SetDuration(3, zone->mSettings[2]);
    // This setting is a drop in percent: 40 gives a sustain level of 1 - 40 * 0.01 = 0.6.
    mEnvelope.SetSustainLevel(1.0f - zone->mSettings[3] * 0.01f);
    mEnvelope.SetDuration(5, zone->mSettings[4]);
    mEnvelope.Start(1);
    return true;
}

// The send counts as a group as well. An id of 0 means no send is set and must not match.
bool Sound::InGroup(uint32_t id) const
{
    return (mSendId != 0 && id == mSendId) || std::find(mGroups.begin(), mGroups.end(), id) != mGroups.end();
}

// Can run again for a changed template, which is why links are cleared first and groups are
// compared with the earlier ones. Without a property list the sound keeps its defaults and plays
// the sample that has the template's id.
bool Sound::LoadTemplate()
{
    ClearLinks();
    mSampleKey = mTemplateId;
    const IPropertyList* list = mProperties;
    if (list == nullptr)
        return true;
    list->GetInt32(kSoundType, mSoundType);
    list->GetInt32(kPolyphony, mPolyphony);
    list->GetUInt32(kVoiceType, mVoiceType);
    list->GetUInt32(kPickup, mListener);
    // The steal mode may be stored as a name or as a plain number; the number is read when there
    // is no name.
    if (!list->GetNameId(kStealMode, mStealMode))
        list->GetUInt32(kStealMode, mStealMode);
    list->GetFloat(kGainSlew, mGainSlew);
    list->GetBool(kTemplateFlag, mTemplateFlag);
    list->GetBool(kIsLooped, mLooped);
    list->GetBool(kAggregatable, mAggregatable);
    bool flag = false;
    if (list->GetBool(kIs3d, flag) && flag)
        mPositionFlags |= 0x8;
    if (list->GetBool(kAlwaysAudibleKey, flag) && flag)
        mFlags |= kAlwaysAudible;
    list->GetBool(kChainOnStopKey, mChainOnStop);
    // The flag and not the value says that a duration exists; without it UpdateFrame never ends
    // the sound by time.
    if (list->GetFloat(kDuration, mDuration))
        mFlags |= kDurationGiven;
    // "probability" comes twice: a combining rule for it gets the template's value twice.
    for (uint32_t id : {kRolloff, kGain, kMinDistance, kMaxDistance, kStartDelay, kRandomStartDelay, kProbability, kRandomPitch,
                        kPitch, kFadeIn, kFadeOut, kProbability, kPriority, kWetLevel, kPanDistance, kMutePause,
                        kAttenuationScale})
        ApplyTemplateFloat(id);
    // Reads what the loop above stored in mFloats, so it has to follow that loop.
    mPausesWhenMuted = mFloats.count(kMutePause) && mFloats[kMutePause] != 0.0f;
    uint32_t sample = 0;
    uint32_t keyCount = 0;
    const Zo::ResourceKey* keys = nullptr;
    if (list->GetKeyArray(kSamples, keyCount, keys) && keyCount > 0)
    {
        // With a list of keys the first sample comes from the playlist's order. If that yields 0,
        // or no playlist can be made, mSampleKey stays the template id set at the top.
        Playlist* playlist = nullptr;
        if (mSystem.CreatePlaylist(mTemplateId, keys, keyCount, &playlist) && playlist)
        {
            if (mPlaylist)
                mPlaylist->Release();
            mPlaylist = playlist; // the reference the table gave
            if (const uint32_t next = mPlaylist->Order().Next())
                mSampleKey = next;
        }
    }
    else if (list->GetKeyInstance(kSamples, sample) && sample != 0)
        mSampleKey = sample;
    // Asked for here because the sample key is final only after the playlist or the single key has
    // been read.
    mSampleKind = mSystem.GetSampleKind(mSampleKey);
    mHasLowPassCurve = list->HasValue(kLowPassCurve) && mLowPassCurve.LoadFromProperty(list, kLowPassCurve);
    mHasHighPassCurve = list->HasValue(kHighPassCurve) && mHighPassCurve.LoadFromProperty(list, kHighPassCurve);
    mHasWetLevelCurve = list->HasValue(kWetLevelCurve) && mWetLevelCurve.LoadFromProperty(list, kWetLevelCurve);
    if (list->HasValue(kDopplerCurve) && mDopplerCurve.LoadFromProperty(list, kDopplerCurve))
        mFlags |= kDopplerSet;
    else
        mFlags &= ~kDopplerSet;
    LoadTemplateGroups(*list);
    LoadDucking(*list);
    if (const char* send = list->GetString8Chars(kSend))
    {
        mSendName = send;
        mSendId = mSystem.HashName(send);
    }
    LoadPrimitives();
    return true;
}

// With {1, 2} remembered and {2, 3} in the list, group 1 is left, 3 is joined and 2 is not
// touched. Groups joined by text are not in mTemplateGroups, so a reload does not drop them for
// being absent from the template.
void Sound::LoadTemplateGroups(const IPropertyList& list)
{
    // Read again (a changed template), the groups it no longer names are left and the new
    // ones joined; a group it still names is not listed twice.
    std::vector<uint32_t> now;
    uint32_t count = 0;
    const uint32_t* groups = nullptr;
    if (list.GetUInt32Array(kGroups, count, groups))
        now.assign(groups, groups + count);
    for (uint32_t id : mTemplateGroups)
        if (std::find(now.begin(), now.end(), id) == now.end())
        {
            const auto at = std::find(mGroups.begin(), mGroups.end(), id);
            if (at != mGroups.end())
                mGroups.erase(at);
            mSystem.RemoveFromGroup(id, this);
        }
    for (uint32_t id : now)
        if (std::find(mTemplateGroups.begin(), mTemplateGroups.end(), id) == mTemplateGroups.end())
        {
            mGroups.push_back(id);
            mSystem.AddToGroup(id, this);
        }
    mTemplateGroups = std::move(now);
}

float Sound::FadeOut() const
{
    const auto at = mFloats.find(kFadeOut);
    return at == mFloats.end() ? 0.0f : at->second;
}

// The last argument asks the voice to defer the change, so that several values set in one frame
// can be applied together.
void Sound::SetVoiceFloat(uint32_t id, float value)
{
    if (mVoice)
        mVoice->SetFloat(id, value, true);
}

// Entry point for values from outside. A non-finite value is dropped, so it cannot spoil later
// gain or pitch products. An id without a combining rule is stored at once; for the others the
// combined result comes back through RefreshLinks.
void Sound::SetFloat(uint32_t id, float value, uint32_t)
{
    if (!std::isfinite(value))
        return;
    if (mSystem.FindAggregation(id) == 0)
    {
        SetFloatValue(id, value);
        return;
    }
    // One own parameter per id, reused by later calls: setting the same id twice replaces this
    // sound's input and does not add a second one.
    auto at = mOwnValues.find(id);
    if (at == mOwnValues.end())
    {
        FloatParameter* own = FloatParameter::Create(this);
        if (own == nullptr)
            return;
        own->AddRef();
        own->SetId(id);
        at = mOwnValues.emplace(id, own).first;
        LinkParameter(id, own);
    }
    FloatParameter::SetValue(at->second, value);
}

// Stores the final value of a property and passes it to the voice where the voice takes it
// directly. Gain, pitch and rolloff are just stored, since UpdateDistance and UpdateFrame compute
// what the voice gets from them.
bool Sound::SetFloatValue(uint32_t id, float value)
{
    // A control's stand-in hears its value first.
    if (const auto link = mControlLinks.find(id); link != mControlLinks.end())
        FloatParameter::SetValue(link->second, value);
    // A paused voice is not updated here; PushToVoice hands it the values in mFloats when the last
    // pause is lifted.
    const bool forward = mVoice != nullptr && !mPauses.IsPaused(-1);
    const auto changed = [&](float& member) {
        const bool differs = member != value;
        member = value;
        return differs;
    };
    switch (id)
    {
    case kX:
    case kY:
    case kZ:
    {
        // Each axis marks its own bit, kY for example axis 1 and bit value 2. Together with 0x8
        // for 3D they let the code tell a placed sound from one whose coordinates have not arrived
        // yet.
        const int axis = id == kX ? 0 : id == kY ? 1 : 2;
        mPosition[axis] = value;
        mPositionFlags |= uint8_t(1u << axis);
        return true;
    }
    case kIs3d:
        mPositionFlags = value != 0.0f ? (mPositionFlags | 0x8) : (mPositionFlags & ~0x8);
        if (forward)
            SetVoiceFloat(id, value);
        return true;
    case kMinDistance:
    case kMaxDistance:
        (id == kMinDistance ? mMinDistance : mMaxDistance) = value;
        if (forward)
            SetVoiceFloat(id, value);
        return true;
    case kRolloff:
        mRolloff = value;
        return true;
    case kGain:
        mGain = value;
        return true;
    case kPitch:
        mPitch = value;
        return true;
    case kSpeed:
    case kAttenuationScale:
        if (changed(id == kSpeed ? mSpeed : mAttenuationScale) && forward)
            SetVoiceFloat(id, value);
        return true;
    case kQualityLevel:
    {
        // The fraction is cut off, so 1.9 is level 1, which the checks for "above 1" treat as low
        // quality.
        const int32_t level = int32_t(value);
        if (level != mQualityLevel && forward)
            SetVoiceFloat(id, value);
        mQualityLevel = level;
        return true;
    }
    case kLowPass:
    case kHighPass:
    case kWetLevel:
    {
        float& member = id == kLowPass ? mLowPass : id == kHighPass ? mHighPass : mWetLevel;
        // Marked even when the value is unchanged, because PushToVoice sends these three just when
        // they were set explicitly.
        mFlags |= id == kLowPass ? kLowPassSet : id == kHighPass ? kHighPassSet : kWetLevelSet;
        // Positional sounds leave these to the distance curves.
        if (changed(member) && forward && !IsPositional())
            SetVoiceFloat(id, value);
        return true;
    }
    case kStartDelay:
        mStartDelay = value;
        return true;
    case kRandomStartDelay:
        mRandomStartDelay = value;
        return true;
    case kPriority:
        mPriority = value;
        return true;
    case kDuration:
        mDuration = value;
        mFlags |= kDurationGiven;
        return true;
    case kIsLooped:
        mLooped = value != 0.0f;
        return true;
    case kHardStop:
        mHardStop = value != 0.0f;
        return true;
    case kAggregatable:
        mAggregatable = value != 0.0f;
        return true;
    case kPause:
        // A fade of -1 asks PauseContext for the default time.
        PauseContext(value != 0.0f, kPropertyContext, -1.0f, true);
        return true;
    case kPolyphony:
        mPolyphony = int32_t(value);
        return true;
    default:
    {
        // A newly added id counts as changed, so the voice hears its first value. Ids this class
        // does not know are kept here for GetFloat and for a voice created later.
        const auto [at, added] = mFloats.try_emplace(id, value);
        const bool differs = added || at->second != value;
        at->second = value;
        if (differs && forward)
            SetVoiceFloat(id, value);
        return true;
    }
    }
}

bool Sound::GetFloat(uint32_t id, float& out) const
{
    switch (id)
    {
    case kX:
    case kY:
    case kZ:
        out = mPosition[id == kX ? 0 : id == kY ? 1 : 2];
        return true;
    case kMinDistance:
        out = mMinDistance;
        return true;
    case kMaxDistance:
        out = mMaxDistance;
        return true;
    case kRolloff:
        out = mRolloff;
        return true;
    case kGain:
        out = mGain;
        return true;
    case kStartDelay:
        out = mStartDelay;
        return true;
    case kRandomStartDelay:
        out = mRandomStartDelay;
        return true;
    case kPriority:
        out = mPriority;
        return true;
    case kWetLevel:
        out = mWetLevel;
        return true;
    case kLowPass:
        out = mLowPass;
        return true;
    case kHighPass:
        out = mHighPass;
        return true;
    case kIs3d:
        out = IsPositional() ? 1.0f : 0.0f;
        return true;
    case kHardStop:
        out = mHardStop ? 1.0f : 0.0f;
        return true;
    case kQualityLevel:
        out = float(mQualityLevel);
        return true;
    case kPolyphony:
        out = float(mPolyphony);
        return true;
    case kAttenuatedGain:
        out = mAttenuatedGain;
        return true;
    case kGainSent:
        out = mLastGainSent;
        return true;
    // Without a given duration the lookup goes on and fails, which lets QueryFloat ask the voice
    // instead.
    case kDuration:
        if (mFlags & kDurationGiven)
        {
            out = mDuration;
            return true;
        }
        break;
    default:
        break;
    }
    const auto at = mFloats.find(id);
    if (at == mFloats.end())
        return false;
    out = at->second;
    return true;
}

// The sound's own value wins; the voice is asked for what the sound does not hold.
bool Sound::QueryFloat(uint32_t id, float& out)
{
    if (GetFloat(id, out))
        return true;
    return mVoice != nullptr && mVoice->GetFloat(id, out);
}

bool Sound::SetString(uint32_t id, const char* text, uint32_t length)
{
    if (text == nullptr)
        return false;
    // The text comes with a length and need not end in a zero, while HashName and Parse below take
    // a C string; the copy supplies the ending.
    const std::string value(text, length);
    if (id == kSend)
    {
        mSendName = value;
        mSendId = mSystem.HashName(value.c_str());
    }
    else if (id == kGroups || id == kAddGroups)
        JoinGroups(text, length);
    else if (id == kRemoveGroups)
        LeaveGroups(text, length);
    else if (id == kWetLevelCurve)
        mHasWetLevelCurve = mWetLevelCurve.Parse(value.c_str());
    if (mVoice)
        mVoice->SetString(id, text, length);
    return true;
}

// Gain falls with distance beyond the minimum. Scale stretches the range: distance 20 at scale 2
// counts as 10, and with minimum 5 and rolloff 1 the gain is 1 / ((10 / 5 - 1) * 1 + 1) = 0.5. A
// scale of 0 is ignored, which avoids a division by zero.
float Sound::AttenuationCurve(float distance, float rolloff, float minDistance, float, float scale) const
{
    if (scale != 1.0f && scale != 0.0f)
        distance /= scale;
    // The last test keeps 0 / 0 out of the formula below. A minimum of 0 with a real distance
    // divides to infinity and so gives gain 0 for a positive rolloff.
    if (distance < minDistance || rolloff == 0.0f || (distance == 0.0f && minDistance == 0.0f))
        return 1.0f;
    return 1.0f / ((distance / minDistance - 1.0f) * rolloff + 1.0f);
}

// Full gain until the sound is placed, as mDistance means nothing before that.
float Sound::Attenuation3D() const
{
    if (mPositionFlags != kPlaced)
        return 1.0f;
    return AttenuationCurve(mDistance, mRolloff, mMinDistance, mMaxDistance, mAttenuationScale);
}

// During a fading pause the context already counts as paused while the voice is still heard. With
// ignoreFading the answer is then false, so UpdateFrame goes on sending the falling gain.
bool Sound::IsPaused(int32_t context, bool ignoreFading) const
{
    if (ignoreFading && (mFlags & kPausingWithFade))
        return false;
    return mPauses.IsPaused(context);
}

// Pauses or resumes one context and returns whether the sound is still paused in some context. The
// voice resumes when the last pause is gone. An invalid context changes nothing and just reports
// that state.
bool Sound::PauseContext(bool pause, int32_t context, float fade, bool force)
{
    if (context < 0 || context >= mPauses.Count())
        return mPauses.Total() != 0;
    // A negative fade means the sound's own fade-out, or 3 seconds when it has none.
    if (fade < 0.0f)
        fade = FadeOut() > 0.0f ? FadeOut() : 3.0f;
    if (pause)
    {
        mPauses.Pause(context, force);
        // With no voice, or one that is already silent, there is nothing to fade.
        if (mVoice == nullptr || mVoice->IsPaused())
            fade = 0.0f;
        if (fade == 0.0f)
        {
            mFlags &= ~kPausingWithFade;
            if (mVoice)
                mVoice->SetPaused(true);
        }
        else
            mFlags |= kPausingWithFade;
        // For a fading pause UpdateFrame runs this ramp down and pauses the voice when it reaches
        // 0.
        mPauseRamp.SetTarget(0.0f, fade);
    }
    else if (!(mFlags & kFinished) && mPauses.IsPaused(context) && mPauses.Resume(context) && mPauses.Total() == 0)
    {
        mFlags &= ~kPausingWithFade;
        if (context == 2 || context == 3)
            fade = 0.0f;
        mPauseRamp.SetTarget(1.0f, fade);
        if (mVoice)
        {
            mVoice->SetPaused(false);
            // Values set during the pause were not forwarded, so the voice is brought up to date
            // at once. When UpdateFrame itself lifted the pause, the call below is nested in it;
            // context 2 is clear by then, so it does not come back here.
            PushToVoice();
            UpdateFrame(0.0f, true);
        }
    }
    return mPauses.Total() != 0;
}

// A template without a voice type leaves the choice to the resource index entry of the sample.
// mVoice is set last, so a failure leaves the sound without a voice; the reference it holds ends
// in Cleanup or the destructor.
bool Sound::CreateVoice()
{
    uint32_t type = mVoiceType;
    if (type == 0 && !mSystem.FindResourceIndexEntry(mSampleKey, type))
        return false;
    IVoice* voice = nullptr;
    if (!mSystem.CreateVoiceObject(type, voice))
        return false;
    voice->SetResourceKey(mSampleKey, type, AudioSystem::kAudioGroup);
    voice->SetPropertySource(mProperties);
    voice->SetId(mHandle);
    voice->Acquire();
    mVoice = voice;
    return true;
}

// Called by Play and then by every Tick, and returns true once the voice plays. False can mean
// "still loading, try again" or a failure; kFinished tells them apart. The distance is updated
// first, even for a playing voice, because Tick relies on it.
bool Sound::StartVoice(float step)
{
    UpdateDistance(step);
    if (mFlags & kVoicePlaying)
        return true;
    if (mFlags & kFinished)
        return false;
    if (mTemplateFlag && mPauses.IsPaused(-1))
        return false;
    // mElapsed here is the time spent waiting, as it is reset to 0 when the voice starts. Loops
    // are exempt, since they still make sense when they start late.
    if (IsPositional() && !mLooped && mElapsed > kStartTimeout)
    {
        Finish(4, true);
        return false;
    }
    if (mVoice == nullptr && (!CreateVoice() || !mVoice->Prepare()))
    {
        Finish(4, false);
        return false;
    }
    if (!mVoice->UpdateLoading())
        return false;
    mVoice->SetId(mHandle);
    const auto fadeIn = mFloats.find(kFadeIn);
    if (fadeIn != mFloats.end())
        mEnvelope.SetDuration(1, fadeIn->second);
    mEnvelope.Start(1);
    // Distance is already part of the gain this class sends; left on, the voice's own attenuation
    // would apply it a second time.
    mVoice->SetAttenuationEnabled(false);
    if (mPauses.IsPaused(-1))
        mVoice->SetPaused(true);
    // Properties and the first gain must reach the voice before Play, or its first samples would
    // sound with old settings.
    PushToVoice();
    UpdateFrame(0.0f, true);
    // UpdateFrame may have found a one-shot inaudible or its duration used up; then it is not
    // played at all.
    if (mFlags & kFinished)
        return false;
    if (!mVoice->Play(mStartTime))
    {
        Finish(4, false);
        return false;
    }
    mElapsed = 0.0f;
    mFlags |= kVoicePlaying;
    return true;
}

// Sends the stored state to a voice that is new or has just been resumed. Gain and pitch are left
// out, as UpdateFrame computes and sends them.
void Sound::PushToVoice()
{
    if (mVoice == nullptr)
        return;
    for (const auto& [id, value] : mFloats)
        mVoice->SetFloat(id, value, true);
    // For positional sounds UpdateFrame derives these three from the distance curves.
    if (!IsPositional() && mQualityLevel > 1)
    {
        if (mFlags & kLowPassSet)
            mVoice->SetFloat(kLowPass, mLowPass, true);
        if (mFlags & kHighPassSet)
            mVoice->SetFloat(kHighPass, mHighPass, true);
        if (mFlags & kWetLevelSet)
            mVoice->SetFloat(kWetLevel, mWetLevel, true);
    }
    const float* position = mAggregatable ? mAggregatePosition : mPosition;
    for (int axis = 0; axis < 3; ++axis)
        if (mPositionFlags & (1u << axis))
            mVoice->SetFloat(axis == 0 ? kX : axis == 1 ? kY : kZ, position[axis], true);
    if (IsPositional())
    {
        mVoice->SetFloat(kMinDistance, mMinDistance, true);
        mVoice->SetFloat(kMaxDistance, mMaxDistance, true);
    }
    mVoice->SetFloat(kIs3d, IsPositional() ? 1.0f : 0.0f, true);
    mVoice->SetFloat(kQualityLevel, float(mQualityLevel), true);
    if (!mSendName.empty())
        mVoice->SetString(kSend, mSendName.c_str(), uint32_t(mSendName.size()));
}

// Starts the sound, or restarts a one-shot with the next sample of its playlist; a started loop or
// aggregatable sound just goes on. True does not yet mean it is heard, as the voice may still be
// loading.
bool Sound::Play(double startTime)
{
    if (mFlags & kStarted)
    {
        if (mLooped || mAggregatable)
            return true;
        mElapsed = 0.0f;
        mPlayPosition = 0.0f;
        mLastGainSent = -1.0f;
        if (mPlaylist)
            if (const uint32_t next = mPlaylist->Order().Next())
                mSampleKey = next;
        if (mVoice)
            mVoice->SetResourceKey(mSampleKey, mVoiceType, AudioSystem::kAudioGroup);
        // With both flags clear StartVoice runs its whole start sequence again.
        mFlags &= ~(kVoicePlaying | kFinished);
    }
    if (mFlags & kFinished)
        return false;
    // A startTime of 0 means now; the fixed and the random delay are added in either case.
    mStartTime = (startTime != 0.0 ? startTime : mSystem.GetTime()) + mStartDelay;
    if (mRandomStartDelay != 0.0f)
        mStartTime += double(Zo::StdC::RandomFloat(RandomState())) * mRandomStartDelay;
    IListedSound* found = nullptr;
    // On success AddChild makes this sound a member of the leader. It then creates no voice and is
    // not registered for ticks, but still takes its self-reference. If no parent was set, it goes
    // on as a sound of its own.
    if (mAggregatable && mSystem.FindJoinableSound(this, found))
    {
        if (auto* leader = dynamic_cast<Sound*>(found))
        {
            leader->AddChild(this);
            const auto fadeIn = mFloats.find(kFadeIn);
            if (fadeIn != mFloats.end())
                mEnvelope.SetDuration(1, fadeIn->second);
            mEnvelope.Start(1);
        }
        // Gives back the reference that came with the search result.
        found->Release();
        if (mParent != nullptr)
        {
            if (!(mFlags & kStarted))
            {
                AddRef();
                mFlags |= kStarted;
            }
            return true;
        }
    }
    float spread = 0.0f;
    if (mQualityLevel > 1 && GetFloat(kRandomPitch, spread))
    {
        const float draw = float(Zo::StdC::ProgramRand());
        // Spreads evenly around mPitch: with pitch 1 and spread 0.1, draw 0 gives 0.9 and the
        // largest draw 1.1.
        mRandomPitchBase = mPitch + draw * 2.0f * spread / float(Zo::StdC::kProgramRandMax) - spread;
    }
    if (HasNote())
    {
        if (!StartNote())
        {
            Finish(4, false);
            return false;
        }
        if (mVoice)
            mVoice->SetResourceKey(mSampleKey, mVoiceType, AudioSystem::kAudioGroup);
    }
    // The result is not used because false may just mean loading; the flag below shows a real
    // failure.
    StartVoice(0.0f);
    if (mFlags & kFinished)
        return false;
    if (!(mFlags & kRegistered))
    {
        mSystem.AddUpdatable(this);
        mFlags |= kRegistered;
    }
    if (!(mFlags & kStarted))
    {
        // The reference the sound holds on itself; kStarted makes sure it is taken once, and
        // Cleanup gives it back.
        AddRef();
        mFlags |= kStarted;
    }
    return true;
}

// While the sound is stopping, the envelope alone decides when it ends; a paused one is torn down
// at once, since nobody would hear the rest of the fade.
void Sound::Tick(float step)
{
    mElapsed += step;
    mEnvelope.Advance(step);
    if (mFlags & kStopping)
    {
        mEnvelope.Evaluate();
        if (mEnvelope.Stage() >= 6 || mPauses.IsPaused(-1))
        {
            // Cleanup may delete this sound, so nothing may touch it afterwards.
            Cleanup();
            return;
        }
    }
    if (!StartVoice(step))
        return;
    if (mPositionFlags == kPlaced)
    {
        // A loop paused for inaudibility skips the frame while out of reach: maximum 50 at scale 2
        // gives a reach of 100. StartVoice still updates the distance, so coming back within reach
        // lets UpdateFrame resume it.
        const float reach = mAttenuationScale != 1.0f ? mMaxDistance * mAttenuationScale : mMaxDistance;
        if (mDistance > reach && mPauses.IsPaused(2))
            return;
    }
    UpdateFrame(step, false);
}

// Computes distance and mAttenuatedGain, which the gain and audibility steps of UpdateFrame build
// on. An aggregate uses its common position and gain in place of the sound's own.
void Sound::UpdateDistance(float step)
{
    if (mPositionFlags == kPlaced)
    {
        const float* listener = mSystem.GetAudioListenerPosition(mListener);
        if (listener == nullptr)
            listener = mSystem.GetAudioListenerPosition(0);
        if (mAggregatable)
            UpdateAggregate(step, listener);
        const float* from = mAggregatable ? mAggregatePosition : mPosition;
        const float dx = from[0] - listener[0], dy = from[1] - listener[1], dz = from[2] - listener[2];
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (std::isfinite(distance))
        {
            mDistance = distance;
            const float gain = mAggregatable ? mAggregateGain * mAggregateAttenuation : Attenuation3D() * mGain;
            if (std::isfinite(gain))
                mAttenuatedGain = gain;
        } // a position that is not a number keeps the last distance and gain
        if (mDistance != mPreviousDistance)
            mDistanceChanged = true;
        mPreviousDistance = mDistance;
    }
    else
    {
        mAttenuatedGain = mGain;
        // The members of an aggregate that is not placed still fade out and end through it.
        if (mAggregatable && !mChildren.empty())
        {
            const float* listener = mSystem.GetAudioListenerPosition(0);
            UpdateAggregate(step, listener);
        }
    }
    // Reports the current loudness to the ducking link. It is done here and not in UpdateFrame so
    // that it goes on in frames Tick cuts short.
    if (mDuckLink != nullptr)
    {
        const float loudness = mEnvelope.Value() * mPauseRamp.mCurrent * mAttenuatedGain;
        FloatParameter::SetValue(mDuckLink, mHasDuckCurve ? mDuckCurve.Evaluate(loudness) : loudness);
    }
}

// The order matters: links first, as they may change gain or position, then the end and pause
// checks, then what goes to the voice. With force the distance is computed again, because the
// refreshed links may have outdated it.
void Sound::UpdateFrame(float step, bool force)
{
    float position = 0.0f;
    if (mVoice && mVoice->GetFloat(kPlayPosition, position))
        mPlayPosition = position;
    else
        mPlayPosition += step;
    RefreshLinks(force);
    if (force)
        UpdateDistance(step);
    if ((mFlags & kDurationGiven) && !(mFlags & kFinished) && mElapsed >= mDuration)
        Finish(0, false);
    mPauseRamp.Advance(step);
    if ((mFlags & kPausingWithFade) && mPauseRamp.mCurrent <= 0.0f)
    {
        mFlags &= ~kPausingWithFade;
        if (mVoice)
            mVoice->SetPaused(true);
    }
    const float finalGain = mEnvelope.Evaluate() * mAttenuatedGain * mPauseRamp.mCurrent;
    // A 3D sound whose coordinates are incomplete is not judged yet. The test uses mAttenuatedGain
    // and not finalGain, so a fade-in that starts at 0 does not count as silence.
    if (!IsPositional() || mPositionFlags == kPlaced)
    {
        if (!IsInaudible(mAttenuatedGain))
        {
            if (mPauses.IsPaused(2))
                PauseContext(false, 2, 0.0f, true);
        }
        else if (mLooped)
        {
            // A loop is put to sleep in context 2 and wakes when it is audible again; a one-shot
            // would be over by then, so it finishes with reason 3.
            if (!mPauses.IsPaused(2))
                PauseContext(true, 2, 0.0f, true);
        }
        else if (!(mFlags & kFinished))
            Finish(3, false);
    }
    if (mVoice == nullptr || IsPaused(-1, true))
        return;
    if (finalGain != mLastGainSent && std::isfinite(finalGain))
    {
        const float gain = SlewGain(mLastGainSent, finalGain, mGainSlew);
        mVoice->SetFloat(kGain, gain, true);
        // Remembers the gain actually sent and not the target, so a limited step is continued in
        // the next frame.
        mLastGainSent = gain;
    }
    if (mDistanceChanged && mPositionFlags == kPlaced)
    {
        // Going through SetFloat lets linked controls hear the distances as well as the voice.
        SetFloat(kNoteDistance, mDistance, 0);
        SetFloat(kReferenceDistance, mSystem.DistanceToListener(mPosition), 0);
        const float* position = mAggregatable ? mAggregatePosition : mPosition;
        mVoice->SetFloat(kX, position[0], true);
        mVoice->SetFloat(kY, position[1], true);
        mVoice->SetFloat(kZ, position[2], true);
        if (mAggregatable)
            mVoice->SetFloat(kSpeed, mAggregateSpeed, true);
        // At quality levels 0 and 1 these fixed values are sent and no curve is evaluated.
        float lowPass = 96000.0f, highPass = 0.0f, wetLevel = 0.0f;
        if (mQualityLevel > 1)
        {
            // The stricter limit wins: a curve value of 8000 with mLowPass 5000 gives 5000, and
            // for the high-pass the larger of the two is taken.
            lowPass = mHasLowPassCurve ? std::fmin(mLowPassCurve.Evaluate(mDistance), mLowPass) : mLowPass;
            highPass = mHasHighPassCurve ? std::fmax(mHighPassCurve.Evaluate(mDistance), mHighPass) : mHighPass;
            wetLevel = mHasWetLevelCurve ? std::fmax(mWetLevelCurve.Evaluate(mDistance), mWetLevel) : mWetLevel;
            if (mFlags & kDopplerSet)
                UpdateDoppler(step, position);
        }
        mVoice->SetFloat(kLowPass, lowPass, true);
        mVoice->SetFloat(kHighPass, highPass, true);
        mVoice->SetFloat(kWetLevel, wetLevel, true);
    }
    const float pitch = mRandomPitchBase * mDopplerFactor * mPitch;
    if (pitch != mLastPitchSent)
    {
        mVoice->SetFloat(kPitch, pitch, true);
        mLastPitchSent = pitch;
    }
}

// The first call decides between a fade and an immediate Cleanup. A second call changes nothing
// unless it is immediate, which cuts a running fade short.
bool Sound::Stop(uint32_t reason, bool immediate)
{
    if (mFlags & kStopRequested)
    {
        if (immediate)
            Cleanup();
        return true;
    }
    mStopReason = reason;
    mHardStop = mHardStop || immediate;
    if (reason == 2 && !mHardStop && (mFlags & kStarted) && !mLooped && mProperties)
    {
        bool playsOut = false;
        // Returns before any stop flag is set, so the sound plays on and a later Stop is handled
        // like a first one.
        if (mProperties->GetBool(kPlaysOut, playsOut) && playsOut)
            return true; // such one-shots play to their end
    }
    mFlags |= kStopRequested | kFinished;
    // The old sound leaves the list before StartSound gives the same handle to the new one. No
    // stopped notification is posted, as the handle lives on. The extra reference covers the one
    // that leaving the list may end.
    if (Chains())
    {
        // The handle goes on with a new sound of the same template, from where this one was.
        AddRef();
        if (mFlags & kAdded)
        {
            mFlags &= ~kAdded;
            mSystem.RemoveSound(this);
        }
        Sound* next = nullptr;
        if (mSystem.StartSound(mTemplateId, mHandle, mProperties, mPositionFlags == kPlaced ? mPosition : nullptr,
                               &next) &&
            next != nullptr)
        {
            next->Play(0.0);
            next->Release();
        }
        Release();
    }
    else
        mSystem.PostNotification(kSoundStoppedNotification, mHandle);
    const uint32_t voiceFlags = mParent != nullptr ? mParent->mFlags : mFlags; // a member plays through its leader
    // A fade needs a voice that is heard: started, not paused, with a fade-out time and no hard
    // stop. Otherwise waiting for the envelope would just delay the teardown.
    if ((mFlags & kStarted) && !mPauses.IsPaused(-1) && FadeOut() > 0.0f && !mHardStop && (voiceFlags & kVoicePlaying))
    {
        mEnvelope.SetDuration(5, FadeOut());
        mEnvelope.Start(5);
        // Tick watches this flag and calls Cleanup when the envelope has passed stage 5.
        mFlags |= kStopping;
        return true;
    }
    Cleanup();
    return true;
}

// The first reason sticks and later calls do nothing. kFinished keeps StartVoice from starting the
// voice but does not block Stop, which tests kStopRequested. An immediate finish also makes that
// later Stop skip its fade.
void Sound::Finish(uint32_t reason, bool immediate)
{
    if (mFlags & kFinished)
        return;
    mFlags |= kFinished;
    mStopReason = reason;
    mHardStop = mHardStop || immediate;
    mSystem.PostNotification(kSoundFinishedNotification, mHandle, reason, immediate ? 1 : 0);
}

// Undoes Play and Acquire: aggregate, voice, update list, groups, sound list and links, then the
// self-reference. Each registration has a flag that is cleared before it is removed, so nothing is
// given back twice.
void Sound::Cleanup()
{
    AddRef(); // the registries' references may be the last but one
    if (mAggregatable)
    {
        // Reason 0 (played to its end) and 4 (could not start) end the members too; for other
        // reasons PromoteChild deals with them.
        if (mStopReason == 0 || mStopReason == 4)
            StopChildren();
        else
            PromoteChild();
    }
    if (mParent)
        mParent->RemoveChild(this);
    ReleaseDucking();
    if (mVoice)
    {
        mVoice->Stop();
        // A voice may outlive this sound while its chain is torn down, so it must let go of the
        // template's list now.
        mVoice->SetPropertySource(nullptr);
        IVoice* voice = mVoice;
        // Cleared before the release, so code reached from it finds no voice instead of one that
        // is going away.
        mVoice = nullptr;
        voice->Release();
    }
    mFlags &= ~(kVoicePlaying | kStopping);
    if (mFlags & kRegistered)
    {
        mFlags &= ~kRegistered;
        mSystem.RemoveUpdatable(this);
    }
    mSystem.RemoveFromAllGroups(this);
    if (mFlags & kAdded)
    {
        mFlags &= ~kAdded;
        mSystem.RemoveSound(this);
    }
    Unacquire();
    // With chaining the handle belongs to the next sound, so it is not reported as released.
    if (!Chains())
        mSystem.PostNotification(kSoundReleasedNotification, mHandle);
    if (mFlags & kStarted)
    {
        mFlags &= ~kStarted;
        Release();
    }
    // Matches the AddRef at the top and may delete the sound; it has to stay the last statement.
    Release();
}

} // namespace Audio
