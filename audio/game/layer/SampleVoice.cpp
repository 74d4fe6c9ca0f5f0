/*
 * Plays one sample through a chain of audio plugins, from loading to delayed release. Prepare
 * reads the voice's properties and requests the data; UpdateLoading takes the results, parses the
 * header and builds the chain; Play sends the start command and registers the voice for updates.
 * Update then pushes changed parameters through ApplyChanges until the sound ends, and Stop tears
 * the chain down. The middleware runs commands later, so mCompletionStamp records how many were
 * issued, and the voice gives up its reference to itself only once CoreDone says they have run.
 */
#include "audio/game/layer/SampleVoice.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/CoreLock.h"
#include "audio/game/layer/IAudioResources.h"
#include "audio/game/layer/PropertyList.h"
#include "audio/game/layer/SampleResource.h"
#include "audio/game/layer/Submix.h"
#include "audio/game/layer/VoiceTemplateText.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"


#include <cmath>
#include <cstring>
#include <string>

namespace Audio
{

using tz::audio::core::IAudioCore;
using tz::audio::core::MakeTag;
using tz::audio::core::PluginRef;

namespace
{

// Property ids (lower-cased name hashes).
constexpr uint32_t kX = 0x050C5D67;
constexpr uint32_t kY = 0x050C5D66;
constexpr uint32_t kZ = 0x050C5D65;
constexpr uint32_t kMinDistance = 0x0F616B72;
constexpr uint32_t kMaxDistance = 0x03593710;
constexpr uint32_t kRolloff = 0x2406A047;
constexpr uint32_t kIs3d = 0x12D2A4D4;
constexpr uint32_t kSeekTime = 0x14F9BDF6;
constexpr uint32_t kGain = 0x25DF0108;
constexpr uint32_t kWetLevel = 0x49EB68DB;
constexpr uint32_t kPitch = 0x71BC3009;
constexpr uint32_t kTimeInvariantPitch = 0x82BEAFE0;
constexpr uint32_t kIsLooped = 0x6DD08218;
constexpr uint32_t kQualityLevel = 0x6DF5822D;
constexpr uint32_t kPlayPosition = 0x893F8476;
constexpr uint32_t kFieldB = 0x8F678117;
constexpr uint32_t kHeaderSize = 0xAC00072C;
constexpr uint32_t kFieldA = 0xBA03D0CD;
constexpr uint32_t kEffectiveGain = 0xC2D1F579;
constexpr uint32_t kDuration = 0xD24D4AFF;
constexpr uint32_t kSend = 0x2FE09C83;
constexpr uint32_t kAttenuationText = 0x6E3D22E0;
constexpr uint32_t kStreamPoolGuid = 0x79DA6D74;
constexpr uint32_t kAttenuation = 0x1E4DB1EB;
constexpr uint32_t kPickup = 0xED1F36D5;
constexpr uint32_t kPanListener = 0x8BDF8E9E;
constexpr uint32_t kVoiceTemplateKey = 0x544E850B;
constexpr uint32_t kQualityList1 = 0xDF59188D;
constexpr uint32_t kQualityList2 = 0xB5760A90;
constexpr uint32_t kPan = 0x4A77693A;
constexpr uint32_t kPanDistance = 0x6EB7A717;
constexpr uint32_t kPanSize = 0xCE78D695;

constexpr uint32_t kPlayerTag = MakeTag("SnP1");
constexpr uint32_t kResamplerTag = MakeTag("Rsp0");
constexpr uint32_t kStretchTag = MakeTag("TSt0");
constexpr uint32_t kPauseTag = MakeTag("Pau0");

constexpr uint32_t kCommandStop = 1;
constexpr uint32_t kCommandQuery = 2;
constexpr uint32_t kCommandPlay = 5;
constexpr int32_t kVoiceEnded = 2;

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kDegreesPerRadian = 57.29578f;

} // namespace

SampleVoice::SampleVoice(AudioSystem& system) : mSystem(system), mChain(system) {}

SampleVoice::~SampleVoice()
{
    // Registered or playing voices hold references of their own, so neither is the case here.
    if (mFlagsA & kAcquired)
        Stop();
    ReleaseHeader();
    ReleaseSeekTable();
    if (mSource)
        mSource->Release();
    mChain.Release();
}

int32_t SampleVoice::Release()
{
    if (mRefCount >= 2)
        return --mRefCount;
    mRefCount = 1; // a Release during destruction deletes nothing twice
    delete this;
    return 0;
}

// A second Acquire without an Unload in between returns false. The first takes the starting
// quality level from the system; BuildChain applies it later.
bool SampleVoice::Acquire()
{
    if (mFlagsA & kAcquired)
        return false;
    mFlagsA |= kAcquired;
    mSystem.GetQualityValues(&mQualityLevel, nullptr, nullptr);
    return true;
}

bool SampleVoice::Unload()
{
    if (mFlagsA & kAcquired)
    {
        Stop();
        mFlagsA &= ~kAcquired;
    }
    ReleaseHeader();
    return true;
}

// Refused while playing, because RequestResources releases the header that the play record points
// into.
bool SampleVoice::Prepare()
{
    if (mFlagsA & kPlaying)
        return false;
    if (mSource)
    {
        uint32_t pool = 0;
        // A property the list lacks leaves its member as it was, so a value from an earlier source
        // stays.
        if (mSource->GetNameId(kStreamPoolGuid, pool))
            mStreamPool = pool;
        mAttenuationCurve.LoadFromProperty(mSource, kAttenuation);
        uint32_t index = 0;
        if (mSource->GetUInt32(kPickup, index))
            mDistanceListener = index;
        if (mSource->GetUInt32(kPanListener, index))
            mPanListener = index;
        bool is3d = false;
        if (mSource->GetBool(kIs3d, is3d))
            mFlagsA = is3d ? (mFlagsA | kPositional) : (mFlagsA & ~kPositional);
    }
    return RequestResources();
}

// Only records the wish; ApplyChanges sends it to the pause plugin. Asking for the state already
// requested does not raise mPauseChanged.
bool SampleVoice::SetPaused(bool paused)
{
    if (paused != mPauseRequested)
    {
        mPauseRequested = paused;
        mPauseChanged = true;
    }
    return true;
}

// The type passed in is ignored and kVoiceType stored instead. Clearing mResolved makes the next
// UpdateLoading compare this key with the loaded header and change the sample if they differ.
void SampleVoice::SetResourceKey(uint32_t instance, uint32_t, uint32_t group)
{
    mKey = {instance, kVoiceType, group};
    mResolved = false;
}

void SampleVoice::SetPropertySource(IPropertyList* source)
{
    zostl::IntrusivePtrAssign(mSource, source);
}

void SampleVoice::SetAttenuationEnabled(bool enabled)
{
    mFlagsA = enabled ? (mFlagsA | kAttenuationEnabled) : (mFlagsA & ~kAttenuationEnabled);
}

// Full gain up to the minimum distance, then an inverse fall. With minimum 10 and rolloff 1,
// distance 30 gives 1 / ((3 - 1) * 1 + 1) = 0.33; rolloff 2 gives 0.2.
float SampleVoice::Attenuation(float distance, float rolloff, float minDistance, float)
{
    // The last test catches 0 / 0 when both distances are 0, which would give NaN.
    if (distance < minDistance || rolloff == 0.0f || (distance == 0.0f && minDistance == 0.0f))
        return 1.0f;
    return 1.0f / ((distance / minDistance - 1.0f) * rolloff + 1.0f);
}

// Stores the value and marks it changed. With defer set, position, gain, wet level and pitch then
// wait for ApplyChanges; without it the setter called here acts at once. Ids the voice does not
// know go to the chain.
bool SampleVoice::SetFloat(uint32_t id, float value, bool defer)
{
    switch (id)
    {
    case kX:
    case kY:
    case kZ:
        mPosition[id == kX ? 0 : id == kY ? 1 : 2] = value;
        mFlagsA |= kPositionChanged;
        if (!defer)
            Update3D(mPosition);
        return true;
    case kMinDistance:
    case kMaxDistance:
    case kRolloff:
        (id == kMinDistance ? mMinDistance : id == kMaxDistance ? mMaxDistance : mRolloff) = value;
        mFlagsB |= id == kMinDistance ? kMinDistanceChanged : id == kMaxDistance ? kMaxDistanceChanged : kRolloffChanged;
        if (!defer)
            Update3D(mPosition);
        return true;
    case kIs3d:
        if (value != 0.0f)
            mFlagsA |= kPositional;
        return true;
    case kSeekTime:
        // Used by the next Play, which copies it into the play record; a sound already running is
        // not moved.
        mSeekTime = value;
        return true;
    case kGain:
        mGain = value;
        // Raised before the call below, because SetOutputGain clears the bit; the other order
        // would leave a finished change marked as pending.
        mFlagsB |= kGainChanged;
        if (!defer)
            SetOutputGain(value);
        return true;
    case kWetLevel:
        mWetLevel = value;
        mFlagsB |= kWetLevelChanged;
        if (!defer)
            mChain.SetParameter(kWetLevel, Finite(mWetLevel * mGain, mLastFiniteWet));
        return true;
    case kPitch:
        mPitch = value;
        mFlagsB |= kPitchChanged;
        // Above level 1 the rate takes in both factors: pitch 1.2 and time-invariant pitch 1.5
        // give 1.8. At lower levels it is the pitch alone.
        if (!defer)
            SetRate(mQualityLevel > 1 ? mPitch * mTimeInvariantPitch : mPitch);
        return true;
    case kTimeInvariantPitch:
        mTimeInvariantPitch = value;
        mFlagsB |= kStretchChanged;
        if (!defer)
            SetTimeStretch(value);
        return true;
    case kIsLooped:
        // Accepted without effect: looping comes from the sample's header, read in ParseHeader.
        return true;
    case kQualityLevel:
        SetQualityLevel(int32_t(value));
        return true;
    default:
        return mChain.SetParameter(id, value);
    }
}

bool SampleVoice::GetFloat(uint32_t id, float& out)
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
    case kIs3d:
        out = (mFlagsA & kPositional) ? 1.0f : 0.0f;
        return true;
    case kGain:
        out = mGain;
        return true;
    case kWetLevel:
        out = mWetLevel;
        return true;
    case kPitch:
        out = mPitch;
        return true;
    case kTimeInvariantPitch:
        out = mTimeInvariantPitch;
        return true;
    case kIsLooped:
        out = (mFlagsA & kLooped) ? 1.0f : 0.0f;
        return true;
    case kPlayPosition:
        // Stays 0 without a core or a player, and the call still succeeds.
        out = 0.0f;
        if (IAudioCore* core = mSystem.GetCore(); core && mPlayer)
        {
            CoreLock lock(core);
            core->GetPluginParameter(mPlayer, 1, out);
        }
        return true;
    case kFieldB:
        out = mFieldB;
        return true;
    case kHeaderSize:
        out = mHeader ? float(mHeader->Size()) : 0.0f;
        return true;
    case kFieldA:
        out = mFieldA;
        return true;
    case kEffectiveGain:
        out = mEffectiveGain;
        return true;
    case kDuration:
        out = mDuration;
        return true;
    default:
        return mChain.GetParameter(id, out);
    }
}

bool SampleVoice::SetString(uint32_t id, const char* text, uint32_t length)
{
    if (text == nullptr)
        return true;
    // The text comes with a length and need not be terminated; the copy adds the terminator that
    // HashName and Parse get through c_str.
    const std::string value(text, length);
    if (id == kSend)
    {
        mChain.SetSendTarget(mSystem.HashName(value.c_str()));
        mChain.ReconnectSends();
    }
    else if (id == kAttenuationText)
        mAttenuationCurve.Parse(value.c_str());
    return true;
}

// Writes the key as "resman:" and 24 letters; 7 + 3 * 8 characters and the terminator make exactly
// 32. needed is set even when the call fails, so a null buffer asks for the size.
bool SampleVoice::BuildStreamName(const Zo::ResourceKey& key, char* buffer, uint32_t capacity, uint32_t& needed)
{
    needed = 32;
    if (buffer == nullptr || capacity < 32)
        return false;
    const uint32_t words[3] = {key.mInstance, key.mType, key.mGroup};
    char* out = buffer;
    for (const char c : std::string_view("resman:"))
        *out++ = c;
    for (uint32_t word : words)
        for (int b = 0; b < 4; ++b)
        {
            // Lowest byte first, and within a byte the low half first, as letters A to P. The word
            // 0x01EEF63A becomes KDGPOOBA: 3A gives K and D, F6 gives G and P.
            const uint8_t byte = uint8_t(word >> (8 * b));
            *out++ = char('A' + (byte & 0x0F));
            *out++ = char('A' + (byte >> 4));
        }
    *out = 0;
    return true;
}

void SampleVoice::ReleaseHeader()
{
    if (mHeader)
        mHeader->Release();
    mHeader = nullptr;
    if (mHeaderRequest)
        mHeaderRequest->Release();
    mHeaderRequest = nullptr;
}

void SampleVoice::ReleaseSeekTable()
{
    if (mSeekTable)
        mSeekTable->Release();
    mSeekTable = nullptr;
    if (mSeekRequest)
        mSeekRequest->Release();
    mSeekRequest = nullptr;
}

// Starts loading for the current key. RequestSampleData gets both the object and the request to
// fill in, and UpdateLoading copes with either.
bool SampleVoice::RequestResources()
{
    mResolved = false;
    ReleaseHeader();
    if (mSystem.RequestSampleData(mKey, mHeader, mHeaderRequest) == 0)
        return false;
    const Zo::ResourceKey stream{mKey.mInstance, kStreamType, mKey.mGroup};
    // A sample counts as streamed when a package holds a stream record of the same instance and
    // group; its seek table is then requested too.
    mStreamed = mSystem.FindPackageOfResource(stream) != nullptr;
    if (mStreamed)
    {
        ReleaseSeekTable();
        mSystem.RequestSampleData({mKey.mInstance, kSeekTableType, mKey.mGroup}, mSeekTable, mSeekRequest);
    }
    return true;
}

// Returns true while the request is still running. Once it is done the result is false whether it
// worked or not, so the caller must look at failed; the request is released and set to null in
// both cases.
bool SampleVoice::TakeRequest(IAudioLoadRequest*& request, SampleResource*& out, bool& failed)
{
    failed = false;
    if (!request->IsDone())
        return true;
    IResourceObject* object = nullptr;
    if (request->GetResult(&object) && object != nullptr)
        out = static_cast<SampleResource*>(object); // the result's reference is ours
    else
        failed = true;
    request->Release();
    request = nullptr;
    return false;
}

// With a stamp of 120 this is false at 119 executed commands and true from 120 on. Without a core
// there is nothing to wait for.
bool SampleVoice::CoreDone() const
{
    IAudioCore* core = mSystem.GetCore();
    return core == nullptr || core->ExecutedCommands() >= mCompletionStamp;
}

// Does nothing before BuildChain has found a player plugin or after TearDownChain has cleared it.
void SampleVoice::SendPlayerCommand(uint32_t command, const void* record)
{
    IAudioCore* core = mSystem.GetCore();
    if (core == nullptr || mPlayer == nullptr)
        return;
    CoreLock lock(core);
    core->PluginControl(mPlayer, command, record);
}

// One step of loading, to be repeated until it returns true. False means still waiting or failed;
// a failure has by then been announced through Fail.
bool SampleVoice::UpdateLoading()
{
    if (mResolved)
        return true;
    if (mHeader && (mHeader->GetResourceKey().mInstance != mKey.mInstance ||
                    mHeader->GetResourceKey().mGroup != mKey.mGroup))
    {
        // The sound changed the sample: stop the old one first, load the new one once the
        // middleware has run the stop.
        if (!(mFlagsA & kPlaying))
        {
            // The play record points into the old header's data, so RequestResources, which
            // releases that header, waits until the stop has run.
            if (CoreDone() && !RequestResources())
                Fail();
        }
        else
        {
            // With kPlaying off, the next call takes the branch above.
            mFlagsA &= ~(kPlaying | kStopped);
            SendPlayerCommand(kCommandStop, nullptr);
            // Read after the stop was sent, so that the stamp covers it.
            if (IAudioCore* core = mSystem.GetCore())
                mCompletionStamp = core->IssuedCommands();
        }
        return false;
    }
    const bool headerWasPending = mHeaderRequest != nullptr;
    bool headerPending = false;
    if (mHeaderRequest)
    {
        bool failed = false;
        headerPending = TakeRequest(mHeaderRequest, mHeader, failed);
        if (failed)
        {
            Fail();
            return false;
        }
    }
    // The seek table must have arrived as well before the header is parsed, because ParseHeader
    // sets mResolved and caches both.
    if (mSeekRequest)
    {
        bool failed = false;
        if (TakeRequest(mSeekRequest, mSeekTable, failed))
            return false;
        if (failed)
        {
            Fail();
            return false;
        }
    }
    if (mHeader == nullptr || (headerWasPending && headerPending))
        return false;
    if (!ParseHeader())
        return false;
    // A chain that is still standing is used again.
    if ((mFlagsA & kChainBuilt) || BuildChain())
        return true;
    Fail();
    return false;
}

// Unpacks the first 8 bytes of the sample. Bytes 04 04 BB 80 60 01 77 00 give A = 4, 2 channels,
// rate 48000, B = 1, looped and 96000 samples, so 2 seconds.
bool SampleVoice::ParseHeader()
{
    if (mHeader == nullptr || mHeader->Data() == nullptr || mHeader->Size() < 8)
    {
        Fail();
        return false;
    }
    uint64_t bits = 0;
    // Joined byte by byte, so the result does not depend on the processor's byte order.
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | mHeader->Data()[i];
    // Most significant bit first: 4 unused, 4 A, 6 channels - 1, 18 rate, 2 B, 1 looped, 29 count.
    const auto field = [&](int from, int width) { return uint32_t(bits >> (64 - from - width)) & ((1u << width) - 1); };
    // The helper shifts the wanted bits to the bottom and masks them: for the rate, from 14 and 18
    // wide, the shift is 32 and the mask 0x3FFFF.
    mFieldA = float(field(4, 4));
    mChannels = field(8, 6) + 1;
    mSampleRate = field(14, 18);
    mFieldB = float(field(32, 2));
    mFlagsA = field(34, 1) ? (mFlagsA | kLooped) : (mFlagsA & ~kLooped);
    mSampleCount = field(35, 29);
    // The duration below divides by the rate, so 0 must not get past here.
    if (mSampleRate == 0)
    {
        Fail();
        return false;
    }
    mDuration = float(mSampleCount / mSampleRate);
    // B at 0 is accepted only for a streamed sample.
    if (mFieldB == 0.0f && !mStreamed)
    {
        Fail();
        return false;
    }
    mSystem.CacheSampleData(mHeader);
    if (mSeekTable)
        mSystem.CacheSampleData(mSeekTable);
    mResolved = true;
    return true;
}

// The finished notification goes out even for a voice that never started, so its owner is not left
// waiting. Stop then acts only if a chain was built.
void SampleVoice::Fail()
{
    mSystem.PostNotification(kVoiceFinishedNotification, mId);
    Stop();
}

// Uses the template named in the property list, or the default chain if none is named, then looks
// up the plugins the setters talk to. It needs mChannels, so ParseHeader must have run.
bool SampleVoice::BuildChain()
{
    Zo::ResourceKey templateKey;
    if (mSource && mSource->GetKey(kVoiceTemplateKey, templateKey))
    {
        VoiceTemplate voiceTemplate;
        mChain.Clear();
        if (!LoadVoiceTemplate({templateKey.mInstance, kVoiceTemplateType, kAudioResourceGroup}, voiceTemplate,
                               &mSystem) ||
            !BuildGraphFromTemplate(mSystem, voiceTemplate, mChannels, mChain))
            return false;
    }
    else if (!mChain.BuildDefaultChain(mChannels))
        return false;
    // Set before the steps that can still fail: Fail calls Stop, which tears nothing down without
    // this flag.
    mFlagsA |= kChainBuilt;
    uint32_t send = 0;
    if (mSource && mSource->GetNameId(kSend, send))
        mChain.SetSendTarget(send);
    IAudioCore* core = mSystem.GetCore();
    if (mChain.Entries().empty() || core == nullptr)
        return false;
    {
        CoreLock lock(core);
        if (!mChain.Instantiate(0))
            return false;
        const int32_t level = mQualityLevel;
        mQualityLevel = -1; // applied whatever it was
        SetQualityLevel(level);
    }
    mPlayer = mChain.FindPluginByTag(kPlayerTag);
    mResampler = mChain.FindPluginByTag(kResamplerTag);
    // The last instance in the chain takes the output gain, whatever its tag.
    mLast = mChain.InstanceIds().empty() ? nullptr : mChain.FindPluginById(mChain.InstanceIds().back());
    mStretch = mChain.FindPluginByTag(kStretchTag);
    mPause = mChain.FindPluginByTag(kPauseTag);
    // Only the player is required; without a resampler, stretch or pause plugin the matching
    // changes are simply not sent.
    return mPlayer != nullptr;
}

void SampleVoice::TearDownChain()
{
    IAudioCore* core = mSystem.GetCore();
    {
        // One lock spans the disconnecting, the stop, the release and the reading of the stamp, in
        // that order, so the stamp covers them all.
        CoreLock lock(core);
        if (mChain.Voice() != nullptr)
        {
            mChain.DisconnectSends();
            if (core && !mChain.InstanceIds().empty())
                if (PluginRef* first = mChain.FindPluginById(mChain.InstanceIds().front()))
                    core->PluginControl(first, kCommandStop, nullptr);
            mChain.Release();
        }
        // The stamp of the last teardown command: the self-reference goes once it has run.
        mCompletionStamp = core ? core->IssuedCommands() : 0;
    }
    mFlagsA &= ~kChainBuilt;
    // Null pointers make SetRate, SetOutputGain, SetTimeStretch and SendPlayerCommand return early
    // until a new chain is built.
    mPlayer = mResampler = mLast = mStretch = mPause = nullptr;
}

// Accepts 0 to 10; the test is phrased so that NaN fails it too. The change bit is cleared even
// for a refused value, so that it is not tried again at every update.
bool SampleVoice::SetRate(float factor)
{
    mFlagsB &= ~kPitchChanged;
    IAudioCore* core = mSystem.GetCore();
    if (mResampler == nullptr || core == nullptr || !(factor >= 0.0f && factor <= 10.0f))
        return false;
    CoreLock lock(core);
    core->SetPluginParameter(mResampler, 0, factor);
    return true;
}

// NaN and infinity are replaced by the last finite value: after 0.7, a NaN returns 0.7.
float SampleVoice::Finite(float value, float& last)
{
    if (std::isfinite(value))
        last = value;
    return last;
}

// A gain of 1.2 is refused, not clamped, and the plugin keeps its former value.
bool SampleVoice::SetOutputGain(float gain)
{
    mFlagsB &= ~kGainChanged;
    IAudioCore* core = mSystem.GetCore();
    if (!(gain >= 0.0f && gain <= 1.0f) || mLast == nullptr || core == nullptr)
        return false;
    CoreLock lock(core);
    core->SetPluginParameter(mLast, 0, gain);
    return true;
}

// Takes 0.5 to 2. Up to level 1 the plugin gets 1 instead of the factor, which matches the rate,
// where the factor is left out as well.
bool SampleVoice::SetTimeStretch(float factor)
{
    mFlagsB &= ~kStretchChanged;
    IAudioCore* core = mSystem.GetCore();
    if (mStretch == nullptr || core == nullptr || !(factor >= 0.5f && factor <= 2.0f))
        return false;
    CoreLock lock(core);
    core->SetPluginParameter(mStretch, 0, mQualityLevel > 1 ? factor : 1.0f);
    return true;
}

void SampleVoice::SetQualityLevel(int32_t level)
{
    if (level == mQualityLevel)
        return;
    const uint32_t* values = nullptr;
    uint32_t count = 0;
    mSystem.GetQualityValues(nullptr, &values, &count);
    // The system's values are the default; at levels 1 and 2 a list in the voice's own properties
    // takes their place.
    if (mSource && (level == 1 || level == 2))
    {
        uint32_t ownCount = 0;
        const uint32_t* own = nullptr;
        if (mSource->GetUInt32Array(level == 1 ? kQualityList1 : kQualityList2, ownCount, own))
        {
            values = own;
            count = ownCount;
        }
    }
    mChain.SetFixedParameters(values, count);
    // Tests the level being left, so it must come before mQualityLevel is overwritten.
    if (mQualityLevel == 1)
        mChain.ReconnectSends();
    mChain.PushAllParameters();
    mQualityLevel = level;
}

// Starts or restarts the sound. A voice already playing gets a stop and a new play command, but no
// second started notification and no second reference to itself.
bool SampleVoice::Play(double startTime)
{
    // With this flag left on, Update would treat the voice as stopped and release it.
    mFlagsA &= ~kStopped;
    const bool wasPlaying = (mFlagsA & kPlaying) != 0;
    if (wasPlaying)
        SendPlayerCommand(kCommandStop, nullptr);
    mStartTime = startTime;
    // Keeps a replayed voice from being added to the update list twice.
    if (!(mFlagsA & kRegistered))
    {
        mSystem.AddUpdatable(&mUpdateLink);
        mFlagsA |= kRegistered;
    }
    uint32_t needed = 0;
    if (mStreamed)
        BuildStreamName({mKey.mInstance, kStreamType, mKey.mGroup}, mStreamName, sizeof mStreamName, needed);
    // The record and the stream name are members, so pointers to them outlive this call. The
    // header and seek table pointers hold only while mHeader and mSeekTable are kept.
    mPlayRecord = PlayRecord{};
    mPlayRecord.mStartTime = startTime;
    mPlayRecord.mSeekTime = mSeekTime;
    mPlayRecord.mStreamName = mStreamed ? mStreamName : nullptr;
    mPlayRecord.mHeader = mHeader ? mHeader->Data() : nullptr;
    mPlayRecord.mSeekTable = mSeekTable ? mSeekTable->Data() : nullptr;
    mPlayRecord.mHeaderBytes = mHeader ? mHeader->Size() : 0;
    mPlayRecord.mSeekTableBytes = mSeekTable ? mSeekTable->Size() : 0;
    mPlayRecord.mStreamPool = mStreamPool;
    if (!wasPlaying)
    {
        // Must come before ApplyChanges, which returns at once for a voice that is not playing.
        // Its force argument sends gain, rate and stretch even without change bits.
        mFlagsA |= kPlaying;
        mChain.PushAllParameters();
        ApplyChanges(0.0f, true);
        mSystem.PostNotification(kVoiceStartedNotification, mId, mKey.mInstance);
        mChain.ConnectSends();
    }
    if (!mHoldsSelf)
    {
        mHoldsSelf = true;
        AddRef(); // the playing voice keeps itself until the middleware has run its teardown
    }
    SendPlayerCommand(kCommandPlay, &mPlayRecord);
    // Makes the next UpdateLoading compare the keys again; with mResolved still true it would
    // return before noticing a new sample.
    mResolved = false;
    return true;
}

// A stopped voice only waits here for its teardown. Otherwise the sound ends when the core reports
// the voice ended, or when the player's own answer to the query says so.
void SampleVoice::Update(float step)
{
    if (mFlagsA & kStopped)
    {
        ReleaseWhenDone();
        return;
    }
    IAudioCore* core = mSystem.GetCore();
    bool ended = core == nullptr || mChain.Voice() == nullptr || core->GetVoiceState(mChain.Voice()) == kVoiceEnded;
    if (!ended)
    {
        QueryRecord query;
        SendPlayerCommand(kCommandQuery, &query);
        if (query.mEnded == 0)
        {
            // While paused, changes are held back with their bits set. The pass in which the pause
            // state itself changed still runs, or the pause would never reach its plugin.
            if (!mPauseRequested || mPauseChanged)
                ApplyChanges(step, false);
            return;
        }
    }
    mSystem.PostNotification(kVoiceFinishedNotification, mId);
    // Sets kStopped when a chain stands, so later updates go to ReleaseWhenDone.
    Stop();
}

// Without a chain it returns false and leaves the stamp alone, so a second Stop does not lengthen
// the wait.
bool SampleVoice::Stop()
{
    if (!(mFlagsA & kChainBuilt))
        return false;
    TearDownChain();
    mFlagsA &= ~kPlaying;
    mFlagsA |= kStopped;
    return true;
}

void SampleVoice::ReleaseWhenDone()
{
    // Too early: the voice stays registered, and the next Update tries again.
    if (!CoreDone())
        return;
    AddRef(); // the update list's reference may be the last but one
    if (mFlagsA & kRegistered)
    {
        mFlagsA &= ~kRegistered;
        mSystem.RemoveUpdatable(&mUpdateLink);
    }
    if (mHoldsSelf)
    {
        mHoldsSelf = false;
        Release();
    }
    // This may delete the voice, so no member may be touched after it.
    Release();
}

void SampleVoice::ApplyChanges(float, bool force)
{
    if (!(mFlagsA & kPlaying))
        return;
    IAudioCore* core = mSystem.GetCore();
    CoreLock lock(core);
    if (mPauseChanged)
    {
        mPauseChanged = false;
        if (core && mPause)
            core->SetPluginParameter(mPause, 0, mPauseRequested ? 1.0f : 0.0f);
    }
    // Comes before the gain block, because Update3D may raise kAttenuationChanged.
    if ((mFlagsA & kPositional) && (force || (mFlagsA & kPositionChanged)))
        Update3D(mPosition);
    // The wet level is scaled by the gain: 0.5 at gain 0.8 sends 0.4. kGainChanged stays set for
    // the next block, where SetOutputGain clears it, so the two blocks cannot change places.
    if (mFlagsB & (kWetLevelChanged | kGainChanged))
    {
        mFlagsB &= ~kWetLevelChanged;
        mChain.SetParameter(kWetLevel, Finite(mWetLevel * mGain, mLastFiniteWet));
    }
    if (force || (mFlagsB & (kGainChanged | kAttenuationChanged)))
    {
        const float effective = (mFlagsA & kAttenuationEnabled) ? mGain * mAttenuation : mGain;
        mEffectiveGain = Finite(effective, mLastFiniteGain);
        SetOutputGain(mEffectiveGain);
        mFlagsB &= ~kAttenuationChanged;
    }
    // Above level 1 a new stretch factor also alters the rate, so SetRate runs for either bit.
    if (force || (mFlagsB & (kPitchChanged | kStretchChanged)))
    {
        const bool stretch = force || (mFlagsB & kStretchChanged);
        SetRate(mQualityLevel > 1 ? mPitch * mTimeInvariantPitch : mPitch);
        if (stretch)
            SetTimeStretch(mTimeInvariantPitch);
    }
}

// Measures the position against two listeners, which may differ: mDistanceListener drives the
// attenuation and mPanListener the panning parameters.
bool SampleVoice::Update3D(const float position[3])
{
    mFlagsB &= ~(kMinDistanceChanged | kMaxDistanceChanged | kRolloffChanged);
    mFlagsA &= ~kPositionChanged;
    const auto relative = [&](uint32_t listener, float out[3]) {
        float where[3] = {0.0f, 0.0f, 0.0f};
        float axes[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        mSystem.GetListener(listener, where, axes);
        for (int j = 0; j < 3; ++j)
        {
            out[j] = 0.0f;
            // Projects the offset from the listener onto column j of the axes, which turns it into
            // the listener's own directions.
            for (int i = 0; i < 3; ++i)
                out[j] += (position[i] - where[i]) * axes[i * 3 + j];
        }
        return std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    };
    float r[3];
    const float distance = relative(mDistanceListener, r);
    OnDistance(distance);
    if (mFlagsA & kAttenuationEnabled)
    {
        float a = Attenuation(distance, mRolloff, mMinDistance, mMaxDistance);
        if (!std::isfinite(a))
            a = mAttenuation; // a NaN position keeps the last gain
        if (a != mAttenuation)
            mFlagsB |= kAttenuationChanged;
        else
            mFlagsB &= ~kAttenuationChanged;
        mAttenuation = a;
    }
    float q[3];
    const float panDistance = relative(mPanListener, q);
    // A NaN or infinite position stops here, so the pan parameters keep their last values.
    if (!std::isfinite(panDistance))
        return true;
    // Zero lies along the second relative axis, and the angle grows towards the first: (0, 1)
    // gives 0 degrees, (1, 0) gives 90 and (-1, 0) gives 270 after the wrap.
    float angle = std::atan2(q[0], q[1]);
    if (angle < 0.0f)
        angle += kTwoPi;
    mChain.SetParameter(kPan, angle * kDegreesPerRadian);
    // Inside the minimum distance the value shrinks with the distance: 5 of 10 gives 0.5. The
    // division is reached only when the minimum is above the distance, hence above 0.
    mChain.SetParameter(kPanDistance, panDistance < mMinDistance ? panDistance / mMinDistance : 1.0f);
    // Equal distances would make the division below one by zero.
    if (mChannels > 1 && mMinDistance != mMaxDistance)
    {
        const float clamped = std::fmin(std::fmax(panDistance, mMinDistance), mMaxDistance);
        // Runs from 1 at the minimum to 0 at the maximum: with 10 and 50, a distance of 20 gives 1
        // - 10 / 40 = 0.75.
        mChain.SetParameter(kPanSize, 1.0f - (clamped - mMinDistance) / (mMaxDistance - mMinDistance));
    }
    return true;
}

} // namespace Audio
