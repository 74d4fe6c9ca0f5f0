/*
 * Packs a run of bytes into length-prefixed chunks of run-length code and unpacks it again. Both
 * directions keep the same last literal, 0 at the start and carried across chunk ends, so a change
 * to how one side updates it must be made in the other. A failure returns false at once and leaves
 * the stream where it stopped.
 */
#include "editor/model/files/ModelSectionCodec.h"

#include "Core/AxlKernel/io/IStream.h"

#include <algorithm>

namespace {

constexpr uint8_t kEscape = 0xFE;
// A run code takes two bytes, so repeats are coded only from three on, where that saves space.
constexpr uint32_t kMinimumRun = 3;
constexpr uint32_t kMaximumRun = 255;

bool WriteChunk(Zo::IO::IStream* stream, const uint8_t* chunk, uint32_t size)
{
    const uint8_t length[2] = {uint8_t(size), uint8_t(size >> 8)};
    return stream->Write(length, 2) && stream->Write(chunk, size);
}

bool ReadExactly(Zo::IO::IStream* stream, void* data, uint32_t size)
{
    return stream->Read(data, size) == size;
}

} // namespace

bool EncodeSection(Zo::IO::IStream* stream, const void* bytes, uint32_t length)
{
    if (!stream)
        return false;
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    uint8_t chunk[kSectionChunkBytes];
    uint32_t used = 0;
    uint8_t last = 0;
    uint32_t position = 0;
    while (position < length)
    {
        // Two bytes must be free before anything is coded, as a run and a literal 0xFE each take a
        // pair that may not be split; a chunk can thus go out with 2047 bytes.
        if (kSectionChunkBytes - used < 2)
        {
            if (!WriteChunk(stream, chunk, used))
                return false;
            used = 0;
        }
        // The run is counted against the last literal: 7 7 7 7 gives 07, then FE 03, and three
        // leading zeros give FE 03 alone.
        const uint32_t limit = std::min(length - position, kMaximumRun);
        uint32_t run = 0;
        while (run < limit && input[position + run] == last)
            ++run;
        if (run >= kMinimumRun)
        {
            chunk[used++] = kEscape;
            chunk[used++] = uint8_t(run);
            position += run;
            continue;
        }
        last = input[position++];
        chunk[used++] = last;
        if (last == kEscape)
            chunk[used++] = 0;
    }
    return used == 0 || WriteChunk(stream, chunk, used);
}

bool DecodeSection(Zo::IO::IStream* stream, void* destination, uint32_t length)
{
    if (length == 0)
        return true;
    if (!stream || !destination)
        return false;
    uint8_t* output = static_cast<uint8_t*>(destination);
    uint8_t chunk[kSectionChunkBytes];
    uint32_t size = 0;
    uint32_t read = 0;
    uint8_t last = 0;
    uint32_t written = 0;
    while (written < length)
    {
        if (read == size)
        {
            uint8_t lengthBytes[2];
            if (!ReadExactly(stream, lengthBytes, 2))
                return false;
            size = uint32_t(lengthBytes[0]) | uint32_t(lengthBytes[1]) << 8;
            if (size < 1 || size > kSectionChunkBytes || !ReadExactly(stream, chunk, size))
                return false;
            read = 0;
        }
        const uint8_t code = chunk[read++];
        if (code != kEscape)
        {
            last = code;
            output[written++] = code;
            continue;
        }
        if (read == size)
            return false; // 0xFE ends the chunk
        const uint8_t count = chunk[read++];
        if (count == 0)
        {
            last = kEscape;
            output[written++] = kEscape;
            continue;
        }
        // Compared by subtraction, which cannot wrap because written stays below length here.
        if (count > length - written)
            return false;
        for (uint32_t i = 0; i < count; ++i)
            output[written++] = last;
    }
    return true;
}
