#pragma once
// Memory streams for the binary-form tests: one filled from given bytes, and the bytes of one.

#include "app/kernel/VariantBinaryForm.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <vector>

namespace KernelTest {

inline void Fill(Zo::IO::MemoryStream& stream, const std::vector<uint8_t>& bytes)
{
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (!bytes.empty())
        stream.Write(bytes.data(), uint32_t(bytes.size()));
    stream.SetPosition(0);
}

inline std::vector<uint8_t> Bytes(Zo::IO::MemoryStream& stream)
{
    const auto* data = static_cast<const uint8_t*>(stream.GetData());
    return data ? std::vector<uint8_t>(data, data + stream.GetSize()) : std::vector<uint8_t>();
}

// The binary form of a value (empty when it has none).
inline std::vector<uint8_t> BinaryForm(const ZoVariant& value)
{
    Zo::IO::MemoryStream stream;
    Fill(stream, {});
    return OV::WriteVariant(&stream, value) ? Bytes(stream) : std::vector<uint8_t>();
}

} // namespace KernelTest
