#pragma once
// The legacy voices: a fixed pool where a sound of n channels takes a group of n voices led
// by the first. Groups are allocated by priority (least recently used free voices first,
// then stealing: voices of priority 100 or less, lowest priority first, below the request's
// priority or equal to it when stealing is on). A group handle is the leader's index in the
// low 8 bits | a serial advancing by 256; a handle is valid while its leader is active and
// still holds it. Each voice has an envelope, a volume byte, a float volume with an optional
// linear ramp, an optional volume table (one byte of 0-127 per tick) and volume curve (128
// floats mapping the volume), a pitch in cents with a multiplier and an optional vibrato
// table (one byte per tick, 64 = centre, scaled by the depth in cents), and an azimuth; every
// change becomes target gains and a resampling step of the voice's mixer voice. A 100 Hz tick
// advances the tables, ramps and envelopes. Tables and curves stay owned by the caller and must
// outlive their use.

#include "audio/middleware/sfx4/Sfx4Errors.h"

#include <cstdint>

namespace tz::audio::core {
class AudioAllocator;
}

namespace tz::audio::sfx4 {

class LegacyMixer;
class SpeakerTable;
struct SourceDescriptor;

constexpr uint8_t kStreamPriority = 101; // never stolen
constexpr uint8_t kMaxStealablePriority = 100;
constexpr uint32_t kMaxGroup = 6;

struct EnvelopeSegment
{
    int32_t duration = 0; // ticks; negative holds the level until the group stops
    int32_t target = 0;   // level 0-127
};

struct LegacyVoice
{
    int32_t handle = -1; // on the leader; -1 on the other members
    int16_t members[kMaxGroup] = {-1, -1, -1, -1, -1, -1};
    uint16_t azimuth = 0; // 65536 = 360 degrees
    uint8_t sendLevel = 127;
    bool lfe = false;
    uint16_t dataRate = 0;
    uint8_t codecKind = 0;
    uint8_t groupSize = 0;
    int16_t leader = -1; // -1 on the leader
    uint8_t priority = 0;
    uint32_t allocationTick = 0;
    float rampStep = 0.0f;
    float rampTarget = 0.0f;
    float volume = 1.0f;
    int32_t envelopeStep = 0;           // 16.16 per tick
    int32_t envelopeLevel = 127 << 16;  // 16.16
    int32_t envelopeTicksLeft = 0;
    float effectiveVolume = 1.0f;
    uint8_t volumeTableLength = 0;
    uint8_t vibratoTableLength = 0;
    uint8_t volumeTableIndex = 0;
    uint8_t envelopeCount = 0;
    uint8_t envelopeIndex = 0;
    uint8_t volumeByte = 127;
    uint8_t vibratoTableIndex = 0;
    uint8_t vibratoDepth = 0; // cents at a table value of 0 or 128
    bool active = false;
    const EnvelopeSegment* envelope = nullptr;
    const uint8_t* volumeTable = nullptr;
    const uint8_t* vibratoTable = nullptr;
    const float* volumeCurve = nullptr; // 128 entries
    float sendGains[2] = {1.0f, 1.0f}; // per effect send (kEffectSends)
    int32_t baseCents = 0;
    uint32_t cachedRatio = 0; // 1/4096 units, 0 = recompute
    uint32_t multiplier = 4096;
    uint32_t effectivePitch = 4096;
};

// The pitch ratio of cents in 1/4096 units (1200 -> 8192, -1200 -> 2048).
uint32_t PitchRatio(int32_t cents);
// The fractional-octave table: floor(256 x (2^((k + 1)/256) - 1)), capped at 255.
uint8_t OctaveFraction(uint32_t k);
// The member of a group of size n playing channel index c, or -1 (the channel tables).
int32_t MemberOfChannel(uint32_t n, uint32_t c);
// The channel record of member m of a group of size n.
int32_t ChannelOfMember(uint32_t n, uint32_t m);
// The default azimuth (x 256 angle units) of member of a group of size n.
int32_t DefaultMemberAzimuth(uint32_t n, uint32_t member);

class VoicePool
{
public:
    // "Common Voice State" and the per-voice output gains ("Platform voices"); false on failure
    // with nothing left allocated.
    bool Initialise(uint32_t voices, bool stealing, LegacyMixer& mixer, const SpeakerTable& speakers,
                    core::AudioAllocator& allocator);
    void Shutdown();
    void SetOutputRate(uint32_t rate) { mOutputRate = rate; }
    // Every active voice's resampling step again (after a change of the output rate).
    void RecomputeSteps();

    // Leader index or kNoFreeSlot; handle receives the group handle.
    int32_t AllocateGroup(uint32_t n, uint8_t priority, int32_t& handle, uint32_t first, uint32_t last);
    // Voice index or kBadHandle.
    int32_t ValidateHandle(int32_t handle) const;
    int32_t StopGroup(int32_t handle);
    // Starts every member on its descriptor (mode 0 one-shot, 1 looped, 2 stream queue) with
    // the data rate and every member's time stretch at stretch (1/4096 units); kBadHandle, or
    // kNoSuchObject when a member gets no decoder.
    int32_t StartGroup(int32_t handle, uint8_t codecKind, uint32_t mode, const SourceDescriptor* descriptors,
                       uint16_t dataRate, int32_t stretch = 4096);
    // The time-stretch ratio (value / 4096) of every member that has a time-stretch node.
    int32_t SetTimeStretch(int32_t handle, int32_t value4096);
    int32_t SetPitchMultiplier(int32_t handle, uint32_t multiplier);
    int32_t SetPitch(int32_t handle, int32_t cents);
    int32_t SetVolume(int32_t handle, float volume);
    // One member's float volume (member 0 to size - 1).
    int32_t SetMemberVolume(int32_t handle, uint32_t member, float volume);
    int32_t SetVolumeByte(int32_t handle, uint8_t volume);
    // A linear ramp of step per tick towards target.
    int32_t SetVolumeRamp(int32_t handle, float target, float step);
    int32_t SetEnvelope(int32_t handle, const EnvelopeSegment* segments, uint8_t count);
    // A volume table of length bytes (0-127) stepped once per tick; null or 0 removes it.
    int32_t SetVolumeTable(int32_t handle, const uint8_t* table, uint8_t length);
    // A curve of 128 floats the effective volume is looked up in; null removes it.
    int32_t SetVolumeCurve(int32_t handle, const float* curve);
    // A vibrato table of length bytes stepped once per tick: the pitch moves by
    // depth x (value - 64) / 64 cents. Null or 0 removes it.
    int32_t SetVibrato(int32_t handle, const uint8_t* table, uint8_t length, uint8_t depth);
    int32_t SetSendGain(int32_t handle, uint32_t send, float gain);
    // One member (0 to size - 1) or all (-1).
    int32_t SetAzimuth(int32_t handle, int32_t member, uint16_t azimuth);

    // The 100 Hz update of every active voice.
    void Tick();
    // The mixer finished the voice's sample.
    void ReleaseMember(uint32_t voice);

    const LegacyVoice* Voice(uint32_t index) const { return index < mCount ? &mpVoices[index] : nullptr; }
    const float* OutputGains(uint32_t index) const { return mpOutputGains + index * 6; }
    uint32_t Count() const { return mCount; }
    uint32_t Now() const { return mNow; }

private:
    void Recompute(uint32_t index);
    void RecomputePitch(uint32_t index);
    void Pan(uint32_t index);
    bool TickVoice(uint32_t index);

    core::AudioAllocator* mpAllocator = nullptr;
    LegacyMixer* mpMixer = nullptr;
    const SpeakerTable* mpSpeakers = nullptr;
    LegacyVoice* mpVoices = nullptr;
    float* mpOutputGains = nullptr;
    uint32_t mCount = 0;
    uint32_t mOutputRate = 48000;
    uint32_t mNow = 0;
    int32_t mSerial = 0;
    bool mStealing = true;
};

} // namespace tz::audio::sfx4
