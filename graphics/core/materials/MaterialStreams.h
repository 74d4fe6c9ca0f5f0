#pragma once
// Small readers and writers shared by the material package records: every integer is
// big-endian, texts are a 32-bit byte count and the bytes, and a count is refused before
// anything is allocated for it when its bytes cannot be in what is left of the stream.

#include <cstdint>
#include <string>
#include <vector>

namespace Zo::IO {
class IStream;
}

namespace MaterialStreams {

// Bytes left between the position and the end (0 when the stream cannot say).
uint64_t Remaining(Zo::IO::IStream* stream);
// True when count items of itemBytes each can still be read.
bool Fits(Zo::IO::IStream* stream, uint64_t count, uint64_t itemBytes);

bool ReadU8(Zo::IO::IStream* stream, uint8_t& value);
bool ReadU16(Zo::IO::IStream* stream, uint16_t& value);
bool ReadU32(Zo::IO::IStream* stream, uint32_t& value);
bool WriteU8(Zo::IO::IStream* stream, uint8_t value);
bool WriteU16(Zo::IO::IStream* stream, uint16_t value);
bool WriteU32(Zo::IO::IStream* stream, uint32_t value);

// A text longer than the bytes left is refused (text unchanged, false).
bool ReadText(Zo::IO::IStream* stream, std::string& text);
bool WriteText(Zo::IO::IStream* stream, const std::string& text);
// A byte block: u32 size, then the bytes.
bool ReadBlock(Zo::IO::IStream* stream, std::string& bytes);
bool WriteBlock(Zo::IO::IStream* stream, const std::string& bytes);

// A list: a u32 count, then the items. A count whose items (at least itemBytes each) cannot be
// in what is left is refused before anything is allocated; false when any item fails.
template <typename T, typename ReadOne>
bool ReadList(Zo::IO::IStream* stream, std::vector<T>& items, uint64_t itemBytes, ReadOne readOne)
{
    uint32_t count = 0;
    if (!ReadU32(stream, count) || !Fits(stream, count, itemBytes))
        return false;
    items.assign(count, T());
    for (T& item : items)
        if (!readOne(item))
            return false;
    return true;
}

template <typename T, typename WriteOne>
bool WriteList(Zo::IO::IStream* stream, const std::vector<T>& items, WriteOne writeOne)
{
    if (!WriteU32(stream, uint32_t(items.size())))
        return false;
    for (const T& item : items)
        if (!writeOne(item))
            return false;
    return true;
}

} // namespace MaterialStreams
