#include "audio/middleware/codecs/SampleAsset.h"

#include "audio/middleware/codecs/BitReader.h"
#include "audio/middleware/codecs/SampleCodec.h"
#include "Core/AxlKernel/io/ByteOrder.h"

namespace tz::audio::codecs {

namespace {

constexpr uint32_t kLastChunkBit = 0x80000000u;

} // namespace

bool ReadSampleHeader(const uint8_t* data, size_t bytes, SampleHeader& out)
{
    out = SampleHeader{};
    if (!data || bytes < 8)
        return false;
    BitReader bits(data, bytes);
    out.mVersion = uint8_t(bits.Read(4));
    out.mCodec = uint8_t(bits.Read(4));
    out.mChannels = uint8_t(bits.Read(6) + 1);
    out.mSampleRate = bits.Read(18);
    out.mType = uint8_t(bits.Read(2));
    out.mLooped = bits.Read(1) != 0;
    out.mSampleCount = int32_t(bits.Read(29));
    if (out.mType > SampleHeader::kGigastream || out.mSampleRate == 0)
        return false;
    if (out.mLooped)
        out.mLoopStart = int32_t(bits.Read(32));
    if (out.mType == SampleHeader::kGigastream)
        out.mRamFrameCount = int32_t(bits.Read(32));
    if (bits.Failed())
        return false;
    if (out.mLooped && (out.mLoopStart < 0 || out.mLoopStart >= out.mSampleCount))
        return false;
    if (out.mRamFrameCount < 0 || out.mRamFrameCount > out.mSampleCount)
        return false;
    if (out.LoopInStream())
        out.mLoopOffset = bits.Read(32);
    if (bits.Failed())
        return false;
    out.mHeaderBytes = uint32_t(bits.BitPosition() / 8);
    return true;
}

uint32_t SampleCodecTag(uint32_t codec)
{
    static constexpr uint32_t kTags[8] = {MakeTag("Xas0"), MakeTag("ZL30"), MakeTag("P6B0"), MakeTag("ZXm0"),
                                          MakeTag("Xas1"), MakeTag("ZL31"), MakeTag("L32P"), MakeTag("L32S")};
    return codec < 8 ? kTags[codec] : 0;
}

bool ReadSampleChunk(const uint8_t* data, size_t bytes, SampleChunk& out)
{
    out = SampleChunk{};
    if (!data || bytes < 8)
        return false;
    const uint32_t word = Zo::IO::LoadBig32(data);
    out.mLast = (word & kLastChunkBit) != 0;
    out.mSize = word & ~kLastChunkBit;
    out.mFrames = int32_t(Zo::IO::LoadBig32(data + 4));
    out.mpData = data + 8;
    return out.mSize >= 8 && out.mSize <= bytes && out.mFrames >= 0;
}

int SampleStreamChunk(uint8_t* data, uint32_t available, uint32_t, void* maxChunkBytes, void*, uint32_t,
                      uint32_t* chunkSize)
{
    if (available < 8)
        return 0;
    const uint32_t word = Zo::IO::LoadBig32(data);
    const uint32_t size = word & ~kLastChunkBit;
    const uint32_t limit = uint32_t(reinterpret_cast<uintptr_t>(maxChunkBytes));
    if (size < 8 || (limit && size > limit)) {
        *chunkSize = 8;
        return 2;
    }
    if (available < size)
        return 0;
    data[0] &= 0x7F;
    *chunkSize = size;
    return (word & kLastChunkBit) ? 2 : 1;
}

} // namespace tz::audio::codecs
