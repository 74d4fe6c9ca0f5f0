#pragma once
// The legacy LPC speech decoder: frames of 432 samples from a 12th-order lattice whose
// reflection coefficients move to their new values in four steps over the frame, a pitch
// predictor over a 324-sample excitation history and a pulse excitation.
// Bit stream, least significant bit first:
//   header (when a segment starts): 1 bit half rate, 4 bits v (mode threshold 32 - v),
//     4 bits v (gain[0] = (v + 1) x 8), 6 bits v (gain[i] = gain[i - 1] x (1.04 + 0.001 v));
//   frame: indexes of 6 bits (k1..k4, 64-entry table) and 5 bits (k5..k12, 32 entries), then
//     four subframes of 108 samples: 8 bits lag d (108 + d back), 4 bits pitch gain (/ 15),
//     6 bits gain index, in half rate 1 bit phase and 1 bit fill, then the pulses: a two-state
//     prefix code with escapes and zero runs (mode 1, first index below the threshold) or
//     0 / 10 / 11 for 0 / -2 / +2 (mode 0).
// With markers on, every feed starts with a marker byte, and after every frame the bits left
// in its last byte are dropped and the next byte is the frame's marker; a marker 0xEE
// announces a patch after the next frame (big-endian index, count n, n signed 16-bit samples
// replacing that frame's samples) in place of its marker byte, which follows the patch.
// Samples are floats in 16-bit scale. Reads past the fed bytes see zero bits.

#include <cstddef>
#include <cstdint>

namespace tz::audio::sfx4 {

class LpcDecoder
{
public:
    static constexpr int32_t kFrameSamples = 432;
    static constexpr int32_t kHistorySamples = 324;

    // The bits still buffered, the samples left of the current frame and whether a header
    // comes next.
    struct ReaderState
    {
        uint32_t bits = 0;
        uint32_t count = 0;
        int32_t frameLeft = 0;
        bool headerExpected = true;
    };

    LpcDecoder();

    // Sets the data for the next frames samples; -1 when data is null or samples of an
    // earlier feed remain. Consumes the leading marker byte when markers are on and reads
    // the header when one is expected.
    int32_t Feed(const uint8_t* data, size_t bytes, uint32_t frames);
    // Delivers up to samples samples at out (advanced past them); returns how many.
    int32_t Read(float*& out, int32_t samples);

    ReaderState SaveReaderState() const;
    void RestoreReaderState(const ReaderState& state);
    void SetMarkers(bool on) { mMarkers = on; }

    uint32_t FramesLeft() const { return mFramesLeft; }
    bool HalfRate() const { return mHalfRate; }
    int32_t ModeThreshold() const { return mModeThreshold; }
    // The coding mode of the frame decoded last (1 below the threshold).
    int32_t LastMode() const { return mLastMode; }

private:
    uint32_t Bits(uint32_t n);
    void ReadHeader();
    void DecodeFrame();
    void DecodePulses(float* pulses, int32_t mode, int32_t start, int32_t stride);
    void FinishFrame();
    const uint8_t* Take(size_t n);

    // Bit reader.
    const uint8_t* mData = nullptr;
    size_t mBytes = 0;
    size_t mPosition = 0;
    uint32_t mBits = 0;
    uint32_t mCount = 0;

    bool mHalfRate = false;
    int32_t mModeThreshold = 32;
    int32_t mLastMode = 0;
    float mGain[64] = {};
    float mK[12] = {};
    float mSynthesis[12] = {}; // newest first
    float mHistory[kHistorySamples] = {};
    float mFrame[kFrameSamples] = {};
    int32_t mFrameLeft = 0;
    uint32_t mFramesLeft = 0;
    bool mHeaderExpected = true;
    bool mPatchPending = false;
    bool mMarkers = true;
};

} // namespace tz::audio::sfx4
