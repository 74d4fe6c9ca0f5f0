/*
 * Holds the stages that take a granule from decoded integers to subband samples: scale factors,
 * requantisation, stereo, reordering, alias reduction and the hybrid filter bank. They work on
 * arrays of 576 lines, and their order matters. JointStereo expects short blocks as three runs per
 * band, one for each window, while Hybrid expects the interleaved lines that Reorder makes of
 * them. The constant tables are computed once and shared; what lasts from granule to granule, the
 * scale factors and the overlap history, belongs to the caller.
 */
#include "audio/middleware/codecs/Layer3Stages.h"

#include "audio/middleware/codecs/Layer3Lanes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

namespace tz::audio::codecs::layer3 {
namespace {

constexpr BandTable kBands[9] = {
    // MPEG-1 44100
    {{0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
     {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192}},
    // MPEG-1 48000
    {{0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
     {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192}},
    // MPEG-1 32000
    {{0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
     {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192}},
    // MPEG-2 22050
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
     {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192}},
    // MPEG-2 24000
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192}},
    // MPEG-2 16000
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192}},
    // MPEG-2.5 11025 and 12000 (the last long band runs to 580: lines past 576 are never coded)
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 580},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 164, 194}},
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 580},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 164, 194}},
    // MPEG-2.5 8000
    {{0, 12, 24, 36, 48, 60, 72, 88, 108, 132, 160, 192, 232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576},
     {0, 8, 16, 24, 36, 52, 72, 96, 124, 160, 162, 164, 166, 168}},
};

// Steps added to the long bands' scale factors when the granule sets its preflag, which lets the
// upper bands go beyond what their few scale-factor bits can express.
constexpr uint8_t kPretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

// The octave polynomials c0 + c1 x + c2 x^2 + c3 x^3, by the octave's lower bound 2^(k+5).
constexpr float kOctaves[9][4] = {
    {-9.957941f, 2.649656f, 0.02874168f, -8.144668e-05f},   // 32
    {-25.23117f, 3.343262f, 0.01805004f, -2.544614e-05f},   // 64
    {-63.75303f, 4.215323f, 0.01135327f, -7.982622e-06f},   // 128
    {-146.8075f, 5.185748f, 0.007520478f, -2.867415e-06f},  // 256
    {-369.9318f, 6.533633f, 0.004737604f, -9.031792e-07f},  // 512
    {-932.1697f, 8.231861f, 0.002984504f, -2.844836e-07f},  // 1024
    {-2348.921f, 10.3715f, 0.001880119f, -8.960673e-08f},   // 2048
    {-5918.909f, 13.06727f, 0.001184401f, -2.822435e-08f},  // 4096
    {-14914.72f, 16.46372f, 0.0007461259f, -8.890114e-09f}, // 8192
};

// The largest codable magnitude: 15 plus 13 linbits all set, 15 + 8191.
constexpr uint32_t kLargestValue = 8206;

struct Tables
{
    std::array<float, kLargestValue + 1> mPower{};
    float mAliasCs[8], mAliasCa[8];
    float mWindow[4][36];
    float mPre36[18];     // 1 / (2 cos(pi (2n + 1) / 72))
    float mHalves18[9];   // 1 / (2 cos(pi (2n + 1) / 36))
    float mCos9[9][4];    // cos(pi (2n + 1) k / 18)
    float mCos6[6][6];    // cos(pi/24 (2j + 1)(2k + 1))
    Tables()
    {
        for (uint32_t n = 0; n <= kLargestValue; ++n)
            mPower[n] = float(std::pow(double(n), 4.0 / 3.0));
        // Each pair satisfies cs * cs + ca * ca = 1, so a butterfly is a rotation (with a sign)
        // and keeps the energy of its two lines. For -0.6, cs is about 0.857 and ca about -0.514.
        constexpr double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
        for (int i = 0; i < 8; ++i) {
            const double d = std::sqrt(1.0 + c[i] * c[i]);
            mAliasCs[i] = float(1.0 / d);
            mAliasCa[i] = float(c[i] / d);
        }
        const double pi = std::numbers::pi;
        // Window 1 leads from long to short blocks: a long sine rise, ones for 18 to 23, a short
        // fall for 24 to 29, then zeros. Window 3 is its mirror image. Window 2 fills only 12
        // points, since HybridSubband applies it three times.
        for (int i = 0; i < 36; ++i) {
            const double longWin = std::sin(pi / 36 * (i + 0.5));
            mWindow[0][i] = float(longWin);
            mWindow[1][i] = float(i < 18 ? longWin : i < 24 ? 1.0 : i < 30 ? std::sin(pi / 12 * (i - 18 + 0.5)) : 0.0);
            mWindow[3][i] = float(i < 6 ? 0.0 : i < 12 ? std::sin(pi / 12 * (i - 6 + 0.5)) : i < 18 ? 1.0 : longWin);
            mWindow[2][i] = float(i < 12 ? std::sin(pi / 12 * (i + 0.5)) : 0.0);
        }
        for (int n = 0; n < 18; ++n)
            mPre36[n] = float(0.5 / std::cos(pi * (2 * n + 1) / 72));
        for (int n = 0; n < 9; ++n)
            mHalves18[n] = float(0.5 / std::cos(pi * (2 * n + 1) / 36));
        for (int k = 0; k < 9; ++k)
            for (int n = 0; n < 4; ++n)
                mCos9[k][n] = float(std::cos(pi * (2 * n + 1) * k / 18));
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 6; ++k)
                mCos6[j][k] = float(std::cos(pi / 24 * (2 * j + 1) * (2 * k + 1)));
    }
};

const Tables& Shared()
{
    // Built on the first call, which therefore costs far more than the later ones.
    static const Tables tables;
    return tables;
}

// The block type counts only together with window switching; without it the block is long whatever
// the type says.
bool ShortBlock(const GranuleChannelInfo& info) { return info.mWindowSwitching && info.mBlockType == 2; }

} // namespace

const BandTable* Bands(MpegVersion version, uint32_t rateIndex)
{
    // Index 3 has no row. Layer3FrameStream::Decode sets it on purpose to make a granule fail.
    if (rateIndex > 2)
        return nullptr;
    // MPEG-2 at 24000 Hz is group 1 with index 1, so row 4.
    const uint32_t group = version == MpegVersion::Mpeg1 ? 0 : version == MpegVersion::Mpeg2 ? 1 : 2;
    return &kBands[group * 3 + rateIndex];
}

// Computes x to the power 4/3. Both laws read values below 32 from the table, as the polynomials
// start at 32; above that the octave law gives a close but not identical result.
float PowerFourThirds(uint32_t x, PowerLaw method)
{
    x = std::min(x, kLargestValue);
    if (method == PowerLaw::Table || x < 32)
        return Shared().mPower[x];
    // For x = 100 the bit width is 7, so octave 1 (from 64) applies and gives about 464.15, where
    // the exact power is 464.16. The largest value, 8206, has width 14 and lands on the last row,
    // 8.
    const int octave = std::min(int(std::bit_width(x)) - 6, 8);
    const float* c = kOctaves[octave];
    const float v = float(x);
    return c[0] + v * (c[1] + v * (c[2] + v * c[3]));
}

// Returns the number of bits read, or -1 when the reader ran out. Bands that granule 1 reuses are
// not written, so the caller must pass the same sf that granule 0 filled.
int32_t ReadScaleFactorsMpeg1(BitReader& bits, const GranuleChannelInfo& info, uint32_t granule, uint32_t scfsi,
                              ScaleFactors& sf)
{
    static constexpr uint8_t kSlen[2][16] = {{0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
                                             {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3}};
    const size_t start = bits.BitPosition();
    // One index selects both lengths: 11 gives 3 bits for the lower bands and 1 for the upper
    // ones, so a long block without reuse takes 11 * 3 + 10 * 1 = 43 bits.
    const uint32_t slen1 = kSlen[0][info.mScalefacCompress & 15], slen2 = kSlen[1][info.mScalefacCompress & 15];
    if (ShortBlock(info)) {
        uint32_t sfb = 0;
        if (info.mMixedBlock) {
            for (; sfb < 8; ++sfb)
                sf.mLong[sfb] = uint8_t(bits.Read(slen1));
            sfb = 3;
        }
        for (; sfb < 12; ++sfb)
            for (int w = 0; w < 3; ++w)
                sf.mShort[sfb][w] = uint8_t(bits.Read(sfb < 6 ? slen1 : slen2));
        // The last band has no scale factor in the stream; clearing it keeps an old value from
        // being applied. The same holds for long band 21.
        for (int w = 0; w < 3; ++w)
            sf.mShort[12][w] = 0;
    } else {
        static constexpr uint8_t kGroups[5] = {0, 6, 11, 16, 21};
        for (uint32_t g = 0; g < 4; ++g) {
            // The top bit of scfsi belongs to the first group: scfsi 8 reuses bands 0 to 5 only.
            // Granule 0 has nothing to reuse and reads them all.
            const bool reuse = granule == 1 && (scfsi >> (3 - g) & 1);
            if (reuse)
                continue;
            for (uint32_t sfb = kGroups[g]; sfb < kGroups[g + 1]; ++sfb)
                sf.mLong[sfb] = uint8_t(bits.Read(g < 2 ? slen1 : slen2));
        }
        sf.mLong[21] = 0;
    }
    if (bits.Failed())
        return -1;
    return int32_t(bits.BitPosition() - start);
}

// Each line becomes its sign times its magnitude to the power 4/3, times the global gain, times
// its band's attenuation. With value -8, gain 214, scale factor 2 and multiplier 0.5 that is -(16
// * 2 * 0.5) = -16. A gain of 210 is a factor of one, and four steps double it.
void Requantise(const int32_t* values, float* xr, const GranuleChannelInfo& info, const ScaleFactors& sf,
                const BandTable& bands, bool mpeg1, PowerLaw method)
{
    const double gain = std::exp2((double(info.mGlobalGain) - 210.0) / 4.0);
    const double multiplier = info.mScalefacScale ? 1.0 : 0.5;
    const float* power = Shared().mPower.data();
    const bool table = method == PowerLaw::Table;
    // Without branches on the sign or on zero (0 maps to 0, and a negative value takes the sign
    // bit onto its magnitude): the samples' signs are random, and a branch on them misses often.
    auto value = [&](uint32_t i, double scale) {
        const int32_t q = values[i];
        const uint32_t sign = uint32_t(q) & 0x80000000u;
        // Negating as unsigned is defined for the most negative integer too; the cap then keeps
        // the index inside the power table.
        const uint32_t x = std::min(q < 0 ? 0u - uint32_t(q) : uint32_t(q), kLargestValue);
        const float magnitude = table || x < 32 ? power[x] : PowerFourThirds(x, method);
        xr[i] = float(double(std::bit_cast<float>(std::bit_cast<uint32_t>(magnitude) | sign)) * scale);
    };
    uint32_t longBands = 22;
    if (ShortBlock(info))
        longBands = info.mMixedBlock ? (mpeg1 ? 8 : 6) : 0;
    uint32_t line = 0;
    for (uint32_t sfb = 0; sfb < longBands; ++sfb) {
        const double scale =
            gain * std::exp2(-multiplier * (sf.mLong[sfb] + (info.mPreflag ? kPretab[sfb] : 0)));
        // Some rows end at 580, past the array.
        const uint32_t end = std::min<uint32_t>(bands.mLong[sfb + 1], kGranuleLines);
        for (; line < end; ++line)
            value(line, scale);
    }
    if (longBands == 22)
        return;
    // Short lines lie by band, then window, then frequency, so line simply runs on from the long
    // part. Reorder changes this layout later.
    for (uint32_t sfb = info.mMixedBlock ? 3 : 0; sfb < 13; ++sfb) {
        const uint32_t width = bands.mShort[sfb + 1] - bands.mShort[sfb];
        for (uint32_t w = 0; w < 3; ++w) {
            // Each step of subblock gain divides its window by four, apart from the scale factors.
            const double scale =
                gain * std::exp2(-2.0 * info.mSubblockGain[w] - multiplier * sf.mShort[sfb][w]);
            for (uint32_t f = 0; f < width && line < kGranuleLines; ++f, ++line)
                value(line, scale);
        }
    }
    // At 8000 Hz the short bands end at 3 * 168 = 504; the lines above belong to no band and must
    // not keep old contents.
    for (; line < kGranuleLines; ++line)
        xr[line] = 0.0f;
}

// Rebuilds left and right in place, so both inputs are saved first. The factor, the root of one
// half, keeps the energy: m = s = 1 gives left 1.414 and right 0.
void MidSide(float* left, float* right, uint32_t count)
{
    constexpr float kRoot = 0.70710677f;
    for (uint32_t i = 0; i < count; ++i) {
        const float m = left[i], s = right[i];
        left[i] = (m + s) * kRoot;
        right[i] = (m - s) * kRoot;
    }
}

namespace {

// Left and right factors of an intensity position.
void IntensityFactors(uint32_t position, bool mpeg1, uint32_t intensityScale, float& kl, float& kr)
{
    // The two MPEG-1 factors add up to one: position 0 puts everything right, and position 3, with
    // a tangent of 1, gives each side half.
    if (mpeg1) {
        const double ratio = std::tan(double(position) * std::numbers::pi / 12.0);
        if (position == 6) { // tan(pi/2): everything left
            kl = 1.0f;
            kr = 0.0f;
            return;
        }
        kl = float(ratio / (1.0 + ratio));
        kr = float(1.0 / (1.0 + ratio));
        return;
    }
    // For MPEG-2, odd positions weaken the left side and even ones the right, in growing steps.
    // With the scale bit set, position 3 gives left 0.5 and right 1, and position 4 the reverse.
    const double io = intensityScale ? std::sqrt(0.5) : std::pow(2.0, -0.25);
    if (position == 0) {
        kl = kr = 1.0f;
    } else if (position & 1) {
        kl = float(std::pow(io, double(position + 1) / 2.0));
        kr = 1.0f;
    } else {
        kl = 1.0f;
        kr = float(std::pow(io, double(position) / 2.0));
    }
}

} // namespace

// Works in two passes: the first marks the intensity lines and their factors, the second changes
// the samples. The search for channel 1's last non-zero line must see its spectrum as coded, so
// nothing may be altered before the marking ends. It also reads the short windows as separate
// runs, so it has to come before Reorder.
void JointStereo(float* left, float* right, const GranuleChannelInfo& info, const ScaleFactors& positions,
                 const IllegalPositions& illegal, const BandTable& bands, bool mpeg1, bool ms, bool is,
                 uint32_t intensityScale)
{
    // Per line: whether it is intensity coded (and its factors), else middle/side or as coded.
    bool intensity[kGranuleLines] = {};
    float kl[kGranuleLines], kr[kGranuleLines];
    auto mark = [&](uint32_t from, uint32_t to, uint32_t position, uint32_t illegalPosition) {
        // An illegal position means that the band is not intensity coded; its lines stay unmarked
        // and are handled as middle/side or left as coded.
        if (position == illegalPosition)
            return;
        float l, r;
        IntensityFactors(position, mpeg1, intensityScale, l, r);
        for (uint32_t i = from; i < to && i < kGranuleLines; ++i) {
            intensity[i] = true;
            kl[i] = l;
            kr[i] = r;
        }
    };
    if (is) {
        const bool shortBlock = ShortBlock(info);
        const uint32_t longBands = shortBlock ? (info.mMixedBlock ? (mpeg1 ? 8 : 6) : 0) : 22;
        const uint32_t longEnd = longBands ? std::min<uint32_t>(bands.mLong[longBands], kGranuleLines) : 0;
        // One past channel 1's last non-zero line in the long part. A channel without one
        // counts as if line 0 were non-zero, so band 0 is never intensity coded (as the
        // reference decoders have it); the same holds for each short window.
        uint32_t lastLine = 1;
        for (uint32_t i = 0; i < longEnd; ++i)
            if (right[i] != 0.0f)
                lastLine = i + 1;
        bool shortNonZero = false;
        if (shortBlock) {
            for (uint32_t w = 0; w < 3; ++w) {
                uint32_t lastBand = 0;
                for (uint32_t sfb = info.mMixedBlock ? 3 : 0; sfb < 13; ++sfb) {
                    const uint32_t start = bands.mShort[sfb], width = bands.mShort[sfb + 1] - start;
                    for (uint32_t f = 0; f < width; ++f) {
                        const uint32_t line = 3 * start + w * width + f;
                        if (line < kGranuleLines && right[line] != 0.0f) {
                            lastBand = sfb;
                            shortNonZero = true;
                        }
                    }
                }
                // Each window has its own limit, so the same band can be intensity coded in one
                // window and not in another.
                const uint32_t first = std::max<uint32_t>(lastBand + 1, info.mMixedBlock ? 3 : 0);
                for (uint32_t sfb = first; sfb < 13; ++sfb) {
                    const uint32_t start = bands.mShort[sfb], width = bands.mShort[sfb + 1] - start;
                    const uint32_t from = 3 * start + w * width;
                    const uint32_t band = sfb < 12 ? sfb : 11; // the last band takes the one below's
                    mark(from, from + width, positions.mShort[band][w], illegal.mShort[band]);
                }
            }
        }
        // In a mixed block the short part lies above the long one, so a non-zero short line means
        // that channel 1 still has content above every long band, and none of them is intensity
        // coded.
        if (longBands && !shortNonZero) {
            // From the band after the one holding the last non-zero line.
            uint32_t sfb = 0;
            while (sfb < longBands && bands.mLong[sfb + 1] <= lastLine - 1)
                ++sfb;
            for (++sfb; sfb < longBands; ++sfb) {
                // Band 21 has no position of its own in the stream and takes that of band 20.
                const uint32_t band = sfb < 21 ? sfb : 20;
                mark(bands.mLong[sfb], bands.mLong[sfb + 1], positions.mLong[band], illegal.mLong[band]);
            }
        }
    }
    constexpr float kRoot = 0.70710677f;
    for (uint32_t i = 0; i < kGranuleLines; ++i) {
        // Intensity wins over middle/side. Such a line is carried by channel 0 alone, so right is
        // overwritten from left's old value.
        if (intensity[i]) {
            const float v = left[i];
            left[i] = v * kl[i];
            right[i] = v * kr[i];
        } else if (ms) {
            const float m = left[i], side = right[i];
            left[i] = (m + side) * kRoot;
            right[i] = (m - side) * kRoot;
        }
    }
}

void Reorder(float* xr, const GranuleChannelInfo& info, const BandTable& bands)
{
    if (!ShortBlock(info))
        return;
    float scratch[kGranuleLines];
    for (uint32_t sfb = info.mMixedBlock ? 3 : 0; sfb < 13; ++sfb) {
        const uint32_t start = bands.mShort[sfb], width = bands.mShort[sfb + 1] - start;
        if (3 * (start + width) > kGranuleLines)
            break;
        for (uint32_t w = 0; w < 3; ++w)
            for (uint32_t f = 0; f < width; ++f)
                scratch[3 * f + w] = xr[3 * start + w * width + f];
        std::copy(scratch, scratch + 3 * width, xr + 3 * start);
    }
}

void Antialias(float* xr, const GranuleChannelInfo& info)
{
    // Only boundaries between two long subbands are smoothed: all 31 in a long block, none in a
    // short one, and in a mixed block just the one between subbands 0 and 1.
    uint32_t boundaries = 31;
    if (ShortBlock(info))
        boundaries = info.mMixedBlock ? 1 : 0;
    const Tables& t = Shared();
    // Four butterflies at a time: lines 18 sb + i upwards and 18 sb - 1 - i downwards.
    for (uint32_t sb = 1; sb <= boundaries; ++sb)
        for (uint32_t i = 0; i < 8; i += 4) {
            float* up = xr + 18 * sb + i;
            float* down = xr + 18 * sb - 4 - i;
            const Lanes cs = LoadLanes(t.mAliasCs + i), ca = LoadLanes(t.mAliasCa + i);
            const Lanes b = LoadLanes(up);
            const Lanes d = LoadLanes(down);
            // The lines below the boundary pair up in mirrored order: at the first boundary up
            // holds 18 to 21 and down 14 to 17, reversed here so that 17 meets 18. The result is
            // turned back before it is stored.
            const Lanes a = __builtin_shufflevector(d, d, 3, 2, 1, 0);
            // Both results use the old a and b, which were loaded before either store.
            const Lanes lower = a * cs - b * ca;
            StoreLanes(up, b * cs + a * ca);
            StoreLanes(down, __builtin_shufflevector(lower, lower, 3, 2, 1, 0));
        }
}

namespace {

// X[k] = sum_n x[n] cos(pi (2n + 1) k / 18), n, k < 9: inputs n and 8 - n pair up (sum for
// even k, difference for odd k) around the middle one.
template <class T>
void Dct2Of9(const T* x, T* out, const Tables& t)
{
    T sums[4], differences[4];
    for (uint32_t n = 0; n < 4; ++n) {
        sums[n] = x[n] + x[8 - n];
        differences[n] = x[n] - x[8 - n];
    }
    for (uint32_t k = 0; k < 9; ++k) {
        const T* v = (k & 1) ? differences : sums;
        // The middle input's cosine is cos(pi k / 2), which runs 1, 0, -1, 0: it is added, left
        // out or subtracted without a multiplication.
        T sum = (k & 1) ? T{} : (k & 2) ? -x[4] : x[4];
        for (uint32_t n = 0; n < 4; ++n)
            sum += v[n] * t.mCos9[k][n];
        out[k] = sum;
    }
}

// y[k] = sum_n in[n] cos(pi/72 (2n + 1)(2k + 1)), n, k < 18: the 18-point DCT-II of the input
// scaled by 1 / (2 cos(pi (2n + 1) / 72)) gives each y[k] as the sum of its outputs k and
// k + 1; that DCT-II splits into nine-point ones of the folded sums and scaled differences.
template <class T>
void Dct4Of18(const T* in, T* y, const Tables& t)
{
    T sums[9], differences[9], even[9], odd[9];
    for (uint32_t n = 0; n < 9; ++n) {
        const T low = in[n] * t.mPre36[n], high = in[17 - n] * t.mPre36[17 - n];
        sums[n] = low + high;
        differences[n] = (low - high) * t.mHalves18[n];
    }
    Dct2Of9(sums, even, t);
    Dct2Of9(differences, odd, t);
    T d[18];
    for (uint32_t m = 0; m < 9; ++m) {
        d[2 * m] = even[m];
        // Output 9 of a nine-point DCT-II is zero, since all its cosines are, so the last odd
        // value stands alone. For the same reason y[17] has no second term.
        d[2 * m + 1] = m < 8 ? odd[m] + odd[m + 1] : odd[m];
    }
    for (uint32_t k = 0; k < 17; ++k)
        y[k] = d[k] + d[k + 1];
    y[17] = d[17];
}

// One subband's IMDCT (36 points for window types 0, 1 and 3; three 12-point ones for type
// 2), windowing and overlap-add with its 18 history values. in and out may be the same.
template <class T>
void HybridSubband(const T* in, T* out, T* history, uint32_t window, const Tables& t)
{
    T z[36];
    if (window == 2) {
        for (T& v : z)
            v = T{};
        // Window w covers z from 6 + 6w for 12 points, so the three overlap by half: 6 to 17, 12
        // to 23 and 18 to 29. Hence the += and the cleared z; the six points at either end stay
        // zero.
        for (uint32_t w = 0; w < 3; ++w) {
            T y[6];
            for (uint32_t j = 0; j < 6; ++j) {
                T sum{};
                for (uint32_t k = 0; k < 6; ++k)
                    sum += in[3 * k + w] * t.mCos6[j][k];
                y[j] = sum;
            }
            // The 12-point IMDCT from the six-point DCT-IV by its symmetries.
            for (uint32_t i = 0; i < 12; ++i) {
                // Points 0 to 2 are y[3] to y[5], points 3 to 8 run back from -y[5] to -y[0], and
                // points 9 to 11 are -y[0] to -y[2].
                const T v = i < 3 ? y[i + 3] : i < 9 ? -y[8 - i] : -y[i - 9];
                z[6 + 6 * w + i] += v * t.mWindow[2][i];
            }
        }
    } else {
        T y[18];
        Dct4Of18(in, y, t);
        // The 36-point IMDCT from the 18-point DCT-IV by its symmetries.
        for (uint32_t i = 0; i < 36; ++i) {
            // Same folding as for the short windows: y[9] to y[17], then -y[17] down to -y[0],
            // then -y[0] up to -y[8].
            const T v = i < 9 ? y[i + 9] : i < 27 ? -y[26 - i] : -y[i - 27];
            z[i] = v * t.mWindow[window][i];
        }
    }
    // The first half is completed by the previous granule's second half; this granule's second
    // half waits in the history. The sum must be formed before the history is replaced. Writing
    // out is possible only here, because in may be the same array and z is complete by now.
    for (uint32_t i = 0; i < 18; ++i) {
        out[i] = z[i] + history[i];
        history[i] = z[18 + i];
    }
}

uint32_t WindowOf(const GranuleChannelInfo& info, uint32_t sb)
{
    // The two lowest subbands of a mixed block use the normal long window, the others the short
    // one.
    if (ShortBlock(info))
        return info.mMixedBlock && sb < 2 ? 0 : 2;
    return info.mWindowSwitching ? info.mBlockType : 0;
}

// A band of zero lines (often the top of the spectrum) transforms to zeros: its output is
// the history, which then becomes zero. Returns false, changing nothing, for other bands.
bool SilentBand(float* in, float* history, uint32_t count)
{
    // The whole band is checked before the first write, so a band that turns out not to be silent
    // is still intact for the transform.
    for (uint32_t i = 0; i < count; ++i)
        if (in[i] != 0.0f)
            return false;
    for (uint32_t i = 0; i < count; ++i) {
        in[i] = history[i];
        history[i] = 0.0f;
    }
    return true;
}

// Four subbands of 18 lines as 18 lanes (lane = subband): four lines of the four subbands at a
// time through a 4 x 4 transposition, the last two gathered.
void GatherSubbands(const float* in, Lanes (&lanes)[18])
{
    for (uint32_t i = 0; i < 16; i += 4) {
        Lanes rows[4];
        for (uint32_t lane = 0; lane < 4; ++lane)
            rows[lane] = LoadLanes(in + 18 * lane + i);
        TransposeLanes(rows);
        for (uint32_t k = 0; k < 4; ++k)
            lanes[i + k] = rows[k];
    }
    for (uint32_t i = 16; i < 18; ++i)
        lanes[i] = GatherLanes(in + i, 18);
}

void ScatterSubbands(const Lanes (&lanes)[18], float* out)
{
    for (uint32_t i = 0; i < 16; i += 4) {
        Lanes rows[4] = {lanes[i], lanes[i + 1], lanes[i + 2], lanes[i + 3]};
        TransposeLanes(rows);
        for (uint32_t lane = 0; lane < 4; ++lane)
            StoreLanes(out + 18 * lane + i, rows[lane]);
    }
    for (uint32_t i = 16; i < 18; ++i)
        ScatterLanes(out + i, 18, lanes[i]);
}

void HybridScalar(float* xr, float* history, const GranuleChannelInfo& info, uint32_t end, const Tables& t)
{
    for (uint32_t sb = 0; sb < end; ++sb) {
        float* in = xr + 18 * sb;
        if (!SilentBand(in, history + 18 * sb, 18))
            HybridSubband(in, in, history + 18 * sb, WindowOf(info, sb), t);
        // Frequency inversion: every other sample of the odd subbands changes sign, as the
        // polyphase bank expects. It applies to silent bands too, because their output is the
        // history, which is stored without the inversion.
        if (sb & 1)
            for (uint32_t i = 1; i < 18; i += 2)
                in[i] = -in[i];
    }
}

} // namespace

// Replaces the 576 lines in xr by 18 samples for each of 32 subbands and updates the history for
// the next granule. Buffers that are not 16-byte aligned take the scalar path, whatever fourLanes
// says.
void Hybrid(float* xr, float* history, const GranuleChannelInfo& info, bool fourLanes)
{
    const Tables& t = Shared();
    if (!fourLanes || !Aligned16(xr) || !Aligned16(history)) {
        HybridScalar(xr, history, info, 32, t);
        return;
    }
    // Four subbands a lane each; a mixed block's first four (two long, two short) go alone.
    uint32_t sb = 0;
    // One call of HybridSubband applies a single window to all four lanes, but here subbands 0 and
    // 1 need another window than 2 and 3. From subband 4 on, all windows are equal.
    if (ShortBlock(info) && info.mMixedBlock) {
        HybridScalar(xr, history, info, 4, t);
        sb = 4;
    }
    // sb is a multiple of four, so lanes 1 and 3 are the odd subbands.
    const Lanes oddSigns = {1.0f, -1.0f, 1.0f, -1.0f};
    for (; sb < 32; sb += 4) {
        float* in = xr + 18 * sb;
        float* h = history + 18 * sb;
        if (SilentBand(in, h, 72)) {
            // The same inversion for a silent group, done on the plain array since nothing was
            // gathered.
            for (uint32_t lane = 1; lane < 4; lane += 2)
                for (uint32_t i = 1; i < 18; i += 2)
                    in[18 * lane + i] = -in[18 * lane + i];
            continue;
        }
        Lanes lanes[18], lanesHistory[18];
        GatherSubbands(in, lanes);
        GatherSubbands(h, lanesHistory);
        // The window of the group's first subband holds for all four.
        HybridSubband(lanes, lanes, lanesHistory, WindowOf(info, sb), t);
        for (uint32_t i = 1; i < 18; i += 2)
            lanes[i] *= oddSigns;
        ScatterSubbands(lanes, in);
        ScatterSubbands(lanesHistory, h);
    }
}

} // namespace tz::audio::codecs::layer3
