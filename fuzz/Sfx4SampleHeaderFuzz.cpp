// Fuzz target: the legacy sample header in both forms. The data is the header; byte 0 also
// fills the layout defaults. A parse must keep its values inside the header bytes and leave
// nothing allocated once freed (or on refusal).
#include "FuzzAudioAllocator.h"
#include "audio/middleware/sfx4/SampleHeader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tz::audio::sfx4;
    if (size > 1 << 16)
        return 0;
    uint16_t layout[kLayoutDefaultEntries];
    for (uint32_t i = 0; i < kLayoutDefaultEntries; ++i)
        layout[i] = uint16_t((size ? data[0] : 0) * (i + 1));
    fuzz::AudioMallocAllocator allocator;
    CodecParameters codec;
    SampleHeaderRecord header;
    SampleDescription description;
    HeaderForm form;
    const int32_t result = ParseSampleHeader(data, data, size, layout, allocator, codec, header, description, form);
    if (result == 0) {
        if (codec.channels == 0 || codec.channels > kMaxChannels)
            __builtin_trap();
        for (uint32_t i = 0; i < header.userDataCount; ++i)
            if (header.userData[i] < data || header.userData[i] + header.userDataBytes[i] > data + size)
                __builtin_trap();
        volatile uint8_t sink = 0;
        for (uint32_t i = 0; i < kMaxChannels; ++i)
            for (uint32_t j = 0; j < header.timeStretchBytes[i]; ++j)
                sink = sink + header.timeStretch[i][j];
    }
    FreeSampleHeader(header, allocator);
    if (allocator.mLive != 0)
        __builtin_trap();
    return 0;
}
