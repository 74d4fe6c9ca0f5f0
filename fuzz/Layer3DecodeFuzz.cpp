// Fuzz target: the layer-3 decoder. Byte 0 picks the input: standard frames decoded one after
// another (the bit reservoir carried across them), one ZoLayer3 granule record decoded by a
// core, or (bit 4) a codec over a one-chunk ring whose bytes are the rest, with 1 + bits 6-7
// channels; bits 2-3 pick "MP30" or "ZL31" (bit 5), "ZL30", "L32P" or "L32S" (bit 5), or the
// packet decoder over the rest as one packet (1 + bit 6 channels). Every sample must stay finite; the 16-bit paths must
// stay within the 16-bit range; the codecs must never read past the chunk.
#include "audio/middleware/codecs/DecoderInstance.h"
#include "audio/middleware/codecs/Layer3Frames.h"
#include "audio/middleware/codecs/ZoLayer3PacketDecoder.h"
#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/System.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace tz::audio::codecs;

class MallocAllocator final : public tz::audio::core::AudioAllocator
{
public:
    void* Alloc(size_t size, const char*, uint32_t, uint32_t alignment, uint32_t) override
    {
        const size_t align = alignment < sizeof(void*) ? sizeof(void*) : alignment;
        return std::aligned_alloc(align, (size + align - 1) / align * align);
    }
    void Free(void* pointer, size_t) override { std::free(pointer); }
};

void RunCodec(uint32_t tag, uint32_t channels, const uint8_t* bytes, size_t count)
{
    static MallocAllocator allocator;
    static tz::audio::core::System* system = tz::audio::core::System::Create(&allocator, 1024);
    if (!system)
        return;
    DecoderInstance* decoder = CreateDecoder(FindBuiltInCodec(tag), channels, 1, system);
    if (!decoder)
        __builtin_trap();
    // An exact copy, so a read past the chunk is a read past the allocation.
    std::vector<uint8_t> chunk(bytes, bytes + count);
    ChunkEntry ring[2] = {{chunk.data(), nullptr, 0, 1 << 20, 0, chunk.size()}, {}};
    decoder->SetChunkRing(ring, 2);
    std::vector<float> out(size_t(1152) * channels);
    for (int call = 0; call < 400; ++call) {
        const int32_t got = decoder->Decode(DecodeOutput{out.data(), 1152}, 1152);
        if (got > 1152)
            __builtin_trap();
        if (got <= 0)
            break;
    }
    DestroyDecoder(decoder);
}

float gOut[2][1152];
float* const kOut[2] = {gOut[0], gOut[1]};

void RunPackets(uint32_t channels, const uint8_t* bytes, size_t count)
{
    std::vector<uint8_t> packet(bytes, bytes + count);
    ZoLayer3PacketDecoder decoder(channels);
    if (decoder.SetPacket(packet.data(), int32_t(packet.size()), -1) != 0)
        return;
    for (uint32_t n; (n = decoder.Read(kOut, 1152)) > 0;)
        for (uint32_t ch = 0; ch < channels; ++ch)
            for (uint32_t s = 0; s < n; ++s)
                if (!std::isfinite(gOut[ch][s]) || std::fabs(gOut[ch][s]) > 32768.0f)
                    __builtin_trap();
}

void Check(uint32_t samples, uint32_t channels, bool fixed)
{
    for (uint32_t ch = 0; ch < channels; ++ch)
        for (uint32_t s = 0; s < samples; ++s)
            if (!std::isfinite(gOut[ch][s]) || (fixed && std::fabs(gOut[ch][s]) > 32768.0f))
                __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    const uint8_t mode = data[0];
    const layer3::CoreOptions options{(mode & 2) ? layer3::PowerLaw::Table : layer3::PowerLaw::Octaves,
                                      layer3::Synthesis((mode >> 2) % 3)};
    const bool fixed = options.mSynthesis != layer3::Synthesis::Float;
    const uint8_t* bytes = data + 1;
    const size_t count = size - 1;
    if (mode & 0x10) {
        const uint32_t pick = (mode >> 2) & 3;
        if (pick == 3)
            RunPackets(1 + ((mode >> 6) & 1), bytes, count);
        else if (pick == 1)
            RunCodec(MakeTag("ZL30"), 1 + (mode >> 6), bytes, count);
        else if (pick == 2)
            RunCodec(MakeTag((mode & 0x20) ? "L32S" : "L32P"), 1 + (mode >> 6), bytes, count);
        else if (mode & 0x20)
            RunCodec(MakeTag("ZL31"), 1 + (mode >> 6), bytes, count);
        else
            RunCodec(MakeTag("MP30"), 1 + ((mode >> 6) & 1), bytes, count);
        return 0;
    }
    if (mode & 1) {
        static layer3::Layer3FrameStream stream;
        stream = layer3::Layer3FrameStream(options);
        for (size_t at = 0; at < count;) {
            uint32_t samples = 0, channels = 0;
            const int32_t used = stream.Decode(bytes + at, count - at, kOut, samples, channels);
            if (used <= 0) {
                ++at; // look for the next frame
                continue;
            }
            if (size_t(used) > count - at || samples > 1152 || channels > 2)
                __builtin_trap();
            Check(samples, channels, fixed);
            at += size_t(used);
        }
    } else {
        GranuleHeader header;
        if (ReadGranuleHeader(bytes, count, header) != GranuleError::None)
            return 0;
        static layer3::Layer3Core core;
        core = layer3::Layer3Core(options);
        BitReader bits(bytes, header.mBytes);
        bits.Skip(header.mMainDataBit);
        core.Decode(header, bits, kOut);
        Check(576, header.mChannels, fixed);
    }
    return 0;
}
