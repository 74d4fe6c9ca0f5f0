// Fuzz target: legacy effect data. Byte 0 picks the output count (1-6); the rest is the
// effect data. A built effect is rendered for two pieces with input; nothing may be read
// outside the data, no graph may loop, and nothing may stay allocated after removal.
#include "FuzzAudioAllocator.h"
#include "audio/middleware/sfx4/EffectSends.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tz::audio::sfx4;
    if (size < 1 || size > 1 << 16)
        return 0;
    fuzz::AudioMallocAllocator allocator;
    {
        EffectSends sends;
        sends.Initialise(1 + data[0] % 6, 22050, allocator);
        Effect* effect = sends.AddEffect(0, data + 1, size - 1);
        if (effect) {
            std::vector<float> outputs(6 * 256, 0.0f), scratch(1100), out(1100);
            float* channels[6];
            for (uint32_t c = 0; c < 6; ++c)
                channels[c] = outputs.data() + c * 256;
            for (int piece = 0; piece < 2; ++piece) {
                float* bus = sends.SendBuffer(0);
                for (uint32_t i = 0; i < 256; ++i)
                    bus[i] = float(int(i % 64) - 32) * 100.0f;
                sends.NoteInput();
                sends.Render(256, scratch.data(), out.data(), channels);
            }
            sends.RemoveEffect(effect);
        }
        sends.Shutdown();
    }
    if (allocator.mLive != 0)
        __builtin_trap();
    return 0;
}
