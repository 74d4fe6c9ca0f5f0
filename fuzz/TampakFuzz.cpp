// Fuzz target of the Tampak codec: the decoder takes any bytes without reading or writing
// out of bounds; what it accepts and what the encoder makes of the input both round-trip.
#include "Core/AxlKernel/io/Tampak.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using Zo::Compression::Tampak;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<uint8_t> RoundTrip(const uint8_t* data, uint32_t size)
{
    Tampak codec;
    std::vector<uint8_t> packed(size_t(Tampak::Bound(size)));
    const int64_t n = codec.Compress(data, size, packed.data(), uint32_t(packed.size()), 0);
    Check(n > 0 && n <= int64_t(packed.size()));
    std::vector<uint8_t> unpacked(size);
    Check(codec.Decompress(packed.data(), uint32_t(n), unpacked.data(), size, 0) == int64_t(size));
    return unpacked;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Tampak codec;
    const uint32_t n = uint32_t(size);
    const int64_t announced = codec.Decompress(data, n, nullptr, 0, 0);
    if (announced >= 0) {
        // Decode into exactly the announced size, with a guard after it that must stay
        // untouched. A command of 4 bytes makes at most 1,028, so a stream of n bytes cannot
        // fill more than 257 n: beyond that (or 4 MiB) the too-small destination is tried.
        const uint64_t reachable = std::min<uint64_t>(uint64_t(n) * 257 + 16, 1u << 22);
        const uint32_t capacity = uint32_t(std::min<uint64_t>(uint64_t(announced), reachable));
        std::vector<uint8_t> out(size_t(capacity) + 16, 0xA5);
        const int64_t got = codec.Decompress(data, n, out.data(), capacity, 0);
        for (size_t i = capacity; i < out.size(); ++i)
            Check(out[i] == 0xA5);
        if (got >= 0) {
            Check(got == announced);
            Check(RoundTrip(out.data(), uint32_t(got)) == std::vector<uint8_t>(out.begin(), out.begin() + got));
        }
    }
    Check(RoundTrip(data, n) == std::vector<uint8_t>(data, data + size));
    return 0;
}
