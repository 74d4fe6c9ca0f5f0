// Fuzz target: the PCM, "Xas0" and "Xas1" sample codecs. Byte 0 picks the codec (low 3 bits)
// and the channel count (1 + the high 5 bits % 8), byte 1 the chunk's start skip; the rest is
// the chunk, whose frame count is what its bytes hold, as the player computes it.
#include "audio/middleware/codecs/DecoderInstance.h"
#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/System.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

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

struct Format
{
    const char* tag;
    uint32_t bytesPerFrame; // per channel; for block codecs the block's bytes
    uint32_t framesPerBlock; // 1 for PCM
};

constexpr Format kFormats[] = {{"P8U0", 1, 1}, {"P8S0", 1, 1}, {"P2L0", 3, 1}, {"P2B0", 3, 1},
                               {"P6L0", 2, 1}, {"P6B0", 2, 1}, {"Xas0", 19, 32}, {"Xas1", 76, 128}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tz::audio;
    if (size < 2 || size > 1 << 16)
        return 0;
    static MallocAllocator allocator;
    static core::System* system = core::System::Create(&allocator, 1024);
    if (!system)
        return 0;
    const Format& format = kFormats[data[0] & 7];
    const uint32_t channels = 1 + (data[0] >> 3) % 8;
    const uint8_t* bytes = data + 2;
    const size_t byteCount = size - 2;
    const int32_t frames = int32_t(byteCount / (size_t(format.bytesPerFrame) * channels)) * int32_t(format.framesPerBlock);
    if (frames == 0)
        return 0;
    const char* t = format.tag;
    const uint32_t tag = uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
                         uint32_t(uint8_t(t[3]));
    codecs::DecoderInstance* decoder = codecs::CreateDecoder(codecs::FindBuiltInCodec(tag), channels, 1, system);
    if (!decoder)
        __builtin_trap();
    codecs::ChunkEntry ring[2] = {{bytes, nullptr, data[1], frames, 0}, {nullptr, nullptr, 0, 0, 0}};
    decoder->SetChunkRing(ring, 2);
    std::vector<float> out(size_t(128) * channels);
    int32_t total = 0;
    for (int32_t got; (got = decoder->Decode(codecs::DecodeOutput{out.data(), 128}, 128)) > 0;) {
        if (got > 128)
            __builtin_trap();
        total += got;
    }
    if (total > frames)
        __builtin_trap();
    codecs::DestroyDecoder(decoder);
    return 0;
}
