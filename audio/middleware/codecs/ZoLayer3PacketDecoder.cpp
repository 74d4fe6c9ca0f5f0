/*
 * Decodes packets on demand: SetPacket only stores a pointer, and Read pulls granules through
 * DecodeNext into mGranule, then copies them out. The packet's bytes must therefore stay valid
 * until they are used up. mRead and mAvailable bound the undelivered part of the current granule,
 * and mStartSkip carries the lead-in still to drop across granules and packets.
 */
#include "audio/middleware/codecs/ZoLayer3PacketDecoder.h"

#include "audio/middleware/codecs/BitReader.h"

#include <algorithm>

namespace tz::audio::codecs {
namespace {

constexpr uint32_t kGranule = 576;
constexpr uint32_t kLeadIn = 1105;

} // namespace

ZoLayer3PacketDecoder::ZoLayer3PacketDecoder(uint32_t channels)
    : mCore({layer3::PowerLaw::Table, layer3::Synthesis::Fixed16Wrap, true}), mChannels(std::min(channels, 2u))
{
}

int32_t ZoLayer3PacketDecoder::SetPacket(const uint8_t* data, int32_t length, int32_t samples)
{
    // A packet stopped by its sample limit with bytes or samples left over keeps the next one out
    // until Reset.
    if (mBytesLeft > 0 || mAvailable > mRead)
        return -1;
    if (length < 10)
        return -2;
    mpData = data;
    mBytesLeft = size_t(length);
    mLimit = samples < 0 ? -1 : samples;
    mAvailable = mRead = 0;
    return 0;
}

// Neither the core nor mStartSkip is touched here; mStreamStart makes DecodeNext call Open, which
// sets up both.
void ZoLayer3PacketDecoder::Reset()
{
    mpData = nullptr;
    mBytesLeft = 0;
    mLimit = -1;
    mAvailable = mRead = 0;
    mStreamStart = true;
}

int32_t ZoLayer3PacketDecoder::Open(const uint8_t* record)
{
    if (!record)
        return -1;
    mCore.ResetSynthesis();
    mStartSkip = kLeadIn;
    mStreamStart = false;
    return 0;
}

bool ZoLayer3PacketDecoder::DecodeNext()
{
    // Dropping the remaining bytes lets SetPacket accept the next packet.
    auto endPacket = [this] {
        mBytesLeft = 0;
        return false;
    };
    if (mBytesLeft < 2)
        return endPacket();
    const uint8_t* record = mpData + 1;
    if (mStreamStart)
        Open(record);
    float* const granule[2] = {mGranule[0], mGranule[1]};
    GranuleHeader header;
    const GranuleError error = ReadGranuleHeader(record, mBytesLeft - 1, header);
    if (error == GranuleError::Truncated || error == GranuleError::BadRate || header.mChannels != mChannels)
        return endPacket();
    if (error == GranuleError::None) {
        BitReader bits(record, header.mBytes);
        bits.Skip(header.mMainDataBit);
        mCore.Decode(header, bits, granule);
    } else {
        // The core is not run for an undecodable record, but mBytes is valid, so the records after
        // it can still be reached.
        for (uint32_t ch = 0; ch < mChannels; ++ch)
            std::fill(granule[ch], granule[ch] + kGranule, 0.0f);
    }
    size_t used = 1 + header.mBytes;
    if (used < mBytesLeft && mpData[used] == 0xEE) {
        PcmPatch patch;
        if (!ReadPacketPatch(mpData + used, mBytesLeft - used, mChannels, patch))
            return endPacket();
        // Offset 100 starts the patch at sample 476 and leaves room for 100 frames. A negative
        // offset puts the start beyond 576 and fails the range test.
        const int64_t first = int64_t(kGranule) - patch.mPosition;
        if (first < 0 || first + int64_t(patch.mCount) > int64_t(kGranule))
            return endPacket();
        for (uint32_t s = 0; s < patch.mCount; ++s)
            for (uint32_t ch = 0; ch < mChannels; ++ch) {
                const uint8_t* p = patch.mpSamples + 2 * (size_t(s) * mChannels + ch);
                granule[ch][first + s] = float(int16_t(uint16_t(p[0] << 8 | p[1])));
            }
        used += patch.mBytes;
    }
    mpData += used;
    mBytesLeft -= used;
    // The 1105 samples take all of the first granule and 529 of the second, which delivers 47. A
    // fully dropped granule leaves mRead equal to mAvailable, so Read copies nothing and decodes
    // again.
    const uint32_t drop = std::min(mStartSkip, kGranule);
    mStartSkip -= drop;
    mRead = drop;
    mAvailable = kGranule;
    return true;
}

uint32_t ZoLayer3PacketDecoder::Read(float* const out[2], uint32_t n)
{
    uint32_t delivered = 0;
    while (delivered < n && mLimit != 0) {
        if (mRead == mAvailable && !DecodeNext())
            break;
        uint32_t count = std::min(mAvailable - mRead, n - delivered);
        // The limit counts delivered samples only; dropped lead-in does not use it up.
        if (mLimit > 0)
            count = uint32_t(std::min<int64_t>(count, mLimit));
        for (uint32_t ch = 0; ch < mChannels; ++ch)
            std::copy_n(mGranule[ch] + mRead, count, out[ch] + delivered);
        mRead += count;
        delivered += count;
        if (mLimit > 0)
            mLimit -= count;
    }
    return delivered;
}

} // namespace tz::audio::codecs
