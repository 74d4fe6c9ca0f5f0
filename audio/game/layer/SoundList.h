// Audio::SoundList: every live sound of the audio system in one intrusive list, kept in order
// of importance. OrderSounds sorts it (stable, relinking nodes, no allocation) and applies each
// sound's polyphony: a sound that fits plays (a loop paused for polyphony resumes), a loop that
// does not fit pauses in the polyphony context and a one-shot that does not fit ends. The
// list also finds the sound a new request may replace, joinable aggregates, the oldest and the
// farthest instance of an id, pauses the whole game and carries the mute to the master mix.
//
// Order, first rule that decides: sounds not held (paused only in contexts other than 2 and 3)
// first; without the unordered flag first; non-positional first; higher priority first; both
// positional: greater "attenuatedgain" first; longer played first; else the earlier order.
#pragma once

#include "audio/game/layer/RegisteredObjects.h"

#include <cstdint>

namespace Audio
{

class AudioSystem;
class IListedSound;
struct PlayRequest;

// The links every listed sound carries.
struct SoundListLink
{
    IListedSound* mPrevious = nullptr;
    IListedSound* mNext = nullptr;
    bool mListed = false;
};

// What the sound list reads from and asks of a sound.
class IListedSound : public ISound
{
public:
    // Pause contexts: 0 the game-wide pause and the mute, 2 inaudible, 3 polyphony, 4 property.
    static constexpr int32_t kAnyContext = -1;
    static constexpr int32_t kGameContext = 0;
    static constexpr int32_t kInaudibleContext = 2;
    static constexpr int32_t kPolyphonyContext = 3;
    static constexpr uint32_t kAttenuatedGain = 0x6325C989;

    virtual float GetPriority() const = 0;
    virtual bool IsPositional() const = 0;
    virtual bool IsLooped() const = 0;
    // The game's sound type of the sound (0 when it has none).
    virtual int32_t GetSoundType() const { return 0; }
    virtual float GetElapsed() const = 0;
    virtual int32_t GetSampleKind() const = 0;
    virtual float AttenuatedGain() = 0;
    virtual float GetDistance() const = 0;
    virtual double GetStartTime() const = 0;
    // Bit 0x80 of the state flags: the sound asks to be left out of the order.
    virtual bool IsUnordered() const = 0;
    virtual bool IsPaused(int32_t context, bool ignoreFading) const = 0;
    virtual bool PauseContext(bool pause, int32_t context, float fade, bool force) = 0;
    virtual void Finish(uint32_t reason, bool immediate) = 0;
    virtual bool CanJoin(IListedSound* other) = 0;
    // The sound's list has the flag that pauses it while the program is muted.
    virtual bool PausesWhenMuted() const = 0;

    SoundListLink mSoundListLink;
};

class SoundList
{
public:
    // What a gain fader receives with its fade command: the level to reach and the time to take.
    struct FadeRecord
    {
        float mTarget = 0.0f;
        float mTime = 0.0f;
        uint32_t mReserved[2] = {0, 0};
    };

    static constexpr uint32_t kMasterSubmix = 0xF1CC1687;
    static constexpr uint32_t kBlock = 0xEE8347B0;

    explicit SoundList(AudioSystem& system) : mSystem(system) {}
    SoundList(const SoundList&) = delete;
    SoundList& operator=(const SoundList&) = delete;

    // Appends the sound (nothing when it is listed); takes no reference.
    void PushBack(IListedSound* sound);
    void Remove(IListedSound* sound);
    // Lists the sound before `next` (at the end when next is null or not listed).
    void InsertBefore(IListedSound* sound, IListedSound* next);
    IListedSound* Head() const { return mHead; }
    IListedSound* Tail() const { return mTail; }
    uint32_t Count() const { return mCount; }

    static bool CompareSounds(IListedSound* a, IListedSound* b);
    void Sort();
    // Resets the instance counts, sorts and applies every sound's polyphony.
    void OrderSounds();
    // The lowest-priority, longest-played sound the request may replace (nearest the head on a
    // tie), with a reference; never a loop, a paused sound or one above the request.
    bool FindStealCandidate(const PlayRequest& request, IListedSound*& out) const;
    static bool SoundRanksBelowRequest(IListedSound* sound, bool pausedOnly, const PlayRequest& request);
    bool FindJoinableSound(IListedSound* sound, IListedSound*& out) const;
    bool FindOldestInstance(uint32_t soundId, uint32_t exceptHandle, bool skipPaused, IListedSound*& out) const;
    bool FindFarthestInstance(uint32_t soundId, uint32_t exceptHandle, bool skipPaused, IListedSound* start,
                              IListedSound*& out) const;
    // The game-wide pause: loops pause in context 0, one-shots end; false when unchanged.
    bool SetPaused(uint32_t reason, bool paused);
    bool IsPaused() const { return mPaused; }
    // Pauses the sounds marked for it and fades the master submix's "GaF0" (or switches its
    // "Dac0"); without a master submix the applied state stays as it was.
    void ApplyMute(bool muted, bool immediate);
    bool AppliedMute() const { return mAppliedMute; }
    void ResetAppliedMute() { mAppliedMute = false; }
    const FadeRecord& LastFade() const { return mFade; }

private:
    AudioSystem& mSystem;
    IListedSound* mHead = nullptr;
    IListedSound* mTail = nullptr;
    uint32_t mCount = 0;
    bool mPaused = false;
    bool mAppliedMute = false;
    FadeRecord mFade;
};

} // namespace Audio
