// Fuzz target: an impulse-response file applied to the ReverbIR1 plug-in and convolved for a
// few periods. Byte 0 picks the channels (input, output); the rest is the file. The client
// hands the plug-in a file whose records are all there, so a header that passes the plug-in's
// checks gets its records padded with zeros up to the length it names (when that is small).
#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/plugins/ReverbIR1.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

using namespace tz::audio;

class MallocAllocator final : public core::AudioAllocator
{
public:
    void* Alloc(size_t size, const char*, uint32_t, uint32_t alignment, uint32_t) override
    {
        // An alignment below a pointer's size, zero included, is raised to that size. The byte
        // count is then rounded up to a multiple of it, as aligned_alloc expects: 20 bytes at
        // alignment 16 become 32.
        const size_t align = alignment < sizeof(void*) ? sizeof(void*) : alignment;
        return std::aligned_alloc(align, (size + align - 1) / align * align);
    }
    void Free(void* pointer, size_t) override { std::free(pointer); }
};

struct Channels
{
    uint8_t in, out;
};
constexpr Channels kChannels[] = {{1, 1}, {2, 2}, {1, 2}, {6, 6}};
constexpr size_t kMaxFile = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > kMaxFile)
        return 0;
    const Channels channels = kChannels[data[0] % 4];
    ++data;
    --size;

    // Zero-filled, so a file shorter than the header reads as zeros in the missing words.
    uint8_t head[plugins::ReverbIR1::kRecordsOffset] = {};
    std::memcpy(head, data, std::min(size, sizeof(head)));
    uint32_t words[plugins::ReverbIR1::kHeaderWords];
    // Header words are big-endian.
    for (uint32_t i = 0; i < plugins::ReverbIR1::kHeaderWords; ++i)
        words[i] = uint32_t(head[4 * i]) << 24 | uint32_t(head[4 * i + 1]) << 16 | uint32_t(head[4 * i + 2]) << 8 |
                   uint32_t(head[4 * i + 3]);
    size_t fileSize = std::max(size, sizeof(head));
    uint64_t periods = 0, calls = 0;
    // A zero result means the header passed, and only then does words[5] serve as a divisor.
    if (!plugins::ReverbIR1::CheckHeader(words, channels.out, core::System::kScratchStackBytes)) {
        // Rounds up: words[3] = 1000 with words[5] = 256 gives 1255 / 256 = 4 partitions.
        const uint64_t partitions = (uint64_t(words[3]) + words[5] - 1) / words[5];
        const uint64_t needed = sizeof(head) + partitions * words[2] * (words[7] + 8) * 2;
        if (needed > kMaxFile)
            return 0;
        fileSize = std::max<size_t>(fileSize, size_t(needed));
        // Two periods beyond the partitions, at most 8. With 4 partitions and words[5] = 256 that
        // is 6 periods of one call each.
        periods = std::min<uint64_t>(partitions + 2, 8);
        calls = std::min<uint64_t>(periods * (words[5] / 256), 64);
    }
    // The trailing () zeroes the array, which supplies the padding after the copied input.
    std::unique_ptr<uint8_t[]> file(new (std::align_val_t(16)) uint8_t[fileSize]());
    std::memcpy(file.get(), data, size);

    MallocAllocator allocator;
    core::System* system = core::System::Create(&allocator, 4096);
    if (!system)
        return 0;
    {
        auto renderer = std::make_unique<core::BlockRenderer>(system);
        // Raw storage for an instance built in place, hence the explicit destructor call below and
        // no delete.
        alignas(plugins::ReverbIR1) uint8_t memory[sizeof(plugins::ReverbIR1)];
        core::PlugIn* instance = nullptr;
        const core::PlugInHeader header{system, nullptr, &plugins::ReverbIR1::Descriptor(), channels.in,
                                        channels.out};
        core::CreatePlugIn<plugins::ReverbIR1>(memory, header, nullptr, &instance);
        auto* reverb = static_cast<plugins::ReverbIR1*>(instance);
        reverb->Apply(file.get());
        // A refused header leaves calls at 0, yet one call still runs, so processing after a
        // refused file is exercised too.
        for (uint64_t call = 0; call < std::max<uint64_t>(calls, 1); ++call) {
            for (uint32_t c = 0; c < channels.in; ++c)
                for (uint32_t k = 0; k < core::BlockRenderer::kBlockFrames; ++k)
                    renderer->Current().Channel(c)[k] = float((k * 7 + c + call) % 13) / 13.0f - 0.5f;
            core::ProcessFunction process = plugins::ReverbIR1::Descriptor().mProcess;
            process(reverb, *renderer, call == 0);
        }
        reverb->Stop();
        reverb->Release();
        reverb->~ReverbIR1();
    }
    system->Release();
    ::operator delete[](file.release(), std::align_val_t(16));
    return 0;
}
