// Fuzz target: a sample asset's RAM part: the header, then (RAM samples and gigastreams) the
// walk over its chunks, each next chunk its size further on; and the same bytes fed to the
// stream chunk callback as a reader's buffer would hold them. The walk must end inside the
// data, every chunk lie inside it, and the callback never cut past what is there.
#include "audio/middleware/codecs/SampleAsset.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace tz::audio::codecs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SampleHeader h;
    if (ReadSampleHeader(data, size, h)) {
        if (h.mHeaderBytes < 8 || h.mHeaderBytes > size || h.mChannels < 1 || h.mChannels > 64 || h.mSampleRate == 0)
            std::abort();
        if (h.mLooped && (h.mLoopStart < 0 || h.mLoopStart >= h.mSampleCount))
            std::abort();
        if (h.mType != SampleHeader::kStream) {
            const uint8_t* p = data + h.mHeaderBytes;
            const uint8_t* end = data + size;
            SampleChunk c;
            while (p < end && ReadSampleChunk(p, size_t(end - p), c)) {
                if (c.mSize < 8 || c.mSize > size_t(end - p) || c.mpData != p + 8)
                    std::abort();
                p += c.mSize;
            }
            if (p > end)
                std::abort();
        }
    }
    std::vector<uint8_t> buffer(data, data + size);
    uint32_t offset = 0;
    while (offset < buffer.size()) {
        uint32_t cut = 0;
        const int answer = SampleStreamChunk(buffer.data() + offset, uint32_t(buffer.size() - offset), 0,
                                             reinterpret_cast<void*>(uintptr_t(4096)), nullptr, 0, &cut);
        if (answer == 0)
            break;
        if (cut < 8 || cut > buffer.size() - offset || (answer != 1 && answer != 2))
            std::abort();
        offset += cut;
        if (answer == 2)
            break;
    }
    return 0;
}
