/*
 * Turns the coded data of one granule into 576 samples per channel. For each channel,
 * DecodeChannel reads the scale factors and the Huffman-coded values and requantises them into a
 * spectrum. Decode then applies joint stereo, reordering, alias reduction and the hybrid
 * transform, and PolyphaseSynthesis makes the samples. The hybrid history, the synthesis history,
 * the scale factors and the last band table carry over between calls, so granules must arrive in
 * stream order.
 */
#include "audio/middleware/codecs/Layer3Core.h"

#include "audio/middleware/codecs/Layer3Huffman.h"
#include "audio/middleware/codecs/Layer3Lanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tz::audio::codecs::layer3 {
namespace {

// The synthesis window in units of 2^-16, first half; the window is h[min(i, 512 - i)] with
// the sign (-1)^(i / 64).
constexpr int32_t kWindowHalf[257] = {
    0, -1, -1, -1, -1, -1, -1, -2, -2, -2, -2, -3, -3, -4, -4, -5, -5, -6, -7, -7, -8, -9, -10, -11, -13, -14,
    -16, -17, -19, -21, -24, -26, -29, -31, -35, -38, -41, -45, -49, -53, -58, -63, -68, -73, -79, -85, -91, -97,
    -104, -111, -117, -125, -132, -139, -147, -154, -161, -169, -176, -183, -190, -196, -202, -208, -213, -218,
    -222, -225, -227, -228, -228, -227, -224, -221, -215, -208, -200, -189, -177, -163, -146, -127, -106, -83, -57,
    -29, 2, 36, 72, 111, 153, 197, 244, 294, 347, 401, 459, 519, 581, 645, 711, 779, 848, 919, 991, 1064, 1137,
    1210, 1283, 1356, 1428, 1498, 1567, 1634, 1698, 1759, 1817, 1870, 1919, 1962, 2001, 2032, 2057, 2075, 2085,
    2087, 2080, 2063, 2037, 2000, 1952, 1893, 1822, 1739, 1644, 1535, 1414, 1280, 1131, 970, 794, 605, 402, 185,
    -45, -288, -545, -814, -1095, -1388, -1692, -2006, -2330, -2663, -3004, -3351, -3705, -4063, -4425, -4788,
    -5153, -5517, -5879, -6237, -6589, -6935, -7271, -7597, -7910, -8209, -8491, -8755, -8998, -9219, -9416, -9585,
    -9727, -9838, -9916, -9959, -9966, -9935, -9863, -9750, -9592, -9389, -9139, -8840, -8492, -8092, -7640, -7134,
    -6574, -5959, -5288, -4561, -3776, -2935, -2037, -1082, -70, 998, 2122, 3300, 4533, 5818, 7154, 8540, 9975,
    11455, 12980, 14548, 16155, 17799, 19478, 21189, 22929, 24694, 26482, 28289, 30112, 31947, 33791, 35640, 37489,
    39336, 41176, 43006, 44821, 46617, 48390, 50137, 51853, 53534, 55178, 56778, 58333, 59838, 61289, 62684, 64019,
    65290, 66494, 67629, 68692, 69679, 70590, 71420, 72169, 72835, 73415, 73908, 74313, 74630, 74856, 74992, 75038,
};

struct SynthesisTables
{
    float mWindow[512];
    int16_t mWindow16[512]; // window x 2^14
    float mHalves[6][16];   // by log2(N): 1 / (2 cos(pi (2n + 1) / (2N)))
    SynthesisTables()
    {
        for (int i = 0; i < 512; ++i) {
            const int32_t h = kWindowHalf[std::min(i, 512 - i)];
            // Each second run of 64 entries is negated: 64 to 127, 192 to 255 and so on.
            const int32_t d = (i / 64) & 1 ? -h : h;
            mWindow[i] = float(d / 65536.0);
            // From units of 2^-16 to 2^-14 is a division by 4: the peak 75038 becomes 18760, which
            // still fits 16 bits.
            mWindow16[i] = int16_t(std::lround(d / 4.0));
        }
        // Row 0 stays unused, as the one-point transform needs no factor. Row 1 holds 0.5 / cos(pi
        // / 4) = 0.7071.
        for (int log = 1; log <= 5; ++log)
            for (int n = 0; n < (1 << log) / 2; ++n)
                mHalves[log][n] = float(0.5 / std::cos(std::numbers::pi * (2 * n + 1) / (2 << log)));
    }
};

const SynthesisTables& Synth()
{
    // Built at the first call; the language makes this initialisation safe when several threads
    // arrive at once.
    static const SynthesisTables tables;
    return tables;
}

// X[k] = sum_n x[n] cos(pi (2n + 1) k / (2N)) by halving: the even outputs are the N/2-point
// transform of x[n] + x[N - 1 - n], the odd ones the sums of neighbouring outputs of the
// N/2-point transform of (x[n] - x[N - 1 - n]) / (2 cos(pi (2n + 1) / (2N))).
template <uint32_t N, class T>
struct Dct2
{
    // For N = 2 and inputs a and b this gives a + b and 0.7071 (a - b). T may be a float or a
    // vector of lanes, in which case each lane is a transform of its own.
    static void Run(const T* x, T* out, const SynthesisTables& t)
    {
        constexpr uint32_t kHalf = N / 2;
        const float* halves = t.mHalves[std::bit_width(N) - 1];
        T sums[kHalf], differences[kHalf], even[kHalf], odd[kHalf];
        for (uint32_t n = 0; n < kHalf; ++n) {
            sums[n] = x[n] + x[N - 1 - n];
            differences[n] = (x[n] - x[N - 1 - n]) * halves[n];
        }
        Dct2<kHalf, T>::Run(sums, even, t);
        Dct2<kHalf, T>::Run(differences, odd, t);
        for (uint32_t m = 0; m < kHalf; ++m) {
            out[2 * m] = even[m];
            // The last odd output stands alone because its neighbour would be output N/2 of an
            // N/2-point transform, where every cosine is 0.
            out[2 * m + 1] = m + 1 < kHalf ? odd[m] + odd[m + 1] : odd[m];
        }
    }
};

template <class T>
struct Dct2<1, T>
{
    static void Run(const T* x, T* out, const SynthesisTables&) { out[0] = x[0]; }
};

// The 64 matrixed values V[i] = sum_k cos((16 + i)(2k + 1) pi / 64) s[k] from the 32-point
// transform X of s: V[i] = X[16 + i] (i < 16), V[16] = 0, V[32 - i] = -V[i], V[48 + j] =
// -X[j] and V[48 - j] = V[48 + j].
void Matrixed(const float* x, float* v)
{
    // v[0..15] = x[16..31], v[16] = 0, v[17..32] = -x[31..16], v[33..47] = -x[15..1] and
    // v[48..63] = -x[0..15], four at a time.
    for (uint32_t i = 0; i < 16; i += 4) {
        const Lanes high = LoadLanes(x + 16 + i), low = LoadLanes(x + i);
        StoreLanes(v + i, high);
        StoreLanes(v + 48 + i, -low);
        // Reversed: v[32 - i - k] = -x[16 + i + k], v[48 - i - k] = -x[i + k].
        // (The first of these also writes v[48] = -x[0].)
        StoreLanes(v + 29 - i, -__builtin_shufflevector(high, high, 3, 2, 1, 0));
        StoreLanes(v + 45 - i, -__builtin_shufflevector(low, low, 3, 2, 1, 0));
    }
    // None of the stores above reaches v[16]. ProcessScalar passes an uninitialised array, so
    // without this line an undefined value would enter the history.
    v[16] = 0.0f;
}

int16_t Saturate16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }

// A float rounded to the nearest integer, halves away from zero (as llround), held within
// +-2^62. In double, x +- 0.5 is exact for every float x that can round either way.
int64_t RoundToInteger(double x)
{
    x = std::clamp(x, -0x1p62, 0x1p62);
    // The cast cuts toward zero, so 2.5 goes through 3.0 to 3 and -2.5 through -3.0 to -3.
    return int64_t(x < 0.0 ? x - 0.5 : x + 0.5);
}

// The block type counts only while window switching is on; a type 2 without it is treated as a
// long block.
bool ShortBlock(const GranuleChannelInfo& info) { return info.mWindowSwitching && info.mBlockType == 2; }

// MPEG-2 and MPEG-2.5 scale factors: scalefac_compress splits into up to four lengths, each
// for a group of bands; channel 1 of an intensity-coded pair has its own split.
constexpr uint8_t kBandsPerGroup[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},     {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},   {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

// Reads all factors into a flat list first and spreads them over the bands afterwards, so sf and
// illegal keep their old contents when the bits run out. preflag is written in either case.
bool ReadScaleFactorsMpeg2(BitReader& bits, const GranuleChannelInfo& info, bool intensityChannel, ScaleFactors& sf,
                           uint8_t& preflag, IllegalPositions& illegal)
{
    uint32_t sfc = info.mScalefacCompress;
    uint32_t slen[4] = {};
    uint32_t set = 0;
    preflag = 0;
    if (!intensityChannel) {
        if (sfc < 400) {
            // For example 100: 100 >> 4 is 6, giving lengths 6 / 5 = 1 and 6 % 5 = 1, and the low
            // four bits 4 give 1 and 0. A long block then takes 6 + 5 + 5 = 16 bits.
            slen[0] = (sfc >> 4) / 5, slen[1] = (sfc >> 4) % 5, slen[2] = (sfc & 15) >> 2, slen[3] = sfc & 3;
        } else if (sfc < 500) {
            sfc -= 400;
            slen[0] = (sfc >> 2) / 5, slen[1] = (sfc >> 2) % 5, slen[2] = sfc & 3;
            set = 1;
        } else {
            sfc -= 500;
            slen[0] = sfc / 3, slen[1] = sfc % 3;
            set = 2;
            preflag = 1;
        }
    } else {
        // The lowest bit is no part of the lengths; Decode passes it to JointStereo separately.
        sfc >>= 1;
        if (sfc < 180) {
            slen[0] = sfc / 36, slen[1] = (sfc % 36) / 6, slen[2] = sfc % 6;
            set = 3;
        } else if (sfc < 244) {
            sfc -= 180;
            slen[0] = (sfc % 64) >> 4, slen[1] = (sfc % 16) >> 2, slen[2] = sfc % 4;
            set = 4;
        } else {
            sfc -= 244;
            slen[0] = sfc / 3, slen[1] = sfc % 3;
            set = 5;
        }
    }
    // Picks the column of kBandsPerGroup. Its rows add up to 21 for long blocks, to 36 for short
    // ones (12 bands of 3 windows) and to 33 for mixed ones (6 long bands, then 9 bands of 3
    // windows).
    const uint32_t kind = ShortBlock(info) ? (info.mMixedBlock ? 2 : 1) : 0;
    uint8_t read[39 + 8] = {}, most[39 + 8] = {};
    uint32_t n = 0;
    for (uint32_t g = 0; g < 4; ++g)
        for (uint32_t i = 0; i < kBandsPerGroup[set][kind][g]; ++i) {
            // A band without scale-factor bits has no illegal position: its position 0 is
            // intensity coded, as the reference decoders have it.
            most[n] = slen[g] ? uint8_t((1u << slen[g]) - 1) : kNoIllegalPosition;
            read[n++] = uint8_t(bits.Read(slen[g]));
        }
    if (bits.Failed())
        return false;
    // Cleared only after the check, so that bands beyond the ones read have factor 0 and nothing
    // is left from an earlier granule.
    std::memset(&sf, 0, sizeof sf);
    std::memset(&illegal, 0, sizeof illegal);
    uint32_t at = 0;
    if (kind == 0) {
        for (uint32_t b = 0; b < 21; ++b, ++at) {
            sf.mLong[b] = read[at];
            illegal.mLong[b] = most[at];
        }
    } else {
        uint32_t band = 0;
        if (kind == 2) {
            for (uint32_t b = 0; b < 6; ++b, ++at) {
                sf.mLong[b] = read[at];
                illegal.mLong[b] = most[at];
            }
            band = 3;
        }
        for (; band < 12 && at + 3 <= n; ++band) {
            // One limit serves all three windows: past the long bands, group sizes are multiples
            // of 3, so the windows of a band share one length.
            illegal.mShort[band] = most[at];
            for (uint32_t w = 0; w < 3; ++w)
                sf.mShort[band][w] = read[at++];
        }
    }
    return true;
}

} // namespace

Layer3Core::Layer3Core(CoreOptions options)
    : mOptions(options), mSynthesis{PolyphaseSynthesis(options.mSynthesis, options.mFourLanes),
                                    PolyphaseSynthesis(options.mSynthesis, options.mFourLanes)}
{
    Reset();
}

void Layer3Core::Reset()
{
    std::memset(mHybridHistory, 0, sizeof mHybridHistory);
    std::memset(mScale, 0, sizeof mScale);
    ResetSynthesis();
}

// Clears the synthesis histories alone; the hybrid overlap and the scale factors stay, unlike in
// Reset.
void Layer3Core::ResetSynthesis()
{
    mSynthesis[0].Reset();
    mSynthesis[1].Reset();
}

// Without the lowest rates, an MPEG-2.5 header borrows the table of the last successful lookup, or
// the first MPEG-2 one if there was none. Null means that the granule cannot be decoded.
const BandTable* Layer3Core::BandsOf(const GranuleHeader& header)
{
    if (header.mVersion == MpegVersion::Mpeg25 && !mOptions.mLowestRates) {
        if (header.mRateIndex > 2)
            return nullptr;
        return mpLastBands ? mpLastBands : Bands(MpegVersion::Mpeg2, 0);
    }
    const BandTable* bands = Bands(header.mVersion, header.mRateIndex);
    if (bands)
        mpLastBands = bands;
    return bands;
}

bool Layer3Core::DecodeChannel(const GranuleHeader& header, uint32_t ch, BitReader& bits, float* xr)
{
    const GranuleChannelInfo& info = header.mChannel[ch];
    const BandTable* bands = BandsOf(header);
    if (!bands)
        return false;
    const bool mpeg1 = header.mVersion == MpegVersion::Mpeg1;
    const size_t start = bits.BitPosition();
    // The length covers scale factors and Huffman data together: with 1000 bits and 74 used by the
    // factors, 926 are left for the spectrum.
    const size_t part3End = start + info.mPart23Length;
    if (info.mPart23Length > bits.BitsLeft())
        return false;
    // MPEG-2 derives the preflag from the scale-factor field, so it goes into a copy and the
    // caller's header stays as it was.
    GranuleChannelInfo used = info;
    if (mpeg1) {
        // MPEG-1 lets the second granule reuse factors of the first, which is why mScale outlives
        // the call.
        if (ReadScaleFactorsMpeg1(bits, info, header.mGranule, (header.mScfsi[ch]) & 15, mScale[ch]) < 0)
            return false;
        // Sets every byte to 7, the MPEG-1 position that marks a band as not intensity coded.
        std::memset(&mIllegal, 7, sizeof mIllegal);
    } else {
        const bool intensity = ch == 1 && header.mChannelMode == 1 && (header.mModeExtension & 1);
        if (!ReadScaleFactorsMpeg2(bits, info, intensity, mScale[ch], used.mPreflag, mIllegal))
            return false;
    }
    if (bits.BitPosition() > part3End)
        return false;
    if (DecodeSpectrum(bits, part3End, info, *bands, mValues) != HuffmanError::None)
        return false;
    Requantise(mValues, xr, used, mScale[ch], *bands, mpeg1, mOptions.mPowerLaw);
    return true;
}

GranuleResult Layer3Core::Decode(const GranuleHeader& header, BitReader& bits, float* const out[2])
{
    const uint32_t channels = header.mChannels;
    const BandTable* bands = BandsOf(header);
    bool good = bands != nullptr;
    for (uint32_t ch = 0; ch < channels && good; ++ch)
        good = DecodeChannel(header, ch, bits, mSpectrum[ch]);
    // One bad channel silences the whole granule, since the loop above stops at the first failure
    // and later spectra would still hold old lines.
    if (!good)
        for (uint32_t ch = 0; ch < channels; ++ch)
            std::fill(mSpectrum[ch], mSpectrum[ch] + kGranuleLines, 0.0f);
    // mIllegal was last filled by channel 1, the one whose scale factors serve as intensity
    // positions. In the mode extension, bit 1 selects mid/side and bit 0 intensity.
    if (good && channels == 2 && header.mChannelMode == 1 && header.mModeExtension)
        JointStereo(mSpectrum[0], mSpectrum[1], header.mChannel[1], mScale[1], mIllegal, *bands,
                    header.mVersion == MpegVersion::Mpeg1, header.mModeExtension & 2, header.mModeExtension & 1,
                    header.mChannel[1].mScalefacCompress & 1);
    for (uint32_t ch = 0; ch < channels; ++ch) {
        const GranuleChannelInfo& info = header.mChannel[ch];
        if (good) {
            Reorder(mSpectrum[ch], info, *bands);
            Antialias(mSpectrum[ch], info);
        }
        // Runs for a bad granule too, on zeros and with default block settings, so that the
        // overlap and the synthesis history move on by one granule. What this still produces is
        // overwritten with silence below.
        Hybrid(mSpectrum[ch], mHybridHistory[ch], good ? info : GranuleChannelInfo{}, mOptions.mFourLanes);
        mSynthesis[ch].Process(mSpectrum[ch], out[ch]);
        if (!good)
            std::fill(out[ch], out[ch] + kGranuleLines, 0.0f);
    }
    return good ? GranuleResult::Decoded : GranuleResult::BadMainData;
}

void PolyphaseSynthesis::Reset()
{
    std::memset(mFifo, 0, sizeof mFifo);
    std::memset(mFifo16, 0, sizeof mFifo16);
    mOffset = 0;
}

void PolyphaseSynthesis::Process(const float* hybrid, float* out)
{
    // Both paths keep their float history in mFifo at mOffset, so calls may switch between them in
    // mid-stream.
    if (mFourLanes && mMode == Synthesis::Float && Aligned16(hybrid) && Aligned16(out))
        ProcessLanes(hybrid, out);
    else
        ProcessScalar(hybrid, out);
}

void PolyphaseSynthesis::ProcessScalar(const float* hybrid, float* out)
{
    const SynthesisTables& t = Synth();
    const bool fixed = mMode != Synthesis::Float;
    for (uint32_t slot = 0; slot < 18; ++slot) {
        float s[32];
        for (uint32_t sb = 0; sb < 32; ++sb) {
            // The input holds 18 time slots for each subband in turn: slot 5 of subband 2 is at 18
            // * 2 + 5 = 41.
            s[sb] = hybrid[18 * sb + slot];
            if (fixed) {
                const int64_t scaled = RoundToInteger(double(s[sb]) * 16384.0);
                // 2.5 scales to 40960, which wraps to -24576 in the one mode and is held at 32767
                // in the other.
                s[sb] = mMode == Synthesis::Fixed16Wrap ? float(int16_t(uint16_t(uint64_t(scaled))))
                                                        : float(Saturate16(scaled));
            }
        }
        float x[32], v[64];
        Dct2<32, float>::Run(s, x, t);
        Matrixed(x, v);
        // The history runs backwards, with the newest 64 values at the offset and older ones above
        // it. Adding 1024 first keeps the unsigned value from going below 0: after 0 comes 960.
        mOffset = (mOffset + 1024 - 64) & 1023;
        if (!fixed) {
            std::copy(v, v + 64, mFifo + mOffset);
            WindowFloat(out + 32 * slot);
            continue;
        }
        for (uint32_t i = 0; i < 64; ++i)
            mFifo16[mOffset + i] = Saturate16(RoundToInteger(v[i]));
        // Rows 128 i + j and 128 i + 96 + j of the history (j < 32) never wrap: the offset is
        // a multiple of 64.
        uint32_t sums[32] = {}; // 32-bit sums that wrap
        // Each round takes the first half of one 64-value slot and the second half of the next
        // older one: round 1 reads entries 128 to 159 and 224 to 255 from the offset.
        for (uint32_t i = 0; i < 8; ++i) {
            const int16_t* a = mFifo16 + ((mOffset + 128 * i) & 1023);
            const int16_t* b = mFifo16 + ((mOffset + 128 * i + 96) & 1023);
            const int16_t* wa = t.mWindow16 + 64 * i;
            const int16_t* wb = wa + 32;
            for (uint32_t j = 0; j < 32; ++j) {
                sums[j] += uint32_t(int32_t(wa[j]) * a[j]);
                sums[j] += uint32_t(int32_t(wb[j]) * b[j]);
            }
        }
        // Input and window both carry a factor of 2^14, so shifting 2^28 down by 13 leaves 2^15
        // for 1.0, the float path's scale, held here to 16 bits.
        for (uint32_t j = 0; j < 32; ++j)
            out[32 * slot + j] = float(Saturate16(int32_t(sums[j]) >> 13));
    }
}

void PolyphaseSynthesis::WindowFloat(float* out) const
{
    const SynthesisTables& t = Synth();
    float sums[32] = {};
    for (uint32_t i = 0; i < 8; ++i) {
        const float* a = mFifo + ((mOffset + 128 * i) & 1023);
        const float* b = mFifo + ((mOffset + 128 * i + 96) & 1023);
        const float* wa = t.mWindow + 64 * i;
        const float* wb = wa + 32;
        for (uint32_t j = 0; j < 32; ++j) {
            sums[j] += wa[j] * a[j];
            sums[j] += wb[j] * b[j];
        }
    }
    // Brings the samples to the 16-bit range without limiting them, so loud input can exceed
    // 32767.
    for (uint32_t j = 0; j < 32; ++j)
        out[j] = sums[j] * 32768.0f;
}

namespace {

// The window over the history for one slot's 32 samples: the sums side by side, each taking
// its terms in the scalar path's order, four lanes a vector or, where the processor has AVX,
// eight (the same sums).
template <typename V, uint32_t kWidth>
__attribute__((always_inline)) inline void WindowSums(const float* fifo, uint32_t offset, const float* window,
                                                      float* out)
{
    constexpr uint32_t kVectors = 32 / kWidth;
    V sum[kVectors] = {};
    for (uint32_t i = 0; i < 8; ++i) {
        const float* a = fifo + ((offset + 128 * i) & 1023);
        const float* b = fifo + ((offset + 128 * i + 96) & 1023);
        const float* w = window + 64 * i;
        for (uint32_t j = 0; j < kVectors; ++j) {
            // Copying allows any address: the eight-lane type wants 32-byte alignment, while
            // Process checks only for 16.
            V wa, va, wb, vb;
            std::memcpy(&wa, w + kWidth * j, sizeof(V));
            std::memcpy(&va, a + kWidth * j, sizeof(V));
            std::memcpy(&wb, w + 32 + kWidth * j, sizeof(V));
            std::memcpy(&vb, b + kWidth * j, sizeof(V));
            sum[j] += wa * va;
            sum[j] += wb * vb;
        }
    }
    for (uint32_t j = 0; j < kVectors; ++j) {
        const V scaled = sum[j] * 32768.0f;
        std::memcpy(out + kWidth * j, &scaled, sizeof(V));
    }
}

typedef float EightLanes __attribute__((vector_size(32)));

void WindowFourLanes(const float* fifo, uint32_t offset, const float* window, float* out)
{
    WindowSums<Lanes, 4>(fifo, offset, window, out);
}

// May run only on a processor with AVX, so ProcessLanes asks HasEightFloatLanes before choosing
// it. WindowSums has to be inlined here to be compiled for that target.
__attribute__((target("avx"))) void WindowEightLanes(const float* fifo, uint32_t offset, const float* window,
                                                       float* out)
{
    WindowSums<EightLanes, 8>(fifo, offset, window, out);
}

} // namespace

void PolyphaseSynthesis::ProcessLanes(const float* hybrid, float* out)
{
    const SynthesisTables& t = Synth();
    // Four slots a lane each through the 32-point transform, then slot by slot into the
    // history and through the window four samples at a time.
    for (uint32_t first = 0; first < 18; first += 4) {
        const uint32_t count = std::min<uint32_t>(4, 18 - first);
        Lanes s[32], x[32];
        for (uint32_t sb = 0; sb < 32; ++sb) {
            const float* in = hybrid + 18 * sb + first;
            // The last round has only slots 16 and 17. A full load would take in values of the
            // next subband and, at subband 31, read past the 576 inputs; the two spare lanes are
            // zero and their results are not used.
            s[sb] = count == 4 ? LoadLanes(in) : Lanes{in[0], in[1], 0.0f, 0.0f};
        }
        Dct2<32, Lanes>::Run(s, x, t);
        // The four slots' columns through 4 x 4 transpositions: columns[lane] is slot first + lane.
        Lanes columns[4][8];
        for (uint32_t k = 0; k < 32; k += 4) {
            Lanes rows[4] = {x[k], x[k + 1], x[k + 2], x[k + 3]};
            // Before this, each row holds one output for four slots; afterwards it holds four
            // successive outputs of one slot.
            TransposeLanes(rows);
            for (uint32_t lane = 0; lane < 4; ++lane)
                columns[lane][k / 4] = rows[lane];
        }
        const auto window = HasEightFloatLanes() ? WindowEightLanes : WindowFourLanes;
        for (uint32_t lane = 0; lane < count; ++lane) {
            float column[32];
            std::memcpy(column, columns[lane], sizeof(column));
            // Slots go in one at a time and in order, because each window must see its own slot as
            // the newest and no later one. The offset is a multiple of 64, so the 64 values
            // written next never cross the end of the history.
            mOffset = (mOffset + 1024 - 64) & 1023;
            Matrixed(column, mFifo + mOffset);
            window(mFifo, mOffset, t.mWindow, out + 32 * (first + lane));
        }
    }
}

} // namespace tz::audio::codecs::layer3
