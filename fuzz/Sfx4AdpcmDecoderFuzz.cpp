// Fuzz target: the legacy ADPCM decoder and its looped source fed arbitrary bytes. Byte 0
// picks the kernel (bit 0) and the revision (bit 1: 0 or 2), bytes 1-2 the frames, byte 3
// the loop start; the rest is block data (and, for revision 2, its second half the loop).
#include "FuzzAudioAllocator.h"
#include "audio/middleware/sfx4/AdpcmDecoder.h"
#include "audio/middleware/sfx4/SampleSources.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tz::audio::sfx4;
    if (size < 5 || size > 1 << 14)
        return 0;
    const AdpcmKernel kernel = data[0] & 1 ? AdpcmKernel::Sse : AdpcmKernel::Plain;
    const uint32_t frames = 1 + (uint32_t(data[1]) << 8 | data[2]) % 4096;
    const std::vector<uint8_t> blocks(data + 4, data + size); // exactly the fed bytes
    std::vector<float> out(frames + 256);
    AdpcmDecoder decoder(kernel);
    if (decoder.Feed(blocks.data(), blocks.size(), frames) != 0)
        __builtin_trap();
    float* at = out.data();
    uint32_t got = 0;
    while (int32_t n = decoder.Read(at, 61))
        got += uint32_t(n);
    if (got != frames)
        __builtin_trap();

    fuzz::AudioMallocAllocator allocator;
    SourceDescriptor d;
    d.data = blocks.data();
    d.dataBytes = blocks.size() / 2;
    d.loopData = blocks.data() + d.dataBytes;
    d.loopDataBytes = blocks.size() - d.dataBytes;
    d.frames = frames;
    d.loopStart = data[3] % frames;
    d.loopEnd = frames - 1;
    d.revision = data[0] & 2 ? 2 : 0;
    if (FilterNode* node = CreateSource(SourceCodec::Adpcm, SourceMode::Looped, d, allocator)) {
        std::vector<float> scratch(256);
        for (int i = 0; i < 6; ++i)
            node->process(node, 256, scratch.data(), out.data(), 0);
        DestroySource(node, allocator);
    }
    if (allocator.mLive != 0)
        __builtin_trap();
    return 0;
}
