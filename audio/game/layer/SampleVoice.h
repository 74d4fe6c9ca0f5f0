// Audio::SampleVoice: the voice that plays one sample resource, held in memory or streamed by a
// "resman:" name, through a middleware plug-in chain (player, resampler, pause, time stretch,
// filters, panner, sends). Gain, pitch, wet level and the 3D placement reach the chain as
// properties by id; ids the voice does not know go to the chain's parameter bindings.
//
// The sample header is eight bytes read most significant bit first: 4 bits unused, 4 bits
// field A, 6 bits channels - 1, 18 bits sample rate, 2 bits field B, 1 bit looped, 29 bits
// sample count. A header that is short, has a rate of 0, or (for a sample in memory) field B 0
// fails the voice: it reports itself finished and is never played.
//
// A playing voice keeps a reference to itself until the middleware has run the commands that
// tore its chain down. Everything runs on the audio thread; plug-in calls take the core's lock.
#pragma once

#include "audio/game/layer/Curve.h"
#include "audio/game/layer/PluginChain.h"
#include "audio/game/layer/RegisteredObjects.h"
#include "audio/game/layer/Voice.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

namespace Audio
{

class IAudioLoadRequest;

class AudioSystem;
class SampleResource;

class SampleVoice : public IVoice
{
public:
    static constexpr uint32_t kVoiceType = 0x01A527DB;
    static constexpr uint32_t kVoiceStartedNotification = 0x0617208B;
    static constexpr uint32_t kVoiceFinishedNotification = 0x03A0FD6E;

    // Flag word A.
    static constexpr uint32_t kAcquired = 0x1;
    static constexpr uint32_t kRegistered = 0x2;
    static constexpr uint32_t kPositional = 0x4;
    static constexpr uint32_t kLooped = 0x8;
    static constexpr uint32_t kChainBuilt = 0x10;
    static constexpr uint32_t kPlaying = 0x20;
    static constexpr uint32_t kPositionChanged = 0x40;
    static constexpr uint32_t kStopped = 0x80;
    static constexpr uint32_t kAttenuationEnabled = 0x100;
    // Flag word B: changed since the last ApplyChanges.
    static constexpr uint32_t kGainChanged = 0x1;
    static constexpr uint32_t kPitchChanged = 0x4;
    static constexpr uint32_t kStretchChanged = 0x8;
    static constexpr uint32_t kMinDistanceChanged = 0x10;
    static constexpr uint32_t kMaxDistanceChanged = 0x20;
    static constexpr uint32_t kRolloffChanged = 0x40;
    static constexpr uint32_t kAttenuationChanged = 0x80;
    static constexpr uint32_t kWetLevelChanged = 0x100;

    // What the player receives with its play command.
    struct PlayRecord
    {
        double mStartTime = 0.0;
        uint32_t mZero1 = 0;
        double mSeekTime = 0.0;
        const char* mStreamName = nullptr;
        const uint8_t* mHeader = nullptr;
        const uint8_t* mSeekTable = nullptr;
        uint32_t mStreamPool = 0;
        uint32_t mZero2 = 0;
        // The bytes of the header data and of the seek table (0: none).
        uint32_t mHeaderBytes = 0;
        uint32_t mSeekTableBytes = 0;
    };
    // What the player writes back to the query command.
    struct QueryRecord
    {
        uint32_t mEnded = 0;
        uint32_t mReserved = 0;
    };

    // A new voice with a count of 0; the creator takes the first reference.
    explicit SampleVoice(AudioSystem& system);

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    bool Acquire() override;
    bool Unload() override;
    bool Prepare() override;
    bool Play(double startTime) override;
    bool Stop() override;
    bool SetPaused(bool paused) override;
    bool IsPaused() const override { return mPauseRequested; }
    void SetId(uint32_t id) override { mId = id; }
    // The type is always the sample type.
    void SetResourceKey(uint32_t instance, uint32_t type, uint32_t group) override;
    bool SetFloat(uint32_t id, float value, bool defer) override;
    bool GetFloat(uint32_t id, float& out) override;
    bool SetString(uint32_t id, const char* text, uint32_t length) override;
    void SetPropertySource(IPropertyList* source) override;
    void SetAttenuationEnabled(bool enabled) override;
    // 1 below the minimum distance or without rolloff, else 1 / ((d / min - 1) * rolloff + 1);
    // distance 0 with minimum 0 gives 1.
    float Attenuation(float distance, float rolloff, float minDistance, float maxDistance) override;
    bool LoadProperties() override { return true; }
    bool UpdateLoading() override;

    virtual bool RequestResources();
    // Decodes the held header; false (after Fail) for a bad one.
    virtual bool ParseHeader();
    // Reports the voice finished and stops it.
    virtual void Fail();
    virtual bool BuildChain();
    virtual void TearDownChain();
    // 0 to 10; false without a resampler or out of range.
    virtual bool SetRate(float factor);
    // 0 to 1, on the last plug-in of the chain.
    virtual bool SetOutputGain(float gain);
    virtual bool Update3D(const float position[3]);
    // 0.5 to 2; the stretch is 1 at quality levels 0 and 1.
    virtual bool SetTimeStretch(float factor);
    virtual void ApplyChanges(float step, bool force);
    // Lets go of the self-reference once the middleware has run the teardown.
    virtual void ReleaseWhenDone();
    virtual void OnDistance(float) {}
    virtual void SetQualityLevel(int32_t level);
    // The per-frame update while registered with the audio system.
    virtual void Update(float step);

    // "resman:" and the 24 letters of the key into buffer; false (with 32 in needed) when the
    // buffer holds fewer than 32 characters.
    static bool BuildStreamName(const Zo::ResourceKey& key, char* buffer, uint32_t capacity, uint32_t& needed);

    uint32_t FlagsA() const { return mFlagsA; }
    uint32_t FlagsB() const { return mFlagsB; }
    uint32_t Channels() const { return mChannels; }
    uint32_t SampleRate() const { return mSampleRate; }
    uint32_t SampleCount() const { return mSampleCount; }
    bool IsStreamed() const { return mStreamed; }
    bool ResourcesResolved() const { return mResolved; }
    int32_t QualityLevel() const { return mQualityLevel; }
    int32_t RefCount() const { return mRefCount; }
    const char* StreamName() const { return mStreamName; }
    const PlayRecord& GetPlayRecord() const { return mPlayRecord; }
    PluginChain& Chain() { return mChain; }
    const Curve& AttenuationCurve() const { return mAttenuationCurve; }
    IUpdatable* UpdateInterface() { return &mUpdateLink; }
    uint64_t CompletionStamp() const { return mCompletionStamp; }

protected:
    ~SampleVoice() override;
    AudioSystem& System() const { return mSystem; }

private:
    // The second interface position: the audio system's update list.
    struct UpdateLink final : IUpdatable
    {
        explicit UpdateLink(SampleVoice& voice) : mVoice(voice) {}
        void AddRef() override { mVoice.AddRef(); }
        void Release() override { mVoice.Release(); }
        void Update(float, float step) override { mVoice.Update(step); }
        SampleVoice& mVoice;
    };

    void ReleaseHeader();
    void ReleaseSeekTable();
    // True while a request is still loading; a finished one yields its object (or failure).
    bool TakeRequest(IAudioLoadRequest*& request, SampleResource*& out, bool& failed);
    bool CoreDone() const;
    void SendPlayerCommand(uint32_t command, const void* record);
    // A finite value for the chain: a non-finite one gives the last finite value instead.
    static float Finite(float value, float& last);

    AudioSystem& mSystem;
    UpdateLink mUpdateLink{*this};
    int32_t mRefCount = 0;
    Curve mAttenuationCurve;
    IPropertyList* mSource = nullptr;       // with a reference
    SampleResource* mHeader = nullptr;      // with a reference
    SampleResource* mSeekTable = nullptr;   // with a reference
    IAudioLoadRequest* mHeaderRequest = nullptr; // with a reference
    IAudioLoadRequest* mSeekRequest = nullptr;   // with a reference
    bool mStreamed = false;
    PluginChain mChain;
    uint64_t mCompletionStamp = 0;
    Zo::ResourceKey mKey{0, kVoiceType, 0};
    uint32_t mId = 0;
    uint32_t mChannels = 0;
    uint32_t mSampleRate = 0;
    uint32_t mSampleCount = 0;
    uint32_t mStreamPool = 0x2EA8FB98; // "default"
    double mStartTime = 0.0;
    uint32_t mDistanceListener = 0;
    uint32_t mPanListener = 2;
    int32_t mQualityLevel = 2;
    bool mPauseRequested = false;
    bool mPauseChanged = false;
    bool mResolved = true;
    bool mHoldsSelf = false;
    float mPitch = 1.0f;
    float mGain = 1.0f;
    float mWetLevel = 0.0f;
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
    float mRolloff = 1.0f;
    float mMinDistance = 1.0f;
    float mMaxDistance = 10.0f;
    float mAttenuation = 1.0f;
    float mEffectiveGain = 1.0f;
    float mTimeInvariantPitch = 1.0f;
    float mSeekTime = 0.0f;
    float mDuration = -1.0f;
    float mFieldA = -1.0f;
    float mFieldB = -1.0f;
    float mLastFiniteGain = 1.0f;
    float mLastFiniteWet = 0.0f;
    tz::audio::core::PluginRef* mPlayer = nullptr;
    tz::audio::core::PluginRef* mResampler = nullptr;
    tz::audio::core::PluginRef* mLast = nullptr;
    tz::audio::core::PluginRef* mStretch = nullptr;
    tz::audio::core::PluginRef* mPause = nullptr;
    uint32_t mFlagsA = 0;
    uint32_t mFlagsB = 0;
    PlayRecord mPlayRecord;
    char mStreamName[32] = {};
};

} // namespace Audio
