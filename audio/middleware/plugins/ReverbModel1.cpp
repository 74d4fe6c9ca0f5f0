/*
 * Turns reverb time, space size and brightness into delay-line settings, and runs each block
 * through six parallel combs and then one to three all-pass filters. Attribute changes act through
 * OnTimer, which compares the slots with the values of the last build and calls Configure. That
 * derives the distances first, then the delays and dampings that depend on them, then the gains.
 * Process works with the result and outputs silence until mConfigured is set. The filter
 * arithmetic sits in CombProcess and AllPassProcess, which Init attaches to the lines.
 */
#include "audio/middleware/plugins/ReverbModel1.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/ScratchStack.h"
#include "audio/middleware/core/System.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;
constexpr uint32_t kPrimeCount = 1652;
// Turns a distance into a travel time: 12 m gives about 34.8 ms, or 1670.5 frames at 48 kHz.
constexpr float kSecondsPerMetre = 0.002900232f;
// Both the floor of the reverb time and the numerator in the gain formula, so at the floor the
// comb gain is exactly 0 and cannot go negative.
constexpr float kMinimumTime = 0.366f;

// The first 1652 primes, 2 to 13999.
const std::array<uint16_t, kPrimeCount>& Primes()
{
    static const std::array<uint16_t, kPrimeCount> primes = [] {
        std::array<uint16_t, kPrimeCount> p{};
        std::array<bool, 14000> composite{};
        uint32_t count = 0;
        for (uint32_t n = 2; n < 14000 && count < kPrimeCount; ++n) {
            if (composite[n])
                continue;
            p[count++] = uint16_t(n);
            // Smaller multiples were already struck out by smaller primes. The largest square,
            // 13999 x 13999 = 195972001, still fits 32 bits.
            for (uint32_t m = n * n; m < 14000; m += n)
                composite[m] = true;
        }
        return p;
    }();
    return primes;
}

// Damping by distance (0 to 100 m in steps of 12.5) for 10, 25 and 50 kHz.
const float kDampingTable[3][9] = {{0.0f, 0.03f, 0.07f, 0.11f, 0.14f, 0.16f, 0.18f, 0.22f, 0.24f},
                                   {0.0f, 0.12f, 0.23f, 0.30f, 0.35f, 0.40f, 0.43f, 0.46f, 0.50f},
                                   {0.0f, 0.31f, 0.45f, 0.53f, 0.57f, 0.61f, 0.64f, 0.67f, 0.70f}};

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(ReverbModel1); }

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    static_cast<ReverbModel1*>(instance)->Process(renderer);
    return 1;
}

void TimerCallback(void* userData, float) { static_cast<ReverbModel1*>(userData)->OnTimer(); }

// The recursion keeps running on the new tap while the line cross-fades; only the output is
// zeroed. Feeding w[n-1] back through d low-passes the loop, whose gain for a constant signal is g
// / (1 - d).
void CombProcess(DelaySegmentProcessor* self, uint32_t frames, void*, uint32_t, DelaySegment& s)
{
    auto* p = static_cast<ReverbModel1::CombProcessor*>(self);
    const float g = p->mGain, d = p->mDamping, weight = p->mWeight;
    float last = p->mLast;
    for (uint32_t k = 0; k < frames; ++k) {
        // tapNew[k] = w[n - D - 1], tapNew[k + 1] = w[n - D]
        last = s.in[k] + g * s.tapNew[k + 1] + d * last;
        s.mix[k] = last;
        s.out[k] = s.tapOld ? 0.0f : (s.tapNew[k + 1] - d * s.tapNew[k]) * weight;
    }
    // Kept so that the next segment continues from w[n-1] instead of an outdated value.
    p->mLast = last;
}

// mLast lies outside the delay line, so clearing the line alone would leave one old value feeding
// back.
void CombReset(DelaySegmentProcessor* self) { static_cast<ReverbModel1::CombProcessor*>(self)->mLast = 0.0f; }

void AllPassProcess(DelaySegmentProcessor* self, uint32_t frames, void*, uint32_t, DelaySegment& s)
{
    const auto* p = static_cast<ReverbModel1::AllPassProcessor*>(self);
    const float a = p->mGain, scale = p->mScale;
    for (uint32_t k = 0; k < frames; ++k) {
        // window is the share of the old tap: at 1 only tapOld counts, at 0 only tapNew.
        const float tap = s.tapOld ? (1.0f - s.window[k]) * s.tapNew[k] + s.window[k] * s.tapOld[k] : s.tapNew[k];
        s.mix[k] = s.in[k] - a * tap;
        s.out[k] = scale * (a * s.mix[k] + tap);
    }
}

// The all-pass keeps no sample outside its line, so there is nothing to clear.
void AllPassReset(DelaySegmentProcessor*) {}

const FieldInfo kInfo[3] = {
    {"ATTRIBUTE_SETREVERBTIME", "Reverb time", "Time of the reverberation; 0 turns it off.", "seconds", 0.0, 0.366,
     5.0, nullptr, 0},
    {"ATTRIBUTE_SETSPACESIZE", "Space size", "Size of the simulated space.", "meters", 15.0, 2.0, 80.0, nullptr, 0},
    {"ATTRIBUTE_SETBRIGHTNESS", "Brightness", "Divides the damping of the combs.", "N/A", 1.0, 0.0, 100.0, nullptr,
     0}};
const PlugInFieldEntry kFields[] = {{kFieldInput, kFieldFloat, 0.366, 5.0, &kInfo[0], 0},
                                    {kFieldInput, kFieldFloat, 2.0, 80.0, &kInfo[1], 0},
                                    {kFieldInput, kFieldFloat, 0.0, 100.0, &kInfo[2], 0}};
const ChannelConfiguration kChannels[] = {{1, kChannelsStandard}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {
    "Model reverberator: six damped feedback combs and up to three all-pass diffusers."};

} // namespace

ReverbModel1::CombProcessor::CombProcessor() : DelaySegmentProcessor{&CombProcess, &CombReset} {}
ReverbModel1::AllPassProcessor::AllPassProcessor() : DelaySegmentProcessor{&AllPassProcess, &AllPassReset} {}

// Stage has no default constructor, so each array element is listed; changing kCombs or
// kMaxDiffusers means changing these lists too. Without a System the lines get a null allocator.
ReverbModel1::ReverbModel1(const PlugInHeader& header)
    : PlugIn(header),
      mCombs{Stage(header.mpSystem ? header.mpSystem->GetAllocator() : nullptr),
             Stage(header.mpSystem ? header.mpSystem->GetAllocator() : nullptr),
             Stage(header.mpSystem ? header.mpSystem->GetAllocator() : nullptr),
             Stage(header.mpSystem ? header.mpSystem->GetAllocator() : nullptr),
             Stage(header.mpSystem ? header.mpSystem->GetAllocator() : nullptr),
             Stage(header.mpSystem ? header.mpSystem->GetAllocator() : nullptr)},
      mDiffusers{Stage(header.mpSystem ? header.mpSystem->GetAllocator() : nullptr),
                 Stage(header.mpSystem ? header.mpSystem->GetAllocator() : nullptr),
                 Stage(header.mpSystem ? header.mpSystem->GetAllocator() : nullptr)}
{}

PlugInDescriptor& ReverbModel1::Descriptor()
{
    static PlugInDescriptor d = {"ReverbModel1",
                                 &InstanceSize,
                                 &CreatePlugIn<ReverbModel1>,
                                 nullptr,
                                 &RunBlock,
                                 kChannels,
                                 kFields,
                                 nullptr,
                                 &kDocumentation,
                                 nullptr,
                                 FourCC("RM10"),
                                 kPlugInProcessor,
                                 0,
                                 3,
                                 0,
                                 {0, 0},
                                 0,
                                 0};
    return d;
}

// The default reverb time of 0 keeps the output silent until a time is set. Working lengths of the
// lines come later, in Configure, because they depend on the rate and the attributes.
bool ReverbModel1::Init(const void*)
{
    mpAttributes = mSlots;
    mSlots[ATTRIBUTE_SETREVERBTIME].mFloat = 0.0f;
    mSlots[ATTRIBUTE_SETSPACESIZE].mFloat = 15.0f;
    mSlots[ATTRIBUTE_SETBRIGHTNESS].mFloat = 1.0f;
    const uint32_t channels = mOutputChannels;
    mDiffuserCount = channels == 1 ? 1 : channels == 2 || channels == 4 ? 2 : 3;
    for (uint32_t i = 0; i < kCombs; ++i) {
        mCombs[i].mLine.SetProcessor(&mCombProcessors[i]);
        mCombProcessors[i].mWeight = 1.0f / 6.0f;
        if (!mCombs[i].mLine.Allocate(1, 0, 2))
            return false;
    }
    // Gives 2 for one channel, 1 for two, 0.5 for four and 0.4 for six.
    const float scale = channels > 4 ? 2.0f / float(channels - 1) : 2.0f / float(std::max<uint32_t>(channels, 1));
    for (uint32_t i = 0; i < mDiffuserCount; ++i) {
        mDiffusers[i].mLine.SetProcessor(&mDiffuserProcessors[i]);
        mDiffuserProcessors[i].mScale = scale;
        if (!mDiffusers[i].mLine.Allocate(1, 0, 0))
            return false;
    }
    // Registered after the lines are allocated, so OnTimer cannot find them half set up.
    if (mpSystem->AddTimerClient(&mTimer, &TimerCallback, this, "ReverbModel1", 1, 0) != 0)
        return false;
    mTimerRegistered = true;
    return true;
}

void ReverbModel1::Release()
{
    for (Stage& comb : mCombs)
        comb.mLine.Free();
    for (Stage& diffuser : mDiffusers)
        diffuser.mLine.Free();
    // The flag covers an Init that returned before adding the client, and a repeated Release.
    if (mTimerRegistered)
        mpSystem->RemoveTimerClient(&mTimer);
    mTimerRegistered = false;
}

// Spaces the distances evenly from 0.8 to 1.2 times the size, in the rising order CombDelays
// relies on. A size of 15 gives 12, 13.2, 14.4, 15.6, 16.8 and 18.
void ReverbModel1::Distances(float size, float (&distances)[kCombs])
{
    // NaN is the one value unequal to itself; std::clamp would let it through, so it becomes 15
    // first.
    size = std::clamp(size == size ? size : 15.0f, 2.0f, 83.3f);
    float a = 0.8f * size;
    float b = 1.5f * a;
    if (b > 100.0f) {
        b = 100.0f;
        a = 66.666664f;
    }
    const float f = (b - a) * 0.2f;
    for (uint32_t i = 0; i < kCombs - 1; ++i)
        distances[i] = a + float(i) * f;
    distances[kCombs - 1] = b;
}

// Takes the first prime above each travel time in frames: 1670.5 becomes 1693. Different primes
// share no factor, so the echoes of the combs seldom fall on the same frame.
void ReverbModel1::CombDelays(const float (&distances)[kCombs], float rate, uint32_t (&delays)[kCombs])
{
    const auto& primes = Primes();
    const float capped = std::min(rate, 48000.0f);
    // Not set back between combs: the distances rise, so the search goes on from the last prime.
    // Two travel times below the same prime get the same delay.
    uint32_t at = 0;
    for (uint32_t i = 0; i < kCombs; ++i) {
        const float frames = distances[i] * kSecondsPerMetre * capped;
        while (at + 1 < kPrimeCount && float(primes[at]) <= frames)
            ++at;
        uint32_t delay = primes[at];
        // The table ends at 13999, enough for the largest size at 48 kHz (about 13916 frames).
        // Higher rates scale the 48 kHz prime: 1693 becomes 3386 at 96 kHz.
        if (rate > 48000.0f)
            delay = uint32_t(float(delay) * rate / 48000.0f);
        delays[i] = delay;
    }
}

// Blends two rows by rate, then two neighbouring entries by distance; beyond the table its edge
// values hold. At 48 kHz the 25 kHz row weighs 0.08, so the 12.5 m entry is 0.08 x 0.12 + 0.92 x
// 0.31 = 0.2948.
float ReverbModel1::Damping(float distance, float rate)
{
    float row[9];
    auto mixRows = [&row](const float* first, const float* second, float w) {
        for (uint32_t j = 0; j < 9; ++j)
            row[j] = w * first[j] + (1.0f - w) * second[j];
    };
    if (rate <= 10000.0f)
        std::copy(kDampingTable[0], kDampingTable[0] + 9, row);
    else if (rate <= 25000.0f)
        mixRows(kDampingTable[0], kDampingTable[1], (25000.0f - rate) / 15000.0f);
    else if (rate <= 50000.0f)
        mixRows(kDampingTable[1], kDampingTable[2], (50000.0f - rate) / 25000.0f);
    else
        std::copy(kDampingTable[2], kDampingTable[2] + 9, row);
    const float position = std::clamp(distance / 12.5f, 0.0f, 8.0f);
    // Capped at 7 so that row[j + 1] stays inside the row; at 100 m, j is 7 and t is 1, which
    // yields row[8].
    const uint32_t j = std::min<uint32_t>(uint32_t(position), 7);
    const float t = position - float(j);
    return row[j] + t * (row[j + 1] - row[j]);
}

bool ReverbModel1::Configure()
{
    const float rate = mpSystem->GetSampleRate();
    const float size = mSlots[ATTRIBUTE_SETSPACESIZE].mFloat;
    float brightness = mSlots[ATTRIBUTE_SETBRIGHTNESS].mFloat;
    const bool sizeChanged = size != mSize;
    const bool rateChanged = rate != mRate;
    if (sizeChanged)
        Distances(size, mDistances);
    if (sizeChanged || rateChanged)
        CombDelays(mDistances, rate, mCombDelays);
    for (uint32_t i = 0; i < kCombs; ++i)
        mDampings[i] = Damping(mDistances[i], rate);
    const bool brightnessChanged = brightness != mBrightness;
    if (brightnessChanged) {
        brightness = std::max(brightness == brightness ? brightness : 1.0f, mDampings[kCombs - 1] + 0.001f);
        for (uint32_t i = 0; i < kCombs; ++i) {
            DelayLine& line = mCombs[i].mLine;
            if (line.GetRingLength() < mCombDelays[i] + 3 && !line.Resize(mCombDelays[i] + 3))
                return false;
            line.Reset(mCombDelays[i] + 1);
            mCombProcessors[i].mLast = 0.0f;
            mDampings[i] /= brightness;
        }
    }
    const float time = std::max(mSlots[ATTRIBUTE_SETREVERBTIME].mFloat, kMinimumTime);
    // Makes g / (1 - d) equal to 1 - 0.366 / time and keeps g + d below 1 for a finite time, so
    // the feedback dies out. A time of 3.66 and a damping of 0.2 give 0.9 x 0.8 = 0.72.
    for (uint32_t i = 0; i < kCombs; ++i)
        mGains[i] = (1.0f - kMinimumTime / time) * (1.0f - mDampings[i]);
    for (uint32_t i = 0; i < kCombs; ++i) {
        CombProcessor& comb = mCombProcessors[i];
        comb.mDamping = mDampings[i];
        comb.mGain = mGains[i];
        DelayLine& line = mCombs[i].mLine;
        // The comb reads two neighbouring taps, so a D of 1693 means a delay of 1694 and a ring of
        // at least 1696. A ring that is already long enough is kept.
        if (line.GetRingLength() < mCombDelays[i] + 3 && !line.Resize(mCombDelays[i] + 3))
            return false;
        if (line.GetDelay() == 0) // never run: starts at its delay with no cross-fade
            line.Reset(mCombDelays[i] + 1);
        else
            line.SetDelay(mCombDelays[i] + 1);
    }
    // These delays depend on the rate alone, so a new size, time or brightness leaves the
    // diffusers undisturbed.
    if (!mDiffusersConfigured || rateChanged) {
        // Row n - 1 serves n diffusers, and its unused entries are not read. At 48 kHz two
        // diffusers get 320 and 259 frames.
        static const float kDelays[3][3] = {{0.006f}, {0.006666667f, 0.0054f}, {0.006666667f, 0.006f, 0.0054f}};
        static const float kGains[3][3] = {{0.7f}, {0.63f, 0.7777778f}, {0.63f, 0.7f, 0.7777778f}};
        for (uint32_t i = 0; i < mDiffuserCount; ++i) {
            mDiffuserDelays[i] = uint32_t(std::lround(kDelays[mDiffuserCount - 1][i] * rate));
            mDiffuserGains[i] = kGains[mDiffuserCount - 1][i];
            mDiffuserProcessors[i].mGain = mDiffuserGains[i];
            DelayLine& line = mDiffusers[i].mLine;
            if (line.GetRingLength() < mDiffuserDelays[i] + 2 && !line.Resize(mDiffuserDelays[i] + 2))
                return false;
            if (!mDiffusersConfigured)
                line.Reset(mDiffuserDelays[i]);
            else
                line.SetDelay(mDiffuserDelays[i]);
        }
        mDiffusersConfigured = true;
    }
    // Stored only once every line is set. After a failed build the old values remain, so OnTimer
    // tries again as long as the slots differ from them.
    mTime = mSlots[ATTRIBUTE_SETREVERBTIME].mFloat;
    mSize = size;
    mBrightness = mSlots[ATTRIBUTE_SETBRIGHTNESS].mFloat;
    mRate = rate;
    mConfigured = true;
    // The frames each stage takes to fall by 200 dB.
    auto fall = [](float length, float gain) {
        // Each trip round the loop multiplies by gain, so a fall to 10^-10 takes -10 / log10(gain)
        // trips. Length 288 and gain 0.7 give about 18880 frames. A gain of 0 or 1 has no usable
        // logarithm here.
        return gain > 0.0f && gain < 1.0f ? length - length * 10.0f / std::log10(gain) : length;
    };
    uint32_t longest = 0;
    float largest = 0.0f;
    for (uint32_t i = 0; i < mDiffuserCount; ++i) {
        longest = std::max(longest, mDiffuserDelays[i]);
        largest = std::max(largest, mDiffuserGains[i]);
    }
    mDecay = fall(float(mCombDelays[kCombs - 1]), mGains[kCombs - 1]) + fall(float(longest), largest);
    SetDecay(mDecay);
    return true;
}

void ReverbModel1::OnTimer()
{
    const float time = mSlots[ATTRIBUTE_SETREVERBTIME].mFloat;
    // The negated test makes NaN count as off too.
    if (!(time > 0.0f)) {
        // Clears the lines once, on the change to off, so old reverberation does not return later.
        // Storing the time makes the next positive one differ from mTime and call Configure.
        if (mTime > 0.0f) {
            for (uint32_t i = 0; i < kCombs; ++i) {
                mCombs[i].mLine.Reset(mCombDelays[i] + 1);
                mCombProcessors[i].mLast = 0.0f;
            }
            for (uint32_t i = 0; i < mDiffuserCount; ++i)
                mDiffusers[i].mLine.Reset(mDiffuserDelays[i]);
            mTime = time;
        }
        return;
    }
    if (time != mTime || mSlots[ATTRIBUTE_SETSPACESIZE].mFloat != mSize ||
        mSlots[ATTRIBUTE_SETBRIGHTNESS].mFloat != mBrightness || mpSystem->GetSampleRate() != mRate)
        mConfigured = Configure();
}

void ReverbModel1::Process(BlockRenderer& renderer)
{
    const uint32_t channels = std::min<uint32_t>(mOutputChannels, 6);
    // Reads the slot itself, so silence does not have to wait for OnTimer.
    if (!(mSlots[ATTRIBUTE_SETREVERBTIME].mFloat > 0.0f) || !mConfigured) {
        for (uint32_t c = 0; c < channels; ++c)
            std::memset(renderer.Current().Channel(c), 0, kFrames * sizeof(float));
        return;
    }
    ScratchStack& stack = mpSystem->GetScratch();
    auto* scratch = static_cast<float*>(stack.Reserve(kScratchBytes));
    const uint32_t capacity = scratch ? kScratchBytes / sizeof(float) : 0;
    // Combs: their sum goes to channel 0 of the spare buffer.
    const float* input = renderer.Current().Channel(0);
    float* sum = renderer.Spare().Channel(0);
    float combOut[kFrames];
    float* out = combOut;
    for (uint32_t i = 0; i < kCombs; ++i) {
        DelayLine& line = mCombs[i].mLine;
        line.SetScratch(scratch, capacity);
        // The first comb overwrites whatever the spare buffer held; the others go through combOut
        // and are added.
        line.ProcessBlock(kFrames, &input, i == 0 ? &sum : &out, nullptr);
        if (i > 0)
            for (uint32_t k = 0; k < kFrames; ++k)
                sum[k] += combOut[k];
    }
    // The sum becomes the current buffer, and the diffusers may overwrite the old input, which is
    // no longer needed.
    renderer.SwapCurrentAndSpare();
    // Diffusers spread the sum over the outputs.
    const float* u = renderer.Current().Channel(0);
    static const uint8_t kFirst[3][3] = {{0}, {0, 1}, {0, 1, 2}};
    for (uint32_t i = 0; i < mDiffuserCount; ++i) {
        float* target = renderer.Spare().Channel(kFirst[mDiffuserCount - 1][i]);
        DelayLine& line = mDiffusers[i].mLine;
        line.SetScratch(scratch, capacity);
        line.ProcessBlock(kFrames, &u, &target, nullptr);
    }
    auto copy = [&renderer](uint32_t to, uint32_t from) {
        std::memcpy(renderer.Spare().Channel(to), renderer.Spare().Channel(from), kFrames * sizeof(float));
    };
    // Four channels repeat the pair 0 and 1. With six, channel 3 repeats 0, channel 4 repeats 2
    // and channel 5 stays silent.
    if (channels == 4) {
        copy(2, 0);
        copy(3, 1);
    } else if (channels == 6) {
        copy(4, 2);
        copy(3, 0);
        std::memset(renderer.Spare().Channel(5), 0, kFrames * sizeof(float));
    }
    renderer.SwapCurrentAndSpare();
    // Returned after the last ProcessBlock, since all lines share this memory during the block.
    if (scratch)
        stack.Return(scratch);
}

} // namespace tz::audio::plugins
