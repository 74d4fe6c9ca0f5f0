#pragma once
// The bytes that write(writer) puts through an effect stream writer: counted by a writer
// without a stream, then written into a buffer of that size. A write that fails ends the run.

#include "Core/AxlKernel/io/MemoryStream.h"
#include "effects/EffectStream.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace FuzzStream {

template <typename Write>
std::vector<uint8_t> Written(Write write)
{
    Plexa::cStreamWriter counter(nullptr);
    write(counter);
    std::vector<uint8_t> bytes(size_t(counter.Written()));
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamWriter writer(&out);
    write(writer);
    if (!writer.Ok())
        std::abort();
    return bytes;
}

} // namespace FuzzStream
