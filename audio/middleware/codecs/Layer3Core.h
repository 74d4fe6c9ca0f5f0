#pragma once
// One layer-3 decoder core for one or two channels: scale factors, Huffman decoding,
// requantisation, middle/side stereo, reordering, alias reduction, the hybrid filter bank and
// polyphase synthesis, with the histories that carry from granule to granule. Its variants
// differ in the power law and in the synthesis: float, or 16-bit fixed point whose input
// keeps the low 16 bits (plug-in core) or saturates (frame core). Output samples are floats
// at 16-bit scale (full scale 32768), 576 per channel.

#include "audio/middleware/codecs/Layer3Stages.h"

#include <cstdint>

namespace tz::audio::codecs::layer3 {

enum class Synthesis : uint8_t { Float, Fixed16Wrap, Fixed16Saturate };

struct CoreOptions
{
    PowerLaw mPowerLaw = PowerLaw::Octaves;
    Synthesis mSynthesis = Synthesis::Float;
    // The MPEG-2.5 band rows; without them an MPEG-2.5 granule keeps the previous granule's
    // row (the first MPEG-2 row on a new core).
    bool mLowestRates = true;
    // IMDCT, overlap-add, frequency inversion and float synthesis four subbands or four
    // samples at a time in 128-bit vectors (when the buffers are 16-byte aligned); the
    // results equal the scalar path's.
    bool mFourLanes = false;
};

// The polyphase synthesis filter bank of one channel: 18 slots of 32 subband samples (given
// subband-major, 18 per subband) into 576 output samples at 16-bit scale. The 16-bit paths
// scale their input by 16384 to integers (keeping the low 16 bits or saturating), window
// in 16-bit fixed point with 32-bit sums and clamp each output sample. With fourLanes the
// float path transforms four slots and windows four samples at a time in 128-bit vectors
// (when subbands and out are 16-byte aligned), with the scalar path's results.
class PolyphaseSynthesis
{
public:
    explicit PolyphaseSynthesis(Synthesis mode = Synthesis::Float, bool fourLanes = false)
        : mMode(mode), mFourLanes(fourLanes)
    {
        Reset();
    }
    void Reset();
    void Process(const float* subbands, float* out);

private:
    void ProcessScalar(const float* subbands, float* out);
    void ProcessLanes(const float* subbands, float* out);
    void WindowFloat(float* out) const;

    Synthesis mMode;
    bool mFourLanes;
    uint32_t mOffset = 0;
    alignas(16) float mFifo[1024];
    int16_t mFifo16[1024];
};

enum class GranuleResult { Decoded, BadMainData, UnknownRate };

class Layer3Core
{
public:
    explicit Layer3Core(CoreOptions options = {});
    // Clears both histories (a new stream).
    void Reset();
    void ResetSynthesis();
    // Decodes one granule whose side information is header (version, rate, mode and channel
    // fields as read); bits stands at channel 0's main data and ends at or after its last bit.
    // On failure out is silence for this granule (the histories still advance).
    GranuleResult Decode(const GranuleHeader& header, BitReader& bits, float* const out[2]);

private:
    bool DecodeChannel(const GranuleHeader& header, uint32_t ch, BitReader& bits, float* xr);

    const BandTable* BandsOf(const GranuleHeader& header);

    CoreOptions mOptions;
    const BandTable* mpLastBands = nullptr;
    ScaleFactors mScale[2];
    IllegalPositions mIllegal; // of channel 1
    alignas(16) float mHybridHistory[2][kGranuleLines];
    PolyphaseSynthesis mSynthesis[2];
    alignas(16) float mSpectrum[2][kGranuleLines];
    int32_t mValues[kGranuleLines];
};

} // namespace tz::audio::codecs::layer3
