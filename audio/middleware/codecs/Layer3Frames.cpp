/*
 * Decodes one layer-3 frame per call. The header and side information are read first, then the
 * main data is pieced together from bytes kept of earlier frames and this frame's own, and each
 * granule goes to the core at its own starting bit. The reservoir and the core's histories carry
 * over between calls, so frames must come in stream order, with Reset between streams. A frame
 * whose main data starts further back than the reservoir reaches yields no samples but still adds
 * its bytes for the frames after it.
 */
#include "audio/middleware/codecs/Layer3Frames.h"

#include <algorithm>
#include <cstring>

namespace tz::audio::codecs::layer3 {
namespace {

constexpr size_t kMaxMainData = 2048;

} // namespace

Layer3FrameStream::Layer3FrameStream(CoreOptions options) : mCore(options) {}

void Layer3FrameStream::Reset()
{
    mCore.Reset();
    mReservoirBytes = 0;
}

int32_t Layer3FrameStream::Decode(const uint8_t* data, size_t bytes, float* const out[2], uint32_t& samples,
                                  uint32_t& channels)
{
    samples = 0;
    channels = 0;
    if (bytes < 4)
        return -1;
    MpegHeader mpeg{};
    const uint32_t word = uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3];
    if (!ReadMpegHeader(word, mpeg) || mpeg.mLayer != 3)
        return -1;
    const size_t frameBytes = 4 + size_t(mpeg.mFrameBytes);
    if (frameBytes > bytes)
        return -1;
    const bool mpeg1 = mpeg.mVersion == MpegVersion::Mpeg1;
    // Set before the side information is checked, so LastFrameSamples also holds for a frame that
    // fails that check or yields no samples.
    mLastFrameSamples = mpeg.mSamples;
    channels = mpeg.mChannelMode == 3 ? 1 : 2;
    const size_t sideStart = 4 + (mpeg.mProtected ? 2 : 0);
    // The lengths are the bit fields summed: MPEG-1 stereo has 9 + 3 + 8 bits, then 59 for each of
    // two granules and two channels, which makes 256 bits or 32 bytes.
    const size_t sideBytes = mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
    if (sideStart + sideBytes > frameBytes)
        return -1;

    BitReader side(data + sideStart, sideBytes);
    const uint32_t mainDataBegin = side.Read(mpeg1 ? 9 : 8);
    side.Skip(mpeg1 ? (channels == 1 ? 5 : 3) : (channels == 1 ? 1 : 2));
    GranuleHeader granules[2] = {};
    uint8_t scfsi[2] = {};
    if (mpeg1)
        for (uint32_t ch = 0; ch < channels; ++ch)
            scfsi[ch] = uint8_t(side.Read(4));
    const uint32_t granuleCount = mpeg1 ? 2 : 1;
    bool sideGood[2] = {true, true};
    for (uint32_t gr = 0; gr < granuleCount; ++gr) {
        GranuleHeader& h = granules[gr];
        h.mVersion = mpeg.mVersion;
        h.mRateIndex = uint8_t(mpeg.mSampleRate == 44100 || mpeg.mSampleRate == 22050 || mpeg.mSampleRate == 11025
                                   ? 0
                               : mpeg.mSampleRate == 48000 || mpeg.mSampleRate == 24000 || mpeg.mSampleRate == 12000
                                   ? 1
                                   : 2);
        h.mSampleRate = mpeg.mSampleRate;
        h.mChannelMode = mpeg.mChannelMode;
        h.mModeExtension = mpeg.mModeExtension;
        h.mChannels = uint8_t(channels);
        h.mGranule = uint8_t(gr);
        h.mScfsi[0] = scfsi[0];
        h.mScfsi[1] = scfsi[1];
        for (uint32_t ch = 0; ch < channels; ++ch)
            if (ReadChannelSideInfo(side, mpeg1, h.mChannel[ch]) != GranuleError::None)
                sideGood[gr] = false;
    }

    // The main data: the reservoir's last mainDataBegin bytes, then this frame's bytes after its
    // side information.
    const uint8_t* frameMain = data + sideStart + sideBytes;
    const size_t frameMainBytes = frameBytes - sideStart - sideBytes;
    uint8_t main[sizeof mReservoir + kMaxMainData];
    // After Reset or a jump in the stream, the frame can point further back than the bytes held.
    const bool reachable = mainDataBegin <= mReservoirBytes;
    size_t mainBytes = 0;
    if (reachable) {
        std::memcpy(main, mReservoir + mReservoirBytes - mainDataBegin, mainDataBegin);
        std::memcpy(main + mainDataBegin, frameMain, frameMainBytes);
        mainBytes = mainDataBegin + frameMainBytes;
    }
    // Keep the newest bytes for the frames that follow.
    if (frameMainBytes >= sizeof mReservoir) {
        std::memcpy(mReservoir, frameMain + frameMainBytes - sizeof mReservoir, sizeof mReservoir);
        mReservoirBytes = sizeof mReservoir;
    } else {
        // With 1500 bytes held and 800 new ones, keep is 1248: the last 1248 old bytes move to the
        // front, the new ones follow, and 2048 are held. Source and target can overlap, hence
        // memmove.
        const size_t keep = std::min(mReservoirBytes, sizeof mReservoir - frameMainBytes);
        std::memmove(mReservoir, mReservoir + mReservoirBytes - keep, keep);
        std::memcpy(mReservoir + keep, frameMain, frameMainBytes);
        mReservoirBytes = keep + frameMainBytes;
    }
    if (!reachable)
        return int32_t(frameBytes);

    // Each granule starts where the side information's lengths put it, not where decoding stopped,
    // so a granule that fails early does not shift the next one.
    size_t granuleBit = 0;
    for (uint32_t gr = 0; gr < granuleCount; ++gr) {
        float* granuleOut[2] = {out[0] + 576 * gr, channels == 2 ? out[1] + 576 * gr : nullptr};
        BitReader bits(main, mainBytes);
        bits.Skip(granuleBit);
        if (!sideGood[gr])
            granules[gr].mRateIndex = 3; // decodes as a failed granule: silence, histories go on
        mCore.Decode(granules[gr], bits, granuleOut);
        for (uint32_t ch = 0; ch < channels; ++ch)
            granuleBit += granules[gr].mChannel[ch].mPart23Length;
    }
    samples = 576 * granuleCount;
    return int32_t(frameBytes);
}

} // namespace tz::audio::codecs::layer3
