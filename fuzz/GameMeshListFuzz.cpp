// Game mesh lists from arbitrary bytes, written back when they read.

#include "Core/AxlKernel/io/MemoryStream.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"
#include "graphics/renderers/resources/GameMeshes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Everything here is reference counted by hand: each object made with new gets one AddRef and is
// dropped with one Release, whether or not the list reads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    auto* stream = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), true, false);
    stream->AddRef();
    auto* list = new cMeshListResource;
    list->AddRef();
    if (GameMeshes::ReadGameMeshes(stream, *list, nullptr)) {
        // The written size is not known beforehand, so the resizable option is set before the
        // write. The result is dropped without being compared with the input.
        auto* out = new Zo::IO::MemoryStream;
        out->AddRef();
        out->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        GameMeshes::WriteGameMeshes(*list, out, nullptr);
        out->Release();
    }
    list->Release();
    stream->Release();
    return 0;
}
