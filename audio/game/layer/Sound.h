// Audio::Sound: one playing instance of a voice template. It reads its settings from the
// template's property list, takes property changes by id, decides when its voice starts (start
// delay, loading, pause contexts), runs its envelope, pauses and gain ramp, attenuates itself
// by distance and reports its end to the audio system with a reason: 0 end reached, 3 inaudible
// one-shot, 4 failure (no voice, no preparation, no start, or a positional one-shot that could
// not start within 5 s).
//
// A started sound holds a reference to itself until Cleanup. Sounds live on the audio thread.
#pragma once

#include "audio/game/layer/Curve.h"
#include "audio/game/layer/ParameterLinks.h"
#include "audio/game/layer/SoundEnvelope.h"
#include "audio/game/layer/SoundList.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace Audio
{

class AudioSystem;
class CurveModulator;
class FloatParameter;
class IPropertyList;
class IVoice;
class Playlist;
struct SampleMap;

class Sound : public IListedSound, public IPropertyTarget, public IUpdatable
{
public:
    // State flags.
    static constexpr uint32_t kAcquired = 0x1;
    static constexpr uint32_t kHandleSet = 0x2;
    static constexpr uint32_t kRegistered = 0x8;
    static constexpr uint32_t kStarted = 0x10;
    static constexpr uint32_t kVoicePlaying = 0x20;
    static constexpr uint32_t kStopping = 0x40;
    static constexpr uint32_t kFinished = 0x80;
    static constexpr uint32_t kStopRequested = 0x200;
    static constexpr uint32_t kDurationGiven = 0x400;
    static constexpr uint32_t kPausingWithFade = 0x800;
    static constexpr uint32_t kAlwaysAudible = 0x1000;
    static constexpr uint32_t kAdded = 0x2000;
    static constexpr uint32_t kDopplerSet = 0x4000;
    static constexpr uint32_t kLowPassSet = 0x8000;
    static constexpr uint32_t kHighPassSet = 0x10000;
    static constexpr uint32_t kWetLevelSet = 0x20000;
    // Position flags: x, y, z given, positional; 0x0F is fully placed.
    static constexpr uint8_t kPlaced = 0x0F;

    static constexpr uint32_t kSoundStoppedNotification = 0x03A129E8;
    static constexpr uint32_t kSoundReleasedNotification = 0x03A129EE;
    static constexpr uint32_t kSoundFinishedNotification = 0x063E3DE7;

    explicit Sound(AudioSystem& system);

    // ---- ISound
    void AddRef() override { ++mRefCount; }
    void Release() override;
    uint32_t GetHandle() const override { return mHandle; }
    uint32_t GetSoundId() const override { return mTemplateId; }
    IPropertyTarget* GetPropertyTarget() override { return this; }
    ISound* GetParentSound() const override { return mParent; }
    int32_t GetPolyphony() const override { return mPolyphony; }
    void UnlinkFromSoundList() override;

    // ---- IListedSound
    float GetPriority() const override { return mPriority; }
    bool IsPositional() const override { return (mPositionFlags & 0x8) != 0; }
    bool IsLooped() const override { return mLooped; }
    float GetElapsed() const override { return mElapsed; }
    int32_t GetSampleKind() const override { return mSampleKind; }
    int32_t GetSoundType() const override { return mSoundType; }
    float AttenuatedGain() override { return Attenuation3D() * mGain; }
    float GetDistance() const override { return mDistance; }
    double GetStartTime() const override { return mStartTime; }
    bool IsUnordered() const override { return (mFlags & kFinished) != 0; }
    bool IsPaused(int32_t context, bool ignoreFading) const override;
    bool PauseContext(bool pause, int32_t context, float fade, bool force) override;
    void Finish(uint32_t reason, bool immediate) override;
    // Whether this sound may join the other as a member of its aggregate: both of one
    // template, the other started, aggregatable and a leader, their pitches within 0.2.
    bool CanJoin(IListedSound* other) override;
    bool PausesWhenMuted() const override { return mPausesWhenMuted; }

    // ---- IPropertyTarget (non-finite values are ignored). A property with an aggregation mode
    // takes the value as the sound's own source of it; the combined value arrives through
    // RefreshLinks.
    void SetFloat(uint32_t id, float value, uint32_t flag) override;
    bool QueryFloat(uint32_t id, float& out) override;
    bool HasFloat(uint32_t id) override { return mFloats.count(id) != 0; }
    // Sources that drive a property; several for an id with an aggregation mode.
    bool LinkParameter(uint32_t id, IFloatSource* source) override { return mLinks.Link(id, source); }
    void UnlinkParameter(uint32_t id, IFloatSource* source) override { mLinks.Unlink(id, source); }
    // Applies the linked sources that changed (all of them when forced).
    void RefreshLinks(bool force);
    // Detaches and lets go of the linked sources and the sound's own values.
    void ClearLinks();
    // A template float: for a property with an aggregation mode a new parameter of the sound
    // linked as one of its sources, otherwise the property itself.
    void ApplyTemplateFloat(uint32_t id);
    // The "primitives" of the template: properties that follow control parameters, directly or
    // through a curve. A control the system does not have yet is stood in for by a parameter
    // of the sound that later values of the control id set.
    void LoadPrimitives();
    bool AttachModifier(uint32_t id, uint32_t controlId, CurveModulator* modulator);
    IFloatSource* LinkedSource(uint32_t id) const { return mLinks.Find(id); }
    // Splits the text into group names: joins (appending each id to the group list) or leaves.
    void JoinGroups(const char* text, uint32_t length);
    void LeaveGroups(const char* text, uint32_t length);
    bool InGroup(uint32_t id) const;
    const std::vector<uint32_t>& Groups() const { return mGroups; }
    // With note number, velocity and note length among its floats: picks the zone of the
    // template's sample map, sets gain, pitch, duration and fade-out and the envelope from it.
    // False without a map or a zone for the note.
    bool StartNote();
    bool StartNote(const SampleMap& map);
    bool HasNote() const;

    // ---- IUpdatable: the frame of the audio thread
    void Update(float, float step) override { Tick(step); }

    // ---- aggregation: sounds of one template that play through the leader's voice
    bool IsAggregatable() const { return mAggregatable; }
    Sound* Parent() const { return mParent; }
    const std::vector<Sound*>& Children() const { return mChildren; }
    // The child joins with a reference each way.
    void AddChild(Sound* child);
    void RemoveChild(Sound* child);
    // A child becomes a sound of its own: started and updated by the system.
    void LeaveParent();
    // The last child becomes the leader of the others and takes the voice over.
    void PromoteChild();
    void TakeOverVoice(Sound* old);
    void StopChildren();
    // Lets go of the voice and the updates and goes, with the members, into the leader's
    // aggregate.
    void MergeInto(Sound* leader);
    // Position, gain, speed and attenuation of the members, weighted by loudness and nearness.
    void UpdateAggregate(float step, const float listener[3]);
    const float* AggregatePosition() const { return mAggregatePosition; }
    float AggregateGain() const { return mAggregateGain; }
    float AggregateAttenuation() const { return mAggregateAttenuation; }
    float DopplerFactor() const { return mDopplerFactor; }
    // The parameter through which the sound ducks its target groups, or null.
    FloatParameter* DuckLink() const { return mDuckLink; }

    // ---- the sound's own operations
    void Tick(float step);
    virtual bool Acquire();
    void Unacquire();
    virtual bool Play(double startTime);
    virtual bool Stop(uint32_t reason, bool immediate);
    bool IsPausedElsewhere(int32_t context) const { return mPauses.IsPaused(-1) && mPauses.IsPausedElsewhere(context); }
    bool IsFinished() const { return (mFlags & kFinished) != 0; }
    void SetPropertySource(IPropertyList* list);
    virtual bool LoadTemplate();
    void SetTemplateId(uint32_t id) { mTemplateId = id; }
    void SetHandle(uint32_t handle)
    {
        mHandle = handle;
        mFlags |= kHandleSet;
    }
    uint32_t GetSampleKey() const { return mSampleKey; }
    void UpdateDistance(float step);
    float Attenuation3D() const;
    bool SetString(uint32_t id, const char* text, uint32_t length);
    bool CreateVoice();
    bool StartVoice(float step);
    virtual void PushToVoice();
    bool IsInaudible(float gain) const { return !(mFlags & kAlwaysAudible) && gain < mAudibility; }
    void Cleanup();
    bool SetFloatValue(uint32_t id, float value);
    bool GetFloat(uint32_t id, float& out) const;
    virtual void UpdateFrame(float step, bool force);
    // The distance gain of a placed sound: the inverse-distance law above the minimum distance.
    virtual float AttenuationCurve(float distance, float rolloff, float minDistance, float maxDistance,
                                   float scale) const;

    uint32_t Flags() const { return mFlags; }
    IPropertyList* PropertySource() const { return mProperties; }
    uint32_t StopReason() const { return mStopReason; }
    IVoice* Voice() const { return mVoice; }
    const SoundEnvelope& Envelope() const { return mEnvelope; }
    float LastGainSent() const { return mLastGainSent; }
    float LowPass() const { return mLowPass; }
    float Pitch() const { return mPitch; }
    int32_t RefCount() const { return mRefCount; }
    uint32_t PauseTotal() const { return mPauses.Total(); }
    // The shared word of the start-delay generator (0 seeds from the clock).
    static uint32_t& RandomState();

protected:
    virtual ~Sound();
    AudioSystem& System() const { return mSystem; }
    PauseCounters& Pauses() { return mPauses; }

private:
    float FadeOut() const;
    void SetVoiceFloat(uint32_t id, float value);
    void LoadTemplateGroups(const IPropertyList& list);
    void LoadDucking(const IPropertyList& list);
    void ReleaseDucking();
    void UpdateDoppler(float step, const float* position);
    void SetParent(Sound* parent);
    void ReleaseOwnParameters();

    AudioSystem& mSystem;
    int32_t mRefCount = 0;
    uint32_t mTemplateId = 0;
    uint32_t mHandle = 0;
    uint32_t mSampleKey = 0;
    IVoice* mVoice = nullptr; // with a reference
    float mDistance = 0.0f;
    float mPreviousDistance = 0.0f;
    float mRolloff = 1.0f;
    float mMinDistance = 0.0f;
    float mMaxDistance = 0.0f;
    float mGain = 1.0f;
    float mGainSlew = 0.0f;
    float mAttenuatedGain = 1.0f;
    float mLastGainSent = -1.0f;
    float mAudibility = 1e-6f;
    float mPriority = 1.0f;
    float mWetLevel = 0.0f;
    float mLowPass = 96000.0f;
    float mHighPass = 0.0f;
    float mPitch = 1.0f;
    bool mChainOnStop = false; // an end reached starts the template again under the handle
    bool Chains() const { return mChainOnStop && mStopReason == 0; }
    float mRandomPitchBase = 1.0f; // drawn at each play from the random pitch, at quality above 1
    float mLastPitchSent = 0.0f;
    float mSpeed = 0.0f;
    float mAttenuationScale = 1.0f;
    bool mHardStop = false;
    bool mLooped = false;
    bool mDistanceChanged = false;
    bool mTemplateFlag = true;
    bool mPausesWhenMuted = false;
    uint32_t mListener = 0;
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
    uint8_t mPositionFlags = 0;
    uint32_t mStopReason = 0;
    uint32_t mVoiceType = 0;
    IPropertyList* mProperties = nullptr; // with a reference
    std::unordered_map<uint32_t, float> mFloats;
    float mElapsed = 0.0f;
    float mStartDelay = 0.0f;
    float mRandomStartDelay = 0.0f;
    float mPlayPosition = 0.0f;
    int32_t mPolyphony = 2;
    uint32_t mStealMode = 0xEE8347B0;
    SoundEnvelope mEnvelope;
    double mStartTime = 0.0;
    float mDuration = 0.0f;
    int32_t mSampleKind = -1;
    int32_t mSoundType = 0;
    uint32_t mFlags = 0;
    Curve mLowPassCurve, mHighPassCurve, mWetLevelCurve;
    bool mHasLowPassCurve = false, mHasHighPassCurve = false, mHasWetLevelCurve = false;
    PauseCounters mPauses;
    PauseRamp mPauseRamp;
    std::string mSendName;
    uint32_t mSendId = 0;
    std::vector<uint32_t> mGroups;
    std::vector<uint32_t> mTemplateGroups; // the part of mGroups the template gave
    int32_t mQualityLevel = 3;
    ParameterLinks mLinks{mSystem, this};
    std::map<uint32_t, FloatParameter*> mOwnValues;    // own values of aggregated properties, with a reference
    std::vector<FloatParameter*> mOwnedParameters;    // template values, with a reference
    std::map<uint32_t, FloatParameter*> mControlLinks; // stand-ins for controls, with a reference
    Playlist* mPlaylist = nullptr;                    // with a reference
    bool mAggregatable = false;
    Sound* mParent = nullptr;                         // with a reference
    std::vector<Sound*> mChildren;                    // with a reference each
    float mAggregatePosition[3] = {0.0f, 0.0f, 0.0f};
    float mAggregateGain = 0.0f, mAggregateAttenuation = 0.0f, mAggregateSpeed = 0.0f;
    Curve mDopplerCurve, mDuckCurve;
    bool mHasDuckCurve = false;
    float mDopplerFactor = 1.0f;
    float mSmoothedSpeed = 0.0f;
    float mPreviousOffset[3] = {0.0f, 0.0f, 0.0f};
    bool mOffsetKnown = false;
    FloatParameter* mDuckLink = nullptr; // with a reference
    std::vector<uint32_t> mDuckTargets;
    uint32_t mDuckParameter = 0x25DF0108; // "gain"
};

} // namespace Audio
