/*
 * Turns raw bytes into checked header structs for granule records, L32 blocks, PCM patches and
 * MPEG audio frames, and works out how far a seek has to move. Each reader clears its output
 * struct before it judges the input, and nothing is kept between calls. ReadGranuleHeader and
 * ReadChannelSideInfo share one BitReader, so the order of their reads is the format itself.
 * PlanSeek counts in granule steps, the unit that the SeekDistance functions turn into bytes.
 */
#include "audio/middleware/codecs/ZoLayer3Format.h"

#include "audio/middleware/codecs/BitReader.h"
#include "Core/AxlKernel/io/ByteOrder.h"

namespace tz::audio::codecs {
namespace {

constexpr uint32_t kGranuleSamples = 576;

// Rows follow the order of MpegVersion, whose values index them directly. There is no fourth
// column, so rate index 3 has to be turned away before a lookup.
constexpr uint32_t kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// Bit rates in kbit/s by [MPEG-1 or not][layer - 1][index].
constexpr uint16_t kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};

} // namespace

// Reads every field before judging any. Both window-switching branches take 22 bits, so a channel
// with unusable values still leaves the reader at the start of the next one. Truncation is tested
// first because the other checks mean nothing on fields that were not there.
GranuleError ReadChannelSideInfo(BitReader& bits, bool mpeg1, GranuleChannelInfo& info)
{
    info = {};
    info.mPart23Length = uint16_t(bits.Read(12));
    info.mBigValues = uint16_t(bits.Read(9));
    info.mGlobalGain = uint16_t(bits.Read(8));
    info.mScalefacCompress = uint16_t(bits.Read(mpeg1 ? 4 : 9));
    info.mWindowSwitching = uint8_t(bits.Read(1));
    if (info.mWindowSwitching) {
        info.mBlockType = uint8_t(bits.Read(2));
        info.mMixedBlock = uint8_t(bits.Read(1));
        info.mTableSelect[0] = uint8_t(bits.Read(5));
        info.mTableSelect[1] = uint8_t(bits.Read(5));
        for (uint8_t& gain : info.mSubblockGain)
            gain = uint8_t(bits.Read(3));
        // Window-switched channels store no region counts, so they are implied: 8 and 12 for
        // unmixed block type 2, otherwise 7 and 13.
        info.mRegion0Count = info.mBlockType == 2 && !info.mMixedBlock ? 8 : 7;
        info.mRegion1Count = uint8_t(20 - info.mRegion0Count);
    } else {
        for (uint8_t& table : info.mTableSelect)
            table = uint8_t(bits.Read(5));
        info.mRegion0Count = uint8_t(bits.Read(4));
        info.mRegion1Count = uint8_t(bits.Read(3));
    }
    info.mPreflag = mpeg1 ? uint8_t(bits.Read(1)) : 0;
    info.mScalefacScale = uint8_t(bits.Read(1));
    info.mCount1TableSelect = uint8_t(bits.Read(1));
    if (bits.Failed())
        return GranuleError::Truncated;
    if (info.mWindowSwitching && info.mBlockType == 0)
        return GranuleError::BlockTypeZero;
    // Big values are counted in pairs, so 288 of them fill the granule, while the 9-bit field can
    // hold up to 511.
    if (info.mBigValues > kGranuleSamples / 2)
        return GranuleError::BigValues;
    // Each count is stored one below its real size, hence the 2: 15 and 5 give 22 and pass, 15 and
    // 6 give 23 and fail.
    if (!info.mWindowSwitching && info.mRegion0Count + info.mRegion1Count + 2 > 22)
        return GranuleError::Regions;
    return GranuleError::None;
}

GranuleError ReadGranuleHeader(const uint8_t* data, size_t bytes, GranuleHeader& header)
{
    header = {};
    BitReader bits(data, bytes);
    const uint32_t version = bits.Read(2);
    header.mVersion = version == 3 ? MpegVersion::Mpeg1 : version == 0 ? MpegVersion::Mpeg25 : MpegVersion::Mpeg2;
    header.mRateIndex = uint8_t(bits.Read(2));
    header.mChannelMode = uint8_t(bits.Read(2));
    header.mModeExtension = uint8_t(bits.Read(2));
    header.mGranule = uint8_t(bits.Read(1));
    if (bits.Failed())
        return GranuleError::Truncated;
    if (header.mRateIndex == 3)
        return GranuleError::BadRate;
    header.mSampleRate = kRates[uint32_t(header.mVersion)][header.mRateIndex];
    header.mChannels = header.mChannelMode == 3 ? 1 : 2;
    const bool mpeg1 = header.mVersion == MpegVersion::Mpeg1;
    if (mpeg1 && header.mGranule == 1)
        for (uint32_t ch = 0; ch < header.mChannels; ++ch)
            header.mScfsi[ch] = uint8_t(bits.Read(4));

    size_t mainBits = 0;
    GranuleError undecodable = GranuleError::None;
    for (uint32_t ch = 0; ch < header.mChannels; ++ch) {
        GranuleChannelInfo& info = header.mChannel[ch];
        const GranuleError error = ReadChannelSideInfo(bits, mpeg1, info);
        // Without complete side information the part lengths are unknown, so the record cannot be
        // measured and mBytes stays 0.
        if (error == GranuleError::Truncated)
            return error;
        // Side information that cannot be decoded still gives the record's length.
        if (error != GranuleError::None && undecodable == GranuleError::None)
            undecodable = error;
        mainBits += info.mPart23Length;
    }
    header.mMainDataBit = bits.BitPosition();
    // Skipping the main data lets the reader's own bounds check cover it. A one-channel MPEG-1
    // granule 0 has 9 + 59 bits before it; with 101 main data bits that makes 169, padded to 176,
    // so mBytes is 22.
    bits.Skip(mainBits);
    bits.AlignToByte();
    if (bits.Failed())
        return GranuleError::Truncated;
    header.mBytes = bits.BitPosition() / 8;
    return undecodable;
}

// The subtraction cannot wrap for a header that ReadL32BlockHeader accepted, since the offset is
// then at most 576. A granule in mode 0 with offset 100 yields 476 samples.
uint32_t L32BlockHeader::OutputSamples() const
{
    if (mHasGranule)
        return mMode == 0 ? kGranuleSamples - mOffset : kGranuleSamples;
    return mMode == 3 ? kGranuleSamples : mPcmCount;
}

bool ReadL32BlockHeader(const uint8_t* data, size_t bytes, uint32_t channels, L32BlockHeader& header)
{
    header = {};
    if (bytes < 2)
        return false;
    const uint32_t first = Zo::IO::LoadBig16(data);
    // The block size counts the header too. In the short form mode, offset and PCM count stay 0,
    // so the block yields a full granule.
    header.mBlockSize = first & 0x0FFF;
    header.mChannelsBit = (first >> 14) & 1;
    if (first & 0x8000) {
        header.mHeaderBytes = 6;
        if (bytes < 6)
            return false;
        const uint32_t word = Zo::IO::LoadBig32(data + 2);
        header.mMode = word >> 30;
        header.mOffset = (word >> 20) & 0x3FF;
        header.mPcmCount = (word >> 10) & 0x3FF;
        header.mPayloadSize = word & 0x3FF;
        header.mHasGranule = header.mPayloadSize != 0;
    } else {
        header.mHeaderBytes = 2;
        if (header.mBlockSize < 2)
            return false;
        header.mPayloadSize = header.mBlockSize - 2;
        header.mHasGranule = true;
    }
    if (header.mBlockSize > bytes)
        return false;
    // The parts may be smaller than the block but not larger. With two channels, 6 header bytes,
    // 54 of payload and 10 PCM frames need 6 + 54 + 40 = 100 bytes.
    if (header.mHeaderBytes + header.mPayloadSize + 2 * header.mPcmCount * channels > header.mBlockSize)
        return false;
    return header.mOffset + header.mPcmCount <= kGranuleSamples;
}

bool ReadStreamPatch(const uint8_t* data, size_t bytes, uint32_t channels, PcmPatch& patch)
{
    patch = {};
    if (bytes < 8)
        return false;
    const int32_t count = int32_t(Zo::IO::LoadBig32(data));
    // The length test above keeps bytes - 8 from wrapping, and the 64-bit product keeps a huge
    // count from wrapping into one that seems to fit.
    if (count < 0 || uint64_t(count) * 2 * channels > bytes - 8)
        return false;
    patch.mCount = uint32_t(count);
    patch.mPosition = int32_t(Zo::IO::LoadBig32(data + 4) & 0x3FFFFFFF);
    // The patch points into the caller's buffer, which must outlive it.
    patch.mpSamples = data + 8;
    patch.mBytes = 8 + patch.mCount * 2 * channels;
    return true;
}

bool ReadPacketPatch(const uint8_t* data, size_t bytes, uint32_t channels, PcmPatch& patch)
{
    patch = {};
    if (bytes < 5 || data[0] != 0xEE)
        return false;
    // The offset is signed and passes unchecked here; the caller must test it against the granule.
    const int32_t offset = int16_t(uint16_t(Zo::IO::LoadBig16(data + 1)));
    const int32_t count = int16_t(uint16_t(Zo::IO::LoadBig16(data + 3)));
    if (count < 0 || size_t(count) * 2 * channels > bytes - 5)
        return false;
    patch.mCount = uint32_t(count);
    patch.mPosition = offset;
    patch.mpSamples = data + 5;
    patch.mBytes = 5 + patch.mCount * 2 * channels;
    return true;
}

bool ReadMpegHeader(uint32_t word, MpegHeader& header)
{
    header = {};
    // Anything above this value has all eleven top bits set.
    if (word <= 0xFFDFFFFFu)
        return false;
    const uint32_t version = (word >> 19) & 3;
    const uint32_t layerBits = (word >> 17) & 3;
    const uint32_t rateIndex = (word >> 12) & 15;
    const uint32_t frequencyIndex = (word >> 10) & 3;
    // These rejections also protect the code below: layer bits 0 would give layer 4, and frequency
    // index 3 would read past the rate row.
    if (version == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || frequencyIndex == 3)
        return false;
    header.mVersion = version == 3 ? MpegVersion::Mpeg1 : version == 2 ? MpegVersion::Mpeg2 : MpegVersion::Mpeg25;
    header.mLayer = uint8_t(4 - layerBits);
    header.mProtected = ((word >> 16) & 1) == 0;
    const bool mpeg1 = header.mVersion == MpegVersion::Mpeg1;
    header.mBitRate = kBitRates[mpeg1 ? 0 : 1][header.mLayer - 1][rateIndex];
    header.mSampleRate = kRates[uint32_t(header.mVersion)][frequencyIndex];
    header.mPadding = uint8_t((word >> 9) & 1);
    header.mChannelMode = uint8_t((word >> 6) & 3);
    header.mModeExtension = uint8_t((word >> 4) & 3);
    if (header.mLayer == 1) {
        header.mFrameBytes = 4 * (12000 * header.mBitRate / header.mSampleRate + header.mPadding) - 4;
        header.mSamples = 384;
    } else {
        // At 128 kbit/s and 44100 Hz this truncates to 417, leaving 413 bytes after the header, or
        // 414 with padding.
        uint32_t length = 144000 * header.mBitRate / header.mSampleRate;
        header.mSamples = 1152;
        if (header.mLayer == 3 && !mpeg1) {
            length = 72000 * header.mBitRate / header.mSampleRate;
            header.mSamples = 576;
        }
        header.mFrameBytes = length + header.mPadding - 4;
    }
    return true;
}

// At a stream start outside mode 1, the 1105 lead-in samples come before sample 0 and are counted
// into the steps. For a = 1000 that gives 3 steps covering 1728 - 1105 = 623 samples, with 377
// left to drop. Without lead-in it gives 1 step and 424 to drop.
SeekPlan PlanSeek(uint32_t a, bool streamStart, uint32_t mode)
{
    SeekPlan plan{};
    uint32_t covered = 0;
    if (streamStart && mode != 1) {
        plan.mStartSkip = a < 47 ? 1105 - kGranuleSamples : 0;
        plan.mSteps = (a + 1105) / kGranuleSamples;
        // A single step ends inside the lead-in and covers no output; 576 - 1105 would wrap. At a
        // = 46 one step leaves 529 of start skip and 46 to drop, while at a = 47 two steps land
        // exactly.
        covered = plan.mSteps <= 1 ? 0 : kGranuleSamples * plan.mSteps - 1105;
    } else {
        plan.mSteps = a / kGranuleSamples;
        covered = kGranuleSamples * plan.mSteps;
    }
    plan.mSeekSkip = a - covered;
    return plan;
}

int64_t SeekDistanceZL31(const uint8_t* table, size_t entries, uint32_t steps)
{
    if (steps > entries || (steps && !table))
        return -1;
    int64_t distance = 0;
    for (uint32_t i = 0; i < steps; ++i)
        distance += Zo::IO::LoadBig16(table + 2 * size_t(i));
    return distance;
}

int64_t SeekDistanceL32(const uint8_t* table, size_t entries, uint32_t steps, const uint8_t* data, size_t bytes,
                        uint32_t pairs)
{
    // Rounding down from steps - 1 leaves between one and ten steps to walk: 20 steps use one
    // table entry and walk ten, 25 use two and walk five.
    const uint32_t whole = steps == 0 ? 0 : (steps - 1) / 10;
    int64_t distance = SeekDistanceZL31(table, entries, whole);
    if (distance < 0)
        return -1;
    for (uint32_t step = 10 * whole; step < steps; ++step)
        for (uint32_t pair = 0; pair < pairs; ++pair) {
            if (uint64_t(distance) + 2 > bytes)
                return -1;
            const uint32_t size = Zo::IO::LoadBig16(data + distance) & 0x0FFF;
            // A size below 2 would not cover the block's own size field, and 0 would keep the walk
            // in place.
            if (size < 2 || uint64_t(distance) + size > bytes)
                return -1;
            distance += size;
        }
    return distance;
}

} // namespace tz::audio::codecs
