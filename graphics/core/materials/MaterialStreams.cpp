/*
 * Wraps the kernel's endian stream calls so that the record code never names a byte order, and
 * adds length-prefixed blocks on top of them. Texts and byte blocks share one stored form, with
 * the text calls passing straight to the block calls.
 */
#include "graphics/core/materials/MaterialStreams.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"

namespace MaterialStreams {

using namespace Zo::IO;

uint64_t Remaining(IStream* stream)
{
    // The error value is turned into 0 so that it cannot pass for a huge number of bytes left;
    // Fits then refuses any non-empty count.
    const uint32_t available = stream->GetAvailable();
    return available == kSizeTypeError ? 0 : available;
}

bool Fits(IStream* stream, uint64_t count, uint64_t itemBytes)
{
    // Callers pass 16-bit or 32-bit counts and small item sizes, so the 64-bit product does not
    // wrap.
    return count * itemBytes <= Remaining(stream);
}

bool ReadU8(IStream* stream, uint8_t& value) { return ReadUint8(stream, value); }
bool ReadU16(IStream* stream, uint16_t& value) { return ReadUint16(stream, value, kEndianBig); }
bool ReadU32(IStream* stream, uint32_t& value) { return ReadUint32(stream, value, kEndianBig); }
bool WriteU8(IStream* stream, uint8_t value) { return WriteUint8(stream, value); }
bool WriteU16(IStream* stream, uint16_t value) { return WriteUint16(stream, value, kEndianBig); }
bool WriteU32(IStream* stream, uint32_t value) { return WriteUint32(stream, value, kEndianBig); }

bool ReadText(IStream* stream, std::string& text)
{
    return ReadBlock(stream, text);
}

bool WriteText(IStream* stream, const std::string& text)
{
    return WriteBlock(stream, text);
}

bool ReadBlock(IStream* stream, std::string& bytes)
{
    uint32_t size = 0;
    // A size of 5 with 3 bytes left stops here, before the string is allocated.
    if (!ReadU32(stream, size) || !Fits(stream, size, 1))
        return false;
    std::string read(size, '\0');
    if (size != 0 && !ReadBytes(stream, read.data(), size))
        return false;
    bytes = std::move(read);
    return true;
}

bool WriteBlock(IStream* stream, const std::string& bytes)
{
    // The size is stored in 32 bits, so a longer string is refused rather than cut.
    if (bytes.size() > UINT32_MAX || !WriteU32(stream, uint32_t(bytes.size())))
        return false;
    return bytes.empty() || WriteBytes(stream, bytes.data(), uint32_t(bytes.size()));
}

} // namespace MaterialStreams
