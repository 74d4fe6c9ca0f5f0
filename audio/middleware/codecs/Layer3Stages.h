#pragma once
// The stages of layer-3 granule decoding that follow the Huffman decode, as the MPEG-1 and
// MPEG-2 audio standards define them, with this decoder's own arithmetic where it differs:
// the power law by a table or by cubic polynomials per octave, and middle/side with 1/sqrt(2)
// taken as 0.70710677. Spectra are 576 floats: subband sb holds lines 18*sb .. 18*sb+17.
//
// Band rows: 0-2 MPEG-1 (44100, 48000, 32000 Hz), 3-5 MPEG-2 (22050, 24000, 16000 Hz),
// 6-8 MPEG-2.5 (11025, 12000, 8000 Hz).

#include "audio/middleware/codecs/BitReader.h"
#include "audio/middleware/codecs/ZoLayer3Format.h"

#include <cstdint>

namespace tz::audio::codecs::layer3 {

constexpr uint32_t kGranuleLines = 576;

struct BandTable
{
    uint16_t mLong[23];  // long-block band starts, last = end
    uint16_t mShort[14]; // short-block band starts (per window), last = end
};

// The band row of a version and rate index (0..2); null for an index past 2.
const BandTable* Bands(MpegVersion version, uint32_t rateIndex);

enum class PowerLaw : uint8_t {
    Table,   // n^(4/3) from a table of 0..8206
    Octaves, // a table to 31, cubic polynomials per octave above
};

// |x|^(4/3) for 0 <= x <= 8206 by the given method.
float PowerFourThirds(uint32_t x, PowerLaw method);

struct ScaleFactors
{
    uint8_t mLong[22];
    uint8_t mShort[13][3];
};

// Reads channel ch's MPEG-1 scale factors from bits. Granule 1 keeps the band groups whose
// scfsi bit is set from the values already in sf (granule 0's). Returns the bits read, or -1
// when they pass the reader's end.
int32_t ReadScaleFactorsMpeg1(BitReader& bits, const GranuleChannelInfo& info, uint32_t granule, uint32_t scfsi,
                              ScaleFactors& sf);

// Requantises the 576 quantised values into xr. The short-block part of values is ordered
// band, window, line as it is coded.
void Requantise(const int32_t* values, float* xr, const GranuleChannelInfo& info, const ScaleFactors& sf,
                const BandTable& bands, bool mpeg1, PowerLaw method);

// Middle/side to left/right over count lines.
void MidSide(float* left, float* right, uint32_t count);

// The intensity positions of channel 1 that mean "not intensity coded" (7 in MPEG-1; in
// MPEG-2 the largest value the band's scale-factor length can hold, none for a length of 0).
constexpr uint8_t kNoIllegalPosition = 0xFF;

struct IllegalPositions
{
    uint8_t mLong[22];
    uint8_t mShort[13];
};

// Joint stereo of a granule in coded order (before reordering): middle/side when ms is set
// for the lines below the intensity bound (all lines without intensity), and intensity
// stereo from the band above channel 1's last non-zero band when is is set (per window for
// short blocks; band 0 counts as non-zero in a channel or window without any). Channel 1's side
// information, scale factors (the positions) and illegal positions choose the bands;
// intensityScale is bit 0 of channel 1's scalefac_compress (MPEG-2).
void JointStereo(float* left, float* right, const GranuleChannelInfo& info, const ScaleFactors& positions,
                 const IllegalPositions& illegal, const BandTable& bands, bool mpeg1, bool ms, bool is,
                 uint32_t intensityScale);

// Puts the short-block lines (all bands of a short block; from band 3 of a mixed block) from
// band, window, line order into band, line, window order, so each subband's 18 lines hold six
// triples of the three windows.
void Reorder(float* xr, const GranuleChannelInfo& info, const BandTable& bands);

// Alias reduction across the subband boundaries (none for short blocks, the first only for
// mixed blocks).
void Antialias(float* xr, const GranuleChannelInfo& info);

// IMDCT, windowing and overlap-add with history (576 floats, kept between granules), then
// frequency inversion. Turns xr (frequency lines) into 18 time samples per subband in place.
// With fourLanes, and xr and history 16-byte aligned, four subbands go through at a time in
// 128-bit vectors; the results equal the scalar path's.
void Hybrid(float* xr, float* history, const GranuleChannelInfo& info, bool fourLanes = false);

} // namespace tz::audio::codecs::layer3
