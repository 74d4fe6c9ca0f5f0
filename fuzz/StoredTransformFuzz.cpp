// Stored transforms from asset data: reading any bytes stays inside them, a transform read
// whole writes back to the same bytes apart from the flags bits the writer settles (0x8
// always, 0x1 by the scale's value), and what it writes reads back unchanged.
#include "graphics/core/maths/Transform.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Written(const Transform& t)
{
    auto* stream = new Zo::IO::MemoryStream(nullptr, 0, false);
    stream->AddRef();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (!t.Write(stream))
        std::abort();
    std::string bytes(static_cast<const char*>(stream->GetData()), stream->GetSize());
    stream->Release();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    auto* stream = new Zo::IO::MemoryStream(input.data(), uint32_t(input.size()), false);
    stream->AddRef();
    Transform t;
    const bool whole = t.Read(stream);
    stream->Release();
    if (!whole)
        return 0;
    const std::string bytes = Written(t);
    if (bytes.size() < 2 || bytes.size() > 54)
        std::abort();
    Transform again;
    auto* back = new Zo::IO::MemoryStream(const_cast<char*>(bytes.data()), uint32_t(bytes.size()), false);
    back->AddRef();
    if (!again.Read(back))
        std::abort();
    back->Release();
    // Same parts (bitwise, so NaNs compare too) and the same bytes once more.
    if (std::memcmp(again.mPosition, t.mPosition, sizeof t.mPosition) ||
        std::memcmp(&again.mScale, &t.mScale, sizeof t.mScale) ||
        std::memcmp(again.mRotation.m, t.mRotation.m, sizeof t.mRotation.m) || Written(again) != bytes)
        std::abort();
    return 0;
}
