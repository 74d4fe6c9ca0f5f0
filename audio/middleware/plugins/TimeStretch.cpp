/*
 * Lengthens or shortens sound by repeating or dropping short pieces where the waveform resembles
 * itself. Pull has to run before Process: it follows the ratio attribute, picks the state, returns
 * the input frames needed and leaves mWanted, mNeeded and mMinFill for Process. Process stores the
 * input in two windows per channel, splices them into a waiting output once both are full, and
 * fills the block from there. When the ratio returns to 1, the held frames are played out first
 * and input then passes through untouched.
 */
#include "audio/middleware/plugins/TimeStretch.h"

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr int32_t kFrames = int32_t(BlockRenderer::kBlockFrames);
// Longest crossfade, in frames, from stretched output back to plain input when the ratio returns
// to 1.
constexpr int32_t kRealign = 16;
// Waiting output per channel, in windows: one splice (at most 2W) after the frames still
// waiting, with room to spare.
constexpr int32_t kOutputWindows = 4;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(TimeStretch); }

int32_t PullFrames(PlugIn* instance, BlockRenderer&, bool, int32_t wanted)
{
    return static_cast<TimeStretch*>(instance)->Pull(wanted);
}

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    return static_cast<TimeStretch*>(instance)->Process(renderer);
}

const EnumerationValue kModes[] = {
    {"MULTICHANNELMODE_INDEPENDENT_CHANNELS", "Independent Channels", "Each channel finds its own points.", 0},
    {"MULTICHANNELMODE_COMBINED_CHANNELS", "Combine Channels", "One point for the summed channels.", 1},
};
const Enumeration kModeEnumeration = {"MultiChannelMode", "How channels are analysed.", 2, kModes};
// The last value of each entry, not its level number, becomes the search step: Efficiency 3 means
// a step of 4 frames.
const EnumerationValue kEfficiencies[] = {
    {"EFFICIENCY_1", "Efficiency 1", nullptr, 1},   {"EFFICIENCY_2", "Efficiency 2", nullptr, 2},
    {"EFFICIENCY_3", "Efficiency 3", nullptr, 4},   {"EFFICIENCY_4", "Efficiency 4", nullptr, 8},
    {"EFFICIENCY_5", "Efficiency 5", nullptr, 12},  {"EFFICIENCY_6", "Efficiency 6", nullptr, 16},
    {"EFFICIENCY_7", "Efficiency 7", nullptr, 20},  {"EFFICIENCY_8", "Efficiency 8", nullptr, 24},
    {"EFFICIENCY_9", "Efficiency 9", nullptr, 28},  {"EFFICIENCY_10", "Efficiency 10", nullptr, 32},
};
const Enumeration kEfficiencyEnumeration = {"Efficiency", "Coarse correlation step in frames.", 10, kEfficiencies};
const FieldInfo kFieldInfos[] = {
    {"windowSize", "Window Size", "Analysis window.", "milliseconds", 9.0, 5.0, 10.0, nullptr, 0},
    {"multiChannelMode", "MultiChannel Mode", "How channels are analysed.", "N/A", 0.0, 0.0, 1.0, &kModeEnumeration,
     0},
    {"efficiency", "Efficiency", "Coarse correlation step.", "N/A", 16.0, 1.0, 32.0, &kEfficiencyEnumeration, 0},
    {"ATTRIBUTE_STRETCHRATIO", "Stretch Ratio", "Output length over input length.", "linear", 1.0, 0.625, 1.75,
     nullptr, 0},
};
const PlugInFieldEntry kFields[] = {
    {kFieldInput, kFieldFloat, 1.0, 15.0, &kFieldInfos[0], 0},
    {kFieldInput, kFieldEnumeration, 0.0, 1.0, &kFieldInfos[1], 0},
    {kFieldInput, kFieldEnumeration, 1.0, 32.0, &kFieldInfos[2], 0},
    {kFieldInput, kFieldFloat, 0.5, 2.0, &kFieldInfos[3], 0},
};
const ChannelConfiguration kChannels[] = {{kChannelsAny, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"Changes the length of a signal without changing its pitch."};

// Correlation of the first window with the one lag frames later, divided by the later one's
// energy. The first window's energy is the same for every lag, so it is left out. An exact repeat
// scores 1, and a repeat at half the level scores 2. Silence at the lag scores 0, which avoids
// dividing by zero.
float Score(const float* x, int32_t w, int32_t lag)
{
    double dot = 0.0, energy = 0.0;
    for (int32_t k = 0; k < w; ++k) {
        dot += double(x[k]) * x[k + lag];
        energy += double(x[k + lag]) * x[k + lag];
    }
    return energy > 0.0 ? float(dot / energy) : 0.0f;
}

} // namespace

PlugInDescriptor& TimeStretch::Descriptor()
{
    static PlugInDescriptor d = {"TimeStretch", &InstanceSize,  &CreatePlugIn<TimeStretch>, &PullFrames, &RunBlock,
                                 kChannels,     kFields,        nullptr,                    &kDocumentation,
                                 nullptr,       FourCC("TSt0"), kPlugInFlowController,      3,
                                 1,             0,              {0, 0},                     0,
                                 0};
    return d;
}

// Rounds to a multiple of 8: remainders 1 to 4 go down, 5 to 7 go up. At 44100 Hz, 9 ms is 396
// frames, remainder 4, which gives 392; 397 would give 400. The result is at least 8, so half a
// window is never zero.
int32_t TimeStretch::WindowLength(float milliseconds, float rate)
{
    int32_t w = int32_t(std::floor(double(milliseconds) * rate * 0.001));
    if (w % 8 != 0)
        w = std::max(w - 5, 0) / 8 * 8 + 8;
    return std::max(w, 8);
}

// Returns the lag, from w/2 to w - 1, at which x best matches its own start; x must hold 2w
// frames. A coarse pass tries every step-th lag, then single frames are tried around the winner.
// With w 432 and step 16 the coarse pass tries 14 lags, 216 to 424. On silence every score is 0,
// the first lag wins and the result is w/2.
int32_t TimeStretch::FindCutPoint(const float* x, int32_t w, int32_t step)
{
    const int32_t h = w / 2;
    const int32_t candidates = (h + step - 1) / step;
    int32_t best = h, bestIndex = 0;
    float bestScore = -1.0f;
    for (int32_t i = 0; i < candidates; ++i) {
        const float score = Score(x, w, h + step * i);
        if (score > bestScore) {
            bestScore = score;
            best = h + step * i;
            bestIndex = i;
        }
    }
    // The last candidate may have less than a full step left below w: with w 432 and step 16 it is
    // 424, and 216 % 16 - 1 = 7 steps reach 431.
    const int32_t forward = bestIndex == candidates - 1 ? h % step - 1 : step - 1;
    int32_t position = best;
    float score = bestScore;
    for (int32_t n = 0; n < forward && position + 1 < w; ++n) {
        const float next = Score(x, w, position + 1);
        if (!(next > score))
            break;
        score = next;
        ++position;
    }
    if (position != best)
        return position;
    // Backwards is tried only if going forwards gained nothing. The first candidate is left out,
    // as a shorter lag would fall below w/2.
    if (bestIndex > 0) {
        for (int32_t n = 0; n < step - 1 && position - 1 >= 1; ++n) {
            const float next = Score(x, w, position - 1);
            if (!(next > score))
                break;
            score = next;
            --position;
        }
    }
    return position;
}

bool TimeStretch::Init(const void* parameters)
{
    mpAttributes = mSlots;
    mSlots[ATTRIBUTE_STRETCHRATIO].mFloat = 1.0f;
    const Parameters p = parameters ? *static_cast<const Parameters*>(parameters) : Parameters{};
    mWindowMs = std::clamp(p.windowSize, 1.0f, 15.0f);
    mMode = p.multiChannelMode >= 1.0f ? MULTICHANNELMODE_COMBINED_CHANNELS : MULTICHANNELMODE_INDEPENDENT_CHANNELS;
    mStep = std::clamp(int32_t(p.efficiency), 1, 32);
    const float rate = mpSystem->GetSampleRate() > 0.0f ? mpSystem->GetSampleRate() : 48000.0f;
    mW = WindowLength(mWindowMs, rate);
    mChannels = std::min<uint32_t>(mOutputChannels, kMaxChannels);
    const size_t w = size_t(mW);
    // One block holds everything: per channel two input windows and four windows of waiting
    // output, then two windows for the channel sum and two of scratch. For 2 channels and w 432
    // that is 2 x 2592 + 1728 = 6912 floats.
    const size_t floats = mChannels * (2 * w + kOutputWindows * w) + 2 * w + 2 * w;
    mpBuffers = mpSystem->GetAllocator()->Alloc(floats * sizeof(float),
                                                "tz::audio::core::TimeStretch - Samples Buffers", 1, 16, 0);
    if (!mpBuffers)
        return false;
    float* p0 = static_cast<float*>(mpBuffers);
    std::memset(p0, 0, floats * sizeof(float));
    for (uint32_t c = 0; c < mChannels; ++c) {
        mChannel[c].window[0] = p0;
        mChannel[c].window[1] = p0 + w;
        mChannel[c].output = p0 + 2 * w;
        p0 += 2 * w + kOutputWindows * w;
    }
    mSum[0] = p0;
    mSum[1] = p0 + w;
    mScratch = p0 + 2 * w;
    return true;
}

void TimeStretch::Release()
{
    if (mpBuffers)
        mpSystem->GetAllocator()->Free(mpBuffers, 0);
    mpBuffers = nullptr;
}

int32_t TimeStretch::Pull(int32_t wanted)
{
    float request = std::clamp(mSlots[ATTRIBUTE_STRETCHRATIO].mFloat, 0.5f, 2.0f);
    // std::clamp lets a NaN through, since its comparisons are all false, so it is caught here
    // before it can reach the accumulators.
    if (std::isnan(request))
        request = 1.0f;
    if (mChannels > 1 && mMode == MULTICHANNELMODE_INDEPENDENT_CHANNELS)
        request = std::clamp(request, 0.75f, 1.5f);
    // Written back so that the attribute shows the ratio in use after limiting.
    mSlots[ATTRIBUTE_STRETCHRATIO].mFloat = request;
    if (request != mRatio) {
        // Only moves to or from exactly 1 change the state. Going from 1.2 to 1.3 keeps the
        // windows, accumulators and waiting output and just takes the new ratio. Leaving 1 starts
        // with empty windows.
        if (request == 1.0f) {
            mState = kReturning;
        } else if (mRatio == 1.0f) {
            mBuffered = 0;
            mWindow = 0;
            for (Channel& c : mChannel)
                c.accumulator = 0.0f, c.fill = 0, c.read = 0;
            mState = kStretching;
        }
        mRatio = request;
    }
    mWanted = std::clamp(wanted, 0, kFrames);
    if (mState == kPassThrough)
        return mWanted;
    mMinFill = mChannel[0].fill;
    for (uint32_t c = 1; c < mChannels; ++c)
        mMinFill = std::min(mMinFill, mChannel[c].fill);
    // Stretching asks for whatever completes both windows, whatever the block size: with w 432
    // that is 864 frames at first and 432 after a lengthening splice, which keeps one window. The
    // other states ask only for what the block still lacks after the held frames.
    mNeeded = mState == kStretching ? 2 * mW - mBuffered : std::max(mWanted - (mBuffered + mMinFill), 0);
    return mNeeded;
}

void TimeStretch::Store(float* const* windows, const float* input, int32_t frames)
{
    // windows[mWindow] is the older window and fills first; the rest goes to the other one. With w
    // 432, mBuffered 400 and 100 frames, 32 complete the older window and 68 start the newer one
    // at offset 0.
    const int32_t first = mBuffered >= mW ? 0 : std::min(frames, mW - mBuffered);
    std::memcpy(windows[mWindow] + mBuffered, input, size_t(first) * sizeof(float));
    std::memcpy(windows[mWindow ^ 1] + (mBuffered - mW + first), input + first, size_t(frames - first) * sizeof(float));
}

// Puts the two windows in time order, as either can be the older one. All callers share the one
// scratch area, so the result holds only until the next call.
const float* TimeStretch::Ordered(float* const* windows)
{
    std::memcpy(mScratch, windows[mWindow], size_t(mW) * sizeof(float));
    std::memcpy(mScratch + mW, windows[mWindow ^ 1], size_t(mW) * sizeof(float));
    return mScratch;
}

void TimeStretch::Append(Channel& channel, const float* data, int32_t count)
{
    // Room is counted from the end of the waiting frames, so frames already read still take up
    // space until they are moved out. What does not fit is dropped.
    const int32_t room = kOutputWindows * mW - (channel.read + channel.fill);
    count = std::clamp(count, 0, room);
    std::memcpy(channel.output + channel.read + channel.fill, data, size_t(count) * sizeof(float));
    channel.fill += count;
}

// Turns two windows at x into output. Lengthening uses up one window and gives w + length frames,
// or w when apply is false; shortening uses up both and gives 2w - length, or 2w. With w 432 and
// length 216, lengthening makes 648 frames from 432 and shortening makes 648 from 864.
void TimeStretch::Splice(Channel& channel, const float* x, bool apply, int32_t length)
{
    std::memmove(channel.output, channel.output + channel.read, size_t(channel.fill) * sizeof(float));
    channel.read = 0;
    const int32_t w = mW;
    float faded[2048];
    float* y = w <= 2048 ? faded : nullptr; // windows are at most 15 ms
    if (mRatio >= 1.0f) {
        if (apply && y) {
            Append(channel, x, length);
            float g = 1.0f;
            // The fade starts at x[length], right after the frames just appended, and ends near
            // x[w - 1], so the next splice, which begins at x[w], joins on smoothly. The frames
            // from length to w are thus heard twice.
            for (int32_t k = 0; k < w; ++k, g -= 1.0f / float(w))
                y[k] = (1.0f - g) * x[k] + g * x[k + length];
            Append(channel, y, w);
        } else {
            Append(channel, x, w);
        }
    } else {
        if (apply && y) {
            float g = 0.0f;
            // The fade starts on x[0] and ends near x[w + length - 1], where the plain copy below
            // takes over, so length frames disappear.
            for (int32_t k = 0; k < w; ++k, g += 1.0f / float(w))
                y[k] = (1.0f - g) * x[k] + g * x[k + length];
            Append(channel, y, w);
            Append(channel, x + w + length, w - length);
        } else {
            Append(channel, x, 2 * w);
        }
    }
}

int32_t TimeStretch::Process(BlockRenderer& renderer)
{
    if (mState == kPassThrough)
        return 1;
    const int32_t w = mW;
    // Input can be shorter than asked for. It is never taken beyond the request or the free space
    // in the windows, so Store cannot run past them.
    const int32_t frames = std::clamp(renderer.GetFramesProduced(), 0, std::min(mNeeded, 2 * w - mBuffered));
    const float rate = renderer.GetProducedRate();
    for (uint32_t c = 0; c < mChannels; ++c) {
        const float* in = c < renderer.GetChannelsProduced() ? renderer.Current().Channel(c) : nullptr;
        if (in)
            Store(mChannel[c].window, in, frames);
        if (mMode == MULTICHANNELMODE_COMBINED_CHANNELS && in) {
            float summed[kFrames];
            for (int32_t k = 0; k < frames; ++k)
                summed[k] = in[k];
            if (c == 0) {
                Store(mSum, summed, frames);
            } else {
                // Add into the sum at the same positions.
                const int32_t first = mBuffered >= w ? 0 : std::min(frames, w - mBuffered);
                for (int32_t k = 0; k < first; ++k)
                    mSum[mWindow][mBuffered + k] += summed[k];
                for (int32_t k = first; k < frames; ++k)
                    mSum[mWindow ^ 1][mBuffered - w + k] += summed[k];
            }
        }
    }
    // Advanced only after all channels are stored, because each channel and the sum use the old
    // count as their write position.
    mBuffered += frames;
    const int32_t wanted = mWanted, minFill = mMinFill;
    int32_t copied = 0, consumed = 0;
    // New output is made only when the waiting frames cannot fill the block, and a splice also
    // needs both windows full.
    if (minFill < wanted && (mState != kStretching || mBuffered >= 2 * w)) {
        if (mState == kStretching || mState == kDraining) {
            for (uint32_t c = 0; c < mChannels; ++c) {
                Channel& ch = mChannel[c];
                std::memcpy(renderer.Spare().Channel(c), ch.output + ch.read, size_t(minFill) * sizeof(float));
                ch.read += minFill;
                ch.fill -= minFill;
            }
            copied = minFill;
        }
        if (mState == kStretching) {
            const bool up = mRatio >= 1.0f;
            bool apply = false;
            int32_t length = 0;
            for (uint32_t c = 0; c < mChannels; ++c) {
                Channel& ch = mChannel[c];
                const bool combined = mMode == MULTICHANNELMODE_COMBINED_CHANNELS;
                if (!combined || c == 0) {
                    length = FindCutPoint(Ordered(combined ? mSum : ch.window), w, mStep);
                    // The accumulator holds frames gained so far minus frames the ratio calls for.
                    // At ratio 1.25 with w 432 and cuts of 216, the target is -108 and a cut would
                    // give +108; the tie counts, so it is applied. The next window starts from 108
                    // - 108 = 0 and a cut would give 216, so it is skipped. Two windows, 864
                    // frames, became 1080, which is 1.25 times as long.
                    const float target = up ? (1.0f - mRatio) * float(w) : 2.0f * float(w) * (1.0f - mRatio);
                    const float candidate = ch.accumulator + target + (up ? float(length) : -float(length));
                    apply = std::fabs(candidate) <= std::fabs(ch.accumulator + target);
                    ch.accumulator = apply ? candidate : ch.accumulator + target;
                }
                // With combined channels, length and apply still hold channel 0's decision here,
                // so every channel is cut at the same place.
                ch.cut = length;
                Splice(ch, Ordered(ch.window), apply, length);
            }
            consumed = up ? w : 2 * w;
        } else if (mState == kReturning) {
            const int32_t part = std::min(mBuffered, w);
            for (uint32_t c = 0; c < mChannels; ++c) {
                Channel& ch = mChannel[c];
                std::memmove(ch.output, ch.output + ch.read, size_t(ch.fill) * sizeof(float));
                ch.read = 0;
                const float* fresh = ch.window[mWindow];
                // Channels that cut on their own can have different amounts waiting. Frames beyond
                // the shared minFill fade into the new input over at most 16 frames, and any
                // further ones are dropped.
                const int32_t extra = std::min({ch.fill - minFill, kRealign, part});
                for (int32_t k = 0; k < extra; ++k) {
                    const float g = float(k + 1) / float(extra + 1);
                    ch.output[minFill + k] = (1.0f - g) * ch.output[minFill + k] + g * fresh[k];
                }
                // The new input is counted from minFill in every channel, so as long as Append has
                // room each ends with minFill + mBuffered frames and the channels are in step
                // again.
                ch.fill = minFill + extra;
                Append(ch, fresh + extra, part - extra);
                Append(ch, ch.window[mWindow ^ 1], mBuffered - part);
            }
            consumed = mBuffered;
            mState = kDraining;
        } else {
            const int32_t part = std::min(mBuffered, w);
            for (uint32_t c = 0; c < mChannels; ++c) {
                Channel& ch = mChannel[c];
                std::memmove(ch.output, ch.output + ch.read, size_t(ch.fill) * sizeof(float));
                ch.read = 0;
                Append(ch, ch.window[mWindow], part);
                Append(ch, ch.window[mWindow ^ 1], mBuffered - part);
            }
            consumed = mBuffered;
        }
    }
    // The channel with the least waiting sets the count, so that all channels put out the same
    // number of frames.
    int32_t fill = mChannel[0].fill;
    for (uint32_t c = 1; c < mChannels; ++c)
        fill = std::min(fill, mChannel[c].fill);
    const int32_t more = std::clamp(std::min(fill, wanted - copied), 0, kFrames - copied);
    for (uint32_t c = 0; c < mChannels; ++c) {
        Channel& ch = mChannel[c];
        std::memcpy(renderer.Spare().Channel(c) + copied, ch.output + ch.read, size_t(more) * sizeof(float));
        ch.read += more;
        ch.fill -= more;
    }
    mBuffered -= consumed;
    // After one window is used up, swapping the roles makes the newer window the older one without
    // copying. When nothing is left, filling starts again at window 0.
    if (consumed == w)
        mWindow ^= 1;
    else if (consumed > 0 && mBuffered == 0)
        mWindow = 0;
    // Draining asks only for what the block lacks, so the waiting output runs out: with 100 frames
    // held and 256 wanted, Pull asks for 156, all 256 go out and the next block passes straight
    // through.
    if (mState == kDraining && mBuffered == 0 && mChannel[0].fill == 0)
        mState = kPassThrough;
    // The block was built in the spare buffer, so the swap makes it the current one in place of
    // the input.
    renderer.SwapCurrentAndSpare();
    renderer.SetProduced(copied + more, uint8_t(mChannels), rate > 0.0f ? rate : mpSystem->GetSampleRate());
    SetDecay(2.0f * float(mBuffered));
    return 1;
}

} // namespace tz::audio::plugins
