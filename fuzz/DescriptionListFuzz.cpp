// Description lists and single property descriptions from arbitrary bytes (no material
// manager: reference lists are passed over). The first byte chooses: even a description list,
// odd one description. What reads must write, and what it writes must read back and write
// the same bytes again.

#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/kernel/PropertyDescription.h"
#include "graphics/core/textures/DescriptionList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

Zo::IO::MemoryStream* Over(std::vector<uint8_t>& bytes)
{
    auto* stream = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), true, false);
    stream->AddRef();
    return stream;
}

bool ReadFrom(cDescriptionList& list, Zo::IO::IStream* stream) { return list.Read(stream, nullptr); }
bool ReadFrom(cPropertyDescription& description, Zo::IO::IStream* stream) { return description.Read(stream); }
bool WriteTo(const cDescriptionList& list, Zo::IO::IStream* stream) { return list.Write(stream, nullptr); }
bool WriteTo(const cPropertyDescription& description, Zo::IO::IStream* stream) { return description.Write(stream); }

// Reads bytes into a fresh object and writes it out; false when the read fails.
template <class tObject>
bool ReadAndWrite(std::vector<uint8_t>& bytes, std::vector<uint8_t>& written)
{
    auto* object = new tObject;
    object->AddRef();
    Zo::IO::MemoryStream* in = Over(bytes);
    const bool read = ReadFrom(*object, in);
    in->Release();
    if (read) {
        auto* out = new Zo::IO::MemoryStream;
        out->AddRef();
        out->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        if (!WriteTo(*object, out))
            __builtin_trap();
        const auto* data = static_cast<const uint8_t*>(out->GetData());
        written.assign(data, data ? data + out->GetSize() : data);
        out->Release();
    }
    object->Release();
    return read;
}

template <class tObject>
void Check(std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> first;
    if (!ReadAndWrite<tObject>(bytes, first))
        return;
    std::vector<uint8_t> second;
    if (!ReadAndWrite<tObject>(first, second) || second != first)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (data[0] % 2 == 0)
        Check<cDescriptionList>(bytes);
    else
        Check<cPropertyDescription>(bytes);
    return 0;
}
