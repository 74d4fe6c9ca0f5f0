// Fuzz target: the legacy time-stretch data. Byte 0 picks the ratio (0.25 to 4.2), byte 1 the
// pull size; the rest is one channel's data, stretched over a generated input for a few pulls.
#include "FuzzAudioAllocator.h"
#include "audio/middleware/sfx4/TimeStretchNode.h"

#include <cstdint>
#include <vector>

namespace {

struct Ramp : tz::audio::sfx4::FilterNode
{
    uint32_t next = 0;
    static int32_t Process(FilterNode* base, int32_t frames, float*, float* out, uint8_t)
    {
        auto* self = static_cast<Ramp*>(base);
        for (int32_t i = 0; i < frames; ++i)
            out[i] = float((self->next++ * 37) % 65536) - 32768.0f;
        return frames;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tz::audio::sfx4;
    if (size < 2 || size > 1 << 14)
        return 0;
    const std::vector<uint8_t> bytes(data + 2, data + size); // exactly the data
    fuzz::AudioMallocAllocator allocator;
    TimeStretchNode node;
    if (!CreateTimeStretch(node, bytes.data(), bytes.size(), -1, nullptr, allocator))
        return 0;
    SetTimeStretchRatio(node, 1024 + data[0] * 64);
    Ramp ramp;
    ramp.process = Ramp::Process;
    node.source = &ramp;
    const int32_t frames = 1 + data[1] * 4;
    std::vector<float> scratch(TimeStretchNode::kScratchBytes / sizeof(float));
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < 24; ++i)
        if (node.process(&node, frames, scratch.data(), out.data(), 0) != frames)
            __builtin_trap();
    node.destroy(&node);
    if (allocator.mLive != 0)
        __builtin_trap();
    return 0;
}
