// Fuzz target: a DSPSettings record applied to a Pan3D panner with reflections, then a few
// blocks rendered. Bytes 0 and 1 pick the panner's maximum delay and reflection capacity;
// each further 556 bytes are one record (a short last one is padded with zeros), applied in
// turn with two blocks after each, under the sanitizers.
#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/DspSettings.h"
#include "audio/middleware/plugins/Pan3D.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace tz::audio;

class MallocAllocator final : public core::AudioAllocator
{
public:
    void* Alloc(size_t size, const char*, uint32_t, uint32_t alignment, uint32_t) override
    {
        // std::aligned_alloc needs a supported alignment and a size that is a multiple of it, so
        // small alignments are raised to pointer size and the size rounded up: 20 bytes at
        // alignment 4 become 24 at 8 where pointers have 8 bytes.
        const size_t align = alignment < sizeof(void*) ? sizeof(void*) : alignment;
        return std::aligned_alloc(align, (size + align - 1) / align * align);
    }
    void Free(void* pointer, size_t) override { std::free(pointer); }
};

constexpr size_t kRecord = plugins::DspSettings::kSize;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 2 + 4 * kRecord)
        return 0;
    // The delay runs from 0 to 0.20 in steps of 0.01 and the reflection count from 0 to 39, so
    // zero capacities are covered too.
    const plugins::Pan3D::CreationParams params = {float(data[0] % 21) * 0.01f, float(data[1] % 40)};
    data += 2;
    size -= 2;

    MallocAllocator allocator;
    core::System* system = core::System::Create(&allocator, 8192);
    if (!system)
        return 0;
    system->SetSampleRate(48000.0f);
    {
        // The inner scope destroys the renderer before the system it was built on is released.
        auto renderer = std::make_unique<core::BlockRenderer>(system);
        const core::VoiceCreationRecord record = {&params, &plugins::Pan3D::Descriptor(), 6};
        const uint32_t bytes = plugins::Pan3D::Descriptor().mInstanceSize(record);
        void* memory = std::aligned_alloc(16, (bytes + 15) / 16 * 16);
        core::PlugIn* instance = nullptr;
        const core::PlugInHeader header{system, nullptr, &plugins::Pan3D::Descriptor(), 1, 6};
        const bool made = core::CreatePlugIn<plugins::Pan3D>(memory, header, &params, &instance);
        auto* panner = static_cast<plugins::Pan3D*>(instance);
        // The max gives an input of just two bytes one pass with an all-zero record. With 600
        // bytes left, the first pass copies 556 and the second 44, the rest staying zero.
        for (size_t at = 0; made && at < std::max<size_t>(size, 1); at += kRecord) {
            uint8_t bytesOfRecord[kRecord] = {};
            std::memcpy(bytesOfRecord, data + at, std::min(kRecord, size - std::min(size, at)));
            plugins::Pan3D::ApplyDSPSettingsParams apply = {bytesOfRecord};
            system->Lock();
            panner->HandleEvent(plugins::Pan3D::EVENT_APPLYDSPSETTINGS, &apply);
            system->Unlock();
            // Anything the event queued is executed before the two blocks are rendered.
            system->ExecuteCommandBuffer();
            for (uint32_t block = 0; block < 2; ++block) {
                // A sawtooth between -0.5 and about 0.42; adding block shifts it, so the two
                // blocks differ.
                for (uint32_t k = 0; k < core::BlockRenderer::kBlockFrames; ++k)
                    renderer->Current().Channel(0)[k] = float((k * 7 + block) % 13) / 13.0f - 0.5f;
                renderer->SetProduced(int32_t(core::BlockRenderer::kBlockFrames), 1, 48000.0f);
                plugins::Pan3D::Descriptor().mProcess(panner, *renderer, false);
            }
        }
        // The panner lives in memory from aligned_alloc, so its destructor is called by hand after
        // Release and before the free.
        if (instance) {
            instance->Release();
            panner->~Pan3D();
        }
        std::free(memory);
    }
    system->Release();
    return 0;
}
