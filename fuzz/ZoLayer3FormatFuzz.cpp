// Fuzz target: the ZoLayer3 stored-form readers. Byte 0 picks the reader and a channel count;
// the rest is the data. Every reader must stay inside the data and report sizes within it.
#include "audio/middleware/codecs/ZoLayer3Format.h"
#include "audio/middleware/codecs/ZoLayer3Shaping.h"

#include <cstdint>
#include <cstring>

namespace {

// A shaping call may report at most 576 samples per channel, and two rows cover the largest
// channel count.
float gGranule[2][576];
float gOut[2][576];
float* const kGranule[2] = {gGranule[0], gGranule[1]};
float* const kOut[2] = {gOut[0], gOut[1]};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tz::audio::codecs;
    if (size < 1 || size > 1 << 16)
        return 0;
    // Bit 4 alone sets the count: 0x10 gives 2 channels, 0x00 gives 1.
    const uint32_t channels = 1 + ((data[0] >> 4) & 1);
    const uint8_t* bytes = data + 1;
    const size_t count = size - 1;
    // The low three bits pick the reader; 5, 6 and 7 all land in the seek table case.
    switch (data[0] & 7) {
    case 0: {
        GranuleHeader h;
        // A size of zero traps too, as a caller stepping by mBytes would never advance.
        if (ReadGranuleHeader(bytes, count, h) == GranuleError::None && (h.mBytes > count || h.mBytes == 0))
            __builtin_trap();
        break;
    }
    case 1: {
        L32BlockHeader h;
        // Header, payload and the PCM samples, 2 bytes each per channel, must fit in the block: 10
        // samples in stereo take 40 bytes.
        if (ReadL32BlockHeader(bytes, count, channels, h) &&
            (h.mBlockSize > count || h.mHeaderBytes + h.mPayloadSize + 2 * h.mPcmCount * channels > h.mBlockSize))
            __builtin_trap();
        if (ReadL32BlockHeader(bytes, count, channels, h)) {
            uint32_t seekSkip = data[0] & 0x20 ? 300 : 0;
            if (ShapeL32Block(h, bytes, h.mHasGranule ? kGranule : nullptr, channels, seekSkip, kOut) > 576)
                __builtin_trap();
        }
        break;
    }
    case 2: {
        PcmPatch p;
        if (ReadStreamPatch(bytes, count, channels, p)) {
            if (p.mBytes > count)
                __builtin_trap();
            // Bits 5 and 6 switch the two skips independently.
            StreamSkips skips{data[0] & 0x20 ? 1105u : 0u, data[0] & 0x40 ? 46u : 0u};
            if (ShapeZL31Granule(kGranule, channels, &p, skips, kOut) > 576)
                __builtin_trap();
        }
        break;
    }
    case 3: {
        PcmPatch p;
        if (ReadPacketPatch(bytes, count, channels, p) && p.mBytes > count)
            __builtin_trap();
        break;
    }
    case 4: {
        if (count < 4)
            break;
        uint32_t word = 0;
        // Big-endian: FF FB 90 00 becomes 0xFFFB9000.
        for (int i = 0; i < 4; ++i)
            word = word << 8 | bytes[i];
        MpegHeader h;
        if (ReadMpegHeader(word, h) && (h.mSamples == 0 || h.mFrameBytes > 2880))
            __builtin_trap();
        break;
    }
    default: {
        // A seek table of the first bytes, the rest as the stream.
        if (count < 3)
            break;
        const size_t entries = bytes[0] % 16;
        const uint32_t steps = bytes[1] % 64;
        // An entry is two bytes, and the table is cut to the whole entries that fit: with 5
        // entries and count 9, 10 is not below 7, so it takes 6 bytes and leaves 1 for the stream.
        const size_t tableBytes = entries * 2 < count - 2 ? entries * 2 : (count - 2) / 2 * 2;
        const uint8_t* table = bytes + 2;
        // Selectors 5 and 7 have bit 0 set and take ZL31, 6 takes L32. The step count may exceed
        // the number of entries.
        const int64_t d = (data[0] & 1) ? SeekDistanceZL31(table, tableBytes / 2, steps)
                                        : SeekDistanceL32(table, tableBytes / 2, steps, bytes + 2 + tableBytes,
                                                          count - 2 - tableBytes, channels);
        (void)d;
        break;
    }
    }
    return 0;
}
