/*
 * Decodes a bit-packed linear-prediction stream into float samples. Feed attaches a block of
 * input, and Read decodes a frame whenever the previous one is used up: pulses and a pitch
 * predictor form the excitation, which a 12th-order all-pole filter turns into sound. Lattice
 * coefficients, filter memory, excitation history and the gain table carry over from block to
 * block, so blocks must be fed in order, each after the samples announced for the one before have
 * been read.
 */
#include "audio/middleware/sfx4/LpcDecoder.h"

#include <algorithm>
#include <cstring>

namespace tz::audio::sfx4 {

namespace {

constexpr int32_t kSubframe = 108;
constexpr uint8_t kPatchMarker = 0xEE;

// Magnitudes of the coefficient table, largest first.
constexpr float kMagnitudes[31] = {
    0.996776f, 0.990327f, 0.983879f, 0.977431f, 0.970982f, 0.964534f, 0.958085f, 0.951637f,
    0.930754f, 0.90496f,  0.879167f, 0.853373f, 0.827579f, 0.801786f, 0.775992f, 0.750198f,
    0.724405f, 0.698611f, 0.670635f, 0.619048f, 0.56746f,  0.515873f, 0.464286f, 0.412698f,
    0.361111f, 0.309524f, 0.257937f, 0.206349f, 0.154762f, 0.103175f, 0.051587f,
};

// Table A: 0, the negatives in increasing order, 0, the positives in increasing order.
struct CoefficientTable
{
    float a[64];
    // Gives a[1] = -0.996776 up to a[31] = -0.051587, then a[33] = 0.051587 up to a[63] =
    // 0.996776.
    constexpr CoefficientTable() : a()
    {
        a[0] = 0.0f;
        a[32] = 0.0f;
        for (int i = 0; i < 31; ++i) {
            a[1 + i] = -kMagnitudes[i];
            a[33 + i] = kMagnitudes[30 - i];
        }
    }
};
constexpr CoefficientTable kTable;

// Direct-form coefficients c[0..11] (c1..c12) of the all-pole lattice k[0..11]: its impulse
// response h[1..12] by running the lattice, then c solved from h.
void DirectForm(const float* k, float* c)
{
    float b[13] = {}; // b(m)[n - 1], m = 0..12
    float h[13];
    for (int n = 0; n <= 12; ++n) {
        float f = n == 0 ? 1.0f : 0.0f;
        float next[13];
        // Runs from the last stage down, and next is kept apart from b, because every stage needs
        // the delayed values of the previous sample.
        for (int m = 12; m >= 1; --m) {
            f = f - k[m - 1] * b[m - 1];
            next[m] = b[m - 1] + k[m - 1] * f;
        }
        next[0] = f;
        std::memcpy(b, next, sizeof b);
        h[n] = f;
    }
    for (int n = 1; n <= 12; ++n) {
        float acc = h[n];
        for (int i = 1; i < n; ++i)
            acc -= c[i - 1] * h[n - i];
        c[n - 1] = acc;
    }
}

} // namespace

LpcDecoder::LpcDecoder() = default;

const uint8_t* LpcDecoder::Take(size_t n)
{
    // All or nothing: when too few bytes are left, the rest is discarded, so later calls fail as
    // well. mPosition never passes mBytes, which keeps the subtraction from wrapping.
    if (mBytes - mPosition < n) {
        mPosition = mBytes;
        return nullptr;
    }
    const uint8_t* p = mData + mPosition;
    mPosition += n;
    return p;
}

// Reads the lowest bits of each byte first: from 0xB4, two reads of 4 bits give 4 and then 11.
// Past the end of the input zero bits are supplied, so decoding of a short block still finishes.
uint32_t LpcDecoder::Bits(uint32_t n)
{
    while (mCount < n) {
        const uint32_t byte = mPosition < mBytes ? mData[mPosition++] : 0;
        mBits |= byte << mCount;
        mCount += 8;
    }
    const uint32_t value = mBits & ((1u << n) - 1);
    mBits >>= n;
    mCount -= n;
    return value;
}

// Refused while samples of the previous block are undelivered. The count given here is in samples,
// as Read subtracts what it delivers, and what is left of the last decoded frame is dropped.
int32_t LpcDecoder::Feed(const uint8_t* data, size_t bytes, uint32_t frames)
{
    if (!data || mFramesLeft > 0)
        return -1;
    mData = data;
    mBytes = bytes;
    mPosition = 0;
    mBits = 0;
    mCount = 0;
    mFramesLeft = frames;
    mFrameLeft = 0;
    // The marker is a whole byte ahead of the packed bits, so it has to be taken before ReadHeader
    // starts the bit reader.
    if (mMarkers) {
        const uint8_t* marker = Take(1);
        mPatchPending = marker && *marker == kPatchMarker;
    }
    if (mHeaderExpected)
        ReadHeader();
    return 0;
}

void LpcDecoder::ReadHeader()
{
    mHalfRate = Bits(1) != 0;
    // Ranges from 17 to 32, and is compared with the first coefficient index of each frame.
    mModeThreshold = 32 - int32_t(Bits(4));
    // The gains form a geometric series. With both fields 0 they start 8, 8.32, 8.6528.
    mGain[0] = float(Bits(4) + 1) * 8.0f;
    const float growth = 1.04f + 0.001f * float(Bits(6));
    for (int i = 1; i < 64; ++i)
        mGain[i] = mGain[i - 1] * growth;
    std::memset(mK, 0, sizeof mK);
    std::memset(mSynthesis, 0, sizeof mSynthesis);
    std::memset(mHistory, 0, sizeof mHistory);
    mHeaderExpected = false;
}

// Fills one subframe with integer pulses. Mode 0 knows only 0, -2 and +2 (0, 10, 11). Mode 1 uses
// variable-length codes whose meaning depends on state, which is 1 after a pulse of magnitude 2 or
// more.
void LpcDecoder::DecodePulses(float* pulses, int32_t mode, int32_t start, int32_t stride)
{
    int32_t position = start;
    int32_t state = 0;
    while (position < kSubframe) {
        int32_t value = 0;
        if (mode == 0) {
            if (Bits(1))
                value = Bits(1) ? 2 : -2;
        } else if (Bits(1) == 0) {
            // 00 is 0 in both states; 01 is -1 in state 0, 010 / 011 are -1 / +1 in state 1.
            if (Bits(1))
                value = state == 0 ? -1 : (Bits(1) ? 1 : -1);
            state = 0;
        } else if (state == 0 && Bits(1) == 0) {
            value = 1; // 10
        } else {
            // The magnitude ladder: 2 plus the 1 bits before a 0 (up to four), then a sign;
            // five 1 bits lead to an escape (0) or a zero run (1).
            int32_t ones = 0;
            // In state 0 the ladder follows 11, in state 1 a single 1. From state 0, 11 10 1 reads
            // as one step and a plus sign, which is +3.
            while (ones < 5 && Bits(1))
                ++ones;
            if (ones < 5) {
                value = Bits(1) ? 2 + ones : -(2 + ones);
                state = 1;
            } else if (Bits(1) == 0) {
                int32_t magnitude = 7;
                while (Bits(1) && magnitude < 1 << 20)
                    ++magnitude;
                value = Bits(1) ? magnitude : -magnitude;
                state = 1;
            } else {
                // A run covers 7 to 70 pulse positions and is cut at the end of the subframe.
                const int32_t run = int32_t(Bits(6)) + 7;
                for (int32_t i = 0; i < run && position < kSubframe; ++i) {
                    pulses[position] = 0.0f;
                    position += stride;
                }
                state = 0;
                continue;
            }
        }
        pulses[position] = float(value);
        position += stride;
    }
}

void LpcDecoder::DecodeFrame()
{
    float delta[12];
    int32_t first = 0;
    for (int j = 0; j < 12; ++j) {
        const uint32_t index = Bits(j < 4 ? 6 : 5);
        if (j == 0)
            first = int32_t(index);
        // The first four coefficients use the whole table. The others have 5 bits and reach
        // entries 16 to 47, which is -0.750198 to 0.724405.
        const float target = j < 4 ? kTable.a[index] : kTable.a[16 + index];
        // A quarter of the way to the target; the four filter steps below add it once each.
        delta[j] = (target - mK[j]) / 4.0f;
    }
    const int32_t mode = first < mModeThreshold ? 1 : 0;
    mLastMode = mode;

    for (int32_t s = 0; s < 4; ++s) {
        // The lag is 108 to 363, never shorter than a subframe, so the prediction reads only
        // excitation that is already finished.
        const int32_t lag = kSubframe + int32_t(Bits(8));
        const float pitchGain = float(Bits(4)) / 15.0f;
        float gain = mGain[Bits(6)];
        int32_t phase = 0, fill = 1;
        if (mHalfRate) {
            phase = int32_t(Bits(1));
            fill = int32_t(Bits(1));
        }
        // Five zero guard values on each side for the half-rate interpolation.
        float padded[5 + kSubframe + 5] = {};
        float* pulses = padded + 5;
        DecodePulses(pulses, mode, mHalfRate ? phase : 0, mHalfRate ? 2 : 1);
        if (mHalfRate && fill == 0) {
            // Fills the positions between the coded pulses from three neighbours on each side. The
            // reach of 5 is what the guard values cover.
            for (int32_t n = 1 - phase; n < kSubframe; n += 2)
                pulses[n] = 0.59738594f * (pulses[n - 1] + pulses[n + 1]) -
                            0.11459156f * (pulses[n - 3] + pulses[n + 3]) +
                            0.01803268f * (pulses[n - 5] + pulses[n + 5]);
            gain = gain * 0.5f;
        }
        float* e = mFrame + kSubframe * s;
        for (int32_t i = 0; i < kSubframe; ++i) {
            // Back into this frame, or into the history; further back than the history
            // reaches counts as silence.
            const int32_t back = kSubframe * s + i - lag;
            float past = 0.0f;
            if (back >= 0)
                past = mFrame[back];
            else if (back >= -kHistorySamples)
                past = mHistory[kHistorySamples + back];
            e[i] = gain * pulses[i] + pitchGain * past;
        }
    }
    // Saved before the synthesis below overwrites mFrame, because the pitch predictor works on the
    // excitation and not on the output.
    std::memcpy(mHistory, mFrame + kFrameSamples - kHistorySamples, sizeof mHistory);

    // The filter moves to its new coefficients in steps at samples 0, 12, 24 and 36, then stays
    // there for the rest of the frame.
    static constexpr int32_t kSteps[5] = {0, 12, 24, 36, kFrameSamples};
    for (int step = 0; step < 4; ++step) {
        for (int j = 0; j < 12; ++j)
            mK[j] += delta[j];
        float c[12];
        DirectForm(mK, c);
        for (int32_t n = kSteps[step]; n < kSteps[step + 1]; ++n) {
            float y = mFrame[n];
            for (int i = 0; i < 12; ++i)
                y += c[i] * mSynthesis[i];
            std::memmove(mSynthesis + 1, mSynthesis, sizeof(float) * 11);
            mSynthesis[0] = y;
            mFrame[n] = y;
        }
    }
}

// Handles the byte-aligned data between frames. The marker read at the end announces the patch
// that follows the next frame, so it is kept in mPatchPending until then.
void LpcDecoder::FinishFrame()
{
    if (!mMarkers)
        return;
    // The bits left in the frame's last byte are dropped.
    mBits = 0;
    mCount = 0;
    if (mPatchPending) {
        const uint8_t* head = Take(4);
        if (head) {
            // Index, count and samples are big-endian. The bytes 00 64 00 02 replace samples 100
            // and 101. Only the output changes; filter memory and history keep the decoded values.
            const uint32_t index = uint32_t(head[0]) << 8 | head[1];
            const uint32_t count = uint32_t(head[2]) << 8 | head[3];
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* sample = Take(2);
                if (!sample)
                    break;
                // Samples beyond the frame are skipped.
                if (index + i < uint32_t(kFrameSamples))
                    mFrame[index + i] = float(int16_t(uint16_t(sample[0] << 8 | sample[1])));
            }
        }
    }
    const uint8_t* marker = Take(1);
    mPatchPending = marker && *marker == kPatchMarker;
}

// Delivers at most what is left of the block, advances the caller's pointer past it and returns
// the number written. A partly used frame stays in mFrame for the next call.
int32_t LpcDecoder::Read(float*& out, int32_t samples)
{
    if (samples <= 0 || mFramesLeft == 0)
        return 0;
    const int32_t wanted = int32_t(std::min<uint32_t>(uint32_t(samples), mFramesLeft));
    int32_t delivered = 0;
    while (delivered < wanted) {
        if (mFrameLeft == 0) {
            DecodeFrame();
            mFrameLeft = kFrameSamples;
            FinishFrame();
        }
        const int32_t take = std::min(mFrameLeft, wanted - delivered);
        std::memcpy(out, mFrame + kFrameSamples - mFrameLeft, sizeof(float) * size_t(take));
        out += take;
        mFrameLeft -= take;
        delivered += take;
    }
    mFramesLeft -= uint32_t(wanted);
    return wanted;
}

// Covers the bit buffer, the rest of the current frame and the header flag only; the input
// position, filter memory and gains are not part of it.
LpcDecoder::ReaderState LpcDecoder::SaveReaderState() const
{
    return ReaderState{mBits, mCount, mFrameLeft, mHeaderExpected};
}

void LpcDecoder::RestoreReaderState(const ReaderState& state)
{
    // The reader never buffers more than a byte and a few bits.
    mCount = std::min<uint32_t>(state.count, 16);
    // Bits ORs new bytes in above mCount, so anything left up there would corrupt the next values.
    mBits = state.bits & ((1u << mCount) - 1);
    // Read derives its copy offset from this value, so it has to stay within one frame.
    mFrameLeft = std::clamp(state.frameLeft, 0, kFrameSamples);
    mHeaderExpected = state.headerExpected;
}

} // namespace tz::audio::sfx4
