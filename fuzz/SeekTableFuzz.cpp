// Fuzz target: a seek-table look-up. Bytes 0-3 give the target frame (big-endian, low 24
// bits), byte 4 the sample count's scale; the rest is the table, in either entry layout. A
// found entry must start at or before the target, keep its skip inside the target and its
// extra data inside the table. The signed numbers of the compressed layout are also read off
// the whole input, and each value must write and read back as itself.
#include "audio/middleware/codecs/SeekTable.h"

#include <cstdint>
#include <cstdlib>

using namespace tz::audio::codecs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const int32_t target = int32_t((uint32_t(data[1]) << 16) | (uint32_t(data[2]) << 8) | data[3]);
    const int32_t sampleCount = int32_t(uint32_t(data[4] & 0x0F) << 14); // keeps the walk short
    const uint8_t* table = data + 5;
    const size_t bytes = size - 5;
    SeekResult r;
    if (SeekLookup(table, bytes, target, sampleCount, r)) {
        if (r.mEntryStart > target || r.mSkip < 0 || int64_t(r.mEntryStart) + r.mSkip > target)
            std::abort();
        if (r.mpExtra && (r.mpExtra < table || r.mpExtra >= table + bytes))
            std::abort();
    }
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    int32_t value;
    while (ReadSeekNumber(cursor, end, value)) {
        uint8_t written[5];
        const size_t n = WriteSeekNumber(value, written);
        const uint8_t* back = written;
        int32_t again;
        if (!ReadSeekNumber(back, written + n, again) || again != value || back != written + n)
            std::abort();
    }
    if (cursor > end)
        std::abort();
    return 0;
}
