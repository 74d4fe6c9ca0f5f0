/*
 * Builds expected records byte by byte and feeds them to readers through a memory stream. cBytes
 * appends and returns itself, so calls chain in record order; a cByteStream then takes a copy of
 * the finished bytes.
 */
#pragma once
// Big-endian byte builders for hand-written material records, and memory streams over them.

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MaterialTest {

struct cBytes
{
    std::vector<uint8_t> mBytes;

    // Keeps only the low byte, which the wider writers rely on: U16(0x1234) passes 0x12 and then
    // 0x1234, giving 12 34.
    cBytes& U8(uint32_t v)
    {
        mBytes.push_back(uint8_t(v));
        return *this;
    }
    cBytes& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    cBytes& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    cBytes& Raw(const std::string& s)
    {
        mBytes.insert(mBytes.end(), s.begin(), s.end());
        return *this;
    }
    // A 32-bit length comes first and no terminator follows, so an empty text is four zero bytes.
    cBytes& Text(const std::string& s) { return U32(uint32_t(s.size())).Raw(s); }
    cBytes& Append(const cBytes& other)
    {
        mBytes.insert(mBytes.end(), other.mBytes.begin(), other.mBytes.end());
        return *this;
    }
};

// A resizable memory stream holding bytes, positioned at its start.
class cByteStream
{
public:
    explicit cByteStream(const std::vector<uint8_t>& bytes = {})
    {
        mStream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        if (!bytes.empty())
            mStream.Write(bytes.data(), uint32_t(bytes.size()));
        mStream.SetPosition(0);
    }
    Zo::IO::MemoryStream* operator->() { return &mStream; }
    Zo::IO::MemoryStream* Get() { return &mStream; }
    // Copies the whole stream whatever its position, so it can follow writing directly.
    std::vector<uint8_t> Bytes()
    {
        const auto* data = static_cast<const uint8_t*>(mStream.GetData());
        return data ? std::vector<uint8_t>(data, data + mStream.GetSize()) : std::vector<uint8_t>();
    }
    bool AtEnd() { return mStream.GetAvailable() == 0; }

private:
    Zo::IO::MemoryStream mStream;
};

} // namespace MaterialTest
