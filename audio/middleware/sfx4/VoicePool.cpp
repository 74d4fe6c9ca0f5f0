/*
 * Hands out mixer voices in groups and turns their pitch, volume, envelope and azimuth state into
 * steps and target gains for the mixer. AllocateGroup picks the slots and returns a handle,
 * StartGroup sets the members up, and the setters check the handle, store the new state and
 * recompute what depends on it. Tick advances the tables, ramps and envelopes of active voices.
 * The leader's record lists the members, and only the leader's handle is valid. Pan must run
 * before Recompute, which reads the speaker gains that Pan wrote.
 */
#include "audio/middleware/sfx4/VoicePool.h"

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/sfx4/LegacyMixer.h"
#include "audio/middleware/sfx4/SampleSources.h"
#include "audio/middleware/sfx4/SpeakerTable.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

namespace tz::audio::sfx4 {

static_assert(kEffectSends == 2, "LegacyVoice::sendGains holds one gain per effect send");

namespace {

// Entry k is the fractional part of 2 to the power (k + 1) / 256, in 256ths: entry 127 is 106. The
// last entry would be 256 and is capped to fit a byte.
struct OctaveTable
{
    uint8_t t[256] = {};
    OctaveTable()
    {
        for (uint32_t k = 0; k < 256; ++k)
            t[k] = uint8_t(std::min(255.0, std::floor(256.0 * (std::exp2((k + 1) / 256.0) - 1.0))));
    }
};

const OctaveTable kOctave;

} // namespace

uint8_t OctaveFraction(uint32_t k)
{
    return kOctave.t[k & 255];
}

// Converts cents to a ratio where 4096 means unchanged. Whole octaves become shifts and the rest
// is looked up: 1900 cents is one octave plus 700, giving 6144 shifted left once, 12288.
uint32_t PitchRatio(int32_t cents)
{
    int32_t shift = 0;
    int32_t r = cents;
    while (r >= 1200 && shift < 20) {
        r -= 1200;
        ++shift;
    }
    while (r <= -1200 && shift > -20) {
        r += 1200;
        --shift;
    }
    // 13981 / 65536 is about 256 / 1200, which turns cents into table steps: 700 cents give 149.
    int32_t k = (r * 13981) >> 16;
    // The shift rounds down, so -1199 cents give -256, which is raised to -255.
    k = std::max(k, -255);
    // A negative remainder is read from the octave below and halved: -500 cents give k = -107,
    // entry 149 is 128, and 4096 x 384 / 512 = 3072.
    uint64_t ratio = k >= 0 ? uint64_t(4096) * (256 + kOctave.t[k]) / 256
                            : uint64_t(4096) * (256 + kOctave.t[256 + k]) / 512;
    ratio = shift >= 0 ? ratio << shift : ratio >> -shift;
    return uint32_t(std::min<uint64_t>(ratio, 0x7FFFFFFF));
}

// Gives the member that plays channel c in a group of n, or -1 when there is none. Groups of 2 and
// 4 leave channel 0 without a member; a group of 6 swaps channels 0 and 1. For these sizes and 1,
// ChannelOfMember is the inverse, so both must change together.
int32_t MemberOfChannel(uint32_t n, uint32_t c)
{
    static const int8_t kSix[6] = {1, 0, 2, 3, 4, 5};
    switch (n) {
    case 1: return c == 0 ? 0 : -1;
    case 2:
    case 4: return c >= 1 && c <= n ? int32_t(c - 1) : -1;
    case 6: return c < 6 ? kSix[c] : -1;
    default: return -1;
    }
}

int32_t ChannelOfMember(uint32_t n, uint32_t m)
{
    static const int8_t kSix[6] = {1, 0, 2, 3, 4, 5};
    switch (n) {
    case 1: return 0;
    case 2:
    case 4: return int32_t(m + 1);
    case 6: return m < 6 ? kSix[m] : -1;
    default: return int32_t(m);
    }
}

// In 256ths of a turn, clockwise from ahead: -32 is 45 degrees to the left and 96 is 135 degrees
// to the right. The last of six members is the lfe voice, whose azimuth Pan ignores.
int32_t DefaultMemberAzimuth(uint32_t n, uint32_t member)
{
    static const int8_t kTwo[] = {-32, 32};
    static const int8_t kFour[] = {-32, 32, -96, 96};
    static const int8_t kSix[] = {-32, 0, 32, -96, 96, 0};
    switch (n) {
    case 2: return member < 2 ? kTwo[member] : 0;
    case 4: return member < 4 ? kFour[member] : 0;
    case 6: return member < 6 ? kSix[member] : 0;
    default: return 0;
    }
}

bool VoicePool::Initialise(uint32_t voices, bool stealing, LegacyMixer& mixer, const SpeakerTable& speakers,
                           core::AudioAllocator& allocator)
{
    // Frees the memory of an earlier setup, so the pool can be initialised again.
    Shutdown();
    // A handle keeps the leader's index in its low 8 bits, which limits the pool to 256 voices.
    if (voices == 0 || voices > 256)
        return false;
    mpAllocator = &allocator;
    void* pool = allocator.Alloc(voices * sizeof(LegacyVoice), "Common Voice State", 1, 16, 0);
    void* gains = allocator.Alloc(voices * 6 * sizeof(float), "Platform voices", 1, 16, 0);
    if (!pool || !gains) {
        // Either allocation may have failed alone, so the one that succeeded is given back.
        if (pool)
            allocator.Free(pool, 0);
        if (gains)
            allocator.Free(gains, 0);
        mpAllocator = nullptr;
        return false;
    }
    mpVoices = static_cast<LegacyVoice*>(pool);
    // The allocator returns raw memory, so each voice is constructed in place before use.
    for (uint32_t v = 0; v < voices; ++v)
        new (&mpVoices[v]) LegacyVoice;
    mpOutputGains = static_cast<float*>(gains);
    std::fill(mpOutputGains, mpOutputGains + voices * 6, 0.0f);
    mCount = voices;
    mStealing = stealing;
    mpMixer = &mixer;
    mpSpeakers = &speakers;
    mNow = 0;
    mSerial = 0;
    return true;
}

void VoicePool::Shutdown()
{
    // The allocator pointer doubles as the mark of an initialised pool, so a second call does
    // nothing.
    if (!mpAllocator)
        return;
    mpAllocator->Free(mpVoices, 0);
    mpAllocator->Free(mpOutputGains, 0);
    mpVoices = nullptr;
    mpOutputGains = nullptr;
    mCount = 0;
    mpAllocator = nullptr;
}

int32_t VoicePool::AllocateGroup(uint32_t n, uint8_t priority, int32_t& handle, uint32_t first, uint32_t last)
{
    if (n == 0 || n > kMaxGroup || first > last || last >= mCount)
        return kNoFreeSlot;
    mSerial += 256;
    if (mSerial < 0)
        mSerial = 0;
    int32_t chosen[kMaxGroup];
    uint32_t found = 0;
    auto taken = [&](uint32_t v) { return std::find(chosen, chosen + found, int32_t(v)) != chosen + found; };
    // First choice are inactive voices, the one released longest ago first; on equal ticks the
    // lowest index wins.
    while (found < n) {
        int32_t best = -1;
        for (uint32_t v = first; v <= last; ++v)
            if (!mpVoices[v].active && !taken(v) &&
                (best < 0 || mpVoices[v].allocationTick < mpVoices[best].allocationTick))
                best = int32_t(v);
        if (best < 0)
            break;
        chosen[found++] = best;
    }
    // No inactive voice is left in the range by now, so the remaining members must be taken from
    // playing groups.
    while (found < n) {
        int32_t best = -1;
        for (uint32_t v = first; v <= last; ++v) {
            const LegacyVoice& voice = mpVoices[v];
            if (taken(v) || voice.priority > kMaxStealablePriority)
                continue;
            // A lower priority can always be taken, an equal one only when stealing is enabled.
            if (!(voice.priority < priority || (voice.priority == priority && mStealing)))
                continue;
            // The lowest priority goes first, and among equals the voice allocated earliest.
            if (best < 0 || voice.priority < mpVoices[best].priority ||
                (voice.priority == mpVoices[best].priority && voice.allocationTick < mpVoices[best].allocationTick))
                best = int32_t(v);
        }
        // Nothing has been stopped yet, so a request that cannot be filled leaves every playing
        // group as it was.
        if (best < 0)
            return kNoFreeSlot;
        chosen[found++] = best;
    }
    // Sorting makes the lowest index the leader, with the members in rising order after it.
    std::sort(chosen, chosen + n);
    for (uint32_t i = 0; i < n; ++i) {
        const LegacyVoice& voice = mpVoices[chosen[i]];
        // Taking one member ends its whole group. Other chosen voices of that group are then
        // inactive and skipped here.
        if (voice.active) {
            const int32_t leader = voice.leader < 0 ? chosen[i] : voice.leader;
            StopGroup(mpVoices[leader].handle);
        }
    }
    // The serial moves in steps of 256, so its low byte is free for the index: serial 0x300 with
    // leader 5 gives 0x305.
    handle = chosen[0] | mSerial;
    for (uint32_t i = 0; i < n; ++i) {
        LegacyVoice& voice = mpVoices[chosen[i]];
        voice = LegacyVoice{};
        voice.active = true;
        voice.allocationTick = mNow;
        voice.priority = priority;
        voice.groupSize = uint8_t(n);
        voice.lfe = n == 6 && i == 5;
        voice.leader = i == 0 ? int16_t(-1) : int16_t(chosen[0]);
        // Members other than the leader get -1, which ValidateHandle never accepts.
        voice.handle = i == 0 ? handle : -1;
        std::fill(mpOutputGains + chosen[i] * 6, mpOutputGains + chosen[i] * 6 + 6, 0.0f);
    }
    for (uint32_t i = 0; i < n; ++i)
        mpVoices[chosen[0]].members[i] = int16_t(chosen[i]);
    return chosen[0];
}

// Returns the leader's index, or a negative error that callers pass on. The whole handle is
// compared, not just its index, so a handle from an earlier use of the slot with another serial is
// refused.
int32_t VoicePool::ValidateHandle(int32_t handle) const
{
    if (handle < 0)
        return kBadHandle;
    const uint32_t index = uint32_t(handle) & 0xFF;
    if (index >= mCount || !mpVoices[index].active || mpVoices[index].handle != handle)
        return kBadHandle;
    return int32_t(index);
}

int32_t VoicePool::StopGroup(int32_t handle)
{
    const int32_t leader = ValidateHandle(handle);
    if (leader < 0)
        return leader;
    const LegacyVoice& lead = mpVoices[leader];
    // List and size are copied, so both loops run on values that the calls below cannot change.
    int16_t members[kMaxGroup];
    std::copy(std::begin(lead.members), std::end(lead.members), members);
    const uint32_t size = lead.groupSize;
    for (uint32_t i = 0; i < size; ++i)
        if (members[i] >= 0)
            mpMixer->FreeVoice(uint32_t(members[i]));
    for (uint32_t i = 0; i < size; ++i)
        if (members[i] >= 0)
            ReleaseMember(uint32_t(members[i]));
    return 0;
}

void VoicePool::ReleaseMember(uint32_t index)
{
    if (index >= mCount)
        return;
    LegacyVoice& voice = mpVoices[index];
    voice.active = false;
    voice.handle = -1;
    // Stamps the time of release, which puts the voice behind those that have been inactive for
    // longer.
    voice.allocationTick = mNow;
}

int32_t VoicePool::StartGroup(int32_t handle, uint8_t codecKind, uint32_t mode, const SourceDescriptor* descriptors,
                              uint16_t dataRate, int32_t stretch)
{
    const int32_t leader = ValidateHandle(handle);
    if (leader < 0)
        return leader;
    LegacyVoice& lead = mpVoices[leader];
    for (uint32_t i = 0; i < lead.groupSize; ++i) {
        const uint32_t v = uint32_t(lead.members[i]);
        LegacyVoice& voice = mpVoices[v];
        voice.dataRate = dataRate;
        voice.codecKind = codecKind;
        // A stereo layer-3 pair shares one decoder, made by its first channel.
        const bool pair = codecKind == 23 && lead.groupSize == 2;
        const int32_t partner = pair && i == 1 ? lead.members[0] : -1;
        // If one member cannot be set up the whole group is stopped, and its handle is no longer
        // valid.
        if (!mpMixer->SetUpVoice(v, codecKind, mode, descriptors[i], pair ? 2 : 1, partner)) {
            StopGroup(handle);
            return kNoSuchObject;
        }
        mpMixer->SetTimeStretch(v, stretch);
        // Scales to 65536 per turn: -32 becomes -8192, stored as 57344, which is 315 degrees.
        voice.azimuth = uint16_t(DefaultMemberAzimuth(lead.groupSize, i) * 256);
        Pan(v);
        voice.cachedRatio = 0;
        RecomputePitch(v);
        Recompute(v);
    }
    // Activation waits until every member is set up, so a failure above never leaves part of a
    // group activated.
    for (uint32_t i = 0; i < lead.groupSize; ++i)
        mpMixer->ActivateVoice(uint32_t(lead.members[i]));
    return 0;
}

// Fills the voice's six output gains. The lfe voice goes to output 5 alone, while the others are
// panned over the speakers, with output 5 cleared.
void VoicePool::Pan(uint32_t index)
{
    LegacyVoice& voice = mpVoices[index];
    float* gains = mpOutputGains + index * 6;
    if (voice.lfe) {
        std::fill(gains, gains + 6, 0.0f);
        gains[5] = 1.0f;
        return;
    }
    mpSpeakers->Lookup(voice.azimuth, gains);
}

void VoicePool::RecomputePitch(uint32_t index)
{
    LegacyVoice& voice = mpVoices[index];
    // Zero marks the cached ratio as stale. Changes of cents or vibrato clear it; a new multiplier
    // reuses it.
    if (voice.cachedRatio == 0) {
        int32_t cents = voice.baseCents;
        // Table value 64 is the centre: depth 50 and value 96 add 50 x 32 / 64 = 25 cents.
        if (voice.vibratoTable)
            cents += int32_t(voice.vibratoDepth) * (int32_t(voice.vibratoTable[voice.vibratoTableIndex]) - 64) / 64;
        voice.cachedRatio = PitchRatio(cents);
    }
    voice.effectivePitch = uint32_t(uint64_t(voice.multiplier) * voice.cachedRatio / 4096);
    if (voice.dataRate == 0 || mOutputRate == 0)
        return;
    // Input frames per output frame with 16 fraction bits: 24000 Hz data at a 48000 Hz output and
    // unchanged pitch gives 32768, half a frame.
    const uint64_t step = uint64_t(voice.dataRate) * 65536 / mOutputRate * voice.effectivePitch / 4096;
    mpMixer->SetStep(index, uint32_t(std::min<uint64_t>(step, 0xFFFFFFFF)));
}

// Refreshes the step of every active voice from the current output rate; inactive ones get theirs
// in StartGroup.
void VoicePool::RecomputeSteps()
{
    for (uint32_t v = 0; v < mCount; ++v)
        if (mpVoices[v].active)
            RecomputePitch(v);
}

void VoicePool::Recompute(uint32_t index)
{
    LegacyVoice& voice = mpVoices[index];
    // The envelope level has 16 fraction bits, so the shift leaves its whole part, 0 to 127.
    const int32_t level = std::clamp(voice.envelopeLevel >> 16, 0, 127);
    // 16129 is 127 x 127, so a full envelope, a full volume byte and a volume of 1 give exactly 1.
    float volume = float(level) * float(voice.volumeByte) * voice.volume / 16129.0f;
    if (voice.volumeTable)
        volume *= float(voice.volumeTable[voice.volumeTableIndex]) / 127.0f;
    // The curve replaces the product of all the other factors, so it comes last. It is read at 128
    // points: 0.5 becomes 63.5 and rounds to entry 64.
    if (voice.volumeCurve)
        volume = voice.volumeCurve[std::clamp(std::lround(volume * 127.0f), 0L, 127L)];
    voice.effectiveVolume = volume;
    const float* outputs = mpOutputGains + index * 6;
    for (uint32_t c = 0; c < 6; ++c)
        mpMixer->SetTargetGain(index, c, float(voice.sendLevel) * voice.effectiveVolume / 127.0f * outputs[c]);
    // Effect sends follow the volume, but neither sendLevel nor the speaker gains.
    for (uint32_t s = 0; s < kEffectSends; ++s)
        mpMixer->SetTargetSendGain(index, s, voice.sendGains[s] * voice.effectiveVolume);
}

int32_t VoicePool::SetSendGain(int32_t handle, uint32_t send, float gain)
{
    const int32_t leader = ValidateHandle(handle);
    if (leader < 0)
        return leader;
    if (send >= kEffectSends)
        return kNoSuchObject;
    const LegacyVoice& lead = mpVoices[leader];
    for (uint32_t i = 0; i < lead.groupSize; ++i) {
        const uint32_t v = uint32_t(lead.members[i]);
        mpVoices[v].sendGains[send] = gain;
        Recompute(v);
    }
    return 0;
}

// Applies change to the leader and all its members. The leader index must come from a successful
// ValidateHandle.
template <class Change>
static int32_t ForGroup(VoicePool& pool, LegacyVoice* voices, int32_t leader, Change change)
{
    (void)pool;
    const LegacyVoice& lead = voices[leader];
    for (uint32_t i = 0; i < lead.groupSize; ++i)
        change(uint32_t(lead.members[i]));
    return 0;
}

int32_t VoicePool::SetPitchMultiplier(int32_t handle, uint32_t multiplier)
{
    const int32_t leader = ValidateHandle(handle);
    if (leader < 0)
        return leader;
    // Every member receives the same multiplier, so the leader's value stands for the group and an
    // unchanged one costs no recomputation.
    if (mpVoices[leader].multiplier == multiplier)
        return 0;
    return ForGroup(*this, mpVoices, leader, [&](uint32_t v) {
        mpVoices[v].multiplier = multiplier;
        RecomputePitch(v);
    });
}

int32_t VoicePool::SetPitch(int32_t handle, int32_t cents)
{
    const int32_t leader = ValidateHandle(handle);
    if (leader < 0)
        return leader;
    return ForGroup(*this, mpVoices, leader, [&](uint32_t v) {
        mpVoices[v].baseCents = cents;
        mpVoices[v].cachedRatio = 0;
        RecomputePitch(v);
    });
}

int32_t VoicePool::SetTimeStretch(int32_t handle, int32_t value4096)
{
    const int32_t leader = ValidateHandle(handle);
    if (leader < 0)
        return leader;
    return ForGroup(*this, mpVoices, leader, [&](uint32_t v) { mpMixer->SetTimeStretch(v, value4096); });
}

int32_t VoicePool::SetVolume(int32_t handle, float volume)
{
    const int32_t leader = ValidateHandle(handle);
    if (leader < 0)
        return leader;
    return ForGroup(*this, mpVoices, leader, [&](uint32_t v) {
        mpVoices[v].volume = volume;
        Recompute(v);
    });
}

// Sets one member's volume in place of its share of the group volume; a later SetVolume overwrites
// it.
int32_t VoicePool::SetMemberVolume(int32_t handle, uint32_t member, float volume)
{
    const int32_t leader = ValidateHandle(handle);
    if (leader < 0)
        return leader;
    const LegacyVoice& lead = mpVoices[leader];
    if (member >= lead.groupSize)
        return kNoSuchObject;
    const uint32_t v = uint32_t(lead.members[member]);
    mpVoices[v].volume = volume;
    Recompute(v);
    return 0;
}

int32_t VoicePool::SetVolumeByte(int32_t handle, uint8_t volume)
{
    const int32_t leader = ValidateHandle(handle);
    if (leader < 0)
        return leader;
    return ForGroup(*this, mpVoices, leader, [&](uint32_t v) {
        // Capped so that the byte's factor in Recompute never exceeds 1.
        mpVoices[v].volumeByte = std::min<uint8_t>(volume, 127);
        Recompute(v);
    });
}

// The step is added on each tick, starting with the next one, and a step of 0 ends a ramp. If the
// sign points away from the target, the next tick jumps straight to it. A target below 0 stops the
// group once the volume passes zero.
int32_t VoicePool::SetVolumeRamp(int32_t handle, float target, float step)
{
    const int32_t leader = ValidateHandle(handle);
    if (leader < 0)
        return leader;
    return ForGroup(*this, mpVoices, leader, [&](uint32_t v) {
        mpVoices[v].rampTarget = target;
        mpVoices[v].rampStep = step;
    });
}

int32_t VoicePool::SetEnvelope(int32_t handle, const EnvelopeSegment* segments, uint8_t count)
{
    const int32_t leader = ValidateHandle(handle);
    if (leader < 0)
        return leader;
    return ForGroup(*this, mpVoices, leader, [&](uint32_t v) {
        LegacyVoice& voice = mpVoices[v];
        // The pointer is kept rather than the segments, so the array must outlive its use by the
        // group.
        voice.envelope = count ? segments : nullptr;
        voice.envelopeCount = count;
        voice.envelopeIndex = 0;
        // Zero ticks left makes the next tick load the first segment.
        voice.envelopeTicksLeft = 0;
        voice.envelopeStep = 0;
        // An envelope starts from silence; without one the level is full.
        voice.envelopeLevel = count ? 0 : 127 << 16;
        Recompute(v);
    });
}

int32_t VoicePool::SetVolumeTable(int32_t handle, const uint8_t* table, uint8_t length)
{
    const int32_t leader = ValidateHandle(handle);
    if (leader < 0)
        return leader;
    return ForGroup(*this, mpVoices, leader, [&](uint32_t v) {
        LegacyVoice& voice = mpVoices[v];
        // A table without a length is dropped, because TickVoice takes the index modulo the
        // length.
        voice.volumeTable = table && length ? table : nullptr;
        voice.volumeTableLength = voice.volumeTable ? length : 0;
        voice.volumeTableIndex = 0;
        Recompute(v);
    });
}

int32_t VoicePool::SetVolumeCurve(int32_t handle, const float* curve)
{
    const int32_t leader = ValidateHandle(handle);
    if (leader < 0)
        return leader;
    return ForGroup(*this, mpVoices, leader, [&](uint32_t v) {
        // The curve needs 128 values and must stay valid while set; null goes back to the plain
        // product.
        mpVoices[v].volumeCurve = curve;
        Recompute(v);
    });
}

int32_t VoicePool::SetVibrato(int32_t handle, const uint8_t* table, uint8_t length, uint8_t depth)
{
    const int32_t leader = ValidateHandle(handle);
    if (leader < 0)
        return leader;
    return ForGroup(*this, mpVoices, leader, [&](uint32_t v) {
        LegacyVoice& voice = mpVoices[v];
        voice.vibratoTable = table && length ? table : nullptr;
        voice.vibratoTableLength = voice.vibratoTable ? length : 0;
        voice.vibratoTableIndex = 0;
        voice.vibratoDepth = depth;
        // The depth and table feed the cached ratio, so it has to be worked out again.
        voice.cachedRatio = 0;
        RecomputePitch(v);
    });
}

int32_t VoicePool::SetAzimuth(int32_t handle, int32_t member, uint16_t azimuth)
{
    const int32_t leader = ValidateHandle(handle);
    if (leader < 0)
        return leader;
    const LegacyVoice& lead = mpVoices[leader];
    if (member >= int32_t(lead.groupSize))
        return kNoSuchObject;
    for (uint32_t i = 0; i < lead.groupSize; ++i) {
        // A negative member number selects the whole group.
        if (member >= 0 && int32_t(i) != member)
            continue;
        const uint32_t v = uint32_t(lead.members[i]);
        mpVoices[v].azimuth = azimuth;
        Pan(v);
        Recompute(v);
    }
    return 0;
}

// Moves one voice on by a tick and returns true when its gains need recomputing. Pitch changes are
// applied here directly. After stopping the group it returns false, so that Tick does not set
// gains on a voice that has just been freed.
bool VoicePool::TickVoice(uint32_t index)
{
    LegacyVoice& voice = mpVoices[index];
    bool changed = false;
    const int32_t leader = voice.leader < 0 ? int32_t(index) : voice.leader;
    if (voice.vibratoTable && ValidateHandle(mpVoices[leader].handle) >= 0) {
        voice.vibratoTableIndex = uint8_t((voice.vibratoTableIndex + 1) % voice.vibratoTableLength);
        voice.cachedRatio = 0;
        RecomputePitch(index);
    }
    if (voice.volumeTable) {
        voice.volumeTableIndex = uint8_t((voice.volumeTableIndex + 1) % voice.volumeTableLength);
        changed = true;
    }
    if (voice.rampStep != 0.0f) {
        voice.volume += voice.rampStep;
        const bool reached = voice.rampStep > 0.0f ? voice.volume >= voice.rampTarget : voice.volume <= voice.rampTarget;
        if (reached) {
            // Lands exactly on the target even when the last step overshoots it.
            voice.volume = voice.rampTarget;
            voice.rampStep = 0.0f;
        }
        changed = true;
        // Stops the group only below zero, so a fade to exactly 0 leaves it active but silent.
        if (voice.volume < 0.0f) {
            StopGroup(mpVoices[leader].handle);
            return false;
        }
    }
    // A negative ticks-left count holds the level (a segment of negative duration).
    if (voice.envelope && voice.envelopeTicksLeft >= 0) {
        --voice.envelopeTicksLeft;
        voice.envelopeLevel += voice.envelopeStep;
        changed = true;
        if (voice.envelopeTicksLeft <= 0) {
            // All segments have run their time, so the end of the envelope ends the whole group.
            if (voice.envelopeIndex >= voice.envelopeCount) {
                StopGroup(mpVoices[leader].handle);
                return false;
            }
            const EnvelopeSegment& segment = voice.envelope[voice.envelopeIndex++];
            voice.envelopeTicksLeft = segment.duration;
            // From level 0 to target 100 in 10 ticks the step is 655360, 10 whole levels per tick.
            // The 64-bit product keeps the difference from overflowing.
            voice.envelopeStep = segment.duration > 0
                                     ? int32_t((int64_t(segment.target) * 65536 - voice.envelopeLevel) / segment.duration)
                                     : 0;
            // A segment of no duration jumps to its target at once, and the next tick loads the
            // segment after it.
            if (segment.duration == 0)
                voice.envelopeLevel = segment.target << 16;
        }
    }
    return changed;
}

void VoicePool::Tick()
{
    // Advances the clock that allocation and release stamps are taken from.
    ++mNow;
    for (uint32_t v = 0; v < mCount; ++v) {
        // Checked as the loop reaches each voice, since an earlier member may have stopped the
        // group during this same tick.
        if (!mpVoices[v].active)
            continue;
        if (TickVoice(v))
            Recompute(v);
    }
}

} // namespace tz::audio::sfx4
