// Fuzz target: the legacy LPC speech decoder fed arbitrary bytes. Byte 0 turns the markers on
// (bit 0) and picks the samples asked (1 + the rest x 37); the rest is the stream.
#include "audio/middleware/sfx4/LpcDecoder.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using tz::audio::sfx4::LpcDecoder;
    if (size < 2 || size > 1 << 14)
        return 0;
    LpcDecoder decoder;
    decoder.SetMarkers(data[0] & 1);
    const uint32_t samples = 1 + (data[0] >> 1) * 37u;
    std::vector<float> out(samples);
    const std::vector<uint8_t> stream(data + 1, data + size); // exactly the fed bytes
    if (decoder.Feed(stream.data(), stream.size(), samples) != 0)
        __builtin_trap();
    float* at = out.data();
    int32_t got = 0;
    while (int32_t n = decoder.Read(at, 300))
        got += n;
    if (uint32_t(got) != samples || at != out.data() + samples)
        __builtin_trap();
    return 0;
}
